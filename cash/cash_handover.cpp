#include "cash/cash_handover.h"
