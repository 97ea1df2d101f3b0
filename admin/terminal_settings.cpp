/*
 * Reads, checks and writes the rows of Q_admin_c, driven by the field list of terminalFields(),
 * which decides the columns selected, the conversion of each value and the limits checked. A
 * stored value passes through shown() on its way out; a changed one passes checkTerminalValues()
 * and then bound() on its way in. What an operator can get wrong comes back as a Refusal, while a
 * caller's mistake throws std::invalid_argument. setTerminalSettings() joins addTerminalRow() and
 * saveTerminalRow() in one outer transaction. Adding a row or changing its clnum takes the table
 * lock before looking for duplicates.
 */
#include "admin/terminal_settings.h"

#include "common/database.h"
#include "common/decimal.h"

#include <QLocale>
#include <algorithm>
#include <stdexcept>

namespace kavrano::admin {

namespace {

const QString Table = QStringLiteral("Q_admin_c");
const QString Clnum = QStringLiteral("clnum");

Refusal message(const QString &content) {
    return Refusal{
        QStringLiteral("DIKKAT"), QString(), content, QString(), {QStringLiteral("Tamam")}};
}

// Until the transaction ends no other terminal adds, renames or deletes a row, so a check for
// a terminal's row holds when the row is then written.
void lockTable(const QSqlDatabase &db) {
    db::lockTable(db, QStringLiteral("Q_admin_c"));
}

// Counts code points: a character outside the basic plane takes two QChars in size() but counts as
// one here.
qsizetype characters(const QString &text) {
    return text.toUcs4().size(); // as both engines count a text's length
}

// Turns a caller's column name into the field it stands for. The SQL is built from the field's own
// spelling, so a name that is not in the list stops here and does not reach a statement.
const TerminalField &fieldOf(const QString &column) {
    const TerminalField *field = terminalField(column);
    if (!field)
        throw std::invalid_argument("not a terminal setting: " + column.toStdString());
    return *field;
}

// The value bound for a setting: a flag as a bool, a number as its exact figure (NULL when
// empty), a text as typed. Only called on values checkTerminalValues let through.
QVariant bound(const TerminalField &field, const QVariant &value) {
    switch (field.kind) {
    case TerminalField::Flag:
        return value.toBool();
    case TerminalField::Number: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant(); // NULL on both engines
        // The optional is read unchecked because checkTerminalValues() has already parsed the same
        // trimmed text.
        return Decimal::fromLocaleText(text)->toVariant();
    }
    case TerminalField::Text:
        break;
    }
    // A null QString would be bound as NULL, so it becomes a text that is empty but not null.
    return value.toString().isNull() ? QString(QLatin1String("")) : value.toString();
}

// The reverse of bound(): NULL reads as off for a flag and as an empty text for a number or a
// text. Numbers are written in the default locale, the form in which fromLocaleText() takes them
// back.
QVariant shown(const TerminalField &field, const QVariant &stored) {
    switch (field.kind) {
    case TerminalField::Flag:
        return stored.toBool(); // an empty flag reads as off
    case TerminalField::Number: {
        const std::optional<Decimal> number = Decimal::fromVariant(stored);
        return number ? number->plainText(QLocale()) : QString();
    }
    case TerminalField::Text:
        break;
    }
    return stored.isNull() ? QString() : stored.toString();
}

// The lowest key whose clnum is `terminal`, or 0 when there is none; addTerminalRow() inserts on
// 0.
qint64 rowOf(const QSqlDatabase &db, const QString &terminal) {
    const QVariant key = db::scalar(
        db, QStringLiteral("SELECT ID_MS FROM Q_admin_c WHERE clnum = :t ORDER BY ID_MS LIMIT 1"),
        {{QStringLiteral("t"), terminal}});
    return key.isValid() ? key.toLongLong() : 0;
}

} // namespace

const QList<TerminalField> &terminalFields() {
    using F = TerminalField;
    const auto flag = [](const char *column, const char *caption) {
        return F{QLatin1String(column), QString::fromUtf8(caption), F::Flag, 0};
    };
    const auto number = [](const char *column, const char *caption) {
        return F{QLatin1String(column), QString::fromUtf8(caption), F::Number, 0};
    };
    const auto text = [](const char *column, const char *caption, int width) {
        return F{QLatin1String(column), QString::fromUtf8(caption), F::Text, width};
    };
    // The code of the waiter every table of this terminal is opened as: a user's code.
    const auto code = [](const char *column, const char *caption, int width) {
        return F{QLatin1String(column), QString::fromUtf8(caption), F::Text, width, true};
    };
    // Built on the first call and kept for the life of the program, so the pointers
    // terminalField() gives out stay valid. The order matters beyond the screen:
    // readTerminalRows() selects the columns in it and checkTerminalValues() reports the first
    // refusal by it. Flags and numbers have width 0, which is not checked.
    static const QList<F> fields = {
        text("clnum", "Client No", 80),
        text("pcadi", "Pc Adı", 50),
        text("dpos", "Default Pos", 50),
        text("abiyer", "Abiyer", 50),
        text("odemebutonu", "Ödeme Butonu", 50),
        number("kolon", "Kolon"),
        flag("kritik", "Kritik Seviye Uyarı"),
        flag("mixedmod", "Mixed Mod"),
        flag("yonetim", "Yönetim"),
        flag("urunikr", "Ürün Ikram Gözüksün"),
        flag("iade", "Iade Gözüksün"),
        flag("ind", "ind Gözüksün"),
        flag("cari", "cari Gözüksün"),
        flag("transfer", "transfer Gözüksün"),
        flag("ismemasa", "Isme masa"),
        flag("hizlisatis", "hizlisatis Gözüksün"),
        flag("selfservis", "Selfservis Gözüksün"),
        flag("iadenot", "iade notu girsin"),
        text("ortakdepo", "Ortak depo", 50),
        flag("zayi", "Zayi girsin"),
        number("sorusure", "Uyarı Süresi"),
        flag("sifreliodeme", "Tahsilatları Şifrele"),
        text("teraziport", "Terazi Port", 50),
        flag("tektiklama", "Tek Tıklama Aktif"),
        flag("servisgoster", "Servis Bedeli Göster"),
        code("garsonkodu", "Sabit Garson Kodu", 50),
        flag("ibmaktar", "IBM Entegrasyon"),
        number("grupfont", "Grup Sıra"),
        number("urunfont", "Ürün Sıra"),
    };
    return fields;
}

const TerminalField *terminalField(const QString &column) {
    for (const TerminalField &field : terminalFields())
        if (field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

QList<TerminalRow> readTerminalRows(const QSqlDatabase &db) {
    QStringList columns{QStringLiteral("ID_MS")};
    for (const TerminalField &field : terminalFields())
        columns << db::identifier(field.column);
    db::Rows q = db::exec(db, QStringLiteral("SELECT %1 FROM Q_admin_c ORDER BY ID_MS")
                                  .arg(columns.join(QStringLiteral(", "))));
    QList<TerminalRow> rows;
    while (q.next()) {
        TerminalRow row;
        row.key = q.value(0).toLongLong();
        // Value 0 is ID_MS, so the settings start at 1 and follow the list that built the SELECT:
        // clnum is value 1, pcadi value 2.
        int c = 1;
        for (const TerminalField &field : terminalFields()) {
            const QVariant stored = q.value(c++);
            if (!field.secret) {
                row.values.insert(field.column, shown(field, stored));
                continue;
            }
            // The key is still inserted, so `values` holds every field, but the code itself does
            // not leave this loop. NULL and an empty text both count as no code stored.
            row.values.insert(field.column, QString());
            if (!stored.toString().isEmpty())
                row.secretsStored.insert(field.column);
        }
        rows << row;
    }
    return rows;
}

QStringList terminalHallChoices(const QSqlDatabase &db) {
    db::Rows q = db::exec(db, QStringLiteral("SELECT DISTINCT hall_name FROM Q_Admin WHERE "
                                             "hall_name IS NOT NULL ORDER BY hall_name"));
    QStringList halls;
    while (q.next())
        halls << q.value(0).toString();
    return halls;
}

std::optional<Refusal> checkTerminalValues(const TerminalValues &changes) {
    // In the screen's order, so the first field refused is the first one the operator sees.
    for (const TerminalField &field : terminalFields()) {
        // The map's keys compare by case, so contains() would miss a caller's "KOLON"; the search
        // ignores case as terminalField() does.
        const auto it =
            std::find_if(changes.keyValueBegin(), changes.keyValueEnd(), [&](const auto &entry) {
                return entry.first.compare(field.column, Qt::CaseInsensitive) == 0;
            });
        if (it == changes.keyValueEnd())
            continue;
        const QVariant &value = it->second;
        switch (field.kind) {
        case TerminalField::Flag:
            // The operator cannot type a wrong type into a switch, so this is the caller's error
            // and throws instead of being refused.
            if (value.metaType().id() != QMetaType::Bool)
                throw std::invalid_argument("a flag takes a bool: " + field.column.toStdString());
            break;
        case TerminalField::Number: {
            const QString text = value.toString().trimmed();
            // An empty number passes, as bound() stores it as NULL.
            if (!text.isEmpty() && !Decimal::fromLocaleText(text))
                return message(QStringLiteral("%1: sayı giriniz").arg(field.caption));
            break;
        }
        case TerminalField::Text:
            // The width itself still fits: with width 50, 50 characters pass and 51 are refused.
            if (characters(value.toString()) > field.width)
                return message(QStringLiteral("%1: en fazla %2 karakter girilebilir")
                                   .arg(field.caption)
                                   .arg(field.width));
            break;
        }
    }
    // The loop above goes by the known fields and would pass over an unknown key in silence;
    // fieldOf() throws for it.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        fieldOf(it.key()); // a column that is no setting
    return std::nullopt;
}

std::optional<Refusal> saveTerminalRow(const QSqlDatabase &db, qint64 key,
                                       const TerminalValues &changes) {
    if (std::optional<Refusal> refused = checkTerminalValues(changes))
        return refused;
    // Without a change the UPDATE would have an empty SET list. The row is not looked up either,
    // so a deleted one goes unnoticed in this case.
    if (changes.isEmpty())
        return std::nullopt;
    QStringList sets;
    db::Binds binds{{QStringLiteral("key"), key}};
    // Optional, so that a clnum left alone differs from one changed to an empty text.
    std::optional<QString> newTerminal;
    QString hall;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const TerminalField &field = fieldOf(it.key());
        // The mark is numbered by the settings collected so far: changes to kolon and kritik give
        // "kolon = :v0, kritik = :v1". The name "key" is kept for the WHERE clause.
        const QString mark = QStringLiteral("v%1").arg(sets.size());
        sets << QStringLiteral("%1 = :%2").arg(db::identifier(field.column), mark);
        binds.insert(mark, bound(field, it.value()));
        if (field.column == Clnum)
            newTerminal = bound(field, it.value()).toString();
        if (field.column == QLatin1String("dpos"))
            hall = it.value().toString();
    }

    db::Transaction tx(db);
    // Taken before the row is read, so no other terminal can take the new clnum between the
    // duplicate check and the UPDATE. Other changes do without the table lock.
    if (newTerminal)
        lockTable(db);
    const QVariant stored = db::scalar(
        db, QStringLiteral("SELECT clnum FROM Q_admin_c WHERE ID_MS = :key") + db::lockClause(db),
        {{QStringLiteral("key"), key}});
    // A row another terminal deleted meanwhile: nothing is written.
    if (!stored.isValid()) {
        // This method has written nothing yet, so the commit just closes its own transaction; the
        // refusals below do the same.
        tx.commit();
        return message(QStringLiteral("Kayıt bulunamadı: başka bir terminalde silinmiş"));
    }
    // The hall the login starts in is one of the halls, or none.
    if (!hall.isEmpty() &&
        !db::scalar(db, QStringLiteral("SELECT hall_id FROM Q_Admin WHERE hall_name = :h"),
                    {{QStringLiteral("h"), hall}})
             .isValid()) {
        tx.commit();
        return message(QStringLiteral("Default Pos: %1 salonu tanımlı değil").arg(hall));
    }
    // A clnum sent unchanged is not checked. If rows 3 and 7 already share one, row 7 can still
    // save its other settings, but it cannot move to a clnum that row 9 holds.
    if (newTerminal && *newTerminal != stored.toString() &&
        db::scalar(db,
                   QStringLiteral("SELECT ID_MS FROM Q_admin_c WHERE clnum = :t AND ID_MS <> :key"),
                   {{QStringLiteral("t"), *newTerminal}, {QStringLiteral("key"), key}})
            .isValid()) {
        tx.commit();
        return message(
            QStringLiteral("Client No: %1 terminalinin ayarları zaten var").arg(*newTerminal));
    }
    db::exec(db,
             QStringLiteral("UPDATE Q_admin_c SET %1 WHERE ID_MS = :key")
                 .arg(sets.join(QStringLiteral(", "))),
             binds);
    tx.commit();
    return std::nullopt;
}

void deleteTerminalRow(const QSqlDatabase &db, qint64 key) {
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("DELETE FROM Q_admin_c WHERE ID_MS = :key"),
             {{QStringLiteral("key"), key}});
    tx.commit();
}

// Looks for the row and inserts it under the same lock; searching before the lock would let two
// terminals both find nothing and both insert.
TerminalRowKey addTerminalRow(const QSqlDatabase &db, const QString &terminal) {
    if (terminal.isEmpty())
        throw std::invalid_argument("a terminal row needs the terminal identifier");
    db::Transaction tx(db);
    lockTable(db);
    if (const qint64 key = rowOf(db, terminal)) {
        tx.commit();
        return {key, false};
    }
    // Every switch and number takes the schema's default: off, 0.
    const qint64 key =
        db::insertReturningKey(db, QStringLiteral("INSERT INTO Q_admin_c (clnum) VALUES (:t)"),
                               QStringLiteral("ID_MS"), {{QStringLiteral("t"), terminal}});
    tx.commit();
    return {key, true};
}

Outcome<qint64> setTerminalSettings(const QSqlDatabase &db, const QString &terminal,
                                    const TerminalValues &changes) {
    // The row is found by its clnum, so changing that here would rename the very row being asked
    // for.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (it.key().compare(Clnum, Qt::CaseInsensitive) == 0)
            throw std::invalid_argument("the terminal's own identifier is not a setting here");
    // Checked before the transaction opens, so a bad value does not get as far as adding a row.
    // saveTerminalRow() repeats the check for its other callers.
    if (std::optional<Refusal> refused = checkTerminalValues(changes))
        return Outcome<qint64>::refused(*refused);
    db::Transaction tx(db);
    const TerminalRowKey row = addTerminalRow(db, terminal);
    // A refusal can still come after the row was added, such as a dpos that is no hall. Returning
    // without the outer commit drops the added row with it.
    if (std::optional<Refusal> refused = saveTerminalRow(db, row.key, changes))
        return Outcome<qint64>::refused(*refused);
    tx.commit();
    return Outcome<qint64>::done(row.key);
}

Refusal unsavedChangesQuestion() {
    return Refusal{QStringLiteral("DIKKAT"),
                   QStringLiteral("Değişiklikler kaydedilsin mi?"),
                   QStringLiteral("Bu terminalin ayarlarında kaydedilmemiş değişiklikler var."),
                   QString(),
                   {QStringLiteral("Evet"), QStringLiteral("Hayır"), QStringLiteral("Vazgeç")}};
}

Refusal deleteRowQuestion(const QString &terminal) {
    return Refusal{QStringLiteral("DIKKAT"),
                   QStringLiteral("Kayıt silinsin mi?"),
                   QStringLiteral("Client No: %1").arg(terminal),
                   QString(),
                   {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

} // namespace kavrano::admin
