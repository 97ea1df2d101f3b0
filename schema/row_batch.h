// Inserts of many rows of one table as few statements: a settlement writes hundreds of stock
// rows, and one statement per row would make paying a long table slow. Texts are cut to
// their column's width, so a long note never costs the settlement.
#pragma once

#include "common/database.h"

#include <QStringList>
#include <QVariantList>

namespace kavrano::schema {

class RowBatch {
public:
    RowBatch(QSqlDatabase db, const QString &table, const QStringList &columns);
    // One row, values in the order of the columns. Rows keep their order, and so their keys.
    void add(QVariantList values);
    // Writes what is pending; throws db::Error.
    void flush();

private:
    QSqlDatabase db_;
    QString table_;
    QStringList columns_;
    QList<int> widths_; // 0 = not a text column with a width
    QList<QVariantList> pending_;
    int rowsPerStatement_ = 1;
};

// Cuts a text to the width of its column (the whole text when the column has none).
QString fitted(const QString &table, const QString &column, const QString &text);

} // namespace kavrano::schema
