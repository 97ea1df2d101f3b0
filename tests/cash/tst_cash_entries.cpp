// Receipts, payments and expenses of the cash desks: the rows a pair writes and how it is
// linked, edits and deletes, what a failure leaves, the list's balances, and the verbs.
#include "cash/cash_entries.h"
#include "tests/cash/cash_entries_fixture.h"
#include "tests/fixtures/command_line.h"

#include <QTest>

using namespace kavrano;
using namespace kavrano::cash;
using namespace kavrano::test;
using db::Engine;

namespace {

// The moment handed to the library calls below in place of the clock, so that the lists of a day
// can be asked for with Now.date() whatever day the tests run on.
const QDateTime Now(QDate(2024, 3, 8), QTime(14, 30, 5));

// An entry that saves as it stands; a test then changes just the field it is about. The account is
// given by name alone, and the expected rows show what saving looks up for it: "Ali Veli" becomes
// C001 and MUSTERI.
CashEntry entryOf(EntryKind kind, const QString &amount = QStringLiteral("50")) {
    CashEntry e;
    e.desk = QStringLiteral("K1");
    e.account = QStringLiteral("Ali Veli");
    e.type = QStringLiteral("NAKIT");
    e.amount = Decimal::fromString(amount);
    e.kind = kind;
    return e;
}

// The key of the saved pair, or 0 when the entry is refused, with the refusal printed so that a
// failed check on the key has its reason in the log. A database error is not caught here and ends
// the test.
qint64 saved(const CashFixture &f, const CashEntry &e) {
    const Outcome<qint64> outcome = saveCashEntry(f.db(), e, Now);
    if (!outcome.ok())
        qWarning("refused: %s", qPrintable(outcome.refusal->text()));
    return outcome.value.value_or(0);
}

// Keys are given out by the database during the run, so the expected rows can't be written as
// fixed text and are put together with this.
QString k(qint64 key) {
    return QString::number(key);
}

} // namespace

// EntryKind travels through the test table as a QVariant, which needs it known as a meta type. The
// macro has to stand outside every namespace, hence the full name of the type.
Q_DECLARE_METATYPE(kavrano::cash::EntryKind)

class CashEntriesTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs the private slots as tests and fills a test's table from the slot of the same
    // name ending in _data. Renaming one of a pair without the other leaves QFETCH with no data.
    void pairIsLinkedByItsOwnKey_data();
    void pairIsLinkedByItsOwnKey();
    void editLeavesOnePairWithANewKey_data() { addEngineRows(); }
    void editLeavesOnePairWithANewKey();
    void deleteRemovesThePairAndWritesItsAuditRow_data() { addEngineRows(); }
    void deleteRemovesThePairAndWritesItsAuditRow();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void refusals_data();
    void refusals();
    void expense_data() { addEngineRows(); }
    void expense();
    void expenseRefusals_data();
    void expenseRefusals();
    void expenseLineWithoutTypeIsNotSaved_data() { addEngineRows(); }
    void expenseLineWithoutTypeIsNotSaved();
    void balancesAreSumsOfMovements_data() { addEngineRows(); }
    void balancesAreSumsOfMovements();
    // Has no _data slot because amountKey works on text alone: it runs once and not per engine.
    void secondPointIsRefused();
    void verbs_data() { addEngineRows(); }
    void verbs();
};

// Four rows per engine: receipt and payment, each with and without a foreign row in between. The
// expected texts leave out the key, which is known only after saving.
void CashEntriesTest::pairIsLinkedByItsOwnKey_data() {
    addEngineColumn();
    QTest::addColumn<EntryKind>("kind");
    QTest::addColumn<bool>("another");
    QTest::addColumn<QString>("cash");    // the row after its key
    QTest::addColumn<QString>("account"); // the row after its link
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        for (bool another : {false, true}) {
            const char *between = another ? ", another row in between" : "";
            QTest::addRow("%s: receipt%s", e.constData(), between)
                << engine << EntryKind::Receipt << another
                << "K1|0|50|NAKIT|C001|Ali Veli|MUSTERI||-"
                << "C001|Ali Veli|MUSTERI|0|50|NAKIT|K1  Kasa Tahsilat";
            // A payment swaps the two amount columns: 50 stands first, as debit, and 0 second,
            // while the receipt above has 0 and then 50. The account row carries the amount on the
            // same side as the cash row, not on the opposite one.
            QTest::addRow("%s: payment%s", e.constData(), between)
                << engine << EntryKind::Payment << another
                << "K1|50|0|NAKIT|C001|Ali Veli|MUSTERI||-"
                << "C001|Ali Veli|MUSTERI|50|0|NAKIT|K1  Kasa Tediye";
        }
    }
}

// The account row must carry the key of its own cash row. Taking the newest key of the table
// instead would pass as long as nobody else writes, so half of the rows put another cash row in
// between.
void CashEntriesTest::pairIsLinkedByItsOwnKey() {
    QFETCH(Engine, engine);
    QFETCH(EntryKind, kind);
    QFETCH(bool, another);
    QFETCH(QString, cash);
    QFETCH(QString, account);
    CashFixture f(engine);
    // Has to be in force before the save, because the foreign row must arrive between the cash row
    // and the account row of the pair.
    if (another)
        f.insertAfterEachCashRow();
    const qint64 key = saved(f, entryOf(kind));
    QVERIFY(key > 0);
    QCOMPARE(f.cashRows().first(), k(key) + QLatin1Char('|') + cash);
    // Proves that the foreign row really came in after the pair's cash row. Without this check the
    // link below would be tested against a table where the newest key and the right key are the
    // same.
    if (another)
        QVERIFY(f.lastCashKey() > key);
    QCOMPARE(f.accountRows(), QStringList{k(key) + QLatin1Char('|') + account});
}

// An edit replaces the pair by a new one and does not update it in place: the old key is gone from
// both tables and the new one is higher. The test never sets `replaces` itself, so what
// readCashEntry returns has to carry the link to the old pair.
void CashEntriesTest::editLeavesOnePairWithANewKey() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    const qint64 first = saved(f, entryOf(EntryKind::Receipt));
    std::optional<CashEntry> loaded = readCashEntry(f.db(), first);
    QVERIFY(loaded);
    QCOMPARE(loaded->amount, Decimal(50));
    QCOMPARE(loaded->kind, EntryKind::Receipt);
    // Both the amount and the account change, so the second pair shows that the account is looked
    // up again on an edit: C001 and MUSTERI become C002 and PERSONEL. Kind and payment type are
    // left alone and must survive.
    loaded->amount = Decimal::fromString(QStringLiteral("75.25"));
    loaded->account = QStringLiteral("Şükrü Öztürk");
    const qint64 second = saved(f, *loaded);
    QVERIFY(second > first);
    QCOMPARE(f.cashRows(),
             QStringList{k(second) + "|K1|0|75.25|NAKIT|C002|Şükrü Öztürk|PERSONEL||-"});
    QCOMPARE(f.accountRows(),
             QStringList{k(second) + "|C002|Şükrü Öztürk|PERSONEL|0|75.25|NAKIT|K1  Kasa Tahsilat"});
}

// Two pairs are saved and one is deleted, so that a delete reaching too far would show in the rows
// of the other. The audit row holds the desk, the operator passed in, the amount, and the account
// with the kind.
void CashEntriesTest::deleteRemovesThePairAndWritesItsAuditRow() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    const qint64 kept = saved(f, entryOf(EntryKind::Receipt, QStringLiteral("10")));
    const qint64 gone = saved(f, entryOf(EntryKind::Payment, QStringLiteral("20")));
    QVERIFY(deleteCashEntry(f.db(), gone, QStringLiteral("Ayşe"), Now));
    QCOMPARE(f.cashRows(), QStringList{k(kept) + "|K1|0|10|NAKIT|C001|Ali Veli|MUSTERI||-"});
    QCOMPARE(f.accountRows().size(), 1);
    QVERIFY(f.accountRows().first().startsWith(k(kept) + QLatin1Char('|')));
    QCOMPARE(f.auditRows(), QStringList{"K1 DAN Silindi|Ayşe|20|Ali Veli  Tediye"});
    // Gone is gone: a second delete finds nothing.
    QVERIFY(!deleteCashEntry(f.db(), gone, QStringLiteral("Ayşe"), Now));
}

void CashEntriesTest::failureLeavesNothing_data() {
    addEngineColumn();
    QTest::addColumn<bool>("edit");
    for (Engine engine : engines()) {
        QTest::addRow("%s: new", qPrintable(db::engineName(engine))) << engine << false;
        QTest::addRow("%s: edit", qPrintable(db::engineName(engine))) << engine << true;
    }
}

// The account row is made to fail, and neither table may differ from before. For a new entry that
// means no cash row without its partner; for an edit it also means that the pair to be replaced is
// still there.
void CashEntriesTest::failureLeavesNothing() {
    QFETCH(Engine, engine);
    QFETCH(bool, edit);
    CashFixture f(engine);
    CashEntry e = entryOf(EntryKind::Receipt);
    // The edit case needs a pair to replace, so one is saved first and its key put into `replaces`
    // by hand.
    if (edit)
        e.replaces = saved(f, e);
    const QStringList cash = f.cashRows();
    const QStringList accounts = f.accountRows();
    // Comes after the first save, which has to write an account row of its own, and after both
    // snapshots.
    f.refuseAccountRows();
    // Differs from the 50 of the saved pair, so that an edit which was kept by mistake can't look
    // like the old rows.
    e.amount = Decimal(60);
    // A failing database throws db::Error, while an entry that breaks a rule comes back as an
    // Outcome with a refusal. Callers have to be ready for both.
    QVERIFY_THROWS_EXCEPTION(db::Error, saveCashEntry(f.db(), e, Now));
    QCOMPARE(f.cashRows(), cash);
    QCOMPARE(f.accountRows(), accounts);
}

void CashEntriesTest::refusals_data() {
    addEngineColumn();
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("text");
    const QString missing = QStringLiteral("Gerekli Alanları Boş Bırakmayınız !!!");
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: no desk", e.constData()) << engine << "" << "Ali Veli" << "5" << true << missing;
        QTest::addRow("%s: no account", e.constData()) << engine << "K1" << "" << "5" << true << missing;
        QTest::addRow("%s: no amount", e.constData()) << engine << "K1" << "Ali Veli" << "" << true << missing;
        QTest::addRow("%s: amount 0", e.constData()) << engine << "K1" << "Ali Veli" << "0" << true << missing;
        // "Kimse" is filled in but is no account of the fixture. An unknown name gets the same
        // message as an empty one.
        QTest::addRow("%s: not a card", e.constData()) << engine << "K1" << "Kimse" << "5" << true << missing;
        QTest::addRow("%s: no kind", e.constData()) << engine << "K1" << "Ali Veli" << "5" << false
                                                   << QStringLiteral("Tahsilat yada Tediye Seçilmedi");
    }
}

// The entry is a good one except for what the row changes, so the refusal can be put down to that
// one thing. Both tables must stay empty, which also rules out a cash row written before the
// check.
void CashEntriesTest::refusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, desk);
    QFETCH(QString, account);
    QFETCH(QString, amount);
    QFETCH(bool, chosen);
    QFETCH(QString, text);
    CashFixture f(engine);
    CashEntry e = entryOf(EntryKind::Receipt, amount);
    e.desk = desk;
    e.account = account;
    // The kind is optional, and an entry without one is refused with its own message and not taken
    // for a receipt.
    if (!chosen)
        e.kind.reset();
    const Outcome<qint64> outcome = saveCashEntry(f.db(), e, Now);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.refusal->text(), text);
    QCOMPARE(f.cashRows(), QStringList());
    QCOMPARE(f.accountRows(), QStringList());
}

// An expense is a single cash row with no partner among the account rows. The amount goes to the
// debit side, the place takes the column where an entry has its account name, and the account code
// stays empty.
void CashEntriesTest::expense() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    Expense e{QStringLiteral("K1"), QStringLiteral("Market"), QString(), Decimal::fromString(u"12.5")};
    const Outcome<qint64> outcome = saveExpense(f.db(), e, Now);
    QVERIFY(outcome.ok());
    QCOMPARE(f.cashRows(), QStringList{k(*outcome.value) + "|K1|12.5|0|NAKIT||Market||POS ODEME|1"});
    QCOMPARE(f.accountRows(), QStringList());
    // The screen's list shows the operator's expenses of the day, and only those.
    QCOMPARE(expensesOf(f.db(), QStringLiteral("K1"), Now.date()).size(), 1);
    QCOMPARE(expensesOf(f.db(), QStringLiteral("K2"), Now.date()).size(), 0);
    QVERIFY(deleteExpense(f.db(), *outcome.value));
    QCOMPARE(f.cashRows(), QStringList());
}

// The rows fix which message wins when more than one thing is missing. Place and amount both empty
// is its own case; otherwise the amount is complained about first, and a missing place by itself
// stops the save with no message.
void CashEntriesTest::expenseRefusals_data() {
    addEngineColumn();
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text"); // empty: stopped without a word
    for (Engine engine : engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: nothing", e.constData())
            << engine << "" << "" << QStringLiteral("Eksiksiz Bilgi Girişi Yapınız ");
        QTest::addRow("%s: no amount", e.constData())
            << engine << "Market" << "" << QStringLiteral("Tutar Sıfır ve Boş Olamaz");
        // The place is missing here too, yet the message is the one about the amount: a typed 0
        // counts as something entered, so this isn't the "nothing" case above.
        QTest::addRow("%s: amount 0", e.constData())
            << engine << "" << "0" << QStringLiteral("Tutar Sıfır ve Boş Olamaz");
        QTest::addRow("%s: no place", e.constData()) << engine << "" << "5" << QString();
    }
}

void CashEntriesTest::expenseRefusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, place);
    QFETCH(QString, amount);
    QFETCH(QString, text);
    CashFixture f(engine);
    Expense e{QStringLiteral("K1"), place, QString(), Decimal::fromString(amount)};
    const Outcome<qint64> outcome = saveExpense(f.db(), e, Now);
    QVERIFY(!outcome.ok());
    // `refusal` can be empty although the outcome is not ok, so it must be tested before its text
    // is read. No refusal is compared as an empty text.
    QCOMPARE(outcome.refusal ? outcome.refusal->text() : QString(), text);
    QCOMPARE(f.cashRows(), QStringList());
}

// saveExpenseLine reports a line it won't save by returning no key, without a message. The same
// line is then given a type and goes through, so the type was the one thing in the way.
void CashEntriesTest::expenseLineWithoutTypeIsNotSaved() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    ExpenseLine line{QStringLiteral("K2"), QDate(), QStringLiteral("Deterjan"),
                     QStringLiteral("Temizlik"), QString(), Decimal(8)};
    QCOMPARE(saveExpenseLine(f.db(), 0, line, Now), std::nullopt);
    QCOMPARE(f.cashRows(), QStringList());
    line.type = QStringLiteral("NAKIT");
    const std::optional<qint64> key = saveExpenseLine(f.db(), 0, line, Now);
    QVERIFY(key);
    QCOMPARE(f.cashRows(), QStringList{k(*key) + "|K2|8|0|NAKIT||Temizlik||Deterjan|0"});
    // The line was built with a null date. That it is found under Now.date() shows that saving
    // dated it from the moment passed in.
    QCOMPARE(deskRows(f.db(), RowKind::Expenses, QStringLiteral("K2"), Now.date()).size(), 1);
}

// Balances are grouped by desk and payment type, and each is credit minus debit. For K1 in NAKIT
// the debit is 20.1 + 7 = 27.1, the credit 50 + 0.2 = 50.2 and the balance 23.1; K2 has just a
// payment of 30 and goes to -30.
void CashEntriesTest::balancesAreSumsOfMovements() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    saved(f, entryOf(EntryKind::Receipt, QStringLiteral("50")));
    saved(f, entryOf(EntryKind::Payment, QStringLiteral("20.1")));
    // Another payment type on the same desk, which must get a line of its own and not be added to
    // the NAKIT of K1.
    CashEntry card = entryOf(EntryKind::Receipt, QStringLiteral("100"));
    card.type = QStringLiteral("KREDI KARTI");
    saved(f, card);
    CashEntry other = entryOf(EntryKind::Payment, QStringLiteral("30"));
    other.desk = QStringLiteral("K2");
    saved(f, other);
    saveExpense(f.db(), {QStringLiteral("K1"), QStringLiteral("Market"), QString(), Decimal(7)}, Now);
    // A sale written by the payment screen: no Borc at all.
    f.addCashRow({{QStringLiteral("HESADI"), QStringLiteral("K1")},
                  {QStringLiteral("Tarih"), db::dateTimeText(Now.date())},
                  {QStringLiteral("Q_odemetipi"), QStringLiteral("NAKIT")},
                  {QStringLiteral("Borc"), QVariant()},
                  {QStringLiteral("Alacak"), 0.2},
                  {QStringLiteral("ADEGIS"), 5}});
    QStringList balances;
    for (const Balance &b : deskBalances(f.db()))
        balances << QStringList{b.desk, b.type, b.debit.plainText(), b.credit.plainText(),
                                b.balance().plainText()}
                        .join(QLatin1Char('|'));
    // The missing Borc of the sale counts as 0 and doesn't turn the sum into null, and its ADEGIS
    // of 5 stays out: the credit is 50.2. The 0.2 went in as a double, yet the sum must print
    // without rounding noise. The lines come sorted by desk and then type.
    QCOMPARE(balances, QStringList({"K1|KREDI KARTI|0|100|100", "K1|NAKIT|27.1|50.2|23.1",
                                    "K2|NAKIT|30|0|-30"}));
    QStringList daily;
    for (const Balance &b : dailyBalances(f.db(), Now.date()))
        daily << b.desk + QLatin1Char('|') + b.type + QLatin1Char('|') + b.balance().plainText();
    QCOMPARE(daily, QStringList({"K1|KREDI KARTI|100", "K1|NAKIT|23.1", "K2|NAKIT|-30"}));
    // All movements are of one day, so the daily balances above equal the totals. The next day has
    // no lines at all: nothing is carried over, and a desk without movements is left out and not
    // shown with 0.
    QCOMPARE(dailyBalances(f.db(), Now.date().addDays(1)).size(), 0);
    // The receipts tab of K1 of the day: the entries and the sale, not the payment.
    QCOMPARE(deskRows(f.db(), RowKind::Receipts, QStringLiteral("K1"), Now.date()).size(), 3);
}

void CashEntriesTest::secondPointIsRefused() {
    QString entry;
    // Each result is fed back in as the next entry, as when typing. The second "." leaves "1.5" as
    // it is, and the "0" after it is still taken, which gives "1.50".
    for (const char *key : {"1", ".", "5", ".", "0"})
        entry = amountKey(entry, QLatin1String(key));
    QCOMPARE(entry, QStringLiteral("1.50"));
    // The last argument limits the length to 10: nine digits take one more, and at ten a further
    // key is dropped without changing the entry.
    QCOMPARE(amountKey(QStringLiteral("123456789"), QStringLiteral("1"), 10), "1234567891");
    QCOMPARE(amountKey(QStringLiteral("1234567891"), QStringLiteral("2"), 10), "1234567891");
}

// The verbs run in a separate process against the scratch database, and the fixture reads the rows
// back through its own connection. The steps build on each other: later runs edit and delete the
// keys that earlier ones returned.
void CashEntriesTest::verbs() {
    QFETCH(Engine, engine);
    CashFixture f(engine);
    f.scratch.writeConnectionFile();
    test::addUserWithCode(f.scratch.db(), QStringLiteral("Kasa Sorumlusu"),
                          QStringLiteral("Kasiyer"), QStringLiteral("4711"));
    // Adds the code of the user created above to the environment of a run. The run with a wrong
    // code therefore can't use this helper and calls runCommand itself.
    const auto run = [&](const QStringList &arguments, const QStringList &environment = {}) {
        return runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, QStringLiteral("T1"),
                          arguments, {}, environment + QStringList{"KAVRANO_AUTH=4711"});
    };
    // The cash screens open behind the cash-desk right; so do their verbs.
    const CommandRun wrongCode = runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch,
                                            QStringLiteral("T1"),
                                            {"cash-in", "K1", "Ali Veli", "5"}, {},
                                            {"KAVRANO_AUTH=1"});
    QCOMPARE(wrongCode.exit, 1);
    QCOMPARE(wrongCode.err, QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password"));
    const auto keyOf = [](const CommandRun &r) {
        return r.json().value(QStringLiteral("KAYIT_NO")).toInteger();
    };
    CommandRun in = run({"cash-in", "K1", "Ali Veli", "50", "--date", "2024-03-08", "--time",
                         "09:15:00", "--note", "Avans"});
    QCOMPARE(in.exit, 0);
    const qint64 receipt = keyOf(in);
    QCOMPARE(f.cashRows(), QStringList{k(receipt) + "|K1|0|50|NAKIT|C001|Ali Veli|MUSTERI|Avans|-"});
    CommandRun out = run({"cash-out", "K2", "Şükrü Öztürk", "12.5", "--type", "KREDI KARTI"});
    QCOMPARE(out.exit, 0);
    const qint64 payment = keyOf(out);
    // Just the amount and the kind are named, so the account, the type and the note "Avans" must
    // come from the saved entry. The row turns from 0|50 into 60|0, under a new key that is higher
    // than the payment's.
    CommandRun edit = run({"cash-edit", k(receipt), "--amount", "60", "--kind", "out"});
    QCOMPARE(edit.exit, 0);
    const qint64 edited = keyOf(edit);
    QVERIFY(edited > payment);
    QCOMPARE(f.cashRows().last(), k(edited) + "|K1|60|0|NAKIT|C001|Ali Veli|MUSTERI|Avans|-");
    QVERIFY(f.accountRows().contains(k(edited) + "|C001|Ali Veli|MUSTERI|60|0|NAKIT|K1  Kasa Tediye"));
    CommandRun removed = run({"cash-delete", k(payment)}, {"KAVRANO_OPERATOR=Ayşe"});
    QCOMPARE(removed.exit, 0);
    // The name comes from KAVRANO_OPERATOR. The list holds this one row, so the edit before it,
    // which also removed a pair, left no audit row.
    QCOMPARE(f.auditRows(), QStringList{"K2 DAN Silindi|Ayşe|12.5|Şükrü Öztürk  Tediye"});
    QCOMPARE(f.accountRows().size(), 1);

    // The expense books to --desk, else to the operator of the environment, else it is not
    // known where it goes.
    CommandRun expense = run({"expense", "Market", "9"}, {"KAVRANO_OPERATOR=K2"});
    QCOMPARE(expense.exit, 0);
    QCOMPARE(f.cashRows().last(), k(keyOf(expense)) + "|K2|9|0|NAKIT||Market||POS ODEME|1");
    QCOMPARE(run({"expense", "Market", "9"}).exit, 2);

    // Exit 1 is a refusal with its message on the error output. Exit 2 is expected where the call
    // leads nowhere: an expense with no desk to book to, a key already deleted, or the key of an
    // expense handed to cash-delete.
    const CommandRun refused = run({"cash-in", "K1", "Kimse", "5"});
    QCOMPARE(refused.exit, 1);
    QCOMPARE(refused.err, QStringLiteral("Gerekli Alanları Boş Bırakmayınız !!!"));
    QCOMPARE(run({"cash-edit", k(payment), "--amount", "1"}).exit, 2);
    QCOMPARE(run({"cash-delete", k(keyOf(expense))}).exit, 2);
}

QTEST_MAIN(CashEntriesTest)
#include "tst_cash_entries.moc"
