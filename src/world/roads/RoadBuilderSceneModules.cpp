// The road surface of a section: the chain of road modules bent along its splines.
#include "world/roads/RoadBuilderScene.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/GFScene.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/scenery/BlocDeformer.h"
#include "world/scenery/BlocManager.h"

#include <array>

namespace {

// The length a module is modelled for. Its real length on the road is the section's share of one
// n-th, so the deformer stretches or squeezes it.
constexpr float s_fModuleLength = 40.0f;
constexpr int s_iStraightSamples = 10;
// A bend is sampled four times as finely along its borders as a straight module.
constexpr int s_iBendSamples = 40;

// The straight ("loop") and bend ("loop_High") templates of one bloc, cloned once.
struct STemplates
{
    // Same order as s_aszChild below, and indexed by m_bBend in fnBuildModules. An entry is null
    // when its child was not found or not cloned.
    std::array<Scene_TPointer<Scene_CNode>, 2> m_aspBloc; // straight, bend
};

STemplates fnFetchTemplates(const Scene_TPointer<Scene_CNode>& _rspBloc, bool _bLeftTown, bool _bRightTown)
{
    STemplates oTemplates;
    static const std::array<const char*, 2> s_aszChild = {"loop", "loop_High"};
    for (std::size_t i = 0; i < s_aszChild.size(); ++i)
    {
        Scene_TPointer<Scene_CNode> spChild = CBlocManager::FindRoadBloc(_rspBloc.get(), s_aszChild[i], _bLeftTown, _bRightTown);
        if (!spChild) // reported by the lookup
            continue;
        Scene_TPointer<Scene_CObject> spClone;
        GFScene::Clone(spClone, spChild.get());
        if (spClone)
            oTemplates.m_aspBloc[i] = spClone->AsNode();
    }
    return oTemplates;
}

} // namespace

// Bends one template per laid-out module between the section's left and right splines, and fills
// the builder's border areas on the way.
void RoadBuilderScene::fnBuildModules(RoadBuilder& _roBuilder, Scene_CNode* _poRoad, Scene_CNode* _poTransition,
                                      RoadBlocLibrary& _roLibrary, int _iRoadType, bool _bLeftTown, bool _bRightTown,
                                      int _iTownKind)
{
    if (!VZ_CHECK(_roBuilder.HasSplines(), "section without splines"))
        return;
    // Only road type 2 with pavement fractions fetches cobbles; otherwise slot 1 stays empty, and
    // a module marked as cobbled would get no surface.
    const bool bCobbles = _iRoadType == 2 && !_roBuilder.m_vecPavementFractions.empty();
    // Slot 0 the road type's own modules, slot 1 the cobbles.
    std::array<STemplates, 2> aoTemplates;
    Scene_TPointer<Scene_CNode> spRoadBloc = _roLibrary.GetPaveBloc(_iRoadType, false);
    // A missing bloc is reported but does not end the build: the loop below still makes the border
    // pairs.
    if (VZ_CHECK(spRoadBloc, Basic_fnFormat("road bloc of type %d not found", _iRoadType)))
        aoTemplates[0] = fnFetchTemplates(spRoadBloc, _bLeftTown, _bRightTown);
    if (bCobbles)
    {
        Scene_TPointer<Scene_CNode> spPave = _roLibrary.GetPaveBloc(_iRoadType, true);
        if (VZ_CHECK(spPave, "bloc Pave not found"))
            aoTemplates[1] = fnFetchTemplates(spPave, _bLeftTown, _bRightTown);
    }

    const std::vector<RoadBuilder_SModule> vecModules = _roBuilder.fnLayoutModules();
    const int n = static_cast<int>(vecModules.size());
    const float fN = static_cast<float>(n);
    const float fWidth = _roBuilder.GetRoadWidth();
    for (int D = 0; D < n; ++D)
    {
        const RoadBuilder_SModule& roModule = vecModules[static_cast<std::size_t>(D)];
        BlocDeformer oDeformer;
        // The modules share the section evenly by fraction: with 4 of them, the second covers 0.25
        // to 0.5. Without modules the loop does not run, so there is no division by 0.
        oDeformer.InitAlongRoad(static_cast<float>(D) / fN, static_cast<float>(D + 1) / fN, s_fModuleLength,
                                _roBuilder.GetSpline(RoadBuilder::eSpline_Profile), _roBuilder.GetSpline(RoadBuilder::eSpline_Centre),
                                _roBuilder.GetSpline(RoadBuilder::eSpline_Left), _roBuilder.GetSpline(RoadBuilder::eSpline_Right),
                                fWidth, 0.0f, EDeformType_ROAD);
        // Has to stay ahead of the template checks below, so that a module without a surface still
        // adds its borders to m_vecAreas. The first and last modules are flagged as the section's
        // ends.
        oDeformer.fnMakeBorderPairs(_roBuilder.m_vecAreas, roModule.m_bBend ? s_iBendSamples : s_iStraightSamples, D == 0,
                                    D == n - 1, _bLeftTown, _bRightTown, _iTownKind);

        const Scene_TPointer<Scene_CNode>& rspTemplate =
            aoTemplates[roModule.m_bCobbled ? 1 : 0].m_aspBloc[roModule.m_bBend ? 1 : 0];
        if (!rspTemplate)
            continue;
        // A second copy, since one template serves many modules and bending changes the copy's
        // geometry.
        Scene_TPointer<Scene_CNode> spModule = m_fn_spClone(*rspTemplate);
        if (!spModule)
            continue;
        // Bending comes first, so the river banks are set up from the module in its final shape,
        // and its parts are handed to the road node last.
        oDeformer.ProcessInstances(*spModule);
        if (_poTransition != nullptr)
            CBlocManager::SetupRiverBanks(spModule.get(), _poTransition, _bLeftTown, _bRightTown, true, true, true, true);
        if (_poRoad != nullptr)
            fnAttachParts(*_poRoad, *spModule);
    }
    // Updated once here, after all modules are in, rather than per module. Either node may be
    // null.
    for (Scene_CNode* poNode : {_poTransition, _poRoad})
    {
        if (poNode == nullptr)
            continue;
        poNode->Update(0.0f);
        poNode->UpdateProperties();
    }
}
