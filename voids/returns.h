// "iade": taking back all or part of a sent line of an open table. The return lowers the line
// and the table, queues the cancellation ticket for the kitchen, writes the fiscal mirror row
// and its audit row, may book the goods as waste and gives the portions back to the product's
// counter, all in one transaction. A table the return left with nothing on it may then be
// cancelled, in a transaction of its own.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::voids {

// What the return prompt gave: the quantity, and who passed the `iade` right (mode 600).
struct ReturnEntry {
    Decimal quantity;
    QString user; // empty for a quantity-only prompt (601)
};

// What a return and the table cancel after it ask on the way, before their transactions; the
// screen shows its prompt and dialogs, the command line answers beforehand.
class ReturnQuestions {
public:
    virtual ~ReturnQuestions() = default;
    // The quantity taken back: prompt `mode` (prompt::Return, a user with the `iade` right and
    // then the quantity, or prompt::ReturnQuantity); nullopt = cancelled.
    virtual std::optional<ReturnEntry> quantity(int mode, const Decimal &lineQuantity) = 0;
    // "Iade Açıklamasını Yazınız", where the terminal asks for a note (iadenot).
    virtual QString note(const Refusal &question) = 0;
    // "Iade Edilen Ürün Zayi Islensin mi", where the terminal books waste (zayi): true for
    // "Evet" (button 0); "Hayır" is the default.
    virtual bool waste(const Refusal &question) = 0;
    // "Masada hiç ürün Kalmadı Masa İptal Edilsinmi": false only for "Hayır" (button 1);
    // "Evet" is the default.
    virtual bool cancelTable(const Refusal &question) = 0;
};

// Answers given beforehand (kavranoctl, tests, the service day).
class AnsweredReturn : public ReturnQuestions {
public:
    std::optional<ReturnEntry> entry; // nullopt: cancelled
    QString noteText;
    bool wasteAnswer = false;
    bool cancelAnswer = true;
    std::optional<ReturnEntry> quantity(int, const Decimal &) override { return entry; }
    QString note(const Refusal &) override { return noteText; }
    bool waste(const Refusal &) override { return wasteAnswer; }
    bool cancelTable(const Refusal &) override { return cancelAnswer; }
};

// What the terminal asks on a return (Q_admin_c): a note (iadenot) and the waste (zayi).
struct ReturnAsks {
    bool note = false;
    bool waste = false;
};
ReturnAsks returnAsks(const QSqlDatabase &db, const QString &terminal);

// The prompt a return of a line of `lineQuantity` opens in the hall: prompt::Return where the
// hall asks for the `iade` right (ask_back), else prompt::ReturnQuantity, or 0 for a line of
// one, which is returned whole without a prompt.
int returnPromptMode(const QSqlDatabase &db, const QString &hall, const Decimal &lineQuantity);

struct ReturnDone {
    Decimal quantity;
    Decimal value; // V: the unit price times the quantity
    bool lineRemoved = false;
    bool wasted = false;    // booked as waste
    bool autoPrint = false; // the hall sends at once (auto_print): run the send action now
    // The table's total is 0 and it has no bill number: offer cancelAfterReturn.
    bool offerCancel = false;
};

struct ReturnResult {
    std::optional<ReturnDone> done;
    // Why nothing was written. `quiet`: the screen says nothing (no table, a cancelled prompt,
    // a line or table that does not allow it); the command line prints the text all the same.
    std::optional<Refusal> refusal;
    bool quiet = false;
};

// iade of the line `lineId` of the session's table. The audit row names the user who passed
// the prompt, else Session::actingUser(), and the cashier as operator. Throws db::Error.
ReturnResult iade(const Session &session, qint64 lineId, ReturnQuestions &questions,
                  const QDateTime &now = QDateTime::currentDateTime());

struct CancelResult {
    bool cancelled = false;
    // The table changed on another terminal after the question, or is being settled there.
    std::optional<Refusal> refusal;
};

// The table cancel after a return ("Masa Iptal--Iade"): only while the session's table has a
// total of 0 and no bill number; asks, then frees the table (header, lines, fiscal mirror
// rows, discount grant, held courses) in one transaction. The cancellation tickets stay queued
// for the next send. Throws db::Error.
CancelResult cancelAfterReturn(const Session &session, ReturnQuestions &questions,
                               const QDateTime &now = QDateTime::currentDateTime());

} // namespace kavrano::voids
