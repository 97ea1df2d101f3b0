// The kitchen's printed texts: the order ticket of a department, the cancellation ticket, the
// food copy of the terminal's extra printer and the fire-course ticket. Each is built from
// given values into the exact bytes the printer receives (windows-1254, CR LF, raw control
// bytes), so that the dispatch only reads rows, calls these and writes the result.
#pragma once

#include "common/decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kavrano {

// Work files, in the program folder, that keep the last ticket of each kind.
inline constexpr char OrderTicketFile[] = "siparis.txt";
inline constexpr char CancelTicketFile[] = "ade.txt";
inline constexpr char FoodCopyFile[] = "abiyer.txt";
inline constexpr char FireTicketFile[] = "marsla.txt";

// One queued item (a row of Q_master_delete).
struct TicketItem {
    qint64 queueId = 0; // QT_ID
    QString product;    // ReceteAdi
    Decimal quantity;   // adet
    QString extras;     // ozellik
    int groupOrder = 0; // articel_id
};

// Date and time texts are printed as given: the caller formats them the terminal's way.
struct OrderTicket {
    QString hall;
    QString table;
    QString waiter; // of the order line that carries the first item's batch (sil)
    QString time;
    Decimal pax;
    QList<TicketItem> items; // one department's new items
};

struct CancelTicket {
    QString hall;
    QString table;
    QString waiter; // the table's
    QString date;
    QString time;
    QList<TicketItem> items; // one department's returned items
};

struct FoodCopy {
    QString hall;
    QString table;
    QString waiter; // the table's
    QString date;
    QString time;
    Decimal pax;
    QList<TicketItem> items; // the table's new food items, any department
};

struct FireTicket {
    QString hall;
    QString table;
    QString product; // MADI
    Decimal quantity;
};

// Quantities print as plain figures ("2", "1.5"). A ticket without items is empty: nothing
// is to be printed.

// Items in group order (equal groups keep their given order), each with its extras.
QByteArray orderTicketBytes(const OrderTicket &ticket);
// Items as given, without extras.
QByteArray cancelTicketBytes(const CancelTicket &ticket);
// Items as given, each with its extras; the sequence number is the first item's QT_ID.
QByteArray foodCopyBytes(const FoodCopy &copy);
QByteArray fireTicketBytes(const FireTicket &ticket);

} // namespace kavrano
