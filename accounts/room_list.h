// The hotel software's list of rooms, as the room grid shows it: one grid row per line of the
// file, one cell per field that a "_" follows, each shown with a leading "_".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavrano::accounts {

// The cells of the text's lines. Control characters below 32 are removed; every field that
// is followed by "_" becomes one cell, trimmed, with a leading "_" ("a_b_c" gives "_a", "_b":
// the last field, which no "_" follows, is not shown). Lines that give no cell give no row.
QList<QStringList> parseRoomList(const QString &text);

// The file's bytes as text: UTF-8 when they are valid UTF-8, else windows-1254, the code page
// the hotel software writes on older installations.
QString decodeRoomList(const QByteArray &bytes);

struct RoomList {
    QString path;
    bool found = false; // false: the file is missing or unreadable, and the grid is empty
    QList<QStringList> rows;
};
RoomList readRoomList(const QString &path);

// What the room grid says when the file cannot be read, naming where it looked.
QString roomListMissingText(const QString &path);

} // namespace kavrano::accounts
