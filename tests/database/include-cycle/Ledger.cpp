#include "include-cycle/Ledger.h"
#include "include-cycle/Report.h"
