#include "cash/kasagiris1_frm.h"
