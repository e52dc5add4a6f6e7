// Outside the cycle: it includes both, and nothing includes it.
#pragma once
#include "include-cycle/Ledger.h"
#include "include-cycle/Report.h"
