// The payment screens driven as a cashier would: keypad and buttons of "Hesap Ödeme", the
// cards of "Payment".
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "payment/hesap_frm.h"
#include "payment/hizlihesap_frm.h"
#include "tests/payment/settlement_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace kavrano;
using namespace kavrano::test;

namespace {

// Presses `caption` on the next task dialog; gives the texts it showed.
std::shared_ptr<QStringList> answerNextDialog(const QString &caption) {
    // Shared with the timer's lambda, which runs after this function has returned; the caller
    // reads the list once the click that opened the dialog is over.
    auto shownTexts = std::make_shared<QStringList>();
    // Runs at the next turn of the event loop, which is the dialog's own loop while it is open. So
    // this has to be called before the click that opens the dialog; called after it, nobody would
    // press the button and the click would not return.
    QTimer::singleShot(0, [caption, shownTexts] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TaskDialog") && w->isVisible()) {
                // The labels are read before a button is pressed, because the press may close the
                // dialog. If no visible TaskDialog is found, the list stays empty and nothing is
                // pressed.
                for (QLabel *l : w->findChildren<QLabel *>())
                    *shownTexts << l->text();
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption) {
                        // The caption has to match the whole button text. The return right after
                        // the press keeps the loops from going on over widgets of a dialog that is
                        // closing.
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            }
    });
    return shownTexts;
}

// Finds the button by object name, not by caption. A failed QVERIFY2 leaves this helper, not the
// test that called it: the test is marked failed but runs on to its next line.
void click(QWidget *screen, const QString &name) {
    auto *b = screen->findChild<QPushButton *>(name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Looks for the payment type in column 0 and clicks the middle of column 1 of that row, as a
// cashier picks the row the next amount belongs to. An unknown type ends in QFAIL with the type as
// the message.
void clickRow(QWidget *screen, const QString &type) {
    auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgrd1"));
    QVERIFY(grid);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 0).data().toString() == type) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            // visualRect gives viewport coordinates and the viewport takes the mouse events, so
            // the click goes there and not to the table view itself.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    QFAIL(qPrintable(type));
}

// Presses one keypad button for each character, so "12.5" is four clicks: 1, 2, the point, 5.
// Where the digits land depends on what was clicked before: a row of the grid, or the field for
// the cash handed over.
void type(QWidget *screen, const QString &keys) {
    auto *pad = screen->findChild<Keypad *>();
    QVERIFY(pad);
    for (const QChar key : keys) {
        QPushButton *b = pad->key(key);
        QVERIFY2(b, qPrintable(QString(key)));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

} // namespace

// Each test builds its own fixture, bills a table, opens a session on it and drives a real screen.
// Results are checked twice: on the screen (settled, visible, labels) and in the tables it wrote.
// Screens or dialogs that block their caller are driven by a zero timer queued beforehand. Most
// tests have a data function that repeats them for the database engines.
class PaymentScreensTest : public QObject {
    Q_OBJECT
private slots:
    void hesapAl_data();
    void hesapAl();
    void wrongTotalsPostNothing_data();
    void wrongTotalsPostNothing();
    void settledNoticeOverTheMainWindow_data() { test::addEngineRows(); }
    void settledNoticeOverTheMainWindow();
    void complimentaryWithNote_data() { test::addEngineRows(); }
    void complimentaryWithNote();
    void quickPaymentCard_data() { test::addEngineRows(); }
    void quickPaymentCard();
    void entryPoints_data() { test::addEngineRows(); }
    void entryPoints();
    void closingDropsTheWorkingRows_data() { test::addEngineRows(); }
    void closingDropsTheWorkingRows();
    void changeDue_data() { test::addEngineRows(); }
    void changeDue();
    void foreignCash_data() { test::addEngineRows(); }
    void foreignCash();
    void roomButtonOnlyInHotelHalls();
};

void PaymentScreensTest::hesapAl_data() {
    // type=keys typed on the keypad; no keys = "Tümü", "Kalan" = that button
    test::addEngineColumn();
    // Each entry is split at "=": the payment type before it, what to enter after it.
    QTest::addColumn<QStringList>("amounts");
    // Expected "type|amount" rows, sorted by type. One list serves both the closed bill and the
    // cash desk, as the two must agree.
    QTest::addColumn<QStringList>("closedBill");
    for (db::Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // Nothing after "=", so the button for the whole amount fills in the bill's 100.
        QTest::addRow("%s: all in cash", e.constData())
            << engine << QStringList{QStringLiteral("NAKIT=")}
            << QStringList{QStringLiteral("NAKIT|100")};
        // 60 + 40 = 100. Card is expected first although cash is entered first, because the
        // queries sort by type.
        QTest::addRow("%s: cash and card", e.constData())
            << engine << QStringList{QStringLiteral("NAKIT=60"), QStringLiteral("KREDI KARTI=40")}
            << QStringList{QStringLiteral("KREDI KARTI|40"), QStringLiteral("NAKIT|60")};
        // 12.5 is typed as cash; the button for the rest then has to put 100 - 12.5 = 87.5 on the
        // card row.
        QTest::addRow("%s: the rest by card", e.constData())
            << engine
            << QStringList{QStringLiteral("NAKIT=12.5"), QStringLiteral("KREDI KARTI=Kalan")}
            << QStringList{QStringLiteral("KREDI KARTI|87.5"), QStringLiteral("NAKIT|12.5")};
    }
}

// Enters each amount on its own row, closes the bill with btn1 and compares what was posted. The
// default table of the fixture is worth 100, which each data row adds up to.
void PaymentScreensTest::hesapAl() {
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, closedBill);
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    for (const QString &amount : amounts) {
        // The row is picked first, because the keypad and the two amount buttons work on the row
        // picked last. "KREDI KARTI=40" gives "KREDI KARTI" here.
        clickRow(&screen, amount.section(QLatin1Char('='), 0, 0));
        // Gives what follows the first "=": "40", "Kalan", or an empty text for "NAKIT=".
        const QString keys = amount.section(QLatin1Char('='), 1);
        if (keys.isEmpty())
            click(&screen, QStringLiteral("btn4"));
        else if (keys == QLatin1String("Kalan"))
            click(&screen, QStringLiteral("btn5"));
        else
            type(&screen, keys);
    }
    // No dialog is expected here: the amounts match the bill, so the screen settles within this
    // click.
    click(&screen, QStringLiteral("btn1"));
    QVERIFY(screen.settled());
    // The open lines of the table are gone once it is paid.
    QCOMPARE(f.lines(), 0);
    // Rows without an islem are left out; the remaining ones hold one payment type each, with its
    // part of the total.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT islem, tutar FROM Q_adisyon WHERE islem IS NOT "
                                         "NULL ORDER BY islem")),
             closedBill);
    // The cash desk gets the same split, here read from Alacak. Sorting keeps the result
    // independent of the order in which an engine returns the rows.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay ORDER BY "
                                         "Q_odemetipi")),
             closedBill);
}

void PaymentScreensTest::wrongTotalsPostNothing_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("gap"); // what the refusal says is missing or too much
    for (db::Engine engine : test::engines()) {
        const QByteArray name = db::engineName(engine).toUtf8();
        // One hundredth below the bill: 100 - 99.99 = 0.01. Even the smallest gap must be refused,
        // so the sum may not be rounded before it is compared.
        QTest::addRow("%s: short", name.constData()) << engine << "99.99" << "Eksik: 0.01";
        // 112.5 - 100 = 12.5 too much; the refusal uses the other word for this direction.
        QTest::addRow("%s: over", name.constData()) << engine << "112.5" << "Fazla: 12.5";
    }
}

// A sum that differs from the bill is refused with the exact gap, and the refusal leaves both the
// table and the books untouched.
void PaymentScreensTest::wrongTotalsPostNothing() {
    QFETCH(db::Engine, engine);
    QFETCH(QString, keys);
    QFETCH(QString, gap);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    clickRow(&screen, QStringLiteral("NAKIT"));
    type(&screen, keys);
    // Queued before btn1 is clicked: that click does not return until the refusal has been
    // answered.
    const auto shownTexts = answerNextDialog(QStringLiteral("Tamam"));
    click(&screen, QStringLiteral("btn1"));
    // contains on a list compares whole entries, so one label has to hold exactly this text, and
    // another one exactly the gap.
    QVERIFY(shownTexts->contains(QStringLiteral("Toplamları Kontrol Ediniz")));
    QVERIFY2(shownTexts->contains(gap), qPrintable(shownTexts->join(QLatin1Char('|'))));
    QVERIFY(!screen.settled());
    // Nothing was posted and the table still has its one line, so the cashier can correct the
    // amount and try again.
    QCOMPARE(f.postedRows(), 0);
    QCOMPARE(f.lines(), 1);
}

// The payment screen closes; the word that the table is settled stays over the main window.
void PaymentScreensTest::settledNoticeOverTheMainWindow() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    // Stands in for the main screen. It has to outlive the payment screen, because the notice is
    // looked up on it afterwards.
    QWidget mainWindow;
    mainWindow.resize(1024, 768);
    mainWindow.show();
    // settle opens the payment screen and returns when it is closed, so the cashier's clicks are
    // queued first and run inside that call.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("hesap_frm") && w->isVisible()) {
                // Pick cash, take the whole amount, close the bill: the shortest way to a settled
                // table.
                clickRow(w, QStringLiteral("NAKIT"));
                click(w, QStringLiteral("btn4"));
                click(w, QStringLiteral("btn1"));
            }
    });
    QVERIFY(payment::hesap_frm::settle(*session, QString(), &mainWindow));
    // Asked of the main window; a notice placed on the payment screen would have gone with it.
    const Notice *notice = Notice::current(&mainWindow);
    QVERIFY(notice);
    QVERIFY(!notice->failed());
    // Only the table and, below, the amount are looked for, so the rest of the wording may change.
    QVERIFY2(notice->text().contains(QStringLiteral("Hesap alındı: Masa 5")),
             qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(QStringLiteral("100")), qPrintable(notice->text()));
}

// A bill given away: btn_ikram asks for a note, then closes the table without an amount being
// entered for any payment type.
void PaymentScreensTest::complimentaryWithNote() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    // The note dialog blocks the click on btn_ikram, so its answer is queued before that click.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("odenmez_detay_frm") && w->isVisible()) {
                // Looked up without a name, so this is the first line edit found in the dialog.
                // The note has letters outside ASCII, which must come back unchanged from the
                // database.
                w->findChild<QLineEdit *>()->setText(QStringLiteral("Doğum günü"));
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnOK")),
                                  Qt::LeftButton);
            }
    });
    click(&screen, QStringLiteral("btn_ikram"));
    QVERIFY(screen.settled());
    QCOMPARE(f.lines(), 0);
    // The bill is closed at 0, not at the table's 100. There is no WHERE, so this is also the only
    // row of the bill.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT islem, tutar FROM Q_adisyon")),
             QStringList{QStringLiteral("IKRAM|0")});
    // The word IKRAM, two blanks, then the note as typed.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT Detay FROM Q_Customer_details")),
             QStringList{QStringLiteral("IKRAM  Doğum günü")});
}

// On this screen one press on a payment card settles the whole bill: no amount, no closing button.
void PaymentScreensTest::quickPaymentCard() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hizlihesap_frm screen(*session, QString());
    screen.show();
    QPushButton *card = nullptr;
    // The card is found by its caption, which is the payment type it stands for.
    for (QPushButton *b : screen.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("NAKIT"))
            card = b;
    QVERIFY(card);
    QTest::mouseClick(card, Qt::LeftButton);
    QVERIFY(screen.settled());
    QCOMPARE(f.lines(), 0);
    // The full 100 went to the type on the card, in a single row.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay")),
             QStringList{QStringLiteral("NAKIT|100")});
}

// The main screen's ways in: "Hesap" with "Seç Kapat" on the first row, and the payment
// button with the terminal's type.
void PaymentScreensTest::entryPoints() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    // A second table with its own bill number, worth 30. The amount differs from the first table's
    // 100 so that the two payments can be told apart in the cash desk.
    TableSetup second;
    second.lines = QStringLiteral("2001:30");
    second.bill = 8;
    f.billTable(second, QStringLiteral("6"));
    auto session = SettlementFixture::session(f.db());
    // Queued before settle, which blocks. One press of SpeedButton1 is enough here: no row is
    // clicked and btn1 is not used.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("hesap_frm") && w->isVisible())
                click(w, QStringLiteral("SpeedButton1"));
    });
    QVERIFY(payment::hesap_frm::settle(*session, QString(), nullptr));
    // The expected type is read from the same list the screen shows, so the test does not depend
    // on which type happens to come first.
    const QString first = payment::paymentScreenTypes(f.db()).first();
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay")),
             QStringList{first + QStringLiteral("|100")});

    // The same session moves on to the second table; the next payment must follow it there and
    // leave the first one alone.
    session->setTable(QStringLiteral("6"));
    QVERIFY(payment::hizlihesap_frm::payWithButton(*session, QString(), nullptr));
    QCOMPARE(f.lines(QStringLiteral("6")), 0);
    // The type comes from the terminal's settings, not from a choice on a screen.
    const QString button = payment::readTerminalPayment(f.db(), Terminal).buttonType;
    // Filtered by 30, because the first table's payment of 100 is in the cash desk too.
    QCOMPARE(rows(f.db(),
                  QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay WHERE Alacak = 30")),
             QStringList{button + QStringLiteral("|30")});
}

// Amounts typed but not closed live in working rows of the session. Leaving the screen has to
// remove them, or they would be counted in the next payment.
void PaymentScreensTest::closingDropsTheWorkingRows() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    clickRow(&screen, QStringLiteral("NAKIT"));
    type(&screen, QStringLiteral("60"));
    // The typed 60 is already in the working rows, before any button is pressed. Without this
    // check the later count of 0 would prove nothing.
    QCOMPARE(payment::workingSum(*session), dec(QStringLiteral("60")));
    // btn2 leaves the screen without settling.
    click(&screen, QStringLiteral("btn2"));
    QVERIFY(!screen.isVisible());
    QCOMPARE(payment::workingRows(*session).size(), 0);
    QCOMPARE(f.postedRows(), 0);
    QCOMPARE(f.lines(), 1);
}

// The cash handed over is used for the change and is not itself a payment: it must not reach the
// working rows.
void PaymentScreensTest::changeDue() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    // Moves the keypad to the field for the cash handed over; from here the keys no longer go to
    // the grid.
    click(&screen, QStringLiteral("puzeri"));
    type(&screen, QStringLiteral("150"));
    // Nothing is entered on a payment row yet, so the change is counted against the whole bill:
    // 150 - 100 = 50.
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("p1"))->text(), QStringLiteral("50"));
    QCOMPARE(payment::workingSum(*session), Decimal());
    // Cash entered afterwards: the figures follow at once.
    clickRow(&screen, QStringLiteral("NAKIT"));
    // The click on the row has taken the keypad back to the grid, so these keys are an amount and
    // not more cash handed over.
    type(&screen, QStringLiteral("60"));
    // Reads a figure afresh on every call, because the labels change between the checks.
    const auto figure = [&screen](const char *name) {
        return screen.findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(figure("girilen"), QStringLiteral("60"));
    QCOMPARE(figure("kalan"), QStringLiteral("40"));
    // Now 60 is entered, and the change is counted against that: 150 - 60 = 90. The rest to pay is
    // 100 - 60 = 40.
    QCOMPARE(figure("p1"), QStringLiteral("90"));
    // The key is added to the amount already there, so 60 becomes 600.
    type(&screen, QStringLiteral("0"));
    QCOMPARE(figure("kalan"), QStringLiteral("0")); // 600 entered: nothing left, not below 0
}

void PaymentScreensTest::foreignCash() {
    QFETCH(db::Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    payment::hesap_frm screen(*session, QString());
    screen.show();
    // Picking the currency must fill in its rate without another step.
    screen.findChild<QComboBox *>(QStringLiteral("dvz"))->setCurrentText(QStringLiteral("USD"));
    QCOMPARE(screen.findChild<QLineEdit *>(QStringLiteral("fiy"))->text(), QStringLiteral("43.05"));
    // 10 x 43.05 = 430.5, worked out as soon as the amount changes and shown without a trailing
    // zero.
    screen.findChild<QLineEdit *>(QStringLiteral("mik"))->setText(QStringLiteral("10"));
    QCOMPARE(screen.findChild<QLineEdit *>(QStringLiteral("topla"))->text(),
             QStringLiteral("430.5"));
    click(&screen, QStringLiteral("btnKaydet"));
    // The exchange is kept in a table of its own: short name, rate, amount, total.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT kisa, kur, miktar, toplam FROM exchanget")),
             QStringList{QStringLiteral("USD|43.05|10|430.5")});
    QCOMPARE(f.lines(), 1); // the table stays as it was
}

// Has no data function, so it runs once, on SQLite.
void PaymentScreensTest::roomButtonOnlyInHotelHalls() {
    SettlementFixture f(db::Engine::SQLite);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    // The session is older than both updates and a new screen is built in each round, so the
    // screen has to follow the hall's current flag.
    for (const bool hotel : {false, true}) {
        db::exec(f.db(), QStringLiteral("UPDATE Q_Admin SET otel = :o WHERE hall_name = :h"),
                 {{QStringLiteral("o"), hotel}, {QStringLiteral("h"), Hall}});
        payment::hesap_frm screen(*session, QString());
        screen.show();
        auto *room = screen.findChild<QPushButton *>(QStringLiteral("btn7"));
        QVERIFY(room);
        // isVisible is true only if the parents are shown as well, hence the show above even for
        // the round that expects a hidden button.
        QCOMPARE(room->isVisible(), hotel);
    }
}

// Starts a full QApplication, which widgets need. The .moc include after it is required because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PaymentScreensTest)
#include "tst_payment_screens.moc"
