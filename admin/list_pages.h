// The settings screen's list pages, in the screen's order after the hall pages: "Menu
// Tanımları", "Siparis Yazıcıları", "Ödeme Tip", "Depolar", "Hit Ürünler", "Masraf Yerleri",
// "Kur Girisi", "Süreli Ayar", "Terazi Ayarları", "Indirimsiz Urunler".
#pragma once

#include "admin/settings_page.h"
#include "common/session.h"

#include <QList>

namespace kavrano::admin {

QList<SettingsPage *> listPages(Session &session, QWidget *parent);

} // namespace kavrano::admin
