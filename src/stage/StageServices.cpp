// The framework's and the audience's services as the stage sees them.
#include "stage/StageServices.h"

#include "core/tools/Random.h"

#include <utility>

namespace {

GFHardDriveCache* g_poHardDriveCache = nullptr;
GFHardDriveCache_tdfnDelete g_pfnDeleteHardDriveCache = nullptr;
CRandom* g_poBorderRandom = nullptr;
int g_iNumGeometryReleases = 0;

} // namespace

GFContext& GFContext::GetInstance()
{
    static GFContext* const s_poContext = new GFContext();
    return *s_poContext;
}

GFRenderingProcess& GFRenderingProcess::GetInstance()
{
    static GFRenderingProcess* const s_poProcess = new GFRenderingProcess();
    return *s_poProcess;
}

void GFRenderingProcess::SetShadowData(float _fX, float _fY, float _fZ)
{
    m_afShadowData[0] = _fX;
    m_afShadowData[1] = _fY;
    m_afShadowData[2] = _fZ;
}

std::vector<AudienceAnim*>& AudienceAnim_fnGetSets()
{
    static std::vector<AudienceAnim*>* const s_pvecSets = new std::vector<AudienceAnim*>();
    return *s_pvecSets;
}

void AnimSet_ReleaseGeometryGroup() { ++g_iNumGeometryReleases; }

int AnimSet_fnGetNumGeometryReleases() { return g_iNumGeometryReleases; }

GFHardDriveCache* GFHardDriveCache_fnGet() { return g_poHardDriveCache; }

void GFHardDriveCache_fnSet(GFHardDriveCache* _poCache, GFHardDriveCache_tdfnDelete _pfnDelete)
{
    if (_poCache == g_poHardDriveCache)
        return;
    GFHardDriveCache_fnDelete();
    g_poHardDriveCache = _poCache;
    g_pfnDeleteHardDriveCache = _pfnDelete;
}

void GFHardDriveCache_fnDelete()
{
    GFHardDriveCache* poCache = std::exchange(g_poHardDriveCache, nullptr);
    if (poCache != nullptr && g_pfnDeleteHardDriveCache != nullptr)
        g_pfnDeleteHardDriveCache(poCache);
    g_pfnDeleteHardDriveCache = nullptr;
}

CRandom* RoadBorderBuilder_InitRandom()
{
    if (g_poBorderRandom == nullptr)
        g_poBorderRandom = new CRandomUnique();
    return g_poBorderRandom;
}

CRandom* RoadBorderBuilder_fnGetRandom() { return g_poBorderRandom; }

void RoadBorderBuilder_fnDeleteRandom()
{
    delete g_poBorderRandom;
    g_poBorderRandom = nullptr;
}
