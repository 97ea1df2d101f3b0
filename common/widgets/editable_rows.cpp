/*
 * Keeps the rows of one table in a single item model and shows them in grid pages, each with its
 * own sorting and filtering proxy and its own delegate for editors. An edit reaches the model
 * through the delegate, and the model's change signal marks that row as pending. When the current
 * row moves elsewhere, the pending row goes to post, and the move goes on only if post accepts it.
 * Row numbers here are rows of the shared model, not of a page's sorted view. The setters count
 * loading_ up and down around their writes, so that these are not taken for edits.
 */
#include "common/widgets/editable_rows.h"

#include "common/decimal.h"
#include "common/turkish_text.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano {

namespace {

constexpr int KeyRole = Qt::UserRole + 1;     // on column 0: the row's key
constexpr int NewLineRole = Qt::UserRole + 2; // on column 0: the new-row line
constexpr int EmptyRole = Qt::UserRole + 3;   // on a check cell: never set

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// One page's view of the rows: its filter text, its captions, its sort order, and the
// new-row line always last.
class PageProxy : public QSortFilterProxyModel {
public:
    PageProxy(QList<int> shown, QHash<int, QString> captions, QObject *parent)
        : QSortFilterProxyModel(parent), shown_(std::move(shown)), captions_(std::move(captions)) {}

    // The needle is folded once here and each cell is folded in filterAcceptsRow(), so both sides
    // of the comparison have the same form. Blank text gives an empty needle, which lets every row
    // through.
    void setNeedle(const QString &text) {
        needle_ = turkishFold(text.trimmed());
        invalidateFilter();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && captions_.contains(section))
            return captions_.value(section);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    // Only the columns this page shows are searched, so a match in a hidden column does not keep a
    // row. The new-row line passes whatever the needle is; otherwise a filter would take away the
    // place to add a row.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const QAbstractItemModel *rows = sourceModel();
        if (needle_.isEmpty() || rows->index(row, 0, parent).data(NewLineRole).toBool())
            return true;
        for (int c : shown_)
            if (turkishFold(rows->index(row, c, parent).data().toString()).contains(needle_))
                return true;
        return false;
    }

    // For a descending sort Qt calls this with the two sides swapped, so the new-row line has to
    // count as the greatest when ascending and as the smallest when descending to end up last both
    // times.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override {
        const bool leftNew = left.siblingAtColumn(0).data(NewLineRole).toBool();
        const bool rightNew = right.siblingAtColumn(0).data(NewLineRole).toBool();
        if (leftNew || rightNew) // last whichever way the column sorts
            return (sortOrder() == Qt::AscendingOrder) ? rightNew && !leftNew
                                                       : leftNew && !rightNew;
        const QVariant a = left.data(Qt::EditRole);
        const QVariant b = right.data(Qt::EditRole);
        // One date is enough to compare as dates: an empty cell becomes an invalid QDate, which is
        // less than any valid one, so rows without a date come first when ascending.
        if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
            return a.toDate() < b.toDate();
        const QString at = left.data().toString();
        const QString bt = right.data().toString();
        // Figures compare by value only when both cells parse: 9 comes before 10, while as text
        // "10" would come before "9". If either does not parse, both are compared by their Turkish
        // sort keys.
        const std::optional<Decimal> an = Decimal::fromLocaleText(at);
        const std::optional<Decimal> bn = Decimal::fromLocaleText(bt);
        if (an && bn)
            return *an < *bn;
        return turkishSortKey(at) < turkishSortKey(bt);
    }

private:
    QList<int> shown_;
    QHash<int, QString> captions_;
    QString needle_;
};

// The editors of one page: none on read-only columns, limited lines, lists and dates.
class PageDelegate : public QStyledItemDelegate {
public:
    PageDelegate(const EditableRows *rows, QSet<int> readOnly, QObject *parent)
        : QStyledItemDelegate(parent), rows_(rows), readOnly_(std::move(readOnly)) {}

    QWidget *open() const { return open_; }
    // Writes the open editor's value to the model and then closes the editor; closing first would
    // lose what was typed. The pointer is copied because destroyEditor() clears open_ while the
    // view handles the close.
    void finish() {
        if (!open_)
            return;
        QWidget *editor = open_;
        emit commitData(editor);
        emit closeEditor(editor);
    }

    // Returning nullptr tells the view that the cell has no editor. A column is closed to editing
    // either on this page alone (readOnly_) or on all pages (the column's own flag). Check cells
    // are ticked directly through their item flag and need no editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        const EditableRows::Column &c = rows_->column(index.column());
        if (readOnly_.contains(index.column()) || c.readOnly ||
            c.kind == EditableRows::Column::Amount || c.kind == EditableRows::Column::Check)
            return nullptr;
        QWidget *editor = nullptr;
        switch (c.kind) {
        case EditableRows::Column::Choice: {
            auto *box = new QComboBox(parent);
            box->addItems(c.choices);
            editor = box;
            break;
        }
        case EditableRows::Column::Date: {
            auto *day = new QDateEdit(parent);
            day->setCalendarPopup(true);
            day->setDisplayFormat(DateFormat);
            editor = day;
            break;
        }
        case EditableRows::Column::Number: {
            auto *line = new QLineEdit(parent);
            // The pattern limits the characters, not the form: "-1.234,50" passes, but so do an
            // empty text and a lone "-". Whoever reads the cell still has to parse it.
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?[0-9.,]*")), line));
            editor = line;
            break;
        }
        default: {
            auto *line = new QLineEdit(parent);
            if (c.width > 0)
                line->setMaxLength(c.width);
            editor = line;
        }
        }
        Q_UNUSED(option);
        // Only line editors get the pop-up keyboard; lists and dates are picked by touch.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            rows_->keyboard()->attach(line);
        // Remembered so that finish() can reach the editor from outside the view. It is mutable
        // because Qt declares this method const.
        open_ = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A text that is not among the choices gives index -1, which leaves the box with
            // nothing selected.
            box->setCurrentIndex(box->findText(index.data().toString()));
            return;
        }
        if (auto *day = qobject_cast<QDateEdit *>(editor)) {
            const QDate d = index.data(Qt::EditRole).toDate();
            // QDateEdit cannot show an empty date, so a cell without one opens on today.
            day->setDate(d.isValid() ? d : QDate::currentDate());
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        if (auto *day = qobject_cast<QDateEdit *>(editor)) {
            model->setData(index, day->date());
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // Opening a cell and leaving it as it was must not make the row pending. Without this
            // test a cell that never had a value would be set to an empty string, which the model
            // reports as a change.
            if (line->text() != index.data(Qt::EditRole).toString())
                model->setData(index, line->text());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override {
        // Only the remembered editor clears open_, so the late end of an older editor does not
        // make finish() miss a newer one.
        if (editor == open_)
            open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QString displayText(const QVariant &value, const QLocale &locale) const override {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(DateFormat);
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    const EditableRows *rows_;
    QSet<int> readOnly_;
    mutable QPointer<QWidget> open_;
};

EditableRows::EditableRows(QList<Column> columns, QWidget *owner)
    : QObject(owner), columns_(std::move(columns)), owner_(owner),
      model_(new QStandardItemModel(0, int(columns_.size()), this)) {
    QStringList captions;
    for (const Column &c : columns_)
        captions << c.caption;
    model_->setHorizontalHeaderLabels(captions);
    // Every cell change not made under loading_ ends up here: an editor's value, a tick, or a
    // write by a caller straight through model().
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *changed) {
        if (loading_ > 0)
            return;
        // The first tick turns an empty check into a real yes or no. This write raises itemChanged
        // once more, but the nested call sets the same value again, which QStandardItem does not
        // report, so it stops there.
        if (changed->isCheckable())
            changed->setData(false, EmptyRole);
        pending_ = changed->row();
    });
}

// Made at the first use and then shared by the editors of all pages; owner_ is its parent and
// deletes it.
ScreenKeyboard *EditableRows::keyboard() const {
    if (!keyboard_)
        keyboard_ = new ScreenKeyboard(owner_);
    return keyboard_;
}

// Takes effect when the next editor opens, since a list is filled from the column as it is
// created.
void EditableRows::setChoices(int column, const QStringList &choices) {
    columns_[column].choices = choices;
}

QWidget *EditableRows::addPage(const QString &name, const QList<int> &shown,
                               const QHash<int, QString> &captions, const QSet<int> &readOnly) {
    // The page's place in pages_, fixed before it is appended. The lambdas below keep this number
    // and look the page up when they run, because the list may move its elements as it grows.
    const int index = int(pages_.size());
    auto *page = new QWidget(owner_);
    page->setObjectName(name);
    Page p;
    p.view = new QTableView(page);
    p.view->setObjectName(name + QStringLiteral("_grid"));
    p.proxy = new PageProxy(shown, captions, this);
    p.proxy->setSourceModel(model_);
    p.delegate = new PageDelegate(this, readOnly, this);
    p.view->setModel(p.proxy);
    p.view->setItemDelegate(p.delegate);
    p.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.view->setSelectionMode(QAbstractItemView::SingleSelection);
    p.view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Turning sorting on sorts at once by the header's current section, so the reset to column -1
    // has to come after it.
    p.view->setSortingEnabled(true);
    p.view->sortByColumn(-1, Qt::AscendingOrder); // load order until a column is clicked
    p.view->verticalHeader()->setDefaultSectionSize(44);
    // Every caption readable: columns are as wide as their caption or their widest value.
    p.view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns are hidden in the view, not filtered out of the proxy, so a column number means the
    // same in the view, the delegate and the model.
    for (int c = 0; c < columns_.size(); ++c)
        p.view->setColumnHidden(c, !shown.contains(c));
    p.view->installEventFilter(this);
    // Has to come after setModel(), which gives the view a new selection model; a connection to
    // the earlier one would never fire.
    connect(p.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, index](const QModelIndex &current) {
                currentChanged(index, current.isValid()
                                          ? pages_.at(index).proxy->mapToSource(current).row()
                                          : -1);
            });

    p.filter = new QLineEdit(page);
    p.filter->setObjectName(name + QStringLiteral("_filtre"));
    p.filter->setPlaceholderText(QStringLiteral("Filtrele"));
    p.filter->setClearButtonEnabled(true);
    p.filter->setMinimumHeight(44);
    connect(p.filter, &QLineEdit::textChanged, p.proxy, &PageProxy::setNeedle);

    p.remove = touchButton(QStringLiteral("Sil"), page, 44);
    p.remove->setObjectName(name + QStringLiteral("_sil"));
    connect(p.remove, &QPushButton::clicked, this, [this, index] {
        // removeCurrent() works on the current row of lastPage_, so the button's own page is set
        // first.
        lastPage_ = index;
        removeCurrent();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(p.filter, 1);
    top->addWidget(p.remove);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(p.view, 1);
    pages_.append(p);
    return page;
}

QTableView *EditableRows::view(int page) const {
    return pages_.at(page).view;
}

QLineEdit *EditableRows::filterEdit(int page) const {
    return pages_.at(page).filter;
}

QPushButton *EditableRows::deleteButton(int page) const {
    return pages_.at(page).remove;
}

void EditableRows::clear() {
    ++loading_;
    // Dropped first: the current row moves while the rows go, which would post it.
    pending_ = -1;
    model_->removeRows(0, model_->rowCount());
    --loading_;
}

// Gives the new row's number in the model: 0 for the first row after clear(). Rows go to the end,
// so finishLoading() must come after the last one for the new-row line to stay below them.
int EditableRows::appendRow(qint64 key) {
    ++loading_;
    QList<QStandardItem *> items;
    for (const Column &c : columns_) {
        auto *cell = new QStandardItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (c.kind == Column::Check) {
            flags |= Qt::ItemIsUserCheckable;
            // Unchecked together with EmptyRole makes check() answer nullopt until the cell is
            // ticked or setCheck() gives it a value.
            cell->setData(Qt::Unchecked, Qt::CheckStateRole);
            cell->setData(true, EmptyRole);
        } else if (!c.readOnly && c.kind != Column::Amount) {
            flags |= Qt::ItemIsEditable;
        }
        if (c.kind == Column::Number || c.kind == Column::Amount)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->setFlags(flags);
        items << cell;
    }
    // The key and the new-row mark sit on the cell of column 0, so they move with the row, and the
    // column list must not be empty.
    items.first()->setData(key, KeyRole);
    items.first()->setData(false, NewLineRole);
    model_->appendRow(items);
    --loading_;
    return model_->rowCount() - 1;
}

void EditableRows::appendNewLine() {
    if (!newRowLine_)
        return;
    const int row = appendRow(0);
    ++loading_;
    item(row, 0)->setData(true, NewLineRole);
    --loading_;
}

void EditableRows::finishLoading() {
    appendNewLine();
    // A load leaves nothing pending, even if cells were written through model() on the way.
    pending_ = -1;
}

QStandardItem *EditableRows::item(int row, int column) const {
    return model_->item(row, column);
}

qint64 EditableRows::key(int row) const {
    return item(row, 0)->data(KeyRole).toLongLong();
}

void EditableRows::setKey(int row, qint64 key) {
    ++loading_;
    item(row, 0)->setData(key, KeyRole);
    --loading_;
}

// Any row number may be asked, including the -1 that currentRow() gives for none; outside the
// model the answer is false.
bool EditableRows::isNewLine(int row) const {
    return row >= 0 && row < model_->rowCount() && item(row, 0)->data(NewLineRole).toBool();
}

bool EditableRows::isNewLine(const QModelIndex &index) {
    return index.siblingAtColumn(0).data(NewLineRole).toBool();
}

// Takes the new-row line as present, so the count holds once finishLoading() has run.
int EditableRows::rowCount() const {
    return model_->rowCount() - (newRowLine_ ? 1 : 0);
}

QString EditableRows::text(int row, int column) const {
    return item(row, column)->data(Qt::EditRole).toString();
}

// Under loading_, so that a value filled in by code, such as a default written by post, does not
// mark the row as edited.
void EditableRows::setText(int row, int column, const QString &text) {
    ++loading_;
    item(row, column)->setData(text, Qt::EditRole);
    --loading_;
}

std::optional<bool> EditableRows::check(int row, int column) const {
    const QStandardItem *cell = item(row, column);
    if (cell->data(EmptyRole).toBool())
        return std::nullopt;
    return cell->checkState() == Qt::Checked;
}

// An empty value is stored as unchecked plus EmptyRole. Both writes are under loading_, as the
// signal handler would otherwise clear EmptyRole and mark the row pending.
void EditableRows::setCheck(int row, int column, std::optional<bool> value) {
    ++loading_;
    QStandardItem *cell = item(row, column);
    cell->setCheckState(value.value_or(false) ? Qt::Checked : Qt::Unchecked);
    cell->setData(!value.has_value(), EmptyRole);
    --loading_;
}

QDate EditableRows::date(int row, int column) const {
    return item(row, column)->data(Qt::EditRole).toDate();
}

void EditableRows::setDate(int row, int column, const QDate &date) {
    ++loading_;
    // An invalid date is stored as no value at all, which leaves the cell blank; date() then gives
    // an invalid QDate back.
    item(row, column)->setData(date.isValid() ? QVariant(date) : QVariant(), Qt::EditRole);
    --loading_;
}

void EditableRows::closeEditors() {
    for (const Page &p : pages_)
        p.delegate->finish();
}

// Editors are closed first, since text still in an editor has not reached the model and its row
// may not be pending yet. With nothing pending the answer is true and post is not called.
bool EditableRows::commit() {
    closeEditors();
    if (pending_ < 0)
        return true;
    const int row = pending_;
    // A refused row stays current; again once a click that left it has been handled, so
    // that the selection follows.
    const auto stay = [this, row] {
        selectRow(row);
        QTimer::singleShot(0, this, [this, row] {
            if (pending_ == row)
                selectRow(row);
        });
    };
    std::optional<Refusal> refusal;
    // Without a post function the row counts as accepted. An exception from post is shown by
    // guarded() and handled like a refusal: the row stays pending and current.
    if (!guarded(owner_, [&] { refusal = post ? post(row) : std::nullopt; })) {
        stay();
        return false;
    }
    if (refusal) {
        if (!refusal->text().isEmpty())
            TaskDialog::ask(*refusal, owner_);
        stay();
        return false;
    }
    pending_ = -1;
    // The posted new-row line becomes an ordinary row and a fresh line follows: if row 4 was the
    // new line, it keeps number 4 and row 5 is the new one. The proxies then filter and sort
    // again, because both rows have changed their standing.
    if (isNewLine(row)) {
        ++loading_;
        item(row, 0)->setData(false, NewLineRole);
        --loading_;
        appendNewLine();
        for (const Page &p : pages_)
            p.proxy->invalidate();
    }
    return true;
}

int EditableRows::currentRow() const {
    if (pages_.isEmpty())
        return -1;
    const Page &p = pages_.at(lastPage_);
    const QModelIndex current = p.view->currentIndex();
    return current.isValid() ? p.proxy->mapToSource(current).row() : -1;
}

// Makes the row current on each page that shows it and keeps that page's current column. A page
// whose filter hides the row is left as it is. returning_ stops currentChanged() from taking these
// moves for the user's.
void EditableRows::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount() || pages_.isEmpty())
        return;
    returning_ = true;
    for (const Page &p : pages_) {
        const QModelIndex at = p.proxy->mapFromSource(model_->index(row, 0));
        if (!at.isValid())
            continue;
        const int column =
            p.view->currentIndex().isValid() ? p.view->currentIndex().column() : at.column();
        p.view->setCurrentIndex(at.siblingAtColumn(column));
    }
    returning_ = false;
}

// With row 2 pending and a click on row 5, row 2 is posted first. If it is refused, commit() has
// already put the selection back on 2 and nothing is emitted; otherwise the other pages move to 5
// and the signal goes out. commit() itself only appends rows, so 5 still names the same row
// afterwards.
void EditableRows::currentChanged(int page, int row) {
    if (returning_)
        return;
    lastPage_ = page;
    if (pending_ >= 0 && row != pending_ && !commit())
        return;
    // The other pages follow, so that each shows the same row as current.
    selectRow(row);
    emit currentRowChanged(row);
}

bool EditableRows::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        for (int i = 0; i < pages_.size(); ++i)
            if (pages_.at(i).view == watched) {
                lastPage_ = i;
                removeCurrent();
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}

void EditableRows::removeCurrent() {
    closeEditors();
    const int row = currentRow();
    if (row < 0)
        return;
    // The new-row line has no saved row behind it, so remove is not called; a blank line takes its
    // place.
    if (isNewLine(row)) {
        ++loading_;
        model_->removeRow(row);
        --loading_;
        pending_ = -1;
        appendNewLine();
        return;
    }
    std::optional<Refusal> refusal;
    // Without a remove function only the grid's row goes. After an exception or a refusal the row
    // stays in the grid.
    if (!guarded(owner_, [&] { refusal = remove ? remove(row) : std::nullopt; }))
        return;
    if (refusal) {
        TaskDialog::ask(*refusal, owner_);
        return;
    }
    ++loading_;
    model_->removeRow(row);
    --loading_;
    // Rows below the removed one move up by one: with row 4 gone, a pending row 7 is now row 6.
    if (pending_ == row)
        pending_ = -1;
    else if (pending_ > row)
        --pending_;
    // Sent even when the number is the same as before, because it may now stand for the row that
    // moved up.
    emit currentRowChanged(currentRow());
}

} // namespace kavrano
