// Settling a table, in the one order that is safe with several terminals, a fiscal register
// and a receipt printer: the payment screen (its room charge too), the quick-payment cards,
// the main screen's payment button, `kavranoctl pay` and `kavranoctl room-charge` all call
// `pay`.
//   1. claim: one short transaction under the table header's lock: the bill is still the one
//      the screen showed, every check that can refuse runs, credit and allowance are
//      reserved, and the table is marked as being settled by this terminal. Other terminals'
//      changes and payments on the table are refused while the claim stands.
//   2. register: only the claiming terminal drives the fiscal register; a refusal or failure
//      gives the claim and the reservations back, and nothing is posted.
//   3. post: one transaction that writes every row or none and clears the claim; it no longer
//      refuses for a changed table. The closing receipt prints after the commit.
#pragma once

#include "billing/fiscal_register.h"
#include "payment/settlement.h"

namespace kavrano::payment {

// What the flow asks the screen or the command line.
class PayQuestions {
public:
    virtual ~PayQuestions() = default;
    // A question with "Evet" (button 0) and "Hayır"; true = "Evet".
    virtual bool confirm(const Refusal &question) = 0;
    // The prompt of mode 401 before "Ödenmez" and "Ikram", where the hall asks for it.
    virtual bool authoriseUnpaid() = 0;
    // The note of "Ödenmez" and "Ikram".
    virtual QString unpaidNote() = 0;
    // The fiscal register exchange for the claimed bill, with its own questions (limit, tax
    // number) and progress. A refusal whose message was already shown comes back without it.
    virtual billing::FiscalResult registerSale(const QSqlDatabase &db,
                                               const billing::FiscalRequest &request) = 0;
    // A failure after the posting (the closing receipt's printer): the payment stands.
    virtual void report(const QString &message) = 0;
};

// Answers given beforehand, for the command line, the benchmarks and tests.
class AnsweredQuestions : public PayQuestions {
public:
    bool confirmAnswer = true;
    bool authorised = true;
    QString note;
    billing::FiscalAnswers fiscal;
    QStringList reports; // what report() was told

    bool confirm(const Refusal &) override { return confirmAnswer; }
    bool authoriseUnpaid() override { return authorised; }
    QString unpaidNote() override { return note; }
    billing::FiscalResult registerSale(const QSqlDatabase &db,
                                       const billing::FiscalRequest &request) override;
    void report(const QString &message) override { reports << message; }
};

// How the table is settled.
enum class PayKind {
    Payment,       // "Hesap Al": the entries
    Unpaid,        // "Ödenmez"
    Complimentary, // "Ikram"
    Card,          // a card of "Hızlı Hesap": the whole amount due in `type`
    Button,        // the main screen's payment button: the whole amount due in `type`
    RoomCharge,    // "Oda Kredi": the bill on the stay of `room` (room_charge.h)
};

struct PayRequest {
    PayKind kind = PayKind::Payment;
    Settlement settlement;
    QList<PaymentEntry> entries; // Payment
    QString type;                // Card, Button
    QString room{};              // RoomCharge: as the account field holds it
};

// A refusal with no text: the operator or the register said no, and was already told.
bool silent(const Refusal &refusal);

// The whole settlement of the session's table. Refusals come back as values; database
// failures throw db::Error, with nothing posted and the claim given back where it was taken.
Outcome<Settled> pay(const Session &session, const PayRequest &request, PayQuestions &questions);

// Short forms of `pay`, with answers given beforehand.
Outcome<Settled> hesapAl(const Session &session, const Settlement &settlement,
                         const QList<PaymentEntry> &entries);
Outcome<Settled> odenmezIkram(const Session &session, const Settlement &settlement,
                              const QString &unpaidKind);
Outcome<Settled> settleByCard(const Session &session, const Settlement &settlement,
                              const QString &type);
Outcome<Settled> settleByButton(const Session &session, const Settlement &settlement,
                                const QString &type);

} // namespace kavrano::payment
