// The database natives as the library registers them, one table per kind, and what they share:
// the library and manager they work on, read from their context.
#pragma once

#include "natives/database/ScriptLibrary.h"

#include <span>

// Databases, cells by description, tables by position and by column constant.
std::span<const VM_SNative> DBS_fnGetDatabaseNatives();
// Sending, receiving and synchronising databases; the global delta.
std::span<const VM_SNative> DBS_fnGetSyncNatives();
// Joins: building, information, reads and writes, searches, counts and sorting.
std::span<const VM_SNative> DBS_fnGetJoinNatives();
// Subsets, queries, shorthand comparisons, conditions and operators.
std::span<const VM_SNative> DBS_fnGetQueryNatives();

inline DBS_ScriptLibrary* DBS_fnGetLibrary(void* _pContext) { return static_cast<DBS_ScriptLibrary*>(_pContext); }
inline DBS_CManager* DBS_fnGetManager(void* _pContext) { return DBS_fnGetLibrary(_pContext)->GetManager(); }
