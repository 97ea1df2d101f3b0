#include "admin/hall_setup.h"
