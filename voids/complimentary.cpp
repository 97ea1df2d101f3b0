/*
 * Turns one line of the session's open table into a complimentary one: the row stays, its name
 * gains the prefix IKRAM, its price and total become zero, and the table's totals drop by its
 * former amount. The table header is locked first, so the subtotal that is checked is the one
 * being reduced. Every refusal comes before the first write, and the line's amount is read before
 * the update clears it.
 */
#include "voids/complimentary.h"

#include "billing/bill_totals.h"
#include "common/database.h"
#include "sales/table_header.h"
#include "schema/schema_source.h"
#include "voids/audit_log.h"

namespace kavrano::voids {

namespace {

using Result = Outcome<ComplimentaryDone>;

Result refused(const QString &text) {
    return Result::refused(
        {QStringLiteral("D I K K A T"), QString(), text, QString(), {QStringLiteral("Tamam")}});
}

// The width of ReceteAdi: a long name loses its end rather than the action.
int nameWidth() {
    // Looked up once and then kept. If the schema gives no positive width, 100 applies: the prefix
    // takes 6 characters, so a name keeps its first 94.
    static const int width = [] {
        const schema::Table *table = schema::builtIn().table(QStringLiteral("Q_master_detay"));
        const schema::Column *c = table ? table->column(QStringLiteral("ReceteAdi")) : nullptr;
        return c && c->width > 0 ? c->width : 100;
    }();
    return width;
}

} // namespace

Outcome<ComplimentaryDone> urunIkram(const Session &session, qint64 lineId, const QDateTime &now) {
    const QSqlDatabase db = session.db();
    const QString hall = session.hall();
    const QString table = session.table();
    if (table.isEmpty())
        return refused(QStringLiteral("Masa seçilmedi"));

    db::Transaction tx(db);
    const Outcome<sales::TableHeader> locked = sales::lockTableHeader(db, hall, table);
    if (!locked.ok())
        return Result::refused(*locked.refusal);
    const sales::TableHeader &header = *locked.value;
    const db::Binds key{{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}};
    // Adds the line's id to a copy, because `key` is used again for the table header. Hall and
    // table stay in the condition, so an id from another table finds nothing.
    db::Binds lineKey = key;
    lineKey.insert(QStringLiteral("id"), lineId);
    db::Rows line = db::exec(db,
                             QStringLiteral("SELECT ReceteAdi, adet, total FROM Q_master_detay "
                                            "WHERE QD_ID = :id AND hall_name = :h AND masa = "
                                            ":m"),
                             lineKey);
    if (!line.next())
        return refused(QStringLiteral("Satır bulunamadı: %1").arg(lineId));
    const QString name = line.value(0).toString();
    const Decimal quantity = Decimal::fromVariantOr(line.value(1));
    // Stops a second run from adding the prefix again; a product whose own name starts with these
    // letters is refused too.
    if (name.left(5) == QLatin1String("IKRAM"))
        return refused(QStringLiteral("Ürün zaten ikram"));

    ComplimentaryDone done;
    done.amount = Decimal::fromVariantOr(line.value(2));
    // With a subtotal of 100 and a line of 30 the new subtotal is 70. These figures are worked out
    // from the locked header and not read back after servis_auto.
    done.newTotal = header.total - done.amount;
    done.newSubtotal = header.subtotal - done.amount;
    if (done.amount > header.subtotal)
        return refused(QStringLiteral("Satır tutarı masa tutarını aşıyor; ikram yapılmadı"));
    done.name = (QStringLiteral("IKRAM ") + name).left(nameWidth());

    lineKey.insert({{QStringLiteral("adi"), done.name}, {QStringLiteral("zero"), 0}});
    db::exec(db,
             QStringLiteral("UPDATE Q_master_detay SET ReceteAdi = :adi, bfiyat = :zero, total = "
                            ":zero WHERE QD_ID = :id AND hall_name = :h AND masa = :m"),
             lineKey);
    gunluk(session,
           {QStringLiteral("Ikram işlendi"),
            name + QStringLiteral(" Adet: ") + quantity.plainText(),
            {},
            QStringLiteral("Yeni Toplam:") + done.newSubtotal.plainText(),
            {},
            {}},
           now);
    // The bill printed before no longer holds.
    db::Binds flags = key;
    flags.insert(QStringLiteral("off"), false);
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET adisyaz = :off WHERE hall_name = :h AND "
                            "Masa = :m"),
             flags);
    // The stored totals take the difference, hence the minus sign. This must precede servis_auto,
    // so that it works on the reduced totals.
    sales::addToTableTotals(db, hall, table, -done.amount);
    billing::servis_auto(db, hall, table);
    tx.commit();
    return Result::done(done);
}

} // namespace kavrano::voids
