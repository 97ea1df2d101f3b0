// "Kasa Işlem": a receipt from a customer account or a payment to one, new or edited, on a
// cash desk chosen from the list.
#pragma once

#include "cash/cash_entries.h"
#include "common/session.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace kavrano {
class Keypad;
}

namespace kavrano::cash {

class kasagiris1_frm : public QDialog {
    Q_OBJECT
public:
    explicit kasagiris1_frm(Session &session, QWidget *parent = nullptr);

    // A new entry ("yeni"), or the entry of a row of "Tahsilatlar" / "Tediyeler".
    void startNew();
    void startEdit(const CashEntry &entry);

signals:
    // Closed after a save or a delete, or by "Kapat": the list reloads.
    void finished();

protected:
    // The account-side form: the operator's own desk, new entries only, no "Sil"; a missing
    // field makes "&Kaydet" do nothing and a save closes the form.
    kasagiris1_frm(Session &session, bool accountSide, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void reload();
    void clearFields();
    CashEntry entry() const;
    void accountChanged();
    void KaydetClick();
    void SilClick();

    Session &session_;
    const bool accountSide_;
    std::optional<qint64> number_; // the row shown; none: "yeni"
    QList<AccountChoice> accounts_;
    QLineEdit *siraNo_;
    QComboBox *kasa_;
    QComboBox *cari_;
    QComboBox *odemeTipi_;
    QDateEdit *tarih_;
    QTimeEdit *saat_;
    QLineEdit *tutar_;
    QLineEdit *aciklama_;
    QRadioButton *tahsilat_;
    QRadioButton *tediye_;
    QLabel *grup_;
    QLabel *hesno_;
    QLabel *sonKayit_;
    QPushButton *sil_;
    Keypad *keypad_;
};

} // namespace kavrano::cash
