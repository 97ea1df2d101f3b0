#include "cash/kasaislem_frm.h"
