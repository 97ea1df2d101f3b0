#include "reports/report_expression.h"
