/*
 * Hands back the hall page, then the table definitions page, given the same session and parent.
 */
#include "admin/hall_pages.h"

#include "admin/pos_page.h"
#include "admin/table_definitions_page.h"

namespace kavrano::admin {

QList<SettingsPage *> hallPages(Session &session, QWidget *parent) {
    return {newPosPage(session, parent), newTableDefinitionsPage(session, parent)};
}

} // namespace kavrano::admin
