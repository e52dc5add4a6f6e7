// A rider's characteristics read from the database through the manager's rating services
// (answered here by raw slots), his day feeling, equipment, handicap row and classifications,
// his crossing of the checkpoints with its places, bonuses, events and the time trials' rows,
// and whether he contests the next checkpoint.
#include "RaceHarness.h"
#include "RatingServices.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/Row.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The player's team in the fixture's races.
constexpr int CHARACS_HUMAN_TEAM = 2;

// The twelve effective values in their order.
std::array<float, 12> fnEffective(const IRS2_SCyclistCharacs& _roCarac)
{
    // This order is not that of m_afRaw: acceleration is element 4 here and element 8 there.
    // Expected arrays in the tests must follow the order used here.
    return {_roCarac.m_fPlain,     _roCarac.m_fMountain,   _roCarac.m_fDownhill,     _roCarac.m_fSprint,
            _roCarac.m_fAcceleration, _roCarac.m_fHill,    _roCarac.m_fCobble,       _roCarac.m_fBaroudeur,
            _roCarac.m_fTimeTrial, _roCarac.m_fRecuperation, _roCarac.m_fEndurance, _roCarac.m_fResistance};
}

// The events the race sends to the scripts through SendEvent.
class CEventRecorder
{
public:
    // The signals receive the addresses of the two member slots, so a recorder has to stay where
    // it was built. It hears only what is sent after its construction, so create it before the
    // crossing under test.
    CEventRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CEventRecorder::m_fn_iRecord);
        Reg_fnConnect(SendEventSignal(), &m_oSlot);
        m_oMessageSlot.m_fn_vSetDelegate(this, &CEventRecorder::m_fn_iMessage);
        Reg_fnConnect(fn_poEvent_ShowRaceMessage(), &m_oMessageSlot);
    }
    std::vector<std::tuple<int, int, int, int>> m_vecEvents;
    std::vector<std::string> m_vecMessages;

private:
    // The text argument is dropped; the other four values are kept in the order they were sent, so
    // tests can compare whole tuples.
    int m_fn_iRecord(int _iType, int _iCyclist, int _iValue1, int _iValue2, const char*)
    {
        m_vecEvents.emplace_back(_iType, _iCyclist, _iValue1, _iValue2);
        return 0;
    }
    int m_fn_iMessage(float _f1, float _f2, float _f3, const char* _szPicture)
    {
        // The three numbers are the same for every message the tests expect, so they are checked
        // here and only the picture name is stored.
        EXPECT_EQ(_f1, 10.0f);
        EXPECT_EQ(_f2, 0.0f);
        EXPECT_EQ(_f3, 5.0f);
        m_vecMessages.emplace_back(_szPicture);
        return 0;
    }
    // The slots are declared after the vectors and so are destroyed before them, which means a
    // slot never outlives the storage it writes to.
    Reg_CSlot<int(int, int, int, int, const char*)> m_oSlot;
    Reg_CSlot<int(float, float, float, const char*)> m_oMessageSlot;
};

class CyclistCharacsTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration: the actor table before any rider, and
    // the game before the services, which take the address of its database. Reordering the
    // declarations would hand the services an object that is not built yet.
    CyclistCharacsTest()
        : m_poActors(std::make_unique<IRS2_CSplineActorTable>()), m_oGame("cyclist_db"),
          m_oServices(&m_oGame.m_fn_roGetDatabase(), CHARACS_HUMAN_TEAM)
    {
    }

    // A rider of the road race read for a stage, without a race.
    std::unique_ptr<IRS2_CNormalCyclist> m_fn_poLoad(int _iCyclistID, int _iStageID)
    {
        auto poRider = std::make_unique<IRS2_CNormalCyclist>();
        poRider->m_fn_vInitFromDatabase(_iCyclistID, _iStageID, 0);
        return poRider;
    }

    // The table the riders place themselves in.
    std::unique_ptr<IRS2_CSplineActorTable> m_poActors;
    CFixtureGame m_oGame;
    CRaceRatingServices m_oServices;
};

} // namespace

// --- Characteristics ------------------------------------------------------------------------------

TEST_F(CyclistCharacsTest, AComputerTeamRidesThreeOfOneBonusRowAndOneOfTheOther)
{
    // The report recorder is created before the load, so the zero count at the end covers
    // everything the load could report.
    CRaceReports oReports;
    const auto poRider = m_fn_poLoad(1, 1);
    EXPECT_EQ(poRider->m_fn_iGetID(), 1);
    EXPECT_EQ(poRider->m_fn_roGetIdentity().m_strName1, "Jules");
    EXPECT_EQ(poRider->m_fn_roGetIdentity().m_strName2, "Aubert");
    // Raw 50 (plain) .. 61 (baroudeur) in column order; the bonus 3 x 1.5 + 2 goes to plain,
    // mountain, hill and time trial; stage 1 keeps the mountain and the sprint as they are.
    const std::array<float, 12> afExpected = {56.5f, 57.5f, 52.0f, 55.0f, 56.0f, 66.5f,
                                              53.0f, 61.0f, 60.5f, 59.0f, 57.0f, 58.0f};
    // The bonus is 6.5: plain is 50 + 6.5 = 56.5 and hill 60 + 6.5 = 66.5, while a value without
    // bonus, such as the sprint, stays at 55.
    EXPECT_EQ(fnEffective(poRider->m_fn_roGetCharacs()), afExpected);
    // The raw values stay as read: plain is still 50 here although its effective value is 56.5.
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_afRaw[0], 50.0f);
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_afRaw[8], 56.0f); // acceleration
    EXPECT_EQ(poRider->m_fn_iGetStageRelief(), 1);
    EXPECT_EQ(m_oServices.m_iNumMoralCalls, 0);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(CyclistCharacsTest, TheStageBlendsMountainWithHillAndSprintWithHill)
{
    const auto poRider = m_fn_poLoad(4, 2); // mountain share 0.5, uphill sprint 0.25
    const IRS2_SCyclistCharacs& roCarac = poRider->m_fn_roGetCharacs();
    EXPECT_EQ(roCarac.m_fRawMountainCopy, 66.5f);
    EXPECT_EQ(roCarac.m_fMountain, 66.5f);
    // The sum is 50 + 4.125 + 0.5 = 54.625, with the stage's uphill share of 0.25 as the factor.
    EXPECT_FLOAT_EQ(roCarac.m_fSprint, 50.0f + 0.25f * 16.5f + 0.5f);
}

TEST_F(CyclistCharacsTest, DayFeelingFiveRaisesAllTwelveByThreePercent)
{
    // The baseline is loaded before the feeling is set to 5, so the two arrays differ by the
    // feeling alone.
    const std::array<float, 12> afPlain = fnEffective(m_fn_poLoad(1, 1)->m_fn_roGetCharacs());
    m_oServices.m_iDayFeeling = 5;
    const auto poRider = m_fn_poLoad(1, 1);
    EXPECT_EQ(poRider->m_fn_iGetDayFeelings(), 5);
    const std::array<float, 12> afFeeling = fnEffective(poRider->m_fn_roGetCharacs());
    for (std::size_t i = 0; i < afPlain.size(); ++i)
        EXPECT_FLOAT_EQ(afFeeling[i], afPlain[i] * 1.03f) << i;
    // The baseline load asked for a feeling too, so the query that was answered with 5 is the
    // second one.
    ASSERT_EQ(m_oServices.m_vecDayFeelingQueries.size(), 2u);
    EXPECT_EQ(m_oServices.m_vecDayFeelingQueries[1], (std::array<int, 3>{1, 1, 5}));

    // A second application is reported; a tutorial mission draws none.
    CRaceReports oReports;
    auto poAgain = m_fn_poLoad(1, 1);
    // The load has already applied the feeling once, so this explicit call is the second
    // application and the one that is reported.
    poAgain->m_fn_vApplyDayFeelings();
    EXPECT_EQ(oReports.m_fn_uiCount("Error: Day Feelings already initialized!!"), 1u);
    // The service would still answer 5; only the game mode changes, and the values return to the
    // baseline.
    m_oGame.m_fn_vSetGameMode(6);
    EXPECT_EQ(fnEffective(m_fn_poLoad(1, 1)->m_fn_roGetCharacs()), afPlain);
}

TEST_F(CyclistCharacsTest, AHumanTeamsEquipmentComesFromTheClientDatabaseAndTheValuesAreClamped)
{
    // The mode is set before the load because the characteristics are worked out while the rider
    // is read.
    m_oGame.m_fn_vSetGameMode(2); // not a career: no moral
    auto poRider = m_fn_poLoad(2, 1);
    const IRS2_SCyclistCharacs& roCarac = poRider->m_fn_roGetCharacs();
    // Set 1 of the road list: plain 4 x 10, mountain 3 x 4, time trial 3 x 6.
    EXPECT_EQ(roCarac.m_fPlain, 100.0f); // 99 + 40
    // The set's mountain bonus of 3 x 4 = 12 goes to the hill as well: both are 60 + 12 = 72. The
    // time trial is 70 + 18 = 88, and the sprint gets nothing from the set.
    EXPECT_EQ(roCarac.m_fMountain, 72.0f);
    EXPECT_EQ(roCarac.m_fHill, 72.0f);
    EXPECT_EQ(roCarac.m_fTimeTrial, 88.0f);
    EXPECT_EQ(roCarac.m_fSprint, 50.0f);
    EXPECT_EQ(m_oServices.m_iNumMoralCalls, 0);

    // In a career the moral changes each of the twelve first.
    m_oGame.m_fn_vSetGameMode(1);
    // A new rider is loaded because the first one keeps the values worked out under the other
    // mode.
    poRider = m_fn_poLoad(2, 1);
    // One call for each characteristic; the count was still zero before this load.
    EXPECT_EQ(m_oServices.m_iNumMoralCalls, 12);
    // The moral answered here takes 10 from each value and the equipment is added on top: 60 - 10
    // + 12 = 62 for the mountain, 70 - 10 + 18 = 78 for the time trial.
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_fMountain, 62.0f);
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_fTimeTrial, 78.0f);
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_fSprint, 40.0f);
}

// A game without a client database (a host alone, the headless game) keeps the human team's
// equipment in its own database: the riders ride with it, and nothing is reported.
TEST_F(CyclistCharacsTest, WithoutAClientDatabaseTheHumanTeamsEquipmentComesFromTheGameDatabase)
{
    m_oGame.m_fn_vSetGameMode(2);
    // The null client database is the only difference from the test above; rider, stage and game
    // mode are the same, so the values must be the same too.
    const CRaceRatingServices oNoClient(nullptr, CHARACS_HUMAN_TEAM);
    CRaceReports oReports;
    const auto poRider = m_fn_poLoad(2, 1);
    const IRS2_SCyclistCharacs& roCarac = poRider->m_fn_roGetCharacs();
    EXPECT_EQ(roCarac.m_fPlain, 100.0f);
    EXPECT_EQ(roCarac.m_fMountain, 72.0f);
    EXPECT_EQ(roCarac.m_fTimeTrial, 88.0f);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(CyclistCharacsTest, TheTimeTrialKindsRideTheirTimeTrialOnTheFlat)
{
    m_oGame.m_fn_vSetGameMode(2);
    class CTimeTrialist : public IRS2_CAbstractCyclist
    {
    public:
        // The kind handed to the base class is what makes this rider a time trialist; nothing else
        // is overridden.
        CTimeTrialist() : IRS2_CAbstractCyclist(1) {}
    };
    CTimeTrialist oRider;
    oRider.m_fn_vInitFromDatabase(2, 1, 0);
    // The same rider on the same stage has a plain value of 100 as a normal cyclist. Here the
    // plain takes his time trial value of 88 instead.
    EXPECT_EQ(oRider.m_fn_roGetCharacs().m_fPlain, 88.0f);
}

TEST_F(CyclistCharacsTest, AHandicapRowReplacesSevenValuesAndScalesTheSprint)
{
    const auto poRider = m_fn_poLoad(3, 1);
    const IRS2_SCyclistCharacs& roCarac = poRider->m_fn_roGetCharacs();
    EXPECT_EQ(poRider->m_fn_iGetOverrideRow(), 3);
    EXPECT_EQ(roCarac.m_fEndurance, 40.0f);
    EXPECT_EQ(roCarac.m_fResistance, 41.0f);
    EXPECT_EQ(roCarac.m_fAcceleration, 42.0f);
    EXPECT_EQ(roCarac.m_fMountain, 43.0f);
    EXPECT_EQ(roCarac.m_fHill, 44.0f);
    EXPECT_EQ(roCarac.m_fPlain, 45.0f);
    EXPECT_EQ(roCarac.m_fCobble, 46.0f);
    // The row's 0.75 becomes a factor of 2 x 0.75 - 1 = 0.5, so a sprint of 80 drops to 40. A row
    // value of 1 would leave the sprint whole and 0.5 would bring it to zero.
    EXPECT_EQ(roCarac.m_fSprint, 80.0f * (2.0f * 0.75f - 1.0f));
    // The downhill is not among the replaced values and keeps what was read for the rider.
    EXPECT_EQ(roCarac.m_fDownhill, 50.0f);
}

TEST_F(CyclistCharacsTest, AnUnknownRiderIsReportedAndKeepsHisId)
{
    CRaceReports oReports;
    const auto poRider = m_fn_poLoad(99, 1);
    // The ID is stored even though the lookup fails, so later code can still name the rider, while
    // his characteristics stay at zero.
    EXPECT_EQ(poRider->m_fn_iGetID(), 99);
    EXPECT_EQ(oReports.m_fn_uiCount("cyclist 99 is not in the database"), 1u);
    EXPECT_EQ(poRider->m_fn_roGetCharacs().m_fPlain, 0.0f);
}

TEST_F(CyclistCharacsTest, TheRaceClassificationsAreReadInSecondsPointsAndRanks)
{
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(2000.0f));
    CTestRace oRace(fnRaceArguments(1, oCourse), false);
    // The classification rows belong to a race and not to a stage, so the values below hold only
    // if stage 1 leads to race 10.
    ASSERT_EQ(oRace.m_fn_iGetRaceID(), 10);
    IRS2_CNormalCyclist oRider;
    oRider.m_fn_vInitFromDatabase(1, 1, 0);
    oRider.m_fn_vAttach(&oRace, nullptr);
    // A gained value is planted first, so that the zero checked below proves that reading the
    // classification clears it.
    oRider.m_fn_roGetClassification().m_fn_pfGet(1)->m_fGainedValue = 4.0f;
    oRider.m_fn_vReadRaceClassification();
    const IRS2_CClassificationData& roData = oRider.m_fn_roGetClassification();
    EXPECT_EQ(roData.m_fn_pfGet(1)->m_fValue, 3600.5f);
    EXPECT_EQ(roData.m_fn_pfGet(1)->m_iRank, 4);
    EXPECT_EQ(roData.m_fn_pfGet(1)->m_fGainedValue, 0.0f);
    EXPECT_EQ(roData.m_fn_pfGet(3)->m_fValue, 25.0f);
    EXPECT_EQ(roData.m_fn_pfGet(3)->m_iRank, 2);
    EXPECT_EQ(roData.m_fn_pfGet(2)->m_fValue, 12.0f);
    EXPECT_EQ(roData.m_fn_pfGet(2)->m_iRank, 7);

    CRaceReports oReports;
    IRS2_CNormalCyclist oOther;
    // The ID is set by hand without loading the rider; it is enough to look up his classification
    // rows.
    oOther.m_fn_roGetIdentity().m_iID = 4;
    oOther.m_fn_vAttach(&oRace, nullptr);
    oOther.m_fn_vReadRaceClassification();
    EXPECT_EQ(oReports.m_fn_uiCount("cannot find time race classfication for cyclist ID 4"), 1u);
    EXPECT_EQ(oOther.m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue, 0.0f);
    // The missing time row does not stop the reading: the points are still found, and the time
    // keeps its zero.
    EXPECT_EQ(oOther.m_fn_roGetClassification().m_fn_pfGet(3)->m_fValue, 8.0f);
    EXPECT_EQ(oOther.m_fn_roGetClassification().m_fn_pfGet(2)->m_fValue, 0.0f);
}

// --- Checkpoint crossing -----------------------------------------------------------------------------

namespace {

// A road race of three riders of the fixture on stage 1 with an intermediate sprint at 500
// paying points 20, 15, 10 and a 3-second bonus, and the arrival at 1990.
class CrossingTest : public ::testing::Test
{
protected:
    // The recorder of events is a member, so it is already connected when this body runs and
    // before any rider crosses.
    explicit CrossingTest(int _iRaceKind = IRS2_eRaceKind_Normal, int _iStageID = 1)
        : m_oField(3, 2000.0f, _iStageID, "cyclist_db", _iRaceKind)
    {
        m_oField.m_poRace->m_fn_vSetCheckpoints({{500.0f, IRS2_eSprintType_SprintBonif}, {1990.0f, 20}});
        // Bonuses are set on the checkpoint at 500 only, by place counted from zero. Only the
        // first place earns time; the second and third earn points alone.
        IRS2_CSprint* poSprint = m_oField.m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0);
        poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 0, 20.0f);
        poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 1, 15.0f);
        poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 2, 10.0f);
        poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Time, 0, 3.0f);
        // Each rider starts out facing the first checkpoint, so a test can make him cross it with
        // a single call.
        for (int i = 0; i < 3; ++i)
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    CTestRace& m_fn_roRace() { return *m_oField.m_poRace; }
    IRS2_CSprint& m_fn_roCheckpoint(int _iIndex) { return *m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(_iIndex); }
    // This is what the rider has won since his classification was last read, apart from the value
    // he brought into the stage.
    float m_fn_fGained(int _iRider, int _iKind) { return m_fn_roRider(_iRider).m_fn_roGetClassification().m_fn_pfGet(_iKind)->m_fGainedValue; }

    // The field is declared before the recorder, so the race exists before anything listens and is
    // destroyed after the recorder.
    CTestField m_oField;
    CEventRecorder m_oEvents;
};

class TimeTrialCrossingTest : public CrossingTest
{
protected:
    TimeTrialCrossingTest() : CrossingTest(IRS2_eRaceKind_TimeTrial) {}
};

class TeamTimeTrialCrossingTest : public CrossingTest
{
protected:
    // Stage 3 replaces the default stage because its race has the national teams that the team
    // time trial test relies on.
    TeamTimeTrialCrossingTest() : CrossingTest(IRS2_eRaceKind_TeamTimeTrial, 3) {}
};

} // namespace

TEST_F(CrossingTest, RidersOfOneTickStandByTimeButScoreInRecordingOrder)
{
    // A rider's time is the clock minus his start, in ten-thousandths of a second: 12.5 - 2 = 10.5
    // s gives 105000, against 125000 for rider 0, who started at zero.
    m_fn_roRider(1).m_fn_vSetStartTime(2.0f);
    m_fn_roRace().m_fn_vSetClock(12.5f);
    // A rider exactly on the line has not crossed it; his position must be greater than the
    // checkpoint's.
    m_fn_roRider(0).m_fn_vCheckCheckpointCrossing(500.0f); // not yet past
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetNumCyclistRecorded(), 0);
    m_fn_roRider(0).m_fn_vCheckCheckpointCrossing(500.5f);
    // The distance beyond the line does not enter the time: 500.5 and 501 are both timed with the
    // clock of the tick.
    m_fn_roRider(1).m_fn_vCheckCheckpointCrossing(501.0f);

    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetCyclistID(0), 101); // started later: the faster time
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetTime(0), 105000);
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetCyclistID(1), 100);
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetTime(1), 125000);
    // Rider 0 was recorded first and takes the 20 points and the 3 seconds, although the standings
    // by time put him second. Bonuses are paid at the crossing and are not moved when a faster
    // time arrives later.
    EXPECT_EQ(m_fn_fGained(0, IRS2_eClassificationKind_Points), 20.0f);
    EXPECT_EQ(m_fn_fGained(0, IRS2_eClassificationKind_Time), 3.0f);
    EXPECT_EQ(m_fn_fGained(1, IRS2_eClassificationKind_Points), 15.0f);
    EXPECT_EQ(m_fn_fGained(1, IRS2_eClassificationKind_Time), 0.0f);
    // Crossing moves the rider on to the next checkpoint, so the same line cannot pay him twice.
    EXPECT_EQ(m_fn_roRider(0).m_fn_iGetNextCheckpoint(), 1);

    // Each tuple holds the type, the rider, his place in recording order and his time. Rider 101
    // is sent with place 1 even though he leads the standings by time.
    const std::vector<std::tuple<int, int, int, int>> vecEvents = {{7, 100, 0, 125000}, {7, 101, 1, 105000}};
    EXPECT_EQ(m_oEvents.m_vecEvents, vecEvents);
    ASSERT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), 2);
    const IRS2_CEvent& roEvent = m_fn_roRace().m_fn_roGetEvent(1);
    EXPECT_EQ(roEvent.m_iType, IRS2_eEventType_Checkpoint);
    EXPECT_EQ(roEvent.m_iNumArguments, 6);
    EXPECT_EQ(roEvent.m_aiArguments[1], 101);
    EXPECT_EQ(roEvent.m_aiArguments[2], 0);
    // The queued event carries the same recording place as the signal, not the place by time.
    EXPECT_EQ(roEvent.m_aiArguments[3], 1);
    EXPECT_EQ(roEvent.m_aiArguments[4], 105000);
    EXPECT_EQ(roEvent.m_aiArguments[5], IRS2_eSprintType_SprintBonif);
    // The picture message belongs to the arrival; an intermediate sprint shows none.
    EXPECT_TRUE(m_oEvents.m_vecMessages.empty());
}

TEST(CheckpointCrossing, TheArrivalsWinnerIsShownAndHeardByHowHeWon)
{
    struct SCase
    {
        std::vector<int> m_vecGroup;
        int m_iGroupDistance;
        int m_iSound;
    };
    // A winner alone in his group gives sound 75. With a second rider in the group, the group's
    // distance decides: 73 when it is 1, and 76 when it is 0.
    const SCase aoCases[] = {{{0}, 1, 75}, {{0, 1}, 1, 73}, {{0, 1}, 0, 76}};
    for (const SCase& roCase : aoCases)
    {
        // A new field for each case, so that no earlier crossing is on record and rider 0 is first
        // over the line each time.
        CTestField oField(2, 2000.0f, 1, "cyclist_db");
        oField.m_poRace->m_fn_vSetCheckpoints({{1990.0f, 20}});
        // The group has to exist before the crossing, because the winner's sound depends on its
        // size and distance.
        oField.m_oManager.m_fn_roAddGroup(roCase.m_vecGroup, roCase.m_iGroupDistance);
        CSoundRecorder oSounds;
        CEventRecorder oEvents;
        oField.m_poRace->m_fn_vSetClock(100.0f);
        oField.m_fn_roRider(0).m_fn_vSetNextCheckpoint(0);
        oField.m_fn_roRider(0).m_fn_vCheckCheckpointCrossing(1995.0f);
        ASSERT_EQ(oSounds.m_vecSounds.size(), 1u);
        EXPECT_EQ(oSounds.m_vecSounds[0], std::make_pair(roCase.m_iSound, 100));
        ASSERT_EQ(oEvents.m_vecMessages.size(), 1u);
        EXPECT_EQ(oEvents.m_vecMessages[0], "arrivalscreenshot2.tga");
        // The second over the line wins nothing of it.
        oField.m_fn_roRider(1).m_fn_vSetNextCheckpoint(0);
        // He crosses at the same clock and position as the winner, so only the recording order
        // separates them; both counts must stay at one.
        oField.m_fn_roRider(1).m_fn_vCheckCheckpointCrossing(1995.0f);
        EXPECT_EQ(oSounds.m_vecSounds.size(), 1u);
        EXPECT_EQ(oEvents.m_vecMessages.size(), 1u);
    }
}

TEST_F(CrossingTest, OnlyTheFirstTwentyFivePlacesOfARoadRaceAreAnnouncedAndTimesStayBounded)
{
    // These records fill places 0 to 24 directly at the checkpoint, without a rider object and
    // without events. The next rider to cross gets place 25, the first that is not announced in a
    // road race.
    for (int i = 0; i < 25; ++i)
        m_fn_roCheckpoint(0).m_fn_iRecordCyclist(nullptr, 1000 + i, i);
    // A clock of 1e9 s would be 1e13 ten-thousandths, far beyond a 32-bit integer, so the time is
    // held at 2000000000. The same bound applies below zero.
    m_fn_roRace().m_fn_vSetClock(1.0e9f);
    m_fn_roRider(2).m_fn_vCheckCheckpointCrossing(600.0f);
    EXPECT_TRUE(m_oEvents.m_vecEvents.empty());
    // The bounded time is the slowest of all and stands last, at index 25.
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetTime(25), 2000000000);
    m_fn_roRace().m_fn_vSetClock(-1.0e9f);
    m_fn_roRider(1).m_fn_vCheckCheckpointCrossing(600.0f);
    // The lowest bound sorts ahead of the other records, so this rider is found at index 0.
    EXPECT_EQ(m_fn_roCheckpoint(0).m_fn_iGetTime(0), -2000000000);
}

TEST_F(TimeTrialCrossingTest, EveryPlaceIsAnnouncedAndEachCrossingAddsAResultRow)
{
    // The same 25 records as in the road race test; there place 25 was silent, and here it must be
    // announced.
    for (int i = 0; i < 25; ++i)
        m_fn_roCheckpoint(0).m_fn_iRecordCyclist(nullptr, 1000 + i, i);
    m_fn_roRace().m_fn_vSetClock(30.0f);
    m_fn_roRider(2).m_fn_vSetStartTime(10.0f);
    m_fn_roRider(2).m_fn_vCheckCheckpointCrossing(600.0f);
    ASSERT_EQ(m_oEvents.m_vecEvents.size(), 1u);
    // The time is 30 - 10 = 20 s, or 200000, and the place is 25 counted from zero.
    EXPECT_EQ(m_oEvents.m_vecEvents[0], std::make_tuple(7, 102, 25, 200000));
    DBS_CDatabaseData& roDatabase = m_oField.m_oGame.m_fn_roGetDatabase();
    // Only the real crossing writes a row; the 25 records made directly at the checkpoint add
    // none.
    ASSERT_EQ(roDatabase.Join(DYN_itt_checkpoint_fkIDcyclist)->GetNumRows(), 1);
    EXPECT_EQ(roDatabase.Join(DYN_itt_checkpoint_fkIDcyclist)->iGet(EROW_Index, 0), 102);
    EXPECT_EQ(roDatabase.Join(DYN_itt_checkpoint_gene_i_checkpoint)->iGet(EROW_Index, 0), 0);
    // The column holds ten-thousandths of a second as a float, not seconds.
    EXPECT_EQ(roDatabase.Join(DYN_itt_checkpoint_gene_f_time)->fGet(EROW_Index, 0), 200000.0f);
}

TEST_F(TeamTimeTrialCrossingTest, TheSixthRiderOfATeamSetsItsTimeAtTheCheckpoint)
{
    // Riders 5 and 6 ride for national team 7 in this championship.
    DBS_CDatabaseData& roDatabase = m_oField.m_oGame.m_fn_roGetDatabase();
    // The rows are searched by checkpoint number, so the test does not depend on their order. The
    // result is -1 when none matches, which is why the number of rows is asserted before any cell
    // is read.
    auto fnRow = [&](int _iCheckpoint) {
        DBS_CAccessor* poAccessor = roDatabase.Join(DYN_ttt_checkpoint_gene_i_checkpoint);
        for (int r = 0; r < poAccessor->GetNumRows(); ++r)
            if (poAccessor->iGet(EROW_Index, r) == _iCheckpoint)
                return r;
        return -1;
    };
    // The database shares one accessor: the row is found before the cell is read.
    auto fnCell = [&](int _iColumn, int _iCheckpoint) {
        const int iRow = fnRow(_iCheckpoint);
        return roDatabase.Join(_iColumn)->iGet(EROW_Index, iRow);
    };
    auto fnCounted = [&](int _iCheckpoint) { return fnCell(DYN_ttt_checkpoint_gene_i_riders_counted, _iCheckpoint); };
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    // The rider takes the ID of a member of team 7, and his repeated crossings stand for those of
    // seven teammates.
    roRider.m_fn_roGetIdentity().m_iID = 5;
    for (int i = 1; i <= 7; ++i)
    {
        m_fn_roRace().m_fn_vSetClock(100.0f + static_cast<float>(i));
        // The previous crossing moved him on to checkpoint 1, so he is put back before each pass.
        roRider.m_fn_vSetNextCheckpoint(0);
        roRider.m_fn_vCheckCheckpointCrossing(600.0f);
        // Both checkpoints have their row from the first crossing on, so the second can be read
        // with a count of zero before anyone reaches it.
        ASSERT_EQ(roDatabase.Join(DYN_ttt_checkpoint_fkIDteam)->GetNumRows(), 2) << "one row per checkpoint";
        // The count stops at six; the seventh crossing leaves it unchanged.
        EXPECT_EQ(fnCounted(0), std::min(i, 6)) << i;
        EXPECT_EQ(fnCounted(1), 0);
        EXPECT_EQ(fnCell(DYN_ttt_checkpoint_fkIDteam, 0), 7);
        // The time stays 0 until the sixth crossing, at clock 106, which gives 1060000. The
        // seventh, at 107, must not replace it.
        EXPECT_EQ(fnCell(DYN_ttt_checkpoint_gene_i_time, 0), i >= 6 ? 1060000 : 0) << i;
    }
}

// --- Contesting a checkpoint --------------------------------------------------------------------------

TEST_F(CrossingTest, ARiderWithoutLeaderTypeContestsFromThePelotonWhileHisHeadCanScore)
{
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    IRS2_CPeloton& roGroup = m_oField.m_oManager.m_fn_roAddGroup({0, 1, 2}, 0);
    // 1024 is the mask of a rider without a leader type; the first two answers below depend on it.
    ASSERT_EQ(roRider.m_fn_iGetLeaderTypeMask(), 1024);
    // Places count from zero, so 2 is the last of the three that pay points and 3 is the first
    // that pays nothing.
    roRider.m_fn_vSetGroup(&roGroup, 0, 2); // three points places, the head third
    EXPECT_TRUE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    roRider.m_fn_vSetGroup(&roGroup, 0, 3);
    EXPECT_FALSE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));

    // A leader in the peloton leaves it; ahead of it, close on time, he contests.
    roRider.m_fn_vSetLeaderTypeMask(2);
    roRider.m_fn_vSetGroup(&roGroup, 0, 0);
    EXPECT_FALSE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // The second argument is now 1 and the group rides ahead of the peloton; with 0 it was the
    // peloton itself.
    roRider.m_fn_vSetGroup(&roGroup, 1, 0);
    // The entry gives the time classification a leader at 1000 s, against whom the rider's own
    // time is measured.
    m_fn_roRace().m_fn_roGetClassificationTable().m_fn_vAddEntry(1, 50, 1000.0f);
    // He is 179 s behind, just inside the limit; at 180 s he no longer counts as close.
    roRider.m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue = 1179.0f;
    EXPECT_TRUE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // Far behind on time: his points count while the points classification is short.
    roRider.m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue = 1180.0f;
    EXPECT_FALSE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // His time is still 180 s behind, so the gained points alone turn the answer to yes.
    roRider.m_fn_roGetClassification().m_fn_pfGet(3)->m_fGainedValue = 15.0f;
    EXPECT_TRUE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // The points are cleared again, so that the next yes can come only from the sprinter.
    roRider.m_fn_roGetClassification().m_fn_pfGet(3)->m_fGainedValue = 0.0f;
    // Otherwise only when a sprinter rides in his group.
    m_fn_roRider(2).m_fn_vSetSprintTimer(1.0f);
    // Rider 2 belongs to the same group, and his running sprint timer is what makes him count as a
    // sprinter there.
    EXPECT_TRUE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // Past the last checkpoint there is nothing to contest.
    roRider.m_fn_vSetNextCheckpoint(2);
    // The race has two checkpoints, so index 2 lies past the end. The sprinter is still in the
    // group, so it is the missing checkpoint that makes the answer no.
    EXPECT_FALSE(roRider.m_fn_bShouldContestNextCheckpoint(&m_fn_roRace()));
    // Past the end the checkpoint is null and the distance is 0, so a zero distance alone does not
    // mean that the rider is on the line.
    EXPECT_EQ(roRider.m_fn_poGetNextCheckpoint(), nullptr);
    EXPECT_EQ(roRider.m_fn_fGetDistanceToNextCheckpoint(), 0.0f);
    roRider.m_fn_vSetNextCheckpoint(1);
    roRider.m_fn_vSetSplineActorPosition(1500.0f);
    // The arrival is at 1990 and the rider at 1500, which leaves 490.
    EXPECT_EQ(roRider.m_fn_fGetDistanceToNextCheckpoint(), 490.0f);
}
