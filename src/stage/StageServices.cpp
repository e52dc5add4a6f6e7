// The framework's and the audience's services as the stage sees them.
#include "stage/StageServices.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <utility>

namespace {

// Holds the process-wide services the stage reaches through free functions: render hooks, audience
// hooks, disk cache and border random generator. The cache and the generator are owned here and
// deleted on replacement; installed render hooks stay the caller's.
GFHardDriveCache* g_poHardDriveCache = nullptr;
GFHardDriveCache_tdfnDelete g_pfnDeleteHardDriveCache = nullptr;
StageRenderHooks* g_poRenderHooks = nullptr;
CRandom* g_poBorderRandom = nullptr;

} // namespace

StageRenderHooks& StageRenderHooks_fnGet()
{
    // Never deleted, so the fallback can still be called while other statics are destroyed.
    static StageRenderHooks* const s_poRecorder = new StageRenderHooks();
    return g_poRenderHooks != nullptr ? *g_poRenderHooks : *s_poRecorder;
}

void StageRenderHooks_fnSet(StageRenderHooks* _poHooks) { g_poRenderHooks = _poHooks; }

void StageRenderHooks::ReleaseCache()
{
    // Counts the request even when no cache is held.
    ++m_iNumCacheReleases;
    GFHardDriveCache_fnDelete();
}

void StageRenderHooks::SetShadowData(float _fX, float _fY, float _fZ)
{
    m_afShadowData[0] = _fX;
    m_afShadowData[1] = _fY;
    m_afShadowData[2] = _fZ;
}

StageAudienceHooks& StageAudienceHooks_fnGet()
{
    static StageAudienceHooks s_oHooks;
    return s_oHooks;
}

GFHardDriveCache* GFHardDriveCache_fnGet() { return g_poHardDriveCache; }

void GFHardDriveCache_fnSet(GFHardDriveCache* _poCache, GFHardDriveCache_tdfnDelete _pfnDelete)
{
    // Setting the held cache again must not go on, or the cache would be deleted and then stored.
    if (_poCache == g_poHardDriveCache)
        return;
    GFHardDriveCache_fnDelete();
    g_poHardDriveCache = _poCache;
    g_pfnDeleteHardDriveCache = _pfnDelete;
}

void GFHardDriveCache_fnDelete()
{
    // Cleared before the callback runs, so a nested call finds nothing to delete twice.
    GFHardDriveCache* poCache = std::exchange(g_poHardDriveCache, nullptr);
    if (poCache != nullptr && g_pfnDeleteHardDriveCache != nullptr)
        g_pfnDeleteHardDriveCache(poCache);
    g_pfnDeleteHardDriveCache = nullptr;
}

// A second call leaves pointers to the earlier generator dangling; callers must fetch it again.
CRandom* RoadBorderBuilder_InitRandom()
{
    if (g_poBorderRandom != nullptr)
    {
        delete std::exchange(g_poBorderRandom, nullptr);
        VZ_REPORT("m_poRandom==NULL", "unique random error");
    }
    g_poBorderRandom = new CRandomUnique();
    return g_poBorderRandom;
}

CRandom* RoadBorderBuilder_fnGetRandom() { return g_poBorderRandom; }

void RoadBorderBuilder_fnDeleteRandom()
{
    delete g_poBorderRandom;
    g_poBorderRandom = nullptr;
}
