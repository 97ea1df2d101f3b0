#include "payment/hesapbol_frm.h"

namespace kavrano::payment {

hesapbol_frm::hesapbol_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("hesapbol_frm"));
    setWindowTitle(QStringLiteral("Hesap Bölme / Ödeme"));
}

bool hesapbol_frm::settle(Session &, QWidget *) {
    return false;
}

} // namespace kavrano::payment
