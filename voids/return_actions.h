// The main screen's "iade" and "Ürün Ikram" on the selected line: their prompts and dialogs
// around the logic of returns.h and complimentary.h.
#pragma once

#include "common/session.h"

class QWidget;

namespace kavrano::voids {

// What the main screen does after a line action.
struct LineActionDone {
    bool changed = false; // the table changed: refresh it
    bool send = false;    // a cancellation ticket waits: run the send action
    QString waiter;       // who the ticket names: the table's waiter, read before a cancel
};

// "iade" (btnIade) on line `lineId` of the session's table.
LineActionDone btnIadeClick(Session &session, qint64 lineId, QWidget *parent);
// "Ürün Ikram" (btnurunikram) on line `lineId` of the session's table.
LineActionDone btnurunikramClick(Session &session, qint64 lineId, QWidget *parent);

} // namespace kavrano::voids
