#include "reports/report_engine.h"
