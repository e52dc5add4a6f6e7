// Clouds over the race and mist along the snow line, on hand-set landscapes.
#include "LandscapeTestSupport.h"

#include "core/tools/Random.h"
#include "scene/AlphaProperty.h"
#include "scene/ParticleSystemController.h"
#include "scene/Particles.h"
#include "support/DomeLightScene.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// Every particle below an object, as (position, colour) in order.
void fnCollectParticles(Scene_CObject* _poObject, std::vector<std::pair<Scene_CPoint3, Scene_CColor>>& _rvecOut, int* _piSystems = nullptr)
{
    // A null object fails this cast and the one to a node below, so a landscape that built no fog
    // node gives an empty list, not a crash.
    if (auto* poSystem = dynamic_cast<Scene_CParticles*>(_poObject))
    {
        const Scene_CParticlesData* poData = poSystem->GetParticlesData();
        for (std::size_t i = 0; i < poData->m_vecPositions.size(); ++i)
            _rvecOut.emplace_back(poData->m_vecPositions[i], poData->m_vecColors[i]);
        // The count is added to, not reset, so the caller starts it at 0.
        if (_piSystems != nullptr)
            ++*_piSystems;
        return;
    }
    if (Scene_CNode* poNode = _poObject != nullptr ? _poObject->AsNode() : nullptr)
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            fnCollectParticles(poNode->GetAt(i), _rvecOut, _piSystems);
}

// Holds one landscape, its scene and its stage for each test. The landscape is declared last and
// so destroyed first, while the scene and the stage it was given still exist.
class LandscapeCloudsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        // The three weathers differ in what the tests read back: "bad" gives colour 0.5 and an
        // alpha of at most 0.8, while "good" has an alpha of 0 and must give no cloud at all.
        fnWriteDataFile("GamePlay/StageBuilder/lights.xml",
                        "<l><light weather='verygood'><cloud brightness='0.7' alpha='0.6'/></light>"
                        "<light weather='bad'><cloud brightness='0.5' alpha='0.8'/></light>"
                        "<light weather='good'><cloud brightness='0.5' alpha='0'/></light></l>");
        ASSERT_TRUE(m_oStage.fnGetLightSet().ReadXml());
        WorldTestkit_SLandscapeShape oShape;
        // 20 cells over 2000 units make 21 vertices a side, 100 apart. The slope below rises 47.5
        // a column, so column 7 (332.5) falls just under the mist band and column 10 (475) just
        // over it.
        oShape.m_usCells = 20;
        oShape.m_fMaxX = 2000.0f;
        oShape.m_fMaxY = 2000.0f;
        oShape.m_fMaxZ = 1000.0f;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        m_poLandscape->fnSetStage(&m_oStage);
        // A slope from 0 up to 950: the band around the snow line (2000 -> 340 to 460) crosses it.
        WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int) { return 950.0f * static_cast<float>(_iX) / 20.0f; });
        m_poLandscape->m_fSnowHeight = 2000.0f;
        m_poLandscape->m_fCloudHeight = 450.0f;
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 4);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 0);
        // A fixed seed makes the random draws of a build the same in each run. Tests that compare
        // builds set their own seed again.
        CRandom_fnSetRunSeed(7);
    }
    // The options and the run seed live outside the fixture, so they would carry over into later
    // tests. Googletest calls this after a failed ASSERT in the test body too.
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 0);
        CRandom_fnClearRunSeed();
    }
    // A straight climbing race path of n samples across the landscape.
    void m_fn_vSetPath(int _iSamples)
    {
        std::vector<CSplineSample> vecPath;
        for (int i = 0; i < _iSamples; ++i)
        {
            // The divisor is the number of steps between samples, held at 1 or more so that a
            // single sample does not divide by zero. The path runs from y 100 to y 1900, and at a
            // quarter of y its height goes from 25 to 475.
            const float fY = 100.0f + 1800.0f * static_cast<float>(i) / static_cast<float>(std::max(_iSamples - 1, 1));
            vecPath.push_back({{1000.0f, fY, 0.25f * fY}, {1006.0f, fY, 0.25f * fY}});
        }
        m_oStage.fnSetSpline(vecPath);
    }
    std::vector<std::pair<Scene_CPoint3, Scene_CColor>> m_fn_vecBuild(const char* _szWeather, int* _piSystems = nullptr)
    {
        // Sets the weather before the light preset is selected, then builds from a clean state and
        // returns the particles in tree order. Path, options and seed stay as the test left them.
        m_oStage.fnSetWeather(_szWeather);
        m_oStage.fnSelectLightPreset();
        // The node of an earlier build would otherwise stay in the scene. Clearing the member as
        // well means that a build which makes nothing leaves it null, and the list comes back
        // empty.
        if (m_poLandscape->m_spFogNode)
            m_spScene->DetachChild(m_poLandscape->m_spFogNode.get());
        m_poLandscape->m_spFogNode = nullptr;
        m_poLandscape->BuildClouds();
        std::vector<std::pair<Scene_CPoint3, Scene_CColor>> vecParticles;
        fnCollectParticles(m_poLandscape->m_spFogNode.get(), vecParticles, _piSystems);
        return vecParticles;
    }
    CStageData m_oStage;
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;
};

} // namespace

TEST_F(LandscapeCloudsTest, WithoutCloudsOptionTheMistLiesAlongTheSnowLine)
{
    m_fn_vSetPath(400);
    // With this option at 0 the share is 0, which is the case that lays mist instead of race
    // clouds.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    LandscapeReports oLog;
    int iSystems = 0;
    const auto vecParticles = m_fn_vecBuild("bad", &iSystems);
    EXPECT_TRUE(oLog.m_fn_bLogged("sWeather=bad iCloudPercentage=0"));
    // The vertices strictly between 340 and 460: columns 8 and 9 (380 and 427.5) of 21 rows.
    ASSERT_EQ(vecParticles.size(), 42u);
    EXPECT_GE(iSystems, 1);
    for (const auto& [oAt, oColour] : vecParticles)
    {
        EXPECT_GT(oAt.z, 340.0f);
        // Brightness comes from the "bad" entry of the light file, and so does the upper alpha
        // bound below.
        EXPECT_EQ(oColour.r, 0.5f);
        EXPECT_GE(oColour.a, 0.1f);
        EXPECT_LE(oColour.a, 0.8f);
    }
    Scene_CNode* poFog = m_poLandscape->m_spFogNode.get();
    ASSERT_NE(poFog, nullptr);
    EXPECT_EQ(poFog->GetName(), "Fog Emitter Pos");
    EXPECT_EQ(poFog->GetParent(), m_spScene.get());
    auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(poFog->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_TRUE(poAlpha->m_bBlending && poAlpha->m_bTesting);
    EXPECT_EQ(poAlpha->m_eTest, Scene_CAlphaProperty::eGreater);
    // Frozen: later updates move nothing.
    m_spScene->Update(10.0f);
    std::vector<std::pair<Scene_CPoint3, Scene_CColor>> vecAfter;
    fnCollectParticles(poFog, vecAfter);
    ASSERT_EQ(vecAfter.size(), vecParticles.size());
    EXPECT_EQ(vecAfter.front().first, vecParticles.front().first);

    // A weather without cloud amount, or fewer forests without debug_cloud, makes nothing.
    EXPECT_TRUE(m_fn_vecBuild("good").empty());
    // Forests drops to 1 here while Clouds is still 0. The debug flag set next is enough to bring
    // particles back with both options left that low.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 1);
    EXPECT_TRUE(m_fn_vecBuild("bad").empty());
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 1);
    EXPECT_FALSE(m_fn_vecBuild("bad").empty());
}

TEST_F(LandscapeCloudsTest, FairWeatherDrawsItsShareAndSeededRunsRepeat)
{
    m_fn_vSetPath(400);
    const std::regex oShare("iCloudPercentage=(\\d+)");
    struct SCase
    {
        int m_iClouds;
        int m_iShare;
    };
    for (const SCase& roCase : {SCase{4, 50}, SCase{2, 25}})
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, roCase.m_iClouds);
        // A set drops repeats, so the comparison after the loop asks for two things: both 0 and
        // the full share turn up within 24 seeds, and no third value does.
        std::set<int> setShares;
        for (std::uint32_t uiSeed = 1; uiSeed <= 24; ++uiSeed)
        {
            CRandom_fnSetRunSeed(uiSeed);
            // A new capture for each build, so the search finds the share of this seed and not an
            // earlier one.
            LogCapture oLog;
            m_fn_vecBuild("verygood");
            std::smatch oMatch;
            // The match keeps iterators into the searched text, so the text needs a name and must
            // outlive the reading of group 1.
            const std::string strLog = oLog.m_fn_strText();
            ASSERT_TRUE(std::regex_search(strLog, oMatch, oShare));
            setShares.insert(std::stoi(oMatch[1]));
        }
        EXPECT_EQ(setShares, (std::set<int>{0, roCase.m_iShare})) << roCase.m_iClouds;
    }

    // With debug_cloud the whole course is clouded; one seed, the same banks.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 1);
    CRandom_fnSetRunSeed(11);
    const auto vecFirst = m_fn_vecBuild("bad");
    // The first build has used up random numbers, so the seed is set again to start the same
    // sequence over.
    CRandom_fnSetRunSeed(11);
    const auto vecAgain = m_fn_vecBuild("bad");
    ASSERT_FALSE(vecFirst.empty());
    ASSERT_EQ(vecFirst.size(), vecAgain.size());
    for (std::size_t i = 0; i < vecFirst.size(); ++i)
    {
        EXPECT_EQ(vecFirst[i].first, vecAgain[i].first);
        EXPECT_EQ(vecFirst[i].second, vecAgain[i].second);
    }
    // Banks of 20 points hang above the road.
    EXPECT_EQ(vecFirst.size() % 20, 0u);
    for (const auto& [oAt, oColour] : vecFirst)
        EXPECT_GT(oAt.z, 0.25f * 100.0f - 20.0f);
}

TEST_F(LandscapeCloudsTest, ShortPathsAndCircuitsGetNoRaceClouds)
{
    // 80 samples or fewer: no bank fits, and no mist either since the share is not 0.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 1);
    m_fn_vSetPath(80);
    EXPECT_TRUE(m_fn_vecBuild("bad").empty());
    EXPECT_EQ(m_poLandscape->m_spFogNode, nullptr);
    // One sample more than the empty case above, which pins the limit between 80 and 81.
    m_fn_vSetPath(81);
    EXPECT_FALSE(m_fn_vecBuild("bad").empty());
    // The path of 81 samples and the debug flag still stand, so the circuit flag alone makes this
    // build empty.
    m_oStage.fnSetCircuit(true);
    EXPECT_TRUE(m_fn_vecBuild("bad").empty());
}
