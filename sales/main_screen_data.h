// What the main screen reads besides the map: this terminal's settings, the halls on offer,
// the management gauges, the caption, operator messages and the current table's status.
#pragma once

#include "common/decimal.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace kavrano {

// The row of Q_admin_c for this terminal; a terminal without a row gets these defaults.
struct TerminalSettings {
    bool found = false;
    QString defaultHall;          // dpos
    int columns = 6;              // kolon; empty or 0 -> 6
    int dialogTimeoutMs = 0;      // sorusure
    QString paymentButtonCaption; // odemebutonu
    bool quickSale = false;       // hizlisatis
    bool management = false;      // yonetim
    bool mixedMode = false;       // mixedmod
    bool complimentary = false;   // urunikr
    bool returns = false;         // iade
    bool discount = false;        // ind
    bool accounts = false;        // cari
    bool transfer = false;        // transfer
    bool registerLink = false;    // ibmaktar
    QString fixedWaiterCode;      // garsonkodu: this terminal opens every table as that waiter
};
TerminalSettings readTerminalSettings(const QSqlDatabase &db, const QString &terminal);

// Halls offered in the hall list: every hall that is not take-away, by name.
QStringList offeredHalls(const QSqlDatabase &db);

struct Gauges {
    Decimal openAmount;  // sum of subtotal of every table
    Decimal averageBill; // average subtotal of the open tables
    int occupancy = 0;   // percent of tables that are open
    struct Seller {
        QString name;
        Decimal quantity;
    };
    QList<Seller> topSellers; // three entries; with fewer products the last one repeats
};
Gauges readGauges(const QSqlDatabase &db);

// "<long date>  <long time>  Açık-Masa : N   Cashier: NAME"
QString windowCaption(const QSqlDatabase &db, const QString &hall, const QString &cashier,
                      const QDateTime &now, const QLocale &locale = QLocale());

struct OperatorMessage {
    qint64 key = 0;
    QString to;   // kime
    QString text; // mesaj
};
// The first waiting message by key, if any.
std::optional<OperatorMessage> waitingMessage(const QSqlDatabase &db);
// The message as the message window shows it; the texts are escaped, so a message cannot
// inject markup.
QString messageMarkup(const OperatorMessage &message);
// Deletes the message that was shown, by its key.
void deleteMessage(const QSqlDatabase &db, qint64 key);

// The current table as the status panel and the action buttons need it.
struct TableStatus {
    bool found = false;
    QString waiter;
    QString billNumber;  // Adsno as stored
    QString covers;      // pax
    QString coverAmount; // kuv_tut
    QString customer;    // HESADI
    QString openedAt;    // gelissaat
    QString servicePercent;
    Decimal serviceAmount;
    QString manualService; // manser
    QString discountPercent;
    Decimal discountAmount;
    Decimal amountDue;        // subtotal
    bool billPrinted = false; // adisyaz
    bool unsent = false;      // rows in Q_master_delete
};
TableStatus readTableStatus(const QSqlDatabase &db, const QString &hall, const QString &table);

// What the main screen's buttons ask of the current hall.
struct HallChecks {
    bool fireCourse = false;    // ask_mrs: "Marş" holds items back
    bool askWaiterCode = false; // ask_waiter_pwd: "Ekle" asks the waiter's code first
    bool password = false;      // hall_pwd is set: the hall is shown only after it is given
};
// A hall without a row gets none of them.
HallChecks readHallChecks(const QSqlDatabase &db, const QString &hall);

// Whether the table has any order line.
bool tableHasLines(const QSqlDatabase &db, const QString &hall, const QString &table);

// One order line as the table's detail grid shows it, by key.
struct LineRow {
    qint64 key = 0; // QD_ID
    QString name;   // ReceteAdi
    QString extras; // ozellik
    QString quantity;
    Decimal total;
    QString orderedAt; // sip_time
    bool sent = false; // yaz
    QString waiter;
};
QList<LineRow> lineRows(const QSqlDatabase &db, const QString &hall, const QString &table);

// The table's lines summed by product name, in name order ("Toplam" page).
struct ProductTotal {
    QString name;
    QString quantity;
    Decimal cost;
    Decimal total;
};
QList<ProductTotal> tableProductTotals(const QSqlDatabase &db, const QString &hall,
                                       const QString &table);

// The plain text of a stored figure: "4" rather than "4.000000", as the fields show it.
QString storedText(const QVariant &value);

} // namespace kavrano
