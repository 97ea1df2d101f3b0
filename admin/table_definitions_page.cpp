/*
 * Lists the free tables in an editable grid and saves the rows the operator changes. reload()
 * reads the tables into rows_, which holds the edits until commit() has the pending row posted
 * through post(); deleting a row runs the remove callback. Both callbacks either hand a refusal
 * back to the grid or emit listsChanged. ColourCell draws the colour column and turns a touch into
 * a pending edit. hideNewLine() has to run again whenever the rows of the view change.
 */
#include "admin/table_definitions_page.h"

#include "admin/colour_choice.h"
#include "admin/hall_setup.h"
#include "common/keypad_entry.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::admin {

namespace {



// The values index the column list given to EditableRows and the cells that fill() and post() use,
// so a new column goes before TableColumnCount.
enum TableColumn { Hall, Masa, Sira, Renk, TableColumnCount };

// The colour cell of a table: its colour as a swatch; a touch opens the picker.
class ColourCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The base draws the background and the selection but no text, since initStyleOption()
        // takes the text out.
        QStyledItemDelegate::paint(painter, option, index);
        // "0" or nothing: the table keeps the map's colour.
        const QString stored = index.data(Qt::EditRole).toString();
        const std::optional<QColor> colour =
            stored == QLatin1String("0") ? std::nullopt : colourOf(stored);
        if (!colour)
            return;
        // The view paints its other cells with the same painter, so pen, brush and antialiasing
        // are put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(theme::colour::border());
        painter->setBrush(*colour);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(6, 6, -6, -6), 5, 5);
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                     const QModelIndex &index) override {
        // Acts on the release of the left button, so one touch opens one picker. False leaves the
        // event to the view's usual handling; true, returned even when no colour was picked, keeps
        // a text editor from opening on the cell.
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton ||
            EditableRows::isNewLine(index))
            return false;
        if (const std::optional<QString> picked =
                pickColour(index.data(Qt::EditRole).toString(), qobject_cast<QWidget *>(parent())))
            model->setData(index, *picked, Qt::EditRole); // the row is pending, as any edit
        return true;
    }

protected:
    // The colour is drawn, not its number.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base fills the text in from the model, so it is cleared after that call.
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
};

class TablesPage : public SettingsPage {
public:
    TablesPage(Session &session, QWidget *parent) : SettingsPage(parent), session_(session) {
        setObjectName(QStringLiteral("sayfaMasalar"));
        using Column = EditableRows::Column;
        QList<Column> columns(TableColumnCount);
        columns[Hall] = Column{QStringLiteral("P.O.S."), Column::Text, 50, true, {}};
        columns[Masa] = Column{QStringLiteral("Masa No"), Column::Text, 80, false, {}};
        columns[Sira] = Column{QStringLiteral("Sıra"), Column::Number, 0, false, {}};
        columns[Renk] = Column{QStringLiteral("Renk"), Column::Text, 50, true, {}};
        rows_ = new EditableRows(columns, this);
        QWidget *grid = rows_->addPage(QStringLiteral("masaTanimlari"), {Hall, Masa, Sira, Renk});
        QTableView *view = rows_->view(0);
        // The view takes no ownership of a delegate, so it is made the parent to delete it;
        // ColourCell also hands that parent to the picker.
        view->setItemDelegateForColumn(Renk, new ColourCell(view));
        // A fixed section keeps the width set next.
        view->horizontalHeader()->setSectionResizeMode(Renk, QHeaderView::Fixed);
        view->setColumnWidth(Renk, 120);
        // Tables are added with "Masa Ekle": the grid's new-row line is never shown.
        QAbstractItemModel *shown = view->model();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(shown, signal, this, [this] { hideNewLine(); });
        connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { hideNewLine(); });
        connect(shown, &QAbstractItemModel::modelReset, this, [this] { hideNewLine(); });

        rows_->post = [this](int row) { return post(row); };
        rows_->remove = [this](int row) -> std::optional<Refusal> {
            const std::optional<Refusal> refused = deleteFreeTable(session_.db(), rows_->key(row));
            if (!refused)
                emit listsChanged();
            return refused;
        };
        (new QVBoxLayout(this))->addWidget(grid);
    }

    QString caption() const override { return QStringLiteral("Masa Tanımları"); }

    void reload() override {
        const int current = rows_->currentRow();
        // The rows are rebuilt below, so the selection is remembered by key; 0 means there is
        // nothing to select again.
        const qint64 key = current >= 0 && !rows_->isNewLine(current) ? rows_->key(current) : 0;
        const QList<TableDefinition> tables = readFreeTables(session_.db());
        rows_->clear();
        int select = -1;
        for (const TableDefinition &t : tables) {
            const int row = rows_->appendRow(t.key);
            fill(row, t);
            if (t.key == key)
                select = row;
        }
        rows_->finishLoading();
        hideNewLine();
        rows_->selectRow(select);
    }

    bool commit() override { return rows_->commit(); }

    // Leaves the grid empty; the next reload() fills it.
    void discard() override {
        rows_->clear();
        rows_->finishLoading();
        hideNewLine();
    }

private:
    void fill(int row, const TableDefinition &t) {
        rows_->setText(row, Hall, t.hall);
        rows_->setText(row, Masa, t.masa);
        rows_->setText(row, Sira, t.sira);
        rows_->setText(row, Renk, t.colour);
    }

    // Sets every row, shown as well as hidden, because the view hides by row position: if the new
    // line moves from row 3 to row 0, row 3 now holds a table and must reappear.
    void hideNewLine() {
        QTableView *view = rows_->view(0);
        const QAbstractItemModel *shown = view->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            view->setRowHidden(r, EditableRows::isNewLine(shown->index(r, 0)));
    }

    // Sends all four columns of the row, changed or not. Key 0 marks a row that is not stored yet,
    // and this page creates none.
    std::optional<Refusal> post(int row) {
        if (rows_->key(row) == 0)
            return Refusal{QStringLiteral("D I K K A T"),
                           QString(),
                           QStringLiteral("Masalar \"Masa Ekle\" ile eklenir"),
                           QString(),
                           {QStringLiteral("Tamam")}};
        TableDefinition t;
        t.key = rows_->key(row);
        t.hall = rows_->text(row, Hall);
        t.masa = rows_->text(row, Masa);
        t.sira = rows_->text(row, Sira);
        t.colour = rows_->text(row, Renk);
        const Outcome<TableDefinition> saved = saveTableDefinition(session_.db(), t);
        if (!saved.ok())
            return saved.refusal;
        // The row takes the definition the save handed back, not the one typed.
        fill(row, *saved.value);
        emit listsChanged();
        return std::nullopt;
    }

    // Held by reference, so the session must outlive the page.
    Session &session_;
    EditableRows *rows_;
};

} // namespace

SettingsPage *newTableDefinitionsPage(Session &session, QWidget *parent) {
    return new TablesPage(session, parent);
}

} // namespace kavrano::admin
