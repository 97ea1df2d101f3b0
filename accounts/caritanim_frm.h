// "Cari Kartlar": the account cards with their bank details and point-of-sale limits, a
// chart of the balances, the balance recomputation and the monthly charge run.
#pragma once

#include "accounts/account_cards.h"
#include "common/session.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QTabWidget;
class QTextDocument;

namespace kavrano {
class EditableRows;
} // namespace kavrano

namespace kavrano::accounts {

class AccountChart;

class caritanim_frm : public QDialog {
    Q_OBJECT
public:
    // The columns of the card rows; "Cari Kartlar" and "Pos Sistemi" show some of each.
    enum CardColumn {
        HESNO,
        Muhasebekodu,
        HESADI,
        Grup,
        Telefon,
        Fax,
        Verda,
        Verno,
        Aktif,
        Maas,
        Borclandirma,
        Mail,
        Adres,
        Bastar,
        Borc,
        Alacak,
        Bakiye,
        Ustlimit,
        Usedkredi,
        GarsonMaxodenmez,
        GarsonMaxodenmez1,
        Fandbind,
        Ice,
        Yiye,
        AutoInd,
        CardColumnCount
    };
    enum BankColumn { Banka, Il, Sube, Hesapkodu, Iban, Ack, BankColumnCount };

    explicit caritanim_frm(Session &session, QWidget *parent = nullptr);

    // "Yazdır" hands the shown grid as a document to this printer; unset, the document is
    // written as "Cari Kartlar.pdf" in the program folder.
    std::function<void(QTextDocument &)> printGrid;

    EditableRows *cardRows() const { return cards_; }
    EditableRows *bankRows() const { return banks_; }
    QTabWidget *tabs() const { return tabs_; }
    AccountChart *chart() const { return chart_; }

public slots:
    // Escape and "&Çıkış" post the pending row first; a refused post keeps the screen open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void loadBankDetails(int cardRow);
    AccountCard cardOf(int row) const;
    void fillCard(int row, const AccountCard &card);
    std::optional<Refusal> postCard(int row);
    std::optional<Refusal> postBank(int row);
    bool commitAll();
    void tabChanged(int index);
    void refreshChart();
    void BAGuncelleClick();
    void YazdirClick();
    void AylikBorclandirmaClick();

    Session &session_;
    EditableRows *cards_;
    EditableRows *banks_;
    QTabWidget *tabs_;
    AccountChart *chart_;
    QComboBox *chartKind_;
    QString bankHesno_; // the account whose bank details are shown
    int shownTab_ = 0;
};

} // namespace kavrano::accounts
