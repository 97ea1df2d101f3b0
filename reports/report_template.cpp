#include "reports/report_template.h"
