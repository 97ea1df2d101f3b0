// Kitchen printer routes and their test slip.
#pragma once

namespace kavrano::admin {} // namespace kavrano::admin
