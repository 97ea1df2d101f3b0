// "iade" and "Ürün Ikram" on the screen: the real prompt, note entry and task dialogs tapped
// through as an operator does, and what the handlers leave behind.
#include "common/widgets/theme.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/voids/returns_fixture.h"
#include "voids/return_actions.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace kavrano;
using namespace kavrano::test;
using namespace kavrano::voids;
using db::Engine;

namespace {

QString titleOf(QWidget *prompt) {
    return prompt->findChild<QLabel *>(QStringLiteral("lblBaslik"))->text();
}

} // namespace

class ReturnScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { theme::apply(*qApp); }
    void returnWithPassword_data() { addEngineRows(); }
    void returnWithPassword();
    void keepEmptiedTable_data() { addEngineRows(); }
    void keepEmptiedTable();
    void unsentLineWarns_data() { addEngineRows(); }
    void unsentLineWarns();
    void complimentary_data() { addEngineRows(); }
    void complimentary();
};

// The hall asks for the return right, the terminal for a note and the waste: code, then
// quantity in one prompt, the note on the pop-up keyboard, "Evet" to the waste and to the
// cancel of the table the return emptied.
void ReturnScreensTest::returnWithPassword() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "2");
    f.hallFlag("ask_back", true);
    f.terminalFlag("iadenot", true);
    f.terminalFlag("zayi", true);
    const std::unique_ptr<Session> session = f.session();
    QWidget screen;
    screen.resize(1024, 768);
    screen.show();
    const StuckDialogGuard guard;

    QString titles;
    QString wasteContent;
    QString cancelContent;
    whenShown(QStringLiteral("sifresor_frm"), [&](QWidget *prompt) {
        titles = titleOf(prompt);
        typeOnKeypad(prompt, QStringLiteral("9999"));
        tap(prompt, QStringLiteral("btnOnayla"));
        titles += QLatin1Char('/') + titleOf(prompt);
        typeOnKeypad(prompt, QStringLiteral("2"));
        tap(prompt, QStringLiteral("btnOnayla"));
        whenShown(QStringLiteral("iadenot"), [&](QWidget *note) {
            typeOnKeyboard(note, QStringLiteral("Edit1"), QStringLiteral("Soğuk geldi"));
            tap(note, QStringLiteral("btnOK"));
            whenShown(QStringLiteral("TaskDialog"), [&](QWidget *waste) {
                wasteContent = waste->findChild<QLabel *>(QStringLiteral("content"))->text();
                tap(waste, QStringLiteral("button0")); // "Evet"
                answerNextDialog(QStringLiteral("Evet"), &cancelContent);
            });
        });
    });
    const LineActionDone done = btnIadeClick(*session, line, &screen);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(titles, QStringLiteral("Master Password /İade Miktarı"));
    QVERIFY(done.changed);
    QVERIFY(done.send);
    QCOMPARE(wasteContent, QStringLiteral("Izgara Köfte"));
    QCOMPARE(cancelContent, Table);
    QCOMPARE(f.read(QStringLiteral("SELECT garson, URUN_ADI, ADET, deta FROM Q_bugs WHERE sebep "
                                   "= 'Iade'")),
             QStringList{QStringLiteral("Yönetici|Izgara Köfte|2|Önceki Tutar: 640  Soğuk geldi")});
    QCOMPARE(f.read(QStringLiteral("SELECT StokKodu, Adet FROM Q_Items_zayi")),
             QStringList{QStringLiteral("2001|2")});
    // Cancelled: the table is free, its ticket still queued.
    QCOMPARE(f.header(), QStringLiteral("0|0|0|0||0"));
    QCOMPARE(f.queue().size(), 1);
}

// A line of one without the hall's password goes back without a prompt; "Hayır" keeps the
// emptied table and skips the send.
void ReturnScreensTest::keepEmptiedTable() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(CayDemoCode, "1");
    const std::unique_ptr<Session> session = f.session();
    QWidget screen;
    screen.show();
    const StuckDialogGuard guard;
    answerNextDialog(QStringLiteral("Hayır"));
    const LineActionDone done = btnIadeClick(*session, line, &screen);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(done.changed);
    QVERIFY(!done.send);
    QCOMPARE(f.lines(), QStringList{});
    QCOMPARE(f.header(), QStringLiteral("0|0|0|0|Garson Elif|0"));
}

void ReturnScreensTest::unsentLineWarns() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 line = f.add(KofteCode, "1", false);
    const std::unique_ptr<Session> session = f.session();
    QWidget screen;
    screen.show();
    const StuckDialogGuard guard;
    QString content;
    answerNextDialog(QStringLiteral("Tamam"), &content);
    const LineActionDone done = btnIadeClick(*session, line, &screen);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(content, QStringLiteral("Gönderilmemiş iade olamaz"));
    QVERIFY(!done.changed);
    QVERIFY(!done.send);
}

// Mode 1111 passes a cashier, who is named; a second press on the line changes nothing and
// says nothing.
void ReturnScreensTest::complimentary() {
    QFETCH(Engine, engine);
    ReturnsFixture f(engine);
    const qint64 cay = f.add(CayCode, "1");
    f.add(TostCode, "1");
    const std::unique_ptr<Session> session = f.session();
    QWidget screen;
    screen.show();
    const StuckDialogGuard guard;
    answerNextPrompt(QStringLiteral("1111"));
    LineActionDone done = btnurunikramClick(*session, cay, &screen);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(done.changed);
    QVERIFY(!done.send);
    QCOMPARE(f.lines().value(0), QStringLiteral("IKRAM Cay|1|0|0|2"));
    QCOMPARE(f.read(QStringLiteral("SELECT garson FROM Q_bugs WHERE sebep = 'Ikram işlendi'")),
             QStringList{Cashier});
    QCOMPARE(session->authoriser(), QString());

    answerNextPrompt(QStringLiteral("1111"));
    done = btnurunikramClick(*session, cay, &screen);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!done.changed);
    QCOMPARE(f.header(), QStringLiteral("40|40|0|0|Garson Elif|0"));
}

QTEST_MAIN(ReturnScreensTest)
#include "tst_return_screens.moc"
