// The dome light of the stage's light preset, hung into a built scene or summed into the built
// stage's lights.
#include "world/scenery/StageDomeLight.h"

#include "stage/LightPreset.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "world/scenery/BuiltStage.h"

void World_fnAttachDomeLight(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot)
{
    const LightSettings* poPreset = _roStage.fnSelectLightPreset();
    if (poPreset == nullptr || _poRoot == nullptr)
        return;
    // A preset without a dome light leaves the one already under the root in place and still
    // passes its shadow data on below.
    if (const DomeLight* poDomeLight = poPreset->GetDomeLight())
    {
        if (StageRenderHooks_fnGet().IsDomeLightSupported())
        {
            if (Scene_CObject* poOld = _poRoot->GetChildByName("DomeLight"))
            {
                // The old lights are unhooked from the root while their tree still hangs there;
                // detaching the child alone would take the tree away but leave the root lit by it.
                StageScene_fnDetachLightRecursive(poOld, _poRoot);
                _poRoot->DetachChild(poOld);
            }
            // A dome light without a light tree ends here, with the old one removed and nothing
            // hung in its place.
            if (poDomeLight->m_spLights)
            {
                poDomeLight->m_spLights->SetName("DomeLight");
                _poRoot->AttachChild(poDomeLight->m_spLights.get());
                StageScene_fnAttachLightRecursive(poDomeLight->m_spLights.get(), _poRoot);
            }
        }
        else
            poDomeLight->Apply(_roBuilt.m_spSunLight.get(), _roBuilt.m_spAmbientLight.get());
        _poRoot->UpdateEffects();
        StageRenderHooks_fnGet().ResetMainLight();
    }
    StageRenderHooks_fnGet().SetShadowData(poPreset->m_afShadowData[0], poPreset->m_afShadowData[1], poPreset->m_afShadowData[2]);
}
