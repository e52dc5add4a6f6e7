/*
 * Chooses the light preset of the stage's weather and carries it into the scene, either as real
 * lights or as light baked into vertex colours. The lighting step stores the preset on the stage,
 * and the later prelight and fog steps read it back from there, so it has to run first. Whether
 * the renderer draws dome lights decides the path: with support the dome's own lights are attached
 * to the root, without it two summary lights stand in and the road parts are baked. Fog is applied
 * on both paths.
 */
#include "world/roads/StageLighting.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "render/GFContext.h"
#include "scene/GFFog.h"
#include "scene/Light.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "world/scenery/BlocPasses.h"
#include "world/scenery/BuiltStage.h"

#include <algorithm>
#include <vector>

namespace {

// Any number other than 1 and 2, including 0 and negative ones, falls back to linear fog.
Scene_CFogProperty::EFunction fnFogFunction(int _iFunction)
{
    switch (_iFunction)
    {
    case 1:
        return Scene_CFogProperty::eRangeSquared;
    case 2:
        return Scene_CFogProperty::eVertexAlpha;
    default:
        return Scene_CFogProperty::eZLinear;
    }
}

} // namespace

bool StageLighting_fnIsHardwareSupported() { return GFContext::GetInstance().m_bDomeLightSupport; }

void StageLighting_fnLightScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot)
{
    if (!VZ_CHECK(_poRoot != nullptr, "the stage is lit without a scene root"))
        return;
    // The sun the landscape shades its ground with; it lights no node itself.
    Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
    // The landscape finds this light by its name, so the name is part of the contract between the
    // two build steps. It affects no node because none is attached to it as affected.
    spSun->SetName("Sun");
    _poRoot->AttachChild(spSun.get());

    _roStage.fnLoadLights();

    // In debug mode the forced weather replaces what the stage asked for; the test after this one
    // only fills in a weather that is still empty.
    if (Basic_fnIsDebug() && StageBuilder_GetDebugOption(StageBuilder_eDebug_NoRandomWeather) != 0)
        _roStage.fnSetWeather(StageBuilder_GetForcedWeather());
    if (_roStage.fnGetWeather().empty())
        _roStage.fnSetWeather(StageBuilder_GetForcedWeather());

    LightSettings* poPreset = _roStage.fnGetLightSet().Find(_roStage.fnGetWeather());
    // A preset that was not found is stored as null too, so the bake and the fog see that there is
    // none instead of using an earlier one.
    _roStage.fnSetLightPreset(poPreset);
    if (poPreset == nullptr)
        return;

    if (DomeLight* poDome = poPreset->GetDomeLight())
    {
        if (StageLighting_fnIsHardwareSupported())
        {
            if (poDome->m_spLights != nullptr)
            {
                poDome->m_spLights->SetName("DomeLight");
                _poRoot->AttachChild(poDome->m_spLights.get());
                StageScene_fnAttachLightRecursive(poDome->m_spLights.get(), _poRoot);
            }
        }
        else
        {
            Scene_TPointer<Scene_CLight> spSummary = new Scene_CLight(Scene_CLight::eDirectional);
            Scene_TPointer<Scene_CLight> spAmbient = new Scene_CLight(Scene_CLight::eAmbient);
            // The built stage shares ownership of both lights, so they outlive this function; the
            // landscape build later takes the ambient one from there for its terrain.
            _roBuilt.m_spSunLight = spSummary;
            _roBuilt.m_spAmbientLight = spAmbient;
            poDome->Apply(spSummary.get(), spAmbient.get());
            // The type is set once more after the dome has written into the light, so that it ends
            // up ambient whatever was written.
            spAmbient->SetType(Scene_CLight::eAmbient);
            spSummary->AttachAffectedNode(_poRoot);
            spAmbient->AttachAffectedNode(_poRoot);
        }
        // This follows both branches because either one may have changed the lights that reach the
        // root.
        _poRoot->UpdateEffects();
        StageRenderHooks_fnGet().ResetMainLight();
    }
    StageRenderHooks_fnGet().SetShadowData(poPreset->m_afShadowData[0], poPreset->m_afShadowData[1], poPreset->m_afShadowData[2]);
}

bool StageLighting_fnGetPrelightSun(const CStageData& _roStage, StageBuilder_SSun* _poSun)
{
    const LightSettings* poPreset = _roStage.fnGetLightPreset();
    const DomeLight* poDome = poPreset != nullptr ? poPreset->GetDomeLight() : nullptr;
    if (poDome == nullptr || poDome->m_spLights == nullptr)
        return false;
    // These two lights only receive the dome's sums and are released on return; they are never
    // attached to the scene. The directional sum is used just when the dome has no main light.
    Scene_TPointer<Scene_CLight> spLight = new Scene_CLight(Scene_CLight::eDirectional);
    Scene_TPointer<Scene_CLight> spAmbient = new Scene_CLight(Scene_CLight::eAmbient);
    poDome->Apply(spLight.get(), spAmbient.get());
    // The bake gives a vertex what the dome's lights give it where they are drawn: the dome's
    // sun, and the sky's irradiance at its normal as its ambient (a face in the shade keeps the
    // light of the sky, never less).
    *_poSun = StageBuilder_SSun::s_fn_oFromLight(poDome->m_spMainLight ? *poDome->m_spMainLight : *spLight,
                                                 spAmbient->GetColor() * spAmbient->GetDimmer());
    _poSun->m_bSkyIrradiance = true;
    // The sky constants are copied as one flat run of 28 floats. Both arrays must therefore keep
    // the same row length and hold at least that many values.
    std::copy(&poDome->m_aafConstants[0][0], &poDome->m_aafConstants[0][0] + 28, &_poSun->m_aafSky[0][0]);
    return true;
}

void StageLighting_fnApplyFog(const CStageData& _roStage, Scene_CNode* _poRoot)
{
    const LightSettings* poPreset = _roStage.fnGetLightPreset();
    if (poPreset == nullptr || _poRoot == nullptr)
        return;
    Scene_SFogParams oFog;
    for (int i = 0; i < 3; ++i)
        oFog.m_afColor[i] = poPreset->m_afFogColor[i];
    oFog.m_fDepth = poPreset->m_fFogDepth;
    oFog.m_fNear = poPreset->m_fFogNear;
    oFog.m_fFar = poPreset->m_fFogFar;
    oFog.m_eFunction = fnFogFunction(poPreset->m_iFogFunction);
    GFFog::Apply(_poRoot, oFog);
}

void StageLighting_fnPrelightAndFog(CStageData& _roStage, Scene_CNode* _poRoot)
{
    // With dome-light support the roads are lit when drawn, so a bake would add the same light a
    // second time.
    if (!StageLighting_fnIsHardwareSupported())
    {
        Log_fnWriteLine("IsHardwareSupported=false : prelight!");
        CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
        StageBuilder_SSun oSun;
        if (!StageLighting_fnGetPrelightSun(_roStage, &oSun))
            VZ_REPORT("poDomeLight", "no dome light to prelight the roads with: their vertex colours stay as they are");
        else if (poNetwork != nullptr)
        {
            // A part taken from the cache of built stages was baked when it was built. A part
            // held by another part baked here (the towns' part holds the city, village, street
            // and monument parts) is baked with it, once: a second bake would darken it again.
            std::vector<Scene_CNode*> vecParts;
            // The list keeps plain pointers and each smart pointer ends with its turn of the loop,
            // so the network has to keep the parts alive until the bake is done.
            for (int iPart = 0; iPart < CRoadNetwork::s_iNumSceneParts; ++iPart)
                if (!poNetwork->GetScenePartFlag(iPart))
                    if (Scene_TPointer<Scene_CNode> spPart = poNetwork->GetScenePart(iPart, true))
                        vecParts.push_back(spPart.get());
            // Only parents that are in the list count. A village part below a listed towns part is
            // skipped and baked through it; if the towns part came from the cache it is not
            // listed, and the village part is baked by itself.
            const auto fnHeldByAnother = [&vecParts](const Scene_CNode* _poPart) {
                for (const Scene_CNode* poAbove = _poPart->GetParent(); poAbove != nullptr; poAbove = poAbove->GetParent())
                    if (std::find(vecParts.begin(), vecParts.end(), poAbove) != vecParts.end())
                        return true;
                return false;
            };
            // The list has to be complete before this test, since a holding part may have a higher
            // index than the part it holds.
            for (Scene_CNode* poPart : vecParts)
                if (!fnHeldByAnother(poPart))
                    StageBuilder_PrelightNode(poPart, oSun);
        }
    }
    StageLighting_fnApplyFog(_roStage, _poRoot);
}
