/*
 * Works out the figures of a table's invoice and lays them out as data sets for the report.
 * invoiceOpening() gathers the bill, the VAT groups and the buyer; invoiceRefusal() tells from
 * that result whether an invoice can be made. invoiceRecord() joins the opening with what was
 * entered on the form, and invoiceData() turns the record and the groups into the named sets. The
 * database is only read, and the last two steps work from their arguments alone.
 */
#include "payment/invoice.h"

#include "common/database.h"
#include "payment/settlement.h"
#include "sales/table_header.h"

namespace kavrano::payment {

namespace {

const Decimal Hundred(100);

Refusal notice(const QString &text) {
    return {QStringLiteral("D I K K A T"), QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// Only the sum runs in the database: within a group the rate and the discount are fixed, so
// SUM(total / (1 + KDV/100)) is SUM(total) / (1 + KDV/100), worked out here to the last digit
// instead of in the engine's floating point.
QList<VatGroup> vatGroups(const QSqlDatabase &db, const QString &hall, const QString &table) {
    db::Rows q = db::exec(
        db,
        QStringLiteral("SELECT i.KDV, d.hall_name, d.masa, d.fatura, t.indpercent, "
                       "SUM(d.total) AS toplam FROM Q_master_detay d "
                       "JOIN Q_ITEMS i ON d.ReceteKodu = i.KODU "
                       "JOIN Q_master_table t ON t.Masa = d.masa AND t.hall_name = d.hall_name "
                       "WHERE d.hall_name = :pos AND d.masa = :masa "
                       "GROUP BY i.KDV, d.hall_name, d.masa, d.fatura, t.indpercent "
                       "ORDER BY i.KDV, d.fatura"),
        {{QStringLiteral("pos"), hall}, {QStringLiteral("masa"), table}});
    QList<VatGroup> groups;
    while (q.next()) {
        VatGroup g;
        g.kdv = Decimal::fromVariantOr(q.value(0));
        g.hall = q.value(1).toString();
        g.table = q.value(2).toString();
        g.fatura = q.value(3).toString();
        g.indpercent = Decimal::fromVariantOr(q.value(4));
        g.toplam = Decimal::fromVariantOr(q.value(5));
        // Line totals include VAT, so it is taken out first. With toplam 110, KDV 10 and a
        // discount of 20 percent: beforeVat is 100, netfiyat 80, kdvtutar 8 and kdvsi 10. kdvtutar
        // is thus the VAT after the discount, kdvsi the VAT before it.
        const Decimal beforeVat = g.toplam / (Decimal(1) + g.kdv / Hundred);
        g.netfiyat = beforeVat * (Decimal(1) - g.indpercent / Hundred);
        g.kdvtutar = g.netfiyat * g.kdv / Hundred;
        g.kdvsi = g.toplam - beforeVat;
        groups << g;
    }
    return groups;
}

QString tableName(const QSqlDatabase &db, const QString &hall, const QString &table) {
    // Should several rows match, the one with the lowest Q_ID gives the name, so the caption does
    // not vary between calls.
    return db::scalar(db,
                      QStringLiteral("SELECT masaadi FROM Q_master_table WHERE hall_name = :h "
                                     "AND Masa = :m ORDER BY Q_ID LIMIT 1"),
                      {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}})
        .toString();
}

QVariant figure(const Decimal &d) {
    return d.toVariant();
}

} // namespace

InvoiceOpening invoiceOpening(const QSqlDatabase &db, const QString &hall, const QString &table,
                              const QString &accountField) {
    InvoiceOpening opening;
    const TableBill bill = readTableBill(db, hall, table);
    opening.found = bill.found;
    // For an unknown table only `found` is filled in; callers should ask invoiceRefusal() before
    // using the rest.
    if (!bill.found)
        return opening;
    opening.lineCount = bill.lines.size();
    opening.caption = QStringLiteral("Fatura Masa No:..") + table + QStringLiteral(" Masa Adı:..") +
                      tableName(db, hall, table) + QStringLiteral("  Garson:..") + bill.waiter;
    Decimal lineSum;
    for (const sales::TableLine &line : bill.lines)
        lineSum += line.total;
    // The percentage is taken on the sum of the lines, without subtracting bill.discount. Lines of
    // 200 with 10 percent service, a fixed service of 5 and a cover charge of 3 give 20 + 5 + 3 =
    // 28.
    opening.serviceAndCover =
        lineSum / Hundred * bill.servicePercent + bill.fixedService + bill.coverCharge;
    opening.subtotal = bill.subtotal;
    opening.discount = bill.discount;
    opening.groups = vatGroups(db, hall, table);
    // A null text means the bill's own account. An empty text that is not null is passed on as it
    // is and gives no buyer.
    opening.buyer = buyerOfCard(db, accountField.isNull() ? bill.account : accountField);
    return opening;
}

std::optional<Refusal> invoiceRefusal(const InvoiceOpening &opening, const QString &table) {
    // Asked before the line count, which is not taken for an unknown table and would lead to the
    // wrong message.
    if (!opening.found)
        return sales::unknownTable(table);
    if (opening.lineCount == 0)
        return notice(QStringLiteral("Masada ürün yok: %1").arg(table));
    return std::nullopt;
}

std::optional<InvoiceBuyer> buyerOfCard(const QSqlDatabase &db, const QString &name) {
    if (name.isEmpty() || name == WalkInName)
        return std::nullopt;
    // Names are not assumed to be unique: the card with the lowest CARIHESAP_ID wins.
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT HESADI, Adres, Verda, Verno FROM Q_Customer "
                                         "WHERE HESADI = :n ORDER BY CARIHESAP_ID LIMIT 1"),
                          {{QStringLiteral("n"), name}});
    if (!q.next())
        return std::nullopt;
    InvoiceBuyer b;
    b.unvan = q.value(0).toString().left(UnvanWidth);
    // A card keeps a longer address than the invoice's first line holds.
    const QString address = q.value(1).toString();
    b.adres1 = address.left(Adres1Width);
    // Starts at the character where the first line was cut, so none is lost between the two;
    // whatever runs past both widths is dropped. Trimming removes the blank left when the cut
    // falls between words. A short address gives an empty second line.
    b.adres2 = address.mid(Adres1Width, Adres2Width).trimmed();
    b.vergida = q.value(2).toString();
    b.verno = q.value(3).toString();
    return b;
}

InvoiceRecord invoiceRecord(const InvoiceOpening &opening, const InvoiceEntry &entry) {
    InvoiceRecord r;
    // Cut again here, because the buyer comes from the entry and need not have passed through
    // buyerOfCard().
    r.unvan = entry.buyer.unvan.left(UnvanWidth);
    r.adres1 = entry.buyer.adres1.left(Adres1Width);
    r.adres2 = entry.buyer.adres2.left(Adres2Width);
    r.vergida = entry.buyer.vergida;
    r.verno = entry.buyer.verno;
    r.tar = entry.date;
    r.yazi = entry.words.left(YaziWidth);
    for (const VatGroup &g : opening.groups) {
        // Both sums are after the discount: groups with netfiyat 80 and 50 and kdvtutar 8 and 10
        // give tut 130 and kdv 18.
        r.tut += g.netfiyat;
        r.kdv += g.kdvtutar;
    }
    r.servs = opening.serviceAndCover;
    r.alttut = opening.subtotal;
    r.kart = entry.card;
    // Hiding the discount only puts zero in this field; tut and kdv stay reduced by it.
    r.innd = entry.showDiscount ? opening.discount : Decimal();
    if (entry.creditCard)
        r.kileodendi = QStringLiteral("Kredi Kartı ile tahsil edildi");
    return r;
}

reports::DataSets invoiceData(const InvoiceRecord &r, const QList<VatGroup> &groups) {
    reports::DataSets sets;
    reports::DataSet record;
    record.columns = {
        QStringLiteral("unvan"),   QStringLiteral("adres1"),    QStringLiteral("adres2"),
        QStringLiteral("vergida"), QStringLiteral("verno"),     QStringLiteral("tar"),
        QStringLiteral("yazi"),    QStringLiteral("tut"),       QStringLiteral("servs"),
        QStringLiteral("alttut"),  QStringLiteral("kdv"),       QStringLiteral("kart"),
        QStringLiteral("innd"),    QStringLiteral("kileodendi")};
    // Values are matched to the columns by position, so a new column needs its value at the same
    // place in this list. The same holds for the VAT rows below.
    record.rows << QVariantList{
        r.unvan,       r.adres1, r.adres2,       r.vergida,       r.verno,
        r.tar,         r.yazi,   figure(r.tut),  figure(r.servs), figure(r.alttut),
        figure(r.kdv), r.kart,   figure(r.innd), r.kileodendi};
    sets.insert(QStringLiteral("fatura"), record);
    reports::DataSet vat;
    vat.columns = {QStringLiteral("KDV"),        QStringLiteral("hall_name"),
                   QStringLiteral("masa"),       QStringLiteral("fatura"),
                   QStringLiteral("indpercent"), QStringLiteral("toplam"),
                   QStringLiteral("NETFIYAT"),   QStringLiteral("kdvtutar"),
                   QStringLiteral("kdvsi")};
    for (const VatGroup &g : groups)
        vat.rows << QVariantList{figure(g.kdv),
                                 g.hall,
                                 g.table,
                                 g.fatura,
                                 figure(g.indpercent),
                                 figure(g.toplam),
                                 figure(g.netfiyat),
                                 figure(g.kdvtutar),
                                 figure(g.kdvsi)};
    // Added even when there are no groups; the set then has its columns and no rows.
    sets.insert(QStringLiteral("kdvler"), vat);
    return sets;
}

} // namespace kavrano::payment
