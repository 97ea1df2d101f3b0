// A new restaurant set up from an empty database with the screens alone, as a manager does on
// the day the program is installed: the users from the login screen's first set-up, this
// terminal's settings, a hall with its tables and printers, a group and a product, the menu;
// then a waiter's order, its kitchen ticket, the bill and its payment. The screens are built
// as the program builds them, and every step is a tap on the real controls. A picture of each
// step is kept in the build folder (screenshots/first-setup-NN-*.png).
#include "admin/ayarlar_frm.h"
#include "admin/useredit_frm1.h"
#include "app/login_frm.h"
#include "app/main_screen_actions_impl.h"
#include "common/session.h"
#include "common/turkish_text.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/notice.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"
#include "sales/anamenu_frm.h"
#include "sales/ekle_frm.h"
#include "sales/mars_frm.h"
#include "sales/table_map_view.h"
#include "stock/urunler_frm.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"
#include "voids/bugs_frm.h"
#include "voids/sifresor_frm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kavrano;
using db::Engine;

namespace {

const QString Terminal = QStringLiteral("TERM");
const QString MaintenanceCode = QStringLiteral("7531");
const QSize Size(1024, 768);

// The program's screens, joined as the program joins them at start-up, on a database that
// has the schema and nothing else (as after "kavranoctl init").
struct Program {
    explicit Program(Engine engine) : scratch(engine) {
        session.setProgramDir(scratch.dir());
        QDir(scratch.dir()).mkpath(QStringLiteral("printers"));
        QObject::connect(&login, &app::login_frm::loggedIn, &main,
                         [this](const QString &cashier, const QString &hall) {
                             main.setGeometry(login.geometry());
                             main.show();
                             main.FormShow(cashier, hall);
                         });
        login.setMaintenanceCode(MaintenanceCode);
        QObject::connect(&login, &app::login_frm::firstSetupRequested, &login, [this] {
            admin::useredit_frm1 users(session, &login);
            users.exec();
        });
        login.setGeometry(QRect(QPoint(0, 0), Size));
    }
    QSqlDatabase db() const { return scratch.db(); }
    QVariant one(const QString &sql) const { return db::scalar(db(), sql); }
    QString printed(const QString &file) const {
        QFile f(QDir(scratch.dir()).filePath(file));
        return f.open(QIODevice::ReadOnly) ? fromSingleByte(f.readAll()) : QString();
    }

    test::ScratchDatabase scratch;
    Session session{scratch.db(), Terminal};
    const anamenu_frm::Prompt prompt = [this](int mode) {
        const PromptOutcome outcome =
            sifresor_frm::ask(session, mode, QApplication::activeWindow(), MaintenanceCode);
        return PromptAnswer{outcome.passed,
                            outcome.number ? outcome.number->plainText() : QString(),
                            outcome.userName(), outcome.user ? outcome.user->role : QString()};
    };
    anamenu_frm main{session, prompt};
    ekle_frm orderEntry{session, prompt, &main};
    mars_frm fireCourse{session, scratch.dir(), &main};
    bugs_frm log{scratch.db(), &main};
    app::MainScreenActionsImpl actions{
        main, session, prompt, scratch.dir(), {orderEntry, fireCourse, log, [] {}}};
    // The companion programs are not this test's: they are not started.
    app::login_frm login{scratch.db(), Terminal, scratch.dir(), app::login_frm::Companions::Skip};
};

// The picture of what the operator sees: `window` with the dialogs and pop-ups shown over it.
void picture(bool keep, const QString &name, QWidget *window) {
    if (!keep)
        return;
    QCoreApplication::processEvents();
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    // Dialogs over it, then pop-ups over those; the windows it stands on are behind it.
    const auto over = [&](bool popups) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            bool behind = false;
            for (const QWidget *p = window; p; p = p->parentWidget())
                behind = behind || p == w;
            if (!behind && w->isVisible() && (w->windowType() == Qt::Popup) == popups &&
                (popups || qobject_cast<QDialog *>(w)))
                painter.drawImage(w->geometry().topLeft() - window->geometry().topLeft(),
                                  w->grab().toImage());
        }
    };
    over(false);
    over(true);
    painter.end();
    QVERIFY(shot.save(
        QStringLiteral("%1/first-setup-%2.png").arg(QStringLiteral(SCREENSHOT_DIR), name)));
}

// The taps (and real keys) of one step, for the record.
void counted(const char *step) {
    const test::Gestures g = test::gestures();
    qInfo("%s: %d taps, %d keys", step, g.taps, g.keys);
    test::resetGestures();
}

// A figure of the settings typed on the keypad that comes up under its field.
void typeFigure(QWidget *form, const QString &field, const QString &digits) {
    test::tap(form, field);
    QWidget *pad = test::control(form, QStringLiteral("sayiKlavye"));
    QVERIFY(pad && pad->isVisible());
    test::typeOnKeypad(pad, digits);
    test::tap(pad, QStringLiteral("sayiTamam"));
}

// The settings page of that caption, chosen on the page list.
void choosePage(admin::ayarlar_frm *form, const QString &caption) {
    test::tapItem(form->tabs(), caption);
}

QTableView *grid(QWidget *form, const char *name) {
    return test::control<QTableView>(form, QLatin1String(name));
}

int columnOf(QTableView *view, const QString &caption) {
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

} // namespace

class FirstSetupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void fromEmptyDatabase_data() { test::addEngineRows(); }
    void fromEmptyDatabase();
};

void FirstSetupTest::fromEmptyDatabase() {
    QFETCH(Engine, engine);
    const bool keep = engine == Engine::SQLite; // the same screens on every engine
    test::StuckDialogGuard guard;
    test::resetGestures();
    Program p(engine);
    QCOMPARE(p.one(QStringLiteral("SELECT count(*) FROM Q_userkontrol")).toInt(), 0);

    // 1. The login screen says how to begin; the maintenance code opens the users.
    p.login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.login));
    QVERIFY(test::control(&p.login, QStringLiteral("lblIlkKurulum"))->isVisible());
    picture(keep, QStringLiteral("01-login"), &p.login);
    bool usersShown = false;
    test::whenShown(QStringLiteral("useredit_frm1"), [&](QWidget *w) {
        usersShown = true;
        counted("1. login: maintenance code, Giriş");
        auto *users = static_cast<admin::useredit_frm1 *>(w);
        QCOMPARE(users->size(), Size);
        picture(keep, QStringLiteral("02-users-empty"), users);

        // 2. Three users typed on the keyboard and the keypad, each with a role.
        const struct {
            const char *name, *code, *role;
        } staff[] = {
            {"Ayşe", "1111", "Kasiyer"}, {"Mehmet", "2222", "Garson"}, {"Selin", "9999", "Admin"}};
        for (const auto &u : staff) {
            test::typeOnKeyboard(users, QStringLiteral("username"), QString::fromUtf8(u.name));
            test::typeOnKeypad(users, QLatin1String(u.code));
            test::choose(test::control<QComboBox>(users, QStringLiteral("bolum")),
                         QLatin1String(u.role));
            test::tap(users, QStringLiteral("btnKaydet"));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(users->userRows()->rowCount(), 3);
        // The manager's rights, ticked in the list.
        QTableView *list = users->userGrid();
        const int selin =
            test::rowWithText(list, admin::useredit_frm1::NameColumn, QStringLiteral("Selin"));
        for (const char *right : {"Yonetim", "Cari Kasa Yetki"}) {
            const int column = columnOf(list, QLatin1String(right));
            QVERIFY2(column >= 0, right);
            test::tapCheckBox(list, selin, column);
            QCOMPARE(list->model()->index(selin, column).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Checked));
        }
        picture(keep, QStringLiteral("03-users"), users);

        // "Çıkış" only empties the entry: the way out by touch is "Kapat".
        test::tap(users, QStringLiteral("btnKapat"));
    });
    test::typeOnKeypad(&p.login, MaintenanceCode);
    test::tap(&p.login, QStringLiteral("btnGiris"));
    QVERIFY(usersShown);
    if (QTest::currentTestFailed())
        return;
    counted("2. users: three users with their roles, two rights, closed");
    QVERIFY(!test::control(&p.login, QStringLiteral("lblIlkKurulum"))->isVisible());

    // 3. The cashier logs in.
    test::typeOnKeypad(&p.login, QStringLiteral("1111"));
    test::tap(&p.login, QStringLiteral("btnGiris"));
    QVERIFY(p.main.isVisible());
    QVERIFY(!p.login.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&p.main));
    QCOMPARE(p.main.size(), Size);
    QCOMPARE(test::control<QLineEdit>(&p.main, QStringLiteral("cash_ed"))->text(),
             QStringLiteral("Ayşe"));
    auto *pager = test::control<QTabWidget>(&p.main, QStringLiteral("pager"));
    QVERIFY(!pager->isTabVisible(1)); // no management on a terminal without its settings
    picture(keep, QStringLiteral("04-main"), &p.main);
    counted("3. login: cashier code, Giriş");

    // 4. This terminal's settings, after the maintenance code.
    bool terminalShown = false;
    test::answerNextPrompt(MaintenanceCode);
    test::whenShown(QStringLiteral("clayar_frm"), [&](QWidget *form) {
        terminalShown = true;
        picture(keep, QStringLiteral("05-terminal-empty"), form);
        test::tap(form, QStringLiteral("btnTerminalEkle"));
        test::tap(form, QStringLiteral("mixedmod"));
        test::tap(form, QStringLiteral("yonetim"));
        test::tap(form, QStringLiteral("btnKaydet"));
        picture(keep, QStringLiteral("06-terminal"), form);
        test::tap(form, QStringLiteral("btnCikis"));
    });
    test::tap(&p.main, QStringLiteral("clayar"));
    QVERIFY(terminalShown);
    if (QTest::currentTestFailed())
        return;
    // The main screen reads its settings again at its next refresh.
    QTRY_VERIFY_WITH_TIMEOUT(pager->isTabVisible(1), 5000);
    test::tapTab(pager, QStringLiteral("Yönetim"));
    picture(keep, QStringLiteral("07-main-management"), &p.main);
    counted("4. terminal settings: maintenance code, add, two flags, save, close; Yönetim");

    // 5. The hall, its tables, the kitchen, its printer and the cash payment type.
    bool settingsShown = false;
    test::answerNextPrompt(QStringLiteral("9999"));
    test::whenShown(QStringLiteral("ayarlar_frm"), [&](QWidget *w) {
        settingsShown = true;
        auto *form = static_cast<admin::ayarlar_frm *>(w);
        test::tap(form, QStringLiteral("btnYeni"));
        test::typeOnKeyboard(form, QStringLiteral("hall_name"), QStringLiteral("SALON"));
        // The hall's receipt printer, a path relative to the program folder: the keyboard
        // needs a "/" for it.
        test::typeOnKeyboard(form, QStringLiteral("which_port"),
                             QStringLiteral("printers/adisyon.txt"));
        if (QTest::currentTestFailed())
            return;
        // Its bill layout: without one the bill is refused ("Printer Seçimi").
        typeFigure(form, QStringLiteral("which_prnt"), QStringLiteral("1"));
        test::tap(form, QStringLiteral("btnKaydet"));
        QCOMPARE(test::control<QLabel>(form, QStringLiteral("kayitSayaci"))->text(),
                 QStringLiteral("1 / 1"));
        typeFigure(form, QStringLiteral("masaSayisi"), QStringLiteral("6"));
        test::tap(form, QStringLiteral("btnMasaEkle"));
        const Notice *added = Notice::current(form);
        QVERIFY(added && added->text().contains(QStringLiteral("Masalar Eklendi OK")));
        picture(keep, QStringLiteral("08-settings-pos"), form);

        // The grids' cells take no on-screen keyboard: their editors are typed into as a
        // keyboard would.
        choosePage(form, QStringLiteral("Depolar"));
        QTableView *departments = grid(form, "depolar_liste_grid");
        test::editCell(departments, 0, 1, QStringLiteral("MUTFAK"));
        picture(keep, QStringLiteral("09-settings-departments"), form);

        choosePage(form, QStringLiteral("Siparis Yazıcıları"));
        QTableView *routes = grid(form, "siparis_yazicilari_liste_grid");
        test::chooseInCell(routes, 0, 1, QStringLiteral("SALON"));
        test::chooseInCell(routes, 0, 2, QStringLiteral("MUTFAK"));
        test::editCell(routes, 0, 3, QStringLiteral("printers/mutfak.txt"));
        test::tap(form, QStringLiteral("btnTest"));
        const Notice *tested = Notice::current(form);
        QVERIFY(tested);
        QVERIFY2(!tested->failed() &&
                     tested->text().contains(QStringLiteral("Yazıcı Testi Başarılı")),
                 qPrintable(tested->text()));
        picture(keep, QStringLiteral("10-settings-printers"), form);

        choosePage(form, QStringLiteral("Ödeme Tip"));
        QTableView *types = grid(form, "odeme_tip_liste_grid");
        test::editCell(types, 0, 0, QStringLiteral("1"));
        test::editCell(types, 0, 1, QStringLiteral("NAKIT"));
        // "POS": offered on the payment screen.
        test::tapCheckBox(types, 0, columnOf(types, QStringLiteral("POS")));
        picture(keep, QStringLiteral("11-settings-payment-types"), form);
        test::tap(form, QStringLiteral("btnCikis"));
    });
    test::tap(&p.main, QStringLiteral("AdvGlowButton9"));
    QVERIFY(settingsShown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(p.one(QStringLiteral("SELECT count(*) FROM Q_master_table WHERE hall_name = "
                                  "'SALON'"))
                 .toInt(),
             6);
    QCOMPARE(p.one(QStringLiteral("SELECT PRNT_PATH FROM Q_Admin_Details WHERE hall_name = "
                                  "'SALON' AND DEPARTMENT = 'MUTFAK'"))
                 .toString(),
             QStringLiteral("printers/mutfak.txt"));
    QCOMPARE(p.one(QStringLiteral("SELECT odemetipi FROM Q_odemetipi")).toString(),
             QStringLiteral("NAKIT"));
    QVERIFY(p.printed(QStringLiteral("printers/mutfak.txt")).contains(QStringLiteral("MUTFAK")));
    counted("5. settings: hall, tables, department, printer route and its test, payment type");

    // 6. The first group and its product.
    bool productsShown = false;
    test::answerNextPrompt(QStringLiteral("9999"));
    test::whenShown(QStringLiteral("urunler_frm"), [&](QWidget *w) {
        productsShown = true;
        auto *form = static_cast<stock::urunler_frm *>(w);
        QTableView *groups = form->groupRows()->view(0);
        test::editCell(groups, 0, stock::urunler_frm::GroupGrup, QStringLiteral("ÇORBALAR"));
        test::tap(form, QStringLiteral("btnKaydet"));
        picture(keep, QStringLiteral("12-products-groups"), form);
        test::tapTab(form->tabs(), form->tabs()->tabText(stock::urunler_frm::UrunlerPage));
        QTableView *products = form->productRows()->view(0);
        test::editCell(products, 0, stock::urunler_frm::UrunAdi,
                       QStringLiteral("Mercimek Çorbası"));
        test::chooseInCell(products, 0, stock::urunler_frm::UrunGrup, QStringLiteral("ÇORBALAR"));
        test::editCell(products, 0, stock::urunler_frm::UrunFiyat1, QStringLiteral("85"));
        test::tap(form, QStringLiteral("btnKaydet"));
        QVERIFY(!form->productRows()->hasPending());
        picture(keep, QStringLiteral("13-products"), form);
        test::tap(form, QStringLiteral("btnCikis"));
    });
    test::tap(&p.main, QStringLiteral("AdvGlowButton15"));
    QVERIFY(productsShown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(p.one(QStringLiteral("SELECT GRUP || '|' || ADI FROM Q_ITEMS")).toString(),
             QStringLiteral("ÇORBALAR|Mercimek Çorbası"));
    counted("6. products: group, product with its group and price");

    // 7. The group on the hall's menu, printed in the kitchen.
    settingsShown = false;
    test::answerNextPrompt(QStringLiteral("9999"));
    test::whenShown(QStringLiteral("ayarlar_frm"), [&](QWidget *w) {
        settingsShown = true;
        auto *form = static_cast<admin::ayarlar_frm *>(w);
        choosePage(form, QStringLiteral("Menu Tanımları"));
        auto *tabs = test::control<QTabWidget>(form, QStringLiteral("menu_sekmeler"));
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Menüler"));
        QTableView *menus = grid(form, "menuler_grid");
        test::chooseInCell(menus, 0, 0, QStringLiteral("SALON"));
        test::chooseInCell(menus, 0, 1, QStringLiteral("ÇORBALAR"));
        test::chooseInCell(menus, 0, 2, QStringLiteral("MUTFAK"));
        test::editCell(menus, 0, 3, QStringLiteral("1"));
        picture(keep, QStringLiteral("14-settings-menus"), form);
        test::tap(form, QStringLiteral("btnCikis"));
    });
    test::tap(&p.main, QStringLiteral("AdvGlowButton9"));
    QVERIFY(settingsShown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(p.one(QStringLiteral("SELECT hall_name || '|' || GRUP || '|' || DEPARTMENT FROM "
                                  "Q_Admin_Second"))
                 .toString(),
             QStringLiteral("SALON|ÇORBALAR|MUTFAK"));
    counted("7. settings: the menu row");

    // 8. The hall, a table, the waiter's order, the kitchen, the bill and the payment.
    test::tapTab(pager, QStringLiteral("Detay"));
    auto *halls = test::control<TabList>(&p.main, QStringLiteral("salonliste"));
    // The terminal named no hall when it got its settings: the new hall is offered, and chosen.
    QVERIFY(halls->isVisible());
    test::tapItem(halls, QStringLiteral("SALON"));
    QCOMPARE(p.session.hall(), QStringLiteral("SALON"));
    picture(keep, QStringLiteral("15-main-salon"), &p.main);

    bool orderShown = false;
    test::answerNextPrompt(QStringLiteral("2222"));
    test::whenShown(QStringLiteral("ekle_frm"), [&](QWidget *entry) {
        orderShown = true;
        picture(keep, QStringLiteral("16-order-entry"), entry);
        test::tap(test::buttonWithText(test::control(entry, QStringLiteral("grupTiles")),
                                       QStringLiteral("ÇORBALAR")));
        test::tap(test::buttonWithText(test::control(entry, QStringLiteral("urunTiles")),
                                       QStringLiteral("Mercimek Çorbası")));
        test::tap(entry, QStringLiteral("btnBtnEkle"));
        picture(keep, QStringLiteral("17-order-entry-added"), entry);
        test::tap(entry, QStringLiteral("btn4")); // "Gönder"
    });
    QAbstractButton *x1 = p.main.map()->cellOf(QStringLiteral("X1"));
    QVERIFY(x1);
    test::tap(x1);
    QVERIFY(orderShown);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(p.printed(QStringLiteral("printers/mutfak.txt"))
                 .contains(transliterate(u"Mercimek Çorbası")),
             qPrintable(p.printed(QStringLiteral("printers/mutfak.txt"))));
    picture(keep, QStringLiteral("18-main-sent"), &p.main);

    test::tap(&p.main, QStringLiteral("btnFis")); // "Adisyon"
    QVERIFY2(p.printed(QStringLiteral("printers/adisyon.txt"))
                 .contains(transliterate(u"Mercimek Çorbası")),
             qPrintable(p.printed(QStringLiteral("printers/adisyon.txt"))));
    picture(keep, QStringLiteral("19-main-billed"), &p.main);

    bool paymentShown = false;
    test::whenShown(QStringLiteral("hesap_frm"), [&](QWidget *form) {
        paymentShown = true;
        QTableView *types = grid(form, "dbgrd1");
        test::tapCell(types, test::rowWithText(types, 0, QStringLiteral("NAKIT")), 0);
        test::tap(form, QStringLiteral("btn4")); // "Tümü"
        picture(keep, QStringLiteral("20-payment"), form);
        test::tap(form, QStringLiteral("btn1")); // "Hesap Al"
    });
    test::tap(&p.main, QStringLiteral("btnHesapKes")); // "Hesap"
    QVERIFY(paymentShown);
    if (QTest::currentTestFailed())
        return;
    picture(keep, QStringLiteral("21-main-paid"), &p.main);
    counted("8. hall, table, waiter code, group, product, Ekle, Gönder, Adisyon, Hesap, NAKIT");

    // The table is free, and the money is where the reports look for it.
    QVERIFY(p.session.table().isEmpty());
    QCOMPARE(p.one(QStringLiteral("SELECT count(*) FROM Q_master_detay")).toInt(), 0);
    QCOMPARE(p.one(QStringLiteral("SELECT subtotal FROM Q_master_table WHERE hall_name = "
                                  "'SALON' AND Masa = 'X1'"))
                 .toDouble(),
             0.0);
    QCOMPARE(p.one(QStringLiteral("SELECT islem || '|' || tutar FROM Q_adisyon WHERE islem IS "
                                  "NOT NULL"))
                 .toString(),
             QStringLiteral("NAKIT|85"));
    QCOMPARE(p.one(QStringLiteral("SELECT Q_odemetipi FROM Q_kasa_detay")).toString(),
             QStringLiteral("NAKIT"));
    QCOMPARE(p.one(QStringLiteral("SELECT sum(Alacak) - sum(Borc) FROM Q_kasa_detay")).toDouble(),
             85.0);
}

QTEST_MAIN(FirstSetupTest)
#include "tst_first_setup.moc"
