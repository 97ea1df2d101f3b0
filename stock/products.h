// Products and groups: new-product defaults, the VAT check, mandatory choices.
#pragma once

namespace kavrano::stock {} // namespace kavrano::stock
