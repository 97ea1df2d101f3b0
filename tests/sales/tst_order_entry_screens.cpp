// Order entry offscreen, on the demo restaurant: tiles, keypad, extras and removal clicked
// for real, and the rows they write checked in the database.
#include "common/database.h"
#include "sales/ekle_frm.h"
#include "sales/oz_ekle_frm.h"
#include "sales/table_view.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kavrano;

namespace {

// Clicks the button with this caption on the dialog that opens next; `shown` tells whether one
// opened.
void answerNextDialog(const QString &caption, bool *shown) {
    // A zero timer fires on the next turn of an event loop. A modal dialog runs its own loop, so
    // this must be called before the click that opens the dialog. If none opens, the timer waits
    // for the caller's processEvents and leaves `shown` untouched, so the caller has to start it
    // at false and keep it alive until then.
    QTimer::singleShot(0, [caption, shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TaskDialog") && w->isVisible()) {
                *shown = true;
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption)
                        QTest::mouseClick(b, Qt::LeftButton);
            }
    });
}

// One open table with the order screen on it. The member order matters: the session uses the
// scratch database, the screen uses the session, and the prompt lambda uses `modes` and `answers`.
// Members are destroyed in reverse, so the screen goes first and the database last.
struct Screen {
    test::ScratchDatabase scratch{db::Engine::SQLite};
    Session session{scratch.db(), QStringLiteral("TERM")};
    // Modes the screen passed to its prompt, in call order. An empty list proves that no prompt
    // was asked for.
    QList<int> modes;
    QList<PromptAnswer> answers;
    ekle_frm screen{session, [this](int mode) {
                        modes << mode;
                        // Queued answers are used up in order. takeFirst needs a non-empty list,
                        // so an unexpected prompt gets a default PromptAnswer, and the mode
                        // recorded above still shows that it happened.
                        return answers.isEmpty() ? PromptAnswer{} : answers.takeFirst();
                    }};
    Screen() {
        schema::fillDemo(scratch.db(), QStringLiteral("TERM"));
        session.setHall(QStringLiteral("SALON"));
        session.setCashier(QStringLiteral("Kasiyer Ayşe"));
        session.setTable(QStringLiteral("3"));
        session.setOrderWaiter(QStringLiteral("Garson Mehmet"));
        // The table is opened for 2 covers, which is where the 30 (2 x 15) in the expected totals
        // comes from.
        openTable(scratch.db(), QStringLiteral("SALON"), QStringLiteral("3"),
                  QStringLiteral("Garson Mehmet"), 2);
        screen.show();
        reopen();
    }
    // Shows the screen afresh; a tap then chooses, as on a terminal without "1 Click" (the
    // demo's terminal adds at once), so the box is unticked with a real click.
    void reopen() {
        screen.FormShow();
        auto *oneClick = screen.findChild<QCheckBox *>(QStringLiteral("tektek"));
        // A click toggles the box, so it is clicked only when ticked; an unconditional click would
        // turn "1 Click" on for a screen that had it off.
        if (oneClick->isChecked())
            QTest::mouseClick(oneClick, Qt::LeftButton);
    }
    // Finds a tile by its exact caption under the widget named `pager`. Hidden tiles are skipped
    // because a user could not tap them, so the result is null both for a missing tile and for one
    // not on display.
    OrderTile *findTile(const char *pager, const QString &name) {
        for (OrderTile *t :
             screen.findChild<QWidget *>(QLatin1String(pager))->findChildren<OrderTile *>())
            if (t->isVisible() && t->text() == name)
                return t;
        return nullptr;
    }
    void tile(const char *pager, const QString &name) {
        OrderTile *t = findTile(pager, name);
        // On failure QVERIFY2 returns from this helper only: the test is marked failed and the
        // null tile is not clicked, but the caller carries on with its next statement.
        QVERIFY2(t, qPrintable(QStringLiteral("no tile ") + name));
        QTest::mouseClick(t, Qt::LeftButton);
    }
    void click(const char *name) {
        auto *b = screen.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The group has to be tapped first, since findTile sees only the product tiles on display at
    // that moment.
    void choose(const QString &group, const QString &product) {
        tile("grupTiles", group);
        tile("urunTiles", product);
    }
    QTableWidget *unsent() {
        return screen.findChild<QTableWidget *>(QStringLiteral("sonEklenenler"));
    }
    // Name, extras, quantity, amount: the extras are the name cell's second line.
    QStringList unsentRow(int row) {
        // "Izgara Köfte", a newline and "Közlenmiş Biber" become the first two entries. Without a
        // second line the extras entry is an empty string, not left out, so quantity stays at
        // index 2 and amount at index 3.
        const QString nameCell = unsent()->item(row, 0)->text();
        QStringList cells{nameCell.section(QLatin1Char('\n'), 0, 0),
                          nameCell.section(QLatin1Char('\n'), 1).trimmed()};
        for (int c = 1; c < unsent()->columnCount(); ++c)
            cells << unsent()->item(row, c)->text();
        return cells;
    }
    // Counts the table's rows in the database, so tests can check what was stored separately from
    // what the list shows.
    int lines() {
        return db::scalar(scratch.db(), QStringLiteral("SELECT count(*) FROM Q_master_detay "
                                                       "WHERE hall_name = 'SALON' AND masa = '3'"))
            .toInt();
    }
};

} // namespace

// Each test builds its own Screen and with it a fresh scratch database, so the tests and their
// data rows do not see each other's orders.
class EkleFrmTest : public QObject {
    Q_OBJECT
private slots:
    void addFromTiles_data();
    void addFromTiles();
    void extrasScreen_data();
    void extrasScreen();
    void doubleTapAddsOnce_data();
    void doubleTapAddsOnce();
    void doubleClickRemovesUnsentItem();
    void aboveTenAsksFirst_data();
    void aboveTenAsksFirst();
    void quickCodeOnEnter();
    void scaleWeight_data();
    void scaleWeight();
};

void EkleFrmTest::addFromTiles_data() {
    QTest::addColumn<QString>("portion");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("tableTotal"); // with the 2 covers at 15 the first item brings
    // The soup costs 85: 2 x 85 = 170, and the covers' 30 make 200. A double portion doubles that
    // to 340, and the reduced one takes 80 % of 170, which is 136.
    QTest::newRow("normal") << "btnT"
                            << "Mercimek Çorbası"
                            << "170.00"
                            << "200.00";
    QTest::newRow("double") << "btnD"
                            << "Mercimek Çorbası D"
                            << "340.00"
                            << "370.00";
    QTest::newRow("reduced, 80 %") << "btnA"
                                   << "Mercimek Çorbası A"
                                   << "136.00"
                                   << "166.00";
}

void EkleFrmTest::addFromTiles() {
    QFETCH(QString, portion);
    QFETCH(QString, name);
    QFETCH(QString, total);
    QFETCH(QString, tableTotal);
    Screen s;
    auto *runningTotal = s.screen.findChild<QLabel *>(QStringLiteral("masaToplam"));
    // The table is already open with its covers, yet the total is still zero: the cover charge
    // arrives with the first item.
    QCOMPARE(runningTotal->text(), QStringLiteral("0.00"));
    QCOMPARE(s.screen.windowTitle(),
             QStringLiteral("Ürün Ekle Masa No:..3 Masa Adı:..  Garson:..Garson Mehmet"));
    s.choose(QStringLiteral("ÇORBALAR"), QStringLiteral("Mercimek Çorbası"));
    s.click("btn_2");
    s.click(portion.toLatin1().constData());
    s.click("btnBtnEkle");
    QCOMPARE(s.unsent()->rowCount(), 1);
    QCOMPARE(s.unsentRow(0), (QStringList{name, QString(), QStringLiteral("2"), total}));
    QCOMPARE(runningTotal->text(), tableTotal);
    db::Rows q = db::exec(s.scratch.db(), QStringLiteral("SELECT ReceteAdi, adet, total, waiter "
                                                          "FROM Q_master_detay"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), name);
    QCOMPARE(Decimal::fromVariantOr(q.value(1)), Decimal(2));
    QCOMPARE(Decimal::fromVariantOr(q.value(2)).amountText(QLocale::c()), total);
    QCOMPARE(q.value(3).toString(), QStringLiteral("Garson Mehmet"));
    // There is exactly one row, so the cover charge is in the table total but not a line of its
    // own here.
    QVERIFY(!q.next());
    // Ready for the next item: quantity back to 0, no product, the normal portion.
    QCOMPARE(s.screen.quantityText(), QStringLiteral("0"));
    QVERIFY(s.screen.findChild<QPushButton *>(QStringLiteral("btnT"))->isChecked());
}

void EkleFrmTest::extrasScreen_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("added"); // the unsent row; empty when nothing is added
    QTest::addColumn<int>("complimentaryRows");
    QTest::newRow("Tamam") << "btnTamam"
                           << QStringList{"Izgara Köfte", "Közlenmiş Biber", "1", "340.00"} << 0;
    // The option is ticked in every row of this test, yet the complimentary item is listed without
    // it and at 0.00.
    QTest::newRow("Ikram Işle") << "btnIkram" << QStringList{"Izgara Köfte", "", "1", "0.00"} << 1;
    QTest::newRow("Kapat cancels") << "btnKapat" << QStringList{} << 0;
}

void EkleFrmTest::extrasScreen() {
    QFETCH(QString, button);
    QFETCH(QStringList, added);
    QFETCH(int, complimentaryRows);
    Screen s;
    // Queued for all three rows; only the complimentary one should use it, which the check on
    // `modes` confirms.
    s.answers << PromptAnswer{true, {}, QStringLiteral("Kasiyer Ayşe"), QStringLiteral("Kasiyer")};
    s.choose(QStringLiteral("IZGARALAR"), QStringLiteral("Izgara Köfte"));
    // Izgara Köfte has options: "Ekle" opens the extras screen first.
    QTimer::singleShot(0, [&s, button] {
        oz_ekle_frm *extrasScreen = s.screen.extrasScreen();
        // A failed check returns from the lambda at once. Without this guard the extras screen
        // would stay open and the click on "Ekle" would never return. After a normal run the
        // screen is already hidden and the guard does nothing.
        const auto closeOnFailure = qScopeGuard([extrasScreen] {
            if (extrasScreen->isVisible())
                extrasScreen->reject();
        });
        QVERIFY(extrasScreen->isVisible());
        auto *list = extrasScreen->findChild<QTreeWidget *>(QStringLiteral("lstOzellik"));
        const auto found = list->findItems(QStringLiteral("Közlenmiş Biber"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Item views take mouse events on their viewport, and visualItemRect gives its coordinates
        // relative to that viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
        QCOMPARE(found.first()->checkState(0), Qt::Checked);
        QTest::mouseClick(extrasScreen->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    s.click("btnBtnEkle");
    QCOMPARE(s.unsent()->rowCount(), added.isEmpty() ? 0 : 1);
    QCOMPARE(s.lines(), added.isEmpty() ? 0 : 1);
    if (!added.isEmpty())
        QCOMPARE(s.unsentRow(0), added);
    QCOMPARE(s.modes, complimentaryRows ? QList<int>{1111} : QList<int>{});
    db::Rows q =
        db::exec(s.scratch.db(), QStringLiteral("SELECT URUN_ADI, deta, username FROM Q_bugs "
                                                "WHERE sebep = 'Urun Ikram'"));
    // The checks in the loop do not run when there are no rows, so the count is compared
    // afterwards to catch a missing or an extra audit row.
    int audited = 0;
    while (q.next()) {
        ++audited;
        QCOMPARE(q.value(0).toString(), QStringLiteral("Izgara Köfte Adet: 1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Özellik Ekle"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Kasiyer Ayşe"));
    }
    QCOMPARE(audited, complimentaryRows);
}

void EkleFrmTest::doubleTapAddsOnce_data() {
    QTest::addColumn<bool>("oneClick");
    QTest::addColumn<int>("added");
    QTest::newRow("a double tap adds one") << false << 1;
    QTest::newRow("with 1 Click each tap adds one") << true << 2;
}

void EkleFrmTest::doubleTapAddsOnce() {
    QFETCH(bool, oneClick);
    QFETCH(int, added);
    Screen s;
    auto *tektek = s.screen.findChild<QCheckBox *>(QStringLiteral("tektek"));
    // Screen leaves the box unticked, so only the "1 Click" row needs this toggle.
    if (tektek->isChecked() != oneClick)
        QTest::mouseClick(tektek, Qt::LeftButton);
    s.tile("grupTiles", QStringLiteral("SOĞUK İÇECEKLER"));
    OrderTile *ayran = s.findTile("urunTiles", QStringLiteral("Ayran"));
    QVERIFY(ayran);
    // A finger's double tap: a click, then the second press arrives as a double click.
    QTest::mouseClick(ayran, Qt::LeftButton);
    QTest::mouseDClick(ayran, Qt::LeftButton);
    QTest::mouseRelease(ayran, Qt::LeftButton);
    QCOMPARE(s.lines(), added);
    // An empty product field shows that the choice was cleared after the add.
    QVERIFY(s.screen.findChild<QLineEdit *>(QStringLiteral("edt_urun"))->text().isEmpty());
    // Nothing is left chosen: "Ekle" refuses rather than adding it again.
    bool shown = false;
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    s.click("btnBtnEkle");
    // Lets the timer run even if no dialog opened, so that it cannot fire later, when `shown` no
    // longer exists.
    QCoreApplication::processEvents();
    QVERIFY(shown);
    QCOMPARE(s.lines(), added);
}

void EkleFrmTest::doubleClickRemovesUnsentItem() {
    Screen s;
    s.choose(QStringLiteral("ÇORBALAR"), QStringLiteral("Mercimek Çorbası"));
    s.click("btn_3");
    s.click("btnBtnEkle");
    s.choose(QStringLiteral("SOĞUK İÇECEKLER"), QStringLiteral("Ayran"));
    // No quantity key was pressed, so the line counts as one Ayran at 35.
    s.click("btnBtnEkle");
    QCOMPARE(s.unsent()->rowCount(), 2);
    QTableWidget *list = s.unsent();
    // Taken before the clicks, while row 0 is still the soup.
    const QPoint soup = list->visualItemRect(list->item(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, soup);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, soup);
    QCOMPARE(list->rowCount(), 1);
    // Ayran has moved up into row 0, so the right line was removed.
    QCOMPARE(s.unsentRow(0).first(), QStringLiteral("Ayran"));
    QCOMPARE(s.lines(), 1);
    // Covers 2 x 15 came with the first item and stay; the soup's 255 went.
    QCOMPARE(Decimal::fromVariantOr(db::scalar(
                 s.scratch.db(), QStringLiteral("SELECT subtotal FROM Q_master_table "
                                                "WHERE hall_name = 'SALON' AND masa = '3'"))),
             Decimal(30 + 35));
}

// The two quantities sit on either side of the limit: 11 asks and 10 does not. The "10" row has an
// empty caption because no dialog is expected.
void EkleFrmTest::aboveTenAsksFirst_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("lines");
    QTest::newRow("11, cancelled") << "11"
                                   << "İşlemi İptal Et" << true << 0;
    QTest::newRow("11, confirmed") << "11"
                                   << "Devam Et Onaylıyorum" << true << 1;
    QTest::newRow("10") << "10"
                        << "" << false << 1;
}

void EkleFrmTest::aboveTenAsksFirst() {
    QFETCH(QString, keys);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(int, lines);
    Screen s;
    s.choose(QStringLiteral("SICAK İÇECEKLER"), QStringLiteral("Çay"));
    // Each digit is a key press: "10" clicks btn_1 and then btn_0. The first digit replaces the
    // initial 0, so the display reads "10" and not "010".
    for (const QChar key : keys)
        s.click(qPrintable(QStringLiteral("btn_") + key));
    QCOMPARE(s.screen.quantityText(), keys);
    bool shown = false;
    answerNextDialog(answer, &shown);
    s.click("btnBtnEkle");
    QCoreApplication::processEvents();
    QCOMPARE(shown, asked);
    QCOMPARE(s.lines(), lines);
    QCOMPARE(s.unsent()->rowCount(), lines);
}

void EkleFrmTest::quickCodeOnEnter() {
    Screen s;
    auto *entry = s.screen.findChild<QLineEdit *>(QStringLiteral("h_kod"));
    // The code field must have focus on opening, so that a code can be typed without touching the
    // screen first.
    QCOMPARE(s.screen.focusWidget(), entry);
    QTest::keyClicks(entry, QStringLiteral("2"));
    QCOMPARE(s.unsent()->rowCount(), 0); // shorter than a barcode: waits for Enter
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(s.unsent()->rowCount(), 1);
    QCOMPARE(s.unsentRow(0).first(), QStringLiteral("Ayran"));
    QVERIFY(entry->text().isEmpty());
}

void EkleFrmTest::scaleWeight_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("quantity");
    // The weight is taken from between the prefix and the unit, without its leading zeros:
    // "ST001.5kg" gives 1.5. A zero weight and an empty reply are both refused, so their quantity
    // is not compared.
    QTest::newRow("1.5 kg") << QByteArray("ST001.5kg") << false << "1.5";
    QTest::newRow("zero") << QByteArray("ST00.000kg") << true << "";
    QTest::newRow("silent") << QByteArray() << true << "";
}

void EkleFrmTest::scaleWeight() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, refused);
    QFETCH(QString, quantity);
    Screen s;
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_ITEMS SET terazi = :t WHERE KODU = '3001'"),
             {{QStringLiteral("t"), true}});
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_admin_c SET teraziport = 'ttyS9'"));
    QString port;
    // Stands in for the serial port: it returns the row's reply and keeps the port name, which
    // must match the one stored in the settings above.
    s.screen.readScale = [&port, reply](const QString &name) {
        port = name;
        return reply;
    };
    // The item and the port were changed after the screen first opened, so it is shown again
    // before the product is tapped.
    s.reopen();
    bool shown = false;
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    // Tapping a weighed product is enough: the scale is read and the line added without "Ekle",
    // even with "1 Click" off.
    s.choose(QStringLiteral("TATLILAR"), QStringLiteral("Künefe"));
    QCoreApplication::processEvents();
    QCOMPARE(port, QStringLiteral("ttyS9"));
    QCOMPARE(shown, refused);
    QCOMPARE(s.unsent()->rowCount(), refused ? 0 : 1);
    if (!refused)
        QCOMPARE(s.unsentRow(0).at(2), quantity);
}

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include that follows is
// required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(EkleFrmTest)
#include "tst_order_entry_screens.moc"
