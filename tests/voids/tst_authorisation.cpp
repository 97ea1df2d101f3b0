// The authorisation prompt, mode by mode: keys in, what the prompt shows and what the caller
// learns out.
#include "tests/fixtures/scratch_database.h"
#include "tests/voids/voids_fixture.h"
#include "voids/authorisation.h"
#include "voids/user_check.h"

#include <QTest>
#include <map>
#include <memory>

using namespace kavrano;
using db::Engine;

// Drives the authorisation prompt against a scratch database on each engine and compares what it
// shows and returns with expected values. One test replays a string of keys per mode, a second
// crosses eight modes with users who hold different rights, and the third leaves the prompt out
// and looks users up by code directly. The two prompt tests get their Session from one helper,
// which empties the engine's shared database and fills it again, so no row depends on the users of
// the row before. The code key belongs to no object here, so the test that sets it also clears it.
class AuthorisationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot ending in _data first, then calls the slot of the same name once per
    // row that it added. The two names must stay paired.
    void modes_data();
    void modes();
    void eachModeItsOwnRight_data();
    void eachModeItsOwnRight();
    void codesGetTheSiteSecret_data() { test::addEngineRows(); }
    void codesGetTheSiteSecret();

private:
    // Declared under plain private rather than private slots, so Qt Test does not run it as a
    // test. The handle it returns belongs to a database owned by databases_.
    QSqlDatabase emptied(Engine engine);
    // The halls and `users` in an emptied database, and the cashier's session at a table.
    std::unique_ptr<Session> sessionAt(Engine engine, const QStringList &users, const QString &hall,
                                       const QString &table);
    // Qt Test uses one object for the whole run, so the map carries each engine's database from
    // row to row. Handles and sessions taken from it must not outlive this object.
    std::map<Engine, std::unique_ptr<test::ScratchDatabase>> databases_;
};

// One database per engine for the whole table, emptied before each row.
QSqlDatabase AuthorisationTest::emptied(Engine engine) {
    // The reference is to the slot in the map: operator[] adds a null pointer for an engine not
    // met before, and the assignment below fills that same slot, so the next row finds it.
    auto &scratch = databases_[engine];
    if (!scratch)
        scratch = std::make_unique<test::ScratchDatabase>(engine);
    const QSqlDatabase db = scratch->db();
    // Table names cannot be bound as SQL parameters, so they are pasted in from this fixed list.
    // Other tables keep what earlier rows left in them; a test that starts writing to one has to
    // add it here.
    for (const char *table : {"Q_userkontrol", "Q_Admin", "Q_master_table"})
        db::exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    return db;
}

std::unique_ptr<Session> AuthorisationTest::sessionAt(Engine engine, const QStringList &users,
                                                      const QString &hall, const QString &table) {
    // Emptying comes before the halls and users go in. Users left from an earlier row could share
    // a code such as 2222 with this row's users and change who is found.
    const QSqlDatabase db = emptied(engine);
    test::addHalls(db);
    test::addUsers(db, users);
    auto session = std::make_unique<Session>(db, QStringLiteral("TERM"));
    session->setCashier(QStringLiteral("Kasiyer Ayşe"));
    session->setHall(hall);
    session->setTable(table);
    return session;
}

// Each row must stream its values in the order in which the columns are added here, starting with
// the engine, because Qt Test matches values to columns by position and checks their types at run
// time.
void AuthorisationTest::modes_data() {
    test::addEngineColumn();
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("hall");
    QTest::addColumn<QString>("table");
    // Keys: digits and "." on the keypad, '=' "Onayla", 'x' "Kapat", '<' back-space, 'S' "Sil".
    QTest::addColumn<QString>("keys");
    // Closing and passing are separate answers. A refused code usually gives false/false and
    // leaves the prompt open, while "Kapat" at the cover count gives true/false.
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("masked");
    // The mode the prompt is in after the last key. It differs from the starting mode where a code
    // leads to a second question: 100 to 200, 600 to 601 and 1200 to 1201.
    QTest::addColumn<int>("nextMode");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("number");
    // 0 except where modes 4447 and 44478 let someone in: the rows expect 11 for the administrator
    // and 12 for the cashier.
    QTest::addColumn<int>("screenMode");
    QTest::addColumn<QString>("tableWaiter"); // waiter of the hall's table "5" afterwards

    // The rows below rely on these codes: 1111 is Kasiyer Ayşe, 2222 Garson Mehmet, 3333 Garson
    // Elif and 9999 Yönetici. Changing a code or a right in the fixture changes what many rows
    // should expect.
    const QStringList staff = test::staff();
    // Users are written as name:code:role, with an optional fourth part for rights. These two
    // share the code 2222 on purpose.
    const QStringList twins{QStringLiteral("Garson Elif:2222:Garson"),
                            QStringLiteral("Garson Mehmet:2222:Garson")};
    const QStringList longCode{QStringLiteral("Uzun:123456789012345678:Garson")};
    const QString salon = QStringLiteral("SALON");
    const QString bahce = QStringLiteral("BAHÇE");
    // The trailing spaces belong to the titles and are compared exactly. Modes 9992 and 9993 show
    // "Garson Kodu" without the space that modes 100 and 102 have.
    const QString mp = QStringLiteral("Master Password ");
    const QString waiterCode = QStringLiteral("Garson Kodu ");
    const QString covers = QStringLiteral("Kuver  ");
    const QString mehmet = QStringLiteral("Garson Mehmet");

    for (Engine engine : test::engines()) {
        // Adds the row and streams the engine, then returns the QTestData by reference so that the
        // caller can go on streaming the other columns into the same row.
        auto row = [engine](const char *tag) -> QTestData & {
            return QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), tag) << engine;
        };
        // clang-format off
        row("100 waiter, hall without covers") << 100 << staff << salon << "5" << "2222="
            << true << true << waiterCode << true << 100 << "2222" << mehmet << "" << 0 << "";
        // A refused code puts the entry back to "0" and keeps the prompt open for another try.
        row("100 cashier refused") << 100 << staff << salon << "5" << "1111="
            << false << false << waiterCode << true << 100 << "0" << "" << "" << 0 << "";
        row("100 then cover count") << 100 << staff << bahce << "5" << "2222="
            << false << false << covers << false << 200 << "0" << "" << "" << 0 << "";
        // The first '=' accepts the waiter and turns the masked code prompt into an unmasked cover
        // count; the second passes the 3. The user is still Garson Mehmet, so the prompt has to
        // remember him between the two steps.
        row("100 then 3 covers") << 100 << staff << bahce << "5" << "2222=3="
            << true << true << covers << false << 200 << "3" << mehmet << "3" << 0 << "";
        row("100 then 0 covers stays") << 100 << staff << bahce << "5" << "2222=0="
            << false << false << covers << false << 200 << "0" << "" << "" << 0 << "";
        // The waiter's code had been accepted, yet closing at the second step must not hand him to
        // the caller: the user stays empty.
        row("100 then Kapat at covers") << 100 << staff << bahce << "5" << "2222=x"
            << true << false << covers << false << 200 << "0" << "" << "" << 0 << "";
        row("200 not whole stays") << 200 << staff << salon << "5" << "2.5="
            << false << false << "Kuver Sayısı " << false << 200 << "2.5" << "" << "" << 0 << "";
        row("same code twice: first by key") << 102 << twins << salon << "5" << "2222="
            << true << true << waiterCode << true << 102 << "2222" << "Garson Elif" << "" << 0 << "";
        // The entry goes 99, then empty after 'S', then 22229, and the back-space leaves 2222 to
        // be confirmed.
        row("back-space and Sil") << 102 << staff << salon << "5" << "99S22229<="
            << true << true << waiterCode << true << 102 << "2222" << mehmet << "" << 0 << "";
        row("102 Kapat") << 102 << staff << salon << "5" << "22x"
            << true << false << waiterCode << true << 102 << "0" << "" << "" << 0 << "";
        // The keys hold no '=': the eighteenth press confirms by itself, so its own return value
        // must carry the outcome.
        row("18 characters confirm") << 102 << longCode << salon << "5" << "123456789012345678"
            << true << true << waiterCode << true << 102 << "123456789012345678" << "Uzun" << ""
            << 0 << "";
        row("300 discount right") << 300 << staff << salon << "5" << "9999="
            << true << true << mp << true << 300 << "9999" << "Yönetici" << "" << 0 << "";
        row("300 without the right") << 300 << staff << salon << "5" << "2222="
            << false << false << mp << true << 300 << "0" << "" << "" << 0 << "";
        // The limit is inclusive: 5000000000 passes in the next row and one more is refused. Both
        // values are beyond a 32-bit integer. A number that is too large stays in the entry,
        // unlike a refused code.
        row("501 over the limit") << 501 << staff << salon << "5" << "5000000001="
            << false << false << "Ürün Fiyatı " << false << 501 << "5000000001" << "" << "" << 0
            << "";
        row("501 at the limit") << 501 << staff << salon << "5" << "5000000000="
            << true << true << "Ürün Fiyatı " << false << 501 << "5000000000" << "" << "5000000000"
            << 0 << "";
        row("501 not a number stays") << 501 << staff << salon << "5" << "1.2.3="
            << false << false << "Ürün Fiyatı " << false << 501 << "1.2.3" << "" << "" << 0 << "";
        row("600 asks the quantity") << 600 << staff << salon << "5" << "3333="
            << false << false << "İade Miktarı" << false << 601 << "0" << "" << "" << 0 << "";
        // The title depends on how the mode was reached. Coming from 600, mode 601 shows "İade
        // Miktarı"; started directly, it shows "iade Miktarı " with a small i and a trailing
        // space. Mode 1201 has two titles in the same way.
        row("600 then quantity") << 600 << staff << salon << "5" << "3333=2="
            << true << true << "İade Miktarı" << false << 601 << "2" << "Garson Elif" << "2" << 0
            << "";
        row("600 without the right") << 600 << staff << salon << "5" << "2222="
            << false << false << mp << true << 600 << "0" << "" << "" << 0 << "";
        row("601 zero stays") << 601 << staff << salon << "5" << "0="
            << false << false << "iade Miktarı " << false << 601 << "0" << "" << "" << 0 << "";
        row("1200 then price over the limit") << 1200 << staff << salon << "5" << "9999=50001="
            << false << false << "Yeni Fiyatı Giriniz" << false << 1201 << "50001" << "" << "" << 0
            << "";
        row("1201 at the limit") << 1201 << staff << salon << "5" << "50000="
            << true << true << "Yeni Fiyat " << false << 1201 << "50000" << "" << "50000" << 0 << "";
        row("9991 any number") << 9991 << staff << salon << "5" << "0.5="
            << true << true << "Kuver Fiyatı " << false << 9991 << "0.5" << "" << "0.5" << 0 << "";
        // The password belongs to the hall, so the prompt passes without naming a user. The same
        // digits are refused in SALON two rows below.
        row("998 legacy hall password") << 998 << staff << bahce << "5" << "4321="
            << true << true << "P.O.S Şifresi " << true << 998 << "4321" << "" << "" << 0 << "";
        row("998 wrong password") << 998 << staff << bahce << "5" << "1234="
            << false << false << "P.O.S Şifresi " << true << 998 << "0" << "" << "" << 0 << "";
        row("998 another hall's password") << 998 << staff << salon << "5" << "4321="
            << false << false << "P.O.S Şifresi " << true << 998 << "0" << "" << "" << 0 << "";
        row("3456 configured code") << 3456 << staff << salon << "5" << "24680="
            << true << true << mp << true << 3456 << "24680" << "" << "" << 0 << "";
        // In this mode a wrong code closes the prompt without passing and leaves the entry as
        // typed, where most modes stay open and reset it.
        row("3456 another code") << 3456 << staff << salon << "5" << "13579="
            << true << false << mp << true << 3456 << "13579" << "" << "" << 0 << "";
        row("3456 zero stays") << 3456 << staff << salon << "5" << "="
            << false << false << mp << true << 3456 << "0" << "" << "" << 0 << "";
        row("4447 admin") << 4447 << staff << salon << "5" << "9999="
            << true << true << mp << true << 4447 << "9999" << "Yönetici" << "" << 11 << "";
        row("4447 cashier") << 4447 << staff << salon << "5" << "1111="
            << true << true << mp << true << 4447 << "1111" << "Kasiyer Ayşe" << "" << 12 << "";
        row("4447 waiter stays, not reset") << 4447 << staff << salon << "5" << "2222="
            << false << false << mp << true << 4447 << "2222" << "" << "" << 0 << "";
        row("44478 starts empty and masked") << 44478 << staff << salon << "5" << ""
            << false << false << mp << true << 44478 << "" << "" << "" << 0 << "";
        row("44478 cashier") << 44478 << staff << salon << "5" << "1111="
            << true << true << mp << true << 44478 << "1111" << "Kasiyer Ayşe" << "" << 12 << "";
        // 'x' leaves this mode open with its entry untouched, so the caller gets no outcome to act
        // on.
        row("5000 Kapat does nothing") << 5000 << staff << salon << "5" << "11x"
            << false << false << "Cashier " << true << 5000 << "11" << "" << "" << 0 << "";
        row("5000 waiter refused") << 5000 << staff << salon << "5" << "2222="
            << false << false << "Cashier " << true << 5000 << "0" << "" << "" << 0 << "";
        row("5000 cashier") << 5000 << staff << salon << "5" << "1111="
            << true << true << "Cashier " << true << 5000 << "1111" << "Kasiyer Ayşe" << "" << 0
            << "";
        row("5858 accounts right") << 5858 << staff << salon << "5" << "9999="
            << true << true << mp << true << 5858 << "9999" << "Yönetici" << "" << 0 << "";
        row("9992 order waiter") << 9992 << staff << salon << "5" << "2222="
            << true << true << "Garson Kodu" << true << 9992 << "2222" << mehmet << "" << 0 << "";
        row("9993 without a table stays") << 9993 << staff << salon << "" << "2222="
            << false << false << "Garson Kodu" << true << 9993 << "2222" << "" << "" << 0 << "";
        // This mode also writes the waiter to the table, hence the last column. Mode 9992 accepts
        // the same code and leaves the table's waiter empty.
        row("9993 with a table") << 9993 << staff << salon << "5" << "2222="
            << true << true << "Garson Kodu" << true << 9993 << "2222" << mehmet << "" << 0
            << mehmet;
        row("9993 cashier refused") << 9993 << staff << salon << "5" << "1111="
            << false << false << "Garson Kodu" << true << 9993 << "0" << "" << "" << 0 << "";
        // clang-format on
    }
}

void AuthorisationTest::modes() {
    QFETCH(Engine, engine);
    QFETCH(int, mode);
    QFETCH(QStringList, users);
    QFETCH(QString, hall);
    QFETCH(QString, table);
    QFETCH(QString, keys);

    // The prompt is given the session by reference, so the session has to be owned here for as
    // long as the prompt is used.
    const std::unique_ptr<Session> owned = sessionAt(engine, users, hall, table);
    Session &session = *owned;
    const QSqlDatabase db = session.db();

    AuthorisationPrompt prompt(session, QStringLiteral("24680"));
    prompt.start(mode);
    PromptOutcome out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Checked before each key because the next one would overwrite the outcome. A prompt that
        // closes too early fails here and not with a confusing difference later.
        QVERIFY2(!out.closes, "the prompt closed before the last key");
        const QChar key = keys.at(i);
        // Clearing yields no outcome, so after 'S' the previous one stands. Any character without
        // a meaning of its own is pressed as a keypad key, the decimal point included.
        if (key == QLatin1Char('='))
            out = prompt.confirm();
        else if (key == QLatin1Char('x'))
            out = prompt.close();
        else if (key == QLatin1Char('<'))
            out = prompt.backspace();
        else if (key == QLatin1Char('S'))
            prompt.clear();
        else
            out = prompt.press(QString(key));
    }

    QTEST(out.closes, "closes");
    QTEST(out.passed, "passed");
    QTEST(prompt.title(), "title");
    QTEST(prompt.masked(), "masked");
    QTEST(prompt.mode(), "nextMode");
    QTEST(prompt.entry(), "entry");
    QTEST(out.userName(), "user");
    QTEST(out.number ? out.number->exactText() : QString(), "number");
    QTEST(out.screenMode, "screenMode");
    // Reads table "5" of the row's hall even when the session has no table, so that row also shows
    // nothing was written there. A missing waiter reads as an empty string.
    QTEST(db::scalar(db,
                     QStringLiteral("SELECT waiter FROM Q_master_table "
                                    "WHERE hall_name = :h AND Masa = '5'"),
                     {{QStringLiteral("h"), hall}})
              .toString(),
          "tableWaiter");
    if (mode == 998 && out.passed) // the clear password is now kept as a hash
        QVERIFY(isHash(db::scalar(db,
                                  QStringLiteral("SELECT hall_pwd FROM Q_Admin WHERE "
                                                 "hall_name = :h"),
                                  {{QStringLiteral("h"), hall}})
                           .toString()));
    // The prompt hands the user to the caller; it never keeps an authoriser itself.
    QCOMPARE(session.authoriser(), QString());
    QCOMPARE(session.orderWaiter(), QString());
}

namespace {

// One user per right, each holding that right alone, an Admin without any right and a cashier
// with every right: a mode that looked at another right column, or at rights instead of the
// role, lets the wrong one of them through.
const char *const rightColumns[] = {"ind",   "servis", "htrans", "uikram", "yonetim",
                                    "hesap", "cari",   "iade",   "fdegis"};

// Codes follow the order of the rights: "Sadece ind:1001:Garson:ind" up to "Sadece
// fdegis:1009:Garson:fdegis". They must stay distinct, since a code is all the prompt gets to tell
// the users apart.
QStringList singleRightUsers() {
    QStringList users;
    int code = 1001;
    for (const char *right : rightColumns)
        users << QStringLiteral("Sadece %1:%2:Garson:%1").arg(QLatin1String(right)).arg(code++);
    users << QStringLiteral("Yetkisiz Admin:1901:Admin");
    QStringList all;
    for (const char *right : rightColumns)
        all << QLatin1String(right);
    users << QStringLiteral("Her Yetki:1902:Kasiyer:") + all.join(QLatin1Char(','));
    return users;
}

} // namespace

// Eight modes times eleven users gives 88 rows per engine. For mode 300 only "Sadece ind" and "Her
// Yetki" pass; for mode 3001 only "Yetkisiz Admin" does.
void AuthorisationTest::eachModeItsOwnRight_data() {
    test::addEngineColumn();
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("user"); // who passes; empty = refused
    const struct {
        int mode;
        const char *right; // nullptr: the mode asks for the role Admin
    } modes[] = {{300, "ind"},      {400, "servis"}, {401, "htrans"}, {1111, "uikram"},
                 {1903, "yonetim"}, {4048, "hesap"}, {3001, nullptr}, {9990, nullptr}};
    const QStringList users = singleRightUsers();
    for (Engine engine : test::engines())
        for (const auto &m : modes)
            for (const QString &user : users) {
                const QStringList part = user.split(QLatin1Char(':'));
                // The Admin has no fourth part. value(3) then gives an empty string where at(3)
                // would assert, and skipping empty parts makes that an empty list of rights.
                const QStringList rights =
                    part.value(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
                const bool passes = m.right ? rights.contains(QLatin1String(m.right))
                                            : part.at(2) == QLatin1String("Admin");
                QTest::addRow("%s/%d/%s", qPrintable(db::engineName(engine)), m.mode,
                              qPrintable(part.at(0)))
                    << engine << m.mode << part.at(1) << (passes ? part.at(0) : QString());
            }
}

void AuthorisationTest::eachModeItsOwnRight() {
    QFETCH(Engine, engine);
    QFETCH(int, mode);
    QFETCH(QString, code);
    QFETCH(QString, user);
    // Every user is present in each row, so a refusal is due to the mode's check and not to a
    // missing user.
    const std::unique_ptr<Session> session =
        sessionAt(engine, singleRightUsers(), QStringLiteral("SALON"), QStringLiteral("5"));
    AuthorisationPrompt prompt(*session, QStringLiteral("24680"));
    prompt.start(mode);
    for (const QChar digit : code)
        prompt.press(QString(digit));
    const PromptOutcome out = prompt.confirm();
    QCOMPARE(out.passed, !user.isEmpty());
    QCOMPARE(out.userName(), user);
}

// Codes hashed before the site had its secret, and codes in clear, still let their users in,
// and are kept keyed from then on.
void AuthorisationTest::codesGetTheSiteSecret() {
    QFETCH(Engine, engine);
    // The key has to be empty before the users are added, so that their codes are stored with the
    // keyless "k1$" hash that the test starts from.
    setCodeKey({});
    const QSqlDatabase db = emptied(engine);
    test::addUsers(db, test::staff());
    db::exec(db, QStringLiteral("UPDATE Q_userkontrol SET pwd = '1111' WHERE username = :u"),
             {{QStringLiteral("u"), QStringLiteral("Kasiyer Ayşe")}});
    setCodeKey("site-secret");
    const auto stored = [&](const QString &user) {
        return db::scalar(db, QStringLiteral("SELECT pwd FROM Q_userkontrol WHERE username = :u"),
                          {{QStringLiteral("u"), user}})
            .toString();
    };
    // One user for each old form: Mehmet's code is a keyless hash, Ayşe's was just overwritten
    // with clear text.
    for (const auto &[code, user] :
         {std::pair{"2222", "Garson Mehmet"}, std::pair{"1111", "Kasiyer Ayşe"}}) {
        const QString name = QString::fromUtf8(user);
        QVERIFY(!stored(name).startsWith(QLatin1String("k2$")));
        const auto found = findUser(db, QLatin1String(code), UserCheck{});
        QVERIFY(found);
        QCOMPARE(found->name, name);
        QVERIFY2(stored(name).startsWith(QLatin1String("k2$")), qPrintable(stored(name)));
        // The second lookup runs against the rewritten value, showing that the new keyed hash
        // still matches the same code.
        QVERIFY(findUser(db, QLatin1String(code), UserCheck{}));
    }
    // A user not yet seen keeps the hash made without the secret until then.
    QVERIFY(stored(QStringLiteral("Garson Elif")).startsWith(QLatin1String("k1$")));
    setCodeKey({});
}

// Needs no display, as this main creates a QCoreApplication. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AuthorisationTest)
#include "tst_authorisation.moc"
