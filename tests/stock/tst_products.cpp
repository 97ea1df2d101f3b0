// Products and groups against a real database: what a new product gets, codes that stay
// unique (in one second, on two terminals), the VAT check against the register department,
// the code of a mandatory choice, the groups listed, number cells, and a product made here
// that order entry then sells from a database that held nothing else.
#include "common/database.h"
#include "sales/order_entry.h"
#include "stock/products.h"
#include "tests/fixtures/scratch_database.h"

#include <QSet>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace kavrano;
using namespace kavrano::stock;
using db::Engine;

namespace {

// Each database test builds a Fixture on a new scratch database, saves through the stock
// functions, and checks both the returned Outcome and what the tables then hold. The saves are
// given this fixed moment instead of the clock, so the generated product codes are known in
// advance: `base` is the same moment written as a code. Data functions supply the engine and the
// cases, and the last test hands the saved product on to order entry.
const QDateTime now(QDate(2024, 5, 3), QTime(19, 45, 10));
const QString base = QStringLiteral("03.05.2024 19:45:10");
const QString group = QStringLiteral("PİDELER");

// Dereferences the parse result without a check, so the text must be a valid number; the callers
// here pass literals.
Decimal dec(const char *text) {
    return *Decimal::fromString(QString::fromUtf8(text));
}

QVariant one(const QSqlDatabase &db, const QString &sql, const db::Binds &b = {}) {
    return db::scalar(db, sql, b);
}

// The table name is put into the SQL text because a placeholder can bind a value but not a name.
int count(const QSqlDatabase &db, const char *table) {
    return one(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// An empty database with what other screens set up: a category, register departments, and
// one sales group made here.
struct Fixture {
    explicit Fixture(Engine engine) : scratch(engine) {
        db::insertRow(db(), QStringLiteral("Q_CATEGORY"), {{"CATEGORY", "Yiyecek"}});
        db::insertRow(db(), QStringLiteral("Q_yazarkasa_dep"),
                      {{"DEPARTMENT", "KDV8"}, {"kdv", "8"}, {"KSM", "1"}});
        // The same rate as KDV8 but written "8.0"; vatCheck uses it to show that the comparison
        // does not go by the stored text.
        db::insertRow(db(), QStringLiteral("Q_yazarkasa_dep"),
                      {{"DEPARTMENT", "KDV8.0"}, {"kdv", "8.0"}, {"KSM", "2"}});
        // The group goes through saveGroup, so the tests start from a row the stock code itself
        // made. Its category and invoice class turn up again on the order line in
        // soldByOrderEntry.
        ProductGroup g;
        g.name = group;
        g.category = QStringLiteral("Yiyecek");
        g.invoiceClass = QStringLiteral("YIYECEK");
        const Outcome<ProductGroup> saved = saveGroup(db(), g);
        QVERIFY(saved.ok());
        groupId = saved.value->id;
    }
    QSqlDatabase db() const { return scratch.db(); }
    // The least that a save accepts: a name, a group that exists and a first price. Rate and
    // department stay empty, so the VAT check does not apply until a test sets a department.
    Product product(const QString &name) const {
        Product p;
        p.name = name;
        p.group = group;
        p.price1 = dec("150");
        return p;
    }
    test::ScratchDatabase scratch;
    qint64 groupId = 0;
};

} // namespace

class ProductsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so code that goes by the default locale sees
    // the Turkish decimal comma and grouping point throughout.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void newProductDefaults_data() { test::addEngineRows(); }
    void newProductDefaults();
    void codesStayUnique_data();
    void codesStayUnique();
    void twoTerminalsInOneSecond_data() { test::addEngineRows(); }
    void twoTerminalsInOneSecond();
    void vatCheck_data();
    void vatCheck();
    void menuChoiceCode_data();
    void menuChoiceCode();
    void groupsListed_data() { test::addEngineRows(); }
    void groupsListed();
    void groupRenameAndDelete_data() { test::addEngineRows(); }
    void groupRenameAndDelete();
    void groupPicture_data() { test::addEngineRows(); }
    void groupPicture();
    // The one data function without an engine: reading a cell takes text and a column name, and no
    // database.
    void numberCells_data();
    void numberCells();
    void productRefusals_data();
    void productRefusals();
    void soldByOrderEntry_data() { test::addEngineRows(); }
    void soldByOrderEntry();
};

// A new product: its code and recipe number are the moment it was made, it is a sold product,
// empty figures stay empty and flags are off; two in one second get two codes.
void ProductsTest::newProductDefaults() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    Product p = f.product(QStringLiteral("Kıymalı Pide"));
    // Rate and department are set as a pair, since a department with a different rate, or with
    // none typed, would have the save refused.
    p.vat = dec("8");
    p.department = QStringLiteral("KDV8");
    const Outcome<Product> first = saveProduct(f.db(), p, now);
    QVERIFY(first.ok());
    QCOMPARE(first.value->code, base);
    // The same moment again, so the plain code is already taken. The first suffix is 2, not 1.
    const Outcome<Product> second = saveProduct(f.db(), f.product(QStringLiteral("Lahmacun")), now);
    QVERIFY(second.ok());
    QCOMPARE(second.value->code, base + QStringLiteral("2"));

    // Read with plain SQL, because the test must tell NULL from zero or false. The checks below go
    // by column position, so a change in the SELECT list must be followed there.
    db::Rows q = db::exec(f.db(),
                          QStringLiteral("SELECT KODU, receno, URUN, STOK, sfiyat2, BGNSAT, "
                                         "satis_dur, fixmenu, terazi, secenek, SFIYAT, KDV "
                                         "FROM Q_ITEMS WHERE URUN_ID = :id"),
                          {{"id", first.value->id}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), base);
    QCOMPARE(q.value(1).toString(), base);
    QCOMPARE(q.value(2).toBool(), true);
    QCOMPARE(q.value(3).toBool(), false);
    QVERIFY(q.isNull(4));
    QVERIFY(q.isNull(5));
    for (int flag = 6; flag <= 9; ++flag) {
        QVERIFY(!q.isNull(flag));
        QCOMPARE(q.value(flag).toBool(), false);
    }
    QCOMPARE(Decimal::fromVariantOr(q.value(10)), dec("150"));
    QCOMPARE(Decimal::fromVariantOr(q.value(11)), dec("8"));

    // Saving again keeps the code.
    Product edited = *first.value;
    // This copy carries the id from the first save, which makes the next save an update.
    edited.price1 = dec("160");
    // A day later on purpose: a code made anew would begin with 04.05.2024, so the unchanged code
    // shows that an update leaves it alone. The row count of 2 shows that no third product was
    // added.
    const Outcome<Product> again = saveProduct(f.db(), edited, now.addDays(1));
    QVERIFY(again.ok());
    QCOMPARE(again.value->code, base);
    QCOMPARE(again.value->price1, std::optional<Decimal>(dec("160")));
    QCOMPARE(readProducts(f.db()).size(), 2);
}

// The code a new product takes when its second is in use, wherever the code is in use.
void ProductsTest::codesStayUnique_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // Every code one second can give, in the order they are handed out: the bare moment, suffixes
    // 2 to 9, then A to Z, which makes 1 + 8 + 26 = 35.
    QStringList wholeSecond{base};
    for (const char *s : {"2", "3", "4", "5", "6", "7", "8", "9"})
        wholeSecond << base + QLatin1String(s);
    for (char c = 'A'; c <= 'Z'; ++c)
        wholeSecond << base + QLatin1Char(c);
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: a free second", e.constData())
            << engine << QStringList{} << "Q_ITEMS" << base;
        QTest::addRow("%s: the second taken by a product", e.constData())
            << engine << QStringList{base} << "Q_ITEMS" << base + "2";
        // The first nine entries are the bare moment and suffixes 2 to 9, so the next one due is
        // A.
        QTest::addRow("%s: suffixes run on to letters", e.constData())
            << engine << wholeSecond.mid(0, 9) << "Q_ITEMS" << base + "A";
        // Here no product has the code, but option rows still refer to it. Options are looked up
        // by code, so a new product that took it would pick up the old one's.
        QTest::addRow("%s: a deleted product's options keep their code", e.constData())
            << engine << QStringList{base} << "Q_ITEMS_DETAYX" << base + "2";
        QTest::addRow("%s: a recipe keeps its code", e.constData())
            << engine << QStringList{base} << "Q_ITEMS_DETAY" << base + "2";
        // With all 35 codes in use the search goes one second on, and the code there is free
        // without a suffix.
        QTest::addRow("%s: a used-up second moves to the next", e.constData())
            << engine << wholeSecond << "Q_ITEMS" << QStringLiteral("03.05.2024 19:45:11");
    }
}

void ProductsTest::codesStayUnique() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, taken);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    Fixture f(engine);
    // Each table keeps the code in a column of its own: KODU and receno for products, receno for
    // options, ReceteKodu for recipes. A new table in the data needs its own branch, as the last
    // one catches whatever is left.
    for (const QString &code : taken) {
        if (table == QLatin1String("Q_ITEMS"))
            db::insertRow(f.db(), table, {{"KODU", code}, {"receno", code}, {"URUN", true}});
        else if (table == QLatin1String("Q_ITEMS_DETAYX"))
            db::insertRow(f.db(), table, {{"receno", code}, {"DETAY", "Acılı"}});
        else
            db::insertRow(f.db(), table, {{"ReceteKodu", code}, {"StokKodu", "9001"}});
    }
    const Outcome<Product> saved = saveProduct(f.db(), f.product(QStringLiteral("Pide")), now);
    QVERIFY(saved.ok());
    QCOMPARE(saved.value->code, expected);
    // The moment alone takes 19 characters, which leaves room for a suffix of one. This is why 9
    // is followed by A and not by 10.
    QVERIFY(saved.value->code.size() <= 20); // KODU and receno are varchar(20)
}

// Two terminals making products in the same second never share a code.
void ProductsTest::twoTerminalsInOneSecond() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Both terminals together make 20 products, which fits in the 35 codes of a single second.
    const int perTerminal = 10;
    // Both threads write these two, hence the atomics; the list of error texts has a mutex
    // instead.
    std::atomic<int> failures{0};
    std::atomic<bool> firstStarted{false};
    QStringList errors;
    std::mutex errorLock;
    // Qt Test macros stay out of the threads. Failures are counted here and checked on the main
    // thread after both joins.
    auto terminal = [&](const QString &name, bool waitForFirst) {
        // Declared outside the try block because the name is still needed after the connection
        // object has gone out of scope.
        QString connection;
        try {
            // Each thread opens its own connection, as Qt allows a QSqlDatabase to be used only in
            // the thread that created it.
            const QSqlDatabase db = f.scratch.openAnother(name);
            connection = db.connectionName();
            // The second terminal waits until the first has tried one save, so it cannot run
            // through its whole loop before the other has begun.
            while (waitForFirst && !firstStarted)
                std::this_thread::yield();
            for (int i = 0; i < perTerminal; ++i) {
                if (!saveProduct(db, f.product(QStringLiteral("%1 %2").arg(name).arg(i)), now).ok())
                    ++failures;
                // Set after a refused save too, and again in the catch block; otherwise a first
                // terminal that fails would leave the second waiting forever.
                firstStarted = true;
            }
        } catch (const std::exception &e) {
            // An exception that left the thread function would end the whole program, so it is
            // turned into a failure with its text.
            ++failures;
            firstStarted = true;
            std::lock_guard guard(errorLock);
            errors << QString::fromUtf8(e.what());
        }
        // Comes after the try block, where the last copy of the connection has been destroyed; Qt
        // requires that before a connection is removed.
        QSqlDatabase::removeDatabase(connection);
    };
    std::thread a(terminal, QStringLiteral("a"), false);
    std::thread b(terminal, QStringLiteral("b"), true);
    // Both threads use the fixture, the counters and the error list by reference, so they must
    // have ended before these are read or destroyed.
    a.join();
    b.join();
    QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(count(f.db(), "Q_ITEMS"), 2 * perTerminal);
    // The row count shows that no product was lost, the distinct count that no two share a code;
    // both must be 20.
    QCOMPARE(one(f.db(), QStringLiteral("SELECT count(DISTINCT KODU) FROM Q_ITEMS")).toInt(),
             2 * perTerminal);
}

// The VAT check: no department, no check; with one, the rates as shown must match.
void ProductsTest::vatCheck_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("vat"); // as typed in the cell; empty = none
    QTest::addColumn<QString>("refusal");
    // An empty refusal means that the save must go through. The rows fix two sides of the
    // comparison: 8, 8,0 and a stored 8.0 count as equal, while 8,5 against 8 does not. With a
    // department given, a missing rate is a mismatch as well.
    const struct {
        const char *name, *department, *vat, *refusal;
    } cases[] = {
        {"no department, any rate", "", "18", ""},
        {"no department, no rate", "", "", ""},
        {"8 and 8", "KDV8", "8", ""},
        {"8 typed as 8,0 shows 8", "KDV8", "8,0", ""},
        {"8 and a department stored as 8.0", "KDV8.0", "8", ""},
        {"18 and 8", "KDV8", "18", "KDV ORANLARI FARKLI"},
        {"8,5 and 8", "KDV8", "8,5", "KDV ORANLARI FARKLI"},
        {"no rate and 8", "KDV8", "", "KDV ORANLARI FARKLI"},
        {"unknown department", "KDV99", "8", "\"KDV99\" adında bir yazar kasa departmanı yok."},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.name)
                << engine << QString::fromUtf8(c.department) << QString::fromUtf8(c.vat)
                << QString::fromUtf8(c.refusal);
}

void ProductsTest::vatCheck() {
    QFETCH(Engine, engine);
    QFETCH(QString, department);
    QFETCH(QString, vat);
    QFETCH(QString, refusal);
    Fixture f(engine);
    Product p = f.product(QStringLiteral("Kıymalı Pide"));
    p.department = department;
    // The text takes the way of a typed cell, so an empty one becomes no rate at all and not a
    // rate of zero.
    const Outcome<std::optional<Decimal>> rate = readNumberCell(vat, QStringLiteral("Kdv"));
    QVERIFY(rate.ok());
    p.vat = *rate.value;

    // A new product, and an existing one changed to the same values.
    const Outcome<Product> created = saveProduct(f.db(), p, now);
    // Success is turned into an empty text, so that one comparison covers both the accepted and
    // the refused rows.
    QCOMPARE(created.ok() ? QString() : created.refusal->content, refusal);
    QCOMPARE(count(f.db(), "Q_ITEMS"), refusal.isEmpty() ? 1 : 0);

    // Has neither department nor rate, so this save succeeds in every row whatever happened to the
    // first one. Its other name keeps it from being refused as a duplicate in the group.
    const Outcome<Product> plain = saveProduct(f.db(), f.product(QStringLiteral("Lahmacun")), now);
    QVERIFY(plain.ok());
    Product changed = *plain.value;
    changed.department = department;
    changed.vat = p.vat;
    const Outcome<Product> updated = saveProduct(f.db(), changed, now);
    QCOMPARE(updated.ok() ? QString() : updated.refusal->content, refusal);
    // Lahmacun is the last product listed whether or not the first save went through. After a
    // refused update its department must still be empty in the database, not just in the returned
    // value.
    QCOMPARE(readProducts(f.db()).constLast().department,
             refusal.isEmpty() ? department : QString());
}

// A mandatory choice takes the code of the sold product of its name; without one it keeps
// the code it had.
void ProductsTest::menuChoiceCode_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: found", e.constData()) << engine << "Ayran"
                                                  << ""
                                                  << "5001";
        QTest::addRow("%s: found replaces the old code", e.constData()) << engine << "Ayran"
                                                                        << "OLD"
                                                                        << "5001";
        QTest::addRow("%s: not found keeps the code", e.constData()) << engine << "Şalgam"
                                                                     << "OLD"
                                                                     << "OLD";
        QTest::addRow("%s: not found, no code", e.constData()) << engine << "Şalgam"
                                                               << ""
                                                               << "";
        // Kuru Soğan is in Q_ITEMS under code 9002 but is marked STOK and not URUN, so a search by
        // name alone would wrongly take its code.
        QTest::addRow("%s: a stock item is not a product", e.constData()) << engine << "Kuru Soğan"
                                                                          << "OLD"
                                                                          << "OLD";
    }
}

void ProductsTest::menuChoiceCode() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Fixture f(engine);
    // Inserted directly because the expected results need the fixed code 5001; saveProduct would
    // make one from the moment.
    db::insertRow(f.db(), QStringLiteral("Q_ITEMS"),
                  {{"KODU", "5001"}, {"ADI", "Ayran"}, {"GRUP", group}, {"URUN", true}});
    db::insertRow(f.db(), QStringLiteral("Q_ITEMS"),
                  {{"KODU", "9002"}, {"ADI", "Kuru Soğan"}, {"STOK", true}});
    // Saved new, and saved again once the row holds `before`.
    const Outcome<MenuChoiceRow> created = saveMenuChoice(f.db(), {0, group, name, before});
    QVERIFY(created.ok());
    QCOMPARE(created.value->code, after);
    // The first save may already have replaced the code, so `before` is put back to give the
    // second save the same start. For Ayran the row goes from OLD to 5001, back to OLD, and to
    // 5001 again. No WHERE is needed, as the table holds a single row.
    db::exec(f.db(), QStringLiteral("UPDATE Q_Items_D_Urun SET KODU = :k"), {{"k", before}});
    MenuChoiceRow row = readMenuChoices(f.db()).constFirst();
    QCOMPARE(row.code, before);
    QVERIFY(saveMenuChoice(f.db(), row).ok());
    QCOMPARE(readMenuChoices(f.db()).constFirst().code, after);
    // Order entry reads the choices through its own function, so it is checked to see the same
    // code.
    QCOMPARE(sales::menuChoicesOf(f.db(), group).constFirst().code, after);

    // Group and product are each left out in turn, and each has a message of its own.
    QCOMPARE(saveMenuChoice(f.db(), {0, QString(), name, QString()}).refusal->content,
             QStringLiteral("Grubu seçiniz."));
    QCOMPARE(saveMenuChoice(f.db(), {0, group, QString(), QString()}).refusal->content,
             QStringLiteral("Ürünü seçiniz."));
}

// A group made here is a sales group and is listed; stock groups are not.
void ProductsTest::groupsListed() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Put in directly, since saveGroup makes sales groups and this row has to be a stock group.
    db::insertRow(f.db(), QStringLiteral("Q_Grups"), {{"GRUP", "HAMMADDE"}, {"STOK", true}});
    QVERIFY(saveGroup(f.db(), {0, QStringLiteral("İÇECEKLER"), QString(), true, QString(), false})
                .ok());
    const QList<ProductGroup> groups = readGroups(f.db());
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).name, group);
    QCOMPARE(groups.at(0).category, QStringLiteral("Yiyecek"));
    QCOMPARE(groups.at(0).invoiceClass, QStringLiteral("YIYECEK"));
    QCOMPARE(groups.at(1).name, QStringLiteral("İÇECEKLER"));
    QCOMPARE(groups.at(1).alcoholic, true);
    // Comparing with false also shows that the flag was written: a NULL in STOK would not match,
    // and the count would fall short of 2.
    QCOMPARE(one(f.db(), QStringLiteral("SELECT count(*) FROM Q_Grups WHERE STOK = :off"),
                 {{"off", false}})
                 .toInt(),
             2);
    QCOMPARE(categories(f.db()), QStringList{QStringLiteral("Yiyecek")});

    // Tries to save a new group under the given name and returns the refusal text, or an empty
    // text if it was saved.
    const auto refusal = [&](const QString &name) {
        const Outcome<ProductGroup> r = saveGroup(f.db(), {0, name, {}, false, {}, false});
        return r.ok() ? QString() : r.refusal->content;
    };
    QCOMPARE(refusal(QString()), QStringLiteral("Grup adı boş olamaz."));
    // HAMMADDE is missing from the list above because it is a stock group, yet its name counts as
    // taken.
    QCOMPARE(refusal(QStringLiteral("HAMMADDE")),
             QStringLiteral("\"HAMMADDE\" adında bir grup zaten var. Başka bir ad yazınız."));
    QCOMPARE(refusal(QString(31, QLatin1Char('X'))),
             QStringLiteral("Grup en çok 30 karakter olabilir (yazılan 31 karakter)."));
    // PİDELER, HAMMADDE and İÇECEKLER; the three refused names added no row.
    QCOMPARE(count(f.db(), "Q_Grups"), 3);
}

// A renamed group keeps its products, options and menus; a group with products stays.
void ProductsTest::groupRenameAndDelete() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const QSqlDatabase db = f.db();
    QVERIFY(saveProduct(db, f.product(QStringLiteral("Kıymalı Pide")), now).ok());
    QVERIFY(saveGroupOption(db, {0, group, QStringLiteral("Bol Kaşarlı"), dec("20")}).ok());
    QVERIFY(saveMenuChoice(db, {0, group, QStringLiteral("Ayran"), QString()}).ok());
    // Stands for what the settings hold about the group; the stock functions used here do not make
    // such a row, but a rename must still reach it.
    db::insertRow(db, QStringLiteral("Q_Admin_Second"),
                  {{"hall_name", "SALON"}, {"GRUP", group}, {"DEPARTMENT", "MUTFAK"}});

    // Read back so that it carries its id, which makes the save below a rename and not a second
    // group.
    ProductGroup renamed = readGroups(db).constFirst();
    renamed.name = QStringLiteral("PİDE");
    QVERIFY(saveGroup(db, renamed).ok());
    // These four tables refer to the group by its name and not by its id, so each must be updated
    // on a rename. Q_ITEMS_ORTAK keeps that name in ADI, not in GRUP.
    for (const char *sql : {"SELECT count(*) FROM Q_ITEMS WHERE GRUP = :g",
                            "SELECT count(*) FROM Q_ITEMS_ORTAK WHERE ADI = :g",
                            "SELECT count(*) FROM Q_Items_D_Urun WHERE GRUP = :g",
                            "SELECT count(*) FROM Q_Admin_Second WHERE GRUP = :g"})
        QVERIFY2(one(db, QString::fromUtf8(sql), {{"g", renamed.name}}).toInt() == 1, sql);

    // deleteGroup returns a refusal, or nothing when the group was deleted. The message must
    // already show the new name, though the call goes by id.
    QCOMPARE(deleteGroup(db, f.groupId)->content,
             QStringLiteral("\"PİDE\" grubunda 1 ürün var. Grubu silmeden önce ürünlerini silin "
                            "ya da başka bir gruba taşıyın."));
    QCOMPARE(count(db, "Q_Grups"), 1);

    // Without products it goes, with its shared options; the product takes its options along.
    deleteProduct(db, readProducts(db).constFirst().id);
    // Works only after the product is gone, as the refusal above shows; here an empty result means
    // success.
    QVERIFY(!deleteGroup(db, f.groupId));
    QCOMPARE(count(db, "Q_Grups"), 0);
    QCOMPARE(count(db, "Q_ITEMS_ORTAK"), 0);
}

void ProductsTest::groupPicture() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // The bytes include zeros and one above 127, so a picture cut off at a zero or converted as
    // text would not compare equal. QByteArrayLiteral keeps the full length, where a plain C
    // string would end at the first zero.
    const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-and-so-on\xff");
    QVERIFY(!saveGroupPicture(f.db(), f.groupId, png));
    // The namespace must be written out, because inside this method the bare name means the test
    // method itself.
    QCOMPARE(stock::groupPicture(f.db(), f.groupId), png);
    QVERIFY(readGroups(f.db()).constFirst().hasPicture);

    QCOMPARE(saveGroupPicture(f.db(), f.groupId, QByteArrayLiteral("GIF89a"))->content,
             QStringLiteral("Seçilen dosya bir PNG resmi değil."));
    // A refused file must leave the earlier picture in place.
    QCOMPARE(stock::groupPicture(f.db(), f.groupId), png);

    // An empty array removes the picture and is not refused as a file that is no PNG.
    QVERIFY(!saveGroupPicture(f.db(), f.groupId, QByteArray()));
    QVERIFY(stock::groupPicture(f.db(), f.groupId).isEmpty());
    QVERIFY(!readGroups(f.db()).constFirst().hasPicture);
}

void ProductsTest::numberCells_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // exact text; empty = none
    QTest::addColumn<QString>("refusal");
    // Both texts start with the column name given to readNumberCell, so they must change together
    // with the "Fiyat1" passed in numberCells().
    const QString notNumber =
        QStringLiteral("Fiyat1 sütununa bir sayı yazınız: \"%1\" sayı değil.");
    const QString tooLarge =
        QStringLiteral("Fiyat1 çok büyük: en çok 15 basamaklı bir sayı yazılabilir");
    // The limit of 15 counts digits on both sides of the comma and leaves out the sign:
    // 999999999999,999 has 12 + 3 = 15 and passes, -999999999999,9999 has 12 + 4 = 16 and does
    // not. Decimals have a limit of four, so 1,23456 is refused for its five decimals although it
    // has just six digits. A lone point is a decimal point, but before a comma it groups
    // thousands.
    const struct {
        const char *name, *typed, *value;
        QString refusal;
    } cases[] = {
        {"empty", "", "", {}},
        {"Turkish decimal", "12,5", "12.5", {}},
        {"point decimal", "12.5", "12.5", {}},
        {"grouped", "1.234,5", "1234.5", {}},
        {"open price", "-1", "-1", {}},
        {"below one", "0,0001", "0.0001", {}},
        {"a package's barcode", "8690000000028", "8690000000028", {}},
        {"fifteen digits", "999999999999,999", "999999999999.999", {}},
        {"not a number", "1,2,3", "", notNumber.arg("1,2,3")},
        {"a sign alone", "-", "", notNumber.arg("-")},
        {"letters", "on", "", notNumber.arg("on")},
        {"sixteen digits", "1000000000000000", "", tooLarge},
        {"sixteen with decimals", "-999999999999,9999", "", tooLarge},
        {"five decimals", "1,23456", "", QStringLiteral("Fiyat1 en çok 4 ondalık basamak alır")},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.typed) << QString::fromUtf8(c.value)
                              << c.refusal;
}

void ProductsTest::numberCells() {
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    const Outcome<std::optional<Decimal>> read = readNumberCell(typed, QStringLiteral("Fiyat1"));
    QCOMPARE(read.ok() ? QString() : read.refusal->content, refusal);
    // The value is looked at only after a successful read, and its exact text is compared so that
    // rounding for display cannot hide a difference.
    if (read.ok())
        QCOMPARE(*read.value ? (*read.value)->exactText() : QString(), value);
}

// What a product save refuses, with nothing written.
void ProductsTest::productRefusals_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // Each text that is too long goes one character over its limit, so the row fails if the limit
    // moves up. The text is a QString because these values are built at run time.
    const struct {
        const char *name, *field, *refusal;
        QString text;
    } cases[] = {
        {"no name", "name", "Ürün Adı boş olamaz.", QString()},
        {"no group", "group", "Ürünün Grubunu seçiniz.", QString()},
        {"name too long", "name", "Ürün Adı en çok 100 karakter olabilir (yazılan 101 karakter).",
         QString(101, QLatin1Char('x'))},
        {"note too long", "note", "Açıklama en çok 100 karakter olabilir (yazılan 101 karakter).",
         QString(101, QLatin1Char('x'))},
        {"barcode too long", "barcode", "Barkod en çok 50 karakter olabilir (yazılan 51 karakter).",
         QString(51, QLatin1Char('1'))},
        {"unit too long", "unit", "Birim en çok 20 karakter olabilir (yazılan 21 karakter).",
         QString(21, QLatin1Char('x'))},
        {"rate above 100", "vat", "Kdv çok büyük: Kdv 0 ile 100 arasında olmalı", "101"},
        {"quick-sale number with decimals", "satno",
         "Hızlı Satış Nosu 0 ya da pozitif bir tam sayı olmalı.", "12.5"},
        {"same name in the group", "name",
         "\"PİDELER\" grubunda \"Lahmacun\" adında bir ürün zaten var.", "Lahmacun"},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.name)
                << engine << QString::fromUtf8(c.field) << c.text << QString::fromUtf8(c.refusal);
}

void ProductsTest::productRefusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    Fixture f(engine);
    // Gives the duplicate-name case something to clash with, and it is the one row that the final
    // count expects.
    QVERIFY(saveProduct(f.db(), f.product(QStringLiteral("Lahmacun")), now).ok());
    // Valid as it stands, and the chain below changes one field, so the refusal must come from
    // that field. A rate of 101 meets no department here, which leaves the range check to refuse
    // it.
    Product p = f.product(QStringLiteral("Kıymalı Pide"));
    if (field == QLatin1String("name"))
        p.name = text;
    else if (field == QLatin1String("group"))
        p.group = text;
    else if (field == QLatin1String("note"))
        p.note = text;
    else if (field == QLatin1String("barcode"))
        p.barcode = text;
    else if (field == QLatin1String("unit"))
        p.unit = text;
    else if (field == QLatin1String("vat"))
        p.vat = Decimal::fromString(text);
    else if (field == QLatin1String("satno"))
        p.quickSaleNumber = Decimal::fromString(text);
    const Outcome<Product> saved = saveProduct(f.db(), p, now);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.refusal->content, refusal);
    QCOMPARE(saved.refusal->title, QStringLiteral("D I K K A T"));
    // One product is the Lahmacun saved at the start; the refused one left no row.
    QCOMPARE(count(f.db(), "Q_ITEMS"), 1);
}

// A restaurant set up from an empty database: a hall with a table (the settings screen's),
// then a group, a product with its options and the group's shared option made here, and
// order entry finds the product, offers its options and sells it.
void ProductsTest::soldByOrderEntry() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const QSqlDatabase db = f.db();
    const QString hall = QStringLiteral("SALON");
    // fiyattipi chooses the price level the hall sells at; 1 goes with price1, the one price that
    // Fixture::product() fills in.
    db::insertRow(db, QStringLiteral("Q_Admin"), {{"hall_name", hall}, {"fiyattipi", 1}});
    db::insertRow(db, QStringLiteral("Q_master_table"), {{"hall_name", hall}, {"Masa", "1"}});

    Product p = f.product(QStringLiteral("Kıymalı Pide"));
    p.vat = dec("8");
    p.department = QStringLiteral("KDV8");
    p.optionRequired = true;
    const Outcome<Product> made = saveProduct(db, p, now);
    QVERIFY(made.ok());
    const QString code = made.value->code;
    // A product's own option hangs on its code, which exists only after the save, while the shared
    // option below hangs on the group name.
    QVERIFY(saveProductOption(db, {0, code, QStringLiteral("Acılı"), dec("5")}).ok());
    QVERIFY(saveGroupOption(db, {0, group, QStringLiteral("Bol Kaşarlı"), dec("20")}).ok());
    // Stopped products are not offered.
    Product stopped = f.product(QStringLiteral("Eski Pide"));
    // In the same group and with a price, so the stop flag is what must keep it out of the tiles.
    stopped.saleStopped = true;
    QVERIFY(saveProduct(db, stopped, now).ok());

    const QList<sales::ProductTile> tiles = sales::productsOf(db, hall, group);
    // Two products were saved in the group, and the stopped one is missing.
    QCOMPARE(tiles.size(), 1);
    QCOMPARE(tiles.at(0).code, code);
    QCOMPARE(tiles.at(0).price, dec("150"));
    QVERIFY(tiles.at(0).hasOptions);
    QCOMPARE(sales::productExtras(db, code).size(), 1);
    QCOMPARE(sales::productExtras(db, code).at(0).price, dec("5"));
    QCOMPARE(sales::groupExtras(db, group).at(0).text, QStringLiteral("Bol Kaşarlı"));

    // The request names the product by group and name, not by code, so order entry has to find the
    // code itself; the line read below must carry it.
    sales::AddRequest r;
    r.hall = hall;
    r.table = QStringLiteral("1");
    r.group = group;
    r.product = p.name;
    r.quantity = Decimal(2);
    // Takes the product's own option at 5 and leaves out the group's shared one at 20, which is
    // why the unit price below is 155 and not 175.
    r.extras = sales::productExtras(db, code);
    r.orderWaiter = QStringLiteral("Garson Elif");
    r.now = now;
    const Outcome<sales::AddResult> added = sales::addProduct(db, r);
    QVERIFY2(added.ok(), added.refusal ? qPrintable(added.refusal->text()) : "no line");
    db::Rows line = db::exec(db,
                             QStringLiteral("SELECT ReceteKodu, ReceteAdi, bfiyat, total, "
                                            "categori, fatura FROM Q_master_detay WHERE QD_ID "
                                            "= :id"),
                             {{"id", added.value->lineId}});
    QVERIFY(line.next());
    QCOMPARE(line.value(0).toString(), code);
    QCOMPARE(line.value(1).toString(), p.name);
    // The option is added to the unit price before multiplying: 150 + 5 = 155, and two of them
    // make 310.
    QCOMPARE(Decimal::fromVariantOr(line.value(2)), dec("155"));
    QCOMPARE(Decimal::fromVariantOr(line.value(3)), dec("310"));
    // Category and invoice class are not in the request; the values expected are those the fixture
    // gave the group.
    QCOMPARE(line.value(4).toString(), QStringLiteral("Yiyecek"));
    QCOMPARE(line.value(5).toString(), QStringLiteral("YIYECEK"));

    // A hall selling at a price level the product has none for is told so.
    db::exec(db, QStringLiteral("UPDATE Q_Admin SET fiyattipi = 2"));
    // The same request as the one that succeeded, so the hall's price level is the only change.
    // Level 2 has no price on this product, and the sale is refused instead of going through at
    // zero.
    const Outcome<sales::AddResult> noPrice = sales::addProduct(db, r);
    QVERIFY(!noPrice.ok());
    QCOMPARE(noPrice.refusal->instruction, QStringLiteral("Ürünün Satış Fiyatı Sıfır"));
}

QTEST_MAIN(ProductsTest)
#include "tst_products.moc"
