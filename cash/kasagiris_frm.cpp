/*
 * Passes accountSide as true and sets its object name; kasagiris1_frm does everything else.
 */
#include "cash/kasagiris_frm.h"

namespace kavrano::cash {

kasagiris_frm::kasagiris_frm(Session &session, QWidget *parent)
    : kasagiris1_frm(session, true, parent) {
    setObjectName(QStringLiteral("kasagiris_frm"));
}

} // namespace kavrano::cash
