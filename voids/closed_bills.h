// Closed bills ("Kapalı Adisyonlar"): the bills settled on a day, the products of one bill,
// the correction of a bill's payment type, a copy of a bill on the hall's receipt printer,
// and the cancel of a bill with everything its settlement booked.
#pragma once

#include "common/decimal.h"
#include "common/printer_port.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::voids {

// The work file of the bill copy, in the program folder.
inline constexpr char BillCopyFile[] = "rew.txt";

// The audit reasons of the corrections.
inline const QString CancelReason = QStringLiteral("Adisyon Iptal");
inline const QString CorrectionReason = QStringLiteral("Ödeme Tipi Değişim");

// One row of Q_Ads: a settled bill in one payment type.
struct ClosedBill {
    qint64 key = 0;   // ADS_NO
    QDateTime moment; // zaman
    QDate date;       // tarih
    QString time;     // saat
    QString type;     // islem
    Decimal billNumber;
    QString cashier;
    QString waiter;
    QString account;     // cari
    QString accountCode; // carikod
    QString detail;      // detay
    Decimal amount;      // tutar
    Decimal discount;    // ind
    Decimal service;     // servis
    QString hall;
    QString table;
    Decimal coverCharge; // kuver
    Decimal covers;      // pax
};

// The bills settled on `day`, newest bill first; bills charged to a customer's credit
// ("KREDI") are not listed. Throws db::Error.
QList<ClosedBill> closedBillsOf(const QSqlDatabase &db, const QDate &day);
// The same for the days from `first` to `last`, both included.
QList<ClosedBill> closedBillsBetween(const QSqlDatabase &db, const QDate &first, const QDate &last);

// The footer of the list: how many bills (a bill paid in two types counts once) and the sums.
struct ClosedBillSums {
    int bills = 0;
    Decimal discount;
    Decimal service;
    Decimal amount;
};
ClosedBillSums sumsOf(const QList<ClosedBill> &rows);

// One product of a bill, as its stock movement recorded it.
struct BillProduct {
    QString product; // StokAdi
    QString group;   // Grup
    QString department;
    Decimal quantity; // Adet
    Decimal cost;     // Maliyet
    Decimal price;    // Fiyat
    Decimal amount;   // Tutar
};
// The products sold on the bill (not the recipe items they used), by name. A bill without a
// number (0) shares it with every other unnumbered bill: none are given.
QList<BillProduct> billProducts(const QSqlDatabase &db, const Decimal &billNumber);

// The payment types a bill may be corrected to: those offered on the payment screens, never
// "KREDI".
QStringList correctionTypes(const QSqlDatabase &db);

// ---- Correcting the payment type --------------------------------------------------------

struct Correction {
    Decimal billNumber;
    QString from; // the type the bill was settled in
    QString to;   // empty: nothing changes
    QDateTime now = QDateTime::currentDateTime();
};
struct Corrected {
    bool changed = false; // false: an empty or the same type, nothing written
    Decimal amount;       // what the bill took in the old type
    int billRows = 0;     // Q_adisyon
    int cashRows = 0;     // Q_kasa_detay
    int accountRows = 0;  // Q_Customer_details
};
// The bill's closed-bill rows, cash rows and account rows of the old type take the new type,
// their amounts unchanged, with an audit row naming Session::actingUser(); one transaction.
// Refuses a type not offered, a bill charged to credit, an unnumbered bill and a bill that has
// no row of the old type. Throws db::Error.
Outcome<Corrected> correctPaymentType(const Session &session, const Correction &correction);

// ---- The bill copy ("Adisyon Yaz") -------------------------------------------------------

struct BillCopy {
    QString caption1; // the printing hall's captions; none printed when caption1 is empty
    QString caption2;
    QString hall; // the bill's hall and table
    QString table;
    QDate date; // tarih
    QString waiter;
    QList<BillProduct> products;
    Decimal amount; // the whole bill, every payment type
};
// The copy as the printer receives it: windows-1254, CR LF after every line, control
// sequences as lines of their own; amounts "#,##0.00" in `locale`.
QByteArray billCopyBytes(const BillCopy &copy, const QLocale &locale = QLocale());

// The bill and the captions of `printingHall` (the bill's own hall when empty); nullopt when
// no settled bill has the number.
std::optional<BillCopy> readBillCopy(const QSqlDatabase &db, const Decimal &billNumber,
                                     const QString &printingHall);

struct CopyRequest {
    Decimal billNumber;
    QString printingHall; // the main screen's hall: its receipt printer (which_port) prints
    QString programDir;   // the work file, and printer paths that are relative
};
// Keeps the copy in "rew.txt" and sends it to the printing hall's receipt printer. Refuses a
// bill that is not there; a printer failure comes back in the result, naming the printer.
Outcome<PrintResult> adisyonYaz(const QSqlDatabase &db, const CopyRequest &request);

// ---- Cancelling a bill ("Adisyon İptal") --------------------------------------------------

// A settled bill as the cancel's question shows it.
struct BillSummary {
    Decimal billNumber;
    QString account; // cari
    Decimal amount;  // every payment type
    QString hall;
    QString table;
};
// nullopt when no settled bill has the number (0 never has one). Throws db::Error.
std::optional<BillSummary> findBill(const QSqlDatabase &db, const Decimal &billNumber);

// The questions of the cancel.
Refusal billNumberQuestion(); // "Adisyon Numarasını Giriniz"; buttons "Tamam", "Vazgeç"
Refusal cancelQuestion(const BillSummary &bill, const QLocale &locale = QLocale()); // "Evet" = 0
// What the command line says of a bill number no settled bill has.
Refusal billNotFound(const Decimal &billNumber);

struct Cancelled {
    BillSummary bill;
    int billRows = 0;
    int stockRows = 0;
    int cashRows = 0;
    int accountRows = 0;
};
// The audit row naming Session::actingUser(), then every row the settlement booked for the
// bill (closed-bill, stock, cash and account rows), in one transaction. Account balances are
// sums over movements, so nothing else is recomputed. Refuses a bill that is not there.
// Throws db::Error.
Outcome<Cancelled> cancelBill(const Session &session, const Decimal &billNumber,
                              const QDateTime &now = QDateTime::currentDateTime());

} // namespace kavrano::voids
