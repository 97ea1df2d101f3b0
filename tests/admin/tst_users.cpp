// Users and rights: the checks of a new user, deleting, rights as the prompt reads them,
// the grid's edits, two terminals at once, service staff, and the kavranoctl verbs.
#include "admin/users.h"
#include "common/code_hash.h"
#include "common/database.h"
#include "tests/fixtures/scratch_database.h"
#include "voids/user_check.h"

#include <QProcess>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;

// rights_data() and rights() pass a Right through a test table column, which needs the type known
// to Qt's metatype system. The macro has to stand at global scope, ahead of the namespace and of
// the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(kavrano::Right)

namespace {

// The leading blanks belong to the text. The expected messages put the user's name directly in
// front, as in "Ayşe" + NameTaken, and are compared character for character.
const QString NameTaken = QStringLiteral("   İsimli Kullanıcı Zaten Mevcut (Mükerrer Kayıt)");
const QString CodeTaken = QStringLiteral("Kullanıcı Kodu Zaten Mevcut (Mükerrer Kayıt)");
// Compared letter for letter with what addUser() and renameUser() answer, so the spelling has to
// stay the same as the program's.
const QString DeskName = QStringLiteral("Kasa İşlemleri İçin İsim Mükrerrer");

int count(const QSqlDatabase &db, const QString &sql, const db::Binds &binds = {}) {
    return db::scalar(db, sql, binds).toInt();
}

int usersNamed(const QSqlDatabase &db, const QString &name) {
    return count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol WHERE username = :n"),
                 {{QStringLiteral("n"), name}});
}

// Counts only desks described as "Kasiyer", the ones that come with a cashier. "Merkez Kasa" is
// described as "Ana kasa" and so counts 0, which is why the newUser() cases with that name expect
// 0 desks although the desk exists.
int desksNamed(const QSqlDatabase &db, const QString &name) {
    return count(db,
                 QStringLiteral("SELECT count(*) FROM Q_Kasa WHERE KASAADI = :n AND "
                                "ACIKLAMA = 'Kasiyer'"),
                 {{QStringLiteral("n"), name}});
}

// Only the right is filled in; the other fields of the check keep their defaults, so findUser()
// differs from a plain lookup by that one condition.
UserCheck withRight(Right right) {
    UserCheck check;
    check.right = right;
    return check;
}

// Reads the users through readUsers(), the same list the program works with, and gives a copy of
// the first exact match. The copy does not follow later changes, so a test calls this again after
// each change.
std::optional<UserRow> row(const QSqlDatabase &db, const QString &name) {
    for (const UserRow &u : readUsers(db))
        if (u.name == name)
            return u;
    return std::nullopt;
}

// A site with a cashier (hashed code 1234), a user brought over from an older installation
// with his code in clear (5555) and a cash desk that belongs to no user.
struct Site {
    // addUser() gives back a refusal, so "!" means saved. Saving Ayşe as a cashier also creates
    // her desk: a fresh site has two users and, with "Merkez Kasa" below, two desks, one of them
    // counted by desksNamed().
    explicit Site(Engine engine) : scratch(engine) {
        QVERIFY(!addUser(db(), QStringLiteral("Ayşe"), QStringLiteral("1234"),
                         QStringLiteral("Kasiyer")));
        // Written straight into the table because addUser() would store a hash, and the point of
        // this user is a code in clear. It also means that he gets no cash desk and that no check
        // has seen him.
        db::insertRow(db(), QStringLiteral("Q_userkontrol"),
                      {{QStringLiteral("username"), QStringLiteral("Eski")},
                       {QStringLiteral("pwd"), QStringLiteral("5555")},
                       {QStringLiteral("bolum"), QStringLiteral("Garson")}});
        db::insertRow(db(), QStringLiteral("Q_Kasa"),
                      {{QStringLiteral("KASAADI"), QStringLiteral("Merkez Kasa")},
                       {QStringLiteral("ACIKLAMA"), QStringLiteral("Ana kasa")}});
    }
    QSqlDatabase db() const { return scratch.db(); }
    // An unknown name gives the key of a default UserRow and raises no error, so ask only for
    // users known to exist.
    qint64 key(const QString &name) const { return row(db(), name).value_or(UserRow{}).key; }

    test::ScratchDatabase scratch;
};

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class UsersTest : public QObject {
    Q_OBJECT
private slots:
    void newUser_data();
    void newUser();
    void deleteUser_data();
    void deleteUser();
    void rights_data();
    void rights();
    void rename_data();
    void rename();
    void changeCode_data();
    void changeCode();
    void becomingCashier_data() { test::addEngineRows(); }
    void becomingCashier();
    void twoTerminals_data();
    void twoTerminals();
    void staff_data() { test::addEngineRows(); }
    void staff();
    void verbs_data();
    void verbs();
};

// Most cases break one rule; those with "before" in the tag break two and so fix the order of the
// checks: name, code, role, name taken, code taken, cash desk. "Ayşe" with code 1234, for example,
// breaks both the name and the code rule and has to be refused for the name. Moving a check in
// addUser() changes which message and which field come back.
void UsersTest::newUser_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addColumn<int>("field");       // UserField of the refusal
    QTest::addColumn<int>("desks");       // cashier desks of the name afterwards
    // The column holds plain int, so the enum is converted here and needs no metatype of its own.
    // In the cases that are saved, the Name entry is only a filler, since newUser() compares the
    // field for refusals alone.
    constexpr int Name = int(UserField::Name);
    constexpr int Code = int(UserField::Code);
    constexpr int Role = int(UserField::Role);
    struct Case {
        const char *tag, *name, *code, *role;
        QString refusal;
        int field, desks;
    };
    // The desk count is the state after the attempt, whether or not it was refused: cases named
    // "Ayşe" expect 1 because Site has already made her desk, and "cashier gets a cash desk"
    // expects 1 because addUser() makes it.
    const QList<Case> cases = {
        {"name empty", "", "1", "Garson", "Lütfen Kullanıcı Adını Boş Bırakmayınız", Name, 0},
        {"name of blanks only", "   ", "1", "Garson", "Lütfen Kullanıcı Adını Boş Bırakmayınız",
         Name, 0},
        {"name before code", "", "", "Garson", "Lütfen Kullanıcı Adını Boş Bırakmayınız", Name, 0},
        {"ADMIN", "ADMIN", "1", "Admin", "Kullanıcı Adı ADMIN OLAMAZ", Name, 0},
        {"admin in lower case is a name", "admin", "7777", "Admin", {}, Name, 0},
        {"code empty", "Veli", "", "Garson", "Lütfen Şifreyi Boş Bırakmayınız", Code, 0},
        {"code 0 is no code", "Veli", "0", "Garson", "Lütfen Şifreyi Boş Bırakmayınız", Code, 0},
        {"code before role", "Veli", "", "", "Lütfen Şifreyi Boş Bırakmayınız", Code, 0},
        {"no role", "Veli", "8888", "", "Lütfen Görevi Seçiniz", Role, 0},
        {"role before name taken", "Ayşe", "8888", "", "Lütfen Görevi Seçiniz", Role, 1},
        {"name taken", "Ayşe", "9999", "Garson", "Ayşe" + NameTaken, Name, 1},
        {"name before code taken", "Ayşe", "1234", "Garson", "Ayşe" + NameTaken, Name, 1},
        {"code of a hashed code", "Veli", "1234", "Garson", CodeTaken, Code, 0},
        {"code of a clear old code", "Veli", "5555", "Garson", CodeTaken, Code, 0},
        {"name of a cash desk", "Merkez Kasa", "8888", "Kasiyer", DeskName, Name, 0},
        {"code before cash desk", "Merkez Kasa", "1234", "Garson", CodeTaken, Code, 0},
        {"cashier gets a cash desk", "Veli", "8888", "Kasiyer", {}, Name, 1},
        {"waiter gets none", "Veli", "8888", "Garson", {}, Name, 0},
        {"admin gets none", "Veli", "8888", "Admin", {}, Name, 0},
    };
    // The values go in with the order and types of the addColumn calls above. The engine's name in
    // the tag keeps the rows of the engines apart.
    for (Engine engine : test::engines())
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.tag)
                << engine << QString::fromUtf8(c.name) << QString::fromUtf8(c.code)
                << QString::fromUtf8(c.role) << c.refusal << c.field << c.desks;
}

void UsersTest::newUser() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, role);
    QFETCH(QString, refusal);
    QFETCH(int, field);
    QFETCH(int, desks);
    Site site(engine);
    const QSqlDatabase db = site.db();
    // Counted after Site has filled the tables and before the attempt, so that a refusal can be
    // shown to leave both tables as they were.
    const int usersBefore = count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol"));
    const int desksBefore = count(db, QStringLiteral("SELECT count(*) FROM Q_Kasa"));

    const std::optional<UserRefusal> refused = addUser(db, name, code, role);

    // Checked ahead of the branch because the expected number holds for refused and saved users
    // alike.
    QCOMPARE(desksNamed(db, name), desks);
    if (!refusal.isEmpty()) {
        QVERIFY(refused);
        QCOMPARE(refused->refusal.text(), refusal);
        QCOMPARE(refused->refusal.title, QStringLiteral("D I K K A T"));
        QCOMPARE(int(refused->field), field);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol")), usersBefore);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_Kasa")), desksBefore);
        return;
    }
    // The message may be evaluated even when the check passes, so it must not reach into an empty
    // optional; hence the condition inside it.
    QVERIFY2(!refused, qPrintable(refused ? refused->refusal.text() : QString()));
    const QString stored =
        db::scalar(db, QStringLiteral("SELECT pwd FROM Q_userkontrol WHERE username = :n"),
                   {{QStringLiteral("n"), name}})
            .toString();
    // Two separate claims: what is stored is a hash and not the typed code, and that hash accepts
    // the typed code.
    QVERIFY(isHash(stored));
    QVERIFY(codeMatches(stored, code));
    const std::optional<UserRow> user = row(db, name);
    QVERIFY(user);
    QCOMPARE(user->role, role);
    QVERIFY(user->hasCode);
    // A new user starts without rights. Looping over rightColumns() brings a right added there
    // later under this check with no change here.
    for (const RightColumn &r : rightColumns())
        QVERIFY2(!user->rights.value(r.right), qPrintable(r.column));
    // The user is looked up by code alone, with no right asked for, and must come back under the
    // new name. This shows that the saved row works at the prompt as well as in the table.
    const std::optional<MatchedUser> found = findUser(db, code, {});
    QVERIFY(found);
    QCOMPARE(found->name, name);
}

// The flag does double duty: it decides whether Ayşe has permission rows and is the value expected
// in permissionsDeleted.
void UsersTest::deleteUser_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("permissions");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: with screen permissions", e.constData()) << engine << true;
        QTest::addRow("%s: without", e.constData()) << engine << false;
    }
}

void UsersTest::deleteUser() {
    QFETCH(Engine, engine);
    QFETCH(bool, permissions);
    Site site(engine);
    const QSqlDatabase db = site.db();
    // Permission rows are tied to a user by the name in PR_INFO, not by a key, so deleting has to
    // match on the name.
    const auto permission = [&](const QString &user) {
        db::insertRow(db, QStringLiteral("Q_frm"),
                      {{QStringLiteral("PR_ID"), 1},
                       {QStringLiteral("PR_NAME"), QStringLiteral("Ayarlar")},
                       {QStringLiteral("PR_INFO"), user},
                       {QStringLiteral("YAZ"), true}});
    };
    if (permissions) {
        // Two rows for the same user, so that a deletion stopping at the first one would leave a
        // row behind and fail the count below.
        permission(QStringLiteral("Ayşe"));
        permission(QStringLiteral("Ayşe"));
    }
    // Eski's row is there in both cases. It shows that other users keep their permissions, and
    // that permissionsDeleted stays false for a user without rows even though the table is not
    // empty.
    permission(QStringLiteral("Eski"));

    // Only builds the text and the buttons from the name. Deleting is a separate call, so the
    // caller has to ask before it.
    const Refusal question = deleteUserQuestion(QStringLiteral("Ayşe"));
    QCOMPARE(question.text(),
             QStringLiteral("Ayşe  :İsimli Kaydı Silmek İstediğinizden Emin misiniz?"));
    QCOMPARE(question.buttons, (QStringList{"Evet", "Hayır"}));

    // Needs the namespace: inside this class the plain name finds the test slot deleteUser()
    // first, which hides the function of the same name.
    const UserDeletion done = admin::deleteUser(db, QStringLiteral("Ayşe"));
    QCOMPARE(done.users, 1);
    QCOMPARE(done.permissionsDeleted, permissions);
    QCOMPARE(usersNamed(db, QStringLiteral("Ayşe")), 0);
    QCOMPARE(usersNamed(db, QStringLiteral("Eski")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_frm WHERE PR_INFO = 'Ayşe'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_frm WHERE PR_INFO = 'Eski'")), 1);
    QCOMPARE(desksNamed(db, QStringLiteral("Ayşe")), 1); // the cash desk stays
    QCOMPARE(permissionsDeletedNotice().text(), QStringLiteral("Kullanıcı Kayıtları Silindi !!!"));
    // With the row gone, the old code must no longer identify anyone.
    QVERIFY(!findUser(db, QStringLiteral("1234"), {}));
}

// Each right, set alone, is what the authorisation prompt's check of that right finds; the
// rights the screen does not show stay as they were.
void UsersTest::rights_data() {
    test::addEngineColumn();
    QTest::addColumn<Right>("right");
    for (Engine engine : test::engines())
        for (const RightColumn &r : rightColumns())
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), qPrintable(r.column))
                << engine << r.right;
}

void UsersTest::rights() {
    QFETCH(Engine, engine);
    QFETCH(Right, right);
    Site site(engine);
    const QSqlDatabase db = site.db();
    const qint64 key = site.key(QStringLiteral("Ayşe"));
    // Two right columns that rightColumns() does not list are switched on for both users. The
    // count near the end of this part expects 2, one row each for Ayşe and Eski, so a save that
    // reset unlisted columns would show.
    db::exec(db, QStringLiteral("UPDATE Q_userkontrol SET utrans = :on, odenmez = :on"),
             {{QStringLiteral("on"), true}});
    // First all rights go on, then one stays on and the rest go off. The second save therefore has
    // to clear as well as keep; starting from a user without rights, a save that ignored false
    // values would pass unnoticed.
    RightsChange all;
    for (const RightColumn &r : rightColumns())
        all.insert(r.right, true);
    QVERIFY(!setUserRights(db, key, all));
    RightsChange alone;
    for (const RightColumn &r : rightColumns())
        alone.insert(r.right, r.right == right);
    QVERIFY(!setUserRights(db, key, alone));

    // For each right the prompt's lookup and the stored row must agree. With only one right on,
    // code 1234 finds Ayşe when that right is asked for and nobody when another one is.
    for (const RightColumn &r : rightColumns()) {
        const std::optional<MatchedUser> found =
            findUser(db, QStringLiteral("1234"), withRight(r.right));
        QCOMPARE(found.has_value(), r.right == right);
        QCOMPARE(row(db, QStringLiteral("Ayşe"))->rights.value(r.right), r.right == right);
    }
    QCOMPARE(count(db,
                   QStringLiteral("SELECT count(*) FROM Q_userkontrol WHERE utrans = :on AND "
                                  "odenmez = :on"),
                   {{QStringLiteral("on"), true}}),
             2);

    // By name, as kavranoctl sets them; an unknown user is refused.
    QVERIFY(!setRightsByName(db, QStringLiteral("Eski"), {{right, true}}));
    // Code 5555 is stored in clear, so this also shows that findUser() still accepts users whose
    // code was not hashed.
    QCOMPARE(findUser(db, QStringLiteral("5555"), withRight(right))->name, QStringLiteral("Eski"));
    const std::optional<Refusal> unknown =
        setRightsByName(db, QStringLiteral("Kimse"), {{right, true}});
    QVERIFY(unknown);
    QCOMPARE(unknown->text(), QStringLiteral("Kimse İsimli Kullanıcı Bulunamadı"));
    // No user of the site has this key. The call has to give a refusal and not pass quietly as an
    // update of no rows.
    QVERIFY(setUserRights(db, 999999, {{right, true}}));
}

// "unchanged" is the delicate case: the name Ayşe is already held by her own row and by her own
// cash desk. Neither may count as taken, or saving a row without changing its name would be
// refused. "Eski" and "Merkez Kasa" belong to others and are refused.
void UsersTest::rename_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    const QList<std::pair<const char *, std::pair<QString, QString>>> cases = {
        {"empty", {"", "Lütfen Kullanıcı Adını Boş Bırakmayınız"}},
        {"ADMIN", {"ADMIN", "Kullanıcı Adı ADMIN OLAMAZ"}},
        {"another user's", {"Eski", "Eski" + NameTaken}},
        {"a cash desk's", {"Merkez Kasa", DeskName}},
        {"unchanged", {"Ayşe", {}}},
        {"a new name", {"Ayşe Kaya", {}}},
    };
    for (Engine engine : test::engines())
        for (const auto &[tag, c] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag)
                << engine << c.first << c.second;
}

void UsersTest::rename() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    Site site(engine);
    const QSqlDatabase db = site.db();
    const qint64 key = site.key(QStringLiteral("Ayşe"));
    const std::optional<UserRefusal> refused = renameUser(db, key, name);
    if (!refusal.isEmpty()) {
        QVERIFY(refused);
        QCOMPARE(refused->refusal.text(), refusal);
        QCOMPARE(refused->field, UserField::Name);
        // Code 1234 still leads to the name Ayşe, so the refused name was not written.
        QCOMPARE(findUser(db, QStringLiteral("1234"), {})->name, QStringLiteral("Ayşe"));
        return;
    }
    QVERIFY(!refused);
    QCOMPARE(findUser(db, QStringLiteral("1234"), {})->name, name);
    QCOMPARE(usersNamed(db, name), 1);
    // Refused because no row has this key, though the name itself is free.
    QVERIFY(renameUser(db, 999999, QStringLiteral("Yok")));
}

// "0" counts as no code, as it does for a new user. "The same code again" must pass, so the search
// for a taken code has to leave out the user's own row.
void UsersTest::changeCode_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");
    const QList<std::pair<const char *, std::pair<QString, QString>>> cases = {
        {"empty", {"", "Lütfen Şifreyi Boş Bırakmayınız"}},
        {"0", {"0", "Lütfen Şifreyi Boş Bırakmayınız"}},
        {"another user's clear code", {"5555", CodeTaken}},
        {"the same code again", {"1234", {}}},
        {"a new code", {"4321", {}}},
    };
    for (Engine engine : test::engines())
        for (const auto &[tag, c] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag)
                << engine << c.first << c.second;
}

void UsersTest::changeCode() {
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    Site site(engine);
    const QSqlDatabase db = site.db();
    const qint64 key = site.key(QStringLiteral("Ayşe"));
    const std::optional<UserRefusal> refused = setUserCode(db, key, code);
    if (!refusal.isEmpty()) {
        QVERIFY(refused);
        QCOMPARE(refused->refusal.text(), refusal);
        QCOMPARE(refused->field, UserField::Code);
        // After a refusal the old code still has to work.
        QCOMPARE(findUser(db, QStringLiteral("1234"), {})->name, QStringLiteral("Ayşe"));
        return;
    }
    QVERIFY(!refused);
    QCOMPARE(findUser(db, code, {})->name, QStringLiteral("Ayşe"));
    // Where the code really changed, the old one must stop working. The case that saves 1234 again
    // is left out, since there old and new are the same.
    if (code != QLatin1String("1234"))
        QVERIFY(!findUser(db, QStringLiteral("1234"), {}));
    // Read by key from the table, as findUser() would accept a code in clear too and could not
    // show the difference.
    QVERIFY(isHash(db::scalar(db,
                              QStringLiteral("SELECT pwd FROM Q_userkontrol WHERE auto_no = "
                                             ":k"),
                              {{QStringLiteral("k"), key}})
                       .toString()));
}

// Eski was inserted past addUser() and has no desk, so the change of role has to create one. Ayşe
// has hers from the start; going to waiter and back must find that desk again and not add a
// second.
void UsersTest::becomingCashier() {
    QFETCH(Engine, engine);
    Site site(engine);
    const QSqlDatabase db = site.db();
    QVERIFY(!setUserRole(db, site.key(QStringLiteral("Eski")), QStringLiteral("Kasiyer")));
    QCOMPARE(row(db, QStringLiteral("Eski"))->role, QStringLiteral("Kasiyer"));
    QCOMPARE(desksNamed(db, QStringLiteral("Eski")), 1);
    // Back and forth keeps the one desk.
    QVERIFY(!setUserRole(db, site.key(QStringLiteral("Ayşe")), QStringLiteral("Garson")));
    QVERIFY(!setUserRole(db, site.key(QStringLiteral("Ayşe")), QStringLiteral("Kasiyer")));
    QCOMPARE(desksNamed(db, QStringLiteral("Ayşe")), 1);
    QVERIFY(!setUserRole(db, site.key(QStringLiteral("Eski")), QStringLiteral("Admin")));
    QCOMPARE(row(db, QStringLiteral("Eski"))->role, QStringLiteral("Admin"));
}

// Two terminals saving at the same moment: the checks and the insert of one run before the
// other's, so a name or a code is never taken twice.
void UsersTest::twoTerminals_data() {
    // The flag picks the rule under test: with the same name the codes differ, and with the same
    // code the names differ, so each row can collide on one thing only.
    test::addEngineColumn();
    QTest::addColumn<bool>("sameName"); // else the same code under two names
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: the same name", e.constData()) << engine << true;
        QTest::addRow("%s: the same code", e.constData()) << engine << false;
    }
}

void UsersTest::twoTerminals() {
    QFETCH(Engine, engine);
    QFETCH(bool, sameName);
    // A bare database without the users of Site, so the totals at the end are exactly what the
    // rounds saved.
    test::ScratchDatabase scratch(engine);
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        // Counts the terminals that are ready to save. It is atomic because both threads raise it
        // and read it without the mutex, which guards only the two lists.
        std::atomic<int> ready{0};
        std::mutex lock;
        QStringList refusals;
        QStringList errors;
        auto terminal = [&](int which) {
            // Kept outside the try block because the connection may be removed only after the
            // QSqlDatabase handle in that block is gone; Qt warns of a connection still in use
            // otherwise.
            QString connection;
            try {
                // Opened inside the thread, since a Qt database connection may be used only by the
                // thread that made it. The name holds terminal and round, such as "t2_0", so no
                // two connections share one.
                const QSqlDatabase db =
                    scratch.openAnother(QStringLiteral("t%1_%2").arg(which).arg(round));
                connection = db.connectionName();
                // In round 2 with the same name, both save "Kasiyer 2" with codes 21 and 22. With
                // the same code, "Kasiyer 2.1" and "Kasiyer 2.2" both save 772. The round number
                // keeps a round from colliding with the users of earlier ones.
                const QString name = sameName
                                         ? QStringLiteral("Kasiyer %1").arg(round)
                                         : QStringLiteral("Kasiyer %1.%2").arg(round).arg(which);
                const QString code = sameName ? QStringLiteral("%1%2").arg(round).arg(which)
                                              : QStringLiteral("77%1").arg(round);
                // Each thread reports itself and then waits for the other, so both reach addUser()
                // at about the same moment. Connecting takes time, and without the wait one could
                // be done before the other starts.
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                const auto refused = addUser(db, name, code, QStringLiteral("Kasiyer"));
                // The lock is taken only after addUser() has returned. Held around the call it
                // would put the two saves in line, and the test would no longer put them in
                // competition.
                std::lock_guard guard(lock);
                if (refused)
                    refusals << refused->refusal.text();
            } catch (const std::exception &e) {
                // Counted here as well, so that a failed connection does not leave the other
                // thread waiting for good. If the error came after the thread had already
                // reported, the count may reach 3, which still ends the wait. The exception has to
                // be caught in any case, as one leaving a thread function ends the program.
                ++ready;
                std::lock_guard guard(lock);
                errors << QString::fromUtf8(e.what());
            }
            QSqlDatabase::removeDatabase(connection);
        };
        std::thread a(terminal, 1);
        std::thread b(terminal, 2);
        // Both threads have ended after this, so the lists are read below without the lock.
        a.join();
        b.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Exactly one refusal, with the text of the rule under test: one terminal won and the
        // other was told why. Which of them wins does not matter.
        QCOMPARE(refusals,
                 QStringList{sameName ? QStringLiteral("Kasiyer %1").arg(round) + NameTaken
                                      : CodeTaken});
    }
    const QSqlDatabase db = scratch.db();
    // One user and one cash desk per round, so 4 of each after 4 rounds. The desk count also shows
    // that the refused cashiers left no desk behind.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol")), rounds);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_Kasa")), rounds);
    QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT username) FROM Q_userkontrol")),
             rounds);
}

// Key 0 means a new person and any other key here renames the one who has it; the result carries
// the key to use later. The list keeps Mehmet Can ahead of Ali, so it is not sorted by name. The
// refused blank name must leave Ali as he was.
void UsersTest::staff() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const Outcome<qint64> first = saveStaff(db, 0, QStringLiteral("Mehmet"));
    const Outcome<qint64> second = saveStaff(db, 0, QStringLiteral("Ali"));
    QVERIFY(first.ok() && second.ok());
    QVERIFY(saveStaff(db, *first.value, QStringLiteral("Mehmet Can")).ok());
    const Outcome<qint64> empty = saveStaff(db, *second.value, QStringLiteral(" "));
    QVERIFY(!empty.ok());
    QCOMPARE(empty.refusal->text(), QStringLiteral("Lütfen Personel Adını Boş Bırakmayınız"));
    QList<StaffRow> staff = readStaff(db);
    QCOMPARE(staff.size(), 2);
    QCOMPARE(staff.at(0).name, QStringLiteral("Mehmet Can"));
    QCOMPARE(staff.at(1).name, QStringLiteral("Ali"));
    deleteStaff(db, *first.value);
    staff = readStaff(db);
    QCOMPARE(staff.size(), 1);
    QCOMPARE(staff.at(0).key, *second.value);
}

// The verbs through the built kavranoctl: the same checks, their texts on standard error
// with exit 1, usage errors with exit 2, nothing printed when done.
void UsersTest::verbs_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");    // standard input
    QTest::addColumn<QString>("environment"); // KAVRANO_CODE; empty = unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added"); // the user the verb added, with its code
    struct Case {
        const char *tag;
        QStringList arguments;
        QByteArray input;
        QString environment;
        int exitCode;
        QString message;
        QString added;
    };
    const QString unknown = QStringLiteral("Kimse İsimli Kullanıcı Bulunamadı");
    // Roles are matched by their exact spelling, so "kasiyer" is a usage error just like "Patron".
    // "utrans" is refused as a right because kavranoctl does not offer that column. An empty line
    // as code reaches the check for a missing code and so ends with 1, not 2.
    const QList<Case> cases = {
        {"a cashier, code on standard input",
         {"user-add", "Veli", "Kasiyer"},
         "4321\n",
         {},
         0,
         {},
         "Veli"},
        {"a waiter, code from the environment",
         {"user-add", "Veli", "Garson"},
         {},
         "4321",
         0,
         {},
         "Veli"},
        {"ADMIN",
         {"user-add", "ADMIN", "Admin"},
         "4321\n",
         {},
         1,
         "Kullanıcı Adı ADMIN OLAMAZ",
         {}},
        {"no code",
         {"user-add", "Veli", "Garson"},
         "\n",
         {},
         1,
         "Lütfen Şifreyi Boş Bırakmayınız",
         {}},
        {"a name taken", {"user-add", "Ayşe", "Garson"}, "4321\n", {}, 1, "Ayşe" + NameTaken, {}},
        {"a code taken", {"user-add", "Veli", "Garson"}, "1234\n", {}, 1, CodeTaken, {}},
        {"an unknown role", {"user-add", "Veli", "Patron"}, "4321\n", {}, 2, {}, {}},
        {"a role as a caption writes it", {"user-add", "Veli", "kasiyer"}, "4321\n", {}, 2, {}, {}},
        {"a code as an option",
         {"user-add", "Veli", "Garson", "--code", "4321"},
         {},
         {},
         2,
         {},
         {}},
        {"no role", {"user-add", "Veli"}, "4321\n", {}, 2, {}, {}},
        {"rights", {"user-rights", "Ayşe", "iade=on", "hesap=on", "cari=off"}, {}, {}, 0, {}, {}},
        {"rights of an unknown user", {"user-rights", "Kimse", "iade=on"}, {}, {}, 1, unknown, {}},
        {"an unknown right", {"user-rights", "Ayşe", "utrans=on"}, {}, {}, 2, {}, {}},
        {"a value neither on nor off", {"user-rights", "Ayşe", "iade=yes"}, {}, {}, 2, {}, {}},
        {"a right without a value", {"user-rights", "Ayşe", "iade"}, {}, {}, 2, {}, {}},
        {"no right", {"user-rights", "Ayşe"}, {}, {}, 2, {}, {}},
    };
    for (Engine engine : test::engines())
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.tag)
                << engine << c.arguments << c.input << c.environment << c.exitCode << c.message
                << c.added;
}

void UsersTest::verbs() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, added);
    Site site(engine);
    const QSqlDatabase db = site.db();
    // Ayşe starts with Accounts on, so that "cari=off" has something to switch off and a failed
    // call has something to leave alone.
    QVERIFY(!setUserRights(db, site.key(QStringLiteral("Ayşe")), {{Right::Accounts, true}}));
    // Has to be written before the program starts, because kavranoctl is given only the directory
    // and must get to this same database.
    site.scratch.writeConnectionFile();
    const int usersBefore = count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol"));

    QProcessEnvironment env = test::programEnvironment(engine);
    // Removed first so that a value set in the shell running the tests cannot leak into the rows
    // that expect the variable to be unset.
    env.remove(QStringLiteral("KAVRANO_CODE"));
    if (!environment.isEmpty())
        env.insert(QStringLiteral("KAVRANO_CODE"), environment);
    QProcess process;
    process.setProcessEnvironment(env);
    // KAVRANOCTL_BIN has to be a string literal supplied by the build, as QStringLiteral accepts
    // nothing else.
    process.start(QStringLiteral(KAVRANOCTL_BIN),
                  QStringList{"--dir", site.scratch.dir(), "--terminal", "users-test"} + arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    // Closing the channel gives the program end of file. Rows without input would otherwise leave
    // a program that reads its standard input waiting until the time limit.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // Standard error goes into the failure message, so an unexpected exit code comes with the
    // program's own explanation.
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    if (exitCode == 0)
        QCOMPARE(out, QString());
    // The whole output is compared after trimming, so an extra line beside the refusal would fail
    // too.
    if (!message.isEmpty())
        QCOMPARE(err, message);
    if (exitCode == 2)
        QVERIFY2(err.contains(QStringLiteral("usage: kavranoctl ")), qPrintable(err));

    const int usersAfter = count(db, QStringLiteral("SELECT count(*) FROM Q_userkontrol"));
    // Exactly one more user when the verb adds one, and the same number in the other rows, the
    // user-rights ones included.
    QCOMPARE(usersAfter, usersBefore + (added.isEmpty() ? 0 : 1));
    if (!added.isEmpty()) {
        const QString role = arguments.at(2);
        const std::optional<MatchedUser> user = findUser(db, QStringLiteral("4321"), {});
        QVERIFY(user);
        QCOMPARE(user->name, added);
        QCOMPARE(user->role, role);
        QCOMPARE(desksNamed(db, added), role == QLatin1String("Kasiyer") ? 1 : 0);
    }
    if (arguments.first() == QLatin1String("user-rights")) {
        const UserRow ayse = *row(db, QStringLiteral("Ayşe"));
        // One flag covers both outcomes. After "iade=on hesap=on cari=off" Return and Payment are
        // on and Accounts is off. After a refusal or a usage error it is the reverse, the state
        // set before the start, so nothing was applied. Discount is not named in the arguments and
        // stays off.
        const bool done = exitCode == 0;
        QCOMPARE(ayse.rights.value(Right::Return), done);
        QCOMPARE(ayse.rights.value(Right::Payment), done);
        QCOMPARE(ayse.rights.value(Right::Accounts), !done);
        QCOMPARE(ayse.rights.value(Right::Discount), false);
    }
}

// No widgets are used here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(UsersTest)
#include "tst_users.moc"
