#include "common/printer_port.h"

#include "common/private_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace kavrano {

namespace {

// A bracketed IPv6 address, or a host name / IPv4 address.
const QString HostPattern = QStringLiteral(R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+))");

QString unbracketed(const QString &host) {
    return host.startsWith(QLatin1Char('[')) ? host.mid(1, host.size() - 2) : host;
}

// 1..65535, digits only; 0 otherwise.
quint16 portNumber(const QString &digits) {
    static const QRegularExpression allDigits(QStringLiteral(R"(^\d{1,5}$)"));
    if (!allDigits.match(digits).hasMatch())
        return 0;
    const int value = digits.toInt();
    return value >= 1 && value <= 65535 ? static_cast<quint16>(value) : 0;
}

// How long a printer may take to close after the last byte: it closes once it has read to the
// end, which on a working printer is at once.
constexpr int PeerCloseWaitMs = 2000;

enum class PeerEnd { Closed, Reset, Silent };

// After our side is shut: waits for the printer's end of the connection. A reset means it
// threw away bytes it had not read (a printer that died halfway); silence means it keeps
// the connection open with the bytes in its buffer, which is all raw 9100 ever promises.
PeerEnd awaitPeerEnd(qintptr descriptor, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    char sink[512];
    for (;;) {
        pollfd fd{static_cast<int>(descriptor), POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return PeerEnd::Silent;
        const ssize_t n = ::recv(static_cast<int>(descriptor), sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0)
            return PeerEnd::Closed;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n < 0)
            return PeerEnd::Reset;
        // Status bytes a printer sends back are of no interest here.
    }
}

int milliseconds(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::clamp<qint64>(timeout.count(), 0, 24 * 3600 * 1000));
}

// What lp said on stderr, on one line.
QString oneLine(const QByteArray &text) {
    return QString::fromLocal8Bit(text).simplified();
}

} // namespace

PrinterPort PrinterPort::resolve(const QString &path, const QString &programDir) {
    static const QRegularExpression tcpScheme(QStringLiteral("^tcp://"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tcpWithScheme(
        QStringLiteral("^tcp://%1(?::([^:]*))?$").arg(HostPattern),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hostAndPort(QStringLiteral("^%1:(\\d+)$").arg(HostPattern));
    static const QRegularExpression lpScheme(QStringLiteral("^lp:"),
                                             QRegularExpression::CaseInsensitiveOption);
    // CUPS refuses these in a queue name; a leading '-' would read as an option of lp.
    static const QRegularExpression badQueue(QStringLiteral(R"(^-|[\s/\\#'"])"));

    PrinterPort port;
    // Paths come from fixed-width columns of older databases, padded with spaces.
    port.m_name = path.trimmed();
    const QString &name = port.m_name;

    if (name.isEmpty()) {
        port.m_problem = QStringLiteral("yazıcı yolu boş");
        return port;
    }
    if (tcpScheme.match(name).hasMatch()) {
        const auto match = tcpWithScheme.match(name);
        if (!match.hasMatch()) {
            port.m_problem = QStringLiteral("geçersiz adres");
            return port;
        }
        const bool portGiven = match.capturedLength(2) > 0 || name.endsWith(QLatin1Char(':'));
        port.m_port = portGiven ? portNumber(match.captured(2)) : DefaultTcpPort;
        if (port.m_port == 0) {
            port.m_problem = QStringLiteral("geçersiz port");
            return port;
        }
        port.m_kind = Kind::Tcp;
        port.m_host = unbracketed(match.captured(1));
        return port;
    }
    if (const auto match = hostAndPort.match(name); match.hasMatch()) {
        port.m_port = portNumber(match.captured(2));
        if (port.m_port == 0) {
            port.m_problem = QStringLiteral("geçersiz port");
            return port;
        }
        port.m_kind = Kind::Tcp;
        port.m_host = unbracketed(match.captured(1));
        return port;
    }
    if (lpScheme.match(name).hasMatch()) {
        const QString queue = name.mid(3);
        if (queue.isEmpty() || badQueue.match(queue).hasMatch()) {
            port.m_problem = QStringLiteral("geçersiz kuyruk");
            return port;
        }
        port.m_kind = Kind::Lp;
        port.m_queue = queue;
        return port;
    }
    port.m_kind = Kind::File;
    port.m_filePath = QDir::cleanPath(QDir(programDir).absoluteFilePath(name));
    return port;
}

PrintResult PrinterPort::failure(const QString &reason) const {
    if (m_name.isEmpty())
        return PrintResult::failed(QStringLiteral("Yazıcıya yazılamadı: %1").arg(reason));
    return PrintResult::failed(QStringLiteral("Yazıcıya yazılamadı: %1: %2").arg(m_name, reason));
}

PrintResult PrinterPort::print(const QByteArray &bytes) const {
    switch (m_kind) {
    case Kind::File:
        return printToFile(bytes);
    case Kind::Tcp:
        return printToTcp(bytes);
    case Kind::Lp:
        return printToLp(bytes);
    case Kind::Invalid:
        break;
    }
    return failure(m_problem);
}

// A regular file is appended to, as a printer adds to its paper roll: a work folder's ticket
// file reads like the kitchen's printout. Unbuffered, the bytes go in one write(), which
// O_APPEND keeps whole when two terminals print to one file at once.
PrintResult PrinterPort::printToFile(const QByteArray &bytes) const {
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.dir().exists())
        return failure(QStringLiteral("klasör yok"));
    if (info.isDir())
        return failure(QStringLiteral("bir klasör"));
    QFile file(m_filePath);
    // A file the port creates holds bills: private like the other work files.
    if (!openPrivately(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failure(QStringLiteral("açılamadı (%1)").arg(file.errorString()));
    if (file.write(bytes) != bytes.size())
        return failure(QStringLiteral("yazma yarım kaldı (%1)").arg(file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("yazma yarım kaldı (%1)").arg(file.errorString()));
    return PrintResult::done();
}

// Raw port 9100 acknowledges nothing: done means every byte left this machine and the printer
// did not reset the connection after reading to the end (or kept it open, holding them).
PrintResult PrinterPort::printToTcp(const QByteArray &bytes) const {
    QTcpSocket socket;
    socket.connectToHost(m_host, m_port);
    if (!socket.waitForConnected(milliseconds(m_connectTimeout))) {
        if (socket.error() == QAbstractSocket::SocketTimeoutError)
            return failure(QStringLiteral("bağlantı zaman aşımı"));
        return failure(QStringLiteral("bağlanamadı (%1)").arg(socket.errorString()));
    }
    const QDeadlineTimer deadline(m_writeTimeout);
    const auto broken = [&] {
        if (socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
            return failure(QStringLiteral("yazma zaman aşımı"));
        return failure(QStringLiteral("bağlantı koptu (%1)").arg(socket.errorString()));
    };
    if (socket.write(bytes) != bytes.size())
        return broken();
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return broken();
    }
    // Half-close, so a printer that drops the job with bytes unread is told from one that read
    // them all: the bytes sit in its receive buffer either way.
    if (::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR) != 0)
        return failure(QStringLiteral("bağlantı koptu (%1)").arg(qt_error_string(errno)));
    const int waitMs = int(std::min<qint64>(deadline.remainingTime(), PeerCloseWaitMs));
    if (awaitPeerEnd(socket.socketDescriptor(), std::max(waitMs, 0)) == PeerEnd::Reset)
        return failure(QStringLiteral("bağlantı koptu (yazıcı işi yarıda bıraktı)"));
    socket.abort();
    return PrintResult::done();
}

PrintResult PrinterPort::printToLp(const QByteArray &bytes) const {
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-d"), m_queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(milliseconds(m_connectTimeout)))
        return failure(QStringLiteral("lp başlatılamadı (%1)").arg(lp.errorString()));
    const QDeadlineTimer deadline(m_writeTimeout);
    lp.write(bytes);
    while (lp.bytesToWrite() > 0 && lp.state() == QProcess::Running && !deadline.hasExpired())
        lp.waitForBytesWritten(int(deadline.remainingTime()));
    lp.closeWriteChannel();
    if (!lp.waitForFinished(int(deadline.remainingTime()))) {
        if (lp.state() != QProcess::NotRunning) {
            lp.kill();
            lp.waitForFinished(1000);
            return failure(QStringLiteral("lp zaman aşımı"));
        }
    }
    if (lp.exitStatus() != QProcess::NormalExit)
        return failure(QStringLiteral("lp yarıda kaldı"));
    if (lp.exitCode() != 0) {
        const QString said = oneLine(lp.readAllStandardError());
        return failure(said.isEmpty() ? QStringLiteral("lp hata verdi (%1)").arg(lp.exitCode())
                                      : said);
    }
    return PrintResult::done();
}

} // namespace kavrano
