// A billed table to invoice: lines at two VAT rates, service, cover and a discount, and its
// customer card with an address and tax details.
#pragma once

#include "tests/payment/settlement_fixture.h"

namespace kavrano::test {

inline const QString Buyer = QStringLiteral("Deniz Tekstil A.Ş.");

// Three lines at 10% (two headings) and one at 20%; 25% discount, 10% service, 30 cover.
// Lines 252, discount 63, service 25.2: subtotal 244.2.
struct InvoiceFixture : SettlementFixture {
    explicit InvoiceFixture(db::Engine engine) : SettlementFixture(engine) {
        billTable({.lines = QStringLiteral("1001:50,1002:60,4001:22,6001:120"),
                   .account = Buyer,
                   .discountPercent = QStringLiteral("25"),
                   .servicePercent = QStringLiteral("10")});
        const QSqlDatabase d = db();
        db::exec(d,
                 QStringLiteral("UPDATE Q_master_table SET kuv_tut = 30, subtotal = 244.2, "
                                "masaadi = :n WHERE hall_name = :h AND Masa = :m"),
                 {{QStringLiteral("n"), QStringLiteral("Pencere")},
                  {QStringLiteral("h"), Hall},
                  {QStringLiteral("m"), Table}});
        db::exec(d, QStringLiteral("UPDATE Q_master_detay SET fatura = CASE WHEN ReceteKodu IN "
                                   "('1001', '1002') THEN 'YIYECEK' ELSE 'ICECEK' END"));
        db::exec(d,
                 QStringLiteral("UPDATE Q_Customer SET Adres = :a, Verda = :vd, Verno = :vn "
                                "WHERE HESADI = :n"),
                 {{QStringLiteral("a"), QStringLiteral("Bağdat Cad. No:5 Kadıköy")},
                  {QStringLiteral("vd"), QStringLiteral("Kadıköy")},
                  {QStringLiteral("vn"), QStringLiteral("1234567890")},
                  {QStringLiteral("n"), Buyer}});
    }

    // Every row the invoice reads, to show that it changes none.
    QStringList snapshot() const {
        QStringList all;
        for (const char *statement : {"SELECT * FROM Q_master_table ORDER BY 1",
                                      "SELECT * FROM Q_master_detay ORDER BY 1",
                                      "SELECT * FROM Q_Customer ORDER BY 1",
                                      "SELECT * FROM Q_Customer_details ORDER BY 1",
                                      "SELECT * FROM Q_adisyon ORDER BY 1",
                                      "SELECT * FROM Q_sanal ORDER BY 1",
                                      "SELECT * FROM Q_kasa_detay ORDER BY 1",
                                      "SELECT * FROM Q_Items_mov ORDER BY 1",
                                      "SELECT * FROM Q_bugs ORDER BY 1"})
            all << rows(db(), QString::fromLatin1(statement));
        return all;
    }
};

} // namespace kavrano::test
