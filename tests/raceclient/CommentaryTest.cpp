// The race commentary: its folders and language, the events it loads, the rider-name and trigger
// sentences, and the rules that choose what the commentator says as the race goes.
#include "SoundFixture.h"

#include "raceclient/sound/Commentary.h"

#include <fstream>
#include <set>

namespace {

// A commentary whose riders' sound names are told by the test.
class CTestCommentary : public IRC2_CCommentary
{
public:
    using IRC2_CCommentary::IRC2_CCommentary;
    // An id with no entry in m_oNames gets an empty name, because operator[] adds a blank string
    // for it; the caller then meets a rider without a name, not a failed lookup.
    std::string m_fn_strGetRiderSoundName(int _iRiderID) override { return m_oNames[_iRiderID]; }
    std::map<int, std::string> m_oNames;
};

class CommentaryTest : public RaceSoundTest
{
protected:
    void SetUp() override
    {
        RaceSoundTest::SetUp();
        fnWriteSoundEvents(m_strRoot, 98);
        m_oDevice.SetTalkVolume(1.0f);
    }
    // The events queued so far.
    static std::vector<int> s_fn_aiQueued(const SoundManager& _roManager)
    {
        std::vector<int> aiEvents;
        for (const SoundRequest& roRequest : _roManager.m_fn_roGetQueue())
            aiEvents.push_back(roRequest.m_iEventId);
        return aiEvents;
    }
};

} // namespace

TEST(Commentary, SoundNamesLoseBlanksPunctuationAndPathsAndLanguagesHaveTheirFolders)
{
    // The cleaner has to look at byte pairs, not single bytes. E8 goes on its own and C3 A8 goes
    // as a pair, but C3 A9 stays, so a C3 must not be dropped before its follower is known.
    const std::pair<const char*, const char*> aoNames[] = {
        {"Ab-Cd O'Ef", "AbCdOEf"},
        {"Gr\xE8gory", "Grgory"},        // the single-byte è
        {"Gr\xC3\xA8gory", "Grgory"},    // the same in UTF-8
        {"a,b.c:d;e_f*g%h!i#j", "abcdefghij"},
        {"../../etc/passwd", "etcpasswd"}, // never leaves the folder
        {"..\\x", "x"},
        {"Zo\xC3\xA9", "Zo\xC3\xA9"},    // other letters stay
    };
    for (const auto& [szName, szClean] : aoNames)
        EXPECT_EQ(IRC2_CCommentary::s_fn_strCleanSoundName(szName), szClean) << szName;
    EXPECT_EQ(IRC2_CCommentary::s_fn_strCleanSoundName(std::string(2000, 'a')).size(), 1023u);

    // Options 3, 6, 9, 21 and 22 have folders of their own; zero, a negative number and 7 fall
    // back to eng.
    const std::pair<int, const char*> aoLanguages[] = {{3, "ger"}, {6, "esp"}, {9, "rus"}, {21, "eng"},
                                                       {22, "fra"}, {0, "eng"}, {-1, "eng"}, {7, "eng"}};
    for (const auto& [iOption, szLanguage] : aoLanguages)
        EXPECT_STREQ(IRC2_CCommentary::s_fn_szLanguage(iOption), szLanguage) << iOption;

    // Several events share the name sentences of one row: 3 and 7 use row 2, 15, 17 and 18 use row
    // 14, 73 and 76 use row 74. Events 2, 55 and 61 are their own row. Name files carry the row's
    // number, not the event's.
    const std::pair<int, int> aoRows[] = {{3, 2}, {7, 2}, {15, 14}, {17, 14}, {18, 14}, {73, 74}, {76, 74}, {2, 2},
                                          {55, 55}, {61, 61}};
    for (const auto& [iEvent, iRow] : aoRows)
        EXPECT_EQ(IRC2_CCommentary::s_fn_iNameRow(iEvent), iRow) << iEvent;
}

TEST(Commentary, ZoneCountsCountThisZoneOnlyAheadOfIt)
{
    // The counts so far include the zone being ridden. For a descent, 2 so far and 0 after become
    // 1 before and 1 from here on, while the climbs keep their 2 and 1. For a climb, 2 and 1
    // become 1 and 2.
    const int aiSoFar[eZoneType_Count] = {3, 2, 2, 0};
    const int aiAfter[eZoneType_Count] = {1, 1, 0, 0};
    const IRC2_SSoundZone oDescent = IRC2_fnSoundZone(eZoneType_Descent, aiSoFar, aiAfter);
    EXPECT_EQ(oDescent.m_aiBefore[eZoneType_Descent], 1);
    EXPECT_EQ(oDescent.m_aiFromHere[eZoneType_Descent], 1);
    EXPECT_EQ(oDescent.m_aiBefore[eZoneType_Climb], 2);
    EXPECT_EQ(oDescent.m_aiFromHere[eZoneType_Climb], 1);
    const IRC2_SSoundZone oClimb = IRC2_fnSoundZone(eZoneType_Climb, aiSoFar, aiAfter);
    EXPECT_EQ(oClimb.m_aiBefore[eZoneType_Climb], 1);
    EXPECT_EQ(oClimb.m_aiFromHere[eZoneType_Climb], 2);
    EXPECT_EQ(oClimb.m_aiBefore[eZoneType_Descent], 2);
}

TEST_F(CommentaryTest, EventsComeFromTheFileOrElseTheTableWithAReportWhenTheFileIsBroken)
{
    {
        IRC2_CCommentary oCommentary(&m_oDevice, nullptr, m_strRoot, 22);
        EXPECT_EQ(oCommentary.m_fn_iGetNumEvents(), 98);
        EXPECT_EQ(oCommentary.m_fn_strCommentFolder("NAMES"), m_strRoot + "/Sound/Comment/fra/NAMES");
        EXPECT_EQ(oCommentary.GetEventFolder("Event4"), m_strRoot + "/Sound/Comment/fra/Event4");
        EXPECT_EQ(oCommentary.m_fn_iGetLimit(), 8);
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Begin block: Load sounds from config file"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("Load sounds from database"));
    // The text breaks off inside an attribute, so it cannot be parsed. Opening the stream empties
    // the good file, and the temporary closes at the end of the statement, so the text is written
    // out before oBroken reads it.
    std::ofstream(m_strRoot + "/Sound/Comment/SoundEvents.xml") << "<SoundConfig><Commentary><Events><Event Id=";
    const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
    IRC2_CCommentary oBroken(&m_oDevice, nullptr, m_strRoot, 21);
    EXPECT_EQ(oBroken.m_fn_iGetNumEvents(), 0) << "no table without a database: no events, no crash";
    EXPECT_GT(m_oLog.m_fn_uiCount("ASSERT ! "), uiReports);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Begin block: Load sounds from database"));
    EXPECT_EQ(oBroken.m_fn_iQueue2D(5), 0) << "an event it does not have is refused";
}

TEST_F(CommentaryTest, ARiderNameSentenceIsDrawnAmongTheConsecutiveFiles)
{
    CTestCommentary oCommentary(&m_oDevice, nullptr, m_strRoot, 21);
    oCommentary.m_oNames = {{11, "Ab-Cd O'Ef"}, {12, "Gh"}, {13, ""}};
    const std::string strNames = m_strRoot + "/Sound/Comment/eng/NAMES";
    // Event 5 names its rider with the sentences of event 2's row.
    for (const char* szName : {"AbCdOEf_Event2-01.ogg", "AbCdOEf_Event2-02.ogg", "AbCdOEf_Event2-03.ogg",
                               "Gh_Event2-01.ogg", "Gh_Event2-03.ogg"})
        fnWriteTone(strNames, szName, 0.3);
    struct SCase
    {
        int m_iRider;
        std::set<std::string> m_setExpected;
    };
    // Files are numbered from 01 and looked up until the first gap. Rider 11 has 01 to 03 and may
    // hear each of the three; for rider 12 the search ends at 02, which leaves one file to draw.
    const SCase aoCases[] = {
        {11, {"AbCdOEf_Event2-01.ogg", "AbCdOEf_Event2-02.ogg", "AbCdOEf_Event2-03.ogg"}},
        {12, {"Gh_Event2-01.ogg"}}, // 02 is missing: 03 is never reached
    };
    for (const SCase& roCase : aoCases)
    {
        std::set<std::string> setPlayed;
        // The draw is random, so it is repeated until the full set is almost certain: with even,
        // independent draws the chance of missing one of three files in 40 tries is about 3 *
        // (2/3)^40, below one in a million.
        for (int i = 0; i < 40; ++i)
        {
            SoundRequest oRequest;
            oRequest.m_iEventId = 5;
            oRequest.m_astrData = {std::to_string(roCase.m_iRider)};
            float fDuration = 0.0f;
            ASSERT_EQ(oCommentary.PlayEvent(oRequest, &fDuration), 1);
            EXPECT_NEAR(fDuration, 0.3f, 0.05f);
            setPlayed.insert(oCommentary.m_fn_strGetNameStream());
        }
        EXPECT_EQ(setPlayed, roCase.m_setExpected) << roCase.m_iRider;
    }
    // A rider without name files (or without a name) hears the event's own sentence instead.
    SoundRequest oRequest;
    oRequest.m_iEventId = 5;
    // Rider 13's name is empty, so no name sentence is chosen and the stream name is still the
    // last one from the loop, rider 12's. The null pointer shows that a caller may leave the
    // duration out.
    oRequest.m_astrData = {"13"};
    oCommentary.PlayEvent(oRequest, nullptr);
    EXPECT_EQ(oCommentary.m_fn_strGetNameStream(), "Gh_Event2-01.ogg") << "the last name sentence stays current";
    // The answer goes by the event, not by the files: event 5 is custom even for rider 13, who has
    // no name sentence, and event 8 with the same data is not.
    EXPECT_EQ(oCommentary.IsCustomEvent(oRequest), 1);
    oRequest.m_iEventId = 8;
    EXPECT_EQ(oCommentary.IsCustomEvent(oRequest), 0);
}

TEST_F(CommentaryTest, TriggerSentencesPlayFromTheirFolderAndNeverFromAPath)
{
    IRC2_CCommentary oCommentary(&m_oDevice, nullptr, m_strRoot, 21);
    const std::string strFolder = m_strRoot + "/Sound/Comment/eng/XMLSOUND";
    fnWriteTone(strFolder, "Climb-01.ogg", 0.3);
    fnWriteTone(strFolder, "Climb-02.ogg", 0.3);
    std::set<std::string> setPlayed;
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(oCommentary.m_fn_iPlayTriggerSentence("Climb"), 1);
        setPlayed.insert(oCommentary.m_fn_strGetTriggerStream());
    }
    EXPECT_EQ(setPlayed, (std::set<std::string>{"Climb-01.ogg", "Climb-02.ogg"}));
    EXPECT_EQ(oCommentary.m_fn_iPlayTriggerSentence("Nothing"), 0);
    // This file lies exactly where ../Up leads from XMLSOUND, so the 0 below cannot come from a
    // missing file. The name itself is refused, and the new report confirms it.
    fnWriteTone(m_strRoot + "/Sound/Comment/eng", "Up-01.ogg", 0.3);
    const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
    EXPECT_EQ(oCommentary.m_fn_iPlayTriggerSentence("../Up"), 0);
    EXPECT_GT(m_oLog.m_fn_uiCount("ASSERT ! "), uiReports);
}

TEST_F(CommentaryTest, TheIntroTellsTheStageAndItsWeatherUnlessTheStageOpensWithItsOwn)
{
    struct SCase
    {
        const char* m_szFirstTrigger; // null: none
        IRC2_SSoundStage m_oStage;
        float m_fTimeFactor;
        std::vector<int> m_aiEvents;
    };
    // Event 62 opens each intro that is heard, and remarks picked from the stage's values follow;
    // the fifth row matches none and keeps 62 alone. A time factor of 3 or a first trigger called
    // DepartFictif silences the whole intro, while a first trigger called Climb changes nothing.
    const SCase aoCases[] = {
        {nullptr, {false, 1, 1, 20}, 1.0f, {62, 83, 65}},
        {nullptr, {false, 2, 1, 30}, 1.0f, {62, 84, 66}},
        {nullptr, {true, 4, 4, 10}, 1.0f, {62, 82, 63}},
        {nullptr, {false, 4, 5, 0}, 1.0f, {62, 80, 64}},
        {nullptr, {false, 3, 2, 20}, 1.0f, {62}},
        {"Climb", {false, 1, 1, 20}, 1.0f, {62, 83, 65}},
        {"DepartFictif", {false, 1, 1, 20}, 1.0f, {}},
        {nullptr, {false, 1, 1, 20}, 3.0f, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        SoundTestScene oScene;
        oScene.m_oStage = roCase.m_oStage;
        oScene.m_fTimeFactor = roCase.m_fTimeFactor;
        oScene.m_fFollowed = -1.0f; // before every trigger
        if (roCase.m_szFirstTrigger)
            oScene.m_fn_vAddTrigger(roCase.m_szFirstTrigger, 100.0f);
        IRC2_CSound oSound(oScene, &m_oDevice, m_strRoot);
        oSound.m_fn_vUpdateCommentary();
        // The intro counts as played in the silent cases too. That keeps it from being caught up
        // later: once the factor is back at 1, the next update must leave the queue as it was.
        EXPECT_TRUE(oSound.m_fn_bIntroPlayed());
        EXPECT_EQ(s_fn_aiQueued(*oSound.m_fn_poGetCommentary()), roCase.m_aiEvents)
            << (roCase.m_szFirstTrigger ? roCase.m_szFirstTrigger : "") << " relief " << roCase.m_oStage.m_iRelief;
        oScene.m_fTimeFactor = 1.0f;
        oSound.m_fn_vUpdateCommentary();
        EXPECT_EQ(s_fn_aiQueued(*oSound.m_fn_poGetCommentary()), roCase.m_aiEvents) << "once only";
    }
}

TEST_F(CommentaryTest, TerrainRemarksWaitTwoMinutesEvenWhenAFastRaceSilencedThem)
{
    m_oScene.m_oStage.m_iRelief = 4;
    m_oScene.m_fFollowed = 500.0f;
    IRC2_CSound oSound(m_oScene, &m_oDevice, m_strRoot);
    oSound.m_fn_vUpdateCommentary(); // the intro
    IRC2_CCommentary& roCommentary = *oSound.m_fn_poGetCommentary();
    // The ids are copied first, since draining the queue loses them. The limit of 100 rounds keeps
    // the test from hanging if a request does not age out.
    const auto fnTake = [&roCommentary]() {
        std::vector<int> aiEvents = s_fn_aiQueued(roCommentary);
        for (int i = 0; i < 100 && !roCommentary.m_fn_roGetQueue().empty(); ++i)
            roCommentary.Update(0.0f, 1000.0f); // ages every request out
        return aiEvents;
    };
    fnTake();
    // A second descent at -8 %, at race time 130 while the race runs fast: silenced, but timed.
    const int aiSoFar[eZoneType_Count] = {2, 1, 2, 0};
    const int aiAfter[eZoneType_Count] = {1, 0, 0, 0};
    m_oScene.m_oZone = IRC2_fnSoundZone(eZoneType_Descent, aiSoFar, aiAfter);
    m_oScene.m_fSlope = -0.16f;
    struct SStep
    {
        float m_fRaceTime;
        float m_fTimeFactor;
        std::vector<int> m_aiEvents;
    };
    // The wait counts from the remark's last turn, heard or not. Time 130 is silent but starts it;
    // 200 is 70 s later and still waits; 250 is exactly 120 s later and gives 90; 260 is only 10 s
    // after that. Without the silent start, 200 would already speak.
    for (const SStep& roStep : {SStep{130.0f, 3.0f, {}}, SStep{200.0f, 1.0f, {}}, SStep{250.0f, 1.0f, {90}},
                                SStep{260.0f, 1.0f, {}}})
    {
        m_oScene.m_fRaceTime = roStep.m_fRaceTime;
        m_oScene.m_fTimeFactor = roStep.m_fTimeFactor;
        oSound.m_fn_vUpdateCommentary();
        EXPECT_EQ(fnTake(), roStep.m_aiEvents) << roStep.m_fRaceTime;
    }
    // The first descent of the stage is not remarked on.
    const int aiFirst[eZoneType_Count] = {1, 0, 1, 0};
    // One descent so far, the present one, leaves 0 before it. At 1000 the last remark is 750 s
    // old, so the silence comes from that 0 and not from the wait.
    m_oScene.m_oZone = IRC2_fnSoundZone(eZoneType_Descent, aiFirst, aiAfter);
    m_oScene.m_fRaceTime = 1000.0f;
    oSound.m_fn_vUpdateCommentary();
    EXPECT_EQ(fnTake(), std::vector<int>{});
    // The last climb at 8 %: announced once; at 12 % the steep-climb remark too, every 120 s.
    const int aiClimbSoFar[eZoneType_Count] = {2, 3, 2, 0};
    const int aiNoneAfter[eZoneType_Count] = {1, 0, 0, 0};
    m_oScene.m_oZone = IRC2_fnSoundZone(eZoneType_Climb, aiClimbSoFar, aiNoneAfter);
    m_oScene.m_fSlope = 0.24f;
    // The fast race at 1000 silences both remarks. The last-climb one is then used up for good;
    // the steep one only has to wait, so 1010 is too early and 1200, 200 s later, gives 92 alone.
    for (const SStep& roStep : {SStep{1000.0f, 3.0f, {}}, SStep{1010.0f, 1.0f, {}}, SStep{1200.0f, 1.0f, {92}}})
    {
        m_oScene.m_fRaceTime = roStep.m_fRaceTime;
        m_oScene.m_fTimeFactor = roStep.m_fTimeFactor;
        oSound.m_fn_vUpdateCommentary();
        EXPECT_EQ(fnTake(), roStep.m_aiEvents) << roStep.m_fRaceTime;
    }
    EXPECT_TRUE(oSound.m_fn_bLastClimbSaid()) << "marked even though the fast race kept it silent";
    // Cobbles on the flat.
    m_oScene.m_oZone = IRC2_fnSoundZone(eZoneType_Flat, aiSoFar, aiAfter);
    m_oScene.m_fSlope = 0.0f;
    m_oScene.m_iSampleTag = 1;
    // Only 100 s after the steep-climb remark, yet 95 is heard: the two do not share one wait.
    m_oScene.m_fRaceTime = 1300.0f;
    oSound.m_fn_vUpdateCommentary();
    EXPECT_EQ(fnTake(), std::vector<int>{95});
    // Time trials have no terrain remarks.
    m_oScene.m_iStageType = 2;
    // By 5000 the two-minute waits have run out and the cobbles are still set, so stage type 2
    // alone accounts for the silence.
    m_oScene.m_fRaceTime = 5000.0f;
    oSound.m_fn_vUpdateCommentary();
    EXPECT_EQ(fnTake(), std::vector<int>{});
}

TEST_F(CommentaryTest, TriggersPassedDuringAFastRacePlayOnePerFrameAfterwards)
{
    const std::string strFolder = m_strRoot + "/Sound/Comment/eng/XMLSOUND";
    for (const char* szName : {"A-01.ogg", "B-01.ogg", "C-01.ogg"})
        fnWriteTone(strFolder, szName, 0.3);
    m_oScene.m_fn_vAddTrigger("A", 100.0f);
    m_oScene.m_fn_vAddTrigger("Missing", 200.0f);
    m_oScene.m_fn_vAddTrigger("B", 300.0f);
    m_oScene.m_fn_vAddTrigger("C", 5000.0f);
    IRC2_CSound oSound(m_oScene, &m_oDevice, m_strRoot);
    m_oScene.m_fTimeFactor = 3.0f;
    // At 1000 the triggers at 100, 200 and 300 have been passed and the one at 5000 has not. The
    // fast race must leave them unmarked, because a marked trigger would not be spoken later.
    m_oScene.m_fFollowed = 1000.0f;
    oSound.m_fn_vUpdateCommentary();
    for (const auto& rspTrigger : m_oScene.m_aspTriggers)
        EXPECT_FALSE(rspTrigger->fnIsPlayed());
    m_oScene.m_fTimeFactor = 1.0f;
    // Frame by frame: A plays; Missing has no file, so the stream name stays A; B plays; nothing
    // is left, so B stays. The marked triggers number 1, 2, 3 and 3.
    const std::vector<std::string> astrStreams = {"A-01.ogg", "A-01.ogg", "B-01.ogg", "B-01.ogg"};
    for (int iFrame = 0; iFrame < 4; ++iFrame)
    {
        oSound.m_fn_vUpdateCommentary();
        EXPECT_EQ(oSound.m_fn_poGetCommentary()->m_fn_strGetTriggerStream(), astrStreams[iFrame]) << iFrame;
        const int iPlayed = static_cast<int>(std::count_if(m_oScene.m_aspTriggers.begin(), m_oScene.m_aspTriggers.end(),
                                                           [](const auto& rsp) { return rsp->fnIsPlayed(); }));
        EXPECT_EQ(iPlayed, std::min(iFrame + 1, 3)) << "one a frame; one without files is marked as well";
    }
    EXPECT_FALSE(m_oScene.m_aspTriggers[3]->fnIsPlayed()) << "not reached yet";
    // A missing entry is reported and ends the walk.
    m_oScene.m_aspTriggers.insert(m_oScene.m_aspTriggers.begin(), Scene_TPointer<CStageSound>());
    // Position 6000 is past C at 5000, which the inserted entry has moved from index 3 to 4. C
    // stays unmarked because the walk stops at the empty entry in front.
    m_oScene.m_fFollowed = 6000.0f;
    const std::size_t uiReports = m_oLog.m_fn_uiCount("NULL commentary pointer");
    oSound.m_fn_vUpdateCommentary();
    EXPECT_GT(m_oLog.m_fn_uiCount("NULL commentary pointer"), uiReports);
    EXPECT_FALSE(m_oScene.m_aspTriggers[4]->fnIsPlayed());
}

TEST_F(CommentaryTest, TheCommentaryClockStepsFromItsFirstCall)
{
    IRC2_CCommentary oCommentary(&m_oDevice, nullptr, m_strRoot, 21);
    double dNow = 100.0;
    // The clock starts at 100, not 0, so a first update that measured from zero would step by 100.
    // The lambda holds dNow by reference, so dNow must outlive the calls.
    oCommentary.m_fn_vSetClock([&dNow]() { return dNow; });
    ASSERT_EQ(oCommentary.m_fn_iQueue2D(4, 7, 9), 1);
    EXPECT_EQ(oCommentary.m_fn_roGetQueue().back().m_astrData, (std::vector<std::string>{"7", "9"}));
    oCommentary.m_fn_vUpdate(); // step 0: the request is taken at once
    EXPECT_TRUE(oCommentary.m_fn_roGetQueue().empty());
}
