// "Ayarlar": the site's configuration, a page per kind of setting.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::admin {

class ayarlar_frm : public QDialog {
    Q_OBJECT
public:
    explicit ayarlar_frm(Session &session, QWidget *parent = nullptr);

private:
    Session &session_;
};

} // namespace kavrano::admin
