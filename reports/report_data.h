// The named row sets a template is filled from. Names of sets and fields are matched without
// regard to case: PostgreSQL folds unquoted column names to lower case, SQLite keeps them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavrano::reports {

struct DataSet {
    QStringList columns;
    QList<QVariantList> rows;

    int column(const QString &name) const; // -1 when there is no such column
};

class DataSets {
public:
    void insert(const QString &name, DataSet set);
    const DataSet *find(const QString &name) const; // nullptr when there is none
    QStringList names() const;                      // as inserted

private:
    QHash<QString, DataSet> sets_; // by lower-case name
    QStringList names_;
};

} // namespace kavrano::reports
