// "Kullanıcı Tanımlama" offscreen, driven through its own controls: a new user typed on the
// on-screen keyboard and keypad, a row taken into the editors, a right ticked and a code
// changed in the list, a user deleted after the question, and the staff page.
#include "admin/useredit_frm1.h"
#include "admin/users.h"
#include "common/code_hash.h"
#include "common/database.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"
#include "voids/user_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;
using test::answerNextDialog;
using test::choose;
using test::typeOnKeypad;
using test::whenShown;

namespace {

// A site with a cashier and a waiter; the waiter has screen permissions of his own.
struct Site {
    // The window is sized and shown before a test creates the form, because the form takes its
    // geometry from this window.
    explicit Site(Engine engine) : scratch(engine), session(scratch.db(), QStringLiteral("TERM")) {
        QVERIFY(!addUser(db(), QStringLiteral("Ayşe"), QStringLiteral("1234"),
                         QStringLiteral("Kasiyer")));
        QVERIFY(!addUser(db(), QStringLiteral("Mehmet"), QStringLiteral("2222"),
                         QStringLiteral("Garson")));
        // Only Mehmet gets a permission row. It is what brings up the notice after his deletion,
        // and the only row in Q_frm, so that test can expect the table to end up empty.
        db::insertRow(db(), QStringLiteral("Q_frm"),
                      {{QStringLiteral("PR_INFO"), QStringLiteral("Mehmet")},
                       {QStringLiteral("PR_NAME"), QStringLiteral("Ayarlar")},
                       {QStringLiteral("YAZ"), true}});
        window.setGeometry(QRect(QPoint(0, 0), QSize(1024, 768)));
        window.show();
    }
    QSqlDatabase db() const { return scratch.db(); }

    // Has to be declared before session: members are built in this order, and session is made from
    // this database's connection.
    test::ScratchDatabase scratch;
    Session session;
    QWidget window; // the main screen the form covers
};

// Ends the whole program with the name of the missing control, so a renamed control shows up as
// such and not as a crash on a null pointer. T can be left out where any widget will do.
template <typename T = QWidget> T *child(QWidget *form, const QString &name) {
    T *found = form->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Letters typed on the pop-up keyboard that serves `field`.
void typeOnKeyboard(QWidget *where, QLineEdit *field, const QString &keys) {
    test::typeOnShownKeyboard(test::shownKeyboard(where, field), keys);
}

// Searches by the text shown, so it finds the row wherever a reload has put it; ask again after
// each change and do not keep the number. -1 means that the user is not in the list, which the
// deletion test relies on.
int rowOf(QTableView *grid, const QString &name) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, useredit_frm1::NameColumn).data().toString() == name)
            return r;
    return -1;
}

// A double tap as a finger makes it: press and release, then the second press.
void doubleTap(QTableView *grid, QPoint at) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Scrolls first because visualRect() counts from the visible part of the grid, and a cell out of
// view would give a point that no click can hit. The point holds only until the grid scrolls
// again.
QPoint cellCentre(QTableView *grid, int row, int column) {
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    return grid->visualRect(at).center();
}

// Goes through the prompt's own lookup and does not read the column, so a tick counts only if it
// takes effect where the right is asked for.
bool right(const QSqlDatabase &db, const QString &code, Right r) {
    UserCheck check;
    check.right = r;
    return findUser(db, code, check).has_value();
}

// No cell shows a code, nor what is stored for it.
void noCodeShown(QStandardItemModel *rows, const QSqlDatabase &db, const QStringList &codes) {
    // The stored values are read afresh, so the check covers users that were added or changed
    // during the test.
    QStringList stored;
    db::Rows q = db::exec(db, QStringLiteral("SELECT pwd FROM Q_userkontrol"));
    while (q.next())
        stored << q.value(0).toString();
    for (int r = 0; r < rows->rowCount(); ++r)
        for (int c = 0; c < rows->columnCount(); ++c) {
            const QString text = rows->index(r, c).data().toString();
            // Looks for the code anywhere in the text, so one inside a longer caption is found as
            // well.
            for (const QString &secret : codes + stored)
                QVERIFY2(!text.contains(secret), qPrintable(text));
            if (c == useredit_frm1::CodeColumn)
                QCOMPARE(text, QStringLiteral("••••"));
        }
}

} // namespace

// Each test builds its own database, main window and form, once per engine, so no test depends on
// what another one left.
class UsereditScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once ahead of the tests, so that the forms are laid out with the program's theme; the
    // sizes measured in fits() depend on it.
    void initTestCase() { theme::apply(*qApp); }
    void newUser_data() { test::addEngineRows(); }
    void newUser();
    void takeTickAndDelete_data() { test::addEngineRows(); }
    void takeTickAndDelete();
    void codeInTheList_data() { test::addEngineRows(); }
    void codeInTheList();
    void databaseError_data() { test::addEngineRows(); }
    void databaseError();
    void serviceStaff_data() { test::addEngineRows(); }
    void serviceStaff();
    void fits_data();
    void fits();
};

// One long entry in which each refusal leaves the screen ready for the next step: name only, then
// a code without a role, then a role with Mehmet's code, and at last a code that is free. The
// steps cannot be reordered, as each relies on the focus and the text left by the one before.
void UsereditScreenTest::newUser() {
    QFETCH(Engine, engine);
    Site site(engine);
    // Declared after site so that it is destroyed first. The window in site is its parent and
    // would otherwise try to delete a form that lives on the stack.
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kullanıcı Tanımlama"));
    QCOMPARE(form.geometry(), site.window.geometry());
    auto *name = child<QLineEdit>(&form, QStringLiteral("username"));
    auto *code = child<QLineEdit>(&form, QStringLiteral("pwd"));
    auto *role = child<QComboBox>(&form, QStringLiteral("bolum"));
    QCOMPARE(role->count(), 3);
    QCOMPARE(role->itemText(0), QStringLiteral("Kasiyer"));
    QCOMPARE(role->itemText(1), QStringLiteral("Garson"));
    QCOMPARE(role->itemText(2), QStringLiteral("Admin"));
    QCOMPARE(code->echoMode(), QLineEdit::Password);
    // No role is chosen in advance, so leaving it out is noticed and not saved as the first entry.
    QCOMPARE(role->currentIndex(), -1);
    QVERIFY(child<QPushButton>(&form, "btnKaydet")->isEnabled());
    // "Çıkış" here clears the editors and has nothing to do until a user is taken from the list.
    QVERIFY(!child<QPushButton>(&form, "btnCikis")->isEnabled());
    QCOMPARE(form.userRows()->rowCount(), 2);

    // Enter moves to the next editor.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), code);

    QTest::mouseClick(name, Qt::LeftButton);
    typeOnKeyboard(&form, name, QStringLiteral("VELİ"));
    QCOMPARE(name->text(), QStringLiteral("VELİ"));

    // Without a code: refused, the code editor gets the focus and the name stays.
    QString refusal;
    // Set up before the tap because the refusal is shown in the middle of it: the text is compared
    // as soon as the tap returns, so by then the dialog has to be answered.
    answerNextDialog(QStringLiteral("Tamam"), &refusal);
    test::tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(refusal, QStringLiteral("Lütfen Şifreyi Boş Bırakmayınız"));
    QCOMPARE(form.focusWidget(), code);
    QCOMPARE(name->text(), QStringLiteral("VELİ"));

    // No role chosen: refused, the drop-down gets the focus.
    typeOnKeypad(&form, QStringLiteral("2222"));
    answerNextDialog(QStringLiteral("Tamam"), &refusal);
    test::tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(refusal, QStringLiteral("Lütfen Görevi Seçiniz"));
    QCOMPARE(form.focusWidget(), role);
    choose(role, QStringLiteral("Kasiyer"));
    QCOMPARE(role->currentText(), QStringLiteral("Kasiyer"));

    // Another user's code: refused too.
    answerNextDialog(QStringLiteral("Tamam"), &refusal);
    test::tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(refusal, QStringLiteral("Kullanıcı Kodu Zaten Mevcut (Mükerrer Kayıt)"));
    QCOMPARE(form.focusWidget(), code);

    // One press has to leave nothing of 2222, since the editor must read exactly 4321 after the
    // new digits.
    QTest::mouseClick(form.findChild<Keypad *>()->key(QStringLiteral("Sil")), Qt::LeftButton);
    typeOnKeypad(&form, QStringLiteral("4321"));
    QCOMPARE(code->text(), QStringLiteral("4321"));
    test::tap(&form, QStringLiteral("btnKaydet"));

    const std::optional<MatchedUser> saved = findUser(site.db(), QStringLiteral("4321"), {});
    QVERIFY(saved);
    QCOMPARE(saved->name, QStringLiteral("VELİ"));
    QCOMPARE(saved->role, QStringLiteral("Kasiyer"));
    QCOMPARE(db::scalar(site.db(), QStringLiteral("SELECT count(*) FROM Q_Kasa WHERE KASAADI = "
                                                  "'VELİ'"))
                 .toInt(),
             1);
    // Two users from the site and the new one, in the form that is already open: saving has to
    // reload the list.
    QCOMPARE(form.userRows()->rowCount(), 3);
    QVERIFY(rowOf(form.userGrid(), QStringLiteral("VELİ")) >= 0);
    // The editors are emptied after a save, unlike after a refusal, so the next user can be typed
    // at once.
    QVERIFY(name->text().isEmpty() && code->text().isEmpty());
    noCodeShown(form.userRows(), site.db(), {"1234", "2222", "4321"});
}

void UsereditScreenTest::takeTickAndDelete() {
    QFETCH(Engine, engine);
    Site site(engine);
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView *grid = form.userGrid();
    auto *name = child<QLineEdit>(&form, QStringLiteral("username"));
    auto *code = child<QLineEdit>(&form, QStringLiteral("pwd"));
    auto *role = child<QComboBox>(&form, QStringLiteral("bolum"));
    auto *save = child<QPushButton>(&form, QStringLiteral("btnKaydet"));
    auto *clear = child<QPushButton>(&form, QStringLiteral("btnCikis"));
    auto *remove = child<QPushButton>(&form, QStringLiteral("btnKayitSil"));

    // A double tap takes the user into the editors, never the code.
    doubleTap(grid,
              cellCentre(grid, rowOf(grid, QStringLiteral("Ayşe")), useredit_frm1::NameColumn));
    QCOMPARE(name->text(), QStringLiteral("Ayşe"));
    QCOMPARE(role->currentText(), QStringLiteral("Kasiyer"));
    QVERIFY(code->text().isEmpty());
    // With a user taken, "Kaydet" is off, so the same user cannot be saved again as a new one,
    // while clearing and deleting are on.
    QVERIFY(!save->isEnabled());
    QVERIFY(clear->isEnabled() && remove->isEnabled());

    // "Çıkış" empties the editors and keeps the screen.
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(name->text().isEmpty());
    QVERIFY(save->isEnabled() && !clear->isEnabled());
    QVERIFY(form.isVisible());

    // A right ticked in the list is saved at once.
    const int hesap = useredit_frm1::FirstRightColumn + 7;
    // The column is found by its position among the rights, so the caption is checked first. If
    // the order of the rights changes, the test stops here and does not tick some other right.
    QCOMPARE(grid->model()->headerData(hesap, Qt::Horizontal).toString(), QStringLiteral("Hesap"));
    // Asked before and after the tap, so it is the tap that gives the right. The two checks after
    // that show that only this user and only this right were changed.
    QVERIFY(!right(site.db(), QStringLiteral("1234"), Right::Payment));
    test::tapCheckBox(grid, rowOf(grid, QStringLiteral("Ayşe")), hesap);
    QVERIFY(right(site.db(), QStringLiteral("1234"), Right::Payment));
    QVERIFY(!right(site.db(), QStringLiteral("2222"), Right::Payment));
    QVERIFY(!right(site.db(), QStringLiteral("1234"), Right::Discount));

    // "Kayıt Sil" asks first; "Hayır" keeps the user.
    doubleTap(grid,
              cellCentre(grid, rowOf(grid, QStringLiteral("Mehmet")), useredit_frm1::RoleColumn));
    // This double tap was on the role, so taking a user does not depend on hitting the name.
    QCOMPARE(name->text(), QStringLiteral("Mehmet"));
    QString question;
    answerNextDialog(QStringLiteral("Hayır"), &question);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(question, QStringLiteral("Mehmet  :İsimli Kaydı Silmek İstediğinizden Emin misiniz?"));
    QVERIFY(findUser(site.db(), QStringLiteral("2222"), {}));

    QString notice;
    // The answers are given in the order in which the dialogs come: the question, then the notice
    // that the permissions were deleted. The second one appears because Mehmet has a row in Q_frm.
    answerNextDialog(QStringLiteral("Evet"));
    answerNextDialog(QStringLiteral("Tamam"), &notice);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(notice, QStringLiteral("Kullanıcı Kayıtları Silindi !!!"));
    QVERIFY(!findUser(site.db(), QStringLiteral("2222"), {}));
    QCOMPARE(db::scalar(site.db(), QStringLiteral("SELECT count(*) FROM Q_frm")).toInt(), 0);
    // Gone from the open list too, not only from the database.
    QCOMPARE(rowOf(grid, QStringLiteral("Mehmet")), -1);
    QVERIFY(name->text().isEmpty());
    QVERIFY(save->isEnabled() && !remove->isEnabled());
    noCodeShown(form.userRows(), site.db(), {"1234", "2222"});

    // Sent to the grid and not to the form, so the key has to work while the focus is in the list.
    QTest::keyClick(grid, Qt::Key_Escape); // Escape closes the screen
    QVERIFY(!form.isVisible());
}

// A tap on the current row's code opens a masked entry on the keypad; its checks are those
// of a new user's code, and a refusal keeps the entry open.
void UsereditScreenTest::codeInTheList() {
    // The handlers are nested because each dialog opens from within the one before. Each is
    // registered ahead of the click that brings up its dialog: the entry gets Mehmet's 2222, the
    // refusal is read and closed, and the entry, now empty, gets 5566 and is confirmed. After the
    // last click the new code is saved.
    QFETCH(Engine, engine);
    Site site(engine);
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView *grid = form.userGrid();
    const QPoint cell =
        cellCentre(grid, rowOf(grid, QStringLiteral("Ayşe")), useredit_frm1::CodeColumn);

    QString refusal;
    // Set only by the innermost handler, so it proves that the entry, the refusal and the second
    // try all came up.
    bool done = false;
    whenShown(QStringLiteral("kodGirisi"), [&](QWidget *entry) {
        QCOMPARE(entry->findChild<QLineEdit *>(QStringLiteral("giris"))->echoMode(),
                 QLineEdit::Password);
        typeOnKeypad(entry, QStringLiteral("2222"));
        whenShown(QStringLiteral("TaskDialog"), [&](QWidget *dialog) {
            refusal = dialog->findChild<QLabel *>(QStringLiteral("content"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("button0")),
                              Qt::LeftButton);
            // Waits for the same entry once more. Its text must be empty, or 5566 would be added
            // to the refused digits.
            whenShown(QStringLiteral("kodGirisi"), [&](QWidget *again) {
                QVERIFY(again->findChild<QLineEdit *>(QStringLiteral("giris"))->text().isEmpty());
                typeOnKeypad(again, QStringLiteral("5566"));
                QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("btnOnayla")),
                                  Qt::LeftButton);
                done = true;
            });
        });
        QTest::mouseClick(entry->findChild<QPushButton *>(QStringLiteral("btnOnayla")),
                          Qt::LeftButton);
    });
    // Two single clicks and not a double tap, which would take the user into the editors.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // the row becomes current
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // a tap on it edits
    // Runs the event loop until the chain of dialogs has finished, with a limit so that a dialog
    // that does not appear fails the test and does not hang it.
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    // The last handler sets the flag just after its click, perhaps while the entry is still
    // closing. Waiting until it is gone keeps the checks below from reading the database too
    // early.
    QTRY_VERIFY(!QApplication::activeModalWidget() ||
                QApplication::activeModalWidget()->objectName() != QLatin1String("kodGirisi"));
    QCOMPARE(refusal, QStringLiteral("Kullanıcı Kodu Zaten Mevcut (Mükerrer Kayıt)"));
    QCOMPARE(findUser(site.db(), QStringLiteral("5566"), {})->name, QStringLiteral("Ayşe"));
    QVERIFY(!findUser(site.db(), QStringLiteral("1234"), {}));
    noCodeShown(form.userRows(), site.db(), {"1234", "2222", "5566"});
}

// A database error is shown with the database's message; what was typed stays.
void UsereditScreenTest::databaseError() {
    QFETCH(Engine, engine);
    Site site(engine);
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *name = child<QLineEdit>(&form, QStringLiteral("username"));
    auto *code = child<QLineEdit>(&form, QStringLiteral("pwd"));
    QTest::mouseClick(name, Qt::LeftButton);
    typeOnKeyboard(&form, name, QStringLiteral("VELİ"));
    typeOnKeypad(&form, QStringLiteral("4321"));
    choose(child<QComboBox>(&form, QStringLiteral("bolum")), QStringLiteral("Kasiyer"));
    // Dropped only now, with valid entries in the editors, so that the form opens normally and the
    // save fails on the database and not on a check. PostgreSQL refuses to drop a table that other
    // objects depend on unless told to cascade.
    db::exec(site.db(), engine == Engine::PostgreSQL ? QStringLiteral("DROP TABLE Q_Kasa CASCADE")
                                                     : QStringLiteral("DROP TABLE Q_Kasa"));

    QString message;
    QString title;
    // Handled by hand because the window title is needed as well as the text.
    whenShown(QStringLiteral("TaskDialog"), [&](QWidget *dialog) {
        title = dialog->windowTitle();
        message = dialog->findChild<QLabel *>(QStringLiteral("content"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("button0")),
                          Qt::LeftButton);
    });
    test::tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(title, QStringLiteral("Hata"));
    // Compared without regard to case because PostgreSQL turns unquoted names into lower case.
    QVERIFY2(message.contains(QStringLiteral("q_kasa"), Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(name->text(), QStringLiteral("VELİ"));
    QCOMPARE(code->text(), QStringLiteral("4321"));
    // Only the cash desk's table is missing, yet the user must not be there either: the two are
    // saved together or not at all.
    QVERIFY(!findUser(site.db(), QStringLiteral("4321"), {}));
}

void UsereditScreenTest::serviceStaff() {
    QFETCH(Engine, engine);
    Site site(engine);
    // Saved before the form is created, so that the staff page has a row to show from the start.
    QVERIFY(saveStaff(site.db(), 0, QStringLiteral("Kurye Ali")).ok());
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabWidget *tabs = form.tabs();
    QCOMPARE(tabs->tabText(1), QStringLiteral("Servis Personeli"));
    tabs->setCurrentIndex(1);
    EditableRows *staff = form.staffRows();
    QCOMPARE(staff->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Personel"));
    // The empty line for a new entry is not counted here, although the view shows it. With one
    // person it is row 1 of the view, which is where the click below goes.
    QCOMPARE(staff->rowCount(), 1);
    QCOMPARE(staff->text(0, 0), QStringLiteral("Kurye Ali"));

    // The new-row line takes a new name; it is saved when the page is left.
    QTableView *view = staff->view(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 1, 0));
    QTest::keyClick(view, Qt::Key_F2);
    // The cell's editor is a child of the viewport and exists only while the cell is being edited,
    // so it can be looked up only after F2.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Kurye Can"));
    // Return ends the editing of the cell; going back to the first page then writes the row, and
    // the database is read only after that.
    QTest::keyClick(editor, Qt::Key_Return);
    tabs->setCurrentIndex(0);
    const QList<StaffRow> saved = readStaff(site.db());
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(1).name, QStringLiteral("Kurye Can"));
}

void UsereditScreenTest::fits_data() {
    test::addEngineColumn();
    QTest::addColumn<QSize>("size");
    for (Engine engine : test::engines())
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)})
            QTest::addRow("%s: %dx%d", qPrintable(db::engineName(engine)), size.width(),
                          size.height())
                << engine << size;
}

// Every visible control inside the window, none cut narrower than its caption, every button
// large enough to touch.
void UsereditScreenTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Site site(engine);
    // Replaces the size set by Site before the form is made, since the form covers the window as
    // it finds it. The comparison of the sizes below confirms that it did.
    site.window.setGeometry(QRect(QPoint(0, 0), size));
    useredit_frm1 form(site.session, &site.window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), size);
    // One picture per size, from a single engine, for looking at the layout. The result of the
    // save is not checked, so a folder that cannot be written does not fail the test.
    if (engine == Engine::SQLite)
        form.grab().save(
            QStringLiteral("/tmp/useredit_frm1-%1x%2.png").arg(size.width()).arg(size.height()));
    // One pixel of slack on each side, so a control that reaches just over the edge is not
    // reported.
    const QRect inside = form.rect().adjusted(-1, -1, 1, 1);
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Leaves out controls on a tab page that is not shown, and pop-ups, which are windows of
        // their own and need not lie inside the form.
        if (!w->isVisibleTo(&form) || w->isWindow())
            continue;
        bool scrolled = false; // cells and editors inside a grid scroll with it
        // Starts at the parent, so a grid itself is still measured while the things inside it are
        // not.
        for (QWidget *p = w->parentWidget(); p && p != &form; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p))
                scrolled = true;
        if (scrolled)
            continue;
        // A widget's own position counts from its parent, so it is converted to the form's
        // coordinates before the comparison.
        const QRect box(w->mapTo(&form, QPoint(0, 0)), w->size());
        QVERIFY2(inside.contains(box),
                 qPrintable(w->objectName() + QLatin1String(" ") + w->metaObject()->className()));
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            QVERIFY2(button->height() >= 40, qPrintable(button->text()));
            // Buttons with a picture only have no caption to cut off, so only their height is
            // checked.
            if (!button->text().isEmpty())
                QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                         qPrintable(button->text()));
        }
        // The text is measured as a single line, so a label has to be wide enough to show it
        // without wrapping.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
    }
}

// Widgets need a full QApplication, which this macro sets up before the tests run.
QTEST_MAIN(UsereditScreenTest)
#include "tst_users_screen.moc"
