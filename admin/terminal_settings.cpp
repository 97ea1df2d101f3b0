#include "admin/terminal_settings.h"
