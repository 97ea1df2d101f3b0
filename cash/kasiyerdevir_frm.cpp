#include "cash/kasiyerdevir_frm.h"
