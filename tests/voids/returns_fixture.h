// The demo restaurant with table 5 of SALON opened by a waiter and ordered through order entry,
// for the tests of returns and complimentary lines. Covers cost nothing here, so a table's
// figures are the sums of its lines.
#pragma once

#include "sales/order_entry.h"
#include "sales/table_view.h"
#include "tests/payment/settlement_fixture.h"

#include <QDir>

namespace kavrano::test {

// Products of a group of the bar, besides the demo menu: the worked example of a
// complimentary line (Cay on a table of 50) and a product whose own name starts "IKRAM".
inline const QString CayCode = QStringLiteral("7001");     // Cay, 10
inline const QString TostCode = QStringLiteral("7002");    // Tost, 40
inline const QString IkramCode = QStringLiteral("7003");   // IKRAM Kurabiye, 5
inline const QString KofteCode = QStringLiteral("2001");   // Izgara Köfte, 320, two ingredients
inline const QString CayDemoCode = QStringLiteral("4001"); // Çay, 25, no recipe

struct ReturnsFixture {
    explicit ReturnsFixture(db::Engine engine) : scratch(engine) {
        QVERIFY(schema::fillDemo(db(), Terminal).ok());
        QDir(scratch.dir()).mkpath(QStringLiteral("printers")); // where the demo routes print
        db::exec(db(),
                 QStringLiteral("UPDATE Q_Admin SET kuversor = :off, kuverfiyat = 0 WHERE "
                                "hall_name = :h"),
                 {{QStringLiteral("off"), false}, {QStringLiteral("h"), Hall}});
        const struct {
            const QString &code;
            const char *name;
            int price, cost;
        } products[] = {{CayCode, "Cay", 10, 2},
                        {TostCode, "Tost", 40, 12},
                        {IkramCode, "IKRAM Kurabiye", 5, 1}};
        for (const auto &p : products)
            db::insertRow(db(), QStringLiteral("Q_ITEMS"),
                          {{QStringLiteral("KODU"), p.code},
                           {QStringLiteral("ADI"), QString::fromUtf8(p.name)},
                           {QStringLiteral("GRUP"), QStringLiteral("SICAK İÇECEKLER")},
                           {QStringLiteral("SFIYAT"), p.price},
                           {QStringLiteral("MALIYET"), p.cost},
                           {QStringLiteral("URUN"), true}});
    }
    QSqlDatabase db() const { return scratch.db(); }

    // Orders `quantity` of the product `code` on the table, opening it for the waiter first;
    // a sent line has no queue row left. Gives the line's key.
    qint64 add(const QString &code, const char *quantity, bool send = true,
               const QString &table = Table) const {
        if (sales::readTableHeader(db(), Hall, table).waiter.isEmpty() &&
            !openTable(db(), Hall, table, Waiter, 2).ok())
            return 0;
        const sales::ProductChoice product = sales::lookupProductByCode(db(), Hall, code);
        sales::AddRequest r;
        r.hall = Hall;
        r.table = table;
        r.group = product.group;
        r.product = product.name;
        r.quantity = dec(QString::fromLatin1(quantity));
        r.orderWaiter = Waiter;
        r.now = Now;
        const Outcome<sales::AddResult> added = sales::addProduct(db(), r);
        if (!added.ok())
            return 0;
        if (send) {
            QList<qint64> queued;
            for (const sales::UnsentItem &u : sales::unsentItems(db(), Hall, table))
                if (u.batch == added.value->batch)
                    queued << u.key;
            sales::keepAsSent(db(), Hall, table, queued);
        }
        return added.value->lineId;
    }

    std::unique_ptr<Session> session(const QSqlDatabase &d) const {
        return SettlementFixture::session(d);
    }
    std::unique_ptr<Session> session() const { return session(db()); }

    void set(const QString &sql, const db::Binds &binds = {}) const {
        db::Binds b = binds;
        b.insert(QStringLiteral("h"), Hall);
        b.insert(QStringLiteral("m"), Table);
        b.insert(QStringLiteral("t"), Terminal);
        b.insert(QStringLiteral("on"), true);
        db::exec(db(), sql, b);
    }
    void terminalFlag(const char *column, bool on) const {
        db::exec(db(),
                 QStringLiteral("UPDATE Q_admin_c SET %1 = :v WHERE clnum = :t")
                     .arg(QLatin1String(column)),
                 {{QStringLiteral("v"), on}, {QStringLiteral("t"), Terminal}});
    }
    void hallFlag(const char *column, bool on) const {
        db::exec(db(),
                 QStringLiteral("UPDATE Q_Admin SET %1 = :v WHERE hall_name = :h")
                     .arg(QLatin1String(column)),
                 {{QStringLiteral("v"), on}, {QStringLiteral("h"), Hall}});
    }

    QStringList read(const QString &sql) const {
        return rows(db(), sql, {{QStringLiteral("h"), Hall}, {QStringLiteral("m"), Table}});
    }
    // total|subtotal|adisyaz|Adsno|waiter|on_odeme
    QString header() const {
        return read(QStringLiteral("SELECT total, subtotal, adisyaz, Adsno, waiter, on_odeme FROM "
                                   "Q_master_table WHERE hall_name = :h AND Masa = :m"))
            .value(0);
    }
    // ReceteAdi|adet|bfiyat|total|mal, by key.
    QStringList lines() const {
        return read(QStringLiteral("SELECT ReceteAdi, adet, bfiyat, total, mal FROM "
                                   "Q_master_detay WHERE hall_name = :h AND masa = :m ORDER BY "
                                   "QD_ID"));
    }
    // iade|ReceteKodu|ReceteAdi|adet|category|department
    QStringList queue() const {
        return read(QStringLiteral("SELECT iade, ReceteKodu, ReceteAdi, adet, category, "
                                   "department FROM Q_master_delete WHERE hall_name = :h AND "
                                   "masa = :m ORDER BY QT_ID"));
    }
    // Every row a correction could write, for checking that a refusal wrote none.
    QStringList snapshot() const {
        QStringList all;
        all << header() << lines() << queue()
            << read(QStringLiteral("SELECT ReceteKodu, adet, total FROM Q_master_detay_MA "
                                   "ORDER BY MD_ID"))
            << read(QStringLiteral("SELECT sebep, URUN_ADI, ADET FROM Q_bugs ORDER BY S_ID"))
            << read(QStringLiteral("SELECT StokKodu, Adet FROM Q_Items_zayi ORDER BY StokKodu"))
            << read(QStringLiteral("SELECT StokKodu, Adet FROM Q_Items_mov ORDER BY S_ID"))
            << read(QStringLiteral("SELECT KODU, BGNSAT FROM Q_ITEMS ORDER BY URUN_ID"));
        return all;
    }

    ScratchDatabase scratch;
};

} // namespace kavrano::test
