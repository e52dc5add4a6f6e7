/*
 * Hands each of the two stage calls first to the base class, then with the same arguments to
 * GFRenderingProcess.
 */
#include "render/MainPassStageHooks.h"

#include "render/RenderingProcess.h"

void Render_CMainPassStageHooks::ResetMainLight()
{
    StageRenderHooks::ResetMainLight();
    GFRenderingProcess::ResetMainLight();
}

void Render_CMainPassStageHooks::SetShadowData(float _fX, float _fY, float _fZ)
{
    StageRenderHooks::SetShadowData(_fX, _fY, _fZ);
    GFRenderingProcess::SetShadowData(_fX, _fY, _fZ);
}
