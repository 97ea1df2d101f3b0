// "Hesap Bölme / Ödeme" driven as a cashier would: lines across, part of a line through the
// quantity prompt, a discount, a card, "Hesap Al"; and the screen at the terminals' sizes.
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"
#include "payment/hesapbol_frm.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/payment/settlement_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTableView>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// Members are destroyed in reverse order, so the widget and the session go before the fixture that
// owns the database they were built on. A test declares its screen after the Scene for the same
// reason: the screen is given the session by reference and the main widget as its parent.
struct Scene {
    SettlementFixture f;
    std::unique_ptr<Session> session;
    QWidget main; // the main screen the split screen covers

    Scene(Engine engine, const QString &lines, QSize size = {1024, 768}) : f(engine) {
        f.billTable({.lines = lines});
        // The hall prints to a plain file name, and the program directory set below is the scratch
        // one, so a settlement in a test needs no printer.
        db::exec(f.db(),
                 QStringLiteral("UPDATE Q_Admin SET which_port = 'receipt.txt' WHERE hall_name = "
                                ":h"),
                 {{QStringLiteral("h"), Hall}});
        session = SettlementFixture::session(f.db());
        session->setProgramDir(f.scratch.dir());
        main.resize(size);
        main.show();
    }
};

// The display text is read, so expectations hold formatted values such as "6,00"; a grid without
// rows gives an empty list.
QStringList column(QTableView *grid, int c) {
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, c).data().toString();
    return texts;
}

void doubleTap(QTableView *grid, int row) {
    // visualRect() answers in viewport coordinates, which is why both clicks go to the viewport.
    // The row has to be scrolled into view, or the point misses it.
    const QPoint cell = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
}

} // namespace

class HesapbolFrmTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The Turkish default locale belongs with the decimal commas the
    // tests expect, such as "106,00".
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void pickDiscountAndPay_data() { test::addEngineRows(); }
    void pickDiscountAndPay();
    void fiscalRegisterKeepsItClosed_data() { test::addEngineRows(); }
    void fiscalRegisterKeepsItClosed();
    void fits_data() { test::addEngineAndSizeRows(); }
    void fits();
};

void HesapbolFrmTest::pickDiscountAndPay() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine, QStringLiteral("1001:100,4002:15x5"));
    payment::hesapbol_frm screen(*s.session, &s.main);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *lines = control<QTableView>(&screen, QStringLiteral("tableLines"));
    auto *part = control<QTableView>(&screen, QStringLiteral("splitLines"));
    auto *para = control<QLabel>(&screen, QStringLiteral("para"));
    auto *types = control<TabList>(&screen, QStringLiteral("odemetipi"));
    QVERIFY(lines && part && para && types);
    QCOMPARE(column(lines, 1), QStringList({"1", "5"}));
    QCOMPARE(para->text(), QStringLiteral("000,00"));

    // A double tap takes a line of one whole, and gives it back.
    doubleTap(lines, 0);
    QCOMPARE(column(part, 0), QStringList{"Satır 1"});
    doubleTap(part, 0);
    QCOMPARE(part->model()->rowCount(), 0);

    // A line of one piece moves without a question, while the line of five asks how many. The
    // answer is arranged before the tap because the prompt comes up during it.
    tapCell(lines, 0, 0);
    tap(&screen, QStringLiteral("solaat"));
    tapCell(lines, 1, 0);
    answerNextPrompt(QStringLiteral("2"));
    tap(&screen, QStringLiteral("solaat"));
    QCOMPARE(column(part, 1), QStringList({"1", "2"}));
    QCOMPARE(column(part, 2), QStringList({"100,00", "6,00"}));
    QCOMPARE(para->text(), QStringLiteral("106,00"));
    // The second line is still selected and three of its pieces are left, yet a line already in
    // the split is refused until that split is paid or given back.
    QString shown;
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    tap(&screen, QStringLiteral("solaat"));
    QCOMPARE(shown, QStringLiteral("Ürün zaten eklenmiş"));

    whenShown(QStringLiteral("indt_frm"), [](QWidget *keypad) {
        typeOnKeypad(keypad, QStringLiteral("6"));
        tap(keypad, QStringLiteral("btnOK"));
    });
    tap(&screen, QStringLiteral("AdvGlowButton4"));
    QCOMPARE(para->text(), QStringLiteral("100,00"));

    // With no payment type chosen the tap must end in this message and post nothing; the split
    // stays as it was for the real payment below.
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    tap(&screen, QStringLiteral("AdvGlowButton2"));
    QCOMPARE(shown, QStringLiteral("ödeme Tipi Seçiniz"));
    QCOMPARE(s.f.postedRows(), 0);

    tapItem(types, QStringLiteral("KREDI KARTI"));
    QVERIFY(types->currentItem() && types->currentItem()->isSelected());
    QCOMPARE(types->currentItem()->text(), QStringLiteral("KREDI KARTI"));
    tap(&screen, QStringLiteral("AdvGlowButton2"));
    QVERIFY(screen.paid());
    QVERIFY(screen.isVisible()); // for the next guest
    QCOMPARE(para->text(), QStringLiteral("000,00"));
    QCOMPARE(part->model()->rowCount(), 0);
    QCOMPARE(column(lines, 0), QStringList{"Satır 2"});
    QCOMPARE(column(lines, 1), QStringList{"3"});
    // The amount is stored after the discount, 106 - 6 = 100, with the discount of 6 beside it.
    QCOMPARE(rows(s.f.db(), QStringLiteral("SELECT islem, tutar, ind FROM Q_adisyon WHERE "
                                           "islem IS NOT NULL")),
             QStringList{"KREDI KARTI|100|6"});

    tap(&screen, QStringLiteral("AdvGlowButton1"));
    QVERIFY(!screen.isVisible());
}

// An active register row makes settle() return false. Comparing the message shows that it refused
// for this reason and not for another.
void HesapbolFrmTest::fiscalRegisterKeepsItClosed() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine, QStringLiteral("4002:15x5"));
    db::insertRow(s.f.db(), QStringLiteral("Q_Yazarkasa"),
                  {{QStringLiteral("KASA"), QStringLiteral("Profilo")},
                   {QStringLiteral("kasaaktif"), true}});
    QString shown;
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    QVERIFY(!payment::hesapbol_frm::settle(*s.session, &s.main));
    QCOMPARE(shown, QStringLiteral("Yazar Kasa Aktifken Kullanılmaz"));
}

// Fifteen lines fill the grid, so crowding shows at each size. The line moved across has one
// piece, so no quantity prompt interrupts the layout check.
void HesapbolFrmTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Scene s(engine,
            QStringLiteral("1001:100,4002:15x5,5001:35x5,2001:640x2,3003:220,6003:240x1,"
                           "1002:85,1003:120,2002:280,2003:360,2004:520,3001:180,3002:110,"
                           "4001:25,5002:60"),
            size);
    payment::hesapbol_frm screen(*s.session, &s.main);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *lines = control<QTableView>(&screen, QStringLiteral("tableLines"));
    tapCell(lines, 0, 0);
    tap(&screen, QStringLiteral("solaat"));
    tapItem(control<TabList>(&screen, QStringLiteral("odemetipi")), QStringLiteral("NAKIT"));
    // Lets pending layout and paint events run before the window is measured and grabbed.
    QTest::qWait(50);
    QCOMPARE(screen.size(), size);
    // The picture is for looking at; the result of saving it is not checked, so an unwritable path
    // does not fail the test.
    screen.grab().save(
        QStringLiteral("/tmp/hesapbol_frm-%1x%2.png").arg(size.width()).arg(size.height()));
    const QStringList found = test::layoutProblems(&screen);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(HesapbolFrmTest)
#include "tst_split_screens.moc"
