#include "cash/kasagiris_frm.h"
