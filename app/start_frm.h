// The first screen until the login screen takes its place: which terminal and database
// this is, and the way out.
#pragma once

#include <QWidget>

namespace kavrano::app {

class dravo_data_frm;

class start_frm : public QWidget {
    Q_OBJECT
public:
    start_frm(const dravo_data_frm &dataModule, const QString &terminal, QWidget *parent = nullptr);
};

} // namespace kavrano::app
