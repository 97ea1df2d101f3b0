// Choosing the account of the open table: the card list and its searches, the alphabet bar,
// the hotel rooms, the wristband check, and taking the account off the table.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QChar>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <optional>

namespace kavrano::accounts {

// What one card of the selection list shows.
struct AccountSummary {
    qint64 id = 0;
    QString hesno;
    QString hesadi;
    QString muhasebekodu;
    QString grup;
    Decimal autoInd;
    Decimal ustlimit;
    Decimal bakiye;
};

enum class SearchField {
    Name, // "Cari Ünvan": HESADI
    Code  // "Cari Kodu": muhasebekodu
};

// The list as the screen opens: every account outside the group "Kasa".
QList<AccountSummary> openingList(const QSqlDatabase &db);
// The accounts whose name or code begins with the typed text, Turkish case ignored (İ/i,
// I/ı); "%" and "_" are matched as typed. These include the group "Kasa". An empty text
// gives the opening list.
QList<AccountSummary> searchAccounts(const QSqlDatabase &db, SearchField field,
                                     const QString &typed);

// The letters of the alphabet bar.
QString alphabetBarLetters();
// Where a letter of the bar jumps in a list in that order: the first account whose name
// begins with the letter or, with none, with a later one; Turkish letters count as their
// base letter (ç as c, ı and İ as i). -1 when no name begins with it or a later letter.
int alphabetJump(const QList<AccountSummary> &list, QChar letter);

// A guest room of the hotel system.
struct Room {
    QString odano;
    QString musteriadi;
    QString pansiyon;
    QString uyruk;
};
QList<Room> readRooms(const QSqlDatabase &db);

// "&Seç" refuses an account registered in the wristband system.
std::optional<Refusal> wristbandRefusal(const QSqlDatabase &db, const QString &hesno);

// "Cari Iptal": the table loses its account, discount and service; its subtotal becomes its
// total.
void removeFromTable(const QSqlDatabase &db, const QString &hall, const QString &table);
// The table's header takes the chosen account (or room) as HESADI.
void setTableAccount(const QSqlDatabase &db, const QString &hall, const QString &table,
                     const QString &account);

// What the selection screen closed with. The screen only answers; the caller acts on it.
struct CustomerChoice {
    enum class Kind {
        Closed,  // "&Kapat": nothing changes
        Account, // "&Seç": `name` is the account's HESADI
        Room,    // a room double-clicked: `name` is the room number
        Removed  // "Cari Iptal": the table is to lose its account, discount and service
    };
    Kind kind = Kind::Closed;
    QString name;
};

// "Cari Seç" on the table, in one transaction: the header takes the chosen account or room
// (or, for "Cari Iptal", loses it with its discount and service), and the table's figures are
// recomputed, which applies or drops the customer's own discount. Nothing without a table or
// for Closed; refused for an unknown table or one being settled. Throws db::Error.
std::optional<Refusal> applyCustomerChoice(const QSqlDatabase &db, const QString &hall,
                                           const QString &table, const CustomerChoice &choice);

} // namespace kavrano::accounts
