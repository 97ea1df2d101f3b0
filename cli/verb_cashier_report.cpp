// cashier-report: the end-of-shift report of a period, as figures, on the hall's receipt
// printer, or through its template into a file.
#include "cash/cashier_report.h"
#include "cli/cli_context.h"
#include "common/decimal.h"
#include "reports/report_paint.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

namespace {

using namespace kavrano::reports;

// The caller's flag, not the variant's type, decides between figure and text. A NULL text stays a
// JSON null, so a reader can tell it from an empty one.
QJsonValue jsonValue(const QVariant &value, bool number) {
    if (number)
        return Decimal::fromVariantOr(value).toDouble();
    if (value.isNull())
        return QJsonValue();
    // Only a variant that holds a QDateTime takes the fixed format; a text that merely looks like
    // a moment goes on to toString() unchanged.
    if (const QDateTime moment = db::readDateTime(value);
        moment.isValid() && value.metaType().id() == QMetaType::QDateTime)
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

// The rows of one row set, with the fields named (texts, then figures; NULL figures are 0).
QJsonArray rows(const DataSets &figures, const char *set, const QStringList &texts,
                const QStringList &numbers) {
    QJsonArray out;
    const DataSet *rowSet = figures.find(QString::fromLatin1(set));
    // A missing row set gives an empty array, so its key still appears in the JSON.
    if (!rowSet)
        return out;
    for (const QVariantList &row : rowSet->rows) {
        QJsonObject object;
        // Runs twice, first over the texts and then over the figures, with the flag passed on to
        // jsonValue(). QJsonObject sorts its keys, so the order of the lists does not show in the
        // output.
        for (const bool number : {false, true})
            for (const QString &field : number ? numbers : texts) {
                // A field the row set lacks is treated as NULL: null among the texts, 0 among the
                // figures.
                const int i = rowSet->column(field);
                object.insert(field, jsonValue(i < 0 ? QVariant() : row.value(i), number));
            }
        out.append(object);
    }
    return out;
}

// Takes the field from the first row and ignores later ones; a missing or empty row set gives 0.
double single(const DataSets &figures, const char *set, const char *field) {
    const QJsonArray found = rows(figures, set, {}, {QString::fromLatin1(field)});
    return found.isEmpty() ? 0.0 : found.first().toObject().value(QLatin1String(field)).toDouble();
}

// Ties each JSON key to a row set. The field names serve twice, as the column looked up and as the
// key written, so renaming one changes the output and must match the report's columns.
QJsonObject figuresJson(const DataSets &f) {
    // Decodes UTF-8 because "İndirim" has a letter outside Latin-1. The set names, and the field
    // passed to single(), are decoded as Latin-1 instead and have to stay plain ASCII.
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names)
            out << QString::fromUtf8(name);
        return out;
    };
    return {
        {QStringLiteral("paymentTypes"),
         rows(f, "tipler", list({"Q_odemetipi"}), list({"Borc", "Alacak"}))},
        {QStringLiteral("desks"),
         rows(f, "kasa", list({"HESADI", "Q_odemetipi"}), list({"Borc", "Alacak"}))},
        {QStringLiteral("covers"),
         QJsonObject{{QStringLiteral("kuver"), single(f, "kisi", "kuver")},
                     {QStringLiteral("pax"), single(f, "kisi", "pax")}}},
        {QStringLiteral("discount"), single(f, "kisi", "ind")},
        {QStringLiteral("service"), single(f, "sertutlar", "servis")},
        {QStringLiteral("credits"),
         rows(f, "krediler", list({"HESADI", "kasiyer"}), list({"Borc", "İndirim", "Alacak"}))},
        {QStringLiteral("receiptsPayments"),
         rows(f, "tah-ted", list({"cari", "HESADI", "Q_odemetipi"}), list({"Borc", "Alacak"}))},
        {QStringLiteral("expenses"),
         rows(f, "masraf", list({"HESADI", "AADI", "Detay", "Q_odemetipi", "zaman"}),
              list({"Borc", "Alacak"}))},
        {QStringLiteral("products"),
         rows(f, "urunler", list({"StokKodu", "StokAdi", "Grup"}),
              list({"Fiyat", "Adet", "Tutarx", "Maliyet"}))},
        {QStringLiteral("returns"),
         rows(f, "iades", list({"garson", "urun_ADI", "sebep", "deta"}), list({"adet"}))},
        {QStringLiteral("cancelledBills"),
         rows(f, "adsiptal", list({"zaman", "garson", "username", "hall_name", "masa", "sebep"}),
              list({"adisyon", "total"}))},
        {QStringLiteral("unpaidComplimentary"),
         rows(f, "odenmezrapor", list({"zaman", "Islem", "StokAdi", "masa"}),
              list({"adisyon", "Adet", "Tutar"}))},
    };
}

} // namespace

// One of three routes runs after the shared checks: --out fills the template into a file, --print
// sends the report to the hall's printer, and neither prints the figures as JSON.
int runCashierReport(Context &context, const QStringList &arguments) {
    QStringList rest = arguments;
    // The switch has no value, so it is taken out before the options are parsed; giving it twice
    // is the same as once.
    const bool print = rest.removeAll(QStringLiteral("--print")) > 0;
    const VerbArguments parsed = parseVerbArguments(
        rest, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--hall"),
               QStringLiteral("--cashier"), QStringLiteral("--out"), QStringLiteral("--auth")});
    if (!parsed.positional.isEmpty())
        throw UsageError{QStringLiteral("cashier-report takes no positional arguments")};
    for (const char *option : {"from", "to"})
        if (!parsed.options.contains(QLatin1String(option)))
            throw UsageError{QStringLiteral("cashier-report needs --%1").arg(QLatin1String(option))};
    const bool out = parsed.options.contains(QStringLiteral("out"));
    if (print && out)
        throw UsageError{QStringLiteral("cashier-report takes --print or --out, not both")};
    if (print && !parsed.options.contains(QStringLiteral("hall")))
        throw UsageError{QStringLiteral("cashier-report --print needs --hall")};
    // Both moments are read before the code check, so a malformed one is reported without asking
    // the database.
    const QDateTime from =
        momentArgument(QStringLiteral("--from"), parsed.options.value(QStringLiteral("from")));
    const QDateTime to =
        momentArgument(QStringLiteral("--to"), parsed.options.value(QStringLiteral("to")));
    // The whole report ("Ekran", "Yazıcı") opens for an administrator's code only.
    const std::optional<MatchedUser> admin =
        authorisedUser(context.db(), parsed, UserCheck{Right::None, QStringLiteral("Admin"), {}});
    if (!admin)
        return Context::refuse(wrongCodeRefusal());

    if (out) {
        const QFileInfo file = outputFileArgument(parsed, ReportFileKinds);
        // As "Ekran": the end is taken as given, midnight included.
        if (const auto refusal = periodRefusal(from.date(), to.date()))
            return Context::refuse(*refusal);
        const ReportDefinition &definition = cash::cashierScreenReport();
        // The template comes before the data because loadReportData() is given it as well.
        const Template report =
            loadTemplate(templatePath(context.programDir, definition.templateName));
        const ReportPeriod period{from.date(), from.time(), to.date(), to.time()};
        const DataSets data = loadReportData(context.db(), definition, period, nullptr, &report);
        writeReportFile(report, data, file.absoluteFilePath());
        Context::printLine(file.absoluteFilePath());
        return Done;
    }

    // The JSON and print routes share this check, which also sees the times, while the file route
    // above compares dates only. From here on the period it returns is used, not the typed from
    // and to.
    const auto period = cash::checkedPeriod(from.date(), from.time(), to.date(), to.time());
    if (!period.ok())
        return Context::refuse(*period.refusal);
    if (!print) {
        const DataSets figures =
            loadReportData(context.db(), cash::cashierFigures(), *period.value);
        Context::printJson(QJsonDocument(figuresJson(figures)));
        return Done;
    }
    // Without --cashier the report runs under the name of the administrator whose code opened it.
    const cash::CashierPrint printed = cash::printCashierReport(
        context.db(), {parsed.options.value(QStringLiteral("hall")),
                       parsed.options.value(QStringLiteral("cashier"), admin->name), *period.value,
                       context.programDir, {}});
    // A print that fails is no refusal: its message goes out through printError() and the verb
    // returns Failure.
    if (!printed.printed.ok) {
        Context::printError(printed.printed.message);
        return Failure;
    }
    return Done;
}

} // namespace kavrano::cli
