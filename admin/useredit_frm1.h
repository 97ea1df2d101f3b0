// "Kullanıcı Tanımlama": users, their rights and the service staff.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::admin {

class useredit_frm1 : public QDialog {
    Q_OBJECT
public:
    explicit useredit_frm1(Session &session, QWidget *parent = nullptr);

private:
    Session &session_;
};

} // namespace kavrano::admin
