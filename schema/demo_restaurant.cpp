#include "schema/demo_restaurant.h"

namespace kavrano::schema {

Outcome<DemoSummary> fillDemo(const QSqlDatabase &, const QString &) {
    return Outcome<DemoSummary>::done({});
}

} // namespace kavrano::schema
