// The cash desk's screens driven by taps: a receipt saved on the entry form opened from the
// list, the refusals of the forms, the amount keypads, the rows that open a handover or the
// entry form, the expense tab's new line, and the screens at the terminals' sizes.
#include "cash/cash_grid.h"
#include "cash/harcama_frm.h"
#include "cash/kasagiris1_frm.h"
#include "cash/kasagiris_frm.h"
#include "cash/kasaislem_frm.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/theme.h"
#include "tests/cash/cash_entries_fixture.h"
#include "tests/fixtures/screen_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace kavrano;
using namespace kavrano::cash;
using namespace kavrano::test;
using db::Engine;

namespace {

// The screens over a main screen of the terminal's size, for operator K1.
struct Scene {
    // Declared first because session is built from f.db(), and members are initialised in
    // declaration order.
    CashFixture f;
    Session session;
    QWidget main;
    Scene(Engine engine, QSize size = {1024, 768})
        : f(engine), session(f.db(), QStringLiteral("T1")) {
        // The operator's name is also the name of a cash desk: fillEntry chooses desk K1, and an
        // expense saved on harcama_frm is expected on K1.
        session.setCashier(QStringLiteral("K1"));
        main.resize(size);
        main.show();
    }
};

// A failed QVERIFY returns from this helper alone, so the test that called it carries on with its
// next statement.
void show(QWidget &screen) {
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
}

// Finds a line edit by its object name below root, so the names passed in must match those the
// forms give their fields.
QLineEdit *field(QWidget *root, const char *name) {
    return control<QLineEdit>(root, QLatin1String(name));
}

// Fills the entry form as an operator would; `kind` empty chooses neither.
void fillEntry(QWidget *form, const QString &account, const QString &amount, const QString &kind) {
    // The desk, the payment type and the amount are filled in for each caller; account and kind
    // can be left out, so that a refusal test lacks exactly one of them.
    choose(control<QComboBox>(form, QStringLiteral("cmbKasa")), QStringLiteral("K1"));
    if (!account.isEmpty())
        choose(control<QComboBox>(form, QStringLiteral("cmbCari")), account);
    choose(control<QComboBox>(form, QStringLiteral("cmbOdemeTipi")), QStringLiteral("NAKIT"));
    // The amount goes through the on-screen keypad and not into the field, so the keypad's own
    // rules apply to it.
    typeOnKeypad(form, amount);
    if (!kind.isEmpty())
        tap(form, kind);
}

void doubleTap(QTableView *view, int row) {
    // visualRect answers in viewport coordinates, which is why the events below go to the viewport
    // and not to the view itself.
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    // A finger's double tap: a click, then the second press arrives as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Each test runs once per row of its _data method. Apart from refusals and fits, those rows differ
// just in the database engine.
class CashScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        theme::apply(*qApp);
        // The grids' sums are expected with a decimal comma, as in "50,00". The amount fields keep
        // the point of the keypad, as in "1.55".
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void receiptSavedFromTheList_data() { addEngineRows(); }
    void receiptSavedFromTheList();
    void refusals_data();
    void refusals();
    void secondPointIsRefused_data() { addEngineRows(); }
    void secondPointIsRefused();
    void rowsOpenTheirForms_data() { addEngineRows(); }
    void rowsOpenTheirForms();
    void expenseLineWithoutTypeIsNotSaved_data() { addEngineRows(); }
    void expenseLineWithoutTypeIsNotSaved();
    void expenseSavedAndListed_data() { addEngineRows(); }
    void expenseSavedAndListed();
    void fits_data() { addEngineAndSizeRows(); }
    void fits();
};

void CashScreensTest::receiptSavedFromTheList() {
    QFETCH(Engine, engine);
    // Lives until the test ends, because the tap on btnEkle below does not come back while the
    // entry form is open.
    StuckDialogGuard guard;
    Scene s(engine);
    kasaislem_frm list(s.session, &s.main);
    show(list);
    CashGrid *desks = list.grid(QStringLiteral("Kasalar"));
    // Tapping the desk makes it the list's current one, which the window title confirms.
    tapCell(desks->view(), rowWithText(desks->view(), 0, QStringLiteral("K1")), 0);
    QCOMPARE(list.windowTitle(), QStringLiteral("K1"));
    QString afterSave;
    // Must be registered before btnEkle is tapped: the form is filled, saved and closed while that
    // tap is still running, and afterSave is read directly after it.
    whenShown(QStringLiteral("kasagiris1_frm"), [&](QWidget *form) {
        // A new entry shows "yeni" where a saved one shows its key; rowsOpenTheirForms checks the
        // latter.
        QCOMPARE(field(form, "edtSiraNo")->text(), QStringLiteral("yeni"));
        fillEntry(form, QStringLiteral("Ali Veli"), QStringLiteral("50"),
                  QStringLiteral("rbTahsilat"));
        tap(form, QStringLiteral("btnKaydet"));
        // The form stays for the next entry, emptied.
        afterSave = field(form, "edtTutar")->text() + QLatin1Char('|') +
                    control<QComboBox>(form, QStringLiteral("cmbCari"))->currentText();
        tap(form, QStringLiteral("btnKapat"));
    });
    tap(&list, QStringLiteral("btnEkle"));
    // The amount is back at 0 and the account is empty, hence "0|".
    QCOMPARE(afterSave, QStringLiteral("0|"));
    // One save writes two rows, one for the desk and one for the account, and both texts below
    // start with this key. The receipt of 50 stands in the second amount column, where an expense
    // has its 0.
    const qint64 key = s.f.lastCashKey();
    QCOMPARE(s.f.cashRows(),
             QStringList{QString::number(key) + "|K1|0|50|NAKIT|C001|Ali Veli|MUSTERI||-"});
    QCOMPARE(s.f.accountRows(),
             QStringList{QString::number(key) + "|C001|Ali Veli|MUSTERI|0|50|NAKIT|K1  Kasa Tahsilat"});
    // Closing the form shows the receipt on the list, with its sum.
    CashGrid *receipts = list.grid(QStringLiteral("Tahsilatlar"));
    QCOMPARE(receipts->shown()->rowCount(), 1);
    // The footer is a view of its own with a single row; column 4 holds the amount.
    QCOMPARE(receipts->footer()->index(0, 4).data().toString(), QStringLiteral("50,00"));
}

// Steps 0 and 1 run on the entry form, steps 2 and 3 on the expense form. The expected texts are
// compared exactly, down to the trailing space of step 2.
void CashScreensTest::refusals_data() {
    addEngineColumn();
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    for (Engine engine : engines()) {
        // Kept in a variable so that the characters passed to addRow stay alive, and used in each
        // row's name so that the engines' rows can be told apart.
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: entry without account", e.constData())
            << engine << 0 << QStringLiteral("Gerekli Alanları Boş Bırakmayınız !!!");
        QTest::addRow("%s: entry without kind", e.constData())
            << engine << 1 << QStringLiteral("Tahsilat yada Tediye Seçilmedi");
        QTest::addRow("%s: expense with nothing", e.constData())
            << engine << 2 << QStringLiteral("Eksiksiz Bilgi Girişi Yapınız ");
        QTest::addRow("%s: expense without amount", e.constData())
            << engine << 3 << QStringLiteral("Tutar Sıfır ve Boş Olamaz");
    }
}

void CashScreensTest::refusals() {
    QFETCH(Engine, engine);
    QFETCH(int, step);
    QFETCH(QString, text);
    StuckDialogGuard guard;
    Scene s(engine);
    // One pointer holds either form. It is declared after the scene, so the form is destroyed
    // before its parent s.main.
    std::unique_ptr<QDialog> screen;
    // Step 0 leaves out the account but chooses rbTediye; step 1 gives the account but no kind.
    // Each entry therefore has one reason to be refused.
    if (step < 2) {
        screen = std::make_unique<kasagiris1_frm>(s.session, &s.main);
        show(*screen);
        fillEntry(screen.get(), step == 0 ? QString() : QStringLiteral("Ali Veli"),
                  QStringLiteral("5"), step == 0 ? QStringLiteral("rbTediye") : QString());
    } else {
        screen = std::make_unique<harcama_frm>(s.session, &s.main);
        show(*screen);
        // Step 3 chooses an expense place and leaves the amount empty; step 2 fills in nothing.
        if (step == 3)
            tapItem(control<QListWidget>(screen.get(), QStringLiteral("masrafyerleri")),
                    QStringLiteral("Market"));
    }
    QString shown;
    // Arranged before the tap, since the message is answered while the tap is still waiting. It
    // also copies the message text into shown.
    answerNextDialog(QStringLiteral("Tamam"), &shown);
    tap(screen.get(), QStringLiteral("btnKaydet"));
    QCOMPARE(shown, text);
    // A refusal must leave the cash table untouched, not just show its message.
    QCOMPARE(s.f.cashRows(), QStringList());
}

void CashScreensTest::secondPointIsRefused() {
    QFETCH(Engine, engine);
    Scene s(engine);
    kasagiris1_frm entry(s.session, &s.main);
    show(entry);
    // The second point is dropped and the digit after it is still taken: 1, point, 5, ignored
    // point, 5 gives 1.55.
    typeOnKeypad(&entry, QStringLiteral("1.5.5"));
    QCOMPARE(field(&entry, "edtTutar")->text(), QStringLiteral("1.55"));
    entry.hide();
    harcama_frm expense(s.session, &s.main);
    show(expense);
    typeOnKeypad(&expense, QStringLiteral("2"));
    // Here the point is pressed twice in a row and once more after the 5, so the keys 2, point,
    // point, 5, point must leave 2.5.
    tap(&expense, QStringLiteral("btnNokta"));
    tap(&expense, QStringLiteral("btnNokta"));
    typeOnKeypad(&expense, QStringLiteral("5."));
    QCOMPARE(field(&expense, "edtTutar")->text(), QStringLiteral("2.5"));
}

void CashScreensTest::rowsOpenTheirForms() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine);
    CashEntry e;
    e.desk = QStringLiteral("K1");
    e.account = QStringLiteral("Ali Veli");
    e.type = QStringLiteral("NAKIT");
    e.amount = Decimal(40);
    // A payment belongs on the "Tediyeler" tab, next to the handover row, whose debit of 25 puts
    // it there too.
    e.kind = EntryKind::Payment;
    e.note = QStringLiteral("Avans");
    // The value is dereferenced unchecked, so the save has to succeed. The key is compared later
    // with the number shown on the opened form.
    const qint64 entryKey = *saveCashEntry(s.f.db(), e).value;
    // A handover's row, as the handover writes it.
    s.f.addCashRow({{QStringLiteral("HESADI"), QStringLiteral("K1")},
                    {QStringLiteral("Tarih"), db::dateTimeText(QDate::currentDate())},
                    {QStringLiteral("Borc"), 25},
                    {QStringLiteral("Alacak"), 0},
                    {QStringLiteral("DOVIZ_ID"), 77}});
    kasaislem_frm list(s.session, &s.main);
    QString opened;
    // Takes the place of the handover screen. Mode and number are joined, so the handover row with
    // DOVIZ_ID 77 is expected as "t77".
    list.setOpenHandover([&](QChar mode, const QString &number) { opened = mode + number; });
    show(list);
    CashGrid *desks = list.grid(QStringLiteral("Kasalar"));
    // The desk is chosen before the tab is changed, so that the payments listed are those of K1.
    tapCell(desks->view(), rowWithText(desks->view(), 0, QStringLiteral("K1")), 0);
    tapItem(control<QListWidget>(&list, QStringLiteral("sekmeler")), QStringLiteral("Tediyeler"));
    QTableView *payments = list.grid(QStringLiteral("Tediyeler"))->view();
    QCOMPARE(payments->model()->rowCount(), 2);
    // The row is found by its amount as the grid prints it, so the test does not depend on the
    // order of the two payments.
    doubleTap(payments, rowWithText(payments, 4, QStringLiteral("25,00")));
    QCOMPARE(opened, QStringLiteral("t77"));
    QString loaded;
    // Registered before the double tap, because the entry form is read and closed while that
    // gesture is still being handled.
    whenShown(QStringLiteral("kasagiris1_frm"), [&](QWidget *form) {
        // Joining the fields into one text lets a single comparison show which of them was loaded
        // wrongly. The amount reads "40" here, not "40,00" as in the grid.
        loaded = QStringList{field(form, "edtSiraNo")->text(),
                             control<QComboBox>(form, QStringLiteral("cmbCari"))->currentText(),
                             field(form, "edtTutar")->text(), field(form, "edtAciklama")->text(),
                             control<QRadioButton>(form, QStringLiteral("rbTediye"))->isChecked()
                                 ? QStringLiteral("Tediye")
                                 : QString()}
                     .join(QLatin1Char('|'));
        tap(form, QStringLiteral("btnKapat"));
    });
    doubleTap(payments, rowWithText(payments, 4, QStringLiteral("40,00")));
    QCOMPARE(loaded, QString::number(entryKey) + QStringLiteral("|Ali Veli|40|Avans|Tediye"));
}

void CashScreensTest::expenseLineWithoutTypeIsNotSaved() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard; // no message may come up
    Scene s(engine);
    kasaislem_frm list(s.session, &s.main);
    show(list);
    tapItem(control<QListWidget>(&list, QStringLiteral("sekmeler")), QStringLiteral("Masraflar"));
    QTableView *view = list.expenseRows()->view(0);
    // The last row of the model is the empty line for a new expense.
    const int line = view->model()->rowCount() - 1;
    chooseInCell(view, line, kasaislem_frm::EAadi, QStringLiteral("Market"));
    editCell(view, line, kasaislem_frm::EBorc, QStringLiteral("5"));
    // This tap is the point at which the edited line is saved or left alone. With place and amount
    // but no payment type it must be left alone, and silently.
    tap(&list, QStringLiteral("btnTumu"));
    QCOMPARE(s.f.cashRows(), QStringList());
    // The same row number is used again, so the unsaved line must still be there with its place
    // and amount after the tap.
    chooseInCell(view, line, kasaislem_frm::ETip, QStringLiteral("NAKIT"));
    tap(&list, QStringLiteral("btnTumu"));
    const QStringList rows = s.f.cashRows();
    QCOMPARE(rows.size(), 1);
    // The leading key is skipped by endsWith. The expense goes to desk K2 here, with 5 as debit,
    // an empty note and a last column of 0; harcama_frm writes K1, "POS ODEME" and 1.
    QVERIFY2(rows.first().endsWith(QStringLiteral("|K2|5|0|NAKIT||Market|||0")), qPrintable(rows.first()));
}

void CashScreensTest::expenseSavedAndListed() {
    QFETCH(Engine, engine);
    StuckDialogGuard guard;
    Scene s(engine);
    harcama_frm screen(s.session, &s.main);
    show(screen);
    // Tapping the list fills edtMasrafYeri, which the next check reads back.
    tapItem(control<QListWidget>(&screen, QStringLiteral("masrafyerleri")), QStringLiteral("Temizlik"));
    QCOMPARE(field(&screen, "edtMasrafYeri")->text(), QStringLiteral("Temizlik"));
    typeOnKeypad(&screen, QStringLiteral("12.5"));
    tap(&screen, QStringLiteral("btnKaydet"));
    // After a save this form leaves the amount empty, while the entry form returns to 0.
    QCOMPARE(field(&screen, "edtTutar")->text(), QString());
    QCOMPARE(s.f.cashRows().size(), 1);
    QVERIFY(s.f.cashRows().first().endsWith(QStringLiteral("|K1|12.5|0|NAKIT||Temizlik||POS ODEME|1")));
    tapTab(screen.pages(), QStringLiteral("Masraflar Listesi"));
    QCOMPARE(screen.list()->shown()->rowCount(), 1);
    QCOMPARE(screen.list()->footer()->index(0, 4).data().toString(), QStringLiteral("12,50"));
    // btnMasrafSil deletes the tapped row, so a row has to be chosen first.
    tapCell(screen.list()->view(), 0, 0);
    // The confirmation comes up during the tap below, so its answer must be waiting beforehand.
    answerNextDialog(QStringLiteral("Evet"));
    tap(&screen, QStringLiteral("btnMasrafSil"));
    QCOMPARE(s.f.cashRows(), QStringList());
    // The row must be gone from the table and from the grid, without the list being opened again.
    QCOMPARE(screen.list()->shown()->rowCount(), 0);
}

void CashScreensTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Scene s(engine, size);
    // A long name with Turkish letters, a long payment type and a seven-digit amount put wide
    // texts into the grids before they are measured.
    saveCashEntry(s.f.db(), [] {
        CashEntry e;
        e.desk = QStringLiteral("K1");
        e.account = QStringLiteral("Şükrü Öztürk");
        e.type = QStringLiteral("KREDI KARTI");
        e.amount = Decimal(1234567);
        e.kind = EntryKind::Receipt;
        return e;
    }());
    kasaislem_frm list(s.session, &s.main);
    kasagiris1_frm entry(s.session, &s.main);
    kasagiris_frm accountEntry(s.session, &s.main);
    harcama_frm expense(s.session, &s.main);
    // The list type is written out because the four screens are of different classes and share
    // just the pointer to QDialog.
    for (QDialog *screen : std::initializer_list<QDialog *>{&list, &entry, &accountEntry, &expense}) {
        show(*screen);
        // Runs the event loop for a moment so that the layout has settled before it is measured.
        QTest::qWait(50);
        QCOMPARE(layoutProblems(screen), QStringList());
        // The object name and the size go into the file name, so the pictures of different screens
        // and sizes do not overwrite each other.
        screen->grab().save(QStringLiteral("/tmp/%1_%2x%3.png")
                                .arg(screen->objectName())
                                .arg(size.width())
                                .arg(size.height()));
        // The list is the one screen here whose tabs are walked. The loop starts at 1, taking tab
        // 0 as measured by the check above.
        if (screen == &list)
            for (int tab = 1; tab < list.tabs()->count(); ++tab) {
                list.tabs()->setCurrentIndex(tab);
                QCOMPARE(layoutProblems(screen), QStringList());
            }
        // Hidden before the next screen comes up over the same main window.
        screen->hide();
    }
}

QTEST_MAIN(CashScreensTest)
#include "tst_cash_screens.moc"
