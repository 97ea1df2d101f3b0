#include "cash/cashier_report.h"
