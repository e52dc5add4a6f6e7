// Forest placement's inputs for tests and benchmarks.
#include "world/testkit/ForestKit.h"

#include "core/basic/Assert.h"
#include "stage/StageBuilder.h"
#include "stage/StagePath.h"
#include "world/testkit/HandSetLandscape.h"
#include "world/testkit/StageInputs.h"
#include "world/testkit/StageLandscape.h"

#include <cmath>

// Builds what forest placement reads, either by hand or from a real stage. The small makers each
// supply one input: a kit with a single altitude band, the points of a straight road, a culture
// map painted by a callback, and the landscape slot that map goes into. The last function instead
// loads a stage and its forest description, runs the landscape steps in order and leaves the
// results in one output structure that owns them.
ForestDesc::KitDesc WorldTestkit_fnMakeForestKit(int _iTrees, float _fAltitudeMax, float _fDensity)
{
    ForestDesc::KitDesc oKit;
    oKit.m_strName = "Test";
    oKit.m_fDensity = _fDensity;
    ForestDesc::KitClimat oBand;
    oBand.m_fAltitudeMax = _fAltitudeMax;
    for (int iTree = 0; iTree < _iTrees; ++iTree)
    {
        oKit.m_vecTrees.push_back("Tree" + std::to_string(iTree));
        oBand.m_vecTrees.push_back(iTree);
        // Rates climb in even steps and end at 1: four trees get 0.25, 0.5, 0.75 and 1. With no
        // trees the loop is skipped, so nothing divides by zero and the band stays empty.
        oBand.m_vecRates.push_back(static_cast<float>(iTree + 1) / static_cast<float>(_iTrees));
    }
    oKit.m_vecClimats.push_back(oBand);
    return oKit;
}

void WorldTestkit_fnAddStraightRoad(CLandscape& _roLandscape, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, float _fStep)
{
    const Scene_CPoint3 oSpan = _roB - _roA;
    // The step must be above zero. The count is rounded down, then the span is shared evenly so
    // both ends get a point: a length of 95 with step 10 gives 9 steps and 10 points about 10.6
    // apart. A road shorter than one step still gets its two ends.
    const int iSteps = std::max(1, static_cast<int>(oSpan.Length() / _fStep));
    // A spot in a cell is at most one diagonal from each corner, so adding the diagonal gives the
    // point to all four corners of a cell the road reaches only in part. Cells of 30 by 40 add 50.
    const float fReach = std::sqrt(_roLandscape.m_fCellSizeX * _roLandscape.m_fCellSizeX + _roLandscape.m_fCellSizeY * _roLandscape.m_fCellSizeY) +
                         LANDSCAPE_ROAD_REACH;
    for (int iStep = 0; iStep <= iSteps; ++iStep)
    {
        const Scene_CPoint3 oPoint = _roA + oSpan * (static_cast<float>(iStep) / static_cast<float>(iSteps));
        _roLandscape.m_vecRoadPoints.push_back({oPoint.x, oPoint.y});
        for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
            for (int iY = 0; iY < _roLandscape.m_iNumVertsY; ++iY)
            {
                const Scene_CPoint3 oVertex = _roLandscape.GetVertexPosition(iX, iY);
                const float fDX = oVertex.x - oPoint.x;
                const float fDY = oVertex.y - oPoint.y;
                // Distance is measured on the ground plane, height left out. Points are appended,
                // so a second road adds to the first.
                if (fDX * fDX + fDY * fDY <= fReach * fReach)
                    _roLandscape.GetVertexInfo(iX, iY).m_vecRoadPoints.push_back({oPoint.x, oPoint.y});
            }
    }
}

Render_PPixelData WorldTestkit_fnMakeCultureMap(int _iWidth, int _iHeight, const std::function<std::uint32_t(int, int)>& _rfnColour)
{
    auto spMap = std::make_shared<Render_CPixelData>(static_cast<std::uint32_t>(_iWidth), static_cast<std::uint32_t>(_iHeight),
                                                     Render_SPixelFormat::m_fn_oRGB24());
    std::uint8_t* pui8Pixels = spMap->m_fn_pui8GetPixels();
    for (int iY = 0; iY < _iHeight; ++iY)
        for (int iX = 0; iX < _iWidth; ++iX)
        {
            const std::uint32_t uiColour = _rfnColour(iX, iY);
            // Rows are packed without padding: in a map 4 wide, texel (2, 1) starts at byte (4 +
            // 2) * 3 = 18.
            std::uint8_t* pui8Texel = pui8Pixels + (static_cast<std::size_t>(iY) * static_cast<std::size_t>(_iWidth) + static_cast<std::size_t>(iX)) * 3;
            // Blue, green, red.
            pui8Texel[0] = static_cast<std::uint8_t>(uiColour & 0xFF);
            pui8Texel[1] = static_cast<std::uint8_t>(uiColour >> 8 & 0xFF);
            pui8Texel[2] = static_cast<std::uint8_t>(uiColour >> 16 & 0xFF);
        }
    return spMap;
}

void WorldTestkit_fnSetCultureMap(CLandscape& _roLandscape, Render_PPixelData _spMap)
{
    // The climate list must already reach this slot; with a shorter list the map is dropped and
    // nothing is reported.
    if (_roLandscape.GetClimates().size() > CLIMAT_FIELD2)
        _roLandscape.GetClimates()[CLIMAT_FIELD2].m_spFieldMapImage = std::move(_spMap);
}

// On false the output stays partly filled, up to the step that failed.
bool WorldTestkit_fnPrepareAuthoredForests(const std::string& _strStageFile, const std::string& _strDataFolder,
                                           WorldTestkit_SAuthoredForests& _roOut)
{
    StageBuilder_SetDataPath(_strDataFolder);
    _roOut.m_spScene = WorldTestkit_fnMakeScene();
    Scene_CPoint3 oMin;
    Scene_CPoint3 oMax;
    if (!WorldTestkit_fnLoadStageWithRoad(_strStageFile, _roOut.m_spStage, oMin, oMax))
        return false;
    const std::vector<CSplineSample>& rvecPath = _roOut.m_spStage->fnGetSpline();
    if (!VZ_CHECK(rvecPath.size() > 2, "the stage has a race path"))
        return false;

    _roOut.m_poLandscape = std::make_unique<CLandscape>(_roOut.m_spStage.get(), false);
    CLandscape& roLandscape = *_roOut.m_poLandscape;
    roLandscape.SetSceneAndSun(_roOut.m_spScene.get());
    roLandscape.InitClimates();
    roLandscape.LoadFieldCultures();
    // The ground extends 1200 past the stage's bounds on each side in x and y, while the height
    // range is kept: 0 to 1000 becomes -1200 to 2200.
    roLandscape.RegenTerrain(oMin.x - 1200.0f, oMin.y - 1200.0f, oMin.z, oMax.x + 1200.0f, oMax.y + 1200.0f, oMax.z, 25.0f, 150, 0);
    roLandscape.StoreMainRoadPoints(rvecPath);
    roLandscape.AddRoadPoints(rvecPath, 50);
    roLandscape.ModelTerrain(*_roOut.m_spStage);
    roLandscape.PlaceFields();
    roLandscape.ComputeCellNormals();
    roLandscape.SetReferencePoint(rvecPath, 1.0f);

    // Folder and file name are joined as they stand, with no separator put between them.
    if (!VZ_CHECK(_roOut.m_oDesc.LoadXml(_strDataFolder + ForestDesc::s_szFileName), "the forest description reads"))
        return false;
    std::string strKit = _roOut.m_oDesc.GetKitOfCityKit(_roOut.m_spStage->fnGetKit());
    // The default kit replaces only an empty name; a name the description has no kit for fails the
    // check below.
    if (strKit.empty())
        strKit = _roOut.m_oDesc.fnGetDefaultKit();
    const ForestDesc::KitDesc* poKit = _roOut.m_oDesc.GetKit(strKit);
    if (!VZ_CHECK(poKit != nullptr, "the stage has a forest kit"))
        return false;
    _roOut.m_oKit = *poKit;
    _roOut.m_poModels = std::make_unique<WorldTestkit_CForestModels>(static_cast<int>(poKit->m_vecTrees.size()), 1);
    // Footprints follow the kit's tree order. A tree missing from the description keeps the
    // footprint its model was made with.
    for (std::size_t uiTree = 0; uiTree < poKit->m_vecTrees.size(); ++uiTree)
        if (const ForestDesc::TreeDesc* poTree = _roOut.m_oDesc.GetTree(poKit->m_vecTrees[uiTree]); poTree != nullptr)
            _roOut.m_poModels->m_vecFootprints[uiTree] = static_cast<float>(poTree->m_dRadius);
    return true;
}
