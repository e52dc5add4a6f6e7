// The database natives as the library registers them, one table per kind (the library and
// manager they work on are read from their context: ScriptLibrary.h).
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

// Databases, cells by description, tables by position and by column constant.
std::span<const VM_SNative> DBS_fnGetDatabaseNatives();
// Sending, receiving and synchronising databases; the global delta.
std::span<const VM_SNative> DBS_fnGetSyncNatives();
// Joins: building, information, reads and writes, searches, counts and sorting.
std::span<const VM_SNative> DBS_fnGetJoinNatives();
// Subsets, queries, shorthand comparisons, conditions and operators.
std::span<const VM_SNative> DBS_fnGetQueryNatives();
