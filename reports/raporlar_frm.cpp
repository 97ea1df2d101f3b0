#include "reports/raporlar_frm.h"
