/*
 * Shows one account's movements and totals in four grid tabs and sends its movements to a report.
 * CariSecClick() takes an account number from the selection screen, and loadAccount() reads that
 * account's four lists and refills the grids. The number kept in hesno_ links the steps: it is set
 * along with the grids, BorcBakiyeYazClick() needs it for the report, and done() empties it when
 * the screen closes. The selection and statement screens are built once and kept, so loadAccount()
 * can still look up a name in the list the chooser last showed.
 */
#include "accounts/cariislemdetay_frm.h"

#include "accounts/account_statements.h"
#include "accounts/adisyondokum_frm.h"
#include "accounts/carisec_frm.h"
#include "accounts/caritanim_frm.h"
#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/read_only_grid.h"
#include "common/widgets/theme.h"
#include "reports/report_preview_frm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::accounts {

namespace {

using C = ReadOnlyGrid::Column;

C text(const char *caption) {
    return {QString::fromUtf8(caption), C::Text};
}

C amount(const char *caption) {
    return {QString::fromUtf8(caption), C::Amount};
}

// The month tab's footer: "t=" and the sum rounded to a whole number.
C monthSum(const char *caption) {
    return {QString::fromUtf8(caption), C::Amount, C::Sum, QStringLiteral("t="), 0};
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent) {
    QPushButton *b = touchButton(caption, parent, 64);
    b->setObjectName(QLatin1String(name));
    // Enter presses an auto-default button in a dialog, so without this a stray Enter could start
    // an action.
    b->setAutoDefault(false);
    return b;
}

// The name also becomes the tab's caption and the key that grid() looks for, so a change to it
// changes all of them.
ReadOnlyGrid *makeGrid(const char *name, QList<C> columns, QWidget *parent) {
    auto *g = new ReadOnlyGrid(QString::fromUtf8(name), std::move(columns), parent);
    g->view()->sortByColumn(-1, Qt::AscendingOrder); // the statements' own order
    return g;
}

// 0 means no year and leaves the cell empty; 1999 gives "1999".
QString year(int y) {
    return y == 0 ? QString() : QString::number(y);
}

} // namespace

cariislemdetay_frm::cariislemdetay_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), preview_(reports::openPreview),
      chooser_(new carisec_frm(session, this)), statements_(new adisyondokum_frm(session, this)),
      account_(new QLabel(this)), tabs_(new QTabWidget(this)),
      genel_(makeGrid("Genel",
                  {text("Hesap No"), text("Hesap Adı"), {QStringLiteral("Tarih"), C::Day},
                   text("saat"), text("Ads"), text("detay"), text("Ödeme Tipi"),
                   amount("borc"), amount("alacak")},
                  this)),
      ay_(makeGrid("Ay",
               {text("Ay"), text("Yıl"), text("Hesap Adı"), monthSum("Borc"), monthSum("Alacak"),
                monthSum("indirim"), monthSum("Bakiye")},
               this)),
      acik_(makeGrid("Açık Faturalar(Alış)",
                 {text("Ay"), text("yil"), text("Hesap No"), text("Hesap Adı"), amount("Borc")},
                 this)),
      toplam_(makeGrid("Toplam",
                   {text("Yıl"), text("Hesap No"), text("Hesap Adı"), amount("Borc"),
                    amount("Alacak"), amount("indirim"), amount("Bakiye")},
                   this)) {
    setObjectName(QStringLiteral("cariislemdetay_frm"));
    setWindowTitle(QStringLiteral("Cari işlem Detayları"));
    theme::markFullScreen(this);

    auto *title = new QLabel(QStringLiteral("Cari işlem Detayları"), this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    theme::setRole(title, theme::Role::Title);
    account_->setObjectName(QStringLiteral("lblCari"));
    theme::setRole(account_, theme::Role::Banner);

    QPushButton *choose = button(QStringLiteral("Cari &Seç"), "btnCariSec", this);
    theme::setRole(choose, theme::Role::Accent);
    connect(choose, &QPushButton::clicked, this, [this] { CariSecClick(); });
    QPushButton *cash = button(QStringLiteral("&Cari işlemler"), "btnCariIslemler", this);
    connect(cash, &QPushButton::clicked, this, [this] {
        guarded(this, [this] {
            // Calling an empty std::function throws, so the button does nothing until
            // openCashEntry is set.
            if (openCashEntry)
                openCashEntry();
        });
    });
    QPushButton *print = button(QStringLiteral("Borc/Bakiye Yaz"), "btnBorcBakiyeYaz", this);
    connect(print, &QPushButton::clicked, this, [this] { BorcBakiyeYazClick(); });
    QPushButton *statements = button(QStringLiteral("Hesap Dökümleri"), "btnHesapDokumleri", this);
    connect(statements, &QPushButton::clicked, this, [this] { statements_->exec(); });
    QPushButton *cards = button(QStringLiteral("Cari Kartlar"), "btnCariKartlar", this);
    connect(cards, &QPushButton::clicked, this, [this] { CariKartlarClick(); });
    QPushButton *close = button(QStringLiteral("&Kapat"), "btnKapat", this);
    // reject() leads to the virtual done(), so this button and the Escape key both pass through
    // the clean-up there.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *bar = new QHBoxLayout;
    bar->addWidget(choose, 1);
    bar->addWidget(cash, 1);
    bar->addSpacing(16); // the "İşlemler" actions
    bar->addWidget(print, 1);
    bar->addWidget(statements, 1);
    bar->addWidget(cards, 1);
    bar->addSpacing(16);
    bar->addWidget(close);

    tabs_->setObjectName(QStringLiteral("pages"));
    for (ReadOnlyGrid *g : {genel_, ay_, acik_, toplam_})
        tabs_->addTab(g, g->objectName());

    auto *heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addStretch(1);
    heading->addWidget(account_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);
}

ReadOnlyGrid *cariislemdetay_frm::grid(const QString &tab) const {
    for (ReadOnlyGrid *g : {genel_, ay_, acik_, toplam_})
        if (g->objectName() == tab)
            return g;
    return nullptr;
}

void cariislemdetay_frm::CariSecClick() {
    // The result of run() is not used: the card left current decides, also when the screen was
    // closed without choosing.
    chooser_->run();
    // Only the number is taken: the table's own account stays as it was, whatever the
    // selection screen closed with.
    const int row = chooser_->accountCards()->currentRow();
    const QList<AccountSummary> &shown = chooser_->shownAccounts();
    // The row is -1 when the last search found no account; the account loaded before then stays.
    if (row < 0 || row >= shown.size())
        return;
    const QString hesno = shown.at(row).hesno;
    guarded(this, [&] { loadAccount(hesno); });
}

void cariislemdetay_frm::loadAccount(const QString &hesno) {
    const QSqlDatabase db = session_.db();
    // All four lists are read before anything on the screen changes. If a query throws, hesno_,
    // the grids and the banner still belong together to the previous account.
    const QList<AccountMovement> movements = accountMovements(db, hesno);
    const QList<AccountTotals> months = monthTotals(db, hesno);
    const QList<AccountTotals> open = openInvoices(db, hesno);
    const QList<AccountTotals> years = yearTotals(db, hesno);

    hesno_ = hesno;
    QString name;
    genel_->clear();
    int tag = 0;
    for (const AccountMovement &m : movements) {
        genel_->addRow({m.hesno, m.hesadi, m.tarih, m.saat, m.ads, m.detay, m.odemetipi, m.borc,
                        m.alacak},
                       tag++);
        // Each pass overwrites the name, so the last movement's stays; without movements it is
        // still empty here.
        name = m.hesadi;
    }
    ay_->clear();
    tag = 0;
    for (const AccountTotals &t : months)
        ay_->addRow({t.ay, year(t.yil), t.hesadi, t.borc, t.alacak, t.indirim, t.bakiye}, tag++);
    acik_->clear();
    tag = 0;
    for (const AccountTotals &t : open)
        acik_->addRow({t.ay, year(t.yil), t.hesno, t.hesadi, t.borc}, tag++);
    toplam_->clear();
    tag = 0;
    for (const AccountTotals &t : years)
        toplam_->addRow({year(t.yil), t.hesno, t.hesadi, t.borc, t.alacak, t.indirim, t.bakiye},
                        tag++);
    // A name from the chooser's cards replaces the one from the movements. For account 120 with a
    // last movement under "Kafe" and a card "Kafe Ltd", the banner shows "Kafe Ltd"; with neither
    // it shows 120.
    for (const AccountSummary &a : chooser_->shownAccounts())
        if (a.hesno == hesno) {
            name = a.hesadi;
            break;
        }
    account_->setText(name.isEmpty() ? hesno : name);
}

void cariislemdetay_frm::BorcBakiyeYazClick() {
    if (hesno_.isEmpty()) {
        Notice::show(this, QStringLiteral("Önce Cari Seçiniz"), false);
        return;
    }
    guarded(this, [this] {
        // Filled by reference from the background work, so runInBackground() has to finish that
        // work before it returns: the result is read right after the call.
        std::optional<reports::PreparedReport> prepared;
        const reports::ReportDefinition definition = movementsReport(hesno_);
        const QString programDir = session_.programDir();
        // The work uses the connection handed to it and not session_.db(), because Qt allows a
        // database connection only in the thread that made it. The definition and the program
        // folder are fetched beforehand, so the work does not touch the session.
        runInBackground(session_.db(), QStringLiteral("Rapor hazırlanıyor..."), this,
                        [&](const QSqlDatabase &db) {
                            prepared = reports::prepareReport(
                                db, definition, todayPeriod(QDate::currentDate()), programDir);
                        });
        if (prepared)
            preview_(this, *prepared);
    });
}

void cariislemdetay_frm::CariKartlarClick() {
    caritanim_frm cards(session_, this);
    cards.exec();
}

void cariislemdetay_frm::done(int result) {
    // Closing lets go of the movements only: the totals keep the last account.
    hesno_.clear();
    // The movement rows go together with hesno_, since loadedAccount() names the account they
    // belong to. Both are empty before QDialog::done() signals the end, so whoever listens finds
    // no account loaded.
    genel_->clear();
    account_->clear();
    QDialog::done(result);
}

} // namespace kavrano::accounts
