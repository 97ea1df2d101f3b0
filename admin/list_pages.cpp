#include "admin/list_pages.h"

namespace kavrano::admin {

QList<SettingsPage *> listPages(Session &, QWidget *) {
    return {};
}

} // namespace kavrano::admin
