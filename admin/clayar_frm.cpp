#include "admin/clayar_frm.h"

namespace kavrano::admin {

clayar_frm::clayar_frm(Session &session, QWidget *parent) : QDialog(parent), session_(session) {}

} // namespace kavrano::admin
