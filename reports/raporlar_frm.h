// The report centre "Raporlar": a period, one report chosen among the catalogue's, and
// "Listele", which prepares the report off the screen's thread and opens its preview.
#pragma once

#include "reports/report_catalogue.h"
#include "reports/report_run.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QButtonGroup;
class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace kavrano::reports {

class raporlar_frm : public QDialog {
    Q_OBJECT
public:
    // Where a prepared report opens: the preview, modal over `parent`.
    using Preview = std::function<void(QWidget *parent, const PreparedReport &report)>;

    // `choices`: the reports offered, in screen order; `programDir` holds reports/. Another
    // list of reports (the cash reports) brings its own window and page captions.
    raporlar_frm(QSqlDatabase db, QString programDir, QWidget *parent = nullptr,
                 QList<ReportDefinition> choices = reportCentre(),
                 const QString &caption = QStringLiteral("Raporlar"),
                 const QString &pageCaption = QStringLiteral("Satış Raporları"));

    void setPreview(Preview preview) { preview_ = std::move(preview); }

    void btnListeleClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void resetPeriod();
    const ReportDefinition *chosen() const;
    void run(const ReportDefinition &definition, const ReportPeriod &period);

    QSqlDatabase db_;
    QString programDir_;
    QList<ReportDefinition> choices_;
    Preview preview_;
    QDateEdit *startDate_;
    QTimeEdit *startTime_;
    QDateEdit *endDate_;
    QTimeEdit *endTime_;
    QButtonGroup *group_;
    QPushButton *listele_ = nullptr;
    bool running_ = false;
};

} // namespace kavrano::reports
