#pragma once
// Filled in by the work on returns, complimentary lines and closed bills.
