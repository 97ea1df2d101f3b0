/*
 * Reads the groups, products and extras an order screen offers, and writes order lines, removals
 * and waste. An add goes through lockTableHeader, raises the header's totals, draws a batch number
 * from Q_SETUP and writes the item to both Q_master_detay and the unsent queue Q_master_delete
 * under that number. removeUnsent finds the rows again by the batch, and keepAsSent empties the
 * shown part of the queue and marks lines as sent. These steps share one transaction per call, so
 * a refusal before the commit leaves nothing behind; writeWasteOf is the exception and leaves the
 * transaction to its caller.
 */
#include "sales/order_entry.h"

#include "common/business_time.h"
#include "common/database.h"
#include "common/figure_range.h"
#include "common/hall_settings.h"
#include "sales/kitchen_dispatch.h"
#include "sales/table_header.h"
#include "voids/audit_log.h"

#include <QSqlQuery>

namespace kavrano::sales {

namespace {

QString str(const char *text) {
    return QString::fromUtf8(text);
}

// Reads by column name, so its callers do not depend on the order of columns in their SELECT.
Decimal number(const db::Rows &q, const char *column) {
    return Decimal::fromVariantOr(q.value(QLatin1String(column)));
}
QString text(const db::Rows &q, const char *column) {
    return q.value(QLatin1String(column)).toString();
}
// A NULL column reads as false, so an option that was never set counts as off.
bool flag(const db::Rows &q, const char *column) {
    return q.value(QLatin1String(column)).toBool();
}

// Numbers bound into expressions are cast, since PostgreSQL will not add text to numeric.
const QString kNum = QStringLiteral("CAST(%1 AS NUMERIC)");
// num(":q") gives "CAST(:q AS NUMERIC)". Callers splice this text into the statement with arg,
// while the value itself is still bound under the same mark.
QString num(const char *mark) {
    return kNum.arg(QLatin1String(mark));
}

// The price column the hall sells at; an unknown choice sells at the first price.
QString priceColumnName(int priceColumn) {
    // productsOf splices the returned name into its SQL, so each branch has to return a literal
    // column name and not something read from the database.
    switch (priceColumn) {
    case 2:
        return QStringLiteral("sfiyat2");
    case 3:
        return QStringLiteral("sfiyat3");
    case 4:
        return QStringLiteral("sfiyat4");
    default:
        return QStringLiteral("SFIYAT");
    }
}

// Picks the price by column name, so the row must have been selected with the four price columns.
QVariant hallPrice(const db::Rows &q, int priceColumn) {
    return q.value(priceColumnName(priceColumn));
}

// The product lookups read KODU, ADI, MALIYET, GRUP, SFIYAT, sfiyat2, sfiyat3, sfiyat4, secenek,
// BGNSAT, fixmenu, terazi, then the hall's price column.
constexpr int kProductColumnCount = 12;

// `select` reads the product columns in the order below, then the hall's price column.
ProductChoice readChoice(const QSqlDatabase &db, const QString &hall, const QString &select,
                         const db::Binds &binds) {
    // The result starts with found unset and is returned like that in two cases: no product row,
    // or a price that does not read as a number. The marks :on and :hal are bound here, so callers
    // pass just the marks of their own condition.
    ProductChoice c;
    db::Binds all = binds;
    all.insert(QStringLiteral("on"), true);
    all.insert(QStringLiteral("hal"), hall);
    db::Rows q = db::exec(db, select, all);
    if (!q.next())
        return c;
    // The twelve product columns take positions 0 to 11, which makes the count itself the position
    // of the price choice. A column added to the lookups has to be counted in kProductColumnCount
    // too.
    const int priceColumn = hallPriceColumnFrom(q.value(kProductColumnCount));
    const auto price = Decimal::fromVariant(hallPrice(q, priceColumn));
    if (!price)
        return c;
    c.found = true;
    // The stored price doubles as a code. -1 means the price is asked for at the sale and is kept
    // as openPrice with a price of 0. A positive price or one below -1 passes unchanged, so 45
    // stays 45 and -5 stays -5. Anything else, such as 0 or -0.5, becomes 0.
    c.openPrice = *price == Decimal(-1);
    c.price = (*price > Decimal(0) || *price < Decimal(-1)) ? *price : Decimal();
    c.code = text(q, "KODU");
    c.name = text(q, "ADI");
    c.group = text(q, "GRUP");
    c.cost = number(q, "MALIYET");
    c.hasOptions = flag(q, "secenek");
    c.fixedMenu = flag(q, "fixmenu");
    c.byWeight = flag(q, "terazi");
    // Kept optional so that addProduct can tell a product without a count from one with a number.
    c.allowance = Decimal::fromVariant(q.value(QStringLiteral("BGNSAT")));
    return c;
}

struct GroupRow {
    QString department;
    int order = 0;
    QString category;
    QString invoice; // fatura
};

// The two lookups are independent: the department and course order depend on the hall and group,
// the category and invoice class on the group alone. A lookup without a row leaves its fields at
// their defaults, and with duplicates the lowest key wins.
GroupRow readGroup(const QSqlDatabase &db, const QString &hall, const QString &group) {
    GroupRow g;
    db::Rows s = db::exec(db,
                          QStringLiteral("SELECT DEPARTMENT, articel_id FROM Q_Admin_Second "
                                         "WHERE hall_name = :hal AND GRUP = :grp ORDER BY D_ID "
                                         "LIMIT 1"),
                          {{QStringLiteral("hal"), hall}, {QStringLiteral("grp"), group}});
    if (s.next()) {
        g.department = text(s, "DEPARTMENT");
        g.order = s.value(QStringLiteral("articel_id")).toInt();
    }
    db::Rows c = db::exec(db,
                          QStringLiteral("SELECT CATEGORY, fatura FROM Q_Grups WHERE GRUP = :grp "
                                         "ORDER BY GRUP_ID LIMIT 1"),
                          {{QStringLiteral("grp"), group}});
    if (c.next()) {
        g.category = text(c, "CATEGORY");
        g.invoice = text(c, "fatura");
    }
    return g;
}

// What an add reads besides its product and its table's header, in one statement: the group's
// department, course order, category and invoice class, whether the table has no lines yet,
// the first-item price, and the hall's settings an add uses.
struct AddContext {
    GroupRow group;
    bool firstItem = true;
    std::optional<Decimal> constant;
    HallSettings hall;
};

// The one-row table x with LEFT JOINs makes the statement return a row even when the group or the
// hall has none; the absent parts come back as NULL. With inner joins, a group without a
// department row would also lose the hall's settings.
AddContext readAddContext(const QSqlDatabase &db, const QString &hall, const QString &group,
                          const QString &table) {
    db::Rows q = db::exec(
        db,
        QStringLiteral(
            "SELECT s.DEPARTMENT, s.articel_id, g.CATEGORY, g.fatura, "
            "(SELECT 1 FROM Q_master_detay WHERE hall_name = :hal AND masa = :ms LIMIT 1), "
            "(SELECT CONSTANT FROM Q_CONSTANT LIMIT 1), h.* "
            "FROM (SELECT 1 AS one) AS x "
            "LEFT JOIN (SELECT DEPARTMENT, articel_id FROM Q_Admin_Second WHERE hall_name = :hal "
            "AND GRUP = :grp ORDER BY D_ID LIMIT 1) AS s ON 1 = 1 "
            "LEFT JOIN (SELECT CATEGORY, fatura FROM Q_Grups WHERE GRUP = :grp "
            "ORDER BY GRUP_ID LIMIT 1) AS g ON 1 = 1 LEFT JOIN (SELECT hall_id, fiyattipi, "
            "azyuzde, aqua FROM Q_Admin WHERE hall_name = :hal ORDER BY hall_id LIMIT 1) AS h "
            "ON 1 = 1"),
        {{QStringLiteral("hal"), hall},
         {QStringLiteral("grp"), group},
         {QStringLiteral("ms"), table}});
    AddContext c;
    if (!q.next())
        return c;
    c.group.department = q.value(0).toString();
    c.group.order = q.value(1).toInt();
    c.group.category = q.value(2).toString();
    c.group.invoice = q.value(3).toString();
    // The subquery gives 1 when the table has a line and NULL when it has none. The context
    // therefore has to be read before the add inserts its own lines, or no add would count as the
    // first.
    c.firstItem = q.isNull(4);
    c.constant = Decimal::fromVariant(q.value(5));
    // Position 6 is where h.* begins. A column put in front of it in the SELECT has to move this
    // number as well.
    c.hall = hallAddSettingsFrom(q, 6, hall);
    return c;
}

// One filled record feeds both insertLine and insertDispatch, which keeps the batch, names and
// quantity equal in the order lines and in the unsent queue.
struct LineValues {
    qint64 batch = 0;
    QString hall, table, extras, code, name, category, department, invoice, waiter;
    Decimal cost, unitPrice, quantity, total;
    QDateTime now;
    // When false, insertLine leaves the fatura and waiter columns out of the statement altogether
    // instead of writing empty values.
    bool withInvoiceAndWaiter = true;
};

// Writes one order line and returns its QD_ID. The line starts with yaz false, meaning unsent;
// keepAsSent is what turns it on here.
qint64 insertLine(const QSqlDatabase &db, const LineValues &v) {
    db::Binds b{{QStringLiteral("sil"), v.batch},
                {QStringLiteral("hal"), v.hall},
                {QStringLiteral("ms"), v.table},
                {QStringLiteral("oz"), v.extras},
                {QStringLiteral("kod"), v.code},
                {QStringLiteral("adi"), v.name},
                {QStringLiteral("cat"), v.category},
                {QStringLiteral("dep"), v.department},
                {QStringLiteral("mal"), v.cost.toVariant()},
                {QStringLiteral("bf"), v.unitPrice.toVariant()},
                {QStringLiteral("adet"), v.quantity.toVariant()},
                {QStringLiteral("tot"), v.total.toVariant()},
                {QStringLiteral("yaz"), false},
                {QStringLiteral("st"), timeText(v.now.time())}};
    // The columns and marks are two parallel lists: the nth mark supplies the nth column. Whatever
    // is added to one has to be added to the other at the same place, as the optional pair below
    // does.
    QString columns = QStringLiteral("sil, hall_name, masa, ozellik, ReceteKodu, ReceteAdi, "
                                     "categori, department, mal, bfiyat, adet, total, yaz, "
                                     "sip_time");
    QString marks =
        QStringLiteral(":sil, :hal, :ms, :oz, :kod, :adi, :cat, :dep, :mal, :bf, :adet, :tot, "
                       ":yaz, :st");
    if (v.withInvoiceAndWaiter) {
        columns += QStringLiteral(", fatura, waiter");
        marks += QStringLiteral(", :fat, :gar");
        b.insert(QStringLiteral("fat"), v.invoice);
        b.insert(QStringLiteral("gar"), v.waiter);
    }
    return db::insertReturningKey(
        db, QStringLiteral("INSERT INTO Q_master_detay (%1) VALUES (%2)").arg(columns, marks),
        QStringLiteral("QD_ID"), b);
}

// Queues the item under the same batch as its order line. An order or total that is not given is
// left out of the row rather than written as 0, so the column takes whatever the database gives
// it.
void insertDispatch(const QSqlDatabase &db, const LineValues &v, std::optional<int> order,
                    std::optional<Decimal> total) {
    db::Binds row{{QStringLiteral("sil"), v.batch},
                  {QStringLiteral("gndr"), QStringLiteral("gonder")},
                  {QStringLiteral("ozellik"), v.extras},
                  {QStringLiteral("hall_name"), v.hall},
                  {QStringLiteral("masa"), v.table},
                  {QStringLiteral("ReceteKodu"), v.code},
                  {QStringLiteral("ReceteAdi"), v.name},
                  {QStringLiteral("adet"), v.quantity.toVariant()},
                  {QStringLiteral("category"), v.category},
                  {QStringLiteral("department"), v.department}};
    if (order)
        row.insert(QStringLiteral("articel_id"), *order);
    if (total)
        row.insert(QStringLiteral("total"), total->toVariant());
    db::insertRow(db, QStringLiteral("Q_master_delete"), row);
}

// The Q_bugs row of an add. The bill number column is a number: a field without one is 0.
void insertAddAudit(const QSqlDatabase &db, const QString &hall, const QString &table,
                    const QString &waiter, const QString &product, const Decimal &quantity,
                    const Decimal &total, const QString &billNumber, const QDateTime &now) {
    // The waiter and product texts are cut to 50 and 100 characters before they are bound, so a
    // long product name is shortened in the audit row while the order line keeps it in full.
    db::insertRow(db, QStringLiteral("Q_bugs"),
                  {{QStringLiteral("GUN"), db::dateTimeText(now.date())},
                   {QStringLiteral("ZAMAN"), timeText(now.time())},
                   {QStringLiteral("garson"), waiter.left(50)},
                   {QStringLiteral("username"), waiter.left(50)},
                   {QStringLiteral("sebep"), QStringLiteral("Ekle")},
                   {QStringLiteral("URUN_ADI"), product.left(100)},
                   {QStringLiteral("ADET"), quantity.toVariant()},
                   {QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("total"), total.toVariant()},
                   {QStringLiteral("adisyon"),
                    Decimal::fromString(billNumber).value_or(Decimal()).toVariant()},
                   {QStringLiteral("item_trans"), QString()},
                   {QStringLiteral("bill_trans"), QString()},
                   {QStringLiteral("deta"), QStringLiteral("Ekle")}});
}

// A notice with a single button, for refusals that leave the user nothing to choose.
Refusal plainMessage(const QString &instruction, const QString &content = {},
                     const QString &details = {}) {
    return {
        QStringLiteral("D I K K A T"), instruction, content, details, {QStringLiteral("Tamam")}};
}

// Also the answer when the lookup finds no product, since readChoice reports an absent row and an
// unreadable price in the same way.
Refusal priceZero() {
    return plainMessage(str("Ürünün Satış Fiyatı Sıfır"),
                        str("Ürünün Satış Fiyatı Olmadıgı İçin İşlem Edildi"),
                        str("Seçili Ürün İçin Fiyat Yönetimden Giriniz"));
}
Refusal soldOut() {
    return plainMessage(str("Ürün Kalmadı"));
}
Refusal noCredit() {
    return plainMessage(QStringLiteral("KREDI YETERSIZ"), QStringLiteral("Kredi Bakiye Yetersiz"));
}

} // namespace

// ---- What the screen shows ----------------------------------------------------------------

QList<GroupTile> groupsOf(const QSqlDatabase &db, const QString &hall) {
    // Groups that share an articel_id fall back to D_ID, so their tiles keep the same order on
    // each reading.
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT GRUP, articel_id, DEPARTMENT FROM "
                                         "Q_Admin_Second WHERE hall_name = :hal ORDER BY "
                                         "articel_id, D_ID"),
                          {{QStringLiteral("hal"), hall}});
    QList<GroupTile> tiles;
    while (q.next())
        tiles.append({text(q, "GRUP"), q.value(1).toInt(), text(q, "DEPARTMENT")});
    return tiles;
}

// Products with satis_dur set are left out; NULL counts as on sale, which is why the condition
// names it separately. The result is ordered by SIRA and then by name.
QList<ProductTile> productsOf(const QSqlDatabase &db, const QString &hall, const QString &group) {
    // The settings come first because the price column they choose becomes part of the query text.
    const HallSettings settings = readHallSettings(db, hall);
    // Only the columns a tile shows, the hall's price among them (a name from the fixed list
    // above), read by position: a group can hold thousands of products.
    db::Rows q =
        db::exec(db,
                 QStringLiteral("SELECT KODU, ADI, MALIYET, %1, SIRA, terazi, secenek FROM Q_ITEMS "
                                "WHERE GRUP = :grp AND (satis_dur = :off OR satis_dur IS NULL) "
                                "ORDER BY SIRA, ADI")
                     .arg(priceColumnName(settings.priceColumn)),
                 {{QStringLiteral("grp"), group}, {QStringLiteral("off"), false}});
    QList<ProductTile> tiles;
    // Positions follow the SELECT above: 3 is the hall's price whichever column it came from,
    // which is why it cannot be read by a fixed name.
    while (q.next())
        tiles.append({q.value(0).toString(), q.value(1).toString(), group,
                      Decimal::fromVariantOr(q.value(2)), Decimal::fromVariantOr(q.value(3)),
                      q.value(4).toInt(), q.value(5).toBool(), q.value(6).toBool()});
    return tiles;
}

// The quantity starts at 1, so a ticked extra counts its price once until the quantity is changed.
// The KODU matters later: addProduct writes a separate order line for an extra that has a code.
QList<ExtraOption> productExtras(const QSqlDatabase &db, const QString &productCode) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT DETAY, FIYAT, KODU FROM Q_ITEMS_DETAYX WHERE "
                                         "receno = :kod ORDER BY DETAY, O_ID"),
                          {{QStringLiteral("kod"), productCode}});
    QList<ExtraOption> extras;
    while (q.next())
        extras.append({text(q, "DETAY"), number(q, "FIYAT"), text(q, "KODU"), Decimal(1)});
    return extras;
}

// Extras shared by a whole group have no code here, so in addProduct they add to the line's text
// and price but get no line of their own.
QList<ExtraOption> groupExtras(const QSqlDatabase &db, const QString &group) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT OZELLIK, FIYAT FROM Q_ITEMS_ORTAK WHERE ADI = "
                                         ":oro ORDER BY O_ID"),
                          {{QStringLiteral("oro"), group}});
    QList<ExtraOption> extras;
    while (q.next())
        extras.append({text(q, "OZELLIK"), number(q, "FIYAT"), QString(), Decimal(1)});
    return extras;
}

// The tiles offered here are checked again by addProduct, which looks the chosen name up in the
// same table and group before writing it.
QList<MenuChoice> menuChoicesOf(const QSqlDatabase &db, const QString &group) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT KODU, ADI FROM Q_Items_D_Urun WHERE GRUP = :gp "
                                         "ORDER BY MD_ID"),
                          {{QStringLiteral("gp"), group}});
    QList<MenuChoice> choices;
    while (q.next())
        choices.append({text(q, "KODU"), text(q, "ADI")});
    return choices;
}

// Finds a product by name inside one group, so the same name in two groups stays two products.
// With duplicates inside the group the lowest URUN_ID wins. The column list has to keep the order
// readChoice expects, with the hall's price choice last.
ProductChoice lookupProduct(const QSqlDatabase &db, const QString &hall, const QString &group,
                            const QString &productName) {
    return readChoice(
        db, hall,
        QStringLiteral(
            "SELECT KODU, ADI, MALIYET, GRUP, SFIYAT, sfiyat2, sfiyat3, sfiyat4, secenek, "
            "BGNSAT, fixmenu, terazi, (SELECT fiyattipi FROM Q_Admin WHERE hall_name = "
            ":hal ORDER BY hall_id LIMIT 1) FROM Q_ITEMS WHERE URUN = :on AND GRUP = "
            ":grp AND ADI = :adi ORDER BY URUN_ID LIMIT 1"),
        {{QStringLiteral("grp"), group}, {QStringLiteral("adi"), productName}});
}

// Same columns and same price rules as lookupProduct, but the code alone decides and the group
// comes back in the result.
ProductChoice lookupProductByCode(const QSqlDatabase &db, const QString &hall,
                                  const QString &code) {
    return readChoice(
        db, hall,
        QStringLiteral(
            "SELECT KODU, ADI, MALIYET, GRUP, SFIYAT, sfiyat2, sfiyat3, sfiyat4, secenek, "
            "BGNSAT, fixmenu, terazi, (SELECT fiyattipi FROM Q_Admin WHERE hall_name = "
            ":hal ORDER BY hall_id LIMIT 1) FROM Q_ITEMS WHERE URUN = :on AND KODU = "
            ":kod ORDER BY URUN_ID LIMIT 1"),
        {{QStringLiteral("kod"), code}});
}

// ---- Adding -------------------------------------------------------------------------------

std::optional<Portion> portionFromText(const QString &text) {
    // The match is exact, so a lower-case "d" or an empty text gives nullopt. Apart from the
    // normal portion, each choice makes addProduct append a suffix to the line's name.
    if (text == QLatin1String("T"))
        return Portion::Normal;
    if (text == QLatin1String("D"))
        return Portion::Double;
    if (text == QLatin1String("1.5"))
        return Portion::OneAndHalf;
    if (text == QLatin1String("A"))
        return Portion::Reduced;
    return std::nullopt;
}

// 10 itself passes without a question and 10.5 asks. addProduct does not call this, so the caller
// has to ask before it adds.
bool needsQuantityConfirmation(const Decimal &quantity) {
    return quantity > Decimal(10);
}

Refusal quantityConfirmation() {
    return {QStringLiteral("D I K K A T"),
            QStringLiteral("10 dan Fazla Girdiniz"),
            str("İşleme Devam Etmek istiyormusunuz ?"),
            QString(),
            {str("Devam Et Onaylıyorum"), str("İşlemi İptal Et")}};
}

Refusal noProductChosen() {
    return {str("Ürün Seçiniz "),
            str("Hiç Bir Ürün Seçilmedi"),
            str("Hiç Ürün Seçilmediği İçin İşlem İptal Edilecek"),
            QString(),
            {QStringLiteral("Tamam")}};
}

// Adds one product with its extras and optional menu choice. The order matters: checks that need
// no lock come first, then the header, the allowance and the price, then the writes, and the batch
// counter near the end. A product without a usable price returns a plain Result{} with no refusal
// message, unlike the other failures.
Outcome<AddResult> addProduct(const QSqlDatabase &db, const AddRequest &r) {
    using Result = Outcome<AddResult>;
    // "0" stands for no choice, like an empty name.
    if (r.product.isEmpty() || r.product == QLatin1String("0"))
        return Result::refused(noProductChosen());
    // Read before the transaction opens, so the allowance in it can be out of date by the time it
    // is used; the UPDATE further down tests the stored value again.
    const ProductChoice product = lookupProduct(db, r.hall, r.group, r.product);
    if (!product.found)
        return Result::refused(priceZero());
    // Zero or a negative quantity becomes 1 before the range check, so that check sees the
    // quantity that will really be written.
    const Decimal quantity = r.quantity > Decimal(0) ? r.quantity : Decimal(1);
    if (auto refusal = figureRefusal(Figure::Quantity, quantity, QStringLiteral("Miktar")))
        return Result::refused(*refusal);
    // Two times are kept apart: now stamps the lines, the audit row and the day, while shownAt
    // goes into the table's arrival time if it has none yet.
    const QDateTime now = r.now.isValid() ? r.now : QDateTime::currentDateTime();
    const QDateTime shownAt = r.shownAt.isValid() ? r.shownAt : now;

    db::Transaction tx(db);
    // This has to run inside the transaction, since a row lock in PostgreSQL ends with it. The
    // header read here also supplies the waiter and the subtotal used in later decisions.
    const Outcome<TableHeader> header = lockTableHeader(db, r.hall, r.table);
    if (!header.ok())
        return Result::refused(*header.refusal);
    // A waiter given with the order wins over the one on the table, so the line and the audit row
    // name whoever took this order.
    const QString lineWaiter = r.orderWaiter.isEmpty() ? header.value->waiter : r.orderWaiter;

    // The allowance is taken before anything else is written: a refusal further on rolls it
    // back with the rest, and the condition keeps two terminals from overselling.
    if (r.enforceAllowance && product.allowance && *product.allowance >= Decimal(1)) {
        // The last unit is not sold: with 5 left, an add of 4 passes and leaves 1, which reads as
        // sold out from then on, and an add of 5 is refused. A product whose allowance is NULL or
        // below 1 is not counted and skips this block.
        if (*product.allowance == Decimal(1) || quantity >= *product.allowance)
            return Result::refused(soldOut());
        const int taken = db::exec(db,
                                   QStringLiteral("UPDATE Q_ITEMS SET BGNSAT = BGNSAT - %1 "
                                                  "WHERE KODU = :kod AND BGNSAT > 1 AND BGNSAT "
                                                  "> %1")
                                       .arg(num(":q")),
                                   {{QStringLiteral("kod"), product.code},
                                    {QStringLiteral("q"), quantity.toVariant()}})
                              .numRowsAffected();
        // No row changed means the stored allowance has dropped since the lookup and no longer
        // covers the quantity.
        if (taken < 1)
            return Result::refused(soldOut());
    }

    // Extras text and price: the extras screen's memo and total, then the ticked rows of the
    // extras table.
    const bool held = r.heldCourse;
    // A held course starts its text with RESERVE in place of the extras screen's memo. Ticked
    // extras follow with their quantities, so two portions of an extra named Peynir give "RESERVE
    // - Peynir - 2".
    QString memo = held ? QStringLiteral("RESERVE") : r.extrasMemo.value_or(QString());
    Decimal extrasTotal = r.extrasScreenTotal;
    for (const ExtraOption &extra : r.extras) {
        memo +=
            QStringLiteral(" - ") + extra.text + QStringLiteral(" - ") + extra.quantity.plainText();
        // This is the extras price for one unit of the product. It goes into the unit price below
        // and is multiplied by the product's quantity there: a price of 100 with two extras at 10
        // makes a unit of 120, and three of them cost 360.
        extrasTotal += extra.price * extra.quantity;
    }
    const bool hasExtrasText = held || r.extrasMemo.has_value() || !r.extras.isEmpty();
    // A line without extras stores empty text; a null QString would bind as NULL.
    const QString extrasText =
        hasExtrasText && !memo.isEmpty() ? memo.left(200) : QStringLiteral("");

    // The first matching case decides. Complimentary is free whatever the product costs; an open
    // price needs a positive entered price; a normal price takes the extras on top; a price below
    // -1 is used as it stands, without extras. A price of 0 matches none of them and leaves the
    // unit at zero.
    Decimal unit;
    if (r.complimentary) {
        unit = Decimal();
    } else if (product.openPrice) {
        if (!r.openPrice || *r.openPrice <= Decimal(0))
            return Result{};
        unit = *r.openPrice + extrasTotal;
    } else if (product.price > Decimal(0)) {
        unit = product.price + extrasTotal;
    } else if (product.price < Decimal(-1)) {
        unit = product.price;
    }
    // Zero is accepted for fixed menus, which are set to zero further down anyway, and for
    // complimentary items. Returning here also undoes the allowance taken above, since nothing has
    // been committed.
    if (unit.isZero() && !product.fixedMenu && !r.complimentary)
        return Result{};

    const AddContext context = readAddContext(db, r.hall, r.group, r.table);
    const GroupRow &group = context.group;
    QString lineName = product.name;
    // The portion scales the price with its extras included. A unit of 120 becomes 240 for a
    // double, 180 for one and a half, and 84 for a reduced portion in a hall whose percentage is
    // 70. The suffix goes into the line name, the audit row and the queue alike.
    switch (r.portion) {
    case Portion::Normal:
        break;
    case Portion::Double:
        unit = unit * Decimal(2);
        lineName += QStringLiteral(" D");
        break;
    case Portion::OneAndHalf:
        unit = unit * Decimal(3) / Decimal(2);
        lineName += QStringLiteral(" 1.5");
        break;
    case Portion::Reduced:
        unit = unit / Decimal(100) * context.hall.reducedPercent;
        lineName += QStringLiteral(" A");
        break;
    }
    // Placed after the portion step so that the name keeps its suffix while the price drops to
    // zero.
    if (product.fixedMenu)
        unit = Decimal();

    // The first line on a table can have a set price. A positive constant replaces the unit price
    // worked out so far, -1 makes the line free, and 0 or no constant leaves it alone. With a
    // constant of 5 and a quantity of 2 the line costs 10. It runs after the fixed menu step and
    // so overrides that zero.
    if (context.firstItem && context.constant) {
        if (*context.constant > Decimal(0))
            unit = *context.constant;
        else if (*context.constant == Decimal(-1))
            unit = Decimal();
    }
    const Decimal total = unit * quantity;
    // In these halls credit is a negative subtotal. At -100 an add of 80 leaves -20 and passes, an
    // add of 100 reaches 0 and still passes, and an add of 120 would give 20 and is refused.
    // Nothing taken so far, such as the allowance, survives the refusal.
    if (context.hall.aqua && total + header.value->subtotal > Decimal(0))
        return Result::refused(noCredit());

    // Filled before the writes from the final name, price and waiter, so the caller gets the same
    // figures that go into the tables.
    AddResult result;
    result.lineName = lineName;
    result.extrasText = extrasText;
    result.unitPrice = unit;
    result.total = total;
    result.waiter = lineWaiter;

    // The Q_mars row comes on top of the normal records: a held item still raises the table's
    // total and still gets its order line and queue row below.
    if (held)
        db::insertRow(db, QStringLiteral("Q_mars"),
                      {{QStringLiteral("hall_name"), r.hall},
                       {QStringLiteral("Masa"), r.table},
                       {QStringLiteral("MADI"), lineName.left(80)},
                       {QStringLiteral("adet"), quantity.toVariant()}});

    // Written before the header moves, so it carries the table's total as it was.
    if (r.complimentary)
        writeAuditRow(db, {r.hall, r.table, r.complimentaryBy},
                      {QStringLiteral("Urun Ikram"),
                       r.product + QStringLiteral(" Adet: ") + quantity.plainText(),
                       quantity,
                       QString::fromUtf8("Özellik Ekle"),
                       {},
                       {}},
                      now);

    // Relative totals: another terminal's add to the same table is never overwritten. The
    // covers come with the first items, as long as the table has nothing on it.
    db::exec(db,
             QStringLiteral(
                 "UPDATE Q_master_table SET ILAVESIP = :on, adisyaz = :off, "
                 "subtotal = coalesce(subtotal, 0) + %1 + CASE WHEN coalesce(subtotal, 0) = 0 "
                 "THEN coalesce(kuv_tut, 0) ELSE 0 END, "
                 "total = coalesce(total, 0) + %1 + CASE WHEN coalesce(subtotal, 0) = 0 "
                 "THEN coalesce(kuv_tut, 0) ELSE 0 END, "
                 "waiter = CASE WHEN coalesce(waiter, '') = '' THEN :w ELSE waiter END, "
                 "waipwd = CASE WHEN coalesce(waipwd, '') = '' THEN :w ELSE waipwd END, "
                 "gelissaat = CASE WHEN coalesce(gelissaat, '') IN ('', '00:00:00', '0') "
                 "THEN :gs ELSE gelissaat END, today = :td "
                 "WHERE hall_name = :hal AND Masa = :ms")
                 .arg(num(":amount")),
             {{QStringLiteral("on"), true},
              {QStringLiteral("off"), false},
              {QStringLiteral("amount"), total.toVariant()},
              {QStringLiteral("w"), r.orderWaiter},
              {QStringLiteral("gs"), timeText(shownAt.time())},
              {QStringLiteral("td"), db::dateTimeText(now.date())},
              {QStringLiteral("hal"), r.hall},
              {QStringLiteral("ms"), r.table}});

    // Uses the name with its portion suffix and the total after the first-item price, so the audit
    // agrees with the order line. An add refused later in the transaction leaves no audit row.
    insertAddAudit(db, r.hall, r.table, lineWaiter, lineName, quantity, total, r.billNumber, now);

    // The first six characters decide, so "SCREEN" and "SCREEN2" both match. The full department
    // name is stored and serves as PRNT_PATH too.
    if (group.department.left(6) == QLatin1String("SCREEN"))
        db::insertRow(db, QStringLiteral("Q_Tekvo_screen"),
                      {{QStringLiteral("ReceteAdi"), lineName},
                       {QStringLiteral("hall_name"), r.hall},
                       {QStringLiteral("masa"), r.table},
                       {QStringLiteral("department"), group.department},
                       {QStringLiteral("adet"), quantity.toVariant()},
                       {QStringLiteral("ozellik"), extrasText},
                       {QStringLiteral("PRNT_PATH"), group.department},
                       {QStringLiteral("garson"), lineWaiter}});

    // The menu choice goes in with the add, at no charge, so a refused add leaves none.
    const bool menuChoiceListed =
        r.menuChoice &&
        db::scalar(db,
                   QStringLiteral("SELECT 1 FROM Q_Items_D_Urun WHERE GRUP = :gp AND ADI = "
                                  ":adi LIMIT 1"),
                   {{QStringLiteral("gp"), r.group}, {QStringLiteral("adi"), r.menuChoice->name}})
            .isValid();

    // Every add queues on the one counter row until it commits: it is taken last, with only
    // the rows that carry its number still to write.
    const int batches = menuChoiceListed ? 2 : 1;
    // The subtraction treats the returned counter as the last number of the reserved block. If two
    // batches are reserved and 42 comes back, the product gets 41 and the menu choice 42; with one
    // batch the returned number is used as it is.
    result.batch =
        db::nextCounter(db, QStringLiteral("Q_SETUP"), QStringLiteral("SILME_NO"), batches) -
        batches + 1;

    // This record is a template at first: it holds what the extras lines and the product line
    // share. The product's own code, name and figures are filled in after the extras are written.
    LineValues v;
    v.batch = result.batch;
    v.hall = r.hall;
    v.table = r.table;
    v.extras = extrasText;
    v.category = group.category;
    v.department = group.department;
    v.invoice = group.invoice;
    v.waiter = lineWaiter;
    v.now = now;
    // Extras lines go in before the product line and copy v while its price, cost and total are
    // still zero, because the extras price is already part of the product's unit price.
    // removeUnsent depends on this order: it takes the highest QD_ID as the product line and
    // deletes the free lines below it.
    for (const ExtraOption &extra : r.extras) {
        // An extra without a code lives just in the product line's text and price.
        if (extra.code.isEmpty())
            continue;
        LineValues e = v;
        e.code = extra.code;
        e.name = extrasText.left(100);
        e.quantity = extra.quantity;
        insertLine(db, e);
    }
    v.code = product.code;
    v.name = lineName;
    v.quantity = quantity;
    v.unitPrice = unit;
    v.total = total;
    // The line stores the cost of the whole quantity, not of one unit. removeUnsent divides it by
    // the quantity when part of a line goes.
    v.cost = product.cost * quantity;
    // The queue row is for the product alone. Its extras reach the queue as text in the ozellik
    // column, not as rows of their own.
    insertDispatch(db, v, group.order, total);
    result.lineId = insertLine(db, v);

    // The menu choice gets its own batch number, so removeUnsent, which works on one batch, treats
    // it as an item separate from the product it came with. Its price and cost stay at zero, and
    // the chosen product's name is stored as its extras text.
    if (menuChoiceListed) {
        LineValues m;
        m.batch = result.batch + 1;
        m.hall = r.hall;
        m.table = r.table;
        m.code = r.menuChoice->code;
        m.name = r.menuChoice->name;
        m.department = QStringLiteral("BAR");
        m.quantity = quantity;
        m.extras = r.product;
        m.now = now;
        // The table's waiter comes first here and the ordering waiter fills in when the table has
        // none, the reverse of lineWaiter.
        m.waiter = header.value->waiter.isEmpty() ? r.orderWaiter : header.value->waiter;
        insertLine(db, m);
        db::insertRow(db, QStringLiteral("Q_master_delete"),
                      {{QStringLiteral("sil"), m.batch},
                       {QStringLiteral("gndr"), QStringLiteral("gonder")},
                       {QStringLiteral("hall_name"), m.hall},
                       {QStringLiteral("masa"), m.table},
                       {QStringLiteral("ReceteKodu"), m.code},
                       {QStringLiteral("ReceteAdi"), m.name},
                       {QStringLiteral("adet"), quantity.toVariant()},
                       {QStringLiteral("department"), m.department},
                       {QStringLiteral("articel_id"), 1},
                       {QStringLiteral("total"), 0},
                       {QStringLiteral("ozellik"), m.extras}});
        result.menuBatch = m.batch;
    }

    // Until this point a return or an exception drops the allowance, totals, audit and lines
    // together. The counter row is released here too, so no slow work belongs between drawing the
    // batch number and this commit.
    tx.commit();
    return Result::done(result);
}

// ---- Codes, barcodes and the scale ----------------------------------------------------------

ScaleLayout readScaleLayout(const QSqlDatabase &db) {
    // The first row by T_ID is the layout; with no row the ScaleLayout defaults are returned.
    ScaleLayout l;
    db::Rows q = db::exec(db, QStringLiteral("SELECT Baslama, stokkodu, kilo, gram, "
                                             "barkodsayisi, ikidbarcode FROM Q_Terazi_par "
                                             "ORDER BY T_ID LIMIT 1"));
    if (q.next()) {
        l.start = q.value(0).toInt();
        l.stockLength = q.value(1).toInt();
        l.kiloLength = q.value(2).toInt();
        l.gramLength = q.value(3).toInt();
        // The column is read as a decimal and its fraction is cut, so a stored 12.7 gives 12.
        l.minLength = int(Decimal::fromVariantOr(q.value(4)).truncated().toDouble());
        l.twoInOne = q.value(5).toBool();
    }
    return l;
}

// Cuts a label into stock number, kilos and grams by the layout's lengths. With start 3, stock
// length 5, kilo length 2 and gram length 3, "2712345012500" gives stock number "12345" and the
// weight text "01.250", a quantity of 1.25. The last digit lies past the parts and is not read.
std::optional<ScaleBarcode> parseScaleBarcode(const ScaleLayout &layout, const QString &text) {
    // The layout counts positions from 1 and QString from 0. A start of 0 or less is read as 1.
    const int from = qMax(layout.start, 1) - 1;
    // A stock length of 0 leaves nothing to look up. The length test makes sure the cuts below get
    // their full width, because mid would otherwise return shorter text without complaint.
    if (layout.stockLength <= 0 ||
        text.size() < from + layout.stockLength + layout.kiloLength + layout.gramLength)
        return std::nullopt;
    ScaleBarcode b;
    b.stockNumber = text.mid(from, layout.stockLength);
    const QString kilos = text.mid(from + layout.stockLength, layout.kiloLength);
    const QString grams =
        text.mid(from + layout.stockLength + layout.kiloLength, layout.gramLength);
    b.quantityText = kilos + QLatin1Char('.') + grams;
    // The weight has to be plain digits before it is parsed, which keeps out signs and extra
    // points. The stock number is not tested here; findFastSale accepts digits and nothing else.
    for (const QChar c : kilos + grams)
        if (!c.isDigit())
            return std::nullopt;
    const auto quantity = Decimal::fromString(b.quantityText);
    if (!quantity)
        return std::nullopt;
    b.quantity = *quantity;
    return b;
}

// Takes the text in steps of 13 characters. 26 characters hold two labels; with 30 the last four
// are ignored. A piece that does not parse is skipped and the ones after it are still tried.
QList<ScaleBarcode> splitScaleBarcodes(const ScaleLayout &layout, const QString &text) {
    QList<ScaleBarcode> found;
    for (qsizetype at = 0; text.size() - at >= 13; at += 13)
        if (const auto b = parseScaleBarcode(layout, text.mid(at, 13)))
            found.append(*b);
    return found;
}

// Looks the entry up as a number, not as text, so "007" finds the item whose SATNO is 7. An empty
// entry or one with a sign, point or letter gives nullopt without asking the database.
std::optional<FastSaleItem> findFastSale(const QSqlDatabase &db, const QString &entry) {
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed)
        if (!c.isDigit())
            return std::nullopt;
    const auto value = Decimal::fromString(trimmed);
    if (!value)
        return std::nullopt;
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT SATNO, ADI, GRUP, CATEGORY, KODU, MALIYET, "
                                         "SFIYAT, DEPARTMENT FROM Q_FAST_SALE WHERE SATNO = "
                                         "%1 LIMIT 1")
                              .arg(num(":sattim")),
                          {{QStringLiteral("sattim"), value->toVariant()}});
    if (!q.next())
        return std::nullopt;
    return FastSaleItem{number(q, "SATNO").plainText(),
                        text(q, "ADI"),
                        text(q, "GRUP"),
                        text(q, "CATEGORY"),
                        text(q, "KODU"),
                        number(q, "MALIYET"),
                        number(q, "SFIYAT"),
                        text(q, "DEPARTMENT")};
}

// Turns what was typed or scanned into items with quantities. The entry is tried as a plain code
// first, with a quantity of 1, and as a scale label when no such code exists, so a code that
// happens to look like a label wins. An empty list means that nothing matched.
QList<CodeEntryMatch> resolveCodeEntry(const QSqlDatabase &db, const ScaleLayout &layout,
                                       const QString &entry) {
    QList<CodeEntryMatch> matches;
    // With two-in-one labels a long entry is only split, and the plain code lookup is not tried
    // after it. Entries of up to 12 characters take the normal path even with this setting on.
    if (layout.twoInOne && entry.size() > 12) {
        // A label whose stock number is unknown is left out while the others are kept, so the list
        // can be shorter than the number of labels scanned.
        for (const ScaleBarcode &b : splitScaleBarcodes(layout, entry))
            if (const auto item = findFastSale(db, b.stockNumber))
                matches.append({*item, b.quantity});
        return matches;
    }
    if (const auto item = findFastSale(db, entry)) {
        matches.append({*item, Decimal(1)});
        return matches;
    }
    if (const auto b = parseScaleBarcode(layout, entry))
        if (const auto item = findFastSale(db, b->stockNumber))
            matches.append({*item, b->quantity});
    return matches;
}

// A shorter path than addProduct: the price comes from the item as found, and allowance, covers,
// first-item price and audit row play no part.
Outcome<AddResult> addByQuickCode(const QSqlDatabase &db, const QString &hall, const QString &table,
                                  const FastSaleItem &item, const Decimal &quantity,
                                  const QString &orderWaiter, const QDateTime &now) {
    // A scale that weighed nothing gives a quantity of 0.
    if (auto refusal = figureRefusal(Figure::Quantity, quantity, QStringLiteral("Miktar")))
        return Outcome<AddResult>::refused(*refusal);
    db::Transaction tx(db);
    const Outcome<TableHeader> locked = lockTableHeader(db, hall, table);
    if (!locked.ok())
        return Outcome<AddResult>::refused(*locked.refusal);
    const TableHeader &header = *locked.value;
    AddResult result;
    result.lineName = item.name;
    result.unitPrice = item.price;
    result.total = item.price * quantity;
    // The ordering waiter wins for the result, but the header below takes it just where its own
    // fields are empty.
    result.waiter = orderWaiter.isEmpty() ? header.waiter : orderWaiter;

    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET "
                            "waiter = CASE WHEN coalesce(waiter, '') = '' THEN :w ELSE waiter END, "
                            "waipwd = CASE WHEN coalesce(waipwd, '') = '' THEN :w ELSE waipwd END, "
                            "adisyaz = :off, subtotal = coalesce(subtotal, 0) + %1, "
                            "total = coalesce(total, 0) + %1 WHERE hall_name = :hal AND Masa = :ms")
                 .arg(num(":amount")),
             {{QStringLiteral("w"), orderWaiter},
              {QStringLiteral("off"), false},
              {QStringLiteral("amount"), result.total.toVariant()},
              {QStringLiteral("hal"), hall},
              {QStringLiteral("ms"), table}});
    // The batch counter last: every add queues on its row until it commits.
    result.batch = db::nextCounter(db, QStringLiteral("Q_SETUP"), QStringLiteral("SILME_NO"));
    LineValues v;
    v.batch = result.batch;
    v.hall = hall;
    v.table = table;
    v.code = item.code;
    v.name = item.name;
    v.category = item.category;
    v.department = item.department;
    v.cost = item.cost * quantity;
    v.unitPrice = item.price;
    v.quantity = quantity;
    v.total = result.total;
    v.now = now;
    // FastSaleItem has no invoice class, and the line is written without the invoice and waiter
    // columns.
    v.withInvoiceAndWaiter = false;
    // No course order and no amount go into the queue row. removeUnsent respects this and leaves
    // an amount that is absent or zero as it is.
    insertDispatch(db, v, std::nullopt, std::nullopt);
    result.lineId = insertLine(db, v);
    tx.commit();
    return Outcome<AddResult>::done(result);
}

// Takes the products marked with ENHIT from all groups, at the price in SFIYAT; no hall is
// involved, so its price choice has no effect here.
QList<QuickCard> quickCards(const QSqlDatabase &db) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT ADI, SFIYAT, GRUP, KODU, MALIYET FROM Q_ITEMS "
                                         "WHERE ENHIT = :on ORDER BY SIRA, ADI"),
                          {{QStringLiteral("on"), true}});
    QList<QuickCard> cards;
    while (q.next())
        cards.append({text(q, "ADI"), number(q, "SFIYAT"), text(q, "GRUP"), text(q, "KODU"),
                      number(q, "MALIYET")});
    return cards;
}

// Adds exactly one unit at the price the card carries, without reading the product again. Unlike
// addByQuickCode it counts the covers, writes an audit row and looks up the group's department and
// category for the line.
Outcome<AddResult> addQuickCard(const QSqlDatabase &db, const QString &hall, const QString &table,
                                const QuickCard &card, const QString &fallbackWaiter,
                                const QString &billNumber, const QDateTime &now) {
    db::Transaction tx(db);
    const Outcome<TableHeader> locked = lockTableHeader(db, hall, table);
    if (!locked.ok())
        return Outcome<AddResult>::refused(*locked.refusal);
    const TableHeader &header = *locked.value;
    // The table's own waiter comes first; the fallback is used when the table has none and is then
    // also stored on the header.
    const QString waiter = header.waiter.isEmpty() ? fallbackWaiter : header.waiter;
    const GroupRow group = readGroup(db, hall, card.group);
    AddResult result;
    result.lineName = card.name;
    result.unitPrice = card.price;
    result.total = card.price;
    result.waiter = waiter;

    // PostgreSQL evaluates the right-hand sides against the row as it was, so both CASE tests see
    // the old subtotal. With a cover amount of 20, a card of 50 on a subtotal of 0 gives 70, and a
    // second card of 30 gives 100, without charging the covers again.
    db::exec(db,
             QStringLiteral(
                 "UPDATE Q_master_table SET adisyaz = :off, "
                 "subtotal = coalesce(subtotal, 0) + %1 + CASE WHEN coalesce(subtotal, 0) = 0 "
                 "THEN coalesce(kuv_tut, 0) ELSE 0 END, "
                 "total = coalesce(total, 0) + %1 + CASE WHEN coalesce(subtotal, 0) = 0 "
                 "THEN coalesce(kuv_tut, 0) ELSE 0 END, "
                 "waiter = CASE WHEN coalesce(waiter, '') = '' THEN :w ELSE waiter END "
                 "WHERE hall_name = :hal AND Masa = :ms")
                 .arg(num(":amount")),
             {{QStringLiteral("off"), false},
              {QStringLiteral("amount"), card.price.toVariant()},
              {QStringLiteral("w"), waiter},
              {QStringLiteral("hal"), hall},
              {QStringLiteral("ms"), table}});
    insertAddAudit(db, hall, table, waiter, card.name, Decimal(1), card.price, billNumber, now);
    // The batch counter last: every add queues on its row until it commits.
    result.batch = db::nextCounter(db, QStringLiteral("Q_SETUP"), QStringLiteral("SILME_NO"));
    LineValues v;
    v.batch = result.batch;
    v.hall = hall;
    v.table = table;
    v.code = card.code;
    v.name = card.name;
    v.category = group.category;
    v.department = group.department;
    v.invoice = group.invoice;
    v.waiter = waiter;
    v.cost = card.cost;
    v.unitPrice = card.price;
    v.quantity = Decimal(1);
    v.total = card.price;
    v.now = now;
    // As with quick codes, the queue row carries neither course order nor amount.
    insertDispatch(db, v, std::nullopt, std::nullopt);
    result.lineId = insertLine(db, v);
    tx.commit();
    return Outcome<AddResult>::done(result);
}

// ---- Unsent items -------------------------------------------------------------------------

QList<UnsentItem> unsentItems(const QSqlDatabase &db, const QString &hall, const QString &table) {
    // Lists the table's queue in the order the items were added. The first value is the row's own
    // key, which keepAsSent takes; the second is the batch, which removeUnsent takes. Both have to
    // be kept by the screen.
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT QT_ID, sil, ReceteKodu, ReceteAdi, ozellik, "
                                         "adet, total FROM Q_master_delete WHERE hall_name = "
                                         ":posadi AND masa = :ms ORDER BY QT_ID"),
                          {{QStringLiteral("posadi"), hall}, {QStringLiteral("ms"), table}});
    QList<UnsentItem> items;
    while (q.next())
        items.append({q.value(0).toLongLong(), qint64(number(q, "sil").truncated().toDouble()),
                      text(q, "ReceteKodu"), text(q, "ReceteAdi"), text(q, "ozellik"),
                      number(q, "adet"), number(q, "total")});
    return items;
}

Refusal tooManyToRemove() {
    return {str("D İ K K A T . . ."),
            str("Silinecek Miktar Fazla  !"),
            QString(),
            QString(),
            {QStringLiteral("Tamam")}};
}

Refusal beingPrinted() {
    return {str("D İ K K A T . . ."),
            QStringLiteral("Ürün şu anda yazıcıya gönderiliyor; silinemez."),
            QString(),
            QString(),
            {QStringLiteral("Tamam")}};
}

// Takes part or all of one queued item off the table, and with it the matching share of the
// totals. The batch and product code together pick the line. giveBackAllowance is the caller's
// decision, because neither the line nor the queue row records whether the add took from the
// allowance.
Outcome<RemoveResult> removeUnsent(const QSqlDatabase &db, const QString &hall,
                                   const QString &table, qint64 batch, const QString &productCode,
                                   const Decimal &quantity, bool giveBackAllowance) {
    using Result = Outcome<RemoveResult>;
    db::Transaction tx(db);
    if (const Outcome<TableHeader> locked = lockTableHeader(db, hall, table); !locked.ok())
        return Result::refused(*locked.refusal);
    // The three marks shared by the statements below. Each statement that needs more works on a
    // copy, so the marks bound always match the ones in its text.
    const db::Binds key{{QStringLiteral("hal"), hall},
                        {QStringLiteral("ms"), table},
                        {QStringLiteral("sil"), batch}};
    db::Binds lineKey = key;
    lineKey.insert(QStringLiteral("kod"), productCode);
    // The product's line is written after its extras lines, which share the batch.
    db::Rows line = db::exec(db,
                             QStringLiteral("SELECT QD_ID, mal, bfiyat, adet, total FROM "
                                            "Q_master_detay WHERE hall_name = :hal AND masa = "
                                            ":ms AND sil = :sil AND ReceteKodu = :kod ORDER BY "
                                            "QD_ID DESC LIMIT 1"),
                             lineKey);
    // A line that is gone, for instance removed from another terminal, gives the same answer as
    // asking for too many.
    if (!line.next())
        return Result::refused(tooManyToRemove());
    const qint64 lineId = line.value(0).toLongLong();
    const Decimal cost = number(line, "mal");
    const Decimal unit = number(line, "bfiyat");
    const Decimal held = number(line, "adet");
    const Decimal lineTotal = number(line, "total");
    // Zero and negative quantities are refused along with excessive ones: a negative one would
    // raise the table's total instead of lowering it.
    if (quantity > held || quantity <= Decimal(0))
        return Result::refused(tooManyToRemove());
    // A ticket being printed has the row already: the item is no longer unsent.
    db::Binds claimKey = key;
    // A claim blocks the removal while it is younger than ClaimTimeoutSeconds; an older one counts
    // as abandoned. A row that was never claimed has NULL in yaziliyor, and the comparison is not
    // true for it, so it does not block.
    claimKey.insert(QStringLiteral("stale"),
                    db::dateTimeText(QDateTime::currentDateTime().addSecs(-ClaimTimeoutSeconds)));
    if (db::scalar(db,
                   QStringLiteral("SELECT 1 FROM Q_master_delete WHERE hall_name = :hal AND masa "
                                  "= :ms AND sil = :sil AND yaziliyor >= :stale LIMIT 1"),
                   claimKey)
            .isValid())
        return Result::refused(beingPrinted());

    // A line of 5 at 40 with 2 removed gives a removed amount of 80 and 3 remaining. The item
    // counts as wholly removed when nothing remains.
    RemoveResult result;
    result.removedAmount = unit * quantity;
    result.remaining = held - quantity;
    result.wholeItem = result.remaining <= Decimal(0);

    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET subtotal = coalesce(subtotal, 0) - %1, "
                            "total = coalesce(total, 0) - %1 WHERE hall_name = :hal AND Masa = "
                            ":ms")
                 .arg(num(":amount")),
             {{QStringLiteral("amount"), result.removedAmount.toVariant()},
              {QStringLiteral("hal"), hall},
              {QStringLiteral("ms"), table}});
    // A whole removal deletes the batch from the queue and then the order lines; a partial one
    // keeps both rows and changes their figures.
    if (result.wholeItem) {
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_master_delete WHERE hall_name = :hal AND masa = "
                                ":ms AND sil = :sil"),
                 key);
        // The free-line condition relies on addProduct's writing order: extras with a code have
        // price and total 0 and a lower QD_ID than their product. Without the batch in the
        // condition it would also take free lines of earlier orders.
        db::Binds withId = key;
        withId.insert(QStringLiteral("id"), lineId);
        // The line and its free extras lines of the same batch.
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_master_detay WHERE hall_name = :hal AND masa = "
                                ":ms AND sil = :sil AND (QD_ID = :id OR (coalesce(bfiyat, 0) = "
                                "0 AND coalesce(total, 0) = 0 AND QD_ID < :id))"),
                 withId);
    } else {
        // The stored cost covers the whole line, so the removed share is taken off: 50 for 5 units
        // becomes 50 - 50 / 5 * 2 = 30 when 2 go. The zero test guards the division.
        const Decimal newCost = held.isZero() ? cost : cost - cost / held * quantity;
        // The new total is the old one less the removed amount, the same amount the header lost,
        // so the line and the header move together.
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_detay SET mal = :mal, adet = :adet, total = "
                                ":tot WHERE QD_ID = :id"),
                 {{QStringLiteral("mal"), newCost.toVariant()},
                  {QStringLiteral("adet"), result.remaining.toVariant()},
                  {QStringLiteral("tot"), (lineTotal - result.removedAmount).toVariant()},
                  {QStringLiteral("id"), lineId}});
        // The product code narrows the update to the product's row in the batch, and the amount is
        // worked out afresh as unit price times what remains, 40 * 3 = 120.
        db::Binds withQty = key;
        withQty.insert(QStringLiteral("adet"), result.remaining.toVariant());
        withQty.insert(QStringLiteral("kod"), productCode);
        withQty.insert(QStringLiteral("tot"), (unit * result.remaining).toVariant());
        // The unsent list shows the row's amount; rows written without one keep none.
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_delete SET adet = :adet, total = CASE WHEN "
                                "coalesce(total, 0) = 0 THEN total ELSE %1 END WHERE hall_name "
                                "= :hal AND masa = :ms AND sil = :sil AND ReceteKodu = :kod")
                     .arg(num(":tot")),
                 withQty);
    }
    // Only a counted product (1 or more) had its allowance taken by the add.
    if (giveBackAllowance)
        db::exec(
            db,
            QStringLiteral("UPDATE Q_ITEMS SET BGNSAT = BGNSAT + %1 WHERE KODU = :kod AND "
                           "BGNSAT >= 1")
                .arg(num(":q")),
            {{QStringLiteral("q"), quantity.toVariant()}, {QStringLiteral("kod"), productCode}});
    // Header, queue, line and allowance change together here; a failure before this leaves the
    // item on the table as it was.
    tx.commit();
    return Result::done(result);
}

// Marks the table's lines as sent without printing them. The caller passes the queue keys its
// screen showed, so an item queued by another terminal after the screen was loaded is not swept
// up.
void keepAsSent(const QSqlDatabase &db, const QString &hall, const QString &table,
                const QList<qint64> &shownDispatchKeys) {
    db::Transaction tx(db);
    const db::Binds where{{QStringLiteral("hal"), hall}, {QStringLiteral("ms"), table}};
    // Hall and table are repeated in the condition, so a key that belongs to a different table
    // deletes nothing.
    for (const qint64 key : shownDispatchKeys) {
        db::Binds b = where;
        b.insert(QStringLiteral("id"), key);
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_master_delete WHERE hall_name = :hal AND masa = "
                                ":ms AND QT_ID = :id"),
                 b);
    }
    // Lines still queued by another terminal stay unsent until their dispatch.
    db::Binds b = where;
    b.insert(QStringLiteral("on"), true);
    // The shown rows are already deleted, so a batch still in the queue is one the user has not
    // seen, and its lines stay unsent. The inner IS NOT NULL is needed: a single NULL in a NOT IN
    // list keeps the test from being true, and no line with a batch would be marked.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_detay SET yaz = :on WHERE hall_name = :hal AND masa "
                            "= :ms AND (sil IS NULL OR sil NOT IN (SELECT sil FROM "
                            "Q_master_delete WHERE hall_name = :hal AND masa = :ms AND sil IS "
                            "NOT NULL))"),
             b);
    tx.commit();
}

// ---- Waste --------------------------------------------------------------------------------

namespace {

// The product row a waste is booked from: KODU, ADI, GRUP, SFIYAT, MALIYET.
const QString wasteProductColumns = QStringLiteral("SELECT KODU, ADI, GRUP, SFIYAT, MALIYET FROM "
                                                   "Q_ITEMS WHERE ");

// The product's Q_Items_zayi row and its recipe's Q_Items_mov rows, in the caller's
// transaction.
void writeWasteRows(const QSqlDatabase &db, const QString &hall, const db::Rows &p,
                    const Decimal &quantity, const QString &waiter, const QDateTime &now) {
    // The caller must have placed p on the product row by calling next. The product gets one
    // Q_Items_zayi row, and each ingredient of its recipe one Q_Items_mov row.
    const QString code = text(p, "KODU");
    const Decimal price = number(p, "SFIYAT");
    // The department belongs to the wasted product's group in this hall and is used for the
    // ingredients as well, whatever their own group is.
    const QString department = readGroup(db, hall, text(p, "GRUP")).department;
    // Fiyat holds the price of one unit, while Tutar and Maliyet cover the whole quantity: two
    // units at 80 give Tutar 160.
    db::insertRow(db, QStringLiteral("Q_Items_zayi"),
                  {{QStringLiteral("Saat"), timeText(now.time())},
                   {QStringLiteral("Islem"), QStringLiteral("Zayi")},
                   {QStringLiteral("tarih"), db::dateTimeText(now.date())},
                   {QStringLiteral("StokKodu"), code},
                   {QStringLiteral("StokAdi"), text(p, "ADI")},
                   {QStringLiteral("Grup"), text(p, "GRUP")},
                   {QStringLiteral("department"), department},
                   {QStringLiteral("Olcu"), QStringLiteral("0")},
                   {QStringLiteral("Birim"), QStringLiteral("0")},
                   {QStringLiteral("BIRIMMIK"), 1},
                   {QStringLiteral("Adet"), quantity.toVariant()},
                   {QStringLiteral("Fiyat"), price.toVariant()},
                   {QStringLiteral("Tutar"), (price * quantity).toVariant()},
                   {QStringLiteral("urun"), true},
                   {QStringLiteral("waiter"), waiter.left(50)},
                   {QStringLiteral("Maliyet"), (number(p, "MALIYET") * quantity).toVariant()}});
    // A product without a recipe has no rows here, and its waste consists of the product row
    // alone.
    db::Rows recipe = db::exec(db,
                               QStringLiteral("SELECT StokKodu, StokAdi, AMBMIKTAR, Miktar, "
                                              "Fiyati, Tutar, afiyat FROM Q_ITEMS_DETAY WHERE "
                                              "ReceteKodu = :kod ORDER BY StokAdi, U_ID"),
                               {{QStringLiteral("kod"), code}});
    while (recipe.next()) {
        db::Rows ingredient =
            db::exec(db,
                     QStringLiteral("SELECT GRUP, BIRIMAGR FROM Q_ITEMS WHERE KODU = :kod ORDER "
                                    "BY URUN_ID LIMIT 1"),
                     {{QStringLiteral("kod"), text(recipe, "StokKodu")}});
        // An ingredient without its own stock row is still booked; its group and unit are then
        // left without a value.
        const bool known = ingredient.next();
        const Decimal amount = number(recipe, "Miktar");
        // Kept optional to tell an absent price from a price of 0. An absent one makes Tutar fall
        // back to the recipe's stored amount, while 0 gives a Tutar of 0.
        const auto unitPrice = Decimal::fromVariant(recipe.value(QStringLiteral("Fiyati")));
        // Miktar is the amount for one unit of the product. With 0.2 in the recipe and 3 units
        // wasted, BIRIMMIK stays 0.2 while Adet and Zayi become 0.6. urun is false here and true
        // on the product's own row.
        db::insertRow(
            db, QStringLiteral("Q_Items_mov"),
            {{QStringLiteral("tarih"), db::dateTimeText(now.date())},
             {QStringLiteral("Saat"), timeText(now.time())},
             {QStringLiteral("Islem"), QStringLiteral("Zayi")},
             {QStringLiteral("StokKodu"), text(recipe, "StokKodu")},
             {QStringLiteral("StokAdi"), text(recipe, "StokAdi")},
             {QStringLiteral("Grup"), known ? text(ingredient, "GRUP") : QString()},
             {QStringLiteral("department"), department},
             {QStringLiteral("Olcu"), text(recipe, "AMBMIKTAR")},
             {QStringLiteral("Birim"),
              known ? number(ingredient, "BIRIMAGR").plainText() : QString()},
             {QStringLiteral("BIRIMMIK"), amount.toVariant()},
             {QStringLiteral("Adet"), (amount * quantity).toVariant()},
             {QStringLiteral("urun"), false},
             {QStringLiteral("Fiyat"), unitPrice.value_or(Decimal()).toVariant()},
             {QStringLiteral("Tutar"),
              (unitPrice ? *unitPrice * quantity : number(recipe, "Tutar")).toVariant()},
             {QStringLiteral("Zayi"), (amount * quantity).toVariant()},
             {QStringLiteral("Maliyet"), (number(recipe, "afiyat") * quantity).toVariant()}});
    }
}

} // namespace

// Finds the product by group and name and books the waste in a transaction of its own. False means
// nothing was written, either because the product is unknown or because the quantity is out of
// range; the range message itself is not passed on.
bool recordWaste(const QSqlDatabase &db, const WasteRequest &r) {
    db::Rows p = db::exec(db,
                          wasteProductColumns +
                              QStringLiteral("GRUP = :grp AND ADI = :adi ORDER BY URUN_ID LIMIT 1"),
                          {{QStringLiteral("grp"), r.group}, {QStringLiteral("adi"), r.product}});
    if (!p.next())
        return false;
    // As in addProduct, zero or less counts as one unit, and the check runs on the adjusted
    // quantity.
    const Decimal quantity = r.quantity > Decimal(0) ? r.quantity : Decimal(1);
    if (auto refusal = figureRefusal(Figure::Quantity, quantity, QStringLiteral("Miktar")))
        return false;
    const QDateTime now = r.now.isValid() ? r.now : QDateTime::currentDateTime();
    // Keeps the product row and its ingredient rows together: a failure halfway through the recipe
    // leaves no half-booked waste.
    db::Transaction tx(db);
    writeWasteRows(db, r.hall, p, quantity, r.authorisingUser, now);
    tx.commit();
    return true;
}

// For a caller that books waste as part of its own work. It opens no transaction, and the quantity
// and time are used exactly as given, without the defaults and range check of recordWaste. The
// product is looked up before the first write, so false means that nothing was written.
bool writeWasteOf(const QSqlDatabase &db, const QString &hall, const QString &code,
                  const Decimal &quantity, const QString &waiter, const QDateTime &now) {
    db::Rows p = db::exec(db, wasteProductColumns +
                                  QStringLiteral("KODU = :kod ORDER BY URUN_ID LIMIT 1"),
                          {{QStringLiteral("kod"), code}});
    if (!p.next())
        return false;
    writeWasteRows(db, hall, p, quantity, waiter, now);
    return true;
}

} // namespace kavrano::sales
