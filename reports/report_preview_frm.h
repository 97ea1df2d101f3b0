// The preview of a laid-out report: its pages as they will print, page by page or zoomed,
// printed from here or saved as PDF, CSV (for Excel), HTML or plain text.
#pragma once

#include "reports/report_engine.h"
#include "reports/report_run.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace kavrano::reports {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Shows `pages`; the template and its data are kept for the exports, which lay the
    // report out again in their own form.
    void showReport(const Template &report, const DataSets &rows, const LaidOutReport &pages);

    // Shows the preview modally over `parent` until it is closed.
    static int exec(QWidget *parent, const Template &report, const DataSets &rows,
                    const LaidOutReport &pages);
    using QDialog::exec;

private:
    void refreshPage();
    void print();
    void save(const QString &extension, const QString &filter);

    Template template_;
    DataSets data_;
    LaidOutReport pages_;
    std::unique_ptr<QPrinter> printer_; // the preview's page, outlives the widget below
    QPrintPreviewWidget *view_;
    QLabel *page_;
    QPushButton *previous_;
    QPushButton *next_;
};

// A prepared report in the preview, modally over `parent`: where the report screens open theirs.
void openPreview(QWidget *parent, const PreparedReport &report);


} // namespace kavrano::reports
