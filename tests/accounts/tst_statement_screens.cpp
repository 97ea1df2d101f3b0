// "Cari işlem Detayları" and "Cari Adisyon Detayları" clicked offscreen: choosing an account
// loads its tabs, closing lets go of "Genel" only, the statements go to the preview, and both
// screens fit the smallest and the largest terminal.
#include "accounts/adisyondokum_frm.h"
#include "accounts/cariislemdetay_frm.h"
#include "accounts/carisec_frm.h"
#include "common/database.h"
#include "common/session.h"
#include "common/widgets/read_only_grid.h"
#include "common/widgets/theme.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

using namespace kavrano;
using namespace kavrano::accounts;
using kavrano::db::Engine;

namespace {

// Only C001 gets movements: 200.40 and 50 in March, 100 in April. The two KREDI amounts add up to
// 300.40, and the totals checked below depend on the IKRAM 50 being left out.
void fill(const QSqlDatabase &db) {
    for (const auto &[hesno, name] : {std::pair{"C001", "Ali Veli"}, std::pair{"C002", "Zeki Can"}})
        db::insertRow(db, QStringLiteral("Q_Customer"),
                      {{"HESNO", hesno}, {"HESADI", name}, {"Grup", "MUSTERI"}});
    const auto move = [&](const char *day, const char *type, const char *borc) {
        db::insertRow(db, QStringLiteral("Q_Customer_details"),
                      {{"HESNO", "C001"}, {"HESADI", "Ali Veli"},
                       {"Tarih", QStringLiteral("%1 00:00:00").arg(QLatin1String(day))},
                       {"Saat", "12:00:00"}, {"Q_odemetipi", type}, {"Borc", borc},
                       {"Alacak", "0"}});
    };
    move("2024-03-05", "KREDI", "200.40");
    move("2024-03-06", "IKRAM", "50");
    move("2024-04-01", "KREDI", "100");
}

struct Screen {
    // The templates go into the scratch directory and the session's program directory points
    // there, so the reports read the test's own copies. The forms are locals made after the Screen
    // and are destroyed before their parent window, which would otherwise try to delete them
    // itself.
    explicit Screen(Engine engine) : scratch(engine), session(scratch.db(), "KASA-PC") {
        fill(scratch.db());
        reports::installTemplates(scratch.dir());
        session.setProgramDir(scratch.dir());
        window.setGeometry(0, 0, 1024, 768);
        window.show();
    }
    test::ScratchDatabase scratch;
    Session session;
    QWidget window;
};

int rows(ReadOnlyGrid *grid) {
    return grid->shown()->rowCount();
}

} // namespace

class StatementScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The C locale makes amounts appear with a point, as in "300.40".
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale::c());
    }

    // "Cari &Seç" takes the account the list stands on, even when it is closed with
    // "&Kapat"; closing the screen empties "Genel" only.
    void chooseLoadsAndCloseEmptiesGenel_data() { test::addEngineRows(); }
    void chooseLoadsAndCloseEmptiesGenel() {
        QFETCH(Engine, engine);
        Screen s(engine);
        test::StuckDialogGuard guard;
        cariislemdetay_frm form(s.session, &s.window);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Armed before the tap, because the chooser has to be answered while that tap is being
        // handled. The cast relies on the object name alone to know the form.
        test::whenShown(QStringLiteral("carisec_frm"), [](QWidget *chooser) {
            auto *cards = static_cast<carisec_frm *>(chooser)->accountCards();
            cards->setCurrentRow(0); // Ali Veli
            test::tap(chooser, QStringLiteral("btnKapat"));
        });
        test::tap(&form, QStringLiteral("btnCariSec"));
        QTRY_COMPARE(form.loadedAccount(), QStringLiteral("C001"));
        // "Genel" lists all three movements, while "Ay" has one row for each month, March and
        // April.
        QCOMPARE(rows(form.grid(QStringLiteral("Genel"))), 3);
        ReadOnlyGrid *months = form.grid(QStringLiteral("Ay"));
        QCOMPARE(rows(months), 2);
        QCOMPARE(months->shown()->index(0, 0).data().toString(), QStringLiteral("Mart"));
        // The footer shows the sum of 300.40 without its decimals, and the year's row below shows
        // it in full.
        QCOMPARE(months->footer()->index(0, 3).data().toString(), QStringLiteral("t=300"));
        ReadOnlyGrid *years = form.grid(QStringLiteral("Toplam"));
        QCOMPARE(rows(years), 1);
        QCOMPARE(years->shown()->index(0, 3).data().toString(), QStringLiteral("300.40"));
        QCOMPARE(rows(form.grid(QStringLiteral("Açık Faturalar(Alış)"))), 2);

        // The month and year grids must keep their rows while "Genel" drops to 0 and the loaded
        // account is forgotten.
        test::tap(&form, QStringLiteral("btnKapat"));
        QVERIFY(!form.isVisible());
        QCOMPARE(rows(form.grid(QStringLiteral("Genel"))), 0);
        QCOMPARE(rows(months), 2);
        QCOMPARE(rows(years), 1);
        QVERIFY(form.loadedAccount().isEmpty());
    }

    // "Hesap Dökümleri" opens the statements; "Extre" and "Adisyon" go to the preview, an end
    // of 00:00:00 is shown as 23:59:00, and an account no one has is refused.
    void statementsPreview() {
        Screen s(Engine::SQLite);
        test::StuckDialogGuard guard;
        cariislemdetay_frm form(s.session, &s.window);
        QStringList previewed;
        // The callback takes the place of the preview and keeps only the titles, so no preview
        // window waits to be closed.
        form.statements()->setPreview([&](QWidget *, const reports::PreparedReport &r) {
            previewed << r.report.title();
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The lambda holds references to locals of this test and runs during the tap on
        // btnHesapDokumleri; the last tap in it closes the statements so that the outer tap can
        // return.
        test::whenShown(QStringLiteral("adisyondokum_frm"), [&](QWidget *statements) {
            auto *end = test::control<QTimeEdit>(statements, QStringLiteral("tmBitis"));
            QCOMPARE(end->text(), QStringLiteral("23:59:00"));
            QCOMPARE(test::control<QComboBox>(statements, QStringLiteral("cmbCari"))->currentText(),
                     QStringLiteral("Ali Veli"));
            // Midnight as an end would leave the last day out, so the button must turn it into
            // 23:59:00 before the report is made.
            end->setTime(QTime(0, 0));
            test::tap(statements, QStringLiteral("btnExtre"));
            QCOMPARE(end->text(), QStringLiteral("23:59:00"));
            test::tap(statements, QStringLiteral("btnAdisyon"));
            auto *account = test::control<QComboBox>(statements, QStringLiteral("cmbCari"));
            // The list offers existing accounts only, so it is made editable to let the test enter
            // a name that no account has.
            account->setEditable(true);
            account->setEditText(QStringLiteral("Kimse"));
            QString said;
            test::answerNextDialog(QStringLiteral("Tamam"), &said);
            test::tap(statements, QStringLiteral("btnExtre"));
            QCOMPARE(said, QStringLiteral("Cari Hesap Bulunamadı"));
            test::tap(statements, QStringLiteral("btnKapat"));
        });
        test::tap(&form, QStringLiteral("btnHesapDokumleri"));
        // "Extre" was tapped twice but gives one title: the refused account must not reach the
        // preview.
        QCOMPARE(previewed, (QStringList{QStringLiteral("Cari Hesap Ekstresi"),
                                         QStringLiteral("Cari Adisyon Detayları")}));
    }

    void fits_data() { test::addEngineAndSizeRows(); }
    void fits() {
        QFETCH(Engine, engine);
        QFETCH(QSize, size);
        Screen s(engine);
        // The window gets its size before the forms are built, so they open at the size under
        // test.
        s.window.setGeometry(QRect(QPoint(0, 0), size));
        cariislemdetay_frm form(s.session, &s.window);
        // An account is loaded first so that the layout is checked with rows in the grids.
        form.loadAccount(QStringLiteral("C001"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The short wait lets pending layout and paint events finish before positions are
        // measured.
        QTest::qWait(50);
        QCOMPARE(test::layoutProblems(&form), QStringList());
        // The name holds the size but not the engine, so a later engine's run replaces the picture
        // of the same size.
        form.grab().save(QStringLiteral("/tmp/cariislemdetay_%1x%2.png").arg(size.width()).arg(size.height()));
        adisyondokum_frm statements(s.session, &s.window);
        statements.show();
        QVERIFY(QTest::qWaitForWindowExposed(&statements));
        QTest::qWait(50);
        QCOMPARE(test::layoutProblems(&statements), QStringList());
        statements.grab().save(QStringLiteral("/tmp/adisyondokum_%1x%2.png").arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(StatementScreensTest)
#include "tst_statement_screens.moc"
