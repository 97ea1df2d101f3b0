#include "bench/service_day/loopback_printer.h"

#include <QTcpSocket>
#include <cstdio>
#include <sys/socket.h>

namespace kavrano::bench {

LoopbackPrinter::LoopbackPrinter(QString name, QObject *parent)
    : QObject(parent), name_(std::move(name)) {
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackPrinter::accept);
}

bool LoopbackPrinter::start() {
    if (!server_.listen(QHostAddress::LocalHost, port_))
        return false;
    port_ = server_.serverPort();
    return true;
}

QString LoopbackPrinter::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void LoopbackPrinter::setFault(Fault fault) {
    if (fault == fault_)
        return;
    // The same port again (the server sets SO_REUSEADDR); should another program have taken it,
    // the printer stays away and what it is owed stays owed, which the checks allow.
    if (fault_ == Fault::Refuses && !start())
        std::fprintf(stderr, "service_day: printer %s could not listen again on port %u\n",
                     qPrintable(name_), unsigned(port_));
    if (fault_ == Fault::Stalls)
        server_.resumeAccepting();
    fault_ = fault;
    if (fault == Fault::Refuses)
        server_.close();
    // The system keeps completing connections and filling their buffers while nobody takes
    // them: to the terminal this is a printer that does not read.
    if (fault == Fault::Stalls)
        server_.pauseAccepting();
}

void LoopbackPrinter::accept() {
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        const qsizetype index = jobs_.size();
        jobs_.append(Job{});
        ++open_;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
            if (fault_ == Fault::Drops) {
                jobs_[index].bytes +=
                    socket->read(std::max<qint64>(1, socket->bytesAvailable() / 2));
                // Reset, as a printer losing power does, with bytes still unread.
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                             sizeof reset);
                jobs_[index].torn = true;
                socket->abort();
                return;
            }
            jobs_[index].bytes += socket->readAll();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
            --open_;
            if (!jobs_[index].torn)
                jobs_[index].bytes += socket->readAll();
            jobs_[index].ended = true;
            socket->deleteLater();
        });
    }
}

} // namespace kavrano::bench
