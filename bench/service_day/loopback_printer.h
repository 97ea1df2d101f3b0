// A network printer on 127.0.0.1 that keeps every job it receives, and can be told to
// misbehave the ways real printers do: refuse connections (switched off), accept and not read
// (paper out), or reset the connection after reading part of a job (power cut).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace kavrano::bench {

class LoopbackPrinter : public QObject {
    Q_OBJECT
public:
    enum class Fault { None, Refuses, Stalls, Drops };

    struct Job {
        QByteArray bytes;
        bool torn = false;  // this printer reset the connection partway
        bool ended = false; // the connection is over
    };

    explicit LoopbackPrinter(QString name, QObject *parent = nullptr);
    bool start(); // listens on a free port
    QString name() const { return name_; }
    quint16 port() const { return port_; }
    QString address() const;
    void setFault(Fault fault);
    Fault fault() const { return fault_; }
    const QList<Job> &jobs() const { return jobs_; }
    int openConnections() const { return open_; }

private:
    void accept();

    QString name_;
    QTcpServer server_;
    quint16 port_ = 0;
    Fault fault_ = Fault::None;
    QList<Job> jobs_;
    int open_ = 0;
};

} // namespace kavrano::bench
