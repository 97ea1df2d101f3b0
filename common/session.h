// The session of this terminal: who works, where, on which table. The main screen owns the
// one instance and hands it to every other screen; nothing else keeps these values.
#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace kavrano {

class Session : public QObject {
    Q_OBJECT
public:
    Session(QSqlDatabase db, QString terminal, QObject *parent = nullptr)
        : QObject(parent), db_(std::move(db)), terminal_(std::move(terminal)) {}

    QSqlDatabase db() const { return db_; }
    QString terminal() const { return terminal_; } // lblpcadi
    QString hall() const { return hall_; }         // pos_ed
    QString cashier() const { return cashier_; }   // cash_ed
    QString table() const { return table_; }       // masano; empty = none selected
    // The table as screens name it ("SALON · Masa 3"); empty without a table.
    QString tableTitle() const {
        return table_.isEmpty() ? QString()
                                : QStringLiteral("%1 · Masa %2").arg(hall_, table_);
    }
    // The user who authorised the action now running (islemyapan); empty when none did.
    QString authoriser() const { return authoriser_; }
    // The waiter named for the order being taken (set by the waiter-code prompts).
    QString orderWaiter() const { return orderWaiter_; }
    // The program folder: work files, and printer paths that are relative.
    QString programDir() const { return programDir_; }
    void setProgramDir(const QString &dir) { programDir_ = dir; }
    // Who an audit row names: the authoriser of this action, else the operator.
    QString actingUser() const { return authoriser_.isEmpty() ? cashier_ : authoriser_; }

    void setHall(const QString &hall) {
        if (hall_ == hall)
            return;
        hall_ = hall;
        emit hallChanged(hall_);
    }
    void setCashier(const QString &cashier) {
        if (cashier_ == cashier)
            return;
        cashier_ = cashier;
        emit cashierChanged(cashier_);
    }
    void setTable(const QString &table) {
        if (table_ == table)
            return;
        table_ = table;
        emit tableChanged(table_);
    }
    void setAuthoriser(const QString &user) { authoriser_ = user; }
    void setOrderWaiter(const QString &waiter) { orderWaiter_ = waiter; }

signals:
    void hallChanged(const QString &hall);
    void cashierChanged(const QString &cashier);
    void tableChanged(const QString &table);

private:
    QSqlDatabase db_;
    QString terminal_;
    QString hall_;
    QString cashier_;
    QString table_;
    QString authoriser_;
    QString orderWaiter_;
    QString programDir_;
};

// Clears the authoriser when the action that was authorised ends, however it ends.
class AuthorisedAction {
public:
    AuthorisedAction(Session &session, const QString &user) : session_(session) {
        session_.setAuthoriser(user);
    }
    ~AuthorisedAction() { session_.setAuthoriser(QString()); }
    AuthorisedAction(const AuthorisedAction &) = delete;
    AuthorisedAction &operator=(const AuthorisedAction &) = delete;

private:
    Session &session_;
};

} // namespace kavrano
