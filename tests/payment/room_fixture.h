// A hotel guest on the billed table's demo restaurant: room 101 in the rack, with an older
// folio of a guest who left and the current one, whose reservation 12 was charged 300 and
// has paid 100. Room 102 has a folio but is not in the rack; room 103 is in the rack without
// a folio.
#pragma once

#include "tests/payment/settlement_fixture.h"

namespace kavrano::test {

inline void addHotelGuest(const QSqlDatabase &db) {
    for (const char *room : {"101", "103"})
        db::insertRow(db, QStringLiteral("Q_Tekvo_Rack"),
                      {{QStringLiteral("odano"), QLatin1String(room)},
                       {QStringLiteral("musteriadi"), QStringLiteral("Deniz Kaya")},
                       {QStringLiteral("pansiyon"), QStringLiteral("HB")},
                       {QStringLiteral("uyruk"), QStringLiteral("TR")}});
    const auto folio = [&](const char *room, int reservation, const char *guest, int paid) {
        db::insertRow(db, QStringLiteral("folioex"),
                      {{QStringLiteral("rezno"), reservation},
                       {QStringLiteral("odano"), QLatin1String(room)},
                       {QStringLiteral("musteriadi"), QString::fromUtf8(guest)},
                       {QStringLiteral("topalacak"), paid}});
    };
    folio("101", 11, "Eski Misafir", 0);
    folio("101", 12, "Deniz Kaya", 100);
    folio("102", 13, "Ayrı Oda", 0);
    const auto extra = [&](int reservation, const char *detail, int debit, int total) {
        db::insertRow(db, QStringLiteral("folioextra"),
                      {{QStringLiteral("rezno"), reservation},
                       {QStringLiteral("odano"), QStringLiteral("101")},
                       {QStringLiteral("detay"), QLatin1String(detail)},
                       {QStringLiteral("borc"), debit},
                       {QStringLiteral("topborc"), total},
                       {QStringLiteral("topalacak"), 100},
                       {QStringLiteral("kalan"), total - 100}});
    };
    extra(11, "eski", 80, 80);
    extra(12, "oda", 200, 200);
    extra(12, "minibar", 100, 300);
}

// The reservation's rows: detay|rezno|borc|alacak|kalan|odano|musteriadi|tar|emp|ack|topborc|
// topalacak, by key.
inline QStringList folioRows(const QSqlDatabase &db, int reservation) {
    return rows(db,
                QStringLiteral("SELECT detay, rezno, borc, alacak, kalan, odano, musteriadi, tar, "
                               "emp, ack, topborc, topalacak FROM folioextra WHERE rezno = :z "
                               "ORDER BY auto_no"),
                {{QStringLiteral("z"), reservation}});
}

inline int folioCount(const QSqlDatabase &db) {
    return count(db, QStringLiteral("SELECT count(*) FROM folioextra"));
}

} // namespace kavrano::test
