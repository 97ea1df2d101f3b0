/*
 * Builds a short table name from key presses and inserts it as a new row of the hall's table list.
 * newTableRefusal tells whether the hall opens tables by name; createTable does not ask this
 * itself, so the caller has to. createTable does its own check for an empty name or "0", because
 * pick and clear set the text without one.
 */
#include "sales/new_table.h"

#include "common/database.h"
#include "common/hall_settings.h"

namespace kavrano::sales {

const QStringList &NewTableName::keys() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList list = [] {
        QStringList k;
        for (char c = '0'; c <= '9'; ++c)
            k << QString(QLatin1Char(c));
        for (char c = 'A'; c <= 'Z'; ++c)
            if (c != 'X')
                k << QString(QLatin1Char(c));
        return k;
    }();
    return list;
}

void NewTableName::press(const QString &key) {
    if (!keys().contains(key))
        return;
    // A lone "0" is a placeholder: "0" followed by "7" gives "7", not "07".
    if (text_ == QLatin1String("0"))
        text_.clear();
    // A sixth key is dropped without notice. A longer picked name is not cut, it just takes no
    // more keys.
    if (text_.size() < MaxLength)
        text_ += key;
}

void NewTableName::backspace() {
    text_.chop(1);
    if (text_.isEmpty())
        text_ = QStringLiteral("0");
}

std::optional<Refusal> newTableRefusal(const QSqlDatabase &db, const QString &hall) {
    if (readHallSettings(db, hall).openByName)
        return std::nullopt;
    return Refusal{QStringLiteral("D I K K A T"),
                   QStringLiteral("Masa Açma Sistemi Devre Dışı Bırakılmış"),
                   QStringLiteral("Yönetim Panelinden Masa Açma Sistemini Açınız"),
                   QStringLiteral("Lütfen Program Satıcınızla Görüşünüz"),
                   {QStringLiteral("Tamam")}};
}

QStringList namesUsedBefore(const QSqlDatabase &db) {
    QStringList names;
    db::Rows q = db::exec(db, QStringLiteral("SELECT DISTINCT masa FROM Q_adisyon WHERE masa IS "
                                             "NOT NULL ORDER BY masa"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

Refusal nameTakenRefusal() {
    return {QStringLiteral("D I K K A T"),
            QStringLiteral("Masa Kodu Zaten Kullanılıyor"),
            QStringLiteral("Masa Kodunu Kontrol Ediniz"),
            QStringLiteral("Masa Nosu Hatalı"),
            {QStringLiteral("Yeni Masa Nosu Gir")}};
}

Outcome<QString> createTable(const QSqlDatabase &db, const QString &hall, const QString &name) {
    const QString table = name.trimmed();
    // An empty name, or the keys' starting "0", is no table: the map keeps "0" for itself.
    if (table.isEmpty() || table == QLatin1String("0"))
        return Outcome<QString>::refused({QStringLiteral("D I K K A T"),
                                          QString(),
                                          QStringLiteral("Masa Nosu Hatalı"),
                                          QString(),
                                          {QStringLiteral("Yeni Masa Nosu Gir")}});
    db::Transaction tx(db);
    // The name is taken by the unique index, so a second terminal typing it at the same
    // moment inserts nothing rather than a twin.
    bool inserted = false;
    {
        // The aggregate yields one row even for a hall without tables, so the insert still happens
        // there with sira 1; a hall whose highest sira is 7 gets 8. RETURNING gives a row when the
        // insert took place and none on a conflict.
        db::Rows q =
            db::exec(db,
                     QStringLiteral(
                         "INSERT INTO Q_master_table (hall_name, Masa, sira) SELECT :h, :m, "
                         "CASE WHEN coalesce(max(sira), 0) = 0 THEN 1 ELSE max(sira) + 1 END FROM "
                         "Q_master_table WHERE hall_name = :h ON CONFLICT (hall_name, Masa) DO "
                         "NOTHING RETURNING Q_ID"),
                     {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}});
        inserted = q.next(); // the statement ends here, before the commit
    }
    // Leaving without a commit ends the transaction with nothing stored.
    if (!inserted)
        return Outcome<QString>::refused(nameTakenRefusal());
    tx.commit();
    return Outcome<QString>::done(table);
}

} // namespace kavrano::sales
