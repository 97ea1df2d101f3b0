// Rows of one table edited in grids, as the card screens edit them: the last row is the
// new-row line, a changed row is posted when the current row moves away from it (a refused
// post keeps it current), each grid page has its filter line ("Filtrele") and sorts by its
// columns. Several pages may show different columns of the same rows.
#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace kavrano {
class ScreenKeyboard;
}

namespace kavrano {

class PageDelegate;
class PageProxy;

class EditableRows : public QObject {
    Q_OBJECT
public:
    struct Column {
        enum Kind {
            Text,   // up to `width` characters
            Number, // a figure typed in the locale's form
            Amount, // a figure shown "#,##0.00", never edited
            Check,
            Choice, // one of `choices`
            Date
        };
        QString caption;
        Kind kind = Text;
        int width = 0;
        bool readOnly = false;
        QStringList choices;
    };

    EditableRows(QList<Column> columns, QWidget *owner);

    QStandardItemModel *model() const { return model_; }
    const Column &column(int c) const { return columns_.at(c); }
    void setChoices(int column, const QStringList &choices);

    // A grid page showing `shown` columns, with its own captions and read-only columns, a
    // filter line above it and a "Sil" button. Gives the page's widget.
    // The pop-up keyboard that a second tap into a cell's text or figure editor brings up,
    // so that no cell needs a physical keyboard.
    ScreenKeyboard *keyboard() const;

    QWidget *addPage(const QString &name, const QList<int> &shown,
                     const QHash<int, QString> &captions = {}, const QSet<int> &readOnly = {});
    QTableView *view(int page) const;
    QLineEdit *filterEdit(int page) const;
    QPushButton *deleteButton(int page) const;

    // Writes a row to the database; it may rewrite cells (defaults, the key). A refusal
    // keeps the row pending and is shown; one without texts keeps it without a word.
    std::function<std::optional<Refusal>(int row)> post;
    // Deletes a saved row from the database; a refusal keeps it.
    std::function<std::optional<Refusal>(int row)> remove;

    // Without the new-row line, rows are only changed, never added (lists that take no
    // inserts). Set before the first load.
    void setNewRowLine(bool on) { newRowLine_ = on; }

    // Loading: clear(), then appendRow() and the setters per row, then finishLoading(),
    // which adds the new-row line.
    void clear();
    int appendRow(qint64 key);
    void finishLoading();

    qint64 key(int row) const; // 0 on the new-row line
    void setKey(int row, qint64 key);
    bool isNewLine(int row) const;
    // Whether a cell of a page's view (or of the rows) is on the new-row line.
    static bool isNewLine(const QModelIndex &index);
    int rowCount() const; // without the new-row line

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    std::optional<bool> check(int row, int column) const; // empty until ticked or loaded
    void setCheck(int row, int column, std::optional<bool> value);
    QDate date(int row, int column) const;
    void setDate(int row, int column, const QDate &date);

    // Posts the pending row; false (after showing why) when it was refused or failed.
    bool commit();
    bool hasPending() const { return pending_ >= 0; }
    // The row current in the page last used; -1 when none.
    int currentRow() const;
    void selectRow(int row);
    // "Sil" on the current row; no question asked.
    void removeCurrent();

signals:
    void currentRowChanged(int row);

protected:
    // Delete on a grid acts as "Sil".
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        QTableView *view;
        PageProxy *proxy;
        PageDelegate *delegate;
        QLineEdit *filter;
        QPushButton *remove;
    };
    void currentChanged(int page, int row);
    void appendNewLine();
    void closeEditors();
    QStandardItem *item(int row, int column) const;

    QList<Column> columns_;
    QWidget *owner_;
    QStandardItemModel *model_;
    QList<Page> pages_;
    mutable ScreenKeyboard *keyboard_ = nullptr;
    int lastPage_ = 0;
    int pending_ = -1;
    int loading_ = 0;
    bool returning_ = false;
    bool newRowLine_ = true;
};

} // namespace kavrano
