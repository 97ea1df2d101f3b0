// "Ürün - Grup Listesi" offscreen, driven through its own controls: a restaurant's first group
// and product typed into an empty database, saved, and then sold by order entry; the screen
// on the smallest and the largest terminal.
#include "common/widgets/editable_rows.h"
#include "common/widgets/theme.h"
#include "sales/order_entry.h"
#include "schema/demo_restaurant.h"
#include "stock/urunler_frm.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kavrano;
using namespace kavrano::stock;
using db::Engine;
using test::chooseInCell;
using test::editCell;
using test::tap;
using test::tapCell;
using test::tapTab;

namespace {

// The test types these two names into cells, finds them again in drop-down lists and queries, and
// hands them to order entry. The delete message checked near the end spells the group out as a
// literal, so a change here needs one there too.
const QString group = QStringLiteral("PİDELER");
const QString product = QStringLiteral("Kıymalı Pide");

// The tap comes first because an item view handles a key press for its current cell; Space then
// flips the check box there.
void tick(QTableView *view, int row, int column) {
    tapCell(view, row, column);
    QTest::keyClick(view, Qt::Key_Space);
}

// Reads the display role, so it returns what the user sees: the price stored as 165.5 comes back
// as "165,5".
QString cell(QTableView *view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

QVariant one(const QSqlDatabase &db, const QString &sql, const db::Binds &b = {}) {
    return db::scalar(db, sql, b);
}

// Widgets that leave the window, or headers cut narrower than their caption.
QStringList problems(QWidget *window) {
    QStringList found;
    // One pixel of tolerance on each side: in a window 800 wide, a widget may start at x = -1 or
    // end one pixel past the edge before it is reported.
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Visibility is judged relative to the window, so the pages behind the current tab are
        // skipped and the caller must switch to a page before checking it. Children that are
        // windows themselves have their own geometry and do not count.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        bool scrolled = false;
        // A widget counts as scrolled when one of its ancestors is the viewport of a scroll area.
        // A table's header is a child of the table and not of its viewport, so it is still
        // measured.
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
                scrolled = scrolled || area->viewport() == p;
        // Scrolled content may lie beyond the edge, as the user can bring it into view.
        if (scrolled)
            continue;
        // Positions are relative to the direct parent, so they are mapped to window coordinates
        // before the comparison.
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(box))
            found << QStringLiteral("%1 (%2) leaves the window")
                         .arg(w->objectName(), QLatin1String(w->metaObject()->className()));
        // The minimum size hint is the width the caption needs. A button lower than 40 pixels is
        // reported with the same message, even if its text fits.
        if (const auto *button = qobject_cast<QPushButton *>(w))
            if (button->width() < button->minimumSizeHint().width() || button->height() < 40)
                found << QStringLiteral("button %1 is cut").arg(button->text());
        if (const auto *header = qobject_cast<QHeaderView *>(w)) {
            if (header->orientation() != Qt::Horizontal)
                continue;
            for (int i = 0; i < header->count(); ++i) {
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                // A hidden section has size 0 and would otherwise be reported. The 8 pixels are
                // room around the text: a caption 60 wide needs a section of at least 68.
                if (!header->isSectionHidden(i) &&
                    header->sectionSize(i) < header->fontMetrics().horizontalAdvance(text) + 8)
                    found << QStringLiteral("column %1 is cut").arg(text);
            }
        }
    }
    return found;
}

} // namespace

// Qt Test calls initTestCase once, then runs a test once for each row its _data slot adds. Both
// tests create their own scratch database per row, so no row sees what another one saved.
class ProductsScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Theme and default locale are set before a test builds a screen, because widgets are measured
    // with the applied style and QLocale objects take the default that holds when they are
    // created.
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void setUpFromEmpty_data() { test::addEngineRows(); }
    void setUpFromEmpty();
    void fits_data();
    void fits();
};

// One continuous scenario in which later steps use what earlier ones saved: the product needs the
// group, its option and the mandatory choice need the product's code, and the sale needs them all.
// Steps cannot be reordered or run alone.
void ProductsScreenTest::setUpFromEmpty() {
    QFETCH(Engine, engine);
    // Declared before the session and the form, so it is destroyed after them and the database
    // outlives its users.
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // What other screens set up: a category, the register's departments, a hall's table.
    db::insertRow(db, QStringLiteral("Q_CATEGORY"), {{"CATEGORY", "Yiyecek"}});
    for (const auto &[name, vat] : {std::pair{"KDV10", "10"}, std::pair{"KDV20", "20"}})
        db::insertRow(db, QStringLiteral("Q_yazarkasa_dep"), {{"DEPARTMENT", name}, {"kdv", vat}});
    db::insertRow(db, QStringLiteral("Q_Admin"), {{"hall_name", "SALON"}, {"fiyattipi", 1}});
    db::insertRow(db, QStringLiteral("Q_master_table"), {{"hall_name", "SALON"}, {"Masa", "1"}});
    Session session(db, QStringLiteral("TERM"));

    urunler_frm form(session);
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("pide.png"));
    QImage tile(64, 48, QImage::Format_RGB32);
    tile.fill(Qt::darkYellow);
    QVERIFY(tile.save(picture, "PNG"));
    // Answers the picture choice with the generated file, so the tap on btnResimSec needs no file
    // dialog. The lambda refers to the local string, which must live as long as the button can be
    // tapped.
    form.choosePicture = [&] { return picture; };
    form.show();
    // Simulated taps need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Ürün - Grup Listesi"));
    QCOMPARE(form.tabs()->count(), 3);
    QCOMPARE(form.tabs()->tabText(1), QStringLiteral("Grup Menu Ayarları"));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("gruplar_filtre"))->placeholderText(),
             QStringLiteral("Filtrele"));

    // A group on the new-row line, its category from the list; "Kaydet" saves it.
    QTableView *groups = form.groupRows()->view(0);
    // The empty table shows just the new-row line. After the first save the count is 2: the saved
    // row and a fresh new-row line.
    QCOMPARE(groups->model()->rowCount(), 1);
    // With no group saved there is no row a picture could belong to.
    QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnResimSec"))->isEnabled());
    editCell(groups, 0, urunler_frm::GroupGrup, group);
    chooseInCell(groups, 0, urunler_frm::GroupKategori, QStringLiteral("Yiyecek"));
    editCell(groups, 0, urunler_frm::GroupFatura, QStringLiteral("YIYECEK"));
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(groups->model()->rowCount(), 2);
    db::Rows g = db::exec(db, QStringLiteral("SELECT GRUP, CATEGORY, fatura, STOK, xchol FROM "
                                             "Q_Grups"));
    QVERIFY(g.next());
    QCOMPARE((QStringList{g.value(0).toString(), g.value(1).toString(), g.value(2).toString()}),
             (QStringList{group, "Yiyecek", "YIYECEK"}));
    // Neither flag was touched on the screen. A NULL would pass here as well, since toBool turns
    // it into false.
    QCOMPARE(g.value(3).toBool(), false);
    QCOMPARE(g.value(4).toBool(), false);

    // Its picture, saved at once; a shared option below it.
    tap(&form, QStringLiteral("btnResimSec"));
    QCOMPARE(cell(groups, 0, urunler_frm::GroupResim), QStringLiteral("✓"));
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("resimOnizleme"))->pixmap().isNull());
    // The stored bytes must begin with the PNG signature, so the column holds an image file and
    // not a path. The hex escape ends before the P, which is no hex digit.
    QVERIFY(
        one(db, QStringLiteral("SELECT resim FROM Q_Grups")).toByteArray().startsWith("\x89PNG"));
    QTableView *groupOptions = form.groupOptionRows()->view(0);
    QVERIFY(groupOptions->isEnabled());
    editCell(groupOptions, 0, urunler_frm::OrtakOzellik, QStringLiteral("Bol Kaşarlı"));
    editCell(groupOptions, 0, urunler_frm::OrtakFiyat, QStringLiteral("20"));
    tap(&form, QStringLiteral("btnKaydet"));
    // The shared option is tied to its group by name, in ADI.
    QCOMPARE(one(db, QStringLiteral("SELECT ADI FROM Q_ITEMS_ORTAK")).toString(), group);

    // A product: the group from its list, a VAT rate the department does not have.
    tapTab(form.tabs(), form.tabs()->tabText(urunler_frm::UrunlerPage));
    QTableView *products = form.productRows()->view(0);
    QCOMPARE(products->model()->rowCount(), 1);
    editCell(products, 0, urunler_frm::UrunAdi, product);
    chooseInCell(products, 0, urunler_frm::UrunGrup, group);
    editCell(products, 0, urunler_frm::UrunFiyat1, QStringLiteral("150"));
    editCell(products, 0, urunler_frm::UrunKdv, QStringLiteral("8"));
    chooseInCell(products, 0, urunler_frm::UrunDepartman, QStringLiteral("KDV10"));
    // Editors of an item view are children of its viewport, so the combo box is looked up there.
    auto *departments =
        products->viewport()->findChild<QComboBox *>(QStringLiteral("cmbDepartman"));
    QVERIFY(departments);
    QCOMPARE(departments->model()->columnCount(), 3);
    // Column 1 of the list's model holds the department's rate: 10 for KDV10, against the 8 typed
    // into the row.
    QCOMPARE(departments->model()->index(departments->currentIndex(), 1).data().toString(),
             QStringLiteral("10"));
    QString message;
    // Prepared before the tap, because a modal dialog would hold the tap up until somebody answers
    // it.
    test::answerNextDialog(QStringLiteral("Tamam"), &message);
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(message, QStringLiteral("KDV ORANLARI FARKLI"));
    // A refused save keeps the typed row pending and writes nothing, so the user can correct it in
    // place.
    QVERIFY(form.productRows()->hasPending());
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM Q_ITEMS")).toInt(), 0);

    // A price that is no number is refused naming its column.
    editCell(products, 0, urunler_frm::UrunKdv, QStringLiteral("10"));
    editCell(products, 0, urunler_frm::UrunFiyat2, QStringLiteral("1,2,3"));
    test::answerNextDialog(QStringLiteral("Tamam"), &message);
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(message, QStringLiteral("Fiyat2 sütununa bir sayı yazınız: \"1,2,3\" sayı değil."));
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM Q_ITEMS")).toInt(), 0);

    // Typed with a decimal comma, stored as 165.5 and shown with the comma again after saving.
    editCell(products, 0, urunler_frm::UrunFiyat2, QStringLiteral("165,5"));
    tick(products, 0, urunler_frm::UrunSecenek);
    tap(&form, QStringLiteral("btnKaydet"));
    QVERIFY(!form.productRows()->hasPending());
    QCOMPARE(products->model()->rowCount(), 2);
    db::Rows p = db::exec(db, QStringLiteral("SELECT KODU, receno, URUN, SFIYAT, sfiyat2, KDV, "
                                             "DEPARTMENT, secenek, GRUP FROM Q_ITEMS"));
    QVERIFY(p.next());
    // The code is kept because the option, the mandatory choice and the order entry lookup are all
    // compared with it further down.
    const QString code = p.value(0).toString();
    QCOMPARE(code.size(), 19); // "dd.MM.yyyy HH:mm:ss"
    QCOMPARE(p.value(1).toString(), code);
    QVERIFY(p.value(2).toBool());
    QCOMPARE(Decimal::fromVariantOr(p.value(3)), Decimal(150));
    QCOMPARE(Decimal::fromVariantOr(p.value(4)).exactText(), QStringLiteral("165.5"));
    QCOMPARE(Decimal::fromVariantOr(p.value(5)), Decimal(10));
    QCOMPARE(p.value(6).toString(), QStringLiteral("KDV10"));
    QVERIFY(p.value(7).toBool());
    QCOMPARE(p.value(8).toString(), group);
    QCOMPARE(cell(products, 0, urunler_frm::UrunFiyat2), QStringLiteral("165,5"));

    // Its own option, on the code it was given.
    QTableView *productOptions = form.productOptionRows()->view(0);
    QVERIFY(productOptions->isEnabled());
    editCell(productOptions, 0, urunler_frm::DetayMetin, QStringLiteral("Acılı"));
    editCell(productOptions, 0, urunler_frm::DetayFiyat, QStringLiteral("5"));
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(one(db, QStringLiteral("SELECT receno FROM Q_ITEMS_DETAYX")).toString(), code);

    // The group's mandatory choice takes the product's code.
    tapTab(form.tabs(), form.tabs()->tabText(urunler_frm::MenuPage));
    QTableView *menus = form.menuRows()->view(0);
    chooseInCell(menus, 0, urunler_frm::MenuGrup, group);
    chooseInCell(menus, 0, urunler_frm::MenuAdi, product);
    tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(one(db, QStringLiteral("SELECT KODU FROM Q_Items_D_Urun")).toString(), code);

    // A group that still has products stays.
    tapTab(form.tabs(), form.tabs()->tabText(urunler_frm::GruplarPage));
    // The tap makes the group's row current again, so that the delete button acts on it.
    tapCell(groups, 0, urunler_frm::GroupGrup);
    test::answerNextDialog(QStringLiteral("Tamam"), &message);
    tap(&form, QStringLiteral("gruplar_sil"));
    QCOMPARE(message, QStringLiteral("\"PİDELER\" grubunda 1 ürün var. Grubu silmeden önce "
                                     "ürünlerini silin ya da başka bir gruba taşıyın."));
    QCOMPARE(groups->model()->rowCount(), 2);

    tap(&form, QStringLiteral("btnCikis"));
    QVERIFY(!form.isVisible());

    // Order entry sells what was typed here, with its option.
    const sales::ProductChoice sold =
        sales::lookupProduct(db, QStringLiteral("SALON"), group, product);
    QVERIFY(sold.found);
    QCOMPARE(sold.code, code);
    QVERIFY(sold.hasOptions);
    sales::AddRequest r;
    r.hall = QStringLiteral("SALON");
    r.table = QStringLiteral("1");
    r.group = group;
    r.product = product;
    r.quantity = Decimal(1);
    r.extras = sales::productExtras(db, code);
    const Outcome<sales::AddResult> added = sales::addProduct(db, r);
    QVERIFY(added.ok());
    // 150 from Fiyat1 plus 5 for the product's own option. The second price of 165,5 and the
    // group's shared option of 20 must not enter the sum.
    QCOMPARE(added.value->unitPrice, Decimal(155));
}

void ProductsScreenTest::fits_data() {
    test::addEngineAndSizeRows();
}

void ProductsScreenTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    test::ScratchDatabase scratch(engine);
    QVERIFY(schema::fillDemo(scratch.db(), QStringLiteral("TERM")).ok());
    Session session(scratch.db(), QStringLiteral("TERM"));
    // A bare parent with the terminal's size; the form is expected to open exactly as large.
    QWidget main;
    main.setGeometry(QRect(QPoint(0, 0), size));
    main.show();
    urunler_frm form(session, &main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), size);
    for (int page = 0; page < form.tabs()->count(); ++page) {
        tapTab(form.tabs(), form.tabs()->tabText(page));
        // Lets the pending layout and paint events of the new page run before anything is
        // measured.
        QTest::qWait(20);
        // One engine is enough for the pictures. The result of save is ignored, so a picture that
        // cannot be written does not fail the test.
        if (engine == Engine::SQLite)
            form.grab().save(QStringLiteral("/tmp/urunler_frm-%1-%2x%3.png")
                                 .arg(page)
                                 .arg(size.width())
                                 .arg(size.height()));
        // Runs once per page, since widgets on the other pages are hidden and would be skipped.
        const QStringList found = problems(&form);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }
}

QTEST_MAIN(ProductsScreenTest)
#include "tst_products_screen.moc"
