// The account screens offscreen on the demo restaurant, driven through their own controls.
#include "accounts/account_chart.h"
#include "accounts/carisec_frm.h"
#include "accounts/caritanim_frm.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/screen_keyboard.h"
#include "accounts/yenimusteri_frm.h"
#include "schema/demo_restaurant.h"
#include "tests/accounts/table_figures.h"
#include "tests/fixtures/scratch_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kavrano;
using namespace kavrano::accounts;
using db::Engine;

namespace {

// Answers the next task dialog with the button `caption` and keeps its text.
void answerNextDialog(const QString &caption, QString *content = nullptr, int tries = 50) {
    // The callers read the dialog's text right after the click that opens it, so the answer must
    // come from a timer armed before that click. Each round looks after 10 ms; with the default of
    // 50 tries that makes 51 looks, about half a second. After the last one it gives up in silence
    // and leaves the string behind content untouched. The lambda copies the pointer, not the
    // string, so the string must outlive the timers.
    QTimer::singleShot(10, [=] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TaskDialog") && w->isVisible()) {
                // The text is taken before the button is clicked, because the click may close the
                // dialog and take its label away.
                if (content)
                    *content = w->findChild<QLabel *>(QStringLiteral("content"))->text();
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == caption) {
                        // Returning after the click ends the chain: no new timer is armed, so one
                        // call answers one dialog.
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            }
        if (tries > 0)
            answerNextDialog(caption, content, tries - 1);
    });
}

// A missing button fails the test, but QVERIFY2 returns from this helper only, so the calling test
// runs on to its next line.
void click(QWidget *form, const QString &name) {
    auto *button = form->findChild<QPushButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types into a widget as a keyboard would, Turkish letters included.
void typeText(QWidget *widget, const QString &text) {
    // Each character travels as the text of a key event with no real key code, so letters such as
    // ı, ş and ö need no matching Qt key. The event goes straight to the given widget, whatever
    // has the focus.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types on the pop-up keyboard, key by key.
void typeOnKeyboard(ScreenKeyboard *keyboard, const QString &keys) {
    // The caller has to bring the keyboard up first, by clicking the field that is to receive the
    // text.
    QVERIFY(keyboard->isVisible());
    for (QChar c : keys) {
        // Keys are found by caption: a space stands for the key "Boşluk", and any other character
        // must be the caption of a key itself. That is why the callers pass capitals and digits.
        QPushButton *key = c == QLatin1Char(' ') ? keyboard->key(QStringLiteral("Boşluk"))
                                                 : keyboard->key(QString(c));
        QVERIFY2(key, qPrintable(QString(c)));
        QTest::mouseClick(key, Qt::LeftButton);
    }
    // "Tamam" has to close the keyboard, so the next click of the test meets the form alone.
    QTest::mouseClick(keyboard->key(QStringLiteral("Tamam")), Qt::LeftButton);
    QVERIFY(!keyboard->isVisible());
}

// The row of the current card serves as an index into shownAccounts(), which holds only while both
// lists keep the same order. With no current card the row is -1 and the result is an empty string.
QString currentCard(const carisec_frm &form) {
    const int row = form.accountCards()->currentRow();
    return row < 0 ? QString() : form.shownAccounts().at(row).hesadi;
}

// The order of the members matters: scratch comes before session, so the database exists when the
// session takes its connection and goes away only after the session. A failed fillDemo returns
// from the constructor alone; the hall then stays unset and the test continues with its failure
// recorded.
struct Demo {
    explicit Demo(Engine engine) : scratch(engine), session(scratch.db(), QStringLiteral("TERM")) {
        QVERIFY(schema::fillDemo(scratch.db(), QStringLiteral("TERM")).ok());
        session.setHall(QStringLiteral("SALON"));
    }
    QSqlDatabase db() const { return scratch.db(); }
    test::ScratchDatabase scratch;
    Session session;
};

// Clicks a cell of a grid, which makes its row current.
void clickCell(QTableView *view, int row, int column) {
    // The cell is scrolled into view first, because visualRect() gives a place in the viewport and
    // a click outside the visible part would miss the cell. The click goes to the viewport, which
    // receives the mouse events of an item view.
    const QModelIndex at = view->model()->index(row, column);
    view->scrollTo(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
}

// Clicks a cell, opens its editor (F2) and types into it, then Enter.
void editCell(QTableView *view, int row, int column, const QString &text) {
    // F2 works on the current cell, so the click has to come first. The open editor is a child of
    // the viewport and is looked up there.
    clickCell(view, row, column);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor closes on Enter through a queued call
}

// Compares the displayed text and returns the first match, or -1 if no row has it. Rows are looked
// up by name again after steps that may move them.
int rowNamed(QTableView *view, int column, const QString &name) {
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, column).data().toString() == name)
            return r;
    return -1;
}

} // namespace

// Qt Test runs each test once for every engine row that its _data slot adds. Each run builds its
// own Demo, so a card added or a balance changed in one test is not seen by the next.
class AccountsScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Set before any form is built, because the expected texts write numbers the Turkish way, such
    // as 5.000,00 and 100,50.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void chooseAnAccount_data() { test::addEngineRows(); }
    void chooseAnAccount();
    void barWristbandRoomAndRemoval_data() { test::addEngineRows(); }
    void barWristbandRoomAndRemoval();
    void newCustomer_data() { test::addEngineRows(); }
    void newCustomer();
    void accountCards_data() { test::addEngineRows(); }
    void accountCards();
};

void AccountsScreensTest::chooseAnAccount() {
    QFETCH(Engine, engine);
    Demo demo(engine);
    carisec_frm form(demo.session);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Müşteri Seçimi"));
    QCOMPARE(form.shownAccounts().size(), 4);

    // The search narrows four cards to one: "AHMET Y" in capitals has to find "Ahmet Yılmaz", so
    // case must not count here.
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("edUnvan"));
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(form.keyboard()->target(), name);
    typeOnKeyboard(form.keyboard(), QStringLiteral("AHMET Y"));
    QCOMPARE(name->text(), QStringLiteral("AHMET Y"));
    QCOMPARE(form.accountCards()->count(), 1);
    QCOMPARE(form.accountCards()->item(0)->text(),
             QStringLiteral("Ahmet Yılmaz\nGrup: MUSTERI\nA.İnd.: 10,00\nÜst Limit: 5.000,00\n"
                            "Bakiye: 0,00"));

    // No card is clicked before this, so the button has to take the one card that the search left.
    // The form hides and the caller reads the answer from choice().
    click(&form, QStringLiteral("btnSec"));
    QVERIFY(!form.isVisible());
    QCOMPARE(int(form.choice().kind), int(CustomerChoice::Kind::Account));
    QCOMPARE(form.choice().name, QStringLiteral("Ahmet Yılmaz"));

    // Shown again: the search is cleared and the opening list is back.
    form.show();
    // The kind must also fall back from Account to Closed, or the answer of the earlier showing
    // would be taken for the answer of this one.
    QCOMPARE(name->text(), QString());
    QCOMPARE(form.shownAccounts().size(), 4);
    QCOMPARE(int(form.choice().kind), int(CustomerChoice::Kind::Closed));
}

void AccountsScreensTest::barWristbandRoomAndRemoval() {
    QFETCH(Engine, engine);
    Demo demo(engine);
    const QSqlDatabase db = demo.db();
    // C0003 is Deniz Tekstil A.Ş.; this row is what gets that account refused when it is chosen
    // further down.
    db::insertRow(db, QStringLiteral("A_Pool"), {{"C_ID", "C0003"}});
    db::insertRow(
        db, QStringLiteral("Q_Tekvo_Rack"),
        {{"odano", "204"}, {"musteriadi", "J. Smith"}, {"pansiyon", "HB"}, {"uyruk", "GB"}});
    // The six figures all differ, so a value that is changed or lands in the wrong column shows up
    // in the comparison that ends the test. There they appear as name, indpercent, indtotal,
    // subtotal, servtotal, servpercent and total.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET HESADI = :c, indpercent = 10, indtotal = 6, "
                            "subtotal = 57, servtotal = 3, servpercent = 5, total = 60 "
                            "WHERE hall_name = 'SALON' AND Masa = '5'"),
             {{"c", "Deniz Tekstil A.Ş."}});
    demo.session.setTable(QStringLiteral("5"));

    carisec_frm form(demo.session);
    form.show();
    click(&form, QStringLiteral("harf_g"));
    QCOMPARE(currentCard(form), QStringLiteral("Garson Mehmet"));
    click(&form, QStringLiteral("harf_b")); // no b: the next letter with accounts
    // This card stays current, so the choose button below acts on it and meets the wristband
    // refusal.
    QCOMPARE(currentCard(form), QStringLiteral("Deniz Tekstil A.Ş."));

    QString message;
    answerNextDialog(QStringLiteral("Tamam"), &message);
    click(&form, QStringLiteral("btnSec"));
    QCOMPARE(message, QStringLiteral("Bileklik Sistemine Kayıtlı Müşteriyi Burdan Seçemezsiniz"));
    // A refusal leaves the form open, and the room part of the test goes on in the same showing.
    QVERIFY(form.isVisible());

    form.findChild<QTabWidget *>(QStringLiteral("sayfalar"))->setCurrentIndex(1);
    QListWidget *rooms = form.roomCards();
    QCOMPARE(rooms->count(), 4); // the demo's three guests and this one
    // The card is found by the room number inserted above, since its place among the four is not
    // fixed by the test.
    QListWidgetItem *smith = nullptr;
    for (int i = 0; i < rooms->count(); ++i)
        if (rooms->item(i)->text().contains(QStringLiteral("204")))
            smith = rooms->item(i);
    QVERIFY(smith);
    QTest::qWait(QApplication::doubleClickInterval() + 100); // a new tap, not a third click
    // Scrolling comes before the rectangle is read, because visualItemRect() answers in viewport
    // coordinates that change with the scroll position.
    rooms->scrollToItem(smith);
    const QPoint room = rooms->visualItemRect(smith).center();
    QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, room);
    QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, room);
    QVERIFY(!form.isVisible());
    QCOMPARE(int(form.choice().kind), int(CustomerChoice::Kind::Room));
    // For a room the name in the choice is the room number, not the guest's name.
    QCOMPARE(form.choice().name, QStringLiteral("204"));

    // "Cari Iptal" only answers: the table's own action takes the account off.
    form.show();
    click(&form, QStringLiteral("btnCariIptal"));
    QVERIFY(!form.isVisible());
    QCOMPARE(int(form.choice().kind), int(CustomerChoice::Kind::Removed));
    QCOMPARE(test::tableFigures(db, QStringLiteral("SALON"), QStringLiteral("5")),
             QStringLiteral("Deniz Tekstil A.Ş.|10|6|57|3|5|60"));
}

void AccountsScreensTest::newCustomer() {
    QFETCH(Engine, engine);
    Demo demo(engine);
    yenimusteri_frm form(demo.session);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Yeni Müşteri Kaydı"));
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("edMusteriAdi"));
    auto *phone = form.findChild<QLineEdit *>(QStringLiteral("edTelefon"));
    QCOMPARE(name->maxLength(), 40);
    QCOMPARE(phone->maxLength(), 15);

    // Only the name is filled in, so the first try is refused. The form keeps what was typed: the
    // second try adds the card without typing the name again.
    typeText(name, QStringLiteral("Işıl Öztürk"));
    QString message;
    answerNextDialog(QStringLiteral("Tamam"), &message);
    click(&form, QStringLiteral("btnEkle"));
    QCOMPARE(message, QStringLiteral("Telefon veya Kod Yazınız "));
    QVERIFY(form.isVisible());

    // The click on the phone field brings up the keyboard and makes that field its target; without
    // it typeOnKeyboard would stop at its first check.
    QTest::mouseClick(phone, Qt::LeftButton);
    typeOnKeyboard(form.findChild<ScreenKeyboard *>(), QStringLiteral("05329998877"));
    typeText(form.findChild<QLineEdit *>(QStringLiteral("edAdres")), QStringLiteral("Alsancak"));
    click(&form, QStringLiteral("btnEkle"));
    QVERIFY(!form.isVisible());
    QVERIFY(form.added());
    db::Rows q = db::exec(demo.db(),
                           QStringLiteral("SELECT HESNO, muhasebekodu, Grup, Adres, "
                                          "ustlimit FROM Q_Customer WHERE HESADI = :n"),
                           {{"n", QStringLiteral("Işıl Öztürk")}});
    QVERIFY(q.next());
    // The phone number alone is enough: it becomes both HESNO and muhasebekodu. The group falls to
    // MUSTERI and the upper limit to -1, as neither was entered.
    QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), Decimal::fromVariantOr(q.value(4)).plainText()}),
             (QStringList{"05329998877", "05329998877", "MUSTERI", "Alsancak", "-1"}));

    // Shown again: cleared; the same name again is not added.
    form.show();
    QCOMPARE(name->text(), QString());
    QCOMPARE(phone->text(), QString());
    // The phone number differs from the first one, so only the repeated name can be the reason for
    // the refusal.
    typeText(name, QStringLiteral("Işıl Öztürk"));
    QTest::keyClicks(phone, QStringLiteral("05320000000"));
    click(&form, QStringLiteral("btnEkle"));
    QVERIFY(form.isVisible());
    QVERIFY(!form.added());
    // Four demo accounts and the one added make five; a sixth would mean the repeated name had
    // been stored.
    QCOMPARE(db::scalar(demo.db(), QStringLiteral("SELECT COUNT(*) FROM Q_Customer")).toInt(), 5);
}

void AccountsScreensTest::accountCards() {
    QFETCH(Engine, engine);
    Demo demo(engine);
    const QSqlDatabase db = demo.db();
    // This stored 5 is what later keeps Ahmet Yılmaz from being deleted; the test inserts no
    // movement for C0002.
    db::exec(db, QStringLiteral("UPDATE Q_Customer SET Bakiye = 5 WHERE HESNO = 'C0002'"));
    // The movement gives 120.5 - 20 = 100.50, which the grid must show as "100,50" once the
    // balances are recalculated.
    db::insertRow(db, QStringLiteral("Q_Customer_details"),
                  {{"HESNO", "C0003"}, {"Borc", "120.5"}, {"Alacak", "20"}});

    caritanim_frm form(demo.session);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Cari Kartlar"));
    QTableView *grid = form.cardRows()->view(0);
    const int name = caritanim_frm::HESADI;
    QCOMPARE(grid->model()->rowCount(), 5); // four cards and the new-row line
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("kartlar_filtre"))->placeholderText(),
             QStringLiteral("Filtrele"));

    // A new card: a name without a group is refused when the row is left.
    const int newLine = 4;
    // The four cards take rows 0 to 3, so the empty line for a new card is row 4.
    editCell(grid, newLine, name, QStringLiteral("Yeni Firma"));
    QString message;
    answerNextDialog(QStringLiteral("Tamam"), &message);
    clickCell(grid, 0, name);
    QCOMPARE(message, QStringLiteral("Cari Grubu Boş Olamaz !!!"));
    // The click on row 0 must not move the current row: it stays on the unfinished card so that
    // the missing group can be filled in.
    QCOMPARE(form.cardRows()->currentRow(), newLine);

    // The group from its list; leaving the row saves it with the defaults.
    clickCell(grid, newLine, caritanim_frm::Grup);
    grid->edit(grid->currentIndex());
    auto *groups = grid->findChild<QComboBox *>();
    QVERIFY(groups);
    QCOMPARE(groups->count(), 2);
    // The chosen text is stored by the next click, which closes the list and leaves the row.
    groups->setCurrentText(QStringLiteral("PERSONEL"));
    clickCell(grid, 0, name);
    // Five saved cards and a fresh empty line: saving turns the old new-row line into a card and
    // adds another below.
    QCOMPARE(grid->model()->rowCount(), 6);
    db::Rows q = db::exec(db, QStringLiteral("SELECT CARIHESAP_ID, HESNO, Grup, ustlimit, aktif "
                                              "FROM Q_Customer WHERE HESADI = 'Yeni Firma'"));
    QVERIFY(q.next());
    // With no number entered, HESNO takes the generated CARIHESAP_ID, so the expected value is
    // read from the same row. The flag goes through toBool() and so compares as "1" whatever type
    // the engine returns.
    QCOMPARE((QStringList{q.value(1).toString(), q.value(2).toString(),
                          Decimal::fromVariantOr(q.value(3)).plainText(),
                          QString::number(q.value(4).toBool())}),
             (QStringList{q.value(0).toString(), "PERSONEL", "-1", "1"}));

    // The stored balance keeps a card.
    const int ahmet = rowNamed(grid, name, QStringLiteral("Ahmet Yılmaz"));
    clickCell(grid, ahmet, name);
    answerNextDialog(QStringLiteral("Tamam"), &message);
    click(&form, QStringLiteral("kartlar_sil"));
    QCOMPARE(message, QStringLiteral("Cari Kaydın Hareketi \r\nBulundu Silemezsiniz!!!"));
    // The refused card must still be there, in the same row.
    QCOMPARE(rowNamed(grid, name, QStringLiteral("Ahmet Yılmaz")), ahmet);

    // "b.a.Güncelle" takes the totals from the movements.
    click(&form, QStringLiteral("btnBAGuncelle"));
    const int deniz = rowNamed(grid, name, QStringLiteral("Deniz Tekstil A.Ş."));
    QCOMPARE(grid->model()->index(deniz, caritanim_frm::Bakiye).data().toString(),
             QStringLiteral("100,50"));

    // The point-of-sale page shows the same row, its name read-only.
    form.tabs()->setCurrentIndex(2);
    // Both views stand on the same card rows, so the card chosen on the first page is still
    // current here. Asking for an editor on the name must open none.
    QTableView *pos = form.cardRows()->view(1);
    QCOMPARE(pos->model()->headerData(name, Qt::Horizontal).toString(),
             QStringLiteral("Müşteri Adı"));
    QCOMPARE(form.cardRows()->currentRow(), ahmet);
    pos->edit(pos->model()->index(ahmet, name));
    QVERIFY(!pos->findChild<QLineEdit *>());

    // The chart: every saved card, pies first, bars on choice.
    form.tabs()->setCurrentIndex(3);
    // Four demo cards and "Yeni Firma" make five points; the empty new-row line is not a point.
    QCOMPARE(form.chart()->points().size(), 5);
    QCOMPARE(form.chart()->points().first().group, QStringLiteral("MUSTERI"));
    QCOMPARE(int(form.chart()->kind()), int(AccountChart::Kind::Pie));
    // grab() paints the chart into a picture, so the drawing code runs for the pies here and for
    // the bars below.
    QVERIFY(!form.chart()->grab().isNull());
    form.findChild<QComboBox *>(QStringLiteral("cmbDiyagram"))->setCurrentIndex(1);
    QCOMPARE(int(form.chart()->kind()), int(AccountChart::Kind::Bar));
    QVERIFY(!form.chart()->grab().isNull());

    click(&form, QStringLiteral("btnCikis"));
    QVERIFY(!form.isVisible());
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(AccountsScreensTest)
#include "tst_accounts_screens.moc"
