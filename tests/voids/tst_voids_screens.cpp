// The prompt and the log viewer on screen, driven through their own controls.
#include "tests/fixtures/scratch_database.h"
#include "tests/voids/voids_fixture.h"
#include "voids/audit_log.h"
#include "voids/bugs_frm.h"
#include "voids/sifresor_frm.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kavrano;
using db::Engine;

// Drives the code prompt and the log viewer as a user would, clicking buttons and sending keys,
// then reads widgets, models and the returned outcome. Each test slot is paired with a _data slot
// that adds engine rows, so the same steps run once per row against a new scratch database. Users,
// halls or log entries must be written before a form is started, because the forms work from that
// database and the session.
class VoidsScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The expected footer texts, such as 3,75, need the Turkish
    // decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void waiterThenCovers_data() { test::addEngineRows(); }
    void waiterThenCovers();
    void lockLeavesOnlyWithCashier_data() { test::addEngineRows(); }
    void lockLeavesOnlyWithCashier();
    void askWithTypedCode_data() { test::addEngineRows(); }
    void askWithTypedCode();
    void logViewer_data() { test::addEngineRows(); }
    void logViewer();
};

// QVERIFY2 returns from this helper alone: a missing button is recorded as a failure under its
// name, and the calling test carries on.
static void click(QWidget *form, const char *name) {
    auto *button = form->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Presses the on-screen keys, so "2222" clicks btn_2 four times; the keyboard path is tested
// separately with QTest key events.
static void type(QWidget *form, const QString &digits) {
    for (QChar digit : digits)
        click(form, qPrintable(QStringLiteral("btn_") + digit));
}

// The text comes back untrimmed, so expected titles must include their trailing spaces.
static QString titleOf(QWidget *form) {
    return form->findChild<QLabel *>(QStringLiteral("lblBaslik"))->text();
}

void VoidsScreensTest::waiterThenCovers() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    test::addHalls(scratch.db());
    test::addUsers(scratch.db(), test::staff());
    Session session(scratch.db(), QStringLiteral("TERM"));
    // BAHÇE is the fixture hall with kuversor set, which leads to the cover question after the
    // waiter's code; SALON has it off.
    session.setHall(QStringLiteral("BAHÇE"));
    session.setTable(QStringLiteral("5"));

    sifresor_frm form(session);
    form.start(100);
    form.show();
    auto *entry = form.findChild<QLineEdit *>(QStringLiteral("edSifre"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kod"));
    // The table the code is asked for, large above the title.
    auto *table = form.findChild<QLabel *>(QStringLiteral("masaBaslik"));
    QVERIFY(table->isVisible());
    QCOMPARE(table->text(), QStringLiteral("BAHÇE · Masa 5"));
    QCOMPARE(titleOf(&form), QStringLiteral("Garson Kodu "));
    QCOMPARE(entry->echoMode(), QLineEdit::Password);

    type(&form, QStringLiteral("2222"));
    QCOMPARE(entry->text(), QStringLiteral("2222"));
    click(&form, "btnOnayla");
    // The first confirm does not close the dialog. The same entry is reused for the cover count,
    // now readable and reset to 0.
    QVERIFY(form.isVisible());
    QCOMPARE(titleOf(&form), QStringLiteral("Kuver  "));
    QCOMPARE(entry->echoMode(), QLineEdit::Normal);
    QCOMPARE(entry->text(), QStringLiteral("0"));

    // The typed 3 has to replace the initial 0, since the outcome is compared with "3" and not
    // "03".
    type(&form, QStringLiteral("3"));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // One outcome carries both steps: the waiter found by code 2222 and the number entered
    // afterwards.
    QCOMPARE(form.outcome().userName(), QStringLiteral("Garson Mehmet"));
    QCOMPARE(form.outcome().number->exactText(), QStringLiteral("3"));
}

void VoidsScreensTest::lockLeavesOnlyWithCashier() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    test::addUsers(scratch.db(), test::staff());
    Session session(scratch.db(), QStringLiteral("TERM"));
    // With a table set, the hidden table label checked below cannot be put down to an empty table
    // number.
    session.setTable(QStringLiteral("5"));

    sifresor_frm form(session);
    form.start(5000);
    form.show();
    QCOMPARE(titleOf(&form), QStringLiteral("Cashier "));
    // The lock is about the terminal, not the table.
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("masaBaslik"))->isVisible());
    // Neither the close button nor Escape may dismiss the lock; a cashier's code is what ends it
    // here.
    click(&form, "btnKapat");
    QVERIFY(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    type(&form, QStringLiteral("2222"));
    click(&form, "btnOnayla");
    QVERIFY(form.isVisible());
    // A waiter's code is refused without a word: the entry shakes.
    QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("edSifre"))
                ->findChild<QPropertyAnimation *>(QStringLiteral("shake")));
    // Nothing clears the entry in between, so the refused digits must already be gone; otherwise
    // it would hold 22221111.
    type(&form, QStringLiteral("1111"));
    click(&form, "btnOnayla");
    QVERIFY(!form.isVisible());
    QCOMPARE(form.outcome().userName(), QStringLiteral("Kasiyer Ayşe"));
}

// ask() blocks in its own modal loop until the prompt closes. The zero timer must therefore be
// queued before the call, and its lambda then finds the dialog as the active modal widget.
void VoidsScreensTest::askWithTypedCode() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    test::addUsers(scratch.db(), test::staff());
    Session session(scratch.db(), QStringLiteral("TERM"));

    // Mode 3456 with the site's code: typed on a keyboard, Enter confirms.
    QTimer::singleShot(0, this, [] {
        QWidget *form = QApplication::activeModalWidget();
        QVERIFY(form && form->objectName() == QLatin1String("sifresor_frm"));
        auto *entry = form->findChild<QLineEdit *>(QStringLiteral("edSifre"));
        QTest::keyClicks(entry, QStringLiteral("24680"));
        QCOMPARE(entry->text(), QStringLiteral("24680"));
        QTest::keyClick(entry, Qt::Key_Enter);
    });
    // No staff member has the code 24680, so the pass comes from the last argument and not from
    // the user table.
    PromptOutcome out = sifresor_frm::ask(session, 3456, nullptr, QStringLiteral("24680"));
    QVERIFY(out.closes && out.passed);

    QTimer::singleShot(0, this, [] {
        QWidget *form = QApplication::activeModalWidget();
        QVERIFY(form);
        // 9999 is the Admin's valid code, but closing without confirming must neither pass nor
        // report a user.
        type(form, QStringLiteral("9999"));
        click(form, "btnKapat");
    });
    out = sifresor_frm::ask(session, 1903, nullptr);
    QVERIFY(out.closes && !out.passed);
    QCOMPARE(out.userName(), QString());
}

void VoidsScreensTest::logViewer() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    Session session(scratch.db(), QStringLiteral("TERM"));
    session.setCashier(QStringLiteral("Kasiyer Ayşe"));
    session.setHall(QStringLiteral("SALON"));
    session.setTable(QStringLiteral("5"));
    const QDateTime today = QDateTime::currentDateTime();
    const QDateTime yesterday = today.addDays(-1);
    // Takes the time as a parameter so that an entry can be dated yesterday. The quantity must
    // parse as a Decimal, because the result is dereferenced unchecked.
    const auto write = [&](const char *reason, const char *product, const char *quantity,
                           const QDateTime &when) {
        AuditSlots entry;
        entry.reason = QString::fromUtf8(reason);
        entry.product = QString::fromUtf8(product);
        entry.quantity = *Decimal::fromString(QString::fromLatin1(quantity));
        gunluk(session, entry, when);
    };
    write("Fiyat Değişim", "Kola", "5", yesterday);
    write("U.Trans", "Şiş Köfte", "2", today);
    // The empty product keeps this row out of the product count, while its 1.5 still enters the
    // quantity sum.
    write("H.Trans", "", "1.5", today);
    write("Ikram işlendi", "Ayran", "0.25", today);

    bugs_frm form(scratch.db());
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Bug's"));
    // Both model pointers are fetched once and read after every later change, so the form must
    // update these models and not swap them.
    QAbstractItemModel *rows = form.shownRows();
    QAbstractItemModel *footer = form.footerRow();
    QStringList captions;
    for (int c = 0; c < rows->columnCount(); ++c)
        captions << rows->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions.join(QLatin1Char('|')),
             QStringLiteral("GUN|Saat|Host-name|Garson|Kullanıcı|Salon|Masa|Not|Ürün Adı|"
                            "F/Değiş/Adet|DT|Toplam|indirim|Adisyon|Ürün Trans.|Hesap Trans."));
    // Zero-based positions in the caption list above: Ürün Adı is 8, F/Değiş/Adet 9, Ürün Trans.
    // 14 and Hesap Trans. 15.
    const int adet = 9, urun = 8, itemTrans = 14, billTrans = 15;
    // Footer: sum of quantities; counts of products, item transfers, table transfers.
    const auto footerText = [footer](int c1, int c2, int c3, int c4) {
        return QStringList{
            footer->index(0, c1).data().toString(), footer->index(0, c2).data().toString(),
            footer->index(0, c3).data().toString(), footer->index(0, c4).data().toString()};
    };

    QCOMPARE(rows->rowCount(), 3);
    // Today's rows give 2 + 1.5 + 0.25 = 3.75, with two named products.
    QCOMPARE(footerText(adet, urun, itemTrans, billTrans), (QStringList{"3,75", "2", "1", "1"}));

    // Showing all days adds yesterday's Kola: 3.75 + 5 = 8.75 and a third product. The older row
    // comes first.
    click(&form, "btnTumu");
    QCOMPARE(rows->rowCount(), 4);
    QCOMPARE(rows->index(0, urun).data().toString(), QStringLiteral("Kola"));
    QCOMPARE(rows->index(0, 0).data().toString(), yesterday.date().toString("dd.MM.yyyy"));
    QCOMPARE(footerText(adet, urun, itemTrans, billTrans), (QStringList{"8,75", "3", "1", "1"}));

    auto *filter = form.findChild<QLineEdit *>(QStringLiteral("edFiltre"));
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filtrele"));
    // Ş and İ are not ASCII, so each letter is sent as text with an unknown key. Upper-case ŞİŞ
    // must still find "Şiş Köfte".
    for (QChar letter : QStringLiteral("ŞİŞ"))
        QTest::sendKeyEvent(QTest::Click, filter, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->index(0, itemTrans).data().toString(), QStringLiteral("SALON  5"));
    QCOMPARE(footerText(adet, urun, itemTrans, billTrans), (QStringList{"2,00", "1", "1", "0"}));
    // Kola does not match ŞİŞ, so a filter left in place would hide the row expected next.
    filter->clear();

    // Picking a date ends the all-days view and leaves that day's single row.
    form.findChild<QDateEdit *>(QStringLiteral("dtGun"))->setDate(yesterday.date());
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->index(0, adet).data().toString(), QStringLiteral("5"));

    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(VoidsScreensTest)
#include "tst_voids_screens.moc"
