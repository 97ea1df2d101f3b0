// "Oda Kredi" on the payment screen, and the room grid "Oda Sec" opened from the customer
// selection, driven as a cashier would.
#include "accounts/carisec_frm.h"
#include "accounts/koda_sec_frm.h"
#include "common/widgets/notice.h"
#include "common/widgets/theme.h"
#include "payment/hesap_frm.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/payment/room_fixture.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// Ends in a blank, which the dialog shows too; the comparison is with the whole text.
const QString NotFound = QStringLiteral("Tanımlı Oda Bulunamadı ");

// A hotel hall's billed table whose account is `account`, and the guest of room 101.
void hotelTable(SettlementFixture &f, const QString &account) {
    // The account is already on the table, so the payment screen takes the room from there and
    // does not ask for one.
    f.billTable({.account = account});
    addHotelGuest(f.db());
    // Without this flag the room button stays hidden and could not be tapped.
    db::exec(f.db(), QStringLiteral("UPDATE Q_Admin SET otel = :o WHERE hall_name = :h"),
             {{QStringLiteral("o"), true}, {QStringLiteral("h"), Hall}});
}

// The room list file of the tests: three rooms, the last field of each not shown.
QString writeRoomList(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("odalar.txt"));
    QFile file(path);
    // The file is closed when it goes out of scope here, so the content is complete before a
    // caller opens it. The rows differ on purpose: an empty last field, and one with a blank
    // before the mark and a fourth field.
    if (file.open(QIODevice::WriteOnly))
        file.write("101_Deniz Kaya_HB\r\n102_J. Smith_\r\n103 _Şükrü Işık_BB_x\r\n");
    return path;
}

// One text for each row with the cells joined by "|", so an empty last cell shows as a "|" at the
// end.
QStringList cellsOf(QTableView *grid) {
    QStringList cells;
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < model->columnCount(); ++column)
            line << model->index(row, column).data().toString();
        cells << line.join(QLatin1Char('|'));
    }
    return cells;
}

} // namespace

// Real screens over a main window of a terminal's size. Blocking dialogs and the room grid are
// handled by callbacks set up before the tap that opens them; afterwards the screen, the choice
// and the database are compared.
class RoomScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The theme changes fonts and sizes, so it has to be in place
    // before a layout is measured.
    void initTestCase() { theme::apply(*qApp); }
    void odaKredi_data();
    void odaKredi();
    void roomChosenFromTheList_data() { test::addEngineRows(); }
    void roomChosenFromTheList();
    void missingRoomList();
    void fits_data() { test::addEngineAndSizeRows(); }
    void fits();
};

void RoomScreensTest::odaKredi_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("answer"); // the button pressed on the dialog shown
    QTest::addColumn<QString>("shown");  // its text
    QTest::addColumn<bool>("charged");
    const QString question = QStringLiteral("Odayı Krediye Atmak istiyor musunuz ?");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // The room as the grid writes it, with its mark; the rows written must have the bare 101.
        QTest::addRow("%s: charged", e.constData())
            << engine << QStringLiteral("_101") << QStringLiteral("Evet") << question << true;
        QTest::addRow("%s: not charged after all", e.constData())
            << engine << QStringLiteral("_101") << QStringLiteral("Hayır") << question << false;
        // This dialog is the refusal and not the question, hence the other button.
        QTest::addRow("%s: a room with no open stay", e.constData())
            << engine << QStringLiteral("_102") << QStringLiteral("Tamam") << NotFound << false;
    }
}

// One tap on the room button, one answer, then the same checks for all cases: a charge writes each
// row, anything else writes none.
void RoomScreensTest::odaKredi() {
    QFETCH(Engine, engine);
    QFETCH(QString, account);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(bool, charged);
    SettlementFixture f(engine);
    hotelTable(f, account);
    auto session = SettlementFixture::session(f.db());
    QWidget main;
    main.resize(1024, 768);
    main.show();
    payment::hesap_frm screen(*session, QString(), &main);
    screen.show();
    // Taps are sent to a window, so it has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    StuckDialogGuard guard;
    QString content;
    // Set before the tap, which returns only after the dialog is closed. The text is written
    // through the pointer, so content has to live until then.
    answerNextDialog(answer, &content);
    tap(&screen, QStringLiteral("btn7"));
    QCOMPARE(content, shown);
    QCOMPARE(screen.settled(), charged);
    // After a no or a refusal the screen stays open, and the cashier can choose another way to
    // pay.
    QCOMPARE(screen.isVisible(), !charged);
    QCOMPARE(f.lines(), charged ? 0 : 1);
    // 100 on the bill: 300 + 100 = 400, less 100 paid leaves 300. No row at all if it was not
    // charged.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT detay, borc, topborc, kalan FROM folioextra "
                                         "WHERE detay = '7'")),
             charged ? QStringList{QStringLiteral("7|100|400|300")} : QStringList());
    // The mark is gone: the table had "_101", the account says 101.
    QCOMPARE(
        rows(f.db(), QStringLiteral("SELECT HESADI, Q_odemetipi, Borc FROM Q_Customer_details")),
        charged ? QStringList{QStringLiteral("101|KREDI|100")} : QStringList());
    QCOMPARE(
        rows(f.db(), QStringLiteral("SELECT islem, cari FROM Q_adisyon WHERE islem IS NOT NULL")),
        charged ? QStringList{QStringLiteral("KREDI|101")} : QStringList());
    // Expected in every case, charged or not: a room charge brings no money to the cash desk.
    QCOMPARE(count(f.db(), QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 0);
}

// "Oda Seç" on the customer selection: the grid of the room list; "Seç" takes the selected
// cell as the account and closes both screens, and the table takes it as it takes an account.
void RoomScreensTest::roomChosenFromTheList() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    // Removes its files when destroyed, so it is declared before the screen that reads the list
    // and outlives it.
    QTemporaryDir dir;
    QWidget main;
    main.resize(1024, 768);
    main.show();
    accounts::carisec_frm selection(*session, &main);
    // Set before the room grid is opened, since the selection hands the file on to it.
    selection.setRoomListFile(writeRoomList(dir));
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    StuckDialogGuard guard;
    QStringList cells;
    // The grid is opened from inside the tap below and blocks it, so its handling is registered
    // first. Variables are captured by reference, which works because the callback runs before
    // that tap returns.
    whenShown(QStringLiteral("koda_sec_frm"), [&](QWidget *rooms) {
        auto *grid = control<QTableView>(rooms, QStringLiteral("grdOdalar"));
        if (!grid)
            return;
        // Read before "Seç" is tapped, as that closes the grid.
        cells = cellsOf(grid);
        // Row 1, column 0: the number of the second room.
        tapCell(grid, 1, 0);
        tap(rooms, QStringLiteral("btnSec"));
    });
    tap(&selection, QStringLiteral("btnOdaSec"));
    // Each field gets a "_" in front and the last one of each line is dropped: "101_Deniz Kaya_HB"
    // loses HB. The third line has four fields, so BB is shown and x is not, and the other rows
    // get an empty third cell. The blank after 103 is trimmed.
    QCOMPARE(cells,
             (QStringList{QStringLiteral("_101|_Deniz Kaya|"), QStringLiteral("_102|_J. Smith|"),
                          QStringLiteral("_103|_Şükrü Işık|_BB")}));
    QVERIFY(!selection.isVisible());
    QCOMPARE(selection.result(), int(QDialog::Accepted));
    QCOMPARE(selection.choice().kind, accounts::CustomerChoice::Kind::Account);
    // The cell is taken as it is shown, mark included; the mark is removed later, when the room is
    // charged.
    QCOMPARE(selection.choice().name, QStringLiteral("_102"));
    QVERIFY(!accounts::applyCustomerChoice(f.db(), Hall, Table, selection.choice()));
    // The fourth field of the header is the table's account.
    QCOMPARE(f.header().section(QLatin1Char('|'), 3), QStringLiteral("_102"));
}

// A list that can't be read must not stop the screen: it opens with an empty grid and a notice.
void RoomScreensTest::missingRoomList() {
    QTemporaryDir dir;
    // Only the name is made; no file is written there.
    const QString path = dir.filePath(QStringLiteral("mlist.txt"));
    QWidget main;
    main.resize(1024, 768);
    main.show();
    accounts::koda_sec_frm rooms(&main);
    rooms.setRoomListFile(path);
    rooms.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rooms));
    QCOMPARE(rooms.grid()->model()->rowCount(), 0);
    Notice *notice = Notice::current(&rooms);
    QVERIFY(notice);
    // The notice has to name the full path, so that someone at the terminal can see which file is
    // expected.
    QVERIFY2(notice->text().contains(path), qPrintable(notice->text()));
    // "Seç" with nothing to choose stays; "Çıkış" closes without a choice.
    tap(&rooms, QStringLiteral("btnSec"));
    QVERIFY(rooms.isVisible());
    tap(&rooms, QStringLiteral("btnCikis"));
    QVERIFY(!rooms.isVisible());
    // An empty choice tells the caller that no room was taken.
    QVERIFY(rooms.chosen().isEmpty());
}

// The room grid, and the customer selection with its "Oda Seç", inside both terminals.
void RoomScreensTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    SettlementFixture f(engine);
    f.billTable({});
    auto session = SettlementFixture::session(f.db());
    QTemporaryDir dir;
    QWidget main;
    // The size comes from the data row; the screens under test have this window as their parent.
    main.resize(size);
    main.show();
    accounts::carisec_frm selection(*session, &main);
    accounts::koda_sec_frm rooms(&main);
    rooms.setRoomListFile(writeRoomList(dir));
    // The list type is written out because the two pointers have different types, and the compiler
    // could not deduce a common one.
    for (QDialog *screen : std::initializer_list<QDialog *>{&selection, &rooms}) {
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // Lets layout work that is still queued finish, or sizes from before it would be measured.
        QCoreApplication::processEvents();
        const QStringList problems = layoutProblems(screen);
        // An empty list means that everything fits; otherwise each problem is shown on its own
        // line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The picture is for looking at by eye. Its name has the screen and the size but not the
        // engine, so a later engine's run replaces the earlier picture.
        screen->grab().save(QStringLiteral("/tmp/room_%1_%2x%3.png")
                                .arg(screen->objectName())
                                .arg(size.width())
                                .arg(size.height()));
        // Taken away before the next screen is shown, so that the two don't cover each other.
        screen->hide();
    }
}

QTEST_MAIN(RoomScreensTest)
#include "tst_room_screens.moc"
