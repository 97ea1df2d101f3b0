// The fiscal register's screens: the settings screen "Yazar Kasa Ayarları" and the
// exchange as the settling screens run it (questions, then a wait that keeps the screen
// alive).
#pragma once

#include "billing/fiscal_register.h"
#include "common/refusal.h"

#include <QDialog>
#include <QSqlDatabase>
#include <chrono>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace kavrano::billing {

class yazarkasa_frm : public QDialog {
    Q_OBJECT
public:
    explicit yazarkasa_frm(QSqlDatabase db, QWidget *parent = nullptr);

    // Shows a message ("TAMAMLANDI "); a task dialog unless replaced (tests).
    std::function<void(const Refusal &)> notify;

    QSqlTableModel *departments() const { return departments_; }
    QSqlTableModel *paymentTypes() const { return paymentTypes_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void reloadGrids();
    void confirm();

    QSqlDatabase db_;
    QComboBox *model_;
    QLineEdit *limit_;
    QCheckBox *printNames_;
    QPushButton *status_;
    QPushButton *confirm_;
    QSqlTableModel *departments_;
    QSqlTableModel *paymentTypes_;
    QTableView *departmentGrid_;
    QTableView *paymentGrid_;
};

// The exchange for a settling screen: asks the limit question and a walk-in's tax number,
// writes the request and waits for the bridge with a progress dialog while the event loop
// runs; shows the message of a refusal. The caller stops its settlement unless the result
// is registered ("12").
FiscalResult runFiscalExchangeOnScreen(const QSqlDatabase &db, const FiscalRequest &request,
                                       QWidget *parent,
                                       std::chrono::milliseconds deadline = FiscalDeadline);

} // namespace kavrano::billing
