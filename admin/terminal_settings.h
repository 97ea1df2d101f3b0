// The per-terminal settings rows of Q_admin_c, as "Kullanıcı Ayarları" and kavranoctl
// terminal-set edit them: the one table of the settings both use, reading the rows, saving,
// deleting, and adding this terminal's own row.
#pragma once

#include "common/refusal.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace kavrano::admin {

struct TerminalField {
    enum Kind { Flag, Number, Text };
    QString column; // as the schema spells it
    QString caption;
    Kind kind = Text;
    int width = 0;       // the characters a text may hold
    bool secret = false; // a code: read back only as whether one is stored, never shown
};

// Every setting, in the order the screen shows them. "Gönder Adisyon" has no column and is not
// here; the columns not shown (paket, callerid, sipyazfont, adsyazfont, masayanot, selfmantik)
// are never written, so they keep what they hold.
const QList<TerminalField> &terminalFields();
// The setting stored in `column`, whatever its spelling case; nullptr when there is none.
const TerminalField *terminalField(const QString &column);

// Values by column: a flag's state as a bool; a number or a text as the text shown or typed
// (a number in the locale's form, empty when the column is empty).
using TerminalValues = QVariantMap;

struct TerminalRow {
    qint64 key = 0;              // ID_MS
    TerminalValues values;       // every field of terminalFields(); a secret one always empty
    QSet<QString> secretsStored; // the secret fields that hold a code
    QString terminal() const { return values.value(QStringLiteral("clnum")).toString(); }
};

// Every row, first by key.
QList<TerminalRow> readTerminalRows(const QSqlDatabase &db);
// The halls "Default Pos" is chosen from (Q_Admin), by name.
QStringList terminalHallChoices(const QSqlDatabase &db);

// What saving `changes` would refuse: a number setting that is no number, a text longer than
// its column. Flags must be bools; a column that is no setting is a programming error
// (std::invalid_argument).
std::optional<Refusal> checkTerminalValues(const TerminalValues &changes);

// Writes `changes` (any of the settings) into row `key`, in one transaction; the columns not
// named keep what they hold. Refused as checkTerminalValues refuses, when the row is gone, when
// "Default Pos" is no hall, and when a new "Client No" is that of another row.
std::optional<Refusal> saveTerminalRow(const QSqlDatabase &db, qint64 key,
                                       const TerminalValues &changes);

// Deletes row `key`; a row already gone is no error.
void deleteTerminalRow(const QSqlDatabase &db, qint64 key);

// "Bu Terminali Ekle": the row of `terminal`, added with every switch off when it has none.
// Checked under the table's lock, so two terminals adding at once make one row.
struct TerminalRowKey {
    qint64 key = 0;
    bool added = false; // false: the row was there already
};
TerminalRowKey addTerminalRow(const QSqlDatabase &db, const QString &terminal);

// kavranoctl terminal-set: `terminal`'s row, added first when it has none, takes `changes`
// ("Client No" not among them); all in one transaction, or nothing when refused. Gives the key.
Outcome<qint64> setTerminalSettings(const QSqlDatabase &db, const QString &terminal,
                                    const TerminalValues &changes);

// The screen's questions.
Refusal unsavedChangesQuestion(); // buttons "Evet" (save), "Hayır" (drop), "Vazgeç" (stay)
Refusal deleteRowQuestion(const QString &terminal); // buttons "Evet", "Hayır"

} // namespace kavrano::admin
