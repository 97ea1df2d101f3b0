#include "stock/urunler_frm.h"

namespace kavrano::stock {

urunler_frm::urunler_frm(Session &session, QWidget *parent) : QDialog(parent), session_(session) {}

} // namespace kavrano::stock
