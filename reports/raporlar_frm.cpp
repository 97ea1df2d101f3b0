/*
 * Builds the report screen and carries one press of "Listele" from the checked button to an opened
 * preview. Button ids are indexes into choices_, which is how chosen() finds the definition again.
 * btnListeleClick() checks the choice and the dates and hands over to run(), which starts a
 * BackgroundReport and waits in a nested event loop while a ProgressNote is up. running_ stays set
 * for that wait, because events are still delivered inside it. At the end run() stays silent after
 * a cancel, rethrows a failure inside guarded(), or gives the result to preview_.
 */
#include "reports/raporlar_frm.h"

#include "common/widgets/day_field.h"
#include "common/widgets/time_field.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "reports/report_preview_frm.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano::reports {

namespace {

// What the screen shows while a report is being prepared; "İptal" gives it up. Closing the
// note any other way gives it up too: the screen waits for the work either way.
class ProgressNote : public QDialog {
public:
    ProgressNote(QWidget *parent, std::function<void()> cancel)
        : QDialog(parent), cancel_(std::move(cancel)), text_(new QLabel(this)) {
        setObjectName(QStringLiteral("raporHazirlaniyor"));
        setWindowTitle(QStringLiteral("Raporlar"));
        // Keeps input away from the report screen while the event loop in run() goes on handling
        // events.
        setWindowModality(Qt::ApplicationModal);
        text_->setText(QStringLiteral("Rapor hazırlanıyor..."));
        text_->setAlignment(Qt::AlignCenter);
        theme::setRole(text_, theme::Role::Title);
        button_ = touchButton(QStringLiteral("İptal"), this);
        button_->setObjectName(QStringLiteral("btnIptal"));
        button_->setAutoDefault(false);
        theme::setRole(button_, theme::Role::Danger);
        connect(button_, &QPushButton::clicked, this, &ProgressNote::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(text_);
        layout->addWidget(button_);
    }
    // Only asks for the stop and leaves the note open: the base class's reject() is not called, so
    // the note stays until run() hides it. Escape and the window's close button arrive here too.
    void reject() override {
        // The disabled button records that a cancel was already asked for, so a second Escape does
        // not call cancel_ again.
        if (!button_->isEnabled())
            return;
        button_->setEnabled(false);
        text_->setText(QStringLiteral("İptal ediliyor..."));
        cancel_();
    }

private:
    std::function<void()> cancel_;
    QLabel *text_;
    QPushButton *button_;
};

} // namespace

raporlar_frm::raporlar_frm(QSqlDatabase db, QString programDir, QWidget *parent,
                           QList<ReportDefinition> choices, const QString &caption,
                           const QString &pageCaption)
    : QDialog(parent), db_(std::move(db)), programDir_(std::move(programDir)),
      choices_(std::move(choices)), preview_(openPreview), startDate_(new QDateEdit(this)),
      startTime_(new QTimeEdit(this)), endDate_(new QDateEdit(this)),
      endTime_(new QTimeEdit(this)), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("raporlar_frm"));
    setWindowTitle(caption);
    theme::markFullScreen(this);

    // The period: a day field and a time field on each of two lines.
    auto *period = new QGridLayout;
    period->setHorizontalSpacing(8);
    addPeriodRow(period, 0, QStringLiteral("Başlangıç Tarihi"), "lblBaslangic", startDate_,
                 "dtBaslangic", startTime_, "tmBaslangic", this);
    addPeriodRow(period, 1, QStringLiteral("Bitiş Tarihi"), "lblBitis", endDate_, "dtBitis",
                 endTime_, "tmBitis", this);

    listele_ = touchButton(QStringLiteral("Listele"), this, 72);
    listele_->setObjectName(QStringLiteral("btnListele"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a date or
    // time field would then press one of them.
    listele_->setAutoDefault(false);
    theme::setRole(listele_, theme::Role::Accent);
    theme::setBig(listele_);
    connect(listele_, &QPushButton::clicked, this, [this] { btnListeleClick(); });
    QPushButton *close = touchButton(QStringLiteral("Kapat"), this, 56);
    close->setObjectName(QStringLiteral("btnKapat"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addLayout(period);
    top->addStretch(1);
    top->addWidget(listele_);
    top->addSpacing(24); // "Kapat" apart from the action
    top->addWidget(close, 0, Qt::AlignTop);

    // The choices: exactly one, as large as the page allows, in columns down then across.
    constexpr int Columns = 4;
    // Rounds up, so four columns always suffice: 29 choices give (29 + 3) / 4 = 8 rows, and index
    // 10 lands in row 10 % 8 = 2 of column 10 / 8 = 1. With no choices this is 0, but then the
    // loop that divides by it does not run.
    const int perColumn = int((choices_.size() + Columns - 1) / Columns);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("satisRaporlari"));
    auto *grid = new QGridLayout(page);
    grid->setSpacing(6);
    group_->setExclusive(true);
    for (int i = 0; i < choices_.size(); ++i) {
        QPushButton *choice = touchButton(choices_.at(i).caption, page, 48);
        choice->setObjectName(QStringLiteral("rb") + choices_.at(i).templateName);
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        group_->addButton(choice, i);
        grid->addWidget(choice, i % perColumn, i / perColumn);
    }
    // Without choices there is no button 0; checkedId() then stays -1, chosen() gives nullptr and
    // "Listele" does nothing.
    if (QAbstractButton *first = group_->button(0))
        first->setChecked(true);
    for (int c = 0; c < Columns; ++c)
        grid->setColumnStretch(c, 1);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(page, pageCaption);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    resetPeriod();
}

// Puts the default period back each time the screen is shown, so dates from an earlier use do not
// linger.
void raporlar_frm::showEvent(QShowEvent *event) {
    resetPeriod();
    QDialog::showEvent(event);
}

void raporlar_frm::resetPeriod() {
    const ReportPeriod period = defaultPeriod(QDate::currentDate());
    startDate_->setDate(period.startDate);
    startTime_->setTime(period.startTime);
    endDate_->setDate(period.endDate);
    endTime_->setTime(period.endTime);
}

// The pointer leads into choices_, which is not changed after construction, so it stays valid
// through the wait in run().
const ReportDefinition *raporlar_frm::chosen() const {
    const int id = group_->checkedId();
    return id >= 0 && id < choices_.size() ? &choices_.at(id) : nullptr;
}

void raporlar_frm::btnListeleClick() {
    if (running_)
        return;
    const ReportDefinition *definition = chosen();
    if (!definition)
        return;
    if (const auto refusal = periodRefusal(startDate_->date(), endDate_->date())) {
        TaskDialog::ask(*refusal, this);
        return;
    }
    const ReportPeriod period = normalised(ReportPeriod{startDate_->date(), startTime_->time(),
                                                        endDate_->date(), endTime_->time()});
    endTime_->setTime(period.endTime); // the operator sees the period the report covers
    run(*definition, period);
}

void raporlar_frm::run(const ReportDefinition &definition, const ReportPeriod &period) {
    running_ = true;
    BackgroundReport job(db_, definition, period, programDir_);
    // The lambda holds job by reference; job is declared first and so outlives the note.
    ProgressNote note(this, [&job] { job.cancel(); });
    QEventLoop loop;
    // Connected before start(), so that a job that ends quickly is not missed.
    connect(&job, &BackgroundReport::finished, &loop, &QEventLoop::quit);
    job.start();
    note.show();
    loop.exec();
    note.hide();
    running_ = false;
    // Checked before the failure, so a report the operator gave up brings no error message.
    if (job.cancelled())
        return;
    if (const std::exception_ptr failure = job.failure()) {
        guarded(this, [failure] { std::rethrow_exception(failure); });
        return;
    }
    if (job.result())
        preview_(this, *job.result());
}

} // namespace kavrano::reports
