// "Oda Sec": the rooms of the hotel software's room list, one cell each; "Seç" takes the
// selected cell's text as the table's account.
#pragma once

#include "accounts/room_list.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

namespace kavrano::accounts {

class koda_sec_frm : public QDialog {
    Q_OBJECT
public:
    explicit koda_sec_frm(QWidget *parent = nullptr);

    // The room list file read each time the screen is shown.
    void setRoomListFile(const QString &path) { roomListFile_ = path; }
    QString roomListFile() const { return roomListFile_; }

    // The cell text "Seç" took (accepted); empty after "Çıkış".
    QString chosen() const { return chosen_; }
    QTableView *grid() const { return grid_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SecClick();

    QString roomListFile_;
    QString chosen_;
    QStandardItemModel *model_;
    QTableView *grid_;
};

} // namespace kavrano::accounts
