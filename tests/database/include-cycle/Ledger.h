// A planted include cycle for the include-graph check: the ledger's source includes the
// report, and the report's header includes the ledger.
#pragma once
struct Ledger;
