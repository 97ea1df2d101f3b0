// The main screen's transfers, tapped as a waiter taps them: the button marks the selected
// table or line, the banner says a target is awaited, the next tap on a table completes the
// move with its questions; the transfer right where the hall asks for it.
#include "common/database.h"
#include "sales/anamenu_frm.h"
#include "sales/table_map_view.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/sales/main_screen_actions_double.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTest>

using namespace kavrano;
using db::Engine;

namespace {

// Moves tables and single lines by tapping the screen, then checks the outcome in the database.
// Restaurant fills a scratch database by running the command-line program, and MainScreen opens
// the screen on the same session with prepared prompt answers. A transfer has two steps: the
// button leaves it pending, and the next tap on a table asks its questions and finishes it, so
// dialog answers must be queued before that second tap. The Restaurant comes first and must
// outlive the MainScreen; settings are changed between the two, because building the MainScreen
// loads them.
const QString salon = QStringLiteral("SALON");
const QString terminal = QStringLiteral("TERM");

// The starting state the tests count on: table 3 has two lines with 2 + 3 = 5 pieces, table 7 has
// one line with one piece, and table 9 is not opened.
struct Restaurant {
    test::ScratchDatabase scratch{Engine::SQLite};
    Session session{scratch.db(), terminal};

    Restaurant() {
        QVERIFY(schema::fillDemo(scratch.db(), terminal).ok());
        db::exec(scratch.db(), QStringLiteral("UPDATE Q_admin_c SET mixedmod = :t, transfer = :t"),
                 {{QStringLiteral("t"), true}});
        // The program started by ctl is a separate process that gets only this directory, so the
        // connection file has to be written before the first run.
        scratch.writeConnectionFile();
        QDir(scratch.dir()).mkpath(QStringLiteral("printers"));
        // The order matters: a table is opened before products are added to it, and sent after its
        // last product.
        for (const QStringList &run :
             {QStringList{"open", "SALON", "3", "--waiter", "2222", "--covers", "2"},
              {"add", "SALON", "3", "--waiter", "2222", "--product", "2001", "--qty", "2"},
              {"add", "SALON", "3", "--waiter", "2222", "--product", "5001", "--qty", "3"},
              {"send", "SALON", "3"},
              {"open", "SALON", "7", "--waiter", "3333", "--covers", "4"},
              {"add", "SALON", "7", "--waiter", "3333", "--product", "4002", "--qty", "1"},
              {"send", "SALON", "7"}})
            ctl(run);
    }

    void ctl(const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(test::programEnvironment(Engine::SQLite));
        process.start(QStringLiteral(KAVRANOCTL_BIN),
                      QStringList{QStringLiteral("--dir"), scratch.dir(),
                                  QStringLiteral("--terminal"), terminal} +
                          arguments);
        QVERIFY(process.waitForFinished(60000));
        // The program's error output becomes the failure message, so a failed setup step can be
        // told from a failed transfer.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

    // Counts rows and not pieces: table 3 gives 2 at the start although it holds five pieces.
    int lines(const QString &table) const {
        return db::scalar(scratch.db(),
                          QStringLiteral("SELECT count(*) FROM Q_master_detay WHERE hall_name = "
                                         "'SALON' AND masa = :m"),
                          {{QStringLiteral("m"), table}})
            .toInt();
    }
    Decimal quantity(const QString &table) const {
        // The sum over a table without lines is null in SQL, so the value goes through
        // fromVariantOr.
        return Decimal::fromVariantOr(db::scalar(
            scratch.db(),
            QStringLiteral("SELECT sum(adet) FROM Q_master_detay WHERE hall_name = 'SALON' AND "
                           "masa = :m"),
            {{QStringLiteral("m"), table}}));
    }
};

// The screen is declared last because it refers to the members above it: it is built after them
// and destroyed before them.
struct MainScreen {
    QList<int> modes;
    QList<PromptAnswer> answers; // what the prompt answers, in order; then refused
    test::MainScreenActionsDouble actions;
    anamenu_frm screen;

    explicit MainScreen(Restaurant &r)
        : screen(r.session, [this](int mode) {
              modes << mode;
              return answers.isEmpty() ? PromptAnswer{} : answers.takeFirst();
          }) {
        screen.setActions(actions);
        screen.setGeometry(0, 0, 1024, 768);
        screen.show();
        screen.FormShow(QStringLiteral("Kasiyer Ayşe"), salon);
        // FormShow starts the refresh timer. It is stopped so that no refresh falls between the
        // taps and changes what a test is about to check.
        screen.timer()->stop();
    }
    void tapTable(const QString &table) { test::tap(screen.map()->cellOf(table)); }
    // The label that names the selected table also shows the request for a target, so one lookup
    // serves both checks.
    QString banner() const {
        return screen.findChild<QLabel *>(QStringLiteral("seciliMasa"))->text();
    }
};

} // namespace

class AnamenuTransfersTest : public QObject {
    Q_OBJECT
private slots:
    void tableTransfer_data();
    void tableTransfer();
    void partOfALineOntoAFreeTable();
    void transferRight_data();
    void transferRight();
};

void AnamenuTransfersTest::tableTransfer_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("confirmed") << "Devam Et Onaylıyorum";
    QTest::newRow("cancelled") << "İşlemi İptal Et";
}

// Moves the whole bill of table 3 to table 7, which is already open, once confirmed and once
// cancelled. Both ways must end the pending state, so that the next tap is an ordinary selection
// again.
void AnamenuTransfersTest::tableTransfer() {
    QFETCH(QString, answer);
    Restaurant r;
    MainScreen m(r);
    m.tapTable(QStringLiteral("3"));
    test::tap(&m.screen, QStringLiteral("btn_hes_trans"));
    QVERIFY(m.screen.transferPending());
    QVERIFY(m.banner().contains(QStringLiteral("Hedef Masayı Seçiniz")));

    QString question;
    // The dialog's question is written into the variable while the tap below is running, so it can
    // be compared only after that tap.
    test::answerNextDialog(answer, &question);
    m.tapTable(QStringLiteral("7"));
    QCOMPARE(question, QStringLiteral("Hesap Transfer Etmek istiyormusunuz?"));
    QVERIFY(!m.screen.transferPending());
    const bool moved = answer.startsWith(QStringLiteral("Devam"));
    // Confirmed, the two lines join the one on table 7 and make three; cancelled, both tables keep
    // what they had.
    QCOMPARE(r.lines(QStringLiteral("3")), moved ? 0 : 2);
    QCOMPARE(r.lines(QStringLiteral("7")), moved ? 3 : 1);
    // The operator goes on with the table the guests went to.
    QCOMPARE(r.session.table(), moved ? QStringLiteral("7") : QString());
    QVERIFY(!m.banner().contains(QStringLiteral("Hedef")));
}

// A line of two: the waiter of the free table, then how many move.
void AnamenuTransfersTest::partOfALineOntoAFreeTable() {
    Restaurant r;
    MainScreen m(r);
    // The target has no waiter yet, so the screen asks for one; this answer makes Garson Elif the
    // waiter of table 9.
    m.answers = {{true, QString(), QStringLiteral("Garson Elif"), QStringLiteral("Garson")}};
    m.tapTable(QStringLiteral("3"));
    auto *lines = test::control<QTableView>(&m.screen, QStringLiteral("cxGrid1DBTableView1"));
    // Selecting the line is what makes this a line transfer; row 0 holds two pieces, so the number
    // to move has to be asked.
    test::tapCell(lines, 0, 0);
    test::tap(&m.screen, QStringLiteral("btn_trans"));
    QVERIFY(m.screen.transferPending());

    test::answerNextDialog(QStringLiteral("Devam Et Onaylıyorum"));
    // Both this and the dialog answer above are set up before the tap on table 9, since the
    // questions come up while that tap is being handled.
    test::whenShown(QStringLiteral("indt_frm"), [](QWidget *keypad) {
        test::typeOnKeypad(keypad, QStringLiteral("1"));
        test::tap(keypad, QStringLiteral("btnOK"));
    });
    m.tapTable(QStringLiteral("9"));
    QCOMPARE(m.modes, QList<int>{102});
    QCOMPARE(r.quantity(QStringLiteral("9")), Decimal(1));
    // One of the two pieces moved, so table 3 keeps 1 + 3 = 4, and the five pieces are all still
    // there.
    QCOMPARE(r.quantity(QStringLiteral("3")), Decimal(4));
    QCOMPARE(db::scalar(r.scratch.db(), QStringLiteral("SELECT waiter FROM Q_master_table WHERE "
                                                       "hall_name = 'SALON' AND Masa = '9'"))
                 .toString(),
             QStringLiteral("Garson Elif"));
    QCOMPARE(r.session.table(), QStringLiteral("9"));
}

void AnamenuTransfersTest::transferRight_data() {
    QTest::addColumn<bool>("passes");
    QTest::newRow("a user with the right") << true;
    QTest::newRow("refused") << false;
}

void AnamenuTransfersTest::transferRight() {
    QFETCH(bool, passes);
    Restaurant r;
    // Done before the MainScreen is built, so the hall already asks for the right when the screen
    // loads it.
    db::exec(r.scratch.db(),
             QStringLiteral("UPDATE Q_Admin SET ask_bill_trnsfer = :t WHERE hall_name = 'SALON'"),
             {{QStringLiteral("t"), true}});
    MainScreen m(r);
    // In the refused case the answers stay empty, and the prompt then returns its default, which
    // does not pass.
    if (passes)
        m.answers = {{true, QString(), QStringLiteral("Yönetici"), QStringLiteral("Admin")}};
    m.tapTable(QStringLiteral("3"));
    test::tap(&m.screen, QStringLiteral("btn_hes_trans"));
    // The code is asked when the button is tapped, before a target is chosen, so a refusal leaves
    // nothing pending.
    QCOMPARE(m.modes, QList<int>{401});
    QCOMPARE(m.screen.transferPending(), passes);
    if (!passes)
        return;
    test::answerNextDialog(QStringLiteral("Devam Et Onaylıyorum"));
    m.tapTable(QStringLiteral("7"));
    // The audit row names who authorised the transfer.
    QCOMPARE(db::scalar(r.scratch.db(),
                        QStringLiteral("SELECT garson FROM Q_bugs WHERE sebep = 'H.Trans'"))
                 .toString(),
             QStringLiteral("Yönetici"));
}

QTEST_MAIN(AnamenuTransfersTest)
#include "tst_anamenu_transfers.moc"
