// The per-terminal settings rows of Q_admin_c.
#pragma once

namespace kavrano::admin {} // namespace kavrano::admin
