// The builder's steps on teams, races and stages: inactive rows removed, the mini-jersey list,
// the invited teams checked and drawn, placeholder stages described, the stage counts, the
// budget copies and the checks of the stages, on small working databases.
#include "app/preprocess/DatabaseBuilder.h"

#include "WorkingDatabase.h"
#include "support/LogCapture.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {


// Joins the cells with tabs into one row of table text: {"61", "Teamless", "0"} gives
// "61\tTeamless\t0". A row text that is still empty stands for "no cell yet", so the first cell
// must not be empty. The callers below pass a team's key there.
std::string fnRow(std::initializer_list<std::string> _astrCells)
{
    std::string strRow;
    for (const std::string& rstrCell : _astrCells)
        strRow += (strRow.empty() ? "" : "\t") + rstrCell;
    return strRow;
}

// 25 active teams of the two divisions (1 to 18 first, 19 to 25 second), a retired one (26),
// the two pseudo teams and a national team (100).
CWorkingText& fnAddTeams(CWorkingText& _roText)
{
    std::vector<std::string> astrRows;
    // Team 26 differs from team 25 by its state alone, 2 instead of 1. Its gene_i_active is 1 like
    // the others', so a step that turns it away has to look at fkIDteam_state. The tests of the
    // draw rely on 25 being the highest key that may ride.
    for (int iTeam = 1; iTeam <= 26; ++iTeam)
        astrRows.push_back(fnRow({std::to_string(iTeam), "Team " + std::to_string(iTeam), iTeam <= 18 ? "10" : "11",
                                  iTeam == 26 ? "2" : "1", "0", "1"}));
    // These three have state 1 and are active, so neither column can keep them out of a race.
    // Teams 61 and 62 stand out by their key and by division 0, team 100 also by its national
    // flag.
    astrRows.push_back(fnRow({"61", "Teamless", "0", "1", "0", "1"}));
    astrRows.push_back(fnRow({"62", "Young", "0", "1", "0", "1"}));
    astrRows.push_back(fnRow({"100", "Nation", "0", "1", "1", "1"}));
    // Hands back the caller's own text object, so that a test can add its race table in the same
    // chain.
    return _roText.m_fn_roTable(
        "DYN_team", {"IDteam", "gene_sz_name", "fkIDdivision", "fkIDteam_state", "gene_b_national", "gene_i_active"}, astrRows);
}

} // namespace

// Deleting a race takes its stages along, and the keys of what remains are not renumbered. Race 2
// goes with stages 20 and 21, while races 1 and 3 keep their keys.
TEST(DatabaseBuilderTeams, DeletesTheInactiveRacesWithTheirStagesAndTheInactiveTeams)
{
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_race", {"IDrace", "gene_sz_name", "gene_i_active"}, {"1\tActive\t1", "2\tInactive\t0", "3\tAlso\t1"})
            .m_fn_roTable("STA_stage", {"ID", "fkIDrace"}, {"10\t1", "20\t2", "21\t2", "30\t3", "40\t3"})
            .m_fn_roTable("DYN_team", {"IDteam", "gene_sz_name", "gene_i_active"}, {"1\tOn\t1", "2\tOff\t0", "61\tTeamless\t1"})
            .m_fn_poLoad();
    // A stage whose race does not exist is left for the stage check to report.
    DBS_CAccessor(poDatabase.get(), STA_stage_fkIDrace).iSet(EROW_Key, 40, 99);

    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vCleanUpInactiveRaces();
    oBuilder.m_fn_vDeleteInactiveTeams();
    EXPECT_EQ(fnKeysOf(*poDatabase, STA_race), (std::vector<int>{1, 3}));
    // Stage 40 now names race 99, which is not in the table. It survives because the clean-up
    // follows the inactive races to their stages and does not search for stages whose race is
    // missing.
    EXPECT_EQ(fnKeysOf(*poDatabase, STA_stage), (std::vector<int>{10, 30, 40}));
    // Team 61 stays although it is one of the pseudo teams: what counts for this step is
    // gene_i_active, which is 1 here.
    EXPECT_EQ(fnKeysOf(*poDatabase, DYN_team), (std::vector<int>{1, 61}));
}

TEST(DatabaseBuilderTeams, ListsTheJerseyOfEveryTeamThatHasOne)
{
    // Team 2 has an empty texture and must leave no line, not even one with empty names in the
    // paths.
    const auto poDatabase = CWorkingText()
                                .m_fn_roTable("DYN_team", {"IDteam", "gene_sz_texture"}, {"1\tblue", "2\t", "3\tred_white"})
                                .m_fn_poLoad();
    DatabaseBuilder(poDatabase.get()).m_fn_vGenerateMiniShirts();
    // Each line is "source:target", and the texture name goes into it three times: as the folder,
    // in the source file's name and in the target's. The comparison is exact, so the order of the
    // teams and the final line feed count too.
    EXPECT_EQ(fnReadFile("mini_shirt_input.txt"),
              "TQ_Textures/cycliste/team/blue/blue_maillot.tga:Gui/team_shirt/blue_minimaillot.tga\n"
              "TQ_Textures/cycliste/team/red_white/red_white_maillot.tga:Gui/team_shirt/red_white_minimaillot.tga\n");
}

// The check and the draw run one after the other on the same lists. The first strikes out teams
// that may not ride, the second fills lists that are empty by then, so a race can pass through
// both, as race 1 does.
TEST(DatabaseBuilderTeams, KeepsTheInvitedTeamsThatMayRideAndDrawsTheEmptyLists)
{
    CWorkingText oText;
    fnAddTeams(oText).m_fn_roTable("STA_race", {"IDrace", "gene_sz_name", "gene_i_active", "fkIDnewUCI_class", "gene_li_teams"},
                                   {
                                       "1\tPseudo Only\t1\t25\t(61,62)",           // emptied, then drawn
                                       "2\tMixed\t1\t25\t(3,61,26,100,5)",         // keeps 3 and 5
                                       "3\tChampionship\t1\t12\t(100)",            // emptied, never drawn
                                       "4\tInactive\t0\t25\t(61)",                 // not checked
                                       "5\tClean\t1\t25\t(1,2)",                   // unchanged
                                       "6\tEmpty\t1\t26\t()",                      // drawn
                                   });
    const auto poDatabase = oText.m_fn_poLoad();
    // A team that does not exist, as an editor's typing leaves it.
    DBS_CAccessor(poDatabase.get(), STA_race_gene_li_teams).iListSet(EROW_Key, 2, 4, 999);

    // The draw depends on the run's seed. Fixing it before the builder works makes the lists of
    // races 1 and 6 the same on each run.
    CRunSeed oSeed(5);
    DatabaseBuilder oBuilder(poDatabase.get());
    // Race 2 now reads 3, 61, 26, 100, 999, as the 5 at index 4 was overwritten after loading. Of
    // these, 61 is a pseudo team, 26 is retired, 100 is national and 999 does not exist, which
    // leaves team 3 alone.
    oBuilder.m_fn_vCheckTeamRaceParticipation();
    // The count is taken before anything is removed, so Mixed shows 5 teams. The two list lines
    // appear for the races that lost a team, then come the teams that remain. Clean and Empty lost
    // none and have no list lines, and the inactive race 4 is not mentioned at all.
    EXPECT_EQ(fnReadFile("teamlist.txt"), "[*] checking race Pseudo Only\n\t2 teams\n\toriginal list was: 61 62 \n\tnew list is: \n"
                                          "[*] checking race Mixed\n\t5 teams\n\toriginal list was: 3 61 26 100 999 \n"
                                          "\tnew list is: 3 \n\tTeam 3\n"
                                          "[*] checking race Championship\n\t1 teams\n\toriginal list was: 100 \n\tnew list is: \n"
                                          "[*] checking race Clean\n\t2 teams\n\tTeam 1\n\tTeam 2\n"
                                          "[*] checking race Empty\n\t0 teams\n");
    // Has to follow the check: race 1 is drawn because the check emptied it. In the other order
    // its list (61,62) would count as filled, and the check would then leave the race without
    // teams.
    oBuilder.m_fn_vInitInscriptions();
    // A list that still holds one team is not topped up, however short it is.
    EXPECT_EQ(fnIntList(*poDatabase, STA_race_gene_li_teams, 2), std::vector<int>{3});
    // Race 3 is as empty as race 1 by now, but its class is 12 and not 25 or 26, and it stays
    // empty.
    EXPECT_EQ(fnIntList(*poDatabase, STA_race_gene_li_teams, 3), std::vector<int>{});
    // The inactive race keeps even a pseudo team, as the check passes it by and its list is not
    // empty for the draw.
    EXPECT_EQ(fnIntList(*poDatabase, STA_race_gene_li_teams, 4), std::vector<int>{61});
    EXPECT_EQ(fnIntList(*poDatabase, STA_race_gene_li_teams, 5), (std::vector<int>{1, 2}));
    // The two drawn races, one emptied by the check and one empty from the start. The teams depend
    // on the seed, so the test holds the draw to its rules and not to fixed lists.
    for (int iRace : {1, 6})
    {
        SCOPED_TRACE(iRace);
        const std::vector<int> aiTeams = fnIntList(*poDatabase, STA_race_gene_li_teams, iRace);
        EXPECT_GE(aiTeams.size(), 12u);
        EXPECT_LE(aiTeams.size(), 19u);
        // A set drops repeats, so equal sizes mean that no team was drawn twice for the same race.
        EXPECT_EQ(std::set<int>(aiTeams.begin(), aiTeams.end()).size(), aiTeams.size());
        // The range 1 to 25 shuts out the retired team 26, the pseudo teams 61 and 62 and the
        // national team 100 in one comparison.
        for (int iTeam : aiTeams)
            EXPECT_TRUE(iTeam >= 1 && iTeam <= 25) << iTeam;
    }
}

// Three rounds with the seeds 7, 7 and 8. Each round loads its own database, because a list filled
// by one draw would no longer be empty for the next.
TEST(DatabaseBuilderTeams, TheSameSeedDrawsTheSameTeams)
{
    std::vector<std::vector<int>> aaiDrawn;
    for (std::uint32_t uiSeed : {7u, 7u, 8u})
    {
        CWorkingText oText;
        fnAddTeams(oText).m_fn_roTable("STA_race", {"IDrace", "fkIDnewUCI_class", "gene_li_teams"}, {"1\t25\t()", "2\t25\t()"});
        const auto poDatabase = oText.m_fn_poLoad();
        // Set anew in each round, so that both rounds with seed 7 start from the same point and
        // not from where the round before stopped.
        CRunSeed oSeed(uiSeed);
        DatabaseBuilder(poDatabase.get()).m_fn_vInitInscriptions();
        std::vector<int> aiBoth = fnIntList(*poDatabase, STA_race_gene_li_teams, 1);
        const std::vector<int> aiSecond = fnIntList(*poDatabase, STA_race_gene_li_teams, 2);
        // Both races are compared as one sequence. That also covers the second draw of a round,
        // which continues with the random numbers the first one left.
        aiBoth.insert(aiBoth.end(), aiSecond.begin(), aiSecond.end());
        aaiDrawn.push_back(aiBoth);
    }
    EXPECT_EQ(aaiDrawn[0], aaiDrawn[1]);
    // Guards against a draw that ignores the seed, which would pass the line above. It holds for
    // the seeds 7 and 8; two seeds need not differ in general.
    EXPECT_NE(aaiDrawn[0], aaiDrawn[2]);
}

// A placeholder takes the file and the describing columns of a real stage that agrees with it in
// type, relief and cobbles and in the kind of race, one-day or several days. Each row of the stage
// table covers one way of finding or missing such a candidate.
TEST(DatabaseBuilderTeams, GivesEachPlaceholderStageTheDescriptionOfAStageOfItsKind)
{
    // Race 1 runs on one day (its first and last stage are the same), race 2 over several.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_race", {"IDrace", "fkIDfirst_stage", "fkIDlast_stage"}, {"1\t10\t10", "2\t20\t21"})
            .m_fn_roTable("STA_stage",
                          {"ID", "fkIDrace", "fkIDstage_type", "fkIDrelief", "gene_b_HasCobble", "gene_sz_stage_xml", "gene_f_length",
                           "gene_f_time_gap", "gene_i_ravitos"},
                          {
                              "10\t1\t1\t1\t0\tclassic.xml\t250\t4\t3",  // the one-day candidate
                              "11\t1\t1\t1\t0\tdefault_classic.xml\t0\t0\t0",
                              "20\t2\t1\t1\t0\tflat_a.xml\t180\t2\t1",   // two stage-race candidates
                              "21\t2\t1\t1\t0\tflat_b.xml\t190\t3\t2",
                              "22\t2\t1\t1\t0\tflat_a.xml\t999\t9\t9",   // the same file again: not a second candidate
                              "23\t2\t1\t1\t0\tdefault.xml\t0\t0\t0",
                              "24\t2\t1\t1\t0\tdefault.xml\t0\t0\t0",
                              "25\t2\t1\t1\t0\tdefault.xml\t0\t0\t0",
                              "26\t2\t1\t4\t0\tdefault.xml\t0\t0\t0",    // mountains: no candidate
                              "27\t2\t2\t1\t0\tdefault.xml\t0\t0\t0",    // a time trial: never filled
                              "28\t2\t1\t1\t1\tdefault.xml\t0\t0\t0",    // cobbles in a stage race: no combination
                              "29\t2\t1\t2\t0\tdefault_classic.xml\t0\t0\t0", // the other placeholder in a stage race
                          })
            .m_fn_poLoad();
    // Set up before the step runs, since the last check of this test looks for a report in the
    // captured log.
    CReportsToLog oReports(false);
    LogCapture oLog;
    CRunSeed oSeed(3);
    DatabaseBuilder(poDatabase.get()).m_fn_vFillDefaultStages();

    // Stage 11 has one candidate, stage 10 of the same one-day race, so its values are known
    // whatever the seed: the file with length 250, gap 4 and 3 ravitos.
    EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_stage_xml, 11), "classic.xml");
    EXPECT_EQ(fnFloat(*poDatabase, STA_stage_gene_f_length, 11), 250.0f);
    EXPECT_EQ(fnFloat(*poDatabase, STA_stage_gene_f_time_gap, 11), 4.0f);
    EXPECT_EQ(fnInt(*poDatabase, STA_stage_gene_i_ravitos, 11), 3);
    // Stages 23 to 25 have two candidates each, so either file is right. What must hold is that
    // the other columns belong to the file that was drawn.
    for (int iStage : {23, 24, 25})
    {
        SCOPED_TRACE(iStage);
        const std::string strFile = fnText(*poDatabase, STA_stage_gene_sz_stage_xml, iStage);
        // Stops the test on any other file name, as the choice of the source below would take it
        // for flat_b.xml.
        ASSERT_TRUE(strFile == "flat_a.xml" || strFile == "flat_b.xml") << strFile;
        // The description's columns come from the first stage of that file.
        const int iSource = strFile == "flat_a.xml" ? 20 : 21;
        // For flat_a.xml the length must be stage 20's 180. A 999 would show that the values came
        // from stage 22, which names the same file later in the table.
        EXPECT_EQ(fnFloat(*poDatabase, STA_stage_gene_f_length, iStage), fnFloat(*poDatabase, STA_stage_gene_f_length, iSource));
        EXPECT_EQ(fnFloat(*poDatabase, STA_stage_gene_f_time_gap, iStage), fnFloat(*poDatabase, STA_stage_gene_f_time_gap, iSource));
        EXPECT_EQ(fnInt(*poDatabase, STA_stage_gene_i_ravitos, iStage), fnInt(*poDatabase, STA_stage_gene_i_ravitos, iSource));
    }
    // These keep their placeholder, each for a different reason: no candidate with relief 4, a
    // type that is not filled, and cobbles in a race over several days.
    for (int iStage : {26, 27, 28})
        EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_stage_xml, iStage), "default.xml") << iStage;
    // The file default_classic.xml is filled in the one-day race 1, as stage 11 shows, but not in
    // race 2. The report is counted over the whole table, so none of the other rows may cause a
    // second one.
    EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_stage_xml, 29), "default_classic.xml");
    EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "wrong race"), 1u) << oLog.m_fn_strText();
}

// If a candidate were used up by being drawn, two of the forty placeholders could be filled and
// the rest would keep default.xml.
TEST(DatabaseBuilderTeams, PlaceholdersDrawTheirDescriptionsWithReplacement)
{
    // Forty placeholders and two candidates: each candidate is drawn, and many times.
    std::vector<std::string> astrRows = {"1\t1\t1\t1\t0\ta.xml", "2\t1\t1\t1\t0\tb.xml"};
    const auto poDatabase = [&] {
        CWorkingText oText;
        // The table is written out by hand here. The first line gives each column's number and
        // type, the second its name after an underscore, and the rows follow. The numbers may
        // leave gaps, as from 1 to 6.
        std::string strStages = "0:int\t1:int\t6:int\t7:int\t25:bool\t30:string\n_ID\t_fkIDrace\t_fkIDstage_type\t_fkIDrelief\t"
                                "_gene_b_HasCobble\t_gene_sz_stage_xml\n1\t1\t1\t1\t0\ta.xml\n2\t1\t1\t1\t0\tb.xml\n";
        // Keys 3 to 42, which makes the forty placeholders.
        for (int iStage = 3; iStage < 43; ++iStage)
            strStages += std::to_string(iStage) + "\t1\t1\t1\t0\tdefault.xml\n";
        // The first and last stage differ, so the race runs over several days and default.xml is
        // the placeholder that gets filled.
        return oText.m_fn_roTable("STA_race", {"IDrace", "fkIDfirst_stage", "fkIDlast_stage"}, {"1\t1\t2"})
            .m_fn_roTable("STA_stage", strStages)
            .m_fn_poLoad();
    }();
    CRunSeed oSeed(11);
    DatabaseBuilder(poDatabase.get()).m_fn_vFillDefaultStages();
    std::map<std::string, int> oDrawn;
    for (int iStage = 3; iStage < 43; ++iStage)
        ++oDrawn[fnText(*poDatabase, STA_stage_gene_sz_stage_xml, iStage)];
    // Checks two things at once: both candidates were drawn, and no default.xml is left, as that
    // would be a third name. It has to come before the next line, where the [] operator would add
    // a missing name with the count 0.
    EXPECT_EQ(oDrawn.size(), 2u);
    EXPECT_EQ(oDrawn["a.xml"] + oDrawn["b.xml"], 40);
}

// Both steps replace what the columns held. The counts start at 9 and team 2's copies at 7, so a
// step that added to the old values, or skipped a race without stages, would be noticed.
TEST(DatabaseBuilderTeams, CountsEachRacesStagesByReliefAndCopiesTheBudgets)
{
    const auto poDatabase = CWorkingText()
                                .m_fn_roTable("STA_race", {"IDrace", "gene_i_stages_relief_1", "gene_i_stages_relief_2", "gene_i_stages_relief_other"},
                                              {"1\t9\t9\t9", "2\t9\t9\t9"})
                                .m_fn_roTable("STA_stage", {"ID", "fkIDrace", "fkIDrelief"},
                                              {"1\t1\t1", "2\t1\t1", "3\t1\t2", "4\t1\t4", "5\t1\t4", "6\t1\t4", "7\t1\t3"})
                                .m_fn_roTable("DYN_team", {"IDteam", "finan_f_budget", "gene_f_budget_copy_1", "gene_f_budget_copy_2"},
                                              {"1\t1250000.5\t0\t0", "2\t0\t7\t7"})
                                .m_fn_poLoad();
    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vInitRaces();
    oBuilder.m_fn_vInitTeamsBudget();
    // Race 1 has relief 1 twice, relief 2 once and relief 4 three times. Its stage 7 has relief 3
    // and goes into none of the counts, so the last one is 3 and not 4. Race 2 has no stages and
    // must end with zeros.
    const std::pair<int, std::vector<int>> aoCounts[] = {{1, {2, 1, 3}}, {2, {0, 0, 0}}};
    for (const auto& [iRace, aiCounts] : aoCounts)
    {
        EXPECT_EQ(fnInt(*poDatabase, STA_race_gene_i_stages_relief_1, iRace), aiCounts[0]) << iRace;
        EXPECT_EQ(fnInt(*poDatabase, STA_race_gene_i_stages_relief_2, iRace), aiCounts[1]) << iRace;
        EXPECT_EQ(fnInt(*poDatabase, STA_race_gene_i_stages_relief_other, iRace), aiCounts[2]) << iRace;
    }
    // Compared without a tolerance, which works because 1250000.5 has an exact float value: it is
    // 2500001 halves, and 2500001 lies below 2 to the power of 24.
    for (int iTeam : {1, 2})
        for (int iColumn : {DYN_team_gene_f_budget_copy_1, DYN_team_gene_f_budget_copy_2})
            EXPECT_EQ(fnFloat(*poDatabase, iColumn, iTeam), fnFloat(*poDatabase, DYN_team_finan_f_budget, iTeam)) << iTeam;
}

// The three checks treat what they find differently. A wrong race is reported and left, an empty
// name is reported and replaced, and a wrong gap is reported in the log but not in the file.
TEST(DatabaseBuilderTeams, ReportsTheStagesWithoutARaceOrANameOrWithAWrongGap)
{
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_race", {"IDrace", "gene_i_active"}, {"1\t1", "2\t0"})
            .m_fn_roTable("STA_stage", {"ID", "fkIDrace", "gene_sz_name", "gene_i_stage_number", "fkIDstage_type", "gene_f_time_gap"},
                          {
                              "1\t1\tPrologue\t1\t2\t0",   // a time trial without gap
                              "2\t1\t\t3\t2\t5",           // no name; a time trial with a gap of 5
                              "3\t2\tLost\t4\t3\t20",      // an inactive race; a team time trial with its 20
                              "4\t1\tTTT\t5\t3\t0",        // a team time trial without its 20
                              "5\t1\t\t6\t1\t7",           // no name; a road stage's gap is free
                          })
            .m_fn_poLoad();
    DBS_CAccessor(poDatabase.get(), STA_stage_fkIDrace).iSet(EROW_Key, 5, 99);
    // The report the contracts' check began.
    std::ofstream("CheckDBErrors.txt") << "before\n";

    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder oBuilder(poDatabase.get());
    // By now the file holds the line "before" and is closed again, since the stream was a
    // temporary that ended with its statement. The checks must add to it and not start it afresh.
    oBuilder.m_fn_vCheckStageLinkedToRace();
    oBuilder.m_fn_vCheckStageName();
    oBuilder.m_fn_vCheckStages();
    // An exact comparison, so the order of the checks shows: first the races, then the names. The
    // name reports end with a space and no line feed and therefore run together. The gaps are
    // missing although that check has run as well.
    EXPECT_EQ(fnReadFile("CheckDBErrors.txt"),
              "before\n"
              "Problem with stage ID 3 : wrong fkIDrace (race ID 2 doesn't exist in STA_race or is not active)  ===> NEED TO BE "
              "CORRECTED !!!\n"
              "Problem with stage ID 5 : wrong fkIDrace (race ID 99 doesn't exist in STA_race or is not active)  ===> NEED TO BE "
              "CORRECTED !!!\n"
              "Problem with stage ID 2 : wrong stage name, assigning a default one "
              "Problem with stage ID 5 : wrong stage name, assigning a default one ");
    // The default name uses gene_i_stage_number and not the key: the stage with key 2 has the
    // number 3 and becomes "Stage 3".
    EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_name, 2), "Stage 3");
    EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_name, 5), "Stage 6");
    EXPECT_EQ(fnText(*poDatabase, STA_stage_gene_sz_name, 1), "Prologue");
    // The race check repairs nothing. The stage keeps its unknown race 99, and no row is deleted.
    EXPECT_EQ(fnInt(*poDatabase, STA_stage_fkIDrace, 5), 99);
    EXPECT_EQ(fnKeysOf(*poDatabase, STA_stage), (std::vector<int>{1, 2, 3, 4, 5}));

    const std::string strLog = oLog.m_fn_strText();
    // Type 2 needs a gap of 0 and type 3 a gap of 20. The report prints the gap with six decimals,
    // so the 5 reads 5.000000.
    EXPECT_EQ(fnCountOccurrences(strLog, "TimeTrial must have gene_f_time_gap=0, IDstage=2 gap=5.000000"), 1u) << strLog;
    EXPECT_EQ(fnCountOccurrences(strLog, "TeamTimeTrial must have gene_f_time_gap=20, IDstage=4 gap=0.000000"), 1u) << strLog;
    // Two in all, so the correct stages 1 and 3 and the road stage 5 with its gap of 7 went
    // through without a report.
    EXPECT_EQ(fnCountOccurrences(strLog, "must have gene_f_time_gap"), 2u) << strLog;
    // Stages 3 and 5 again: the race reports go to the log as well as to the file.
    EXPECT_EQ(fnCountOccurrences(strLog, "doesn't exist in STA_race or is not active"), 2u) << strLog;
}

// Ranks start at 1 for the highest score and are counted anew in each division. A rider has no
// division of his own here; it comes from his team.
TEST(DatabaseBuilderTeams, RanksTheTeamsAndRidersOfEachDivisionByTheirUciScores)
{
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("DYN_team", {"IDteam", "fkIDdivision", "fkIDteam_state", "score_i_UCI", "rank_i_UCI"},
                          {"1\t10\t1\t5\t0", "2\t10\t1\t9\t0", "3\t10\t1\t1\t0", "4\t11\t1\t2\t0", "5\t11\t1\t7\t0"})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "fkIDteam", "fkIDcyclist_state", "score_f_UCI", "rank_i_UCI"},
                          {"1\t1\t3\t10\t0", "2\t2\t3\t30\t0", "3\t4\t3\t5\t0", "4\t5\t3\t50\t0", "5\t3\t3\t20\t0"})
            .m_fn_poLoad();
    DatabaseBuilder(poDatabase.get()).m_fn_vInitTeamCyclistRank();
    // Division 10 has the scores 5, 9 and 1, which give the ranks 2, 1 and 3. Division 11 has 2
    // and 7, which give 2 and 1.
    const std::pair<int, int> aoTeamRanks[] = {{1, 2}, {2, 1}, {3, 3}, {4, 2}, {5, 1}};
    for (const auto& [iTeam, iRank] : aoTeamRanks)
        EXPECT_EQ(fnInt(*poDatabase, DYN_team_rank_i_UCI, iTeam), iRank) << iTeam;
    // Riders 1, 2 and 5 ride in division 10 with 10, 30 and 20 points, riders 3 and 4 in division
    // 11 with 5 and 50. Rider 2 is first although rider 4 has more points, as they are in
    // different divisions.
    const std::pair<int, int> aoRiderRanks[] = {{1, 3}, {2, 1}, {5, 2}, {3, 2}, {4, 1}};
    for (const auto& [iRider, iRank] : aoRiderRanks)
        EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_rank_i_UCI, iRider), iRank) << iRider;
}
