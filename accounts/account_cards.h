// Customer account cards: reading and saving them with their checks, their bank details,
// the recomputation of the stored totals from the movements, and the monthly charge run.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::accounts {

// One row of Q_Customer as the cards screen edits it.
struct AccountCard {
    qint64 id = 0; // CARIHESAP_ID; 0 = a card not saved yet
    QString hesno; // HESNO, the code movements refer to
    QString muhasebekodu;
    QString hesadi;
    QString grup;
    QString telefon;
    QString fax;
    QString verda;
    QString verno;
    std::optional<bool> aktif; // empty until set
    Decimal maas;
    QString borclandirma; // "B" charge monthly, "A" credit monthly
    QString mail;
    QString adres;
    QDateTime bastar;
    // The point-of-sale page.
    std::optional<Decimal> ustlimit; // empty until set
    Decimal garsonMaxOdenmez;
    bool fandbind = false;
    Decimal ice;
    Decimal yiye;
    Decimal autoInd;
    // Kept by others: shown, never written by a card save.
    Decimal usedkredi;
    Decimal garsonMaxOdenmez1;
    Decimal borc;
    Decimal alacak;
    Decimal bakiye;
};

// Every card, first by key.
QList<AccountCard> readCards(const QSqlDatabase &db);
std::optional<AccountCard> readCard(const QSqlDatabase &db, qint64 id);
// The account groups a card may take, in order.
QStringList accountGroups(const QSqlDatabase &db);

// The checks before a card is posted. Fills the defaults first (a credit limit that is empty
// or 0 becomes -1, an empty "aktif" becomes true), then refuses an empty name or group.
std::optional<Refusal> prepareCard(AccountCard &card);
// Posts a card: a new one is inserted (a card without a number gets its accounting code as its
// number when no other card has that number, else its key), an existing one has its editable
// columns updated. Gives the card as stored.
Outcome<AccountCard> saveCard(const QSqlDatabase &db, AccountCard card);
// Deletes a card unless its stored balance is not 0; no question asked.
std::optional<Refusal> deleteCard(const QSqlDatabase &db, qint64 id);

// One row of Q_Customer_banka.
struct BankDetail {
    qint64 id = 0; // ID; 0 = not saved yet
    QString hesno;
    QString banka;
    QString il;
    QString sube;
    QString hesapkodu;
    QString iban;
    QString ack;
};

QList<BankDetail> readBankDetails(const QSqlDatabase &db, const QString &hesno);
BankDetail saveBankDetail(const QSqlDatabase &db, BankDetail row);
void deleteBankDetail(const QSqlDatabase &db, qint64 id);

// "b.a.Güncelle" and "B/A Güncelle": the stored totals of every account that has movements
// set from them (Borc, Alacak, Bakiye = Borc - Alacak); accounts without movements keep
// theirs.
void recomputeBalances(const QSqlDatabase &db);
// "Cari Data Güncelle": every account's totals, 0 for accounts without movements.
void recomputeAllBalances(const QSqlDatabase &db);
// The question "B/A Güncelle" asks first (answer 0 = yes).
Refusal balanceUpdateQuestion();
// What "Cari Data Güncelle" shows when done.
Refusal allBalancesUpdatedNotice();

// The month's name as the monthly charges carry it in Islem ("Ağustos").
QString monthlyChargeName(const QDate &day, const QLocale &locale = QLocale());
// The question of "Aylık Borçlandırma", titled with the month (answer 0 = yes).
Refusal monthlyChargeQuestion(const QDate &day, const QLocale &locale = QLocale());
// "Aylık Borçlandırma" on `day`: the charges of an earlier run in the same month of the same
// year are replaced by one row per active account charged ("B") or credited ("A") with its
// monthly amount. Gives the number of rows written.
int monthlyCharge(const QSqlDatabase &db, const QDate &day, const QLocale &locale = QLocale());

} // namespace kavrano::accounts
