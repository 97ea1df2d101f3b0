// "Hesap Ödeme": the cashier spreads the amount due over the payment types and settles the
// table, or closes it as unpaid or complimentary. Also the steps the quick-payment screen
// shares with it: the opening checks, the fiscal register and the closing receipt.
#pragma once

#include "billing/fiscal_register.h"
#include "payment/settlement.h"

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
// The fiscal register with `payment` (or the split already written when nullopt), then the
// closing receipt with `paymentText` when the hall prints one (with `fiscalCopy`, also the
// fiscal closing copy). False when the register did not take the sale; a failed receipt is
// shown and the settlement goes on.
bool registerAndReceipt(Session &session, const TableBill &bill, const HallSettings &hall,
                        const QString &accountField, const std::optional<RegisterPayment> &payment,
                        const QString &paymentText, bool fiscalCopy, QWidget *parent);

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
    void closeUnpaid(const QString &unpaidKind);
    Settlement settlementNow() const;
    void finish(const Outcome<Settled> &outcome);
    void refreshAmounts();
    QWidget *exchangePage(); // "Döviz Bozdurma"
    void saveExchangeForm();

    Session &session_;
    QString accountField_;
    TableBill bill_;
    HallSettings hall_;
    Account account_;
    QStringList types_;
    int target_ = 0;
    QString entry_ = QStringLiteral("0");
    bool settled_ = false;

    QStandardItemModel *model_;
    QTableView *grid_;
    QPushButton *tendered_;
    QLabel *change_;
    QLabel *due_;
    QComboBox *currency_;
    QLineEdit *rate_;
    QLineEdit *quantity_;
    QLineEdit *exchangeTotal_;
};

} // namespace kavrano::payment
