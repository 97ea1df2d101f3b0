// The main screen joined to its actions on the demo restaurant, offscreen: the bill, the
// covers and the customer through the screen's own buttons.
#include "accounts/carisec_frm.h"
#include "app/main_screen_actions_impl.h"
#include "common/database.h"
#include "common/widgets/notice.h"
#include "sales/ekle_frm.h"
#include "sales/kitchen_dispatch.h"
#include "sales/mars_frm.h"
#include "sales/table_map_view.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"
#include "voids/bugs_frm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kavrano;

namespace {

// Clicks `caption` in the dialog that opens next and keeps what it said.
void answerNextDialog(const QString &caption, QStringList *said) {
    // The timer fires only when an event loop next runs, so this has to be armed before the click
    // that opens the dialog. That click does not return until the dialog closes, and the dialog's
    // own loop runs this lambda meanwhile. Armed afterwards, nobody would answer and the test
    // would hang. `said` is written from here, so it must outlive the dialog.
    QTimer::singleShot(0, [caption, said] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TaskDialog") && w->isVisible()) {
                // The labels are read before the button is pressed, since the press may close the
                // dialog and take them with it.
                for (QLabel *label : w->findChildren<QLabel *>())
                    *said << label->text();
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption) {
                        // Returning at once matters: the widget lists above were gathered before
                        // the click and may hold pointers to widgets that are now gone.
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            }
    });
}

// The program's actions, but the kitchen's tickets are not what is tested here: dispatch
// forgets them, in the foreground.
class Actions : public app::MainScreenActionsImpl {
public:
    // `dir` is copied into the base and moved only afterwards. Bases are built before members, so
    // the move into `dir_` cannot empty what the base receives.
    Actions(anamenu_frm &main, Session &session, anamenu_frm::Prompt prompt, QString dir,
            app::MainScreenParts parts)
        : MainScreenActionsImpl(main, session, std::move(prompt), dir, std::move(parts)),
          session_(session), dir_(std::move(dir)) {}
    bool realSend = false; // the program's own send: printers, and what the screen is told
    bool sendTable() override {
        if (realSend)
            return MainScreenActionsImpl::sendTable();
        // The outcome of the discarding dispatch is still returned, so the caller sees success or
        // failure just as it would from the real send.
        sales::DispatchOptions options;
        options.discard = true;
        return sales::dispatchTable(session_.db(), session_.hall(), session_.table(), QString(),
                                    dir_, options)
            .ok();
    }

private:
    // Held by reference: the session must outlive this object, which `Screen` ensures by declaring
    // it earlier.
    Session &session_;
    QString dir_;
};

// Member order is part of the design. Each member is built from the ones above it, and destruction
// runs backwards, so the actions go first and the database last. The three forms name `screen` as
// parent yet are members too; being destroyed before it, they leave its child list and are not
// deleted twice.
struct Screen {
    test::ScratchDatabase scratch{db::Engine::SQLite};
    Session session{scratch.db(), QStringLiteral("TERM")};
    QList<int> modes;
    QList<PromptAnswer> answers;
    // Every call is logged in `modes` and takes the oldest entry of `answers`. With the queue
    // empty it returns a default answer, which the tests use as a refusal. The lambda captures
    // `this`, so a `Screen` must stay where it was built.
    anamenu_frm::Prompt prompt = [this](int mode) {
        modes << mode;
        return answers.isEmpty() ? PromptAnswer{} : answers.takeFirst();
    };
    anamenu_frm screen{session, prompt};
    ekle_frm orderEntry{session, prompt, &screen};
    mars_frm fireCourse{session, scratch.dir(), &screen};
    bugs_frm log{scratch.db(), &screen};
    Actions actions{screen, session, prompt, scratch.dir(), {orderEntry, fireCourse, log, [] {}}};

    // All rows are written before the screen is shown and the table clicked, so whatever these
    // load already includes them. After the last click table 3 is the selected one, which the
    // tests rely on.
    Screen() {
        schema::fillDemo(scratch.db(), QStringLiteral("TERM"));
        db::exec(scratch.db(), QStringLiteral("UPDATE Q_admin_c SET mixedmod = :t"),
                 {{QStringLiteral("t"), true}});
        // Table 3 of the hall with one item still to go to the kitchen.
        db::exec(scratch.db(), QStringLiteral("UPDATE Q_master_table SET waiter = 'Garson Elif', "
                                              "subtotal = 100, total = 100, pax = 2 "
                                              "WHERE hall_name = 'SALON' AND Masa = '3'"));
        // One portion at 100 matches the header's subtotal of 100, the base for the sums checked
        // later: 150 with covers, 90 with the discount.
        db::exec(scratch.db(), QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, "
                                              "ReceteAdi, adet, total, bfiyat, yaz) VALUES "
                                              "('SALON', '3', 'Künefe', 1, 100, 100, 0)"));
        addPending();
        QDir(scratch.dir()).mkpath(QStringLiteral("printers")); // the demo's printer files
        screen.show();
        screen.FormShow(QStringLiteral("Kasiyer Ayşe"), QStringLiteral("SALON"));
        QTest::mouseClick(screen.map()->cellOf(QStringLiteral("3")), Qt::LeftButton);
    }
    // Writes only the row waiting for the kitchen. The order line and the header stay as they are,
    // so calling it again in mid-test makes something unsent without changing the total.
    void addPending() {
        db::exec(scratch.db(),
                 QStringLiteral("INSERT INTO Q_master_delete (hall_name, masa, "
                                "ReceteAdi, department, adet, gndr, iade) VALUES "
                                "('SALON', '3', 'Künefe', 'MUTFAK', 1, 'gonder', 0)"));
    }
    QPushButton *button(const char *name) {
        return screen.findChild<QPushButton *>(QLatin1String(name));
    }
    // A column name cannot be a bound value, so it is pasted into the SQL; pass literals only.
    // Reading from the database checks what was stored, not what the screen shows.
    QVariant header(const char *column) {
        return db::scalar(scratch.db(),
                          QStringLiteral("SELECT %1 FROM Q_master_table WHERE hall_name = 'SALON' "
                                         "AND Masa = '3'")
                              .arg(QLatin1String(column)));
    }
};

} // namespace

class MainScreenActionsTest : public QObject {
    Q_OBJECT
private slots:
    void billEnablesPayment();
    void coversFromThePrompt();
    void customerChosenAndRemoved();
    void sendTellsWhereTicketsWent_data();
    void sendTellsWhereTicketsWent();
};

// Send first, then the bill: printed in the hall's layout, and only then payment.
void MainScreenActionsTest::billEnablesPayment() {
    // The pending row from the constructor is what makes sending possible here and keeps the bill
    // and payment shut.
    Screen s;
    QPushButton *send = s.button("btnGonder");
    QPushButton *bill = s.button("btnFis");
    QPushButton *pay = s.button("btnHesapKes");
    QVERIFY(send->isEnabled());
    QVERIFY(!bill->isEnabled());
    QVERIFY(!pay->isEnabled());
    QCOMPARE(s.button("btn1")->text(), QStringLiteral("NAKIT"));

    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());
    QVERIFY(bill->isEnabled());

    // Another terminal adds an item after the screen looked: the bill waits for it.
    s.addPending();
    QStringList said;
    answerNextDialog(QStringLiteral("Tamam"), &said);
    QTest::mouseClick(bill, Qt::LeftButton);
    QVERIFY(said.contains(QStringLiteral("Gönderilmeyi Bekleyen Sparişler Var  !")));
    // A refused bill must leave no trace: no printed flag on the table, no payment, no receipt
    // file.
    QVERIFY(!s.header("adisyaz").toBool());
    QVERIFY(!pay->isEnabled());
    const QString receipt =
        QDir(s.scratch.dir()).filePath(QStringLiteral("printers/adisyon-salon.txt"));
    QVERIFY(!QFile::exists(receipt));

    // A disabled button ignores clicks, so this second send works only if the refused bill has
    // enabled the button again. Without it the next click would meet the same dialog with nobody
    // to answer.
    QTest::mouseClick(send, Qt::LeftButton);
    QTest::mouseClick(bill, Qt::LeftButton);
    QFile printed(receipt);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // The item is stored as "Künefe" but reaches the receipt as plain "Kunefe", so the raw bytes
    // are searched for the ASCII spelling.
    QVERIFY(printed.readAll().contains("Kunefe"));
    QVERIFY(s.header("adisyaz").toBool());
    QVERIFY(pay->isEnabled());
    QVERIFY(s.button("btn1")->isEnabled());
    QVERIFY(s.button("btncokhizli")->isEnabled());
    QVERIFY(!s.screen.findChild<QLineEdit *>(QStringLiteral("adi_ed"))->text().isEmpty());
    QVERIFY(Notice::current(&s.screen));
    QVERIFY(Notice::current(&s.screen)->text().contains(
        QStringLiteral("Adisyon yazdırıldı: SALON · Masa 3")));
}

// After "Gönder" the screen says where each ticket went; a printer that failed is named, in
// red, and stays until touched, instead of a dialog that stops the waiter.
void MainScreenActionsTest::sendTellsWhereTicketsWent_data() {
    QTest::addColumn<bool>("printerThere");
    QTest::addColumn<QString>("said");
    QTest::addRow("printed") << true << QStringLiteral("MUTFAK ✓");
    QTest::addRow("printer missing")
        << false << QStringLiteral("MUTFAK ✗ Yazıcıya yazılamadı: printers/mutfak.txt");
}

void MainScreenActionsTest::sendTellsWhereTicketsWent() {
    QFETCH(bool, printerThere);
    QFETCH(QString, said);
    Screen s;
    s.actions.realSend = true;
    // `rmpath` removes only empty directories, which holds here because nothing has been printed
    // yet. With the folder gone, the ticket file cannot be written.
    if (!printerThere)
        QVERIFY(QDir(s.scratch.dir()).rmpath(QStringLiteral("printers")));
    QTest::mouseClick(s.button("btnGonder"), Qt::LeftButton);
    Notice *notice = Notice::current(&s.screen);
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(said.toHtmlEscaped()), qPrintable(notice->text()));
    QCOMPARE(notice->failed(), !printerThere);
    QCOMPARE(s.button("btnGonder")->isEnabled(), !printerThere); // not printed is still owed
    // Good news goes by itself; a failure waits for a touch.
    QTest::qWait(4000);
    // Four seconds must be longer than a success notice stays up; shorten the wait and the good
    // row may fail.
    QCOMPARE(Notice::current(&s.screen) != nullptr, !printerThere);
    if (!printerThere) {
        // `notice` is used again only in the failure case. After a success it has already gone and
        // the pointer may be dangling.
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(!Notice::current(&s.screen));
    }
}

void MainScreenActionsTest::coversFromThePrompt() {
    Screen s;
    // At 12.5 a cover, 4 covers make 50, and the subtotal goes from 100 to 150.
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_Admin SET kuverfiyat = '12.5' "
                                            "WHERE hall_name = 'SALON'"));
    // Only one answer is queued, so the second click on the button below gets the default, refused
    // one.
    s.answers << PromptAnswer{true, QStringLiteral("4"), {}, {}};
    QTest::mouseClick(s.button("kvdge"), Qt::LeftButton);
    QCOMPARE(s.modes, QList<int>{200});
    QCOMPARE(Decimal::fromVariantOr(s.header("pax")), Decimal(4));
    QCOMPARE(Decimal::fromVariantOr(s.header("kuv_tut")), Decimal(50));
    QCOMPARE(Decimal::fromVariantOr(s.header("subtotal")), Decimal(150));
    QCOMPARE(s.screen.findChild<QLineEdit *>(QStringLiteral("kuv_ed"))->text(),
             QStringLiteral("4"));

    // A refused prompt changes nothing.
    QTest::mouseClick(s.button("kvdge"), Qt::LeftButton);
    QCOMPARE(Decimal::fromVariantOr(s.header("pax")), Decimal(4));
}

// "Cari Seç": the chosen account goes on the table with its own discount; "Cari Iptal" takes
// both off again.
void MainScreenActionsTest::customerChosenAndRemoved() {
    Screen s;
    db::exec(s.scratch.db(),
             QStringLiteral("UPDATE Q_Admin SET auto_cust_ind = :t "
                            "WHERE hall_name = 'SALON'"),
             {{QStringLiteral("t"), true}});
    db::exec(s.scratch.db(), QStringLiteral("UPDATE Q_admin_c SET cari = :t"),
             {{QStringLiteral("t"), true}});
    // Same timing as `answerNextDialog`: arm it before the click that opens the form. `act` is
    // copied into the timer's lambda because the argument may be a temporary that is gone by the
    // time it fires.
    const auto inSelection = [](const std::function<void(accounts::carisec_frm *)> &act) {
        QTimer::singleShot(0, [act] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<accounts::carisec_frm *>(w);
                    form && form->isVisible())
                    act(form);
        });
    };
    const auto press = [](QWidget *form, const char *name) {
        QTest::mouseClick(form->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    };

    inSelection([&](accounts::carisec_frm *form) {
        // Cards are matched by the start of their text, so more may follow the name. If none
        // matches, no row is set here and the checks on the header fail.
        QListWidget *cards = form->accountCards();
        for (int i = 0; i < cards->count(); ++i)
            if (cards->item(i)->text().startsWith(QStringLiteral("Ahmet Yılmaz")))
                cards->setCurrentRow(i);
        press(form, "btnSec");
    });
    QTest::mouseClick(s.button("AdvGlowButton18"), Qt::LeftButton);
    QCOMPARE(s.header("HESADI").toString(), QStringLiteral("Ahmet Yılmaz"));
    // The account's discount takes 10 off the 100, leaving 90.
    QCOMPARE(Decimal::fromVariantOr(s.header("indtotal")), Decimal(10));
    QCOMPARE(Decimal::fromVariantOr(s.header("subtotal")), Decimal(90));
    QCOMPARE(s.screen.accountField(), QStringLiteral("Ahmet Yılmaz"));

    inSelection([&](accounts::carisec_frm *form) { press(form, "btnCariIptal"); });
    QTest::mouseClick(s.button("AdvGlowButton18"), Qt::LeftButton);
    QCOMPARE(s.header("HESADI").toString(), QString());
    // Removing the account must restore the full 100, so the discount is undone and not just
    // hidden.
    QCOMPARE(Decimal::fromVariantOr(s.header("indtotal")), Decimal(0));
    QCOMPARE(Decimal::fromVariantOr(s.header("subtotal")), Decimal(100));
    QCOMPARE(s.screen.accountField(), QString());
}

// Widgets need a full `QApplication`, which this macro creates before running the tests.
QTEST_MAIN(MainScreenActionsTest)
#include "tst_main_screen_actions.moc"
