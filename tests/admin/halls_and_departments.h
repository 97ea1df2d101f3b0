// The site most settings tests start from: two halls and two departments.
#pragma once

#include "common/database.h"

namespace kavrano::test {

inline void addHallsAndDepartments(const QSqlDatabase &db) {
    for (const char *hall : {"SALON", "BAHÇE"})
        db::insertRow(db, QStringLiteral("Q_Admin"),
                      {{QStringLiteral("hall_name"), QString::fromUtf8(hall)}});
    for (const char *department : {"MUTFAK", "BAR"})
        db::insertRow(db, QStringLiteral("Q_Department"),
                      {{QStringLiteral("DEPARTMENT"), QString::fromUtf8(department)}});
}

} // namespace kavrano::test
