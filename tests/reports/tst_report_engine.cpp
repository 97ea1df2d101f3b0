/*
 * Checks the report engine from template text to finished output. Most tests build small in-memory
 * row sets, parse an XML template, run it through layOut and inspect pages, texts, boxes and
 * charts, or the plain text toText makes of them. The CSV and HTML tests hand the parsed template
 * and the data straight to toCsv and toHtml, with no laid out pages in between. Larger results are
 * compared with stored golden files, which a run can rewrite when an environment variable is set.
 * Expected numbers and dates are in Turkish notation, so the locale set in initTestCase has to be
 * in place before the tests run.
 */
#include "reports/report_engine.h"

#include <QFile>
#include <QTest>

using namespace kavrano::reports;

namespace {

// Values in a row belong to columns by position, so each row must list them in the order of the
// column names.
DataSet set(const QStringList &columns, const QList<QVariantList> &rows) { return DataSet{columns, rows}; }

// Sales of a small shop: rows of one group do not stand together, amounts come as double,
// as integer and as the text PostgreSQL gives a numeric.
DataSets sales() {
    DataSets d;
    // Three groups result: İçecek 40 + 45 + 20 = 105, Yemek 360.50 + 180.25 = 540.75 and Tatlı
    // 150.1, together 795.85. Pilav has a null amount, so it adds a row and a quantity to Yemek
    // but no money. Golden files depend on these rows, so a change here means writing them again.
    d.insert(QStringLiteral("ugrups"),
             set({"Grup", "StokKodu", "StokAdi", "Adet", "Tutar"},
                 {{"İçecek", "C1", "Çay", 4, 40.0},
                  {"Yemek", "K1", "Köfte", 2, QStringLiteral("360.50")},
                  {"İçecek", "A1", "Ayran", 3, 45.0},
                  {"Yemek", "K1", "Köfte", 1, QStringLiteral("180.25")},
                  {"İçecek", "C1", "Çay", 2, 20.0},
                  {"Tatlı", "B1", "Baklava", 1, 150.1},
                  {"Yemek", "P1", "Pilav", 2, QVariant()}}));
    // A single row of ready-made text, which templates address from outside a table as
    // [xxx.dravotar1].
    d.insert(QStringLiteral("xxx"), set({"dravotar1", "dravotar2"}, {{"01.03.2024 07:00:00", "02.03.2024 05:59:00"}}));
    return d;
}

// Returns the text the caller must compare with. The file name is relative to GOLDEN_DIR, which
// the build has to define as a string literal, since it is joined to "/" at compile time.
QString golden(const QString &name, const QString &actual) {
    const QString path = QStringLiteral(GOLDEN_DIR "/") + name;
    QFile file(path);
    // With the variable set, the file is overwritten and the actual text handed back, so the
    // caller's comparison holds whatever the engine produced. Such a run only records results;
    // read the changed files before keeping them.
    if (qEnvironmentVariableIsSet("KAVRANO_WRITE_GOLDEN")) {
        file.open(QIODevice::WriteOnly);
        file.write(actual.toUtf8());
        return actual;
    }
    // The message takes the place of the expected text, so the comparison fails and its output
    // shows the path.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + path;
    return QString::fromUtf8(file.readAll());
}

// The name given here is the prefix of the messages expected in templateErrors_data, so both must
// change together.
Template parse(const QString &xml) { return parseTemplate(xml.toUtf8(), QStringLiteral("test.kvr")); }

// The X delimiter is needed because the template itself contains a closing parenthesis followed by
// a quote, as in value="runsum(Tutar)", which would end a plain raw string. The literal is narrow
// UTF-8, so callers convert it with QString::fromUtf8.
const char *groupedSales = R"X(<report title="Ürün Grubu Satış Raporu">
  <page-header>
    <text style="title" align="center">Ürün Grubu Satış Raporu</text>
    <text align="center">[xxx.dravotar1] - [xxx.dravotar2]</text>
  </page-header>
  <page-footer><text align="right">Sayfa [Page] / [Pages]</text></page-footer>
  <table data="ugrups" sort="StokAdi">
    <group by="Grup" order="sum(Tutar) desc">
      <header><text style="bold">[Grup]</text></header>
      <footer>
        <cell column="urun">[Grup] ([count()] satır, [distinct(StokKodu)] ürün)</cell>
        <cell column="adet">[avg(Adet)]</cell>
        <cell column="tutar">[sum(Tutar)]</cell>
        <cell column="pay">[percent(Tutar)]</cell>
      </footer>
    </group>
    <column name="urun" caption="Ürün" width="70" value="StokAdi"/>
    <column name="adet" caption="Adet" width="25" value="Adet" format="quantity" align="right"/>
    <column name="tutar" caption="Tutar" width="35" value="Tutar" format="money" align="right"/>
    <column name="kum" caption="Kümülatif" width="35" value="runsum(Tutar)" format="money" align="right"/>
    <column name="pay" caption="%" value="percent(Tutar)" format="percent" align="right"/>
    <summary>
      <cell column="urun">GENEL TOPLAM</cell>
      <cell column="tutar">[sum(Tutar)]</cell>
      <cell column="pay">[if(sum(Tutar) > 700, 'çok', 'az')]</cell>
    </summary>
  </table>
</report>)X";

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, which it calls once before
// them, and the slot ending in _data, which supplies rows to the test of the same name.
class ReportEngineTest : public QObject {
    Q_OBJECT

private slots:
    // Expected texts such as "5.050,00" use a point for thousands and a comma for decimals.
    // Setting the default locale keeps results independent of the machine's own settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // By falling sum the groups rank Yemek 540.75, Tatlı 150.1, İçecek 105, which is neither their
    // order in the data nor alphabetical. İçecek has 3 rows but 2 distinct stock codes, so count
    // and distinct differ, and the total of 795.85 is above the 700 tested in the summary's if.
    void groupsOrderedByAnAggregateWithTheirSums() {
        const LaidOutReport laid = layOut(parse(QString::fromUtf8(groupedSales)), sales());
        QCOMPARE(laid.pages.size(), 1);
        const QString text = toText(laid);
        QCOMPARE(text, golden(QStringLiteral("grouped_sales.txt"), text));
    }

    void longTableContinuesWithCaptionsAndPageNumbers() {
        DataSets d;
        QList<QVariantList> rows;
        // The amounts are 1 to 100, so the summary must come to 100 * 101 / 2 = 5050.
        for (int i = 1; i <= 100; ++i)
            rows << QVariantList{QStringLiteral("Ürün %1").arg(i), i};
        d.insert(QStringLiteral("liste"), set({"ad", "tutar"}, rows));
        const LaidOutReport laid = layOut(parse(QStringLiteral(R"X(<report page="A5" margin="10">
              <page-footer><text>Sayfa [Page] / [Pages]</text></page-footer>
              <table data="liste">
                <column name="ad" caption="Ad" width="60" value="ad"/>
                <column name="tutar" caption="Tutar" value="tutar" format="money" align="right"/>
                <summary><cell column="tutar">[sum(tutar)]</cell></summary>
              </table></report>)X")), d);
        // Sizes are in millimetres; A5 upright is 148 by 210.
        QCOMPARE(laid.pageSize, QSizeF(148, 210));
        QCOMPARE(laid.pages.size(), 3);
        // Counts row texts over all pages, to show that no row is lost or printed twice at a page
        // break. The caption is "Ad", so only data rows start with "Ürün ".
        int details = 0;
        for (int p = 0; p < laid.pages.size(); ++p) {
            const Page &page = laid.pages[p];
            // Texts are kept in drawing order: the table's caption opens every page and the page
            // footer closes it. The total of 3 must be right on page 1 too, although it is known
            // only once all rows are placed.
            QCOMPARE(page.texts.first().text, QStringLiteral("Ad"));
            QVERIFY(page.rules.size() >= 1);
            QCOMPARE(page.texts.last().text, QStringLiteral("Sayfa %1 / 3").arg(p + 1));
            for (const TextItem &t : page.texts) {
                // The lower edge of the usable area is 210 - 10 = 200 mm; the small allowance
                // absorbs floating point rounding.
                QVERIFY2(t.box.bottom() <= 210 - 10 + 1e-6, qPrintable(t.text));
                details += t.text.startsWith(QStringLiteral("Ürün ")) ? 1 : 0;
            }
        }
        QCOMPARE(details, 100);
        // The page footer is the last text, so the table's sum is the one before it.
        QCOMPARE(laid.pages.last().texts.at(laid.pages.last().texts.size() - 2).text, QStringLiteral("5.050,00"));
        // The form feed stands between pages, not after each one: 3 pages give 2.
        QVERIFY(toText(laid).count(QStringLiteral("\f\n")) == 2);
    }

    void groupHeaderNeverEndsAPage() {
        // Wherever the second group starts, its header does not stay behind at a page's foot.
        DataSets d;
        // Group A gets the first 20 to 34 of the 40 rows, so the header of group B moves down one
        // row per round and is tried at 15 different heights.
        for (int first = 20; first <= 34; ++first) {
            QList<QVariantList> r;
            for (int i = 0; i < 40; ++i)
                r << QVariantList{i < first ? "A" : "B", i};
            d.insert(QStringLiteral("t"), set({"g", "n"}, r));
            const LaidOutReport laid = layOut(parse(QStringLiteral(R"X(<report page="A5">
                <table data="t"><group by="g"><header><text style="bold">Grup [g]</text></header></group>
                <column name="n" caption="N" value="n"/></table></report>)X")), d);
            // The template has no page footer, so the last text on a page comes from the table
            // itself. The message gives the row count at which a failure occurred.
            for (const Page &page : laid.pages)
                QVERIFY2(!page.texts.last().text.startsWith(QStringLiteral("Grup")), qPrintable(QString::number(first)));
        }
    }

    // Account 3 has no slips, which covers a detail table without rows. Key 2 appears once as text
    // and once as a number, so the link has to match across types for both slips, 50 + 25.5 =
    // 75.5, to reach account 2. In the second table the stock codes of İçecek arrive as C1, then
    // A1, so data order and key order give different results.
    void masterDetailAndHiddenDetails() {
        DataSets d = sales();
        d.insert(QStringLiteral("hesap"), set({"hesno", "hesadi"}, {{1, "Ali Kaya"}, {2, "Ece Er"}, {3, "Boş Hesap"}}));
        d.insert(QStringLiteral("adisyon"), set({"hesno", "adsno", "tutar"},
                                                {{QStringLiteral("2"), 11, 50.0}, {1, 10, 120.0}, {2, 12, 25.5}}));
        const LaidOutReport laid = layOut(parse(QStringLiteral(R"X(<report>
              <table data="hesap">
                <column name="ad" caption="Hesap" width="60" value="hesadi"/>
                <column name="no" caption="No" value="hesno" format="integer"/>
                <detail data="adisyon" link="hesno=hesno">
                  <column name="ads" caption="Adisyon" width="40" value="adsno"/>
                  <column name="tutar" caption="Tutar" value="tutar" format="money" align="right"/>
                  <summary><cell column="tutar">[sum(tutar)]</cell></summary>
                </detail>
              </table>
              <space height="5"/>
              <table data="ugrups" details="hide">
                <group by="Grup" order="key desc"><header><text style="bold">[Grup]</text></header></group>
                <group by="StokKodu" order="data">
                  <footer><cell column="urun">[StokAdi]</cell><cell column="tutar">[sum(Tutar)]</cell>
                  <cell column="kum">[runsum(Tutar)]</cell></footer>
                </group>
                <column name="urun" caption="Ürün" width="80" value="StokAdi"/>
                <column name="tutar" caption="Tutar" width="40" value="Tutar" format="money" align="right"/>
                <column name="kum" caption="Kümülatif" value="Tutar" format="money" align="right"/>
              </table></report>)X")), d);
        const QString text = toText(laid);
        QCOMPARE(text, golden(QStringLiteral("master_detail_hidden.txt"), text));
    }

    // The rows add up to Et 75, İçecek 30, Çorba 12.5, Tatlı 5 and Salata 3. With limit 3 the
    // first three stay and the last two merge into "Diğer", 5 + 3 = 8.
    void chartSlicesWithTheRestSummed() {
        DataSets d;
        d.insert(QStringLiteral("s"), set({"grup", "tutar"},
                                          {{"Çorba", 10}, {"Et", 50}, {"Tatlı", 5}, {"Et", 25}, {"İçecek", 30},
                                           {"Salata", 3}, {"Çorba", 2.5}}));
        const LaidOutReport laid = layOut(parse(QStringLiteral(R"X(<report page="A5">
              <space height="150"/>
              <chart type="pie" data="s" category="grup" value="sum(tutar)" limit="3" format="money"
                     title="Gruplar" height="60"/></report>)X")), d);
        QCOMPARE(laid.pages.size(), 2); // 60 mm do not fit under 150 mm on A5
        QCOMPARE(laid.pages[1].charts.size(), 1);
        const ChartItem &chart = laid.pages[1].charts.first();
        QCOMPARE(chart.kind, ChartKind::Pie);
        QCOMPARE(chart.box.height(), 60.0);
        QStringList got;
        for (const ChartSlice &s : chart.slices)
            got << s.label + QLatin1Char('=') + s.valueText;
        QCOMPARE(got, QStringList({"Et=75,00", "İçecek=30,00", "Çorba=12,50", "Diğer=8,00"}));
        const QString text = toText(laid);
        // The largest slice draws the longest bar, the others in proportion.
        QVERIFY2(text.contains(QStringLiteral("\nEt     ") + QString(54, QLatin1Char('#')) + QStringLiteral(" 75,00\n")),
                 qPrintable(text));
        // 30 / 75 of the 54 marks is 21.6, rounded to 22. The space after the marks makes the
        // check exact, since a longer bar would not match. Labels are padded to the longest,
        // "İçecek", plus one space.
        QVERIFY2(text.contains(QStringLiteral("\nİçecek ") + QString(22, QLatin1Char('#')) + QLatin1Char(' ')),
                 qPrintable(text));
    }

    // Five lines at two per page need three pages. Fields outside the repeat are printed again on
    // each page, and the unused second row of the last page leaves no texts.
    void formRepeatsOnNewPages() {
        DataSets d;
        d.insert(QStringLiteral("fatura"), set({"unvan", "tarih"}, {{"Kavrano Ltd.", QDateTime(QDate(2024, 3, 1), QTime(14, 5))}}));
        QList<QVariantList> lines;
        for (int i = 1; i <= 5; ++i)
            lines << QVariantList{QStringLiteral("Kalem %1").arg(i), i * 10};
        d.insert(QStringLiteral("kalem"), set({"ad", "tutar"}, lines));
        const LaidOutReport laid = layOut(parse(QStringLiteral(R"X(<report margin="10">
              <form data="fatura" height="100">
                <field x="20" y="10" width="80" value="unvan"/>
                <field x="150" y="10" width="40" value="tarih" format="datetime" align="right"/>
                <repeat data="kalem" y="30" step="6" rows="2">
                  <field x="20" width="80" value="ad"/>
                  <field x="150" width="40" value="tutar" format="money" align="right"/>
                </repeat>
              </form></report>)X")), d);
        QCOMPARE(laid.pages.size(), 3);
        QStringList texts;
        for (const Page &page : laid.pages)
            for (const TextItem &t : page.texts)
                texts << t.text;
        QCOMPARE(texts, QStringList({"Kavrano Ltd.", "01.03.2024 14:05", "Kalem 1", "10,00", "Kalem 2", "20,00",
                                     "Kavrano Ltd.", "01.03.2024 14:05", "Kalem 3", "30,00", "Kalem 4", "40,00",
                                     "Kavrano Ltd.", "01.03.2024 14:05", "Kalem 5", "50,00"}));
        // Index 4 is "Kalem 4", the second repeated row, after two fixed fields and the two texts
        // of "Kalem 3". Its box starts at margin 10 + x 20 = 30 across and margin 10 + repeat 30 +
        // one step of 6 = 46 down.
        QCOMPARE(laid.pages[1].texts[4].box, QRectF(30, 10 + 30 + 6, 80, 5));
    }

    void csvOfTables() {
        DataSets d = sales();
        // A comma, double quotes and a line break inside values are the cases in which a CSV field
        // needs quoting.
        d.insert(QStringLiteral("not"), set({"ad", "not"}, {{"Çay, demli", "\"ince\" belli"}, {"Su", "satır\nsonu"}}));
        const QByteArray csv = toCsv(parse(QStringLiteral(R"X(<report>
              <text>yalnız tablolar</text>
              <table data="ugrups" details="hide">
                <group by="Grup"><header><text>[Grup]</text></header>
                  <footer><cell column="grup">[Grup]</cell><cell column="adet">[sum(Adet)]</cell>
                  <cell column="tutar">[sum(Tutar)]</cell><cell column="pay">[percent(Tutar)]</cell></footer></group>
                <column name="grup" caption="Grup" value="Grup"/>
                <column name="adet" caption="Adet" value="Adet" format="quantity"/>
                <column name="tutar" caption="Tutar" value="Tutar" format="money"/>
                <column name="pay" caption="%" format="percent"/>
              </table>
              <table data="not"><column name="a" caption="Ad" value="ad"/><column name="n" caption="Not" value="not"/></table>
            </report>)X")), d);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the UTF-8 byte order mark, checked just before, are cut off so that
        // the golden file holds only the table text.
        const QString text = QString::fromUtf8(csv.mid(3));
        QCOMPARE(text, golden(QStringLiteral("tables.csv"), text));
    }

    // Markup characters come in through the data, the title and a caption. The checks for <b> and
    // <i> look at the whole page, so they would also fail if the engine used these bare tags in
    // its own markup. The page footer must be absent.
    void htmlEscapesData() {
        DataSets d;
        d.insert(QStringLiteral("t"), set({"ad"}, {{"<script>alert('x')</script> & \"co\""}}));
        const QString html = toHtml(parse(QStringLiteral(R"X(<report title="A &lt;b&gt;">
              <page-header><text>[t.ad]</text></page-header>
              <page-footer><text>Sayfa [Page]</text></page-footer>
              <table data="t"><column name="a" caption="&lt;i&gt;Ad" value="ad"/></table>
              <chart data="t" category="ad" value="count()"/></report>)X")), d);
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(!html.contains(QStringLiteral("<i>")));
        QVERIFY(!html.contains(QStringLiteral("Sayfa")));
        // An apostrophe may be written as an entity or left as it is, so both spellings are
        // counted. An occurrence matches only one of them, so the sum is the number of places.
        QCOMPARE(html.count(QStringLiteral("&lt;script&gt;alert(&#x27;x&#x27;)&lt;/script&gt; &amp; &quot;co&quot;")) +
                     html.count(QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;co&quot;")),
                 3); // the header line, the table cell and the chart's label
        QVERIFY(html.contains(QStringLiteral("&lt;i&gt;Ad")));
    }

    // Each row pairs a template with the beginning of its error message. Errors in the template's
    // own text carry a line number, counted from 1, so two line breaks before <tabel> give 3.
    // Names that fail against the row sets are reported without a line. For bad XML only the
    // position is fixed, not the wording that follows.
    void templateErrors_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad xml") << "<report>\n<text>a</txt>\n</report>" << "test.kvr:2:";
        QTest::newRow("unknown element") << "<report>\n\n<tabel data=\"t\"/></report>"
                                         << "test.kvr:3: unknown element <tabel> in <report>";
        QTest::newRow("unknown attribute") << "<report>\n<text colour=\"red\">a</text></report>"
                                           << "test.kvr:2: <text> has no attribute \"colour\"";
        QTest::newRow("bad expression") << "<report>\n<text>[sum(Tutar]</text></report>" << "test.kvr:2: missing ')'";
        QTest::newRow("unknown field") << "<report><table data=\"t\"><column name=\"a\" value=\"Tutarr\"/></table></report>"
                                       << "test.kvr: field \"Tutarr\" does not exist in row set \"t\"";
        QTest::newRow("unknown set field") << "<report><text>[xxx.yok]</text></report>"
                                           << "test.kvr: field \"yok\" does not exist in row set \"xxx\"";
        QTest::newRow("missing set") << "<report><block data=\"yok\"><text>a</text></block></report>"
                                     << "test.kvr: row set \"yok\" does not exist";
        QTest::newRow("unknown cell column")
            << "<report><table data=\"t\">\n<summary><cell column=\"z\">a</cell></summary></table></report>"
            << "test.kvr:2: <cell> names the column \"z\"";
    }
    void templateErrors() {
        QFETCH(QString, xml);
        QFETCH(QString, message);
        DataSets d;
        d.insert(QStringLiteral("t"), set({"ad"}, {{"x"}}));
        d.insert(QStringLiteral("xxx"), set({"dravotar1"}, {{"x"}}));
        // Parsing and layout share one try block, so a row passes whichever of the two steps
        // throws the TemplateError.
        try {
            layOut(parse(xml), d);
            QFAIL("no error");
        } catch (const TemplateError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    void dataNamesAndCancel() {
        const Template t = parse(QString::fromUtf8(groupedSales));
        // The names come in the order the template first uses them: the page header reads xxx
        // before the table reads ugrups. Sorted names would be the other way round.
        QCOMPARE(t.dataNames(), QStringList({"xxx", "ugrups"}));
        QCOMPARE(t.title(), QStringLiteral("Ürün Grubu Satış Raporu"));
        std::atomic_bool cancel = true;
        // The flag is already set when layOut starts, so it must look at it at least once even for
        // a report of one page, and leave by throwing Cancelled instead of returning a partial
        // result.
        QVERIFY_THROWS_EXCEPTION(Cancelled, layOut(t, sales(), &cancel));
    }
};

// The class is declared in a source file, so the moc output for Q_OBJECT has to be included below
// it; without that the test does not link.
QTEST_MAIN(ReportEngineTest)
#include "tst_report_engine.moc"
