// A read-only list: a filter line ("Filtrele") with the pop-up keyboard, sorting by any
// column, and a footer of sums and counts over the rows the filter keeps.
#pragma once

#include "common/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <variant>

class QAbstractItemModel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace kavrano {

class ReadOnlyRowFilter;

class ReadOnlyGrid : public QWidget {
    Q_OBJECT
public:
    struct Column {
        enum Kind { Text, Day, Amount };
        QString caption;
        Kind kind = Text;
        enum Footer { None, Sum, Count } footer = None;
        // How a sum shows: `sumPrefix` before it, rounded to `sumPlaces` ("t=" and 0 give
        // "t=1235"); -1 is the amount form "#,##0.00".
        QString sumPrefix;
        int sumPlaces = -1;
    };
    using Cell = std::variant<QString, QDate, Decimal>;

    ReadOnlyGrid(const QString &name, QList<Column> columns, QWidget *parent);

    void clear();
    // A row; `tag` tells the caller's row again (rowOf).
    void addRow(const QList<Cell> &cells, int tag);
    // Sorts once the rows are in.
    void sortBy(int column, Qt::SortOrder order);
    // Keeps only the rows whose `column` (a Day) is `day`; none: all of them.
    void setOnlyDay(int column, std::optional<QDate> day);

    QTableView *view() const { return view_; }
    QLineEdit *filter() const { return filter_; }
    QAbstractItemModel *shown() const; // the rows as the grid shows them
    QAbstractItemModel *footer() const;
    // The tag of a shown row; -1 for none.
    int tagOf(int shownRow) const;

signals:
    void rowActivated(int tag); // a double tap on a row
    void rowClicked(int tag);

private:
    void refreshFooter();

    QList<Column> columns_;
    QStandardItemModel *rows_;
    ReadOnlyRowFilter *proxy_;
    QStandardItemModel *footer_;
    QTableView *view_;
    QLineEdit *filter_;
};

} // namespace kavrano
