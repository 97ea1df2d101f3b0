/*
 * Adds products to a table's order from the command line and prints the added lines as JSON. The
 * arguments and the waiter's code are checked first, then one of two paths is taken: a barcode is
 * resolved to one or more items, each added by quick code, while a product code is looked up and
 * turned into a full request with portion, extras, bill number and allowance flag. Both paths
 * share the waiter, the quantity and one moment, and both stop at the first refusal.
 */
#include "cli/cli_context.h"
#include "common/database.h"
#include "sales/order_entry.h"
#include "voids/user_check.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

namespace {

// Where several rows carry the same terminal, the one with the lowest ID_MS decides.
bool enforcesAllowance(const QSqlDatabase &db, const QString &terminal) {
    return db::scalar(db,
                      QStringLiteral("SELECT kritik FROM Q_admin_c WHERE clnum = :t ORDER BY "
                                     "ID_MS LIMIT 1"),
                      {{QStringLiteral("t"), terminal}})
        .toBool();
}

// Takes the number from the table's first row by Q_ID, so the answer does not depend on the order
// in which the database returns the rows.
QString billNumber(const QSqlDatabase &db, const QString &hall, const QString &table) {
    return Decimal::fromVariantOr(
               db::scalar(db,
                          QStringLiteral("SELECT Adsno FROM Q_master_table WHERE hall_name = :h "
                                         "AND Masa = :m ORDER BY Q_ID LIMIT 1"),
                          {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}}))
        .plainText();
}

// Price and total go out as text: a JSON number in Qt may pass through a double and lose decimal
// digits.
QJsonObject toJson(const sales::AddResult &r) {
    return {{QStringLiteral("sil"), r.batch},
            {QStringLiteral("QD_ID"), r.lineId},
            {QStringLiteral("ReceteAdi"), r.lineName},
            {QStringLiteral("ozellik"), r.extrasText},
            {QStringLiteral("bfiyat"), r.unitPrice.plainText()},
            {QStringLiteral("total"), r.total.plainText()},
            {QStringLiteral("waiter"), r.waiter}};
}

} // namespace

int runAdd(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--waiter"), QStringLiteral("--product"),
                                       QStringLiteral("--barcode"), QStringLiteral("--qty"),
                                       QStringLiteral("--portion"), QStringLiteral("--extra")});
    const QStringList &positional = parsed.positional;
    const QMap<QString, QString> &options = parsed.options;
    // Comparing the two contains() results catches both mistakes at once: with neither option it
    // is false == false, with both true == true, and either way the usage error is thrown. Exactly
    // one of them must be given.
    if (positional.size() != 2 || !options.contains(QStringLiteral("waiter")) ||
        options.contains(QStringLiteral("product")) == options.contains(QStringLiteral("barcode")))
        throw UsageError{QStringLiteral(
            "add takes a hall, a table, --waiter CODE and --product CODE or --barcode TEXT")};
    // One piece unless --qty says otherwise.
    Decimal quantity(1);
    if (options.contains(QStringLiteral("qty"))) {
        quantity = figureArgument(QStringLiteral("--qty"), options.value(QStringLiteral("qty")),
                                  Figure::Quantity, QStringLiteral("Miktar"));
    }
    const auto portion = sales::portionFromText(options.value(QStringLiteral("portion"), "T"));
    if (!portion)
        throw UsageError{QStringLiteral("--portion takes T, D, 1.5 or A")};

    const QString hall = positional.at(0);
    const QString table = positional.at(1);
    const QSqlDatabase db = context.db();
    // Checked as the order-entry waiter prompt checks it: any user; the lines carry the name.
    const auto waiter = findUser(db, options.value(QStringLiteral("waiter")), UserCheck{});
    if (!waiter)
        return Context::refuse(wrongCodeRefusal());
    // Read once, so that all lines of a barcode with several matches carry the same moment.
    const QDateTime now = QDateTime::currentDateTime();

    if (options.contains(QStringLiteral("barcode"))) {
        const QList<sales::CodeEntryMatch> matches = sales::resolveCodeEntry(
            db, sales::readScaleLayout(db), options.value(QStringLiteral("barcode")));
        if (matches.isEmpty())
            return Context::refuse(sales::noProductChosen());
        QJsonArray added;
        for (const sales::CodeEntryMatch &match : matches) {
            // The quantity found in the barcode wins over --qty when it is not 1 or when there are
            // several matches. A single match of 1 with --qty 3 adds 3; a single match of 0.350
            // adds 0.350 whatever --qty says; two matches of 1 add 1 each.
            const bool weighed = match.quantity != Decimal(1) || matches.size() > 1;
            const Outcome<sales::AddResult> outcome =
                sales::addByQuickCode(db, hall, table, match.item,
                                      weighed ? match.quantity : quantity, waiter->name, now);
            // The first refusal ends the verb: the matches after it are not tried and no JSON is
            // printed.
            if (!outcome.ok())
                return Context::refuse(*outcome.refusal);
            added.append(toJson(*outcome.value));
        }
        Context::printJson(QJsonDocument(added));
        return Done;
    }

    const sales::ProductChoice product =
        sales::lookupProductByCode(db, hall, options.value(QStringLiteral("product")));
    // Refused when the lookup gives neither a code nor a found product; with either of them the
    // request goes on to addProduct, which has its own refusals.
    if (product.code.isEmpty() && !product.found)
        return Context::refuse(sales::noProductChosen());
    sales::AddRequest request;
    request.hall = hall;
    request.table = table;
    request.group = product.group;
    request.product = product.name;
    request.quantity = quantity;
    request.portion = *portion;
    request.orderWaiter = waiter->name;
    request.billNumber = billNumber(db, hall, table);
    request.now = now;
    request.enforceAllowance = enforcesAllowance(db, context.terminal);
    // An extra the product or its group offers is ticked with its price; any other text is a
    // note, as typed on the extras screen.
    if (options.contains(QStringLiteral("extra"))) {
        const QString text = options.value(QStringLiteral("extra"));
        std::optional<sales::ExtraOption> offered;
        // The product's own extras come before the group's, and the !offered test keeps the first
        // match. If both lists hold the same text, the product's entry, with its price, is the one
        // that is ticked.
        for (const auto &list :
             {sales::productExtras(db, product.code), sales::groupExtras(db, product.group)})
            for (const sales::ExtraOption &extra : list)
                if (!offered && extra.text == text)
                    offered = extra;
        if (offered)
            request.extras = {*offered};
        else
            request.extrasMemo = QLatin1Char(' ') + text;
    }
    const Outcome<sales::AddResult> outcome = sales::addProduct(db, request);
    // Three results are possible: a refusal, neither refusal nor value when nothing was added, and
    // a value for the new line. The refusal must be tested first, and the value must be known to
    // exist before it is read below.
    if (outcome.refusal)
        return Context::refuse(*outcome.refusal);
    if (!outcome.value) {
        // A zero price (or an open price, which only the screen asks) adds nothing, silently.
        Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("added"), false}}));
        // Exit code 1 without a message on standard error; a script can tell this case from a
        // refusal by the JSON.
        return Refused;
    }
    Context::printJson(QJsonDocument(toJson(*outcome.value)));
    return Done;
}

} // namespace kavrano::cli
