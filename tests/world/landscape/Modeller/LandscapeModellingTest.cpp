// The landscape's modelling step: the modeller the stage's version picks, fed with the
// landscape's grid and values; the same stage always models to the same terrain; an authored
// stage's race path as its one road.
#include "../LandscapeTestSupport.h"
#include "stage/StagePath.h"
#include "stage/RoadNetwork.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ6.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ7.h"
#include "world/testkit/StageInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Every kind of input, over 0..3200.
WorldTestkit_SStageInputs fnInputs(float _fVersion)
{
    // The version is the one thing that differs between callers, so differences in the terrain
    // come from the modeller it picks and not from the inputs.
    WorldTestkit_SStageInputs oInputs;
    oInputs.m_fVersion = _fVersion;
    oInputs.m_vecRivers.push_back({{{300.0f, 2900.0f, 0.0f}, {1500.0f, 2500.0f, 0.0f}, {2900.0f, 2800.0f, 0.0f}}, 150.0f, 200.0f, 20.0f});
    oInputs.m_vecRidges.push_back({{{900.0f, 900.0f, 1800.0f}, Scene_CPoint3{700.0f, 600.0f, 0.0f}, Scene_CPoint3{1100.0f, 1200.0f, 0.0f}},
                                   {{1800.0f, 700.0f, 2100.0f}, {}, {}},
                                   {{2600.0f, 1100.0f, 1600.0f}, {}, {}}});
    oInputs.m_vecConstraints = {{{2500.0f, 2200.0f, 600.0f}, 3000.0f}, {{600.0f, 2000.0f, 300.0f}, 1500.0f}};
    return oInputs;
}

// A road winding across the stage, a sample every 20 units.
void fnAddRoad(CStageData& _roStage)
{
    std::vector<WorldTestkit_SImprintSample> vecSamples;
    // 151 samples take x from 100 to 3100, which keeps the road inside the 3200-unit stage, while
    // its height climbs gently from 62 to 122.
    for (int i = 0; i <= 150; ++i)
    {
        const float fX = 100.0f + 20.0f * static_cast<float>(i);
        const float fY = 1600.0f + 500.0f * std::sin(fX * 0.002f);
        const float fZ = 60.0f + 0.02f * fX;
        vecSamples.push_back({{fX, fY - 4.0f, fZ}, {fX, fY + 4.0f, fZ}});
    }
    WorldTestkit_fnAddImprintRoad(_roStage, {vecSamples});
}

struct ModelledLandscape
{
    // Declared before the landscape that is built from it, so the scene is created first and
    // destroyed last. Swapping the two members would break both.
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;

    explicit ModelledLandscape(const WorldTestkit_SLandscapeShape& _roShape) : m_poLandscape(WorldTestkit_fnMakeLandscape(_roShape, m_spScene.get())) {}
    std::vector<float> Heights() const
    {
        std::vector<float> vecHeights;
        // Walks x first and then y, in a fixed order. The hashes below depend on it.
        for (int iX = 0; iX < m_poLandscape->m_iNumVertsX; ++iX)
            for (int iY = 0; iY < m_poLandscape->m_iNumVertsY; ++iY)
                vecHeights.push_back(m_poLandscape->GetHeight(iX, iY));
        return vecHeights;
    }
};

WorldTestkit_SLandscapeShape fnShape(std::uint16_t _usCells)
{
    WorldTestkit_SLandscapeShape oShape;
    // Counts cells, and the grid has one more vertex than that per side: 32 cells give vertices 0
    // to 32, 100 units apart on this stage.
    oShape.m_usCells = _usCells;
    oShape.m_fMaxX = oShape.m_fMaxY = 3200.0f;
    oShape.m_bClimates = false;
    return oShape;
}

// FNV-1a over the heights' bits.
std::uint64_t fnHash(const std::vector<float>& _rvecHeights)
{
    std::uint64_t uiHash = 14695981039346656037ull;
    for (float fHeight : _rvecHeights)
    {
        std::uint32_t uiBits = 0;
        // Copying the bytes is the well-defined way to read a float's bits. The hash is therefore
        // stricter than ==, since 0 and -0 compare equal but hash differently.
        std::memcpy(&uiBits, &fHeight, sizeof(uiBits));
        for (int iByte = 0; iByte < 4; ++iByte)
        {
            // The bytes are taken by shifting, lowest first, so the result does not depend on the
            // machine's byte order.
            uiHash ^= (uiBits >> (8 * iByte)) & 0xFFu;
            uiHash *= 1099511628211ull;
        }
    }
    return uiHash;
}

} // namespace

TEST(LandscapeModelling, TheVersionPicksTheModellerFedWithTheLandscapesValues)
{
    const struct
    {
        float m_fVersion;
        bool m_bOlder;
    } aoCases[] = {{2.9f, true}, {2.0f, true}, {3.0f, false}, {3.5f, false}};
    for (const auto& roCase : aoCases)
    {
        Scene_TPointer<CStageData> spStage = WorldTestkit_fnMakeStage(fnInputs(roCase.m_fVersion));
        fnAddRoad(*spStage);
        ModelledLandscape oModelled(fnShape(32));
        oModelled.m_poLandscape->m_fStageAvgHeight = 500.0f;
        // Has to exist before ModelTerrain runs, in order to record the steps it reports.
        CProgressRecord oProgress;
        oModelled.m_poLandscape->ModelTerrain(*spStage);
        // Only the older modeller keeps road distances in the records and reports its steps.
        const LandscapeVertexInfo& roRecord = oModelled.m_poLandscape->GetVertexInfo(0, 16);
        EXPECT_EQ(roRecord.m_fNearestRoadDistance < FLT_MAX, roCase.m_bOlder) << roCase.m_fVersion;
        EXPECT_EQ(oProgress.m_vecSteps.size(), roCase.m_bOlder ? 2u : 0u) << roCase.m_fVersion;
        // Far from the road, the older one stays near 0.2 x the average height.
        if (roCase.m_bOlder)
        {
            // 0.2 x 500 = 100 is the level. The tolerance comes to 440, wide enough for random
            // displacement, so this is a check of magnitude and not of an exact height.
            EXPECT_NEAR(oModelled.m_poLandscape->GetHeight(32, 32), 100.0f, 0.2f * 0.55f * 2000.0f * 2.0f);
        }
    }
}

TEST(LandscapeModelling, WithoutRecordsOrVerticesTheOlderModellerIsRefused)
{
    Scene_TPointer<CStageData> spStage = WorldTestkit_fnMakeStage(fnInputs(2.9f));
    WorldTestkit_SLandscapeShape oShape = fnShape(8);
    // With version 2.9 the older modeller is chosen, and it cannot run without the vertex records.
    // The step must report this and leave the terrain flat rather than stop the program.
    oShape.m_bNoVertexInfo = true;
    ModelledLandscape oModelled(oShape);
    LandscapeReports oReports;
    oModelled.m_poLandscape->ModelTerrain(*spStage);
    EXPECT_TRUE(oReports.m_fn_bRaised("Bad locals coords!!!"));
    EXPECT_TRUE(oReports.m_fn_bRaised("Modeller : Mauvaises datas"));
    for (float fHeight : oModelled.Heights())
        EXPECT_EQ(fHeight, 0.0f);
}

TEST(LandscapeModelling, EitherModellerWithoutItsDataIsReportedAndComputesNothing)
{
    // The value 5 marks untouched heights: a modeller that cleared or computed anything before its
    // check would change it.
    std::vector<float> vecHeights(9, 5.0f);
    std::vector<LandscapeVertexInfo> vecRecords(9);
    std::vector<CLandscapeConstraint*> vecConstraints;
    // Captures by reference, so it looks at the same buffer that the modellers below are given.
    const auto fnCheck = [&](LandscapeModeller& _roModeller, const char* _szCase) {
        LandscapeReports oReports;
        _roModeller.Model();
        EXPECT_TRUE(oReports.m_fn_bRaised("Modeller : Mauvaises datas")) << _szCase;
        for (float fHeight : vecHeights)
            EXPECT_EQ(fHeight, 5.0f) << _szCase;
    };
    LandscapeModeller_TQ7 oNewer;
    fnCheck(oNewer, "newer, unfed");
    oNewer.SetData(vecHeights.data(), 0, 3);
    fnCheck(oNewer, "newer, no vertex along x");
    LandscapeModeller_TQ6 oOlder;
    fnCheck(oOlder, "older, unfed");
    // The older modeller needs heights, records and constraints. From here on, one of them at a
    // time is missing while the rest are set.
    oOlder.SetLandscapeConstraints(&vecConstraints);
    oOlder.SetData(vecHeights.data(), 3, 3);
    fnCheck(oOlder, "older, no records");
    oOlder.SetFieldData(vecRecords.data());
    // The records are now in place, so the refusal can only come from the constraint list taken
    // away here.
    oOlder.SetLandscapeConstraints(nullptr);
    fnCheck(oOlder, "older, no constraints");
}

TEST(LandscapeModelling, OneStageModelsTwiceToTheSameTerrain)
{
    const struct
    {
        float m_fVersion;
        // Hashes of the whole terrain for the inputs above. A change in the order of random draws
        // or in the arithmetic alters them, even if the terrain still looks right.
        std::uint64_t m_uiGolden;
    } aoCases[] = {{2.9f, 8727031303185157201ull}, {3.0f, 2400334342171632472ull}};
    for (const auto& roCase : aoCases)
    {
        Scene_TPointer<CStageData> spStage = WorldTestkit_fnMakeStage(fnInputs(roCase.m_fVersion));
        fnAddRoad(*spStage);
        ModelledLandscape oFirst(fnShape(64));
        oFirst.m_poLandscape->ModelTerrain(*spStage);
        // A fresh landscape on the same stage: the first run must leave nothing behind, in the
        // stage or in a shared generator, that changes the second.
        ModelledLandscape oSecond(fnShape(64));
        oSecond.m_poLandscape->ModelTerrain(*spStage);
        EXPECT_EQ(oFirst.Heights(), oSecond.Heights()) << roCase.m_fVersion;
        // The comparison above would still pass if both runs changed in the same way; the stored
        // hash catches that.
        EXPECT_EQ(fnHash(oFirst.Heights()), roCase.m_uiGolden) << roCase.m_fVersion;
    }
}

TEST(LandscapeModelling, OnAnAuthoredStageEveryVotedVertexLiesWithinTheHeightsVotedNearIt)
{
    Scene_TPointer<CStageData> spStage(new CStageData());
    // fnLoadXml returns false on success, hence the inverted check.
    ASSERT_FALSE(spStage->fnLoadXml(STAGE_FIXTURES_DIR "/Grenoble_AlpeDHuez.xml"));
    // The spline read next is laid out by this call, so it has to come first.
    StagePath_fnLayOnWaypoints(*spStage, 7.0f);
    const std::vector<CSplineSample>& rvecPath = spStage->fnGetSpline();
    ASSERT_GT(rvecPath.size(), 100u);
    std::vector<WorldTestkit_SImprintSample> vecSamples;
    // Minimum and maximum start at the opposite extremes, so the first point replaces both.
    Scene_CPoint3 oMin{FLT_MAX, FLT_MAX, 0.0f};
    Scene_CPoint3 oMax{-FLT_MAX, -FLT_MAX, 0.0f};
    for (const CSplineSample& roSample : rvecPath)
    {
        vecSamples.push_back({roSample.m_oLeft, roSample.m_oRight});
        for (const Scene_CPoint3& roPoint : {roSample.m_oLeft, roSample.m_oRight})
        {
            oMin = {std::min(oMin.x, roPoint.x), std::min(oMin.y, roPoint.y), 0.0f};
            oMax = {std::max(oMax.x, roPoint.x), std::max(oMax.y, roPoint.y), 0.0f};
        }
    }
    // The race path is the stage's one road; its ridges stay, its rivers and constraints (which
    // blend over the votes afterwards) are left out.
    Scene_TPointer<CStageData> spRoads = WorldTestkit_fnMakeStage({});
    WorldTestkit_fnAddImprintRoad(*spRoads, {vecSamples});
    // Keeps the path 1200 units away from the border, far more than the 60 units a vote reaches,
    // so the last row and column, which get no votes, do not matter to it.
    const Scene_CPoint3 oMargin{1200.0f, 1200.0f, 0.0f};
    constexpr int s_iN = 129;
    std::vector<float> vecHeights(s_iN * s_iN, 0.0f);
    LandscapeModeller_TQ7 oModeller;
    oModeller.SetBoundingBox(oMin - oMargin, oMax + oMargin);
    oModeller.SetScale(0.2f);
    oModeller.SetRoadNetwork(spRoads->fnGetRoadNetwork());
    // The ridges come from the authored stage while the road comes from the other one, so the test
    // also shows that ridges do not move voted vertices.
    oModeller.SetMountainRidgeNetwork(spStage->fnGetMountainRidgeNetwork());
    std::vector<CLandscapeConstraint*> vecNoConstraint;
    oModeller.SetLandscapeConstraints(&vecNoConstraint);
    oModeller.SetData(vecHeights.data(), s_iN, s_iN);
    oModeller.Model();

    int iVoted = 0;
    // Stops one short of the last row and column, which the voting window leaves out.
    for (int iX = 0; iX + 1 < s_iN; ++iX)
        for (int iY = 0; iY + 1 < s_iN; ++iY)
        {
            const Scene_CPoint3 oVertex = oModeller.GridToWorld(iX, iY);
            float fLow = FLT_MAX;
            float fHigh = -FLT_MAX;
            // A voted height is a mean with positive weights, so it must lie between the lowest
            // and highest voters. This finds those two by brute force, from the samples' first
            // points, without repeating the weighting.
            for (const WorldTestkit_SImprintSample& roSample : vecSamples)
            {
                const float fDX = roSample.m_oFirst.x - oVertex.x;
                const float fDY = roSample.m_oFirst.y - oVertex.y;
                if (std::sqrt(fDX * fDX + fDY * fDY) > 60.0f)
                    continue;
                fLow = std::min(fLow, roSample.m_oFirst.z);
                fHigh = std::max(fHigh, roSample.m_oFirst.z);
            }
            // Still at their starting values, so no sample is within 60 units: the vertex got no
            // vote and its height is free.
            if (fLow > fHigh)
                continue;
            ++iVoted;
            const float fHeight = vecHeights[static_cast<std::size_t>(iX * s_iN + iY)];
            // Road heights are voted unscaled, so they compare directly with the samples. The 1e-3
            // allows for rounding in the weighted sums.
            ASSERT_GE(fHeight, fLow - 1e-3f) << iX << "," << iY;
            ASSERT_LE(fHeight, fHigh + 1e-3f) << iX << "," << iY;
        }
    // Guards against an empty success: if no vertex lay near the path, the loop would pass without
    // checking anything.
    EXPECT_GT(iVoted, 50);
}
