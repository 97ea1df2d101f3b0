// "Fatura Detayları": the formal invoice of a table, printed through the template "invoice".
// What the screen opens with (caption, service and cover, total, the VAT groups of the lines,
// the buyer from the table's customer card), the record the print is filled from, and the row
// sets the template reads. Reading only: an invoice changes no table data.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "reports/report_data.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::payment {

// The base name of the invoice's template file.
inline const QString InvoiceTemplate = QStringLiteral("invoice");

// The lines of one VAT rate, hall, table, invoice heading and discount percentage.
struct VatGroup {
    Decimal kdv; // the products' KDV
    QString hall;
    QString table;
    QString fatura;     // the lines' invoice heading ("-----" on the screen)
    Decimal indpercent; // the table's discount percentage
    Decimal toplam;     // SUM(total)
    // "Tutar": the lines before VAT, less the discount, SUM(total / (1 + KDV/100)) x
    // (1 - indpercent/100). Dividing by (1 + indpercent/100) instead would take 20 % off for
    // a 25 % discount, and the invoice would not add up to what the guest pays.
    Decimal netfiyat;
    Decimal kdvtutar; // the VAT of that: netfiyat x KDV/100
    Decimal kdvsi;    // the VAT of the lines before the discount, SUM(total - total / (1 + KDV/100))
};

// The buyer's block: "Ünvan", the two address lines, "Vergi Dairesi", "Vergi No".
struct InvoiceBuyer {
    QString unvan;
    QString adres1;
    QString adres2;
    QString vergida;
    QString verno;
};

// The widths the invoice record keeps.
inline constexpr int UnvanWidth = 80;
inline constexpr int Adres1Width = 150;
inline constexpr int Adres2Width = 50;
inline constexpr int YaziWidth = 200;

struct InvoiceOpening {
    bool found = false; // the hall has such a table
    qsizetype lineCount = 0;
    QString caption;                   // the window's caption
    Decimal serviceAndCover;           // "Servis + Kuver"
    Decimal subtotal;                  // "Toplam": the table's subtotal
    Decimal discount;                  // the table's indtotal
    QList<VatGroup> groups;            // by KDV, then heading
    std::optional<InvoiceBuyer> buyer; // from the card the account field names
};

// The invoice of `table` as the screen opens. `accountField` is the main screen's account
// field; a null text means the table's own account. Throws db::Error.
InvoiceOpening invoiceOpening(const QSqlDatabase &db, const QString &hall, const QString &table,
                              const QString &accountField = QString());

// An unknown table, or one with nothing on it to invoice.
std::optional<Refusal> invoiceRefusal(const InvoiceOpening &opening, const QString &table);

// The buyer's block of the customer card named `name` (HESADI); none for an empty name, the
// walk-in guest or a name no card has. An address longer than the first line goes on in the
// second.
std::optional<InvoiceBuyer> buyerOfCard(const QSqlDatabase &db, const QString &name);

// What the operator gives on the screen ("Yazdır") or on the command line.
struct InvoiceEntry {
    InvoiceBuyer buyer;
    QDateTime date;            // "Fatura Tarihi" with its time
    QString words;             // the amount in words
    QString card;              // "Kart No"
    bool creditCard = false;   // "Kredi Kartı"
    bool showDiscount = false; // "Ind. Göster"
};

// The record the printed invoice is filled from.
struct InvoiceRecord {
    QString unvan; // at most UnvanWidth characters, and so on for the widths above
    QString adres1;
    QString adres2;
    QString vergida;
    QString verno;
    QDateTime tar;
    QString yazi;
    Decimal tut;    // the net total: the groups' NETFIYAT summed
    Decimal servs;  // "Servis + Kuver"
    Decimal alttut; // the table's subtotal
    Decimal kdv;    // the VAT total: the groups' kdvtutar summed
    QString kart;
    Decimal innd;       // the table's discount when "Ind. Göster" is ticked, else 0
    QString kileodendi; // "Kredi Kartı ile tahsil edildi" when "Kredi Kartı" is ticked
};

InvoiceRecord invoiceRecord(const InvoiceOpening &opening, const InvoiceEntry &entry);

// The template's row sets: "fatura" (the record, one row) and "kdvler" (the VAT groups).
reports::DataSets invoiceData(const InvoiceRecord &record, const QList<VatGroup> &groups);

} // namespace kavrano::payment
