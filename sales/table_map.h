// The table map of a hall as a model: which cells, with which text, colour and state image.
// The main screen draws it; `kavranoctl map` prints it.
#pragma once

#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QStringList>
#include <QTime>
#include <optional>

namespace kavrano {

// State images of a cell.
enum MapImage {
    NoImage = -1,
    ImageOpen = 0,
    ImageBilled = 1,
    ImageUnsent = 2,
    ImageNewTable = 4,
    ImageBlocked = 5
};

struct MapCell {
    QString masa;      // the table key; empty for the new-table cell
    QStringList lines; // table number + five blanks; for an occupied table also the name
                       // (9 characters) and the amount due "#,##0.00"
    int image = NoImage;
    std::optional<int> color; // background colour as stored (a colour integer); none = default
    bool free = false;        // drawn bold, black, in the hall's free-table font size
    std::optional<int> minutes; // since the table's last order, for an occupied table
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct TableMap {
    QString hall;
    bool hallFound = false; // no hall row: an empty map
    int columns = 6;
    int rows = 0;
    int cellWidth = 0;    // dcolumn
    int cellHeight = 0;   // drow
    int fontSize = 0;     // harffontsize
    int freeFontSize = 0; // harfsize
    QList<MapCell> cells; // in map order: left to right, then top to bottom
};

// Builds the map of `hall` with `columns` columns (0 or less: 6) as the database holds it
// now, judging overdue tables against the time of day `now`; amounts in `locale`. Runs a
// fixed number of statements whatever the number of tables. Throws db::Error.
TableMap buildTableMap(const QSqlDatabase &db, const QString &hall, int columns, QTime now,
                       const QLocale &locale = QLocale());

// One object per cell: masa, text, image, color (null when none).
QJsonArray toJson(const TableMap &map);

} // namespace kavrano
