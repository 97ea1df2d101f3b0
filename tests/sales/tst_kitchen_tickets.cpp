// The kitchen's tickets byte for byte: control bytes, widths, dots, the extras wrapping,
// transliteration and the single-byte code page.
#include "sales/kitchen_tickets.h"

#include <QTest>
#include <initializer_list>

using namespace kavrano;

namespace {

// Chosen for their Turkish letters: on paper they must read Bahce Ust Kat and Sukru Isik.
const QString hall = QStringLiteral("Bahçe Üst Kat");
const QString waiter = QStringLiteral("Şükrü Işık");

// The parse result is dereferenced without a check, so the text has to be a valid decimal number.
Decimal qty(const char *text) {
    return *Decimal::fromString(QString::fromLatin1(text));
}

// Without extras an item prints no "+" line, and group 0 sorts ahead of the numbered groups on an
// order ticket.
TicketItem item(qint64 id, const QString &product, const char *quantity, const QString &extras = {},
                int group = 0) {
    return TicketItem{id, product, qty(quantity), extras, group};
}

// Every line ends in CR LF; literals split where a hex escape would run into a letter.
QByteArray lines(std::initializer_list<QByteArray> list) {
    QByteArray out;
    for (const QByteArray &line : list)
        out += line + "\r\n";
    return out;
}

const QByteArray dashes = "-----------------------------------------";

// The extras of the longest kind: seven lines of 33, and a tail past 231 that is cut.
const QString longExtras = QStringLiteral("Acı biber olmasın, soğan az olsun"
                                          " yoğurt ayrı kapta gelsin; ekmek "
                                          "kızarmış olsun, domates çıkarılsı"
                                          "n, Şükrü Bey'in masası İçin özel "
                                          "hazırlansın. Çatal bıçak iki takı"
                                          "m. Ödemeyi Gülşen Hanım yapacak. "
                                          "Ürünler sıcak gelsin, güzel olsun"
                                          "KESILECEK");

// Typed text with control characters in it: ESC, BEL, GS, CR LF, DEL and a C1 control. What
// follows an ESC is printable text and stays; without its ESC it is no command.
QString dirty(const QString &text) {
    const qsizetype half = text.size() / 2;
    return QStringLiteral("\x1b") + text.left(half) + QStringLiteral("\x07\r\n\x7f") +
           QChar(0x9b) + text.mid(half) + QStringLiteral("\x1d\t");
}

// Fixes table 12, 4 guests and the time, which orderHead below spells out again. The items are the
// part that varies.
OrderTicket orderTicket(QList<TicketItem> items) {
    return OrderTicket{hall,     QStringLiteral("12"), waiter, QStringLiteral("14:05:09"),
                       qty("4"), std::move(items)};
}

} // namespace

// The first test compares with bytes written out by hand; the second compares two outputs of the
// same function and so relies on the first for the layout.
class TestKitchenTickets : public QObject {
    Q_OBJECT

private slots:
    void ticketBytes_data();
    void ticketBytes();
    void typedControlBytesAreDropped_data();
    void typedControlBytesAreDropped();
};

// Both columns are computed here, so the ticket functions run while the rows are being built and
// the test function merely compares.
void TestKitchenTickets::ticketBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    // What an order ticket with the values from orderTicket() starts with, whatever its items are.
    // It is shared by the kitchen and the bar row.
    const QByteArray orderHead = lines(
        {"\x1b!0", "Bahce Ust Kat   12", "\x1b!\x10", "         Sukru Isik   14:05:09Pax  4"});
    // The blank lines and closing commands after the last item. The "C" stands in its own literal
    // because it is a hex digit and would be read as part of the escape before it.
    const QByteArray orderTail = lines({"", "", "", "\x1b!", "\x1b",
                                        "\x1b"
                                        "i",
                                        "\x1b"
                                        "C\x03\x02\x03"});

    // Items arrive with groups 3, 1, 1 and print as 1, 1, 3, the two equal ones in the order
    // given. A dashed line precedes each item, even within a group. Extras break after 33
    // characters regardless of words, so a line can start with a space: 7 x 33 = 231 characters
    // are kept and KESILECEK is lost. The second item's 33 + 33 + 4 characters make three lines.
    QTest::newRow("order: kitchen, group order, name cut at 50, extras wrapped and cut")
        << orderTicketBytes(orderTicket(
               {item(11, QStringLiteral("Sütlaç"), "2", {}, 3),
                item(10, QStringLiteral("İskender Döner Porsiyon"), "1.5", longExtras, 1),
                item(12, QStringLiteral("Çoban Salatası Büyük Boy Yeşillikli Özel Günün Tabağı"),
                     "1",
                     QStringLiteral("Limon ayrı gelsin; sosu DAĞ usulü"
                                    " yapın, maydanozu bol olsun lütfe"
                                    "nız."),
                     1)}))
        << orderHead +
               lines({dashes, "1.5  Iskender Doner Porsiyon", "+ Aci biber olmasin, sogan az olsun",
                      "+  yogurt ayri kapta gelsin; ekmek ", "+ kizarmis olsun, domates cikarilsi",
                      "+ n, Sukru Bey'in masasi Icin ozel ", "+ hazirlansin. Catal bicak iki taki",
                      "+ m. Odemeyi Gulsen Hanim yapacak. ", "+ Urunler sicak gelsin, guzel olsun",
                      dashes, "1  Coban Salatasi Buyuk Boy Yesillikli Ozel Gunun Tab",
                      "+ Limon ayri gelsin; sosu DAG usulu", "+  yapin, maydanozu bol olsun lutfe",
                      "+ niz.", dashes, "2  Sutlac"}) +
               orderTail;

    // 100 characters of extras are 3 x 33 + 1, so a fourth line holds the single "r". The letter â
    // is not turned into plain a but goes out as the one byte E2, unlike the Turkish letters
    // around it.
    QTest::newRow("order: bar, extras of exactly 100, code page letter")
        << orderTicketBytes(orderTicket({item(20, QStringLiteral("Türk Kahvesi Orta Şekerli"), "2",
                                              QStringLiteral("Şekersiz, fincan sıcak olsun; köp"
                                                             "üklü olsun, yanında su ve lokum g"
                                                             "elsin, Ğ ile yazılan bir not da v"
                                                             "r"),
                                              5),
                                         item(21, QStringLiteral("Kâse Ayran"), "10", {}, 7)}))
        << orderHead +
               lines({dashes, "2  Turk Kahvesi Orta Sekerli", "+ Sekersiz, fincan sicak olsun; kop",
                      "+ uklu olsun, yaninda su ve lokum g", "+ elsin, G ile yazilan bir not da v",
                      "+ r", dashes,
                      "10  K\xe2"
                      "se Ayran"}) +
               orderTail;

    // No items means no ticket at all: the result is empty, without head or closing commands, so a
    // printer is not made to cut blank paper.
    QTest::newRow("order: department without items")
        << orderTicketBytes(orderTicket({})) << QByteArray();

    // A name takes 32 columns, filled with dots or cut, as in "Ozel Soslu Ag". After a space the
    // quantity is right-aligned in 4 columns; 12.25 needs 5 and is printed in full, making the
    // line one longer. The extras are given to show that they are left out here.
    QTest::newRow("cancellation")
        << cancelTicketBytes(CancelTicket{
               hall,
               QStringLiteral("12"),
               waiter,
               QStringLiteral("14.12.2026"),
               QStringLiteral("14:05:09"),
               {item(30, QStringLiteral("Çorba"), "2", QStringLiteral("not printed")),
                item(31, QStringLiteral("Güveçte Kuzu İncik Özel Soslu Ağır Ateşte"), "1.5"),
                item(32, QStringLiteral("Su"), "12.25")}})
        << lines({"\x1b!\x14", "       I A D E / CANCEL   ", "\x1b!\x10",
                  "P.O.S.:Bahce Ust Kat   14.12.2026  14:05:09", "  Sukru Isik   12", dashes,
                  "Corba...........................    2", "Guvecte Kuzu Incik Ozel Soslu Ag  1.5",
                  "Su.............................. 12.25", "", "",
                  "\x1b"
                  "e",
                  "\x1b!", "\x1b",
                  "\x1b"
                  "i"});

    // Here names are cut at 35 columns, and extras are printed and broken after 33 characters.
    // "Sira" shows 57, the queue id of the first item; 58 and 59 appear nowhere. An item with an
    // empty name still gets its line, made of dots and the quantity.
    QTest::newRow("food copy")
        << foodCopyBytes(FoodCopy{
               hall,
               QStringLiteral("12"),
               waiter,
               QStringLiteral("14.12.2026"),
               QStringLiteral("14:05:09"),
               qty("4"),
               {item(57, QStringLiteral("Mercimek Çorbası"), "2", QStringLiteral("Limonlu")),
                item(58, QStringLiteral("Izgara Köfte Porsiyon Pilav ve Söğüş Tabağı"), "1.5",
                     QStringLiteral("Köfteler iyi pişsin, söğüşte soğan olmasın")),
                item(59, QString(), "1")}})
        << lines({"\x1b!\x10",
                  "Garson: Sukru Isik    Masa:12 pax4",
                  "\x1b!\x0e",
                  "Sira  :57  P.O.S.:Bahce Ust Kat",
                  "Tarih Saat:14.12.2026 / 14:05:09",
                  "URUN ADI                            ADET",
                  "---------------------------       ----",
                  "Mercimek Corbasi...................    2",
                  "+ Limonlu",
                  "Izgara Kofte Porsiyon Pilav ve Sogu  1.5",
                  "+ Kofteler iyi pissin, soguste soga",
                  "+ n olmasin",
                  "..................................    1",
                  "",
                  "",
                  "",
                  "\x1b!",
                  "\x1b",
                  "\x1b"
                  "i",
                  "\x1b"
                  "C\x03\x02\x03",
                  "",
                  "",
                  "\x1bp0d",
                  "\x1bp1d"});

    // Common to both fire tickets. The "e" is split off because it is a hex digit and would
    // otherwise join the escape before it.
    const QByteArray fireTail = lines({"", "",
                                       "\x1b"
                                       "e",
                                       "\x1b!", "\x1b",
                                       "\x1b"
                                       "i",
                                       "-------------", "", "", ""});
    // A fire ticket is about one product, so its name and quantity share a line and there is no
    // list.
    QTest::newRow("fire course") << fireTicketBytes(FireTicket{hall, QStringLiteral("7"),
                                                               QStringLiteral("Şiş Köfte Güveç"),
                                                               qty("2")})
                                 << lines({"\x1b!\x10", "----MARS----",
                                           "POS :Bahce Ust Kat  Masa: 7", "\x1b!\x0e",
                                           "Sis Kofte Guvec    Adet:..2"}) +
                                        fireTail;
    QTest::newRow("fire course, half portion")
        << fireTicketBytes(FireTicket{QStringLiteral("İÇ SALON"), QStringLiteral("3"),
                                      QStringLiteral("Ağır Çığ Köfte"), qty("0.5")})
        << lines({"\x1b!\x10", "----MARS----", "POS :IC SALON  Masa: 3", "\x1b!\x0e",
                  "Agir Cig Kofte    Adet:..0.5"}) +
               fireTail;
}

// Splitting at the line feed leaves the carriage return on each piece, so a line that lost its CR
// is reported as different too.
void TestKitchenTickets::ticketBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    // Line by line first, so that a failure names the line that differs.
    QCOMPARE(bytes.split('\n'), expected.split('\n'));
    QCOMPARE(bytes, expected);
}

// Each row builds the same ticket twice, once with control characters in the typed texts and once
// without. The two outputs must be identical.
void TestKitchenTickets::typedControlBytesAreDropped_data() {
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("clean");
    const auto items = [](bool withControls) {
        const auto t = [&](const QString &s) { return withControls ? dirty(s) : s; };
        // The long extras matter most here. Controls have to be removed before the text is broken
        // at 33 and cut at 231; if they were counted first, the breaks would move and the outputs
        // would differ.
        return QList<TicketItem>{item(10, t(QStringLiteral("İskender")), "1", t(longExtras), 1),
                                 item(11, t(QStringLiteral("Çay")), "2", t(QStringLiteral("açık")))};
    };
    // Hall, table and waiter are made dirty as well as the items. The time is left alone, being
    // the clock's and not typed by anyone.
    const auto order = [&](bool withControls) {
        OrderTicket ticket = orderTicket(items(withControls));
        if (withControls) {
            ticket.hall = dirty(ticket.hall);
            ticket.table = dirty(ticket.table);
            ticket.waiter = dirty(ticket.waiter);
        }
        return ticket;
    };
    QTest::newRow("order ticket") << orderTicketBytes(order(true)) << orderTicketBytes(order(false));
    // Takes its fields from order(), so the dirty texts are the same in every kind of ticket. The
    // date is equal on both sides and cannot cause a difference.
    const auto cancel = [&](bool withControls) {
        const OrderTicket o = order(withControls);
        return CancelTicket{o.hall, o.table, o.waiter, QStringLiteral("14.03.2025"), o.time,
                            o.items};
    };
    QTest::newRow("cancel ticket")
        << cancelTicketBytes(cancel(true)) << cancelTicketBytes(cancel(false));
    const auto copy = [&](bool withControls) {
        const OrderTicket o = order(withControls);
        return FoodCopy{o.hall, o.table, o.waiter, QStringLiteral("14.03.2025"), o.time, o.pax,
                        o.items};
    };
    QTest::newRow("food copy") << foodCopyBytes(copy(true)) << foodCopyBytes(copy(false));
    // Uses the first item's product with a fixed quantity of 2, as this ticket has room for one
    // product and no extras.
    const auto fire = [&](bool withControls) {
        const OrderTicket o = order(withControls);
        return FireTicket{o.hall, o.table, o.items.first().product, qty("2")};
    };
    QTest::newRow("fire ticket") << fireTicketBytes(fire(true)) << fireTicketBytes(fire(false));
}

// The ticket's own control bytes stay; none typed in a name, note or extra reaches the printer.
void TestKitchenTickets::typedControlBytesAreDropped() {
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, clean);
    // Two empty results would be equal and prove nothing, so the clean ticket must have content.
    QVERIFY(!clean.isEmpty());
    // Compared as hex because the bytes in question are invisible in a failure message.
    QCOMPARE(typed.toHex(' '), clean.toHex(' '));
}

QTEST_GUILESS_MAIN(TestKitchenTickets)
#include "tst_kitchen_tickets.moc"
