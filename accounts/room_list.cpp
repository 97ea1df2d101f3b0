/*
 * Turns the bytes of a room file into rows of cells: readRoomList loads them, decodeRoomList makes
 * text of them and parseRoomList cuts that into fields.
 */
#include "accounts/room_list.h"

#include <QFile>
#include <QStringDecoder>

namespace kavrano::accounts {

QList<QStringList> parseRoomList(const QString &text) {
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString clean;
        clean.reserve(line.size());
        // This also strips the carriage return that a Windows line end leaves behind.
        for (const QChar c : line)
            if (c.unicode() >= 32)
                clean += c;
        QStringList fields = clean.split(QLatin1Char('_'));
        // split gives at least one field even for an empty line, so there is one to remove. "12_
        // 14 _" splits into "12", " 14 " and "", and yields "_12" and "_14".
        fields.removeLast(); // no "_" follows it
        QStringList cells;
        for (const QString &field : std::as_const(fields))
            cells << QLatin1Char('_') + field.trimmed();
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}

QString decodeRoomList(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result is converted to QString, so hasError() means something only
    // after this line. Stateless makes a sequence cut off at the end count as an error.
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder turkish("windows-1254");
    if (!turkish.isValid()) // a Qt built without the code page: keep the bytes readable
        return QString::fromLatin1(bytes);
    return turkish(bytes);
}

RoomList readRoomList(const QString &path) {
    RoomList list;
    list.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    list.found = true;
    list.rows = parseRoomList(decodeRoomList(file.readAll()));
    return list;
}

QString roomListMissingText(const QString &path) {
    return QStringLiteral("Oda listesi okunamadı: ") + path;
}

} // namespace kavrano::accounts
