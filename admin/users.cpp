/*
 * Keeps the users, their roles, codes and rights, and the service staff in the database, and
 * answers with a ready message box when an entry cannot be taken. Adding a user, renaming and
 * setting a code run in the same order: checks that need no rows, then a transaction with the
 * users table locked, then checks against the stored rows, the write and the commit. Leaving
 * before the commit means that nothing was written. Rights are set by a single UPDATE without that
 * lock. One table of rights drives the reading and the writing of their columns.
 */
#include "admin/users.h"

#include "common/code_hash.h"
#include "common/database.h"
#include "common/turkish_text.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace kavrano::admin {

namespace {

// Stored as the role in `bolum` and also as ACIKLAMA of a cashier's desk. The comparisons below
// decide by this exact text whether a desk is needed.
const QString Cashier = QStringLiteral("Kasiyer");

// One button only, so the box informs and asks nothing; the question with two buttons is built in
// deleteUserQuestion().
Refusal warning(const QString &content) {
    return {
        QStringLiteral("D I K K A T"), QString(), content, QString(), {QStringLiteral("Tamam")}};
}

// Ties the message to the entry that caused it, so that the caller can tell a bad name from a bad
// code or role.
UserRefusal refused(UserField field, const QString &content) {
    return {warning(content), field};
}

// Trims only for the test. "   " is blank, but " Ali" is not, and it goes on to the database with
// its leading space.
bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// Throws instead of refusing: a role outside userRoles() is treated as an error of the calling
// code, not as an entry to be corrected. The comparison is exact, so "kasiyer" throws.
void requireRole(const QString &role) {
    if (!userRoles().contains(role))
        throw std::invalid_argument("not a user role: " + role.toStdString());
}

// Every change of names and codes takes the users first, so that the checks and the write of
// two terminals run one after the other. Logins and prompts only read them, and go on.
void lockUsers(const QSqlDatabase &db) {
    // Callers open their transaction first and take the lock before the checks that decide. A
    // check made earlier could be outdated by another terminal before the write.
    db::lockTable(db, QStringLiteral("Q_userkontrol"));
}

// The stored codes as far as they were compared with one entry. Each comparison hashes the
// entry (slow on purpose), so the first pass runs before the lock is taken; the pass under
// the lock hashes only the rows added or changed since.
class CodeScan {
public:
    // One scan serves one entry. Use the same object for both passes, or the second has no
    // remembered results and hashes every row again while the lock is held.
    explicit CodeScan(QString entry) : entry_(std::move(entry)) {}

    // Whether a user other than `except` has the entry as code.
    bool taken(const QSqlDatabase &db, qint64 except) {
        // Users without a code are left out, so they never count as a match and cost no hashing.
        db::Rows q = db::exec(db, QStringLiteral("SELECT auto_no, pwd FROM Q_userkontrol "
                                                 "WHERE pwd IS NOT NULL AND pwd <> '' "
                                                 "ORDER BY auto_no"));
        while (q.next()) {
            const qint64 key = q.value(0).toLongLong();
            // Skipping the user's own row lets them enter their present code again without being
            // told it is taken. For a new user `except` is 0.
            if (key == except)
                continue;
            const QString stored = q.value(1).toString();
            auto seen = seen_.find(key);
            // A remembered result holds only while the stored text is the same. With 20 codes and
            // no match, the first pass hashes 20 times; if another terminal then changes one and
            // adds one, the second pass hashes twice.
            if (seen == seen_.end() || seen->stored != stored)
                seen = seen_.insert(key, {stored, codeMatches(stored, entry_)});
            // Stops at the first match, so later rows may still be unseen. Should the matching row
            // be gone by the second pass, the loop goes on and hashes those then.
            if (seen->matches)
                return true;
        }
        return false;
    }

private:
    // The stored text a row had when it was compared, with the result. The text is what reveals
    // that the code has changed since.
    struct Seen {
        QString stored;
        bool matches = false;
    };
    QString entry_;
    QHash<qint64, Seen> seen_;
};

// The checks of a name that need no rows: empty, "ADMIN".
std::optional<UserRefusal> nameFormRefusal(const QString &name) {
    if (isBlank(name))
        return refused(UserField::Name, QStringLiteral("Lütfen Kullanıcı Adını Boş Bırakmayınız"));
    if (name == QLatin1String("ADMIN")) // only so; "admin" is a name like any other
        return refused(UserField::Name, QStringLiteral("Kullanıcı Adı ADMIN OLAMAZ"));
    return std::nullopt;
}

// Spaces around the entry count only for this test: " 0 " is refused like "0", while an accepted
// code is passed on as entered.
std::optional<UserRefusal> codeFormRefusal(const QString &code) {
    // The keypads' "0" is an entry of nothing, and no prompt ever matches it.
    if (isBlank(code) || code.trimmed() == QLatin1String("0"))
        return refused(UserField::Code, QStringLiteral("Lütfen Şifreyi Boş Bırakmayınız"));
    return std::nullopt;
}

UserRefusal nameTakenRefusal(const QString &name) {
    return refused(UserField::Name,
                   name + QStringLiteral("   İsimli Kullanıcı Zaten Mevcut (Mükerrer Kayıt)"));
}

UserRefusal codeTakenRefusal() {
    return refused(UserField::Code, QStringLiteral("Kullanıcı Kodu Zaten Mevcut (Mükerrer Kayıt)"));
}

// A cashier's cash desk carries the cashier's name, so no user may take the name of a desk.
UserRefusal cashDeskNameRefusal() {
    return refused(UserField::Name, QStringLiteral("Kasa İşlemleri İçin İsim Mükrerrer"));
}

// Equality is the database's, so its collation decides whether names differing only in case are
// the same. `except` keeps a user from colliding with their own row; 0 is passed for a new user.
bool nameTaken(const QSqlDatabase &db, const QString &name, qint64 except) {
    return db::scalar(db,
                      QStringLiteral("SELECT auto_no FROM Q_userkontrol "
                                     "WHERE username = :n AND auto_no <> :k"),
                      {{QStringLiteral("n"), name}, {QStringLiteral("k"), except}})
        .isValid();
}

bool cashDeskNamed(const QSqlDatabase &db, const QString &name) {
    return db::scalar(db, QStringLiteral("SELECT KASA_ID FROM Q_Kasa WHERE KASAADI = :n"),
                      {{QStringLiteral("n"), name}})
        .isValid();
}

// Does not look for an existing desk of that name; callers check with cashDeskNamed() first, under
// the users' lock.
void addCashDesk(const QSqlDatabase &db, const QString &name) {
    db::insertRow(db, QStringLiteral("Q_Kasa"),
                  {{QStringLiteral("KASAADI"), name}, {QStringLiteral("ACIKLAMA"), Cashier}});
}

// The user's name; nullopt when there is no user of that key.
std::optional<QString> nameOf(const QSqlDatabase &db, qint64 key) {
    const QVariant name =
        db::scalar(db, QStringLiteral("SELECT username FROM Q_userkontrol WHERE auto_no = :k"),
                   {{QStringLiteral("k"), key}});
    // An invalid value means no row was found. setUserCode() and setUserRights() use this function
    // only to learn whether the user still exists.
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// Sets the rights (at least one) of the rows `where` picks; gives how many rows there were.
int updateRights(const QSqlDatabase &db, const QString &where, db::Binds binds,
                 const RightsChange &rights) {
    // Builds, for two rights, "yonetim = :yonetim, iade = :iade". An empty change would leave SET
    // without columns, so callers handle that case themselves. The column names double as bind
    // names and must not equal the "k" or "n" used in `where`.
    QStringList sets;
    for (const RightColumn &r : rightColumns()) {
        if (!rights.contains(r.right))
            continue;
        sets << QStringLiteral("%1 = :%1").arg(r.column);
        binds.insert(r.column, rights.value(r.right));
    }
    return db::exec(db,
                    QStringLiteral("UPDATE Q_userkontrol SET %1 WHERE %2")
                        .arg(sets.join(QStringLiteral(", ")), where),
                    binds)
        .numRowsAffected();
}

} // namespace

const QStringList &userRoles() {
    static const QStringList roles{Cashier, QStringLiteral("Garson"), QStringLiteral("Admin")};
    return roles;
}

// The order matters: readUsers() finds each right by its position here, and the user grid lays out
// its columns in the same order. A new entry needs a column of that name in Q_userkontrol, as both
// the SELECT and the UPDATE are built from this list.
const QList<RightColumn> &rightColumns() {
    static const QList<RightColumn> columns{
        {Right::Management, QStringLiteral("yonetim"), QStringLiteral("Yonetim")},
        {Right::Return, QStringLiteral("iade"), QStringLiteral("iade")},
        {Right::Transfer, QStringLiteral("htrans"), QStringLiteral("H.Transfer")},
        {Right::Complimentary, QStringLiteral("uikram"), QStringLiteral("U.Ikram")},
        {Right::PriceChange, QStringLiteral("fdegis"), QStringLiteral("F.Degis")},
        {Right::Discount, QStringLiteral("ind"), QStringLiteral("Ind")},
        {Right::Service, QStringLiteral("servis"), QStringLiteral("Servis")},
        {Right::Payment, QStringLiteral("hesap"), QStringLiteral("Hesap")},
        {Right::Accounts, QStringLiteral("cari"), QStringLiteral("Cari Kasa Yetki")},
    };
    return columns;
}

// Matches the database column name exactly: "iade" gives Right::Return, while a column that holds
// no right, such as "pwd", gives nullopt.
std::optional<Right> rightOfColumn(const QString &column) {
    for (const RightColumn &r : rightColumns())
        if (r.column == column)
            return r.right;
    return std::nullopt;
}

QList<UserRow> readUsers(const QSqlDatabase &db) {
    QStringList columns;
    for (const RightColumn &r : rightColumns())
        columns << r.column;
    // Whether a code is stored, never the code.
    db::Rows q =
        db::exec(db, QStringLiteral("SELECT auto_no, username, bolum, "
                                    "CASE WHEN pwd IS NULL OR pwd = '' THEN 0 ELSE 1 END, %1 "
                                    "FROM Q_userkontrol ORDER BY auto_no")
                         .arg(columns.join(QStringLiteral(", "))));
    QList<UserRow> users;
    while (q.next()) {
        UserRow u;
        u.key = q.value(0).toLongLong();
        u.name = q.value(1).toString();
        u.role = q.value(2).toString();
        u.hasCode = q.value(3).toInt() != 0;
        // Four fixed columns come first, so right i stands at 4 + i: "yonetim" at 4, "iade" at 5.
        // Changing the fixed part of the SELECT means changing this offset.
        for (int i = 0; i < rightColumns().size(); ++i)
            u.rights.insert(rightColumns().at(i).right, q.value(4 + i).toBool());
        users << u;
    }
    // Alphabetical as a Turkish reader expects it, whatever the engine's collation.
    std::stable_sort(users.begin(), users.end(), [](const UserRow &a, const UserRow &b) {
        // The sort is stable, so users whose names give the same key stay in the order of auto_no.
        return turkishSortKey(a.name) < turkishSortKey(b.name);
    });
    return users;
}

std::optional<UserRefusal> addUser(const QSqlDatabase &db, const QString &name, const QString &code,
                                   const QString &role) {
    // An unknown role throws at once, but an empty one is an ordinary omission and is refused only
    // after name and code, so the first missing entry is reported first.
    if (!role.isEmpty())
        requireRole(role);
    if (auto refusal = nameFormRefusal(name))
        return refusal;
    if (auto refusal = codeFormRefusal(code))
        return refusal;
    if (role.isEmpty()) // the drop-down starts empty: a cashier's desk is never made by chance
        return refused(UserField::Role, QStringLiteral("Lütfen Görevi Seçiniz"));
    CodeScan codes(code);
    // The result is dropped on purpose: this pass only fills the scan's memory. The answer that
    // counts is the one under the lock.
    codes.taken(db, 0);
    // Hashed before the transaction starts, so other terminals do not wait for it at the lock.
    const QString hash = hashCode(code);

    db::Transaction transaction(db);
    lockUsers(db);
    if (nameTaken(db, name, 0))
        return nameTakenRefusal(name);
    if (codes.taken(db, 0))
        return codeTakenRefusal();
    // Asked for every role, not just cashiers: a new "Garson" may not take a desk's name either.
    if (cashDeskNamed(db, name))
        return cashDeskNameRefusal();
    db::insertRow(db, QStringLiteral("Q_userkontrol"),
                  {{QStringLiteral("username"), name},
                   {QStringLiteral("pwd"), hash},
                   {QStringLiteral("bolum"), role}});
    // In the same transaction as the user's row, so a cashier is never stored without the desk,
    // nor the desk without the cashier.
    if (role == Cashier)
        addCashDesk(db, name);
    transaction.commit();
    return std::nullopt;
}

std::optional<UserRefusal> renameUser(const QSqlDatabase &db, qint64 key, const QString &name) {
    if (auto refusal = nameFormRefusal(name))
        return refusal;
    db::Transaction transaction(db);
    lockUsers(db);
    const std::optional<QString> current = nameOf(db, key);
    if (!current)
        return UserRefusal{userNotFound(), UserField::Name};
    // Must come before the desk check. A cashier "Ali" has a desk "Ali", so saving the unchanged
    // name would otherwise be refused because of their own desk.
    if (*current == name)
        return std::nullopt;
    if (nameTaken(db, name, key))
        return nameTakenRefusal(name);
    if (cashDeskNamed(db, name))
        return cashDeskNameRefusal();
    db::exec(db, QStringLiteral("UPDATE Q_userkontrol SET username = :n WHERE auto_no = :k"),
             {{QStringLiteral("n"), name}, {QStringLiteral("k"), key}});
    transaction.commit();
    return std::nullopt;
}

// Works like addUser(): a first scan and the hashing before the lock, the deciding scan under it.
// The user's own key is left out of both scans.
std::optional<UserRefusal> setUserCode(const QSqlDatabase &db, qint64 key, const QString &code) {
    if (auto refusal = codeFormRefusal(code))
        return refusal;
    CodeScan codes(code);
    codes.taken(db, key);
    const QString hash = hashCode(code);

    db::Transaction transaction(db);
    lockUsers(db);
    // The user may have been deleted at another terminal since the caller read the key.
    if (!nameOf(db, key))
        return UserRefusal{userNotFound(), UserField::Code};
    if (codes.taken(db, key))
        return codeTakenRefusal();
    db::exec(db, QStringLiteral("UPDATE Q_userkontrol SET pwd = :p WHERE auto_no = :k"),
             {{QStringLiteral("p"), hash}, {QStringLiteral("k"), key}});
    transaction.commit();
    return std::nullopt;
}

std::optional<Refusal> setUserRole(const QSqlDatabase &db, qint64 key, const QString &role) {
    requireRole(role);
    db::Transaction transaction(db);
    lockUsers(db); // the cash desk's name is checked and taken as a new user's is
    const std::optional<QString> name = nameOf(db, key);
    if (!name)
        return userNotFound();
    // The role and a missing desk are written together. An existing desk of that name is kept, so
    // going from "Kasiyer" to "Garson" and back adds no second one.
    db::exec(db, QStringLiteral("UPDATE Q_userkontrol SET bolum = :r WHERE auto_no = :k"),
             {{QStringLiteral("r"), role}, {QStringLiteral("k"), key}});
    // A cashier works on the cash desk of the name; one made cashier later gets it too.
    if (role == Cashier && !cashDeskNamed(db, *name))
        addCashDesk(db, *name);
    transaction.commit();
    return std::nullopt;
}

std::optional<Refusal> setUserRights(const QSqlDatabase &db, qint64 key,
                                     const RightsChange &rights) {
    // With nothing to set there is no UPDATE to count rows from, so the user is looked up instead;
    // an unknown key is reported either way.
    if (rights.isEmpty())
        return nameOf(db, key) ? std::nullopt : std::optional(userNotFound());
    if (updateRights(db, QStringLiteral("auto_no = :k"), {{QStringLiteral("k"), key}}, rights) == 0)
        return userNotFound();
    return std::nullopt;
}

// As setUserRights(), but found by name; the refusal then names the user.
std::optional<Refusal> setRightsByName(const QSqlDatabase &db, const QString &name,
                                       const RightsChange &rights) {
    const bool known =
        rights.isEmpty()
            ? db::scalar(db,
                         QStringLiteral("SELECT auto_no FROM Q_userkontrol WHERE username = :n"),
                         {{QStringLiteral("n"), name}})
                  .isValid()
            : updateRights(db, QStringLiteral("username = :n"), {{QStringLiteral("n"), name}},
                           rights) > 0;
    if (!known)
        return userNotFound(name);
    return std::nullopt;
}

Refusal userNotFound(const QString &name) {
    if (name.isEmpty())
        return warning(QStringLiteral("Kullanıcı Bulunamadı"));
    return warning(name + QStringLiteral(" İsimli Kullanıcı Bulunamadı"));
}

Refusal deleteUserQuestion(const QString &name) {
    return {QStringLiteral("D I K K A T"),
            QString(),
            name + QStringLiteral("  :İsimli Kaydı Silmek İstediğinizden Emin misiniz?"),
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

// Permissions in Q_frm hang on the user's name, not on a key, so both deletes go by name and in
// one transaction. They are deleted even when no user row matched; the result reports the two
// separately.
UserDeletion deleteUser(const QSqlDatabase &db, const QString &name) {
    db::Transaction transaction(db);
    UserDeletion done;
    done.users = db::exec(db, QStringLiteral("DELETE FROM Q_userkontrol WHERE username = :n"),
                          {{QStringLiteral("n"), name}})
                     .numRowsAffected();
    done.permissionsDeleted = db::exec(db, QStringLiteral("DELETE FROM Q_frm WHERE PR_INFO = :n"),
                                       {{QStringLiteral("n"), name}})
                                  .numRowsAffected() > 0;
    transaction.commit();
    return done;
}

Refusal permissionsDeletedNotice() {
    return warning(QStringLiteral("Kullanıcı Kayıtları Silindi !!!"));
}

QList<StaffRow> readStaff(const QSqlDatabase &db) {
    db::Rows q = db::exec(db, QStringLiteral("SELECT Q_UID, ARACNO FROM Q_U_Arac ORDER BY Q_UID"));
    QList<StaffRow> staff;
    while (q.next())
        staff.append({q.value(0).toLongLong(), q.value(1).toString()});
    return staff;
}

// Key 0 means a row not stored yet: it is inserted and its new key returned, which the caller
// needs for later saves. Any other key is updated and returned unchanged.
Outcome<qint64> saveStaff(const QSqlDatabase &db, qint64 key, const QString &name) {
    if (isBlank(name))
        return Outcome<qint64>::refused(warning(QStringLiteral("Lütfen Personel Adını Boş "
                                                               "Bırakmayınız")));
    if (key == 0)
        return Outcome<qint64>::done(
            db::insertReturningKey(db, QStringLiteral("INSERT INTO Q_U_Arac (ARACNO) VALUES (:n)"),
                                   QStringLiteral("Q_UID"), {{QStringLiteral("n"), name}}));
    db::exec(db, QStringLiteral("UPDATE Q_U_Arac SET ARACNO = :n WHERE Q_UID = :k"),
             {{QStringLiteral("n"), name}, {QStringLiteral("k"), key}});
    return Outcome<qint64>::done(key);
}

// A key that matches no row deletes nothing and is not reported.
void deleteStaff(const QSqlDatabase &db, qint64 key) {
    db::exec(db, QStringLiteral("DELETE FROM Q_U_Arac WHERE Q_UID = :k"),
             {{QStringLiteral("k"), key}});
}

} // namespace kavrano::admin
