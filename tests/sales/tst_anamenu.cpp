// The main screen offscreen, on the demo restaurant: its controls clicked for real.
#include "sales/anamenu_frm.h"
#include "common/widgets/theme.h"
#include "sales/kitchen_dispatch.h"
#include "sales/table_map_view.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/sales/main_screen_actions_double.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kavrano;

namespace {

// Clicks a button of the dialog that opens next.
void answerNextDialog(const QString &caption) {
    // Call this before the click that opens the dialog. The zero timer fires when the event loop
    // next runs, which is inside the dialog, while the click has not yet returned. The caption is
    // captured by value because this function has ended by then. It is a single shot: if no
    // visible dialog has such a button at that moment, nothing is clicked and nothing is tried
    // again.
    QTimer::singleShot(0, [caption] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TaskDialog") && w->isVisible())
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption) {
                        // Leave at once after the click: it can close the dialog, and going on
                        // would walk lists of pointers to widgets that may be gone.
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
    });
}

// One restaurant with its screen, built afresh for a test. Members are built in the order they are
// declared: the session takes the scratch database, and the screen takes the session and a prompt
// that writes to modes and answers, so those must stay above the screen.
struct Screen {
    test::ScratchDatabase scratch{db::Engine::SQLite};
    Session session{scratch.db(), QStringLiteral("TERM")};
    QList<int> modes;            // prompts opened, in order
    QList<PromptAnswer> answers; // what they answer
    // Takes the place of the code prompt. A prompt notes its mode and uses up one answer, so
    // answers must be queued in the order the prompts will open. With none left it returns a
    // default PromptAnswer, which the tests use as a refusal.
    anamenu_frm screen{session, [this](int mode) {
                           modes << mode;
                           return answers.isEmpty() ? PromptAnswer{} : answers.takeFirst();
                       }};
    test::MainScreenActionsDouble actions;
    Screen() {
        // The actions are in place before the screen is shown, so no control can be clicked
        // without them.
        screen.setActions(actions);
        schema::fillDemo(scratch.db(), QStringLiteral("TERM"));
        // The demo's terminal is the cashier's: cash functions on.
        db::exec(scratch.db(), QStringLiteral("UPDATE Q_admin_c SET mixedmod = :t"),
                 {{QStringLiteral("t"), true}});
        // FormShow is left to the test on purpose: a test first changes the settings and tables it
        // needs in the database, and FormShow then loads the screen from them.
        screen.show();
    }
    QListWidgetItem *hall(const QString &name) {
        auto *list = screen.findChild<QListWidget *>(QStringLiteral("salonliste"));
        // value(0) gives a null pointer when no hall has exactly this name, instead of failing on
        // an empty list.
        return list->findItems(name, Qt::MatchExactly).value(0);
    }
    QString field(const char *name) {
        // The name must be that of an existing line edit, since the lookup is used without a
        // check.
        return screen.findChild<QLineEdit *>(QLatin1String(name))->text();
    }
};

} // namespace

// Each test makes its own Screen with its own scratch database, so changed settings and added
// lines do not reach the next test and the order of the slots does not matter. The default locale
// is shared by the whole process, and the test that changes it puts it back.
class AnamenuTest : public QObject {
    Q_OBJECT
private slots:
    void startShowsTheDefaultHall();
    void hallWithPassword_data();
    void hallWithPassword();
    void selectingATableFillsTheStatus();
    void lockChangesTheCashier();
    void messagesAreEscapedAndDeletedByKey();
    void exitAsksFirst();
    void managementNeedsTheSetting();
    void quickSaleCardAddsToTheTable();
    void doubleTapOnAnOpenTableTakesTheOrder();
    void sendAndFireCourseButtons();
    void terminalSettingsShowTheButtons_data();
    void terminalSettingsShowTheButtons();
    void lineCorrectionsAndClosedBills();
};

// Checks what FormShow alone sets up, then that a click in the hall list changes both the session
// and the map: 12 cells for SALON become 6 for BAR.
void AnamenuTest::startShowsTheDefaultHall() {
    Screen s;
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    QCOMPARE(s.screen.map()->cellCount(), 12);
    QCOMPARE(s.field("pos_ed"), QStringLiteral("SALON"));
    QCOMPARE(s.field("cash_ed"), QStringLiteral("Kasiyer Ayşe"));
    QVERIFY(s.screen.timer()->isActive());
    QCOMPARE(s.screen.timer()->interval(), 2000);
    // An item view gets its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click is sent there and not to the list itself.
    QTest::mouseClick(s.screen.findChild<QListWidget *>(QStringLiteral("salonliste"))->viewport(),
                      Qt::LeftButton, {},
                      s.screen.findChild<QListWidget *>(QStringLiteral("salonliste"))
                          ->visualItemRect(s.hall(QStringLiteral("BAR")))
                          .center());
    QCOMPARE(s.session.hall(), QStringLiteral("BAR"));
    QCOMPARE(s.screen.map()->cellCount(), 6);
    QVERIFY(s.modes.isEmpty()); // no password on the bar
}

void AnamenuTest::hallWithPassword_data() {
    QTest::addColumn<bool>("passes");
    QTest::newRow("right password") << true;
    QTest::newRow("cancelled") << false;
}

// Runs once with a prompt that passes and once with one that is cancelled; the steps are the same
// and only the expected hall and cell count differ.
void AnamenuTest::hallWithPassword() {
    QFETCH(bool, passes);
    Screen s;
    // Written before FormShow, so the hall already has its password when the screen loads.
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_Admin SET hall_pwd = '77' "
                                            "WHERE hall_name = 'BAR'"));
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    // The first field says whether the prompt passed, and the second is the code that was typed.
    s.answers << PromptAnswer{passes, passes ? QStringLiteral("77") : QStringLiteral("0"), {}, {}};
    auto *list = s.screen.findChild<QListWidget *>(QStringLiteral("salonliste"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(s.hall(QStringLiteral("BAR"))).center());
    QCOMPARE(s.modes, QList<int>{998});
    // A cancelled prompt does not leave the operator in SALON: the session ends up with no hall
    // and the map with no cells.
    QCOMPARE(s.session.hall(), passes ? QStringLiteral("BAR") : QString());
    QCOMPARE(s.screen.map()->cellCount(), passes ? 6 : 0);
}

// Follows one tap on a billed table through what it should change: the session, the map cell, the
// caption, the fields and the coloured lines. Table 4 is left as the demo made it and serves for
// comparison.
void AnamenuTest::selectingATableFillsTheStatus() {
    Screen s;
    db::exec(s.scratch.db(),
             QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', pax = 2, "
                            "subtotal = 1234.5, total = 1234.5, adisyaz = :t, Adsno = 41 "
                            "WHERE hall_name = 'SALON' AND Masa = '3'"),
             {{QStringLiteral("t"), true}});
    // Two lines that must be coloured differently: two portions already sent (yaz true), and a
    // return with quantity -1 and total -35 that is not sent.
    db::exec(s.scratch.db(),
             QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, ReceteAdi, adet, total, "
                            "yaz, waiter) VALUES ('SALON', '3', 'Izgara Köfte', 2, 640, :y, "
                            "'Garson Elif'), ('SALON', '3', 'Ayran', -1, -35, :n, 'Garson Elif')"),
             {{QStringLiteral("y"), true}, {QStringLiteral("n"), false}});
    // The total is formatted with the default locale, so it has to be Turkish before the fields
    // are filled: 1234.5 then reads "1.234,50".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    QTest::mouseClick(s.screen.map()->cellOf(QStringLiteral("3")), Qt::LeftButton);
    // Put back before the first comparison. A failed QCOMPARE returns from the method at once and
    // would otherwise leave the Turkish locale set for the tests that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(s.session.table(), QStringLiteral("3"));
    // The table the buttons act on: outlined on the map, named large on the right, and tinted
    // by its state (billed) rather than the free tables' colour.
    QCOMPARE(s.screen.findChild<QLabel *>(QStringLiteral("seciliMasa"))->text(),
             QStringLiteral("SALON · Masa 3"));
    MapCellButton *three = s.screen.map()->cellOf(QStringLiteral("3"));
    MapCellButton *four = s.screen.map()->cellOf(QStringLiteral("4"));
    QVERIFY(three->selected());
    QVERIFY(!four->selected());
    QCOMPARE(three->background(), theme::colour::tableBilled());
    QCOMPARE(four->background(), theme::colour::tableFree());
    QCOMPARE(s.field("garsoncuk"), QStringLiteral("Garson Elif"));
    QCOMPARE(s.field("adi_ed"), QStringLiteral("41"));
    QCOMPARE(s.field("kuv_ed"), QStringLiteral("2"));
    QCOMPARE(s.field("toplam_ed"), QStringLiteral("1.234,50"));
    auto *lines = s.screen.findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
    QCOMPARE(lines->model()->rowCount(), 2);
    // Row 0 is the line inserted first, so the colours checked below belong to the köfte (row 0)
    // and the returned ayran (row 1).
    QCOMPARE(lines->model()->index(0, 0).data().toString(), QStringLiteral("Izgara Köfte"));
    // Sent on lime, returned on yellow.
    QCOMPARE(lines->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xcc, 0xff, 0x99));
    QCOMPARE(lines->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xff, 0xf1, 0x76));
    // Leaving the table (a free one not opened) takes the outline away.
    QTest::mouseClick(four, Qt::LeftButton);
    // The same cell button is asked again, so this also relies on the map keeping its cells when
    // the selection moves.
    QVERIFY(!three->selected());
    QCOMPARE(s.screen.findChild<QLabel *>(QStringLiteral("seciliMasa"))->text(),
             QStringLiteral("SALON"));
}

void AnamenuTest::lockChangesTheCashier() {
    Screen s;
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    // The fields are passed, code, name and role. The name is what must become the session's
    // cashier.
    s.answers << PromptAnswer{true, QStringLiteral("4444"), QStringLiteral("Kasiyer Veli"),
                              QStringLiteral("Kasiyer")};
    auto *lock = s.screen.findChild<QCheckBox *>(QStringLiteral("kitlepc"));
    // A check box reacts only to clicks on its box and label. The centre of a wide one can lie
    // beyond the label, so the click goes near the left edge at half height.
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(10, lock->height() / 2));
    QCOMPARE(s.modes, QList<int>{5000});
    QCOMPARE(s.session.cashier(), QStringLiteral("Kasiyer Veli"));
    QCOMPARE(s.field("cash_ed"), QStringLiteral("Kasiyer Veli"));
    // The click ticked the box, so finding it clear shows that the screen unticks it itself once a
    // cashier has passed.
    QVERIFY(!lock->isChecked());
}

// Two messages wait for this terminal: the first carries markup, which must be shown as plain
// characters, and the second must still be there when the first has been deleted.
void AnamenuTest::messagesAreEscapedAndDeletedByKey() {
    Screen s;
    for (const char *text : {"<b>Mutfak</b> kapanıyor", "ikinci"})
        db::exec(s.scratch.db(),
                 QStringLiteral("INSERT INTO mesaj (kime, mesaj) VALUES "
                                "('KASA 1', :m)"),
                 {{QStringLiteral("m"), QString::fromUtf8(text)}});
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    // The messages are looked for after a timer tick. The interval is 2000 ms, so a wait of 3000
    // ms leaves a second to spare.
    QSignalSpy ticks(s.screen.timer(), &QTimer::timeout);
    QVERIFY(ticks.wait(3000));
    auto *label = s.screen.findChild<QLabel *>(QStringLiteral("haberver"));
    QVERIFY(label->isVisible());
    // The label's text must hold the escaped form: with the raw tags it could be drawn as bold
    // text instead of showing what was typed.
    QVERIFY(label->text().contains(QStringLiteral("&lt;b&gt;Mutfak&lt;/b&gt; kapanıyor")));
    QVERIFY(
        s.screen.windowTitle().contains(QStringLiteral("Açık-Masa : 0   Cashier: Kasiyer Ayşe")));
    QTest::mouseClick(s.screen.findChild<QToolButton *>(QStringLiteral("haberverDelete")),
                      Qt::LeftButton);
    // Only the shown message may go. Had the delete taken both rows, this query would find none
    // instead of "ikinci".
    QCOMPARE(db::scalar(s.scratch.db(), QStringLiteral("SELECT mesaj FROM mesaj")).toString(),
             QStringLiteral("ikinci"));
}

// The button does not close anything directly: it asks, and the screen emits exitRequested only
// after the confirming answer. Cancelling first and then confirming on the same screen also shows
// that a cancelled exit can be tried again.
void AnamenuTest::exitAsksFirst() {
    Screen s;
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    QSignalSpy exits(&s.screen, &anamenu_frm::exitRequested);
    auto *exit = s.screen.findChild<QPushButton *>(QStringLiteral("btn5"));
    // Queued before the click, because the click returns only after the dialog has been answered.
    answerNextDialog(QStringLiteral("İşlemi İptal Et"));
    QTest::mouseClick(exit, Qt::LeftButton);
    QCOMPARE(exits.count(), 0);
    answerNextDialog(QStringLiteral("Programdan Çıkış"));
    QTest::mouseClick(exit, Qt::LeftButton);
    QCOMPARE(exits.count(), 1);
}

// Covers two gates on the management buttons: the terminal setting decides whether they are shown,
// and a prompt decides whether a click on a shown one does anything.
void AnamenuTest::managementNeedsTheSetting() {
    Screen s;
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_admin_c SET yonetim = :f"),
             {{QStringLiteral("f"), false}});
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    QVERIFY(!s.screen.findChild<QPushButton *>(QStringLiteral("AdvGlowButton12"))->isVisible());
    // Changed while the screen is open and without a second FormShow, so the wait for a tick below
    // is what lets the screen pick it up.
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_admin_c SET yonetim = :t"),
             {{QStringLiteral("t"), true}});
    s.answers << PromptAnswer{true, QStringLiteral("9999"), QStringLiteral("Yönetici"),
                              QStringLiteral("Admin")};
    QSignalSpy ticks(s.screen.timer(), &QTimer::timeout);
    QVERIFY(ticks.wait(3000));
    auto *pager = s.screen.findChild<QTabWidget *>(QStringLiteral("pager"));
    // Widgets on a tab page that is not current do not count as visible, so the page is brought up
    // before isVisible is asked.
    pager->setCurrentWidget(s.screen.findChild<QWidget *>(QStringLiteral("syonet")));
    auto *logs = s.screen.findChild<QPushButton *>(QStringLiteral("AdvGlowButton12"));
    QVERIFY(logs->isVisible());
    QTest::mouseClick(logs, Qt::LeftButton);
    QCOMPARE(s.modes, QList<int>{1903});
    QCOMPARE(s.actions.calls.count(QStringLiteral("openLog")), 1);

    // "Cari Işlem" asks for the account right; a refused code opens nothing.
    auto *accounts = s.screen.findChild<QPushButton *>(QStringLiteral("AdvGlowButton5"));
    QVERIFY(accounts && accounts->isVisible());
    // One answer for each of the two clicks: the default one refuses, and the second passes as a
    // cashier.
    s.answers << PromptAnswer{} << PromptAnswer{true, QStringLiteral("1111"),
                                                QStringLiteral("Kasiyer Ayşe"),
                                                QStringLiteral("Kasiyer")};
    QTest::mouseClick(accounts, Qt::LeftButton);
    QCOMPARE(s.actions.calls.count(QStringLiteral("openAccountTransactions")), 0);
    QTest::mouseClick(accounts, Qt::LeftButton);
    // Both clicks asked again with 5858: neither the earlier pass for the log nor the refused try
    // is carried over.
    QCOMPARE(s.modes, (QList<int>{1903, 5858, 5858}));
    QCOMPARE(s.actions.calls.count(QStringLiteral("openAccountTransactions")), 1);
}

// Double-clicks the tea card first with no table chosen and then with table 3 selected, and
// follows the added line into the database, the table's total and the grid.
void AnamenuTest::quickSaleCardAddsToTheTable() {
    Screen s;
    // A waiter, a total of 100 and the line below make table 3 an open table that already has one
    // item.
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', "
                                            "subtotal = 100, total = 100 "
                                            "WHERE hall_name = 'SALON' AND Masa = '3'"));
    db::exec(s.scratch.db(), QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, "
                                            "ReceteAdi, adet, total) VALUES ('SALON', '3', "
                                            "'Künefe', 1, 100)"));
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    auto *cards = s.screen.findChild<QListWidget *>(QStringLiteral("DBAdvCardList1"));
    QVERIFY(cards->isVisible());
    // Matched by the start of the text, so the card may show more than the product's name.
    QListWidgetItem *tea = cards->findItems(QStringLiteral("Çay"), Qt::MatchStartsWith).value(0);
    QVERIFY(tea);
    // Without a table nothing is added.
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, cards->visualItemRect(tea).center());
    // The count runs over the lines of all tables, so it would also catch tea added somewhere
    // else; the one line is the künefe inserted above.
    QCOMPARE(
        db::scalar(s.scratch.db(), QStringLiteral("SELECT count(*) FROM Q_master_detay")).toInt(),
        1);
    QTest::qWait(QApplication::doubleClickInterval() + 100); // a new tap, not a third click
    QTest::mouseClick(s.screen.map()->cellOf(QStringLiteral("3")), Qt::LeftButton);
    QCOMPARE(s.session.table(), QStringLiteral("3"));
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, cards->visualItemRect(tea).center());
    // Sorted by falling QD_ID, so the first row, which is the one scalar returns, is the line
    // added last.
    QCOMPARE(db::scalar(s.scratch.db(), QStringLiteral("SELECT ReceteAdi FROM Q_master_detay "
                                                       "WHERE hall_name = 'SALON' AND masa = '3' "
                                                       "ORDER BY QD_ID DESC"))
                 .toString(),
             QStringLiteral("Çay"));
    // The subtotal was 100, and one tea of the demo menu brings it to 125.
    QCOMPARE(Decimal::fromVariantOr(db::scalar(
                 s.scratch.db(), QStringLiteral("SELECT subtotal FROM Q_master_table "
                                                "WHERE hall_name = 'SALON' AND Masa = '3'"))),
             Decimal(125));
    auto *lines = s.screen.findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
    // Künefe and tea: the grid shows the new line without another tap on the table.
    QCOMPARE(lines->model()->rowCount(), 2);
}

// Taps an open table the way an operator does, a single click followed by a double one, and
// expects order entry to be opened once for it.
void AnamenuTest::doubleTapOnAnOpenTableTakesTheOrder() {
    Screen s;
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', "
                                            "subtotal = 100, total = 100 "
                                            "WHERE hall_name = 'SALON' AND Masa = '3'"));
    db::exec(s.scratch.db(), QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, "
                                            "ReceteAdi, adet, total) VALUES ('SALON', '3', "
                                            "'Künefe', 1, 100)"));
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    auto *cell = s.screen.map()->cellOf(QStringLiteral("3"));
    QTest::mouseClick(cell, Qt::LeftButton); // the first tap of the two selects the table
    QTest::mouseDClick(cell, Qt::LeftButton);
    QCOMPARE(s.session.table(), QStringLiteral("3"));
    // The whole list is compared, so a second openOrderEntry or any other action during the three
    // taps would fail here.
    QCOMPARE(s.actions.calls, QStringList{QStringLiteral("openOrderEntry")});
    QVERIFY(s.modes.isEmpty()); // the demo hall does not ask the waiter's code again
}

// "Gönder" is there while items wait; with "Yazdırma" ticked the send forgets them unprinted.
// "Marş" (and a double tap on a line) opens the held items only where the hall allows it.
void AnamenuTest::sendAndFireCourseButtons() {
    Screen s;
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', "
                                            "subtotal = 100, total = 100 "
                                            "WHERE hall_name = 'SALON' AND Masa = '3'"));
    // yaz is 0, so the line counts as not yet sent; the send must turn it into a tick in the grid.
    db::exec(s.scratch.db(), QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, "
                                            "ReceteAdi, adet, total, yaz) VALUES ('SALON', '3', "
                                            "'Künefe', 1, 100, 0)"));
    // This row is the waiting item: it is what enables the send button once table 3 is selected,
    // and what the send must remove.
    db::exec(s.scratch.db(), QStringLiteral("INSERT INTO Q_master_delete (hall_name, masa, "
                                            "ReceteAdi, department, adet, gndr, iade) VALUES "
                                            "('SALON', '3', 'Künefe', 'MUTFAK', 1, 'gonder', 0)"));
    // Switched off for all halls before loading, so the fire button starts disabled even with an
    // open table selected.
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_Admin SET ask_mrs = :off"),
             {{QStringLiteral("off"), false}});
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    // Gives the double a real send on the scratch database. The tick box is read when the button
    // is clicked and not here, which is why ticking it further down still counts. The result of
    // dispatchTable becomes the result the screen gets from sendTable.
    s.actions.send = [&] {
        sales::DispatchOptions options;
        options.discard = s.screen.discardPrinting();
        return sales::dispatchTable(s.scratch.db(), s.session.hall(), s.session.table(), QString(),
                                    s.scratch.dir(), options)
            .ok();
    };
    auto *send = s.screen.findChild<QPushButton *>(QStringLiteral("btnGonder"));
    auto *fire = s.screen.findChild<QPushButton *>(QStringLiteral("btn18"));
    // Items are waiting, but no table is selected yet, so there is nothing to send.
    QVERIFY(!send->isEnabled());
    QTest::mouseClick(s.screen.map()->cellOf(QStringLiteral("3")), Qt::LeftButton);
    QVERIFY(send->isEnabled());
    QVERIFY(!fire->isEnabled()); // the hall has no fire course

    s.screen.findChild<QCheckBox *>(QStringLiteral("yazdirma"))->setChecked(true);
    QTest::mouseClick(send, Qt::LeftButton);
    // The queue is empty after the send, and the button shows it without a new tap on the table.
    QVERIFY(!send->isEnabled());
    QCOMPARE(
        db::scalar(s.scratch.db(), QStringLiteral("SELECT count(*) FROM Q_master_delete")).toInt(),
        0);
    // The item left the queue without a ticket being written, which is the difference between
    // discarding and printing.
    QVERIFY(!QFile::exists(QDir(s.scratch.dir()).filePath(QStringLiteral("printers/mutfak.txt"))));
    auto *lines = s.screen.findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
    // Column 5 carries the sent mark: discarded items count as sent, so they will not be offered
    // again.
    QCOMPARE(lines->model()->index(0, 5).data().toString(), QStringLiteral("✓"));

    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_Admin SET ask_mrs = :on"),
             {{QStringLiteral("on"), true}});
    // Refreshes the screen directly so that it reads the changed hall setting, instead of waiting
    // for the timer.
    s.screen.masa_yenile();
    QVERIFY(fire->isEnabled());
    QTest::mouseClick(fire, Qt::LeftButton);
    // The cell's centre in viewport coordinates, used for both the click and the double click so
    // that they hit the same line.
    const QPoint line = lines->visualRect(lines->model()->index(0, 0)).center();
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, line);
    // One call comes from the button and one from the double tap; the single click on the line
    // between them must add none.
    QCOMPARE(s.actions.calls.count(QStringLiteral("openFireCourse")), 2);
}

// The second and third rows set mixedmod and ind to opposite values, which shows that the discount
// buttons follow ind alone and not the cash functions.
void AnamenuTest::terminalSettingsShowTheButtons_data() {
    QTest::addColumn<bool>("mixedmod");
    QTest::addColumn<bool>("ind");
    QTest::addColumn<bool>("cari");
    QTest::addColumn<bool>("corrections"); // transfer, iade, urunikr
    QTest::newRow("cashier") << true << true << true << true;
    QTest::newRow("order taking, discount right") << false << true << false << false;
    QTest::newRow("cashier without discount or accounts") << true << false << false << true;
}

// Order-taking terminals have no cash functions; the discount right brings its buttons
// (service included) back even there; "Adisyon" and the covers are always there.
void AnamenuTest::terminalSettingsShowTheButtons() {
    QFETCH(bool, mixedmod);
    QFETCH(bool, ind);
    QFETCH(bool, cari);
    QFETCH(bool, corrections);
    Screen s;
    // One value, :x, is bound to transfer, iade and urunikr, so the three correction settings are
    // switched together.
    db::exec(s.scratch.db(),
             QStringLiteral("UPDATE Q_admin_c SET mixedmod = :m, ind = :i, cari = :c, "
                            "odemebutonu = '', transfer = :x, iade = :x, urunikr = :x"),
             {{QStringLiteral("m"), mixedmod},
              {QStringLiteral("i"), ind},
              {QStringLiteral("c"), cari},
              {QStringLiteral("x"), corrections}});
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    const auto shown = [&](const char *name) {
        // isVisibleTo asks whether the button would be seen with the screen shown, so the answer
        // depends on the settings and not on the state of the window.
        return s.screen.findChild<QPushButton *>(QLatin1String(name))->isVisibleTo(&s.screen);
    };
    for (const char *name : {"btnHesapKes", "btncokhizli", "btn1", "btn18", "mayazz2",
                             "btnhesapbol"})
        QCOMPARE(shown(name), mixedmod);
    for (const char *name : {"btn_hes_trans", "btn_trans", "btnIade", "btnurunikram"})
        QCOMPARE(shown(name), corrections);
    // With the row "order taking, discount right" these are shown, while the buttons of the first
    // loop are hidden.
    for (const char *name : {"btn13", "btn12", "btn15", "btn11", "btn9"})
        QCOMPARE(shown(name), ind);
    QCOMPARE(shown("AdvGlowButton18"), cari);
    for (const char *name : {"btnFis", "btnC", "kvdge", "kft", "AdvGlowButton8"})
        QVERIFY(shown(name));
    QCOMPARE(s.screen.findChild<QPushButton *>(QStringLiteral("btn1"))->text(),
             QStringLiteral("Ikram"));
}

// "iade" and "Ürün Ikram" act on the selected line; "Adisyon Kontrol" opens the closed bills in
// the mode of the role that passed the prompt.
void AnamenuTest::lineCorrectionsAndClosedBills() {
    Screen s;
    db::exec(s.scratch.db(),
             QStringLiteral("UPDATE Q_admin_c SET yonetim = :t, iade = :t, urunikr = :t"),
             {{QStringLiteral("t"), true}});
    db::exec(s.scratch.db(),
             QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', total = 10, "
                            "subtotal = 10 WHERE hall_name = 'SALON' AND Masa = '3'"));
    db::exec(s.scratch.db(), QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, "
                                            "ReceteAdi, adet, total, bfiyat, yaz) VALUES "
                                            "('SALON', '3', 'Çay', 1, 10, 10, 1)"));
    s.screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
    // Without a selected line the buttons do nothing.
    QTest::mouseClick(s.screen.map()->cellOf(QStringLiteral("3")), Qt::LeftButton);
    // Table 3 is open and has a line, but tapping the table does not select that line, so the
    // click must not reach the actions.
    QTest::mouseClick(s.screen.findChild<QPushButton *>(QStringLiteral("btnIade")),
                      Qt::LeftButton);
    QVERIFY(s.actions.calls.isEmpty());
    auto *lines = s.screen.findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
    for (const char *name : {"btnIade", "btnurunikram"}) {
        lines->setCurrentIndex(lines->model()->index(0, 0)); // the table is read again after
        QTest::mouseClick(s.screen.findChild<QPushButton *>(QLatin1String(name)),
                          Qt::LeftButton);
    }
    // Compared as a list, so each button must have led to its own action once and in this order.
    QCOMPARE(s.actions.calls, (QStringList{"returnLine", "complimentaryLine"}));

    s.actions.calls.clear();
    // Three answers for three clicks: the admin role leads to mode 11, the cashier role to mode
    // 12, and the refused prompt to no call at all.
    s.answers = {{true, QString(), QStringLiteral("Yönetici"), QStringLiteral("Admin")},
                 {true, QString(), QStringLiteral("Kasiyer Ayşe"), QStringLiteral("Kasiyer")},
                 {false, QString(), QString(), QString()}};
    s.screen.findChild<QTabWidget *>(QStringLiteral("pager"))->setCurrentIndex(1);
    auto *closedBills = s.screen.findChild<QPushButton *>(QStringLiteral("AdvGlowButton3"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(closedBills, Qt::LeftButton);
    QCOMPARE(s.actions.calls, (QStringList{"openClosedBills 11", "openClosedBills 12"}));
    // Three prompts against two calls: the code is asked on each click, and a role that passed is
    // not remembered for the next one.
    QCOMPARE(s.modes.count(4447), 3);
}

QTEST_MAIN(AnamenuTest)
#include "tst_anamenu.moc"
