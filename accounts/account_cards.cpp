/*
 * Stores and maintains customer accounts in Q_Customer through the connection the caller passes
 * in. A save runs prepareCard, writes the row inside a transaction and hands back what readCard
 * then finds, so the caller sees the stored row and not its own input. Cards, bank details and
 * movements are tied together by the HESNO text rather than by the numeric key. Borc, Alacak and
 * Bakiye are totals derived from Q_Customer_details: the two recompute functions write them, while
 * a card save leaves them out. The monthly charge run adds movements only, so the totals follow
 * once a recomputation has run.
 */
#include "accounts/account_cards.h"

#include "accounts/messages.h"
#include "common/database.h"

#include <QHash>
#include <QSqlQuery>

namespace kavrano::accounts {

namespace {

const QString Attention = QStringLiteral("D I K K A T ...");

// An invalid moment becomes a null variant, so a card without a date stores NULL instead of a
// made-up date text.
QVariant dateOrNull(const QDateTime &moment) {
    return moment.isValid() ? QVariant(db::dateTimeText(moment)) : QVariant();
}

// cardFrom reads these 26 columns by position, 0 to 25. Inserting or moving a name here shifts the
// fields after it, so both places must change together.
const QString CardColumns = QStringLiteral(
    "CARIHESAP_ID, HESNO, muhasebekodu, HESADI, Grup, Telefon, Fax, Verda, Verno, aktif, maas, "
    "borclandirma, mail, Adres, bastar, ustlimit, garson_maxodenmez, fandbind, ice, yiye, "
    "auto_ind, usedkredi, garson_maxodenmez1, Borc, Alacak, Bakiye");

AccountCard cardFrom(const db::Rows &q) {
    AccountCard c;
    c.id = q.value(0).toLongLong();
    c.hesno = q.value(1).toString();
    c.muhasebekodu = q.value(2).toString();
    c.hesadi = q.value(3).toString();
    c.grup = q.value(4).toString();
    c.telefon = q.value(5).toString();
    c.fax = q.value(6).toString();
    c.verda = q.value(7).toString();
    c.verno = q.value(8).toString();
    // A NULL leaves the optional empty, which keeps "not set" apart from false; prepareCard later
    // turns it into true.
    if (!q.value(9).isNull())
        c.aktif = q.value(9).toBool();
    c.maas = Decimal::fromVariantOr(q.value(10));
    c.borclandirma = q.value(11).toString();
    c.mail = q.value(12).toString();
    c.adres = q.value(13).toString();
    c.bastar = db::readDateTime(q.value(14));
    // This amount is optional in the card, unlike the other amounts, hence fromVariant here and
    // fromVariantOr around it.
    c.ustlimit = Decimal::fromVariant(q.value(15));
    c.garsonMaxOdenmez = Decimal::fromVariantOr(q.value(16));
    c.fandbind = q.value(17).toBool();
    c.ice = Decimal::fromVariantOr(q.value(18));
    c.yiye = Decimal::fromVariantOr(q.value(19));
    c.autoInd = Decimal::fromVariantOr(q.value(20));
    c.usedkredi = Decimal::fromVariantOr(q.value(21));
    c.garsonMaxOdenmez1 = Decimal::fromVariantOr(q.value(22));
    c.borc = Decimal::fromVariantOr(q.value(23));
    c.alacak = Decimal::fromVariantOr(q.value(24));
    c.bakiye = Decimal::fromVariantOr(q.value(25));
    return c;
}

// The values a card save writes; the totals, the used credit and allowance are not among them.
db::Binds editableValues(const AccountCard &c) {
    // The keys are placeholder names, not column names: "maxodenmez" feeds garson_maxodenmez and
    // "autoind" feeds auto_ind. Both statements in saveCard use this list, so a new editable
    // column needs an entry here and a place in the INSERT and in the UPDATE. HESNO is left out
    // because only the insert may set it.
    return {{QStringLiteral("muhasebekodu"), c.muhasebekodu},
            {QStringLiteral("hesadi"), c.hesadi},
            {QStringLiteral("grup"), c.grup},
            {QStringLiteral("telefon"), c.telefon},
            {QStringLiteral("fax"), c.fax},
            {QStringLiteral("verda"), c.verda},
            {QStringLiteral("verno"), c.verno},
            {QStringLiteral("aktif"), c.aktif.value_or(true)},
            {QStringLiteral("maas"), c.maas.toVariant()},
            {QStringLiteral("borclandirma"), c.borclandirma},
            {QStringLiteral("mail"), c.mail},
            {QStringLiteral("adres"), c.adres},
            {QStringLiteral("bastar"), dateOrNull(c.bastar)},
            {QStringLiteral("ustlimit"), c.ustlimit.value_or(Decimal(-1)).toVariant()},
            {QStringLiteral("maxodenmez"), c.garsonMaxOdenmez.toVariant()},
            {QStringLiteral("fandbind"), c.fandbind},
            {QStringLiteral("ice"), c.ice.toVariant()},
            {QStringLiteral("yiye"), c.yiye.toVariant()},
            {QStringLiteral("autoind"), c.autoInd.toVariant()}};
}

// The balance is not kept here, because writeSums derives it from the two sums.
struct Sums {
    Decimal borc;
    Decimal alacak;
};

// The movements' sums per account code, for codes that belong to an existing account. Each
// movement counts once, however many cards share its code.
QList<std::pair<QString, Sums>> movementSums(const QSqlDatabase &db) {
    // The IN test filters without multiplying rows. With a join, a movement of 50 on a code shared
    // by two cards would come back twice and be summed as 100.
    db::Rows q = db::exec(
        db, QStringLiteral("SELECT d.HESNO, SUM(d.Borc), SUM(d.Alacak) FROM Q_Customer_details d "
                           "WHERE d.HESNO IN (SELECT c.HESNO FROM Q_Customer c) "
                           "GROUP BY d.HESNO ORDER BY d.HESNO"));
    QList<std::pair<QString, Sums>> out;
    while (q.next())
        out.append({q.value(0).toString(),
                    {Decimal::fromVariantOr(q.value(1)), Decimal::fromVariantOr(q.value(2))}});
    return out;
}

// Updates by code, so cards that share a HESNO receive the same totals. Sums of 120 Borc and 50
// Alacak store a Bakiye of 70; a negative Bakiye means the credits are larger. It opens no
// transaction itself and relies on the one its callers hold.
void writeSums(const QSqlDatabase &db, const QList<std::pair<QString, Sums>> &sums) {
    for (const auto &[hesno, s] : sums)
        db::exec(db,
                 QStringLiteral("UPDATE Q_Customer SET Borc = :b, Alacak = :a, Bakiye = :k "
                                "WHERE HESNO = :h"),
                 {{QStringLiteral("b"), s.borc.toVariant()},
                  {QStringLiteral("a"), s.alacak.toVariant()},
                  {QStringLiteral("k"), (s.borc - s.alacak).toVariant()},
                  {QStringLiteral("h"), hesno}});
}

} // namespace

QList<AccountCard> readCards(const QSqlDatabase &db) {
    db::Rows q = db::exec(
        db, QStringLiteral("SELECT %1 FROM Q_Customer ORDER BY CARIHESAP_ID").arg(CardColumns));
    QList<AccountCard> out;
    while (q.next())
        out.append(cardFrom(q));
    return out;
}

// An unknown id gives an empty result and no error; saveCard uses that to notice that the row it
// meant to update does not exist.
std::optional<AccountCard> readCard(const QSqlDatabase &db, qint64 id) {
    db::Rows q = db::exec(
        db, QStringLiteral("SELECT %1 FROM Q_Customer WHERE CARIHESAP_ID = :id").arg(CardColumns),
        {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    return cardFrom(q);
}

QStringList accountGroups(const QSqlDatabase &db) {
    db::Rows q = db::exec(db, QStringLiteral("SELECT CARGRUP FROM Q_Cust_Grp ORDER BY CARGRUP"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The card is changed in place, and the defaults stay in it even when the check then refuses. The
// name is tested before the group, so a card lacking both gets the message about the name.
std::optional<Refusal> prepareCard(AccountCard &card) {
    if (!card.ustlimit || card.ustlimit->isZero())
        card.ustlimit = Decimal(-1);
    if (!card.aktif)
        card.aktif = true;
    // Trimming serves the test only: a name of blanks is refused, but an accepted name is stored
    // with the spaces it came with.
    if (card.hesadi.trimmed().isEmpty())
        return message(Attention, QStringLiteral("Hesap Adı Boş Olamaz !!!"));
    if (card.grup.trimmed().isEmpty())
        return message(Attention, QStringLiteral("Cari Grubu Boş Olamaz !!!"));
    return std::nullopt;
}

// Works on its own copy of the card, so the caller has to take the key and the defaults from the
// result. A refusal comes back before the transaction opens, with nothing written.
Outcome<AccountCard> saveCard(const QSqlDatabase &db, AccountCard card) {
    if (auto refusal = prepareCard(card))
        return Outcome<AccountCard>::refused(*refusal);
    // Taken after prepareCard, so that the binds carry the defaults it filled in.
    db::Binds values = editableValues(card);
    db::Transaction tx(db);
    if (card.id == 0) {
        // A card made in the grid has no number yet: its accounting code when that names no
        // other card (movements of two cards must never share a number), else its key below.
        QString number = card.hesno.trimmed();
        // With an empty number and the accounting code "120.5", the card gets "120.5" if no HESNO
        // equals it. If one does, the number stays empty through the insert and a key of 57 then
        // makes it "57".
        const QString code = card.muhasebekodu.trimmed();
        if (number.isEmpty() && !code.isEmpty() &&
            !db::scalar(db, QStringLiteral("SELECT count(*) FROM Q_Customer WHERE HESNO = :h"),
                        {{QStringLiteral("h"), code}})
                 .toInt())
            number = code;
        card.hesno = number;
        // Bound on this branch alone, since the UPDATE statement has no place for it.
        values.insert(QStringLiteral("hesno"), card.hesno);
        // The key has to be known before the number can fall back to it, which is why that case
        // takes an insert followed by an update. Both lie in the same transaction, so the card is
        // not committed without its number.
        card.id = db::insertReturningKey(
            db,
            QStringLiteral(
                "INSERT INTO Q_Customer (HESNO, muhasebekodu, HESADI, Grup, Telefon, Fax, Verda, "
                "Verno, aktif, maas, borclandirma, mail, Adres, bastar, ustlimit, "
                "garson_maxodenmez, fandbind, ice, yiye, auto_ind) VALUES (:hesno, "
                ":muhasebekodu, :hesadi, :grup, :telefon, :fax, :verda, :verno, :aktif, :maas, "
                ":borclandirma, :mail, :adres, :bastar, :ustlimit, :maxodenmez, :fandbind, :ice, "
                ":yiye, :autoind)"),
            QStringLiteral("CARIHESAP_ID"), values);
        // Movements and bank details need a code; the key is one no other card has.
        if (card.hesno.trimmed().isEmpty())
            db::exec(
                db, QStringLiteral("UPDATE Q_Customer SET HESNO = :h WHERE CARIHESAP_ID = :id"),
                {{QStringLiteral("h"), QString::number(card.id)}, {QStringLiteral("id"), card.id}});
    } else {
        // HESNO is not in this statement: movements and bank details refer to the card by it, so
        // editing the accounting code later does not renumber the card.
        values.insert(QStringLiteral("id"), card.id);
        db::exec(db,
                 QStringLiteral(
                     "UPDATE Q_Customer SET muhasebekodu = :muhasebekodu, HESADI = :hesadi, "
                     "Grup = :grup, Telefon = :telefon, Fax = :fax, Verda = :verda, "
                     "Verno = :verno, aktif = :aktif, maas = :maas, borclandirma = :borclandirma, "
                     "mail = :mail, Adres = :adres, bastar = :bastar, ustlimit = :ustlimit, "
                     "garson_maxodenmez = :maxodenmez, fandbind = :fandbind, ice = :ice, "
                     "yiye = :yiye, auto_ind = :autoind WHERE CARIHESAP_ID = :id"),
                 values);
    }
    // Read back inside the transaction, so the result also has the columns a save does not write,
    // such as the totals and the number chosen above.
    std::optional<AccountCard> stored = readCard(db, card.id);
    tx.commit();
    // An UPDATE for an id without a row changes nothing and raises no error, so the missing row
    // shows up only here.
    if (!stored)
        throw db::Error(QStringLiteral("Q_Customer %1 not found").arg(card.id));
    return Outcome<AccountCard>::done(*stored);
}

// The balance is read with the lock clause in the same transaction as the delete, so that the
// value tested is still the one in force when the row goes.
std::optional<Refusal> deleteCard(const QSqlDatabase &db, qint64 id) {
    db::Transaction tx(db);
    const QVariant balance = db::scalar(
        db,
        QStringLiteral("SELECT Bakiye FROM Q_Customer WHERE CARIHESAP_ID = :id") + db::lockClause(db),
        {{QStringLiteral("id"), id}});
    // A card that is already gone gives the same answer as a successful delete, so repeating the
    // call does no harm. Nothing has been written at this point, hence no commit.
    if (!balance.isValid())
        return std::nullopt;
    if (!Decimal::fromVariantOr(balance).isZero())
        return message(Attention,
                       QStringLiteral("Cari Kaydın Hareketi \r\nBulundu Silemezsiniz!!!"));
    db::exec(db, QStringLiteral("DELETE FROM Q_Customer WHERE CARIHESAP_ID = :id"),
             {{QStringLiteral("id"), id}});
    tx.commit();
    return std::nullopt;
}

// Rows are built by position, so the SELECT order must stay the field order of BankDetail.
QList<BankDetail> readBankDetails(const QSqlDatabase &db, const QString &hesno) {
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT ID, HESNO, banka, il, sube, hesapkodu, iban, ack "
                                          "FROM Q_Customer_banka WHERE HESNO = :h ORDER BY ID"),
                           {{QStringLiteral("h"), hesno}});
    QList<BankDetail> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString(), q.value(7).toString()});
    return out;
}

// Returns the row passed in with its new key filled in; unlike saveCard it does not read the
// stored row back. The same binds serve both statements, and the id joins them only for the
// update.
BankDetail saveBankDetail(const QSqlDatabase &db, BankDetail row) {
    db::Binds values{{QStringLiteral("hesno"), row.hesno},   {QStringLiteral("banka"), row.banka},
                     {QStringLiteral("il"), row.il},         {QStringLiteral("sube"), row.sube},
                     {QStringLiteral("kod"), row.hesapkodu}, {QStringLiteral("iban"), row.iban},
                     {QStringLiteral("ack"), row.ack}};
    if (row.id == 0) {
        row.id = db::insertReturningKey(
            db,
            QStringLiteral("INSERT INTO Q_Customer_banka (HESNO, banka, il, sube, hesapkodu, iban, "
                           "ack) VALUES (:hesno, :banka, :il, :sube, :kod, :iban, :ack)"),
            QStringLiteral("ID"), values);
    } else {
        values.insert(QStringLiteral("id"), row.id);
        db::exec(db,
                 QStringLiteral("UPDATE Q_Customer_banka SET HESNO = :hesno, banka = :banka, "
                                "il = :il, sube = :sube, hesapkodu = :kod, iban = :iban, "
                                "ack = :ack WHERE ID = :id"),
                 values);
    }
    return row;
}

void deleteBankDetail(const QSqlDatabase &db, qint64 id) {
    db::exec(db, QStringLiteral("DELETE FROM Q_Customer_banka WHERE ID = :id"),
             {{QStringLiteral("id"), id}});
}

// Reading the sums and writing them share one transaction. An account whose last movement was
// deleted has no entry in the sums and keeps its old totals; recomputeAllBalances is the one that
// clears it.
void recomputeBalances(const QSqlDatabase &db) {
    db::Transaction tx(db);
    writeSums(db, movementSums(db));
    tx.commit();
}

void recomputeAllBalances(const QSqlDatabase &db) {
    db::Transaction tx(db);
    // Zeroing has to come first, because movementSums yields nothing for accounts without
    // movements. The commit waits until the sums are in, so the zeros and the new totals take
    // effect together.
    db::exec(db, QStringLiteral("UPDATE Q_Customer SET Borc = 0, Alacak = 0, Bakiye = 0"));
    writeSums(db, movementSums(db));
    tx.commit();
}

// The answer is the position in the button list, so "Evet" must stay first to remain answer 0.
Refusal balanceUpdateQuestion() {
    return {QStringLiteral("ATTENTION ...."),
            QString(),
            QStringLiteral("Borç Alacak Güncelleme Yapılsın mı? Do you want to update records ?"),
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

Refusal allBalancesUpdatedNotice() {
    return message(QString(), QStringLiteral("Cari Bilgileri Güncellendi!!!"));
}

// The result is also a search key: monthlyCharge stores it in Islem and deletes earlier rows by
// it. Runs for one month must therefore use the same locale, as rows saved under "Ağustos" are not
// matched by "August".
QString monthlyChargeName(const QDate &day, const QLocale &locale) {
    return locale.monthName(day.month(), QLocale::LongFormat);
}

Refusal monthlyChargeQuestion(const QDate &day, const QLocale &locale) {
    return {monthlyChargeName(day, locale),
            QString(),
            QStringLiteral("Aylık Borçlandırma işlemi aktif olan tüm Cari Kartlara\r\n"
                           "uygulanacaktır\r\nEminmisiniz ?"),
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

// Deletes this month's earlier charges, collects the active cards, then inserts one movement for
// each card with a known mode, all in one transaction. Running it twice in a month therefore
// replaces the charges instead of doubling them. Q_Customer's own totals are not touched here.
int monthlyCharge(const QSqlDatabase &db, const QDate &day, const QLocale &locale) {
    const QString month = monthlyChargeName(day, locale);
    // The range is half open: any day in August gives 1 August up to, but not including, 1
    // September, so times on the last day are covered. Counting from the first also lets addMonths
    // cross from December into January without clipping the day.
    const QDate first(day.year(), day.month(), 1);
    db::Transaction tx(db);
    // Only this month's earlier run: the same month of other years keeps its charges.
    db::exec(db,
             QStringLiteral("DELETE FROM Q_Customer_details WHERE Islem = :m AND Tarih >= :from "
                            "AND Tarih < :to"),
             {{QStringLiteral("m"), month},
              {QStringLiteral("from"), db::dateTimeText(first)},
              {QStringLiteral("to"), db::dateTimeText(first.addMonths(1))}});
    db::Rows active = db::exec(db,
                                QStringLiteral("SELECT HESNO, HESADI, Grup, maas, borclandirma "
                                               "FROM Q_Customer WHERE aktif = :on "
                                               "ORDER BY CARIHESAP_ID"),
                                {{QStringLiteral("on"), true}});
    struct Charge {
        QString hesno, hesadi, grup, mode;
        Decimal amount;
    };
    QList<Charge> charges;
    // The cards are copied out in full before the first insert, so no movement is written while
    // this query is still being stepped through.
    while (active.next())
        charges.append({active.value(0).toString(), active.value(1).toString(),
                        active.value(2).toString(), active.value(4).toString(),
                        Decimal::fromVariantOr(active.value(3))});
    int written = 0;
    for (const Charge &c : charges) {
        // "A" credits and "B" debits; another mode, such as an empty one, skips the card and is
        // not counted. A monthly amount of 0 is not skipped: it still writes a row and counts.
        const bool credit = c.mode == QLatin1String("A");
        if (!credit && c.mode != QLatin1String("B"))
            continue;
        // An amount of 250 under "B" gives Borc 250 and Alacak 0, with the detail
        // "Ağustos..Borclandırma"; under "A" the two amounts change places. Islem holds the bare
        // month name, which the delete above looks for on the next run.
        db::exec(
            db,
            QStringLiteral("INSERT INTO Q_Customer_details (HESNO, HESADI, Grup, Saat, Tarih, "
                           "Detay, Q_odemetipi, Borc, Alacak, Islem) VALUES (:M1, :M2, :M3, "
                           ":M4, :M5, :M6, :M7, :M8, :M9, :M10)"),
            {{QStringLiteral("M1"), c.hesno},
             {QStringLiteral("M2"), c.hesadi},
             {QStringLiteral("M3"), c.grup},
             {QStringLiteral("M4"), QStringLiteral("12:00:00")},
             {QStringLiteral("M5"), db::dateTimeText(day)},
             {QStringLiteral("M6"), month + (credit ? QStringLiteral("..Alacaklandırma")
                                                    : QStringLiteral("..Borclandırma"))},
             {QStringLiteral("M7"), credit ? QStringLiteral("Alacak") : QStringLiteral("Borc")},
             {QStringLiteral("M8"), (credit ? Decimal() : c.amount).toVariant()},
             {QStringLiteral("M9"), (credit ? c.amount : Decimal()).toVariant()},
             {QStringLiteral("M10"), month}});
        ++written;
    }
    tx.commit();
    return written;
}

} // namespace kavrano::accounts
