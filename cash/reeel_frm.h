// "Kasiyer Raporu": the end-of-shift report of a period. "Listele" shows money per desk and
// payment type; an administrator (mode 11) also sees the whole report ("Ekran") and prints
// it once per opening on the hall's receipt printer ("Yazıcı").
#pragma once

#include "common/session.h"
#include "reports/report_run.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace kavrano::cash {

class reeel_frm : public QDialog {
    Q_OBJECT
public:
    using Preview = std::function<void(QWidget *parent, const reports::PreparedReport &report)>;

    explicit reeel_frm(Session &session, QWidget *parent = nullptr);

    void setPreview(Preview preview) { preview_ = std::move(preview); }

    // Prepares the screen for an opening in `mode`: the business day's period, and "Yazıcı"
    // and "Ekran" only in prompt::AdminScreenMode (11).
    void FormShow(int mode);
    int mode() const { return mode_; }

    void btnListeleClick();
    void btnEkranClick();
    void btnYaziciClick();

signals:
    // The report went to the printer (the main screen starts counting Enter keys anew).
    void printed();

private:
    void run(const reports::ReportDefinition &definition, const reports::ReportPeriod &period);

    Session &session_;
    Preview preview_;
    int mode_ = 0;
    QDateEdit *startDate_;
    QTimeEdit *startTime_;
    QDateEdit *endDate_;
    QTimeEdit *endTime_;
    QPushButton *listele_;
    QPushButton *yazici_;
    QPushButton *ekran_;
};

} // namespace kavrano::cash
