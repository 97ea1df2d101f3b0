/*
 * Lets the operator choose a period and an account and opens one of two reports on them in a
 * preview. Each time the program shows the dialog, the period returns to today and the account
 * list is reloaded. A button then reads the period once, builds the report from the name in the
 * drop-down, prepares it in the background and hands the result to preview_. Loading and reporting
 * run inside guarded(), and a refused report ends in a message before anything is prepared.
 */
#include "accounts/adisyondokum_frm.h"

#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "common/widgets/time_field.h"
#include "reports/report_preview_frm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano::accounts {

namespace {

// currentText() returns the text of this column, and both report functions look the account up by
// name; another column would make them search for the wrong value.
constexpr int NameColumn = 1; // the drop-down holds the account's name

// Push buttons in a QDialog are auto-default unless told otherwise, so without
// setAutoDefault(false) Enter in a date or time field could press one.
QPushButton *button(const QString &caption, const char *name, QWidget *parent) {
    QPushButton *b = touchButton(caption, parent, 72);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the controls only; the period and the accounts are filled in by showEvent. The widgets
// are children of the dialog, so Qt deletes them with it.
adisyondokum_frm::adisyondokum_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), preview_(reports::openPreview),
      startDate_(new QDateEdit(this)), startTime_(new QTimeEdit(this)),
      endDate_(new QDateEdit(this)), endTime_(new QTimeEdit(this)),
      account_(new QComboBox(this)) {
    setObjectName(QStringLiteral("adisyondokum_frm"));
    setWindowTitle(QStringLiteral("Cari Adisyon Detayları"));

    auto *title = new QLabel(QStringLiteral("Cari Adisyon Detayları"), this);
    title->setObjectName(QStringLiteral("lblBaslik"));
    theme::setRole(title, theme::Role::Title);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    addPeriodRow(fields, 0, QStringLiteral("Başlangıç Tarihi"), "lblBaslangic", startDate_,
                 "dtBaslangic", startTime_, "tmBaslangic", this);
    addPeriodRow(fields, 1, QStringLiteral("Bitiş Tarihi"), "lblBitis", endDate_, "dtBitis",
                 endTime_, "tmBitis", this);

    auto *accountLabel = new QLabel(QStringLiteral("Cari Hesap Kodu"), this);
    accountLabel->setObjectName(QStringLiteral("lblCari"));
    account_->setObjectName(QStringLiteral("cmbCari"));
    account_->setMinimumHeight(56);
    // The list drops down as rows of number, name and group, without a header.
    auto *list = new QTableView(account_);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(48);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    list->setMinimumWidth(480);
    // Three columns for number, name and group, still without rows. showEvent casts the model back
    // to QStandardItemModel, so its type must not change here alone.
    account_->setModel(new QStandardItemModel(0, 3, account_));
    account_->setView(list);
    account_->setModelColumn(NameColumn);
    fields->addWidget(accountLabel, 2, 0);
    // A column span of -1 reaches to the grid's right edge, so the drop-down is as wide as the
    // period rows above it.
    fields->addWidget(account_, 2, 1, 1, -1);

    QPushButton *bills = button(QStringLiteral("Adisyon"), "btnAdisyon", this);
    connect(bills, &QPushButton::clicked, this, [this] { btnAdisyonClick(); });
    QPushButton *statement = button(QStringLiteral("Extre"), "btnExtre", this);
    theme::setRole(statement, theme::Role::Accent);
    connect(statement, &QPushButton::clicked, this, [this] { btnExtreClick(); });
    QPushButton *close = button(QStringLiteral("Kapat"), "btnKapat", this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *actions = new QHBoxLayout;
    actions->addWidget(bills, 1);
    actions->addWidget(statement, 1);
    actions->addSpacing(24);
    actions->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(actions);
    layout->addStretch(1);
}

void adisyondokum_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; returning here keeps what the operator has entered.
    if (event->spontaneous())
        return;
    const reports::ReportPeriod today = todayPeriod(QDate::currentDate());
    startDate_->setDate(today.startDate);
    startTime_->setTime(today.startTime);
    endDate_->setDate(today.endDate);
    endTime_->setTime(today.endTime);
    // The dates are set before this block, so they stand even when loading the accounts fails.
    guarded(this, [this] {
        accounts_ = accountList(session_.db());
        auto *model = static_cast<QStandardItemModel *>(account_->model());
        // Removing the rows keeps the model object and its columns, to which the drop-down's view
        // is attached.
        model->removeRows(0, model->rowCount());
        for (const AccountEntry &a : std::as_const(accounts_))
            model->appendRow({new QStandardItem(a.hesno), new QStandardItem(a.hesadi),
                              new QStandardItem(a.grup)});
        // Without accounts the index is -1 and currentText() is empty; accountByName then finds
        // none, and both buttons answer with the not-found message.
        account_->setCurrentIndex(accounts_.isEmpty() ? -1 : 0);
    });
}

// Besides reading the fields it may change one: an end time of 00:00 turns into 23:59 on the
// screen.
reports::ReportPeriod adisyondokum_frm::period() {
    const reports::ReportPeriod p = statementPeriod(startDate_->date(), startTime_->time(),
                                                    endDate_->date(), endTime_->time());
    endTime_->setTime(p.endTime); // the operator sees the end the report covers
    return p;
}

// The definition is built without the period; `p` reaches the bill queries only through run().
void adisyondokum_frm::btnAdisyonClick() {
    const reports::ReportPeriod p = period();
    guarded(this, [&] { run(billsReport(session_.db(), account_->currentText()), p); });
}

// The period is needed twice: statementReport binds its ends into the opening and closing sums,
// and run() applies it to the movements between them. Both must get the same `p`, or the sums
// would not fit the rows.
void adisyondokum_frm::btnExtreClick() {
    const reports::ReportPeriod p = period();
    guarded(this, [&] { run(statementReport(session_.db(), account_->currentText(), p), p); });
}

void adisyondokum_frm::run(const Outcome<reports::ReportDefinition> &report,
                           const reports::ReportPeriod &period) {
    if (!report.ok()) {
        TaskDialog::ask(*report.refusal, this);
        return;
    }
    // Filled by the background work and tested afterwards; if it is still empty, no preview opens.
    std::optional<reports::PreparedReport> prepared;
    const QString programDir = session_.programDir();
    const reports::ReportDefinition definition = *report.value;
    // The work captures these locals by reference, so the call must not return before the work has
    // ended. It uses the `db` it is given, not session_.db(), because a QSqlDatabase connection
    // may only be used in the thread that created it.
    runInBackground(session_.db(), QStringLiteral("Rapor hazırlanıyor..."), this,
                    [&](const QSqlDatabase &db) {
                        prepared = reports::prepareReport(db, definition, period, programDir);
                    });
    if (prepared)
        preview_(this, *prepared);
}

} // namespace kavrano::accounts
