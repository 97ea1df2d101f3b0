#include "cash/kasarapor_frm.h"
