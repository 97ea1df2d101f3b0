// The report centre "Raporlar" as a manager uses it, and the same reports from kavranoctl.
#include "common/widgets/theme.h"
#include "reports/raporlar_frm.h"
#include "tests/fixtures/command_line.h"
#include "tests/fixtures/screen_driver.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <optional>

using namespace kavrano;
using namespace kavrano::reports;
using db::Engine;

namespace {

// The terminal name handed to each run of the command line tool.
const QString Terminal = QStringLiteral("RAPOR-PC");

// A report of our own over the closed bills, so the screen is tested apart from the catalogue.
const char *const BillsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Deneme Raporu">
  <text>[xxx.dravotar1] - [xxx.dravotar2]</text>
  <table data="deneme">
    <column name="salon" caption="Salon" width="60" value="hall_name"/>
    <column name="tutar" caption="Tutar" value="tutar" format="money" align="right"/>
  </table>
</report>
)";

// The covers report of the catalogue ("kuverr", Q_kuver), laid out by a template of the test.
const char *const CoversTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Kuver Raporu">
  <table data="kuverr">
    <column name="salon" caption="Salon" width="60" value="Salon"/>
    <column name="kuver" caption="Kuver" value="kuver" format="quantity" align="right"/>
  </table>
</report>
)";

// The query's name "deneme" is what the template's table asks for, and its columns are the ones
// the template shows. The template name can be changed to point at a file that does not exist. The
// two placeholders take the start and the end of the period, and BETWEEN includes both.
ReportDefinition billsReport(const QString &templateName = QStringLiteral("deneme")) {
    return {QStringLiteral("Deneme Raporu"),
            templateName,
            {ReportQuery{QStringLiteral("deneme"),
                         QStringLiteral("SELECT hall_name, tutar FROM Q_adisyon WHERE tarih "
                                        "BETWEEN :Bastar AND :BitTar ORDER BY ADS_NO"),
                         {},
                         true}}};
}

void writeTemplate(const QString &programDir, const QString &name, const char *text) {
    // The folder is made first because opening a file for writing does not create it.
    QDir(programDir).mkpath(QStringLiteral("reports"));
    QFile file(templatePath(programDir, name));
    // A failed check in a helper leaves just the helper; the test that called it goes on, although
    // it is already marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A closed bill of `hall` at `moment`, with its amount and covers.
void addBill(const QSqlDatabase &db, const QString &hall, const QDateTime &moment, int amount,
             int covers = 0) {
    // The moment is stored twice, as date and time together in tarih and as the time alone in
    // saat. The period is compared with tarih, so the hour decides whether a bill is inside.
    db::exec(db,
             QStringLiteral("INSERT INTO Q_adisyon (adisyon, islem, tarih, saat, hall_name, masa, "
                            "tutar, kuver) VALUES (1, 'NAKIT', :tarih, :saat, :hall, '1', :tutar, "
                            ":kuver)"),
             {{QStringLiteral("tarih"), db::dateTimeText(moment)},
              {QStringLiteral("saat"), moment.time().toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral("hall"), hall},
              {QStringLiteral("tutar"), amount},
              {QStringLiteral("kuver"), covers}});
}

// The screen over a window of `size`, its preview replaced by a record of what it was given.
struct ScreenFixture {
    // Members are built in the order they are declared, not in the order listed here: the database
    // and the window exist before the form that is given both. They are destroyed in reverse, so
    // the form goes before its window. Keep that order when adding members.
    explicit ScreenFixture(Engine engine, QList<ReportDefinition> choices = {billsReport()},
                           QSize size = QSize(1024, 768))
        : scratch(engine), form(scratch.db(), scratch.dir(), &window, std::move(choices)) {
        window.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        // The callback keeps a pointer to this fixture, so the fixture must stay where it was
        // built.
        form.setPreview([this](QWidget *, const PreparedReport &report) { previewed = report; });
    }
    // May be called again after a hide, which is how the reset of the period is tested.
    void show() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    template <typename T> T *child(const QString &name) { return test::control<T>(&form, name); }

    test::ScratchDatabase scratch;
    QWidget window;
    raporlar_frm form;
    // Empty until a run gets as far as the preview. The refusal tests rely on this to show that
    // nothing was opened.
    std::optional<PreparedReport> previewed;
};

// The texts of the next task dialog (refusal or error box), answered with its first button.
void readNextDialog(QString *texts) {
    // This sets the handler and returns at once, so call it before the tap that raises the dialog.
    // The string behind the pointer is filled later and has to live until then. All labels are
    // joined, so a test need not know which one holds the message.
    test::whenShown(QStringLiteral("TaskDialog"), [texts](QWidget *dialog) {
        QStringList shown;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            shown << label->text();
        *texts = shown.join(QLatin1Char('\n'));
        test::tap(dialog, QStringLiteral("button0"));
    });
}

// Types a time on the keypad beside a time field.
void typeTime(QWidget *form, const QString &field, const QString &digits) {
    // The handler has to be in place before the tap on the last line opens the keypad. Four digits
    // give hours and minutes, "2315" becoming 23:15:00; six digits give the seconds too.
    test::whenShown(QStringLiteral("saatGir"), [digits](QWidget *entry) {
        test::typeOnKeypad(entry, digits);
        test::tap(entry, QStringLiteral("btnTamam"));
    });
    test::tap(form, field + QStringLiteral("Keys"));
}

test::CommandRun kavranoctl(const test::ScratchDatabase &scratch, const QStringList &arguments) {
    // The tool is a separate process, so it learns of the scratch database from this file, which
    // must be written before the start.
    scratch.writeConnectionFile();
    return test::runCommand(QStringLiteral(KAVRANOCTL_BIN), scratch, Terminal, arguments);
}

} // namespace

class ReportScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        theme::apply(*qApp);
        // Set before any screen is made, so that default locales in this process are Turkish
        // whatever the machine uses. The runs of the tool are processes of their own and are not
        // reached by it.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void fits_data() { test::addEngineAndSizeRows(); }
    void fits();
    void showingResetsThePeriod();
    void reversedPeriodIsRefused();
    void runEndsInThePreview_data() { test::addEngineRows(); }
    void runEndsInThePreview();
    void missingTemplateNamesItsPath_data() { test::addEngineRows(); }
    void missingTemplateNamesItsPath();

    void reportsAreListed();
    void wrongArguments_data();
    void wrongArguments();
    void reversedPeriodRefusedOnTheCommandLine();
    void reportWritesTheFile_data();
    void reportWritesTheFile();
};

// Every choice of the report centre, the period and the buttons inside the window.
void ReportScreensTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    // This test takes the real catalogue in place of the single test report, since the number and
    // length of its captions decide whether the buttons fit.
    ScreenFixture f(engine, reportCentre(), size);
    f.show();
    QCOMPARE(f.form.size(), size);
    QCOMPARE(f.form.windowTitle(), QStringLiteral("Raporlar"));
    // Lets pending layout events run, so that the positions measured next are final.
    QCoreApplication::processEvents();
    const QStringList problems = test::layoutProblems(&f.form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The name holds the size but not the engine, so the picture of a later engine replaces the
    // earlier one.
    f.form.grab().save(
        QStringLiteral("/tmp/raporlar_%1x%2.png").arg(size.width()).arg(size.height()));
    for (const ReportDefinition &report : reportCentre())
        QVERIFY(test::buttonWithText(&f.form, report.caption));
}

// Whatever was set last time, a showing starts from today's business day.
void ReportScreensTest::showingResetsThePeriod() {
    ScreenFixture f(Engine::SQLite);
    f.show();
    const QDate today = QDate::currentDate();
    // The business day runs past midnight: it starts today at 07:00 and ends tomorrow at 05:59.
    QCOMPARE(f.child<QDateEdit>(QStringLiteral("dtBaslangic"))->date(), today);
    QCOMPARE(f.child<QDateEdit>(QStringLiteral("dtBitis"))->date(), today.addDays(1));
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBaslangic"))->text(), QStringLiteral("07:00:00"));
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBitis"))->text(), QStringLiteral("05:59:00"));

    test::tap(&f.form, QStringLiteral("tmBaslangicUp")); // the hours, until another part is tapped
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBaslangic"))->text(), QStringLiteral("08:00:00"));
    typeTime(&f.form, QStringLiteral("tmBitis"), QStringLiteral("2315"));
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBitis"))->text(), QStringLiteral("23:15:00"));
    // Together with the two times changed above, this leaves three fields away from their
    // defaults, so the second showing has something to reset.
    f.child<QDateEdit>(QStringLiteral("dtBaslangic"))->setDate(today.addDays(-3));
    f.form.hide();
    f.show();
    QCOMPARE(f.child<QDateEdit>(QStringLiteral("dtBaslangic"))->date(), today);
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBaslangic"))->text(), QStringLiteral("07:00:00"));
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBitis"))->text(), QStringLiteral("05:59:00"));
}

// The day fields are never empty; an end day before the start day is refused, nothing opens.
void ReportScreensTest::reversedPeriodIsRefused() {
    ScreenFixture f(Engine::SQLite);
    // The template is there, so a refusal can come from the period and not from a missing file.
    writeTemplate(f.scratch.dir(), QStringLiteral("deneme"), BillsTemplate);
    f.show();
    // The start stays at today, so an end of yesterday is one day before it.
    f.child<QDateEdit>(QStringLiteral("dtBitis"))->setDate(QDate::currentDate().addDays(-1));
    QString shown;
    readNextDialog(&shown);
    test::tap(&f.form, QStringLiteral("btnListele"));
    QVERIFY2(shown.contains(QStringLiteral("Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz")),
             qPrintable(shown));
    QVERIFY(!f.previewed);
}

// An end at midnight covers the whole end day: the editor says 23:59:00 and the evening's bill
// of the end day is in the report, the morning's before the start is not.
void ReportScreensTest::runEndsInThePreview() {
    QFETCH(Engine, engine);
    ScreenFixture f(engine);
    writeTemplate(f.scratch.dir(), QStringLiteral("deneme"), BillsTemplate);
    const QDate today = QDate::currentDate();
    // ERKEN at 06:30 today lies half an hour before the default start of 07:00. BAHCE at 23:00
    // tomorrow lies after the default end of 05:59, and it would also lie after an end taken
    // literally as tomorrow 00:00. It is found only if midnight is moved to 23:59.
    addBill(f.scratch.db(), QStringLiteral("ERKEN"), QDateTime(today, QTime(6, 30)), 10);
    addBill(f.scratch.db(), QStringLiteral("BAHCE"), QDateTime(today.addDays(1), QTime(23, 0)), 25);
    f.show();
    typeTime(&f.form, QStringLiteral("tmBitis"), QStringLiteral("000000"));
    // The field still shows midnight after typing; the change to 23:59:00 comes with the run, as
    // the check after the tap shows.
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBitis"))->text(), QStringLiteral("00:00:00"));
    test::StuckDialogGuard guard;
    test::tap(&f.form, QStringLiteral("btnListele"));
    QCOMPARE(f.child<QTimeEdit>(QStringLiteral("tmBitis"))->text(), QStringLiteral("23:59:00"));
    QVERIFY(f.previewed);
    QCOMPARE(f.previewed->report.title(), QStringLiteral("Deneme Raporu"));
    const DataSet *bills = f.previewed->data.find(QStringLiteral("deneme"));
    QVERIFY(bills);
    QCOMPARE(bills->rows.size(), 1);
    // The cell is found through the column's name, so the test does not depend on the order of
    // columns in the result.
    QCOMPARE(bills->rows.first().at(bills->column(QStringLiteral("hall_name"))).toString(),
             QStringLiteral("BAHCE"));
    // The report's own query list has no "xxx". The run adds this set, and the template's line
    // with the two period dates reads from it.
    QVERIFY(f.previewed->data.find(QStringLiteral("xxx")));
    const QString pages = toText(f.previewed->pages);
    QVERIFY2(pages.contains(QStringLiteral("BAHCE")) && !pages.contains(QStringLiteral("ERKEN")),
             qPrintable(pages));
}

// A report whose template file is not there: the error names the file; the screen goes on.
void ReportScreensTest::missingTemplateNamesItsPath() {
    QFETCH(Engine, engine);
    // No template is written in this test, so the name "yok" leads to a path without a file.
    ScreenFixture f(engine, {billsReport(QStringLiteral("yok"))});
    f.show();
    QString shown;
    readNextDialog(&shown);
    test::tap(&f.form, QStringLiteral("btnListele"));
    QVERIFY2(shown.contains(templatePath(f.scratch.dir(), QStringLiteral("yok"))),
             qPrintable(shown));
    QVERIFY(!f.previewed);
    // After the error the form must still be open and its button enabled, so that another report
    // can be tried.
    QVERIFY(f.form.isVisible());
    QVERIFY(f.child<QPushButton>(QStringLiteral("btnListele"))->isEnabled());
}

// ---- kavranoctl -----------------------------------------------------------------------------

void ReportScreensTest::reportsAreListed() {
    test::ScratchDatabase scratch(Engine::SQLite);
    const test::CommandRun lines = kavranoctl(scratch, {QStringLiteral("reports")});
    QCOMPARE(lines.exit, 0);
    // The output is split into lines so that a whole line has to match: the report's name, a tab
    // and its caption.
    QVERIFY2(lines.out.split(QLatin1Char('\n')).contains(QStringLiteral("kuver\tKuver Raporu")),
             qPrintable(lines.out));
    const test::CommandRun json =
        kavranoctl(scratch, {QStringLiteral("reports"), QStringLiteral("--json")});
    QCOMPARE(json.exit, 0);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // Output that is not valid JSON parses to an empty array as well, so it is caught here.
    QVERIFY(!list.isEmpty());
    QCOMPARE(list.first()[QStringLiteral("name")].toString(), reportCentre().value(0).templateName);
    QCOMPARE(list.first()[QStringLiteral("caption")].toString(), QStringLiteral("Kuver Raporu"));
}

void ReportScreensTest::wrongArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // Each row below breaks one argument and keeps the others valid, so the message can be tied to
    // one cause: an unknown name, a month 13, or an extension without a form. The first row
    // expects a pointer to the command that lists the reports.
    const QString from = QStringLiteral("2024-05-01 07:00");
    const QString to = QStringLiteral("2024-05-02 05:59");
    const QString out = QDir::temp().filePath(QStringLiteral("rapor.txt"));
    QTest::newRow("unknown report")
        << QStringList{QStringLiteral("yok"), QStringLiteral("--from"), from,
                       QStringLiteral("--to"), to, QStringLiteral("--out"), out}
        << QStringLiteral("kavranoctl reports");
    QTest::newRow("bad date")
        << QStringList{QStringLiteral("kuver"), QStringLiteral("--from"),
                       QStringLiteral("2024-13-01 07:00"), QStringLiteral("--to"), to,
                       QStringLiteral("--out"), out}
        << QStringLiteral("2024-13-01 07:00");
    QTest::newRow("bad extension")
        << QStringList{QStringLiteral("kuver"), QStringLiteral("--from"), from,
                       QStringLiteral("--to"), to, QStringLiteral("--out"),
                       QDir::temp().filePath(QStringLiteral("rapor.docx"))}
        << QStringLiteral("rapor.docx");
}

// Usage errors, each saying what was wrong.
void ReportScreensTest::wrongArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    test::ScratchDatabase scratch(Engine::SQLite);
    const test::CommandRun run = kavranoctl(scratch, QStringList{QStringLiteral("report")} + arguments);
    // Exit code 2 stands for a wrong call. A well-formed call that is refused or fails gives 1, as
    // the reversed period below does.
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
}

void ReportScreensTest::reversedPeriodRefusedOnTheCommandLine() {
    test::ScratchDatabase scratch(Engine::SQLite);
    const test::CommandRun run = kavranoctl(
        scratch, {QStringLiteral("report"), QStringLiteral("kuver"), QStringLiteral("--from"),
                  QStringLiteral("2024-05-02 07:00"), QStringLiteral("--to"),
                  QStringLiteral("2024-05-01 05:59"), QStringLiteral("--out"),
                  QDir(scratch.dir()).filePath(QStringLiteral("kuver.txt"))});
    QCOMPARE(run.exit, 1);
    // The whole error output is compared, and it is the same sentence the screen shows for a
    // reversed period.
    QCOMPARE(run.err, QStringLiteral("Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz"));
}

void ReportScreensTest::reportWritesTheFile_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("extension");
    // Each engine is paired with each of the four extensions, and the row's name carries both, so
    // a failure tells which pair it was.
    for (const Engine engine : test::engines())
        for (const char *extension : {"txt", "csv", "html", "pdf"})
            QTest::addRow("%s %s", qPrintable(db::engineName(engine)), extension)
                << engine << QString::fromLatin1(extension);
}

// The covers of the business day, written in the form the file's name asks for.
void ReportScreensTest::reportWritesTheFile() {
    QFETCH(Engine, engine);
    QFETCH(QString, extension);
    test::ScratchDatabase scratch(engine);
    // The file must be called "kuver", because that is the template name under which the
    // catalogue's report looks for it.
    writeTemplate(scratch.dir(), QStringLiteral("kuver"), CoversTemplate);
    // The period runs from 1 May 07:00 to 2 May 05:59. The bill at 21:00 is inside it; the one at
    // 06:00 on the same date belongs to the day before and must be left out.
    addBill(scratch.db(), QStringLiteral("BAHCE"), QDateTime(QDate(2024, 5, 1), QTime(21, 0)), 90, 3);
    addBill(scratch.db(), QStringLiteral("ERKEN"), QDateTime(QDate(2024, 5, 1), QTime(6, 0)), 40, 2);
    const QString out = QDir(scratch.dir()).filePath(QStringLiteral("kuver.") + extension);
    const test::CommandRun run = kavranoctl(
        scratch, {QStringLiteral("report"), QStringLiteral("kuver"), QStringLiteral("--from"),
                  QStringLiteral("2024-05-01 07:00"), QStringLiteral("--to"),
                  QStringLiteral("2024-05-02 05:59"), QStringLiteral("--out"), out});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    // On success the tool prints the path it wrote, and trimming drops the line break after it.
    QCOMPARE(run.out.trimmed(), out);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Text in a PDF is not stored as plain bytes that can be searched, so its opening bytes have
    // to do. The hall names are plain ASCII, so one byte search serves the other three forms.
    if (extension == QLatin1String("pdf")) {
        QVERIFY(written.startsWith("%PDF"));
        return;
    }
    QVERIFY2(written.contains("BAHCE") && !written.contains("ERKEN"), written.constData());
}

QTEST_MAIN(ReportScreensTest)
#include "tst_report_screens.moc"
