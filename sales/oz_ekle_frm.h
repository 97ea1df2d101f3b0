// "Ürün Özellikleri": the extras, the note and the menu choice of the product being added,
// and "Ikram Işle", which makes it complimentary.
#pragma once

#include "common/decimal.h"
#include "common/session.h"
#include "sales/anamenu_frm.h"
#include "sales/order_entry.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QTreeWidget;

namespace kavrano {

// What the screen hands back to order entry.
struct ExtrasScreenResult {
    std::optional<QString> memo; // the extras text; nullopt when the screen was cancelled
    Decimal total;               // the prices of the ticked extras
    std::optional<sales::MenuChoice> menuChoice;
    bool complimentary = false;
    QString complimentaryBy; // the user who authorised "Ikram Işle"
};

class oz_ekle_frm : public QDialog {
    Q_OBJECT
public:
    oz_ekle_frm(Session &session, anamenu_frm::Prompt prompt, QWidget *parent = nullptr);

    // Loads the lists for the product about to be added; `productCode` may be empty.
    void prepare(const QString &group, const QString &productCode);
    ExtrasScreenResult result() const { return result_; }
    // Closing without "Tamam" or "Ikram Işle" hands back nothing.
    void reject() override {
        result_ = {};
        QDialog::reject();
    }

private:
    void TamamClick();
    void IkramClick();
    void TemizleClick();
    void typeKey(const QString &key);

    Session &session_;
    anamenu_frm::Prompt prompt_;
    QList<sales::MenuChoice> menuChoices_;
    ExtrasScreenResult result_;

    QTreeWidget *extras_;
    QPlainTextEdit *mmo1_;
    QComboBox *altreceteADI_;
};

} // namespace kavrano
