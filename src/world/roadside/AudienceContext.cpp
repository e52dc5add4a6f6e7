/*
 * Creates the shared audience state on first use, never destroys it, and resets its pointers and
 * random seed on request.
 */
#include "world/roadside/AudienceContext.h"

AudienceContext& AudienceContext_fnGet()
{
    static AudienceContext* const s_poContext = new AudienceContext();
    return *s_poContext;
}

void AudienceContext_fnReset()
{
    AudienceContext& roContext = AudienceContext_fnGet();
    roContext.m_spCamera = nullptr;
    roContext.m_spControlerNode = nullptr;
    roContext.m_pvecRunners = nullptr;
    roContext.m_oRandom.m_fn_vSetSeed(0);
}
