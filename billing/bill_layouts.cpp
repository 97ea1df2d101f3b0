/*
 * Builds the byte stream of a bill or closing receipt, line by line, from the figures in BillData.
 * billBytes picks a layout by printer number; each layout creates one Lines object, appends
 * captions, heading, items, charges, grand total and closing controls in printing order, and
 * returns the collected bytes. Text is converted for the printer on its way in, while control
 * sequences are appended raw. Order matters throughout: a size mode affects what comes after it,
 * and moving a call moves its line on the paper.
 */
#include "billing/bill_layouts.h"

#include "common/turkish_text.h"

#include <initializer_list>

namespace kavrano::billing {

namespace {

// Control sequences: ESC and the bytes after it, each printed as a line of its own.
QByteArray esc(std::initializer_list<char> tail) {
    // An empty tail leaves the single byte 0x1b, which is what Escape holds.
    QByteArray bytes("\x1b");
    for (char c : tail)
        bytes += c;
    return bytes;
}

// There is no mode byte in it, so the CR that control appends is the next byte after the '!'.
const QByteArray Reset = esc({'!'});
const QByteArray Escape = esc({});
const QByteArray Cut = esc({'i'});
const QByteArray Feed = esc({'e'});
const QByteArray FeedThree = esc({'d', '3'});
// These are characters, not numbers: '0' goes out as byte 0x30 and '7' as 0x37.
const QByteArray Drawer = esc({'p', '0', '7', 'y'});
// Layouts send these in pairs, one before the captions or the grand total and one after, because a
// mode stays in force until the next one arrives.
QByteArray size(char mode) {
    return esc({'!', mode});
}

// Forty characters, the same width as a column header of 31 + 1 + 8.
const QString Dashes(40, QLatin1Char('-'));
const QString Divider = QStringLiteral("-------------------   ----          ------");

} // namespace

// A value wider than its column pushes the line out instead of losing digits, which would print a
// false price: "1.234,50" in a width of 6 stays 8 characters long.
QString field(const QString &text, qsizetype width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

// The cut is made after the conversion, so it counts characters as they will be printed. Callers
// pass a width one above the cut, which leaves at least one space before the next column: cut 20
// and width 21.
QString itemName(const QString &product, qsizetype cut, qsizetype width) {
    return printerText(product).left(cut).leftJustified(width, QLatin1Char(' '));
}

// Neither part is cut, so a longer caption widens the header beyond 40 characters.
QString columnHeader(const QString &captions, const QString &amountCaption) {
    return captions.leftJustified(31, QLatin1Char(' ')) + QLatin1Char(' ') +
           field(amountCaption, 8);
}

namespace {

struct CustomerLabels {
    QString name;
    QString address;
};

// With the leading "+ " a piece takes 35 columns. Eight pieces hold 264 characters; the rest of a
// longer address is not printed.
constexpr qsizetype AddressPiece = 33;
constexpr int AddressPieces = 8;

// Collects one receipt. Every method appends to the same buffer or formats a figure for it, so the
// order of calls is the order on paper, and bytes is taken once the last line is in.
class Lines {
public:
    Lines(const BillData &bill, const QLocale &locale) : b(bill), locale_(locale) {}

    // Public because the line helpers outside the class, such as posLine, read the bill through
    // it.
    const BillData &b;

    void text(const QString &line) { out_ += printerLine(line); }
    // Bypasses printerLine so that the bytes reach the printer unconverted, and therefore has to
    // add the line end itself.
    void control(const QByteArray &bytes) {
        out_ += bytes;
        out_ += "\r\n";
    }
    void blank(int count = 1) {
        for (int i = 0; i < count; ++i)
            out_ += "\r\n";
    }
    QByteArray bytes() const { return out_; }

    // All figures are formatted with the one locale given to the constructor, so a receipt never
    // mixes decimal points.
    QString amount(Decimal d) const { return d.amountText(locale_); }
    QString percent(Decimal d) const { return d.percentText(locale_); }
    QString count(Decimal d) const { return d.format(u"#0.##", locale_); }
    QString optional(Decimal d) const { return d.format(u"#,##0.##", locale_); }
    QString plain(Decimal d) const { return d.plainText(locale_); }

    // Caption lines between the printer's size modes, when the hall has a caption.
    void captions(char open, char close) {
        // The first caption decides for both: without it the second is not printed and no size
        // mode is sent.
        if (b.caption1.isEmpty())
            return;
        control(size(open));
        text(printerText(b.caption1));
        if (!b.caption2.isEmpty())
            text(printerText(b.caption2));
        // This is also the size of the lines that follow, until the layout sends another mode.
        control(size(close));
    }

    // The customer card of the account field; only the reference layout prints the table's
    // own account name when there is no card.
    void customer(const CustomerLabels &labels, bool notFoundLine) {
        if (!b.customer) {
            if (notFoundLine)
                text(printerText(b.account));
            return;
        }
        text(labels.name + printerText(b.customer->name));
        // The flag governs the phone number as well; when it is off, the name is all that is
        // printed of the card.
        if (!b.printAddress)
            return;
        text(labels.address + withoutControls(b.customer->phone));
        // Controls are removed before the cutting, so the piece offsets count only characters that
        // remain.
        const QString address = withoutControls(b.customer->address);
        // An address of 70 characters gives pieces from 0, 33 and 66, the last with 4 characters,
        // and stops at 99. One of exactly 33 stops at the second round, and an empty one at the
        // first, so no bare "+ " line appears.
        for (int piece = 0; piece < AddressPieces; ++piece) {
            const qsizetype from = piece * AddressPiece;
            if (from >= address.size())
                break;
            text(QStringLiteral("+ ") + printerText(address.mid(from, AddressPiece)));
        }
    }

    // The total in Eur, Usd and Gbp, in this order, for each that has a rate today.
    void currencies(qsizetype width, const QString &after = {}) {
        if (!b.printCurrencies)
            return;
        // The codes drive the outer loop because the rates may come in any order, while the
        // printed order is fixed.
        for (const char *code : {"Eur", "Usd", "Gbp"}) {
            const QString label = QString::fromLatin1(code);
            for (const BillRate &rate : b.rates) {
                // Guards the division below. A zero rate is skipped without ending the search, so
                // a later row with the same code can still be used. With 100 due and a rate of 40
                // the line shows 2.5.
                if (rate.rate.isZero() || rate.code.compare(label, Qt::CaseInsensitive) != 0)
                    continue;
                text(QStringLiteral("  ") + label + QStringLiteral("       : ") + QLatin1Char(' ') +
                     field(optional(b.subtotal / rate.rate), width));
                if (!after.isEmpty())
                    text(after);
                // One line per currency, even if the list holds the code twice; the first usable
                // rate wins.
                break;
            }
        }
    }

    void vatGroups() {
        if (!b.printVatGroups)
            return;
        // Printed whenever the hall asks for the groups, even if the list is empty.
        blank();
        for (const BillVatGroup &group : b.vatGroups)
            text(withoutControls(group.label) + QStringLiteral(" = ") + group.amount);
    }

    void transferNote() {
        // Both are needed: the request belongs to this one print, the other is the terminal's
        // setting.
        if (!b.transferNoteRequested || !b.registerTransfer)
            return;
        blank();
        text(QStringLiteral("GENIUS MASA TRANSFER"));
        blank();
        text(QStringLiteral("MASA  :") + withoutControls(b.registerTable));
        blank();
    }

    // "%5s :  %Ns" after a label: a percentage (or count) column, then an amount.
    void charge(const QString &label, const QString &first, const QString &second, qsizetype width,
                const QString &after) {
        // With the 13 characters of "  Indirim %  " and a width of 18, the line is 13 + 5 + 4 + 18
        // = 40 long, in step with Dashes. Changing a label's length moves the amount column.
        text(label + field(first, 5) + QStringLiteral(" :  ") + field(second, width));
        text(after);
    }

    // A label, then " %Ns".
    void single(const QString &label, const QString &value, qsizetype width, const QString &after) {
        text(label + QLatin1Char(' ') + field(value, width));
        text(after);
    }

private:
    // Held by reference, like the bill. The default locale of the public functions is a temporary
    // that lives only for the call, so a Lines object must not be kept beyond it.
    const QLocale &locale_;
    QByteArray out_;
};

// Used to leave out charges that do not apply: zero and negative figures print no line.
bool positive(Decimal d) {
    return d > Decimal();
}

const CustomerLabels TurkishLabels{QStringLiteral("Cari Hesap: "), QStringLiteral("Adres: ")};

// which_prnt 1: 80 mm, 40 columns, with every charge and the drawer pulse.
QByteArray reference(const BillData &b, const QLocale &locale) {
    Lines l(b, locale);
    l.captions('\x1a', '\x14');
    l.text(withoutControls(b.hall) + QStringLiteral("   ") + withoutControls(b.table));
    l.blank();
    l.control(size('\x0e'));
    if (b.printBillNumber)
        l.text(QStringLiteral("Adisyon: ") + b.billNumber);
    l.text(QStringLiteral("Tarih  : ") + b.arrival + QLatin1Char(' ') + b.date +
           QStringLiteral("   ") + b.time);
    l.text(QStringLiteral("Garson : ") + printerText(b.waiter));
    l.customer(TurkishLabels, true);

    l.text(Dashes);
    l.text(columnHeader(QStringLiteral("URUN ADI          ADET B.FIYAT"), QStringLiteral("TUTAR")));
    l.text(Dashes);
    // The quantity is not padded, so its length moves the columns after it: "10,00" puts price and
    // amount one place further right than "1,00".
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, 20, 21) + l.amount(line.quantity) + QLatin1Char(' ') +
               field(l.amount(line.price), 6) + field(l.amount(line.amount), 9));
    l.text(Dashes);

    // Mind the names: b.total is the intermediate sum and b.subtotal the amount due, printed below
    // as the grand total. With a total of 100 and a subtotal of 90 both are shown; when they are
    // equal the intermediate line would only repeat the result.
    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  Ara Toplam     :  ") + field(l.amount(b.total), 18));
        l.text(Dashes);
    }
    if (positive(b.discount))
        l.charge(QStringLiteral("  Indirim %  "), l.percent(b.discountPercent),
                 l.amount(b.discount), 18, Dashes);
    // A fixed discount has no percentage, so the same figure fills both columns.
    if (positive(b.fixedDiscount))
        l.charge(QStringLiteral("  Indirim TL  "), l.percent(b.fixedDiscount),
                 l.amount(b.fixedDiscount), 18, Dashes);
    if (b.showService) {
        // BillData carries only the percentage, so the amount is worked out here from b.total: 200
        // at 10 percent prints 20. The other layouts print the percentage alone.
        if (positive(b.servicePercent))
            l.charge(QStringLiteral("  Servis %  "), l.percent(b.servicePercent),
                     l.plain(b.total * b.servicePercent / 100), 18, Dashes);
        if (positive(b.fixedService))
            l.charge(QStringLiteral("  Servis TL  "), l.percent(b.fixedService),
                     l.amount(b.fixedService), 18, Dashes);
    }
    if (positive(b.coverCharge))
        l.charge(QStringLiteral("  Kuver  :"), l.count(b.covers), l.amount(b.coverCharge), 18,
                 Dashes);

    l.control(size('\x14'));
    l.text(QStringLiteral("   GENEL   TOPLAM  : ") + field(l.amount(b.subtotal), 18));
    l.control(size('\x0e'));
    l.currencies(20);
    l.vatGroups();
    l.text(QStringLiteral("             Tesekkur Ederiz"));
    l.transferNote();
    l.blank(2);
    l.control(Reset);
    l.control(Escape);
    l.control(Cut);
    l.blank(2);
    // Sent last, after the cut. This is the only layout that sends it.
    l.control(Drawer);
    return l.bytes();
}

// which_prnt 9: the reference in English, with the levy labels of its country.
QByteArray english(const BillData &b, const QLocale &locale) {
    Lines l(b, locale);
    l.captions('\x1a', '\x14');
    l.text(withoutControls(b.hall) + QStringLiteral("   ") + withoutControls(b.table));
    l.blank();
    l.control(size('\x0e'));
    if (b.printBillNumber)
        l.text(QStringLiteral("Invoice No: ") + b.billNumber);
    l.text(QStringLiteral("Date  : ") + b.arrival + QLatin1Char(' ') + b.date +
           QStringLiteral("   ") + b.time);
    l.text(QStringLiteral("Waiter : ") + printerText(b.waiter));
    l.text(QStringLiteral("Table : ") + withoutControls(b.table));
    l.customer({QStringLiteral("Customer: "), QStringLiteral("Adress: ")}, false);

    l.text(columnHeader(QStringLiteral("ITEM              PIECE"), QStringLiteral("AMOUNT")));
    l.text(Divider);
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, 20, 21) + field(l.amount(line.quantity), 3) +
               field(l.amount(line.amount), 18));
    l.text(Divider);

    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  VAT Excl.     :  ") + field(l.amount(b.total), 22));
        l.text(Divider);
    }
    if (positive(b.discount))
        l.charge(QStringLiteral("  Discount %"), l.percent(b.discountPercent), l.amount(b.discount),
                 22, Divider);
    if (positive(b.fixedDiscount))
        l.charge(QStringLiteral("  Discount "), l.percent(b.fixedDiscount),
                 l.amount(b.fixedDiscount), 22, Divider);
    // Prints the rate without an amount, and only if the terminal shows service.
    if (b.showService && positive(b.servicePercent))
        l.single(QStringLiteral("VAT + NHIL %        : "), l.percent(b.servicePercent), 22,
                 Divider);
    // The 1% is fixed text; the figures are the covers and the stored cover charge, with nothing
    // calculated here.
    if (positive(b.coverCharge))
        l.charge(QStringLiteral("Tourism Levy 1%  :"), l.count(b.covers), l.amount(b.coverCharge),
                 22, Divider);

    l.control(size('\x14'));
    l.text(QStringLiteral("   TOTAL GHC : ") + field(l.amount(b.subtotal), 18));
    l.control(size('\x0e'));
    l.currencies(22);
    l.vatGroups();
    l.text(QStringLiteral("     THANK YOU"));
    l.transferNote();
    l.blank(2);
    l.control(Reset);
    l.control(Escape);
    l.control(Cut);
    return l.bytes();
}

// The "P.O.S. : " line of the narrower printers, then the bill number when the hall asks.
void posLine(Lines &l) {
    l.text(QStringLiteral("P.O.S. : ") + withoutControls(l.b.hall) + QStringLiteral(" Masa: ") +
           withoutControls(l.b.table));
}
void billNumberLine(Lines &l) {
    if (l.b.printBillNumber)
        l.text(QStringLiteral("Adisyon: ") + l.b.billNumber);
}
// Shows only the print date and time; the arrival time appears in layouts 1 and 9.
void dateLine(Lines &l) {
    l.text(QStringLiteral("Tarih  : ") + l.b.date + QStringLiteral("   ") + l.b.time);
}
void waiterLine(Lines &l, bool withCovers) {
    QString line = QStringLiteral("Garson : ") + printerText(l.b.waiter);
    if (withCovers)
        line += QStringLiteral(" Kuver: ") + l.count(l.b.covers);
    l.text(line);
}

// which_prnt 7 (samsungstp103) and 8 (starSP200): no fixed charges, no cover line.
QByteArray compact(const BillData &b, const QLocale &locale, bool star) {
    Lines l(b, locale);
    // The two blank lines belong to layout 7 and are sent even when the hall has no caption.
    if (star) {
        l.captions('\x14', '\x0e');
    } else {
        l.captions('\x0b', '\x0a');
        l.blank(2);
    }
    posLine(l);
    l.blank();
    billNumberLine(l);
    dateLine(l);
    waiterLine(l, true);
    l.customer(TurkishLabels, false);

    l.text(columnHeader(QStringLiteral("URUN ADI              ADET"), QStringLiteral("TUTAR")));
    l.text(Divider);
    // Layout 8 gives the name one column less, so its item lines are 41 characters wide against 42
    // for layout 7, as long as no figure overflows its column.
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, star ? 19 : 20, star ? 20 : 21) +
               field(l.plain(line.quantity), 3) + field(l.amount(line.amount), 18));
    l.text(Divider);

    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  Ara Toplam     :  ") + field(l.amount(b.total), 18));
        l.text(Divider);
    }
    if (positive(b.discount))
        l.charge(QStringLiteral("  Indirim %"), l.percent(b.discountPercent), l.amount(b.discount),
                 18, Divider);
    // The terminal's showService setting is not consulted here, unlike in layouts 1 and 9.
    if (positive(b.servicePercent))
        l.single(QStringLiteral("  Servis %       : "), l.percent(b.servicePercent), 18, Divider);

    l.control(size('\x14'));
    l.text(QStringLiteral("GENEL TOPLAM  : ") + field(l.amount(b.subtotal), 6));
    l.control(size('\x0a'));
    l.blank(2);
    l.currencies(18);
    if (star)
        l.text(QStringLiteral("            Tesekkur Ederiz"));
    // Moves the paper on with lines holding one space each, sent as text and not as a feed
    // command.
    for (int i = 0; i < 5; ++i)
        l.text(QStringLiteral(" "));
    // Layout 8 ends with those lines and gets neither reset nor cut.
    if (!star) {
        l.control(Reset);
        l.control(Escape);
        l.control(Cut);
    }
    return l.bytes();
}

// which_prnt 6 (SAMSUNGSRP372): wide names, its own dividers.
QByteArray wide(const BillData &b, const QLocale &locale) {
    // Three dividers are in use: this one around the items and after the discount, the next after
    // the intermediate sum, and the shared Divider after service and cover. The local name
    // subtotal is a divider and not b.subtotal.
    const QString items = QStringLiteral("-------------------        ----           ------");
    const QString subtotal = QStringLiteral("-------------------   ----        ------");

    Lines l(b, locale);
    l.captions('\x1a', '\x0e');
    posLine(l);
    billNumberLine(l);
    dateLine(l);
    waiterLine(l, false);
    l.customer(TurkishLabels, false);

    // The amount caption brings its own leading spaces. It is longer than 8, so it passes through
    // field unpadded and stands above the wider amount column.
    l.text(columnHeader(QStringLiteral("URUN ADI                   ADET"),
                        QStringLiteral("           TUTAR")));
    l.text(items);
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, 25, 26) + field(l.amount(line.quantity), 3) +
               field(l.amount(line.amount), 18));
    l.text(items);

    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  Ara Toplam     :  ") + field(l.amount(b.total), 20));
        l.text(subtotal);
    }
    if (positive(b.discount))
        l.charge(QStringLiteral("  Indirim %"), l.percent(b.discountPercent), l.amount(b.discount),
                 24, items);
    if (positive(b.servicePercent))
        l.single(QStringLiteral("  Servis %       : "), l.percent(b.servicePercent), 20, Divider);
    // Only the charge is printed; the number of covers appears nowhere in this layout.
    if (positive(b.coverCharge))
        l.single(QStringLiteral("  Kuver        : "), l.optional(b.coverCharge), 20, Divider);

    l.control(size('\x18'));
    l.text(QStringLiteral("   GENEL   TOPLAM  : ") + field(l.amount(b.subtotal), 18));
    l.control(size('\x0e'));
    l.currencies(22);
    l.text(QStringLiteral("             Tesekkur Ederiz"));
    l.control(Feed);
    l.control(Reset);
    l.control(Escape);
    l.control(Cut);
    return l.bytes();
}

// which_prnt 3 (samsung275CG) and 5 (epsonM225A).
QByteArray narrow(const BillData &b, const QLocale &locale, bool epson) {
    const QString divider = QStringLiteral("-------------------   ----        ------");

    Lines l(b, locale);
    l.captions('\x18', '\x0a');
    // Replaces the size that captions has just set. The condition matches the one inside captions,
    // so without a caption no size mode is sent at all.
    if (epson && !b.caption1.isEmpty())
        l.control(size('\x0c'));
    posLine(l);
    billNumberLine(l);
    if (epson)
        dateLine(l);
    else
        l.text(QStringLiteral("Tarih  : ") + b.date + QLatin1Char(' ') + b.time);
    // The number of covers, like the cover charge further down, is printed for layout 5 only.
    waiterLine(l, epson);
    l.customer(TurkishLabels, false);

    l.text(columnHeader(QStringLiteral("URUN ADI              ADET"), QStringLiteral("TUTAR")));
    l.text(divider);
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, 20, 21) + field(l.amount(line.quantity), 3) +
               field(l.amount(line.amount), 16));
    l.text(divider);

    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  Ara Toplam     :  ") + field(l.amount(b.total), 20));
        l.text(divider);
    }
    if (positive(b.discount))
        l.charge(QStringLiteral("  Indirim %"), l.percent(b.discountPercent),
                 l.optional(b.discount), 20, divider);
    if (positive(b.servicePercent))
        l.single(QStringLiteral("  Servis %       : "), l.percent(b.servicePercent), 20, divider);
    if (epson && positive(b.coverCharge))
        l.single(QStringLiteral("  Kuver        : "), l.optional(b.coverCharge), 20, divider);

    l.control(size('\x14'));
    l.text(QStringLiteral(" GENEL   TOPLAM  : ") + field(l.amount(b.subtotal), 10));
    l.control(size('\x0a'));
    // Foreign amounts are for layout 3 only, each followed by the shared Divider and not the local
    // one.
    if (!epson)
        l.currencies(22, Divider);
    l.text(QStringLiteral("             Tesekkur Ederiz"));
    l.control(Feed);
    l.control(Reset);
    l.control(Escape);
    l.control(Cut);
    // Follows the cut, so layout 3 ends with this feed while layout 5 ends with the cut itself.
    if (!epson)
        l.control(FeedThree);
    return l.bytes();
}

} // namespace

// Keep the numbers in step with billWorkFile: a layout added only here would give bytes without a
// file name to go with them.
QByteArray billBytes(int whichPrnt, const BillData &bill, const QLocale &locale) {
    switch (whichPrnt) {
    case 1:
        return reference(bill, locale);
    case 3:
        return narrow(bill, locale, false);
    case 5:
        return narrow(bill, locale, true);
    case 6:
        return wide(bill, locale);
    case 7:
        return compact(bill, locale, false);
    case 8:
        return compact(bill, locale, true);
    case 9:
        return english(bill, locale);
    default:
        return {};
    }
}

const char *billWorkFile(int whichPrnt) {
    switch (whichPrnt) {
    case 1:
        return ReferenceBillFile;
    case 9:
        return EnglishBillFile;
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
        return ReceiptBillFile;
    default:
        return nullptr;
    }
}

// Has no printer number to choose by, so every printer gets these same size modes and widths.
// Foreign amounts, tax groups and the transfer note are left to the bill.
QByteArray closingReceiptBytes(const BillData &b, const QLocale &locale) {
    Lines l(b, locale);
    l.captions('\x18', '\x0e');
    l.text(QStringLiteral("Tarih   : ") + b.date + QStringLiteral("   ") + b.time);
    l.text(QStringLiteral("P.O.S   : ") + withoutControls(b.hall) + QStringLiteral(" Masa: ") +
           withoutControls(b.table) + QStringLiteral("  ") + withoutControls(b.tableCaption) +
           QStringLiteral(" Kuver: ") + l.count(b.covers));
    l.text(QStringLiteral("Garson  : ") + printerText(b.waiter));
    if (b.printBillNumber)
        l.text(QStringLiteral("Adisyon Nosu :  ") + b.billNumber);
    l.customer(TurkishLabels, false);

    l.text(columnHeader(QStringLiteral("URUN ADI              ADET"), QStringLiteral("TUTAR")));
    l.text(Divider);
    for (const PrintedLine &line : b.lines)
        l.text(itemName(line.product, 20, 21) + field(l.amount(line.quantity), 3) +
               field(l.amount(line.amount), 16));
    l.text(Divider);

    if (b.subtotal != b.total) {
        l.text(QStringLiteral("  Ara Toplam     :  ") + field(l.amount(b.total), 22));
        l.text(Divider);
    }
    // Tests the percentage, where the bill layouts test the discount amount. A discount stored
    // with a zero percentage therefore prints no line here.
    if (positive(b.discountPercent))
        l.charge(QStringLiteral("  Indirim %"), l.percent(b.discountPercent), l.amount(b.discount),
                 22, Divider);
    if (positive(b.fixedDiscount))
        l.charge(QStringLiteral("  Indirim "), l.percent(b.fixedDiscount),
                 l.amount(b.fixedDiscount), 22, Divider);
    // Service lines here depend only on the figures; showService plays no part.
    if (positive(b.servicePercent))
        l.single(QStringLiteral("  Servis %       : "), l.percent(b.servicePercent), 22, Divider);
    if (positive(b.fixedService))
        l.single(QStringLiteral("  Servis     : "), l.amount(b.fixedService), 22, Divider);
    if (positive(b.coverCharge))
        l.charge(QStringLiteral("  Kuver  :"), l.count(b.covers), l.amount(b.coverCharge), 22,
                 Divider);

    l.control(size('\x14'));
    l.text(QStringLiteral("   GENEL   TOPLAM  : ") + field(l.amount(b.subtotal), 18));
    l.control(size('\x0e'));
    l.blank();
    // The payment text follows on the same line, however long it is, with only its controls
    // removed.
    l.text(QStringLiteral("Odeme Tipi:...") + withoutControls(b.paymentText));
    l.blank(2);
    l.control(Reset);
    l.control(Escape);
    l.control(Cut);
    // These come after the cut, so they are at the head of the next piece of paper.
    l.blank(2);
    return l.bytes();
}

} // namespace kavrano::billing
