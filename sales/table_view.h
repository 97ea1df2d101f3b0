// The selected table: what a click on a map cell does, opening a free table, and the line
// operations of the main screen (price change, table note, play-time charges).
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

namespace kavrano {

// What the table of a clicked cell is.
enum class TableState {
    Unknown, // no such table in the hall
    Free,    // no lines: opening it asks for the waiter and the covers
    Open,    // has lines: selecting it shows them
    Blocked  // waiter "BLOKE": refused until changed outside the program
};

// How a click on a cell goes on.
struct CellClick {
    enum Kind { NewTable, Refused, Select, Open } kind = NewTable;
    QString table;
    std::optional<Refusal> refusal; // for Refused
};

TableState tableState(const QSqlDatabase &db, const QString &hall, const QString &table);

// The first step of gridClickCell: an empty cell opens "Yeni Masa", a blocked or unknown
// table is refused, an open table is selected, a free one is to be opened.
CellClick gridClickCell(const QSqlDatabase &db, const QString &hall, const QString &table);

Refusal blockedTableRefusal();
Refusal unknownTableRefusal(const QString &table);
Refusal tableAlreadyOpenRefusal(const QString &table);

// The hall's cover settings.
struct CoverSettings {
    bool askCovers = false; // kuversor
    Decimal price;          // kuverfiyat
};
CoverSettings readCoverSettings(const QSqlDatabase &db, const QString &hall);

// The user whose code is the terminal's fixed waiter code (garsonkodu); empty when none.
QString fixedWaiterName(const QSqlDatabase &db, const QString &code);

struct OpenedTable {
    QString table;
    QString waiter; // the order-entry waiter; the header gets it with the first items
    int covers = 1;
    Decimal coverAmount;
};

// Writes the covers of a free table: `pax` and `kuv_tut` (covers x cover price when the hall
// asks covers, else one cover). Refuses blocked, unknown and already open tables.
Outcome<OpenedTable> openTable(const QSqlDatabase &db, const QString &hall, const QString &table,
                               const QString &waiterName, int covers);

// The prompt mode a price change opens: 0 when the hall allows no price change, else
// prompt::PriceChange or prompt::NewPrice.
int priceChangePromptMode(const QSqlDatabase &db, const QString &hall);

struct PriceChange {
    Decimal oldPrice;
    Decimal newPrice;
    Decimal difference;
    Decimal newSubtotal;
};

// "Fiyat Değiştir" for one line of the session's table, with its audit row, in one
// transaction. Nothing is written (nullopt) for a price of 0 or less, the line's own unit
// price, or a change that leaves the totals at 0 or less or unchanged.
std::optional<PriceChange> changeLinePrice(const Session &session, qint64 lineId,
                                           const Decimal &newPrice);

// "Masa Notu": the note replaces HESADI; an empty note clears it.
void writeTableNote(const QSqlDatabase &db, const QString &hall, const QString &table,
                    const QString &note);

// A time-charged product of Q_oyun.
struct PlayTimeRate {
    QString product;         // oyun
    Decimal includedMinutes; // sure
    Decimal basePrice;       // fiyat
    Decimal extraPrice;      // ekfiyat
    Decimal minutesPerExtra; // herbirsure
};
QList<PlayTimeRate> readPlayTimeRates(const QSqlDatabase &db);

// Whole minutes played from `start` to `now`. A game begun in the evening and still running
// in the small hours counts up to 23:59 plus the minutes since midnight; otherwise the clock
// wraps at midnight.
int playMinutes(QTime start, QTime now);
// The charge for `minutes`, rounded half up to a whole amount.
Decimal playCharge(const PlayTimeRate &rate, int minutes);

struct PlayTime {
    qint64 lineId = 0;
    QString start;   // sip_time
    QString elapsed; // "HH:mm:ss"
    int minutes = 0;
    Decimal charge;
};

// The running charge of the table's first line of the first time-charged product, as the
// status panel shows it; nullopt when the table has none or its start cannot be read.
std::optional<PlayTime> playTimeDisplay(const QSqlDatabase &db, const QString &hall,
                                        const QString &table, QTime now);

// oyunekleClick: writes the charge of every time-charged line, each from its own start, into
// the line's mal and total and the elapsed time into ozellik, in one transaction. Gives the
// lines charged.
QList<PlayTime> oyunekle(const QSqlDatabase &db, const QString &hall, const QString &table,
                         QTime now);

} // namespace kavrano
