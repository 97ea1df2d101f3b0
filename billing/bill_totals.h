// The money figures of an open table's header row: the one recomputation that every change
// of lines or charges runs (servis_auto), and the charge actions of the main screen that set
// a discount, a service charge, the covers, the cover price and the rounding flag.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::billing {

// The figures of a table's header row (Q_master_table).
struct BillTotals {
    Decimal total;            // gross sum of the lines
    Decimal subtotal;         // amount due
    Decimal discountPercent;  // indpercent
    Decimal fixedDiscount;    // manindyuz
    Decimal discount;         // indtotal
    Decimal servicePercent;   // servpercent
    Decimal fixedService;     // manser
    Decimal service;          // servtotal
    Decimal covers;           // pax
    Decimal coverPrice;       // harici_kuv_tut
    Decimal coverCharge;      // kuv_tut
    bool billPrinted = false; // adisyaz
};

// Reads the header row; nullopt when the table has none. Throws db::Error.
std::optional<BillTotals> readBillTotals(const QSqlDatabase &db, const QString &hall,
                                         const QString &table);

// Recomputes the table's total, discount, service and amount due from its lines in the
// database and the hall's automation, inside the caller's transaction (or its own), with the
// header row locked. Does nothing when the table has no header row. Throws db::Error.
void servis_auto(const QSqlDatabase &db, const QString &hall, const QString &table);
// The same for the target of an item transfer, which keeps a negative amount due rather than
// leaving the table's old figures in place.
void servis_auto2(const QSqlDatabase &db, const QString &hall, const QString &table);

// The audit row a discount writes itself rather than through gunluk: `servis` in place of
// URUN_ADI, no bill number. The table's discounts and the split discount write it.
struct DiscountAudit {
    QString hall;
    QString table;
    QString reason;    // sebep: "Indirim Tut.", "indirim yüzde"
    QString grantedBy; // garson and username
    Decimal service;   // servis
    Decimal quantity;  // ADET
    Decimal total;
    QString detail; // deta
};
void writeDiscountAudit(const QSqlDatabase &db, const DiscountAudit &row, const QDateTime &now);

enum class ChargeResult {
    Done,
    NoTable, // no header row for the session's table
    NoLines, // the table has no order lines
    Settling, // another terminal is settling the table
    OutOfRange, // more covers than a table can have
    Ignored, // a value the action does not act on (negative)
};

// What the command line says when an action did not act on the table; nullopt for Done and
// Ignored (the screens stay silent for all of these).
std::optional<Refusal> refusalOf(ChargeResult result, const QString &table);

// The charge actions on the session's hall and table. Each takes a value that has passed the
// amount keypad's check and, where the hall asks, the authorisation: the caller runs it
// inside AuthorisedAction with the user who passed, so that Session::actingUser() is the
// granting user (the authoriser, else the cashier). A refused or cancelled authorisation
// never reaches these. Each is one transaction that ends with servis_auto, except the
// cover count. Throws db::Error.

// "ind Tutar": a value above 0 becomes the fixed discount; 0 removes the table's discount.
ChargeResult setDiscountAmount(const Session &session, Decimal value,
                               const QDateTime &now = QDateTime::currentDateTime());
// "indirim %": a value above 0 becomes the discount percentage; 0 removes the discount.
ChargeResult setDiscountPercent(const Session &session, Decimal value,
                                const QDateTime &now = QDateTime::currentDateTime());
// "Servis Tutarı": the fixed service amount; 0 removes it.
ChargeResult setServiceAmount(const Session &session, Decimal value,
                              const QDateTime &now = QDateTime::currentDateTime());
// "Servis": the service percentage; 0 removes it.
ChargeResult setServicePercent(const Session &session, Decimal value,
                               const QDateTime &now = QDateTime::currentDateTime());
// "Kuver": the number of covers (above 0) priced at the hall's cover price, else the table's
// own; the amount due moves by the change of the cover charge, without servis_auto.
ChargeResult setCoverCount(const QSqlDatabase &db, const QString &hall, const QString &table,
                           Decimal covers);
// "Kuver Fiyatı": the table's own cover price, charged for its covers. Needs only the table.
ChargeResult setCoverPrice(const QSqlDatabase &db, const QString &hall, const QString &table,
                           Decimal price);
// "Yuvarla": the house's rounding flag; no total reads it.
void setRounding(const QSqlDatabase &db, bool on);

// The four charges typed on the amount keypad.
enum class Charge { DiscountAmount, DiscountPercent, ServiceAmount, ServicePercent };

// The amount keypad's mode for a charge.
int keypadModeOf(Charge charge);
// The prompt mode the hall asks for before a charge: prompt::Discount when its `ask_disc` is
// set, prompt::ServiceCharge when its `ask_ser` is set; 0 when it asks for none.
int promptModeOf(const QSqlDatabase &db, const QString &hall, Charge charge);
// The action of a charge (setDiscountAmount, ...).
ChargeResult applyCharge(const Session &session, Charge charge, Decimal value,
                         const QDateTime &now = QDateTime::currentDateTime());

// One charge entry with every check the screens make, for the command line: the table and its
// lines, the user code where the hall asks for one (and where one is given), the keypad's
// check of the value; then the action, granted by the code's user, else the cashier.
Outcome<BillTotals> enterCharge(Session &session, Charge charge, Decimal value,
                                const std::optional<QString> &userCode);

} // namespace kavrano::billing
