// The settings screen's page "Pos": the hall record, one hall at a time, with "Masa Sayısı" and "Masa Ekle".
#pragma once

#include "admin/settings_page.h"
#include "common/session.h"

namespace kavrano::admin {

SettingsPage *newPosPage(Session &session, QWidget *parent);

} // namespace kavrano::admin
