#include "voids/closed_bills.h"
