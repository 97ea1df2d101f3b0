// The settings screen's list pages offscreen, driven through their own controls.
#include "admin/list_pages.h"
#include "admin/settings_lists.h"
#include "common/widgets/notice.h"
#include "common/widgets/theme.h"
#include "tests/admin/halls_and_departments.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;
using test::editCell;
using test::tapCell;

namespace {

// The tests below count on what this adds beside the halls and departments. NAKIT makes the
// payment grid two lines high with its new-row line, and Adana Kebap is the single product behind
// the "Hit Ürünler" row count and the price that is filled in.
void seed(const QSqlDatabase &db) {
    test::addHallsAndDepartments(db);
    db::insertRow(
        db, QStringLiteral("Q_odemetipi"),
        {{QStringLiteral("odemetipi"), QStringLiteral("NAKIT")}, {QStringLiteral("SIRA"), 1}});
    // URUN marks the product as sold, which the pick-list of undiscounted products requires.
    // SFIYAT is the price the second column must show after the product is chosen.
    db::insertRow(db, QStringLiteral("Q_ITEMS"),
                  {{QStringLiteral("ADI"), QStringLiteral("Adana Kebap")},
                   {QStringLiteral("URUN"), true},
                   {QStringLiteral("SFIYAT"), QStringLiteral("250.5")}});
}

// The pages in a window of the screen's size, as the settings screen holds them.
struct Pages {
    // The session is built on the connection of scratch, so scratch has to be declared before it.
    // Tables are seeded before listPages() creates the pages, which lets them find their rows from
    // the start.
    explicit Pages(Engine engine) : scratch(engine), session(scratch.db(), QStringLiteral("TERM")) {
        seed(scratch.db());
        window.setGeometry(QRect(QPoint(0, 0), QSize(1024, 768)));
        auto *layout = new QVBoxLayout(&window);
        tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        for (SettingsPage *page : listPages(session, tabs)) {
            // The caption becomes the tab text, and open() finds a page by that text.
            tabs->addTab(page, page->caption());
            // The screen's part: a saved pick-list reloads every page.
            QObject::connect(page, &SettingsPage::listsChanged, &window, [this] {
                // The page that sent the signal is reloaded too, so after a save its grid shows
                // what the database holds and not what was typed. The cast relies on this loop
                // being the one place that adds tabs, with nothing but SettingsPage objects.
                for (int i = 0; i < tabs->count(); ++i)
                    static_cast<SettingsPage *>(tabs->widget(i))->reload();
            });
        }
        window.show();
    }
    // Brings the page with this caption to the front and returns it, or nullptr when no tab
    // carries the caption. The match is exact, Turkish letters included.
    SettingsPage *open(const QString &caption) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption) {
                tabs->setCurrentIndex(i);
                auto *page = static_cast<SettingsPage *>(tabs->widget(i));
                // Rows a test inserted after the pages were built come in here. testSlip() depends
                // on it for its two printer routes.
                page->reload();
                QCoreApplication::processEvents(); // laid out before a cell is clicked
                return page;
            }
        return nullptr;
    }
    // Members are destroyed in reverse order: the window goes first and takes the tabs and pages
    // with it, then the session, and the database last. Moving scratch down would leave the others
    // holding a connection whose database is gone.
    test::ScratchDatabase scratch;
    Session session;
    QWidget window;
    QTabWidget *tabs = nullptr;
};

// Sends one press and release per character, with the character as the event's text and no real
// key code. Letters and spaces thus arrive without a mapping to keys. The text is added at the
// cursor, so a caller who wants to replace the content clears it first.
void typeText(QWidget *widget, const QString &text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reads the display role, so this is the text a user sees in the cell, which may differ in form
// from the stored value.
QString cell(QTableView *view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Every visible control inside the window.
QStringList outside(QWidget *window) {
    QStringList found;
    // One pixel of tolerance on each side: at 1024x768 a box may reach from -1 to 1024 across, and
    // anything beyond that is reported.
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() leaves out what a hidden tab contains, so a caller has to bring each tab
        // to the front before checking it. Popups and other top-level widgets are skipped because
        // they are not laid out inside this window.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        // Positions are relative to the direct parent. Mapping them to the window makes nested
        // controls comparable with its rectangle.
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(box))
            found << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                   QLatin1String(w->metaObject()->className()));
    }
    return found;
}

} // namespace

// Qt Test runs the private slots in order and repeats a slot for each row of its _data partner.
// The engine tests build a fresh Pages per row, so no test sees rows another one saved.
class ListPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Applied once before the first test, since fonts and margins of the theme affect the sizes
    // that fitsTheWindow() measures.
    void initTestCase() { theme::apply(*qApp); }
    void captions();
    void paymentType_data() { test::addEngineRows(); }
    void paymentType();
    void cellsTakeTheScreenKeyboard();
    void productBringsItsPrice_data() { test::addEngineRows(); }
    void productBringsItsPrice();
    void testSlip_data() { test::addEngineRows(); }
    void testSlip();
    void fitsTheWindow_data();
    void fitsTheWindow();
};

// Holds the tabs to their exact texts and order, then looks at a list that takes no new rows.
void ListPagesTest::captions() {
    Pages pages(Engine::SQLite);
    QStringList captions;
    for (int i = 0; i < pages.tabs->count(); ++i)
        captions << pages.tabs->tabText(i);
    QCOMPARE(captions, (QStringList{"Menu Tanımları", "Siparis Yazıcıları", "Ödeme Tip", "Depolar",
                                    "Hit Ürünler", "Masraf Yerleri", "Kur Girisi", "Süreli Ayar",
                                    "Terazi Ayarları", "Indirimsiz Urunler"}));
    // The lists without inserts have no new-row line and no "Sil".
    pages.open(QStringLiteral("Hit Ürünler"));
    auto *hits = pages.window.findChild<QTableView *>(QStringLiteral("hit_urunler_liste_grid"));
    // Adana Kebap alone. A new-row line would make this 2.
    QCOMPARE(hits->model()->rowCount(), 1);
    // The button exists but is hidden, so it is looked up first and then asked whether it would
    // show with the window.
    QVERIFY(!pages.window.findChild<QPushButton *>(QStringLiteral("hit_urunler_liste_sil"))
                 ->isVisibleTo(&pages.window));
}

void ListPagesTest::paymentType() {
    QFETCH(Engine, engine);
    Pages pages(engine);
    SettingsPage *page = pages.open(QStringLiteral("Ödeme Tip"));
    // Has to watch before the first edit, because the test also proves that a refused row sends no
    // signal.
    QSignalSpy changed(page, &SettingsPage::listsChanged);
    auto *grid = page->findChild<QTableView *>(QStringLiteral("odeme_tip_liste_grid"));
    QCOMPARE(grid->model()->rowCount(), 2); // NAKIT and the new-row line

    // A name that exists is refused, and the row stays to be mended.
    editCell(grid, 1, 0, QStringLiteral("2"));
    editCell(grid, 1, 1, QStringLiteral("nakit"));
    QString refusal;
    // Armed before the tap, because it is the tap on row 0 that leaves the new row and brings up
    // the refusal.
    test::answerNextDialog(QStringLiteral("Tamam"), &refusal);
    tapCell(grid, 0, 1);
    QCOMPARE(refusal, QStringLiteral("Bu ödeme tipi zaten tanımlı: nakit"));
    QCOMPARE(changed.count(), 0);

    // F2 opens the editor of the current cell without another tap. This works only if the refusal
    // has put the user back on the name in row 1.
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = test::openCellEditor(grid);
    QVERIFY(editor);
    // The editor still holds "nakit", and typing would add to it.
    editor->clear();
    typeText(editor, QStringLiteral("YEMEK KARTI"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    tapCell(grid, 0, 1); // leaving the row posts it
    QTRY_COMPARE(changed.count(), 1);

    // Reloaded from the database: the new type, its order, a new-row line under it.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(cell(grid, 1, 1), QStringLiteral("YEMEK KARTI"));
    QCOMPARE(cell(grid, 1, 0), QStringLiteral("2"));
    // Asks the table itself, so an order that was merely left standing in the grid does not pass.
    QCOMPARE(
        db::scalar(pages.scratch.db(),
                   QStringLiteral("SELECT SIRA FROM Q_odemetipi WHERE odemetipi = 'YEMEK KARTI'"))
            .toInt(),
        2);
}

// A cell is typed without a physical keyboard: a second tap opens its editor, a tap into the
// editor brings up the on-screen keyboard, leaving the row posts it.
void ListPagesTest::cellsTakeTheScreenKeyboard() {
    Pages pages(Engine::SQLite);
    SettingsPage *page = pages.open(QStringLiteral("Depolar"));
    auto *grid = page->findChild<QTableView *>();
    QVERIFY(grid);
    // With two departments rowCount() is 3, which makes the new-row line row 2.
    const int newLine = grid->model()->rowCount() - 1; // after MUTFAK and BAR
    tapCell(grid, newLine, 1);
    // Two taps within the double-click interval would count as a double click. The extra 50 ms
    // keep the second one a separate tap.
    QTest::qWait(QApplication::doubleClickInterval() + 50); // a second tap, not a double tap
    tapCell(grid, newLine, 1);
    QLineEdit *editor = nullptr;
    // The assignment sits inside the condition so that it is repeated until an editor turns up.
    // Afterwards the pointer is known to be set.
    QTRY_VERIFY((editor = test::openCellEditor(grid)) != nullptr);
    test::typeOnKeyboard(editor, QStringLiteral("FIRIN/2"));
    QCOMPARE(test::openCellEditor(grid), editor); // the keyboard did not close the editor
    QCOMPARE(editor->text(), QStringLiteral("FIRIN/2"));
    tapCell(grid, 0, 1);
    // Polls the table until the row has been posted. The name is bound as a value and not written
    // into the SQL.
    QTRY_VERIFY(db::scalar(pages.scratch.db(),
                           QStringLiteral("SELECT count(*) FROM Q_Department WHERE DEPARTMENT = "
                                          ":d"),
                           {{QStringLiteral("d"), QStringLiteral("FIRIN/2")}})
                    .toInt() == 1);
}

void ListPagesTest::productBringsItsPrice() {
    QFETCH(Engine, engine);
    Pages pages(engine);
    SettingsPage *page = pages.open(QStringLiteral("Indirimsiz Urunler"));
    auto *grid = page->findChild<QTableView *>(QStringLiteral("indirimsiz_urunler_liste_grid"));
    // No undiscounted product is seeded here, so row 0 is the new-row line and column 0 its
    // product.
    tapCell(grid, 0, 0);
    QTest::keyClick(grid, Qt::Key_F2);
    // Item views make their cell editors children of the viewport, and for this column the editor
    // is a pick-list.
    auto *choice = grid->viewport()->findChild<QComboBox *>();
    QVERIFY(choice);
    choice->setCurrentText(QStringLiteral("Adana Kebap"));
    QTest::keyClick(choice, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Nobody typed this cell: choosing the product filled in its SFIYAT.
    QCOMPARE(cell(grid, 0, 1), QStringLiteral("250.5"));
    // Posts the row without leaving it. The table is read next, so this must have succeeded.
    QVERIFY(page->commit());
    // Compared as a number, by way of text, so that a price returned as 250.50 would pass as well.
    QCOMPARE(db::scalar(pages.scratch.db(), QStringLiteral("SELECT SFIYAT FROM Q_ITEMS_IND"))
                 .toString()
                 .toDouble(),
             250.5);

    // The fixed-menu rule under the grid.
    auto *constant = page->findChild<QLineEdit *>(QStringLiteral("edConstant"));
    QCOMPARE(constant->text(), QStringLiteral("0"));
    // A negative number is accepted here, and it is stored as typed.
    constant->setText(QStringLiteral("-1"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    QCOMPARE(readConstant(pages.scratch.db()).exactText(), QStringLiteral("-1"));
    constant->clear(); // an empty editor saves nothing
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    QCOMPARE(readConstant(pages.scratch.db()).exactText(), QStringLiteral("-1"));
}

void ListPagesTest::testSlip() {
    QFETCH(Engine, engine);
    Pages pages(engine);
    QTcpServer printer;
    // Without a port argument the system picks a free one, so test runs side by side do not
    // collide.
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&] {
        QTcpSocket *socket = printer.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [&received, socket] { received += socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::readChannelFinished, socket,
                         [socket] { socket->close(); });
    });
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString taken = QStringLiteral("127.0.0.1:%1").arg(printer.serverPort());
    const QString refused = QStringLiteral("tcp://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // Inserted straight into the table in this order, MUTFAK then BAR, which the test taps as rows
    // 0 and 1 once open() has reloaded the page.
    for (const auto &[department, path] : {std::pair{"MUTFAK", taken}, {"BAR", refused}})
        db::insertRow(pages.scratch.db(), QStringLiteral("Q_Admin_Details"),
                      {{QStringLiteral("hall_name"), QStringLiteral("SALON")},
                       {QStringLiteral("DEPARTMENT"), QString::fromUtf8(department)},
                       {QStringLiteral("PRNT_PATH"), path}});

    SettingsPage *page = pages.open(QStringLiteral("Siparis Yazıcıları"));
    auto *grid = page->findChild<QTableView *>(QStringLiteral("siparis_yazicilari_liste_grid"));
    auto *test = page->findChild<QPushButton *>(QStringLiteral("btnTest"));

    // Makes the MUTFAK route the current row, the one the test button prints to.
    tapCell(grid, 0, 3);
    QTest::mouseClick(test, Qt::LeftButton);
    // Looked up with no wait: the outcome has to be on show by the time the click returns.
    const Notice *notice = Notice::current(&pages.window);
    QVERIFY(notice);
    QVERIFY(!notice->failed());
    QVERIFY2(notice->text().contains(QStringLiteral("Yazıcı Testi Başarılı: ") + taken),
             qPrintable(notice->text()));
    // The notice can come before this side has read all bytes, hence the wait. The hall and
    // department on the slip are those of the tapped row.
    QTRY_VERIFY(received.contains("\r\nSalon    : SALON\r\nDepartman: MUTFAK\r\n"));
    QVERIFY(received.startsWith("\x1b!0\r\nKAVRANO YAZICI TESTI\r\n"));

    tapCell(grid, 1, 3);
    QTest::mouseClick(test, Qt::LeftButton);
    // Fetched anew, since the notice of the first click need not be the one showing now.
    notice = Notice::current(&pages.window);
    QVERIFY(notice);
    QVERIFY(notice->failed());
    QVERIFY2(notice->text().contains(QStringLiteral("Yazıcıya yazılamadı: ") + refused),
             qPrintable(notice->text()));
}

// The same pages have to fit both the size Pages starts with and a much larger window.
void ListPagesTest::fitsTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void ListPagesTest::fitsTheWindow() {
    QFETCH(QSize, size);
    Pages pages(Engine::SQLite);
    pages.window.setGeometry(QRect(QPoint(0, 0), size));
    for (int i = 0; i < pages.tabs->count(); ++i) {
        pages.open(pages.tabs->tabText(i));
        // outside() ignores hidden tabs, so a page with tabs of its own is measured once for each
        // of them.
        for (QTabWidget *inner : pages.tabs->widget(i)->findChildren<QTabWidget *>())
            for (int t = 0; t < inner->count(); ++t) {
                inner->setCurrentIndex(t);
                QCoreApplication::processEvents();
                const QStringList bad = outside(&pages.window);
                QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral(", "))));
            }
        // Covers the pages without inner tabs. The caption in the message tells which page
        // overflowed.
        QCoreApplication::processEvents();
        const QStringList bad = outside(&pages.window);
        QVERIFY2(bad.isEmpty(), qPrintable(pages.tabs->tabText(i) + QStringLiteral(": ") +
                                           bad.join(QStringLiteral(", "))));
    }
}

QTEST_MAIN(ListPagesTest)
#include "tst_list_pages.moc"
