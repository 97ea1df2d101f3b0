// "Ayarlar" offscreen on the demo restaurant, driven through its own controls: the hall record
// with its navigator, "Masa Ekle", and "Masa Tanımları".
#include "admin/ayarlar_frm.h"
#include "admin/hall_setup.h"
#include "common/code_hash.h"
#include "common/hall_settings.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;
using test::answerNextDialog;
using test::editCell;
using test::tap;
using test::tapCell;
using test::typeOnKeyboard;

namespace {

// Demo gives its main window this size; fits() then replaces it with the size of its data row.
const QSize SmallestTerminal(1024, 768);

// Member order matters: session is built from scratch.db(), so scratch has to be declared first,
// and destruction runs the other way round. Tests declare their form after the Demo and parent it
// to main, so the form is destroyed first and main never deletes a stack object as its child.
struct Demo {
    explicit Demo(Engine engine) : scratch(engine), session(scratch.db(), QStringLiteral("TERM")) {
        QVERIFY(schema::fillDemo(scratch.db(), QStringLiteral("TERM")).ok());
        session.setHall(QStringLiteral("SALON"));
        main.setGeometry(QRect(QPoint(0, 0), SmallestTerminal));
        main.show();
    }
    QSqlDatabase db() const { return scratch.db(); }
    test::ScratchDatabase scratch;
    Session session;
    QWidget main;
};

// Looks a widget up by object name and type together, so a widget of that name but another class
// counts as missing. qFatal ends the whole run, which lets callers use the result without a null
// check; QVERIFY would not compile here, since it returns without a value.
template <typename T = QWidget> T *child(QWidget *form, const QString &name) {
    T *w = form->findChild<T *>(name);
    if (!w)
        qFatal("no %s", qPrintable(name));
    return w;
}

// Touches a figure field and types on the keypad that comes up.
void typeOnKeypad(QWidget *form, const QString &field, const QString &keys) {
    test::tap(form, field);
    auto *pad = child<QWidget>(form, QStringLiteral("sayiKlavye"));
    QVERIFY(pad->isVisible());
    auto *keypad = pad->findChild<Keypad *>();
    // "Sil" goes before the keys because callers expect the field to hold just the typed figure,
    // whatever stood there earlier: keying 12.5 has to end as exactly "12,5".
    test::tap(keypad->key(QStringLiteral("Sil")));
    test::typeOnKeypad(keypad, keys);
    test::tap(pad, QStringLiteral("sayiTamam"));
    // The keypad has to be gone before the caller taps its next control on the form.
    QVERIFY(!pad->isVisible());
}

// Goes through the tab list as a user would, so the form may refuse the change. Nothing is checked
// here; a caller that expects a refusal looks at currentRow() itself.
void choosePage(ayarlar_frm &form, const QString &caption) {
    test::tapItem(form.tabs(), caption);
}

QTableView *tablesGrid(ayarlar_frm &form) {
    return child<QTableView>(&form, QStringLiteral("masaTanimlari_grid"));
}

// The rows the grid shows (hidden rows left out), as "hall|table|order".
QStringList shownTables(QTableView *view) {
    // Reads the model, so rows scrolled out of view count as well. A row comes out as
    // "TERAS|X1|1", and callers filter on "TERAS|" with the bar: a filter on "SALON|" would not
    // catch a hall named "SALON 1".
    QStringList out;
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (!view->isRowHidden(r))
            out << QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                               m->index(r, 2).data().toString()}
                       .join(QLatin1Char('|'));
    return out;
}

// Compares the displayed text exactly, letter case included, and looks at hidden rows too, so -1
// means the model does not hold the table at all. Callers ask again before each edit instead of
// keeping a row number, because a rename changes what a row is found by.
int rowOf(QTableView *view, const QString &hall, const QString &table) {
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == hall &&
            view->model()->index(r, 1).data().toString() == table)
            return r;
    return -1;
}

// Whether a widget lies inside a scrolling area, which scrolls to it.
bool scrolls(const QWidget *w, const QWidget *window) {
    // Content of a scrolling area descends from its viewport, and the viewport's parent is the
    // area. Each ancestor is therefore tested for being the viewport of its own parent; the area's
    // scroll bars hang outside the viewport and do not count as scrolled content.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// Collects one message per problem, and an empty list means the page fits. Widgets outside
// scrolling areas are checked against the window's edges; widgets inside them may lie beyond the
// edges, so a second pass checks only whether their text is cut.
QStringList layoutProblems(QWidget *window) {
    QStringList found;
    // Allows one pixel on each side: in a 1024 pixel wide window x may run from -1 to 1024.
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() leaves out whatever is hidden within the form, such as the page not
        // chosen. Widgets that are windows of their own have no place in this window's rectangle.
        if (!w->isVisibleTo(window) || w->isWindow() || scrolls(w, window))
            continue;
        // A widget's own position is relative to its parent, so it is mapped to the window before
        // the rectangles are compared.
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(box))
            found << QStringLiteral("%1 leaves the window").arg(w->objectName());
        // Below the minimum size hint a button cannot show its full caption. Buttons without text
        // have no caption to cut and are passed over.
        if (const auto *b = qobject_cast<QAbstractButton *>(w);
            b && !b->text().isEmpty() && b->width() < b->minimumSizeHint().width())
            found << QStringLiteral("\"%1\" is cut").arg(b->text());
        // Table views are exempt and may scroll sideways; in other scrolling areas a horizontal
        // bar means the content is too wide.
        if (const auto *area = qobject_cast<QAbstractScrollArea *>(w);
            area && !qobject_cast<const QTableView *>(w) &&
            area->horizontalScrollBar()->isVisible())
            found << QStringLiteral("%1 scrolls sideways").arg(w->objectName());
    }
    // Inside the hall record, every setting is as wide as its caption.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // The reverse of the first pass's filter: only widgets inside a scrolling area are left.
        if (!w->isVisibleTo(window) || !scrolls(w, window))
            continue;
        // Measures the caption as a single line, so a label that wraps its text would be reported
        // as cut even when all of it shows.
        if (const auto *label = qobject_cast<QLabel *>(w);
            label && label->width() < label->fontMetrics().horizontalAdvance(label->text()))
            found << QStringLiteral("\"%1\" is cut").arg(label->text());
        // Check boxes are buttons too, so the settings to tick are measured here along with the
        // push buttons.
        if (const auto *b = qobject_cast<QAbstractButton *>(w);
            b && b->width() < b->minimumSizeHint().width())
            found << QStringLiteral("\"%1\" is cut").arg(b->text());
    }
    return found;
}

} // namespace

// Qt Test runs each test once per row of its _data slot, and the body reads its columns with
// QFETCH. Every test builds its own Demo and its own form, so no form state passes from one row to
// the next.
class SettingsScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. Theme and locale have to be in place before a form is built: the
    // theme decides the sizes that fits() measures, and the Turkish locale is what makes a decimal
    // comma the expected display, as in "12,5".
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void fits_data();
    void fits();
    void addHallAndTables_data() { test::addEngineRows(); }
    void addHallAndTables();
    void refusedEntriesKeepTheScreen_data() { test::addEngineRows(); }
    void refusedEntriesKeepTheScreen();
    void colourPasswordAndNavigator_data() { test::addEngineRows(); }
    void colourPasswordAndNavigator();
    void tableDefinitions_data() { test::addEngineRows(); }
    void tableDefinitions();
};

// Unlike the other tests, fits() fetches a size as well as an engine, so its rows need both
// columns.
void SettingsScreenTest::fits_data() {
    test::addEngineAndSizeRows();
}

// Every page fits the window; the hall's many settings scroll rather than leave it.
void SettingsScreenTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Demo d(engine);
    // The parent takes the row's size before the form is built, because the form is expected to
    // come up exactly as large as its parent.
    d.main.setGeometry(QRect(QPoint(0, 0), size));
    ayarlar_frm form(d.session, &d.main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), size);
    QCOMPARE(form.windowTitle(), QStringLiteral("Ayarlar"));
    QCOMPARE(form.pages().first()->caption(), QStringLiteral("Pos"));
    QCOMPARE(form.pages().at(1)->caption(), QStringLiteral("Masa Tanımları"));
    for (int page = 0; page < 2; ++page) {
        choosePage(form, form.pages().at(page)->caption());
        // Lets pending layout work finish after the page change; otherwise the geometry measured
        // next could be stale.
        QCoreApplication::processEvents();
        const QStringList problems = layoutProblems(&form);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Leaves a picture for looking at, for example /tmp/ayarlar_0_1024x768.png. The result of
        // save() is not checked, so a failed write does not fail the test. The name holds no
        // engine, so a later row of the same size overwrites the picture.
        form.grab().save(QStringLiteral("/tmp/ayarlar_%1_%2x%3.png")
                             .arg(page)
                             .arg(size.width())
                             .arg(size.height()));
    }
    choosePage(form, QStringLiteral("Pos"));
    const auto *area = child<QScrollArea>(&form, QStringLiteral("posKaydirma"));
    // A maximum above zero means the content is taller than the viewport. The page must scroll
    // exactly when the window is lower than 1000 pixels: at 768 a bar range is required, at 1000
    // or more there must be none.
    QCOMPARE(area->verticalScrollBar()->maximum() > 0, size.height() < 1000);
    // The shown hall is the session's, with what the demo gave it.
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_name"))->text(), QStringLiteral("SALON"));
    // Position and number of halls. The other tests rely on the same three, in this order: SALON,
    // BAHÇE, BAR.
    QCOMPARE(child<QLabel>(&form, QStringLiteral("kayitSayaci"))->text(), QStringLiteral("1 / 3"));
    QVERIFY(child<QCheckBox>(&form, QStringLiteral("kuversor"))->isChecked());
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("dcolumn"))->text(), QStringLiteral("116"));
    // This setting's caption is its field name, while the next one has a worded caption.
    QCOMPARE(child<QLabel>(&form, QStringLiteral("lbl_dcolumn"))->text(),
             QStringLiteral("dcolumn"));
    QCOMPARE(child<QLabel>(&form, QStringLiteral("lbl_add_service_percent"))->text(),
             QStringLiteral("Servis Yuzde"));
    // Uses findChild() directly, because child() would abort the run on the absence that is wanted
    // here.
    QVERIFY(!form.findChild<QWidget *>(QStringLiteral("onodeme")));
}

// A new hall typed in, a setting ticked and a figure keyed, saved; three tables added with
// "Masa Ekle", and there they are on "Masa Tanımları".
void SettingsScreenTest::addHallAndTables() {
    QFETCH(Engine, engine);
    Demo d(engine);
    ayarlar_frm form(d.session, &d.main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    tap(&form, QStringLiteral("btnYeni"));
    // The total stays at 3 while the new hall is unsaved; after "Kaydet" the counter reads "4 /
    // 4".
    QCOMPARE(child<QLabel>(&form, QStringLiteral("kayitSayaci"))->text(),
             QStringLiteral("Yeni / 3"));
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_name"))->text(), QString());
    typeOnKeyboard(&form, QStringLiteral("hall_name"), QStringLiteral("TERAS"));
    auto *covers = child<QCheckBox>(&form, QStringLiteral("kuversor"));
    // SALON, shown just before, has this box ticked, so an unticked box proves that the new record
    // does not take over the previous hall's values.
    QVERIFY(!covers->isChecked());
    tap(covers);
    QVERIFY(covers->isChecked());
    typeOnKeypad(&form, QStringLiteral("add_service_percent"), QStringLiteral("12.5"));
    // Keyed with a point, shown with a comma, and read back from the database below as the decimal
    // 12.5.
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("add_service_percent"))->text(),
             QStringLiteral("12,5"));
    tap(&form, QStringLiteral("btnKaydet"));

    // Reads the hall back from the database instead of trusting the form. Cover prompt and service
    // percent were entered above; openByName false and price column 1 are what a new hall gets for
    // settings nobody touched.
    const HallSettings s = readHallSettings(d.db(), QStringLiteral("TERAS"));
    QVERIFY(s.found);
    QVERIFY(s.askCovers);
    QVERIFY(!s.openByName);
    QCOMPARE(s.autoServicePercent, *Decimal::fromString(u"12.5"));
    QCOMPARE(s.priceColumn, 1);
    QCOMPARE(child<QLabel>(&form, QStringLiteral("kayitSayaci"))->text(), QStringLiteral("4 / 4"));

    typeOnKeypad(&form, QStringLiteral("masaSayisi"), QStringLiteral("3"));
    tap(&form, QStringLiteral("btnMasaEkle"));
    // Success is reported by a notice on the form, which needs no answer; the refusal further down
    // is a dialog that does.
    const Notice *notice = Notice::current(&form);
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(QStringLiteral("Masalar Eklendi OK")),
             qPrintable(notice->text()));
    // The count returns to 0 after a successful run, so the second attempt has to key its own
    // number.
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("masaSayisi"))->text(), QStringLiteral("0"));

    // Again: the names are taken, and nothing is added.
    typeOnKeypad(&form, QStringLiteral("masaSayisi"), QStringLiteral("2"));
    QString said;
    // Must be armed before the tap: the dialog comes up while the tap is being handled, and its
    // text is compared as soon as the tap returns.
    answerNextDialog(QStringLiteral("Tamam"), &said);
    tap(&form, QStringLiteral("btnMasaEkle"));
    QCOMPARE(said, QStringLiteral("Masa Kodu Zaten Kullanılıyor"));

    choosePage(form, QStringLiteral("Masa Tanımları"));
    QStringList teras = shownTables(tablesGrid(form)).filter(QStringLiteral("TERAS|"));
    // Names and order numbers both run from 1. The refused second request for two tables left no
    // trace, and the count in the database confirms the three.
    QCOMPARE(teras, (QStringList{"TERAS|X1|1", "TERAS|X2|2", "TERAS|X3|3"}));
    QCOMPARE(db::scalar(d.db(), QStringLiteral("SELECT count(*) FROM Q_master_table WHERE "
                                               "hall_name = 'TERAS'"))
                 .toInt(),
             3);
    // No new-row line: tables come from "Masa Ekle".
    const QTableView *view = tablesGrid(form);
    // Exactly one row may be hidden, and the check after the loop shows that the last row of the
    // model is the new-row line.
    int hidden = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        hidden += view->isRowHidden(r) ? 1 : 0;
    QCOMPARE(hidden, 1);
    QVERIFY(EditableRows::isNewLine(view->model()->index(view->model()->rowCount() - 1, 0)));

    // The hall the terminal works in, renamed: the session goes on under the new name.
    choosePage(form, QStringLiteral("Pos"));
    tap(&form, QStringLiteral("btnIlk"));
    child<QLineEdit>(&form, QStringLiteral("hall_name"))->setText(QStringLiteral("SALON 1"));
    // "Çıkış" is tapped without "Kaydet", so leaving has to save the rename by itself. The
    // session's hall and the hall name on all 12 of its tables must follow, or the terminal would
    // go on under a hall that no longer exists.
    tap(&form, QStringLiteral("btnCikis"));
    QVERIFY(!form.isVisible());
    QCOMPARE(d.session.hall(), QStringLiteral("SALON 1"));
    QCOMPARE(db::scalar(d.db(), QStringLiteral("SELECT count(*) FROM Q_master_table WHERE "
                                               "hall_name = 'SALON 1'"))
                 .toInt(),
             12);
}

// A figure that is no figure is refused with the field named, on "Kaydet" and on "Çıkış",
// and keeps the screen open; closing drops what was not saved.
void SettingsScreenTest::refusedEntriesKeepTheScreen() {
    QFETCH(Engine, engine);
    Demo d(engine);
    ayarlar_frm form(d.session, &d.main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto *quota = child<QLineEdit>(&form, QStringLiteral("serviskota"));
    // Types straight into the field instead of using the keypad, since letters are wanted.
    // Selecting all first makes "yuz" replace the stored figure, not extend it.
    quota->setFocus();
    quota->selectAll();
    QTest::keyClicks(quota, QStringLiteral("yuz"));
    QString said;
    answerNextDialog(QStringLiteral("Tamam"), &said);
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(said, QStringLiteral("Servis Kota alanına sayı giriniz"));

    // Emptied before each new attempt; otherwise the text of the previous dialog would satisfy the
    // comparison even if no dialog came up.
    said.clear();
    answerNextDialog(QStringLiteral("Tamam"), &said);
    tap(&form, QStringLiteral("btnCikis"));
    QCOMPARE(said, QStringLiteral("Servis Kota alanına sayı giriniz"));
    QVERIFY(form.isVisible());

    // Another page is not shown while this one cannot be posted.
    said.clear();
    answerNextDialog(QStringLiteral("Tamam"), &said);
    choosePage(form, QStringLiteral("Masa Tanımları"));
    QCOMPARE(said, QStringLiteral("Servis Kota alanına sayı giriniz"));
    // The tab list must also be back on the first page, not just the page content, so that the two
    // do not disagree after a refusal.
    QCOMPARE(form.tabs()->currentRow(), 0);

    // A name another hall has, in other letters.
    quota->setText(QStringLiteral("0"));
    auto *name = child<QLineEdit>(&form, QStringLiteral("hall_name"));
    // BAR exists, so "bar" is refused only if names are compared without regard to case. Moving to
    // the next hall posts the record just as saving does, and the counter has to stay at "1 / 3".
    name->setText(QStringLiteral("bar"));
    said.clear();
    answerNextDialog(QStringLiteral("Tamam"), &said);
    tap(&form, QStringLiteral("btnSonraki"));
    QCOMPARE(said, QStringLiteral("Bu Pos Adı Zaten Kullanılıyor"));
    QCOMPARE(child<QLabel>(&form, QStringLiteral("kayitSayaci"))->text(), QStringLiteral("1 / 3"));

    // Closing without posting (the window's own close, as a kiosk would not offer) drops it.
    form.done(QDialog::Rejected);
    QVERIFY(!form.isVisible());
    QCOMPARE(name->text(), QStringLiteral("SALON"));
    QVERIFY(readHallSettings(d.db(), QStringLiteral("SALON")).found);
}

// "Renk" is picked and stored as the map reads it; a password set on the keypad is stored
// hashed and never shown; the navigator moves through the halls; "Sil" asks first.
void SettingsScreenTest::colourPasswordAndNavigator() {
    QFETCH(Engine, engine);
    Demo d(engine);
    ayarlar_frm form(d.session, &d.main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    tap(&form, QStringLiteral("btnSonraki"));
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_name"))->text(), QStringLiteral("BAHÇE"));
    // The colour dialog is modal and holds up the tap below until it closes. The timer has to be
    // started first, so that it fires inside the dialog's own event loop and can answer it;
    // started after the tap, it would never be reached.
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(255, 128, 0));
        dialog->accept();
    });
    tap(&form, QStringLiteral("RNK"));
    typeOnKeypad(&form, QStringLiteral("hall_pwd"), QStringLiteral("2468"));
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_pwd"))->echoMode(), QLineEdit::Password);
    tap(&form, QStringLiteral("btnKaydet"));
    HallSettings s = readHallSettings(d.db(), QStringLiteral("BAHÇE"));
    // The stored number has red in the lowest byte and green in the next: 255 + 128 * 256 = 33023,
    // written as decimal text. QColor's own rgb() order, with red above green and blue, would give
    // another number.
    QCOMPARE(s.overdueColor, QString::number(255 | (128 << 8)));
    QVERIFY(codeMatches(s.passwordHash, QStringLiteral("2468")));
    // The field is emptied after saving, so the next "Kaydet" posts an empty entry, which is the
    // case tested below.
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_pwd"))->text(), QString());

    // An empty entry keeps the password; "Şifreyi Kaldır" clears it.
    tap(&form, QStringLiteral("btnKaydet"));
    QVERIFY(codeMatches(readHallSettings(d.db(), QStringLiteral("BAHÇE")).passwordHash,
                        QStringLiteral("2468")));
    auto *clear = child<QCheckBox>(&form, QStringLiteral("sifreKaldir"));
    // The box can be ticked here because BAHÇE now has a password to remove.
    QVERIFY(clear->isEnabled());
    tap(clear);
    // No "Kaydet" in between: moving to the last hall has to post BAHÇE with the box ticked, and
    // the empty hash read below proves that it did.
    tap(&form, QStringLiteral("btnSon"));
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_name"))->text(), QStringLiteral("BAR"));
    QVERIFY(readHallSettings(d.db(), QStringLiteral("BAHÇE")).passwordHash.isEmpty());

    tap(&form, QStringLiteral("btnIlk"));
    QCOMPARE(child<QLineEdit>(&form, QStringLiteral("hall_name"))->text(), QStringLiteral("SALON"));
    // On the first hall there is nothing to go back to, so the button is disabled and a tap cannot
    // run past the start.
    QVERIFY(!child<QPushButton>(&form, QStringLiteral("btnOnceki"))->isEnabled());

    // "Sil": "Hayır" keeps the hall, "Evet" takes it with its tables.
    tap(&form, QStringLiteral("btnSon"));
    answerNextDialog(QStringLiteral("Hayır"));
    tap(&form, QStringLiteral("btnSil"));
    QVERIFY(readHallSettings(d.db(), QStringLiteral("BAR")).found);
    answerNextDialog(QStringLiteral("Evet"));
    tap(&form, QStringLiteral("btnSil"));
    QVERIFY(!readHallSettings(d.db(), QStringLiteral("BAR")).found);
    QCOMPARE(db::scalar(d.db(), QStringLiteral("SELECT count(*) FROM Q_master_table WHERE "
                                               "hall_name = 'BAR'"))
                 .toInt(),
             0);
    // BAR was the last of three halls, so after its removal the form falls back to the new last
    // one, the second of two.
    QCOMPARE(child<QLabel>(&form, QStringLiteral("kayitSayaci"))->text(), QStringLiteral("2 / 2"));
    choosePage(form, QStringLiteral("Masa Tanımları"));
    QVERIFY(shownTables(tablesGrid(form)).filter(QStringLiteral("BAR|")).isEmpty());
}

// "Masa Tanımları": free tables only; a row renamed and reordered is saved when the row is
// left; a name taken or a table opened meanwhile is refused.
void SettingsScreenTest::tableDefinitions() {
    QFETCH(Engine, engine);
    Demo d(engine);
    // Opens table 3 in the database before the form is built, so the list is expected to lack it
    // from the start.
    db::exec(d.db(), QStringLiteral("UPDATE Q_master_table SET subtotal = 40, waiter = 'Ali' "
                                    "WHERE hall_name = 'SALON' AND Masa = '3'"));
    ayarlar_frm form(d.session, &d.main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    choosePage(form, QStringLiteral("Masa Tanımları"));
    QTableView *view = tablesGrid(form);
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("P.O.S."));
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Masa No"));
    QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Sıra"));
    QCOMPARE(view->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Renk"));
    QCOMPARE(rowOf(view, QStringLiteral("SALON"), QStringLiteral("3")), -1);
    // Table 4 of the same hall is listed, so the -1 for table 3 means that it was left out and not
    // that the hall is missing.
    QVERIFY(rowOf(view, QStringLiteral("SALON"), QStringLiteral("4")) >= 0);

    editCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("4")), 1,
             QStringLiteral("Pencere"));
    // The row is already found by its new name although it has not been saved yet: the edit is in
    // the model first.
    editCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("Pencere")), 2,
             QStringLiteral("40"));
    // Answers the colour dialog from inside its event loop, so it is started before the tap on the
    // colour cell that opens it.
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    });
    tapCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("Pencere")), 3);
    // Going to another row is what saves the edited one; nothing else here asks for a save.
    tapCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("5")), 1);
    QCoreApplication::processEvents();
    // One query brings name, order and colour together. Blue sits in the third byte, so pure blue
    // is 0xff0000 and arg() writes it in decimal: "Pencere|40|16711680".
    QCOMPARE(db::scalar(d.db(), QStringLiteral("SELECT Masa || '|' || sira || '|' || RNK FROM "
                                               "Q_master_table WHERE hall_name = 'SALON' AND "
                                               "Masa = 'Pencere'"))
                 .toString(),
             QStringLiteral("Pencere|40|%1").arg(0xff0000));

    // Another terminal opens table 5 while it is listed: its new name is refused.
    db::exec(d.db(), QStringLiteral("UPDATE Q_master_table SET subtotal = 12 WHERE "
                                    "hall_name = 'SALON' AND Masa = '5'"));
    editCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("5")), 1,
             QStringLiteral("Kapi"));
    QString said;
    // The edit alone raises nothing; the dialog comes with the tap on table 6, which leaves the
    // edited row and tries to save it.
    answerNextDialog(QStringLiteral("Tamam"), &said);
    tapCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("6")), 1);
    QCOMPARE(said, QStringLiteral("Masa Açık, Değiştirilemez"));
    QCOMPARE(db::scalar(d.db(), QStringLiteral("SELECT count(*) FROM Q_master_table WHERE "
                                               "Masa = 'Kapi'"))
                 .toInt(),
             0);
    // Closing drops the refused row; shown again, the open table is not listed.
    form.done(QDialog::Rejected);
    form.show();
    QCoreApplication::processEvents();
    // Chosen again after reopening, and the grid is looked up afresh before it is read.
    choosePage(form, QStringLiteral("Masa Tanımları"));
    view = tablesGrid(form);
    QCOMPARE(rowOf(view, QStringLiteral("SALON"), QStringLiteral("5")), -1);

    // A name the hall already has.
    editCell(view, rowOf(view, QStringLiteral("SALON"), QStringLiteral("6")), 1,
             QStringLiteral("7"));
    said.clear();
    answerNextDialog(QStringLiteral("Tamam"), &said);
    // The edited row has not been left this time, so "Çıkış" itself has to post it. Table 7 exists
    // in SALON, the post is refused, and the form must stay open.
    tap(&form, QStringLiteral("btnCikis"));
    QCOMPARE(said, QStringLiteral("Masa Kodu Zaten Kullanılıyor"));
    QVERIFY(form.isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(SettingsScreenTest)
#include "tst_settings_screen.moc"
