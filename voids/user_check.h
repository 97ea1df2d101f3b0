// Checks of a typed user code: against a right, a role, or any user. Codes are stored as
// salted hashes; an old clear code that matches is replaced by its hash.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano {

// The rights columns of Q_userkontrol a check can ask for.
enum class Right {
    None,
    Discount,
    Service,
    Transfer,
    Return,
    Complimentary,
    PriceChange,
    Payment,
    Accounts,
    Management
};

struct UserCheck {
    Right right = Right::None;
    QString role;        // "Kasiyer", "Admin", "Garson"; empty = any role
    QString refusedRole; // a role that never passes (waiter prompts refuse cashiers)
};

struct MatchedUser {
    qint64 key = 0; // auto_no
    QString name;   // username
    QString role;   // bolum
};

// The first user by key whose code is `entry` and who passes `check`; nullopt when none.
// An empty entry or "0" never matches. Throws db::Error on a database failure.
std::optional<MatchedUser> findUser(const QSqlDatabase &db, const QString &entry,
                                    const UserCheck &check);

// Hall passwords: the hall's `hall_pwd` against the entry (same hashing rules).
bool hallPasswordMatches(const QSqlDatabase &db, const QString &hall, const QString &entry);

} // namespace kavrano
