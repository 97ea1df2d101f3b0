// Customer accounts: searching, the alphabet bar, card checks and saving, balances recomputed
// from the movements, the monthly charge run, taking an account off a table, new customers.
#include "accounts/account_cards.h"
#include "accounts/account_choice.h"
#include "accounts/new_customer.h"
#include "common/turkish_text.h"
#include "tests/accounts/table_figures.h"
#include "tests/fixtures/scratch_database.h"

#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>

using namespace kavrano;
using namespace kavrano::accounts;
using db::Engine;

namespace {

// Inserts a bare card and returns its generated CARIHESAP_ID. Fields not named here, such as the
// totals, the credit limit and the active flag, keep whatever the table gives them, so a test that
// depends on one must set it itself with an UPDATE.
qint64 addAccount(const QSqlDatabase &db, const QString &hesno, const QString &name,
                  const QString &group, const QString &code = {}) {
    return db::insertReturningKey(
        db,
        QStringLiteral("INSERT INTO Q_Customer (HESNO, HESADI, Grup, muhasebekodu) "
                       "VALUES (:h, :n, :g, :c)"),
        QStringLiteral("CARIHESAP_ID"), {{"h", hesno}, {"n", name}, {"g", group}, {"c", code}});
}

// Amounts are passed as text so that a value such as 0.1 is never rounded through a double on its
// way in. The card's stored totals are not written here. Tests that depend on the date or on Islem
// pass their own instead of the defaults.
void addMovement(const QSqlDatabase &db, const QString &hesno, const char *borc, const char *alacak,
                 const QString &islem = {}, const QDate &day = {2025, 8, 1}) {
    db::insertRow(db, QStringLiteral("Q_Customer_details"),
                  {{"HESNO", hesno},
                   {"Borc", QString::fromLatin1(borc)},
                   {"Alacak", QString::fromLatin1(alacak)},
                   {"Islem", islem},
                   {"Tarih", db::dateTimeText(day)}});
}

// Keeps the order of the list, so comparing the result with an expected list checks the sorting as
// well as the hits.
QStringList names(const QList<AccountSummary> &list) {
    QStringList out;
    for (const AccountSummary &a : list)
        out << a.hesadi;
    return out;
}

// The totals stored on the card(s) of a code, as "Borc/Alacak/Bakiye".
QStringList storedTotals(const QSqlDatabase &db, const QString &hesno) {
    // Two cards may share one HESNO, so the result is a list with one entry per card. Ordering by
    // the key returns them in the order they were added and keeps comparisons stable.
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT Borc, Alacak, Bakiye FROM Q_Customer "
                                          "WHERE HESNO = :h ORDER BY CARIHESAP_ID"),
                           {{"h", hesno}});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1/%2/%3")
                   .arg(Decimal::fromVariantOr(q.value(0)).plainText(),
                        Decimal::fromVariantOr(q.value(1)).plainText(),
                        Decimal::fromVariantOr(q.value(2)).plainText());
    return out;
}

// The parse result is dereferenced without a check, so this is only for literals known to be valid
// numbers.
Decimal dec(const char *text) {
    return *Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Each test runs once per database engine, except the alphabet bar, which needs no database. Tests
// that count or read back whole tables mostly build their own scratch database. Those that use
// shared() must work on account codes of their own, because rows left by one test are still there
// for the next.
class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. With a Turkish default locale the decimal separator is a comma,
    // so expected texts such as "2500.5" also show that amounts are stored and read without
    // following the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void search_data();
    void search();
    void alphabetBar_data();
    void alphabetBar();
    void saveCard_data();
    void saveCard();
    // Tests that need nothing but the engine take their rows from addEngineRows(). Those with
    // further columns call addEngineColumn() and multiply their cases by the engines themselves.
    void newCardNumber_data() { test::addEngineRows(); }
    void newCardNumber();
    void saveLeavesWhatOthersKeep_data() { test::addEngineRows(); }
    void saveLeavesWhatOthersKeep();
    void deleteCard_data();
    void deleteCard();
    void recompute_data();
    void recompute();
    void monthlyCharge_data() { test::addEngineRows(); }
    void monthlyCharge();
    void chooseAndRemove_data() { test::addEngineRows(); }
    void chooseAndRemove();
    void customerChoiceOnTheTable_data();
    void customerChoiceOnTheTable();
    void newCustomer_data() { test::addEngineRows(); }
    void newCustomer();

private:
    // Databases shared by the rows of a test that touch only their own accounts: the search
    // fixture, and the cards saved and deleted.
    enum class Shared { Search, Cards };
    test::ScratchDatabase &shared(Shared purpose, Engine engine);
    // The databases stay open until the test object is destroyed. Because the map holds pointers,
    // a reference returned by shared() stays valid when further entries are added.
    std::map<std::pair<Shared, Engine>, std::unique_ptr<test::ScratchDatabase>> shared_;
};

// Creates the database for a purpose and engine on first use and returns the same one afterwards,
// so the search rows do not pay for a new database each time.
test::ScratchDatabase &AccountsTest::shared(Shared purpose, Engine engine) {
    auto &slot = shared_[{purpose, engine}];
    if (!slot) {
        slot = std::make_unique<test::ScratchDatabase>(engine);
        // The cards database starts empty, as its tests add the accounts they need. Only the
        // search fixture is filled below.
        if (purpose != Shared::Search)
            return *slot;
        const QSqlDatabase db = slot->db();
        addAccount(db, "1", "İSMAİL ÖZ", "MUSTERI", "K%1");
        addAccount(db, "2", "ismail kaya", "MUSTERI", "K21");
        addAccount(db, "3", "IŞIK Ltd", "MUSTERI", "ık1");
        addAccount(db, "4", "ılgaz Tur", "PERSONEL", "IK2");
        addAccount(db, "5", "Çağla Büfe", "MUSTERI");
        addAccount(db, "6", "A_B Gıda", "MUSTERI");
        addAccount(db, "7", "AXB Gıda", "MUSTERI");
        addAccount(db, "8", "100% Kafe", "MUSTERI");
        addAccount(db, "9", "1000 Kafe", "MUSTERI");
        addAccount(db, "10", "Kasa Salon", "Kasa");
        // In SQL, comparing NULL with <> gives unknown, so a plain "Grup <> 'Kasa'" would drop a
        // card whose group is NULL from the opening list.
        addAccount(db, "11", "cemal", QString()); // no group: still a customer
    }
    return *slot;
}

// Crosses every case with every engine, since case folding and LIKE differ between databases while
// the expected lists must be the same.
void AccountsTest::search_data() {
    test::addEngineColumn();
    QTest::addColumn<SearchField>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // All accounts but Kasa Salon, in Turkish order without regard to case: c before ç, and ı
    // before i. That puts "ılgaz Tur" and "IŞIK Ltd" ahead of "ismail kaya".
    const QStringList all{"100% Kafe",  "1000 Kafe", "A_B Gıda", "AXB Gıda",    "cemal",
                          "Çağla Büfe", "ılgaz Tur", "IŞIK Ltd", "ismail kaya", "İSMAİL ÖZ"};
    // An empty search text stands for the opening list. Only there is the Kasa group left out, as
    // the "kasa" row finds Kasa Salon by name.
    const struct {
        const char *tag;
        SearchField field;
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"opening list leaves out Kasa", SearchField::Name, "", all},
        {"i finds İ and i, not I", SearchField::Name, "is", {"ismail kaya", "İSMAİL ÖZ"}},
        {"İ typed finds the same", SearchField::Name, "İSM", {"ismail kaya", "İSMAİL ÖZ"}},
        {"ı finds I and ı", SearchField::Name, "ı", {"ılgaz Tur", "IŞIK Ltd"}},
        {"I typed finds the same", SearchField::Name, "I", {"ılgaz Tur", "IŞIK Ltd"}},
        {"Turkish upper case letters", SearchField::Name, "ÇAĞ", {"Çağla Büfe"}},
        {"a prefix, not a part", SearchField::Name, "kaya", {}},
        {"underscore is a letter", SearchField::Name, "a_b", {"A_B Gıda"}},
        {"percent is a letter", SearchField::Name, "100%", {"100% Kafe"}},
        {"a lone percent matches nothing", SearchField::Name, "%", {}},
        {"searches include Kasa", SearchField::Name, "kasa", {"Kasa Salon"}},
        {"code with percent", SearchField::Code, "k%", {"İSMAİL ÖZ"}},
        {"code in Turkish case", SearchField::Code, "IK", {"ılgaz Tur", "IŞIK Ltd"}},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s, %s", qPrintable(db::engineName(engine)), c.tag)
                << engine << c.field << QString::fromUtf8(c.typed) << c.expected;
}

void AccountsTest::search() {
    QFETCH(Engine, engine);
    QFETCH(SearchField, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const QSqlDatabase db = shared(Shared::Search, engine).db();
    // The comparison includes the order. Code search "IK" matches "ık1" and "IK2", yet the
    // expected list starts with "ılgaz Tur", whose code is IK2: hits are sorted by name, not by
    // the code searched.
    QCOMPARE(names(searchAccounts(db, field, typed)), expected);
}

// No engine column here, because the jump works on a list already in memory. The names are
// deliberately unsorted, and the test sorts them first.
void AccountsTest::alphabetBar_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("expected");
    const QStringList names{"Zeynep", "Çetin", "ılgaz", "İlker",  "Ömer", "Ahmet",
                            "Cem",    "Ozan",  "Işık",  "2B Ltd", "şule"};
    QTest::newRow("a") << names << QChar('a') << "Ahmet";
    QTest::newRow("no b: the next letter") << names << QChar('b') << "Cem";
    QTest::newRow("c before ç") << names << QChar('c') << "Cem";
    // Çetin counts as c and is passed over. The next name is "ılgaz", whose ı counts as i.
    // Comparing raw character codes would stop at Çetin, because ç comes after d in Unicode.
    QTest::newRow("d: ç is c, so e and on") << names << QChar('d') << "ılgaz";
    QTest::newRow("i takes ı first") << names << QChar('i') << "ılgaz";
    QTest::newRow("o") << names << QChar('o') << "Ozan";
    // No name begins with a plain s, so this row passes only if ş is treated as s. In the "o" row
    // both letters are present, and Ozan comes first because o sorts before ö.
    QTest::newRow("s takes ş") << names << QChar('s') << "şule";
    QTest::newRow("upper case letter") << names << QChar('Z') << "Zeynep";
    // Nothing begins with x or a later letter, so there is no place to jump to. The empty expected
    // text stands for that.
    QTest::newRow("after the last name") << QStringList{"Ahmet", "Cem"} << QChar('x') << "";
}

// The fetched variable called names hides the helper function of that name, which is why the
// helper is called as ::names further down.
void AccountsTest::alphabetBar() {
    QFETCH(QStringList, names);
    QFETCH(QChar, letter);
    QFETCH(QString, expected);
    QList<AccountSummary> list;
    for (const QString &name : names) {
        AccountSummary a;
        a.hesadi = name;
        list.append(a);
    }
    // The expected answers are the first suitable name in sorted order, so the list must be sorted
    // by turkishSortKey before the jump.
    std::sort(list.begin(), list.end(), [](const AccountSummary &a, const AccountSummary &b) {
        return turkishSortKey(a.hesadi) < turkishSortKey(b.hesadi);
    });
    // The full order is checked only for rows that use the long list. The "after the last name"
    // row has just two names and would not match it.
    if (names.size() > 2)
        QCOMPARE(::names(list), (QStringList{"2B Ltd", "Ahmet", "Cem", "Çetin", "ılgaz", "Işık",
                                             "İlker", "Ozan", "Ömer", "şule", "Zeynep"}));
    // A negative index means no name was found. It is turned into an empty text before list.at(),
    // which must not be given a negative index.
    const int at = alphabetJump(list, letter);
    QCOMPARE(at < 0 ? QString() : list.at(at).hesadi, expected);
    // The bar offers the 26 Latin letters and no ç, ğ, ı, ö, ş or ü. Names beginning with those
    // can be reached only if they count as their plain letters.
    QCOMPARE(alphabetBarLetters(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
}

// An empty limit text and an active value of -1 stand for fields the user left empty, which differ
// from a limit of 0 or an inactive card. In refused rows the last two columns are fillers, because
// the test returns before reading them.
void AccountsTest::saveCard_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("limit"); // "" = left empty
    QTest::addColumn<int>("active");    // -1 = left empty
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("storedLimit");
    QTest::addColumn<bool>("storedActive");
    const struct {
        const char *tag, *name, *group, *limit;
        int active;
        const char *refusal, *storedLimit;
        bool storedActive;
    } cases[] = {
        {"limit 0 becomes -1", "Ayşe", "MUSTERI", "0", 1, "", "-1", true},
        {"empty limit becomes -1", "Ayşe", "MUSTERI", "", 1, "", "-1", true},
        {"a limit stays", "Ayşe", "MUSTERI", "2500.5", 0, "", "2500.5", false},
        {"empty aktif becomes true", "Ayşe", "MUSTERI", "100", -1, "", "100", true},
        {"no name", "  ", "MUSTERI", "100", 1, "Hesap Adı Boş Olamaz !!!", "", false},
        {"no group", "Ayşe", "", "100", 1, "Cari Grubu Boş Olamaz !!!", "", false},
        {"name checked before group", "", "", "0", 1, "Hesap Adı Boş Olamaz !!!", "", false},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s, %s", qPrintable(db::engineName(engine)), c.tag)
                << engine << QString::fromUtf8(c.name) << QString::fromUtf8(c.group)
                << QString::fromLatin1(c.limit) << c.active << QString::fromUtf8(c.refusal)
                << QString::fromLatin1(c.storedLimit) << c.storedActive;
}

void AccountsTest::saveCard() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, limit);
    QFETCH(int, active);
    QFETCH(QString, refusal);
    QFETCH(QString, storedLimit);
    QFETCH(bool, storedActive);
    const QSqlDatabase db = shared(Shared::Cards, engine).db();
    // Runs the query again on each call, so the count can be taken before and after saving.
    const auto cards = [&] {
        return db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Q_Customer")).toInt();
    };
    // The database is shared with other tests, so only the difference in the number of cards means
    // anything, not the number itself.
    const int before = cards();

    AccountCard card;
    card.hesadi = name;
    card.grup = group;
    card.telefon = QStringLiteral("05321234567");
    card.maas = dec("1500.25");
    card.borclandirma = QStringLiteral("B");
    card.bastar = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    // With no limit typed, ustlimit stays unset instead of becoming 0, so the empty case and the 0
    // case reach saveCard() as different input. Both must end as -1.
    if (!limit.isEmpty())
        card.ustlimit = Decimal::fromString(limit);
    if (active >= 0)
        card.aktif = active == 1;
    const Outcome<AccountCard> saved = accounts::saveCard(db, card);

    // A refusal must leave the table as it was, so the count is compared too. The test returns
    // here because there is no saved card to read back.
    if (!refusal.isEmpty()) {
        QVERIFY(!saved.ok());
        QCOMPARE(saved.refusal->title, QStringLiteral("D I K K A T ..."));
        QCOMPARE(saved.refusal->content, refusal);
        QCOMPARE(cards(), before);
        return;
    }
    QVERIFY(saved.ok());
    QCOMPARE(cards(), before + 1);
    // Reads the card back from the database instead of trusting the returned value, so that what
    // was actually stored is checked.
    const std::optional<AccountCard> stored = readCard(db, saved.value->id);
    QVERIFY(stored);
    QCOMPARE(stored->ustlimit->exactText(), storedLimit);
    // Comparing with a filled optional makes an empty stored flag fail, even in the row that
    // expects false.
    QCOMPARE(stored->aktif, std::optional<bool>(storedActive));
    QCOMPARE(stored->maas.exactText(), QStringLiteral("1500.25"));
    QCOMPARE(stored->bastar.date(), QDate(2025, 3, 1));
    // A card without a code gets its key, so that movements and bank details can name it.
    QCOMPARE(stored->hesno, QString::number(stored->id));
}

// A card made in the grid takes its accounting code as its number, unless another card has
// that number already.
void AccountsTest::newCardNumber() {
    // Uses its own database, because the first save must find the number 120.01 free.
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    AccountCard card;
    card.hesadi = QStringLiteral("Moda Kafe");
    card.grup = QStringLiteral("MUSTERI");
    // The surrounding blanks must be gone from the card number, so the expected value is "120.01".
    card.muhasebekodu = QStringLiteral(" 120.01 ");
    const Outcome<AccountCard> first = accounts::saveCard(db, card);
    QVERIFY(first.ok());
    QCOMPARE(first.value->hesno, QStringLiteral("120.01"));
    // The struct does not take over the id from the first save, so this adds a second card with
    // the same accounting code. As 120.01 is now taken, the new card falls back to its own key as
    // its number.
    card.hesadi = QStringLiteral("Moda Kafe 2");
    const Outcome<AccountCard> second = accounts::saveCard(db, card);
    QVERIFY(second.ok());
    QCOMPARE(second.value->hesno, QString::number(second.value->id));
}

void AccountsTest::saveLeavesWhatOthersKeep() {
    QFETCH(Engine, engine);
    const QSqlDatabase db = shared(Shared::Cards, engine).db();
    const qint64 id = addAccount(db, "C7", "Deniz", "MUSTERI");
    // This copy is read before the UPDATE below, so it holds outdated credit, allowance and totals
    // when it is saved. Writing all its fields back would undo the 40, the 7 and the 90/10/80.
    AccountCard card = *readCard(db, id);
    // Meanwhile payment uses credit and allowance, and a recomputation sets the totals.
    db::exec(db,
             QStringLiteral("UPDATE Q_Customer SET usedkredi = 40, garson_maxodenmez1 = 7, "
                            "Borc = 90, Alacak = 10, Bakiye = 80 WHERE CARIHESAP_ID = :id"),
             {{"id", id}});
    card.hesadi = QStringLiteral("Deniz Ltd");
    card.autoInd = dec("12.5");
    card.fandbind = true;
    QVERIFY(accounts::saveCard(db, card).ok());
    // A fresh read shows both halves of the rule: the edited name, discount and fandbind are
    // stored, while the values changed in between survive.
    const AccountCard stored = *readCard(db, id);
    QCOMPARE(stored.hesadi, QStringLiteral("Deniz Ltd"));
    QCOMPARE(stored.hesno, QStringLiteral("C7"));
    QCOMPARE(stored.autoInd.exactText(), QStringLiteral("12.5"));
    QVERIFY(stored.fandbind);
    QCOMPARE(stored.usedkredi.exactText(), QStringLiteral("40"));
    QCOMPARE(stored.garsonMaxOdenmez1.exactText(), QStringLiteral("7"));
    QCOMPARE(storedTotals(db, "C7"), QStringList{"90/10/80"});
}

// The balance is given as text, which QTest stores as a QString, so -0.01 reaches the database
// without passing through a double. Even one cent in either direction must block the deletion.
void AccountsTest::deleteCard_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("cachedBalance");
    QTest::addColumn<bool>("deleted");
    for (Engine engine : test::engines()) {
        const QString e = db::engineName(engine);
        QTest::addRow("%s, movements summing to 0", qPrintable(e)) << engine << "0" << true;
        QTest::addRow("%s, stale balance", qPrintable(e)) << engine << "12.5" << false;
        QTest::addRow("%s, a cent owed to the customer", qPrintable(e))
            << engine << "-0.01" << false;
    }
}

void AccountsTest::deleteCard() {
    QFETCH(Engine, engine);
    QFETCH(QString, cachedBalance);
    QFETCH(bool, deleted);
    const QSqlDatabase db = shared(Shared::Cards, engine).db();
    // The rows for one engine share a database, so each takes a new code: D1, D2 and so on.
    // Otherwise the movements of an earlier row would be counted with this one.
    static int rows = 0;
    const QString code = QStringLiteral("D%1").arg(++rows);
    const qint64 id = addAccount(db, code, "Ali", "MUSTERI");
    // In every row the movements are the same and cancel out, 50 against 50. Only the stored
    // Bakiye differs, so that is what decides: with 12.5 the card is refused although its
    // movements sum to 0.
    addMovement(db, code, "50", "0");
    addMovement(db, code, "0", "50");
    db::exec(db, QStringLiteral("UPDATE Q_Customer SET Bakiye = :b WHERE CARIHESAP_ID = :id"),
             {{"b", cachedBalance}, {"id", id}});

    const std::optional<Refusal> refusal = accounts::deleteCard(db, id);
    // The card and the refusal must agree: either the card is gone and no refusal comes back, or
    // it is still there and one does.
    QCOMPARE(readCard(db, id).has_value(), !deleted);
    QCOMPARE(refusal.has_value(), !deleted);
    if (refusal) {
        QCOMPARE(refusal->title, QStringLiteral("D I K K A T ..."));
        QCOMPARE(refusal->content,
                 QStringLiteral("Cari Kaydın Hareketi \r\nBulundu Silemezsiniz!!!"));
    }
}

// The two recomputations differ only for a card without movements. The first leaves its old 7/2/5
// alone, and the second resets it to 0/0/0.
void AccountsTest::recompute_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("withoutMovements");
    for (Engine engine : test::engines()) {
        const QString e = db::engineName(engine);
        QTest::addRow("%s, b.a.Güncelle", qPrintable(e)) << engine << false << QStringList{"7/2/5"};
        QTest::addRow("%s, Cari Data Güncelle", qPrintable(e))
            << engine << true << QStringList{"0/0/0"};
    }
}

void AccountsTest::recompute() {
    QFETCH(Engine, engine);
    QFETCH(bool, all);
    QFETCH(QStringList, withoutMovements);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    addAccount(db, "A1", "Ahmet", "MUSTERI");
    addAccount(db, "A1", "Ahmet Bey", "MUSTERI"); // a second card with the same phone
    addAccount(db, "B1", "Banu", "MUSTERI");
    addAccount(db, "C1", "Cenk", "MUSTERI"); // its movements were all deleted
    // There is no WHERE, so every card starts with the same wrong totals, and a correct figure
    // afterwards can only come from the movements.
    db::exec(db, QStringLiteral("UPDATE Q_Customer SET Borc = 7, Alacak = 2, Bakiye = 5"));
    // The sums must be exact: 0.1 + 0.2 = 0.3, less 0.05 gives 0.25. With doubles, 0.1 + 0.2 would
    // come out as 0.30000000000000004. Both cards numbered A1 must receive the same totals.
    addMovement(db, "A1", "0.1", "0");
    addMovement(db, "A1", "0.2", "0");
    addMovement(db, "A1", "0", "0.05");
    addMovement(db, "B1", "100", "0");
    addMovement(db, "B1", "0", "150");
    addMovement(db, "SALON", "80", "80"); // the hall's pseudo-account has no card

    if (all)
        recomputeAllBalances(db);
    else
        recomputeBalances(db);
    QCOMPARE(storedTotals(db, "A1"), (QStringList{"0.3/0.05/0.25", "0.3/0.05/0.25"}));
    QCOMPARE(storedTotals(db, "B1"), QStringList{"100/150/-50"});
    QCOMPARE(storedTotals(db, "C1"), withoutMovements);
    // Still the four cards added above: the SALON movements must not create a card of their own.
    QCOMPARE(db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Q_Customer")).toInt(), 4);
}

void AccountsTest::monthlyCharge() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Adds the card, then fills the three columns that decide the charge: the amount, the
    // direction and whether the card is active.
    const auto card = [&](const char *hesno, const char *name, const char *maas, const char *mode,
                          bool active) {
        const qint64 id = addAccount(db, QString::fromLatin1(hesno), QString::fromUtf8(name),
                                     QStringLiteral("PERSONEL"));
        db::exec(db,
                 QStringLiteral("UPDATE Q_Customer SET maas = :m, borclandirma = :b, aktif = :a "
                                "WHERE CARIHESAP_ID = :id"),
                 {{"m", QString::fromLatin1(maas)},
                  {"b", QString::fromLatin1(mode)},
                  {"a", active},
                  {"id", id}});
    };
    // Only P1 and P2 are charged: B books the amount as Borc and A as Alacak. P3 has no direction
    // and P4 is inactive, so neither gets a movement.
    card("P1", "Garson Mehmet", "1000", "B", true);
    card("P2", "Aşçı Elif", "250.5", "A", true);
    card("P3", "Komi Can", "300", "", true);
    card("P4", "Eski Garson", "900", "B", false);
    const QDate today(2025, 8, 14);
    // Islem holds the month's name without a year, so the name alone cannot tell this row from the
    // current August. The three rows show that both the name and the date's month and year must
    // match before a movement is replaced.
    addMovement(db, "P1", "1000", "0", "Ağustos", QDate(2024, 8, 10)); // last year: stays
    addMovement(db, "P1", "999", "0", "Ağustos", QDate(2025, 8, 2));   // this month: replaced
    addMovement(db, "P1", "5", "0", "Temmuz", QDate(2025, 8, 3));      // another kind: stays

    const Refusal question = monthlyChargeQuestion(today, turkish);
    QCOMPARE(question.title, QStringLiteral("Ağustos"));
    QCOMPARE(question.content, QStringLiteral("Aylık Borçlandırma işlemi aktif olan tüm Cari "
                                              "Kartlara\r\nuygulanacaktır\r\nEminmisiniz ?"));
    // The second run also reports 2, because it replaces the movements of the first instead of
    // adding to them. Without that, P1 and P2 would each be charged twice for August.
    QCOMPARE(accounts::monthlyCharge(db, today, turkish), 2);
    QCOMPARE(accounts::monthlyCharge(db, today, turkish), 2);

    db::Rows q = db::exec(db, QStringLiteral("SELECT HESNO, HESADI, Grup, Saat, Tarih, Detay, "
                                              "Q_odemetipi, Borc, Alacak, Islem "
                                              "FROM Q_Customer_details ORDER BY Tarih, HESNO"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // Column 4 is the date, and 7 and 8 are the amounts. These are brought to one notation so
        // that a single expected list fits every engine. The remaining columns are compared as
        // text, where NULL reads as empty.
        for (int c = 0; c < 10; ++c)
            cells << (c == 4             ? db::readDateTime(q.value(c)).date().toString(Qt::ISODate)
                      : c >= 7 && c <= 8 ? Decimal::fromVariantOr(q.value(c)).plainText()
                                         : q.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, (QStringList{
                       "P1||||2024-08-10|||1000|0|Ağustos",
                       "P1||||2025-08-03|||5|0|Temmuz",
                       "P1|Garson Mehmet|PERSONEL|12:00:00|2025-08-14|Ağustos..Borclandırma|"
                       "Borc|1000|0|Ağustos",
                       "P2|Aşçı Elif|PERSONEL|12:00:00|2025-08-14|Ağustos..Alacaklandırma|"
                       "Alacak|0|250.5|Ağustos",
                   }));
}

void AccountsTest::chooseAndRemove() {
    QFETCH(Engine, engine);
    const QSqlDatabase db = shared(Shared::Cards, engine).db();
    // Only C0002 is put in A_Pool, so it is refused as an account while C0003, which is not there,
    // can be chosen.
    db::insertRow(db, QStringLiteral("A_Pool"), {{"C_ID", "C0002"}});
    const std::optional<Refusal> refused = wristbandRefusal(db, QStringLiteral("C0002"));
    QVERIFY(refused);
    QCOMPARE(refused->content,
             QStringLiteral("Bileklik Sistemine Kayıtlı Müşteriyi Burdan Seçemezsiniz"));
    QVERIFY(!wristbandRefusal(db, QStringLiteral("C0003")));

    // Two tables with the same figures: only table 5 is cleared, and table 6 shows that its
    // neighbour is not touched. The figures agree with each other: 50 - 5 discount + 3.5 service =
    // 48.5.
    for (const char *table : {"5", "6"})
        db::insertRow(db, QStringLiteral("Q_master_table"),
                      {{"hall_name", "SALON"},
                       {"Masa", table},
                       {"HESADI", "Ahmet Yılmaz"},
                       {"indpercent", "10"},
                       {"indtotal", "5"},
                       {"subtotal", "48.5"},
                       {"servtotal", "3.5"},
                       {"servpercent", "7"},
                       {"total", "50"}});
    // Taking the account off also drops the discount and the service charge, so the subtotal goes
    // from 48.5 back to the full 50.
    removeFromTable(db, QStringLiteral("SALON"), QStringLiteral("5"));
    db::Rows q = db::exec(db, QStringLiteral("SELECT Masa, HESADI, indpercent, indtotal, "
                                              "subtotal, servtotal, servpercent, total "
                                              "FROM Q_master_table ORDER BY Masa"));
    QStringList rows;
    while (q.next()) {
        QStringList cells{q.value(0).toString(), q.value(1).toString()};
        for (int c = 2; c < 8; ++c)
            cells << Decimal::fromVariantOr(q.value(c)).plainText();
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, (QStringList{"5||0|0|50|0|0|50", "6|Ahmet Yılmaz|10|5|48.5|3.5|7|50"}));

    setTableAccount(db, QStringLiteral("SALON"), QStringLiteral("5"), QStringLiteral("204"));
    QCOMPARE(db::scalar(db, QStringLiteral("SELECT HESADI FROM Q_master_table WHERE Masa = '5'"))
                 .toString(),
             QStringLiteral("204"));
}

void AccountsTest::customerChoiceOnTheTable_data() {
    test::addEngineColumn();
    // The kind travels as an int and is cast back in the test, so the enum need not be registered
    // as a metatype.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("header"); // HESADI|indpercent|indtotal|subtotal|servtotal|
                                         // servpercent|total afterwards
    using K = CustomerChoice::Kind;
    // The header as the test first writes it: 10 % of 60 is 6, 5 % of 60 is 3, and 60 - 6 + 3 =
    // 57.
    const QString unchanged = QStringLiteral("Deniz Tekstil A.Ş.|10|6|57|3|5|60");
    // For the account, 20 % of 60 is 12, so the subtotal is 60 - 12 + 3 = 51, while the indpercent
    // column still reads 10. A room changes only the name, and removal clears discount and
    // service.
    const struct {
        const char *tag;
        K kind;
        const char *name;
        bool fails;
        QString header;
    } rows[] = {
        // The customer's own 20 % replaces the table's 10 %; service stays.
        {"account with its own discount", K::Account, "Ahmet Yılmaz", false,
         QStringLiteral("Ahmet Yılmaz|10|12|51|3|5|60")},
        {"room", K::Room, "204", false, QStringLiteral("204|10|6|57|3|5|60")},
        {"removed", K::Removed, "", false, QStringLiteral("|0|0|60|0|0|60")},
        {"closed", K::Closed, "", false, unchanged},
        // The recomputation fails: the account does not stay on the table without it.
        {"account, recomputation fails", K::Account, "Ahmet Yılmaz", true, unchanged},
        {"removed, recomputation fails", K::Removed, "", true, unchanged},
    };
    for (Engine engine : test::engines())
        for (const auto &r : rows)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), r.tag)
                << engine << int(r.kind) << QString::fromUtf8(r.name) << r.fails << r.header;
}

void AccountsTest::customerChoiceOnTheTable() {
    QFETCH(Engine, engine);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, fails);
    QFETCH(QString, header);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // The account's discount needs both settings: auto_cust_ind for the hall here and auto_ind on
    // the card below. That UPDATE needs no WHERE, as there is only one card.
    db::insertRow(db, QStringLiteral("Q_Admin"), {{"hall_name", "SALON"}, {"auto_cust_ind", true}});
    addAccount(db, QStringLiteral("C0001"), QStringLiteral("Ahmet Yılmaz"),
               QStringLiteral("MUSTERI"));
    db::exec(db, QStringLiteral("UPDATE Q_Customer SET auto_ind = 20"));
    db::insertRow(db, QStringLiteral("Q_master_table"),
                  {{"hall_name", "SALON"},
                   {"Masa", "5"},
                   {"HESADI", "Deniz Tekstil A.Ş."},
                   {"indpercent", "10"},
                   {"indtotal", "6"},
                   {"subtotal", "57"},
                   {"servtotal", "3"},
                   {"servpercent", "5"},
                   {"total", "60"}});
    // The two order lines add up to 60, the total in the header, so a recomputation from the lines
    // starts from the same amount.
    for (const char *total : {"40", "20"})
        db::insertRow(db, QStringLiteral("Q_master_detay"),
                      {{"hall_name", "SALON"}, {"masa", "5"}, {"total", total}});
    // Renaming the table makes any query on the order lines fail while the header can still be
    // written. It comes after the fixture is filled, and it is why each row has its own database.
    if (fails)
        db::exec(db, QStringLiteral("ALTER TABLE Q_master_detay RENAME TO gone_detay"));

    const CustomerChoice choice{CustomerChoice::Kind(kind), name};
    if (fails)
        QVERIFY_THROWS_EXCEPTION(db::Error, applyCustomerChoice(db, QStringLiteral("SALON"),
                                                                QStringLiteral("5"), choice));
    else
        applyCustomerChoice(db, QStringLiteral("SALON"), QStringLiteral("5"), choice);

    // Checked after a failure as well: the exception alone is not enough, because the name written
    // before the failed recomputation must have been undone too.
    QCOMPARE(test::tableFigures(db, QStringLiteral("SALON"), QStringLiteral("5")), header);
}

// The steps build on each other: the same struct is corrected one field at a time, and the later
// results depend on the customer added earlier.
void AccountsTest::newCustomer() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    NewCustomer c;
    c.code = QStringLiteral("X-1");
    c.phone = QStringLiteral("05321112233");
    QCOMPARE(addCustomer(db, c).kind, NewCustomerResult::NameMissing);
    c.name = QStringLiteral("Ayşe Kaya");
    c.phone.clear();
    const NewCustomerResult noPhone = addCustomer(db, c);
    QCOMPARE(noPhone.kind, NewCustomerResult::PhoneMissing);
    QCOMPARE(noPhone.refusal->content, QStringLiteral("Telefon veya Kod Yazınız "));

    c.phone = QStringLiteral("05321112233");
    c.address = QStringLiteral("Kordon 1, İzmir");
    c.taxOffice = QStringLiteral("Konak");
    QCOMPARE(addCustomer(db, c).kind, NewCustomerResult::Added);
    // The unchanged customer is refused because of the name. The next one has the same phone but
    // another name and is accepted, so the name must be unique and the phone need not be.
    QCOMPARE(addCustomer(db, c).kind, NewCustomerResult::NameTaken);
    c.name = QStringLiteral("Ayşe Kaya Ltd");
    // With this off, the phone still becomes the HESNO but is no longer copied to muhasebekodu,
    // which stays empty in the second expected row.
    c.phoneAsCode = false;
    QCOMPARE(addCustomer(db, c).kind, NewCustomerResult::Added);

    db::Rows q = db::exec(db, QStringLiteral("SELECT HESNO, muhasebekodu, HESADI, Grup, Telefon, "
                                              "Adres, Verda, ustlimit FROM Q_Customer "
                                              "ORDER BY CARIHESAP_ID"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int col = 0; col < 7; ++col)
            cells << q.value(col).toString();
        cells << Decimal::fromVariantOr(q.value(7)).plainText();
        rows << cells.join(QLatin1Char('|'));
    }
    // Exactly two rows, so none of the refused attempts left a card behind. No limit was given,
    // and both cards hold -1.
    QCOMPARE(rows, (QStringList{
                       "05321112233|05321112233|Ayşe Kaya|MUSTERI|05321112233|Kordon 1, "
                       "İzmir|Konak|-1",
                       "05321112233||Ayşe Kaya Ltd|MUSTERI|05321112233|Kordon 1, İzmir|Konak|-1",
                   }));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AccountsTest)
#include "tst_accounts.moc"
