// Turkish text for ticket printers and for searches: the printers' transliteration of the
// Turkish letters, the single-byte code page (windows-1254), and Turkish case folding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kavrano {

// Ç→C, Ö→O, Ü→U, ç→c, ö→o, ü→u, Ğ→G, ğ→g, İ→I, ı→i, Ş→S, ş→s; every other character stays.
QString transliterate(QStringView text);

// The text in windows-1254, one byte per character; control characters pass through as
// their bytes, and a character the code page lacks becomes '?'.
QByteArray singleByte(QStringView text);
// Bytes from windows-1254 back to text (files and rows written for single-byte readers).
QString fromSingleByte(const QByteArray &bytes);

// Typed text (names, notes, extras, tables, captions) for a printed line: every control
// character (C0, DEL, C1) removed, so that text typed at a terminal never reaches a printer
// as a command. The layouts' own control bytes do not pass through here.
QString withoutControls(QStringView text);
// Typed text for a printed line: withoutControls, then transliterated.
QString printerText(QStringView text);

// One printed line as given (no transliteration), in the code page, followed by CR LF.
QByteArray printerLine(QStringView line);
// One printed line transliterated, in the code page, followed by CR LF.
QByteArray printerBytes(QStringView line);

// Folds case with Turkish rules (İ→i, I→ı, then lower case), so that "İSTANBUL" folds to
// "istanbul" and "ISPARTA" to "ısparta".
QString turkishFold(QStringView text);
// Whether `needle` occurs in `haystack` ignoring case with Turkish rules; an empty needle
// occurs everywhere.
bool turkishContains(QStringView haystack, QStringView needle);
// Folded text with â, î, û read as a, i, u.
QString withoutCircumflex(QString folded);
// A key that sorts names in Turkish alphabetical order (a b c ç d ... ı i ... ö ... ş ... ü).
QString turkishSortKey(QStringView text);

} // namespace kavrano
