#include "reports/report_preview_frm.h"
