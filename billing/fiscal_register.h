// The fiscal register exchange. The program never talks to the register: it writes the bill
// as request rows into Q_Yazarkasa_total, and a bridge next to the register prints the
// receipt and answers on those rows (`onay`, or an error text in `hatakodu`). The exchange
// is split in steps so that a screen asks its questions and waits without freezing:
//   prepareFiscal  -> the limit question and the buyer, or the end of the exchange
//   submitFiscal   -> the request rows, in one transaction
//   pollFiscal     -> the answer so far; the caller gives up after FiscalDeadline
// awaitFiscalAnswer / runFiscalExchange do the waiting synchronously (command line, tests);
// FiscalWait does it on a timer for screens.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QTimer;

namespace kavrano::billing {

// Result codes the settlement screens test after the exchange.
inline const QString FiscalRegistered = QStringLiteral("12"); // or no register configured
inline const QString FiscalNotRegistered = QStringLiteral("11");

inline constexpr std::chrono::milliseconds FiscalDeadline{9000};
inline constexpr std::chrono::milliseconds FiscalPollInterval{200};

// What the settling screen hands over.
struct FiscalRequest {
    QString hall;
    QString table;
    qint64 billNumber = 0; // Adsno
    Decimal screenTotal;   // the total the main screen shows
    QString account;       // the main screen's account field
    QString paymentCode;   // odemetipi of the single payment
    Decimal paymentAmount; // the single payment amount
    int bankIndex = 0;     // BankaIndex of the single payment
};

// The buyer printed on a receipt over the limit.
struct FiscalBuyer {
    QString name;      // HESADI
    QString taxOffice; // goes to verda
    QString taxNumber; // goes to verno
};

struct FiscalResult {
    QString code;                   // FiscalRegistered or FiscalNotRegistered
    std::optional<Refusal> message; // shown with a refusal, when there is one to show
    bool registered() const { return code == FiscalRegistered; }

    static FiscalResult done() { return {FiscalRegistered, std::nullopt}; }
    static FiscalResult refused(std::optional<Refusal> why = std::nullopt) {
        return {FiscalNotRegistered, std::move(why)};
    }
};

// An input dialog's texts.
struct TextQuestion {
    QString title;
    QString label;
};

struct FiscalPreparation {
    std::optional<FiscalResult> result;   // set: the exchange ends here with it
    std::optional<Refusal> limitQuestion; // over the limit: button 0 goes on, anything else ends
    bool asksTaxNumber = false; // a walk-in over the limit: asked after the limit question
    FiscalBuyer buyer;          // over the limit: the named customer's card (name for walk-ins)

    bool finished() const { return result.has_value(); }
};

// Reads the register settings, clears the bill's earlier request rows and checks that the
// bridge reports the register usable. Without a register row nothing is written and the
// result is "registered". Throws db::Error.
FiscalPreparation prepareFiscal(const QSqlDatabase &db, const FiscalRequest &request);

// The walk-in's tax number dialog: "DIKKAT", "Vergi Numarası Yazınız".
TextQuestion taxNumberQuestion();

// A walk-in over the limit with no tax number given, where nobody can be asked.
Refusal taxNumberNeeded();
// The buyer after the questions: `limitAnswer` is the button pressed on the limit question
// (-1 = closed), `typedTaxNumber` the walk-in's entry. nullopt = the exchange ends with "11"
// and nothing to show.
std::optional<FiscalBuyer> answerFiscalQuestions(const FiscalPreparation &prepared, int limitAnswer,
                                                 const QString &typedTaxNumber);

// Writes the bill's request rows (sale lines, payments, discount) in one transaction.
// nullopt: written, now wait for the answer. A result: the exchange ended (a product
// without a register department). Throws db::Error.
std::optional<FiscalResult> submitFiscal(const QSqlDatabase &db, const FiscalRequest &request,
                                         const FiscalBuyer &buyer);

// The bridge's answer so far, from the bill's rows in key order.
struct FiscalAnswer {
    enum class State { Waiting, Approved, Failed };
    State state = State::Waiting;
    QString errorCode; // hatakodu, for Failed

    // The exchange's result: Waiting counts as no answer in time.
    FiscalResult result() const;
};
FiscalAnswer pollFiscal(const QSqlDatabase &db, qint64 billNumber);

// Polls with a short sleep until the bridge answers or the deadline passes. Blocks.
FiscalResult awaitFiscalAnswer(const QSqlDatabase &db, qint64 billNumber,
                               std::chrono::milliseconds deadline = FiscalDeadline,
                               std::chrono::milliseconds interval = FiscalPollInterval);

// Answers given beforehand, for callers without a screen.
struct FiscalAnswers {
    bool continueOverLimit = true;
    QString taxNumber; // a walk-in's tax number over the limit
};

// The whole exchange, blocking for at most the deadline.
FiscalResult runFiscalExchange(const QSqlDatabase &db, const FiscalRequest &request,
                               const FiscalAnswers &answers,
                               std::chrono::milliseconds deadline = FiscalDeadline,
                               std::chrono::milliseconds interval = FiscalPollInterval);

// Waits for the answer on a timer, so a screen stays responsive; finishes as soon as the
// answer row arrives, or at the deadline. A database failure while polling finishes it with
// "11" and the failure's text.
class FiscalWait : public QObject {
    Q_OBJECT
public:
    FiscalWait(QSqlDatabase db, qint64 billNumber,
               std::chrono::milliseconds deadline = FiscalDeadline,
               std::chrono::milliseconds interval = FiscalPollInterval, QObject *parent = nullptr);

    void start();
    bool isRunning() const;
    std::optional<FiscalResult> result() const { return result_; }
    // Time left until the deadline, for a progress display.
    std::chrono::milliseconds remaining() const;

signals:
    void finished();

private:
    void poll();
    void finish(FiscalResult result);

    QSqlDatabase db_;
    qint64 billNumber_;
    std::chrono::milliseconds deadline_;
    QTimer *timer_;
    QElapsedTimer clock_;
    std::optional<FiscalResult> result_;
};

// ---- Settings ("Yazar Kasa Ayarları") ------------------------------------------------------

// The register models the settings offer.
QStringList fiscalRegisterModels();

struct FiscalRegisterSettings {
    QString model;           // KASA
    Decimal limit;           // limit
    bool printNames = false; // urunadyaz
    bool active = false;     // kasaaktif, kept by the bridge
    QString status;          // kasadurumdetay
};

// The register row; nullopt when there is none (the register is not used).
std::optional<FiscalRegisterSettings> readFiscalRegisterSettings(const QSqlDatabase &db);

// "Onayla": writes the model, the limit and the product-name switch when the model and the
// limit are filled in and the limit is not "0"; false when it wrote nothing. The first save
// creates the register row.
bool saveFiscalRegisterSettings(const QSqlDatabase &db, const QString &model,
                                const QString &limitText, bool printNames);

} // namespace kavrano::billing
