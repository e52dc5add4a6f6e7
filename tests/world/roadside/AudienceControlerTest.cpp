// The audience of a stage: the sets loaded by weather and density, the spectators the controller
// makes from the spots (static, widing, running, one diablo), their places on the race path, the
// budget and the per-frame choice of the nearest visible spectators.
#include "CrowdFixture.h"

#include "world/roadside/AI.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"
#include "render/HardDriveCache.h"
#include "stage/StageServices.h"
#include "world/roadside/RoadBorderData.h"

#include <memory>

namespace {

// Writes n characters in each audience folder (static, widing, running, diablo) and the rain one.
void fnWriteAudienceFolders(int _iNumPerFolder)
{
    // The two arrays go together by index: a file in Widing holds 5 animations, one in Running 2.
    // These counts let a test tell from which folder a spectator's set came.
    const char* const aszFolders[] = {"Static", "Widing", "Running", "RunningDiablo", "StaticRain"};
    const int aiNumAnims[] = {4, 5, 2, 2, 4};
    for (int iFolder = 0; iFolder < 5; ++iFolder)
        for (int i = 0; i < _iNumPerFolder; ++i)
        {
            CrowdCharacter oChar;
            oChar.m_strFolder = std::string("Blocs/Borders/Audience/") + aszFolders[iFolder] + "/";
            oChar.m_strTitle = Basic_fnFormat("%s%d", aszFolders[iFolder], i);
            oChar.m_iNumLods = 1;
            // The number of lengths is the number of animations written, each lasting half a
            // second.
            oChar.m_vecLengths.assign(static_cast<std::size_t>(aiNumAnims[iFolder]), 0.5f);
            fnWriteCrowdCharacter(oChar);
        }
}

// Fixture that puts character files on disk, then builds the sets from the stage and a controller
// from the sets. Members are destroyed in reverse order, so the node lets go of its controller
// first, then the sets go, and the stage they were built from goes last.
class AudienceControlerTest : public CrowdTest
{
protected:
    void SetUp() override
    {
        CrowdTest::SetUp();
        // Two characters per folder: the tests count on this, as in the two runner sets or the
        // choice between 0 and 1 for a runner's set. The files must exist before m_fn_vLoadSets is
        // called.
        fnWriteAudienceFolders(2);
        m_oStage.fnSetWeather("good");
        m_oStage.fnSetAudienceDensity(2);
        // The path has 300 samples 2 units apart, so it runs to about x = 598, past the last spot
        // of every test here: 300 spots end at x = 598 too.
        fnCrowdStraightPath(m_oStage, 300);
    }

    // Spots beside the path, alternately on sides 1 and 2 (y = 6 and -6), one every 2 units
    // from x = 0; front, not calm, unless told.
    static RoadBorderAudienceData* s_fn_poSpots(int _iCount, bool _bFront = true, bool _bCalm = false)
    {
        // The result is a bare heap object. The tests hand it to SetAudienceData and do not delete
        // it themselves; the one that only saves it wraps it in a unique_ptr.
        auto* poData = new RoadBorderAudienceData();
        // Spot 3, for example, stands at x = 6, y = -6 on side 2. Even spots are on side 1, so the
        // sign of y is enough to tell the side later.
        for (int i = 0; i < _iCount; ++i)
            poData->GetRecords().push_back(AudienceRecord::Make({2.0f * static_cast<float>(i), i % 2 == 0 ? 6.0f : -6.0f, 0.0f}, Scene_CMatrix3(), 0,
                                                                i % 2 == 0 ? 1 : 2, _bFront, _bCalm, 2.0f));
        return poData;
    }

    // A controller on its node with the spots.
    Scene_TPointer<RoadBorderAudienceControler> m_fn_spMake(RoadBorderAudienceData* _poData, Scene_CNode* _poScene = nullptr)
    {
        Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
        // Each call replaces the fixture's node, which drops its hold on the controller of an
        // earlier call. A test that still needs that controller must keep its own pointer.
        m_spNode = new Scene_CNode();
        m_spNode->SetName("AudienceControlerNode");
        m_spNode->AddController(spControler.get());
        // Scene first, spots last: the tests read the spectators straight after SetAudienceData,
        // with no update between, so whatever they are made from has to be in place by then.
        spControler->SetSceneNode(_poScene);
        spControler->SetAudienceData(_poData, m_poSets.get(), &m_oStage);
        return spControler;
    }

    // The stage's weather and the audience option are set before this call, and a change to either
    // needs another call. The new sets are built while the old ones still exist; controllers were
    // given a bare pointer, so one made earlier must not use its sets after a reload.
    void m_fn_vLoadSets() { m_poSets = std::make_unique<AudienceAnim>(&m_oStage); }

    CStageData m_oStage;
    std::unique_ptr<AudienceAnim> m_poSets;
    Scene_TPointer<Scene_CNode> m_spNode;
};

} // namespace

TEST_F(AudienceControlerTest, TheDensityChoosesTheBudget)
{
    struct SCase
    {
        int m_iOption;
        unsigned m_uiBudget;
    };
    // Options outside 0 to 5 are brought to the nearest end: -2 gives the budget of 0, and 9 that
    // of 5.
    for (const SCase& roCase : {SCase{-2, 0}, SCase{0, 0}, SCase{1, 30}, SCase{2, 60}, SCase{3, 90}, SCase{4, 170}, SCase{5, 320}, SCase{9, 320}})
    {
        // The option is set before the controller is made, because the budget is read back from a
        // fresh controller that has been given no stage or spots.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, roCase.m_iOption);
        Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
        EXPECT_EQ(spControler->GetBudget(), roCase.m_uiBudget) << roCase.m_iOption;
    }
    // A "veryhigh" stage doubles it.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 9);
    m_fn_vLoadSets();
    // Density 0 is the stage's doubling case. Option 9 alone gives 320, and once the controller
    // receives the stage with its spots the budget is 2 x 320 = 640.
    m_oStage.fnSetAudienceDensity(0);
    EXPECT_EQ(m_fn_spMake(s_fn_poSpots(4))->GetBudget(), 640u);
}

TEST_F(AudienceControlerTest, TheDensityKeepsAShareOfTheSetsAndHalvesTheRate)
{
    // SetUp already wrote Static0 and Static1, so these eight make ten files in the folder.
    for (int i = 2; i < 10; ++i)
    {
        CrowdCharacter oChar;
        oChar.m_strFolder = "Blocs/Borders/Audience/Static/";
        oChar.m_strTitle = Basic_fnFormat("Static%d", i);
        oChar.m_iNumLods = 1;
        oChar.m_vecLengths = {0.5f, 0.5f, 0.5f, 0.5f};
        fnWriteCrowdCharacter(oChar);
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 2);
    m_fn_vLoadSets();
    // 40 percent of the 10 static files: the first always, the others by draws of a generator
    // seeded 0; at 15 fps.
    CRandomUnique oRandom(0);
    // The count starts at 1 and the loop at 1 because the first file is kept without a draw.
    // Drawing for it as well would shift every later result.
    std::size_t uiExpected = 1;
    for (int i = 1; i < 10; ++i)
        uiExpected += oRandom.m_fn_iGetIntRange(0, 99) < 40 ? 1 : 0;
    ASSERT_EQ(m_poSets->GetList(AudienceActor_eStatic).size(), uiExpected);
    // Makes sure the draws really left a file out; if all ten were kept, the size check above
    // would not show that the share is applied.
    EXPECT_LT(uiExpected, 10u);
    // Cuts the path after its last slash, so that a name ending in "/Static0" leaves "Static0".
    EXPECT_EQ(m_poSets->GetList(AudienceActor_eStatic).front()->GetName().substr(m_poSets->GetList(0).front()->GetName().rfind('/') + 1), "Static0");
    EXPECT_FLOAT_EQ(m_poSets->GetList(AudienceActor_eStatic).front()->GetFps(), 15.0f);
    EXPECT_EQ(m_poSets->GetList(AudienceActor_eRunning).size(), 2u) << "runners all kept";
    EXPECT_EQ(m_poSets->GetList(AudienceActor_eWiding).front()->GetNumFrames(0, 1), 2) << "a cross-fade of the walk";
    EXPECT_EQ(m_poSets->GetList(AudienceActor_eWiding).front()->GetNumFrames(1, 0), 0) << "not one of the walk's";
    EXPECT_EQ(m_poSets->GetModelRoot()->GetName(), "AudienceModelRoot");
    ASSERT_EQ(m_poSets->GetModelRoot()->GetChildCount(), 1);
    EXPECT_EQ(m_poSets->GetModelRoot()->GetAt(0)->GetName(), "Spectateur_BT_A_type0_charac0_anim0_frame0");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << "every set bakes without a report";

    // Bad weather: the rain folder only, every set at density 5.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
    m_oStage.fnSetWeather("bad");
    m_fn_vLoadSets();
    // Both rain files are kept, and the ten fair-weather static ones are absent: this list is
    // replaced by the other folder's, not added to.
    EXPECT_EQ(m_poSets->GetList(AudienceActor_eStatic).size(), 2u);
    EXPECT_NE(m_poSets->GetList(AudienceActor_eStatic).front()->GetName().find("StaticRain"), std::string::npos);
    EXPECT_TRUE(m_poSets->GetList(AudienceActor_eWiding).empty());
    EXPECT_FLOAT_EQ(m_poSets->GetList(AudienceActor_eStatic).front()->GetFps(), 30.0f);
}

TEST_F(AudienceControlerTest, SpotsBecomeSpectatorsRunnersExaminedOneByOne)
{
    m_fn_vLoadSets();
    const int iNumSpots = 280;
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(iNumSpots));
    // Every spot is examined once, in order, even right after a runner was taken out: the draws
    // of a generator seeded 0 (one per spot, one more for a runner's set) say which ones run.
    CRandomUnique oRandom(0);
    std::size_t uiRunners = 0;
    // Repeats the controller's draws in the same order. Values 0 to 12 out of 0 to 1000 make a
    // runner, that is 13 chances in 1001, or between three and four runners expected for 280
    // spots.
    for (int i = 0; i < iNumSpots; ++i)
        if (oRandom.m_fn_iGetIntRange(0, 1000) <= 12)
        {
            ++uiRunners;
            // The value is not used, but it must be drawn: it stands for the choice between the
            // two runner sets, and without it each later spot would be compared with the wrong
            // draw.
            oRandom.m_fn_iGetIntRange(0, 1);
        }
    // Without at least one runner the checks on runners below would pass with nothing tested.
    ASSERT_GT(uiRunners, 0u);
    EXPECT_EQ(spControler->GetRunningActors().size(), uiRunners);
    EXPECT_EQ(spControler->GetActors().size() + uiRunners, static_cast<std::size_t>(iNumSpots));
    // A runner's record leaves the spot list too, so the records left match the standing
    // spectators in number.
    EXPECT_EQ(spControler->GetAudienceData()->GetRecords().size(), spControler->GetActors().size());

    int iDiablos = 0;
    for (const auto& rpoRunner : spControler->GetRunningActors())
    {
        // A cast to a reference throws when the type is wrong, so a runner with another behaviour
        // fails the test here instead of being read wrongly.
        const auto& roAI = dynamic_cast<const AudienceAIRunning&>(*rpoRunner->GetAI());
        if (rpoRunner->GetAudienceType() == AudienceActor_eRunningDiablo)
        {
            ++iDiablos;
            // 279 / 300 is 0.93 itself, so a diablo has to be at sample 280 or later. The count
            // below accepts none at all, but not two.
            EXPECT_GT(static_cast<float>(roAI.GetSampleIndex()) / 300.0f, 0.93f);
        }
        EXPECT_GE(roAI.GetSampleIndex(), 0);
    }
    EXPECT_LE(iDiablos, 1);
    // Front spots are widing spectators facing the road; each knows its sample, its side and, on
    // side 1, draws its mirrored faces.
    for (const auto& rpoActor : spControler->GetActors())
    {
        EXPECT_EQ(rpoActor->GetAudienceType(), AudienceActor_eWiding);
        const auto& roAI = dynamic_cast<const AudienceAIWiding&>(*rpoActor->GetAI());
        // Samples are 2 units apart, so twice the index is the sample's x; the tolerance allows
        // one sample of difference. A spectator at x = 100 may hold sample 49, 50 or 51.
        EXPECT_NEAR(2.0f * static_cast<float>(roAI.GetSampleIndex()), rpoActor->GetTranslate().x, 2.01f);
        const bool bSideOne = rpoActor->GetTranslate().y > 0.0f;
        // The actor numbers its sides differently from the record: side 1 stays 1, but side 2
        // becomes 0.
        EXPECT_EQ(rpoActor->GetRoadSide(), bSideOne ? 1 : 0);
        EXPECT_EQ(rpoActor->GetNode()->GetProperty(Scene_CProperty::eStencil) != nullptr, bSideOne);
    }
    EXPECT_TRUE(m_oReports.m_fn_bLogged("Audience Num widing="));
}

TEST_F(AudienceControlerTest, ACircuitHasOnlyStaticAndSceneSpectators)
{
    m_fn_vLoadSets();
    m_oStage.fnSetCircuit(true);
    Scene_TPointer<Scene_CNode> spScene = new Scene_CNode();
    auto* poPlaceholder = new Scene_CNode();
    poPlaceholder->SetName("Spectateur_03");
    poPlaceholder->SetTranslate({5.0f, 5.0f, 0.0f});
    spScene->AttachChild(poPlaceholder);
    spScene->Update();
    // These spots are front and not calm, the kind that gives widing spectators and runners on an
    // ordinary stage, so static ones here come from the circuit flag alone.
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(200), spScene.get());
    EXPECT_TRUE(spControler->GetRunningActors().empty());
    for (const auto& rpoActor : spControler->GetActors())
        EXPECT_EQ(rpoActor->GetAudienceType(), AudienceActor_eStatic);
    // The spectator made from the scene's placeholder has a list of its own, apart from those made
    // from spots, and takes the placeholder's position.
    ASSERT_EQ(spControler->GetSceneSpectators().size(), 1u);
    EXPECT_EQ(spControler->GetSceneSpectators()[0]->GetTranslate(), Scene_CPoint3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(spControler->GetSceneSpectators()[0]->GetAI()->m_fn_iGetState(), 2);
}

TEST_F(AudienceControlerTest, SpectatorsWithoutAPlaceOnThePathStandStill)
{
    m_fn_vLoadSets();
    // An empty spline leaves no sample to attach a spectator to, so the widing and running
    // behaviours have no place to start from.
    m_oStage.fnSetSpline({});
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(300));
    // Both lists are walked so that a runner that found no place would be checked as well.
    for (const auto* pvecList : {&spControler->GetActors(), &spControler->GetRunningActors()})
        for (const auto& rpoActor : *pvecList)
        {
            EXPECT_EQ(rpoActor->GetAudienceType(), AudienceActor_eStatic);
            EXPECT_NE(dynamic_cast<const AudienceAIWait*>(rpoActor->GetAI()), nullptr);
            // The count tells the sets apart: static files were written with 4 animations, widing
            // ones with 5 and running ones with 2. A spectator that changed type but kept its
            // first set would be caught here.
            EXPECT_EQ(rpoActor->GetAnimSet()->GetNumAnims(), 4) << "a static character";
        }
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Cannot find spline coords for widing spectator"));

    // Calm spots (and spots beside no road) hold static spectators; a side of none becomes 1.
    AudienceContext_fnReset();
    fnCrowdStraightPath(m_oStage, 300);
    RoadBorderAudienceData* poData = s_fn_poSpots(20, true, true);
    poData->GetRecords()[0].SetSide(AudienceRecord::s_ucNone);
    spControler = m_fn_spMake(poData);
    EXPECT_TRUE(spControler->GetRunningActors().empty());
    for (const auto& rpoActor : spControler->GetActors())
        EXPECT_EQ(rpoActor->GetAudienceType(), AudienceActor_eStatic);
    // No runner was taken out, so the record at index 0 is still the one whose side was cleared.
    EXPECT_EQ(spControler->GetAudienceData()->GetRecords()[0].GetSide(), 1);
}

TEST_F(AudienceControlerTest, TheSameSpotsGiveTheSameSpectators)
{
    struct SSpectator
    {
        int m_iType;
        std::string m_strSet;
        int m_iTexture;
        Scene_CPoint3 m_oAt;
        // Compares member by member, positions included, with no tolerance: the two runs must
        // agree exactly.
        bool operator==(const SSpectator&) const = default;
    };
    std::vector<SSpectator> avecRuns[2];
    for (auto& rvecRun : avecRuns)
    {
        // The context is reset and the sets reloaded for each run, so that both start from the
        // same state and nothing drawn in the first carries over into the second.
        AudienceContext_fnReset();
        m_fn_vLoadSets();
        Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(250));
        // Standing spectators come first, then runners, each in list order, so a change of order
        // between the runs fails as well as a change of content.
        for (const auto* pvecList : {&spControler->GetActors(), &spControler->GetRunningActors()})
            for (const auto& rpoActor : *pvecList)
                rvecRun.push_back({rpoActor->GetAudienceType(), rpoActor->GetAnimSet()->GetName(), rpoActor->GetTextureIndex(), rpoActor->GetTranslate()});
    }
    EXPECT_EQ(avecRuns[0].size(), 250u);
    EXPECT_TRUE(avecRuns[0] == avecRuns[1]);
}

TEST_F(AudienceControlerTest, EachFrameTheNearestVisibleSpectatorsUpToTheBudgetAreAttached)
{
    m_fn_vLoadSets();
    m_oStage.fnSetCircuit(true); // no runner
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(250));
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    // The last spot is at x = 498, 508 units from the camera, so this far plane would cut nobody
    // off. Those left out are left out by the controller's own limit of 140.
    oFrustum.m_fFar = 1000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({-10.0f, 0.0f, 2.0f}); // looking along +x
    spCamera->Update();
    spControler->SetCamera(spCamera.get());

    struct SCase
    {
        unsigned m_uiBudget;
        float m_fTime;
    };
    int iLastCount = 0;
    // The order of the cases matters. After the budget of 1000 has attached every visible
    // spectator, a budget of 0 and a time of 0 must both leave that crowd alone; the budget of 5
    // at time 0 would show 5 children if it were applied. The last case checks that updates
    // resume.
    for (const SCase& roCase : {SCase{5, 1.0f}, SCase{1000, 1.1f}, SCase{0, 1.2f}, SCase{5, 0.0f}, SCase{5, 1.3f}})
    {
        spControler->SetBudget(roCase.m_uiBudget);
        m_spNode->Update(roCase.m_fTime);
        const auto& rvecVisible = spControler->GetVisibleList();
        if (roCase.m_uiBudget == 0 || roCase.m_fTime <= 0.0f)
        {
            EXPECT_EQ(m_spNode->GetChildCount(), iLastCount) << "no update: the last frame's spectators stay";
            continue;
        }
        ASSERT_FALSE(rvecVisible.empty());
        EXPECT_LT(rvecVisible.size(), 250u) << "the far plane of 140 leaves spectators out";
        // Each entry pairs a sort key with an index into GetActors. Pairs compare by key first, so
        // a sorted list runs from the nearest spectator on, and its first entries are those to
        // attach.
        EXPECT_TRUE(std::is_sorted(rvecVisible.begin(), rvecVisible.end()));
        const std::size_t uiCount = std::min<std::size_t>(roCase.m_uiBudget, rvecVisible.size());
        ASSERT_EQ(static_cast<std::size_t>(m_spNode->GetChildCount()), uiCount);
        iLastCount = m_spNode->GetChildCount();
        // The children follow the order of the visible list, not just its content.
        for (std::size_t i = 0; i < uiCount; ++i)
            EXPECT_EQ(m_spNode->GetAt(static_cast<int>(i)), spControler->GetActors()[rvecVisible[i].second]->GetNode());
        // With every visible spectator attached, many stand beyond x = 10, so the check below only
        // fits the budget of 5: its spots are at x = 0, 2, 4, 6 and 8.
        if (roCase.m_uiBudget == 1000)
            continue;
        // The nearest: the first spots of the path.
        for (std::size_t i = 0; i < uiCount; ++i)
            EXPECT_LT(spControler->GetActors()[rvecVisible[i].second]->GetTranslate().x, 10.0f);
    }
    EXPECT_EQ(AudienceContext_fnGet().m_spCamera.get(), spCamera.get()) << "published for the behaviours";
}

TEST_F(AudienceControlerTest, ASecondSetOfSpotsReplacesTheFirst)
{
    m_fn_vLoadSets();
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(s_fn_poSpots(120));
    spControler->SetAudienceData(s_fn_poSpots(30, false), m_poSets.get(), &m_oStage);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("On passe 2x dans setaudience data"));
    // The second set replaces the first: 30 spectators, not 150. The records are checked as well,
    // since the two have to stay in step.
    EXPECT_EQ(spControler->GetActors().size(), 30u);
    EXPECT_TRUE(spControler->GetRunningActors().empty());
    EXPECT_EQ(spControler->GetAudienceData()->GetRecords().size(), 30u);
}

TEST_F(AudienceControlerTest, SpotsReadBackWithoutModelsMakeNoSpectator)
{
    // The cache must be in place and initialized before the spots are saved, as they are written
    // and read back by name through it.
    GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 20), &GFHardDriveCache::s_fn_vDelete);
    ASSERT_TRUE(GFHardDriveCache_fnGet()->Initialize());
    {
        // The saved spots are destroyed at the end of this block, so what is read next can only
        // come from the cache.
        std::unique_ptr<RoadBorderAudienceData> poSaved(s_fn_poSpots(3, false));
        poSaved->GetRecords()[1].m_iModel = -1; // none chosen: 255
        ASSERT_TRUE(poSaved->SaveToCache("stage.audience"));
    }
    auto* poRead = new RoadBorderAudienceData();
    ASSERT_TRUE(poRead->LoadFromCache("stage.audience"));
    EXPECT_TRUE(poRead->IsWithoutModels());
    m_fn_vLoadSets();
    Scene_TPointer<RoadBorderAudienceControler> spControler = m_fn_spMake(poRead);
    // Three spots were saved and the one without a model is dropped, leaving two; the records that
    // remain all have model 0.
    EXPECT_EQ(spControler->GetActors().size() + spControler->GetRunningActors().size(), 2u);
    for (const AudienceRecord& roRecord : spControler->GetAudienceData()->GetRecords())
        EXPECT_EQ(roRecord.GetModel(), 0);
    GFHardDriveCache_fnDelete();
}

TEST_F(AudienceControlerTest, TheDebugOptionSavesEveryBakedFrame)
{
    // Set before the load, because the file is written while the sets are built: it is opened
    // below right after m_fn_vLoadSets.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugAudience, 1);
    m_fn_vLoadSets();
    Scene_CStream oStream;
    ASSERT_TRUE(oStream.Load((std::filesystem::current_path() / "Blocs/Borders/Audience/AudienceModelRoot.nif").string().c_str()));
    Scene_CObject* poRoot = oStream.GetObjectAt(0);
    ASSERT_NE(poRoot, nullptr);
    EXPECT_EQ(poRoot->GetName(), "AudienceModelRoot");
    // Type 1, its first set, animation 0, the cross-fade to 1: every frame baked.
    Scene_CObject* poType = poRoot->GetObjectByName("Type1");
    ASSERT_NE(poType, nullptr);
    const AnimSet& roSet = *m_poSets->GetList(1).front();
    // The path goes down one level at a time: type, first set, animation 0, then the child at
    // index 1, which is the cross-fade towards animation 1.
    Scene_CNode* poTransition = poType->AsNode()->GetAt(0)->AsNode()->GetAt(0)->AsNode()->GetAt(1)->AsNode();
    EXPECT_EQ(poTransition->GetName(), "Transition1");
    EXPECT_EQ(poTransition->GetChildCount(), roSet.GetNumFrames(0, 1));
    // Options outlive the test, so this one is put back to 0 to keep later loads from writing the
    // file.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugAudience, 0);
}

TEST_F(AudienceControlerTest, TheAudienceFollowsTheStageThatTakesOverTheScene)
{
    RoadBorderData oData; // installs the stage's audience hooks
    auto spBuilt = Scene_TPointer<CStageData>(new CStageData());
    // The kept sets belong to the program, not to the fixture, and are bound to the built stage so
    // that the takeover has to move them along with the controller.
    AudienceAnim_fnGetKept() = std::make_unique<AudienceAnim>(spBuilt.get());
    m_poSets.reset();
    Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
    spControler->SetStageData(spBuilt.get());
    // Another controller, of another stage, is not moved.
    CStageData oOther;
    Scene_TPointer<RoadBorderAudienceControler> spOther = new RoadBorderAudienceControler();
    spOther->SetStageData(&oOther);
    Scene_TPointer<CStageData> spNext = spBuilt->fnClone();
    // The clone alone moves nothing here; this call passes on the controllers and kept sets bound
    // to the old stage, and only those.
    spNext->fnTakeOverScene(*spBuilt);
    EXPECT_EQ(spControler->GetStageData(), spNext.get());
    EXPECT_EQ(spOther->GetStageData(), &oOther);
    EXPECT_EQ(AudienceAnim_fnGetKept()->GetStageData(), spNext.get());
    // Drops the test's hold on the old stage. Its end must not clear pointers that have already
    // moved to the next one.
    spBuilt = nullptr;
    EXPECT_EQ(spControler->GetStageData(), spNext.get()) << "the old stage served nothing any more";
    EXPECT_EQ(AudienceAnim_fnGetKept()->GetStageData(), spNext.get());
    // A controller still held when its stage goes reads no stage.
    spNext = nullptr;
    // This time the stage that goes is the one still in use, so the controller and the kept sets
    // are set to null rather than left pointing at it. The other stage's controller is untouched.
    EXPECT_EQ(spControler->GetStageData(), nullptr);
    EXPECT_EQ(AudienceAnim_fnGetKept()->GetStageData(), nullptr);
    EXPECT_EQ(spOther->GetStageData(), &oOther);
    // The end of the program releases the kept sets.
    StageAudienceHooks_fnGet().m_pfnRelease();
    EXPECT_EQ(AudienceAnim_fnGetKept(), nullptr);
}
