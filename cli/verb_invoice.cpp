// invoice HALL TABLE --out FILE: the table's invoice, as "Yazdır" on "Fatura Detayları" prints
// it, written into a file (.pdf, .txt or .html).
#include "cli/cli_context.h"
#include "payment/amount_in_words.h"
#include "payment/invoice.h"
#include "payment/settlement.h"
#include "reports/report_catalogue.h"
#include "reports/report_paint.h"
#include "voids/user_check.h"

#include <QFileInfo>

namespace kavrano::cli {

int runInvoice(Context &context, const QStringList &arguments) {
    QStringList rest = arguments;
    const bool showDiscount = rest.removeAll(QStringLiteral("--show-discount")) > 0;
    const bool creditCard = rest.removeAll(QStringLiteral("--credit-card")) > 0;
    const VerbArguments parsed = parseVerbArguments(
        rest, {QStringLiteral("--out"), QStringLiteral("--title"), QStringLiteral("--address"),
               QStringLiteral("--address2"), QStringLiteral("--tax-office"),
               QStringLiteral("--tax-number"), QStringLiteral("--card"), QStringLiteral("--words"),
               QStringLiteral("--date"), QStringLiteral("--auth")});
    if (parsed.positional.size() != 2)
        throw UsageError{QStringLiteral("invoice takes a hall and a table")};
    if (!parsed.options.contains(QStringLiteral("out")))
        throw UsageError{QStringLiteral("invoice needs --out")};
    const QFileInfo out = outputFileArgument(
        parsed, {QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("txt")});
    const QDateTime date =
        parsed.options.contains(QStringLiteral("date"))
            ? momentArgument(QStringLiteral("--date"), parsed.options.value(QStringLiteral("date")))
            : QDateTime::currentDateTime();
    const QString hall = parsed.positional.at(0);
    const QString table = parsed.positional.at(1);
    const QSqlDatabase db = context.db();

    // The invoice opens from the payment screen, behind its prompt where the terminal asks.
    if (payment::readTerminalPayment(db, context.terminal).askPayment &&
        !authorisedUser(db, parsed, UserCheck{Right::Payment, {}, {}}))
        return Context::refuse(wrongCodeRefusal());

    const payment::InvoiceOpening opening = payment::invoiceOpening(db, hall, table);
    if (const auto refusal = payment::invoiceRefusal(opening, table))
        return Context::refuse(*refusal);

    // What is not given comes from the table's customer card, as the screen fills it.
    const payment::InvoiceBuyer card = opening.buyer.value_or(payment::InvoiceBuyer{});
    const auto given = [&parsed](const char *option, const QString &otherwise) {
        const QString name = QLatin1String(option);
        return parsed.options.contains(name) ? parsed.options.value(name) : otherwise;
    };
    payment::InvoiceEntry entry;
    entry.buyer.unvan = given("title", card.unvan);
    entry.buyer.adres1 = given("address", card.adres1);
    entry.buyer.adres2 = given("address2", card.adres2);
    entry.buyer.vergida = given("tax-office", card.vergida);
    entry.buyer.verno = given("tax-number", card.verno);
    entry.card = given("card", QString());
    // No field to type the words into here: the total in words unless they are given.
    entry.words = given("words", payment::amountInWords(opening.subtotal));
    entry.date = date;
    entry.creditCard = creditCard;
    entry.showDiscount = showDiscount;

    const reports::Template form =
        reports::loadTemplate(reports::templatePath(context.programDir, payment::InvoiceTemplate));
    const reports::DataSets data =
        payment::invoiceData(payment::invoiceRecord(opening, entry), opening.groups);
    reports::writeReportFile(form, data, out.absoluteFilePath());
    Context::printLine(out.absoluteFilePath());
    return Done;
}

} // namespace kavrano::cli
