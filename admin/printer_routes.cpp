/*
 * Stores which printer path serves a department of a hall, checks such paths and prints a test
 * slip to them. PrinterPort::resolve() interprets the path for both the check and the print, while
 * the route itself is saved through saveListRow(), as a row of the printer routes list.
 * testSlipBytes() only builds the bytes and printTestSlip() sends them.
 */
#include "admin/printer_routes.h"

#include "admin/settings_lists.h"
#include "common/database.h"
#include "common/turkish_text.h"

namespace kavrano::admin {

namespace {

// The end of a kitchen order ticket, without its alert: reset, escape, cut.
const QByteArray SizeNormal = QByteArrayLiteral("\x1b!0");
const QByteArray SizeReset = QByteArrayLiteral("\x1b!");
const QByteArray Escape = QByteArrayLiteral("\x1b");
const QByteArray Cut = QByteArrayLiteral("\x1b"
                                         "i");

// Ends each control sequence with CR LF, as a line of its own.
void control(QByteArray &out, const QByteArray &bytes) {
    out += bytes;
    out += "\r\n";
}

} // namespace

std::optional<Refusal> checkPrinterPath(const QString &path) {
    // Only the kind of port is of interest here, so no program directory is given.
    const PrinterPort port = PrinterPort::resolve(path, QString());
    if (port.kind() != PrinterPort::Kind::Invalid)
        return std::nullopt;
    return Refusal{texts::Title,
                   QString(),
                   texts::invalidPrinterPath(port.name(), port.problem()),
                   QString(),
                   {QStringLiteral("Tamam")}};
}

Outcome<qint64> setPrinterRoute(const QSqlDatabase &db, const QString &hall,
                                const QString &department, const QString &path,
                                const std::optional<QString> &title) {
    // Spans both the lookup and the save, so the row found is the one written; a refusal returns
    // before the commit.
    db::Transaction tx(db);
    // If several rows match, the one with the lowest ADMIN_ID is updated and the others stay
    // untouched.
    db::Rows first = db::exec(db,
                              QStringLiteral("SELECT ADMIN_ID, BASLIK FROM Q_Admin_Details WHERE "
                                             "hall_name = :h AND DEPARTMENT = :d ORDER BY "
                                             "ADMIN_ID LIMIT 1") +
                                  db::lockClause(db),
                              {{QStringLiteral("h"), hall}, {QStringLiteral("d"), department}});
    // With no match the key is left as ListRow sets it and the stored title is empty.
    ListRow route;
    QString storedTitle;
    if (first.next()) {
        route.key = first.value(0).toLongLong();
        storedTitle = first.value(1).toString();
    }
    // The cells of the routes page: ID, hall, department, printer path, title.
    route.cells = {QString::number(route.key), hall, department, path, title.value_or(storedTitle)};
    // A title that is not given keeps the stored one, while a given empty title replaces it.
    const Outcome<ListRow> saved = saveListRow(db, ListId::PrinterRoutes, route);
    if (!saved.ok())
        return Outcome<qint64>::refused(*saved.refusal);
    tx.commit();
    return Outcome<qint64>::done(saved.value->key);
}

// The time is passed in, so the same arguments give the same bytes.
QByteArray testSlipBytes(const QString &hall, const QString &department, const QString &printer,
                         const QDateTime &now) {
    QByteArray out;
    control(out, SizeNormal);
    out += printerLine(QStringLiteral("KAVRANO YAZICI TESTI"));
    out += printerLine(QStringLiteral("Salon    : ") + printerText(hall));
    out += printerLine(QStringLiteral("Departman: ") + printerText(department));
    out += printerLine(QStringLiteral("Yazici   : ") + printerText(printer));
    out += printerLine(QStringLiteral("Tarih    : ") +
                       now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    out += printerLine(QString(41, QLatin1Char('-')));
    // Blank lines feed the paper on, so that the cut falls below the text.
    out += "\r\n\r\n\r\n";
    control(out, SizeReset);
    control(out, Escape);
    control(out, Cut);
    return out;
}

PrintResult printTestSlip(const QString &hall, const QString &department, const QString &path,
                          const QString &programDir, const QDateTime &now) {
    const PrinterPort port = PrinterPort::resolve(path, programDir);
    // The slip names the resolved port, not the path as typed.
    return port.print(testSlipBytes(hall, department, port.name(), now));
}

QString testSucceededText(const QString &printer) {
    return QStringLiteral("Yazıcı Testi Başarılı: %1").arg(printer.trimmed());
}

QString chooseRouteText() {
    return QStringLiteral("Test için önce bir yazıcı satırı seçiniz.");
}

} // namespace kavrano::admin
