// The settings screen's pages of halls and tables: "Pos" (the hall record with "Masa Ekle")
// and "Masa Tanımları".
#pragma once

#include "admin/settings_page.h"
#include "common/session.h"

#include <QList>

namespace kavrano::admin {

QList<SettingsPage *> hallPages(Session &session, QWidget *parent);

} // namespace kavrano::admin
