// The hotel software's room list as the room grid reads it.
#include "accounts/room_list.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano::accounts;

class RoomListTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void decode_data();
    void decode();
    void missingFile();
};

void RoomListTest::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    // A field counts only when an underscore closes it, and its cell carries a leading underscore.
    // "101_Deniz Kaya_HB" has two underscores and so two cells; HB is dropped as the unclosed
    // rest.
    QTest::newRow("three fields, two underscores: the last is not shown")
        << "101_Deniz Kaya_HB" << QList<QStringList>{{"_101", "_Deniz Kaya"}};
    QTest::newRow("a trailing underscore shows every field")
        << "101_Deniz Kaya_HB_" << QList<QStringList>{{"_101", "_Deniz Kaya", "_HB"}};
    QTest::newRow("one row per line, CR LF") << "101_A_\r\n102_B_\r\n"
                                             << QList<QStringList>{{"_101", "_A"}, {"_102", "_B"}};
    QTest::newRow("cells trimmed") << "  101 _ Deniz _x" << QList<QStringList>{{"_101", "_Deniz"}};
    // The literal is split after \x01 because the digit 1 that follows would otherwise be read as
    // part of the hex escape.
    QTest::newRow("control characters removed") << QStringLiteral("1\t0\x01"
                                                                  "1_Ka\x1fya_")
                                                << QList<QStringList>{{"_101", "_Kaya"}};
    // The empty field keeps its cell, so HB stays in the third column.
    QTest::newRow("an empty field between two underscores")
        << "101__HB_" << QList<QStringList>{{"_101", "_", "_HB"}};
    QTest::newRow("lines without an underscore give no row") << "ODALAR\n\n101_\n"
                                                             << QList<QStringList>{{"_101"}};
    QTest::newRow("empty") << "" << QList<QStringList>{};
}

void RoomListTest::parse() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(parseRoomList(text), rows);
}

void RoomListTest::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString turkish = QStringLiteral("101_Şükrü Işık_ğ_");
    // The same Turkish line comes as UTF-8 and as windows-1254 without any mark of its encoding,
    // so decodeRoomList has to tell them apart from the bytes.
    QTest::newRow("UTF-8") << turkish.toUtf8() << turkish;
    QStringEncoder cp1254("windows-1254");
    // The encoder returns a proxy that converts lazily; the QByteArray around it makes the bytes
    // now.
    QTest::newRow("windows-1254") << QByteArray(cp1254(turkish)) << turkish;
    QTest::newRow("plain ASCII") << QByteArray("102_Smith_") << QStringLiteral("102_Smith_");
}

void RoomListTest::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeRoomList(bytes), text);
}

void RoomListTest::missingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mlist.txt"));
    // The new directory is empty, so the first read finds no file. The found flag is what tells a
    // missing list from an empty one.
    const RoomList missing = readRoomList(path);
    QVERIFY(!missing.found);
    QVERIFY(missing.rows.isEmpty());
    QVERIFY(roomListMissingText(path).endsWith(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("101_A_\r\n");
    // Closing flushes the line to disk before readRoomList opens the file.
    file.close();
    const RoomList read = readRoomList(path);
    QVERIFY(read.found);
    QCOMPARE(read.rows, (QList<QStringList>{{"_101", "_A"}}));
}

// Nothing here uses widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(RoomListTest)
#include "tst_room_list.moc"
