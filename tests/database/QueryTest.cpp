// Queries: trees of conditions tested on every row of a base table, and the rows their joins
// reach added to the result subset.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "database/TableSubset.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace RiderDb;

// Runs queries against a small database and compares the keys of the rows they put in the result
// subset. A test adds conditions under the query's root, calls Execute, then reads the subset's
// rider table (0) or team table (1). Execute(true) keeps the conditions for another run, while
// Execute(false) removes them and resets the root to And. Selected rows stay in the subset from
// one run to the next, so a test that runs twice clears it in between unless it checks that very
// build-up.
class DatabaseQueryTest : public ::testing::Test
{
protected:
    // Totals are half the potential, 0.5 to 3.0, which floats hold exactly, so they can be
    // compared for equality. Rider 2 alone has state 2, the row the flag case looks for.
    void SetUp() override
    {
        fnBuild(m_oDatabase);
        m_iTeamA = fnAddTeam(m_oDatabase, "Alpha");
        m_iTeamB = fnAddTeam(m_oDatabase, "Beta");
        // Keys 1 to 6: potentials 1 to 6, names "R1" to "R6", team A for odd keys, B for even
        // ones; rider 6 has no team.
        for (int i = 1; i <= 6; ++i)
            fnAddRider(m_oDatabase, ("R" + std::to_string(i)).c_str(), i == 6 ? 0 : (i % 2 ? m_iTeamA : m_iTeamB), i,
                       i * 0.5f, i == 2 ? 2 : 3);
        // The subset sizes its selection by the source's tables: it is made once they exist.
        m_poSubset = std::make_unique<DBS_CDatabaseSubset>(nullptr, &m_oDatabase);
        m_poSubset->SelectTable("DYN_cyclist");
        m_poSubset->SelectTable("DYN_team");
        m_poSubset->GetTableSubset(0)->SelectColumns("*");
        m_poSubset->GetTableSubset(1)->SelectColumns("*");
        m_poQuery = std::make_unique<DBS_CQuery>(m_poSubset.get());
        m_poQuery->SelectTable("DYN_cyclist");
    }

    // Gives the keys in the subset's row order, not sorted, so an expected list also checks the
    // order in which rows were selected.
    std::vector<int> m_fn_oSelected(int _iTable = 0)
    {
        DBS_CTableSubset* poTable = m_poSubset->GetTableSubset(_iTable);
        std::vector<int> oKeys;
        for (int r = 0; r < poTable->GetNumRows(); ++r)
            oKeys.push_back(poTable->GetKeyFromIndex(r));
        return oKeys;
    }

    // Destruction runs from the last member to the first: the query goes before the subset it
    // fills, and the subset before the database it points into.
    DBS_CDatabaseData m_oDatabase{nullptr};
    std::unique_ptr<DBS_CDatabaseSubset> m_poSubset;
    std::unique_ptr<DBS_CQuery> m_poQuery;
    int m_iTeamA = 0;
    int m_iTeamB = 0;
};

TEST_F(DatabaseQueryTest, WithoutConditionEveryRowIsSelected)
{
    m_poQuery->Execute(false);
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DatabaseQueryTest, ConditionsAreConsumedUnlessKept)
{
    m_poQuery->SelectWhereIntGreaterThan("DYN_cyclist.gene_i_potential", 4);
    m_poQuery->Execute(true);
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{5, 6}));
    // The subset is emptied so that finding 5 and 6 again proves the condition was kept, and not
    // that the old rows were still there.
    m_poSubset->Clear();
    m_poQuery->Execute(true);
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{5, 6}));
    // The conditions still apply to this run and are removed after it. Rows 5 and 6 are already
    // selected and aren't added twice, as the last check shows.
    m_poQuery->Execute(false);
    EXPECT_EQ(m_poQuery->GetNumConditions(), 0);
    EXPECT_EQ(m_poQuery->GetRootCondition()->GetConditionType(), ECONDITIONTYPE_And);
    // The second run has no condition left: every row is added to the selection.
    m_poQuery->Execute(false);
    // Riders 5 and 6 keep their places at the front; the other four are added after them in table
    // order.
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{5, 6, 1, 2, 3, 4}));
}

TEST_F(DatabaseQueryTest, ComparisonsByValueKind)
{
    // One comparison: the name shown when it fails, the function that adds its condition to the
    // query, and the rider keys expected.
    struct SCase
    {
        const char* m_szWhat;
        std::function<void(DBS_CQuery&)> m_fnAdd;
        std::vector<int> m_oSelected;
    };
    // With mask 6 (binary 110), potential 1 (001) shares no bit and drops out, while 2 to 6 each
    // share one. Totals above 2.0 are 2.5 and 3.0, as rider 4 has exactly 2.0. Rider 6 has no
    // team, so through the join its team name compares as an empty text, below "A", and its team
    // key as 0.
    const SCase aoCases[] = {
        {"int equal", [](DBS_CQuery& q) { q.SelectWhereIntEqual("DYN_cyclist.gene_i_potential", 3); }, {3}},
        {"int different", [](DBS_CQuery& q) { q.SelectWhereIntDifferent("DYN_cyclist.gene_i_potential", 3); }, {1, 2, 4, 5, 6}},
        {"int less", [](DBS_CQuery& q) { q.SelectWhereIntLessThan("DYN_cyclist.gene_i_potential", 3); }, {1, 2}},
        {"less or equal", [](DBS_CQuery& q) { q.Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_LessOrEqual, 2); }, {1, 2}},
        {"greater or equal", [](DBS_CQuery& q) { q.Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_GreaterOrEqual, 5); }, {5, 6}},
        {"bit and 6", [](DBS_CQuery& q) { q.Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_BitAnd, 6); }, {2, 3, 4, 5, 6}},
        {"float greater", [](DBS_CQuery& q) { q.SelectWhereFloatGreaterThan("DYN_cyclist.gene_f_total", 2.0f); }, {5, 6}},
        {"float equal", [](DBS_CQuery& q) { q.SelectWhereFloatEqual("DYN_cyclist.gene_f_total", 1.5f); }, {3}},
        {"text less", [](DBS_CQuery& q) { q.SelectWhereStringLessThan("DYN_cyclist.gene_sz_lastname", "R3"); }, {1, 2}},
        {"text through a join", [](DBS_CQuery& q) { q.SelectWhereStringEqual("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", "Beta"); }, {2, 4}},
        {"empty text comes first", [](DBS_CQuery& q) { q.SelectWhereStringLessThan("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", "A"); }, {6}},
        {"flag through two joins", [](DBS_CQuery& q) { q.SelectWhereIntEqual("DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace", 0); }, {2}},
        {"null foreign key compares 0", [](DBS_CQuery& q) { q.SelectWhereIntEqual("DYN_cyclist.fkIDteam.DYN_team.IDteam", 0); }, {6}},
    };
    LogCapture oLog;
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // The one query serves all the cases: Execute(false) has removed the previous condition,
        // and this removes the previous rows.
        m_poSubset->Clear();
        roCase.m_fnAdd(*m_poQuery);
        m_poQuery->Execute(false);
        EXPECT_EQ(m_fn_oSelected(), roCase.m_oSelected);
    }
}

TEST_F(DatabaseQueryTest, BitAndMatchesACommonBit)
{
    fnRiders(m_oDatabase)->DeleteAllRows();
    // 2 and 6 share a bit without being equal (010 and 110), so a match needs one common bit, not
    // the whole mask. 1 and 6 share none.
    const int iTwo = fnAddRider(m_oDatabase, "Two", m_iTeamA, 2);
    fnAddRider(m_oDatabase, "One", m_iTeamA, 1);
    m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_BitAnd, 6);
    m_poQuery->Execute(false);
    // The key comes from the call that added the row, so the test doesn't depend on how keys are
    // numbered after the table is emptied.
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{iTwo}));
}

TEST_F(DatabaseQueryTest, OperatorsCombineTheirChildren)
{
    // potential < 2 or (team is B and potential > 3)
    m_poQuery->SetRootOperator(ECONDITIONTYPE_Or);
    // Rider 1 passes here. Of team B's riders 2 and 4, only 4 has a potential above 3; riders 5
    // and 6 have one too, but 5 is in team A and 6 has no team.
    m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_LessThan, 2);
    DBS_CCondition* poAnd = m_poQuery->AddOperatorCondition(ECONDITIONTYPE_And);
    ASSERT_NE(poAnd, nullptr);
    poAnd->Add_iCondition("DYN_cyclist.fkIDteam", ECONDITIONTYPE_Equal, m_iTeamB);
    // The same kind of condition can be built from an accessor instead of a text path.
    poAnd->iAddCondition(DBS_CAccessor(&m_oDatabase, CYCLIST_POTENTIAL), ECONDITIONTYPE_GreaterThan, 3);
    m_poQuery->Execute(false);
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{1, 4}));

    // An Or without child holds for every row.
    m_poSubset->Clear();
    // The operator has to be set again, because the run above put the root back to And.
    m_poQuery->SetRootOperator(ECONDITIONTYPE_Or);
    m_poQuery->Execute(false);
    EXPECT_EQ(m_fn_oSelected().size(), 6u);

    LogCapture oLog;
    // A comparison can't be an operator: the root is still returned, as an And. Adding a child
    // with such a type gives null instead.
    EXPECT_EQ(m_poQuery->SetRootOperator(ECONDITIONTYPE_LessThan)->GetConditionType(), ECONDITIONTYPE_And);
    EXPECT_EQ(m_poQuery->AddOperatorCondition(ECONDITIONTYPE_Equal), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("not an operator"));
}

TEST_F(DatabaseQueryTest, CountsSelectTheTeamsOfMoreThanNineRiders)
{
    // Nine more riders join 1, 3 and 5 in team A, which makes 12.
    for (int i = 0; i < 9; ++i)
        fnAddRider(m_oDatabase, "A", m_iTeamA);
    // Naming the joined table makes the query add the team that each selected rider reaches,
    // besides the rider.
    m_poQuery->SelectTable("DYN_cyclist.fkIDteam.DYN_team");
    // Team A has 12 riders, team B 2.
    m_poQuery->GetRootCondition()->Add_CountCondition("DYN_cyclist.fkIDteam.DYN_team", ECONDITIONTYPE_GreaterThan, 9);
    m_poQuery->Execute(false);
    // Twelve riders lead to team A, yet it is selected once.
    EXPECT_EQ(m_fn_oSelected(1), (std::vector<int>{m_iTeamA}));
    EXPECT_EQ(m_fn_oSelected(0).size(), 12u);
}

TEST_F(DatabaseQueryTest, AListJoinSelectsTheRowOfEveryElement)
{
    DBS_CTableData* poTeams = fnTeams(m_oDatabase);
    // Column 3 is the leaders' list. Team A gets riders 5 and 2, team B rider 4, which must not
    // show up in the result.
    poTeams->GetColumn(3)->SetListSize(0, 2);
    poTeams->GetColumn(3)->iListSet(0, 0, 5);
    poTeams->GetColumn(3)->iListSet(0, 1, 2);
    poTeams->GetColumn(3)->SetListSize(1, 1);
    poTeams->GetColumn(3)->iListSet(1, 0, 4);
    // The fixture's query already has riders as its base table, so a query based on teams has to
    // be a new one.
    DBS_CQuery oQuery(m_poSubset.get());
    oQuery.SelectTable("DYN_team");
    const DBS_CAccessor oLeaders(&m_oDatabase, TEAM_LEADERS, CYCLIST);
    ASSERT_TRUE(oLeaders.IsListJoin());
    oQuery.Select(oLeaders);
    oQuery.SelectWhereStringEqual("DYN_team.gene_sz_name", "Alpha");
    oQuery.Execute(false);
    EXPECT_EQ(m_fn_oSelected(1), (std::vector<int>{m_iTeamA}));
    // The riders come in the order of the list, 5 before 2, not in key order.
    EXPECT_EQ(m_fn_oSelected(0), (std::vector<int>{5, 2}));
}

TEST_F(DatabaseQueryTest, AListElementIsCompared)
{
    DBS_CTableData* poTeams = fnTeams(m_oDatabase);
    for (int r = 0; r < 2; ++r)
    {
        poTeams->GetColumn(3)->SetListSize(r, 3);
        // Element 2 is 0 for team A and 10 for team B, so the comparison with 10 can tell them
        // apart.
        poTeams->GetColumn(3)->iListSet(r, 2, 10 * r);
    }
    DBS_CQuery oQuery(m_poSubset.get());
    oQuery.SelectTable("DYN_team");
    DBS_CCondition* poCondition = oQuery.Add_iCondition("DYN_team.gene_li_leaders", ECONDITIONTYPE_Equal, 10);
    // The condition is on the whole list column; the index picks the element that is compared in
    // each row.
    poCondition->SetListIndex(2);
    EXPECT_EQ(poCondition->GetDataType(), EDATATYPE_ListInt);
    oQuery.Execute(false);
    EXPECT_EQ(m_fn_oSelected(1), (std::vector<int>{m_iTeamB}));
}

TEST_F(DatabaseQueryTest, TheConstantOfAConditionCanBeChanged)
{
    DBS_CCondition* poCondition = m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Equal, 1);
    // The constant is replaced before the run, so rider 4 is selected and not rider 1.
    poCondition->iSet(4);
    m_poQuery->Execute(false);
    EXPECT_EQ(m_fn_oSelected(), (std::vector<int>{4}));
    LogCapture oLog;
    // The condition was made for an int, and setting a float constant on it is reported.
    m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Equal, 1)->fSet(1.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("DBS : Bad parameters !"));
}

TEST_F(DatabaseQueryTest, FaultsAreReported)
{
    LogCapture oLog;
    m_poQuery->Add_iCondition("DYN_cyclist.gene_sz_lastname", ECONDITIONTYPE_Equal, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("gene_sz_lastname not a int"));
    m_poQuery->Add_fCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Equal, 1.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("gene_i_potential not a float"));
    // Conditions are tested on rows of the base table, here riders, so a path that starts at the
    // teams is reported.
    m_poQuery->Add_iCondition("DYN_team.gene_f_budget", ECONDITIONTYPE_Equal, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("different base table DYN_cyclist DYN_team"));
    m_poQuery->SelectTable("DYN_team");
    EXPECT_TRUE(oLog.m_fn_bContains("different base table DYN_team:DYN_cyclist"));
    // Clears what the faulty calls may have left, so the run below has no condition to test.
    m_poQuery->ClearConditions();
    m_poQuery->Execute(false);
    // The path itself is valid; it is reported because the tables have to be selected before the
    // first Execute.
    m_poQuery->SelectTable("DYN_cyclist.fkIDteam.DYN_team");
    EXPECT_TRUE(oLog.m_fn_bContains("execute already called once"));
    EXPECT_EQ(m_poQuery->GetNumJoinTables(), 3);
}

TEST_F(DatabaseQueryTest, The129thConditionIsReported)
{
    // The constants run from 100 to 227 and no potential goes above 6, so each condition holds for
    // every rider and the full tree selects all six.
    for (int i = 0; i < DBS_MAX_CONDITION; ++i)
        ASSERT_NE(m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Different, 100 + i), nullptr);
    LogCapture oLog;
    EXPECT_EQ(m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Different, 0), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("DBS_MAX_CONDITION too small : 128"));
    m_poQuery->Execute(false);
    EXPECT_EQ(m_fn_oSelected().size(), 6u);
    // The run removed the 128 conditions, so there is room for new ones.
    EXPECT_NE(m_poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Equal, 2), nullptr);
}

TEST_F(DatabaseQueryTest, TheSelectionKeepsTheSubsetsSortedOrder)
{
    DBS_CAccessor oPotential(m_poSubset.get(), CYCLIST_POTENTIAL);
    // All rows are selected for the sort and then cleared, to show that the order outlives the
    // selection it was made with.
    m_poSubset->GetTableSubset(0)->SelectAllRows();
    oPotential.Sort(-1);
    m_poSubset->Clear();
    m_poQuery->SelectWhereIntLessThan("DYN_cyclist.gene_i_potential", 4);
    m_poQuery->Execute(false);
    DBS_CTableSubset* poRiders = m_poSubset->GetTableSubset(0);
    ASSERT_EQ(poRiders->GetNumRows(), 3);
    // Potentials 1, 2 and 3 pass the condition; in the descending order set before, 3 comes first
    // and 1 last.
    EXPECT_EQ(oPotential.iGet(EROW_SortedIndex, 0), 3);
    EXPECT_EQ(oPotential.iGet(EROW_SortedIndex, 2), 1);
}

} // namespace
