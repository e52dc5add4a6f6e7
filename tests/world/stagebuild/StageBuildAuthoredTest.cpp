// A stage of the season with villages, a finish town and a roundabout crossing built whole over
// the game's data, as a player meets it: lights, sky, podium, banners, roads, towns, village
// buildings on both sides, border objects along the fields, spectators crowding the finish; and
// a small stage built twice in one run giving the same border objects and spectators.
#include "render/HardDriveCache.h"
#include "scene/Geometry.h"
#include "scene/GeometryData.h"
#include "scene/Stream.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "stage/StageSprint.h"
#include "stage/route/RaceRoute.h"
#include "stage/route/SectionsTestSupport.h"
#include "support/LogCapture.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/stagebuild/StageBuild.h"
#include "world/stagebuild/StageBuildTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The race path's centre points (2 apart) in a grid of plan cells, to find the distance along the
// path of the point nearest to a place.
class CAuthoredPathIndex
{
public:
    static constexpr float s_fCell = 40.0f;

    explicit CAuthoredPathIndex(const std::vector<CSplineSample>& _rvecPath)
    {
        m_vecCentres.reserve(_rvecPath.size());
        for (const CSplineSample& roSample : _rvecPath)
        {
            m_vecCentres.push_back((roSample.m_oLeft + roSample.m_oRight) * 0.5f);
            m_mapCells[m_fn_uiKey(m_vecCentres.back())].push_back(m_vecCentres.size() - 1);
        }
    }
    // The distance along the path of the nearest centre point in plan; -1 when none lies within
    // _fReach (at most a cell).
    float m_fn_fDistance(const Scene_CPoint3& _roPlace, float _fReach) const
    {
        const auto [iX, iY] = m_fn_aCell(_roPlace);
        float fNearest = _fReach * _fReach;
        float fDistance = -1.0f;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
            {
                const auto it = m_mapCells.find(m_fn_uiKey(iX + dx, iY + dy));
                if (it == m_mapCells.end())
                    continue;
                for (const std::size_t uiIndex : it->second)
                {
                    const Scene_CPoint3 d = m_vecCentres[uiIndex] - _roPlace;
                    const float f = d.x * d.x + d.y * d.y;
                    if (f <= fNearest)
                    {
                        fNearest = f;
                        fDistance = 2.0f * static_cast<float>(uiIndex);
                    }
                }
            }
        return fDistance;
    }
    // The centre point at a distance along the path.
    const Scene_CPoint3& m_fn_oCentreAt(float _fDistance) const
    {
        const auto uiIndex = static_cast<std::size_t>(std::clamp(_fDistance / 2.0f, 0.0f, static_cast<float>(m_vecCentres.size() - 1)));
        return m_vecCentres[uiIndex];
    }

private:
    static std::pair<int, int> m_fn_aCell(const Scene_CPoint3& _roPlace)
    {
        return {static_cast<int>(std::floor(_roPlace.x / s_fCell)), static_cast<int>(std::floor(_roPlace.y / s_fCell))};
    }
    static std::uint64_t m_fn_uiKey(int _iX, int _iY)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_iX)) << 32) | static_cast<std::uint32_t>(_iY);
    }
    static std::uint64_t m_fn_uiKey(const Scene_CPoint3& _roPlace)
    {
        const auto [iX, iY] = m_fn_aCell(_roPlace);
        return m_fn_uiKey(iX, iY);
    }

    std::vector<Scene_CPoint3> m_vecCentres;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_mapCells;
};

// Points in a grid of plan cells, to ask whether any lies beyond a road edge.
class CAuthoredVertexGrid
{
public:
    static constexpr float s_fCell = 20.0f;

    explicit CAuthoredVertexGrid(const std::vector<Scene_CPoint3>& _rvecPoints)
    {
        for (const Scene_CPoint3& roPoint : _rvecPoints)
            m_mapCells[m_fn_uiKey(m_fn_iCell(roPoint.x), m_fn_iCell(roPoint.y))].push_back(roPoint);
    }
    // Whether a point lies beyond the edge, seen from the centre, by at most _fDepth, and within
    // _fHalfWidth of the line from the centre through the edge (in plan).
    bool m_fn_bAnyBeyond(const Scene_CPoint3& _roCentre, const Scene_CPoint3& _roEdge, float _fHalfWidth, float _fDepth) const
    {
        const float fEdge = std::hypot(_roEdge.x - _roCentre.x, _roEdge.y - _roCentre.y);
        return m_fn_bAnyAcross(_roCentre, _roEdge, _fHalfWidth, fEdge, fEdge + _fDepth);
    }
    // Whether a point lies, seen from the centre towards the edge, between _fFrom and _fTo from
    // the centre, and within _fHalfWidth of that line (in plan).
    bool m_fn_bAnyAcross(const Scene_CPoint3& _roCentre, const Scene_CPoint3& _roEdge, float _fHalfWidth, float _fFrom, float _fTo) const
    {
        Scene_CPoint3 u = _roEdge - _roCentre;
        u.z = 0.0f;
        const float fEdge = u.Length();
        if (fEdge <= 0.0f)
            return false;
        u = u * (1.0f / fEdge);
        const float fReach = std::max(std::fabs(_fFrom), std::fabs(_fTo)) + _fHalfWidth;
        for (int iX = m_fn_iCell(_roCentre.x - fReach); iX <= m_fn_iCell(_roCentre.x + fReach); ++iX)
            for (int iY = m_fn_iCell(_roCentre.y - fReach); iY <= m_fn_iCell(_roCentre.y + fReach); ++iY)
            {
                const auto it = m_mapCells.find(m_fn_uiKey(iX, iY));
                if (it == m_mapCells.end())
                    continue;
                for (const Scene_CPoint3& roPoint : it->second)
                {
                    const float dx = roPoint.x - _roCentre.x;
                    const float dy = roPoint.y - _roCentre.y;
                    const float fAcross = dx * u.x + dy * u.y;
                    if (std::fabs(dx * u.y - dy * u.x) <= _fHalfWidth && fAcross >= _fFrom && fAcross <= _fTo)
                        return true;
                }
            }
        return false;
    }

private:
    static int m_fn_iCell(float _f) { return static_cast<int>(std::floor(_f / s_fCell)); }
    static std::uint64_t m_fn_uiKey(int _iX, int _iY)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_iX)) << 32) | static_cast<std::uint32_t>(_iY);
    }
    std::unordered_map<std::uint64_t, std::vector<Scene_CPoint3>> m_mapCells;
};

// Every vertex of the geometry under a node, in world coordinates.
std::vector<Scene_CPoint3> fnAuthoredWorldVertices(Scene_CObject& _roRoot)
{
    std::vector<Scene_CPoint3> vecVertices;
    _roRoot.Walk([&vecVertices](Scene_CObject& _roObject) {
        if (const Scene_CGeometry* poGeometry = _roObject.AsGeometry(); poGeometry != nullptr && poGeometry->GetModelData() != nullptr)
            for (const Scene_CPoint3& roPoint : poGeometry->GetModelData()->m_vecPositions)
                vecVertices.push_back(poGeometry->GetWorldTransform() * roPoint);
        return true;
    });
    return vecVertices;
}

// A stage of the season with villages, a finish town and a roundabout crossing, built once with
// every part on, audience 3 and good weather over the game's data.
class StageBuildAuthoredTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_poFolder = std::make_unique<CStageBuildSuiteFolder>("StageBuildAuthored");
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        fnWriteTextFile("StageBuilder.xml", "<StageBuilder><generate landscape=\"1\" border=\"1\" city=\"1\" sky=\"1\" forests=\"1\" isolated=\"1\" "
                                            "audience=\"3\" clouds=\"1\"/><debug no_cache=\"1\" weather=\"good\"/></StageBuilder>");
        StageBuilder_SetOptionsFile(s_poFolder->m_fn_strGetPath() + "/StageBuilder.xml");
        CBlocManager::InitResources(s_poFolder->m_fn_strGetPath() + "/cache", s_poFolder->m_fn_strGetPath());
        s_spStage = new CStageData();
        const std::string strFile = std::string(VZV_GAME_DIR) + "/TQ_Stages/ladder_top_race133_stage_4.xml";
        s_bLoaded = !s_spStage->fnLoadXml(strFile.c_str());
        StageBuilder_SetCurrentStageFile("ladder_top_race133_stage_4.xml");
        s_spStage->fnSetWeather("good");
        s_spRoot = new Scene_CNode();
        s_spRoot->SetName("root");
        LogCapture oLog("StageBuildAuthored");
        if (s_bLoaded)
            World_fnBuildScene(*s_spStage, s_oBuilt, s_spRoot.get(), nullptr);
        s_strLog = oLog.m_fn_strText();
        s_poPath = std::make_unique<CAuthoredPathIndex>(s_spStage->fnGetSpline());
    }
    static void TearDownTestSuite()
    {
        s_poPath.reset();
        s_oBuilt = World_SBuiltStage();
        s_spRoot = nullptr;
        s_spStage = nullptr;
        s_poFolder.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_bLoaded); }

    // The distance along the race path of the sample nearest to a point (samples 2 apart); -1
    // more than 40 off the path.
    static float s_fn_fPathDistance(const Scene_CPoint3& _roPoint) { return s_poPath->m_fn_fDistance(_roPoint, 40.0f); }

    // Where the finish line stands along the race path: the run-out before its end.
    static float s_fn_fFinishDistance() { return 2.0f * static_cast<float>(s_spStage->fnGetSpline().size() - 1) - RaceRoute::s_fRunOut; }

    // The kinds of place (bits 1 << kind) of the border runs the race rides, by 10-unit stretch
    // of the race path.
    static std::vector<unsigned> s_fn_vecStretchKinds(const CAuthoredPathIndex& _roPath)
    {
        std::vector<unsigned> vecKinds(s_spStage->fnGetSpline().size() / 5 + 1, 0u);
        for (const StageBuild_SBorderRun& roRun : StageBuild_fnGetLastBorderRuns())
            if (roRun.m_bOnRoute)
                for (const Scene_CPoint3& roCentre : roRun.m_vecCentre)
                    if (const float fDistance = _roPath.m_fn_fDistance(roCentre, 4.0f); fDistance >= 0.0f)
                        vecKinds[static_cast<std::size_t>(fDistance / 10.0f)] |= 1u << roRun.m_iKind;
        return vecKinds;
    }
    // Whether the race path's kilometre (100 units from _iKilometre x 100) runs through fields
    // only, every stretch of it on a field road.
    static bool s_fn_bFieldKilometre(const std::vector<unsigned>& _rvecKinds, int _iKilometre)
    {
        for (int i = 0; i < 10; ++i)
        {
            const auto uiStretch = static_cast<std::size_t>(_iKilometre * 10 + i);
            if (uiStretch >= _rvecKinds.size() || _rvecKinds[uiStretch] != 1u)
                return false;
        }
        return true;
    }

    // The crowd barriers' stretch about a sprint line: 300 m before it and 100 m after, 10 m a
    // unit along the road.
    static constexpr float s_fBarriersBefore = 30.0f;
    static constexpr float s_fBarriersAfter = 10.0f;
    // Whether [_fBegin, _fEnd) of the race path meets the crowd barriers' stretch of a sprint line.
    static bool s_fn_bNearSprintLine(float _fBegin, float _fEnd)
    {
        for (const Scene_TPointer<CStageSprint>& rspSprint : s_spStage->fnGetSprints())
        {
            const float fLine = rspSprint->fnGetSplineDistance();
            if (_fBegin < fLine + s_fBarriersAfter && _fEnd > fLine - s_fBarriersBefore)
                return true;
        }
        return false;
    }
    // Whether every 10-unit stretch of [_fBegin, _fEnd) of the race path lies on a field road.
    static bool s_fn_bFieldStretches(const std::vector<unsigned>& _rvecKinds, float _fBegin, float _fEnd)
    {
        if (_fBegin < 0.0f)
            return false;
        for (float fAt = _fBegin; fAt < _fEnd; fAt += 10.0f)
        {
            const auto uiStretch = static_cast<std::size_t>(fAt / 10.0f);
            if (uiStretch >= _rvecKinds.size() || _rvecKinds[uiStretch] != 1u)
                return false;
        }
        return true;
    }
    // The steepest slope (rise over run) of the 10-unit stretches of the kilometre from _fBegin.
    static float s_fn_fSteepest(const CAuthoredPathIndex& _roPath, float _fBegin)
    {
        float fSteepest = 0.0f;
        for (int i = 0; i < 10; ++i)
        {
            const float fAt = _fBegin + 10.0f * static_cast<float>(i);
            fSteepest = std::max(fSteepest, std::fabs(_roPath.m_fn_oCentreAt(fAt + 10.0f).z - _roPath.m_fn_oCentreAt(fAt).z) / 10.0f);
        }
        return fSteepest;
    }
    // Flat: no stretch climbs or falls by 2 degrees.
    static constexpr float s_fFlat = 0.035f;
    // A village run of fewer samples (10 apart) than a junction's clearance and a building.
    static constexpr std::size_t s_uiShortestVillageRun = 8;

    static inline std::unique_ptr<CStageBuildSuiteFolder> s_poFolder;
    static inline std::unique_ptr<CAuthoredPathIndex> s_poPath;
    static inline Scene_TPointer<CStageData> s_spStage;
    static inline Scene_TPointer<Scene_CNode> s_spRoot;
    static inline World_SBuiltStage s_oBuilt;
    static inline bool s_bLoaded = false;
    static inline std::string s_strLog;
};

} // namespace

// One test, so that the stage is built once when each test runs in a process of its own.
TEST_F(StageBuildAuthoredTest, LightsPodiumBannersRoadsTownsBordersAndSpectatorsStandWhereTheRaceExpectsThem)
{
    EXPECT_TRUE(s_spStage->fnIsSceneBuilt());
    EXPECT_FALSE(s_spRoot->GetAppCulled());
    EXPECT_NE(s_spRoot->GetObjectByName("Sun"), nullptr);
    EXPECT_NE(s_spRoot->GetObjectByName("sky"), nullptr);
    EXPECT_NE(s_spStage->fnGetLightPreset(), nullptr);

    // The race path is as long as the profile with its run-out, within 1 %.
    const float fProfile = s_spStage->GetProfileLength();
    EXPECT_NEAR(2.0f * static_cast<float>(s_spStage->fnGetSpline().size() - 1), fProfile, 0.01f * fProfile);

    // The podium stands 52 before the end of the race path, past the line (the run-out before
    // the end).
    if (Scene_CObject* poPodium = s_spRoot->GetObjectByName("IRC_podium"); poPodium != nullptr)
    {
        const float fEnd = 2.0f * static_cast<float>(s_spStage->fnGetSpline().size() - 1);
        const float fBeforeEnd = fEnd - s_fn_fPathDistance(poPodium->GetWorldTranslate());
        EXPECT_NEAR(fBeforeEnd, 52.0f, 2.0f);
        EXPECT_LT(fBeforeEnd, RaceRoute::s_fRunOut);
    }
    else
        ADD_FAILURE() << "no podium";

    // Every sprint of the race has its banner at its distance.
    const Scene_TPointer<Scene_CNode> spSprints = s_spStage->fnGetRoadNetwork()->GetScenePart(CRoadNetwork::eScenePart_Sprint, true);
    ASSERT_NE(spSprints, nullptr);
    std::vector<float> vecBanners;
    for (int i = 0; i < spSprints->GetChildCount(); ++i)
        if (const Scene_CObject* poChild = spSprints->GetAt(i))
            vecBanners.push_back(s_fn_fPathDistance(poChild->GetWorldTranslate()));
    ASSERT_FALSE(s_spStage->fnGetSprints().empty());
    for (const Scene_TPointer<CStageSprint>& rspSprint : s_spStage->fnGetSprints())
    {
        const float fDistance = rspSprint->fnGetSplineDistance();
        const bool bBanner = std::any_of(vecBanners.begin(), vecBanners.end(), [fDistance](float _f) { return std::abs(_f - fDistance) <= 2.0f; });
        EXPECT_TRUE(bBanner) << rspSprint->fnGetName() << " at " << fDistance;
    }

    // The game's own data builds the stage without the reports of missing road modules, city
    // maps out of reach, towns whose junctions crowd each other, or spectators without models.
    for (const char* szReport : {"bloc loop not found", "bloc loop_High not found", "problem with road length", "No .kfm file found",
                                 "Failed to load stage xml file", "Finish city map not found"})
        EXPECT_EQ(fnStageBuildOccurrences(s_strLog, szReport), 0u) << szReport;
    // No other report than the few a whole build may raise: a village side shorter than the
    // corners at its ends builds no row ("negative length"), and the null device has no shader
    // for the trees' branches. A crossing finds its junction piece, a town or village corner its
    // building.
    {
        const std::regex oAllowed("(negative length|Tree\\w+ Shader Attachment Failed on .*) \\(.*\\)");
        std::istringstream oLines(s_strLog);
        std::map<std::string, int> mapUnexpected;
        for (std::string strLine; std::getline(oLines, strLine);)
            for (const char* szMark : {"ASSERT ! ", "WARNING ! "})
                if (const std::size_t uiAt = strLine.find(szMark); uiAt != std::string::npos)
                {
                    const std::string strReport = strLine.substr(uiAt + std::strlen(szMark));
                    if (!std::regex_match(strReport, oAllowed))
                        ++mapUnexpected[strReport];
                }
        for (const auto& [rstrReport, iCount] : mapUnexpected)
            ADD_FAILURE() << iCount << " x " << rstrReport;
    }
    // Every town of the stage was laid from its map: its streets are roads of the network.
    EXPECT_GT(s_spStage->fnGetRoadNetwork()->fnGetNumRoads(), 2);
    // The road surface is laid: a module of at least one quad every 40 along the race path.
    const Scene_TPointer<Scene_CNode> spRoads = s_spStage->fnGetRoadNetwork()->GetScenePart(CRoadNetwork::eScenePart_Road, true);
    ASSERT_NE(spRoads, nullptr);
    int iVertices = 0;
    spRoads->Walk([&iVertices](Scene_CObject& _roObject) {
        if (const Scene_CGeometry* poGeometry = _roObject.AsGeometry())
            iVertices += poGeometry->GetVertexCount();
        return true;
    });
    EXPECT_GE(iVertices, 4 * static_cast<int>(s_spStage->fnGetSpline().size() * 2 / 40));

    // The border templates are linked to the models of every library (borders, spectators,
    // finish area): spectators stand along the road and the border objects are built.
    const auto* poControler = dynamic_cast<const RoadBorderAudienceControler*>(s_oBuilt.m_spAudienceControler.get());
    ASSERT_NE(poControler, nullptr);
    ASSERT_NE(poControler->GetAudienceData(), nullptr);
    EXPECT_GT(poControler->GetAudienceData()->GetRecords().size(), 1000u);
    Scene_CObject* poBorder = s_spRoot->GetObjectByName("border");
    ASSERT_NE(poBorder, nullptr);
    int iBorderGeometries = 0;
    poBorder->Walk([&iBorderGeometries](Scene_CObject& _roObject) {
        iBorderGeometries += _roObject.AsGeometry() != nullptr ? 1 : 0;
        return true;
    });
    EXPECT_GT(iBorderGeometries, 0);

    const CAuthoredPathIndex& oPath = *s_poPath;
    const std::vector<StageBuild_SBorderRun>& rvecRuns = StageBuild_fnGetLastBorderRuns();
    ASSERT_FALSE(rvecRuns.empty());
    const float fFinish = s_fn_fFinishDistance();
    const std::vector<unsigned> vecKinds = s_fn_vecStretchKinds(oPath);

    // Every village section has buildings on both sides: the runs of a section's two sides each
    // find buildings beyond their road edge. A stretch shorter than a junction's clearance and a
    // building (the way into a village up to its side street) holds none.
    {
        Scene_TPointer<Scene_CNode> spVillages = s_spStage->fnGetRoadNetwork()->GetScenePart(CRoadNetwork::eScenePart_Village, false);
        ASSERT_NE(spVillages, nullptr);
        const CAuthoredVertexGrid oBuildings(fnAuthoredWorldVertices(*spVillages));
        int aiSides[3] = {0, 0, 0};
        for (const StageBuild_SBorderRun& roRun : rvecRuns)
        {
            if (roRun.m_iKind != 2 || !roRun.m_bOnRoute || roRun.m_vecCentre.size() < s_uiShortestVillageRun)
                continue;
            ++aiSides[roRun.m_iSide];
            int iWithBuildings = 0;
            for (std::size_t i = 0; i < roRun.m_vecCentre.size(); ++i)
                iWithBuildings += oBuildings.m_fn_bAnyBeyond(roRun.m_vecCentre[i], roRun.m_vecEdge[i], 6.0f, 40.0f) ? 1 : 0;
            // Most of the side is lined: the rows stop short of the junctions only.
            EXPECT_GE(2 * iWithBuildings, static_cast<int>(roRun.m_vecCentre.size()))
                << "village side " << roRun.m_iSide << " at " << oPath.m_fn_fDistance(roRun.m_vecCentre.front(), 40.0f);
        }
        EXPECT_GE(aiSides[1], 3);
        EXPECT_EQ(aiSides[1], aiSides[2]);
    }

    // No house or building of a village or a town, nor a corner building at their crossings,
    // stands on the race's road: none reaches within its edges (a bloc turned the wrong way about
    // the building line, or a corner turned to the other side of its crossing, would).
    {
        std::vector<Scene_CPoint3> vecBuildings;
        for (const CRoadNetwork::EScenePart ePart : {CRoadNetwork::eScenePart_Village, CRoadNetwork::eScenePart_City})
            if (Scene_TPointer<Scene_CNode> spPart = s_spStage->fnGetRoadNetwork()->GetScenePart(ePart, false))
                for (const Scene_CPoint3& roPoint : fnAuthoredWorldVertices(*spPart))
                    vecBuildings.push_back(roPoint);
        ASSERT_FALSE(vecBuildings.empty());
        const CAuthoredVertexGrid oBuildings(vecBuildings);
        std::vector<float> vecOnTheRoad;
        const std::vector<CSplineSample>& rvecPath = s_spStage->fnGetSpline();
        for (std::size_t i = 0; i < rvecPath.size(); ++i)
        {
            const Scene_CPoint3 oCentre = (rvecPath[i].m_oLeft + rvecPath[i].m_oRight) * 0.5f;
            // Samples lie 2 apart; a quarter of a unit inside the edges is left for rounding.
            for (const Scene_CPoint3& roEdge : {rvecPath[i].m_oLeft, rvecPath[i].m_oRight})
                if (oBuildings.m_fn_bAnyAcross(oCentre, roEdge, 1.0f, 0.0f, std::hypot(roEdge.x - oCentre.x, roEdge.y - oCentre.y) - 0.25f))
                {
                    vecOnTheRoad.push_back(2.0f * static_cast<float>(i));
                    break;
                }
        }
        std::string strAt;
        for (const float f : vecOnTheRoad)
            strAt += " " + std::to_string(static_cast<int>(f));
        EXPECT_TRUE(vecOnTheRoad.empty()) << vecOnTheRoad.size() << " samples of the race's road hold a building, at" << strAt;
    }

    // Each kilometre of field road holds 5 to 80 border objects, outside the crowd barriers'
    // stretch about a sprint line (checked on its own below).
    {
        std::vector<int> vecObjects(static_cast<std::size_t>(fFinish / 100.0f) + 1, 0);
        for (const StageBuild_SBorderRun& roRun : rvecRuns)
            if (roRun.m_bOnRoute && roRun.m_iKind == 0)
                for (const StageBuild_SBorderObject& roObject : roRun.m_vecObjects)
                    if (const float fDistance = oPath.m_fn_fDistance(roObject.m_oPosition, 40.0f); fDistance >= 0.0f && fDistance < fFinish)
                        ++vecObjects[static_cast<std::size_t>(fDistance / 100.0f)];
        int iFieldKilometres = 0;
        for (int k = 0; 100.0f * static_cast<float>(k + 1) <= fFinish; ++k)
        {
            if (!s_fn_bFieldKilometre(vecKinds, k) || s_fn_bNearSprintLine(100.0f * static_cast<float>(k), 100.0f * static_cast<float>(k + 1)))
                continue;
            ++iFieldKilometres;
            EXPECT_GE(vecObjects[static_cast<std::size_t>(k)], 5) << "kilometre " << k;
            EXPECT_LE(vecObjects[static_cast<std::size_t>(k)], 80) << "kilometre " << k;
        }
        EXPECT_GE(iFieldKilometres, 100);
    }

    // An intermediate sprint on a field road is dressed as a line, not as kilometres of road:
    // crowd barriers stand only within their stretch of a line (either way, as a section may run
    // against the race), and the kilometre about the line holds 5 to 80 border objects like any
    // other kilometre of field road.
    {
        const std::vector<Scene_TPointer<CStageSprint>>& rvecSprints = s_spStage->fnGetSprints();
        // Every sprint line, the finish last.
        std::vector<float> vecLines;
        for (const Scene_TPointer<CStageSprint>& rspSprint : rvecSprints)
            vecLines.push_back(rspSprint->fnGetSplineDistance());
        // Where along the path the border objects of the field runs the race rides stand, and the
        // crowd barriers among them.
        std::vector<float> vecBarriers;
        std::vector<float> vecObjects;
        for (const StageBuild_SBorderRun& roRun : rvecRuns)
            if (roRun.m_bOnRoute && roRun.m_iKind == 0)
                for (const StageBuild_SBorderObject& roObject : roRun.m_vecObjects)
                    if (const float fDistance = oPath.m_fn_fDistance(roObject.m_oPosition, 40.0f); fDistance >= 0.0f)
                    {
                        vecObjects.push_back(fDistance);
                        if (roObject.m_strName == "finish_barrier")
                            vecBarriers.push_back(fDistance);
                    }
        // The path distance of a piece is its nearest centre point's (2 apart), a piece half a
        // barrier beyond its run's end.
        constexpr float fSlack = 4.0f;
        for (const float fBarrier : vecBarriers)
        {
            const bool bNearLine = std::any_of(vecLines.begin(), vecLines.end(), [fBarrier](float _fLine) {
                return std::fabs(fBarrier - _fLine) <= std::max(s_fBarriersBefore, s_fBarriersAfter) + fSlack;
            });
            EXPECT_TRUE(bNearLine) << "crowd barrier at " << fBarrier;
        }
        // A section dresses the first line it holds: not every line has its barriers, some do.
        int iFieldSprints = 0;
        int iDressed = 0;
        for (std::size_t i = 0; i + 1 < vecLines.size(); ++i)
        {
            const float fLine = vecLines[i];
            if (!s_fn_bFieldStretches(vecKinds, 10.0f * std::floor(fLine / 10.0f) - 50.0f, 10.0f * std::floor(fLine / 10.0f) + 50.0f))
                continue;
            ++iFieldSprints;
            const auto iBarriers = std::count_if(vecBarriers.begin(), vecBarriers.end(), [fLine](float _f) { return std::fabs(_f - fLine) <= 40.0f; });
            const auto iObjects = std::count_if(vecObjects.begin(), vecObjects.end(), [fLine](float _f) { return _f >= fLine - 50.0f && _f < fLine + 50.0f; });
            iDressed += iBarriers >= 10 ? 1 : 0;
            EXPECT_GE(iObjects, 5) << "sprint at " << fLine;
            EXPECT_LE(iObjects, 80) << "sprint at " << fLine;
        }
        EXPECT_GE(iFieldSprints, 1);
        EXPECT_GE(iDressed, 1);
    }

    // The last kilometre holds at least twice the spectator spots of a flat kilometre of field
    // road in the middle half of the race.
    {
        std::vector<int> vecSpectators(static_cast<std::size_t>(fFinish / 100.0f) + 1, 0);
        int iLast = 0;
        for (const RoadBorderAudienceRecord& roRecord : poControler->GetAudienceData()->GetRecords())
        {
            const float fDistance = oPath.m_fn_fDistance(roRecord.GetPosition(), 40.0f);
            if (fDistance < 0.0f || fDistance >= fFinish)
                continue;
            ++vecSpectators[static_cast<std::size_t>(fDistance / 100.0f)];
            iLast += fDistance >= fFinish - 100.0f ? 1 : 0;
        }
        std::vector<int> vecFlat;
        const int iKilometres = static_cast<int>(fFinish / 100.0f);
        for (int k = iKilometres / 4; k < 3 * iKilometres / 4; ++k)
            if (s_fn_bFieldKilometre(vecKinds, k) && !s_fn_bNearSprintLine(100.0f * static_cast<float>(k), 100.0f * static_cast<float>(k + 1)) &&
                s_fn_fSteepest(oPath, 100.0f * static_cast<float>(k)) < s_fFlat)
                vecFlat.push_back(vecSpectators[static_cast<std::size_t>(k)]);
        ASSERT_GE(vecFlat.size(), 10u);
        // A typical one: the median.
        std::nth_element(vecFlat.begin(), vecFlat.begin() + static_cast<std::ptrdiff_t>(vecFlat.size() / 2), vecFlat.end());
        EXPECT_GE(iLast, 2 * vecFlat[vecFlat.size() / 2]);
    }
}

namespace {

// What one build left: its border node's dump, the spectator records it cached, and the numbers
// of border objects and spectators it placed.
struct SRepeatBuild
{
    std::vector<std::uint8_t> m_vecBorder;
    std::vector<std::uint8_t> m_vecAudience;
    std::size_t m_uiObjects = 0;
    std::size_t m_uiSpectators = 0;
};

// A straight of fields without roads (the build lays its temporary road) with its finish, built
// twice in one run over the game's data with spectators, each build into a disk cache of its own.
class StageBuildRepeatTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_poFolder = std::make_unique<CStageBuildSuiteFolder>("StageBuildRepeat");
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        fnWriteTextFile("StageBuilder.xml", "<StageBuilder><generate landscape=\"0\" border=\"1\" city=\"1\" sky=\"0\" forests=\"0\" isolated=\"0\" "
                                            "audience=\"3\" clouds=\"0\"/><debug no_cache=\"0\" weather=\"good\"/></StageBuilder>");
        StageBuilder_SetOptionsFile(s_poFolder->m_fn_strGetPath() + "/StageBuilder.xml");
        fnWriteTextFile("stage.xml", fnSectionsStageText());
        for (std::size_t i = 0; i < std::size(s_aoBuilds); ++i)
        {
            const std::string strCache = "cache" + std::to_string(i);
            GFHardDriveCache_fnSet(new GFHardDriveCache(strCache, strCache + "-config", 1u << 26), &GFHardDriveCache::s_fn_vDelete);
            GFHardDriveCache_fnGet()->Initialize();
            CBlocManager::InitResources(strCache, s_poFolder->m_fn_strGetPath());
            Scene_TPointer<CStageData> spStage = new CStageData();
            EXPECT_FALSE(spStage->fnLoadXml("stage.xml"));
            StageBuilder_SetCurrentStageFile("stage.xml");
            Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
            World_SBuiltStage oBuilt;
            World_fnBuildScene(*spStage, oBuilt, spRoot.get(), nullptr);
            SRepeatBuild& roBuild = s_aoBuilds[i];
            if (Scene_CObject* poBorder = spRoot->GetObjectByName("border"))
            {
                Scene_CStream oStream;
                oStream.InsertObject(poBorder);
                oStream.SaveToMemory(roBuild.m_vecBorder);
            }
            GFHardDriveCache_fnGet()->LoadBuffer(RoadBorderAudienceData::GetCacheKey(), roBuild.m_vecAudience);
            for (const StageBuild_SBorderRun& roRun : StageBuild_fnGetLastBorderRuns())
                roBuild.m_uiObjects += roRun.m_vecObjects.size();
            if (const auto* poControler = dynamic_cast<const RoadBorderAudienceControler*>(oBuilt.m_spAudienceControler.get());
                poControler != nullptr && poControler->GetAudienceData() != nullptr)
                roBuild.m_uiSpectators = poControler->GetAudienceData()->GetRecords().size();
        }
    }
    static void TearDownTestSuite() { s_poFolder.reset(); }

    static inline std::unique_ptr<CStageBuildSuiteFolder> s_poFolder;
    static inline SRepeatBuild s_aoBuilds[2];
};

} // namespace

TEST_F(StageBuildRepeatTest, TwoBuildsOfOneStageGiveTheSameBorderObjectsAndSpectators)
{
    const SRepeatBuild& roFirst = s_aoBuilds[0];
    const SRepeatBuild& roSecond = s_aoBuilds[1];
    // Both builds placed objects and spectators, and cached the spectators whole.
    EXPECT_GT(roFirst.m_uiObjects, 0u);
    EXPECT_GT(roFirst.m_uiSpectators, 0u);
    EXPECT_EQ(roFirst.m_vecAudience.size(), roFirst.m_uiSpectators * RoadBorderAudienceRecord::s_uiSize);
    ASSERT_FALSE(roFirst.m_vecBorder.empty());
    // Byte for byte the same.
    EXPECT_EQ(roSecond.m_uiObjects, roFirst.m_uiObjects);
    EXPECT_EQ(roSecond.m_uiSpectators, roFirst.m_uiSpectators);
    EXPECT_TRUE(roSecond.m_vecBorder == roFirst.m_vecBorder);
    EXPECT_TRUE(roSecond.m_vecAudience == roFirst.m_vecAudience);
}
