// The login screen offscreen: its keys, a cashier's login, the wrong-code alert, leaving.
#include "app/login_frm.h"
#include "common/code_hash.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kavrano;
using app::login_frm;
using db::Engine;

namespace {

// The demo restaurant and its login screen, shown and active, companions not started.
struct Fixture {
    // The demo data goes in before the form is built, so the form starts with a cashier present.
    // qFatal() ends the run, whereas a failed QVERIFY would merely return from the constructor and
    // let the test carry on with a half-built fixture.
    explicit Fixture(Engine engine) : scratch(engine) {
        if (!schema::fillDemo(scratch.db(), QStringLiteral("TERM")).ok())
            qFatal("demo not filled");
        frm = std::make_unique<login_frm>(scratch.db(), QStringLiteral("TERM"), scratch.dir(),
                                          login_frm::Companions::Skip);
        frm->show();
        frm->activateWindow();
    }
    // Stops the run on an unknown name, so callers can click the result without a null check.
    QPushButton *button(const QString &name) const {
        auto *b = frm->findChild<QPushButton *>(name);
        if (!b)
            qFatal("no button %s", qPrintable(name));
        return b;
    }
    void click(const QString &name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // One click per character, so "1111" presses btn_1 four times. Each character needs a key
    // named btn_ plus that character.
    void typeOnKeypad(const QString &code) const {
        for (QChar digit : code)
            click(QStringLiteral("btn_") + digit);
    }
    QLineEdit *entry() const { return frm->findChild<QLineEdit *>(QStringLiteral("sifre_ed")); }
    QWidget *alert() const { return frm->findChild<QWidget *>(QStringLiteral("alert")); }

    // Declared before frm so that it is destroyed after it: the form works on this database until
    // its own end.
    test::ScratchDatabase scratch;
    std::unique_ptr<login_frm> frm;
};

} // namespace

class LoginFrmTest : public QObject {
    Q_OBJECT
private slots:
    void keypad_data();
    void keypad();
    void cashierLogsIn_data();
    void cashierLogsIn();
    void wrongCodeAlert();
    void leaveWithoutAsking();
    void firstSetup_data() { test::addEngineRows(); }
    void firstSetup();
};

void LoginFrmTest::keypad_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key"); // objectName of the key
    QTest::addColumn<QString>("result");
    // Marks the length limit of 80: 79 characters plus one key gives the full string, and a
    // further key leaves it unchanged.
    const QString full(80, QLatin1Char('1'));
    QTest::newRow("80th key taken") << full.left(79) << "btn_1" << full;
    QTest::newRow("81st key ignored") << full << "btn_1" << full;
    QTest::newRow("empty counts as zero") << ""
                                          << "btn_0"
                                          << "0";
    QTest::newRow("0 on 0") << "0"
                            << "btn_0"
                            << "0";
    QTest::newRow(". on 0") << "0"
                            << "btn_."
                            << "0.";
    // A lone 0 gives way to a digit, so 0 then 7 reads 7 and not 07, while the point in the row
    // above is appended to it.
    QTest::newRow("digit replaces 0") << "0"
                                      << "btn_7"
                                      << "7";
    QTest::newRow("00 appended") << "5"
                                 << "btn_00"
                                 << "500";
    // A comma already counts as the decimal separator, so a point cannot add a second one.
    QTest::newRow(". after , ignored") << "12,"
                                       << "btn_."
                                       << "12,";
    // "0" is an entry of nothing, shown empty rather than as a masked digit.
    QTest::newRow("Sil") << "123"
                         << "btnSil"
                         << "";
    QTest::newRow("back-space") << "123"
                                << "btnGeriAl"
                                << "12";
    QTest::newRow("back-space to empty") << "7"
                                         << "btnGeriAl"
                                         << "";
    QTest::newRow("back-space on 0") << "0"
                                     << "btnGeriAl"
                                     << "";
}

void LoginFrmTest::keypad() {
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(QString, result);
    Fixture f(Engine::SQLite);
    // The starting text is set directly, so the one key under test is the only click and lengths
    // such as 80 need no typing.
    f.entry()->setText(entry);
    f.click(key);
    QCOMPARE(f.entry()->text(), result);
}

void LoginFrmTest::cashierLogsIn_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("enterKey"); // Enter in the entry instead of "Giriş"
    for (Engine engine : test::engines()) {
        // Kept in a variable because constData() points into it, and both rows below use that
        // pointer.
        const QByteArray name = db::engineName(engine).toLatin1();
        QTest::addRow("%s Giriş", name.constData()) << engine << false;
        QTest::addRow("%s Enter", name.constData()) << engine << true;
    }
}

void LoginFrmTest::cashierLogsIn() {
    QFETCH(Engine, engine);
    QFETCH(bool, enterKey);
    Fixture f(engine);
    QCOMPARE(f.frm->windowTitle(), "Please Enter Your Password");
    // The spy records only what is emitted after it is created, so it has to exist before the code
    // is entered.
    QSignalSpy loggedIn(f.frm.get(), &login_frm::loggedIn);
    f.typeOnKeypad(QStringLiteral("1111"));
    if (enterKey)
        QTest::keyClick(f.entry(), Qt::Key_Return);
    else
        f.click(QStringLiteral("btnGiris"));
    QCOMPARE(loggedIn.size(), 1);
    QCOMPARE(loggedIn.at(0), (QVariantList{"Kasiyer Ayşe", "SALON"}));
    // A successful login hides the form and empties the entry, so no code is left in it for the
    // next time it is shown.
    QVERIFY(!f.frm->isVisible());
    QVERIFY(f.entry()->text().isEmpty());
}

void LoginFrmTest::wrongCodeAlert() {
    Fixture f(Engine::SQLite);
    // hasFocus() further down can be true only in an active window, so the test waits for
    // activation first.
    QVERIFY(QTest::qWaitForWindowActive(f.frm.get()));
    QSignalSpy loggedIn(f.frm.get(), &login_frm::loggedIn);
    QCOMPARE(f.frm->alertTimeout(), 5000);

    f.typeOnKeypad(QStringLiteral("2222")); // a waiter's code
    f.click(QStringLiteral("btnGiris"));
    QVERIFY(loggedIn.isEmpty());
    QVERIFY(f.frm->isVisible());
    QVERIFY(f.alert()->isVisible());
    QCOMPARE(f.alert()->findChild<QLabel *>()->text(), "Kullanıcı Şifresi Hatalı / Wrong Password");
    // Under the code entry, centred on it.
    const QRect entry(f.entry()->mapToGlobal(QPoint(0, 0)), f.entry()->size());
    const QRect shown = f.alert()->frameGeometry();
    // Centres are whole pixels and may round differently, hence the tolerance of 2.
    QVERIFY(qAbs(shown.center().x() - entry.center().x()) <= 2);
    // bottom() is the last row inside the entry, so an alert directly beneath it gives a
    // difference of 1; anything up to 39 passes.
    QVERIFY(shown.top() >= entry.bottom() && shown.top() - entry.bottom() < 40);
    QVERIFY(f.entry()->text().isEmpty());
    QVERIFY(f.entry()->hasFocus()); // the alert does not take the focus away
    auto *timer = f.frm->findChild<QTimer *>(QStringLiteral("alertTimer"));
    QVERIFY(timer->isActive());
    // Out of 5000 ms, more than 4000 must be left, which shows that the timer was started by this
    // refusal with the default time-out.
    QVERIFY(timer->remainingTime() > 4000);

    // It goes away by itself (a short time-out here, the default is checked above).
    f.frm->setAlertTimeout(50);
    f.typeOnKeypad(QStringLiteral("1234"));
    f.click(QStringLiteral("btnGiris"));
    // Checked straight after the click, before events are processed again; the QTRY_VERIFY below
    // then runs the event loop in which the 50 ms can elapse.
    QVERIFY(f.alert()->isVisible());
    QTRY_VERIFY(!f.alert()->isVisible());

    // The right code closes an alert that is still up.
    f.frm->setAlertTimeout(60000);
    f.click(QStringLiteral("btnGiris")); // empty entry: refused
    QVERIFY(f.alert()->isVisible());
    f.typeOnKeypad(QStringLiteral("1111"));
    f.click(QStringLiteral("btnGiris"));
    // Still one signal in total: none of the three refusals before it emitted loggedIn.
    QCOMPARE(loggedIn.size(), 1);
    QVERIFY(!f.alert()->isVisible());
}

void LoginFrmTest::leaveWithoutAsking() {
    Fixture f(Engine::SQLite);
    QSignalSpy quit(f.frm.get(), &login_frm::quitRequested);
    f.click(QStringLiteral("btnIptal"));
    QCOMPARE(quit.size(), 1);
    // A question shown without blocking would turn up here as the active modal widget.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// A new database has no cashier: the maintenance code opens the user screen, once a cashier
// exists it is a wrong code like any other.
void LoginFrmTest::firstSetup() {
    QFETCH(Engine, engine);
    // Fixture is not used because it fills in the demo with its cashier, and this test needs a
    // database without one. As there, the database is declared before the form and outlives it.
    test::ScratchDatabase scratch(engine);
    login_frm frm(scratch.db(), QStringLiteral("TERM"), scratch.dir(),
                  login_frm::Companions::Skip);
    frm.setMaintenanceCode(QStringLiteral("4455667788"));
    frm.show();
    auto *hint = frm.findChild<QLabel *>(QStringLiteral("lblIlkKurulum"));
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), "İlk Kurulum: Kullanıcı tanımlamak için bakım kodunu giriniz");
    QSignalSpy setup(&frm, &login_frm::firstSetupRequested);
    QSignalSpy loggedIn(&frm, &login_frm::loggedIn);
    auto *entry = frm.findChild<QLineEdit *>(QStringLiteral("sifre_ed"));
    auto *giris = frm.findChild<QPushButton *>(QStringLiteral("btnGiris"));
    const auto type = [&](const QString &code) {
        for (QChar digit : code)
            QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("btn_") + digit),
                              Qt::LeftButton);
    };

    // Differs from the maintenance code only in its last digit, 7 for 8, and must be refused with
    // the usual alert.
    type(QStringLiteral("4455667787"));
    QTest::mouseClick(giris, Qt::LeftButton);
    QVERIFY(setup.isEmpty());
    QVERIFY(frm.findChild<QWidget *>(QStringLiteral("alert"))->isVisible());

    type(QStringLiteral("4455667788"));
    QTest::mouseClick(giris, Qt::LeftButton);
    // The code only asks for the user screen through the signal: nobody is logged in, the form
    // stays open and the entry is emptied for the next code.
    QCOMPARE(setup.size(), 1);
    QVERIFY(loggedIn.isEmpty());
    QVERIFY(frm.isVisible());
    QVERIFY(entry->text().isEmpty());

    // The row has the form a login looks for: a hashed code and the role Kasiyer. It is written
    // straight to the table, so the form is told through refreshFirstSetup() before the hint is
    // checked again.
    db::insertRow(scratch.db(), QStringLiteral("Q_userkontrol"),
                  {{"username", QStringLiteral("Kasiyer Ayşe")},
                   {"pwd", hashCode(QStringLiteral("1111"))},
                   {"bolum", QStringLiteral("Kasiyer")}});
    frm.refreshFirstSetup();
    QVERIFY(!hint->isVisible());
    type(QStringLiteral("4455667788"));
    QTest::mouseClick(giris, Qt::LeftButton);
    // The count stays at 1 from the earlier request, so the same code has now been turned down.
    QCOMPARE(setup.size(), 1);
    QVERIFY(loggedIn.isEmpty());
    // Typed without clearing the entry first: the refusal just before has to have emptied it, or
    // the digits would be added to the old code.
    type(QStringLiteral("1111"));
    QTest::mouseClick(giris, Qt::LeftButton);
    QCOMPARE(loggedIn.size(), 1);
}

// The form is made of widgets, which need the QApplication this macro creates.
QTEST_MAIN(LoginFrmTest)
#include "tst_login_screens.moc"
