// "Fatura Detayları": the buyer, date and notes of a formal invoice for the table being paid,
// printed through the template "invoice". Nothing of the table changes.
#pragma once

#include "common/session.h"
#include "payment/invoice.h"
#include "reports/report_engine.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace kavrano {
class ScreenKeyboard;
} // namespace kavrano

namespace kavrano::payment {

class fatura_frm : public QDialog {
    Q_OBJECT
public:
    // The invoice of the session's table; `accountField` is the main screen's account field,
    // a null text meaning the table's own account.
    fatura_frm(Session &session, const QString &accountField, QWidget *parent = nullptr);

    // "Yazdır" hands the laid-out invoice to this printer; unset, the print dialog asks for a
    // printer and the pages are drawn on it.
    std::function<void(const reports::Template &, const reports::DataSets &,
                       const reports::LaidOutReport &)>
        printInvoice;

    const InvoiceOpening &opening() const { return opening_; }
    // What the fields hold now, as "Yazdır" takes it.
    InvoiceEntry entry() const;
    ScreenKeyboard *keyboard() const { return keyboard_; }

private:
    void fillBuyer(const InvoiceBuyer &buyer);
    void CariSecClick();
    void YazdirClick();

    Session &session_;
    InvoiceOpening opening_;
    ScreenKeyboard *keyboard_;
    QLineEdit *title_;
    QLineEdit *address1_;
    QLineEdit *address2_;
    QLineEdit *taxOffice_;
    QLineEdit *taxNumber_;
    QLineEdit *card_;
    QLineEdit *words_;
    QLineEdit *service_;
    QLineEdit *total_;
    QDateEdit *date_;
    QTimeEdit *time_;
    QCheckBox *creditCard_;
    QCheckBox *showDiscount_;
    QStandardItemModel *groups_;
    QTableView *grid_;
};

} // namespace kavrano::payment
