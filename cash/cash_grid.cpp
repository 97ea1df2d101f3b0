#include "cash/cash_grid.h"
