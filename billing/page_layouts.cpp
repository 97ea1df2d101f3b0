/*
 * Builds a bill as a list of printer lines for two page printers whose forms have a fixed length.
 * One routine, pageLines(), writes both layouts and takes their differences from a PageForm
 * record. It counts form lines as it goes, and the count decides whether a second sheet is needed
 * and how many empty lines push the totals down to their place. The sheet marker it inserts is the
 * one isPaperMarker() recognises when the lines are written out.
 */
#include "billing/page_layouts.h"

#include "common/turkish_text.h"

namespace kavrano::billing {

namespace {

const QString Divider = QStringLiteral("------------------- ---- ----------");
const QString ServiceDivider = QStringLiteral("-------------------   ----          ------");

// What tells the two forms apart.
struct PageForm {
    bool openingBytes;       // 1B 21 0A before everything
    bool billNumberLine;     // "Adisyon: " after the P.O.S. line, when the hall prints it
    bool dividerAfterHeader; // the column header is followed by the divider on the first page
    int pageFull;            // the counter at which the items need a second sheet
    QString pageTotalLabel;  // before " %12s"
    int blanksAfterMarker;   // empty lines after the marker
    bool longContinuation;   // cashier, waiter, hall and table on the second sheet
    bool totalLine;          // "  Toplam ..."
    bool thanks;             // "Tesekkur Ederiz"
    bool trailingEmptyLine;  // an empty line after the last control bytes
    int padTo;               // the totals start after this many counted lines
    int overflowExtra;       // lines added when the counter is just past padTo
    int overflowLast;        // the last counter that still gets them
};

const PageForm &formOf(int whichPrnt) {
    // Both records are built once and live as long as the program, so the reference stays valid. A
    // number other than EpsonPageLayout gets the star form; pageBillLines() filters unknown
    // numbers out before they get here.
    static const PageForm star{true, false, false, 22,   QStringLiteral("   Sayfa Toplam  : "),
                               4,    true,  true,  true, true,
                               25,   3,     26};
    static const PageForm epson{false, true,  true,  19,    QStringLiteral("   Ara Toplam  : "),
                                6,     false, false, false, false,
                                21,    5,     24};
    return whichPrnt == EpsonPageLayout ? epson : star;
}

// Delphi's "%Ns": right-aligned in N, never cut.
QString right(const QString &text, int width) {
    // An amount longer than its width pushes the line out instead of losing digits.
    return text.rightJustified(width, QLatin1Char(' '));
}

QString columnHeader() {
    // TUTAR has five characters in a width of four, so it stays whole and the header is 35 + 1 + 5
    // = 41 characters long.
    return QStringLiteral("URUN ADI          ADET").leftJustified(35, QLatin1Char(' ')) +
           QLatin1Char(' ') + right(QStringLiteral("TUTAR"), 4);
}

QList<QByteArray> pageLines(int whichPrnt, const BillData &bill, const QLocale &locale) {
    const PageForm &form = formOf(whichPrnt);
    QList<QByteArray> out;
    const auto line = [&out](const QString &text) { out.append(printerLine(text)); };
    const auto amount = [&locale](const Decimal &value) { return value.amountText(locale); };
    const QString waiter = printerText(bill.waiter);

    if (form.openingBytes)
        line(QStringLiteral("\x1B!\x0A"));
    line(QStringLiteral("P.O.S. : ") + withoutControls(bill.hall) + QStringLiteral(" Masa: ") +
         withoutControls(bill.table));
    if (form.billNumberLine && bill.printBillNumber)
        line(QStringLiteral("Adisyon: ") + bill.billNumber);
    line(QString());
    line(QStringLiteral("Tarih  : ") + bill.date + QStringLiteral("   ") + bill.time);
    line(QStringLiteral("Garson : ") + waiter + QStringLiteral(" Kuver: ") +
         bill.covers.format(u"#0.##", locale));
    if (bill.customer)
        line(QStringLiteral("Cari Hesap: ") + printerText(bill.customer->name));
    line(columnHeader());
    if (form.dividerAfterHeader)
        line(Divider);
    for (int i = 0; i < 5; ++i)
        line(QString());

    // The form has room for a fixed number of lines; every charge line shown takes one.
    int counter = 6;
    // Each value that is not zero lowers the starting count by one. With a discount and a service
    // percent it starts at 4, so the star form reaches its limit of 22 at 18 items instead of 16.
    for (const Decimal &charge : {bill.discountPercent, bill.servicePercent, bill.coverCharge})
        if (!charge.isZero())
            --counter;
    Decimal printed;
    for (const PrintedLine &item : bill.lines) {
        // The name is cut and then padded to 19 characters so that the quantity starts in the same
        // column on each line. With the quantity in 4 and the amount in 10, an item line is 34
        // characters long.
        line(printerText(item.product).left(19).leftJustified(19, QLatin1Char(' ')) +
             QLatin1Char(' ') + right(item.quantity.plainText(locale), 4) +
             right(amount(item.amount), 10));
        printed += item.amount;
        ++counter;
    }

    // Tested once, after the last item, so the items are never split between sheets: the second
    // one carries only a new header and the totals. Without charges the epson form gets there at
    // 13 items (6 + 13 = 19), and 12 items still fit on one sheet.
    if (counter >= form.pageFull) {
        line(Divider);
        line(form.pageTotalLabel + right(amount(printed), 12));
        line(QLatin1String(PaperMarker));
        for (int i = 0; i < form.blanksAfterMarker; ++i)
            line(QString());
        if (form.longContinuation) {
            line(QStringLiteral("Tarih/Saat   : ") + bill.date + QStringLiteral("  / ") +
                 bill.time);
            line(QStringLiteral("Kasiyer : ") + withoutControls(bill.cashier));
            line(QStringLiteral("Garson  : ") + waiter + QStringLiteral("P.O.S:") +
                 withoutControls(bill.hall));
            line(QStringLiteral("Masa:") + withoutControls(bill.table) + QStringLiteral("--") +
                 withoutControls(bill.tableCaption));
        } else {
            line(QStringLiteral("Tarih/Saat   : ") + bill.date + QLatin1Char('/') + bill.time);
            line(QStringLiteral("Kasiyer Ismi : ") + withoutControls(bill.cashier));
        }
        line(QString());
        line(columnHeader());
        line(Divider);
        // The second sheet starts from a fixed count, however many items came before, so its
        // padding is fixed too: 25 - 13 = 12 lines on the star form and 21 - 13 = 8 on the epson
        // form.
        counter = 13;
    }

    int padding = 0;
    // Short bills are filled up so that the totals land at the same height on the form. Three
    // items without charges count 9, which gives 16 empty lines on the star form and 12 on the
    // epson form.
    if (counter <= form.padTo - 1)
        padding = form.padTo - counter;
    else if (counter <= form.overflowLast)
        padding = counter + form.overflowExtra;
    for (int i = 0; i < padding; ++i)
        line(QString());

    line(Divider);
    if (form.totalLine && bill.subtotal != bill.total)
        line(QStringLiteral("  Toplam        :  ") + right(amount(bill.total), 14));
    if (bill.discount > Decimal())
        line(QStringLiteral("  Indirim %") + right(bill.discountPercent.percentText(locale), 5) +
             QStringLiteral(" :  ") + right(amount(bill.discount), 14));
    if (bill.servicePercent > Decimal()) {
        line(QStringLiteral("  Servis %       : ") + QLatin1Char(' ') +
             right(bill.servicePercent.percentText(locale), 14));
        line(ServiceDivider);
    }
    line(QStringLiteral("\x1B!\x11"));
    line(QStringLiteral("   GENEL   TOPLAM  : ") + right(amount(bill.subtotal), 20));
    line(QStringLiteral("\x1B!\x0E"));
    if (form.thanks)
        line(QStringLiteral("             Tesekkur Ederiz"));
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, "e5" would become part of the escape instead of two characters of text.
    line(QStringLiteral("\x1B"
                        "e5"));
    line(QStringLiteral("\x1B"));
    if (form.trailingEmptyLine)
        line(QString());
    return out;
}

} // namespace

bool isPageLayout(int whichPrnt) {
    return whichPrnt == StarPageLayout || whichPrnt == EpsonPageLayout;
}

QList<QByteArray> starsp298(const BillData &bill, const QLocale &locale) {
    return pageLines(StarPageLayout, bill, locale);
}

QList<QByteArray> epsonyazici(const BillData &bill, const QLocale &locale) {
    return pageLines(EpsonPageLayout, bill, locale);
}

QList<QByteArray> pageBillLines(int whichPrnt, const BillData &bill, const QLocale &locale) {
    // An unknown number gives an empty list, so a caller can tell that there is nothing to print.
    return isPageLayout(whichPrnt) ? pageLines(whichPrnt, bill, locale) : QList<QByteArray>();
}

QString pageWorkFile(int whichPrnt) {
    if (whichPrnt == StarPageLayout)
        return QLatin1String(StarPageWorkFile);
    if (whichPrnt == EpsonPageLayout)
        return QLatin1String(EpsonPageWorkFile);
    return {};
}

QString pagePrintErrorText(int whichPrnt) {
    return whichPrnt == EpsonPageLayout ? QStringLiteral("HATA OLUSTU")
                                        : QStringLiteral("YAZDIRMA HATASI ");
}

QString paperPrompt() {
    return QStringLiteral(" ONCE YAZICIYA YENI KAGIT TAKINIZ SONRA OK TUSUNA BASINIZ ");
}

bool isPaperMarker(const QByteArray &line) {
    // The whole line must match, line end included. An item whose product is named like the marker
    // is not taken for one, because item lines are padded and carry a quantity and an amount.
    return line == QByteArray(PaperMarker) + "\r\n";
}

QByteArray joinedLines(const QList<QByteArray> &lines) {
    QByteArray bytes;
    // Nothing is put between the lines, since each already carries its own CR LF.
    for (const QByteArray &line : lines)
        bytes += line;
    return bytes;
}

} // namespace kavrano::billing
