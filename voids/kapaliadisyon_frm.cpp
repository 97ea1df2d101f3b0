#include "voids/kapaliadisyon_frm.h"

namespace kavrano::voids {

kapaliadisyon_frm::kapaliadisyon_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("kapaliadisyon_frm"));
    setWindowTitle(QStringLiteral("Kapalı Adisyonlar"));
}

void kapaliadisyon_frm::FormShow(int mode) {
    mode_ = mode;
}

} // namespace kavrano::voids
