// Where a printout goes. Every ticket, bill and report that leaves the program as raw bytes
// goes through one PrinterPort, resolved from the printer path a route or setting holds:
//   tcp://host[:port], host:port   raw TCP (network printers; 9100 when tcp:// gives no port)
//   lp:QUEUE                       a raw CUPS job: `lp -d QUEUE -o raw`, bytes on its stdin
//   anything else                  a file or device path, relative to the program folder
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <utility>

namespace kavrano {

// The outcome of one printout. A failure's message is the operator's text and names the
// printer: "Yazıcıya yazılamadı: <printer>: <reason>".
struct PrintResult {
    bool ok = false;
    QString message;

    static PrintResult done() { return {true, {}}; }
    static PrintResult failed(QString text) { return {false, std::move(text)}; }
};

class PrinterPort {
public:
    // Invalid: a path that looks like TCP or lp but cannot be used (bad port, empty queue,
    // empty path); print() reports it like any other failure.
    enum class Kind { File, Tcp, Lp, Invalid };

    static constexpr quint16 DefaultTcpPort = 9100;

    static PrinterPort resolve(const QString &path, const QString &programDir);

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }         // the path as configured, for messages
    QString filePath() const { return m_filePath; } // File: the absolute path
    QString host() const { return m_host; }         // Tcp
    quint16 port() const { return m_port; }         // Tcp
    QString queue() const { return m_queue; }       // Lp
    QString problem() const { return m_problem; }   // Invalid: why, for the operator

    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds writeTimeout() const { return m_writeTimeout; }
    // TCP: connecting, then sending every byte. lp: starting, then lp taking the job.
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    void setWriteTimeout(std::chrono::milliseconds timeout) { m_writeTimeout = timeout; }

    // Sends the bytes, whole. Blocks the calling thread for at most the two timeouts on TCP
    // and lp; a file or device write blocks as long as the device does. Never throws.
    PrintResult print(const QByteArray &bytes) const;

private:
    PrintResult failure(const QString &reason) const;
    PrintResult printToFile(const QByteArray &bytes) const;
    PrintResult printToTcp(const QByteArray &bytes) const;
    PrintResult printToLp(const QByteArray &bytes) const;

    Kind m_kind = Kind::Invalid;
    QString m_name;
    QString m_filePath;
    QString m_host;
    quint16 m_port = 0;
    QString m_queue;
    QString m_problem; // Invalid: why
    std::chrono::milliseconds m_connectTimeout{5000};
    std::chrono::milliseconds m_writeTimeout{10000};
};

} // namespace kavrano
