// Users and rights: new users with their checks, deleting, rights, service staff.
#pragma once

#include "common/refusal.h"
#include "voids/user_check.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::admin {

// The roles as bolum stores them, in the order the drop-downs offer them.
const QStringList &userRoles();

// A right the user screen grants: its column of Q_userkontrol and its grid caption, in the
// order of the grid. utrans and odenmez are not among them: nothing here changes them.
struct RightColumn {
    Right right;
    QString column;
    QString caption;
};
const QList<RightColumn> &rightColumns();
// The right kept in `column` ("iade", "cari"); nullopt for any other name.
std::optional<Right> rightOfColumn(const QString &column);

// The rights to set; a right not in the map keeps its value.
using RightsChange = QMap<Right, bool>;

// One row of Q_userkontrol as the list shows it. Its code never leaves the logic: only
// whether it has one.
struct UserRow {
    qint64 key = 0; // auto_no
    QString name;   // username
    QString role;   // bolum
    bool hasCode = false;
    QMap<Right, bool> rights; // every right of rightColumns()
};

// Every user, in Turkish alphabetical order of the name (then by key).
QList<UserRow> readUsers(const QSqlDatabase &db);

// Which editor a refusal is about; the screen puts the focus there.
enum class UserField { Name, Code, Role };

struct UserRefusal {
    Refusal refusal;
    UserField field = UserField::Name;
};

// "&Kaydet": a new user with `code` (stored as its hash) and `role`, refused in this order:
// name empty, name "ADMIN", code empty, no role chosen (empty), name taken, code taken
// (compared with every stored code), a cash desk of that name. A role other than those of
// userRoles() is std::invalid_argument. A cashier ("Kasiyer") gets the cash desk of the same
// name. Every right starts off. The checks run inside the writing transaction, under the
// users' lock, so that two terminals saving the same name or code at once cannot both pass.
std::optional<UserRefusal> addUser(const QSqlDatabase &db, const QString &name, const QString &code,
                                   const QString &role);

// The grid's name: the same checks of a name as a new user's, this user aside.
std::optional<UserRefusal> renameUser(const QSqlDatabase &db, qint64 key, const QString &name);
// The grid's code: refused when empty or another user's code.
std::optional<UserRefusal> setUserCode(const QSqlDatabase &db, qint64 key, const QString &code);
// The grid's role (one of userRoles(), else std::invalid_argument). A user who becomes a
// cashier gets the cash desk of the name unless one exists.
std::optional<Refusal> setUserRole(const QSqlDatabase &db, qint64 key, const QString &role);

// The grid's check boxes.
std::optional<Refusal> setUserRights(const QSqlDatabase &db, qint64 key,
                                     const RightsChange &rights);
// The same for the users of a name (kavranoctl user-rights).
std::optional<Refusal> setRightsByName(const QSqlDatabase &db, const QString &name,
                                       const RightsChange &rights);

// What a grid action on a user no longer there, or the command line naming an unknown
// user, is told: "<name> İsimli Kullanıcı Bulunamadı" ("Kullanıcı Bulunamadı" without a name).
Refusal userNotFound(const QString &name = {});

// "Kayıt &Sil": the question asked first (answer 0 = "Evet").
Refusal deleteUserQuestion(const QString &name);
struct UserDeletion {
    int users = 0;                   // rows of Q_userkontrol deleted
    bool permissionsDeleted = false; // the user had Q_frm rows, now deleted
};
// Deletes the users of `name` and their screen permissions (Q_frm, PR_INFO = name) in one
// transaction; the cash desk stays.
UserDeletion deleteUser(const QSqlDatabase &db, const QString &name);
// Shown when the permissions were deleted: "Kullanıcı Kayıtları Silindi !!!".
Refusal permissionsDeletedNotice();

// Service staff, Q_U_Arac, column ARACNO ("Personel").
struct StaffRow {
    qint64 key = 0; // Q_UID; 0 = not saved yet
    QString name;   // ARACNO
};
// In the order they were added.
QList<StaffRow> readStaff(const QSqlDatabase &db);
// Adds (key 0) or renames one; an empty name is refused. Gives the key.
Outcome<qint64> saveStaff(const QSqlDatabase &db, qint64 key, const QString &name);
void deleteStaff(const QSqlDatabase &db, qint64 key);

} // namespace kavrano::admin
