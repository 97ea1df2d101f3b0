// The log viewer ("Bug's"): the audit log of one day, or of every day, read only.
#pragma once

#include <QDate>
#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QAbstractItemModel;
class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace kavrano {

class AuditFilter;

class bugs_frm : public QDialog {
    Q_OBJECT
public:
    explicit bugs_frm(QSqlDatabase db, QWidget *parent = nullptr);

    // The grid as shown (filtered and sorted) and its one footer row.
    QAbstractItemModel *shownRows() const;
    QAbstractItemModel *footerRow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load(std::optional<QDate> day);
    void updateFooter();

    QSqlDatabase db_;
    QStandardItemModel *rows_;
    AuditFilter *filter_;
    QStandardItemModel *footerModel_;
    QTableView *grid_;
    QTableView *footer_;
    QDateEdit *day_;
    QLineEdit *filterEdit_;
};

} // namespace kavrano
