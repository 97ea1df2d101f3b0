// Users and rights: new users with their checks, deleting, rights, service staff.
#pragma once

namespace kavrano::admin {} // namespace kavrano::admin
