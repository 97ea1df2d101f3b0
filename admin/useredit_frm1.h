// "Kullanıcı Tanımlama": users, their rights and the service staff.
#pragma once

#include "common/session.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace kavrano {
class EditableRows;
class Keypad;
class ScreenKeyboard;
} // namespace kavrano

namespace kavrano::admin {

class UserGrid;
struct UserRefusal;

class useredit_frm1 : public QDialog {
    Q_OBJECT
public:
    // The columns of page "Liste"; the rights follow "Kodu" in the order of rightColumns().
    enum UserColumn { NameColumn, RoleColumn, CodeColumn, FirstRightColumn };

    explicit useredit_frm1(Session &session, QWidget *parent = nullptr);

    QTableView *userGrid() const;
    QStandardItemModel *userRows() const { return users_; }
    EditableRows *staffRows() const { return staff_; }
    QTabWidget *tabs() const { return tabs_; }

public slots:
    // Escape: a staff row being typed is posted first; a refused post keeps the screen open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Enter moves to the next control.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reloadUsers(qint64 selectKey = 0);
    void reloadStaff();
    void resetEntry();
    void KaydetClick();
    void KayitSilClick();
    void CikisClick();
    void gridDoubleClick(const QModelIndex &index);
    void userCellChanged(QStandardItem *item);
    void openEntry(const QModelIndex &index);
    void showRefusal(const UserRefusal &refusal);
    qint64 keyOf(int row) const;

    Session &session_;
    QLineEdit *username_;
    QLineEdit *pwd_;
    QComboBox *bolum_;
    Keypad *keypad_;
    ScreenKeyboard *keyboard_;
    QPushButton *kaydet_;
    QPushButton *sil_;
    QPushButton *cikis_;
    QTabWidget *tabs_;
    QStandardItemModel *users_;
    QSortFilterProxyModel *sorted_;
    UserGrid *grid_;
    EditableRows *staff_;
    qint64 takenKey_ = 0; // the user double-tapped into the editors; 0 = a new user
    int loading_ = 0;
    int shownTab_ = 0;
};

} // namespace kavrano::admin
