// The split receipt: what a guest who paid their part of the table gets from the hall's
// receipt printer, kept in the work file "hesbol.txt".
#pragma once

#include "common/decimal.h"
#include "common/printer_port.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace kavrano::payment {

inline constexpr char SplitReceiptFile[] = "hesbol.txt";

struct SplitReceipt {
    QString caption1; // the hall's captions; none printed when caption1 is empty
    QString caption2;
    QString hall;
    QString table;
    QString date; // the terminal's short date
    QString time; // and long time
    QString waiter;
    Decimal covers; // the table's pax
    struct Entry {
        QString product;
        Decimal quantity;
        Decimal amount;
    };
    QList<Entry> entries;
    Decimal amount; // what was paid
    QString type;   // the payment type
};

// The receipt as the printer receives it: windows-1254 text, CR LF after every line, control
// sequences as lines of their own; numbers in `locale`'s "#,##0.00" (covers "#0.##").
QByteArray splitReceiptBytes(const SplitReceipt &receipt, const QLocale &locale = QLocale());

// Keeps the bytes in the work file of the program folder and sends them to `port` (the
// hall's which_port). Never throws; a failure names the printer.
PrintResult printSplitReceipt(const QByteArray &bytes, const QString &port,
                              const QString &programDir);

} // namespace kavrano::payment
