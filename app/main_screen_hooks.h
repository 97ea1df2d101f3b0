// The main screen's billing and account buttons, joined to their logic and screens. The
// main screen's library cannot link billing (billing links it), so the program joins them.
#pragma once

#include "sales/anamenu_frm.h"

namespace kavrano::app {

// `programDir` holds the work files and the relative printer paths.
void connectBilling(anamenu_frm &main, Session &session, const anamenu_frm::Prompt &prompt,
                    const QString &programDir);

} // namespace kavrano::app
