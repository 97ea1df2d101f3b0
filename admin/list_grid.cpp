/*
 * Ties a list's description to an editable grid: its columns become grid columns, stored rows are
 * read into cells, and a grid row is turned back into a ListRow for saving. The grid calls back
 * into post() and remove(), which hand the row to the list's logic and announce success through
 * saved(). The counter filling_ tells writes made by loading from the operator's edits.
 */
#include "admin/list_grid.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace kavrano::admin {

namespace {

QList<EditableRows::Column> gridColumns(const ListDefinition &definition) {
    using G = EditableRows::Column;
    QList<G> columns;
    for (const ListColumn &c : definition.columns) {
        G g{c.caption, G::Text, c.width, c.readOnly, {}};
        switch (c.kind) {
        case ListColumn::Key:
            g.readOnly = true;
            break;
        case ListColumn::Text:
            break;
        case ListColumn::Choice:
            g.kind = G::Choice;
            break;
        case ListColumn::Number:
        case ListColumn::Whole:
            g.kind = G::Number;
            break;
        case ListColumn::Flag:
            g.kind = G::Check;
            break;
        case ListColumn::Date:
            g.kind = G::Date;
            break;
        }
        columns << g;
    }
    return columns;
}

} // namespace

// rows_ is built from definition_, so definition_ must stay declared before it in the class.
ListGrid::ListGrid(Session &session, ListId list, const QString &name, QWidget *owner)
    : QObject(owner), session_(session), definition_(listDefinition(list)),
      rows_(new EditableRows(gridColumns(definition_), owner)) {
    rows_->setNewRowLine(definition_.canInsert);
    QList<int> shown;
    for (int c = 0; c < definition_.columns.size(); ++c)
        shown << c;
    page_ = rows_->addPage(name, shown);
    rows_->deleteButton(0)->setVisible(definition_.canDelete);
    rows_->post = [this](int row) { return post(row); };
    rows_->remove = [this](int row) { return remove(row); };
    // The model reports the code's own writes too, so cellEdited goes out only while filling_ is
    // 0.
    connect(rows_->model(), &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (filling_ == 0)
            emit cellEdited(item->row(), item->column());
    });
}

// Remembers the current row by key, because its position may shift once the rows are read again.
// Key 0 is not looked for, and select stays -1 when the key is gone.
void ListGrid::reload() {
    const int current = rows_->currentRow();
    const qint64 currentKey = current >= 0 ? rows_->key(current) : 0;
    const QSqlDatabase db = session_.db();
    for (int c = 0; c < definition_.columns.size(); ++c)
        if (definition_.columns.at(c).kind == ListColumn::Choice)
            rows_->setChoices(c, listChoices(db, definition_.columns.at(c).choices));
    const QList<ListRow> stored = readList(db, definition_.id);
    // A counter rather than a flag, since fill() raises it too: 1 here, 2 inside fill(), back to
    // 1, and 0 after finishLoading().
    ++filling_;
    rows_->clear();
    int select = -1;
    for (const ListRow &values : stored) {
        const int row = rows_->appendRow(values.key);
        fill(row, values);
        if (values.key == currentKey && currentKey != 0)
            select = row;
    }
    rows_->finishLoading();
    --filling_;
    rows_->selectRow(select);
}

void ListGrid::discard() {
    ++filling_;
    rows_->clear();
    rows_->finishLoading();
    --filling_;
}

// Cells follow the order of the description's columns, which fill() relies on. A flag without a
// state becomes an invalid QVariant; figures and choices go as the text shown.
ListRow ListGrid::rowAt(int row) const {
    ListRow values;
    values.key = rows_->key(row);
    for (int c = 0; c < definition_.columns.size(); ++c) {
        switch (definition_.columns.at(c).kind) {
        case ListColumn::Flag: {
            const std::optional<bool> ticked = rows_->check(row, c);
            values.cells << (ticked ? QVariant(*ticked) : QVariant());
            break;
        }
        case ListColumn::Date:
            values.cells << rows_->date(row, c);
            break;
        default:
            values.cells << rows_->text(row, c);
        }
    }
    return values;
}

void ListGrid::fill(int row, const ListRow &values) {
    ++filling_;
    rows_->setKey(row, values.key);
    for (int c = 0; c < definition_.columns.size(); ++c) {
        // Past the end of the cells value(c) gives an invalid QVariant, so a short row yields an
        // unset flag, a null date or an empty text.
        const QVariant cell = values.cells.value(c);
        switch (definition_.columns.at(c).kind) {
        case ListColumn::Flag:
            rows_->setCheck(row, c,
                            cell.isValid() ? std::optional<bool>(cell.toBool()) : std::nullopt);
            break;
        case ListColumn::Date:
            rows_->setDate(row, c, cell.toDate());
            break;
        default:
            rows_->setText(row, c, cell.toString());
        }
    }
    --filling_;
}

// A refused row is left as typed; an accepted one is overwritten with what saveListRow gives back,
// key included.
std::optional<Refusal> ListGrid::post(int row) {
    const Outcome<ListRow> saved = saveListRow(session_.db(), definition_.id, rowAt(row));
    if (!saved.ok())
        return saved.refusal;
    fill(row, *saved.value);
    // Needs this-> because the local variable saved hides the signal.
    emit this->saved();
    return std::nullopt;
}

std::optional<Refusal> ListGrid::remove(int row) {
    if (std::optional<Refusal> refused = deleteListRow(session_.db(), definition_.id, rows_->key(row)))
        return refused;
    emit saved();
    return std::nullopt;
}

} // namespace kavrano::admin
