// "Oda Kredi": a bill charged to the open stay of a hotel room, through the pay flow and
// through "kavranoctl room-charge".
#include "payment/room_charge.h"
#include "tests/fixtures/command_line.h"
#include "tests/payment/room_fixture.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// The blank at the end belongs to the text: refusals are compared with it as it stands. Only the
// command line case trims it.
const QString NotFound = QStringLiteral("Tanımlı Oda Bulunamadı ");

// The question's answer; with `checkOut`, the guest checks out meanwhile: the room leaves the
// rack before the table is claimed.
struct RoomQuestions : payment::AnsweredQuestions {
    // Has to be set before the charge if checkOut is used, since the delete runs on this
    // connection.
    QSqlDatabase db;
    bool checkOut = false;
    // The delete comes before the answer is passed on, so the charge goes ahead with a yes for a
    // room that has just gone. This is the moment between the question and the claim of the table.
    bool confirm(const Refusal &question) override {
        if (checkOut)
            db::exec(db, QStringLiteral("DELETE FROM Q_Tekvo_Rack WHERE odano = '101'"));
        return AnsweredQuestions::confirm(question);
    }
};

} // namespace

// Most tests bill a table, add the hotel guest and charge the bill to a room; the last one does it
// through the command line program. A charge that works must show in the folio, the customer
// details, the bill and the stock; a refused one must leave all of them as they were.
class RoomChargeTest : public QObject {
    Q_OBJECT
private slots:
    void roomOf_data();
    void roomOf();
    void chargesTheOpenStay_data();
    void chargesTheOpenStay();
    void refusedWithNothingWritten_data();
    void refusedWithNothingWritten();
    void twoTablesAtOnce_data() { test::addEngineRows(); }
    void twoTablesAtOnce();
    void verb_data();
    void verb();
};

void RoomChargeTest::roomOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room");
    QTest::newRow("plain") << "101"
                           << "101";
    // The grid puts "_" before its cells; the mark is not part of the room number.
    QTest::newRow("as the room grid shows it") << "_101"
                                               << "101";
    QTest::newRow("blanks around") << "  _101 "
                                   << "101";
    // Blanks have to be removed after the mark is taken off as well, not just around the whole
    // text.
    QTest::newRow("blank after the mark") << "_ 101"
                                          << "101";
    // An empty account stays empty, which the charge then refuses as a room that is not found.
    QTest::newRow("nothing") << ""
                             << "";
}

void RoomChargeTest::roomOf() {
    QFETCH(QString, text);
    QFETCH(QString, room);
    QCOMPARE(payment::roomOf(text), room);
}

void RoomChargeTest::chargesTheOpenStay_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("account"); // the table's HESADI, the room as chosen
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: room number", e.constData()) << engine << QStringLiteral("101");
        QTest::addRow("%s: room from the grid", e.constData()) << engine << QStringLiteral("_101");
    }
}

// Follows one charge of 150 through each table it touches. Both forms of the account, "101" and
// "_101", must give the same rows.
void RoomChargeTest::chargesTheOpenStay() {
    QFETCH(Engine, engine);
    QFETCH(QString, account);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    // Two lines, 100 + 50 = 150. Members not named here keep their defaults, bill number 7 among
    // them.
    f.billTable({.lines = QStringLiteral("1001:100,2001:50"), .account = account});
    addHotelGuest(db);
    auto session = SettlementFixture::session(db);
    // Answers the question with yes unless told otherwise; refusedWithNothingWritten sets the
    // other answer.
    payment::AnsweredQuestions answers;
    const Outcome<payment::Settled> settled =
        payment::roomCharge(*session, f.settlement(), account, answers);
    QVERIFY(settled.ok());
    // The charge counts as a sale, although no money was taken.
    QCOMPARE(settled.value->kind, QStringLiteral("Satış"));

    // 300 charged and 100 paid before: the new row carries 450 and 350, and so does every row
    // of the reservation; the guest who left keeps his.
    const QString totals =
        QStringLiteral("|Deniz Kaya|2024-05-03 00:00:00|Kasiyer Ayşe|SALON|450|100");
    // The two older rows hold 200 + 100 = 300. With this bill the total is 300 + 150 = 450, and
    // 450 - 100 paid leaves 350. The older rows take the new totals but keep their empty guest,
    // date, cashier and hall; the new row is filed under the bill number, 7.
    QCOMPARE(
        folioRows(db, 12),
        (QStringList{QStringLiteral("oda|12|200|0|350|101||||") + QStringLiteral("|450|100"),
                     QStringLiteral("minibar|12|100|0|350|101||||") + QStringLiteral("|450|100"),
                     QStringLiteral("7|12|150|0|350|101") + totals}));
    // An earlier reservation of the same room: 80 charged, 100 paid, -20 left. Totals therefore
    // have to be updated by reservation; by room number this row would change too.
    QCOMPARE(folioRows(db, 11), QStringList{QStringLiteral("eski|11|80|0|-20|101|||||80|100")});

    // The account is the bare number even if the table had "_101". The 150 is a debit, with
    // nothing on the credit side.
    QCOMPARE(rows(db, QStringLiteral("SELECT HESNO, HESADI, Grup, ads, Detay, Q_odemetipi, Borc, "
                                     "Alacak, Salon, pax FROM Q_Customer_details")),
             QStringList{QStringLiteral("SALON|101|Kasa|7|KREDI|KREDI|150|0|SALON|2")});
    // No WHERE: the bill has this one row, with the room as its account and the whole 150 on
    // credit.
    QCOMPARE(rows(db, QStringLiteral("SELECT adisyon, islem, detay, cari, tutar, ind, servis, "
                                     "kasiyer, garson, tarih FROM Q_adisyon")),
             QStringList{QStringLiteral(
                 "7|KREDI|0|101|150|0|0|Kasiyer Ayşe|Garson Elif|2024-05-03 00:00:00")});
    // Stock moves are written for each line with its own amount, not for the bill as a whole. The
    // flag is bound as a value, so the query needs no engine's own way of writing true.
    QCOMPARE(rows(db,
                  QStringLiteral("SELECT StokKodu, Islem, Tutar FROM Q_Items_mov WHERE urun = :on "
                                 "ORDER BY StokKodu"),
                  {{QStringLiteral("on"), true}}),
             (QStringList{QStringLiteral("1001|Satış|100"), QStringLiteral("2001|Satış|50")}));
    // No cash desk, no fiscal register, no audit of a payment.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_yazarkasa_C")), 0);
    QCOMPARE(f.lines(), 0);
    // The table's header is back to empty; its last field, the account, no longer names the room.
    QCOMPARE(f.header(), QStringLiteral("|0|0|"));
}

void RoomChargeTest::refusedWithNothingWritten_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("how"); // 0: answered, 1: "Hayır", 2: checked out at the question
    QTest::addColumn<QString>("message");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // An open stay needs both the rack and a folio. This row and the next each lack one of
        // them.
        QTest::addRow("%s: a folio but not in the rack", e.constData())
            << engine << "102" << 0 << NotFound;
        QTest::addRow("%s: in the rack without a folio", e.constData())
            << engine << "_103" << 0 << NotFound;
        QTest::addRow("%s: no such room", e.constData()) << engine << "999" << 0 << NotFound;
        QTest::addRow("%s: no room at all", e.constData()) << engine << "" << 0 << NotFound;
        // A no is a refusal as well, but with an empty message: there is nothing to tell the
        // cashier.
        QTest::addRow("%s: the question answered no", e.constData())
            << engine << "101" << 1 << QString();
        // The room is there when the question is put and gone once it is answered, so it must be
        // looked up again after the answer.
        QTest::addRow("%s: checked out while asked", e.constData())
            << engine << "101" << 2 << NotFound;
    }
}

// Whatever the reason, a refused charge leaves no rows behind and gives the table back in a state
// that can be paid.
void RoomChargeTest::refusedWithNothingWritten() {
    QFETCH(Engine, engine);
    QFETCH(QString, room);
    QFETCH(int, how);
    QFETCH(QString, message);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    f.billTable({});
    addHotelGuest(db);
    auto session = SettlementFixture::session(db);
    RoomQuestions answers;
    // The guest leaves through the same connection the charge uses.
    answers.db = db;
    // Yes for 0 and 2. In case 2 the answer is yes and the refusal has to come from the missing
    // room.
    answers.confirmAnswer = how != 1;
    answers.checkOut = how == 2;
    const Outcome<payment::Settled> settled =
        payment::roomCharge(*session, f.settlement(), room, answers);
    QVERIFY(!settled.ok());
    // The refusal is read only after the check that there is no settlement.
    QCOMPARE(settled.refusal->content, message);
    QCOMPARE(f.postedRows(), 0);
    // Still the 3 rows from before: two of reservation 12 and one of 11.
    QCOMPARE(folioCount(db), 3);
    QCOMPARE(f.lines(), 1);
    // The claim is given back: the table can be paid at once.
    const Outcome<payment::Settled> paid =
        payment::hesapAl(*session, f.settlement(), {{QStringLiteral("NAKIT"), 100}});
    // Would fail if the refused charge still held the table. Paying cash needs no room, so it also
    // works after the guest has checked out.
    QVERIFY(paid.ok());
    QCOMPARE(f.lines(), 0);
}

// Two terminals charge two tables to one room at the same moment: each charge counts once in
// the reservation's totals, whichever posts first.
void RoomChargeTest::twoTablesAtOnce() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({.lines = QStringLiteral("1001:150"), .account = QStringLiteral("101")});
    // Different amounts, 150 and 70, so that a lost charge shows in the total which of the two is
    // missing.
    f.billTable({.lines = QStringLiteral("2001:70"), .account = QStringLiteral("101"), .bill = 8},
                QStringLiteral("6"));
    addHotelGuest(f.db());
    // Both are read here, before the threads start: the fixture's connection may only be used by
    // the thread that opened it.
    const payment::Settlement settlements[2] = {f.settlement(), f.settlement(QStringLiteral("6"))};
    // Only the name goes to the threads; each opens its own clone from it.
    const QString source = f.db().connectionName();
    // Holds each thread until both have a connection and a session, so the two charges start
    // together and not one after the other.
    std::latch ready(2);
    // Each thread writes only its own entry, and they are read after both joins, so no lock is
    // needed.
    QString outcomes[2];
    const auto terminal = [&](int i) {
        const QString name = QStringLiteral("terminal_%1").arg(i);
        // An exception that left the thread function would end the whole program, so its text
        // becomes the outcome. The block also ends the life of the connection handle and the
        // session before the connection is removed below.
        try {
            const QSqlDatabase own = db::openClone(source, name);
            // Index 0 is the fixture's table on terminal T1, index 1 is table 6 on terminal T2.
            auto session = SettlementFixture::session(own, i ? QStringLiteral("6") : Table,
                                                      QStringLiteral("T%1").arg(i + 1));
            payment::AnsweredQuestions answers;
            ready.arrive_and_wait();
            const Outcome<payment::Settled> settled =
                payment::roomCharge(*session, settlements[i], QStringLiteral("101"), answers);
            outcomes[i] = settled.ok() ? QStringLiteral("charged") : settled.refusal->text();
        } catch (const std::exception &e) {
            outcomes[i] = QString::fromUtf8(e.what());
        }
        // Allowed only when no handle to the connection is left, which is why it stands outside
        // the try block.
        QSqlDatabase::removeDatabase(name);
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();
    QCOMPARE(outcomes[0], QStringLiteral("charged"));
    // 300 + 150 + 70 = 520, and 520 - 100 = 420. DISTINCT gives one row only if all rows of the
    // reservation agree. Had one charge overwritten the other, the total would be 450 or 370.
    QCOMPARE(outcomes[1], QStringLiteral("charged"));
    // 300 before, 150 and 70 now; 100 paid.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT DISTINCT topborc, kalan, topalacak FROM "
                                         "folioextra WHERE rezno = 12")),
             QStringList{QStringLiteral("520|420|100")});
    // The two older rows and one for each charge.
    QCOMPARE(count(f.db(), QStringLiteral("SELECT count(*) FROM folioextra WHERE rezno = 12")), 4);
}

void RoomChargeTest::verb_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // emp of the folio row, or the refusal
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // Without a cashier's code the program's own name stands as the employee.
        QTest::addRow("%s: the room", e.constData())
            << engine << QStringList{QStringLiteral("_101")} << QByteArray() << 0
            << QStringLiteral("kavranoctl");
        // The "-" makes the program read the code from standard input; the charge then carries the
        // cashier's name.
        QTest::addRow("%s: the cashier's code on standard input", e.constData())
            << engine << QStringList{QStringLiteral("101"), QStringLiteral("--auth"), "-"}
            << QByteArray("1111\n") << 0 << QStringLiteral("Kasiyer Ayşe");
        QTest::addRow("%s: a code without the payment right", e.constData())
            << engine << QStringList{QStringLiteral("101"), QStringLiteral("--auth"), "-"}
            << QByteArray("3333\n") << 1
            << QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password");
        // Trimmed here, as the error output is compared without the blank at the end.
        QTest::addRow("%s: no open stay", e.constData())
            << engine << QStringList{QStringLiteral("102")} << QByteArray() << 1
            << NotFound.trimmed();
        // Exit code 2 is for a wrong call, 1 for a refusal. The expected text is empty because it
        // is not compared in this case.
        QTest::addRow("%s: no room given", e.constData())
            << engine << QStringList{} << QByteArray() << 2 << QString();
    }
}

// Runs the real program as its own process against the fixture's database, then looks at its exit
// code, its output and the rows.
void RoomChargeTest::verb() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    f.billTable({});
    addHotelGuest(db);
    // The program can't share the open connection; it finds the database through this file, so the
    // file has to be there before the start.
    f.scratch.writeConnectionFile();
    // The path comes from the build as a macro. Hall and table come first, then the arguments of
    // the data row, so an empty list leaves out the room.
    const CommandRun run =
        runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, Terminal,
                   QStringList{QStringLiteral("room-charge"), Hall, Table} + arguments, input);
    QCOMPARE(run.exit, exitCode);
    if (exitCode != 0) {
        if (exitCode == 1)
            QCOMPARE(run.err, output);
        // Checked for both kinds of failure: neither may leave a posted row, a folio row or a
        // cleared table.
        QCOMPARE(f.postedRows(), 0);
        QCOMPARE(folioCount(db), 3);
        QCOMPARE(f.lines(), 1);
        // The rest reads the JSON of a charge that worked.
        return;
    }
    const QJsonObject out = run.json();
    QCOMPARE(out.value(QStringLiteral("adisyon")).toString(), QStringLiteral("7"));
    QCOMPARE(out.value(QStringLiteral("room")).toString(), QStringLiteral("101"));
    // toString gives an empty text for a JSON number, so the amount has to be written as a string.
    QCOMPARE(out.value(QStringLiteral("tutar")).toString(), QStringLiteral("100"));
    // The default table is worth 100: 300 + 100 = 400 charged, less 100 paid leaves 300.
    QCOMPARE(
        rows(db, QStringLiteral("SELECT emp, topborc, kalan FROM folioextra WHERE detay = '7'")),
        QStringList{output + QStringLiteral("|400|300")});
    QCOMPARE(f.lines(), 0);
}

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(RoomChargeTest)
#include "tst_room_charge.moc"
