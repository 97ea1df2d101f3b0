#include "admin/useredit_frm1.h"

namespace kavrano::admin {

useredit_frm1::useredit_frm1(Session &session, QWidget *parent) : QDialog(parent), session_(session) {}

} // namespace kavrano::admin
