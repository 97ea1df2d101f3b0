/*
 * Shows a laid-out report page by page and lets the operator print or save it. showReport stores
 * the template, the rows and the pages, which feed different paths: the preview widget and the
 * printer paint the stored pages, while saving hands the template and rows to writeReportFile. The
 * preview widget asks for its painting through a signal, so the pages must be stored before it is
 * told to update. Page changes end in refreshPage, which keeps the counter and the two page
 * buttons in step.
 */
#include "reports/report_preview_frm.h"

#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/theme.h"
#include "reports/report_paint.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kavrano::reports {

namespace {

QPushButton *toolButton(const QString &caption, const QString &name, QWidget *parent) {
    QPushButton *button = touchButton(caption, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default otherwise, and Enter would press one of them.
    button->setAutoDefault(false);
    return button;
}

// A printer whose page is the report's: the layout has its own margins, the paper none.
void fitPrinter(QPrinter &printer, const LaidOutReport &pages) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(pages));
    printer.setDocName(pages.title);
}

// The report's title as a file name: what the file system refuses becomes a blank.
QString fileNameOf(const QString &title, const QString &extension) {
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")),
                 QStringLiteral(" "));
    // Runs of blanks left by the replacement collapse into one: "Satış: A/B" becomes "Satış A B".
    // A title with nothing usable in it ends up empty and takes the fallback name below.
    name = name.simplified();
    if (name.isEmpty())
        name = QStringLiteral("Rapor");
    return name + QLatin1Char('.') + extension;
}

} // namespace

ReportPreview::ReportPreview(QWidget *parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      view_(nullptr), page_(new QLabel(this)),
      previous_(toolButton(QStringLiteral("Önceki Sayfa"), QStringLiteral("btnOnceki"), this)),
      next_(toolButton(QStringLiteral("Sonraki Sayfa"), QStringLiteral("btnSonraki"), this)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Önizleme"));
    theme::markFullScreen(this);

    printer_->setFullPage(true);
    view_ = new QPrintPreviewWidget(printer_.get(), this);
    view_->setObjectName(QStringLiteral("onizleme"));
    view_->setViewMode(QPrintPreviewWidget::SinglePageView);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The lambda reads pages_ at the time of painting, so the same connection serves each report
    // given to showReport.
    connect(view_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { paintReport(*printer, pages_); });
    // Scrolling to another page changes the preview's state too.
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::refreshPage);

    page_->setObjectName(QStringLiteral("lblSayfa"));
    page_->setAlignment(Qt::AlignCenter);
    theme::setRole(page_, theme::Role::Title);
    // Neither handler checks the range, because refreshPage disables the button at the first and
    // the last page.
    connect(previous_, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(view_->currentPage() - 1);
        refreshPage();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(view_->currentPage() + 1);
        refreshPage();
    });

    QPushButton *zoomOut = toolButton(QStringLiteral("−"), QStringLiteral("btnUzaklas"), this);
    QPushButton *zoomIn = toolButton(QStringLiteral("+"), QStringLiteral("btnYakinlas"), this);
    QPushButton *fit = toolButton(QStringLiteral("Sığdır"), QStringLiteral("btnSigdir"), this);
    for (QPushButton *b : {zoomOut, zoomIn})
        b->setMinimumWidth(b->minimumHeight()); // a lone sign is still a finger's width
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->zoomOut(); });
    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->zoomIn(); });
    connect(fit, &QPushButton::clicked, view_, &QPrintPreviewWidget::fitInView);

    QPushButton *print = toolButton(QStringLiteral("Yazdır"), QStringLiteral("btnYazdir"), this);
    theme::setRole(print, theme::Role::Accent);
    connect(print, &QPushButton::clicked, this, &ReportPreview::print);
    struct Export {
        const char *caption, *name, *extension, *filter;
    };
    const Export exports[] = {
        {"PDF", "btnPdf", "pdf", "PDF (*.pdf)"},
        {"Excel (CSV)", "btnCsv", "csv", "CSV (*.csv)"},
        {"HTML", "btnHtml", "html", "HTML (*.html *.htm)"},
        {"Metin", "btnMetin", "txt", "Metin (*.txt)"},
    };
    QList<QPushButton *> saves;
    for (const Export &e : exports) {
        QPushButton *b =
            toolButton(QString::fromUtf8(e.caption), QString::fromLatin1(e.name), this);
        // Copies for the lambda, which outlives this loop and the exports array.
        const QString extension = QString::fromLatin1(e.extension);
        const QString filter = QString::fromUtf8(e.filter);
        connect(b, &QPushButton::clicked, this,
                [this, extension, filter] { save(extension, filter); });
        saves << b;
    }
    QPushButton *close = toolButton(QStringLiteral("Kapat"), QStringLiteral("btnKapat"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Two rows, so that every caption fits at 1024 pixels: moving about the pages above,
    // what to do with them below.
    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(previous_);
    pagesRow->addWidget(next_);
    pagesRow->addWidget(page_, 1);
    pagesRow->addWidget(zoomOut);
    pagesRow->addWidget(zoomIn);
    pagesRow->addWidget(fit);
    auto *actionsRow = new QHBoxLayout;
    actionsRow->addWidget(print);
    for (QPushButton *b : saves)
        actionsRow->addWidget(b);
    actionsRow->addStretch(1);
    actionsRow->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pagesRow);
    layout->addWidget(view_, 1);
    layout->addLayout(actionsRow);
    // No report is stored yet, so the counter starts at 0 / 0 with both page buttons disabled.
    refreshPage();
}

ReportPreview::~ReportPreview() {
    // As a child of the dialog the view would otherwise be deleted by the QWidget destructor,
    // after printer_ and the other members are already gone.
    delete view_; // before the printer it draws on
}

void ReportPreview::showReport(const Template &report, const DataSets &rows,
                               const LaidOutReport &pages) {
    template_ = report;
    data_ = rows;
    pages_ = pages;
    setWindowTitle(pages.title.isEmpty() ? QStringLiteral("Önizleme") : pages.title);
    // The page size and pages_ must be in place first, since updatePreview makes the widget emit
    // paintRequested and paint on this printer right away.
    fitPrinter(*printer_, pages_);
    view_->updatePreview();
    // A dialog used for a second report could otherwise keep the page and zoom of the first.
    view_->setCurrentPage(1);
    view_->fitInView();
    refreshPage();
    show();
}

int ReportPreview::exec(QWidget *parent, const Template &report, const DataSets &rows,
                        const LaidOutReport &pages) {
    ReportPreview preview(parent);
    preview.showReport(report, rows, pages);
    return preview.exec();
}

void ReportPreview::refreshPage() {
    const int count = int(pages_.pages.size());
    // The zero case is kept apart because std::clamp needs a lower bound that is not above the
    // upper one, and 1 to 0 breaks that. With 3 pages, page 1 disables only the previous button
    // and page 3 only the next.
    const int current = count == 0 ? 0 : std::clamp(view_->currentPage(), 1, count);
    page_->setText(QStringLiteral("%1 / %2").arg(current).arg(count));
    previous_->setEnabled(current > 1);
    next_->setEnabled(current < count);
}

void ReportPreview::print() {
    // A printer of its own for each run, so that what is chosen in the dialog leaves the preview's
    // printer as it was.
    QPrinter printer(QPrinter::HighResolution);
    fitPrinter(printer, pages_);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    guarded(this, [&] { paintReport(printer, pages_); });
}

void ReportPreview::save(const QString &extension, const QString &filter) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may have no location or may not exist on this machine; the home folder
    // stands in.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Kaydet"),
                       QDir(folder).filePath(fileNameOf(pages_.title, extension)), filter);
    dialog.setObjectName(QStringLiteral("kaydet"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the typed name has no extension, which matters because writeReportFile picks the
    // form from the extension of the path.
    dialog.setDefaultSuffix(extension);
    dialog.setWindowState(Qt::WindowMaximized);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The notice appears only when guarded returns true. The file is made anew from the template
    // and rows, not from pages_.
    if (guarded(this, [&] { writeReportFile(template_, data_, path); }))
        Notice::show(this, QStringLiteral("Kaydedildi: %1").arg(QDir::toNativeSeparators(path)));
}

void openPreview(QWidget *parent, const PreparedReport &report) {
    ReportPreview::exec(parent, report.report, report.data, report.pages);
}

} // namespace kavrano::reports
