// "Yeni Masa": a table opened under a name that is not on the hall's map yet, in halls that
// open tables by name (masaac). The row is an ordinary table header; settlement removes it.
#pragma once

#include "common/refusal.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::sales {

// The name as the screen's keys build it: digits and the letters A to Z without X, at most
// five characters (what the map shows of a table).
class NewTableName {
public:
    static constexpr qsizetype MaxLength = 5;
    // The keys in their order: "0" to "9", then the letters.
    static const QStringList &keys();

    QString text() const { return text_; }
    void press(const QString &key); // appended while shorter than five; a "0" is replaced
    void backspace();               // the last character; "0" when nothing is left
    void clear() { text_.clear(); }
    void pick(const QString &name) { text_ = name; } // a name from the list

private:
    QString text_;
};

// Why the hall opens no table by name; nullopt when it does.
std::optional<Refusal> newTableRefusal(const QSqlDatabase &db, const QString &hall);

// The names of earlier bills, for the screen's list.
QStringList namesUsedBefore(const QSqlDatabase &db);

// Creates the table after the hall's last one in map order. A name the hall has already is
// refused ("Masa Kodu Zaten Kullanılıyor"), also when another terminal creates it at the same
// moment: the hall's tables are unique by name. Throws db::Error.
Outcome<QString> createTable(const QSqlDatabase &db, const QString &hall, const QString &name);

Refusal nameTakenRefusal();

} // namespace kavrano::sales
