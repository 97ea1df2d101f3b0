// "Fatura Detayları" as a cashier uses it: opened with "&Fatura" from the payment screen, the
// buyer from the table's card or from "Cari  Seç", the amount in words, "Yazdır", and the
// screen inside the smallest and the largest terminal.
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/theme.h"
#include "payment/amount_in_words.h"
#include "payment/fatura_frm.h"
#include "payment/hesap_frm.h"
#include "reports/report_catalogue.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/payment/invoice_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

using namespace kavrano;
using namespace kavrano::test;
using namespace kavrano::payment;
using db::Engine;

namespace {

// Sets up what one test needs: a fixture on the chosen engine, a session on its database, and the
// window that parents the screen under test. Tests declare it before their screens, so a screen is
// destroyed before the window that parents it, and the session goes before the fixture whose
// database it was given.
struct Scene {
    InvoiceFixture f;
    std::unique_ptr<Session> session;
    QWidget main; // the main screen the payment screens cover

    explicit Scene(Engine engine, QSize size = {1024, 768}) : f(engine) {
        // The templates go into the same scratch folder that becomes the session's program folder
        // below; the two paths have to stay equal.
        reports::installTemplates(f.scratch.dir());
        session = SettlementFixture::session(f.db());
        session->setProgramDir(f.scratch.dir());
        main.resize(size);
        main.show();
    }
};

// A missing field comes back as "(none)", so it shows up as a mismatch in the comparison and can't
// be mistaken for an empty field.
QString text(QWidget *screen, const char *field) {
    auto *edit = control<QLineEdit>(screen, QLatin1String(field));
    return edit ? edit->text() : QStringLiteral("(none)");
}

// Flattens the VAT grid to one string per row, headings first and cells joined with '|'. It reads
// the model, so scrolling and column widths don't affect the result; with no grid the list is
// empty.
QStringList gridRows(QWidget *screen) {
    QStringList out;
    auto *grid = control<QTableView>(screen, QStringLiteral("grdKdv"));
    if (!grid)
        return out;
    const QAbstractItemModel *m = grid->model();
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    out << header.join(QLatin1Char('|'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class InvoiceScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        theme::apply(*qApp);
        // The expected amounts use a decimal comma, as in "244,20", so the default locale is fixed
        // here and not taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    // Qt Test runs the _data slot first and then the test once per row; the rows supply the
    // "engine" column that QFETCH reads.
    void openedFromThePaymentScreen_data() { addEngineRows(); }
    void openedFromThePaymentScreen();
    void buyerChosenLeavesTheTable_data() { addEngineRows(); }
    void buyerChosenLeavesTheTable();
    void printsThroughTheHook_data() { addEngineRows(); }
    void printsThroughTheHook();
    void fits_data() { addEngineAndSizeRows(); }
    void fits();
};

// "&Fatura" opens the screen for the table: its caption, the card's buyer, the figures, the
// VAT groups; the words start empty and "Yazıyla" writes them.
void InvoiceScreensTest::openedFromThePaymentScreen() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine);
    hesap_frm payment(*s.session, QString(), &s.main);
    payment.show();
    QStringList seen;
    // Must be registered before the tap on btn3 that opens the screen. The callback fills the list
    // by reference, and the list is compared as soon as that tap returns.
    whenShown(QStringLiteral("fatura_frm"), [&seen](QWidget *screen) {
        seen << screen->windowTitle();
        // The order here is the order of the expected list. txtTutar is read twice: empty now, and
        // in words after btnYaziyla.
        for (const char *field : {"Txtisim", "txtAdres", "txtAdres2", "txtMusVd", "txtMusVdNo",
                                  "edtkart", "txtTutar", "edtservis", "edtalt"})
            seen << text(screen, field);
        seen << gridRows(screen);
        tap(screen, QStringLiteral("btnYaziyla"));
        seen << text(screen, "txtTutar");
        tap(screen, QStringLiteral("btnKapat"));
    });
    tap(&payment, QStringLiteral("btn3"));
    // The figures agree with each other: 15,00 and 75,00 at 10% and 75,00 at 20% make 16,50 +
    // 82,50 + 90,00 = 189,00, and the 55,20 in edtservis brings that to the 244,20 in edtalt.
    QCOMPARE(seen,
             (QStringList{"Fatura Masa No:..5 Masa Adı:..Pencere  Garson:..Garson Elif", Buyer,
                          "Bağdat Cad. No:5 Kadıköy", "", "Kadıköy", "1234567890", "", "", "55,20",
                          "244,20", "-----|Tutar|KDV", "ICECEK|15,00|10", "YIYECEK|75,00|10",
                          "ICECEK|75,00|20", "İki Yüz Kırk Dört Türk Lirası Yirmi Kuruş"}));
    QVERIFY(payment.isVisible()); // back on the payment screen, nothing settled
    QVERIFY(!payment.settled());
}

// "Cari  Seç" takes another card's details for the invoice; the table keeps its account.
void InvoiceScreensTest::buyerChosenLeavesTheTable() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine);
    // These values differ from the details the table's own buyer shows, so finding them on the
    // screen proves they came from the chosen card.
    s.f.setCard(QStringLiteral("C0002"), QStringLiteral("Verda"), QStringLiteral("Moda"));
    s.f.setCard(QStringLiteral("C0002"), QStringLiteral("Verno"), QStringLiteral("42"));
    s.f.setCard(QStringLiteral("C0002"), QStringLiteral("Adres"), QStringLiteral("Moda Cad. 1"));
    // Read after the card is edited and before the screen opens, so a later difference could only
    // come from choosing the buyer.
    const QString header = s.f.header();
    fatura_frm screen(*s.session, QString(), &s.main);
    screen.show();
    whenShown(QStringLiteral("carisec_frm"), [](QWidget *chooser) {
        auto *cards = control<QListWidget>(chooser, QStringLiteral("kartlar"));
        if (!cards)
            return;
        for (int row = 0; row < cards->count(); ++row)
            if (cards->item(row)->text().startsWith(QStringLiteral("Ahmet Yılmaz"))) {
                QListWidgetItem *item = cards->item(row);
                // visualItemRect gives viewport coordinates, so a row scrolled out of sight has to
                // be brought into view before its centre can be clicked.
                cards->scrollToItem(item);
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                                  cards->visualItemRect(item).center());
            }
        tap(chooser, QStringLiteral("btnSec"));
    });
    tap(&screen, QStringLiteral("btnCariSec"));
    QCOMPARE((QStringList{text(&screen, "Txtisim"), text(&screen, "txtAdres"),
                          text(&screen, "txtMusVd"), text(&screen, "txtMusVdNo")}),
             (QStringList{"Ahmet Yılmaz", "Moda Cad. 1", "Moda", "42"}));
    QCOMPARE(s.f.header(), header);
}

// "Yazdır" lays the form out from the fields and boxes as they stand, through the hook.
void InvoiceScreensTest::printsThroughTheHook() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine);
    // Compared again after printing, to show that printing changes nothing in the snapshot.
    const QStringList before = s.f.snapshot();
    fatura_frm screen(*s.session, QString(), &s.main);
    QString printed;
    screen.printInvoice = [&printed](const reports::Template &, const reports::DataSets &,
                                     const reports::LaidOutReport &pages) {
        printed = reports::toText(pages);
    };
    screen.show();
    // The number, the words and the boxes are set before btnYazdir because the form takes them as
    // they stand at that moment; 4111 must come back as "Kart No 4111".
    typeOnKeyboard(&screen, QStringLiteral("edtkart"), QStringLiteral("4111"));
    tap(&screen, QStringLiteral("btnYaziyla"));
    tap(&screen, QStringLiteral("chk1"));
    tap(&screen, QStringLiteral("chk2"));
    tap(&screen, QStringLiteral("btnYazdir"));
    QStringList lines;
    // Keeps only the lines starting with one of these labels, in printed order. simplified()
    // collapses the column padding, and section() cuts the invoice date off the buyer's line so
    // that the result doesn't depend on the day.
    for (const QString &line : printed.split(QLatin1Char('\n')))
        for (const char *start : {"Ünvan", "İndirim", "Genel Toplam", "Yalnız", "Kart No", "Kredi"})
            if (line.simplified().startsWith(QString::fromUtf8(start)))
                lines << line.simplified().section(QStringLiteral(" Fatura Tarihi"), 0, 0);
    QCOMPARE(lines, (QStringList{"Ünvan " + Buyer, "İndirim 63,00", "Genel Toplam 244,20",
                                 "Yalnız İki Yüz Kırk Dört Türk Lirası Yirmi Kuruş", "Kart No 4111",
                                 "Kredi Kartı ile tahsil edildi"}));
    QCOMPARE(s.f.snapshot(), before);
}

// The screen is expected to take exactly the size of the main window it covers, and then to show
// no layout problems at that size.
void InvoiceScreensTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Scene s(engine, size);
    fatura_frm screen(*s.session, QString(), &s.main);
    screen.show();
    // Sizes are measured only once the window is exposed; the short wait after it lets pending
    // layout events run.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTest::qWait(50);
    QCOMPARE(screen.size(), size);
    // Saved before the layout check, because a failing QVERIFY2 leaves the function and there
    // would be no picture to look at. The name holds only the size, so a later engine overwrites
    // the same file.
    screen.grab().save(
        QStringLiteral("/tmp/fatura_frm-%1x%2.png").arg(size.width()).arg(size.height()));
    const QStringList found = layoutProblems(&screen);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(InvoiceScreensTest)
#include "tst_invoice_screens.moc"
