// "Hesap Ödeme": the cashier spreads the amount due over the payment types and settles the
// table, or closes it as unpaid or complimentary. Also the steps the quick-payment screen
// shares with it: the opening checks, the fiscal register and the closing receipt.
#pragma once

#include "payment/pay_flow.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace kavrano::payment {

// The opening checks of "Hesap" and "Hızlı Hesap": refusals shown, then the prompt of mode
// 4048 when the terminal asks for it. Fills `bill` and `hall`.
bool openingPasses(Session &session, Opener opener, QWidget *parent, TableBill &bill,
                   HallSettings &hall);

// The pay flow's questions on the screen: dialogs, the authorisation prompt, the note screen,
// the fiscal register's progress.
class ScreenPayQuestions : public PayQuestions {
public:
    ScreenPayQuestions(Session &session, QWidget *parent) : session_(session), parent_(parent) {}
    bool confirm(const Refusal &question) override;
    bool authoriseUnpaid() override;
    QString unpaidNote() override;
    billing::FiscalResult registerSale(const QSqlDatabase &db,
                                       const billing::FiscalRequest &request) override;
    void report(const QString &message) override;

private:
    Session &session_;
    QWidget *parent_;
};

// The short word over the main window that the table is settled, after the screen has gone.
void announceSettled(QWidget *parent, const QString &table, const Decimal &amount);

// Runs the pay flow with the screen's questions; shows its refusal or failure. True when the
// table was settled.
bool payOnScreen(Session &session, const PayRequest &request, QWidget *parent);
// The settlement of the table as the screen shows it now.
Settlement settlementOf(const TableBill &bill, const QString &accountField);

class hesap_frm : public QDialog {
    Q_OBJECT
public:
    // `accountField` is the main screen's account field; a null text means the table's own.
    hesap_frm(Session &session, const QString &accountField, QWidget *parent = nullptr);

    // Runs the opening checks, shows the screen modally; true when the table was settled.
    static bool settle(Session &session, const QString &accountField, QWidget *parent);

    bool settled() const { return settled_; }
    // The working row the keypad writes into; -1 = the tendered amount.
    int target() const { return target_; }

public slots:
    void reject() override; // "&Kapat"

private:
    void chooseRow(int row);
    void setEntry(const QString &entry);
    void hesapAl();
    void secKapat();
    void closeUnpaid(PayKind kind);
    void btn7Click(); // "Oda Kredi"
    void settleWith(const PayRequest &request);
    void refreshAmounts();
    void refreshFigures(); // entered, remaining and change from the working rows
    QWidget *exchangePage(); // "Döviz Bozdurma"
    void saveExchangeForm();

    Session &session_;
    QString accountField_;
    TableBill bill_;
    HallSettings hall_;
    QStringList types_;
    int target_ = 0;
    QString entry_ = QStringLiteral("0");
    bool settled_ = false;

    QStandardItemModel *model_;
    QTableView *grid_;
    QPushButton *tendered_;
    QLabel *change_;
    QLabel *due_;
    QLabel *entered_;
    QLabel *remaining_;
    QComboBox *currency_;
    QLineEdit *rate_;
    QLineEdit *quantity_;
    QLineEdit *exchangeTotal_;
};

} // namespace kavrano::payment
