#include "voids/complimentary.h"
