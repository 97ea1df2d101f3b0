/*
 * Plays one terminal of a restaurant for as long as the day lasts, against the real order,
 * kitchen, billing, payment and cash code. `runWorker` builds a `Terminal`, whose loop picks a
 * table, reads its state and takes the next plausible action, with errors leading to a reconnect.
 * Timings and counts gather per kind of action and go to stdout as JSON. Adds, sends, settlements,
 * handovers and desk entries also write a line to the journal before they touch the database and
 * another once their outcome is known. `exportTarget` and `importTarget` carry the database target
 * between processes through the environment, and must agree on the order of its fields.
 */
#include "bench/service_day/terminal_worker.h"

#include "billing/bill_printing.h"
#include "cash/cash_entries.h"
#include "cash/cash_handover.h"
#include "common/session.h"
#include "payment/pay_flow.h"
#include "payment/room_charge.h"
#include "sales/kitchen_dispatch.h"
#include "sales/order_entry.h"
#include "sales/table_map.h"
#include "sales/table_view.h"
#include "voids/complimentary.h"
#include "voids/returns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kavrano::bench {

namespace {

// The one connection of the process. `reconnect` removes it by this name before `connectDatabase`
// opens it again.
const QString Connection = QStringLiteral("terminal");
const QString Cashier = QStringLiteral("Kasiyer Ayşe");
const QString CentralDesk = QStringLiteral("Merkez Kasa"); // where handovers take the cash
const QString EntryAccount = QStringLiteral("Cari Müşteri"); // of the desk's receipts and payments
// The demo hotel's guests, whose tables now and then sign to their room.
const QStringList Rooms = {QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("401")};
const QStringList Waiters = {QStringLiteral("Garson Mehmet"), QStringLiteral("Garson Elif")};
// Barcodes and quick-sale numbers of the demo menu, as typed or scanned at order entry.
const QStringList CodeEntries = {QStringLiteral("8690000000011"),
                                 QStringLiteral("8690000000028"),
                                 QStringLiteral("8690000000035"),
                                 QStringLiteral("8690000000042"),
                                 QStringLiteral("1"),
                                 QStringLiteral("2"),
                                 QStringLiteral("3")};

// What one kind of action has gathered. Each sample goes to either `ms` or `coldMs`; those in
// `ownMs` are in `ms` as well, so the two must not be added together.
struct Figures {
    QList<double> ms;
    QList<double> coldMs;
    QList<double> ownMs; // warm, on tables no other terminal works
    bool warm = false;
    quint64 statements = 0;
    int refused = 0;
    int errors = 0;
    int printerFailures = 0;
};

struct Product {
    QString code;
    QString name;
    QString group;
};

// The answers of a waiter taking an item back: the quantity asked for, a note, waste now and
// then, and the cancel of the table only when nothing is left on it.
class ReturnAnswers : public voids::AnsweredReturn {
public:
    ReturnAnswers(QSqlDatabase db, QString hall, QString table)
        : db_(std::move(db)), hall_(std::move(hall)), table_(std::move(table)) {}
    // Reads the lines afresh when the question is put, so items that another terminal has added to
    // a shared table meanwhile keep it from being cancelled.
    bool cancelTable(const Refusal &) override {
        return sales::readTableLines(db_, hall_, table_).isEmpty();
    }

private:
    QSqlDatabase db_;
    QString hall_;
    QString table_;
};

// What `step` decides on. The defaults also stand for a table without a row, which then counts as
// one to open.
struct TableState {
    int lines = 0;
    int queued = 0;
    bool printed = false;
};

// The journal: whole lines through write(2), so a SIGKILL loses at most the line not yet
// written, never one half-written in a buffer.
class Journal {
public:
    // O_APPEND keeps what the file already holds and puts each line at its end.
    explicit Journal(const QString &path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    ~Journal() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // One call for the text and its newline together. A short write is reported but not repeated,
    // and the day goes on.
    void write(const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) != bytes.size())
            std::fprintf(stderr, "journal write failed\n");
    }

private:
    int fd_ = -1;
};

class Terminal {
public:
    // Keeps a reference to the options, so they must outlive the terminal. Mixing the terminal's
    // name into the seed gives the terminals of one day different draws from the same seed; the
    // name also fixes the waiter for the whole run.
    explicit Terminal(const WorkerOptions &o)
        : o_(o), rng_(quint32(o.seed ^ qHash(o.terminal))), journal_(o.journalPath),
          waiter_(Waiters.at(int(qHash(o.terminal) % 2))) {}

    // Only errors inside the loop lead to a reconnect. One from the first connection, from
    // `drain`, or from a reconnect that has run out of time leaves this method and ends the work
    // in `runWorker`.
    void run() {
        connectDatabase();
        if (o_.drain) {
            drain();
            return;
        }
        if (o_.thinkMs > 0) // the terminals were not all switched on at the same moment
            QThread::msleep(ulong(rng_.bounded(quint32(o_.thinkMs) + 1)));
        QElapsedTimer sinceReport;
        sinceReport.start();
        // The deadline is looked at between actions only: one begun just before it still runs to
        // its end and is counted.
        while (QDateTime::currentDateTime() < o_.deadline) {
            // Figures so far, now and then: a terminal that is killed still counts what it did.
            if (sinceReport.elapsed() >= 2000) {
                printReport();
                sinceReport.restart();
            }
            try {
                // `actions_` starts at 0, so the map is built before the first step and then
                // before every tenth. If building it throws, the step of that round is skipped.
                if (actions_ % 10 == 0)
                    refreshMap();
                step();
            } catch (const db::Error &e) {
                // `timed` and `state` set `current_` before their work, so the error lands on the
                // kind that was running. `timed` records no sample for work that throws.
                ++figures_[current_].errors;
                std::fprintf(stderr, "%s: %s: %s\n", qPrintable(o_.terminal), qPrintable(current_),
                             e.what());
                reconnect();
            }
            // Counts failed rounds too, so an error in the map does not make the next round build
            // it again.
            ++actions_;
            // People are not in step: half to one and a half times the pause.
            if (o_.thinkMs > 0)
                QThread::msleep(ulong(o_.thinkMs / 2 + int(rng_.bounded(quint32(o_.thinkMs) + 1))));
        }
    }

    // Each report holds all figures since the start, so a later one replaces the earlier ones and
    // they must not be summed. Without the flush, a report to a pipe could sit in the stdio buffer
    // and be lost with a kill.
    void printReport() const {
        std::printf("%s\n", QJsonDocument(report()).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }

    // Hands out the single samples rather than averages, so that whoever reads several terminals
    // can still work out percentiles over all of them.
    QJsonObject report() const {
        QJsonObject kinds;
        for (auto it = figures_.cbegin(); it != figures_.cend(); ++it) {
            QJsonArray ms, coldMs, ownMs;
            for (double v : it->ms)
                ms.append(v);
            for (double v : it->coldMs)
                coldMs.append(v);
            for (double v : it->ownMs)
                ownMs.append(v);
            kinds.insert(it.key(),
                         QJsonObject{{QStringLiteral("ms"), ms},
                                     {QStringLiteral("coldMs"), coldMs},
                                     {QStringLiteral("ownMs"), ownMs},
                                     {QStringLiteral("statements"), qint64(it->statements)},
                                     {QStringLiteral("refused"), it->refused},
                                     {QStringLiteral("errors"), it->errors},
                                     {QStringLiteral("printerFailures"), it->printerFailures}});
        }
        return {{QStringLiteral("terminal"), o_.terminal},
                {QStringLiteral("kinds"), kinds},
                {QStringLiteral("peakKiB"), peakMemoryKiB()}};
    }

private:
    void connectDatabase() {
        db_ = db::open(o_.target, Connection);
        // Keeps the samples but makes the next action of each kind count as cold again, since the
        // new connection starts without the caches of the old one.
        for (Figures &f : figures_)
            f.warm = false;
        // Read once per connection. `add` draws from this list without checking it, so the
        // database needs at least one item with URUN set.
        products_.clear();
        db::Rows q = db::exec(db_,
                               QStringLiteral("SELECT KODU, ADI, GRUP FROM Q_ITEMS WHERE "
                                              "URUN = :on ORDER BY KODU"),
                               {{QStringLiteral("on"), true}});
        while (q.next())
            products_.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }

    // The server may be restarting: keep trying until it is back or the day is over.
    void reconnect() {
        for (;;) {
            // Qt wants no handle left on a connection when it is removed, so the member lets go
            // first. The handles held by sessions and answers went when the error unwound their
            // scopes.
            db_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(Connection);
            try {
                connectDatabase();
                return;
            } catch (const db::Error &) {
                // Thirty seconds of grace past the deadline, with a try about every 200 ms. After
                // that the last connection error goes up through `run` and the terminal gives up.
                if (QDateTime::currentDateTime() >= o_.deadline.addSecs(30))
                    throw;
                QThread::msleep(200);
            }
        }
    }

    // Runs `work` and files its time and its number of statements under `kind`. Refused actions
    // are timed like those that succeed; they differ only in the `refused` count that the work
    // itself raises. Calls must not be nested, as the inner one would leave its own name in
    // `current_`.
    template <typename Work> void timed(const QString &kind, Work work) {
        current_ = kind;
        const quint64 before = db::statementCount();
        QElapsedTimer timer;
        timer.start();
        work();
        Figures &f = figures_[kind];
        // The first of each kind on a new connection pays for the server's catalog caches and
        // the driver's set-up: kept apart, as a terminal does it once a day.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        (f.warm ? f.ms : f.coldMs).append(ms);
        // Work on a shared table may wait for the other terminal's locks, so it stays out of
        // `ownMs`. `step` sets the flag before the first look at the table.
        if (f.warm && !sharedTable_)
            f.ownMs.append(ms);
        f.warm = true;
        f.statements += db::statementCount() - before;
    }

    // Gets all three answers in one statement, so the counts and the printed flag belong together.
    // On a shared table they can be out of date by the time `step` acts on them, and the actions
    // must cope with that by refusing.
    TableState state(const QString &table) {
        current_ = QStringLiteral("look");
        db::Rows q = db::exec(
            db_,
            QStringLiteral("SELECT t.adisyaz, (SELECT count(*) FROM Q_master_detay d WHERE "
                           "d.hall_name = t.hall_name AND d.masa = t.Masa), (SELECT count(*) FROM "
                           "Q_master_delete q WHERE q.hall_name = t.hall_name AND q.masa = "
                           "t.Masa) FROM Q_master_table t WHERE t.hall_name = :h AND t.Masa = :m"),
            {{QStringLiteral("h"), o_.hall}, {QStringLiteral("m"), table}});
        TableState s;
        if (q.next()) {
            s.printed = q.value(0).toBool();
            s.lines = q.value(1).toInt();
            s.queued = q.value(2).toInt();
        }
        return s;
    }

    // With both lists filled, one pick in five is a shared table; with no own tables, all are. At
    // least one list must hold a table, since an index into an empty one is out of range.
    QString pickTable() {
        if (!o_.sharedTables.isEmpty() && (o_.tables.isEmpty() || rng_.bounded(5) == 0))
            return o_.sharedTables.at(int(rng_.bounded(quint32(o_.sharedTables.size()))));
        return o_.tables.at(int(rng_.bounded(quint32(o_.tables.size()))));
    }

    // One action, chosen by the state of a random table. The order of the branches matters: a
    // table with queued items is never billed or paid from here, because its tickets have to go
    // out first. For example, 5 lines with 2 queued lead to a send, unless the one-in-twelve
    // correction comes first. With 5 lines, none queued and no bill printed, six in ten draws add
    // another item and the rest print the bill; from 9 lines on it is always the bill.
    void step() {
        // Now and then the cashier hands cash over to the central desk.
        if (rng_.bounded(40) == 0) {
            handover();
            return;
        }
        // ... and takes a payment on an account, or pays one out.
        if (rng_.bounded(40) == 0) {
            cashEntry();
            return;
        }
        const QString table = pickTable();
        sharedTable_ = o_.sharedTables.contains(table);
        TableState s;
        timed(QStringLiteral("look"), [&] { s = state(table); });
        if (s.lines == 0) {
            // A refusal is only counted. The add that follows runs either way and gets its own
            // answer from the order code.
            timed(QStringLiteral("open"), [&] {
                if (!openTable(db_, o_.hall, table, waiter_, 1 + int(rng_.bounded(4))).ok())
                    ++figures_[QStringLiteral("open")].refused;
            });
            add(table);
        } else if (rng_.bounded(12) == 0) {
            correct(table);
        } else if (s.printed && s.queued == 0 && rng_.bounded(8) == 0) {
            chargeRoom(table);
        } else if (s.printed && s.queued == 0) {
            pay(table);
        } else if (s.queued > 0 && (s.lines >= 3 || rng_.bounded(2) == 0)) {
            send(table);
        } else if (s.lines < 3 || (s.lines < 9 && rng_.bounded(10) < 6)) {
            add(table);
        } else if (s.queued > 0) {
            send(table);
        } else {
            bill(table);
        }
    }

    void refreshMap() {
        timed(QStringLiteral("map"),
              [&] { buildTableMap(db_, o_.hall, 10, QTime::currentTime()); });
    }

    // Draws one of four ways to order: 20 in 100 by barcode or quick number, 25 by typed code, 40
    // by tile, and 15 by tile with an extra where there is one. If the database throws, no closing
    // line is written, so an "A+" without its "A=" or "A!" means that the outcome is unknown.
    void add(const QString &table) {
        const quint32 way = rng_.bounded(100);
        const QString seq = QString::number(++journalSeq_);
        // Called only once the items are known and before the first change to the database. The
        // closing line carries the same sequence number: "A+" with 7 is answered by "A=" or "A!"
        // with 7.
        const auto begin = [&](const QString &items) {
            journal_.write(QStringLiteral("A+\t%1\t%2\t%3\t%4").arg(seq, o_.hall, table, items));
        };
        // Lives outside the timed work because the closing line is written after the clock has
        // stopped.
        bool added = false;
        timed(QStringLiteral("add"), [&] {
            const QDateTime now = QDateTime::currentDateTime();
            if (way < 20) {
                // A barcode scanned or a quick-sale number typed.
                const QString entry =
                    CodeEntries.at(int(rng_.bounded(quint32(CodeEntries.size()))));
                const QList<sales::CodeEntryMatch> matches =
                    sales::resolveCodeEntry(db_, sales::readScaleLayout(db_), entry);
                if (matches.isEmpty())
                    return;
                QStringList items;
                for (const sales::CodeEntryMatch &m : matches)
                    items << m.item.code + QLatin1Char(':') + Decimal(1).plainText();
                begin(items.join(QLatin1Char(',')));
                // Each entry here resolves to one item: an add is whole or refused.
                added = true;
                for (const sales::CodeEntryMatch &m : matches)
                    added = sales::addByQuickCode(db_, o_.hall, table, m.item, Decimal(1),
                                                  waiter_, now)
                                .ok() &&
                            added;
                if (!added)
                    ++figures_[QStringLiteral("add")].refused;
                return;
            }
            const Product product = products_.at(int(rng_.bounded(quint32(products_.size()))));
            const Decimal quantity(1 + int(rng_.bounded(2)));
            sales::AddRequest r;
            r.hall = o_.hall;
            r.table = table;
            r.quantity = quantity;
            r.orderWaiter = waiter_;
            r.now = now;
            // The product comes back from the lookup, as it would at the keypad, so this way also
            // costs and tests that query. The journal still names the code that was drawn.
            if (way < 45) {
                // A code typed on the keypad.
                const sales::ProductChoice choice =
                    sales::lookupProductByCode(db_, o_.hall, product.code);
                r.group = choice.group;
                r.product = choice.name;
            } else {
                // A tile of the group's page.
                r.group = product.group;
                r.product = product.name;
            }
            // These draws are 45 or more, so group and name were already set from the tile.
            // Without extras the product is ordered plain.
            if (way >= 85) {
                const QList<sales::ExtraOption> extras = sales::groupExtras(db_, product.group) +
                                                         sales::productExtras(db_, product.code);
                if (!extras.isEmpty())
                    r.extras = {extras.at(int(rng_.bounded(quint32(extras.size()))))};
            }
            begin(product.code + QLatin1Char(':') + quantity.plainText());
            const Outcome<sales::AddResult> outcome = sales::addProduct(db_, r);
            added = outcome.ok();
            if (!added)
                ++figures_[QStringLiteral("add")].refused;
        });
        journal_.write((added ? QStringLiteral("A=\t") : QStringLiteral("A!\t")) + seq);
    }

    // A send that dies between its printer taking the ticket and the queue row's deletion
    // prints that ticket again next time: the journal marks such sends as in doubt.
    void send(const QString &table) {
        const QString seq = QString::number(++journalSeq_);
        journal_.write(QStringLiteral("S+\t%1\t%2\t%3").arg(seq, o_.hall, table));
        try {
            timed(QStringLiteral("send"), [&] {
                const sales::DispatchResult result =
                    sales::dispatchTable(db_, o_.hall, table, QString(), o_.programDir, {});
                // Adds one for each failure the dispatch reports, so a single send can count
                // several.
                figures_[QStringLiteral("send")].printerFailures += int(result.failures.size());
            });
        } catch (const db::Error &) {
            journal_.write(QStringLiteral("S?\t") + seq);
            // Passed on so that `run` counts the error and reconnects; the mark alone would leave
            // the terminal on a broken connection.
            throw;
        }
        // Says that the dispatch returned, not that each ticket was printed: printer failures are
        // results here, not errors.
        journal_.write(QStringLiteral("S=\t") + seq);
    }

    void bill(const QString &table) {
        timed(QStringLiteral("bill"), [&] {
            Session session(db_, o_.terminal);
            session.setHall(o_.hall);
            session.setTable(table);
            billing::BillOptions options;
            options.programDir = o_.programDir;
            const Outcome<billing::BillRun> run = billing::printBillNow(session, options);
            // A refusal and a printer failure are kept apart, and `value` is looked at only when
            // the run was accepted.
            if (!run.ok())
                ++figures_[QStringLiteral("bill")].refused;
            else if (!run.value->printed.ok)
                ++figures_[QStringLiteral("bill")].printerFailures;
        });
    }

    // One settlement of a printed table, timed as `kind` and journalled as a payment: begun
    // with the bill and its amount, done or not. `run` calls `begin` just before it settles
    // and gives whether it did; it refuses without a journal line by not calling it.
    template <typename Run> void settle(const QString &table, const QString &kind, Run run) {
        const QString seq = QString::number(++journalSeq_);
        bool settled = false;
        QString number;
        timed(kind, [&] {
            Session session(db_, o_.terminal);
            session.setHall(o_.hall);
            session.setTable(table);
            session.setCashier(Cashier);
            const payment::TableBill bill = payment::readTableBill(db_, o_.hall, table);
            // Read again because another terminal may have settled or changed the table since the
            // look. Stopping here counts as refused and leaves no trace in the journal.
            if (!bill.found || !bill.printed || bill.lines.isEmpty()) {
                ++figures_[kind].refused;
                return;
            }
            payment::Settlement settlement;
            // Hands on the bill as it was read here, so the settlement works with the state that
            // the amounts were taken from.
            settlement.seen = bill.seen();
            settlement.now = QDateTime::currentDateTime();
            settlement.date = settlement.now.date();
            const auto begin = [&](const QString &more) {
                journal_.write(QStringLiteral("P+\t%1\t%2\t%3\t%4\t%5")
                                   .arg(seq, o_.hall, table, bill.billText(),
                                        bill.subtotal.plainText()) +
                               more);
                // Also serves as the sign that the opening line was written: the closing line
                // below depends on it.
                number = bill.billText();
            };
            settled = run(session, bill, settlement, begin);
            if (!settled)
                ++figures_[kind].refused;
        });
        // Skipped when `run` refused before calling `begin`, so no "P!" appears without its "P+".
        // After a database error this is not reached, and the open "P+" leaves the outcome in
        // doubt.
        if (!number.isEmpty())
            journal_.write((settled ? QStringLiteral("P=\t") : QStringLiteral("P!\t")) + seq);
    }

    void pay(const QString &table) {
        settle(table, QStringLiteral("pay"),
               [&](const Session &session, const payment::TableBill &bill,
                   const payment::Settlement &settlement, const auto &begin) {
                   // Mixed: about half in cash, in whole lira, the rest by card.
                   const Decimal cash = (bill.subtotal / 2).round(0);
                   QList<payment::PaymentEntry> entries;
                   if (cash > Decimal())
                       entries.append({payment::kind::Cash, cash});
                   if (bill.subtotal - cash > Decimal())
                       entries.append({QStringLiteral("KREDI KARTI"), bill.subtotal - cash});
                   const payment::Account account = payment::accountOf(db_, bill.account);
                   // Asked before `begin`, so a payment known to be refused is counted but not
                   // journalled.
                   if (payment::hesapAlRefusal(bill, account, entries))
                       return false;
                   begin(QString());
                   return payment::hesapAl(session, settlement, entries).ok();
               });
    }

    // Signed to one of the hotel's rooms, which the journal line names.
    void chargeRoom(const QString &table) {
        settle(table, QStringLiteral("room"),
               [&](const Session &session, const payment::TableBill &,
                   const payment::Settlement &settlement, const auto &begin) {
                   const QString room = Rooms.at(int(rng_.bounded(quint32(Rooms.size()))));
                   // The room is one more field after the amount, which tells a room charge from a
                   // payment, as both begin with "P+".
                   begin(QStringLiteral("\t") + room);
                   payment::AnsweredQuestions answers;
                   return payment::roomCharge(session, settlement, room, answers).ok();
               });
    }

    // Journalled like a payment: begun with its desks and amount, done with its number.
    void handover() {
        const QString seq = QString::number(++journalSeq_);
        cash::HandoverEntry entry;
        entry.fromDesk = Cashier;
        entry.toDesk = CentralDesk;
        entry.type = payment::kind::Cash;
        // Whole amounts from 1 to 50, never zero.
        entry.amount = Decimal(1 + int(rng_.bounded(50)));
        journal_.write(QStringLiteral("H+\t%1\t%2\t%3\t%4")
                           .arg(seq, entry.fromDesk, entry.toDesk, entry.amount->plainText()));
        // Zero stands for "not saved" when the closing line is chosen, so this relies on saved
        // handovers having other numbers.
        qint64 number = 0;
        timed(QStringLiteral("handover"), [&] {
            const Outcome<cash::SavedHandover> saved = cash::saveHandover(db_, entry);
            if (saved.ok())
                number = saved.value->number;
            else
                ++figures_[QStringLiteral("handover")].refused;
        });
        journal_.write(number ? QStringLiteral("H=\t%1\t%2").arg(seq).arg(number)
                              : QStringLiteral("H!\t") + seq);
    }

    // Journalled like a handover: begun with its desk, kind and amount, done with its key.
    void cashEntry() {
        const QString seq = QString::number(++journalSeq_);
        cash::CashEntry entry;
        entry.desk = Cashier;
        entry.account = EntryAccount;
        entry.type = payment::kind::Cash;
        // One in three pays out, the others take in. The journal needs the direction as a word
        // because the amount is positive both ways.
        entry.kind = rng_.bounded(3) == 0 ? cash::EntryKind::Payment : cash::EntryKind::Receipt;
        entry.amount = Decimal(1 + int(rng_.bounded(80)));
        const bool in = *entry.kind == cash::EntryKind::Receipt;
        journal_.write(QStringLiteral("C+\t%1\t%2\t%3\t%4")
                           .arg(seq, entry.desk, in ? QStringLiteral("in") : QStringLiteral("out"),
                                entry.amount->plainText()));
        qint64 key = 0;
        timed(QStringLiteral("entry"), [&] {
            const Outcome<qint64> saved = cash::saveCashEntry(db_, entry);
            if (saved.ok())
                key = *saved.value;
            else
                ++figures_[QStringLiteral("entry")].refused;
        });
        journal_.write(key ? QStringLiteral("C=\t%1\t%2").arg(seq).arg(key)
                           : QStringLiteral("C!\t") + seq);
    }

    // A line taken back or given free, on any table with lines: billed ones too, and lines not
    // sent yet, which the return refuses.
    void correct(const QString &table) {
        // Read outside `timed`, so the query is not part of the figures and an error in it counts
        // under the look before it. The table may have been emptied since that look, in which case
        // nothing is done or counted.
        const QList<sales::TableLine> lines = sales::readTableLines(db_, o_.hall, table);
        if (lines.isEmpty())
            return;
        const sales::TableLine line = lines.at(int(rng_.bounded(quint32(lines.size()))));
        Session session(db_, o_.terminal);
        session.setHall(o_.hall);
        session.setTable(table);
        session.setCashier(Cashier);
        if (rng_.bounded(3) == 0) {
            timed(QStringLiteral("comp"), [&] {
                // A named object, so that the authorisation lasts until the call below has
                // returned; a temporary would end before it.
                const AuthorisedAction authorised(session, Cashier);
                if (!voids::urunIkram(session, line.id).ok())
                    ++figures_[QStringLiteral("comp")].refused;
            });
            return;
        }
        timed(QStringLiteral("return"), [&] {
            ReturnAnswers answers(db_, o_.hall, table);
            // At most one unit goes back: 1 from a line of 2, but the whole of a line of 0.5.
            answers.entry = voids::ReturnEntry{std::min(line.quantity, Decimal(1)), Cashier};
            answers.noteText = QStringLiteral("geri geldi");
            answers.wasteAnswer = rng_.bounded(2) == 0;
            const voids::ReturnResult result = voids::iade(session, line.id, answers);
            if (!result.done) {
                ++figures_[QStringLiteral("return")].refused;
                return;
            }
            // A second call, made only when the return offers it. The answers then decide by
            // whether the table is really empty.
            if (result.done->offerCancel)
                voids::cancelAfterReturn(session, answers);
        });
    }

    // After the day: every table that still owes a ticket sends it, printers all back.
    void drain() {
        // Collects the names before sending, because each send deletes rows from the very table
        // this query reads. An error here is not retried: it ends the drain with the remaining
        // tables unsent.
        QStringList owing;
        db::Rows q = db::exec(db_,
                               QStringLiteral("SELECT DISTINCT masa FROM Q_master_delete "
                                              "WHERE hall_name = :h"),
                               {{QStringLiteral("h"), o_.hall}});
        while (q.next())
            owing << q.value(0).toString();
        for (const QString &table : owing)
            send(table);
    }

    // The peak resident size as Linux reports it: from "VmHWM:  12345 kB" the part after the colon
    // is trimmed and split, giving 12345. Where the file or the line is absent the result is 0.
    static qint64 peakMemoryKiB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    const WorkerOptions &o_;
    QRandomGenerator rng_;
    Journal journal_;
    QString waiter_;
    QSqlDatabase db_;
    QList<Product> products_;
    QMap<QString, Figures> figures_;
    QString current_;
    qint64 actions_ = 0;
    // Belongs to the table of the latest `step` that picked one.
    bool sharedTable_ = false;
    // One count for all kinds of journal lines, starting at 1 in each process, so a number pairs
    // lines only within one run.
    qint64 journalSeq_ = 0;
};

} // namespace

// Returns 0 even when the terminal gave up; that shows on stderr alone. The final report is
// printed in both cases and holds what was done until then.
int runWorker(const WorkerOptions &options) {
    Terminal terminal(options);
    try {
        terminal.run();
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s: gave up: %s\n", qPrintable(options.terminal), e.what());
    }
    terminal.printReport();
    return 0;
}

// Joins the fields with the unit separator, a control character not expected in hosts, paths or
// options, so these may hold commas, colons or spaces. The password has a variable of its own and
// is never split. A new field goes at the end here and at the same index in `importTarget`.
void exportTarget(const db::ConnectionSpec &target, QStringList &environment) {
    const QStringList parts = {target.engine == db::Engine::PostgreSQL ? QStringLiteral("pg")
                                                                       : QStringLiteral("sqlite"),
                               target.host,
                               QString::number(target.port),
                               target.database,
                               target.user,
                               target.options};
    environment << QStringLiteral("KAVRANO_BENCH_TARGET=") + parts.join(QLatin1Char('\x1f'))
                << QStringLiteral("KAVRANO_BENCH_PASSWORD=") + target.password;
}

// Missing fields come out empty and the port as 0, as `value` does not fail past the end of the
// list. Any engine name other than "pg" is read as SQLite, so a further engine needs its own name
// on both sides.
db::ConnectionSpec importTarget() {
    const QStringList parts =
        qEnvironmentVariable("KAVRANO_BENCH_TARGET").split(QLatin1Char('\x1f'));
    db::ConnectionSpec target;
    target.engine =
        parts.value(0) == QLatin1String("pg") ? db::Engine::PostgreSQL : db::Engine::SQLite;
    target.host = parts.value(1);
    target.port = parts.value(2).toInt();
    target.database = parts.value(3);
    target.user = parts.value(4);
    target.options = parts.value(5);
    target.password = qEnvironmentVariable("KAVRANO_BENCH_PASSWORD");
    return target;
}

} // namespace kavrano::bench
