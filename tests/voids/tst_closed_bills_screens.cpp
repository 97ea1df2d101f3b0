// "Kapalı Adisyonlar" driven as a cashier and an administrator would: the day's list, the
// cancel through its dialogs, a payment type chosen on the touch list, a copy printed, and the
// screen at the terminals' sizes.
#include "common/widgets/keypad.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"
#include "tests/fixtures/screen_driver.h"
#include "tests/voids/closed_bills_fixture.h"
#include "voids/authorisation.h"
#include "voids/kapaliadisyon_frm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QTabWidget>
#include <QTableView>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// These positions belong to the model shownRows() returns. modes() checks both headers by name, so
// a changed column order fails there first.
constexpr int TypeColumn = 4;
constexpr int BillColumn = 12;

// Members are built in the order declared: the screen takes the session and the main window, so
// both must stand before it. They also outlive it, since destruction runs backwards.
struct Scene {
    ClosedBillsFixture f;
    std::unique_ptr<Session> session;
    QWidget main; // the main screen the list covers
    voids::kapaliadisyon_frm screen;

    // The fixture gets the current time because the screen opens on today: modes() expects today's
    // bills first and then steps one day back.
    Scene(Engine engine, int mode, QSize size = {1024, 768})
        : f(engine, QDateTime::currentDateTime()), session(f.sessionOf(QString())),
          screen(*session, &main) {
        // The hall's printer port becomes a plain file name, so a printed copy lands in the
        // scratch folder, where printsACopy() reads it.
        db::exec(f.db(),
                 QStringLiteral("UPDATE Q_Admin SET which_port = 'copy.txt' WHERE hall_name = :h"),
                 {{QStringLiteral("h"), Hall}});
        // The main window gets its size before the list opens. The list is given no size of its
        // own, yet fits() expects it to match.
        main.resize(size);
        main.show();
        screen.FormShow(mode, Admin);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
    }
    QTableView *grid() { return control<QTableView>(&screen, QStringLiteral("grdGenel")); }
};

// Reads the text a cell displays, not the stored value, so amounts compare as "288,00".
QStringList column(QAbstractItemModel *model, int c) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, c).data().toString();
    return texts;
}

// The row showing `bill` in `type`; -1 when none.
int rowOf(QAbstractItemModel *model, const QString &bill, const QString &type) {
    // The bill number alone is not enough: bill 12 was paid in two parts and fills two rows, one
    // NAKIT and one KREDI KARTI.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, BillColumn).data().toString() == bill &&
            model->index(r, TypeColumn).data().toString() == type)
            return r;
    // correctionOnTheTouchList() also uses this result as a check: -1 shows that the old type has
    // left the list.
    return -1;
}

} // namespace

class KapaliadisyonFrmTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The Turkish default must be set before a screen formats amounts,
    // as the expected texts have a decimal comma.
    void initTestCase() {
        theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void modes_data();
    void modes();
    void cancelThroughDialogs_data();
    void cancelThroughDialogs();
    void correctionOnTheTouchList_data() { addEngineRows(); }
    void correctionOnTheTouchList();
    void printsACopy_data() { addEngineRows(); }
    void printsACopy();
    void fits_data() { addEngineAndSizeRows(); }
    void fits();
};

// The mode decides both the cancel button and the rows. 11 and 12 list the same three rows but
// differ in the button; 7 lists nothing.
void KapaliadisyonFrmTest::modes_data() {
    addEngineColumn();
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("cancels");
    QTest::addColumn<int>("rows");
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: administrator", e.constData()) << engine << 11 << true << 3;
        QTest::addRow("%s: cashier", e.constData()) << engine << 12 << false << 3;
        QTest::addRow("%s: another mode", e.constData()) << engine << 7 << false << 0;
    }
}

void KapaliadisyonFrmTest::modes() {
    QFETCH(Engine, engine);
    QFETCH(int, mode);
    QFETCH(bool, cancels);
    QFETCH(int, rows);
    Scene s(engine, mode);
    QCOMPARE(s.screen.windowTitle(), QStringLiteral("Kapalı Adisyonlar"));
    QCOMPARE(control<QWidget>(&s.screen, QStringLiteral("btnAdisyonIptal"))->isVisible(), cancels);
    QAbstractItemModel *shown = s.screen.shownRows();
    QCOMPARE(shown->rowCount(), rows);
    QCOMPARE(shown->headerData(TypeColumn, Qt::Horizontal).toString(), QStringLiteral("islem"));
    QCOMPARE(shown->headerData(BillColumn, Qt::Horizontal).toString(), QStringLiteral("ID"));
    // The footer and detail checks below need rows, so the mode that lists nothing stops here.
    if (rows == 0)
        return;
    // Bill 13 stands first, then bill 12 once for each of its two payments.
    QCOMPARE(column(shown, BillColumn), QStringList({"13", "12", "12"}));
    QCOMPARE(column(shown, TypeColumn), QStringList({"NAKIT", "NAKIT", "KREDI KARTI"}));
    QCOMPARE(column(shown, 6), QStringList({"288,00", "200,00", "210,00"}));
    QAbstractItemModel *footer = s.screen.footerRow();
    // The footer counts bills, not rows: three rows, but bill 12 appears twice, which makes 2.
    QCOMPARE(footer->index(0, BillColumn).data().toString(), QStringLiteral("2"));
    // 288 + 200 + 210 = 698, so the sum does run over all three payment rows.
    QCOMPARE(footer->index(0, 6).data().toString(), QStringLiteral("698,00"));
    QCOMPARE(footer->index(0, 10).data().toString(), QStringLiteral("32,00"));
    QCOMPARE(footer->index(0, 11).data().toString(), QStringLiteral("0,00"));

    // The selected bill's products on "Detay"; a day back lists nothing of today's.
    tapCell(s.grid(), rowOf(shown, "12", "KREDI KARTI"), 0);
    tapTab(control<QTabWidget>(&s.screen, QStringLiteral("tabs")), QStringLiteral("Detay"));
    // Tapping the payment row was enough to load these lines; the detail belongs to the bill, not
    // to the payment.
    QCOMPARE(column(s.screen.stockLines(), 0),
             QStringList({"Kırmızı Şarap (Kadeh)", "Mercimek Çorbası"}));
    tapTab(control<QTabWidget>(&s.screen, QStringLiteral("tabs")), QStringLiteral("Genel"));
    tap(&s.screen, QStringLiteral("btnOncekiGun"));
    QCOMPARE(control<QDateEdit>(&s.screen, QStringLiteral("dtTarih"))->date(),
             QDate::currentDate().addDays(-1));
    // `shown` was fetched before the day changed. The screen must refill that same model rather
    // than replace it, or this pointer would no longer show the list.
    QCOMPARE(column(shown, BillColumn), QStringList({"123", "112", "11"}));
    // The detail must be emptied with the change of day, even while its tab is in the background,
    // or it would show a bill that is no longer listed.
    QCOMPARE(s.screen.stockLines()->rowCount(), 0);
}

void KapaliadisyonFrmTest::cancelThroughDialogs_data() {
    addEngineColumn();
    QTest::addColumn<QString>("answer");
    // The answers are UTF-8 literals and are converted with fromUtf8(), so that "Hayır" matches
    // the button's text.
    for (Engine engine : engines())
        for (const char *answer : {"Evet", "Hayır"})
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), answer)
                << engine << QString::fromUtf8(answer);
}

// The tap on btnAdisyonIptal runs the whole chain of dialogs before it returns. The handlers for
// the number entry and for the question must therefore be set up before it.
void KapaliadisyonFrmTest::cancelThroughDialogs() {
    QFETCH(Engine, engine);
    QFETCH(QString, answer);
    StuckDialogGuard guard;
    Scene s(engine, prompt::AdminScreenMode);
    const QStringList before = s.f.booked();
    QString content;
    whenShown(QStringLiteral("adisyonno_frm"), [](QWidget *entry) {
        typeOnKeypad(entry, QStringLiteral("12"));
        tap(entry, QStringLiteral("btnTamam"));
    });
    answerNextDialog(answer, &content);
    tap(&s.screen, QStringLiteral("btnAdisyonIptal"));
    // A check that fails inside a handler leaves that handler only, so the test has to stop itself
    // here.
    QVERIFY(!QTest::currentTestFailed());
    // 410 is the whole bill, 200 + 210: the cancel covers both payments, whichever row is
    // selected.
    QCOMPARE(content, QStringLiteral("Cari:. SALONTutar:. 410Pos:. SALON"));
    // "Hayır" must leave the booked rows as they were and all three rows on the list.
    if (answer == QStringLiteral("Hayır")) {
        QCOMPARE(s.f.booked(), before);
        QCOMPARE(s.screen.shownRows()->rowCount(), 3);
        return;
    }
    // After "Evet" both payments of bill 12 are gone, so the list drops from three rows to one
    // without being reopened.
    QVERIFY(s.f.booked(QStringLiteral("BILL = 12")).isEmpty());
    QCOMPARE(column(s.screen.shownRows(), BillColumn), QStringList{"13"});
    // One audit row stands for the bill, with the full 410, not one for each payment.
    QCOMPARE(rows(s.f.db(), QStringLiteral("SELECT garson, username, total, adisyon FROM Q_bugs "
                                           "WHERE sebep = 'Adisyon Iptal'")),
             QStringList{"Yönetici|Yönetici|410|12"});

    // A number no bill has ends without a word.
    whenShown(QStringLiteral("adisyonno_frm"), [](QWidget *entry) {
        typeOnKeypad(entry, QStringLiteral("99"));
        tap(entry, QStringLiteral("btnTamam"));
    });
    // No dialog answer is prepared this time, because none is expected after the number entry.
    tap(&s.screen, QStringLiteral("btnAdisyonIptal"));
    QCOMPARE(column(s.screen.shownRows(), BillColumn), QStringList{"13"});
}

void KapaliadisyonFrmTest::correctionOnTheTouchList() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine, prompt::CashierScreenMode);
    QAbstractItemModel *shown = s.screen.shownRows();
    // Set up before the tap on the cell, since that tap is what opens the picker.
    whenShown(QStringLiteral("odemetipi_frm"), [](QWidget *picker) {
        auto *types = control<TabList>(picker, QStringLiteral("odemetipleri"));
        QVERIFY(types);
        // The picker must not offer this type; the exact match keeps "KREDI KARTI" from counting
        // as a hit.
        QVERIFY(types->findItems(QStringLiteral("KREDI"), Qt::MatchExactly).isEmpty());
        tapItem(types, MealCard);
    });
    // The tap has to land in the type column to open the picker. printsACopy() taps column 0 and
    // gets a plain selection.
    tapCell(s.grid(), rowOf(shown, "12", "NAKIT"), TypeColumn);
    QVERIFY(!QTest::currentTestFailed());
    // The list shows the bill afresh.
    QVERIFY(rowOf(shown, "12", MealCard) >= 0);
    QCOMPARE(rowOf(shown, "12", "NAKIT"), -1);
    // Just the tapped payment changes. The second payment of the same bill keeps KREDI KARTI,
    // which shows that the update goes by payment and not by bill.
    QCOMPARE(rows(s.f.db(), QStringLiteral("SELECT Q_odemetipi FROM Q_kasa_detay WHERE ADEGIS = "
                                           "12 ORDER BY KAYIT_NO")),
             QStringList({"YEMEK KARTI", "KREDI KARTI"}));
    QCOMPARE(rows(s.f.db(), QStringLiteral("SELECT garson, deta FROM Q_bugs WHERE sebep = 'Ödeme "
                                           "Tipi Değişim'")),
             QStringList{"Yönetici|Ads: 12  NAKIT -> YEMEK KARTI"});

    // "Vazgeç" keeps the type.
    const QStringList before = s.f.booked();
    whenShown(QStringLiteral("odemetipi_frm"),
              [](QWidget *picker) { tap(picker, QStringLiteral("btnVazgec")); });
    tapCell(s.grid(), rowOf(shown, "13", "NAKIT"), TypeColumn);
    // The whole booking is compared, so a change to another row of the bill would be noticed too.
    QCOMPARE(s.f.booked(), before);
}

void KapaliadisyonFrmTest::printsACopy() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine, prompt::CashierScreenMode);
    // Column 0 selects bill 13 without opening the payment picker.
    tapCell(s.grid(), rowOf(s.screen.shownRows(), "13", "NAKIT"), 0);
    tap(&s.screen, QStringLiteral("btnAdisyonYaz"));
    const QByteArray printed = fileBytes(QDir(s.f.scratch.dir()).filePath(QStringLiteral("copy.txt")));
    // The ticket carries the name without Turkish letters, "Kofte" for "Köfte", so the search text
    // must be written that way.
    QVERIFY2(printed.contains("Izgara Kofte"), printed.constData());
    QVERIFY(printed.contains("   GENEL   TOPLAM  :             288,00"));

    // A printer that fails is reported.
    db::exec(s.f.db(),
             QStringLiteral("UPDATE Q_Admin SET which_port = 'no-such-folder/copy.txt'"));
    QString shown;
    // The port now lies in a folder that does not exist, so the write fails. The answer is
    // prepared first because the message blocks the tap.
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    tap(&s.screen, QStringLiteral("btnAdisyonYaz"));
    QVERIFY2(shown.contains(QStringLiteral("no-such-folder/copy.txt")), qPrintable(shown));
}

void KapaliadisyonFrmTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Scene s(engine, prompt::AdminScreenMode, size);
    QTest::qWait(50);
    QCOMPARE(s.screen.size(), size);
    // Comparing with an empty list, rather than testing a flag, makes a failure print the problems
    // found.
    QCOMPARE(test::layoutProblems(&s.screen), QStringList());
    // The picture is for looking at and its saving is not checked. The name holds only the size,
    // so a later engine overwrites the picture of an earlier one.
    s.screen.grab().save(QStringLiteral("/tmp/kapaliadisyon_%1x%2.png")
                             .arg(size.width())
                             .arg(size.height()));
    // Selects a bill first, so that "Detay" is measured with lines in it. The check above saw the
    // first tab alone.
    tapCell(s.grid(), 1, 0);
    tapTab(control<QTabWidget>(&s.screen, QStringLiteral("tabs")), QStringLiteral("Detay"));
    QCOMPARE(test::layoutProblems(&s.screen), QStringList());
}

QTEST_MAIN(KapaliadisyonFrmTest)
#include "tst_closed_bills_screens.moc"
