// Banks of cloud over the race and mist along the snow line.
#include "world/landscape/Landscape.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "scene/AlphaProperty.h"
#include "scene/Optimize.h"
#include "scene/ParticleSystemController.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/StageBuilder.h"
#include "world/scenery/QuadTree.h"

#include <algorithm>

namespace {

// Race paths shorter than a bank, and the samples a bank spans.
constexpr int g_iBankSamples = 80;
constexpr unsigned g_uiQuadTreeLimit = 200;

// The base share of the stage's course under cloud, by weather: one draw decides for the
// fair weathers, the foul ones are always clouded.
int fnBasePercentage(const std::string& _strWeather, CRandom& _roRandom)
{
    struct SWeather
    {
        const char* m_szName;
        int m_iBelow; // the draw must be below this
        int m_iPercentage;
    };
    // A limit above 100 marks the weathers that return their share without a draw. For "good", a
    // draw below 50 gives 75 and any other gives 0.
    static constexpr SWeather s_aoWeathers[] = {
        {"verygood", 25, 50}, {"good", 50, 75}, {"bad", 75, 100}, {"verybad", 101, 100}, {"snow", 101, 100},
    };
    for (const SWeather& roWeather : s_aoWeathers)
        if (_strWeather == roWeather.m_szName)
        {
            if (roWeather.m_iBelow > 100)
                return roWeather.m_iPercentage;
            return _roRandom.m_fn_iGetIntRange(0, 100) < roWeather.m_iBelow ? roWeather.m_iPercentage : 0;
        }
    // A weather name outside the table counts as clear, which sends BuildClouds to the snow-line
    // mist.
    return 0;
}

} // namespace

// Collects points first, either banks along the road or vertices near the snow line, then sorts
// them into a quad tree whose scene nodes become the fog node and receive the particle systems. A
// preset with zero cloud alpha, or a forest option below 2 outside debug, leaves an earlier fog
// node untouched.
void CLandscape::BuildClouds()
{
    CStageData* poStage = fnGetStage();
    const LightSettings* poPreset = poStage != nullptr ? poStage->fnGetLightPreset() : nullptr;
    if (poPreset == nullptr || poPreset->m_fCloudAlpha == 0.0f)
        return;
    const bool bDebugCloud = StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugCloud) != 0;
    if (!bDebugCloud && StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests) < 2)
        return;

    m_vecCloudPoints.clear();
    m_vecCloudPoints.reserve(256);
    // Seeded from the clock, or from the run's seed so that a seeded run repeats its clouds.
    CRandomUnique oRandom;
    CRandom_fnSeedFromClock(oRandom);

    const int iBase = bDebugCloud ? 100 : fnBasePercentage(poPreset->GetWeather(), oRandom);
    const int iClouds = std::clamp(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Clouds), 0, 4);
    // Multiplying before dividing keeps the integer result close: base 75 at setting 2 gives 3750
    // / 100 = 37. Setting 0 brings any base down to 0, so it selects the mist below instead of
    // banks.
    const int iPercentage = iBase * iClouds * 25 / 100;
    Log_fnText(Basic_fnFormat("sWeather=%s iCloudPercentage=%d", poPreset->GetWeather().c_str(), iPercentage));

    const std::vector<CSplineSample>& rvecSpline = poStage->fnGetSpline();
    const int n = static_cast<int>(rvecSpline.size());
    // A circuit, or a stage without spline samples, gets nothing when the percentage is positive,
    // because the mist branch asks for exactly zero.
    if (iPercentage > 0 && !poStage->fnIsCircuit() && n > 0)
    {
        // Banks lie far apart where the road runs at the start's height, closer where it climbs
        // towards the cloud height.
        const float fStartZ = rvecSpline[0].m_oLeft.z;
        const float fPerBank = static_cast<float>(n) / g_iBankSamples;
        // With 8000 samples fPerBank is 100, so banks start 200 samples apart at the low end; the
        // high step would be 30 and is raised to 40. As a bank spans 80 samples, neighbours then
        // overlap.
        const int iLowStep = std::max(40, static_cast<int>(2.0f * fPerBank));
        const int iHighStep = std::max(40, static_cast<int>(0.3f * fPerBank));
        // The bound keeps v + 80 below n, so the inner loop stays inside the spline; a road of 80
        // samples or fewer gets no bank.
        for (int v = 0; v < n - g_iBankSamples;)
        {
            const float t = Math_fnGetRatio(rvecSpline[static_cast<std::size_t>(v)].m_oLeft.z - fStartZ, 0.0f, m_fCloudHeight);
            if (oRandom.m_fn_iGetIntRange(0, 99) < iPercentage)
            {
                // t blends the figures from the start's height (0) to the cloud height (1): the
                // sideways spread shrinks from 70 to 0, and the vertical offset goes from 45..70
                // above the road to 16..12 below it. At t = 0.5 the offset lies between 14.5 and
                // 29.
                const float fSpread = 70.0f + t * (0.0f - 70.0f);
                Scene_CPoint3 oOffset;
                oOffset.x = oRandom.m_fn_fGetFloatRange(-fSpread, fSpread);
                oOffset.y = oRandom.m_fn_fGetFloatRange(-fSpread, fSpread);
                oOffset.z = oRandom.m_fn_fGetFloatRange(45.0f + t * (-16.0f - 45.0f), 70.0f + t * (-12.0f - 70.0f));
                const float fJitter = 18.0f + t * (12.0f - 18.0f);
                // Every fourth sample gives a point, 20 to a bank. They share one offset, so the
                // bank follows the road's shape and the jitter just roughens it.
                for (int k = v; k < v + g_iBankSamples; k += 4)
                {
                    Scene_CPoint3 oPoint = rvecSpline[static_cast<std::size_t>(k)].m_oLeft + oOffset;
                    oPoint.x += oRandom.m_fn_fGetFloatRange(-fJitter, fJitter);
                    oPoint.y += oRandom.m_fn_fGetFloatRange(-fJitter, fJitter);
                    oPoint.z += oRandom.m_fn_fGetFloatRange(-0.1f * fJitter, 0.1f * fJitter);
                    m_vecCloudPoints.push_back(oPoint);
                }
            }
            // The step is taken whether or not a bank was placed, and is at least 1 so that the
            // loop ends.
            const int iStep = static_cast<int>(Math_fnInterpolateIntInt(t, iLowStep, iHighStep));
            v += iStep >= 2 ? iStep : 1;
        }
    }
    else if (iPercentage == 0)
    {
        // Mist lying along the snow line.
        const float fLow = (m_fSnowHeight - 300.0f) * 0.2f;
        const float fHigh = (m_fSnowHeight + 300.0f) * 0.2f;
        for (int i = 0; i < m_iNumVertsX; ++i)
            for (int j = 0; j < m_iNumVertsY; ++j)
            {
                const Scene_CPoint3 oVertex = GetVertexPosition(i, j);
                if (oVertex.z > fLow && oVertex.z < fHigh)
                    m_vecCloudPoints.push_back(oVertex);
            }
    }

    if (!m_vecCloudPoints.empty())
    {
        std::vector<QuadTreeItem> vecItems;
        vecItems.reserve(m_vecCloudPoints.size());
        // The index stored with an item leads BuildFogParticles back to the full point, so
        // m_vecCloudPoints must stay unchanged until the particles are built.
        for (std::size_t i = 0; i < m_vecCloudPoints.size(); ++i)
            vecItems.push_back({m_vecCloudPoints[i].x, m_vecCloudPoints[i].y, 0u, static_cast<std::uint32_t>(i)});
        QuadTree oTree;
        oTree.Build(vecItems, g_uiQuadTreeLimit);
        m_spFogNode = oTree.GetRoot()->GetSceneNode();
        m_spFogNode->SetName("Fog Emitter Pos");
        if (m_pScene != nullptr)
            m_pScene->AttachChild(m_spFogNode.get());
        m_spFogNode->Update(0.0f);

        auto* poTexturing = new Scene_CTexturingProperty();
        Scene_CTextureMap oMap;
        oMap.m_spTexture = StageBuilder_LoadTexture("StageEditor/MountainCloud.dds").get();
        poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
        m_spFogNode->AttachProperty(poTexturing);
        auto* poColors = new Scene_CVertexColorProperty();
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        m_spFogNode->AttachProperty(poColors);
        auto* poAlpha = new Scene_CAlphaProperty();
        poAlpha->m_bBlending = true;
        poAlpha->m_bTesting = true;
        poAlpha->m_ucReference = 0;
        poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
        m_spFogNode->AttachProperty(poAlpha);
        auto* poZBuffer = new Scene_CZBufferProperty();
        // No depth is written, so overlapping translucent particles do not cut each other out.
        poZBuffer->m_bWrite = false;
        m_spFogNode->AttachProperty(poZBuffer);

        BuildFogParticles(oTree.GetRoot(), oRandom);
        // Must follow BuildFogParticles: until the systems are attached, the leaf nodes have no
        // children and would be removed.
        Scene_fnRemoveChildlessNodes(m_spFogNode.get());
        m_spFogNode->UpdateProperties();
        m_spFogNode->Update(0.0f);
        // The tree goes; its scene nodes stay in the scene.
        oTree.Clear();
    }
    m_vecCloudPoints.clear();
    m_vecCloudPoints.shrink_to_fit();
}

// Walks the children before the node's own items and turns any node holding items into one frozen
// particle system under its scene node.
void CLandscape::BuildFogParticles(QuadTreeNode* _poNode, CRandom& _roRandom)
{
    if (_poNode == nullptr)
        return;
    if (!_poNode->IsLeaf())
        for (int i = 0; i < QuadTreeNode::s_iNumChildren; ++i)
            BuildFogParticles(&_poNode->GetChild(i), _roRandom);
    const int iCount = static_cast<int>(_poNode->m_vecItems.size());
    if (iCount == 0)
        return;

    Scene_TPointer<Scene_CParticles> spSystem = Scene_CParticleSystemController::s_fn_poCreateSystem(iCount, true);
    Scene_CParticleSystemController* poController = Scene_CParticleSystemController::s_fn_poFind(*spSystem);
    // Width plus depth of the node, so a node 100 by 60 gives particles of radius 160; smaller
    // nodes get smaller puffs.
    const float s = (_poNode->oMax.x - _poNode->oMin.x) + (_poNode->oMax.y - _poNode->oMin.y);

    // One emitter gives every particle its place and size; it is not kept by the system (it
    // names the fog node, an ancestor of the system).
    Scene_TPointer<Scene_CParticleSphereEmitter> spEmitter = new Scene_CParticleSphereEmitter();
    spEmitter->SetName("ParticleFogEmitter");
    spEmitter->SetEmitterObject(m_spFogNode.get());
    spEmitter->m_fSpeed = 0.0f;
    spEmitter->m_fSpeedVariation = 0.0f;
    spEmitter->m_fDeclination = 0.0f;
    spEmitter->m_fDeclinationVariation = 0.0f;
    spEmitter->m_fPlanarAngle = 0.0f;
    spEmitter->m_fPlanarAngleVariation = 0.0f;
    spEmitter->m_fEmitterRadius = 0.0f;
    spEmitter->m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
    spEmitter->m_fRadius = s;
    spEmitter->m_fRadiusVariation = 0.0f;
    spEmitter->m_fLife = 0.0f;
    spEmitter->m_fLifeVariation = 0.0f;

    const float fGrey = fnGetStage()->fnGetLightPreset()->m_fCloudBrightness;
    // The floor of 0.1 keeps the upper limit of the alpha draw below from falling under its lower
    // limit.
    const float fAlpha = std::max(fnGetStage()->fnGetLightPreset()->m_fCloudAlpha, 0.1f);
    Scene_CParticlesData* poData = spSystem->GetParticlesData();
    for (int k = 0; k < iCount; ++k)
    {
        const int iParticle = poController->Emit(*spEmitter, 1);
        if (iParticle < 0)
            break;
        const Scene_CPoint3& roPoint = m_vecCloudPoints[_poNode->m_vecItems[static_cast<std::size_t>(k)].m_uiIndex];
        // The emitted place is overwritten with the cloud point, lifted by half the particle
        // radius.
        poData->m_vecPositions[static_cast<std::size_t>(iParticle)] = {roPoint.x, roPoint.y, roPoint.z + s / 2.0f};
        poData->m_vecColors[static_cast<std::size_t>(iParticle)] = {fGrey, fGrey, fGrey, _roRandom.m_fn_fGetFloatRange(0.1f, fAlpha)};
    }
    // One update sets the bound; then the bank never moves nor ages.
    spSystem->Update(0.0f);
    poController->Freeze();
    _poNode->GetSceneNode()->AttachChild(spSystem.get());
}
