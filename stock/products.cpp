#include "stock/products.h"
