// "Hesap Bölme / Ödeme": guests of one table pay their part; each part is a closed bill of
// its own and the table keeps the rest.
#pragma once

#include "payment/bill_split.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace kavrano {
class TabList;
}

namespace kavrano::payment {

class hesapbol_frm : public QDialog {
    Q_OBJECT
public:
    hesapbol_frm(Session &session, QWidget *parent = nullptr);

    // "Hesap Bölme" on the session's table: the opening checks, then the screen, modally.
    // True when a part was paid (the table changed).
    static bool settle(Session &session, QWidget *parent);

    bool paid() const { return paid_; }
    const SplitSelection &selection() const { return selection_; }

public slots:
    void reject() override; // "Kapat": the selection is dropped

private:
    void loadLines(); // the table's lines, afresh
    void pickLine(int row);
    void removeEntry(int row);
    void discountClick();
    void hesapAl();
    void showSelection();

    Session &session_;
    QList<sales::TableLine> lines_;
    SplitSelection selection_;
    QString type_;
    bool paid_ = false;

    QStandardItemModel *lineModel_;
    QTableView *lineGrid_;
    QStandardItemModel *pickModel_;
    QTableView *pickGrid_;
    QLabel *para_;
    TabList *types_;
};

} // namespace kavrano::payment
