#include "reports/report_engine.h"

namespace kavrano::reports {
QString toText(const LaidOutReport &) { return {}; }
QByteArray toCsv(const Template &, const DataSets &) { return {}; }
QString toHtml(const Template &, const DataSets &) { return {}; }
} // namespace kavrano::reports
