// The framework's and the audience's services as the stage sees them.
#include "stage/StageServices.h"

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
