// The full simulation of a road stage: its libraries and formulas chosen by race and stage,
// the flow up to the breakaway, the simulated riders, the player's team and the groups.
#include "SimulatedRaceFixture.h"
#include "support/FileMutator.h"

#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/CheckpointCyclist.h"
#include "race/quicksim/SimulatedRace.h"
#include "race/quicksim/XmlFunction.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a race field and formula files, constructs the full simulation on them, and compares its
// riders, groups, reports and log with known values. The files and the field must exist before
// m_fn_poSimulation, because the constructor loads the libraries and is handed pointers into the
// race's sprint list and the entry array. The first tests run whole stages. The later ones reuse
// the riders of one finished stage, with its marks cleared, and call the group and team methods on
// them directly. Error paths are checked by counting report texts in m_oReports.
std::string fnFormulaName(const IRS2_CSimulatedRace& _roRace, IRS2_CSimulatedRace::EFormula _eFormula)
{
    XmlFunction* poFunction = _roRace.m_fn_poGetFormula(_eFormula);
    // A formula that was not looked up comes back as null; turning it into text lets the tables
    // expect "(none)" like any other name.
    return poFunction != nullptr ? poFunction->m_fn_strGetName() : "(none)";
}

TEST_F(SimulatedRaceTest, FormulasAreChosenByStageGapAndRaceLength)
{
    fnWriteLibraries("Flat");
    m_fn_vField({1, 4});
    using R = IRS2_CSimulatedRace;
    const struct
    {
        // The first row sits on both limits: stage number 10 still belongs to LessThan10Stages,
        // while a gap of exactly 10 already belongs to GapMoreThan10.
        int m_iStageID;
        const char* m_szProbaBase;
        const char* m_szSprint;
        const char* m_szShirt;
        const char* m_szGroup1;
    } aoCases[] = {
        // Stage 10 with a gap of exactly 10.
        {21, "ProbaBase_LessThan10Stages", "Classification_Sprint_GapMoreThan10", "ProbaBaseToKeepLeaderShirt_LessThan10Stages",
         "DifferenceWithPelotonInSeconds_Group1_Race"},
        // Stage 11 with a gap of 5.
        {22, "ProbaBase_MoreThan10Stages", "Classification_Sprint_GapLessThan10", "ProbaBaseToKeepLeaderShirt_MoreThan10Stages",
         "DifferenceWithPelotonInSeconds_Group1_Race"},
        // A one-day race looks up no shirt formula.
        {31, "ProbaBase_Classic", "Classification_Sprint_GapMoreThan10", "(none)", "DifferenceWithPelotonInSeconds_Group1_Classic"},
    };
    for (const auto& roCase : aoCases)
    {
        // The formulas are chosen during construction, so they can be checked without running the
        // stage, and each case needs its own simulation.
        auto poSimulation = m_fn_poSimulation(roCase.m_iStageID);
        EXPECT_TRUE(poSimulation->m_fn_bIsInitOk()) << roCase.m_iStageID;
        EXPECT_EQ(fnFormulaName(*poSimulation, R::eFormula_ProbaBase), roCase.m_szProbaBase);
        // "ProbaBase_" is 10 characters long, so skipping 10 leaves the race-length suffix:
        // "ProbaBase_Classic" gives "Classic" and the expected name is "TeamateWork_Classic". Both
        // formulas must therefore pick the same suffix.
        EXPECT_EQ(fnFormulaName(*poSimulation, R::eFormula_TeamateWork),
                  std::string("TeamateWork_") + (roCase.m_szProbaBase + 10));
        EXPECT_EQ(fnFormulaName(*poSimulation, R::eFormula_ClassificationSprint), roCase.m_szSprint);
        EXPECT_EQ(fnFormulaName(*poSimulation, R::eFormula_ProbaBaseToKeepLeaderShirt), roCase.m_szShirt);
        EXPECT_EQ(fnFormulaName(*poSimulation, R::eFormula_DifferenceGroup1), roCase.m_szGroup1);
    }
    // No formula was reported as failing to load, so the "(none)" of the one-day race means it was
    // not requested, not that it was missing from the file.
    EXPECT_EQ(m_oReports.m_fn_uiCount("function "), 0u);
}

TEST_F(SimulatedRaceTest, MissingFormulaOrLibraryStopsEverything)
{
    m_fn_vField({1, 4});
    // The second argument names what to leave out: here a single formula, further down a whole
    // library file.
    fnWriteLibraries("Hill", {"PoissonPilote"});
    {
        auto poSimulation = m_fn_poSimulation(22, eAIRuleType_Stage_Hill);
        EXPECT_FALSE(poSimulation->m_fn_bIsInitOk());
        // The literal is split before the last "e" because a hex escape takes in every hex digit
        // that follows; unsplit, \xe9 and "e" would be read as one oversized character.
        EXPECT_EQ(m_oReports.m_fn_uiCount("function PoissonPilote n'a pu \xeatre charg\xe9" "e"), 1u);
    }
    fnWriteLibraries("Hill", {"Events"});
    auto poSimulation = m_fn_poSimulation(22, eAIRuleType_Stage_Hill);
    EXPECT_FALSE(poSimulation->m_fn_bIsInitOk());
    EXPECT_EQ(m_oReports.m_fn_uiCount("Le fichier de simu GamePlay\\Simu\\Hill_Events.xml n'a pas pu \xeatre charg\xe9"), 1u);
    // One library that fails does not undo the others: the peloton library is still available
    // although initialisation as a whole failed.
    EXPECT_NE(poSimulation->m_fn_poGetLib(IRS2_CSimulatedRace::eLib_Peloton), nullptr);
    // The failed initialisation is caught at the start of the run: it returns false and reports
    // once, with no breakaway drawn, no simulated riders and no arrival recorded in the race's
    // sprint list.
    EXPECT_FALSE(poSimulation->m_fn_vSimulate());
    EXPECT_EQ(m_oReports.m_fn_uiCount("Probleme dans l'init de la simulation: pas de simu."), 1u);
    EXPECT_EQ(poSimulation->m_iNumBreakAwayCalls, 0);
    EXPECT_TRUE(poSimulation->m_fn_roGetCyclists().empty());
    EXPECT_EQ(m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 0);
    // A relief outside the five.
    auto poInvalid = m_fn_poSimulation(22, 5);
    // An invalid relief still yields an object; the failure shows through m_fn_bIsInitOk, which
    // callers have to ask.
    EXPECT_FALSE(poInvalid->m_fn_bIsInitOk());
    EXPECT_EQ(m_oReports.m_fn_uiCount("_eAIRuleType est invalide dans la cr\xe9" "ation de la simulation"), 1u);
}

TEST_F(SimulatedRaceTest, StageFlowReadsTheRidersAndTheirSettings)
{
    fnWriteLibraries("Flat");
    // Players' riders 1 (race leader) and 3, computer riders 4 and 6; rider 2 has no entry.
    m_fn_vField({4, 1, 6, 3}, {0, 1, 0, 0});
    auto poSimulation = m_fn_poSimulation(21);
    EXPECT_TRUE(poSimulation->m_fn_vSimulate());
    // The counter sits in the fixture's override of the virtual m_fn_poCreateBreakAway, so it
    // counts the calls made by the real stage flow.
    EXPECT_EQ(poSimulation->m_iNumBreakAwayCalls, 1);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Echec de cr\xe9" "ation"), 0u);
    // The stage file is missing: no climb, and the simulation goes on.
    EXPECT_FLOAT_EQ(poSimulation->m_fn_fGetMadeUneven(), 0.0f);
    // The stage's gap has been written into the library's own variable, where the formulas can
    // read it.
    EXPECT_FLOAT_EQ(*poSimulation->m_fn_poGetLib(IRS2_CSimulatedRace::eLib_Peloton)->m_fn_pfGetVariable("Gap"), 10.0f);
    // 180 km at 45 km/h is 4 hours, so the expected time is 14400 seconds.
    EXPECT_FLOAT_EQ(poSimulation->m_fn_fGetFirstTime(), 180.0f / 45.0f * 3600.0f);
    EXPECT_EQ(poSimulation->m_fn_poGetLeader()->m_iID, 1);
    // The entry order, the players' riders with their rows and the others with defaults.
    const auto& vecCyclists = poSimulation->m_fn_roGetCyclists();
    // An assertion rather than an expectation, because the lines below index the list up to 3.
    ASSERT_EQ(vecCyclists.size(), 4u);
    EXPECT_EQ(vecCyclists[0]->m_iPlayerCyclist, 0);
    EXPECT_EQ(vecCyclists[0]->m_oSettings.m_iTactic, 7);
    EXPECT_EQ(vecCyclists[0]->m_oSettings.m_vecOrders, std::vector<int>{9});
    EXPECT_EQ(vecCyclists[1]->m_iPlayerCyclist, 1);
    EXPECT_EQ(vecCyclists[1]->m_oSettings.m_vecOrders, (std::vector<int>{2, 3}));
    EXPECT_STREQ(vecCyclists[1]->m_szName, "Alder");
    // Rider 1's last breakaway was on day 1; today is day 10.
    EXPECT_EQ(vecCyclists[1]->m_iDaysSinceBreakAway, 9);
    // Rider 3 (lead-out order) works for rider 1.
    auto* poChief = static_cast<IRS2_CSimulatedCyclist*>(vecCyclists[1].get());
    // A static_cast is not checked at run time, so it is applied here only to riders 1 and 3, who
    // are players' riders; the chief and lead-out links are reached through this derived class.
    auto* poHelper = static_cast<IRS2_CSimulatedCyclist*>(vecCyclists[3].get());
    EXPECT_EQ(poHelper->m_fn_poGetChief(), poChief);
    // The link is kept at both ends: giving the helper a chief also makes him that chief's
    // lead-out man.
    EXPECT_EQ(poChief->m_fn_poGetLeadOutMan(), poHelper);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Pas de RaceStatus"), 0u);
    EXPECT_EQ(m_oReports.m_fn_uiCount("DYN_race_status non valide"), 0u);
}

TEST_F(SimulatedRaceTest, LeaderIsTheLastRankOneOrTheFirstEntry)
{
    fnWriteLibraries("Flat");
    const struct
    {
        std::vector<int> m_vecRanks;
        int m_iLeader;
    } aoCases[] = {{{0, 0, 0}, 4}, {{1, 0, 1}, 6}, {{0, 1, 0}, 5}};
    for (const auto& roCase : aoCases)
    {
        m_fn_vField({4, 5, 6}, roCase.m_vecRanks);
        auto poSimulation = m_fn_poSimulation(22);
        poSimulation->m_fn_vSimulate();
        ASSERT_NE(poSimulation->m_fn_poGetLeader(), nullptr);
        EXPECT_EQ(poSimulation->m_fn_poGetLeader()->m_iID, roCase.m_iLeader);
    }
}

TEST_F(SimulatedRaceTest, PlayerRidersWithoutStatusRowsAreReportedAndSimulated)
{
    fnWriteLibraries("Flat");
    // The one-day race has no status rows for the player's riders.
    m_fn_vField({1, 2, 4});
    auto poSimulation = m_fn_poSimulation(31);
    poSimulation->m_fn_vSimulate();
    EXPECT_EQ(m_oReports.m_fn_uiCount("DYN_race_status non valide... \nAssert normal lorsqu'on simule sans passer par le wizard pr\xe9-course"), 1u);
    // One report for each of the player's riders, 1 and 2; computer rider 4 needs no status row
    // and adds none. The report about the race itself comes once.
    EXPECT_EQ(m_oReports.m_fn_uiCount("Pas de RaceStatus associ\xe9 au cycliste !"), 2u);
    const auto& vecCyclists = poSimulation->m_fn_roGetCyclists();
    ASSERT_EQ(vecCyclists.size(), 3u);
    // Tactic 7 is the default also given to computer riders, so a player's rider without a row
    // falls back to it and is still simulated.
    EXPECT_EQ(vecCyclists[0]->m_oSettings.m_iTactic, 7);
    // Stage 1 clears the attack dates.
    EXPECT_EQ(DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), DYN_cyclist_gene_i_last_breakaway_date).iGet(EROW_Key, 1), 0);

    // A player without riders in the race: an empty team and nothing to check.
    CRaceReports oReports;
    // This replaces the race whose sprint list the first simulation was given, so that simulation
    // must not be run again after this line.
    m_fn_vField({4, 6});
    auto poComputerOnly = m_fn_poSimulation(31);
    poComputerOnly->m_fn_vSimulate();
    // The local oReports was created after the first stage, so it counts this stage alone;
    // m_oReports already holds the earlier reports.
    EXPECT_EQ(oReports.m_fn_uiCount("DYN_race_status non valide"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("Pas de RaceStatus"), 0u);
}

TEST_F(SimulatedRaceTest, LogNameIsSafe)
{
    fnWriteLibraries("Flat");
    m_fn_vField({4});
    EXPECT_EQ(m_fn_poSimulation(21)->m_fn_strGetLogName(), "Gameplay\\Log\\Simu__Tour_of __Tests_10_Stage_ ten");
    // Separators, the colon and the control character each become one underscore. Dots are
    // replaced in pairs: ".." becomes "__", while "..." becomes "__." because the third dot stands
    // alone and is kept.
    EXPECT_EQ(IRS2_fnSafeFileNamePart("a\\b/c:d\x01..e...f"), "a_b_c_d___e__.f");
    EXPECT_STREQ(fn_szFormatSimulationTime(3723.0f), "1h02'03''");
    // Rounding comes before the split into minutes and seconds: 119.6 becomes 120 and prints as
    // 2'00'', where splitting first could give 1'60''. Leading units that are zero are dropped,
    // and units after the first are padded to two digits.
    EXPECT_STREQ(fn_szFormatSimulationTime(119.6f), "2'00''");
    EXPECT_STREQ(fn_szFormatSimulationTime(5.0f), "5''");
}

TEST_F(SimulatedRaceTest, DebugLogLinesCarryTheirSource)
{
    fnWriteLibraries("Flat");
    m_fn_vField({1, 3, 4});
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_fn_poSimulation(21)->m_fn_vSimulate();
    // The option is global, so it is switched off again to keep later tests from writing logs.
    Basic_fnSetOption(Basic_eOption_Debug, 0);
    // The log folder is the data folder spelled "GamePlay".
    std::ifstream oFile("GamePlay/Log/Simu__Tour_of __Tests_10_Stage_ ten.log", std::ios::binary);
    ASSERT_TRUE(oFile.good());
    std::stringstream oText;
    // The whole log is read into one string, so the checks below do not depend on the order of the
    // lines.
    oText << oFile.rdbuf();
    EXPECT_NE(oText.str().find("SimulatedRace.cpp("), std::string::npos);
    EXPECT_NE(oText.str().find("Simulation de la course: Stage: ten\n"), std::string::npos);
    EXPECT_NE(oText.str().find("Vitesse Moyenne: 45.00 km/h Temps du 1er du peloton: 4h00'00''"), std::string::npos);
    EXPECT_NE(oText.str().find("Alder :"), std::string::npos);
    EXPECT_NE(oText.str().find("    . POISSON_PILOTE"), std::string::npos);
    EXPECT_NE(oText.str().find("  - chef: Alder"), std::string::npos);
}

TEST_F(SimulatedRaceTest, DamagedLibrariesNeverCrashAStage)
{
    fnWriteLibraries("Flat");
    m_fn_vField({1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 0, 0, 0, 0});
    std::ifstream oMain("GamePlay/Simu/Flat_Main.xml", std::ios::binary);
    // The intact bytes are read once and every round damages a fresh copy, so damage does not add
    // up from round to round.
    const std::vector<std::uint8_t> oBytes((std::istreambuf_iterator<char>(oMain)), std::istreambuf_iterator<char>());
    const std::uint32_t auiWords[] = {0x3C2F3E00u, 0x2222223Eu, 0xFFFFFFFFu, 0x0u};
    // The fixed seed repeats the same sequence of random numbers on every run, so a failing round
    // can be reproduced.
    std::mt19937 oRandom(43);
    int iNumInitOk = 0;
    for (int i = 0; i < 60; ++i)
    {
        const std::vector<std::uint8_t> oDamaged = fnMutateFile(oBytes, oRandom, auiWords);
        // The temporary stream is closed at the end of this statement, so the damaged file is
        // complete on disk before the next simulation loads it.
        std::ofstream("GamePlay/Simu/Flat_Main.xml", std::ios::binary)
            .write(reinterpret_cast<const char*>(oDamaged.data()), static_cast<std::streamsize>(oDamaged.size()));
        auto poSimulation = m_fn_poSimulation(22);
        const bool bInitOk = poSimulation->m_fn_bIsInitOk();
        iNumInitOk += bInitOk ? 1 : 0;
        // A stage whose libraries loaded goes to the finish, whatever their values.
        EXPECT_EQ(poSimulation->m_fn_vSimulate(), bInitOk);
    }
    // At least one of the 60 files must be refused; otherwise the damage would be too mild to
    // exercise the failure path.
    EXPECT_LT(iNumInitOk, 60);
}

// ---- groups and teams, on the riders of a simulation ----

class SimulatedGroupTest : public SimulatedRaceTest
{
protected:
    // The stage is run so that the riders get their settings, chiefs and lead-out men, which the
    // tests below rely on. Only the marks, incidents and times are then cleared.
    void SetUp() override
    {
        fnWriteLibraries("Flat");
        m_fn_vField({1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0});
        m_poSimulation = m_fn_poSimulation(21);
        m_poSimulation->m_fn_vSimulate();
        // The riders as they were before the stage, and a finish nobody crossed.
        m_poSimulation->m_fn_vClearMarks();
        // The list is overwritten in place, so the address handed to the simulation stays valid;
        // the new list needs its single sprint set again.
        m_poRace->m_fn_roGetSprintList() = IRS2_CSprintList();
        m_poRace->m_fn_roGetSprintList().m_fn_vSetNumSprints(1);
        for (const auto& poCyclist : m_poSimulation->m_fn_roGetCyclists())
            m_vecCyclists.push_back(poCyclist.get());
    }

    // A group of the riders at those indices with scores 0, 1, 2...
    IRS2_CSimulatedGroup m_fn_oGroup(const std::vector<int>& _vecIndices, const std::vector<float>& _vecScores = {})
    {
        IRS2_CSimulatedGroup oGroup(m_poSimulation.get(), eSimulatedGroup_Peloton);
        oGroup.m_strName = "G";
        // A rider without a given score takes his position as score, so by default the group is
        // already in ascending order.
        for (std::size_t i = 0; i < _vecIndices.size(); ++i)
            oGroup.m_fn_vAddCyclist(m_vecCyclists[_vecIndices[i]],
                                    i < _vecScores.size() ? _vecScores[i] : static_cast<float>(i));
        return oGroup;
    }

    // Members of the derived fixture are destroyed before those of the base, so the simulation
    // goes before the race and the entries it was given.
    std::unique_ptr<CTestSimulatedRace> m_poSimulation;
    // Borrowed pointers, owned by m_poSimulation. Index i is the rider with id i + 1, so index 0
    // is Alder.
    std::vector<IRS2_CSimulatedCyclistBase*> m_vecCyclists;
};

TEST_F(SimulatedGroupTest, SplitsKeepOrderAndReportInvalidCounts)
{
    IRS2_CSimulatedGroup oGroup = m_fn_oGroup({0, 1, 2, 3});
    // The split returns a new group that the caller must free. A count of 0 is valid and gives an
    // empty group, not null.
    std::unique_ptr<IRS2_CSimulatedGroup> poNone(oGroup.m_fn_poSplitOffLast(0));
    EXPECT_EQ(poNone->m_fn_iGetNumCyclists(), 0);
    EXPECT_EQ(oGroup.m_fn_iGetNumCyclists(), 4);
    std::unique_ptr<IRS2_CSimulatedGroup> poLast(oGroup.m_fn_poSplitOffLast(1));
    ASSERT_EQ(poLast->m_fn_iGetNumCyclists(), 1);
    EXPECT_EQ(poLast->m_fn_poGetCyclist(0), m_vecCyclists[3]);
    EXPECT_EQ(poLast->m_iKind, eSimulatedGroup_Peloton);
    std::unique_ptr<IRS2_CSimulatedGroup> poFirst(oGroup.m_fn_poSplitOffFirst(1));
    EXPECT_EQ(poFirst->m_fn_poGetCyclist(0), m_vecCyclists[0]);
    EXPECT_EQ(oGroup.m_fn_poGetCyclist(0), m_vecCyclists[1]);
    // Taking every remaining rider is allowed too and leaves the source group empty; order and
    // scores move along with the riders.
    std::unique_ptr<IRS2_CSimulatedGroup> poAll(oGroup.m_fn_poSplitOffLast(2));
    EXPECT_EQ(oGroup.m_fn_iGetNumCyclists(), 0);
    EXPECT_EQ(poAll->m_fn_poGetCyclist(1), m_vecCyclists[2]);
    EXPECT_FLOAT_EQ(poAll->m_fn_fGetScore(1), 2.0f);

    // The group holds two riders, so -1 and 3 lie just outside the valid range 0 to 2. Each gives
    // an empty group, leaves the source untouched and adds one report.
    for (const int iBad : {-1, 3})
    {
        std::unique_ptr<IRS2_CSimulatedGroup> poBad(poAll->m_fn_poSplitOffLast(iBad));
        EXPECT_EQ(poBad->m_fn_iGetNumCyclists(), 0);
        EXPECT_EQ(poAll->m_fn_iGetNumCyclists(), 2);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount("Le nombre de cyclistes \xe0 enlever du groupe est invalide"), 2u);
    EXPECT_EQ(poAll->m_fn_poGetCyclist(2), nullptr);
    EXPECT_FLOAT_EQ(poAll->m_fn_fGetScore(-1), 0.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Index incorrect dans le tableau des cyclistes"), 2u);
}

TEST_F(SimulatedGroupTest, SplitByScoreGap)
{
    IRS2_CSimulatedGroup oWhole = m_fn_oGroup({0, 1, 2}, {0.0f, 1.0f, 2.5f});
    std::vector<IRS2_CSimulatedGroup*> vecOutput;
    oWhole.m_fn_vSplitByScoreGap(100.0f, &vecOutput);
    EXPECT_TRUE(vecOutput.empty());
    // Even when nothing is split off, the group is renamed with the suffix .1.
    EXPECT_EQ(oWhole.m_strName, "G.1");
    EXPECT_EQ(oWhole.m_fn_iGetNumCyclists(), 3);

    // Each split takes the first entry of the new group as its reference.
    IRS2_CSimulatedGroup oGroup = m_fn_oGroup({0, 1, 2, 3, 4}, {0.0f, 1.9f, 2.0f, 3.0f, 4.5f});
    oGroup.m_fn_vSplitByScoreGap(2.0f, &vecOutput);
    // With a gap of 2, 1.9 stays with 0. 2.0 is exactly 2 away and opens G.2, 3.0 stays with 2.0,
    // and 4.5 is 2.5 away and opens G.3. Comparing neighbours would split nothing, since no two
    // are 2 apart. The output lists only the groups split off.
    ASSERT_EQ(vecOutput.size(), 2u);
    EXPECT_EQ(oGroup.m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(vecOutput[0]->m_strName, "G.2");
    EXPECT_EQ(vecOutput[0]->m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(vecOutput[1]->m_strName, "G.3");
    EXPECT_EQ(vecOutput[1]->m_fn_poGetCyclist(0), m_vecCyclists[4]);
    // The groups in the output belong to the caller.
    for (IRS2_CSimulatedGroup* poGroup : vecOutput)
        delete poGroup;
}

TEST_F(SimulatedGroupTest, RecordFinishInMillisecondsSkipsTheInjured)
{
    IRS2_CSimulatedGroup oGroup = m_fn_oGroup({0, 1, 2});
    oGroup.m_fTime = 14400.1234f;
    m_vecCyclists[1]->m_iInjured = 1;
    IRS2_CSprint* poFinish = m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0);
    oGroup.m_fn_vRecordFinish(poFinish);
    ASSERT_EQ(poFinish->m_fn_iGetNumCyclistRecorded(), 2);
    // The time is cut to whole milliseconds, 14400123 here. The expected value repeats the same
    // float arithmetic, since a float near 14400 only has steps of about a millisecond.
    EXPECT_EQ(poFinish->m_fn_iGetTime(0), static_cast<int>(14400.1234f * 1000.0f));
    EXPECT_EQ(poFinish->m_fn_iGetCyclistID(1), 3);
    EXPECT_FLOAT_EQ(m_vecCyclists[0]->m_fStageTime, 14400.1234f);
    // The injured rider keeps the -1 that m_fn_vClearMarks set, meaning no stage time.
    EXPECT_FLOAT_EQ(m_vecCyclists[1]->m_fStageTime, -1.0f);
}

TEST_F(SimulatedGroupTest, ScoreUsesTheFailedAttackVariables)
{
    // A formula that reads the two failed-attack variables.
    XmlFunctionLib oLib(0);
    std::ofstream("score.xml") << R"(<function_lib><function name="f"><variable name="WasInFailedBreakAway" coeff="10"/>
        <variable name="WasInFailedPunchers"/><operator type="add"/></function></function_lib>)";
    ASSERT_TRUE(oLib.m_fn_bLoadFile("score.xml"));
    IRS2_CSimulatedGroup oGroup = m_fn_oGroup({0, 1});
    m_vecCyclists[0]->m_iInBreakAway = 1;
    m_vecCyclists[1]->m_iInPunchers = 1;
    oGroup.m_fn_vScore(oLib.m_fn_poGetFunction("f"), true, true, true);
    // The variable is -1 for a rider who was in the failed move, and the coefficient of 10 makes
    // it -10; the punchers variable has no coefficient and gives -1.
    EXPECT_FLOAT_EQ(oGroup.m_fn_fGetScore(0), -10.0f);
    EXPECT_FLOAT_EQ(oGroup.m_fn_fGetScore(1), -1.0f);
    oGroup.m_fn_vAddScore(oLib.m_fn_poGetFunction("f"), true, false, true);
    EXPECT_FLOAT_EQ(oGroup.m_fn_fGetScore(0), -10.0f);
    // The score is added this time: -1 and -1 make -2. The second flag is off, so the breakaway
    // variable counts as 0 and the other rider stays at -10.
    EXPECT_FLOAT_EQ(oGroup.m_fn_fGetScore(1), -2.0f);
    oGroup.m_fn_vScore(oLib.m_fn_poGetFunction("f"), false, true, true);
    // With the first flag off, the breakaway variable is 0 even though its own flag is on. This
    // call also replaces the old score instead of adding to it.
    EXPECT_FLOAT_EQ(oGroup.m_fn_fGetScore(0), 0.0f);
    oGroup.m_fn_vSetScore(1, -5.0f);
    oGroup.m_fn_vSort();
    // Sorting is ascending: -5 comes before 0, so the lowest score leads the group.
    EXPECT_EQ(oGroup.m_fn_poGetCyclist(0), m_vecCyclists[1]);
}

TEST_F(SimulatedGroupTest, PlayerTeamChiefsAndRank)
{
    auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[0]);
    auto* poBirch = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[1]);
    auto* poCedar = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[2]);
    // Birch and Cedar both have the lead-out order: the last one linked wins.
    EXPECT_EQ(poBirch->m_fn_poGetChief(), poAlder);
    EXPECT_EQ(poAlder->m_fn_poGetLeadOutMan(), poCedar);
    // A chief given to a rider who is no team-mate is reported and kept.
    poAlder->m_fn_vSetChief(poBirch);
    EXPECT_EQ(m_oReports.m_fn_uiCount("On donne un chef au cycliste, alors qu'il n'est pas \xe9quipier"), 1u);
    EXPECT_EQ(poAlder->m_fn_poGetChief(), poBirch);

    CSimulatedPlayerTeam oTeam(5, m_poSimulation.get());
    IRS2_CSimulatedGroup oBreakAway = m_fn_oGroup({3});
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oBreakAway, 2), 0);
    EXPECT_EQ(oTeam.m_fn_poGetCyclist(0), nullptr);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Mauvais index de cycliste dans CSimulatedPlayerTeam"), 1u);
    // The rank is set before the rider joins the team, because the shirt is noted when he is
    // added.
    poAlder->m_poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_iRank = 1;
    oTeam.m_fn_vAddCyclist(poAlder);
    oTeam.m_fn_vAddCyclist(poBirch);
    EXPECT_EQ(oTeam.m_iOwnsLeaderShirt, 1);
    // The shirt counts from stage 2 on; on stage 1 the favourite ranks decide.
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oBreakAway, 2), 1);
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oBreakAway, 1), 0);
    poBirch->m_iStageFavouriteRank = 2;
    // Favourite ranks start at 0, so rank 2 gives team rank 3. Rank 6, below, is too far down and
    // gives 0, like a team without a favourite.
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oBreakAway, 1), 3);
    poBirch->m_iStageFavouriteRank = 6;
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oBreakAway, 1), 0);
    IRS2_CSimulatedGroup oWithPlayer = m_fn_oGroup({1, 3});
    // Birch is in this group, so the team gets 0 although its shirt gave 1 on the same stage
    // against a breakaway without him.
    EXPECT_EQ(oTeam.m_fn_iGetTeamRank(oWithPlayer, 2), 0);
}

TEST_F(SimulatedGroupTest, ChaseWork)
{
    auto* poBirch = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[1]); // orders 5 and 7, chief Alder
    auto* poCedar = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[2]); // order 5 only
    auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[0]); // the leader, no team-mate
    IRS2_CSimulatedGroup oBreakAway = m_fn_oGroup({3, 4});
    EXPECT_TRUE(poBirch->m_fn_bWorksOnChase(oBreakAway, 21, 10, nullptr));
    // Order 5 alone does not make a rider chase; Birch also has order 7.
    EXPECT_FALSE(poCedar->m_fn_bWorksOnChase(oBreakAway, 21, 10, nullptr));
    EXPECT_FALSE(poAlder->m_fn_bWorksOnChase(oBreakAway, 21, 10, nullptr));
    // A team-mate in the breakaway: no chase.
    IRS2_CSimulatedGroup oWithTeam = m_fn_oGroup({1, 3});
    EXPECT_FALSE(poBirch->m_fn_bWorksOnChase(oWithTeam, 21, 10, nullptr));
    poBirch->m_oSettings.m_vecOrders = {7};
    IRS2_CSimulatedGroup oWithCedar = m_fn_oGroup({2, 3});
    EXPECT_FALSE(poBirch->m_fn_bWorksOnChase(oWithCedar, 21, 10, nullptr));
    // Defending the shirt when the breakaway is within 30 minutes of the chief.
    poCedar->m_oSettings.m_vecOrders = {6};
    // Birch is in this breakaway, yet order 6 still chases. Its riders have overall times of 3610
    // and 3630 seconds against 3600 for Alder, far inside the 30 minutes.
    EXPECT_TRUE(poCedar->m_fn_bWorksOnChase(oWithTeam, 21, 10, nullptr));
    // Order 8: a favourite in the breakaway, else not in the first third of the race.
    poCedar->m_oSettings.m_vecOrders = {8};
    EXPECT_TRUE(poCedar->m_fn_bWorksOnChase(oBreakAway, 21, 10, nullptr));
    EXPECT_FALSE(poCedar->m_fn_bWorksOnChase(oBreakAway, 21, 8, nullptr));
    // The marks were cleared, so the breakaway held no favourite until now; rank 0 is the top one,
    // and it lifts the refusal just seen for stage number 8.
    m_vecCyclists[4]->m_iRaceFavouriteRank = 0;
    EXPECT_TRUE(poCedar->m_fn_bWorksOnChase(oBreakAway, 21, 8, nullptr));
}

TEST_F(SimulatedGroupTest, StatusMalusProbability)
{
    // For type 4 without the leader flag the values lie on a line of 0.05 per point of form: 65
    // gives 0, 70 gives 0.25 and 75 gives 0.5. Form 67.5 checks a value between the round steps,
    // and type 2 gets no malus even at 90.
    const struct
    {
        int m_iType;
        bool m_bLeader;
        float m_fForm;
        float m_fProbability;
    } aoCases[] = {
        {1, true, 70.0f, 0.5f},   {1, true, 80.0f, 1.0f},  {1, true, 67.5f, 0.3f}, {1, false, 60.0f, 0.1f},
        {4, true, 75.0f, 0.65f},  {4, true, 65.0f, 0.1f},  {4, false, 70.0f, 0.25f}, {4, false, 75.0f, 0.5f},
        {4, false, 65.0f, 0.0f},  {2, true, 90.0f, 0.0f},
    };
    for (const auto& roCase : aoCases)
        EXPECT_NEAR(IRS2_fnGetStatusMalusProbability(roCase.m_iType, roCase.m_bLeader, roCase.m_fForm), roCase.m_fProbability,
                    1e-5f)
            << roCase.m_iType << " " << roCase.m_fForm;
}

TEST_F(SimulatedGroupTest, StatusMalusOfARiderWhoseStatusDoesNotFit)
{
    // Alder is his team's leader type (form 80: a malus is certain) but only a team-mate today.
    DBS_CDatabaseData& roDatabase = m_oGame.m_fn_roGetDatabase();
    // Form 80 gives a probability of 1 for type 1 as leader, so the random draw cannot make this
    // test fail.
    DBS_CAccessor(&roDatabase, DYN_cyclist_fitness_f_forme).fSet(EROW_Key, 1, 80.0f);
    auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[0]);
    auto* poBirch = static_cast<IRS2_CSimulatedCyclist*>(m_vecCyclists[1]);
    CSimulatedPlayerTeam oTeam(5, m_poSimulation.get());
    oTeam.m_fn_vAddCyclist(poAlder);
    oTeam.m_fn_vAddCyclist(poBirch);
    oTeam.m_fn_vApplyStatusMalus(1, roDatabase);
    // As the leader he has the status he deserves.
    EXPECT_FLOAT_EQ(poAlder->m_fStatusMalus, 0.0f);
    poAlder->m_oSettings.m_iStatus = 1;
    oTeam.m_fn_vApplyStatusMalus(1, roDatabase);
    // The size of the malus is drawn at random, so only its range, from -30 to -10, is checked.
    EXPECT_LE(poAlder->m_fStatusMalus, -10.0f);
    EXPECT_GE(poAlder->m_fStatusMalus, -30.0f);
    // Birch is of no rider type the malus looks at.
    EXPECT_FLOAT_EQ(poBirch->m_fStatusMalus, 0.0f);
    // A rider type that does not suit the tour is left alone.
    poAlder->m_fStatusMalus = 0.0f;
    // Alder still has the status that earned a malus above; only the first argument differs, so
    // the 0 comes from the tour type.
    oTeam.m_fn_vApplyStatusMalus(6, roDatabase);
    EXPECT_FLOAT_EQ(poAlder->m_fStatusMalus, 0.0f);
}

} // namespace
