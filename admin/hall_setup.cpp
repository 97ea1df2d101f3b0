/*
 * Reads, saves and deletes halls (Q_Admin) and their tables (Q_master_table), and answers with a
 * Refusal worded for the operator where a rule stands in the way. hallSettings() drives the hall
 * side: it gives the columns selected, the order recordFrom() reads them in, the checks of
 * bindValue() and the columns written. Typed values are checked first, then the state of the
 * database under locks inside a transaction. Halls are tied to their tables by name rather than by
 * key, so a rename or delete has to deal with those rows too, and both are refused while a table
 * of the hall is open.
 */
#include "admin/hall_setup.h"

#include "common/code_hash.h"
#include "common/database.h"
#include "common/decimal.h"
#include "common/figure_range.h"
#include "common/turkish_text.h"

#include <QSet>

namespace kavrano::admin {

namespace {

using Kind = HallSettingKind;

const QString Attention = QStringLiteral("D I K K A T");
const QString TableTaken = QStringLiteral("Masa Kodu Zaten Kullanılıyor");
const QString NoHall = QStringLiteral("Pos Bulunamadı");
constexpr int MasaWidth = 80; // Q_master_table.Masa
// The largest whole figure taken, for settings and for a table's order alike; small enough to pass
// through a double unchanged.
constexpr qint64 MostWhole = 999999;

Refusal refusal(const QString &text) {
    return {Attention, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// The prefix keeps the settings' binds apart from :key and :pwd, which saveHall() puts in the same
// set.
QString placeholder(const HallSetting &s) {
    return QStringLiteral(":c_") + s.column.toLower();
}

// The settings a save writes as they are: all but the key and the password.
QList<const HallSetting *> plainSettings() {
    // The pointers lead into the static list of hallSettings(), which is built once and not
    // changed, so they stay valid.
    QList<const HallSetting *> out;
    for (const HallSetting &s : hallSettings())
        if (s.kind != Kind::Password)
            out << &s;
    return out;
}

// Puts the key first, the plain settings next in list order and the password flag last.
// recordFrom() reads by these positions, so the two must change together.
QString selectList() {
    QStringList columns{QStringLiteral("hall_id")};
    for (const HallSetting *s : plainSettings())
        columns << db::identifier(s->column);
    // Whether a password is set; the hash itself stays in the database.
    columns << QStringLiteral("CASE WHEN coalesce(hall_pwd, '') = '' THEN 0 ELSE 1 END");
    return columns.join(QStringLiteral(", "));
}

QString figureText(const QVariant &value, const QLocale &locale) {
    return Decimal::fromVariantOr(value).plainText(locale);
}

// Turns a row of selectList() into a record with its settings as text. The counter c starts after
// the key and, once the settings are read, stands on the password flag.
HallRecord recordFrom(const db::Rows &q, const QLocale &locale) {
    HallRecord r;
    r.key = q.value(0).toLongLong();
    int c = 1;
    for (const HallSetting *s : plainSettings()) {
        const QVariant value = q.value(c++);
        switch (s->kind) {
        case Kind::Flag:
            r.set(s->column, value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Kind::Number:
        case Kind::Percent:
        case Kind::Whole:
        case Kind::PriceLevel:
            r.set(s->column, figureText(value, locale));
            break;
        default:
            r.set(s->column, value.toString());
        }
    }
    r.hasPassword = q.value(c).toInt() != 0;
    r.storedName = r.name();
    return r;
}

// A figure as typed; an empty field is 0.
std::optional<Decimal> figureOf(const QString &text, const QLocale &locale) {
    if (text.trimmed().isEmpty())
        return Decimal();
    return Decimal::fromLocaleText(text.trimmed(), locale);
}

std::optional<Refusal> wholeRefusal(const QString &field) {
    return refusal(QStringLiteral("%1 alanına tam sayı giriniz").arg(field));
}

// The value a setting is written with, or why it cannot be.
std::optional<Refusal> bindValue(const HallSetting &s, const QString &text, const QLocale &locale,
                                 QVariant &out) {
    switch (s.kind) {
    case Kind::Flag: {
        // Flags take on and off as well as 1 and 0, in either case, and empty counts as off; other
        // text is refused rather than read as true.
        const QString t = text.trimmed().toLower();
        if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("off"))
            out = false;
        else if (t == QLatin1String("1") || t == QLatin1String("on"))
            out = true;
        else
            return refusal(QStringLiteral("%1 için on ya da off giriniz").arg(s.caption));
        return std::nullopt;
    }
    case Kind::Number:
    case Kind::Percent: {
        const std::optional<Decimal> figure = figureOf(text, locale);
        if (!figure)
            return refusal(QStringLiteral("%1 alanına sayı giriniz").arg(s.caption));
        if (auto r = figureRefusal(s.kind == Kind::Percent ? Figure::Percent : Figure::Amount,
                                   *figure, s.caption))
            return r;
        out = figure->toVariant();
        return std::nullopt;
    }
    case Kind::Whole:
    case Kind::PriceLevel: {
        // An empty price level becomes 1 and not 0, as levels run from 1 to 4. An empty Whole goes
        // on to figureOf() and is 0.
        const bool level = s.kind == Kind::PriceLevel;
        if (level && text.trimmed().isEmpty()) {
            out = 1;
            return std::nullopt;
        }
        const std::optional<Decimal> figure = figureOf(text, locale);
        // Truncation drops the fraction, so 2.5 becomes 2, no longer equals the figure typed and
        // is refused, while 2 passes.
        if (!figure || figure->truncated() != *figure)
            return wholeRefusal(s.caption);
        const qint64 least = level ? 1 : 0;
        const qint64 most = level ? 4 : MostWhole;
        if (*figure < Decimal(least) || *figure > Decimal(most))
            return refusal(
                QStringLiteral("%1 %2 ile %3 arasında olmalı").arg(s.caption).arg(least).arg(most));
        out = qint64(figure->toDouble());
        return std::nullopt;
    }
    case Kind::Colour: {
        const std::optional<QString> colour = storedColour(text);
        if (!colour)
            return refusal(QStringLiteral("%1 alanına renk değeri giriniz").arg(s.caption));
        out = *colour;
        return std::nullopt;
    }
    case Kind::Name:
    case Kind::Text:
    case Kind::Password:
        // The width counts UTF-16 units. A longer text is refused here, so that it is not left to
        // the database to reject or cut.
        if (text.size() > s.width)
            return refusal(
                QStringLiteral("%1 en çok %2 karakter olabilir").arg(s.caption).arg(s.width));
        out = text;
        return std::nullopt;
    }
    return std::nullopt;
}

// An open table of the hall: an amount due, or order lines.
bool hallHasOpenTable(const QSqlDatabase &db, const QString &hall) {
    // The hall's tables are locked first, in table order, so that no terminal opens one while
    // the hall is renamed or deleted.
    db::exec(db,
             QStringLiteral("SELECT Q_ID FROM Q_master_table WHERE hall_name = :h ORDER BY Masa") +
                 db::lockClause(db),
             {{QStringLiteral("h"), hall}});
    // Row locks last until the transaction ends, so the caller must have opened one, as saveHall()
    // and deleteHall() do. A subtotal other than 0 makes a table open, a negative one included;
    // NULL is taken as 0.
    const db::Binds binds{{QStringLiteral("h"), hall}, {QStringLiteral("none"), 0}};
    if (db::scalar(db,
                   QStringLiteral("SELECT count(*) FROM Q_master_table WHERE hall_name = :h AND "
                                  "coalesce(subtotal, 0) <> :none"),
                   binds)
            .toInt() > 0)
        return true;
    // Order lines count even where the subtotal is 0, and they are looked up by hall alone,
    // whatever their table.
    return db::scalar(db,
                      QStringLiteral("SELECT count(*) FROM Q_master_detay WHERE hall_name = :h"),
                      {{QStringLiteral("h"), hall}})
               .toInt() > 0;
}

// The single-table form of hallHasOpenTable(). The caller reads the subtotal along with the locked
// row; the order lines are queried just when it is 0. masa must be the name as stored, since the
// lines refer to their table by hall and name, not by key.
bool tableIsOpen(const QSqlDatabase &db, const QString &hall, const QString &masa,
                 const QVariant &subtotal) {
    if (!Decimal::fromVariantOr(subtotal).isZero())
        return true;
    return db::scalar(db,
                      QStringLiteral("SELECT count(*) FROM Q_master_detay WHERE hall_name = :h "
                                     "AND masa = :m"),
                      {{QStringLiteral("h"), hall}, {QStringLiteral("m"), masa}})
               .toInt() > 0;
}

QSet<QString> tablesOf(const QSqlDatabase &db, const QString &hall) {
    db::Rows q =
        db::exec(db, QStringLiteral("SELECT Masa FROM Q_master_table WHERE hall_name = :h"),
                 {{QStringLiteral("h"), hall}});
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

// A statement that failed on the unique index of (hall_name, Masa): another terminal wrote
// one of the names first. The index's violation reads differently on each engine; that the
// name is there now, once the transaction is gone, says it on both.
bool nameTakenMeanwhile(const QSqlDatabase &db, const QString &hall, const QStringList &names) {
    // Must run once the failed transaction has ended. The callers' handlers meet this: tx lives
    // inside their try block, so it is gone before the catch runs.
    const QSet<QString> taken = tablesOf(db, hall);
    for (const QString &name : names)
        if (taken.contains(name))
            return true;
    return false;
}

std::optional<TableDefinition> readTable(const QSqlDatabase &db, qint64 key,
                                         const QLocale &locale) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT Q_ID, hall_name, Masa, masaadi, RNK, sira FROM "
                                         "Q_master_table WHERE Q_ID = :id"),
                          {{QStringLiteral("id"), key}});
    if (!q.next())
        return std::nullopt;
    return TableDefinition{q.value(0).toLongLong(), q.value(1).toString(),
                           q.value(2).toString(),   q.value(3).toString(),
                           q.value(4).toString(),   figureText(q.value(5), locale)};
}

} // namespace

// The list is built at the first call and shared after that. Its order is that of the columns in
// selectList() and in the statements of saveHall(), so a new setting needs a line here and a
// column of that name in Q_Admin. The number is the greatest length bindValue() allows a name,
// text or password; for the other kinds bindValue() does not look at it.
const QList<HallSetting> &hallSettings() {
    static const QList<HallSetting> list = [] {
        const std::tuple<const char *, const char *, Kind, int> rows[] = {
            {"hall_name", "Pos", Kind::Name, 50},
            {"hall_pwd", "Şifre", Kind::Password, 50},
            {"view_table", "Görünüm", Kind::Flag, 0},
            {"caption1", "Ads.Başlık", Kind::Text, 50},
            {"caption2", "Başlık 2", Kind::Text, 50},
            {"caption3", "Sayfa Sonu", Kind::Text, 50},
            {"auto_print", "Auto Print", Kind::Flag, 0},
            {"ask_del", "Sil Şifre Sor", Kind::Flag, 0},
            {"ask_back", "iade Şifre Sor", Kind::Flag, 0},
            {"ask_disc", "ind Şifre Sor", Kind::Flag, 0},
            {"ask_ser", "Servis Şifre Sor", Kind::Flag, 0},
            {"ask_mrs", "Marş", Kind::Flag, 0},
            {"ask_bill_trnsfer", "Hesap Transfer Şifre Sor", Kind::Flag, 0},
            {"ask_item_trnsfer", "Ürün Transfer Şifre Sor", Kind::Flag, 0},
            {"ask_waiter_pwd", "Garson Kodu Sor", Kind::Flag, 0},
            {"auto_cust_ind", "Auto Müşteri ind", Kind::Flag, 0},
            {"which_port", "Port", Kind::Text, 50},
            {"which_prnt", "Yazıcı Seç", Kind::Whole, 0},
            {"table_count", "Masa", Kind::Whole, 0},
            {"waiter_prim_percent", "Garson Prim %", Kind::Percent, 0},
            {"add_service_percent", "Servis Yuzde", Kind::Percent, 0},
            {"fiyat_degisim", "Fiyat Degisim", Kind::Flag, 0},
            {"fiyat_degisim_askpwd", "Fiyat Değişim Şifre Sor", Kind::Flag, 0},
            {"odenmez_ikram", "Ödenmez Ikram", Kind::Flag, 0},
            {"takeaway", "Paket Pos", Kind::Flag, 0},
            {"DVZ", "Kur Yaz", Kind::Flag, 0},
            {"kuversor", "Kuver Sor", Kind::Flag, 0},
            {"cariadres", "Cari Adres Yazdır", Kind::Flag, 0},
            {"otel", "Otel Ent.", Kind::Flag, 0},
            {"adisyonyaz", "Adisyon No Yaz", Kind::Flag, 0},
            {"masaac", "Isme Masa Ac", Kind::Flag, 0},
            {"odenmezcari", "Odenmez Cari Aktif", Kind::Flag, 0},
            {"urunind", "Ürün Ind. Aktif", Kind::Flag, 0},
            {"which_portad", "Resmi Yazıcı Port", Kind::Text, 50},
            {"sure", "Son Sipariş Süresi", Kind::Number, 0},
            {"RNK", "Renk", Kind::Colour, 50},
            {"tekvohesapkapat", "Tekvo Hesap Kapatma", Kind::Flag, 0},
            {"tekvokasa", "Tekvo Kasa", Kind::Text, 80},
            {"kuverfiyat", "Kuver Fiyatı", Kind::Number, 0},
            {"hesapkapanis", "Hesap Kapanıs Ads.", Kind::Flag, 0},
            {"servisac", "Servis Ac", Kind::Flag, 0},
            {"serviskota", "Servis Kota", Kind::Number, 0},
            {"dcolumn", "dcolumn", Kind::Number, 0},
            {"drow", "drow", Kind::Number, 0},
            {"malifis", "Mali Fis Oran Yazdır", Kind::Flag, 0},
            {"harfsize", "Harf Size", Kind::Number, 0},
            {"harffontsize", "Harf Font Size", Kind::Number, 0},
            {"aqua", "Agua Ent.", Kind::Flag, 0},
            {"fiyattipi", "Fiyat Tipi", Kind::PriceLevel, 0},
            {"azyuzde", "Az Yüzde (80,90)", Kind::Number, 0},
            {"dubleyuzde", "Double Yüzde (150,160,170)", Kind::Number, 0},
        };
        QList<HallSetting> out;
        for (const auto &[column, caption, kind, width] : rows)
            out.append({QLatin1String(column), QString::fromUtf8(caption), kind, width});
        return out;
    }();
    return list;
}

const HallSetting *hallSetting(const QString &column) {
    for (const HallSetting &s : hallSettings())
        if (s.column.compare(column, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// A blank record whose values bindValue() accepts as they stand: flags off, figures 0, and the
// price level 1, since 0 would be refused. saveHall() still asks for a name, and nothing is
// written before it.
HallRecord newHallRecord(const QLocale &locale) {
    HallRecord r;
    for (const HallSetting &s : hallSettings()) {
        switch (s.kind) {
        case Kind::Flag:
            r.set(s.column, QStringLiteral("0"));
            break;
        case Kind::Number:
        case Kind::Percent:
        case Kind::Whole:
            r.set(s.column, Decimal().plainText(locale));
            break;
        case Kind::PriceLevel:
            r.set(s.column, Decimal(1).plainText(locale));
            break;
        case Kind::Password:
            break;
        default:
            r.set(s.column, QString());
        }
    }
    return r;
}

QList<HallRecord> readHallRecords(const QSqlDatabase &db, const QLocale &locale) {
    db::Rows q =
        db::exec(db, QStringLiteral("SELECT %1 FROM Q_Admin ORDER BY hall_id").arg(selectList()));
    QList<HallRecord> out;
    while (q.next())
        out.append(recordFrom(q, locale));
    return out;
}

std::optional<HallRecord> readHallRecord(const QSqlDatabase &db, qint64 key,
                                         const QLocale &locale) {
    db::Rows q =
        db::exec(db, QStringLiteral("SELECT %1 FROM Q_Admin WHERE hall_id = :k").arg(selectList()),
                 {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    return recordFrom(q, locale);
}

// Inserts the record when its key is 0, else updates that hall. The values are checked before the
// transaction starts, so a refused one takes no lock. Under the lock the name is checked against
// the other halls, a rename is carried to the rows that refer to the hall by name, and the row is
// read back before the commit.
Outcome<HallRecord> saveHall(const QSqlDatabase &db, const HallRecord &record,
                             const QLocale &locale) {
    using Done = Outcome<HallRecord>;
    const QString name = record.name().trimmed();
    if (name.isEmpty())
        return Done::refused(refusal(QStringLiteral("Pos Adı Boş Olamaz")));
    db::Binds binds;
    for (const HallSetting *s : plainSettings()) {
        QVariant value;
        const QString text = s->kind == Kind::Name ? name : record.value(s->column);
        if (std::optional<Refusal> r = bindValue(*s, text, locale, value))
            return Done::refused(*r);
        // The bind is named without the colon that placeholder() puts first: :c_rnk in the
        // statement is c_rnk here.
        binds.insert(placeholder(*s).mid(1), value);
    }

    db::Transaction tx(db);
    // The halls are taken before the names are compared, so that two terminals saving halls
    // at once take turns and a name cannot pass the check twice, the first hall included.
    db::lockTable(db, QStringLiteral("Q_Admin"));
    db::Rows halls =
        db::exec(db, QStringLiteral("SELECT hall_id, hall_name FROM Q_Admin ORDER BY hall_id"));
    QString storedName;
    bool found = false;
    // Names are compared trimmed and folded, so two that fold alike clash even if written
    // differently. A hall's own row is passed over by key, so that it does not clash with itself.
    const QString folded = turkishFold(name);
    while (halls.next()) {
        const qint64 key = halls.value(0).toLongLong();
        const QString hall = halls.value(1).toString();
        if (key == record.key && record.key != 0) {
            found = true;
            storedName = hall;
        } else if (turkishFold(hall.trimmed()) == folded) {
            return Done::refused(refusal(QStringLiteral("Bu Pos Adı Zaten Kullanılıyor")));
        }
    }
    if (record.key != 0 && !found)
        return Done::refused(refusal(NoHall));

    QStringList columns;
    for (const HallSetting *s : plainSettings())
        columns << db::identifier(s->column);
    qint64 key = record.key;
    if (key == 0) {
        // A new hall without a password stores an empty text, which selectList() reports as none
        // set; otherwise the hash is stored, not the password.
        binds.insert(QStringLiteral("pwd"),
                     record.password == HallRecord::Password::Set && !record.newPassword.isEmpty()
                         ? hashCode(record.newPassword)
                         : QString());
        QStringList values;
        for (const HallSetting *s : plainSettings())
            values << placeholder(*s);
        key = db::insertReturningKey(
            db,
            QStringLiteral("INSERT INTO Q_Admin (%1, hall_pwd) VALUES (%2, :pwd)")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            QStringLiteral("hall_id"), binds);
    } else {
        // Compared exactly, unlike the clash check, so a change of case alone also counts as a
        // rename; the rows updated below hold the name as text and would lose their hall
        // otherwise.
        if (storedName != name) {
            if (hallHasOpenTable(db, storedName))
                return Done::refused(
                    refusal(QStringLiteral("Açık Masası Olan Pos'un Adı Değiştirilemez")));
            // These references move in the same transaction as the Q_Admin row, so they are not
            // left with a name the hall no longer has.
            const db::Binds rename{{QStringLiteral("new"), name},
                                   {QStringLiteral("old"), storedName}};
            for (const char *statement :
                 {"UPDATE Q_master_table SET hall_name = :new WHERE hall_name = :old",
                  "UPDATE Q_Admin_Details SET hall_name = :new WHERE hall_name = :old",
                  "UPDATE Q_Admin_Second SET hall_name = :new WHERE hall_name = :old",
                  "UPDATE Q_admin_c SET dpos = :new WHERE dpos = :old"})
                db::exec(db, QString::fromLatin1(statement), rename);
        }
        QStringList sets;
        for (const HallSetting *s : plainSettings())
            sets << db::identifier(s->column) + QStringLiteral(" = ") + placeholder(*s);
        // Setting an empty password leaves the stored one alone; only Clear removes it.
        if (record.password == HallRecord::Password::Clear ||
            (record.password == HallRecord::Password::Set && !record.newPassword.isEmpty())) {
            sets << QStringLiteral("hall_pwd = :pwd");
            binds.insert(QStringLiteral("pwd"), record.password == HallRecord::Password::Set
                                                    ? hashCode(record.newPassword)
                                                    : QString());
        }
        binds.insert(QStringLiteral("key"), key);
        db::exec(db,
                 QStringLiteral("UPDATE Q_Admin SET %1 WHERE hall_id = :key")
                     .arg(sets.join(QStringLiteral(", "))),
                 binds);
    }
    // Read while the lock is still held, so the caller gets what this save wrote and not another
    // terminal's later change.
    std::optional<HallRecord> stored = readHallRecord(db, key, locale);
    tx.commit();
    if (!stored)
        throw db::Error(QStringLiteral("Q_Admin %1 not found").arg(key));
    return Done::done(*stored);
}

Refusal deleteHallQuestion(const QString &hall) {
    return {Attention,
            QStringLiteral("Pos Silinsin mi?"),
            QStringLiteral("%1 ve boş masaları, yazıcı ve menü tanımları silinecek").arg(hall),
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

// Deletes the hall and, unless another row has the same name, its tables and its rows in
// Q_Admin_Details and Q_Admin_Second. A hall that is already gone counts as deleted. Rows of
// Q_admin_c that name it, which a rename would update, are left alone.
std::optional<Refusal> deleteHall(const QSqlDatabase &db, qint64 key) {
    db::Transaction tx(db);
    // Locking the hall's row first keeps its name from changing between this read and the deletes,
    // which go by that name.
    const QVariant name = db::scalar(
        db, QStringLiteral("SELECT hall_name FROM Q_Admin WHERE hall_id = :k") + db::lockClause(db),
        {{QStringLiteral("k"), key}});
    if (!name.isValid())
        return std::nullopt;
    const QString hall = name.toString();
    if (hallHasOpenTable(db, hall))
        return refusal(QStringLiteral("Açık Masası Olan Pos Silinemez"));
    // A second row of the same name (an old database) keeps what the name points to.
    const bool shared = db::scalar(db,
                                   QStringLiteral("SELECT count(*) FROM Q_Admin WHERE "
                                                  "hall_name = :h AND hall_id <> :k"),
                                   {{QStringLiteral("h"), hall}, {QStringLiteral("k"), key}})
                            .toInt() > 0;
    if (!shared)
        for (const char *statement : {"DELETE FROM Q_master_table WHERE hall_name = :h",
                                      "DELETE FROM Q_Admin_Details WHERE hall_name = :h",
                                      "DELETE FROM Q_Admin_Second WHERE hall_name = :h"})
            db::exec(db, QString::fromLatin1(statement), {{QStringLiteral("h"), hall}});
    db::exec(db, QStringLiteral("DELETE FROM Q_Admin WHERE hall_id = :k"),
             {{QStringLiteral("k"), key}});
    tx.commit();
    return std::nullopt;
}

// Adds the tables from prefix + first to prefix + last, all or none: A with 5 to 7 gives A5, A6
// and A7. The result holds the new names; a range with last below first adds nothing and is no
// refusal.
Outcome<QStringList> addTables(const QSqlDatabase &db, const QString &hall, int first, int last,
                               const QString &prefix) {
    using Done = Outcome<QStringList>;
    QStringList names;
    if (last < first)
        return Done::done(names);
    // Widened before subtracting, since the span of two ints can exceed an int: -1 to 2147483647
    // is 2147483649 tables.
    if (qint64(last) - first + 1 > MaxTablesAtOnce)
        return Done::refused(
            refusal(QStringLiteral("Bir Seferde En Çok %1 Masa Eklenebilir").arg(MaxTablesAtOnce)));
    for (int n = first; n <= last; ++n)
        names << prefix + QString::number(n);
    // The digits count towards the width: a prefix of 78 characters takes table 99 but not 100.
    for (const QString &name : names)
        if (name.size() > MasaWidth)
            return Done::refused(
                refusal(QStringLiteral("Masa No en çok %1 karakter olabilir").arg(MasaWidth)));
    try {
        db::Transaction tx(db);
        // The hall row is locked, so that it is neither renamed nor deleted meanwhile.
        if (!db::scalar(db,
                        QStringLiteral("SELECT hall_id FROM Q_Admin WHERE hall_name = :h "
                                       "ORDER BY hall_id") +
                            db::lockClause(db),
                        {{QStringLiteral("h"), hall}})
                 .isValid())
            return Done::refused(refusal(NoHall));
        const QSet<QString> taken = tablesOf(db, hall);
        for (const QString &name : names)
            if (taken.contains(name))
                return Done::refused(refusal(TableTaken));
        // The order number is the number in the name, not the position in the range, so A5 gets
        // sira 5.
        for (int i = 0; i < names.size(); ++i)
            db::exec(db,
                     QStringLiteral("INSERT INTO Q_master_table (hall_name, Masa, sira) "
                                    "VALUES (:h, :m, :s)"),
                     {{QStringLiteral("h"), hall},
                      {QStringLiteral("m"), names.at(i)},
                      {QStringLiteral("s"), first + i}});
        tx.commit();
    } catch (const db::BusyError &) {
        // A busy database says nothing about the names, so the error goes to the caller as it is;
        // this handler has to stand before the one for db::Error.
        throw;
    } catch (const db::Error &) {
        // Turns a clash with another terminal's insert into the same refusal as the check above;
        // other failures are thrown on.
        if (nameTakenMeanwhile(db, hall, names))
            return Done::refused(refusal(TableTaken));
        throw;
    }
    return Done::done(names);
}

// Reads the count as typed and adds X1 up to that number: 5 gives X1 to X5. Empty, 0 or a negative
// count adds nothing. Numbering starts at 1 each time, so a hall that already has one of those
// names is refused.
Outcome<QStringList> addNumberedTables(const QSqlDatabase &db, const QString &hall,
                                       const QString &count, const QLocale &locale) {
    const std::optional<Decimal> n = figureOf(count, locale);
    if (!n || n->truncated() != *n)
        return Outcome<QStringList>::refused(*wholeRefusal(QStringLiteral("Masa Sayısı")));
    if (*n <= Decimal())
        return Outcome<QStringList>::done({});
    // Checked as a Decimal, before the figure is turned into an int, which a huge one would not
    // fit.
    if (*n > Decimal(MaxTablesAtOnce))
        return Outcome<QStringList>::refused(
            refusal(QStringLiteral("Bir Seferde En Çok %1 Masa Eklenebilir").arg(MaxTablesAtOnce)));
    return addTables(db, hall, 1, int(n->toDouble()), QStringLiteral("X"));
}

QString tablesAddedText() {
    return QStringLiteral("Masalar Eklendi OK");
}

// Leaves out tables named 0 and those with a subtotal. Order lines are not looked at, so a table
// listed here may still count as open; saving and deleting check it again.
QList<TableDefinition> readFreeTables(const QSqlDatabase &db, const QLocale &locale) {
    db::Rows q =
        db::exec(db,
                 QStringLiteral("SELECT Q_ID, hall_name, Masa, masaadi, RNK, sira FROM "
                                "Q_master_table WHERE Masa <> :hidden AND "
                                "coalesce(subtotal, 0) = :free ORDER BY hall_name, Masa"),
                 {{QStringLiteral("hidden"), QStringLiteral("0")}, {QStringLiteral("free"), 0}});
    QList<TableDefinition> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), figureText(q.value(5), locale)});
    return out;
}

// Changes a table's name, order and colour; hall and masaadi are not written, and the returned row
// shows them as stored. The fields are checked before the transaction starts, the table's state
// inside it.
Outcome<TableDefinition> saveTableDefinition(const QSqlDatabase &db, const TableDefinition &row,
                                             const QLocale &locale) {
    using Done = Outcome<TableDefinition>;
    const QString masa = row.masa.trimmed();
    if (masa.isEmpty())
        return Done::refused(refusal(QStringLiteral("Masa No Boş Olamaz")));
    // readFreeTables() hides tables named 0, so one renamed to that would vanish from the list.
    if (masa == QLatin1String("0"))
        return Done::refused(refusal(QStringLiteral("Masa No 0 Olamaz")));
    if (masa.size() > MasaWidth)
        return Done::refused(
            refusal(QStringLiteral("Masa No en çok %1 karakter olabilir").arg(MasaWidth)));
    const std::optional<Decimal> sira = figureOf(row.sira, locale);
    // The order may be negative, down to -999999, and empty means 0; fractions are refused.
    if (!sira || sira->truncated() != *sira || sira->abs() > Decimal(MostWhole))
        return Done::refused(*wholeRefusal(QStringLiteral("Sıra")));
    const std::optional<QString> colour = storedColour(row.colour);
    if (!colour)
        return Done::refused(refusal(QStringLiteral("Renk alanına renk değeri giriniz")));

    QString hall;
    try {
        db::Transaction tx(db);
        db::Rows q = db::exec(db,
                              QStringLiteral("SELECT hall_name, Masa, subtotal FROM Q_master_table "
                                             "WHERE Q_ID = :id") +
                                  db::lockClause(db),
                              {{QStringLiteral("id"), row.key}});
        if (!q.next())
            return Done::refused(refusal(QStringLiteral("Masa Bulunamadı")));
        hall = q.value(0).toString();
        const QString stored = q.value(1).toString();
        // Asked with the stored name, as the order lines still carry that one and not the name
        // just typed.
        if (tableIsOpen(db, hall, stored, q.value(2)))
            return Done::refused(refusal(QStringLiteral("Masa Açık, Değiştirilemez")));
        // An unchanged name is not looked up, because the table's own row would count as taken.
        if (masa != stored &&
            db::scalar(db,
                       QStringLiteral("SELECT count(*) FROM Q_master_table WHERE hall_name = :h "
                                      "AND Masa = :m"),
                       {{QStringLiteral("h"), hall}, {QStringLiteral("m"), masa}})
                    .toInt() > 0)
            return Done::refused(refusal(TableTaken));
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_table SET Masa = :m, sira = :s, RNK = :r "
                                "WHERE Q_ID = :id"),
                 {{QStringLiteral("m"), masa},
                  {QStringLiteral("s"), qint64(sira->toDouble())},
                  {QStringLiteral("r"), *colour},
                  {QStringLiteral("id"), row.key}});
        std::optional<TableDefinition> saved = readTable(db, row.key, locale);
        tx.commit();
        if (!saved)
            throw db::Error(QStringLiteral("Q_master_table %1 not found").arg(row.key));
        return Done::done(*saved);
    } catch (const db::BusyError &) {
        throw;
    } catch (const db::Error &) {
        if (!hall.isEmpty() && nameTakenMeanwhile(db, hall, {masa}))
            return Done::refused(refusal(TableTaken));
        throw;
    }
}

// Deletes by key, and a table already gone counts as deleted. The row is read with a lock, so that
// its subtotal does not change between the open check and the delete.
std::optional<Refusal> deleteFreeTable(const QSqlDatabase &db, qint64 key) {
    db::Transaction tx(db);
    db::Rows q = db::exec(
        db,
        QStringLiteral("SELECT hall_name, Masa, subtotal FROM Q_master_table WHERE Q_ID = :id") +
            db::lockClause(db),
        {{QStringLiteral("id"), key}});
    if (!q.next())
        return std::nullopt;
    if (tableIsOpen(db, q.value(0).toString(), q.value(1).toString(), q.value(2)))
        return refusal(QStringLiteral("Masa Açık, Silinemez"));
    db::exec(db, QStringLiteral("DELETE FROM Q_master_table WHERE Q_ID = :id"),
             {{QStringLiteral("id"), key}});
    tx.commit();
    return std::nullopt;
}

// Brings a typed colour to the decimal text that colourOf() reads, with red in the low byte. Empty
// stays empty, for no colour; text that is neither an integer nor in the # form gives none.
std::optional<QString> storedColour(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    if (t.startsWith(QLatin1Char('#'))) {
        const uint rgb = t.mid(1).toUInt(&ok, 16);
        if (!ok || t.size() != 7)
            return std::nullopt;
        // In #RRGGBB red is the high byte, so red and blue change places: #FF8000 becomes 255 +
        // 128 * 256 = 33023.
        const uint red = (rgb >> 16) & 0xff, green = (rgb >> 8) & 0xff, blue = rgb & 0xff;
        return QString::number(red | (green << 8) | (blue << 16));
    }
    // Written back from the number, so 007 is stored as 7.
    const int value = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value);
}

} // namespace kavrano::admin
