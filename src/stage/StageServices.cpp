// The framework's and the audience's services as the stage sees them.
#include "stage/StageServices.h"

#include "core/tools/Random.h"

namespace {

StageRenderHooks* g_poRenderHooks = nullptr;
CRandom* g_poBorderRandom = nullptr;
int g_iNumGeometryReleases = 0;

} // namespace

StageRenderHooks& StageRenderHooks_fnGet()
{
    static StageRenderHooks* const s_poRecorder = new StageRenderHooks();
    return g_poRenderHooks != nullptr ? *g_poRenderHooks : *s_poRecorder;
}

void StageRenderHooks_fnSet(StageRenderHooks* _poHooks) { g_poRenderHooks = _poHooks; }

void StageRenderHooks::SetShadowData(float _fX, float _fY, float _fZ)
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
