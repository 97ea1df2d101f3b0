// The views that screens and reports read: their columns, the business-day period, the
// split of a table's lines into discountable and exempt sums, and a table's newest order time.
#include "common/database.h"
#include "common/decimal.h"
#include "schema/schema_source.h"
#include "tests/fixtures/scratch_database.h"

#include <QHash>
#include <QSqlRecord>
#include <QTest>

using namespace kavrano;
using db::Engine;

namespace {

// Empty parts are skipped, so a doubled space where two string literals join does not produce an
// empty name.
QStringList words(const char *text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Returns the table's column names in schema order, up to and including the one called last, in
// whatever case it is written. With last left empty, or naming no column of the table, nothing
// matches and the whole table is returned.
QStringList columnsOf(const QString &table, const QString &last = {}) {
    const schema::Table *t = schema::builtIn().table(table);
    // QVERIFY cannot be used in a function that returns a value, and an expectation built on a
    // table that does not exist would be worthless, so the whole program stops here.
    if (!t)
        qFatal("no table %s", qPrintable(table));
    QStringList names;
    for (const schema::Column &c : t->columns) {
        names << c.name;
        if (c.name.compare(last, Qt::CaseInsensitive) == 0)
            break;
    }
    return names;
}

// A view made of a table's columns and more: a further column the table already has is not
// repeated.
QStringList plus(QStringList base, const QStringList &more) {
    // The comparison ignores case and keeps the spelling already in the list: Sirket followed by
    // sirket and ack gives Sirket and ack. The order matters, because the caller compares column
    // lists position by position.
    for (const QString &name : more)
        if (!base.contains(name, Qt::CaseInsensitive))
            base << name;
    return base;
}

QStringList lower(const QStringList &names) {
    QStringList out;
    for (const QString &name : names)
        out << name.toLower();
    return out;
}

// What readers select, filter, group or order by, in the order the views give it.
QHash<QString, QStringList> expectedColumns() {
    const QString mov = QStringLiteral("Q_Items_mov");
    // Lists needed by more than one view are written once. The three desk views must stay
    // identical in names and order, so a column added to one of them has to be added to all or the
    // list must be split.
    const QStringList desk = words("zaman KASAADI ACIKLAMA HESADI Tarih Saat Detay Islem "
                                   "Q_odemetipi Borc Alacak Bakiye CARIHESAP_ID AHESAP AADI AGRUP");
    const QStringList stock =
        words("StokKodu ADI AFIYAT GRUP department giren cikan zayi kalan AMBMIKTAR");
    const QStringList cost =
        words("ADI GRUP CATEGORY KODU KDV MALIYET SFIYAT KDVBUL KDVSIZFIYAT COST");
    const QStringList perBill = words("Tutar adsno");
    const QStringList perWeekday = words("Gun yil indirim servis tutar adstop");
    const QStringList perTable = words("hall_name total masa");
    // Entries built with columnsOf follow the schema: a new column in Q_adisyon is expected in
    // Q_Ads at once, just before zaman. Entries cut at a named column grow only if the new column
    // stands before that one. Entries made of words alone have to be edited by hand.
    QHash<QString, QStringList> e{
        {"Q_acikmasa", words("MDY_ID hall_name toplam oran")},
        {"Q_FAST_SALE", words("ADI GRUP CATEGORY KODU MALIYET SFIYAT SATNO DEPARTMENT")},
        {"Q_table_time", words("hall_name sonsip masa")},
        {"Q_master_detay_w_n", perTable},
        {"Q_master_detay_w_y", perTable},
        {"Q_master_detay_x", words("hall_name categori total masa")},
        {"Q_YAZARKASA_POS",
         words("toplam hall_name masa KDV DEPARTMENT KSM ReceteAdi adet bfiyat total Adsno")},
        {"Q_waybil_detailsb", words("subtotal hall_name masa fatura")},
        {"Q_Ads", columnsOf("Q_adisyon") << "zaman"},
        {"Q_ADSGUN", words("Gun indirim servis tutar adstop garson islem")},
        {"Q_ADSGUN2", words("indirim servis tutar adstop garson zaman")},
        {"Q_ADSGUN3", perWeekday},
        {"Q_ADSAY", perWeekday},
        {"Q_Ads_wai_islem", words("indirim servis tutar adstop garson zaman islem tarih")},
        {"Q_odemetipleri_kdv",
         words("NETFIYAT KDVSI KDVORAN zaman tarih saat ADS_NO islem adisyon tutar")},
        {"Q_ADSY_FOOD", perBill},
        {"Q_ADSY_BEVE", perBill},
        {"Q_ADSY_ALCHL", perBill},
        {"Q_Pos_rapor", words("ID tarih saat islem adisyon kasiyer cari tutar ind servis hall_name "
                              "kuver yiyecek icecek alkol iceind yiyeind")},
        {"Q_kuver", words("kuver Tarih Salon")},
        {"Q_kasa_sorgu", words("HESADI Q_odemetipi Borc Alacak zaman KAYIT_NO Tarih Saat Detay "
                               "Islem AADI ADEGIS")},
        {"Q_kasagunluk", words("HESADI Tarih Borc Alacak Bakiye")},
        {"Q_Kasiyer_bakiye", desk},
        {"Q_Kasiyer_islem_MASRAF", desk},
        {"Q_Kasiyer_islem_TAHSIL", desk},
        {"Q_Masraf_graf", words("zaman AYY Gun") + columnsOf("Q_kasa_detay", "AGRUP")},
        {"Q_Kasanet", words("Tarih HESADI Q_odemetipi Borc Alacak Net")},
        {"Q_CUSTOMER_MOVE", columnsOf("Q_Customer_details") << "zaman"},
        {"Q_Customer_tahted", words("cari HESADI Q_odemetipi Borc Alacak zaman HESNO Detay")},
        {"Q_Customer_Kredi", words("HESADI Borc indirim Alacak kasiyer zaman HESNO ads Salon")},
        {"Q_CUSTOMER_MONTHLY2", words("Ay yil HESNO HESADI Borc Alacak indirim Bakiye ayno")},
        {"Q_invoice_open", words("Ay yil HESNO HESADI Borc ayno")},
        {"Q_invoicev",
         words("SiraNo HESNO HESADI hesgrup tur Fno fatno tarih saat IrsaliyeNo Department Durum "
               "Fgrup Opsiyon iskonto Vadeoran VadeTutar KDV KDVTutar Tutar Toplam emp kayit_tar "
               "kayit_saat ACK odemetipi KASAADI PC_NAME PC_USER PC_TARIHI vadetar sirket")},
        {"Q_ITEMS_MOVE_PRODUCT",
         plus(columnsOf(mov), words("zaman kdvsiztutfat kdvsizfiyfat sirket ack subeonay sube"))},
        {"Q_ITEMS_Move", columnsOf(mov) << "zaman"},
        {"Q_urun_zayi",
         columnsOf(mov, "afiyat") + words("PC_NAME PC_USER PC_TARIHI pers sirket zaman")},
        {"Q_zayipersonel", words("zaman GRUPLAR YIYEICE") + columnsOf(mov, "uretno")},
        {"Q_Odenmez", words("zaman adisyon") +
                          plus(columnsOf(mov, "PC_TARIHI"),
                               words("kdvsiztutfat kdvsizfiyfat sirket ack sube subeonay masa"))},
        {"Q_Odenmez_ikramS",
         words("zaman GRUPLAR YIYEICE") +
             plus(columnsOf(mov, "PC_TARIHI"), words("SFIYAT SFIYAT1 Expr1 urunmu ack"))},
        {"Q_URUN_SAT_KDV",
         words("Grup Kategori Urun Maliyet Tutar Adet NETFIYAT KDVSI zaman tarih")},
        {"Q_yiyecek_icecek_grup",
         words("Tutar CATEGORY GRUP department zaman StokKodu StokAdi Adet hall_name tarih")},
        {"Q_cikan_urun_ort", words("Tarih StokKodu StokAdi Grup Adet Tutar ortfiyat Gun")},
        {"Q_zayi_tuketim",
         words("zaman Z_ID StokKodu StokAdi Grup department Olcu Birim BIRIMMIK AMBMIKTAR Adet "
               "Zayi tuketim tarih saat emp kayittar Fiyat Tutar KdvTutari")},
        {"Q_KALANS", stock},
        {"Q_YARIMAMULKALAN", stock},
        {"Q_Stock_Analiz", words("StokKodu ADI GRUP department AMBMIKTAR giren cikan zayi kalan "
                                 "AFIYAT tutar MIN_MIK eksik")},
        {"Q_PRA_COST", cost},
        {"Q_PRA_COST_HANDLE", cost},
        {"Q_Urunler_maldesc", words("ADI GRUP CATEGORY KODU MALIYET SFIYAT")},
        {"Q_iadeler", words("zaman garson sebep URUN_ADI ADET deta")},
        {"Q_ads_iptal", words("zaman S_ID GUN Expr1 garson username hall_name masa total adisyon "
                              "sebep URUN_ADI")},
    };
    // Keys are lowered together with the column names, because the test looks a view up by its
    // lowered name.
    QHash<QString, QStringList> byLowerName;
    for (auto it = e.cbegin(); it != e.cend(); ++it)
        byLowerName.insert(it.key().toLower(), lower(it.value()));
    return byLowerName;
}

// Collects the first column of all remaining rows; no rows give an empty list, and a NULL would
// read as 0. The query is taken by value, so a fresh result can be passed in directly and stepped
// through here.
QList<double> numbers(db::Rows query) {
    QList<double> out;
    while (query.next())
        out << query.value(0).toDouble();
    return out;
}

} // namespace

// The _data slots fill the table of test rows and the slot of the same name runs once per row,
// each time on a scratch database of its own. The first test needs nothing but the engine; the
// others cross the engines with cases of their own.
class ViewsTest : public QObject {
    Q_OBJECT
private slots:
    void everyViewGivesItsColumns_data() { test::addEngineRows(); }
    void everyViewGivesItsColumns();
    void businessDayHoldsEveningAndNight_data();
    void businessDayHoldsEveningAndNight();
    void exemptProductsAndTheirPortionsStayOutOfTheDiscount_data();
    void exemptProductsAndTheirPortionsStayOutOfTheDiscount();
    void newestLineGivesTheOrderTime_data();
    void newestLineGivesTheOrderTime();
    void nullMoneyCountsAsZero_data();
    void nullMoneyCountsAsZero();
};

// Compares schema and expectations in both directions: a view without an expected list fails
// inside the loop, an expected list without a view after it. Adding, renaming or dropping a view
// therefore always means a change to expectedColumns as well.
void ViewsTest::everyViewGivesItsColumns() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QHash<QString, QStringList> expected = expectedColumns();
    // Remembers the views met in the schema, for the reverse check at the end.
    QSet<QString> seen;
    for (const schema::View &v : schema::builtIn().views) {
        const QString name = v.name.toLower();
        seen << name;
        QVERIFY2(expected.contains(name), qPrintable(v.name + " has no expected columns"));
        QStringList got;
        // The error is caught here so that the failure names the view whose query the engine
        // rejected.
        try {
            // The condition is never true, so no row is read, yet the result still describes its
            // columns. The engine also has to resolve the view's own query, which brings out a
            // reference to a missing table or column even on an empty database.
            const QSqlRecord record =
                db::exec(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(v.name)).record();
            for (int i = 0; i < record.count(); ++i)
                got << record.fieldName(i).toLower();
        } catch (const db::Error &e) {
            QFAIL(qPrintable(v.name + ": " + e.message()));
        }
        // List equality covers order as well as names, so two swapped columns fail too. The
        // message prints both lists under each other.
        QVERIFY2(got == expected.value(name),
                 qPrintable(QStringLiteral("%1\n   got: %2\n  want: %3")
                                .arg(v.name, got.join(u' '), expected.value(name).join(u' '))));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(seen.contains(it.key()), qPrintable(it.key() + " is not in the schema"));
}

// Rows at 06:59, 07:00, 23:30, 02:00 next day and 06:00 next day, numbered 1 to 5; the
// business day 07:00 to 05:59 must give exactly 2, 3 and 4.
void ViewsTest::businessDayHoldsEveningAndNight_data() {
    // Columns must be declared before the first row is added, and the values streamed into a row
    // must follow the same order: engine, insert, select, text.
    test::addEngineColumn();
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("text");
    // The inserts share the placeholders :n, :text, :tarih and :saat, so one loop can feed them
    // all. The moment's number goes into the very column that the select returns, which makes the
    // result show directly which moments fell inside the period. Q_kuver and Q_urun_zayi are
    // filtered on tarih, so in these views that column has to carry the time as well as the date.
    const struct {
        const char *view, *insert, *select, *text;
    } cases[] = {
        {"Q_Ads",
         "INSERT INTO Q_adisyon (adisyon, islem, tarih, saat, tutar) "
         "VALUES (:n, :text, :tarih, :saat, :n)",
         "SELECT adisyon FROM Q_Ads WHERE zaman BETWEEN :Bastar AND :BitTar ORDER BY adisyon",
         "NAKIT"},
        {"Q_kuver",
         "INSERT INTO Q_adisyon (adisyon, islem, tarih, saat, kuver) "
         "VALUES (:n, :text, :tarih, :saat, :n)",
         "SELECT kuver FROM Q_kuver WHERE tarih BETWEEN :Bastar AND :BitTar ORDER BY kuver",
         "NAKIT"},
        {"Q_urun_zayi",
         "INSERT INTO Q_Items_zayi (Islem, tarih, Saat, Adet) VALUES (:text, :tarih, :saat, :n)",
         "SELECT Adet FROM Q_urun_zayi WHERE tarih BETWEEN :Bastar AND :BitTar ORDER BY Adet",
         "Zayi"},
    };
    // Every engine meets every case, and the tag, such as engine/Q_Ads, lets one combination be
    // run alone.
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), c.view)
                << engine << QString::fromUtf8(c.insert) << QString::fromUtf8(c.select)
                << QString::fromUtf8(c.text);
}

void ViewsTest::businessDayHoldsEveningAndNight() {
    QFETCH(Engine, engine);
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QString, text);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QDate day(2024, 3, 1);
    // Date and time are kept apart because the tables store them in two columns. The view has to
    // put them together: the fourth moment carries the next calendar date but still belongs to
    // this business day.
    const struct {
        QDate date;
        const char *time;
    } moments[] = {{day, "06:59:00"},
                   {day, "07:00:00"},
                   {day, "23:30:00"},
                   {day.addDays(1), "02:00:00"},
                   {day.addDays(1), "06:00:00"}};
    int n = 0;
    // The counter is raised before it is bound, so the rows are numbered from 1 in the order of
    // the list.
    for (const auto &m : moments)
        db::exec(db, insert,
                 {{"n", ++n},
                  {"text", text},
                  {"tarih", db::dateTimeText(m.date)},
                  {"saat", QString::fromLatin1(m.time)}});
    // BETWEEN includes both ends. Row 2 at 07:00 sits exactly on the lower bound and is in, row 1
    // at 06:59 is out; row 4 at 02:00 lies before 05:59 of the next day, row 5 at 06:00 just after
    // it.
    const QList<double> got =
        numbers(db::exec(db, select,
                         {{"Bastar", db::dateTimeText(QDateTime(day, QTime(7, 0)))},
                          {"BitTar", db::dateTimeText(QDateTime(day.addDays(1), QTime(5, 59)))}}));
    // The select sorts by the number, so the list can be compared as it stands.
    QCOMPARE(got, (QList<double>{2, 3, 4}));
}

// Rakı is exempt (listed twice, to catch a join that counts a line once per listing); its
// double portion has its own line name but the same code; Kebap takes the discount.
void ViewsTest::exemptProductsAndTheirPortionsStayOutOfTheDiscount_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("masa");
    QTest::addColumn<double>("discountable");
    QTest::addColumn<double>("exempt");
    // The sums come from the lines inserted by the test. Table 1 has Rakı 40, its double portion
    // 30 and Kebap 100, which makes 100 discountable and 40 + 30 = 70 exempt. Counting Rakı once
    // per listing would give 80 for that line alone.
    const struct {
        const char *name, *masa;
        double discountable, exempt;
    } cases[] = {{"exempt, portion and normal", "1", 100, 70},
                 {"nothing exempt", "2", 50, 0},
                 {"everything exempt", "3", 0, 20}};
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), c.name)
                << engine << QString::fromLatin1(c.masa) << c.discountable << c.exempt;
}

void ViewsTest::exemptProductsAndTheirPortionsStayOutOfTheDiscount() {
    QFETCH(Engine, engine);
    QFETCH(QString, masa);
    QFETCH(double, discountable);
    QFETCH(double, exempt);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QString hall = QStringLiteral("Salon");
    const QString raki = QStringLiteral("Rakı");
    // The product list ties code R1 to the name Rakı, while the exemption list holds the name
    // alone. The line called Rakı Duble matches no exempt name, so it can be recognised only by
    // going from its code to the product and from there to the list.
    for (const auto &[kodu, adi] :
         {std::pair{"R1", raki}, std::pair{"K1", QStringLiteral("Kebap")}})
        db::exec(db, QStringLiteral("INSERT INTO Q_ITEMS (KODU, ADI) VALUES (:k, :a)"),
                 {{"k", QString::fromLatin1(kodu)}, {"a", adi}});
    for (int i = 0; i < 2; ++i)
        db::exec(db, QStringLiteral("INSERT INTO Q_ITEMS_IND (ADI) VALUES (:a)"), {{"a", raki}});
    const struct {
        const char *masa, *kodu, *adi;
        int total;
    } lines[] = {{"1", "R1", "Rakı", 40},
                 {"1", "R1", "Rakı Duble", 30},
                 {"1", "K1", "Kebap", 100},
                 {"2", "K1", "Kebap", 50},
                 {"3", "R1", "Rakı", 20}};
    // Names are decoded as UTF-8 because the dotless ı does not exist in Latin-1; table numbers
    // and codes are plain ASCII.
    for (const auto &l : lines)
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, ReceteKodu, "
                                "ReceteAdi, adet, total) VALUES (:h, :m, :k, :a, 1, :t)"),
                 {{"h", hall},
                  {"m", QString::fromLatin1(l.masa)},
                  {"k", QString::fromLatin1(l.kodu)},
                  {"a", QString::fromUtf8(l.adi)},
                  {"t", l.total}});

    // Both views are asked with the same two values, so the placeholders must have the same names
    // in both queries.
    const db::Binds table{{"ha", hall}, {"ma", masa}};
    db::Rows n = db::exec(
        db, QStringLiteral("select * from Q_master_detay_w_n where hall_name=:ha and masa=:ma"),
        table);
    // A row is required even for table 3, where everything is exempt: the view has to report a
    // discountable sum of 0 and must not leave the table out.
    QVERIFY(n.next());
    QCOMPARE(n.value(n.record().indexOf(QStringLiteral("total"))).toDouble(), discountable);
    QVERIFY2(!n.next(), "one row per table");
    QCOMPARE(db::scalar(db,
                        QStringLiteral("select sum(total)AS total from Q_master_detay_w_y where "
                                       "hall_name=:ha and masa=:ma"),
                        table)
                 .toDouble(),
             exempt);
}

void ViewsTest::newestLineGivesTheOrderTime_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QString>("sonsip");
    // The expected time is that of the line inserted last, not the greatest one. Across midnight
    // the greatest text would be 23:50:00. In the second case the greatest is 23:59:00 and the
    // smallest 00:01:00, so neither extreme gives the expected 00:05:00.
    for (Engine engine : test::engines()) {
        const QString e = db::engineName(engine);
        QTest::addRow("%s/across midnight", qPrintable(e))
            << engine << QStringList{"23:50:00", "00:10:00"} << "00:10:00";
        QTest::addRow("%s/open since the morning, ordered again at night", qPrintable(e))
            << engine << QStringList{"09:00:00", "23:59:00", "00:01:00", "00:05:00"} << "00:05:00";
    }
}

void ViewsTest::newestLineGivesTheOrderTime() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, times);
    QFETCH(QString, sonsip);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QString insert = QStringLiteral("INSERT INTO Q_master_detay (hall_name, masa, ReceteAdi, "
                                          "sip_time) VALUES (:h, :m, :a, :t)");
    const QString hall = QStringLiteral("Salon");
    // The lines carry a time but no date, so the order of insertion is what tells the newest one.
    // The list must stay in the order in which the orders were placed.
    for (const QString &time : times) {
        db::exec(db, insert, {{"h", hall}, {"m", "7"}, {"a", "Çay"}, {"t", time}});
        // Another table's line in between must not take part.
        db::exec(db, insert, {{"h", hall}, {"m", "8"}, {"a", "Çay"}, {"t", "12:00:00"}});
    }
    // Table 7 was given several lines but must come back as a single row.
    db::Rows q = db::exec(
        db, QStringLiteral("select * from Q_table_time where hall_name =:hal and masa =:mal"),
        {{"hal", hall}, {"mal", "7"}});
    QVERIFY(q.next());
    QCOMPARE(q.value(q.record().indexOf(QStringLiteral("sonsip"))).toString(), sonsip);
    QVERIFY2(!q.next(), "one row per table");
}

// Money written as NULL (an older program, a hand-made row) is 0 to every view that adds or
// subtracts: a desk's balance is never NULL because one side of one row is.
void ViewsTest::nullMoneyCountsAsZero_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("expected");
    // The expected text lists the result's cells row by row, separated by spaces: "100 -30" is two
    // rows of one column, "0 50 50" one row of three. A desk's balance is Alacak minus Borc, so 30
    // paid out gives -30; the customer's monthly balance runs the other way, 80 - 0 = 80.
    const struct {
        const char *name, *select, *expected;
    } cases[] = {
        {"row balance",
         "SELECT Bakiye FROM Q_Kasiyer_bakiye WHERE HESADI = 'KASA1' "
         "ORDER BY Tarih, Saat",
         "100 -30"},
        {"expense balance", "SELECT Bakiye FROM Q_Kasiyer_islem_MASRAF WHERE HESADI = 'KASA1'",
         "-30"},
        {"day balance", "SELECT Borc, Alacak, Bakiye FROM Q_kasagunluk WHERE HESADI = 'KASA2'",
         "0 50 50"},
        {"net per type", "SELECT Net FROM Q_Kasanet WHERE HESADI = 'KASA2'", "50"},
        {"collections", "SELECT Alacak FROM Q_Kasiyer_islem_TAHSIL WHERE HESADI = 'KASA2'", "50"},
        {"monthly account",
         "SELECT Borc, Alacak, Bakiye FROM Q_CUSTOMER_MONTHLY2 "
         "WHERE HESNO = 'C1'",
         "80 0 80"},
        {"account charges", "SELECT Borc FROM Q_Customer_Kredi WHERE HESNO = 'C1'", "80"},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), c.name)
                << engine << QString::fromUtf8(c.select) << words(c.expected);
}

void ViewsTest::nullMoneyCountsAsZero() {
    QFETCH(Engine, engine);
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const QString day = db::dateTimeText(QDate(2024, 3, 1));
    // Inserts one desk movement on the fixed day. Either amount and the expense account may be
    // NULL, which is what the cases vary.
    const auto desk = [&](const char *desk, const char *time, const QVariant &borc,
                          const QVariant &alacak, const QVariant &expense) {
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_kasa_detay (HESADI, Tarih, Saat, Borc, Alacak, "
                                "CARIHESAP_ID, Q_odemetipi) VALUES (:k, :t, :s, :b, :a, :c, "
                                "'NAKIT')"),
                 {{"k", QString::fromLatin1(desk)},
                  {"t", day},
                  {"s", QString::fromLatin1(time)},
                  {"b", borc},
                  {"a", alacak},
                  {"c", expense}});
    };
    // A null that still carries the type double, so it is bound as a missing number and not as a
    // value without a type.
    const QVariant null(QMetaType::fromType<double>());
    // KASA1 has one row missing Borc and one missing Alacak, so both sides of the subtraction are
    // covered: 100 - 0 and 0 - 30. The second row alone names an expense account, and it is the
    // one the expense view must return. KASA2 has a single row, which the daily, per-type and
    // collection views have to give as 50.
    desk("KASA1", "10:00:00", null, 100, null);
    desk("KASA1", "11:00:00", 30, null, 7);
    desk("KASA2", "12:00:00", null, 50, null);
    // The customer's side of the same question: a charge of 80 whose Alacak is NULL.
    db::exec(db,
             QStringLiteral("INSERT INTO Q_Customer_details (HESNO, HESADI, Tarih, Saat, Borc, "
                            "Alacak, Q_odemetipi) VALUES ('C1', 'Cari', :t, '12:00:00', 80, :a, "
                            "'KREDI')"),
             {{"t", day}, {"a", null}});
    db::Rows q = db::exec(db, select);
    QStringList got;
    // Cells are collected row by row, left to right, matching the layout of the expected text. A
    // NULL is written out as a word, because converting it to a number could make it look like the
    // 0 the view is supposed to deliver.
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            got << (q.value(i).isNull() ? QStringLiteral("NULL")
                                        : Decimal::fromVariantOr(q.value(i)).plainText());
    QCOMPARE(got, expected);
}

// No widgets are used here, so the variant that creates a plain QCoreApplication is enough and the
// test needs no display.
QTEST_GUILESS_MAIN(ViewsTest)
#include "tst_views.moc"
