// Halls and their tables: the hall settings row, "Masa Ekle", table definitions.
#pragma once

namespace kavrano::admin {} // namespace kavrano::admin
