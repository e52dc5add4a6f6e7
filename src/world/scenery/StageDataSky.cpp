// The stage's sky and glare: the sky scene of the current light preset hung into the sky node
// and kept on the camera, and the preset's glare handed to the main render pass.
#include "world/scenery/StageDataSky.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "render/RenderingProcess.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Stream.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/DDSTexturePalette.h"
#include "world/scenery/SkyBoxController.h"

namespace {

template <class T>
T* fnPropertyOrNew(Scene_CObject& _roObject)
{
    if (T* poProperty = dynamic_cast<T*>(_roObject.GetProperty(T::s_eType)))
        return poProperty;
    T* poProperty = new T();
    _roObject.AttachProperty(poProperty);
    return poProperty;
}

} // namespace

// Every object of our scenes takes part in selective updates, so the scene root has nothing to
// recompute once the sky hangs in it.
void World_fnLoadSky(const CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* /*_poSceneRoot*/, Scene_CCamera* _poCamera)
{
    const LightSettings* poPreset = _roStage.fnGetLightPreset();
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Sky) == 0 || poPreset == nullptr)
        return;
    Scene_CStream oStream;
    oStream.SetTexturePalette(new CDDSTexturePalette());
    oStream.SetSearchPath(StageBuilder_GetDataPath());
    const std::string strPath = StageBuilder_GetDataPath() + "Blocs/Sky/" + poPreset->GetSkyFile();
    if (poPreset->GetSkyFile().empty() || !oStream.Load(strPath.c_str()))
    {
        VZ_REPORT("oStream.Load(szPath)", Basic_fnFormat("Cannot load the sky %s", strPath.c_str()));
        return;
    }
    Scene_CNode* poRoot = oStream.GetObjectCount() > 0 && oStream.GetObjectAt(0) != nullptr ? oStream.GetObjectAt(0)->AsNode() : nullptr;
    if (poRoot == nullptr)
    {
        VZ_REPORT("pkSkyRoot", Basic_fnFormat("The sky %s has no root node", strPath.c_str()));
        return;
    }
    Scene_TPointer<Scene_CNode> spRoot = poRoot;

    // Drawn behind everything: no depth test, no depth write.
    Scene_CZBufferProperty* poZBuffer = fnPropertyOrNew<Scene_CZBufferProperty>(*spRoot);
    poZBuffer->m_bTest = false;
    poZBuffer->m_bWrite = false;
    if (Scene_CObject* poCiel = spRoot->GetObjectByName("ciel"))
    {
        // The dome's colours are its vertex colours, lit by nothing.
        Scene_CVertexColorProperty* poColors = fnPropertyOrNew<Scene_CVertexColorProperty>(*poCiel);
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        if (auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(poCiel->GetProperty(Scene_CProperty::eAlpha)))
        {
            poAlpha->m_bBlending = false;
            poAlpha->m_bTesting = false;
        }
        else
            poCiel->AttachProperty(new Scene_CAlphaProperty());
    }

    // The previous sky goes with its controller.
    if (_roBuilt.m_spSkyController)
    {
        Scene_CObject* poOldSky = _roBuilt.m_spSkyController->GetTarget();
        if (_roBuilt.m_spSkyNode && poOldSky != nullptr && poOldSky->GetParent() == _roBuilt.m_spSkyNode.get())
            _roBuilt.m_spSkyNode->DetachChild(poOldSky);
        _roBuilt.m_spSkyController = nullptr;
    }
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif) == 0)
    {
        Scene_TPointer<CSkyBoxController> spController = new CSkyBoxController();
        spController->SetCamera(_poCamera);
        spRoot->AddController(spController.get());
        _roBuilt.m_spSkyController = spController.get();
    }
    if (_roBuilt.m_spSkyNode)
        _roBuilt.m_spSkyNode->AttachChild(spRoot.get());
    spRoot->Update(0.0f);
    spRoot->UpdateProperties();
    spRoot->UpdateEffects();
}

void World_fnApplyGlare(const CStageData& _roStage)
{
    if (const LightSettings* poPreset = _roStage.fnGetLightPreset())
        GFRenderingProcess::SetGlareParams(poPreset->m_fGlowBrightLimit, poPreset->m_fGlareAmount);
}
