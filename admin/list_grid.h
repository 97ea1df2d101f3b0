// One list of the settings screen in a grid: its columns from the list's description, its
// rows read, posted and deleted through the list's logic.
#pragma once

#include "admin/settings_lists.h"
#include "common/session.h"
#include "common/widgets/editable_rows.h"

#include <QObject>

namespace kavrano::admin {

class ListGrid : public QObject {
    Q_OBJECT
public:
    // `name` is the grid page's objectName (its grid "<name>_grid", its "Sil" "<name>_sil").
    ListGrid(Session &session, ListId list, const QString &name, QWidget *owner);

    const ListDefinition &definition() const { return definition_; }
    EditableRows *rows() const { return rows_; }
    QWidget *page() const { return page_; }

    // The rows and the pick-lists afresh; the row that was current stays current.
    void reload();
    bool commit() { return rows_->commit(); }
    void discard();

    ListRow rowAt(int row) const;
    void fill(int row, const ListRow &values);

signals:
    // A row was posted or deleted.
    void saved();
    // The operator changed a cell (not a load).
    void cellEdited(int row, int column);

private:
    std::optional<Refusal> post(int row);
    std::optional<Refusal> remove(int row);

    Session &session_;
    const ListDefinition &definition_;
    EditableRows *rows_;
    QWidget *page_;
    int filling_ = 0;
};

} // namespace kavrano::admin
