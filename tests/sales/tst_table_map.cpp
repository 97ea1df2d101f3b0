// The table map as the screen and kavranoctl see it: cell texts, state images, colours,
// overdue tables, the grid's rows, and the cost of a refresh.
#include "common/database.h"
#include "sales/main_screen_data.h"
#include "sales/table_map.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

using namespace kavrano;
using db::Engine;

namespace {

// Amounts are expected in this locale's form, so the subtotal "1234.5" shows as "1.234,50".
// Passing it explicitly keeps the result independent of the machine that runs the tests.
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

// Every member has an initialiser, so cases name only what they change.
struct MapCase {
    // the hall
    bool viewTable = false;
    // The limit in minutes for the overdue colour. Under 10, a last order 10 minutes 59 seconds
    // old is expected without the colour and one 12 minutes old with it. Both 0 and null are
    // expected to switch the colour off, even after three hours.
    QVariant sure = 10; // null = empty
    bool masaac = false;
    // tables "1".."tables", and the row "0" when asked
    int tables = 1;
    // This row is expected to get no cell of its own, yet it counts towards the grid: 12 tables
    // with it give 3 rows of 6, although the 12 visible cells would fit in 2.
    bool zeroRow = false;
    // Zero stands for a hall with no column count. The expected result is then the same as with 6:
    // 13 tables in 3 rows.
    int columns = 6;
    // table "1"
    QString waiter{};
    // Expected in place of the waiter when viewTable is on, except for the name "Günlük Müsteri",
    // which falls back to the waiter. Without viewTable it has no effect on the text.
    QString customer{};
    QString subtotal = QStringLiteral("0");
    bool billed = false;
    QString color = QStringLiteral("0");
    bool unsent = false;
    // A time without a date, like `now`. When it is later than `now`, the order counts as the
    // previous day's: 23:55 seen at 00:20 is 25 minutes old.
    QString lastOrder{}; // sip_time of its newest line; empty = no line
    QString now = QStringLiteral("12:00:00");
    // what the first cell shows
    QStringList lines{};
    // When several states hold at once the cases expect unsent first, then blocked, then billed,
    // then open. The "blocked" case is also billed for that reason, and two more cases put unsent
    // over billed and over blocked.
    int image = NoImage;
    // The overdue colour is expected to win over the table's own. An own colour of "0", or one
    // that is not a number, is expected to give no colour at all.
    int shownColor = -1; // -1 = none
    // The cell for a new table takes a row of its own: 13 tables in 6 columns are 3 rows, and 4
    // with masaac, although 14 cells would fit in 3.
    int rows = 1;
    int minutes = -1; // since the last order, shown on an occupied cell; -1 = none
};

// Written to the hall's row as text and expected back as a number in the overdue cells. It must
// differ from the own colour used in cells_data(), or the case where both apply could not tell
// which one won.
const int hallColor = 255;

// Writes the hall's settings row, without which the map would not report hallFound. The sizes and
// the font are fixed, and no test here checks them.
void addHall(const QSqlDatabase &db, const QString &hall, const MapCase &c) {
    db::insertRow(db, QStringLiteral("Q_Admin"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("view_table"), c.viewTable},
                   {QStringLiteral("sure"), c.sure},
                   {QStringLiteral("RNK"), QString::number(hallColor)},
                   {QStringLiteral("masaac"), c.masaac},
                   {QStringLiteral("dcolumn"), 110},
                   {QStringLiteral("drow"), 80},
                   {QStringLiteral("harffontsize"), 12},
                   {QStringLiteral("harfsize"), 16}});
}

// Tables are inserted from the last number down, so their keys run against `sira`.
void addTables(const QSqlDatabase &db, const QString &hall, int count, bool zeroRow) {
    // A map sorted by key would come out as 13 down to 1, and one sorted by the text of the number
    // would put "10" before "2". Only an order by `sira` gives the 1 to 13 that cells() compares
    // with.
    for (int n = count; n >= 1; --n)
        db::insertRow(db, QStringLiteral("Q_master_table"),
                      {{QStringLiteral("hall_name"), hall},
                       {QStringLiteral("Masa"), QString::number(n)},
                       {QStringLiteral("RNK"), QStringLiteral("0")},
                       {QStringLiteral("sira"), n}});
    // With `sira` 0 this row sorts ahead of table "1". If the map gave it a cell, cells() would
    // find it in first position and fail.
    if (zeroRow)
        db::insertRow(db, QStringLiteral("Q_master_table"),
                      {{QStringLiteral("hall_name"), hall},
                       {QStringLiteral("Masa"), QStringLiteral("0")},
                       {QStringLiteral("sira"), 0}});
}

// Adds a line without touching the table's own row. A case can therefore have a line of 85 and
// still expect "0,00", which shows that the amount in the cell comes from the table's subtotal.
void addLine(const QSqlDatabase &db, const QString &hall, const QString &masa,
             const QString &time) {
    db::insertRow(db, QStringLiteral("Q_master_detay"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), masa},
                   {QStringLiteral("ReceteKodu"), QStringLiteral("1001")},
                   {QStringLiteral("adet"), 1},
                   {QStringLiteral("total"), QStringLiteral("85")},
                   {QStringLiteral("sip_time"), time}});
}

// Writes the queue row alone, with no matching line in Q_master_detay, so the unsent image has to
// follow from this table by itself.
void addUnsent(const QSqlDatabase &db, const QString &hall, const QString &masa) {
    db::insertRow(db, QStringLiteral("Q_master_delete"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), masa},
                   {QStringLiteral("ReceteKodu"), QStringLiteral("1001")},
                   {QStringLiteral("adet"), 1}});
}

// Updates a row that must already be there, so addTables() or the demo data has to come first; for
// an unknown table the statement simply matches nothing.
void openTable(const QSqlDatabase &db, const QString &hall, const QString &masa,
               const QString &subtotal) {
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET waiter = :w, subtotal = :s "
                            "WHERE hall_name = :hall AND Masa = :masa"),
             {{QStringLiteral("w"), QStringLiteral("Garson Elif")},
              {QStringLiteral("s"), subtotal},
              {QStringLiteral("hall"), hall},
              {QStringLiteral("masa"), masa}});
}

// The colour is fixed to JSON null, so this fits cells without a colour only. Pass a default
// QJsonValue as `image` for a cell without an image, since that is null too.
QJsonObject cellJson(const QString &masa, const QString &text, QJsonValue image) {
    return {{QStringLiteral("masa"), masa},
            {QStringLiteral("text"), text},
            {QStringLiteral("image"), image},
            {QStringLiteral("color"), QJsonValue()}};
}

} // namespace

// Lets QTest carry a MapCase through a data column and QFETCH. The macro has to stand at global
// scope, after the type is complete and before its first use in a column.
Q_DECLARE_METATYPE(MapCase)

class TableMapTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs these slots in the order of their declaration, and calls the _data slot of the
    // same name first to get the rows.
    void cells_data();
    void cells();
    void refreshCostDoesNotGrow_data() { test::addEngineRows(); }
    void refreshCostDoesNotGrow();
    void mapCommand_data() { test::addEngineRows(); }
    void mapCommand();
    void tableDetail_data() { test::addEngineRows(); }
    void tableDetail();
    // Runs after the last test and drops the scratch databases there, before the test object
    // itself goes away.
    void cleanupTestCase() { databases_.clear(); }

private:
    // One database per engine; every case has a hall of its own, so a statement that forgets
    // the hall reads the other cases' tables.
    QSqlDatabase database(Engine engine) {
        // The first request for an engine inserts an empty pointer, which the next lines fill.
        // Later requests find it set, so an engine that is not asked for costs no database.
        auto &scratch = databases_[engine];
        if (!scratch)
            scratch = std::make_unique<test::ScratchDatabase>(engine);
        return scratch->db();
    }
    // The counter runs on across tests and engines, so a name does not come back within one run.
    // Names begin at SALON1 and so differ from the demo hall SALON.
    QString newHall() { return QStringLiteral("SALON%1").arg(++halls_); }

    std::map<Engine, std::unique_ptr<test::ScratchDatabase>> databases_;
    int halls_ = 0;
};

// Crosses each case with each engine. The designated initialisers must follow the member order of
// MapCase, so moving a member there means reordering the cases that name it.
void TableMapTest::cells_data() {
    test::addEngineColumn();
    QTest::addColumn<MapCase>("c");
    // The table number followed by five spaces, which the cell's first line is expected to carry.
    // It is not padding to a fixed width: mapCommand() expects the same five spaces after "10".
    const QString one = QStringLiteral("1     ");
    // Longer than a cell shows. The name is expected cut to nine characters, giving "Garson Me",
    // while a short one such as "BLOKE" stays whole.
    const QString mehmet = QStringLiteral("Garson Mehmet");
    const int own = 16711680;
    const QList<std::pair<const char *, MapCase>> cases = {
        {"free", {.lines = {one}}},
        {"open",
         {.waiter = mehmet,
          .subtotal = QStringLiteral("1234.5"),
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("1.234,50")},
          .image = ImageOpen}},
        {"billed",
         {.waiter = mehmet,
          .subtotal = QStringLiteral("85"),
          .billed = true,
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("85,00")},
          .image = ImageBilled}},
        {"blocked",
         {.waiter = QStringLiteral("BLOKE"),
          .billed = true,
          .lines = {one, QStringLiteral("BLOKE"), QStringLiteral("0,00")},
          .image = ImageBlocked}},
        {"unsent over billed",
         {.waiter = mehmet,
          .billed = true,
          .unsent = true,
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("0,00")},
          .image = ImageUnsent}},
        {"unsent over blocked",
         {.waiter = QStringLiteral("BLOKE"),
          .unsent = true,
          .lines = {one, QStringLiteral("BLOKE"), QStringLiteral("0,00")},
          .image = ImageUnsent}},
        {"own colour", {.color = QString::number(own), .lines = {one}, .shownColor = own}},
        {"own colour not a number", {.color = QStringLiteral("mavi"), .lines = {one}}},
        {"12 minutes, sure 10",
         {.lastOrder = QStringLiteral("11:48:00"), .lines = {one}, .shownColor = hallColor}},
        {"10 minutes 59 seconds, sure 10",
         {.lastOrder = QStringLiteral("11:49:01"), .lines = {one}}},
        {"1 hour 5 minutes, sure 10",
         {.lastOrder = QStringLiteral("10:55:00"), .lines = {one}, .shownColor = hallColor}},
        {"23:55 to 00:20, sure 10",
         {.lastOrder = QStringLiteral("23:55:00"),
          .now = QStringLiteral("00:20:00"),
          .lines = {one},
          .shownColor = hallColor}},
        {"00:10 to 00:15, sure 10",
         {.lastOrder = QStringLiteral("00:10:00"),
          .now = QStringLiteral("00:15:00"),
          .lines = {one}}},
        {"overdue over own colour",
         {.color = QString::number(own),
          .lastOrder = QStringLiteral("11:00:00"),
          .lines = {one},
          .shownColor = hallColor}},
        {"sure 0", {.sure = 0, .lastOrder = QStringLiteral("09:00:00"), .lines = {one}}},
        {"occupied: minutes since the last order, overdue colour off",
         {.sure = 0,
          .waiter = mehmet,
          .lastOrder = QStringLiteral("11:30:00"),
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("0,00")},
          .image = ImageOpen,
          .minutes = 30}},
        {"occupied past midnight, overdue",
         {.waiter = mehmet,
          .lastOrder = QStringLiteral("23:55:00"),
          .now = QStringLiteral("00:20:00"),
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("0,00")},
          .image = ImageOpen,
          .shownColor = hallColor,
          .minutes = 25}},
        {"sure empty",
         {.sure = QVariant(), .lastOrder = QStringLiteral("09:00:00"), .lines = {one}}},
        {"view_table, customer",
         {.viewTable = true,
          .waiter = mehmet,
          .customer = QStringLiteral("Ahmet Yılmaz"),
          .lines = {one, QStringLiteral("Ahmet Yıl"), QStringLiteral("0,00")},
          .image = ImageOpen}},
        {"view_table, Günlük Müsteri",
         {.viewTable = true,
          .waiter = mehmet,
          .customer = QStringLiteral("Günlük Müsteri"),
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("0,00")},
          .image = ImageOpen}},
        {"customer without view_table",
         {.waiter = mehmet,
          .customer = QStringLiteral("Ahmet Yılmaz"),
          .lines = {one, QStringLiteral("Garson Me"), QStringLiteral("0,00")},
          .image = ImageOpen}},
        {"13 tables, kolon 6", {.tables = 13, .lines = {one}, .rows = 3}},
        {"13 tables and row 0", {.tables = 13, .zeroRow = true, .lines = {one}, .rows = 3}},
        {"12 tables and row 0", {.tables = 12, .zeroRow = true, .lines = {one}, .rows = 3}},
        {"13 tables, masaac", {.masaac = true, .tables = 13, .lines = {one}, .rows = 4}},
        {"no kolon", {.tables = 13, .columns = 0, .lines = {one}, .rows = 3}},
    };
    for (Engine engine : test::engines())
        for (const auto &[tag, c] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag) << engine << c;
}

void TableMapTest::cells() {
    QFETCH(Engine, engine);
    QFETCH(MapCase, c);
    const QSqlDatabase db = database(engine);
    const QString hall = newHall();
    addHall(db, hall, c);
    addTables(db, hall, c.tables, c.zeroRow);
    // Brings table "1" alone to the state of the case. The other tables stay free as addTables()
    // left them, so they affect the order and the number of cells but not the first cell's checks.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET waiter = :w, HESADI = :h, subtotal = :s, "
                            "adisyaz = :b, RNK = :r WHERE hall_name = :hall AND Masa = :masa"),
             {{QStringLiteral("w"), c.waiter},
              {QStringLiteral("h"), c.customer},
              {QStringLiteral("s"), c.subtotal},
              {QStringLiteral("b"), c.billed},
              {QStringLiteral("r"), c.color},
              {QStringLiteral("hall"), hall},
              {QStringLiteral("masa"), QStringLiteral("1")}});
    if (c.unsent)
        addUnsent(db, hall, QStringLiteral("1"));
    if (!c.lastOrder.isEmpty())
        addLine(db, hall, QStringLiteral("1"), c.lastOrder);

    // The time comes from the case and not from the clock, which keeps the minute counts the same
    // on each run.
    const TableMap map =
        buildTableMap(db, hall, c.columns, QTime::fromString(c.now, u"HH:mm:ss"), turkish);

    QVERIFY(map.hallFound);
    QCOMPARE(map.rows, c.rows);
    QStringList order;
    for (int n = 1; n <= c.tables; ++n)
        order << QString::number(n);
    QStringList shown;
    // The cell for a new table has no number and is passed over here, which leaves the real tables
    // to be compared in order.
    for (const MapCell &cell : map.cells)
        if (!cell.masa.isEmpty())
            shown << cell.masa;
    QCOMPARE(shown, order);
    // Needed beside the comparison of numbers, which would not notice a surplus cell without a
    // number.
    QCOMPARE(map.cells.size(), c.tables + (c.masaac ? 1 : 0));
    if (c.masaac) {
        QCOMPARE(map.cells.last().image, int(ImageNewTable));
        QVERIFY(map.cells.last().lines.isEmpty());
    }

    // A failed comparison above leaves the test, and each case has at least one table, so a first
    // cell exists by the time this line runs.
    const MapCell &first = map.cells.first();
    QCOMPARE(first.lines, c.lines);
    // Being free depends on the waiter alone. A table with an order line but no waiter still
    // counts as free, and a blocked one does not.
    QCOMPARE(first.free, c.waiter.isEmpty());
    QCOMPARE(first.image, c.image);
    // An absent colour becomes -1, the value MapCase uses for none, so one comparison covers both
    // outcomes. The minutes below work the same way.
    QCOMPARE(first.color.value_or(-1), c.shownColor);
    QCOMPARE(first.minutes.value_or(-1), c.minutes);
}

// Builds the map of a small and a large hall and compares how many statements each took. A query
// made per table would cost 45 more for the hall of 50 than for the hall of 5.
void TableMapTest::refreshCostDoesNotGrow() {
    QFETCH(Engine, engine);
    const QSqlDatabase db = database(engine);
    QList<quint64> statements;
    for (int count : {5, 50}) {
        const QString hall = newHall();
        // Both options are switched on so that any reading they bring with them is part of the
        // count.
        addHall(db, hall, {.viewTable = true, .masaac = true});
        addTables(db, hall, count, true);
        // Opens the odd tables, 3 of 5 and 25 of 50, and gives those divisible by 3 an unsent row.
        // Both halls thus contain free, open and unsent tables, in different numbers.
        for (int n = 1; n <= count; n += 2) {
            const QString masa = QString::number(n);
            openTable(db, hall, masa, QStringLiteral("120"));
            addLine(db, hall, masa, QStringLiteral("11:30:00"));
            if (n % 3 == 0)
                addUnsent(db, hall, masa);
        }
        // Taken after the hall is filled, so the inserts above stay out of the difference.
        const quint64 before = db::statementCount();
        const TableMap map = buildTableMap(db, hall, 6, QTime(12, 0), turkish);
        statements << db::statementCount() - before;
        // The extra cell is the one for a new table; the row "0" must not add another.
        QCOMPARE(map.cells.size(), count + 1);
    }
    QCOMPARE(statements.first(), statements.last());
}

void TableMapTest::mapCommand() {
    QFETCH(Engine, engine);
    // Uses a database of its own, because the demo data and the connection file belong to this
    // test and must not mix with the halls of the shared one.
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QString terminal = QStringLiteral("TERM");
    QVERIFY(schema::fillDemo(db, terminal).ok());
    openTable(db, QStringLiteral("SALON"), QStringLiteral("2"), QStringLiteral("250"));
    addUnsent(db, QStringLiteral("SALON"), QStringLiteral("2"));
    // The command runs as a separate process and cannot use this test's connection; it finds the
    // database through the directory given with --dir.
    scratch.writeConnectionFile();

    QProcessEnvironment env = test::programEnvironment(engine);
    // The child formats by its own environment, and the text "250,00" below needs the Turkish
    // separators.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    auto run = [&](const QString &hall) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KAVRANOCTL_BIN),
                      {QStringLiteral("--dir"), scratch.dir(), QStringLiteral("--terminal"),
                       terminal, QStringLiteral("map"), hall});
        if (!process.waitForFinished(60000))
            process.kill();
        // Collects the results by value, since the process object ends with the lambda. The error
        // text is decoded as UTF-8 because the messages contain Turkish letters.
        return std::tuple{process.exitCode(), process.readAllStandardOutput(),
                          QString::fromUtf8(process.readAllStandardError())};
    };

    const auto [code, out, err] = run(QStringLiteral("SALON"));
    QVERIFY2(code == 0, qPrintable(err));
    QJsonArray expected;
    // Table "2" is both open and unsent, and the unsent image is expected. The other eleven are
    // free and show just their number.
    for (int n = 1; n <= 12; ++n) {
        const QString masa = QString::number(n);
        expected.append(
            n == 2 ? cellJson(masa, QStringLiteral("2     \nGarson El\n250,00"), int(ImageUnsent))
                   : cellJson(masa, masa + QStringLiteral("     "), QJsonValue()));
    }
    // Compares parsed JSON, so spacing and key order in the output do not matter, while the order
    // of the cells does.
    QCOMPARE(QJsonDocument::fromJson(out).array(), expected);

    // A refusal must leave standard output empty, so that a caller reading JSON does not take the
    // message for data.
    const auto [refusedCode, refusedOut, refusal] = run(QStringLiteral("TERAS"));
    QCOMPARE(refusedCode, 1);
    QVERIFY(refusedOut.isEmpty());
    QCOMPARE(refusal.trimmed(), QStringLiteral("Salon bulunamadı: TERAS"));
}

// What the main screen reads of the current table and hall: the lines by key, the totals per
// product, and the hall's checks; another hall's table of the same number stays out.
void TableMapTest::tableDetail() {
    QFETCH(Engine, engine);
    const QSqlDatabase db = database(engine);
    const QString hall = newHall();
    const QString other = newHall();
    // Only the first hall gets a settings row. The second has lines but no row, which the last
    // check of this test relies on.
    db::insertRow(db, QStringLiteral("Q_Admin"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("ask_mrs"), true},
                   {QStringLiteral("ask_waiter_pwd"), false},
                   {QStringLiteral("hall_pwd"), QStringLiteral("77")}});
    // The cost is 1.5 on each line whatever its quantity, so a sum of costs tells how many lines
    // went into it.
    const auto line = [&](const QString &h, const char *name, const char *quantity,
                          const char *total, bool sent) {
        db::insertRow(db, QStringLiteral("Q_master_detay"),
                      {{QStringLiteral("hall_name"), h},
                       {QStringLiteral("masa"), QStringLiteral("1")},
                       {QStringLiteral("ReceteAdi"), QString::fromUtf8(name)},
                       {QStringLiteral("adet"), QString::fromLatin1(quantity)},
                       {QStringLiteral("mal"), QStringLiteral("1.5")},
                       {QStringLiteral("total"), QString::fromLatin1(total)},
                       {QStringLiteral("yaz"), sent},
                       {QStringLiteral("waiter"), QStringLiteral("Garson Elif")}});
    };
    // The order of these calls sets the order of the keys. The same product appears twice with
    // another between, so a total must gather lines that are not neighbours.
    line(hall, "Çay", "2", "20", true);
    line(hall, "Ayran", "-1", "-5", false);
    line(hall, "Çay", "0.5", "5", false);
    line(other, "Çay", "9", "90", true);

    QStringList lines;
    qint64 lastKey = 0;
    for (const LineRow &l : lineRows(db, hall, QStringLiteral("1"))) {
        // Starting from 0, this demands positive keys in strictly rising order and so also rules
        // out a line that is read twice.
        QVERIFY(l.key > lastKey);
        lastKey = l.key;
        lines << QStringList{l.name, l.quantity, l.total.plainText(),
                             l.sent ? QStringLiteral("sent") : QString(), l.waiter}
                     .join(QLatin1Char('|'));
    }
    QCOMPARE(lines, (QStringList{QStringLiteral("Çay|2|20|sent|Garson Elif"),
                                 QStringLiteral("Ayran|-1|-5||Garson Elif"),
                                 QStringLiteral("Çay|0.5|5||Garson Elif")}));
    QStringList totals;
    for (const ProductTotal &t : tableProductTotals(db, hall, QStringLiteral("1")))
        totals << QStringList{t.name, t.quantity, t.cost.plainText(), t.total.plainText()}.join(
            QLatin1Char('|'));
    // Çay adds up to 2 + 0.5 = 2.5 in quantity, 1.5 + 1.5 = 3 in cost and 20 + 5 = 25 in total.
    // Had the other hall's nine been included, the quantity would be 11.5. Ayran comes first
    // although its line was added second.
    QCOMPARE(totals, (QStringList{QStringLiteral("Ayran|-1|1.5|-5"),
                                  QStringLiteral("Çay|2.5|3|25")}));

    QVERIFY(tableHasLines(db, hall, QStringLiteral("1")));
    QVERIFY(!tableHasLines(db, hall, QStringLiteral("2")));
    const HallChecks checks = readHallChecks(db, hall);
    QVERIFY(checks.fireCourse);
    QVERIFY(!checks.askWaiterCode);
    QVERIFY(checks.password);
    const HallChecks none = readHallChecks(db, other); // a hall without its row
    QVERIFY(!none.fireCourse && !none.askWaiterCode && !none.password);
}

// Runs without a GUI application, so no display is needed. The generated moc file has to be
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TableMapTest)
#include "tst_table_map.moc"
