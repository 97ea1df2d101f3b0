// Drawing laid-out pages with QPainter: the preview, the printer and PDF files share it, and
// charts are drawn here too. Qt Gui, no widgets.
#pragma once

#include "reports/report_engine.h"

class QPageLayout;
class QPainter;
class QPagedPaintDevice;

namespace kavrano::reports {

// The report's page for a printer or PDF writer: a landscape page is a standard size turned,
// so that a printer finds its paper; no margins, the layout keeps its own.
QPageLayout pageLayout(const LaidOutReport &report);

// Draws page `index` of `report` on `painter`, whose device is a page of the report's size.
void paintPage(QPainter &painter, const LaidOutReport &report, int index);

// Draws every page on a paged device (a printer, a PDF writer), starting new pages between.
void paintReport(QPagedPaintDevice &device, const LaidOutReport &report);

void writePdf(const LaidOutReport &report, const QString &path);

// Writes the report to `path` in the form its extension names (.pdf, .csv, .html, .txt);
// throws std::invalid_argument for any other extension, std::runtime_error when the file
// cannot be written (naming it).
void writeReportFile(const Template &report, const DataSets &data, const QString &path,
                     CancelFlag cancel = nullptr);

} // namespace kavrano::reports
