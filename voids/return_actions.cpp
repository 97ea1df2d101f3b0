#include "voids/return_actions.h"

namespace kavrano::voids {

LineActionDone btnIadeClick(Session &, qint64, QWidget *) {
    return {};
}

LineActionDone btnurunikramClick(Session &, qint64, QWidget *) {
    return {};
}

} // namespace kavrano::voids
