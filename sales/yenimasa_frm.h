// "Yeni Masa": the name of a new table typed on large keys, or picked from the names of
// earlier bills; "Yeni Masa Aç" creates it.
#pragma once

#include "common/session.h"
#include "sales/new_table.h"

#include <QDialog>

class QLabel;
class QListWidget;

namespace kavrano {

class yenimasa_frm : public QDialog {
    Q_OBJECT
public:
    explicit yenimasa_frm(Session &session, QWidget *parent = nullptr);

    // Empties the name, fills the list, and forgets the last table created.
    void FormShow();
    bool created() const { return !createdTable_.isEmpty(); }
    QString createdTable() const { return createdTable_; }

private:
    void refresh();
    void yeniMasaAcClick();

    Session &session_;
    sales::NewTableName name_;
    QString createdTable_;
    QLabel *masa_;
    QListWidget *names_;
};

} // namespace kavrano
