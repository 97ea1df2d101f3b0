#include "cash/reeel_frm.h"
