#include "reports/report_paint.h"
