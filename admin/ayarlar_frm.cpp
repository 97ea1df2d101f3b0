#include "admin/ayarlar_frm.h"

#include "admin/hall_pages.h"
#include "admin/list_pages.h"

namespace kavrano::admin {

ayarlar_frm::ayarlar_frm(Session &session, QWidget *parent) : QDialog(parent), session_(session) {}

} // namespace kavrano::admin
