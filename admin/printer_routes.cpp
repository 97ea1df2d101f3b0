#include "admin/printer_routes.h"
