// "Harcama Giriş": the operator's expenses, booked to the operator's own desk, and the list of
// today's.
#pragma once

#include "cash/cash_entries.h"
#include "common/session.h"

#include <QDialog>

class QLineEdit;
class QTabWidget;

namespace kavrano {
class TabList;
}

namespace kavrano::cash {

class CashGrid;

class harcama_frm : public QDialog {
    Q_OBJECT
public:
    explicit harcama_frm(Session &session, QWidget *parent = nullptr);

    QTabWidget *pages() const { return pages_; }
    CashGrid *list() const { return list_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void reloadList();
    void KaydetClick();
    void NoktaClick();
    void SilClick();

    Session &session_;
    QTabWidget *pages_;
    TabList *places_;
    QLineEdit *place_;
    QLineEdit *detay_;
    QLineEdit *tutar_;
    QLineEdit *lastClicked_; // where "." goes
    CashGrid *list_;
    QList<CashRow> rows_;
};

} // namespace kavrano::cash
