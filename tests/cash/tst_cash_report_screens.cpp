// "Kasa Raporları" and "Kasiyer Raporu" as the cashier and the manager use them: the five cash
// reports on the shared report screen, the buttons each mode shows, "Yazıcı" once per
// opening, and both screens inside the smallest and the largest terminal.
#include "cash/cash_reports.h"
#include "cash/kasarapor_frm.h"
#include "cash/reeel_frm.h"
#include "common/widgets/theme.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/fixtures/scratch_database.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <optional>

using namespace kavrano;
using namespace kavrano::cash;
using db::Engine;

namespace {

// The hall whose receipt printer is a file in the program folder.
void addHall(const QSqlDatabase &db) {
    // The value in which_port is a bare file name, so the print lands in the program folder, where
    // printsOncePerOpening reads it back. The hall_name must equal the hall set on the session.
    db::insertRow(db, QStringLiteral("Q_Admin"),
                  {{QStringLiteral("hall_name"), QStringLiteral("Salon")},
                   {QStringLiteral("caption1"), QStringLiteral("Kavrano")},
                   {QStringLiteral("which_port"), QStringLiteral("yazici.prn")}});
}

// The member order matters. scratch comes before the session that takes its database, and form
// comes after its parent window, so it is destroyed first and the window never deletes a child
// that is itself a member.
struct CashierScreen {
    explicit CashierScreen(Engine engine, QSize size = QSize(1024, 768))
        : scratch(engine), session(scratch.db(), QStringLiteral("KASA-PC")),
          form(session, &window) {
        // The form already exists here, so it has to read folder, hall and cashier from the
        // session when it opens or prints, not while it is constructed.
        session.setProgramDir(scratch.dir());
        session.setHall(QStringLiteral("Salon"));
        session.setCashier(QStringLiteral("Ayşe"));
        reports::installTemplates(scratch.dir());
        addHall(scratch.db());
        window.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        // The callback stores the title instead of showing a preview. It captures this, so the
        // struct must stay where it was built.
        form.setPreview([this](QWidget *, const reports::PreparedReport &r) {
            previewed = r.report.title();
        });
    }
    // The mode is applied before the form becomes visible. QVERIFY leaves just this helper when it
    // fails; the calling test goes on.
    void open(int mode) {
        form.FormShow(mode);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // A null button and a hidden one both give false. isVisible also needs visible parents, so ask
    // while the form is open.
    bool shown(const char *name) {
        QPushButton *button = test::control<QPushButton>(&form, QLatin1String(name));
        return button && button->isVisible();
    }

    test::ScratchDatabase scratch;
    Session session;
    QWidget window;
    reeel_frm form;
    // Empty until a report reaches the preview, which is what the tests wait for.
    std::optional<QString> previewed;
};

} // namespace

class CashReportScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // qApp exists by now because QTEST_MAIN creates the application before the test class
        // runs.
        theme::apply(*qApp);
        QLocale::setDefault(QLocale::c());
    }

    // The cash reports screen offers the five reports and runs the one tapped.
    void cashReportsRunTheChoice_data() { test::addEngineRows(); }
    void cashReportsRunTheChoice() {
        QFETCH(Engine, engine);
        test::ScratchDatabase scratch(engine);
        reports::installTemplates(scratch.dir());
        QWidget window;
        window.setGeometry(0, 0, 1024, 768);
        window.show();
        kasarapor_frm form(scratch.db(), scratch.dir(), &window);
        std::optional<QString> previewed;
        form.setPreview([&](QWidget *, const reports::PreparedReport &r) {
            previewed = r.report.title();
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Kasa Raporları"));
        // The captions come from cashReports() itself, so a report added there without a button
        // fails here.
        for (const reports::ReportDefinition &report : cashReports())
            QVERIFY2(test::buttonWithText(&form, report.caption), qPrintable(report.caption));
        // Tapping a caption chooses the report, and btnListele runs it. The title compared below
        // proves that the tapped report ran and not another of the five.
        test::tap(test::buttonWithText(&form, QStringLiteral("Kasa Masraf Raporu")));
        test::tap(&form, QStringLiteral("btnListele"));
        QTRY_VERIFY(previewed.has_value());
        QCOMPARE(*previewed, QStringLiteral("Kasa Masraf Raporu"));
    }

    // A cashier (mode 12) lists; only an administrator (mode 11) sees "Ekran" and "Yazıcı".
    void modesShowTheirButtons() {
        // This method has no data rows, so the engine is fixed here.
        CashierScreen s(Engine::SQLite);
        s.open(12);
        QVERIFY(s.shown("btnListele"));
        QVERIFY(!s.shown("btnYazici"));
        QVERIFY(!s.shown("btnEkran"));
        test::tap(&s.form, QStringLiteral("btnListele"));
        QTRY_VERIFY(s.previewed.has_value());
        QCOMPARE(*s.previewed, QStringLiteral("Kasiyer Raporu"));

        // The same form is opened again, so mode 11 has to bring back the buttons that mode 12
        // hid.
        s.form.hide();
        s.open(11);
        QVERIFY(s.shown("btnYazici"));
        QVERIFY(s.shown("btnEkran"));
        // Without the reset the wait below would pass at once on the title left by btnListele.
        s.previewed.reset();
        test::tap(&s.form, QStringLiteral("btnEkran"));
        QTRY_VERIFY(s.previewed.has_value());
    }

    // The opening proposes the shift; "Yazıcı" prints once, then is gone until the next
    // opening.
    void printsOncePerOpening_data() { test::addEngineRows(); }
    void printsOncePerOpening() {
        QFETCH(Engine, engine);
        CashierScreen s(engine);
        s.open(11);
        // The shift runs past midnight, so the proposed end is a day later: opened on 1 March, it
        // reads 1 March 07:00:00 to 2 March 05:00:00.
        const QDate today = QDate::currentDate();
        QCOMPARE(test::control<QDateEdit>(&s.form, QStringLiteral("dtBaslangic"))->date(), today);
        QCOMPARE(test::control<QDateEdit>(&s.form, QStringLiteral("dtBitis"))->date(),
                 today.addDays(1));
        QCOMPARE(test::control<QTimeEdit>(&s.form, QStringLiteral("tmBaslangic"))->text(),
                 QStringLiteral("07:00:00"));
        QCOMPARE(test::control<QTimeEdit>(&s.form, QStringLiteral("tmBitis"))->text(),
                 QStringLiteral("05:00:00"));

        // The file is opened right after the tap with no wait, so printing must be finished when
        // the tap returns.
        test::tap(&s.form, QStringLiteral("btnYazici"));
        QFile printed(QDir(s.scratch.dir()).absoluteFilePath(QStringLiteral("yazici.prn")));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // The session's cashier is "Ayşe"; the printout carries the name without the Turkish
        // letter and ends the line with CR LF.
        QVERIFY(printed.readAll().contains("Aktif Kasiyer : Ayse\r\n"));
        QVERIFY(QFile::exists(QDir(s.scratch.dir()).absoluteFilePath(QStringLiteral("genel.txt"))));
        QVERIFY(!s.shown("btnYazici"));
        // btnEkran staying visible shows that the print removed one button and did not change the
        // mode.
        QVERIFY(s.shown("btnEkran"));

        s.form.hide();
        s.open(11);
        QVERIFY(s.shown("btnYazici"));
    }

    // Both screens inside the smallest and the largest terminal.
    void fits_data() { test::addEngineAndSizeRows(); }
    void fits() {
        QFETCH(Engine, engine);
        QFETCH(QSize, size);
        CashierScreen s(engine, size);
        s.open(11);
        // Lets pending layout and resize events run, so the geometry measured next is the final
        // one.
        QCoreApplication::processEvents();
        QStringList problems = test::layoutProblems(&s.form);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The picture is for looking at; the result of save is not checked and cannot fail the
        // test.
        s.form.grab().save(QStringLiteral("/tmp/reeel_%1x%2.png").arg(size.width()).arg(size.height()));

        kasarapor_frm reports(s.scratch.db(), s.scratch.dir(), &s.window);
        reports.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reports));
        QCoreApplication::processEvents();
        // This screen must fill the terminal exactly, not merely fit inside it.
        QCOMPARE(reports.size(), size);
        problems = test::layoutProblems(&reports);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        reports.grab().save(
            QStringLiteral("/tmp/kasarapor_%1x%2.png").arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(CashReportScreensTest)
#include "tst_cash_report_screens.moc"
