// "Ürün - Grup Listesi": product groups, products, their options and mandatory choices.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::stock {

class urunler_frm : public QDialog {
    Q_OBJECT
public:
    explicit urunler_frm(Session &session, QWidget *parent = nullptr);

private:
    Session &session_;
};

} // namespace kavrano::stock
