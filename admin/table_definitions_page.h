// The settings screen's page "Masa Tanımları": the free tables, their names, order and colour.
#pragma once

#include "admin/settings_page.h"
#include "common/session.h"

namespace kavrano::admin {

SettingsPage *newTableDefinitionsPage(Session &session, QWidget *parent);

} // namespace kavrano::admin
