/*
 * Shows rows in a table that can be filtered and sorted but not edited. addRow turns typed cells
 * into items of a source model, which carry their shown text and hidden values for sorting, day
 * filtering and summing. A proxy model picks and orders the rows, and the view, tagOf and
 * refreshFooter read through that proxy. Whatever changes the rows or a filter therefore calls
 * refreshFooter afterwards, so that the footer matches what is on screen.
 */
#include "common/widgets/read_only_grid.h"

#include "common/turkish_text.h"
#include "common/widgets/grid_footer.h"
#include "common/widgets/screen_keyboard.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano {

namespace {
// Sorting reads this value, not the shown text: as text, 09.02 would come before 10.01 of the same
// year.
constexpr int SortRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
constexpr int DayRole = Qt::UserRole + 2;
constexpr int ValueRole = Qt::UserRole + 3; // an amount's exact text, for the footer
} // namespace

// The typed filter over every column (Turkish case ignored), and the grid's own day filter.
class ReadOnlyRowFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setTyped(const QString &typed) {
        // Folded once here; each cell is folded the same way when compared.
        typed_ = turkishFold(typed);
        invalidateFilter();
    }
    void setDay(int column, std::optional<QDate> day) {
        dayColumn_ = column;
        day_ = day;
        invalidateFilter();
    }

protected:
    // The day filter and the typed one must both pass. A cell that holds no day gives an invalid
    // QDate, which equals no valid day, so its row drops out while a day is set.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const QAbstractItemModel *m = sourceModel();
        if (day_ && m->index(row, dayColumn_, parent).data(DayRole).toDate() != *day_)
            return false;
        if (typed_.isEmpty())
            return true;
        // Matches the shown text, so a day is found as it is written: "03.05" finds the third of
        // May in any year. One matching column is enough.
        for (int c = 0; c < m->columnCount(); ++c)
            if (turkishFold(m->index(row, c, parent).data().toString()).contains(typed_))
                return true;
        return false;
    }

private:
    QString typed_;
    int dayColumn_ = 0;
    std::optional<QDate> day_;
};

ReadOnlyGrid::ReadOnlyGrid(const QString &name, QList<Column> columns, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)),
      rows_(new QStandardItemModel(0, int(columns_.size()), this)), proxy_(new ReadOnlyRowFilter(this)),
      footer_(new QStandardItemModel(1, int(columns_.size()), this)), view_(new QTableView(this)),
      filter_(new QLineEdit(this)) {
    setObjectName(name);
    QStringList captions;
    for (const Column &c : columns_)
        captions << c.caption;
    rows_->setHorizontalHeaderLabels(captions);
    proxy_->setSourceModel(rows_);
    proxy_->setSortRole(SortRole);
    filter_->setObjectName(QStringLiteral("filtre"));
    filter_->setPlaceholderText(QStringLiteral("Filtrele"));
    filter_->setMinimumHeight(44);
    (new ScreenKeyboard(this))->attach(filter_);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString &typed) {
        proxy_->setTyped(typed);
        refreshFooter();
    });
    view_->setObjectName(QStringLiteral("grid"));
    view_->setModel(proxy_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a header sorts by it; rows added later take their place in that order, as the
    // proxy sorts dynamically by default.
    view_->setSortingEnabled(true);
    view_->verticalHeader()->hide(); // the footer lines up with the columns
    view_->verticalHeader()->setDefaultSectionSize(44);
    // Every column as wide as its widest text, a last column of text taking what is left (an
    // amount stays by its neighbours); a grid wider than its window scrolls sideways rather
    // than cutting names.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view_->horizontalHeader()->setStretchLastSection(!columns_.isEmpty() &&
                                                     columns_.last().kind == Column::Text);
    connect(view_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowActivated(tagOf(index.row())); });
    connect(view_, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit rowClicked(tagOf(index.row())); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filter_);
    layout->addWidget(view_, 1);
    bool hasFooter = false;
    for (const Column &c : columns_)
        hasFooter = hasFooter || c.footer != Column::None;
    if (hasFooter) {
        layout->addWidget(gridFooter(view_, footer_, this)); // it follows the grid's columns
    }
}

void ReadOnlyGrid::clear() {
    // Takes out the rows alone; QStandardItemModel::clear would drop the captions too.
    rows_->removeRows(0, rows_->rowCount());
    refreshFooter();
}

// The cell's own type chooses how it is shown and sorted, not the kind of its column. A row needs
// at least one cell, since the first one carries the tag.
void ReadOnlyGrid::addRow(const QList<Cell> &cells, int tag) {
    QList<QStandardItem *> items;
    for (const Cell &cell : cells) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        if (const auto *text = std::get_if<QString>(&cell)) {
            item->setText(*text);
            item->setData(turkishSortKey(*text), SortRole);
        } else if (const auto *day = std::get_if<QDate>(&cell)) {
            item->setText(day->toString(QStringLiteral("dd.MM.yyyy")));
            item->setData(*day, SortRole);
            item->setData(*day, DayRole);
        } else {
            const Decimal value = std::get<Decimal>(cell);
            item->setText(value.amountText());
            // The double serves the ordering alone; sums start from the exact text, so they gather
            // no binary rounding.
            item->setData(value.toDouble(), SortRole);
            item->setData(value.exactText(), ValueRole);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        items << item;
    }
    items.first()->setData(tag, TagRole);
    // Appended with its values already set, so the proxy filters and sorts a finished row.
    rows_->appendRow(items);
    refreshFooter();
}

void ReadOnlyGrid::sortBy(int column, Qt::SortOrder order) {
    view_->sortByColumn(column, order);
}

void ReadOnlyGrid::setOnlyDay(int column, std::optional<QDate> day) {
    proxy_->setDay(column, day);
    refreshFooter();
}

QAbstractItemModel *ReadOnlyGrid::shown() const {
    return proxy_;
}

QAbstractItemModel *ReadOnlyGrid::footer() const {
    return footer_;
}

// Goes through the proxy, so the tag belongs to the row seen there after sorting and filtering.
int ReadOnlyGrid::tagOf(int shownRow) const {
    if (shownRow < 0 || shownRow >= proxy_->rowCount())
        return -1;
    return proxy_->index(shownRow, 0).data(TagRole).toInt();
}

// Builds the single footer row anew from the rows the proxy shows; a column without a footer gets
// an empty text.
void ReadOnlyGrid::refreshFooter() {
    for (int c = 0; c < columns_.size(); ++c) {
        QString text;
        if (columns_.at(c).footer == Column::Sum) {
            Decimal sum;
            // A value that cannot be read as a Decimal adds zero.
            for (int r = 0; r < proxy_->rowCount(); ++r)
                sum += Decimal::fromString(proxy_->index(r, c).data(ValueRole).toString())
                           .value_or(Decimal());
            const ReadOnlyGrid::Column &column = columns_.at(c);
            // Rounded after summing, not row by row: with 0 places, 0.4 + 0.4 + 0.4 gives 1, not
            // 0.
            text = column.sumPlaces < 0
                       ? sum.amountText()
                       : column.sumPrefix + sum.round(column.sumPlaces).plainText();
        } else if (columns_.at(c).footer == Column::Count) {
            int count = 0;
            for (int r = 0; r < proxy_->rowCount(); ++r)
                count += proxy_->index(r, c).data().toString().isEmpty() ? 0 : 1;
            text = QString::number(count);
        }
        auto *item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model owns the new item and deletes the one it replaces.
        footer_->setItem(0, c, item);
    }
}

} // namespace kavrano
