// What a printed bill shows, read once from the table, the hall and the terminal, so that
// every receipt layout is a pure function of it.
#pragma once

#include "common/decimal.h"

#include <QList>
#include <QString>
#include <optional>

namespace kavrano::billing {

// One printed line: the table's lines grouped by product name and unit price.
struct PrintedLine {
    QString product;  // ReceteAdi
    Decimal quantity; // sum of adet
    Decimal price;    // bfiyat
    Decimal amount;   // sum of total
};

struct BillCustomer {
    QString name;    // HESADI
    QString phone;   // Telefon
    QString address; // Adres
};

struct BillRate {
    QString code; // kisa: "Eur", "Usd", "Gbp"
    Decimal rate; // tlsat; never 0 (a zero rate is left out when reading)
};

struct BillVatGroup {
    QString label;  // fatura
    QString amount; // NETFIYAT, printed as plain text
};

struct BillData {
    // Hall settings (Q_Admin)
    QString caption1;
    QString caption2;
    bool printBillNumber = false; // adisyonyaz
    bool printAddress = false;    // cariadres
    bool printCurrencies = false; // DVZ
    bool printVatGroups = false;  // malifis
    // Terminal settings (Q_admin_c)
    bool showService = false;     // servisgoster
    bool registerTransfer = false; // ibmaktar

    // The table
    QString hall;
    QString table;
    QString tableCaption; // masaadi
    QString billNumber;   // Adsno
    QString waiter;
    QString cashier;
    QString arrival; // gelissaat, as text
    QString date;    // today, the terminal's short date
    QString time;    // now, the terminal's long time
    QString account; // HESADI of the header
    Decimal total;
    Decimal subtotal;
    Decimal discountPercent; // indpercent
    Decimal discount;        // indtotal
    Decimal fixedDiscount;   // manindyuz
    Decimal servicePercent;  // servpercent
    Decimal fixedService;    // manser
    Decimal coverCharge;     // kuv_tut
    Decimal covers;          // pax

    QList<PrintedLine> lines;
    std::optional<BillCustomer> customer; // the card of the main screen's account, when found
    QList<BillRate> rates;                // today's rates, any order
    QList<BillVatGroup> vatGroups;

    // The payment screen's request after a transfer to the register back office.
    bool transferNoteRequested = false;
    QString registerTable; // the register-side table number of the note

    // The closing receipt's "Odeme Tipi:..." text (payment types and amounts, or the kind).
    QString paymentText;
};

} // namespace kavrano::billing
