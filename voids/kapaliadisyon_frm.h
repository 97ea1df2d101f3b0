// "Kapalı Adisyonlar": the bills settled on a day, their stock lines, the correction of a
// bill's payment type, a bill copy and (for an administrator) the cancel of a bill.
#pragma once

#include "common/session.h"
#include "voids/closed_bills.h"

#include <QDialog>

class QAbstractItemModel;
class QDateEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace kavrano::voids {

class kapaliadisyon_frm : public QDialog {
    Q_OBJECT
public:
    kapaliadisyon_frm(Session &session, QWidget *parent = nullptr);

    // Shows the screen in `mode`: prompt::AdminScreenMode (11) offers the cancel,
    // prompt::CashierScreenMode (12) does not; any other mode lists nothing. Corrections and
    // cancels name the session's acting user.
    void FormShow(int mode);
    // The same, naming `authorisedBy`: the user who passed the prompt (mode 4447).
    void FormShow(int mode, const QString &authorisedBy);

    int mode() const { return mode_; }
    // The list as shown (sorted), its footer row, and the selected bill's stock lines.
    QAbstractItemModel *shownRows() const;
    QAbstractItemModel *footerRow() const;
    QAbstractItemModel *stockLines() const;

private:
    void load(); // the picked day's bills, afresh
    void showStockLines();
    int currentBill() const; // index into bills_, -1 when none is selected
    void correctType(int bill);
    void adisyonYazClick();
    void adisyonIptalClick();

    Session &session_;
    int mode_ = 0;
    QString authorisedBy_;
    QList<ClosedBill> bills_;

    QDateEdit *day_;
    QPushButton *cancel_;
    QTabWidget *tabs_;
    QStandardItemModel *rows_;
    QSortFilterProxyModel *sorted_;
    QTableView *grid_;
    QStandardItemModel *footerModel_;
    QTableView *footer_;
    QStandardItemModel *lines_;
    QTableView *lineGrid_;
};

} // namespace kavrano::voids
