#include "cash/cash_reports.h"
