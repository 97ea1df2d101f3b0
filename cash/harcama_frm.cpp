#include "cash/harcama_frm.h"
