// The calendar and the day loop: the turn cascade and the fixed days of the season, the stage
// day and its steps, the cursor that moves to the next playable stage (and the date with it in
// season and race games), the guard against a day turn entered twice, the weekly save, and
// calendars that do not hold what the loop reads.
#include "ManagerTestSupport.h"

#include "services/GameSwitches.h"
#include "core/file/File.h"
#include "core/timer/SystemTime.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "rules/BonusSprint.h"
#include "rules/checkpoints/SprintList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using tdTurns = std::vector<std::string>;

std::string fnDate(int _iTime)
{
    SystemTime oDate;
    oDate.m_fn_vSetTime(_iTime);
    return std::to_string(oDate.m_fn_iGetMDay()) + "/" + std::to_string(oDate.m_fn_iGetMonth()) + "/" +
           std::to_string(oDate.m_fn_iGetYear());
}

// The results of a finished race: only their addresses matter here. Both are real (empty)
// objects, as the end of stage may read them.
const IRS2_CSprintList g_oSprints;
const GM2_CBonusSprint g_oBonusSprint;
const IRS2_CSprintList* const g_poSprints = &g_oSprints;
const GM2_CBonusSprint* const g_poBonusSprint = &g_oBonusSprint;

// Records, while it lives, the manager's turns and stage steps in the order they fire, and for
// each date turn the date it is handed and the date the manager answers meanwhile.
class CTurnRecorder
{
public:
    explicit CTurnRecorder(GM2_CGameManager_Abstract& _roManager)
    {
        fnListen(_roManager.m_oYearTurn, m_oYearSlot, &CTurnRecorder::m_fn_iOnYear);
        fnListen(_roManager.m_oMonthTurn, m_oMonthSlot, &CTurnRecorder::m_fn_iOnMonth);
        fnListen(_roManager.m_oWeekTurn, m_oWeekSlot, &CTurnRecorder::m_fn_iOnWeek);
        fnListen(_roManager.m_oDayTurn, m_oDaySlot, &CTurnRecorder::m_fn_iOnDay);
        fnListen(_roManager.m_oEndOfSeason, m_oEndOfSeasonSlot, &CTurnRecorder::m_fn_iOnEndOfSeason);
        fnListen(_roManager.m_oInterSeason, m_oInterSeasonSlot, &CTurnRecorder::m_fn_iOnInterSeason);
        fnListen(*RunNationalChampionships(), m_oChampionshipsSlot, &CTurnRecorder::m_fn_iOnChampionships);
        fnListen(_roManager.m_oPrepareRace, m_oPrepareRaceSlot, &CTurnRecorder::m_fn_iOnPrepareRace);
        fnListen(_roManager.m_oPrepareStage, m_oPrepareStageSlot, &CTurnRecorder::m_fn_iOnPrepareStage);
        fnListen(_roManager.m_oPreRace, m_oPreRaceSlot, &CTurnRecorder::m_fn_iOnPreRace);
        fnListen(_roManager.m_oPreStage, m_oPreStageSlot, &CTurnRecorder::m_fn_iOnPreStage);
        fnListen(_roManager.m_oEndStageResults, m_oEndStageResultsSlot, &CTurnRecorder::m_fn_iOnEndStageResults);
        fnListen(_roManager.m_oEndStage, m_oEndStageSlot, &CTurnRecorder::m_fn_iOnEndStage);
    }

    // The turns recorded since the last call.
    tdTurns m_fn_astrTake()
    {
        tdTurns astrTurns;
        astrTurns.swap(m_astrTurns);
        return astrTurns;
    }

    // "new date, while the manager answers the old one", for each date turn.
    tdTurns m_astrDates;
    // The results handed to the end of the stage.
    const IRS2_CSprintList* m_poSprints = nullptr;
    int m_iRaceValue = -1;
    const GM2_CBonusSprint* m_poBonusSprint = nullptr;

private:
    template <typename TSignature, typename TMethod>
    void fnListen(Reg_CEvent<TSignature>& _roSignal, Reg_CSlot<TSignature>& _roSlot, TMethod _pfnMethod)
    {
        _roSlot.m_fn_vSetDelegate(this, _pfnMethod);
        Reg_fnConnect(&_roSignal, &_roSlot);
    }
    int m_fn_iDated(const char* _szTurn, const SystemTime& _roDate)
    {
        m_astrTurns.emplace_back(_szTurn);
        m_astrDates.push_back(std::string(_szTurn) + " " + fnDate(_roDate.m_fn_iGetTime()) + ", now " +
                              fnDate(RegFire0(fn_poEvent_GetCurrentDate())));
        return 0;
    }
    int m_fn_iNamed(const std::string& _strTurn)
    {
        m_astrTurns.push_back(_strTurn);
        return 0;
    }
    int m_fn_iOnYear(const SystemTime& _roDate) { return m_fn_iDated("year", _roDate); }
    int m_fn_iOnMonth(const SystemTime& _roDate) { return m_fn_iDated("month", _roDate); }
    int m_fn_iOnWeek(const SystemTime& _roDate) { return m_fn_iDated("week", _roDate); }
    int m_fn_iOnDay(const SystemTime& _roDate) { return m_fn_iDated("day", _roDate); }
    int m_fn_iOnEndOfSeason() { return m_fn_iNamed("end of season"); }
    int m_fn_iOnInterSeason() { return m_fn_iNamed("inter-season"); }
    int m_fn_iOnChampionships() { return m_fn_iNamed("national championships"); }
    int m_fn_iOnPrepareRace(int _iRace, int _iStage)
    {
        return m_fn_iNamed("prepare race " + std::to_string(_iRace) + " " + std::to_string(_iStage));
    }
    int m_fn_iOnPrepareStage(int _iStage) { return m_fn_iNamed("prepare stage " + std::to_string(_iStage)); }
    int m_fn_iOnPreRace(int _iRace) { return m_fn_iNamed("pre race " + std::to_string(_iRace)); }
    int m_fn_iOnPreStage(int _iStage) { return m_fn_iNamed("pre stage " + std::to_string(_iStage)); }
    int m_fn_iOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iRaceValue,
                                const GM2_CBonusSprint* _poBonusSprint)
    {
        m_poSprints = _poSprints;
        m_iRaceValue = _iRaceValue;
        m_poBonusSprint = _poBonusSprint;
        return m_fn_iNamed("end stage results " + std::to_string(_iStage));
    }
    int m_fn_iOnEndStage(int _iStage) { return m_fn_iNamed("end stage " + std::to_string(_iStage)); }

    tdTurns m_astrTurns;
    Reg_CSlot<GM2_tdfnDateTurn> m_oYearSlot, m_oMonthSlot, m_oWeekSlot, m_oDaySlot;
    Reg_CSlot<GM2_tdfnTurn> m_oEndOfSeasonSlot, m_oInterSeasonSlot;
    Reg_CSlot<int()> m_oChampionshipsSlot;
    Reg_CSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    Reg_CSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot, m_oPreRaceSlot, m_oPreStageSlot, m_oEndStageSlot;
    Reg_CSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};

// Sets the game switches while it lives.
class CGameSwitches
{
public:
    explicit CGameSwitches(const Svc_SGameSwitches& _roSwitches) { Svc_fnSetGameSwitches(_roSwitches); }
    ~CGameSwitches() { Svc_fnSetGameSwitches(Svc_SGameSwitches{}); }
};

// The calendar of the fixture, by date: stages 11 (10 March, race 1's first), 21 (15 March,
// race 2, a class without the season flag), 12 and 13 (20 and 21 March, race 1), 31 (1 July),
// 51 (30 December, race 5's first) and 52 (2 January of the next year, race 5's second).
class CalendarTest : public ::testing::Test
{
protected:
    // The game's database is shared with the players' copies: its changes are sent as it goes.
    void SetUp() override
    {
        m_poDatabase = fnLoadFixture("calendar");
        m_poDatabase->BeginSynchronize();
    }

    // A manager of that mode, whose game mode is answered, on the date given (none for day 0)
    // with the stage given as current.
    GM2_CGameManager_Abstract& m_fn_roNew(int _iMode, int _iDay, int _iMonth, int _iYear, int _iStage)
    {
        m_poMode.reset();
        m_poManager = GM2_fnNewGameManager(_iMode, m_poDatabase.get());
        m_poMode = std::make_unique<CGameModeAnswer>(_iMode);
        fnSetGame(*m_poDatabase, GAM_config_fkIDstage, _iStage);
        if (_iDay > 0)
            m_poManager->m_fn_vSelectStartDate(_iDay, _iMonth, _iYear);
        return *m_poManager;
    }
    // A fresh database, once the manager on the last one is gone.
    void m_fn_vRestart()
    {
        m_poMode.reset();
        m_poManager.reset();
        SetUp();
    }
    int m_fn_iToday() const { return m_poManager->m_fn_roGetCurrentDate().m_fn_iGetTime(); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
    std::unique_ptr<CGameModeAnswer> m_poMode;
};

} // namespace

TEST_F(CalendarTest, TheFixturesHoldColumnsOfTheSchema)
{
    auto poLocal = fnLoadFixture("local");
    for (DBS_CDatabaseData* poDatabase : {m_poDatabase.get(), poLocal.get()})
    {
        std::vector<std::string> astrProblems;
        EXPECT_TRUE(GD_Registry::CheckDatabase(*poDatabase, GD_eCheck_Subset, &astrProblems));
        for (const std::string& strProblem : astrProblems)
            ADD_FAILURE() << strProblem;
    }
}

TEST_F(CalendarTest, ANewDayFiresTheTurnsThatFallDueThenTheFixedDaysThenTheDayTurn)
{
    struct SCase
    {
        const char* m_szWhat;
        int m_iDay, m_iMonth, m_iYear, m_iStage;
        tdTurns m_astrTurns;
        tdTurns m_astrDates;
    };
    const SCase aoCases[] = {
        {"new year, Sunday to Monday", 31, 12, 2006, 52,
         {"year", "month", "week", "day"},
         {"year 1/1/2007, now 31/12/2006", "month 1/1/2007, now 31/12/2006", "week 1/1/2007, now 31/12/2006",
          "day 1/1/2007, now 31/12/2006"}},
        {"new month, Sunday to Monday", 30, 4, 2006, 31,
         {"month", "week", "day"},
         {"month 1/5/2006, now 30/4/2006", "week 1/5/2006, now 30/4/2006", "day 1/5/2006, now 30/4/2006"}},
        {"end of season", 13, 10, 2006, 51, {"end of season", "day"}, {"day 14/10/2006, now 13/10/2006"}},
        {"inter-season", 14, 10, 2006, 51, {"inter-season", "day"}, {"day 15/10/2006, now 14/10/2006"}},
        {"national championships", 26, 6, 2006, 31, {"national championships", "day"}, {"day 27/6/2006, now 26/6/2006"}},
        {"the day after the national championships", 27, 6, 2006, 31, {"day"}, {"day 28/6/2006, now 27/6/2006"}},
        {"an ordinary day", 16, 5, 2006, 31, {"day"}, {"day 17/5/2006, now 16/5/2006"}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        m_fn_vRestart();
        GM2_CGameManager_Abstract& roCareer =
            m_fn_roNew(GM2_eGameMode_Career, roCase.m_iDay, roCase.m_iMonth, roCase.m_iYear, roCase.m_iStage);
        CTurnRecorder oRecorder(roCareer);
        CProcessRecorder oReports;
        roCareer.m_fn_vDayTurn();
        EXPECT_EQ(oRecorder.m_fn_astrTake(), roCase.m_astrTurns);
        EXPECT_EQ(oRecorder.m_astrDates, roCase.m_astrDates);
        const int iNextDay = SystemTime::s_fn_iMakeTime(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay + 1);
        EXPECT_EQ(m_fn_iToday(), iNextDay);
        EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_current_date), iNextDay);
        EXPECT_FALSE(roCareer.m_fn_bGetLock());
        EXPECT_TRUE(oReports.m_astrReports.empty()) << oReports.m_astrReports.front();
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("start year turn..."));
    EXPECT_TRUE(m_oLog.m_fn_bContains("year turn ok!"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("start intersaison..."));
    EXPECT_TRUE(m_oLog.m_fn_bContains("end of season (for classification ok!"));
}

TEST_F(CalendarTest, TheWeekTurnRewritesEveryRidersTotalCharacteristic)
{
    // Rider 3's characteristics are all 70: 350, then 379 with a plain of 99.
    auto fnTotal = [this] { return DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, 3); };
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 16, 5, 2006, 31);
    EXPECT_FLOAT_EQ(fnTotal(), 350.0f);
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_charac_f_plain).fSet(EROW_Key, 3, 99.0f);
    // Tuesday to Wednesday: no week turn.
    roCareer.m_fn_vDayTurn();
    EXPECT_FLOAT_EQ(fnTotal(), 350.0f);

    m_fn_vRestart();
    GM2_CGameManager_Abstract& roNext = m_fn_roNew(GM2_eGameMode_Career, 30, 4, 2006, 31);
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_charac_f_plain).fSet(EROW_Key, 3, 99.0f);
    // Sunday to Monday.
    roNext.m_fn_vDayTurn();
    EXPECT_FLOAT_EQ(fnTotal(), 379.0f);
}

TEST_F(CalendarTest, TheYearTurnStartsTheYearlyFlagsAfresh)
{
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 31, 12, 2006, 52);
    roCareer.m_fn_vDayTurn();
    for (const int iStage : {11, 12, 13, 21, 31, 51, 52})
        EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_yearly_flag, iStage), 0) << iStage;
}

TEST_F(CalendarTest, OnAStageDayTheDateWaitsForTheStageToBeRaced)
{
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 9, 3, 2006, 11);
    CTurnRecorder oRecorder(roCareer);
    EXPECT_EQ(roCareer.m_fn_bIsStageDay(), 0);

    // The new day is the race's first stage: the race, then the stage, are prepared at once.
    roCareer.m_fn_vDayTurn();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"day", "prepare race 1 11", "prepare stage 11"}));
    EXPECT_EQ(roCareer.m_fn_bIsStageDay(), 1);

    // Until it is raced nothing moves, and the guard is free again each time.
    for (int i = 0; i < 2; ++i)
    {
        roCareer.m_fn_vDayTurn();
        EXPECT_TRUE(oRecorder.m_fn_astrTake().empty());
        EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 10));
        EXPECT_FALSE(roCareer.m_fn_bGetLock());
    }
    // A second preparation of the same stage runs nothing.
    EXPECT_EQ(roCareer.m_fn_vPrepareStage(), 0);
    EXPECT_TRUE(oRecorder.m_fn_astrTake().empty());

    roCareer.m_fn_vPreStage();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"pre race 1", "pre stage 11"}));
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_stage_raced), 11);

    // The end of the stage moves the cursor to the next stage; a career game keeps its date.
    roCareer.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 11", "end stage 11"}));
    EXPECT_EQ(roCareer.m_fn_iGetCurrentStageID(), 21);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), 21);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_finished), 0);
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 10));

    // The next day turn advances again.
    roCareer.m_fn_vDayTurn();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), tdTurns{"day"});
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 11));
    for (const char* szLine : {"start prepare race 1...", "prepare race ok!", "start prepare stage 11...", "prepare stage ok!"})
        EXPECT_TRUE(m_oLog.m_fn_bContains(szLine)) << szLine;
    EXPECT_TRUE(m_oLog.m_fn_bContains("start prestage (11)..."));
}

TEST_F(CalendarTest, ADayTurnEnteredFromInsideADayTurnIsRefused)
{
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 1, 5, 2006, 31);
    struct SImpatientHandler
    {
        int m_fn_iOnDay(const SystemTime&)
        {
            m_bLockedInside = m_poManager->m_fn_bGetLock();
            m_poManager->m_fn_vDayTurn();
            return 0;
        }
        GM2_CGameManager_Abstract* m_poManager = nullptr;
        bool m_bLockedInside = false;
        Reg_CSlot<GM2_tdfnDateTurn> m_oSlot;
    } oHandler;
    oHandler.m_poManager = &roCareer;
    oHandler.m_oSlot.m_fn_vSetDelegate(&oHandler, &SImpatientHandler::m_fn_iOnDay);
    Reg_fnConnect(&roCareer.m_oDayTurn, &oHandler.m_oSlot);

    CProcessRecorder oReports;
    roCareer.m_fn_vDayTurn();
    EXPECT_TRUE(oHandler.m_bLockedInside);
    ASSERT_EQ(oReports.m_astrReports.size(), 1u);
    EXPECT_NE(oReports.m_astrReports.front().find("cliquage de bourrin detected"), std::string::npos);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ARRETE DE CLIQUER COMME UNE BRUTE\n"));
    // The running turn went on: one day, and the guard is free.
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 5, 2));
    EXPECT_FALSE(roCareer.m_fn_bGetLock());
}

TEST_F(CalendarTest, AClassicGameStartedOnARacesSecondStageRunsTheRaceStepsOnce)
{
    GM2_CGameManager_Abstract& roClassic = m_fn_roNew(GM2_eGameMode_Classic, 0, 0, 0, 0);
    RegFire1(SelectStage(), 12);
    CTurnRecorder oRecorder(roClassic);
    roClassic.m_fn_vPrepareStage();
    roClassic.m_fn_vPrepareStage();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"prepare race 1 12", "prepare stage 12"}));
    roClassic.m_fn_vPreStage();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"pre race 1", "pre stage 12"}));
    EXPECT_EQ(roClassic.m_fn_bIsPrepareRaceForced(), 0);
    // The race steps ran; a later pre-stage step of that race runs the stage's alone.
    roClassic.m_fn_vPreStage();
    EXPECT_EQ(oRecorder.m_fn_astrTake(), tdTurns{"pre stage 12"});

    // A classic game ends with its stage.
    roClassic.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_finished), 1);
    EXPECT_EQ(roClassic.m_fn_iGetCurrentStageID(), 12);
}

TEST_F(CalendarTest, TheEndOfAStageHandsItsResultsOnUnchanged)
{
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 20, 3, 2006, 12);
    CTurnRecorder oRecorder(roCareer);
    roCareer.m_fn_vEndStage(g_poSprints, 37, g_poBonusSprint);
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 12", "end stage 12"}));
    EXPECT_EQ(oRecorder.m_poSprints, g_poSprints);
    EXPECT_EQ(oRecorder.m_iRaceValue, 37);
    EXPECT_EQ(oRecorder.m_poBonusSprint, g_poBonusSprint);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_stage_raced), 12);
    EXPECT_TRUE(m_oLog.m_fn_bContains("start end stage 12..."));
    EXPECT_TRUE(m_oLog.m_fn_bContains("end stage ok!"));

    // Null results are handed on as null.
    roCareer.m_fn_vEndStage(nullptr, -4, nullptr);
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 13", "end stage 13"}));
    EXPECT_EQ(oRecorder.m_poSprints, nullptr);
    EXPECT_EQ(oRecorder.m_iRaceValue, -4);
    EXPECT_EQ(oRecorder.m_poBonusSprint, nullptr);
}

TEST_F(CalendarTest, ACareerGameWrapsToTheFirstStageOfTheCalendar)
{
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 2, 1, 2007, 52);
    ASSERT_EQ(roCareer.m_fn_iGetCurrentStageID(), 52);
    roCareer.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(roCareer.m_fn_iGetCurrentStageID(), 11);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), 11);
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_finished), 0);
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2007, 1, 2));
}

TEST_F(CalendarTest, ASeasonGameJumpsToTheNextPlayableStageWithOneTurnCascade)
{
    // From Friday 10 March (week 10) to Monday 20 March (week 12), over race 2's stage, which a
    // season does not play.
    GM2_CGameManager_Abstract& roSeason = m_fn_roNew(GM2_eGameMode_Season, 10, 3, 2006, 11);
    CTurnRecorder oRecorder(roSeason);
    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(oRecorder.m_fn_astrTake(),
              (tdTurns{"end stage results 11", "end stage 11", "week", "day", "prepare stage 12"}));
    EXPECT_EQ(oRecorder.m_astrDates, (tdTurns{"week 20/3/2006, now 10/3/2006", "day 20/3/2006, now 10/3/2006"}));
    EXPECT_EQ(roSeason.m_fn_iGetCurrentStageID(), 12);
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 20));
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_current_date), SystemTime::s_fn_iMakeTime(2006, 3, 20));
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), 12);

    // Across the year end the date moves on to the next year's January, with the new year's turns.
    oRecorder.m_astrDates.clear();
    m_fn_roNew(GM2_eGameMode_Season, 30, 12, 2006, 51);
    CTurnRecorder oYearEnd(*m_poManager);
    m_poManager->m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(oYearEnd.m_fn_astrTake(), (tdTurns{"end stage results 51", "end stage 51", "year", "month", "week",
                                                 "day", "prepare stage 52"}));
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2007, 1, 2));
    EXPECT_EQ(m_poManager->m_fn_bIsStageDay(), 1);
}

TEST_F(CalendarTest, ASeasonsJumpOverTheNationalChampionshipsRunsThemOnce)
{
    // From race 1's last stage (21 March) to race 3's (1 July): 27 June lies between them.
    GM2_CGameManager_Abstract& roSeason = m_fn_roNew(GM2_eGameMode_Season, 21, 3, 2006, 13);
    CTurnRecorder oRecorder(roSeason);
    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 13", "end stage 13", "month", "week",
                                                 "national championships", "day", "prepare race 3 31", "prepare stage 31"}));
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 7, 1));
}

TEST_F(CalendarTest, ASeasonsJumpToAStageOfTheSameDayFiresNoDayTwice)
{
    // Race 1's last two stages both on 14 October, the end of the season.
    for (const int iStage : {12, 13})
    {
        fnSet(*m_poDatabase, STA_stage_gene_i_day, iStage, 14);
        fnSet(*m_poDatabase, STA_stage_gene_i_month, iStage, 10);
        fnSet(*m_poDatabase, STA_stage_gene_i_computed_date, iStage, SystemTime::s_fn_iMakeTime(2006, 10, 14));
    }
    GM2_CGameManager_Abstract& roSeason = m_fn_roNew(GM2_eGameMode_Season, 1, 7, 2006, 31);
    CTurnRecorder oRecorder(roSeason);
    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    const int iFirst = roSeason.m_fn_iGetCurrentStageID();
    ASSERT_TRUE(iFirst == 12 || iFirst == 13) << iFirst;
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 31", "end stage 31", "month", "week",
                                                 "end of season", "day", "prepare stage " + std::to_string(iFirst)}));

    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    const int iSecond = iFirst == 12 ? 13 : 12;
    EXPECT_EQ(roSeason.m_fn_iGetCurrentStageID(), iSecond);
    EXPECT_EQ(oRecorder.m_fn_astrTake(),
              (tdTurns{"end stage results " + std::to_string(iFirst), "end stage " + std::to_string(iFirst),
                       "prepare stage " + std::to_string(iSecond)}));
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 10, 14));
}

TEST_F(CalendarTest, ARaceGameJumpsToItsNextStageWithoutTurnsAndNeverBackInTime)
{
    GM2_CGameManager_Abstract& roRace = m_fn_roNew(GM2_eGameMode_Race, 0, 0, 0, 0);
    // The manager dates every stage in the start year, where 2 January comes before
    // 30 December: for the race to cross the year end, as the year turn would date it, 52 is
    // dated in the next year before the race's rebuild and again once the start date is set.
    fnSet(*m_poDatabase, STA_stage_gene_i_computed_date, 52, SystemTime::s_fn_iMakeTime(2007, 1, 2));
    RegFire1(SelectRace(), 5);
    fnSet(*m_poDatabase, STA_stage_gene_i_computed_date, 52, SystemTime::s_fn_iMakeTime(2007, 1, 2));
    ASSERT_EQ(roRace.m_fn_iGetCurrentStageID(), 51);
    ASSERT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 12, 30));
    CTurnRecorder oRecorder(roRace);
    roRace.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"end stage results 51", "end stage 51", "prepare stage 52"}));
    EXPECT_EQ(roRace.m_fn_iGetCurrentStageID(), 52);
    // 2 January follows 30 December: the next year's.
    EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2007, 1, 2));
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_current_date), SystemTime::s_fn_iMakeTime(2007, 1, 2));
}

TEST_F(CalendarTest, ACalendarWithoutPlayableStageKeepsItsCursorAndEndsTheGame)
{
    struct SCase
    {
        int m_iMode;
        int m_iFinished;
    };
    for (const SCase& roCase : {SCase{GM2_eGameMode_Race, 1}, SCase{GM2_eGameMode_Season, 1}})
    {
        SCOPED_TRACE(roCase.m_iMode);
        m_fn_vRestart();
        GM2_CGameManager_Abstract& roManager = m_fn_roNew(roCase.m_iMode, 1, 7, 2006, 31);
        // Nothing is playable any more: the race game's flags are cleared, and a season plays
        // no stage of an unflagged class.
        DBS_CAccessor(m_poDatabase.get(), STA_stage_gene_i_playable).iSetAllRows(0);
        DBS_CAccessor(m_poDatabase.get(), STA_UCI_class_gene_i_pro_tour).iSetAllRows(0);
        CProcessRecorder oReports;
        // A stage without checkpoints: a missing list would be reported too.
        const IRS2_CSprintList oSprints;
        roManager.m_fn_vEndStage(&oSprints, 0, nullptr);
        EXPECT_EQ(roManager.m_fn_iGetCurrentStageID(), 31);
        EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_finished), roCase.m_iFinished);
        ASSERT_EQ(oReports.m_astrReports.size(), 1u);
        EXPECT_NE(oReports.m_astrReports.front().find("no playable stage"), std::string::npos);
    }
}

TEST_F(CalendarTest, CalendarsThatDoNotHoldWhatTheLoopReadsAreReported)
{
    {
        SCOPED_TRACE("a stage without date");
        GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 9, 3, 2006, 11);
        fnSet(*m_poDatabase, STA_stage_gene_i_day, 11, 0);
        CProcessRecorder oReports;
        roCareer.m_fn_vDayTurn();
        EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 10));
        EXPECT_EQ(roCareer.m_fn_bIsStageDay(), 0);
        ASSERT_FALSE(oReports.m_astrReports.empty());
        EXPECT_NE(oReports.m_astrReports.front().find("stage 11 has no date"), std::string::npos);
    }
    for (const int iMode : {1, 2, 3, 4})
    {
        SCOPED_TRACE(iMode);
        SCOPED_TRACE("a database without calendar");
        DBS_CDatabaseData oEmpty(nullptr);
        auto poManager = GM2_fnNewGameManager(iMode, &oEmpty);
        ASSERT_NE(poManager, nullptr);
        const CGameModeAnswer oMode(iMode);
        CProcessRecorder oReports;
        CTurnRecorder oRecorder(*poManager);
        poManager->m_fn_vDayTurn();
        poManager->m_fn_vPrepareStage();
        poManager->m_fn_vPreStage();
        poManager->m_fn_vEndStage(nullptr, 0, nullptr);
        EXPECT_EQ(oRecorder.m_fn_astrTake(), tdTurns{"day"});
        EXPECT_EQ(poManager->m_fn_iGetCurrentStageID(), 0);
        EXPECT_FALSE(poManager->m_fn_bGetLock());
        EXPECT_FALSE(oReports.m_astrReports.empty());
    }
}

TEST_F(CalendarTest, TheWeeklySaveIsNamedAfterTheUserTheYearAndTheNewWeek)
{
    const std::string strOldRoot = File_fnGetRootDirBuffer();
    const std::string strRoot = File_fnGetRootDir();
    auto poLocal = fnLoadFixture("local");
    const CLocalDatabaseAnswer oLocal(poLocal.get());
    const CGameSwitches oSwitches(Svc_SGameSwitches{.m_bWeeklySave = true});
    const std::filesystem::path oFolder = std::filesystem::path(strRoot) / "Database" / "WeeklySave";
    auto fnSaves = [&oFolder] {
        std::vector<std::string> astrNames;
        if (std::filesystem::is_directory(oFolder))
            for (const auto& roEntry : std::filesystem::directory_iterator(oFolder))
                astrNames.push_back(roEntry.path().filename().string());
        std::sort(astrNames.begin(), astrNames.end());
        return astrNames;
    };

    // Saturday to Sunday: the same week, no save; Sunday to Monday: week 11 begins.
    GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 11, 3, 2006, 31);
    roCareer.m_fn_vDayTurn();
    EXPECT_TRUE(fnSaves().empty());
    roCareer.m_fn_vDayTurn();
    EXPECT_EQ(fnSaves(), std::vector<std::string>{"Anna Smith-2006-week_11.cdb"});
    EXPECT_GT(std::filesystem::file_size(oFolder / "Anna Smith-2006-week_11.cdb"), 0u);
    DBS_CDatabaseData oSaved(nullptr);
    EXPECT_TRUE(oSaved.Load((oFolder / "Anna Smith-2006-week_11.cdb").c_str()));
    EXPECT_EQ(DBS_CAccessor(&oSaved, GAM_config_gene_i_current_date).iGet(EROW_Index, 0),
              SystemTime::s_fn_iMakeTime(2006, 3, 13));

    // A name that would leave the folder stays inside it.
    DBS_CAccessor(poLocal.get(), GAM_slot_gene_sz_name).szSet(EROW_Key, 2, "../a");
    for (int i = 0; i < 7; ++i)
        roCareer.m_fn_vDayTurn();
    EXPECT_EQ(fnSaves(), (std::vector<std::string>{"Anna Smith-2006-week_11.cdb", "_._a-2006-week_12.cdb"}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(strRoot) / "Database" / "a-2006-week_12.cdb"));
    File_fnSetRootDir(strOldRoot.c_str());
}

TEST_F(CalendarTest, WithoutLocalDatabaseOrSwitchNoWeeklySaveIsMade)
{
    const std::string strOldRoot = File_fnGetRootDirBuffer();
    const std::string strRoot = File_fnGetRootDir();
    const std::filesystem::path oFolder = std::filesystem::path(strRoot) / "Database" / "WeeklySave";
    {
        // The switch is off.
        auto poLocal = fnLoadFixture("local");
        const CLocalDatabaseAnswer oLocal(poLocal.get());
        GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 12, 3, 2006, 21);
        roCareer.m_fn_vDayTurn();
        EXPECT_FALSE(std::filesystem::exists(oFolder));
    }
    {
        // No local database names the user: reported, and the days go on.
        const CGameSwitches oSwitches(Svc_SGameSwitches{.m_bWeeklySave = true});
        GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 12, 3, 2006, 21);
        CProcessRecorder oReports;
        roCareer.m_fn_vDayTurn();
        EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2006, 3, 13));
        EXPECT_FALSE(std::filesystem::exists(oFolder));
        ASSERT_EQ(oReports.m_astrReports.size(), 1u);
        EXPECT_NE(oReports.m_astrReports.front().find("weekly save skipped"), std::string::npos);
    }
    File_fnSetRootDir(strOldRoot.c_str());
}

TEST_F(CalendarTest, TheDatesDoNotDependOnTheMachinesTimeZone)
{
    const char* szOldZone = std::getenv("TZ");
    const std::string strOldZone = szOldZone != nullptr ? szOldZone : "";
    for (const char* szZone : {"UTC", "America/New_York", "Pacific/Kiritimati"})
    {
        SCOPED_TRACE(szZone);
        setenv("TZ", szZone, 1);
        tzset();
        m_fn_vRestart();
        GM2_CGameManager_Abstract& roCareer = m_fn_roNew(GM2_eGameMode_Career, 31, 12, 2006, 52);
        CTurnRecorder oRecorder(roCareer);
        roCareer.m_fn_vDayTurn();
        EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"year", "month", "week", "day"}));
        EXPECT_EQ(m_fn_iToday(), SystemTime::s_fn_iMakeTime(2007, 1, 1));
        EXPECT_EQ(m_fn_iToday(), 1167652800);
        EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentDayOfYear()), 0);
        roCareer.m_fn_vDayTurn();
        // 2 January: race 5's second stage.
        EXPECT_EQ(oRecorder.m_fn_astrTake(), (tdTurns{"day", "prepare stage 52"}));
        EXPECT_EQ(roCareer.m_fn_bIsStageDay(), 1);
    }
    if (szOldZone != nullptr)
        setenv("TZ", strOldZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
