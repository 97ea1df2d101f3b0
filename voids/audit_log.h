// The audit log Q_bugs: the entry most screens write (gunluk), and the rows the log viewer
// shows.
#pragma once

#include "common/decimal.h"
#include "common/session.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kavrano {

// What a writer records. Each writer fills the fields it uses; the others stay empty (0).
struct AuditSlots {
    QString reason;   // sebep: "Fiyat Değişim", "U.Trans", "HESAP ODEME", ...
    QString product;  // URUN_ADI
    Decimal quantity; // ADET, or the new value of a changed amount
    QString detail;   // deta
    Decimal discount; // indirim
    Decimal service;  // servis
    // total: the action's own amount (a return's value); none = the table header's total.
    std::optional<Decimal> amount{};
};

// Writes one Q_bugs row for the session's hall and table, naming Session::actingUser(),
// with the table header's total and bill number. Texts longer than their column are cut.
// The row belongs to the action that writes it: it throws db::Error when the row cannot be
// written, so that the action's transaction rolls back and the operator is told.
void gunluk(const Session &session, const AuditSlots &entry,
            const QDateTime &now = QDateTime::currentDateTime());

// Where a row goes and whom it names, for an action that carries these itself.
struct AuditPlace {
    QString hall;
    QString table;
    QString user; // garson and username
    // A transfer's source ("POS  masa") for item_trans / bill_trans; empty: this place.
    QString transferFrom{};
    // username when the row names the operator apart from the authorising user; empty = user.
    QString operatorName{};
};
// The same row, for an action whose audit row is part of it: a row that cannot be written
// throws db::Error and so fails the action.
void writeAuditRow(const QSqlDatabase &db, const AuditPlace &place, const AuditSlots &entry,
                   const QDateTime &now);

// The columns the log viewer shows, in order, with their captions.
struct AuditColumn {
    QString name;
    QString caption;
};
const QList<AuditColumn> &auditLogColumns();

// The rows of one day (every row when `day` is empty), one value per auditLogColumns()
// entry: GUN as QDateTime, numbers as Decimal text, the rest as text. Oldest first.
// Throws db::Error.
QList<QVariantList> readAuditLog(const QSqlDatabase &db, std::optional<QDate> day);

} // namespace kavrano
