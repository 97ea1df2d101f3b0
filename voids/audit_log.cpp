/*
 * Stores and reads back rows of the Q_bugs table. A writer either passes a session to gunluk,
 * which takes the hall, table and user from it, or calls writeAuditRow with those values itself.
 * Both end in the same insert, which first looks up the table's header for total and bill number
 * and cuts long texts to the schema's widths. Reading goes the other way: the column list drives
 * the select, and the schema's column types decide how each value is converted for the viewer.
 */
#include "voids/audit_log.h"

#include "common/business_time.h"
#include "common/database.h"
#include "schema/schema_source.h"

namespace kavrano {

namespace {

// Cuts a text to the width its Q_bugs column allows, so that a long name never costs the row.
QString fit(const char *column, const QString &text) {
    // Looked up on the first call and kept for the life of the program, so the built-in schema has
    // to stay in place that long.
    static const schema::Table *table = schema::builtIn().table(QStringLiteral("Q_bugs"));
    // A table or column the schema does not know, or a width of 0, leaves the text uncut. With a
    // width of 20, a text of 25 characters keeps its first 20.
    const schema::Column *c = table ? table->column(QLatin1String(column)) : nullptr;
    return c && c->width > 0 ? text.left(c->width) : text;
}

} // namespace

void writeAuditRow(const QSqlDatabase &db, const AuditPlace &where, const AuditSlots &entry,
                   const QDateTime &now) {
    Decimal total;
    Decimal bill;
    // An action without a table has no header to look up, so total and bill keep their initial
    // values.
    if (!where.table.isEmpty()) {
        // When several header rows match the hall and table, the one with the lowest Q_ID supplies
        // both values.
        db::Rows header =
            db::exec(db,
                     QStringLiteral("SELECT total, Adsno FROM Q_master_table "
                                    "WHERE hall_name = :h AND Masa = :t "
                                    "ORDER BY Q_ID"),
                     {{QStringLiteral("h"), where.hall}, {QStringLiteral("t"), where.table}});
        // No matching header is not an error; the audit row is still written.
        if (header.next()) {
            total = Decimal::fromVariantOr(header.value(0));
            bill = Decimal::fromVariantOr(header.value(1));
        }
    }
    // Hall "Bahçe" and table "5" give "Bahçe  5", with two spaces. The text reaches the row only
    // for the two transfer reasons tested below.
    const QString place = where.transferFrom.isEmpty()
                              ? where.hall + QStringLiteral("  ") + where.table
                              : where.transferFrom;
    // Tested for presence, not for value, so an amount of 0 also replaces the header's total. The
    // bill number still comes from the header.
    if (entry.amount)
        total = *entry.amount;
    const QString actor = fit("garson", where.user);
    // Day and time both come from the one `now`, so a row written around midnight cannot mix two
    // days. The place goes to item_trans only for the exact reason "U.Trans" and to bill_trans
    // only for "H.Trans"; the comparison uses the uncut reason. Each text is cut by its own
    // column's width, so garson and username can differ in length for the same user.
    db::exec(db,
             QStringLiteral("INSERT INTO Q_bugs (GUN, ZAMAN, garson, sebep, URUN_ADI, ADET, "
                            "hall_name, masa, username, total, adisyon, item_trans, bill_trans, "
                            "deta, indirim, servis) VALUES (:gun, :zaman, :garson, :sebep, "
                            ":urun, :adet, :hall, :masa, :username, :total, :adisyon, :itrans, "
                            ":btrans, :deta, :indirim, :servis)"),
             {{QStringLiteral("gun"), db::dateTimeText(now.date())},
              {QStringLiteral("zaman"), timeText(now.time())},
              {QStringLiteral("garson"), actor},
              {QStringLiteral("sebep"), fit("sebep", entry.reason)},
              {QStringLiteral("urun"), fit("URUN_ADI", entry.product)},
              {QStringLiteral("adet"), entry.quantity.toVariant()},
              {QStringLiteral("hall"), fit("hall_name", where.hall)},
              {QStringLiteral("masa"), fit("masa", where.table)},
              {QStringLiteral("username"),
               fit("username", where.operatorName.isEmpty() ? where.user : where.operatorName)},
              {QStringLiteral("total"), total.toVariant()},
              {QStringLiteral("adisyon"), bill.toVariant()},
              {QStringLiteral("itrans"),
               fit("item_trans", entry.reason == QLatin1String("U.Trans") ? place : QString())},
              {QStringLiteral("btrans"),
               fit("bill_trans", entry.reason == QLatin1String("H.Trans") ? place : QString())},
              {QStringLiteral("deta"), fit("deta", entry.detail)},
              {QStringLiteral("indirim"), entry.discount.toVariant()},
              {QStringLiteral("servis"), entry.service.toVariant()}});
}

// Leaves transferFrom and operatorName empty, so a transfer names the session's own place and
// username falls back to the acting user.
void gunluk(const Session &session, const AuditSlots &entry, const QDateTime &now) {
    writeAuditRow(session.db(), {session.hall(), session.table(), session.actingUser()}, entry,
                  now);
}

// The order here is the order of the select, of the values in each row and of the grid's columns.
// The viewer also finds columns by these names, so a renamed or removed entry has to be followed
// up there.
const QList<AuditColumn> &auditLogColumns() {
    static const QList<AuditColumn> columns{
        {QStringLiteral("GUN"), QStringLiteral("GUN")},
        {QStringLiteral("ZAMAN"), QStringLiteral("Saat")},
        {QStringLiteral("PCNAME"), QStringLiteral("Host-name")},
        {QStringLiteral("garson"), QStringLiteral("Garson")},
        {QStringLiteral("username"), QStringLiteral("Kullanıcı")},
        {QStringLiteral("hall_name"), QStringLiteral("Salon")},
        {QStringLiteral("masa"), QStringLiteral("Masa")},
        {QStringLiteral("sebep"), QStringLiteral("Not")},
        {QStringLiteral("URUN_ADI"), QStringLiteral("Ürün Adı")},
        {QStringLiteral("ADET"), QStringLiteral("F/Değiş/Adet")},
        {QStringLiteral("deta"), QStringLiteral("DT")},
        {QStringLiteral("total"), QStringLiteral("Toplam")},
        {QStringLiteral("indirim"), QStringLiteral("indirim")},
        {QStringLiteral("adisyon"), QStringLiteral("Adisyon")},
        {QStringLiteral("item_trans"), QStringLiteral("Ürün Trans.")},
        {QStringLiteral("bill_trans"), QStringLiteral("Hesap Trans.")},
    };
    return columns;
}

QList<QVariantList> readAuditLog(const QSqlDatabase &db, std::optional<QDate> day) {
    const QList<AuditColumn> &columns = auditLogColumns();
    QStringList names;
    // Column names cannot be bound as parameters, so they are placed in the statement as
    // identifiers.
    for (const AuditColumn &c : columns)
        names << db::identifier(c.name);
    QString sql = QStringLiteral("SELECT %1 FROM Q_bugs").arg(names.join(QStringLiteral(", ")));
    db::Binds binds;
    if (day) {
        // A day is its midnight; the range also takes rows written with a time of day.
        sql += QStringLiteral(" WHERE GUN >= :from AND GUN < :to");
        // The upper bound is the next day's midnight and is itself excluded. For the last day of a
        // month, addDays(1) gives the first of the next one.
        binds.insert(QStringLiteral("from"), db::dateTimeText(*day));
        binds.insert(QStringLiteral("to"), db::dateTimeText(day->addDays(1)));
    }
    // Rows of one day normally share the same GUN, its midnight, so S_ID decides their order.
    sql += QStringLiteral(" ORDER BY GUN, S_ID");
    const schema::Table *table = schema::builtIn().table(QStringLiteral("Q_bugs"));
    QList<QVariantList> rows;
    db::Rows q = db::exec(db, sql, binds);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) {
            const schema::Column *c = table ? table->column(columns.at(i).name) : nullptr;
            const QVariant value = q.value(i);
            // A date that cannot be read becomes a null value and does not stop the whole log from
            // loading.
            if (c && c->type == db::ColumnType::DateTime) {
                const QDateTime moment = db::readDateTime(value);
                row << (moment.isValid() ? QVariant(moment) : QVariant());
            } else if (c && c->type == db::ColumnType::Float) {
                // Passed on as exact decimal text, so no digits are lost before the viewer adds
                // the figures up. A value that is no number becomes null.
                const std::optional<Decimal> n = Decimal::fromVariant(value);
                row << (n ? QVariant(n->exactText()) : QVariant());
            } else {
                // Also takes columns the schema does not know. A database null becomes an empty
                // text.
                row << (value.isNull() ? QString() : value.toString());
            }
        }
        rows << row;
    }
    return rows;
}

} // namespace kavrano
