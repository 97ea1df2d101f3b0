#include "admin/settings_lists.h"
