// The settings screen's lists: rows saved, read back, changed and deleted through the lists'
// logic, and the checks that refuse a row.
#include "admin/settings_lists.h"
#include "schema/schema_builder.h"
#include "tests/admin/halls_and_departments.h"
#include "tests/fixtures/scratch_database.h"

#include <QTest>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;

// Lets a ListId travel in a QVariant, which the test data columns and QFETCH need. The macro has
// to stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(kavrano::admin::ListId)

namespace {

// A site with two halls, two departments, a sold and a stock group, three products and
// payment types of which NAKIT has been used.
void seed(const QSqlDatabase &db) {
    test::addHallsAndDepartments(db);
    db::insertRow(
        db, QStringLiteral("Q_Grups"),
        {{QStringLiteral("GRUP"), QStringLiteral("ANA YEMEK")}, {QStringLiteral("STOK"), false}});
    db::insertRow(
        db, QStringLiteral("Q_Grups"),
        {{QStringLiteral("GRUP"), QStringLiteral("ÇORBALAR")}, {QStringLiteral("STOK"), false}});
    // STOK marks this as a stock group. It must not be offered for menus, and refused_data() tries
    // to put it on one.
    db::insertRow(
        db, QStringLiteral("Q_Grups"),
        {{QStringLiteral("GRUP"), QStringLiteral("HAMMADDE")}, {QStringLiteral("STOK"), true}});
    // The orders are picked so that sorting shows: by SIRA and then name the sold ones read Ayran,
    // Mercimek, Adana Kebap, which is neither the order here nor the alphabet. Un has the lowest
    // order, 0, so it would come first if unsold products slipped in.
    const struct {
        const char *name, *group;
        int sira;
        bool sold;
        const char *price;
    } products[] = {{"Adana Kebap", "ANA YEMEK", 2, true, "250.5"},
                    {"Ayran", "ANA YEMEK", 1, true, "30"},
                    {"Mercimek", "ÇORBALAR", 1, true, "90"},
                    {"Un", "HAMMADDE", 0, false, "12"}};
    for (const auto &p : products)
        db::insertRow(db, QStringLiteral("Q_ITEMS"),
                      {{QStringLiteral("ADI"), QString::fromUtf8(p.name)},
                       {QStringLiteral("GRUP"), QString::fromUtf8(p.group)},
                       {QStringLiteral("SIRA"), p.sira},
                       {QStringLiteral("URUN"), p.sold},
                       {QStringLiteral("SFIYAT"), QString::fromUtf8(p.price)}});
    for (const char *type : {"NAKIT", "KREDI KARTI"})
        db::insertRow(db, QStringLiteral("Q_odemetipi"),
                      {{QStringLiteral("odemetipi"), QString::fromUtf8(type)}});
    // The cash row that makes NAKIT a used payment type. Its column Q_odemetipi holds the name of
    // the type, which is why a used type may not be renamed.
    db::insertRow(db, QStringLiteral("Q_kasa_detay"),
                  {{QStringLiteral("HESADI"), QStringLiteral("Kasa")},
                   {QStringLiteral("Q_odemetipi"), QStringLiteral("NAKIT")},
                   {QStringLiteral("Alacak"), 100}});
    // The menu row that puts MUTFAK in use. BAR gets none, so namesInUse() is able to delete it.
    db::insertRow(db, QStringLiteral("Q_Admin_Second"),
                  {{QStringLiteral("hall_name"), QStringLiteral("SALON")},
                   {QStringLiteral("GRUP"), QStringLiteral("ANA YEMEK")},
                   {QStringLiteral("DEPARTMENT"), QStringLiteral("MUTFAK")},
                   {QStringLiteral("articel_id"), 1}});
}

// A seeded database for one test row. Each test makes its own, so the row counts below start from
// the same state on each engine.
struct Site {
    explicit Site(Engine engine) : scratch(engine) { seed(scratch.db()); }
    QSqlDatabase db() const { return scratch.db(); }
    int count(const char *table) const {
        // A table name cannot be bound as a value, so it is set into the text of the query.
        // Callers pass literals.
        return db::scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }
    test::ScratchDatabase scratch;
};

QString shown(const QVariantList &cells) {
    QStringList parts;
    for (const QVariant &cell : cells)
        parts << (cell.isValid() ? cell.toString() : QStringLiteral("<none>"));
    return parts.join(QStringLiteral(" | "));
}

// The cells as read back: the key column shows the row's key.
QVariantList withKey(ListId list, QVariantList cells, qint64 key) {
    // The key is not known before the row is saved, so the test data leaves that cell empty and it
    // is filled in here. The columns come from the list's definition, and a list without a key
    // column gets its cells back unchanged.
    const ListDefinition &definition = listDefinition(list);
    for (int c = 0; c < definition.columns.size(); ++c)
        if (definition.columns.at(c).kind == ListColumn::Key)
            cells[c] = QString::number(key);
    return cells;
}

// Returns nullopt when no row has the key, which the caller checks before using the cells.
std::optional<ListRow> rowWithKey(const QList<ListRow> &rows, qint64 key) {
    for (const ListRow &row : rows)
        if (row.key == key)
            return row;
    return std::nullopt;
}

} // namespace

// The first two tests drive many lists with the same steps and take the list itself from the data.
// The later ones each cover rules that belong to particular lists.
class SettingsListsTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void namesInUse_data() { test::addEngineRows(); }
    void namesInUse();
    void productLists_data() { test::addEngineRows(); }
    void productLists();
    void exchangeRatesOfADay_data() { test::addEngineRows(); }
    void exchangeRatesOfADay();
    void choices_data() { test::addEngineRows(); }
    void choices();
    void constant_data() { test::addEngineRows(); }
    void constant();
    void timedItemsGetAKey_data() { test::addEngineRows(); }
    void timedItemsGetAKey();
};

// typed is what a user enters and stored is what must be read back. Where the two differ, the row
// shows how the input is tidied.
void SettingsListsTest::roundTrip_data() {
    test::addEngineColumn();
    QTest::addColumn<ListId>("list");
    QTest::addColumn<QVariantList>("typed");
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<int>("changedColumn");
    // Compared directly with what is read back, so the value must be written in its stored form:
    // "33.000001" with a point, not a comma.
    QTest::addColumn<QVariant>("changedTo");
    // An invalid variant stands for a switch nobody touched. The payment type case expects it to
    // be saved as false.
    const QVariant none;
    // Spaces around input go away, so " 3" becomes "3" and "  YEMEK KARTI " loses its blanks, and
    // a decimal comma turns into a point, "32,5" into "32.5". In the exchange rate case two of the
    // blank cells after "0.1" come back as "0" while the other blanks stay empty.
    const QList<std::tuple<const char *, ListId, QVariantList, QVariantList, int, QVariant>> cases =
        {
            {"payment type",
             ListId::PaymentTypes,
             {" 3", "  YEMEK KARTI ", true, none, false},
             {"3", "YEMEK KARTI", true, false, false},
             3,
             true},
            {"printer route",
             ListId::PrinterRoutes,
             {"", "BAHÇE", "BAR", "tcp://192.168.1.50:9100", "Bar"},
             {"", "BAHÇE", "BAR", "tcp://192.168.1.50:9100", "Bar"},
             3,
             "lp:BAR_YAZICI"},
            {"department", ListId::Departments, {"", "IZGARA"}, {"", "IZGARA"}, 1, "OCAKBAŞI"},
            {"menu",
             ListId::Menus,
             {"BAHÇE", "ÇORBALAR", "BAR", "4"},
             {"BAHÇE", "ÇORBALAR", "BAR", "4"},
             3,
             "7"},
            {"expense place", ListId::ExpensePlaces, {"Kırtasiye"}, {"Kırtasiye"}, 0, "Temizlik"},
            {"exchange rate",
             ListId::ExchangeRates,
             {"", QDate(2024, 3, 15), "USD", "32.1234", "32,5", "a", "", "", "", "", "", "0.1", "",
              "", ""},
             {"", QDate(2024, 3, 15), "USD", "32.1234", "32.5", "a", "", "", "", "", "", "0.1", "0",
              "0", ""},
             4,
             "33.000001"},
            {"timed item",
             ListId::TimedItems,
             {"Bilardo", "60", "100", "25.5", "15"},
             {"Bilardo", "60", "100", "25.5", "15"},
             2,
             "120.75"},
            {"scale barcode",
             ListId::ScaleBarcodes,
             {"27", "5", "2", "3", "13", true},
             {"27", "5", "2", "3", "13", true},
             5,
             false},
            {"undiscounted product",
             ListId::UndiscountedProducts,
             {"Adana Kebap", "250.5"},
             {"Adana Kebap", "250.5"},
             1,
             "0"},
        };
    for (Engine engine : test::engines())
        for (const auto &[name, list, typed, stored, column, to] : cases)
            QTest::addRow("%s %s", qPrintable(db::engineName(engine)), name)
                << engine << list << typed << stored << column << to;
}

// Takes one row through its whole life: saved, found in the list, changed in one cell and deleted.
void SettingsListsTest::roundTrip() {
    QFETCH(Engine, engine);
    QFETCH(ListId, list);
    QFETCH(QVariantList, typed);
    QFETCH(QVariantList, stored);
    QFETCH(int, changedColumn);
    QFETCH(QVariant, changedTo);
    Site site(engine);

    // Key 0 asks for a new row. The outcome then carries the key the database gave it.
    const Outcome<ListRow> added = saveListRow(site.db(), list, {0, typed});
    // The message argument can be evaluated even when the check passes, so the refusal is read
    // only if there is one.
    QVERIFY2(added.ok(), added.ok() ? "" : qPrintable(added.refusal->text()));
    const qint64 key = added.value->key;
    QVERIFY(key > 0);
    // What saving returns must already be in stored form. The next lines hold the list to the same
    // cells, so a page may show either.
    QCOMPARE(shown(added.value->cells), shown(withKey(list, stored, key)));
    const std::optional<ListRow> listed = rowWithKey(readList(site.db(), list), key);
    QVERIFY(listed);
    QCOMPARE(shown(listed->cells), shown(withKey(list, stored, key)));

    // Starts from the row as it was read and not as it was typed, which proves that saving stored
    // values again leaves the other cells as they are.
    QVariantList changed = listed->cells;
    changed[changedColumn] = changedTo;
    const Outcome<ListRow> updated = saveListRow(site.db(), list, {key, changed});
    QVERIFY2(updated.ok(), updated.ok() ? "" : qPrintable(updated.refusal->text()));
    // The same key means the row was updated in place, not added a second time.
    QCOMPARE(updated.value->key, key);
    QCOMPARE(shown(readListRow(site.db(), list, key)->cells), shown(changed));

    // deleteListRow() returns a refusal or nothing, so an empty result means the row was deleted.
    // Reading it must then find nothing.
    QVERIFY(!deleteListRow(site.db(), list, key));
    QVERIFY(!readListRow(site.db(), list, key));
}

void SettingsListsTest::refused_data() {
    test::addEngineColumn();
    QTest::addColumn<ListId>("list");
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<QString>("text");
    // Apart from the fault named in its label each row is meant to be acceptable, so the text
    // proves which check fired. The long name has 21 letters, A to U, one over the limit of 20.
    // "nakit" and "Mutfak" clash with seeded names that differ from them in case alone.
    const QList<std::tuple<const char *, ListId, QVariantList, QString>> cases = {
        {"letters for a price",
         ListId::TimedItems,
         {"Bilardo", "60", "yüz", "0", "0"},
         "Fiyat bir sayı olmalıdır: yüz"},
        {"a fraction for an order",
         ListId::PaymentTypes,
         {"1.5", "CEK", false, false, false},
         "Sıra bir tam sayı olmalıdır: 1.5"},
        {"a name too long",
         ListId::Departments,
         {"", "ABCDEFGHIJKLMNOPQRSTU"},
         "DEPARTMENT en fazla 20 karakter olabilir."},
        {"no name",
         ListId::PaymentTypes,
         {"1", "  ", false, false, false},
         "Ödeme Tipi boş bırakılamaz."},
        {"a payment type again",
         ListId::PaymentTypes,
         {"9", "nakit", true, true, false},
         "Bu ödeme tipi zaten tanımlı: nakit"},
        {"a department again",
         ListId::Departments,
         {"", "Mutfak"},
         "Bu departman zaten tanımlı: Mutfak"},
        {"a route to an unknown hall",
         ListId::PrinterRoutes,
         {"", "TERAS", "MUTFAK", "printers/mutfak.txt", ""},
         "Salon bulunamadı: TERAS"},
        {"a route of an unknown department",
         ListId::PrinterRoutes,
         {"", "SALON", "FIRIN", "printers/mutfak.txt", ""},
         "Departman bulunamadı: FIRIN"},
        {"a route to a bad port",
         ListId::PrinterRoutes,
         {"", "SALON", "MUTFAK", "tcp://10.0.0.5:99999", ""},
         "Yazıcı yolu geçersiz: tcp://10.0.0.5:99999 (geçersiz port)"},
        {"a menu of a stock group",
         ListId::Menus,
         {"SALON", "HAMMADDE", "MUTFAK", "1"},
         "Grup bulunamadı: HAMMADDE"},
        {"a product that is not sold",
         ListId::UndiscountedProducts,
         {"Un", "12"},
         "Ürün bulunamadı: Un"},
        {"a rate without a day",
         ListId::ExchangeRates,
         {"", QDate(), "USD", "1", "1", "", "", "", "", "", "", "", "", "", ""},
         "Tarih boş bırakılamaz."},
        {"a product added to the menu order",
         ListId::MenuProducts,
         {"ANA YEMEK", "Kola", "1"},
         "Bu listeye satır eklenemez."},
    };
    for (Engine engine : test::engines())
        for (const auto &[name, list, cells, text] : cases)
            QTest::addRow("%s %s", qPrintable(db::engineName(engine)), name)
                << engine << list << cells << text;
}

// Tries each bad row as a new one and checks both the words of the refusal and that the list is no
// longer than before.
void SettingsListsTest::refused() {
    QFETCH(Engine, engine);
    QFETCH(ListId, list);
    QFETCH(QVariantList, cells);
    QFETCH(QString, text);
    Site site(engine);
    // Counted before the attempt, because several of these lists hold seeded rows already.
    const qsizetype before = readList(site.db(), list).size();
    const Outcome<ListRow> saved = saveListRow(site.db(), list, {0, cells});
    QVERIFY(!saved.ok());
    // All refusals of a row share this title; the text tells them apart.
    QCOMPARE(saved.refusal->title, QStringLiteral("D I K K A T"));
    QCOMPARE(saved.refusal->text(), text);
    QCOMPARE(readList(site.db(), list).size(), before);
}

void SettingsListsTest::namesInUse() {
    QFETCH(Engine, engine);
    Site site(engine);
    // Looks a row up by the text in one column and returns the whole row, key and cells, so a test
    // can edit it and save it back. Without a match the result is an empty ListRow.
    const auto keyOf = [&](ListId list, int column, const QString &name) {
        for (const ListRow &row : readList(site.db(), list))
            if (row.cells.at(column).toString() == name)
                return row;
        return ListRow{};
    };

    // MUTFAK is on a menu: neither renamed nor deleted; BAR is free to go.
    ListRow kitchen = keyOf(ListId::Departments, 1, QStringLiteral("MUTFAK"));
    // Changes the test's copy alone. In this list column 0 is the key and column 1 the name.
    kitchen.cells[1] = QStringLiteral("SICAK MUTFAK");
    Outcome<ListRow> renamed = saveListRow(site.db(), ListId::Departments, kitchen);
    QVERIFY(!renamed.ok());
    // The message names the department as stored, MUTFAK, and not the new name that was typed.
    QCOMPARE(renamed.refusal->text(),
             QStringLiteral("Bu departman menülerde veya sipariş yazıcılarında kullanılıyor, adı "
                            "değiştirilemez: MUTFAK"));
    // The edited copy still carries the right key, and the key is all that deleting goes by.
    std::optional<Refusal> deleted = deleteListRow(site.db(), ListId::Departments, kitchen.key);
    QVERIFY(deleted);
    QCOMPARE(deleted->text(), QStringLiteral("Bu departman menülerde veya sipariş yazıcılarında "
                                             "kullanılıyor, silinemez: MUTFAK"));
    QVERIFY(!deleteListRow(site.db(), ListId::Departments,
                           keyOf(ListId::Departments, 1, QStringLiteral("BAR")).key));
    // Two departments were seeded and BAR is gone, so the refused delete left MUTFAK in place.
    QCOMPARE(site.count("Q_Department"), 1);

    // NAKIT has a cash row: its switches change, its name stays; KREDI KARTI is renamed.
    ListRow cash = keyOf(ListId::PaymentTypes, 1, QStringLiteral("NAKIT"));
    // The name is still NAKIT, so this save must pass although the type is in use. The column is
    // the FIS switch, as the query at the end of the test shows.
    cash.cells[2] = true;
    QVERIFY(saveListRow(site.db(), ListId::PaymentTypes, cash).ok());
    // Now the same row with a new name, which is what the cash row forbids.
    cash.cells[1] = QStringLiteral("PEŞİN");
    renamed = saveListRow(site.db(), ListId::PaymentTypes, cash);
    QVERIFY(!renamed.ok());
    QCOMPARE(renamed.refusal->text(), QStringLiteral("Bu ödeme tipi kayıtlı hareketlerde "
                                                     "kullanılıyor, adı değiştirilemez: NAKIT"));
    deleted = deleteListRow(site.db(), ListId::PaymentTypes, cash.key);
    QVERIFY(deleted);
    QCOMPARE(deleted->text(), QStringLiteral("Bu ödeme tipi kayıtlı hareketlerde kullanılıyor, "
                                             "silinemez: NAKIT"));
    // No cash row mentions this type, so the same kind of change goes through.
    ListRow card = keyOf(ListId::PaymentTypes, 1, QStringLiteral("KREDI KARTI"));
    card.cells[1] = QStringLiteral("KART");
    QVERIFY(saveListRow(site.db(), ListId::PaymentTypes, card).ok());
    // FIS was switched on before the refused rename and delete, and it must have outlived both.
    // toBool() evens out how the engines return a switch.
    QCOMPARE(db::scalar(site.db(), QStringLiteral("SELECT FIS FROM Q_odemetipi WHERE odemetipi = "
                                                  "'NAKIT'"))
                 .toBool(),
             true);
}

// Covers the two lists that show products without owning them: rows can be changed in one column,
// but neither added nor deleted.
void SettingsListsTest::productLists() {
    QFETCH(Engine, engine);
    Site site(engine);
    // The sold products only, by SIRA, then name.
    const QList<ListRow> products = readList(site.db(), ListId::MenuProducts);
    QStringList names;
    for (const ListRow &row : products)
        names << row.cells.at(1).toString();
    // Ayran and Mercimek share order 1 and are sorted by name, and Adana Kebap follows with 2. Un
    // is missing because it is not sold, though its order is 0.
    QCOMPARE(names, (QStringList{"Ayran", "Mercimek", "Adana Kebap"}));

    // Only SIRA is written, whatever the read-only cells say.
    ListRow kebap = products.at(2);
    // Group and name are wrong on purpose. The key still points to Adana Kebap, and only the third
    // cell may reach the table.
    kebap.cells = {QStringLiteral("ÇORBALAR"), QStringLiteral("Kebap"), QStringLiteral("0")};
    QVERIFY(saveListRow(site.db(), ListId::MenuProducts, kebap).ok());
    const ListRow stored = *readListRow(site.db(), ListId::MenuProducts, kebap.key);
    // Group and name are as seeded, and the order went from 2 to 0.
    QCOMPARE(shown(stored.cells), QStringLiteral("ANA YEMEK | Adana Kebap | 0"));

    // Favourites: ticked and unticked.
    ListRow hit = *readListRow(site.db(), ListId::HitProducts, kebap.key);
    QCOMPARE(hit.cells.at(1).toBool(), false);
    hit.cells[1] = true;
    QVERIFY(saveListRow(site.db(), ListId::HitProducts, hit).ok());
    // The switch is bound as a value, which spares the query a literal that would have to suit
    // both engines. A count of 1 also shows that no other product was ticked.
    QCOMPARE(db::scalar(site.db(), QStringLiteral("SELECT count(*) FROM Q_ITEMS WHERE ENHIT = :on"),
                        {{QStringLiteral("on"), true}})
                 .toInt(),
             1);

    // Deleting from either list would take the product itself away, so both refuse. The count of 4
    // after the loop confirms that the unsold Un is still there too.
    for (ListId list : {ListId::MenuProducts, ListId::HitProducts}) {
        const std::optional<Refusal> refused = deleteListRow(site.db(), list, kebap.key);
        QVERIFY(refused);
        QCOMPARE(refused->text(), QStringLiteral("Bu listeden satır silinemez."));
    }
    QCOMPARE(site.count("Q_ITEMS"), 4);
}

void SettingsListsTest::exchangeRatesOfADay() {
    QFETCH(Engine, engine);
    Site site(engine);
    // The cells go by position: an empty key, the day, the currency, the two rates, then ten
    // blanks. Adding a column to the list means adding a cell here.
    const QVariantList cells = {QString(),
                                QDate(2024, 3, 15),
                                QStringLiteral("EUR"),
                                QStringLiteral("35.0001"),
                                QStringLiteral("35.1234567"),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
    QVERIFY(saveListRow(site.db(), ListId::ExchangeRates, {0, cells}).ok());
    // As payment and the bill read it: the day at midnight, the rate a number to the digit.
    const QVariant rate = db::scalar(
        site.db(), QStringLiteral("SELECT tlsat FROM KUR WHERE kurdate = :d AND kisa = 'EUR'"),
        {{QStringLiteral("d"), db::dateTimeText(QDate(2024, 3, 15))}});
    // All seven decimals must survive. tlsat is the second of the two rates typed above; the first
    // is 35.0001.
    QCOMPARE(Decimal::fromVariantOr(rate).exactText(), QStringLiteral("35.1234567"));
    // A comparison made by the database itself: 35.1234567 is above 35.12, while the other rate,
    // 35.0001, would not be.
    QCOMPARE(db::scalar(site.db(), QStringLiteral("SELECT count(*) FROM KUR WHERE tlsat > 35.12"))
                 .toInt(),
             1);
}

// The pick-lists behind the choice columns come back sorted by name, and they leave out what the
// checks on saving would refuse.
void SettingsListsTest::choices() {
    QFETCH(Engine, engine);
    Site site(engine);
    QCOMPARE(listChoices(site.db(), Choices::Halls), (QStringList{"BAHÇE", "SALON"}));
    // HAMMADDE is a stock group and stays out, matching the refusal a menu gets for it.
    QCOMPARE(listChoices(site.db(), Choices::Groups), (QStringList{"ANA YEMEK", "ÇORBALAR"}));
    QCOMPARE(listChoices(site.db(), Choices::Departments), (QStringList{"BAR", "MUTFAK"}));
    QCOMPARE(listChoices(site.db(), Choices::SoldProducts),
             (QStringList{"Adana Kebap", "Ayran", "Mercimek"}));
    // The price that fills the cell next to a chosen product, with its digits intact.
    QCOMPARE(soldProductPrice(site.db(), QStringLiteral("Adana Kebap"))->exactText(),
             QStringLiteral("250.5"));
    // Un has a price of 12 in the table, but it is not sold, so no price is given for it.
    QVERIFY(!soldProductPrice(site.db(), QStringLiteral("Un")));
}

void SettingsListsTest::constant() {
    QFETCH(Engine, engine);
    Site site(engine);
    // Nothing has been saved yet, and that reads as zero.
    QVERIFY(readConstant(site.db()).isZero());
    // The blanks are dropped and the comma becomes a point, as with the numbers in the lists.
    QCOMPARE(saveConstant(site.db(), QStringLiteral(" 25,5 ")).value->exactText(),
             QStringLiteral("25.5"));
    QCOMPARE(saveConstant(site.db(), QStringLiteral("-1")).value->exactText(),
             QStringLiteral("-1"));
    const Outcome<Decimal> refused = saveConstant(site.db(), QStringLiteral("bedava"));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.refusal->text(), QStringLiteral("CONSTANT bir sayı olmalıdır: bedava"));
    // The refused word has changed nothing: the last accepted value still stands.
    QCOMPARE(readConstant(site.db()).exactText(), QStringLiteral("-1"));
    // Two values were saved, yet there is one row, so the second save replaced the first.
    QCOMPARE(site.count("Q_CONSTANT"), 1);
}

// A database made before Q_oyun had a key: the upgrade numbers its rows in the order they
// were kept, and they can then be changed one by one.
void SettingsListsTest::timedItemsGetAKey() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // Swaps the current table for one without a key column, the shape the upgrade has to cope
    // with.
    db::exec(db, QStringLiteral("DROP TABLE Q_oyun"));
    db::exec(db, QStringLiteral("CREATE TABLE Q_oyun (oyun varchar(50), sure numeric, fiyat "
                                "numeric, ekfiyat numeric, herbirsure numeric)"));
    // Bilardo goes in before Langırt, and the keys are expected to follow that order.
    db::exec(db,
             QStringLiteral("INSERT INTO Q_oyun (oyun, sure, fiyat, ekfiyat, herbirsure) "
                            "VALUES ('Bilardo', 60, 100, 20, 15), ('Langırt', 30, 50, 10, 10)"));
    // Both the keyless table and the emptied kavrano_schema must be in place before initialize()
    // runs, because the keys read below can come from that call alone.
    db::exec(db, QStringLiteral("DELETE FROM kavrano_schema"));
    schema::initialize(db);

    const QList<ListRow> rows = readList(db, ListId::TimedItems);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).cells.at(0).toString(), QStringLiteral("Bilardo"));
    // The rows must have different keys, rising in the order in which they were inserted.
    QVERIFY(rows.at(0).key < rows.at(1).key);
    ListRow second = rows.at(1);
    // The third cell is the price, fiyat: Langırt goes from 50 to 55.
    second.cells[2] = QStringLiteral("55");
    QVERIFY(saveListRow(db, ListId::TimedItems, second).ok());
    // Bilardo keeps its 100. If the two rows shared a key, the save above would have changed this
    // one as well.
    QCOMPARE(readListRow(db, ListId::TimedItems, rows.at(0).key)->cells.at(2).toString(),
             QStringLiteral("100"));
    QCOMPARE(readListRow(db, ListId::TimedItems, second.key)->cells.at(2).toString(),
             QStringLiteral("55"));
}

QTEST_MAIN(SettingsListsTest)
#include "tst_settings_lists.moc"
