// "kavranoctl pay": settles like "Hesap Al", with the exit codes of the command line.
#include "tests/payment/settlement_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// One run of the command and what it must leave behind. The table fills it with designated
// initialisers, which must follow the order of declaration, so moving a field means reordering the
// cases too. An empty message or usedAfter means that the value is not checked.
struct CliCase {
    QStringList arguments{};
    bool registerOutOfUse = false; // a fiscal register whose bridge reports it unusable
    int exitCode = 0;
    QString message{};           // standard error of a refusal
    QString cashDesk{};          // HESADI of the cash rows
    QString usedAfter{};         // Ahmet Yılmaz's used credit
    bool closingReceipt = false; // the hall prints one after the settlement
};

} // namespace

// Lets QTest carry the struct in a data column. It has to stand at global scope, after the
// complete type.
Q_DECLARE_METATYPE(CliCase)

class VerbPayTest : public QObject {
    Q_OBJECT
private slots:
    void pay_data();
    void pay();
};

void VerbPayTest::pay_data() {
    test::addEngineColumn();
    QTest::addColumn<CliCase>("c");
    const QString wrongCode = QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password");
    // The default bill comes to 100, so the accepted cases add up to exactly that, while 99 and
    // 100.01 are refused with the difference. Exit code 1 is a refusal with a message; 2 is for
    // arguments the command cannot use, whose text is left unchecked. Payments are the arguments
    // with "=", and pay() counts them that way, so no other argument may contain that sign.
    const QList<std::pair<const char *, CliCase>> cases = {
        {"two types", {.arguments = {"NAKIT=60", "KREDI KARTI=40"}, .cashDesk = "kavranoctl"}},
        {"the cashier by code",
         {.arguments = {"NAKIT=100", "--auth", "1111"}, .cashDesk = "Kasiyer Ayşe"}},
        {"credit on the customer's account",
         {.arguments = {"NAKIT=60", "KREDI=40", "--customer", "C0002"},
          .cashDesk = "kavranoctl",
          .usedAfter = "40"}},
        {"amounts that do not add up",
         {.arguments = {"NAKIT=99"},
          .exitCode = 1,
          .message = "Toplamları Kontrol Ediniz Eksik: 1"}},
        {"credit for a walk-in",
         {.arguments = {"KREDI=100"},
          .exitCode = 1,
          .message = "Günlük Müşteri Borcu Krediye Kaldırılamaz"}},
        {"no such customer",
         {.arguments = {"NAKIT=100", "--customer", "C9999"},
          .exitCode = 1,
          .message = "Cari Seçiniz"}},
        {"a code without the payment right",
         {.arguments = {"NAKIT=100", "--auth", "3333"}, .exitCode = 1, .message = wrongCode}},
        {"closing receipt",
         {.arguments = {"NAKIT=60", "KREDI KARTI=40"},
          .cashDesk = "kavranoctl",
          .closingReceipt = true}},
        {"an unknown payment type", {.arguments = {"CEK=100"}, .exitCode = 2}},
        {"no payments", {.arguments = {}, .exitCode = 2}},
        {"the fiscal register is out of use",
         {.arguments = {"NAKIT=100"},
          .registerOutOfUse = true,
          .exitCode = 1,
          .message = "Kasa Baglantı Hatası - KASA KULLANIM DIŞI"}},
        {"a cent over",
         {.arguments = {"NAKIT=100.01"},
          .exitCode = 1,
          .message = "Toplamları Kontrol Ediniz Fazla: 0.01"}},
        {"an amount beyond what is stored exactly",
         {.arguments = {"NAKIT=1e30"},
          .exitCode = 1,
          .message = "NAKIT çok büyük: NAKIT 0 ile 999999999999.9999 arasında olmalı"}},
    };
    // The values are streamed in the order of the columns: the engine, added first by
    // addEngineColumn(), then the case.
    for (Engine engine : test::engines())
        for (const auto &[name, c] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), name) << engine << c;
}

// Starts the real program as a separate process on the scratch database, then checks its exit
// code, its output and the rows it left.
void VerbPayTest::pay() {
    QFETCH(Engine, engine);
    QFETCH(CliCase, c);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    f.billTable({});
    // The register row exists but is switched off, unlike in the split screen test, where an
    // active one is what blocks the screen. Here the command itself must refuse.
    if (c.registerOutOfUse)
        db::insertRow(db, QStringLiteral("Q_Yazarkasa"),
                      {{QStringLiteral("KASA"), QStringLiteral("Profilo")},
                       {QStringLiteral("limit"), 5000},
                       {QStringLiteral("kasaaktif"), false}});
    if (c.closingReceipt)
        db::exec(db,
                 QStringLiteral("UPDATE Q_Admin SET hesapkapanis = :on, which_port = "
                                "'receipt.txt' WHERE hall_name = :h"),
                 {{QStringLiteral("on"), true}, {QStringLiteral("h"), Hall}});
    // The child process gets nothing from this one but its arguments, environment and files, so
    // the connection file must be in the directory passed as --dir before it starts.
    f.scratch.writeConnectionFile();

    QProcessEnvironment env = test::programEnvironment(engine);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(
        QStringLiteral(KAVRANOCTL_BIN),
        QStringList{"--dir", f.scratch.dir(), "--terminal", Terminal, "pay", Hall, Table} +
            c.arguments);
    // False after a minute without an end, and also when the program could not be started.
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    QCOMPARE(process.exitCode(), c.exitCode);
    if (!c.message.isEmpty())
        QCOMPARE(err, c.message);
    // A refusal must leave everything as it was: no posted rows and the bill's single line still
    // on the table.
    if (c.exitCode != 0) {
        QCOMPARE(f.postedRows(), 0);
        QCOMPARE(f.lines(), 1);
        return;
    }
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(out.value(QStringLiteral("adisyon")).toString(), QStringLiteral("7"));
    QCOMPARE(out.value(QStringLiteral("kind")).toString(), QStringLiteral("Satış"));
    // DISTINCT folds the cash rows together, so one name in the result proves that no row was
    // booked under another.
    QCOMPARE(rows(db, QStringLiteral("SELECT DISTINCT HESADI FROM Q_kasa_detay")),
             QStringList{c.cashDesk});
    // Each payment type gives one posted row: "NAKIT=60" with "KREDI KARTI=40" gives two, while
    // "NAKIT=100 --auth 1111" gives one, since the code has no "=".
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NOT NULL")),
             int(c.arguments.filter(QStringLiteral("=")).size()));
    if (!c.usedAfter.isEmpty())
        QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), c.usedAfter);
    QCOMPARE(f.lines(), 0);
    QCOMPARE(f.header(), QStringLiteral("|0|0|"));
    // The receipt is printed from the bill before the table was cleared.
    QFile receipt(QDir(f.scratch.dir()).filePath(QStringLiteral("receipt.txt")));
    // Opening read-only fails when the file does not exist, so this also proves that no receipt is
    // printed when the hall has not asked for one.
    QCOMPARE(receipt.open(QIODevice::ReadOnly), c.closingReceipt);
    if (c.closingReceipt) {
        const QByteArray bytes = receipt.readAll();
        QVERIFY(bytes.contains("Odeme Tipi:...NAKIT 60"));
        QVERIFY(bytes.contains("GENEL   TOPLAM"));
    }
}

// The test shows no window itself, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(VerbPayTest)
#include "tst_verb_pay.moc"
