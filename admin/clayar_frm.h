// "Kullanıcı Ayarları": the terminal settings rows.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::admin {

class clayar_frm : public QDialog {
    Q_OBJECT
public:
    explicit clayar_frm(Session &session, QWidget *parent = nullptr);

private:
    Session &session_;
};

} // namespace kavrano::admin
