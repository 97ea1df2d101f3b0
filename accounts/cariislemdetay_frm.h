// "Cari işlem Detayları": what one account has been charged and credited (its movements, month,
// open-invoice and year totals), its printout, and the way to the account cards, the
// account-side cash entry and the statements.
#pragma once

#include "common/session.h"
#include "reports/report_run.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace kavrano {
class ReadOnlyGrid;
}

namespace kavrano::accounts {

class adisyondokum_frm;
class carisec_frm;

class cariislemdetay_frm : public QDialog {
    Q_OBJECT
public:
    explicit cariislemdetay_frm(Session &session, QWidget *parent = nullptr);

    // "&Cari işlemler": the cash screens are above the accounts, so the program joins them.
    std::function<void()> openCashEntry;

    // Where "Borc/Bakiye Yaz" sends its report; the report preview unless a test sets its own.
    using Preview = std::function<void(QWidget *parent, const reports::PreparedReport &report)>;
    void setPreview(Preview preview) { preview_ = std::move(preview); }

    // Shows the account's movements and totals.
    void loadAccount(const QString &hesno);
    // The account whose movements "Genel" shows; empty when none is loaded.
    QString loadedAccount() const { return hesno_; }

    // A tab's grid by its caption ("Genel", "Ay", "Açık Faturalar(Alış)", "Toplam").
    ReadOnlyGrid *grid(const QString &tab) const;
    QTabWidget *tabs() const { return tabs_; }
    carisec_frm *chooser() const { return chooser_; }
    adisyondokum_frm *statements() const { return statements_; }

    void done(int result) override;

private:
    void CariSecClick();
    void BorcBakiyeYazClick();
    void CariKartlarClick();
    void showMovements();

    Session &session_;
    Preview preview_;
    QString hesno_;
    carisec_frm *chooser_;
    adisyondokum_frm *statements_;
    QLabel *account_;
    QTabWidget *tabs_;
    ReadOnlyGrid *genel_;
    ReadOnlyGrid *ay_;
    ReadOnlyGrid *acik_;
    ReadOnlyGrid *toplam_;
};

} // namespace kavrano::accounts
