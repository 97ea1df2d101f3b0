#include "voids/returns.h"
