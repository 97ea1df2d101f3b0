#include "admin/hall_pages.h"

namespace kavrano::admin {

QList<SettingsPage *> hallPages(Session &, QWidget *) {
    return {};
}

} // namespace kavrano::admin
