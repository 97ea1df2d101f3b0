/*
 * Asks for a period and turns it into a cashier report: a list, the whole report on screen, or a
 * receipt print. FormShow sets the mode and a default period; the mode decides whether the last
 * two are offered, and their handlers check it again. The list and the print take their period
 * from checkedPeriod, which may change the end time, while the whole report uses the fields as
 * entered. The database work goes through runInBackground, and finished reports are handed to
 * preview_, which setPreview can replace.
 */
#include "cash/reeel_frm.h"

#include "cash/cashier_report.h"
#include "common/widgets/background_work.h"
#include "common/widgets/day_field.h"
#include "common/widgets/time_field.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "reports/report_preview_frm.h"
#include "voids/authorisation.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano::cash {

namespace {

QPushButton *button(const QString &caption, const char *name, QWidget *parent, int height = 72) {
    QPushButton *b = touchButton(caption, parent, height);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter in a date or time field from pressing a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

reeel_frm::reeel_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), preview_(reports::openPreview),
      startDate_(new QDateEdit(this)), startTime_(new QTimeEdit(this)),
      endDate_(new QDateEdit(this)), endTime_(new QTimeEdit(this)) {
    setObjectName(QStringLiteral("reeel_frm"));
    setWindowTitle(QStringLiteral("Kasiyer Raporu"));
    theme::markFullScreen(this);

    auto *title = new QLabel(QStringLiteral("Kasiyer Raporu"), this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    theme::setRole(title, theme::Role::Title);

    auto *period = new QGridLayout;
    period->setHorizontalSpacing(8);
    addPeriodRow(period, 0, QStringLiteral("Başlangıç Tarihi"), "lblBaslangic", startDate_,
                 "dtBaslangic", startTime_, "tmBaslangic", this);
    addPeriodRow(period, 1, QStringLiteral("Bitiş Tarihi"), "lblBitis", endDate_, "dtBitis",
                 endTime_, "tmBitis", this);

    listele_ = button(QStringLiteral("Listele"), "btnListele", this);
    theme::setRole(listele_, theme::Role::Accent);
    connect(listele_, &QPushButton::clicked, this, [this] { btnListeleClick(); });
    yazici_ = button(QStringLiteral("Yazıcı"), "btnYazici", this);
    connect(yazici_, &QPushButton::clicked, this, [this] { btnYaziciClick(); });
    ekran_ = button(QStringLiteral("Ekran"), "btnEkran", this);
    connect(ekran_, &QPushButton::clicked, this, [this] { btnEkranClick(); });
    QPushButton *close = button(QStringLiteral("Kapat"), "btnKapat", this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *actions = new QHBoxLayout;
    actions->addWidget(listele_, 1);
    actions->addWidget(yazici_, 1);
    actions->addWidget(ekran_, 1);
    actions->addSpacing(24); // "Kapat" apart from the actions
    actions->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(period);
    layout->addSpacing(12);
    layout->addLayout(actions);
    layout->addStretch(1);
    // Must come after the buttons are created, because FormShow sets their visibility. Mode 0 is
    // not the administrator's, so "Yazıcı" and "Ekran" stay hidden until an opening in that mode.
    FormShow(0);
}

// The default period lasts 22 hours: opened on 10 March, it runs from 10 March 07:00 to 11 March
// 05:00. The date is read once, so both ends count from the same day even when midnight passes in
// between.
void reeel_frm::FormShow(int mode) {
    mode_ = mode;
    const QDate today = QDate::currentDate();
    startDate_->setDate(today);
    startTime_->setTime(QTime(7, 0));
    endDate_->setDate(today.addDays(1));
    endTime_->setTime(QTime(5, 0));
    const bool admin = mode == prompt::AdminScreenMode;
    // Printed once per opening: the button comes back with the next one.
    yazici_->setVisible(admin);
    ekran_->setVisible(admin);
}

void reeel_frm::btnListeleClick() {
    const auto period = checkedPeriod(startDate_->date(), startTime_->time(), endDate_->date(),
                                      endTime_->time());
    // period.value may be read only after ok(); a refused period leaves the fields untouched for
    // correction.
    if (!period.ok()) {
        TaskDialog::ask(*period.refusal, this);
        return;
    }
    endTime_->setTime(period.value->endTime); // the operator sees the period it covers
    run(cashierListReport(), *period.value);
}

void reeel_frm::btnEkranClick() {
    // This method is public and can be called without the button, so hiding the button alone would
    // not keep other modes out.
    if (mode_ != prompt::AdminScreenMode)
        return;
    // Only the two dates are judged here; the times go into the report unchecked.
    if (const auto refusal = reports::periodRefusal(startDate_->date(), endDate_->date())) {
        TaskDialog::ask(*refusal, this);
        return;
    }
    // The whole report keeps an end at 00:00:00 as midnight.
    run(cashierScreenReport(), {startDate_->date(), startTime_->time(), endDate_->date(),
                                endTime_->time()});
}

void reeel_frm::btnYaziciClick() {
    // isHidden() tells whether the button itself was hidden, as after a print. isVisible() would
    // also be false while the dialog is not on screen.
    if (mode_ != prompt::AdminScreenMode || yazici_->isHidden())
        return;
    const auto period = checkedPeriod(startDate_->date(), startTime_->time(), endDate_->date(),
                                      endTime_->time());
    if (!period.ok()) {
        TaskDialog::ask(*period.refusal, this);
        return;
    }
    endTime_->setTime(period.value->endTime);
    // The session's values are gathered before the background work starts, so the callback needs
    // only this request and the connection it is given.
    const CashierPrintRequest request{session_.hall(), session_.cashier(), *period.value,
                                      session_.programDir(), {}};
    guarded(this, [&] {
        CashierPrint print;
        // A QSqlDatabase connection may be used only in the thread that created it, hence the `db`
        // handed to the callback instead of session_.db(). `print` is filled by reference and read
        // right afterwards, so the work must be finished when runInBackground returns.
        runInBackground(session_.db(), QStringLiteral("Rapor yazdırılıyor..."), this,
                        [&](const QSqlDatabase &db) { print = printCashierReport(db, request); });
        // A failed print leaves the button in place, so the operator can try again in the same
        // opening.
        if (!print.printed.ok) {
            TaskDialog::ask({QStringLiteral("D I K K A T"), QString(), print.printed.message,
                             QString(), {QStringLiteral("Tamam")}},
                            this);
            return;
        }
        yazici_->hide();
        emit printed();
    });
}

// Prepares the report in the background and opens the preview only after that work has returned.
// `prepared` stays empty until the callback assigns it, and without a report no preview opens.
void reeel_frm::run(const reports::ReportDefinition &definition,
                    const reports::ReportPeriod &period) {
    guarded(this, [&] {
        std::optional<reports::PreparedReport> prepared;
        const QString programDir = session_.programDir();
        runInBackground(session_.db(), QStringLiteral("Rapor hazırlanıyor..."), this,
                        [&](const QSqlDatabase &db) {
                            prepared = reports::prepareReport(db, definition, period, programDir);
                        });
        if (prepared)
            preview_(this, *prepared);
    });
}

} // namespace kavrano::cash
