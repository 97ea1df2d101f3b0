/*
 * Shows the audit log in a full-screen dialog with a day field, a text filter and a footer of
 * totals. Showing the dialog or picking a day calls load(), which reads the rows and fills the
 * source model; the grid sees that model through a filtering and sorting proxy. The footer is
 * worked out from the proxy's rows, so it has to be refreshed after each load and each filter
 * change. Cells carry separate data for display, sorting and summing.
 */
#include "voids/bugs_frm.h"

#include "common/widgets/day_field.h"
#include "common/widgets/grid_footer.h"

#include "common/decimal.h"
#include "common/turkish_text.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"
#include "voids/audit_log.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano {

// Keeps the rows in which any cell contains the filter text, Turkish case ignored.
class AuditFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Folds the text once here, not for each cell, and makes the proxy test its rows again.
    // Figures derived from the shown rows are the caller's to refresh.
    void setNeedle(const QString &text) {
        needle_ = turkishFold(text.trimmed());
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        if (needle_.isEmpty())
            return true;
        // Compares the displayed text, so a date is found as dd.MM.yyyy and an amount in its
        // formatted form. Each cell is tested on its own; a text that spans two columns does not
        // match.
        const QAbstractItemModel *model = sourceModel();
        for (int c = 0; c < model->columnCount(parent); ++c)
            if (turkishFold(model->index(row, c, parent).data().toString()).contains(needle_))
                return true;
        return false;
    }

private:
    // Already trimmed and folded; cell texts must be folded the same way before comparing.
    QString needle_;
};

namespace {

// The exact figure behind a number cell, for the footer sums.
constexpr int ExactRole = Qt::UserRole + 1;

// Gives -1 for an unknown name. The callers use the result as an index straight away, so the names
// they pass must be in auditLogColumns().
int columnOf(const char *name) {
    const QList<AuditColumn> &columns = auditLogColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == QLatin1String(name))
            return i;
    return -1;
}

// Display text and sort key of one cell.
QStandardItem *cell(const QString &column, const QVariant &value) {
    auto *item = new QStandardItem;
    item->setEditable(false);
    if (column == QLatin1String("GUN")) {
        const QDateTime moment = value.toDateTime();
        item->setText(moment.isValid() ? moment.date().toString(QStringLiteral("dd.MM.yyyy"))
                                       : QString());
        // Sorts by the moment itself, because the shown text begins with the day and would put
        // 02.01 of a new year before 31.12 of the old one.
        item->setData(moment, Qt::UserRole);
        return item;
    }
    const bool amount = column == QLatin1String("total") || column == QLatin1String("indirim");
    const bool figure =
        amount || column == QLatin1String("ADET") || column == QLatin1String("adisyon");
    if (figure) {
        // The amount columns use the money format, ADET and adisyon a plain number. A missing
        // figure shows as blank.
        const std::optional<Decimal> n = Decimal::fromVariant(value);
        item->setText(!n ? QString() : amount ? n->amountText() : n->plainText(QLocale()));
        // The double serves only for sorting, where a missing figure counts as 0. Sums use the
        // exact text, since adding doubles could bring in rounding errors.
        item->setData(n ? n->toDouble() : 0.0, Qt::UserRole);
        item->setData(n ? n->exactText() : QString(), ExactRole);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    }
    item->setText(value.toString());
    // The folded text makes sorting ignore case by Turkish rules, as the filter does.
    item->setData(turkishFold(value.toString()), Qt::UserRole);
    return item;
}

} // namespace

// The footer is built from the grid and its model, so the class must declare grid_ and
// footerModel_ before footer_: members are initialised in the order of declaration. The widgets
// and models have the dialog as parent and are deleted with it. Nothing is read from the database
// here.
bugs_frm::bugs_frm(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), db_(std::move(db)), rows_(new QStandardItemModel(this)),
      filter_(new AuditFilter(this)), footerModel_(new QStandardItemModel(this)),
      grid_(new QTableView(this)), footer_(gridFooter(grid_, footerModel_, this)), day_(new QDateEdit(this)),
      filterEdit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("bugs_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Bug's"));

    const QList<AuditColumn> &columns = auditLogColumns();
    QStringList captions;
    for (const AuditColumn &c : columns)
        captions << c.caption;
    rows_->setHorizontalHeaderLabels(captions);
    // The footer needs the same number of columns as the log, because updateFooter() addresses its
    // cells by log column.
    footerModel_->setColumnCount(int(columns.size()));
    footerModel_->setRowCount(1);

    filter_->setSourceModel(rows_);
    // Without this role the proxy would sort by the displayed text and ignore the keys set in
    // cell().
    filter_->setSortRole(Qt::UserRole);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(filter_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide(); // the footer lines up with the columns
    grid_->setSortingEnabled(true);
    grid_->sortByColumn(columnOf("GUN"), Qt::AscendingOrder);


    auto *all = new QAction(QStringLiteral("Tümü"), grid_);
    all->setObjectName(QStringLiteral("mnTumu"));
    grid_->addAction(all);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(all, &QAction::triggered, this, [this] { load(std::nullopt); });

    day_->setObjectName(QStringLiteral("dtGun"));
    makeTouchDayField(day_);
    // Copied after makeTouchDayField() has set up the day field, so that both fields end up with
    // the same font.
    filterEdit_->setFont(day_->font());
    connect(day_, &QDateEdit::dateChanged, this, [this](QDate day) { load(day); });

    filterEdit_->setObjectName(QStringLiteral("edFiltre"));
    filterEdit_->setPlaceholderText(QStringLiteral("Filtrele"));
    filterEdit_->setClearButtonEnabled(true);
    filterEdit_->setMinimumHeight(56);
    // The filter has to be applied first, because the footer counts the rows it leaves.
    connect(filterEdit_, &QLineEdit::textChanged, this, [this](const QString &text) {
        filter_->setNeedle(text);
        updateFooter();
    });

    QPushButton *allButton = touchButton(QStringLiteral("Tümü"), this, 56);
    allButton->setObjectName(QStringLiteral("btnTumu"));
    // The button triggers the context menu's action, so both ways of showing all days share one
    // handler.
    connect(allButton, &QPushButton::clicked, all, &QAction::trigger);
    QPushButton *closeButton = touchButton(QStringLiteral("Kapat"), this, 56);
    closeButton->setObjectName(QStringLiteral("btnKapat"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // A push button in a dialog is an auto-default button, so Enter in the filter field could
    // otherwise press one of these.
    for (QPushButton *b : {allButton, closeButton})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(day_);
    top->addWidget(allButton);
    top->addWidget(filterEdit_, 1);
    top->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(footer_);
}

// Returns the proxy, so row numbers follow the current filter and sorting, not the order of
// loading.
QAbstractItemModel *bugs_frm::shownRows() const {
    return filter_;
}

QAbstractItemModel *bugs_frm::footerRow() const {
    return footerModel_;
}

void bugs_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not reset the chosen day.
    if (event->spontaneous())
        return;
    const QDate today = QDate::currentDate();
    // setDate() with an unchanged date emits no dateChanged, so that case loads directly. Either
    // way the log is read once.
    if (day_->date() == today)
        load(today);
    else
        day_->setDate(today); // loads through dateChanged
}

void bugs_frm::load(std::optional<QDate> day) {
    // Read into a local list first, so a failed read leaves the rows and footer on screen
    // untouched.
    QList<QVariantList> read;
    if (!guarded(this, [&] { read = readAuditLog(db_, day); }))
        return;
    const QList<AuditColumn> &columns = auditLogColumns();
    // Removes only the rows; clear() on the model would also drop the column captions.
    rows_->removeRows(0, rows_->rowCount());
    for (const QVariantList &row : read) {
        QList<QStandardItem *> items;
        // The position in the row matches the column list because readAuditLog() builds its rows
        // from the same list.
        for (int c = 0; c < columns.size(); ++c)
            items << cell(columns.at(c).name, row.value(c));
        rows_->appendRow(items);
    }
    grid_->resizeColumnsToContents();
    updateFooter();
}

// Adds up ADET and counts the rows with text in the product, item transfer and bill transfer
// columns. Two shown rows with quantities 2 and 1.5 and one product name give a sum of 3.5 and a
// product count of 1.
void bugs_frm::updateFooter() {
    const int quantity = columnOf("ADET");
    const int counted[] = {columnOf("URUN_ADI"), columnOf("item_trans"), columnOf("bill_trans")};
    Decimal sum;
    int counts[3] = {0, 0, 0};
    for (int r = 0; r < filter_->rowCount(); ++r) {
        // Proxy and source rows differ once the grid is sorted or filtered, so the row is mapped
        // back before the source items are read.
        const QModelIndex source = filter_->mapToSource(filter_->index(r, 0));
        sum += Decimal::fromVariantOr(rows_->item(source.row(), quantity)->data(ExactRole));
        for (int i = 0; i < 3; ++i)
            if (!rows_->item(source.row(), counted[i])->text().trimmed().isEmpty())
                ++counts[i];
    }
    // setItem() deletes the item it replaces, so the alignment has to be set again on each
    // refresh.
    footerModel_->setItem(0, quantity, new QStandardItem(sum.amountText()));
    footerModel_->item(0, quantity)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 3; ++i)
        footerModel_->setItem(0, counted[i], new QStandardItem(QString::number(counts[i])));
}

} // namespace kavrano
