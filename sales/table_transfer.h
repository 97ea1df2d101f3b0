// Moving sales between tables in two taps: "Masa Transfer" and "Ürün Transfer" mark the
// source, the next tap on a table of the map completes the move onto it. Each completion is
// one transaction that locks both table headers in (hall, table) order.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/session.h"
#include "sales/table_header.h"
#include "voids/user_check.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <optional>

namespace kavrano::sales {

enum class TransferKind { Table, Item };

// What a transfer button does on a table: nothing (no table, no lines, a prepaid hall), mark
// the table as the source, or mark it after the transfer right (prompt mode 401) where the
// hall asks for it (ask_bill_trnsfer, ask_item_trnsfer).
enum class TransferStart { Nothing, Mark, AuthoriseThenMark };
TransferStart transferStart(const QSqlDatabase &db, const TablePlace &source, TransferKind kind);
// Why transferStart gives Nothing, for the command line (the screen stays silent): an unknown
// table, a table without lines, a prepaid hall.
Refusal noTransferFrom(const QSqlDatabase &db, const TablePlace &source);

// What a completion asks on the way; the screen shows its dialogs, the command line answers
// beforehand.
class TransferQuestions {
public:
    virtual ~TransferQuestions() = default;
    // "MASA TRANSFER" / "URUN TRANSFER": true for "Devam Et Onaylıyorum" (button 0).
    virtual bool confirm(const Refusal &question) = 0;
    // An item moved onto a free table: the user who takes the table (prompt mode 102);
    // nullopt = cancelled.
    virtual std::optional<MatchedUser> targetWaiter() = 0;
    // A line of more than one: how many move (amount keypad mode 14, not above
    // `lineQuantity`); nullopt or 0 = cancelled.
    virtual std::optional<Decimal> quantity(const Decimal &lineQuantity) = 0;
};

// Answers given beforehand (kavranoctl, tests).
class AnsweredTransfer : public TransferQuestions {
public:
    bool confirmAnswer = true;
    std::optional<MatchedUser> waiter;
    std::optional<Decimal> moveQuantity; // nullopt: the whole line
    bool confirm(const Refusal &) override { return confirmAnswer; }
    std::optional<MatchedUser> targetWaiter() override { return waiter; }
    std::optional<Decimal> quantity(const Decimal &lineQuantity) override {
        return moveQuantity ? moveQuantity : std::optional<Decimal>(lineQuantity);
    }
};

struct TransferResult {
    bool done = false;
    // What the operator is told; none when the operator cancelled or the move ends quietly.
    std::optional<Refusal> refusal;
    // The pending transfer stays marked, so the next tap tries again (both bills printed).
    bool keepPending = false;
};

// masatransfer: everything of `source` onto `target`, merging the two when the target is
// open. The audit row names Session::actingUser(). Throws db::Error.
TransferResult masatransfer(const Session &session, const TablePlace &source,
                            const TablePlace &target, TransferQuestions &questions,
                            const QDateTime &now = QDateTime::currentDateTime());

// uruntransfer: the line `lineId` of `source`, or part of its quantity, onto `target`.
TransferResult uruntransfer(const Session &session, const TablePlace &source, qint64 lineId,
                            const TablePlace &target, TransferQuestions &questions,
                            const QDateTime &now = QDateTime::currentDateTime());

} // namespace kavrano::sales
