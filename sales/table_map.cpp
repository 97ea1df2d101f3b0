#include "sales/table_map.h"

namespace kavrano {} // namespace kavrano
