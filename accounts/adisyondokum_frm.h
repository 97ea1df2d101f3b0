// "Cari Adisyon Detayları": for one account and a period, its bills with their products
// ("Adisyon") or its statement ("Extre"), in the report preview.
#pragma once

#include "accounts/account_statements.h"
#include "common/session.h"
#include "reports/report_run.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace kavrano::accounts {

class adisyondokum_frm : public QDialog {
    Q_OBJECT
public:
    explicit adisyondokum_frm(Session &session, QWidget *parent = nullptr);

    // Where a prepared report goes; the report preview unless a test sets its own.
    using Preview = std::function<void(QWidget *parent, const reports::PreparedReport &report)>;
    void setPreview(Preview preview) { preview_ = std::move(preview); }

    QComboBox *accountField() const { return account_; }
    QDateEdit *startDate() const { return startDate_; }
    QTimeEdit *startTime() const { return startTime_; }
    QDateEdit *endDate() const { return endDate_; }
    QTimeEdit *endTime() const { return endTime_; }
    // The accounts the drop-down offers, in its order.
    const QList<AccountEntry> &accounts() const { return accounts_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnAdisyonClick();
    void btnExtreClick();
    // The period as the fields give it, the end fixed (and shown) when it reads 00:00:00.
    reports::ReportPeriod period();
    void run(const Outcome<reports::ReportDefinition> &report,
             const reports::ReportPeriod &period);

    Session &session_;
    Preview preview_;
    QList<AccountEntry> accounts_;
    QDateEdit *startDate_;
    QTimeEdit *startTime_;
    QDateEdit *endDate_;
    QTimeEdit *endTime_;
    QComboBox *account_;
};

} // namespace kavrano::accounts
