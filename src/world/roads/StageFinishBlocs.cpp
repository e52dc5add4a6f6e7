// The podium and the debug sprint markers along the race path.
#include "world/roads/StageFinishBlocs.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "scene/GFScene.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"

#include <cmath>
#include <vector>

namespace {

// The podium stands between these two race-path pairs counted back from the end.
constexpr int s_iPodiumPairsBack = 27;
// Where across the road: this share of the way from the left edge to the right one.
constexpr float s_fPodiumAcross = 0.85f;
// Added straight along z by World_fnComputePlacement, whatever the slope; the fallback for
// coinciding points stands the model without it.
constexpr float s_fPodiumHeight = 0.05f;
// Race distance between two pairs of the race path.
constexpr float s_fPairSpacing = 2.0f;

// Blends linearly from the left edge at 0 to the right edge at 1, without clamping: with edges at
// x = 0 and x = 10, a share of 0.85 gives x = 8.5.
Scene_CPoint3 fnAcross(const CSplineSample& _roPair, float _fRight) { return _roPair.m_oLeft * (1.0f - _fRight) + _roPair.m_oRight * _fRight; }

} // namespace

bool World_fnGetPodiumFileName(int _iIndex, std::string& _rstrName)
{
    std::vector<std::string> vecPodiums;
    CBlocManager::ListPodiums(vecPodiums);
    // A refused index leaves _rstrName as it was, and World_fnBuildPodium relies on that to keep
    // the stage's own podium.
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < static_cast<int>(vecPodiums.size()), Basic_fnFormat("no podium file %d", _iIndex)))
        return false;
    _rstrName = vecPodiums[static_cast<std::size_t>(_iIndex)];
    return true;
}

void World_fnComputePlacement(Scene_CPoint3& _roOutPosition, Scene_CMatrix3& _roOutRotation, const Scene_CPoint3& _roPosition,
                                   const Scene_CPoint3& _roDirection, float _fHeight, float _fAngleZ, float _fAngleY)
{
    // Set before the early return below, so a vertical direction still gets its position.
    _roOutPosition = {_roPosition.x, _roPosition.y, _roPosition.z + _fHeight};
    const float h = std::sqrt(_roDirection.x * _roDirection.x + _roDirection.y * _roDirection.y);
    // Keeps the divisions by h away from zero; both extra angles are ignored in this case too.
    if (h < 1e-6f)
    {
        _roOutRotation = Scene_CMatrix3();
        return;
    }
    const float nx = _roDirection.x / h;
    const float ny = _roDirection.y / h;
    // Turns -y onto the horizontal heading (nx, ny).
    const Scene_CMatrix3 oHeading({-ny, -nx, 0.0f}, {nx, -ny, 0.0f}, {0.0f, 0.0f, 1.0f});
    // Dividing by the full length makes u and p the cosine and sine of the climb. For (0.6, 0,
    // 0.8), h = 0.6 and l = 1: the pitch takes -y to (0, -0.6, 0.8), and the heading then takes
    // that to (0.6, 0, 0.8).
    const float l = std::sqrt(_roDirection.z * _roDirection.z + h * h);
    const float u = h / l;
    const float p = _roDirection.z / l;
    const Scene_CMatrix3 oPitch({1.0f, 0.0f, 0.0f}, {0.0f, u, p}, {0.0f, -p, u});
    const Scene_CMatrix3 oTurnZ = Scene_CMatrix3::s_fn_oRotationZ(-_fAngleZ);
    const Scene_CMatrix3 oTurnY = Scene_CMatrix3::s_fn_oRotation(-_fAngleY, {0.0f, 1.0f, 0.0f});
    // The rightmost factor acts on the model first: turn about Z, pitch, turn about Y, then
    // heading. Matrix products don't commute, so another order gives another pose once the angles
    // are non-zero.
    _roOutRotation = oHeading * oTurnY * oPitch * oTurnZ;
}

void World_fnBuildPodium(const CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poParent)
{
    if (_poParent == nullptr)
    {
        VZ_REPORT("_pkRoot!=NULL", "Failed to load podium root not valid");
        return;
    }
    if (_roStage.fnGetXmlDocument() == nullptr)
    {
        VZ_REPORT("m_poXmlDocument!=NULL", "Failed to load podium root xml not valid");
        return;
    }
    std::string strFile = _roStage.fnGetPodium();
    // The option counts from 1 and the listing from 0, so k = 1 picks the first file. The result
    // can be ignored because strFile keeps the stage's podium when k is beyond the listing.
    if (const int k = StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugPodium); k > 0)
        World_fnGetPodiumFileName(k - 1, strFile);
    const std::string strRelative = StageFinishBlocs_szPodiumFolder + strFile;
    Log_fnText("loading Podium...");
    Scene_TPointer<Scene_CObject> spObject = CBlocManager::LoadLibrary(strRelative);
    // A file that doesn't load and one whose root gives no node both end in the same report below.
    Scene_TPointer<Scene_CNode> spModel = spObject ? spObject->AsNode() : nullptr;
    if (spModel)
    {
        CBlocManager::AttachFixedFunctionShaders(spModel.get());
        spModel->SetName("IRC_podium");
        spModel->SetAppCulled(false);
        _poParent->AttachChild(spModel.get());
    }
    else
        VZ_REPORT("false", Basic_fnFormat("Failed to load podium file %s", (StageBuilder_GetDataPath() + strRelative).c_str()));
    Log_fnText("loading Podium ok.");

    const std::vector<CSplineSample>& vecPairs = _roStage.fnGetSpline();
    const int n = static_cast<int>(vecPairs.size());
    if (n == 0)
        VZ_REPORT("false", "Spline has no point to place podium");
    else if (n <= s_iPodiumPairsBack)
        VZ_REPORT("(i32x)m_vecSpline.size()>iDeltaIndex+2", "Spline is too short to put podium : where is the arrival stage ?");
    else if (spModel)
    {
        // With n = 100 these are pairs 73 and 74; the shortest accepted path, n = 28, uses pairs 1
        // and 2. A is the position, and A to B gives the facing.
        const Scene_CPoint3 A = fnAcross(vecPairs[static_cast<std::size_t>(n - s_iPodiumPairsBack)], s_fPodiumAcross);
        const Scene_CPoint3 B = fnAcross(vecPairs[static_cast<std::size_t>(n - s_iPodiumPairsBack + 1)], s_fPodiumAcross);
        const Scene_CPoint3 d = B - A;
        const float fLength = d.Length();
        // Coinciding points give no direction and would divide by zero; the model then keeps the
        // rotation from its file.
        if (fLength > 0.0f)
        {
            Scene_CPoint3 oPosition;
            Scene_CMatrix3 oRotation;
            World_fnComputePlacement(oPosition, oRotation, A, d * (1.0f / fLength), s_fPodiumHeight, 0.0f, 0.0f);
            spModel->SetTranslate(oPosition);
            spModel->SetRotate(oRotation);
        }
        else
        {
            VZ_REPORT("false", "Spline has too points similar where the podium is placed");
            spModel->SetTranslate(A);
        }
    }
    if (spModel)
    {
        // Runs after the placement so that the world transforms include it. A podium left unplaced
        // by a short path also passes here and is still handed to the built stage.
        spModel->Update(0.0f);
        spModel->UpdateProperties();
        spModel->UpdateEffects();
        _roBuilt.m_spPodiumNode = spModel.get();
    }
}

void World_fnPlaceDebugSprintMarkers(const CStageData& _roStage, Scene_CNode* _poRoot)
{
    const std::vector<CSplineSample>& vecPairs = _roStage.fnGetSpline();
    if (vecPairs.empty() || _poRoot == nullptr)
        return;
    Scene_TPointer<Scene_CObject> spCone = CBlocManager::LoadLibrary(StageFinishBlocs_szConeFile);
    if (!spCone)
        return;
    std::vector<float> vecDistances;
    for (const Scene_TPointer<CStageSprint>& rspSprint : _roStage.fnGetSprints())
        vecDistances.push_back(rspSprint->fnGetSplineDistance());
    // The start line goes through the same loop as the sprints.
    vecDistances.push_back(_roStage.fnGetStartLineDistance());

    const int n = static_cast<int>(vecPairs.size());
    for (const float d : vecDistances)
    {
        const float h = d / s_fPairSpacing;
        // Kept as a float so that the range test comes before the cast to an index; a negative,
        // NaN or huge distance never reaches the cast.
        const float k = std::trunc(h);
        // The last pair has no interval after it to interpolate in.
        if (!(h >= 0.0f) || k + 1.0f >= static_cast<float>(n))
            continue;
        // A distance of 7 gives h = 3.5, so k = 3, f = 0.5 and e = 4: the cones stand halfway
        // between pairs 3 and 4.
        const float f = h - k;
        const std::size_t e = static_cast<std::size_t>(k) + 1;
        const Scene_CPoint3 oLeft = vecPairs[e - 1].m_oLeft * (1.0f - f) + vecPairs[e].m_oLeft * f;
        const Scene_CPoint3 oRight = vecPairs[e - 1].m_oRight * (1.0f - f) + vecPairs[e].m_oRight * f;
        for (const Scene_CPoint3& roAt : {oLeft, oRight})
        {
            // Each edge needs its own clone, since a scene object hangs under one parent at a
            // time; the loaded cone serves only as the source.
            Scene_TPointer<Scene_CObject> spClone;
            GFScene::Clone(spClone, spCone.get());
            if (!spClone)
                continue;
            spClone->SetName("debug");
            spClone->SetTranslate(roAt);
            _poRoot->AttachChild(spClone.get());
        }
    }
}
