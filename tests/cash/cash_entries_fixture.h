// A scratch database with two cash desks, two accounts, payment types and expense places, and
// the readings the cash tests compare: the cash rows, the account rows, the audit rows.
#pragma once

#include "common/database.h"
#include "common/decimal.h"
#include "tests/fixtures/scratch_database.h"

#include <QStringList>

namespace kavrano::test {

// The constructor seeds the master data and leaves the cash and account rows to the tests. A test
// then runs its action and compares the three row readings, which return text lines in key order
// so that a whole table can be checked in one comparison. Two further methods install triggers
// that imitate a second terminal or a failing write; they act on the inserts made after the call.
struct CashFixture {
    // Built before the constructor body, which already needs its connection through db().
    ScratchDatabase scratch;

    explicit CashFixture(db::Engine engine) : scratch(engine) {
        const QSqlDatabase d = db();
        for (const auto &[name, number] : {std::pair{"K1", "1"}, std::pair{"K2", "2"}})
            db::insertRow(d, QStringLiteral("Q_Kasa"),
                          {{QStringLiteral("KASAADI"), QString::fromUtf8(name)},
                           {QStringLiteral("KASANO"), QString::fromUtf8(number)},
                           {QStringLiteral("ACIKLAMA"), QStringLiteral("Kasa ") + number}});
        db::insertRow(d, QStringLiteral("Q_Customer"),
                      {{QStringLiteral("HESNO"), QStringLiteral("C001")},
                       {QStringLiteral("HESADI"), QStringLiteral("Ali Veli")},
                       {QStringLiteral("Grup"), QStringLiteral("MUSTERI")}});
        // The second account has Turkish letters and another group, so lost characters or a
        // mixed-up account can be seen in the row readings.
        db::insertRow(d, QStringLiteral("Q_Customer"),
                      {{QStringLiteral("HESNO"), QStringLiteral("C002")},
                       {QStringLiteral("HESADI"), QStringLiteral("Şükrü Öztürk")},
                       {QStringLiteral("Grup"), QStringLiteral("PERSONEL")}});
        // Increased before use, so the payment types get the positions 1 and 2 in the order of the
        // list.
        int order = 0;
        for (const char *type : {"NAKIT", "KREDI KARTI"})
            db::insertRow(d, QStringLiteral("Q_odemetipi"),
                          {{QStringLiteral("odemetipi"), QString::fromUtf8(type)},
                           {QStringLiteral("SIRA"), ++order}});
        for (const char *place : {"Market", "Temizlik"})
            db::insertRow(d, QStringLiteral("Q_masraflar"),
                          {{QStringLiteral("MASRAFYERI"), QString::fromUtf8(place)}});
    }

    QSqlDatabase db() const { return scratch.db(); }

    // One line per cash row, by key: "KEY|desk|Borc|Alacak|type|AHESAP|AADI|AGRUP|Detay|
    // CARIHESAP_ID" (amounts as plain text, a NULL number as "-", a NULL text empty).
    QStringList cashRows() const {
        // The set {0, 2, 3, 9} holds positions in this SELECT: KAYIT_NO, Borc, Alacak and
        // CARIHESAP_ID. Adding or moving a column means changing the set and the count of 10 with
        // it.
        db::Rows r = db::exec(db(), QStringLiteral(
                                        "SELECT KAYIT_NO, HESADI, Borc, Alacak, Q_odemetipi, "
                                        "AHESAP, AADI, AGRUP, Detay, CARIHESAP_ID FROM "
                                        "Q_kasa_detay ORDER BY KAYIT_NO"));
        return lines(r, 10, {0, 2, 3, 9});
    }
    // "CARIHESAP_ID|HESNO|HESADI|Grup|Borc|Alacak|type|Detay" per account row, by key.
    QStringList accountRows() const {
        // Ordered by KAYIT_NO, which is not part of the output, so the lines follow the order of
        // the keys although they begin with the account id.
        db::Rows r = db::exec(db(), QStringLiteral(
                                        "SELECT CARIHESAP_ID, HESNO, HESADI, Grup, Borc, Alacak, "
                                        "Q_odemetipi, Detay FROM Q_Customer_details ORDER BY "
                                        "KAYIT_NO"));
        return lines(r, 8, {0, 4, 5});
    }
    // "sebep|username|total|URUN_ADI" per audit row.
    QStringList auditRows() const {
        db::Rows r = db::exec(db(), QStringLiteral("SELECT sebep, username, total, URUN_ADI FROM "
                                                   "Q_bugs ORDER BY S_ID"));
        return lines(r, 4, {2});
    }
    // On an empty table max() is NULL, which reads as 0. Once insertAfterEachCashRow() is in
    // force, this is the key of the added row and not of the one the test wrote.
    qint64 lastCashKey() const {
        return db::scalar(db(), QStringLiteral("SELECT max(KAYIT_NO) FROM Q_kasa_detay"))
            .toLongLong();
    }
    // A cash row written as another writer (payment, a handover) writes it.
    void addCashRow(const db::Binds &row) const {
        db::insertRow(db(), QStringLiteral("Q_kasa_detay"), row);
    }

    // Stands in for another terminal: each cash row written makes another one right after it,
    // so the newest row is never the one just written.
    void insertAfterEachCashRow() const {
        if (scratch.engine() == db::Engine::SQLite) {
            // The condition keeps the trigger from answering its own 'araya' row. The coalesce is
            // needed because a comparison with NULL is not true, and a cash row without a Detay
            // would otherwise get no follower.
            db::exec(db(), QStringLiteral(
                               "CREATE TRIGGER araya AFTER INSERT ON Q_kasa_detay WHEN "
                               "coalesce(NEW.Detay, '') <> 'araya' BEGIN INSERT INTO Q_kasa_detay "
                               "(HESADI, Detay, Borc, Alacak) VALUES ('K2', 'araya', 0, 7); END"));
            return;
        }
        // PostgreSQL wants the trigger's body as a function, which must exist before the trigger
        // that names it. The returned NULL is ignored, as the trigger runs after the insert.
        db::exec(db(), QStringLiteral(
                           "CREATE FUNCTION araya() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF coalesce(NEW.Detay, '') <> 'araya' THEN INSERT INTO Q_kasa_detay "
                           "(HESADI, Detay, Borc, Alacak) VALUES ('K2', 'araya', 0, 7); END IF; "
                           "RETURN NULL; END $$"));
        db::exec(db(), QStringLiteral("CREATE TRIGGER araya AFTER INSERT ON Q_kasa_detay FOR EACH "
                                      "ROW EXECUTE FUNCTION araya()"));
    }
    // Account rows can no longer be written.
    void refuseAccountRows() const {
        if (scratch.engine() == db::Engine::SQLite) {
            // ABORT undoes the failing statement but leaves an open transaction open, so the code
            // under test has to roll back the cash row itself.
            db::exec(db(), QStringLiteral("CREATE TRIGGER engel BEFORE INSERT ON "
                                          "Q_Customer_details BEGIN SELECT RAISE(ABORT, 'engel'); "
                                          "END"));
            return;
        }
        // The function needs no RETURN because the exception always leaves it first. In PostgreSQL
        // the error also blocks the rest of the transaction until it is rolled back.
        db::exec(db(), QStringLiteral("CREATE FUNCTION engel() RETURNS trigger LANGUAGE plpgsql "
                                      "AS $$ BEGIN RAISE EXCEPTION 'engel'; END $$"));
        db::exec(db(), QStringLiteral("CREATE TRIGGER engel BEFORE INSERT ON Q_Customer_details "
                                      "FOR EACH ROW EXECUTE FUNCTION engel()"));
    }

private:
    // Reads the result to its end, so it can be used only once per query. Numbers pass through
    // Decimal, which keeps the text independent of the type each driver returns. A '|' inside a
    // text is not escaped.
    static QStringList lines(db::Rows &rows, int columns, const QList<int> &numbers) {
        QStringList out;
        while (rows.next()) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) {
                const QVariant v = rows.value(c);
                // NULL is tested before any conversion, because otherwise a missing amount could
                // look like a real zero. For text columns, NULL and an empty string read the same.
                if (v.isNull())
                    cells << (numbers.contains(c) ? QStringLiteral("-") : QString());
                else if (numbers.contains(c))
                    cells << Decimal::fromVariantOr(v).plainText();
                else
                    cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace kavrano::test
