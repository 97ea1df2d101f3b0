#include "cash/cash_entries.h"
