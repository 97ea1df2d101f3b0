// The invoice of a table: what "Fatura Detayları" opens with, the record "Yazdır" prints from,
// the printed form's text, and "kavranoctl invoice"; none of it changes a row.
#include "payment/amount_in_words.h"
#include "payment/invoice.h"
#include "reports/report_catalogue.h"
#include "tests/fixtures/command_line.h"
#include "tests/payment/invoice_fixture.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace kavrano;
using namespace kavrano::test;
using namespace kavrano::payment;
using db::Engine;

namespace {

// One group as text: VAT rate, hall, table, group name, discount percent, gross total, net after
// discount, VAT on that net, and VAT contained in the gross. "10|SALON|5|ICECEK|25|22|15|1.5|2"
// reads as 22 / 1.10 = 20 net, less 25% = 15, VAT on it 1.5, and 22 - 20 = 2.
QString groupText(const VatGroup &g) {
    return QStringList{g.kdv.plainText(),
                       g.hall,
                       g.table,
                       g.fatura,
                       g.indpercent.plainText(),
                       g.toplam.exactText(),
                       g.netfiyat.exactText(),
                       g.kdvtutar.exactText(),
                       g.kdvsi.exactText()}
        .join(QLatin1Char('|'));
}

// The lines of the form's text holding `needle`, blanks run together.
QStringList linesWith(const QString &text, const QString &needle) {
    // The needle is looked for in the raw line, where columns are padded with blanks, so it should
    // be a single word; a phrase might not match before the blanks are run together.
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            found << line.simplified();
    return found;
}

const QDateTime Printed(QDate(2024, 5, 3), QTime(21, 15));

// A figure as kavranoctl prints it: in the locale of the environment it inherits.
QString money(const char *figure) {
    // QLocale::system() is not affected by the Turkish default set in initTestCase(), which holds
    // for this process only and does not reach the program started.
    return dec(QLatin1String(figure)).amountText(QLocale::system());
}

} // namespace

class InvoiceTest : public QObject {
    Q_OBJECT
private slots:
    // The form laid out inside this process is expected with Turkish figures such as 165,00.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void opening_data() { addEngineRows(); }
    void opening();
    void accountField_data();
    void accountField();
    void record_data();
    void record();
    void formText_data() { addEngineRows(); }
    void formText();
    void verb_data();
    void verb();
    void verbPdf_data() { addEngineRows(); }
    void verbPdf();
};

void InvoiceTest::opening() {
    QFETCH(Engine, engine);
    InvoiceFixture f(engine);
    // Compared again at the end: opening an invoice only reads.
    const QStringList before = f.snapshot();
    const InvoiceOpening o = invoiceOpening(f.db(), Hall, Table);
    QVERIFY(o.found);
    QVERIFY(!invoiceRefusal(o, Table));
    QCOMPARE(o.caption,
             QStringLiteral("Fatura Masa No:..5 Masa Adı:..Pencere  Garson:..Garson Elif"));
    QCOMPARE(o.serviceAndCover, dec("55.2")); // 252 / 100 x 10 + 0 + 30
    // The lines of 252 less the discount of 63, plus 55.2 for service and cover.
    QCOMPARE(o.subtotal, dec("244.2"));
    // 25% of the 252 on the table.
    QCOMPARE(o.discount, dec("63"));
    // ICECEK appears twice because lines are grouped by VAT rate as well as by name. The gross
    // totals 22 + 110 + 120 make up the 252.
    QStringList groups;
    for (const VatGroup &g : o.groups)
        groups << groupText(g);
    // NETFIYAT = toplam / 1.KDV x 0.75, its VAT, kdvsi = toplam - toplam / 1.KDV: net and VAT
    // add up to the lines less the discount (165 + 24 = 252 - 63).
    QCOMPARE(groups, (QStringList{"10|SALON|5|ICECEK|25|22|15|1.5|2",
                                  "10|SALON|5|YIYECEK|25|110|75|7.5|10",
                                  "20|SALON|5|ICECEK|25|120|75|15|20"}));
    // QVERIFY leaves the test when there is no buyer, so the optional is not dereferenced empty
    // below.
    QVERIFY(o.buyer);
    QCOMPARE(o.buyer->unvan, Buyer);
    QCOMPARE(o.buyer->adres1, QStringLiteral("Bağdat Cad. No:5 Kadıköy"));
    // An address that fits in the first line leaves the second one empty.
    QCOMPARE(o.buyer->adres2, QString());
    QCOMPARE(o.buyer->vergida, QStringLiteral("Kadıköy"));
    QCOMPARE(o.buyer->verno, QStringLiteral("1234567890"));
    QCOMPARE(f.snapshot(), before);
}

// The buyer comes from the card the account field names; none for the walk-in guest, a
// table note or no account; a long address goes on in the second line.
void InvoiceTest::accountField_data() {
    addEngineColumn();
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address2");
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // QString() is null and means that the field was not given, so the table's own account is
        // used. The "" of the last row is empty but not null, and means no account: no buyer.
        QTest::addRow("%s: the table's own", e.constData()) << engine << QString() << Buyer << "";
        QTest::addRow("%s: another card", e.constData()) << engine << "Ahmet Yılmaz"
                                                         << "Ahmet Yılmaz"
                                                         << "Kat 3";
        QTest::addRow("%s: walk-in", e.constData()) << engine << "Günlük Müsteri"
                                                    << "-"
                                                    << "";
        QTest::addRow("%s: no card", e.constData()) << engine << "Masa notu"
                                                    << "-"
                                                    << "";
        QTest::addRow("%s: empty", e.constData()) << engine << ""
                                                  << "-"
                                                  << "";
    }
}

void InvoiceTest::accountField() {
    QFETCH(Engine, engine);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, address2);
    InvoiceFixture f(engine);
    // 150 letters fill the first address line exactly, so the rest goes to the second, without its
    // leading blank: "Kat 3".
    f.setCard(QStringLiteral("C0002"), QStringLiteral("Adres"),
              QString(150, QLatin1Char('a')) + QStringLiteral(" Kat 3"));
    const InvoiceOpening o = invoiceOpening(f.db(), Hall, Table, field);
    // "-" stands for no buyer, which keeps that case apart from a buyer with an empty title.
    QCOMPARE(o.buyer ? o.buyer->unvan : QStringLiteral("-"), title);
    if (o.buyer)
        QCOMPARE(o.buyer->adres2, address2);
}

// The two ticks work independently: showDiscount decides whether innd is 63 or 0, and creditCard
// whether the sentence about the card is there. The four rows are all their combinations.
void InvoiceTest::record_data() {
    QTest::addColumn<bool>("creditCard");
    QTest::addColumn<bool>("showDiscount");
    QTest::addColumn<QString>("innd");
    QTest::addColumn<QString>("kileodendi");
    QTest::newRow("nothing ticked") << false << false << "0"
                                    << "";
    QTest::newRow("Ind. Göster") << false << true << "63"
                                 << "";
    QTest::newRow("Kredi Kartı") << true << false << "0"
                                 << "Kredi Kartı ile tahsil edildi";
    QTest::newRow("both") << true << true << "63"
                          << "Kredi Kartı ile tahsil edildi";
}

void InvoiceTest::record() {
    QFETCH(bool, creditCard);
    QFETCH(bool, showDiscount);
    QFETCH(QString, innd);
    QFETCH(QString, kileodendi);
    // One engine is enough here: the record is made from the opening and the entry, without the
    // database.
    InvoiceFixture f(Engine::SQLite);
    const InvoiceOpening o = invoiceOpening(f.db(), Hall, Table);
    InvoiceEntry e;
    // Each text is 10 characters longer than its field, 90 for 80, 160 for 150 and 60 for 50, so
    // the sizes checked below show the cut.
    e.buyer = {QString(90, QLatin1Char('U')), QString(160, QLatin1Char('A')),
               QString(60, QLatin1Char('B')), QStringLiteral("Moda"), QStringLiteral("42")};
    e.date = Printed;
    e.words = QString(210, QLatin1Char('y'));
    e.card = QStringLiteral("4111111111111111");
    e.creditCard = creditCard;
    e.showDiscount = showDiscount;
    const InvoiceRecord r = invoiceRecord(o, e);
    QCOMPARE(r.innd, dec(innd));
    QCOMPARE(r.kileodendi, kileodendi);
    // The record's widths.
    QCOMPARE(r.unvan.size(), 80);
    QCOMPARE(r.adres1.size(), 150);
    QCOMPARE(r.adres2.size(), 50);
    QCOMPARE(r.yazi.size(), 200);
    QCOMPARE(QStringList({r.vergida, r.verno, r.kart}),
             QStringList({"Moda", "42", "4111111111111111"}));
    QCOMPARE(r.tar, Printed);
    // 15 + 75 + 75 over the three groups. This and the figures after it are the same in all four
    // rows: hiding the discount does not change what is owed.
    QCOMPARE(r.tut, dec("165")); // the groups' NETFIYAT
    // 1.5 + 7.5 + 15.
    QCOMPARE(r.kdv, dec("24"));  // the VAT of the discounted lines
    QCOMPARE(r.servs, dec("55.2"));
    // 165 + 24 + 55.2, the same 244.2 the opening gives as its subtotal.
    QCOMPARE(r.alttut, dec("244.2"));
}

void InvoiceTest::formText() {
    QFETCH(Engine, engine);
    InvoiceFixture f(engine);
    // The template is loaded from this directory further down, so it has to be installed first.
    reports::installTemplates(f.scratch.dir());
    const InvoiceOpening o = invoiceOpening(f.db(), Hall, Table);
    InvoiceEntry e;
    e.buyer = *o.buyer;
    // The card's address is short and leaves this empty; it is filled in so that the form's second
    // address line is tested too.
    e.buyer.adres2 = QStringLiteral("34710 İstanbul");
    e.date = Printed;
    // 244.2 in words. The "Yalnız" in front of it on the form does not come from here.
    e.words = amountInWords(o.subtotal);
    e.card = QStringLiteral("4111");
    e.creditCard = true;
    e.showDiscount = true;
    const reports::Template form =
        reports::loadTemplate(reports::templatePath(f.scratch.dir(), InvoiceTemplate));
    // The path the figures take: opening and entry make the record, the record and the groups fill
    // the template, and the laid-out pages become text.
    const QString text =
        reports::toText(reports::layOut(form, invoiceData(invoiceRecord(o, e), o.groups)));
    const QStringList expected = {
        "FATURA",
        "Ünvan Deniz Tekstil A.Ş. Fatura Tarihi 03.05.2024 21:15",
        "Adres Bağdat Cad. No:5 Kadıköy",
        "34710 İstanbul",
        "Vergi Dairesi Kadıköy Vergi No 1234567890",
        "Açıklama KDV % Tutar KDV Tutarı",
        "ICECEK 10 15,00 1,50",
        "YIYECEK 10 75,00 7,50",
        "ICECEK 20 75,00 15,00",
        "KDV Hariç Tutar 165,00",
        "KDV Toplamı 24,00",
        "Servis + Kuver 55,20",
        "İndirim 63,00",
        "Genel Toplam 244,20",
        "Yalnız İki Yüz Kırk Dört Türk Lirası Yirmi Kuruş",
        "Kart No 4111",
        "Kredi Kartı ile tahsil edildi",
    };
    QStringList shown;
    // Blank lines and page breaks are left out and padding is run together, so the test holds the
    // form to its texts and their order but not to its spacing.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty() && line != QLatin1String("\f"))
            shown << line.simplified();
    QCOMPARE(shown, expected);
}

// "kavranoctl invoice": the buyer from the table's card unless given, the total in words
// unless given; refused for an unknown table and one with no lines.
void InvoiceTest::verb_data() {
    addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    // 0 for a printed invoice, 1 for a refusal with a text, 2 for an output file of a kind the
    // verb does not write.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // lines of the .txt, or the refusal on stderr
    QTest::addColumn<bool>("askCode");      // the terminal's payment prompt (sifreliodeme)
    // A fixed date, because the printed date is part of the expected lines.
    const QStringList base = {"--date", "2024-05-03 21:15"};
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // --show-discount is not given, so the discount is printed as 0 although the table has
        // one.
        QTest::addRow("%s: from the card", e.constData())
            << engine << (QStringList{"5"} + base) << 0
            << QStringList{"Ünvan Deniz Tekstil A.Ş. Fatura Tarihi 03.05.2024 21:15",
                           "Vergi Dairesi Kadıköy Vergi No 1234567890", "İndirim " + money("0"),
                           "Yalnız İki Yüz Kırk Dört Türk Lirası Yirmi Kuruş"}
            << false;
        // An option replaces only its own field: title and tax office are the given ones, while
        // the tax number still comes from the card. The doubled "Yalnız" is the form's own word
        // followed by the given text.
        QTest::addRow("%s: given", e.constData())
            << engine
            << (QStringList{"5", "--title", "Moda Gıda Ltd.", "--tax-office", "Moda", "--words",
                            "Yalnız yazıyla", "--card", "4111", "--show-discount",
                            "--credit-card"} +
                base)
            << 0
            << QStringList{"Ünvan Moda Gıda Ltd. Fatura Tarihi 03.05.2024 21:15",
                           "Vergi Dairesi Moda Vergi No 1234567890",
                           "İndirim " + money("63"),
                           "Yalnız Yalnız yazıyla",
                           "Kart No 4111",
                           "Kredi Kartı ile tahsil edildi"}
            << false;
        QTest::addRow("%s: unknown table", e.constData())
            << engine << QStringList{"99"} << 1 << QStringList{"Masa bulunamadı: 99"} << false;
        QTest::addRow("%s: nothing on the table", e.constData())
            << engine << QStringList{"6"} << 1 << QStringList{"Masada ürün yok: 6"} << false;
        // No lines are expected, as the test looks at output only for exit codes 0 and 1.
        QTest::addRow("%s: a file of another kind", e.constData())
            << engine << QStringList{"5", "--out", "fatura.csv"} << 2 << QStringList{} << false;
        QTest::addRow("%s: the terminal asks for a code", e.constData())
            << engine << QStringList{"5"} << 1
            << QStringList{"Kullanıcı Şifresi Hatalı / Wrong Password"} << true;
        QTest::addRow("%s: a cashier's code", e.constData())
            << engine << (QStringList{"5", "--auth", "1111"} + base) << 0
            << QStringList{"Ünvan Deniz Tekstil A.Ş. Fatura Tarihi 03.05.2024 21:15"} << true;
    }
}

void InvoiceTest::verb() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(bool, askCode);
    InvoiceFixture f(engine);
    // Set in every row, on or off, so the outcome does not depend on what the fixture starts with.
    db::exec(f.db(), QStringLiteral("UPDATE Q_admin_c SET sifreliodeme = :on WHERE clnum = :t"),
             {{QStringLiteral("on"), askCode}, {QStringLiteral("t"), Terminal}});
    f.scratch.writeConnectionFile();
    reports::installTemplates(f.scratch.dir());
    // Taken after all the setup, so a difference later can only come from the program.
    const QStringList before = f.snapshot();
    const QString out = f.scratch.dir() + QStringLiteral("/fatura.txt");
    QStringList args = QStringList{"invoice", Hall} + arguments;
    // Only the row that tests the file's kind brings its own --out; the others write to the
    // scratch directory.
    if (!args.contains(QStringLiteral("--out")))
        args << QStringLiteral("--out") << out;
    const CommandRun run = runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, Terminal, args);
    QVERIFY2(run.exit == exitCode, qPrintable(run.err));
    QCOMPARE(f.snapshot(), before);
    // The refusal is the whole of standard error, and no file may be left that could be taken for
    // an invoice.
    if (exitCode == 1) {
        QCOMPARE(run.err, lines.first());
        QVERIFY(!QFile::exists(out));
    }
    if (exitCode != 0)
        return;
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : lines) {
        // The first word finds the candidates and the whole line must be among them: "Kart" also
        // finds the "Kredi Kartı" line, but only "Kart No 4111" matches in full.
        const QString needle = line.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(linesWith(text, needle).contains(line), qPrintable(text));
    }
}

// No date is given, so the invoice takes one of its own and the test does not look at it.
void InvoiceTest::verbPdf() {
    QFETCH(Engine, engine);
    InvoiceFixture f(engine);
    f.scratch.writeConnectionFile();
    reports::installTemplates(f.scratch.dir());
    const QString out = f.scratch.dir() + QStringLiteral("/fatura.pdf");
    const CommandRun run = runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, Terminal,
                                      {"invoice", Hall, Table, "--out", out});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    QProcess pdftotext;
    // pdftotext has to be installed on the machine. "-" sends the text to standard output and
    // -layout keeps the columns in place.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Only single phrases are looked for, because the spacing in text taken from a PDF is not that
    // of the .txt form.
    for (const QString &needle : {QStringLiteral("FATURA"), Buyer, QStringLiteral("Genel Toplam"),
                                  money("244.2"), QStringLiteral("YIYECEK")})
        QVERIFY2(text.contains(needle), qPrintable(text));
}

QTEST_MAIN(InvoiceTest)
#include "tst_invoice.moc"
