/*
 * Judges whether the database is consistent after terminals have worked on it, by comparing three
 * accounts of the same work: the journals the terminals wrote, the bytes the kitchen printers
 * received and the rows left in the tables. Journals are reduced to facts, split into committed
 * and in doubt, while tickets and rows are summed under shared keys such as table and product
 * code, table and printed name, or bill number. Both sides' keys are then walked together, so a
 * loss and a surplus show up alike. Differences that an interrupted terminal can explain are
 * allowed for or counted apart, the others become violations with examples. The database is only
 * read, with SELECT statements.
 */
#include "bench/service_day/invariants.h"

#include "common/database.h"
#include "common/decimal.h"
#include "common/turkish_text.h"
#include "sales/kitchen_tickets.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

namespace kavrano::bench {

namespace {

using Key = QPair<QString, QString>; // table, product code or printed name
using Amounts = QMap<Key, Decimal>;

Decimal dec(const QVariant &v) {
    return Decimal::fromVariantOr(v);
}

// Counts every violation but keeps the text of the first five only, so the count can be larger
// than the list of examples.
void note(Check &check, const QString &example) {
    ++check.violations;
    if (check.examples.size() < 5)
        check.examples << example;
}

// ---- What the terminals say they did ----

struct JournalFacts {
    Amounts addedSure;               // adds that committed
    Amounts addedMaybe;              // adds whose terminal died before saying
    QHash<QString, Decimal> paidDue; // bill number -> amount due, payments that committed
    QSet<QString> payMaybe;          // bill numbers of payments whose terminal died meanwhile
    QSet<QString> sendMaybe;         // tables of sends that died or lost the database halfway
    QHash<QString, QStringList> handedOver; // number -> from, to, amount of committed handovers
    QHash<QString, QStringList> entered;    // key -> desk, in|out, amount of committed entries
    // Starts without an end, by kind; sends also count those that reported a lost database. For
    // handovers and desk entries the number is the limit on how many unreported database rows are
    // acceptable.
    int addsInDoubt = 0, sendsInDoubt = 0, paysInDoubt = 0, handoversInDoubt = 0,
        entriesInDoubt = 0;
};

// Pairs each action's start line with its end line. Fields are tab-separated: the tag, a sequence
// number, then the action's own fields, which stand on the start line; the end line adds at most
// the number or key the database gave. For example, an A+ line with sequence 7, table 12 in field
// 3 and "K1:2,K2:1" in field 4, followed by A= with 7, gives 2 of K1 and 1 of K2 surely added on
// table 12.
JournalFacts readJournals(const QStringList &paths) {
    JournalFacts facts;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Fresh for each journal, so sequence numbers need to be unique only within one file. What
        // remains here after the last line was begun and got no end.
        QHash<QString, QStringList> begun; // seq -> fields of the A+/P+ line
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
            const QString tag = f.value(0);
            if (tag == QLatin1String("A+") || tag == QLatin1String("P+") ||
                tag == QLatin1String("S+") || tag == QLatin1String("H+") ||
                tag == QLatin1String("C+")) {
                // The action's letter is part of the key: A+ with 7 is stored as "A7", which A=
                // with 7 finds again, while P+ with 7 stays apart as "P7".
                begun.insert(tag.left(1) + f.value(1), f);
                continue;
            }
            // Also drops the empty piece that split leaves after the final line break.
            if (f.size() < 2)
                continue;
            const QString key = tag.left(1) + f.value(1);
            // Taking the start out closes the action whatever the end tag says. An end tag that
            // none of the branches below names therefore adds no fact, but it also keeps the
            // action out of the doubtful ones. An end without a start is ignored.
            const QStringList b = begun.take(key);
            if (b.isEmpty())
                continue;
            if (tag == QLatin1String("A=")) {
                // An item is the code, a colon and the quantity. Amounts are added up, since the
                // same product may be added to a table many times.
                for (const QString &item : b.value(4).split(QLatin1Char(',')))
                    facts.addedSure[{b.value(3), item.section(QLatin1Char(':'), 0, 0)}] +=
                        Decimal::fromString(item.section(QLatin1Char(':'), 1)).value_or(Decimal());
            } else if (tag == QLatin1String("S?")) {
                facts.sendMaybe.insert(b.value(3));
                ++facts.sendsInDoubt;
            } else if (tag == QLatin1String("H=")) {
                // The handover's number is known only once it is saved, so it comes from the end
                // line, while the two desks and the amount come from the start line.
                facts.handedOver.insert(f.value(2), {b.value(2), b.value(3), b.value(4)});
            } else if (tag == QLatin1String("C=")) {
                facts.entered.insert(f.value(2), {b.value(2), b.value(3), b.value(4)});
            } else if (tag == QLatin1String("P=")) {
                facts.paidDue.insert(b.value(4),
                                     Decimal::fromString(b.value(5)).value_or(Decimal()));
            }
        }
        // Begun and never finished: the terminal was killed inside the action.
        for (const QStringList &b : std::as_const(begun)) {
            // A doubtful add may or may not have reached the database, so its quantities go into a
            // separate map that widens the accepted range instead of raising the expected amount.
            if (b.value(0) == QLatin1String("A+")) {
                ++facts.addsInDoubt;
                for (const QString &item : b.value(4).split(QLatin1Char(',')))
                    facts.addedMaybe[{b.value(3), item.section(QLatin1Char(':'), 0, 0)}] +=
                        Decimal::fromString(item.section(QLatin1Char(':'), 1)).value_or(Decimal());
            } else if (b.value(0) == QLatin1String("S+")) {
                facts.sendMaybe.insert(b.value(3));
                ++facts.sendsInDoubt;
            } else if (b.value(0) == QLatin1String("H+")) {
                ++facts.handoversInDoubt;
            } else if (b.value(0) == QLatin1String("C+")) {
                ++facts.entriesInDoubt;
            } else {
                // Only the five start tags are ever stored, so what reaches this branch is a P+
                // line, with the bill number in field 4.
                facts.payMaybe.insert(b.value(4));
                ++facts.paysInDoubt;
            }
        }
    }
    return facts;
}

// ---- What the printers received ----

// The bytes every order ticket ends with, from the ticket maker itself.
QByteArray ticketEnd() {
    // Prints a sample ticket with the single item X and keeps what follows that item's line; the 3
    // skips "X" and the line break. Because the ending comes from the ticket maker, a changed
    // footer needs no change here, but the item's line must still end in its name.
    OrderTicket t;
    t.hall = QStringLiteral("H");
    t.table = QStringLiteral("1");
    t.items.append({1, QStringLiteral("X"), Decimal(1), QString(), 0});
    const QByteArray bytes = orderTicketBytes(t);
    return bytes.mid(bytes.lastIndexOf("X\r\n") + 3);
}

// ... and every cancellation ticket.
QByteArray cancelTicketEnd() {
    // Here the quantity closes the item's line, so the search is for three spaces, the 1 and the
    // line break, which are the 6 bytes skipped.
    CancelTicket t;
    t.hall = QStringLiteral("H");
    t.table = QStringLiteral("1");
    t.items.append({1, QStringLiteral("X"), Decimal(1), QString(), 0});
    const QByteArray bytes = cancelTicketBytes(t);
    return bytes.mid(bytes.lastIndexOf("   1\r\n") + 6);
}

// Quantities per (table, printed name) over the whole cancellation tickets: the table ends
// the line under the date, each item is its name dotted to 32 and the quantity.
Amounts cancelledItems(const QList<QByteArray> &jobs) {
    static const QByteArray end = cancelTicketEnd();
    const QByteArray dashes(41, '-');
    Amounts printed;
    for (const QByteArray &job : jobs) {
        // A whole ticket is recognised by its ending alone, which drops both jobs cut off midway
        // and jobs with another ending.
        if (!job.endsWith(end))
            continue;
        QString table;
        bool items = false;
        for (const QByteArray &line : job.split('\n')) {
            const QString text = QString::fromLatin1(line.endsWith('\r') ? line.chopped(1) : line);
            // Blank lines and lines that begin with an escape command carry no text to read.
            if (text.isEmpty() || text.at(0) == QLatin1Char('\x1b'))
                continue;
            if (text.toLatin1() == dashes) {
                items = true;
            } else if (items) {
                // The name fills columns 0 to 31, column 32 separates, and the quantity starts at
                // 33. "Ayran" followed by 27 dots, a separator and "2" gives 2 of Ayran. A name's
                // own trailing dots go with the padding, which is why cancelledName strips them
                // too. A line without a number there adds zero and so causes no difference.
                QString name = text.left(32);
                while (name.endsWith(QLatin1Char('.')))
                    name.chop(1);
                printed[{table, name}] += Decimal::fromString(text.mid(33).trimmed()).value_or(Decimal());
            } else if (text.startsWith(QLatin1String("  "))) {
                // The table's name is what follows the last run of three spaces. Should several
                // indented lines precede the dashes, the last of them decides.
                table = text.mid(text.lastIndexOf(QStringLiteral("   ")) + 3);
            }
        }
    }
    return printed;
}

// Quantities per (table, printed name) over the whole order tickets.
Amounts printedItems(const QList<QByteArray> &jobs) {
    static const QByteArray end = ticketEnd();
    const QByteArray dashes(41, '-');
    Amounts printed;
    for (const QByteArray &job : jobs) {
        if (!job.endsWith(end))
            continue; // cut off by a terminal that died while printing, or a cancellation

        // Stays null until the heading line has been read, which is what tells the heading from
        // the lines after it.
        QString table;
        bool itemNext = false;
        for (const QByteArray &line : job.split('\n')) {
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            if (text.isEmpty() || text.at(0) == '\x1b' || text.at(0) == ' ')
                continue;
            if (table.isNull()) {
                // The first line that is neither blank, a command nor indented names hall and
                // table, three spaces apart: "H   1" gives table 1. Cutting at the first such gap
                // keeps the rest of the table's name whole.
                table = QString::fromLatin1(text).section(QStringLiteral("   "), 1).trimmed();
                continue;
            }
            // A line of dashes announces one item, and only the next readable line is taken as
            // that item. Further lines under it are passed over until the next dashes.
            if (text == dashes) {
                itemNext = true;
                continue;
            }
            if (itemNext) {
                const QString item = QString::fromLatin1(text);
                // Quantity and name are two spaces apart: in "2  Ayran" the gap is at 1, so the
                // quantity is "2" and the name starts at 3.
                const qsizetype gap = item.indexOf(QStringLiteral("  "));
                printed[{table, item.mid(gap + 2)}] +=
                    Decimal::fromString(item.left(gap)).value_or(Decimal());
                itemNext = false;
            }
        }
    }
    return printed;
}

// A complimentary line keeps its product's name after the mark; its order ticket carried
// the name alone.
QString productName(const QString &lineName) {
    return lineName.startsWith(QLatin1String("IKRAM ")) ? lineName.mid(6) : lineName;
}

// Builds, from a name in the database, the key that printedItems reads off the paper. The mark is
// removed before the cut, so it takes none of the 50 characters, and the cut comes before the
// transliteration.
QString printedName(const QString &name) {
    return transliterate(productName(name).left(50));
}

// As a cancellation ticket prints a line's name, without the dots it pads with.
QString cancelledName(const QString &lineName) {
    // Cuts to the 32 columns that cancelledItems reads. Unlike printedName it leaves the
    // complimentary mark in place, so the two kinds of ticket need separate keys for the same
    // line.
    QString name = transliterate(lineName.left(32));
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

// What returns took off the tables, from their audit rows, which commit with them.
struct Returns {
    Amounts byCode;      // (table, product code)
    Amounts byName;      // (table, the name its order ticket printed)
    Amounts byTicket;    // (table, the name its cancellation ticket printed)
    // Sums over the whole hall by product code, used as the upper limit for what may have been
    // wasted.
    QHash<QString, Decimal> perCode;
};

// The audit rows hold a product's name but no code, so codes are looked up through the product
// list first. This relies on product names being unique, as a repeated name would keep only the
// last code read.
Returns readReturns(const QSqlDatabase &db, const QString &hall) {
    QHash<QString, QString> codes;
    db::Rows q = db::exec(db, QStringLiteral("SELECT ADI, KODU FROM Q_ITEMS WHERE URUN = :on"),
                          {{QStringLiteral("on"), true}});
    while (q.next())
        codes.insert(q.value(0).toString(), q.value(1).toString());
    Returns r;
    q = db::exec(db,
                 QStringLiteral("SELECT masa, URUN_ADI, ADET FROM Q_bugs WHERE sebep = 'Iade' AND "
                                "hall_name = :h"),
                 {{QStringLiteral("h"), hall}});
    while (q.next()) {
        const QString table = q.value(0).toString();
        const QString name = q.value(1).toString();
        const Decimal quantity = dec(q.value(2));
        // A name missing from the product list gives an empty code. The returned quantity then
        // stands under a key that no terminal added, and the item check reports it.
        const QString code = codes.value(productName(name));
        r.byCode[{table, code}] += quantity;
        r.byName[{table, printedName(name)}] += quantity;
        r.byTicket[{table, cancelledName(name)}] += quantity;
        r.perCode[code] += quantity;
    }
    return r;
}

// ---- What the database holds ----

// Table of each settled bill number.
QHash<QString, QString> billTables(const QSqlDatabase &db, const QString &hall) {
    // A bill may have several rows, but the map holds one table for it; a bill spread over two
    // tables is caught by the check on bill numbers. Bill numbers are keyed by the plain text of
    // their Decimal in every map here, so the keys of different queries meet.
    QHash<QString, QString> tables;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT DISTINCT adisyon, masa FROM Q_adisyon WHERE "
                                          "islem IS NOT NULL AND hall_name = :h"),
                           {{QStringLiteral("h"), hall}});
    while (q.next())
        tables.insert(dec(q.value(0)).plainText(), q.value(1).toString());
    return tables;
}

// Checks each receipt or payment on an account against what its terminal said: its cash row,
// and one account row linked by that row's key with the same money; gives per desk what they
// brought in less what they paid out.
QHash<QString, Decimal> checkCashEntries(const QSqlDatabase &db, const JournalFacts &facts,
                                         Check &entries) {
    QHash<QString, Decimal> moved;
    QSet<QString> seen;
    int unjournalled = 0;
    // The left join keeps a cash row that has no account row, with a count of 0, and grouping by
    // the cash row makes a doubled account row show as a count of 2. Rows with a DOVIZ_ID are left
    // out because checkHandovers takes them; counting them here too would move their money twice
    // in the desk check.
    db::Rows q = db::exec(
        db, QStringLiteral("SELECT k.KAYIT_NO, k.HESADI, k.Alacak, k.Borc, count(c.KAYIT_NO), "
                           "sum(c.Alacak), sum(c.Borc) FROM Q_kasa_detay k LEFT JOIN "
                           "Q_Customer_details c ON c.CARIHESAP_ID = k.KAYIT_NO WHERE k.AHESAP "
                           "IS NOT NULL AND k.DOVIZ_ID IS NULL AND k.CARIHESAP_ID IS NULL GROUP "
                           "BY k.KAYIT_NO, k.HESADI, k.Alacak, k.Borc"));
    while (q.next()) {
        const QString key = dec(q.value(0)).plainText();
        const QString desk = q.value(1).toString();
        const Decimal in = dec(q.value(2)), out = dec(q.value(3));
        seen.insert(key);
        // Faulty entries are added as well, since the desk balance is compared with what the rows
        // say, not with what they ought to say.
        moved[desk] += in - out;
        const QStringList said = facts.entered.value(key);
        if (said.isEmpty())
            ++unjournalled;
        // Has the same shape as the journal's fields, so the two lists compare directly: 50 paid
        // out of desk K1 becomes K1, out, 50. The amounts are compared as text, so both sides need
        // the same plain notation.
        const QStringList found{desk, out.isZero() ? QStringLiteral("in") : QStringLiteral("out"),
                                (out.isZero() ? in : out).plainText()};
        // Exactly one account row with the same two amounts, and money on one side only; an entry
        // with both sides zero or both filled fails.
        const bool paired = q.value(4).toInt() == 1 && dec(q.value(5)) == in &&
                            dec(q.value(6)) == out && (in.isZero() != out.isZero());
        if (!paired || (!said.isEmpty() && said != found))
            note(entries, QStringLiteral("entry %1: %2 account rows, cash %3, said %4")
                              .arg(key)
                              .arg(q.value(4).toInt())
                              .arg(found.join(QLatin1Char('/')), said.join(QLatin1Char('/'))));
    }
    // The opposite direction: an entry reported as saved must have a row. The loop over the rows
    // cannot notice one that is absent.
    for (auto it = facts.entered.cbegin(); it != facts.entered.cend(); ++it)
        if (!seen.contains(it.key()))
            note(entries, QStringLiteral("entry %1 saved, but not in the database").arg(it.key()));
    // A terminal killed between its commit and its end line leaves a row nobody reported. The key
    // would have stood on that end line, so such rows cannot be matched one by one and only their
    // number is held against the number in doubt. With 2 in doubt, 2 unreported rows pass and a
    // third raises one violation.
    if (unjournalled > facts.entriesInDoubt)
        note(entries, QStringLiteral("%1 entries no terminal reported, %2 in doubt")
                          .arg(unjournalled)
                          .arg(facts.entriesInDoubt));
    return moved;
}

// Checks each handover pair against what its terminal said; gives per desk what the
// handovers brought in less what they took out.
QHash<QString, Decimal> checkHandovers(const QSqlDatabase &db, const JournalFacts &facts,
                                       Check &handovers) {
    struct Pair {
        QStringList in, out; // desk, other desk, amount
        int rows = 0;
    };
    QHash<QString, Decimal> moved;
    QMap<QString, Pair> pairs;
    db::Rows q = db::exec(db, QStringLiteral("SELECT DOVIZ_ID, HESADI, AADI, Alacak, Borc FROM "
                                             "Q_kasa_detay WHERE DOVIZ_ID IS NOT NULL"));
    while (q.next()) {
        Pair &p = pairs[q.value(0).toString()];
        // A third row would overwrite one of the sides without trace, so the rows are counted
        // separately.
        ++p.rows;
        const Decimal in = dec(q.value(3));
        const Decimal out = dec(q.value(4));
        const QString desk = q.value(1).toString();
        // Each row names its own desk first and the other desk second. A row with nothing paid out
        // counts as the receiving side.
        const QStringList side{desk, q.value(2).toString(), (out.isZero() ? in : out).plainText()};
        if (out.isZero())
            p.in = side;
        else
            p.out = side;
        moved[desk] += in - out;
    }
    int unjournalled = 0;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const Pair &p = it.value();
        const QStringList said = facts.handedOver.value(it.key());
        if (said.isEmpty())
            ++unjournalled;
        // The sides must mirror each other: 50 from desk A to desk B is out = A, B, 50 and in = B,
        // A, 50. The tests for emptiness have to come first, because at() must not be called on an
        // empty list.
        const bool paired = p.rows == 2 && !p.in.isEmpty() && !p.out.isEmpty() &&
                            p.in.at(0) == p.out.at(1) && p.in.at(1) == p.out.at(0) &&
                            p.in.at(0) != p.in.at(1) && p.in.at(2) == p.out.at(2);
        // The terminal reports giver, receiver and amount, so the expected list takes the first
        // desk from the out row and the second from the in row. The value() calls allow for a side
        // that is missing.
        if (!paired || (!said.isEmpty() && said != QStringList{p.out.value(0), p.in.value(0),
                                                               p.in.value(2)}))
            note(handovers, QStringLiteral("handover %1: %2 rows, in %3, out %4")
                                .arg(it.key())
                                .arg(p.rows)
                                .arg(p.in.join(QLatin1Char('/')), p.out.join(QLatin1Char('/'))));
    }
    for (auto it = facts.handedOver.cbegin(); it != facts.handedOver.cend(); ++it)
        if (!pairs.contains(it.key()))
            note(handovers,
                 QStringLiteral("handover %1 saved, but not in the database").arg(it.key()));
    // Only a terminal killed while saving leaves a pair it never reported.
    if (unjournalled > facts.handoversInDoubt)
        note(handovers, QStringLiteral("%1 handovers no terminal reported, %2 in doubt")
                            .arg(unjournalled)
                            .arg(facts.handoversInDoubt));
    return moved;
}

} // namespace

// The queries run one after another and are compared with each other, so the data must not change
// in between. The journals must be finished too, because a start without an end is read as a
// killed terminal. Items, tickets, bill money and tables are limited to the given hall, whereas
// waste, bill numbers, rooms, handovers, entries and desks are read across all halls.
QList<Check> checkInvariants(const QSqlDatabase &db, const QString &hall,
                             const QStringList &journals, const PrinterJobs &kitchenJobs) {
    const db::Binds h{{QStringLiteral("h"), hall}};
    const JournalFacts facts = readJournals(journals);
    const QHash<QString, QString> tableOfBill = billTables(db, hall);

    // Items on the tables and in closed bills, by code and by printed name.
    Amounts byCode, byName, owed;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT masa, ReceteKodu, ReceteAdi, adet FROM "
                                          "Q_master_detay WHERE hall_name = :h"),
                           h);
    while (q.next()) {
        byCode[{q.value(0).toString(), q.value(1).toString()}] += dec(q.value(3));
        byName[{q.value(0).toString(), printedName(q.value(2).toString())}] += dec(q.value(3));
    }
    // Once a bill is closed its items are found as product rows in the stock movements. These
    // carry the bill number but are not read for a table, so the table comes from billTables.
    q = db::exec(db,
                 QStringLiteral("SELECT adsno, StokKodu, StokAdi, Adet FROM Q_Items_mov "
                                "WHERE urun = :on AND hall_name = :h"),
                 {{QStringLiteral("on"), true}, {QStringLiteral("h"), hall}});
    Check items{
        QStringLiteral("every added item is on an open table, in a closed bill's stock or returned"),
        0,
        {}};
    while (q.next()) {
        const QString bill = dec(q.value(0)).plainText();
        const QString table = tableOfBill.value(bill);
        // The rows are still counted, under an empty table name, so their products appear as held
        // without having been added as well.
        if (table.isEmpty())
            note(items, QStringLiteral("stock rows of bill %1 without its closed bill").arg(bill));
        byCode[{table, q.value(1).toString()}] += dec(q.value(3));
        byName[{table, printedName(q.value(2).toString())}] += dec(q.value(3));
    }
    // Returned items have left the table but were added and printed before, so they are put back
    // on the held side. With 3 added and 1 returned, 2 on the table plus 1 returned again make 3.
    const Returns returned = readReturns(db, hall);
    for (auto it = returned.byCode.cbegin(); it != returned.byCode.cend(); ++it)
        byCode[it.key()] += it.value();
    for (auto it = returned.byName.cbegin(); it != returned.byName.cend(); ++it)
        byName[it.key()] += it.value();
    QSet<Key> codes;
    // The list's type is written out because byCode is mutable and the facts are const, so their
    // pointers differ in type and could not be deduced together.
    for (const Amounts *m :
         std::initializer_list<const Amounts *>{&byCode, &facts.addedSure, &facts.addedMaybe})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            codes.insert(it.key());
    for (const Key &k : codes) {
        const Decimal held = byCode.value(k);
        const Decimal sure = facts.addedSure.value(k);
        // Held must lie between the sure adds and the sure adds plus the doubtful ones. With 5
        // sure and 2 in doubt, 5 to 7 pass, while 4 means a loss and 8 a surplus.
        if (held < sure || held > sure + facts.addedMaybe.value(k))
            note(items, QStringLiteral("table %1 product %2: %3 held, %4 added (+%5 in doubt)")
                            .arg(k.first, k.second, held.plainText(), sure.plainText(),
                                 facts.addedMaybe.value(k).plainText()));
    }

    // Tickets: what was sent (held less still owed) against what the printers got.
    Amounts owedReturns;
    // Rows here are tickets still waiting to be printed. Those with iade = 1 are cancellations and
    // get the key of a cancellation ticket, the others the key of an order ticket.
    q = db::exec(db,
                 QStringLiteral("SELECT masa, ReceteAdi, adet, coalesce(iade, 0) FROM "
                                "Q_master_delete WHERE hall_name = :h"),
                 h);
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (q.value(3).toInt() == 1)
            owedReturns[{table, cancelledName(q.value(1).toString())}] += dec(q.value(2));
        else
            owed[{table, printedName(q.value(1).toString())}] += dec(q.value(2));
    }
    const Amounts printed = printedItems(kitchenJobs.complete);
    Check tickets{
        QStringLiteral("every sent item printed exactly once (by the printers' bytes)"), 0, {}};
    Check reprinted{
        QStringLiteral("  reprinted: the send died between printer and commit"), 0, {}, false};
    QSet<Key> names;
    for (const Amounts *m : std::initializer_list<const Amounts *>{&byName, &printed})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            names.insert(it.key());
    for (const Key &k : names) {
        // With 5 held and 2 still waiting, 3 must have been printed. Returned items count as sent,
        // because byName already includes them.
        const Decimal sent = byName.value(k) - owed.value(k);
        const QString example =
            QStringLiteral("table %1 %2: sent %3, printed %4")
                .arg(k.first, k.second, sent.plainText(), printed.value(k).plainText());
        // Raw printers confirm nothing: a terminal that dies after its printer took a ticket
        // and before the queue row went prints it again. Only such a send may print twice.
        if (printed.value(k) > sent && facts.sendMaybe.contains(k.first))
            note(reprinted, example);
        else if (printed.value(k) != sent)
            note(tickets, example);
    }

    // Cancellation tickets: what returns took back, less what is still owed.
    const Amounts cancelled = cancelledItems(kitchenJobs.complete);
    Check cancels{
        QStringLiteral("every returned item printed once on a cancellation ticket"), 0, {}};
    QSet<Key> returnNames;
    for (const Amounts *m : std::initializer_list<const Amounts *>{&returned.byTicket, &cancelled})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            returnNames.insert(it.key());
    for (const Key &k : returnNames) {
        // With 2 returned and 1 cancellation still waiting, exactly 1 must be on paper.
        const Decimal due = returned.byTicket.value(k) - owedReturns.value(k);
        const QString example =
            QStringLiteral("table %1 %2: returned %3, cancellation printed %4")
                .arg(k.first, k.second, due.plainText(), cancelled.value(k).plainText());
        // The same leeway as for order tickets: a surplus on a table whose send was interrupted
        // counts as a reprint, while a shortage stays a violation even there.
        if (cancelled.value(k) > due && facts.sendMaybe.contains(k.first))
            note(reprinted, example);
        else if (cancelled.value(k) != due)
            note(cancels, example);
    }

    // Waste: each wasted return's recipe, ingredient by ingredient, and never more than was
    // returned.
    Check waste{QStringLiteral("each wasted return moved its recipe as waste"), 0, {}};
    QHash<QString, Decimal> wasted, ingredients, expected;
    q = db::exec(db,
                 QStringLiteral("SELECT StokKodu, sum(Adet) FROM Q_Items_zayi WHERE urun = :on "
                                "GROUP BY StokKodu"),
                 {{QStringLiteral("on"), true}});
    while (q.next())
        wasted.insert(q.value(0).toString(), dec(q.value(1)));
    q = db::exec(db, QStringLiteral("SELECT ReceteKodu, StokKodu, Miktar FROM Q_ITEMS_DETAY"));
    // Each recipe line contributes the wasted quantity of its product times the amount per unit: 2
    // wasted with 0.25 of an ingredient each expect 0.5. An ingredient shared by several products
    // sums over them, and products without waste add zero.
    while (q.next())
        expected[q.value(1).toString()] += wasted.value(q.value(0).toString()) * dec(q.value(2));
    // The ingredients' own movements, marked as waste; urun is false here and true for the product
    // rows read above.
    q = db::exec(db,
                 QStringLiteral("SELECT StokKodu, sum(Adet) FROM Q_Items_mov WHERE Islem = "
                                "'Zayi' AND urun = :off GROUP BY StokKodu"),
                 {{QStringLiteral("off"), false}});
    while (q.next())
        ingredients.insert(q.value(0).toString(), dec(q.value(1)));
    // Only an upper limit, since a return need not be wasted: 1 wasted out of 3 returned passes, 4
    // out of 3 does not.
    for (auto it = wasted.cbegin(); it != wasted.cend(); ++it)
        if (it.value() > returned.perCode.value(it.key()))
            note(waste, QStringLiteral("product %1: %2 wasted, %3 returned")
                            .arg(it.key(), it.value().plainText(),
                                 returned.perCode.value(it.key()).plainText()));
    // Ingredients from both sides, so a movement without a recipe is found as well as a recipe
    // without its movement.
    QSet<QString> stock;
    for (const auto *m : {&expected, &ingredients})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            stock.insert(it.key());
    for (const QString &item : stock)
        if (expected.value(item) != ingredients.value(item))
            note(waste, QStringLiteral("ingredient %1: %2 of waste moved, %3 in the recipes")
                            .arg(item, ingredients.value(item).plainText(),
                                 expected.value(item).plainText()));

    // Bill numbers.
    Check numbers{QStringLiteral("bill numbers are unique"), 0, {}};
    // A bill may have several rows as long as they share one table and each has its own islem. Two
    // rows with islem 1 and 2 pass; two rows that both have 1 give 2 rows against 1 distinct value
    // and are reported.
    q = db::exec(db, QStringLiteral("SELECT adisyon, count(DISTINCT masa), count(*), "
                                    "count(DISTINCT islem) FROM Q_adisyon WHERE islem IS NOT NULL "
                                    "GROUP BY adisyon HAVING count(DISTINCT masa) > 1 OR count(*) "
                                    "> count(DISTINCT islem)"));
    while (q.next())
        note(numbers, QStringLiteral("bill %1 settled twice or on two tables")
                          .arg(dec(q.value(0)).plainText()));
    // A row without islem only holds the number for an open bill, so it must not remain beside a
    // settled row of the same number.
    q = db::exec(db, QStringLiteral("SELECT p.adisyon FROM Q_adisyon p WHERE p.islem IS NULL AND "
                                    "EXISTS (SELECT 1 FROM Q_adisyon s WHERE s.adisyon = "
                                    "p.adisyon AND s.islem IS NOT NULL)"));
    while (q.next())
        note(numbers, QStringLiteral("bill %1 settled and still a placeholder")
                          .arg(dec(q.value(0)).plainText()));

    // Money of each settled bill.
    Check money{
        QStringLiteral("each settled bill's cash and account rows add up to its amount due"),
        0,
        {}};
    QHash<QString, Decimal> closed, cash, account;
    q = db::exec(db,
                 QStringLiteral("SELECT adisyon, sum(tutar) FROM Q_adisyon WHERE islem IS NOT "
                                "NULL AND hall_name = :h GROUP BY adisyon"),
                 h);
    while (q.next())
        closed.insert(dec(q.value(0)).plainText(), dec(q.value(1)));
    // On a bill's cash rows AADI holds the hall and ADEGIS the bill number; on handover rows the
    // same AADI column names the other desk.
    q = db::exec(db,
                 QStringLiteral("SELECT ADEGIS, sum(Alacak) FROM Q_kasa_detay WHERE AADI = :h "
                                "GROUP BY ADEGIS"),
                 h);
    while (q.next())
        cash.insert(dec(q.value(0)).plainText(), dec(q.value(1)));
    q = db::exec(db,
                 QStringLiteral("SELECT ads, sum(Borc) FROM Q_Customer_details WHERE Salon = "
                                ":h GROUP BY ads"),
                 h);
    while (q.next())
        account.insert(dec(q.value(0)).plainText(), dec(q.value(1)));
    // A bill charged to a hotel room has its money on the room's folio instead of a desk.
    QHash<QString, Decimal> folio;
    q = db::exec(db,
                 QStringLiteral("SELECT detay, sum(borc) FROM folioextra WHERE ack = :h "
                                "GROUP BY detay"),
                 h);
    while (q.next())
        folio.insert(dec(q.value(0)).plainText(), dec(q.value(1)));
    QSet<QString> bills;
    for (const auto *m : {&closed, &cash, &account, &folio})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            bills.insert(it.key());
    // Adds the payments the terminals reported, so one that left no rows at all is still examined,
    // with 0 closed against its due.
    for (auto it = facts.paidDue.cbegin(); it != facts.paidDue.cend(); ++it)
        bills.insert(it.key());
    for (const QString &bill : bills) {
        const Decimal paid = closed.value(bill);
        const bool dueKnown = facts.paidDue.contains(bill);
        // The closed amount must equal cash plus room charges, and separately the account rows. A
        // bill of 120 signed to a room has cash 0, room 120 and account 120. The due is compared
        // only if a terminal reported it, since a payment cut off by a kill has no due on record
        // and is judged by its rows alone.
        if (paid != cash.value(bill) + folio.value(bill) || paid != account.value(bill) ||
            (dueKnown && paid != facts.paidDue.value(bill)))
            note(money,
                 QStringLiteral("bill %1: closed %2, cash %3, room %4, account %5, due %6")
                     .arg(bill, paid.plainText(), cash.value(bill).plainText(),
                          folio.value(bill).plainText(),
                          account.value(bill).plainText(),
                          dueKnown ? facts.paidDue.value(bill).plainText() : QStringLiteral("?")));
    }

    // Rooms: every row of a reservation carries its totals so far, however many terminals
    // charged it at once. The demo's stays begin with nothing charged or paid.
    Check rooms{QStringLiteral("each room's folio rows carry the sum of its charges"), 0, {}};
    // Smallest and largest both equal to the sum means that every row carries it. After charges of
    // 100 and 50 with nothing paid, both rows must show 150 as total and 150 as remaining; a
    // charge that overlooked another one would leave 100 or 50 in a row.
    q = db::exec(db, QStringLiteral("SELECT rezno, sum(borc), min(topborc), max(topborc), "
                                    "min(kalan), max(kalan), max(topalacak) FROM folioextra "
                                    "GROUP BY rezno"));
    while (q.next()) {
        const Decimal charged = dec(q.value(1));
        if (dec(q.value(2)) != charged || dec(q.value(3)) != charged ||
            dec(q.value(4)) != charged - dec(q.value(6)) ||
            dec(q.value(5)) != charged - dec(q.value(6)))
            note(rooms, QStringLiteral("reservation %1: charges %2, totals %3..%4")
                            .arg(dec(q.value(0)).plainText(), charged.plainText(),
                                 dec(q.value(2)).plainText(), dec(q.value(3)).plainText()));
    }

    // Handovers: each number is one pair, money out of one desk and the same money into
    // another, and is what a terminal said it saved.
    Check handovers{
        QStringLiteral("each handover is one pair of rows, as its terminal saved it"), 0, {}};
    const QHash<QString, Decimal> moved = checkHandovers(db, facts, handovers);
    Check entries{QStringLiteral("each desk receipt or payment is one cash row and one account "
                                 "row, as its terminal saved it"),
                  0,
                  {}};
    const QHash<QString, Decimal> entered = checkCashEntries(db, facts, entries);

    // Cash desks: the balance the cash screens show against the money of the closed bills and
    // what the handovers moved.
    Check desks{QStringLiteral("each cash desk's balance equals the sum over its rows"), 0, {}};
    QHash<QString, Decimal> balance, takings;
    q = db::exec(db,
                 QStringLiteral("SELECT HESADI, sum(Bakiye) FROM Q_kasagunluk GROUP BY HESADI"));
    while (q.next())
        balance.insert(q.value(0).toString(), dec(q.value(1)));
    q = db::exec(db, QStringLiteral("SELECT kasiyer, sum(tutar) FROM Q_adisyon WHERE islem IS NOT "
                                    "NULL GROUP BY kasiyer"));
    while (q.next())
        takings.insert(q.value(0).toString(), dec(q.value(1)));
    // What went to a room was signed for, not taken: it is on the folio under the cashier.
    q = db::exec(db, QStringLiteral("SELECT emp, sum(borc) FROM folioextra GROUP BY emp"));
    // Takings start from everything the cashier closed, so room charges are taken off again: 500
    // closed with 120 on rooms leaves 380. The lookup works because emp, kasiyer and HESADI hold
    // the same desk names.
    while (q.next())
        takings[q.value(0).toString()] -= dec(q.value(1));
    QSet<QString> desksSeen;
    for (const auto *m : {&balance, &takings})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            desksSeen.insert(it.key());
    // Adds desks that only took part in handovers or entries and so may have neither takings nor a
    // balance row.
    for (const auto *m : {&moved, &entered})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            desksSeen.insert(it.key());
    for (const QString &desk : desksSeen)
        if (balance.value(desk) != takings.value(desk) + moved.value(desk) + entered.value(desk))
            note(desks, QStringLiteral("%1: balance %2, takings %3, handed over %4, entries %5")
                            .arg(desk, balance.value(desk).plainText(),
                                 takings.value(desk).plainText(), moved.value(desk).plainText(),
                                 entered.value(desk).plainText()));

    // Tables: clearing resets the header, deletes the lines and the owed tickets together; an
    // open table has its waiter and a total.
    Check tables{QStringLiteral("no table is left half-cleared"), 0, {}};
    // A return may empty a billed table, which keeps its bill number; complimentary lines may
    // leave lines with a total of 0.
    q = db::exec(
        db,
        QStringLiteral("SELECT t.Masa, t.total, t.adisyaz, coalesce(t.Adsno, 0), "
                       "coalesce(t.waiter, ''), (SELECT count(*) FROM Q_master_detay d "
                       "WHERE d.hall_name = t.hall_name AND d.masa = t.Masa), (SELECT "
                       "count(*) FROM Q_master_delete x WHERE x.hall_name = t.hall_name "
                       "AND x.masa = t.Masa AND coalesce(x.iade, 0) = 0), (SELECT "
                       "coalesce(sum(d.total), 0) FROM Q_master_detay d WHERE d.hall_name = "
                       "t.hall_name AND d.masa = t.Masa), (SELECT count(*) FROM Q_bugs b WHERE "
                       "b.sebep = 'Iade' AND b.hall_name = t.hall_name AND b.masa = t.Masa AND "
                       "b.adisyon = t.Adsno) FROM Q_master_table t WHERE t.hall_name = :h"),
        h);
    // Columns are read by position, so the SELECT and these indexes must change together: 0 table,
    // 1 total, 2 adisyaz, 3 bill number, 4 waiter, 5 lines, 6 waiting order tickets, 7 sum of the
    // lines, 8 returns on the current bill. Waiting cancellations are not in column 6, because a
    // return can empty a table before its cancellation is printed.
    while (q.next()) {
        const QString table = q.value(0).toString();
        const Decimal total = dec(q.value(1));
        const int lines = q.value(5).toInt();
        const bool billEmptiedByReturn = q.value(8).toInt() > 0;
        // The exception for returns covers the bill number alone. A set adisyaz, a waiting order
        // ticket or a total other than zero is reported on an empty table in any case.
        if (lines == 0 && (q.value(2).toBool() ||
                           (!dec(q.value(3)).isZero() && !billEmptiedByReturn) ||
                           q.value(6).toInt() > 0 || !total.isZero()))
            note(tables, QStringLiteral("table %1: no lines, but a bill, owed tickets or a total")
                             .arg(table));
        // A total of zero is accepted only if the lines themselves do not add up to more than
        // zero; lines worth 40 under a header total of 0 are reported.
        if (lines > 0 && (q.value(4).toString().isEmpty() || total.isNegative() ||
                          (total.isZero() && dec(q.value(7)) > Decimal())))
            note(tables, QStringLiteral("table %1: lines, but no waiter or total").arg(table));
    }
    // The individual counts stand in the text and their sum in the violations field, so the reader
    // can see how much of the run the tolerances above had to cover.
    const Check interrupted{
        QStringLiteral("  adds, sends, payments, handovers, desk entries cut off by a kill or a "
                       "restart: %1, %2, %3, %4, %5")
            .arg(facts.addsInDoubt)
            .arg(facts.sendsInDoubt)
            .arg(facts.paysInDoubt)
            .arg(facts.handoversInDoubt)
            .arg(facts.entriesInDoubt),
        facts.addsInDoubt + facts.sendsInDoubt + facts.paysInDoubt + facts.handoversInDoubt +
            facts.entriesInDoubt,
        {},
        false};
    return {interrupted, items,     tickets,   cancels, reprinted, waste, numbers,
            money,       rooms,     handovers, entries, desks,     tables};
}

} // namespace kavrano::bench
