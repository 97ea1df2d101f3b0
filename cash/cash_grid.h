// The read-only lists of the cash screens: the shared read-only grid.
#pragma once

#include "common/widgets/read_only_grid.h"

namespace kavrano::cash {

class CashGrid : public ReadOnlyGrid {
    Q_OBJECT
public:
    using ReadOnlyGrid::ReadOnlyGrid;
};

} // namespace kavrano::cash
