#pragma once
#include "include-cycle/Ledger.h"
