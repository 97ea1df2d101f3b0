// A demo restaurant with the bills of one day settled through order entry and payment:
//   12  table 3: 2 x Mercimek Çorbası, 1 x Kırmızı Şarap (Kadeh) = 410, paid NAKIT 200 and
//       KREDI KARTI 210 by a walk-in guest
//   13  table 4: Izgara Köfte 320 less 10 % = 288, NAKIT (discount 32 on its row)
//   14  table 5: 2 x Çay = 50 on Ahmet Yılmaz's credit (KREDI), never listed
// and, on the day before, bill 11 and the neighbours 112 and 123, written by hand with a row
// in each of the four tables a cancel deletes from.
#pragma once

#include "billing/bill_printing.h"
#include "billing/bill_totals.h"
#include "sales/order_entry.h"
#include "sales/table_view.h"
#include "tests/payment/settlement_fixture.h"

#include <QDir>
#include <QFile>

namespace kavrano::test {

inline const QString Admin = QStringLiteral("Yönetici");
inline const QString MealCard = QStringLiteral("YEMEK KARTI");

struct ClosedBillsFixture : SettlementFixture {
    explicit ClosedBillsFixture(db::Engine engine, QDateTime at = Now)
        : SettlementFixture(engine), now(std::move(at)) {
        const QSqlDatabase d = db();
        db::insertRow(d, QStringLiteral("Q_odemetipi"),
                      {{QStringLiteral("odemetipi"), MealCard},
                       {QStringLiteral("SIRA"), 6},
                       {QStringLiteral("POS"), true}});
        // No cover charge: the bills are their products.
        db::exec(d, QStringLiteral("UPDATE Q_Admin SET kuverfiyat = 0 WHERE hall_name = :h"),
                 {{QStringLiteral("h"), Hall}});
        // A bill paid on the day before takes number 11, so that the day's are 12, 13, 14.
        writeBill(11, QStringLiteral("NAKIT"), QStringLiteral("50"));
        QCOMPARE(settle(QStringLiteral("3"), {{"1001", 2}, {"6003", 1}}, {},
                        {{QStringLiteral("NAKIT"), dec("200")},
                         {QStringLiteral("KREDI KARTI"), dec("210")}}),
                 12);
        QCOMPARE(settle(QStringLiteral("4"), {{"2001", 1}}, {}, {{QStringLiteral("NAKIT"), 288}},
                        10),
                 13);
        QCOMPARE(settle(QStringLiteral("5"), {{"4001", 2}}, QStringLiteral("Ahmet Yılmaz"),
                        {{QStringLiteral("KREDI"), 50}}),
                 14);
        for (int neighbour : {112, 123})
            writeBill(neighbour, QStringLiteral("NAKIT"), QStringLiteral("75"));
    }
    QDate day() const { return now.date(); }

    // The main screen's session, authorised by `authoriser`.
    std::unique_ptr<Session> sessionOf(const QString &authoriser = Admin) const {
        auto s = std::make_unique<Session>(db(), Terminal);
        s->setHall(Hall);
        s->setCashier(Cashier);
        s->setAuthoriser(authoriser);
        s->setProgramDir(scratch.dir());
        return s;
    }

    // Every row of the four tables a bill books, by table and bill: "table|bill|type|amount".
    QStringList booked(const QString &billFilter = QStringLiteral("1 = 1")) const {
        const QSqlDatabase d = db();
        QStringList out;
        for (const auto &[table, bill, type, amount] :
             {std::tuple{"Q_adisyon", "adisyon", "islem", "tutar"},
              {"Q_kasa_detay", "ADEGIS", "Q_odemetipi", "Alacak"},
              {"Q_Customer_details", "ads", "Q_odemetipi", "Borc"},
              {"Q_Items_mov", "adsno", "StokAdi", "Tutar"}}) {
            const QString sql = QStringLiteral("SELECT '%1', %2, %3, %4 FROM %1 WHERE %5 AND %2 "
                                               "IS NOT NULL ORDER BY %2, %3, %4")
                                    .arg(QLatin1String(table), QLatin1String(bill),
                                         QLatin1String(type), QLatin1String(amount),
                                         QString(billFilter).replace(QStringLiteral("BILL"),
                                                                     QLatin1String(bill)));
            out << rows(d, sql);
        }
        return out;
    }

    QDateTime now;

private:
    // Opens the table, adds the products through order entry, gives it its bill number and
    // settles it with "Hesap Al". Gives the bill number.
    int settle(const QString &table, const QList<std::pair<const char *, int>> &products,
               const QString &account, const QList<payment::PaymentEntry> &entries,
               int discountPercent = 0) {
        const QSqlDatabase d = db();
        if (!openTable(d, Hall, table, Waiter, 2).ok())
            return -1;
        for (const auto &[code, quantity] : products) {
            const sales::ProductChoice product =
                sales::lookupProductByCode(d, Hall, QString::fromLatin1(code));
            sales::AddRequest add;
            add.hall = Hall;
            add.table = table;
            add.group = product.group;
            add.product = product.name;
            add.quantity = quantity;
            add.orderWaiter = Waiter;
            add.now = now;
            if (!sales::addProduct(d, add).ok())
                return -2;
        }
        Session payer(d, Terminal);
        payer.setHall(Hall);
        payer.setTable(table);
        payer.setCashier(Cashier);
        if (discountPercent > 0 &&
            billing::setDiscountPercent(payer, discountPercent, now) != billing::ChargeResult::Done)
            return -3;
        const qint64 bill = billing::ensureBillNumber(d, Hall, table);
        payment::Settlement s;
        s.seen = payment::readTableBill(d, Hall, table).seen();
        s.date = now.date();
        s.now = now;
        if (!account.isEmpty())
            s.account = account;
        const Outcome<payment::Settled> paid = payment::hesapAl(payer, s, entries);
        if (!paid.ok())
            qWarning() << "not settled:" << (paid.refusal ? paid.refusal->text() : QString());
        return paid.ok() ? int(bill) : -4;
    }

public:
    // A bill of the day before, with one row in each of the four tables.
    void writeBill(int bill, const QString &type, const QString &amount) {
        const QSqlDatabase d = db();
        const QString before = db::dateTimeText(now.date().addDays(-1));
        db::insertRow(d, QStringLiteral("Q_adisyon"),
                      {{QStringLiteral("adisyon"), bill},
                       {QStringLiteral("islem"), type},
                       {QStringLiteral("tarih"), before},
                       {QStringLiteral("saat"), QStringLiteral("20:00:00")},
                       {QStringLiteral("tutar"), amount},
                       {QStringLiteral("cari"), Hall},
                       {QStringLiteral("hall_name"), Hall},
                       {QStringLiteral("masa"), QStringLiteral("1")}});
        db::insertRow(d, QStringLiteral("Q_kasa_detay"),
                      {{QStringLiteral("ADEGIS"), bill},
                       {QStringLiteral("Q_odemetipi"), type},
                       {QStringLiteral("Tarih"), before},
                       {QStringLiteral("Detay"), QStringLiteral("%1.Adisyon").arg(bill)},
                       {QStringLiteral("Alacak"), amount}});
        db::insertRow(d, QStringLiteral("Q_Customer_details"),
                      {{QStringLiteral("ads"), bill},
                       {QStringLiteral("Q_odemetipi"), type},
                       {QStringLiteral("Detay"), type},
                       {QStringLiteral("HESNO"), Hall},
                       {QStringLiteral("Tarih"), before},
                       {QStringLiteral("Borc"), amount}});
        db::insertRow(d, QStringLiteral("Q_Items_mov"),
                      {{QStringLiteral("adsno"), bill},
                       {QStringLiteral("StokAdi"), QStringLiteral("Su")},
                       {QStringLiteral("tarih"), before},
                       {QStringLiteral("urun"), true},
                       {QStringLiteral("Tutar"), amount}});
    }
};

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kavrano::test
