// Drawing laid-out pages: the PDF read back as text, the files by extension, and the preview
// on the smallest and the largest terminal.
#include "common/widgets/theme.h"
#include "reports/report_paint.h"
#include "reports/report_preview_frm.h"
#include "tests/fixtures/screen_driver.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano;
using namespace kavrano::reports;

namespace {

// The title serves three checks: the text on page one, the Title entry of the PDF, and the
// proposed file name. Keep it free of characters a file name cannot hold, such as a slash.
const QString title = QStringLiteral("Ürün Satış Raporu — İçecek, Çay");

// Positions and widths are in millimetres from the page's top left corner. The height comes from
// the style's line height, so a caller cannot give a box that is too low for its text.
TextItem text(double x, double y, double width, const QString &s,
              TextStyle style = TextStyle::Normal, Align align = Align::Left) {
    return {QRectF(x, y, width, lineHeight(style)), s, style, align};
}

// Two A4 pages as the layout would give them: a title, a few rows under a rule, a bar chart;
// then a pie chart and the footer.
LaidOutReport sampleReport() {
    // The tests below look for the exact strings and amounts set here, so a change to a row, a
    // slice or a footer has to be repeated in their lists.
    LaidOutReport report;
    report.title = title;
    report.pageSize = QSizeF(210, 297);
    Page first;
    // The last row but the footer gets a box of 30 mm where the others in its column have 120. Its
    // text cannot fit, which is what the elision test depends on.
    first.texts << text(10, 10, 190, title, TextStyle::Title, Align::Center)
                << text(10, 22, 120, QStringLiteral("Ürün"), TextStyle::Bold)
                << text(130, 22, 70, QStringLiteral("Tutar"), TextStyle::Bold, Align::Right)
                << text(10, 28, 120, QStringLiteral("Çay"))
                << text(130, 28, 70, QStringLiteral("1.250,00"), TextStyle::Normal, Align::Right)
                << text(10, 33, 120, QStringLiteral("Türk Kahvesi"))
                << text(130, 33, 70, QStringLiteral("980,50"), TextStyle::Normal, Align::Right)
                << text(10, 38, 30, QStringLiteral("Şalgam suyu acılı büyük şişe"))
                << text(10, 285, 190, QStringLiteral("Sayfa 1 / 2"), TextStyle::Small,
                        Align::Right);
    // The rule lies at 27.5 mm, between the captions that start at 22 and the first row that
    // starts at 28.
    first.rules << RuleItem{QLineF(10, 27.5, 200, 27.5)};
    ChartItem bars;
    bars.box = QRectF(10, 50, 190, 80);
    bars.kind = ChartKind::Bar;
    bars.title = QStringLiteral("İçeceklere Göre Satış");
    // Each slice carries its number for the drawing and the same amount as ready text for the
    // label. The sum is 1250 + 980.5 + 410 + 120 = 2760.5, so Çay has 1250 / 2760.5 = 45.3 percent
    // and Diğer 120 / 2760.5 = 4.3 percent, the two shares looked for on page two.
    bars.slices = {{QStringLiteral("Çay"), 1250, QStringLiteral("1.250,00")},
                   {QStringLiteral("Türk Kahvesi"), 980.5, QStringLiteral("980,50")},
                   {QStringLiteral("Ayran"), 410, QStringLiteral("410,00")},
                   {QStringLiteral("Diğer"), 120, QStringLiteral("120,00")}};
    first.charts << bars;
    Page second;
    // The pie is a copy of the bars with another box, kind and title, so both charts show the same
    // slices and one set of amounts serves both pages.
    ChartItem pie = bars;
    pie.box = QRectF(10, 20, 190, 80);
    pie.kind = ChartKind::Pie;
    pie.title = QStringLiteral("Gruplara Göre Pay");
    second.charts << pie;
    second.texts << text(10, 285, 190, QStringLiteral("Sayfa 2 / 2"), TextStyle::Small,
                         Align::Right);
    report.pages << first << second;
    return report;
}

// The output of a poppler tool; empty when it is not installed.
QString run(const QString &program, const QStringList &arguments) {
    // The callers look for the tool themselves and skip without it. After that check an empty
    // result means that the tool failed, and their next comparison fails with it.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess p;
    p.start(program, arguments);
    // False also comes back when the process could not start or ran longer than 60 seconds; a
    // non-zero exit code is treated the same way.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A template the real engine can lay out; nullopt while the engine is not there.
std::optional<Template> smallTemplate() {
    // The table's data name and the two value names must match the set and the columns built in
    // smallData(), or the rows would find no data.
    try {
        return parseTemplate(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Ürün Satış Raporu" page="A4">
  <title><text style="title">Ürün Satış Raporu</text></title>
  <table data="usatis">
    <column name="urun" caption="Ürün" width="90" value="StokAdi"/>
    <column name="tutar" caption="Tutar" width="35" value="Tutar" format="money" align="right"/>
  </table>
</report>)")
                                 .toUtf8(),
                             QStringLiteral("urunsatis.kvr"));
    } catch (const TemplateError &e) {
        // Just this one message turns into a skipped test. Any other template error is thrown on,
        // so a mistake in the template above shows as a failure and not as a skip.
        if (e.message().contains(QLatin1String("not built yet")))
            return std::nullopt;
        throw;
    }
}

// Amounts are given as doubles, since the template formats the Tutar column as money.
DataSets smallData() {
    DataSet set;
    set.columns = {QStringLiteral("StokAdi"), QStringLiteral("Tutar")};
    set.rows = {{QStringLiteral("Çay"), 1250.0}, {QStringLiteral("Türk Kahvesi"), 980.5}};
    DataSets data;
    data.insert(QStringLiteral("usatis"), set);
    return data;
}

// A file that cannot be opened gives an empty array, so a report that was never written fails the
// comparison instead of needing a check of its own.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows for the
// slot of the same name without the ending, and QFETCH reads the current row by column name.
class ReportPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the widgets of the preview tests are made with the theme
    // already in place.
    void initTestCase() { theme::apply(*qApp); }

    void pdfHoldsThePagesTextsAndCharts() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The folder and its files go away when this object does, which is why the PDF is copied
        // out below.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rapor.pdf"));
        writePdf(sampleReport(), path);
        // QFile::copy does not overwrite, so without this removal the copy of an earlier run would
        // stay.
        QFile::remove(QStringLiteral("/tmp/report_paint.pdf"));
        QFile::copy(path, QStringLiteral("/tmp/report_paint.pdf")); // to look at by eye

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // The line break in the pattern ends the number: "2" matches, "20" does not.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Title:")) && info.contains(title), qPrintable(info));
        // pdftotext closes each page with a form feed, so two pages split into three pieces, the
        // last one empty. The check below therefore asks for at least two.
        const QStringList pages =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                .split(QLatin1Char('\f'));
        QVERIFY(pages.size() >= 2);
        const QString &first = pages[0];
        const QString &second = pages[1];
        for (const QString &s :
             {title, QStringLiteral("Türk Kahvesi"), QStringLiteral("1.250,00"),
              QStringLiteral("Sayfa 1 / 2"), QStringLiteral("İçeceklere Göre Satış"),
              QStringLiteral("Ayran"), QStringLiteral("Diğer"), QStringLiteral("410,00")})
            QVERIFY2(first.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + first));
        // The pie's legend: each name with its value and share of the whole (2760.5).
        for (const QString &s : {QStringLiteral("Gruplara Göre Pay"), QStringLiteral("Sayfa 2 / 2"),
                                 QStringLiteral("Çay"), QStringLiteral("%45.3"),
                                 QStringLiteral("%4.3"), QStringLiteral("980,50")})
            QVERIFY2(second.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + second));
        // The footer of page one must not turn up on page two, which shows that each page draws
        // its own texts.
        QVERIFY(!second.contains(QStringLiteral("Sayfa 1 / 2")));
    }

    void thePdfPageIsTheReportsPage_data() {
        QTest::addColumn<QSizeF>("millimetres");
        QTest::newRow("A4 portrait") << QSizeF(210, 297);
        QTest::newRow("A4 landscape") << QSizeF(297, 210);
        QTest::newRow("receipt roll") << QSizeF(80, 297);
    }
    void thePdfPageIsTheReportsPage() {
        QFETCH(QSizeF, millimetres);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        // Only the page size changes. The items keep their A4 positions, and on the narrow roll
        // many reach past the edge, which does not matter because the size alone is checked.
        LaidOutReport report = sampleReport();
        report.pageSize = millimetres;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sayfa.pdf"));
        writePdf(report, path);
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                .match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // An inch is 25.4 mm or 72 points, so 210 mm become 595.3 points, 297 mm become 841.9 and
        // 80 mm become 226.8. The tolerance of one point allows for rounding, yet a swapped width
        // and height would still fail.
        const double toPoints = 72 / 25.4;
        QVERIFY2(std::abs(size.captured(1).toDouble() - millimetres.width() * toPoints) < 1,
                 qPrintable(info));
        QVERIFY2(std::abs(size.captured(2).toDouble() - millimetres.height() * toPoints) < 1,
                 qPrintable(info));
    }

    void aTextWiderThanItsBoxIsElided() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dar.pdf"));
        writePdf(sampleReport(), path);
        const QString first =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                .split(QLatin1Char('\f'))
                .value(0);
        // The start of the text has to survive, the single ellipsis character has to stand in for
        // the rest, and the last words have to be gone.
        QVERIFY(first.contains(QStringLiteral("Şalgam")));
        QVERIFY(first.contains(QStringLiteral("…")));
        QVERIFY(!first.contains(QStringLiteral("büyük şişe")));
    }

    void aPdfThatCannotBeWrittenNamesItsFile() {
        const QString path = QStringLiteral("/nonexistent-folder/rapor.pdf");
        try {
            writePdf(sampleReport(), path);
            // QFAIL records the failure and leaves the function; the catch below is for the
            // exception that is expected instead.
            QFAIL("written");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }

    void anUnknownExtensionIsRefusedNamingTheKnownOnes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rapor.docx"));
        try {
            // An empty template and no data are enough, because the refusal depends on the file
            // name alone. It is an invalid_argument, where a failed write is a runtime_error, so a
            // caller can tell a wrong request from a disk problem.
            writeReportFile(Template(), DataSets(), path);
            QFAIL("written");
        } catch (const std::invalid_argument &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(path), e.what());
            for (const char *known : {".pdf", ".csv", ".html", ".txt"})
                QVERIFY2(message.contains(QLatin1String(known)), e.what());
        }
        // The refusal must also leave no empty file behind.
        QVERIFY(!QFile::exists(path));
    }

    void theExtensionChoosesTheForm_data() {
        QTest::addColumn<QString>("name");
        // "PDF" here and "Htm" below are in mixed case on purpose: the choice must not depend on
        // the case of the extension.
        QTest::newRow("pdf") << QStringLiteral("rapor.PDF");
        QTest::newRow("csv") << QStringLiteral("rapor.csv");
        QTest::newRow("html") << QStringLiteral("rapor.html");
        QTest::newRow("htm") << QStringLiteral("rapor.Htm");
        QTest::newRow("txt") << QStringLiteral("rapor.txt");
    }
    void theExtensionChoosesTheForm() {
        QFETCH(QString, name);
        const std::optional<Template> report = smallTemplate();
        if (!report)
            QSKIP("the report engine is not built in this tree");
        const DataSets data = smallData();
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeReportFile(*report, data, path);
        const QByteArray written = contents(path);
        // Lower case brings "PDF" to the pdf branch; html and htm both end in the last branch. The
        // text forms are compared byte for byte with what their own functions return, the PDF by
        // its opening bytes.
        const QString kind = QFileInfo(name).suffix().toLower();
        if (kind == QLatin1String("pdf"))
            QVERIFY(written.startsWith("%PDF"));
        else if (kind == QLatin1String("csv"))
            QCOMPARE(written, toCsv(*report, data));
        else if (kind == QLatin1String("txt"))
            QCOMPARE(written, toText(layOut(*report, data)).toUtf8());
        else
            QCOMPARE(written, toHtml(*report, data).toUtf8());
    }

    void aFileThatCannotBeWrittenNamesItsPath() {
        const std::optional<Template> report = smallTemplate();
        if (!report)
            QSKIP("the report engine is not built in this tree");
        // The template and data are valid and the extension is known, so the missing folder is the
        // one thing that can fail.
        const QString path = QStringLiteral("/nonexistent-folder/rapor.csv");
        try {
            writeReportFile(*report, smallData(), path);
            QFAIL("written");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }

    void thePreviewFitsAndTurnsPages_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void thePreviewFitsAndTurnsPages() {
        QFETCH(QSize, size);
        QWidget main;
        // The preview is expected to take the size of the window it is given, so that window is
        // sized and shown first.
        main.resize(size);
        main.show();
        ReportPreview preview(&main);
        // The pages are handed over ready, so an empty template and empty data do for turning
        // pages.
        preview.showReport(Template(), DataSets(), sampleReport());
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.size(), size);
        const QStringList problems = test::layoutProblems(&preview);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        preview.grab().save(
            QStringLiteral("/tmp/report_preview_%1x%2.png").arg(size.width()).arg(size.height()));

        auto *page = test::control<QLabel>(&preview, QStringLiteral("lblSayfa"));
        QVERIFY(page);
        QCOMPARE(page->text(), QStringLiteral("1 / 2"));
        // The buttons stop at both ends: back is disabled on page one, and forward on the last
        // page.
        QVERIFY(!test::control<QPushButton>(&preview, QStringLiteral("btnOnceki"))->isEnabled());
        test::tap(&preview, QStringLiteral("btnSonraki"));
        QCOMPARE(page->text(), QStringLiteral("2 / 2"));
        QVERIFY(!test::control<QPushButton>(&preview, QStringLiteral("btnSonraki"))->isEnabled());
        preview.grab().save(
            QStringLiteral("/tmp/report_preview_%1x%2_2.png").arg(size.width()).arg(size.height()));
        test::tap(&preview, QStringLiteral("btnOnceki"));
        QCOMPARE(page->text(), QStringLiteral("1 / 2"));
    }

    void savingProposesTheTitleAsFileName() {
        QWidget main;
        main.resize(1024, 768);
        main.show();
        ReportPreview preview(&main);
        preview.showReport(Template(), DataSets(), sampleReport());
        QString proposed;
        // The handler is set before the tap because the name is read as soon as the tap returns;
        // by then the dialog must have come and gone. Rejecting it ends the save without a file.
        test::whenShown(QStringLiteral("kaydet"), [&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            proposed = dialog->selectedFiles().value(0);
            QVERIFY(dialog->windowState() & Qt::WindowMaximized);
            dialog->reject();
        });
        // The button decides the extension, so the title is expected with ".csv" added and its
        // letters, comma and dash unchanged.
        test::tap(&preview, QStringLiteral("btnCsv"));
        QCOMPARE(QFileInfo(proposed).fileName(), title + QStringLiteral(".csv"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(ReportPaintTest)
#include "tst_report_paint.moc"
