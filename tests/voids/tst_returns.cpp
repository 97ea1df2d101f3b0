// Returns, the table cancel after them and complimentary lines against a real database: the
// rows each writes, the cancellation ticket the kitchen then prints, the refusals that write
// nothing, another terminal changing the line meanwhile, and the kavranoctl verbs.
#include "common/database.h"
#include "sales/kitchen_dispatch.h"
#include "tests/fixtures/command_line.h"
#include "tests/voids/returns_fixture.h"
#include "voids/authorisation.h"
#include "voids/complimentary.h"
#include "voids/returns.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <functional>

using namespace kavrano;
using namespace kavrano::test;
using namespace kavrano::voids;
using db::Engine;

namespace {

// Answers given beforehand, remembering what was asked; `meanwhile` plays another terminal
// while the quantity is asked.
struct Answers : AnsweredReturn {
    // Prompt modes in the order asked. An empty list means the quantity was not asked at all,
    // which promptModes() expects for a line of one.
    QList<int> modes;
    // Counting the questions shows whether they were put at all, which the outcome alone would not
    // tell when the answer is no or empty.
    int notes = 0;
    int wastes = 0;
    // Stays empty until the cancel is asked, so billedTable() can tell "not asked" from "answered
    // no".
    std::optional<Refusal> cancelQuestion;
    std::function<void()> meanwhile;
    // Notes the mode, lets the other terminal act, and then gives the prepared answer. The other
    // terminal's change thus falls between the reading of the line and the writing of the return.
    std::optional<ReturnEntry> quantity(int mode, const Decimal &line) override {
        modes << mode;
        if (meanwhile)
            meanwhile();
        return AnsweredReturn::quantity(mode, line);
    }
    QString note(const Refusal &q) override {
        ++notes;
        return AnsweredReturn::note(q);
    }
    bool waste(const Refusal &q) override {
        ++wastes;
        return AnsweredReturn::waste(q);
    }
    // Keeps the whole question, so tableCancel() can check its wording and buttons as well as its
    // effect.
    bool cancelTable(const Refusal &q) override {
        cancelQuestion = q;
        return AnsweredReturn::cancelTable(q);
    }
};

// The quantity goes through text into a decimal, so "0.3" is exactly 0.3. `user` stands for the
// person whose code passed the prompt and stays empty where no password is asked.
Answers answering(const char *quantity, const QString &user = {}) {
    Answers a;
    a.entry = ReturnEntry{dec(QString::fromLatin1(quantity)), user};
    return a;
}

// The kitchen's or the bar's printer file of the demo routes.
QByteArray printed(const ReturnsFixture &f, const QString &department) {
    QFile file(QDir(f.scratch.dir())
                   .filePath(department == QLatin1String("MUTFAK")
                                 ? QStringLiteral("printers/mutfak.txt")
                                 : QStringLiteral("printers/bar.txt")));
    // A file that cannot be opened gives empty bytes, so a ticket that was not printed shows up as
    // a failed search in the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// garson|username|sebep|URUN_ADI|ADET|total|adisyon|deta of the rows of `reason`.
QStringList audit(const ReturnsFixture &f, const QString &reason) {
    // Ordered by S_ID so that callers can pick a row by position. They also cut fields out by
    // number: 0 and 1 are garson and username, 5 and 6 are total and adisyon.
    return rows(f.db(),
                QStringLiteral("SELECT garson, username, sebep, URUN_ADI, ADET, total, adisyon, "
                               "deta FROM Q_bugs WHERE sebep = :s ORDER BY S_ID"),
                {{QStringLiteral("s"), reason}});
}

using Run = CommandRun;

// Starts the real program as a process of its own. `input` is its standard input, where "--auth -"
// reads the code.
Run kavranoctl(const ReturnsFixture &f, const QStringList &arguments,
               const QByteArray &input = {}) {
    return runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, Terminal, arguments, input);
}

// A cancellation ticket's line: the name cut and dotted to 32, the quantity in 4.
QByteArray cancelLine(const char *name, const char *quantity) {
    // cancelLine("Cay", "1") gives "Cay", 29 dots, a space, "   1" and the line end. The padding
    // counts bytes, so names are passed as printed, without Turkish letters.
    return QByteArray(name).leftJustified(32, '.') + ' ' + QByteArray(quantity).rightJustified(4) +
           "\r\n";
}

// A missing code and the code of a user without the right get this same text; verbs() checks both.
const QString WrongCode = QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password");

} // namespace

class ReturnsTest : public QObject {
    Q_OBJECT
private slots:
    void returnLine_data();
    void returnLine();
    void billedTable_data() { addEngineRows(); }
    void billedTable();
    void floatRemainder_data() { addEngineRows(); }
    void floatRemainder();
    void promptModes_data();
    void promptModes();
    void portionCounter_data();
    void portionCounter();
    void refusals_data();
    void refusals();
    void lineChangedMeanwhile_data() { addEngineRows(); }
    void lineChangedMeanwhile();
    void tableCancel_data();
    void tableCancel();
    void complimentary_data() { addEngineRows(); }
    void complimentary();
    void complimentaryRefusals_data();
    void complimentaryRefusals();
    void verbs_data() { addEngineRows(); }
    void verbs();
};

// Each row gives what is ordered and returned, and then the expected state of every place a return
// writes to. All rows run through the same checks in returnLine().
void ReturnsTest::returnLine_data() {
    addEngineColumn();
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ordered");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("note"); // the terminal asks for a note when not empty
    QTest::addColumn<bool>("waste");   // the terminal offers waste, answered "Evet"
    QTest::addColumn<QStringList>("lines");
    // In this text the third field is adisyaz and the fourth Adsno. billedTable() and
    // complimentary() set both and watch them here.
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("mirror"); // total of the fiscal mirror row
    QTest::addColumn<QString>("printedName");
    QTest::addColumn<QString>("audit");
    QTest::addColumn<QStringList>("wasteRows");
    QTest::addColumn<QStringList>("stockRows");
    const QString kofte = QStringLiteral("Izgara Köfte");
    for (Engine engine : engines()) {
        // Held in a variable because `e` points into it and is used by all the rows below.
        const QByteArray engineText = db::engineName(engine).toLatin1();
        const char *e = engineText.constData();
        // Two at 320 make 640. With one returned, the line and the table both keep 320, the line's
        // last figure halves from 242 to 121, and the audit text keeps the old 640.
        QTest::addRow("%s: part of a line", e)
            << engine << KofteCode << "2"
            << "1"
            << "" << false << QStringList{kofte + QStringLiteral("|1|320|320|121")}
            << "320|320|0|0|Garson Elif|0"
            << "MUTFAK"
            << "320"
            << "Izgara Kofte"
            << "Kasiyer Ayşe|Kasiyer Ayşe|Iade|Izgara Köfte|1|320|0|Önceki Tutar: 640  "
            << QStringList{} << QStringList{};
        // Two ingredients, in the order of their names; the movement's price is the recipe's.
        QTest::addRow("%s: the whole line as waste, with its recipe", e)
            << engine << KofteCode << "2"
            << "2"
            << "Soğuk geldi" << true << QStringList{} << "0|0|0|0|Garson Elif|0"
            << "MUTFAK"
            << "640"
            << "Izgara Kofte"
            << "Kasiyer Ayşe|Kasiyer Ayşe|Iade|Izgara Köfte|2|640|0|Önceki Tutar: 640  Soğuk "
               "geldi"
            << QStringList{"2001|Izgara Köfte|IZGARALAR|MUTFAK|0|0|1|2|320|640|1|Garson "
                           "Elif|242"}
            << QStringList{"Zayi|9004|Dana Kıyma|HAMMADDE|MUTFAK|Kg|0|0.18|0.36|0|650|1300|0.36|0",
                           "Zayi|9002|Kuru Soğan|HAMMADDE|MUTFAK|Kg|0|0.03|0.06|0|20|40|0.06|0"};
        // Without a recipe there is a waste row but no stock movement. The emptied table still
        // keeps its waiter; freeing it is left to the cancel.
        QTest::addRow("%s: waste of a product without recipe", e)
            << engine << CayDemoCode << "1"
            << "1"
            << "" << true << QStringList{} << "0|0|0|0|Garson Elif|0"
            << "BAR"
            << "25"
            << "Cay"
            << "Kasiyer Ayşe|Kasiyer Ayşe|Iade|Çay|1|25|0|Önceki Tutar: 25  "
            << QStringList{"4001|Çay|SICAK İÇECEKLER|BAR|0|0|1|1|25|25|1|Garson Elif|3"}
            << QStringList{};
    }
}

void ReturnsTest::returnLine() {
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QString, ordered);
    QFETCH(QString, returned);
    QFETCH(QString, note);
    QFETCH(bool, waste);
    QFETCH(QStringList, lines);
    QFETCH(QString, header);
    QFETCH(QString, department);
    QFETCH(QString, mirror);
    QFETCH(QString, printedName);
    QFETCH(QString, audit);
    QFETCH(QStringList, wasteRows);
    QFETCH(QStringList, stockRows);
    ReturnsFixture f(engine);
    const qint64 line = f.add(code, qPrintable(ordered));
    // The expected note doubles as the switch: a row with an empty note leaves the terminal's note
    // question off.
    f.terminalFlag("iadenot", !note.isEmpty());
    f.terminalFlag("zayi", waste);
    Answers answers = answering(qPrintable(returned));
    answers.noteText = note;
    // Waste is answered yes in all rows, so where nothing is wasted it is the terminal's setting
    // that decided, not the answer.
    answers.wasteAnswer = true;

    // The session is a temporary that lives until the end of this statement, which is long enough
    // because iade() asks its questions and finishes inside the call.
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    // The refusal's text is handed over as the message, so a return that was turned down says why.
    QVERIFY2(result.done, qPrintable(result.refusal ? result.refusal->text() : QString()));
    QCOMPARE(result.done->wasted, waste);
    // Each question must be put exactly once where the terminal wants it, and not at all where it
    // does not.
    QCOMPARE(answers.wastes, waste ? 1 : 0);
    QCOMPARE(answers.notes, note.isEmpty() ? 0 : 1);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.header(), header);
    // The name is read from the catalogue because the queue and the mirror carry it with its
    // Turkish letters, unlike the printed ticket.
    const QString name = rows(f.db(), QStringLiteral("SELECT ADI FROM Q_ITEMS WHERE KODU = :k"),
                              {{QStringLiteral("k"), code}})
                             .value(0);
    const QString category = department == QLatin1String("MUTFAK") ? QStringLiteral("Yiyecek")
                                                                   : QStringLiteral("İçecek");
    // The queue holds the returned quantity, not the ordered one: for the first data row that is 1
    // of the 2.
    QCOMPARE(
        f.queue(),
        QStringList{
            QStringLiteral("1|%1|%2|%3|%4|%5").arg(code, name, returned, category, department)});
    // The amount here is that of the returned part: 320 for one köfte and 640 for two.
    QCOMPARE(f.read(QStringLiteral("SELECT hall_name, masa, ReceteKodu, ReceteAdi, adet, total "
                                   "FROM Q_master_detay_MA")),
             QStringList{QStringLiteral("SALON|5|%1|%2|%3|%4").arg(code, name, returned, mirror)});
    // The fetched `audit` text hides the helper of the same name, hence the leading colons.
    QCOMPARE(::audit(f, QStringLiteral("Iade")), QStringList{audit});
    QCOMPARE(f.read(QStringLiteral("SELECT StokKodu, StokAdi, Grup, department, Olcu, Birim, "
                                   "BIRIMMIK, Adet, Fiyat, Tutar, urun, waiter, Maliyet FROM "
                                   "Q_Items_zayi")),
             wasteRows);
    // Quantities follow the recipe times the portions: 0.18 kg of meat for each of two portions
    // gives 0.36, and 650 each gives 1300. Without waste no movement is expected.
    QCOMPARE(f.read(QStringLiteral("SELECT Islem, StokKodu, StokAdi, Grup, department, Olcu, "
                                   "Birim, BIRIMMIK, Adet, urun, Fiyat, Tutar, Zayi, Maliyet "
                                   "FROM Q_Items_mov ORDER BY S_ID")),
             stockRows);

    // The kitchen hears of it on the next send, once.
    const sales::DispatchResult sent =
        sales::dispatchTable(f.db(), Hall, Table, {}, f.scratch.dir(), {});
    QVERIFY(sent.ok());
    const QByteArray ticket = printed(f, department);
    QVERIFY2(ticket.contains("       I A D E / CANCEL   \r\n"), ticket.constData());
    // The name must come out without Turkish letters and the quantity must be the returned one,
    // both padded as cancelLine() builds them.
    QVERIFY2(ticket.contains(cancelLine(qPrintable(printedName), qPrintable(returned))),
             ticket.constData());
    QVERIFY(ticket.contains("  Garson Elif   5\r\n"));
    // The send empties the queue. A row left behind would be printed again with the next send.
    QCOMPARE(f.queue(), QStringList{});
}

void ReturnsTest::billedTable() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "2");
    // Puts a bill number and a set print flag on the table after the line is added, so the return
    // meets a bill that counts as printed.
    f.set(QStringLiteral("UPDATE Q_master_table SET Adsno = 7, adisyaz = :on, on_odeme = 100 "
                         "WHERE hall_name = :h AND Masa = :m"));
    Answers answers = answering("2");
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    QVERIFY(result.done);
    QVERIFY(result.done->lineRemoved);
    // The bill is to be printed again; a table with a bill number is not offered for cancel.
    QCOMPARE(f.header(), QStringLiteral("0|0|0|7|Garson Elif|0"));
    QVERIFY(!result.done->offerCancel);
    // Fields 5 and 6 are the returned amount and the bill number. Returns before billing have 0 in
    // the second.
    QCOMPARE(::audit(f, QStringLiteral("Iade")).value(0).section(QLatin1Char('|'), 5, 6),
             QStringLiteral("640|7"));
    // Called although nothing was offered: cancelAfterReturn() must see the bill number itself and
    // leave without asking.
    QVERIFY(!cancelAfterReturn(*f.session(), answers, Now).cancelled);
    QVERIFY(!answers.cancelQuestion);
}

// Guards the comparison of a stored float with an entered decimal. In binary 0.1 + 0.2 is
// 0.30000000000000004, so a plain subtraction of 0.3 would leave a tiny remainder and keep the
// line alive.
void ReturnsTest::floatRemainder() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "1");
    // What a float column keeps of 0.1 + 0.2.
    f.set(QStringLiteral("UPDATE Q_master_detay SET adet = :a, total = 96, mal = 36.3 WHERE "
                         "hall_name = :h AND masa = :m"),
          {{QStringLiteral("a"), 0.1 + 0.2}});
    // The table has to agree with the altered line, 0.3 × 320 = 96. Otherwise the header could not
    // come down to exactly 0, and the cancel would not be offered.
    f.set(QStringLiteral("UPDATE Q_master_table SET total = 96, subtotal = 96 WHERE hall_name = "
                         ":h AND Masa = :m"));
    Answers answers = answering("0.3");
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    QVERIFY(result.done);
    // The line is not one whole portion, so the quantity is asked even without a password.
    QCOMPARE(answers.modes, QList<int>{prompt::ReturnQuantity});
    QVERIFY(result.done->lineRemoved);
    QCOMPARE(f.lines(), QStringList{});
    QCOMPARE(f.header(), QStringLiteral("0|0|0|0|Garson Elif|0"));
    // The offer depends on the table being empty, so it also shows that no remainder was left
    // behind.
    QVERIFY(result.done->offerCancel);
}

// Two settings decide the prompt: whether the hall asks for the return right, and whether the line
// holds more than one. The mode recorded tells which prompt was shown.
void ReturnsTest::promptModes_data() {
    addEngineColumn();
    QTest::addColumn<bool>("askBack");
    QTest::addColumn<QString>("ordered");
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QString>("garson");
    for (Engine engine : engines()) {
        const QByteArray engineText = db::engineName(engine).toLatin1();
        const char *e = engineText.constData();
        // A line of one goes back whole, without a prompt.
        QTest::addRow("%s: one, no password", e)
            << engine << false << "1" << QList<int>{} << "Kasiyer Ayşe";
        QTest::addRow("%s: two, no password", e)
            << engine << false << "2" << QList<int>{prompt::ReturnQuantity} << "Kasiyer Ayşe";
        // The hall's password comes first even for a line of one, and its user is named.
        QTest::addRow("%s: one, with password", e)
            << engine << true << "1" << QList<int>{prompt::Return} << "Yönetici";
    }
}

void ReturnsTest::promptModes() {
    QFETCH(Engine, engine);
    QFETCH(bool, askBack);
    QFETCH(QString, ordered);
    QFETCH(QList<int>, modes);
    QFETCH(QString, garson);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, qPrintable(ordered));
    f.hallFlag("ask_back", askBack);
    // A user comes with the answer only where the hall asks for the password, as the real prompt
    // would supply one.
    Answers answers = answering("1", askBack ? QStringLiteral("Yönetici") : QString());
    QVERIFY(iade(*f.session(), line, answers, Now).done);
    QCOMPARE(answers.modes, modes);
    // garson names whoever authorised the return, while username stays the session's user. Without
    // a password both are the cashier.
    QCOMPARE(::audit(f, QStringLiteral("Iade")).value(0).section(QLatin1Char('|'), 0, 1),
             garson + QStringLiteral("|Kasiyer Ayşe"));
}

void ReturnsTest::portionCounter_data() {
    addEngineColumn();
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("after");
    for (Engine engine : engines()) {
        // Two portions returned to a counter of 3 give 5. A counter of 0 stays 0 and does not
        // become 2, since 0 means the product is not counted.
        QTest::addRow("%s: counted", qPrintable(db::engineName(engine))) << engine << 3 << "5";
        QTest::addRow("%s: not counted", qPrintable(db::engineName(engine))) << engine << 0 << "0";
    }
}

void ReturnsTest::portionCounter() {
    QFETCH(Engine, engine);
    QFETCH(int, before);
    QFETCH(QString, after);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "2");
    // Set after the line is added, so the starting value is known whatever the order itself does
    // to the counter.
    f.set(QStringLiteral("UPDATE Q_ITEMS SET BGNSAT = :b WHERE KODU = '2001'"),
          {{QStringLiteral("b"), before}});
    Answers answers = answering("2");
    QVERIFY(iade(*f.session(), line, answers, Now).done);
    QCOMPARE(f.read(QStringLiteral("SELECT BGNSAT FROM Q_ITEMS WHERE KODU = '2001'")),
             QStringList{after});
}

void ReturnsTest::refusals_data() {
    addEngineColumn();
    // Holds the word "unsent", a statement to run, or nothing. refusals() tells them apart by the
    // text, so a new statement must start with UPDATE.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("quantity"); // empty: the prompt is cancelled
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("content");
    // Not to be derived from an empty instruction: the table settled elsewhere has no instruction
    // either, yet is not quiet.
    QTest::addColumn<bool>("quiet");
    for (Engine engine : engines()) {
        const QByteArray engineText = db::engineName(engine).toLatin1();
        const char *e = engineText.constData();
        QTest::addRow("%s: unsent line", e) << engine << "unsent"
                                            << "1"
                                            << "Silinmesi Gereken Ürün iade Olamaz"
                                            << "Gönderilmemiş iade olamaz" << false;
        // Three are asked back from a line of two.
        QTest::addRow("%s: more than the line", e) << engine << ""
                                                   << "3"
                                                   << "Girilen Miktar Hatalı"
                                                   << "Girilenden Fazla Miktar Silinemez" << false;
        QTest::addRow("%s: prompt cancelled", e) << engine << ""
                                                 << ""
                                                 << ""
                                                 << "İade yapılmadı" << true;
        // The table is set to 100 while its line stands at 640. Taking the amount off would push
        // the total below zero, so the return is turned down.
        QTest::addRow("%s: table below the line", e)
            << engine << "UPDATE Q_master_table SET total = 100 WHERE hall_name = :h AND Masa = :m"
            << "1"
            << ""
            << "Masa tutarı satır tutarından az; iade yapılmadı" << true;
        // The claim of T2 carries the current time, which refusals() binds as :now, so it counts
        // as a payment in progress.
        QTest::addRow("%s: table settled elsewhere", e)
            << engine
            << "UPDATE Q_master_table SET odeyen = 'T2', odeyen_an = :now WHERE hall_name = :h "
               "AND Masa = :m"
            << "1"
            << ""
            << "Masa başka bir terminalde ödeme alınıyor (T2)" << false;
    }
}

void ReturnsTest::refusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(QString, quantity);
    QFETCH(QString, instruction);
    QFETCH(QString, content);
    QFETCH(bool, quiet);
    ReturnsFixture f(engine);
    // The last argument says whether the line has already been sent to the kitchen.
    const qint64 line = f.add(KofteCode, "2", setup != QLatin1String("unsent"));
    if (setup.startsWith(QLatin1String("UPDATE")))
        f.set(setup, {{QStringLiteral("now"), db::dateTimeText(QDateTime::currentDateTime())}});
    // Answers without an entry act as a prompt closed by the operator.
    Answers answers;
    if (!quantity.isEmpty())
        answers = answering(qPrintable(quantity));
    // Taken after the setup, so the comparison at the end measures what the return alone did. A
    // refusal must write nothing, neither to the bill nor to the audit.
    const QStringList before = f.snapshot();
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    QVERIFY(!result.done);
    QVERIFY(result.refusal);
    QCOMPARE(result.refusal->instruction, instruction);
    QCOMPARE(result.refusal->content, content);
    QCOMPARE(result.quiet, quiet);
    QCOMPARE(f.snapshot(), before);
}

// The line is checked again after the prompt. Without that check this terminal would take two back
// from a line that holds only one by then.
void ReturnsTest::lineChangedMeanwhile() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "2");
    // A second connection to the same database. Both returns run on one thread, so a lock held by
    // the first while it asks would stall or fail the second.
    const QSqlDatabase other = f.scratch.openAnother(QStringLiteral("other"));
    Answers answers = answering("2");
    QStringList before;
    // Another terminal takes one back while this one is still asking.
    answers.meanwhile = [&] {
        // A separate set of answers without a `meanwhile` of its own, or the inner return would
        // start yet another one.
        Answers theirs = answering("1");
        QVERIFY(iade(*f.session(other), line, theirs, Now).done);
        // Taken after the other terminal's return, so the later comparison tells whether this
        // terminal added something to it.
        before = f.snapshot();
    };
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    QVERIFY(!result.done);
    QCOMPARE(result.refusal->content,
             QStringLiteral("Ürün başka bir terminalde değişti; iade yapılmadı"));
    QCOMPARE(f.snapshot(), before);
    // The other terminal's return stands: one of the two is left, at 320.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("Izgara Köfte|1|320|320|121")});
}

void ReturnsTest::tableCancel_data() {
    addEngineColumn();
    QTest::addColumn<bool>("cancel");
    for (Engine engine : engines()) {
        QTest::addRow("%s: Evet", qPrintable(db::engineName(engine))) << engine << true;
        QTest::addRow("%s: Hayır", qPrintable(db::engineName(engine))) << engine << false;
    }
}

// The cancel is a second step: iade() empties the table and says whether to offer it, and
// cancelAfterReturn() asks and carries it out. Both get the same answers object, which records the
// question.
void ReturnsTest::tableCancel() {
    QFETCH(Engine, engine);
    QFETCH(bool, cancel);
    ReturnsFixture f(engine);
    // Two covers of 15: the amount due keeps them, but they are no line.
    f.set(QStringLiteral("UPDATE Q_Admin SET kuversor = :on, kuverfiyat = 15 WHERE hall_name = "
                         ":h"));
    const qint64 line = f.add(KofteCode, "1");
    // 320 for the köfte and 2 × 15 for the covers.
    QCOMPARE(f.header(), QStringLiteral("350|350|0|0|Garson Elif|0"));
    // This row and the one in Q_mars are planted so that the cancel has something to clear beyond
    // the bill itself.
    f.set(QStringLiteral("INSERT INTO Q_disc_mdy (waiter, hall_name, masa) VALUES ('Yönetici', "
                         ":h, :m)"));
    f.set(QStringLiteral("INSERT INTO Q_mars (MADI, hall_name, Masa, adet) VALUES ('Künefe', :h, "
                         ":m, 1)"));
    Answers answers = answering("1");
    answers.cancelAnswer = cancel;
    const ReturnResult result = iade(*f.session(), line, answers, Now);
    QVERIFY(result.done);
    // Offered although 30 for covers is still due: what counts is that no line is left.
    QVERIFY(result.done->offerCancel);

    const CancelResult done = cancelAfterReturn(*f.session(), answers, Now);
    // Checked before its fields are read, since the question is empty when it was not asked.
    QVERIFY(answers.cancelQuestion);
    QCOMPARE(answers.cancelQuestion->instruction,
             QStringLiteral("Masada hiç ürün Kalmadı Masa İptal Edilsinmi"));
    QCOMPARE(answers.cancelQuestion->content, Table);
    QCOMPARE(answers.cancelQuestion->buttons,
             QStringList({QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    QCOMPARE(done.cancelled, cancel);
    // Answering no is a choice and not a refusal, so neither answer may produce one.
    QVERIFY(!done.refusal);
    // Each of the three tables counted below holds one row before the cancel: the return's own
    // mirror row and the two planted ones. All go with "Evet" and all stay with "Hayır".
    const int left = cancel ? 0 : 1;
    // A cancelled table loses its waiter and the cover charge. A kept one has 30 still due and
    // stays with Garson Elif.
    QCOMPARE(f.header(),
             cancel ? QStringLiteral("0|0|0|0||0") : QStringLiteral("0|30|0|0|Garson Elif|0"));
    QCOMPARE(f.read(QStringLiteral("SELECT count(*) FROM Q_master_detay_MA")).value(0).toInt(),
             left);
    QCOMPARE(f.read(QStringLiteral("SELECT count(*) FROM Q_disc_mdy")).value(0).toInt(), left);
    QCOMPARE(f.read(QStringLiteral("SELECT count(*) FROM Q_mars")).value(0).toInt(), left);
    // The cancel writes an audit row of its own beside that of the return. It names no product and
    // carries zeros, because the amount was already recorded by the return.
    QCOMPARE(::audit(f, QStringLiteral("Masa Iptal--Iade")),
             cancel
                 ? QStringList{QStringLiteral("Kasiyer Ayşe|Kasiyer Ayşe|Masa Iptal--Iade||0|0|0|"
                                              "Ads: 0  Pos SALON Masa: 5")}
                 : QStringList{});
    // The kitchen still hears of it.
    QCOMPARE(f.queue(), QStringList{QStringLiteral("1|2001|Izgara Köfte|1|Yiyecek|MUTFAK")});
    // Sent after the cancel, when the table is already free. The queued row must be enough for the
    // ticket, as there is no line left to read.
    QVERIFY(sales::dispatchTable(f.db(), Hall, Table, Waiter, f.scratch.dir(), {}).ok());
    QVERIFY(printed(f, QStringLiteral("MUTFAK")).contains("I A D E / CANCEL"));
}

void ReturnsTest::complimentary() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 cay = f.add(CayCode, "1");
    f.add(TostCode, "1");
    // Marks the bill as printed under number 3, so that the change of its flag can be seen.
    f.set(QStringLiteral("UPDATE Q_master_table SET adisyaz = :on, Adsno = 3 WHERE hall_name = :h "
                         "AND Masa = :m"));
    // Cay at 10 and Tost at 40 make the 50 the table starts from.
    QCOMPARE(f.header(), QStringLiteral("50|50|1|3|Garson Elif|0"));
    const std::unique_ptr<Session> session = f.session();
    {
        // The authorisation is tied to this object, which lives for the length of the block and
        // covers just the first call.
        const AuthorisedAction authorised(*session, QStringLiteral("Yönetici"));
        const Outcome<ComplimentaryDone> done = urunIkram(*session, cay, Now);
        QVERIFY(done.ok());
        QCOMPARE(done.value->name, QStringLiteral("IKRAM Cay"));
    }
    // The line stays with its quantity and its cost of 2; the prefix is added to the name, and
    // price and amount go to 0.
    QCOMPARE(f.lines(),
             QStringList({QStringLiteral("IKRAM Cay|1|0|0|2"), QStringLiteral("Tost|1|40|40|12")}));
    // 50 − 10 leaves 40. The print flag is cleared because the printed bill no longer matches,
    // while the number 3 is kept.
    QCOMPARE(f.header(), QStringLiteral("40|40|0|3|Garson Elif|0"));
    // Here both name columns show the authoriser, unlike a return, where username stays the
    // session's user. The row keeps the old total of 50, and its text gives the new one, 40.
    QCOMPARE(::audit(f, QStringLiteral("Ikram işlendi")),
             QStringList{QStringLiteral("Yönetici|Yönetici|Ikram işlendi|Cay Adet: 1|0|50|3|Yeni "
                                        "Toplam:40")});

    // Once complimentary, always: a second press does nothing.
    const QStringList before = f.snapshot();
    // Counted twice, the line would be renamed again and a second audit row written. The snapshot
    // shows neither happens.
    const Outcome<ComplimentaryDone> again = urunIkram(*session, cay, Now);
    QVERIFY(!again.ok());
    QCOMPARE(again.refusal->content, QStringLiteral("Ürün zaten ikram"));
    QCOMPARE(f.snapshot(), before);
}

void ReturnsTest::complimentaryRefusals_data() {
    addEngineColumn();
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("content");
    for (Engine engine : engines()) {
        const QByteArray engineText = db::engineName(engine).toLatin1();
        const char *e = engineText.constData();
        // The product's own name already marks it as complimentary, so it is refused like a line
        // given away before.
        QTest::addRow("%s: a product named IKRAM", e) << engine << IkramCode << ""
                                                      << "Ürün zaten ikram";
        // A discount took the amount due below the line.
        QTest::addRow("%s: line above the amount due", e)
            << engine << TostCode
            << "UPDATE Q_master_table SET subtotal = 30 WHERE hall_name = :h AND Masa = :m"
            << "Satır tutarı masa tutarını aşıyor; ikram yapılmadı";
    }
}

void ReturnsTest::complimentaryRefusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QString, setup);
    QFETCH(QString, content);
    ReturnsFixture f(engine);
    const qint64 line = f.add(code, "1");
    if (!setup.isEmpty())
        f.set(setup);
    const QStringList before = f.snapshot();
    // No authorisation is set up here, and the call still gets as far as the checks on the line.
    // Asking for a code is left to the callers: the button handler and the program.
    const Outcome<ComplimentaryDone> done = urunIkram(*f.session(), line, Now);
    QVERIFY(!done.ok());
    QCOMPARE(done.refusal->content, content);
    QCOMPARE(f.snapshot(), before);
}

// One run of steps on the same table, each building on the state the last one left. A step put in
// between changes the amounts and the audit positions expected further down.
void ReturnsTest::verbs() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    // The program runs in its own process and finds the database through this file, so it must
    // exist before the first call.
    f.scratch.writeConnectionFile();
    const QString kofte = QString::number(f.add(KofteCode, "2"));
    const QString cay = QString::number(f.add(CayDemoCode, "1"));
    f.terminalFlag("zayi", true);

    // The option takes the place of the waste question, which has no dialog here. One köfte of two
    // goes back and the other is used by the "comp" steps below.
    Run run = kavranoctl(f, {"return", "SALON", "5", "--line", kofte, "--qty", "1", "--waste"});
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.json().value("returned").toString(), QStringLiteral("1"));
    QVERIFY(run.json().value("wasted").toBool());
    QCOMPARE(f.read(QStringLiteral("SELECT StokKodu, Adet FROM Q_Items_zayi")),
             QStringList{QStringLiteral("2001|1")});

    // Where the hall asks, only a user with the return right passes.
    f.hallFlag("ask_back", true);
    const QStringList returnCay{"return", "SALON", "5", "--line", cay, "--qty", "1", "--auth", "-"};
    // The first seven arguments leave out "--auth" and "-", so the same return is tried without a
    // code.
    run = kavranoctl(f, returnCay.mid(0, 7));
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, WrongCode);
    // The code belongs to a known user but carries no return right, so it must fail just like a
    // missing one.
    run = kavranoctl(f, returnCay, "2222\n"); // a waiter
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, WrongCode);

    // "Ürün Ikram" always asks.
    run = kavranoctl(f, {"comp", "SALON", "5", "--line", kofte});
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, WrongCode);
    // 1111 is enough here, while the return further down is given 9999.
    run = kavranoctl(f, {"comp", "SALON", "5", "--line", kofte, "--auth", "-"}, "1111\n");
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.json().value("name").toString(), QStringLiteral("IKRAM Izgara Köfte"));
    // The same command once more: the code passes again, so the refusal comes from the line
    // already being complimentary.
    run = kavranoctl(f, {"comp", "SALON", "5", "--line", kofte, "--auth", "-"}, "1111\n");
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Ürün zaten ikram"));

    // The last priced line: the table's total is 0, and the table is cancelled.
    f.hallFlag("auto_print", true);
    // The köfte left on the table is complimentary and counts 0, so returning the tea brings the
    // total to 0. No "--keep-table" is given, so the cancel follows without a question.
    run = kavranoctl(f, returnCay, "9999\n");
    QCOMPARE(run.exit, 0);
    QVERIFY(run.json().value("tableCancelled").toBool());
    QCOMPARE(run.json().value("table").toObject().value("waiter").toString(), QString());
    // Position 1 is the second return; the first was the köfte at the start. The code's owner is
    // named as garson, and the program itself stands as username.
    QCOMPARE(audit(f, QStringLiteral("Iade")).value(1).section(QLatin1Char('|'), 0, 1),
             QStringLiteral("Yönetici|kavranoctl"));
    // auto_print sent both cancellation tickets at once.
    QCOMPARE(f.queue(), QStringList{});
    // The tea comes from the return just made, while the köfte ticket had been waiting since the
    // first return, when auto_print was still off.
    QVERIFY(printed(f, QStringLiteral("BAR")).contains(cancelLine("Cay", "1")));
    QVERIFY(printed(f, QStringLiteral("MUTFAK")).contains("I A D E / CANCEL"));

    // --keep-table keeps an emptied table open.
    const QString again = QString::number(f.add(CayDemoCode, "1"));
    run = kavranoctl(
        f, {"return", "SALON", "5", "--line", again, "--qty", "1", "--auth", "-", "--keep-table"},
        "9999\n");
    QCOMPARE(run.exit, 0);
    QVERIFY(!run.json().value("tableCancelled").toBool());
    // The waiter is still there, which sets a kept table apart from the cancelled one above, where
    // the name is empty.
    QCOMPARE(run.json().value("table").toObject().value("waiter").toString(), Waiter);
}

QTEST_MAIN(ReturnsTest)
#include "tst_returns.moc"
