// "Müşteri Seçimi": chooses the account (or hotel room) of the open table or its removal
// ("Cari Iptal"), adds a customer, recomputes the balances.
#pragma once

#include "accounts/account_choice.h"
#include "common/session.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTabWidget;

namespace kavrano {
class ScreenKeyboard;
} // namespace kavrano

namespace kavrano::accounts {


class carisec_frm : public QDialog {
    Q_OBJECT
public:
    explicit carisec_frm(Session &session, QWidget *parent = nullptr);

    // Shows the screen modally and gives what it closed with. Choosing writes nothing here:
    // the caller applies the choice (applyCustomerChoice for the table's own "Cari Seç").
    CustomerChoice run();
    static CustomerChoice choose(Session &session, QWidget *parent);
    const CustomerChoice &choice() const { return choice_; }

    // The hotel's room list that "Oda Seç" shows; by default "mlist.txt" in the program folder.
    void setRoomListFile(const QString &path) { roomListFile_ = path; }
    QString roomListFile() const;

    // The accounts the card list shows, in its order.
    const QList<AccountSummary> &shownAccounts() const { return shown_; }
    QListWidget *accountCards() const { return cards_; }
    QListWidget *roomCards() const { return rooms_; }
    ScreenKeyboard *keyboard() const { return keyboard_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search(SearchField field, const QString &typed);
    void showAccounts(QList<AccountSummary> accounts);
    void jump(QChar letter);
    void SecClick();
    void YeniMusteriClick();
    void BAGuncelleClick();
    void CariIptalClick();
    void roomChosen(int row);
    void OdaSecClick();

    Session &session_;
    QString roomListFile_;
    CustomerChoice choice_;
    QList<AccountSummary> shown_;
    QList<Room> roomList_;
    SearchField lastField_ = SearchField::Name; // the search the list shows, for reloads
    QString lastText_;
    ScreenKeyboard *keyboard_;
    QTabWidget *pages_;
    QLineEdit *name_;
    QLineEdit *code_;
    QListWidget *cards_;
    QListWidget *rooms_;
};

} // namespace kavrano::accounts
