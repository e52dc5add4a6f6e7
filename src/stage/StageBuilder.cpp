// The stage builder's process-wide settings.
#include "stage/StageBuilder.h"

namespace {

std::string& fnCacheKey()
{
    static std::string* const s_pstrKey = new std::string("InvalidKey");
    return *s_pstrKey;
}

} // namespace

const std::string& StageBuilder_GetCacheKey() { return fnCacheKey(); }

void StageBuilder_SetCacheKey(const std::string& _strKey) { fnCacheKey() = _strKey; }
