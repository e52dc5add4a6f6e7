// The stage builder's process-wide settings: the key naming built parts in the hard-drive cache.
#pragma once

#include <string>

// "InvalidKey" at program start, "Invalid" whenever a stage object is made.
const std::string& StageBuilder_GetCacheKey();
void StageBuilder_SetCacheKey(const std::string& _strKey);
