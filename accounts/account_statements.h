// What an account has been charged and credited: its movements, month, open-invoice and year
// totals for "Cari işlem Detayları", and the reports "Borc/Bakiye Yaz", "Adisyon" and "Extre"
// with their row sets, which the screens, kavranoctl and the tests load alike.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "reports/report_catalogue.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::accounts {

// One row of Q_Customer_details as the "Genel" tab lists it.
struct AccountMovement {
    qint64 key = 0; // KAYIT_NO
    QString hesno;
    QString hesadi;
    QDate tarih;
    QString saat;
    QString ads; // the bill number, as the bill prints it ("" without one)
    QString detay;
    QString odemetipi;
    Decimal borc;
    Decimal alacak;
};

// The sums of one month ("Ay", "Açık Faturalar(Alış)") or of one year ("Toplam").
struct AccountTotals {
    QString ay;  // month name; empty for a year
    int ayNo = 0; // 1..12; 0 for a year
    int yil = 0;
    QString hesno;
    QString hesadi;
    Decimal borc;
    Decimal alacak;
    Decimal indirim;
    Decimal bakiye;
};

// An entry of the account list: "Cari Hesap Kodu" shows the three.
struct AccountEntry {
    QString hesno;
    QString hesadi;
    QString grup;
};

// Every movement of the account, oldest first (by Tarih, then by key).
QList<AccountMovement> accountMovements(const QSqlDatabase &db, const QString &hesno);
// Q_CUSTOMER_MONTHLY2 of the account, by year and month number.
QList<AccountTotals> monthTotals(const QSqlDatabase &db, const QString &hesno);
// Q_invoice_open of the account, by year and month number; only Borc is filled.
QList<AccountTotals> openInvoices(const QSqlDatabase &db, const QString &hesno);
// Sums per year, unpaid (ODENMEZ) and complimentary (IKRAM) movements left out, as the month
// totals leave them out.
QList<AccountTotals> yearTotals(const QSqlDatabase &db, const QString &hesno);

// Every account by name (then by key).
QList<AccountEntry> accountList(const QSqlDatabase &db);
// The first account (by key) with this name; none when no account has it.
std::optional<AccountEntry> accountByName(const QSqlDatabase &db, const QString &name);
// An account named on the command line: its HESNO, else its name; first by key.
std::optional<AccountEntry> findAccount(const QSqlDatabase &db, const QString &hesnoOrName);

// What "Adisyon" and "Extre" say of a name that no account has.
Refusal accountNotFound();

// "Borc/Bakiye Yaz": template carihesapdetay, row sets "carihesap" (the account) and
// "cariislemdetay" (its movements, as "Genel" lists them).
reports::ReportDefinition movementsReport(const QString &hesno);

// "Adisyon": template adisyondoksorgu, row sets "adisdok212a" (the period's bills whose cari
// is the name, by bill number) and "adisdok212b" (the sold products of those bills, linked by
// adsno = adisyon). A name no account has is refused.
Outcome<reports::ReportDefinition> billsReport(const QSqlDatabase &db, const QString &name);

// "Extre": template carihesapdetay8 for the first account of that name. Row sets:
// "carihesap" (the account), "devir" (borc, alacak, bakiye of the movements before the
// period), "cariislemdetay2" (the period's movements of Q_CUSTOMER_MOVE by zaman, then key),
// "kapanis" (borc, alacak, bakiye up to the period's end: the opening plus the period) and
// "hrestop" (borc, alacak of every movement of the account, whatever the period).
Outcome<reports::ReportDefinition> statementReport(const QSqlDatabase &db, const QString &name,
                                                   const reports::ReportPeriod &period);
// The same for an account already found.
reports::ReportDefinition statementReport(const AccountEntry &account,
                                          const reports::ReportPeriod &period);
reports::ReportDefinition billsReport(const AccountEntry &account);

// The period of both reports: an end time of 00:00:00 becomes 23:59:00; both ends count.
reports::ReportPeriod statementPeriod(const QDate &startDate, const QTime &startTime,
                                      const QDate &endDate, const QTime &endTime);
// What the statements screen shows when it opens: today 00:00:00 to today 23:59:00.
reports::ReportPeriod todayPeriod(const QDate &today);

} // namespace kavrano::accounts
