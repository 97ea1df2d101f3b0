#include "reports/report_paint.h"

namespace kavrano::reports {
void paintPage(QPainter &, const LaidOutReport &, int) {}
void paintReport(QPagedPaintDevice &, const LaidOutReport &) {}
void writePdf(const LaidOutReport &, const QString &) {}
void writeReportFile(const Template &, const DataSets &, const QString &, CancelFlag) {}
} // namespace kavrano::reports
