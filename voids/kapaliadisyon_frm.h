// "Kapalı Adisyonlar": the bills settled on a day, their stock lines, the correction of a
// bill's payment type, a bill copy and (for an administrator) the cancel of a bill.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::voids {

class kapaliadisyon_frm : public QDialog {
    Q_OBJECT
public:
    kapaliadisyon_frm(Session &session, QWidget *parent = nullptr);

    // Shows the screen in `mode`: prompt::AdminScreenMode (11) offers the cancel,
    // prompt::CashierScreenMode (12) does not; any other mode lists nothing.
    void FormShow(int mode);

private:
    Session &session_;
    int mode_ = 0;
};

} // namespace kavrano::voids
