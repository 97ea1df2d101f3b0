// "Kasa Işlemleri Listesi": the cash desks, their receipts, payments and expenses, their
// balances, and the way to the entry form, the handovers and the cash reports.
#pragma once

#include "cash/cash_entries.h"
#include "common/session.h"

#include <QDialog>
#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QDateEdit;
class QTabWidget;

namespace kavrano {
class EditableRows;
}

namespace kavrano::cash {

class CashGrid;
class kasagiris1_frm;

class kasaislem_frm : public QDialog {
    Q_OBJECT
public:
    explicit kasaislem_frm(Session &session, QWidget *parent = nullptr);

    // "&Kasa Devir" opens a new handover (mode 0, no number); a double tap on a handover's
    // row opens it: mode 'm' for a receipt row, 't' for a payment row, with its DOVIZ_ID.
    void setOpenHandover(std::function<void(QChar mode, QString number)> open) {
        openHandover_ = std::move(open);
    }
    void setOpenCashReports(std::function<void()> open) { openCashReports_ = std::move(open); }
    // After a handover form closes: the desks, receipts and payments again.
    void refresh() { reload(); }

    // The columns of the "Masraflar" tab.
    enum ExpenseColumn { ETarih, ESaat, EDetay, EAadi, ETip, EBorc, ExpenseColumnCount };

    QTabWidget *tabs() const { return tabs_; }
    CashGrid *grid(const QString &tab) const; // a read-only tab by its caption
    EditableRows *expenseRows() const { return expenses_; }
    kasagiris1_frm *entryForm() const { return entry_; }
    QString desk() const { return desk_; } // the desk selected on "Kasalar"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void reloadDesks();
    void reloadDetails(std::optional<QDate> day);
    void fillRows(CashGrid *grid, const QList<CashRow> &rows, int kind);
    void fillExpenses(const QList<CashRow> &rows);
    void fillBalances();
    void fillDates();
    void rowActivated(const QList<CashRow> &rows, int tag, EntryKind kind);
    std::optional<Refusal> postExpense(int row);
    void TumuClick();
    void refreshExpenseFooter();

    Session &session_;
    QTabWidget *tabs_;
    QDateEdit *tahTar_;
    QCheckBox *onlyToday_;
    CashGrid *kasalar_;
    CashGrid *tahsilat_;
    CashGrid *tediye_;
    CashGrid *genel_;
    CashGrid *gunluk_;
    CashGrid *sorgu_;
    CashGrid *tarih_;
    EditableRows *expenses_;
    kasagiris1_frm *entry_;
    QList<Desk> desks_;
    QList<CashRow> receipts_;
    QList<CashRow> payments_;
    QString desk_;
    std::optional<QDate> day_; // none after "Tümü"
    QAbstractItemModel *expenseFooter_;
    std::function<void(QChar, QString)> openHandover_;
    std::function<void()> openCashReports_;
};

} // namespace kavrano::cash
