/*
 * Looks up columns and row sets by name without regard to case, and keeps the set names in the
 * order they were first inserted.
 */
#include "reports/report_data.h"

namespace kavrano::reports {

int DataSet::column(const QString &name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A second insert under the same name replaces the set but keeps its first spelling and place in
// names_.
void DataSets::insert(const QString &name, DataSet set) {
    const QString key = name.toLower();
    if (!sets_.contains(key))
        names_ << name;
    sets_.insert(key, std::move(set));
}

const DataSet *DataSets::find(const QString &name) const {
    const auto it = sets_.constFind(name.toLower());
    return it == sets_.constEnd() ? nullptr : &*it;
}

QStringList DataSets::names() const { return names_; }

} // namespace kavrano::reports
