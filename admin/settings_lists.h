// The list pages of the settings screen: menus, payment types, departments, ...
#pragma once

namespace kavrano::admin {} // namespace kavrano::admin
