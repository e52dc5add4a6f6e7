// The stage race's rule tables, compared with the tables the containers must hold for each
// relief and each place of the stage in its race (first stage, a middle one, the last), with
// and without multi-player control; the builder on the stage races of the fixture database, and
// the stage race's control of a trapped team on its teams.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/tactics/stagerace/TourRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using CTourContainers = IRS2_CRulesContainer[eRaceLeaderType_Number];
using CTourEntries = std::vector<std::pair<std::string, float>>;

// The three places of a stage in its race.
const IRS2_STourStage g_oTourFirstStage{false, false};
// The first flag says that the race already has a general classification, the second that no stage
// follows. A middle stage therefore has the first flag alone, and the last stage has both.
const IRS2_STourStage g_oTourMiddleStage{true, false};
const IRS2_STourStage g_oTourLastStage{true, true};

// Reads a container out in its own rule order as (name, priority) pairs. Comparing two such lists
// with == checks the names, the exact priorities, the order and the number of rules at once. An
// empty container gives an empty list.
CTourEntries fnTourEntries(const IRS2_CRulesContainer& _roContainer)
{
    CTourEntries vecEntries;
    for (int i = 0; i < _roContainer.m_fn_iGetNumRules(); ++i)
        vecEntries.emplace_back(_roContainer.m_fn_szGetName(i), _roContainer.m_fn_fGetPriority(i));
    return vecEntries;
}

// Counts exact pairs: a rule of the same name at another priority does not count. That keeps
// "Control" at 45 apart from "Control" at 50. The floats are compared with ==, so pass the same
// literal the table uses.
int fnTourCount(const IRS2_CRulesContainer& _roContainer, const std::string& _strName, float _fPriority)
{
    const CTourEntries vecEntries = fnTourEntries(_roContainer);
    return static_cast<int>(std::count(vecEntries.begin(), vecEntries.end(), std::make_pair(_strName, _fPriority)));
}

// Looks for the name at whatever priority, which suits the checks that a rule is absent: a changed
// priority cannot hide it.
bool fnTourHolds(const IRS2_CRulesContainer& _roContainer, const std::string& _strName)
{
    const CTourEntries vecEntries = fnTourEntries(_roContainer);
    return std::any_of(vecEntries.begin(), vecEntries.end(), [&](const auto& _roEntry) { return _roEntry.first == _strName; });
}

// Text for failure messages. The missing classification is tested before the last-stage flag, so a
// stage with the flags {false, true} reads as "first".
const char* fnTourStageName(const IRS2_STourStage& _roStage)
{
    return !_roStage.m_bHasAlreadyTimeClass ? "first" : _roStage.m_bLastStage ? "last" : "middle";
}

// The two numbers must divide evenly: 160 riders over 16 teams fill the slots 0 to 9 of each team.
// Rider 37, for example, goes to team 37 % 16 = 5, slot 37 / 16 = 2.
constexpr int TOUR_NUM_RIDERS = 160;
constexpr int TOUR_NUM_TEAMS = 16;

// One stage of the fixture's stage races (stage keys race * 100 + number: races 20 of 3 stages,
// 23 of 40): 160 riders (ids 100...) in 16 teams, characteristics drawn from a seed, their
// classifications read as the race set-up reads them.
class CTourStageField
{
public:
    // The steps depend on one another: the race takes the addresses of the rider and team
    // managers, the riders need the race, the teams need the riders, and the strategy is built
    // last on the finished field. Stage id 2003 means stage 3 of race 20.
    explicit CTourStageField(int _iStageID)
        : m_oGame("stage_races"), m_oCourse(fnBuildCourse(fnTestRoute(12000.0f)))
    {
        // Set before the race is built, so that whatever draws from the run seed during set-up
        // repeats from run to run. The destructor clears it again.
        CRandom_fnSetRunSeed(3);
        m_poRace = std::make_unique<CTacticsRace>(fnRaceArguments(_iStageID, m_oCourse), &m_oManager, &m_oTeams);
        m_oManager.m_fn_vPopulate(m_poRace.get(), TOUR_NUM_RIDERS);
        // Row keys start at 1, so the team at index 0 has key 1 and the team at index 15 has key
        // 16.
        for (int t = 0; t < TOUR_NUM_TEAMS; ++t)
            m_oTeams.m_fn_poGetTeam(t)->m_fn_vSetRowKey(t + 1);
        // One generator serves the whole field, rider after rider, with 13 draws each. Adding a
        // characteristic to the list below, or reordering it, shifts the values of every later
        // draw.
        CRandomUnique oDraws(3);
        for (int i = 0; i < TOUR_NUM_RIDERS; ++i)
        {
            IRS2_CNormalCyclist& roRider = m_oManager.m_fn_roRider(i);
            IRS2_CTeam* poTeam = m_oTeams.m_fn_poGetTeam(i % TOUR_NUM_TEAMS);
            // The link is made in both directions: the team receives the rider and his slot, and
            // the rider receives his team. The rules start from a rider and reach his team, while
            // the team set-up goes the other way.
            poTeam->m_fn_vAddCyclist(&roRider);
            poTeam->m_fn_vSetCyclist(i / TOUR_NUM_TEAMS, &roRider);
            roRider.m_fn_vSetTeam(poTeam);
            IRS2_SCyclistCharacs& c = roRider.m_fn_roGetCharacs();
            for (float* pfValue : {&c.m_fRawMountainCopy, &c.m_fPlain, &c.m_fMountain, &c.m_fDownhill, &c.m_fSprint,
                                   &c.m_fAcceleration, &c.m_fHill, &c.m_fCobble, &c.m_fBaroudeur, &c.m_fTimeTrial,
                                   &c.m_fRecuperation, &c.m_fEndurance, &c.m_fResistance})
                *pfValue = oDraws.m_fn_fGetFloatRange(45.0f, 85.0f);
            roRider.m_fn_vReadRaceClassification();
        }
        // Runs after the loop, when every team has its ten riders; inside the loop it would see
        // teams half filled.
        m_oTeams.m_fn_vBuildValidTeams();
        m_poStrategy = std::make_unique<IRS2_CNormalStrategy>(*m_poRace);
    }
    // Ends the fixed run seed with the field, so that it does not carry over into the next case or
    // test.
    ~CTourStageField() { CRandom_fnClearRunSeed(); }

    // Members are destroyed in reverse order: the strategy goes before the race it refers to, and
    // the race before the managers whose addresses it was given. Keep the race and the strategy
    // below the managers.
    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
    // Held by pointer because the race can only be built in the constructor's body, after the run
    // seed is set; the strategy in turn needs the populated race.
    std::unique_ptr<CTacticsRace> m_poRace;
    std::unique_ptr<IRS2_CNormalStrategy> m_poStrategy;
};

} // namespace

// The rules of every container, counted by hand from the table of each relief: the common rules
// (23 on the flat, 21 on hills, 22 in the mountains, 24 on flat cobbles; one fewer for AELI,
// AMAR and AEQU), then those of the stage's place and the relief.
TEST(TourRulesTable, EveryContainerHoldsItsCountOfRulesPerReliefAndStage)
{
    // One row gives a relief, a place in the race and the rule count of each container. The
    // columns follow the numeric order of the leader types, since the check indexes them with the
    // container's number.
    struct SCase
    {
        int m_eRelief;
        IRS2_STourStage m_oStage;
        bool m_bMultiPlayer;
        // LDEO LTEM SDEO PDEO LCO1 LCO2 ETSP LACF LELI CAMG CAPT AELI AMAR ETPI RDEO RABO AEQU None
        int m_aiCounts[eRaceLeaderType_Number];
    };
    // Reading the flat rows: LDEO goes 27, 25, 26, because "Control" and "Train Return" leave
    // after the first stage and "End Tour Train Return" joins on the last. LTEM goes 23, 25, 25:
    // it gains "Control" and a chase, and the last stage swaps one chase for the other. The last
    // column shows the common rules alone (23 on the flat), and AEQU stands one below it (22).
    const SCase aoCases[] = {
        {eAIRuleType_Stage_Flat, g_oTourFirstStage, false, {27, 23, 29, 23, 25, 25, 28, 25, 23, 27, 26, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Flat, g_oTourMiddleStage, false, {25, 25, 29, 23, 25, 25, 28, 25, 23, 27, 26, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Flat, g_oTourLastStage, false, {26, 25, 29, 23, 26, 26, 28, 26, 23, 27, 26, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Hill, g_oTourFirstStage, false, {31, 21, 21, 31, 29, 22, 21, 29, 21, 29, 24, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Hill, g_oTourMiddleStage, false, {30, 24, 21, 31, 30, 23, 21, 30, 21, 29, 24, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Hill, g_oTourLastStage, false, {31, 24, 21, 31, 31, 24, 21, 31, 21, 29, 24, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Mountain, g_oTourFirstStage, false, {35, 22, 22, 22, 31, 23, 22, 31, 22, 30, 25, 26, 27, 25, 22, 22, 21, 22}},
        {eAIRuleType_Stage_Mountain, g_oTourMiddleStage, false, {35, 24, 22, 22, 32, 24, 22, 32, 22, 30, 25, 26, 27, 25, 22, 22, 21, 22}},
        {eAIRuleType_Stage_Mountain, g_oTourLastStage, false, {35, 25, 22, 22, 33, 25, 22, 33, 22, 30, 25, 26, 27, 25, 22, 22, 21, 22}},
        {eAIRuleType_Stage_Cobble_Flat, g_oTourFirstStage, false, {29, 24, 24, 24, 25, 25, 24, 25, 24, 28, 27, 28, 29, 27, 24, 24, 23, 24}},
        {eAIRuleType_Stage_Cobble_Flat, g_oTourMiddleStage, false, {27, 26, 24, 24, 25, 25, 24, 25, 24, 28, 27, 28, 29, 27, 24, 24, 23, 24}},
        {eAIRuleType_Stage_Cobble_Flat, g_oTourLastStage, false, {28, 26, 24, 24, 26, 26, 24, 26, 24, 28, 27, 28, 29, 27, 24, 24, 23, 24}},
        {eAIRuleType_Stage_Cobble_Hill, g_oTourFirstStage, false, {26, 21, 21, 21, 22, 22, 21, 22, 21, 25, 24, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Cobble_Hill, g_oTourMiddleStage, false, {24, 23, 21, 21, 22, 22, 21, 22, 21, 25, 24, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Cobble_Hill, g_oTourLastStage, false, {25, 23, 21, 21, 23, 23, 21, 23, 21, 25, 24, 25, 26, 24, 21, 21, 20, 21}},
        // Multi-player control: "CatchUp Leader" gives way to "NoMultiAIMythoControl", and no
        // chase, train, hardening or sprint preparation of the computer teams' own is left.
        {eAIRuleType_Stage_Flat, g_oTourFirstStage, true, {25, 23, 26, 23, 24, 24, 26, 24, 23, 27, 25, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Flat, g_oTourMiddleStage, true, {24, 24, 26, 23, 24, 24, 26, 24, 23, 27, 25, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Flat, g_oTourLastStage, true, {24, 24, 26, 23, 24, 24, 26, 24, 23, 27, 25, 27, 28, 27, 23, 23, 22, 23}},
        {eAIRuleType_Stage_Hill, g_oTourMiddleStage, true, {27, 23, 21, 28, 28, 22, 21, 28, 21, 29, 23, 25, 26, 24, 21, 21, 20, 21}},
        {eAIRuleType_Stage_Mountain, g_oTourMiddleStage, true, {30, 24, 22, 22, 30, 23, 22, 30, 22, 30, 24, 26, 27, 25, 22, 22, 21, 22}},
        {eAIRuleType_Stage_Cobble_Flat, g_oTourMiddleStage, true, {25, 25, 24, 24, 24, 24, 24, 24, 24, 28, 26, 28, 29, 27, 24, 24, 23, 24}},
        {eAIRuleType_Stage_Cobble_Hill, g_oTourMiddleStage, true, {22, 22, 21, 21, 21, 21, 21, 21, 21, 25, 23, 25, 26, 24, 21, 21, 20, 21}},
    };
    for (const SCase& c : aoCases)
    {
        // Fresh containers for each case, so that no count can include the rules of the case
        // before.
        CTourContainers aoContainers;
        IRS2_fnFillTourRules(aoContainers, c.m_eRelief, c.m_bMultiPlayer, c.m_oStage);
        // The expectations do not stop the test, so one run lists every container whose count is
        // off, with its relief, stage and number.
        for (int t = 0; t < eRaceLeaderType_Number; ++t)
            EXPECT_EQ(aoContainers[t].m_fn_iGetNumRules(), c.m_aiCounts[t])
                << "relief " << c.m_eRelief << ", " << fnTourStageName(c.m_oStage) << " stage, multi " << c.m_bMultiPlayer << ", container " << t;
    }
}

// The largest container: the favourite's on a mountain stage that opens the race.
TEST(TourRulesTable, TheFavouriteOfAMountainFirstStageHoldsThirtyFiveRulesInPriorityOrder)
{
    CTourContainers aoContainers;
    IRS2_fnFillTourRules(aoContainers, eAIRuleType_Stage_Mountain, false, g_oTourFirstStage);
    // Rules are listed from the highest priority down, the order in which they are tried. A new
    // rule must be entered here at its place, and the LDEO count of 35 in the count table must
    // change with it.
    const CTourEntries vecExpected = {
        {"Last Sprint", 1500.0f},
        {"Sprint and Follow", 1400.0f},
        {"Continue Attack At The End", 1300.0f},
        {"Sprint Intermediaire", 890.0f},
        {"No escape after Sprint Intermediaire", 845.0f},
        {"Follow Pilote When Escaped", 840.0f},
        {"Follow Sprinter When Escaped", 830.0f},
        {"Need Teammate Help", 750.0f},
        {"Grupetto", 725.0f},
        {"CatchUp Peloton", 700.0f},
        {"Dont Run After A Good Teammate!", 500.0f},
        {"CounterAttack Human When Escaped", 370.0f},
        {"CounterAttack At The End When Escaped", 365.0f},
        // Added after the common rule of the same priority: tried first.
        {"Attack For Ever", 360.0f},
        {"Attack At The End When Escaped", 360.0f},
        {"Counter Attack At The End", 355.0f},
        {"Se La Donne At The End", 352.0f},
        {"Attack At The End To Catchup Leader", 351.0f},
        {"Attack At The End", 350.0f},
        {"CatchUp Leader", 349.5f},
        {"Shouldn't Run In Escape", 349.0f},
        {"Continue Attack No Raton", 347.0f},
        {"Don't cooperate with ratons", 346.0f},
        {"Warn Raton", 345.0f},
        {"Free Effort", 285.0f},
        {"Escape", 190.0f},
        {"Harden At The End", 170.0f},
        {"Stage Victory Train Return", 150.0f},
        {"Don't Let Go Leader Teammate", 130.0f},
        {"Don't Let Go Big Group", 125.0f},
        {"Train Return", 100.0f},
        {"GoToAttackPosition", 90.0f},
        {"Control", 45.0f},
        {"Trapped Team Control", 42.0f},
        {"Protect Leader", 40.0f},
    };
    // The comparison covers order as well as content, so two rules of equal priority that change
    // places fail it, even though the counts stay the same.
    EXPECT_EQ(fnTourEntries(aoContainers[eRaceLeaderType_LDEO]), vecExpected);
}

// Spells out two more containers in full, on a flat and on a hilly middle stage, and spot-checks
// the lead-out man's. Together with the favourite's list they pin names and priorities that the
// count table cannot tell apart.
TEST(TourRulesTable, TheSprinterOfAFlatStageAndTheMountainBaroudeurHoldTheirRulesInPriorityOrder)
{
    CTourContainers aoFlat;
    IRS2_fnFillTourRules(aoFlat, eAIRuleType_Stage_Flat, false, g_oTourMiddleStage);
    // The 29 entries match the SDEO column of the flat rows. Compared with the mountain
    // favourite's list, this one has the two "for Last sprint" follow rules, the two "Bordure"
    // rules and "Prepare Sprint", and it lacks "Grupetto" and "Escape".
    const CTourEntries vecSprinter = {
        {"Last Sprint", 1500.0f},
        {"Sprint and Follow", 1400.0f},
        {"Continue Attack At The End", 1300.0f},
        {"Sprint Intermediaire", 890.0f},
        {"Follow Pilote for Last sprint", 860.0f},
        {"Follow Sprinter for Last sprint", 850.0f},
        {"No escape after Sprint Intermediaire", 845.0f},
        {"Follow Pilote When Escaped", 840.0f},
        {"Follow Sprinter When Escaped", 830.0f},
        {"Need Teammate Help", 750.0f},
        {"CatchUp Peloton", 700.0f},
        {"Dont Run After A Good Teammate!", 500.0f},
        {"Bordure", 470.0f},
        {"Bordure Goes on", 460.0f},
        {"CounterAttack Human When Escaped", 370.0f},
        {"CounterAttack At The End When Escaped", 365.0f},
        {"Attack At The End When Escaped", 360.0f},
        {"CatchUp Leader", 349.5f},
        {"Shouldn't Run In Escape", 349.0f},
        {"Continue Attack No Raton", 347.0f},
        {"Don't cooperate with ratons", 346.0f},
        {"Warn Raton", 345.0f},
        {"Prepare Sprint", 200.0f},
        {"Don't let leader come back", 160.0f},
        {"Stage Victory Train Return", 150.0f},
        {"Don't Let Go Big Group", 125.0f},
        {"GoToAttackPosition", 90.0f},
        {"Trapped Team Control", 42.0f},
        {"Protect Leader", 40.0f},
    };
    EXPECT_EQ(fnTourEntries(aoFlat[eRaceLeaderType_SDEO]), vecSprinter);
    // The lead-out man stops before the line and leads out intermediate sprints too.
    EXPECT_EQ(fnTourEntries(aoFlat[eRaceLeaderType_ETPI])[0], std::make_pair(std::string("Stop Sprinting"), 1600.0f));
    // Only the presence of these three rules is checked here, not their priority or position.
    for (const char* szName : {"Follow Pilote", "Lead Sprinter", "Prepare Sprint"})
        EXPECT_TRUE(fnTourHolds(aoFlat[eRaceLeaderType_ETPI], szName)) << szName;

    CTourContainers aoHill;
    IRS2_fnFillTourRules(aoHill, eAIRuleType_Stage_Hill, false, g_oTourMiddleStage);
    // The rules for the mountain classification stand in two places. Those from 670 to 610 come
    // before "Dont Run After A Good Teammate!" at 500, while the attacks at 350, 200 and 100 come
    // after it. "Escape" stands at 255 here, against 190 for the favourite in the mountains, so it
    // is tried before the attack at 200.
    const CTourEntries vecBaroudeur = {
        {"Last Sprint", 1500.0f},
        {"Sprint and Follow", 1400.0f},
        {"Continue Attack At The End", 1300.0f},
        {"Sprint Intermediaire", 890.0f},
        {"No escape after Sprint Intermediaire", 845.0f},
        {"Follow Pilote When Escaped", 840.0f},
        {"Follow Sprinter When Escaped", 830.0f},
        {"Need Teammate Help", 750.0f},
        {"CatchUp Peloton", 700.0f},
        {"Continue Attack For Mountain Classif", 670.0f},
        {"Counter Attack For Mountain Classif", 650.0f},
        {"Attack For Mountain Classif", 630.0f},
        {"No Escaped after moutain classif", 610.0f},
        {"Dont Run After A Good Teammate!", 500.0f},
        {"CounterAttack Human When Escaped", 370.0f},
        {"CounterAttack At The End When Escaped", 365.0f},
        {"Attack At The End When Escaped", 360.0f},
        {"Attack Until Escaped Baroudeur for MoutainClassif", 350.0f},
        {"CatchUp Leader", 349.5f},
        {"Shouldn't Run In Escape", 349.0f},
        {"Continue Attack No Raton", 347.0f},
        {"Don't cooperate with ratons", 346.0f},
        {"Warn Raton", 345.0f},
        {"Free Effort", 285.0f},
        {"Escape", 255.0f},
        {"Attack Baroudeur for MoutainClassif", 200.0f},
        {"Attack Position Alone Baroudeur for MoutainClassif", 100.0f},
        {"Trapped Team Control", 42.0f},
        {"Protect Leader", 40.0f},
    };
    EXPECT_EQ(fnTourEntries(aoHill[eRaceLeaderType_CAMG]), vecBaroudeur);
}

// The control and the chases of the classification's leaders follow the stage's place in the
// race, on every relief; the helpers who attack never call for help; nothing exceeds 64 rules.
TEST(TourRulesTable, TheControlAndTheChasesFollowTheStagesPlaceInTheRace)
{
    // The five containers that must gain the end-of-tour chase on the last stage. The other
    // containers are not checked for it here; the count table covers them.
    const int aiEndTourContainers[] = {eRaceLeaderType_LDEO, eRaceLeaderType_LTEM, eRaceLeaderType_LCO1, eRaceLeaderType_LCO2,
                                       eRaceLeaderType_LACF};
    // Steps through the reliefs by their numeric values, so it relies on the stage types from flat
    // to cobbled hill being consecutive. Each relief is filled six times: three places in the
    // race, each with and without multi-player control.
    for (int eRelief = eAIRuleType_Stage_Flat; eRelief <= eAIRuleType_Stage_Cobble_Hill; ++eRelief)
        for (const IRS2_STourStage& roStage : {g_oTourFirstStage, g_oTourMiddleStage, g_oTourLastStage})
            for (const bool bMulti : {false, true})
            {
                CTourContainers aoContainers;
                IRS2_fnFillTourRules(aoContainers, eRelief, bMulti, roStage);
                // A bool becomes 0 or 1 in std::to_string, so the message ends in "multi 0" or
                // "multi 1".
                const std::string strCase = "relief " + std::to_string(eRelief) + ", " + fnTourStageName(roStage) + " stage, multi " +
                                            std::to_string(bMulti);
                // Only the missing classification makes a stage the first one here; the last-stage
                // flag plays no part in it.
                const bool bFirst = !roStage.m_bHasAlreadyTimeClass;
                // The favourite's team controls the first stage, the race leader's the others.
                EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LDEO], "Control", 45.0f), bFirst ? 1 : 0) << strCase;
                // The control changes hands and priority together: 45 in the favourite's container
                // on the first stage, 50 in the race leader's from the second stage on. These two
                // checks hold with multi-player control too, as they stand before the branch that
                // skips the chases.
                EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LTEM], "Control", 50.0f), bFirst ? 0 : 1) << strCase;
                for (int t = 0; t < eRaceLeaderType_Number; ++t)
                {
                    EXPECT_LE(aoContainers[t].m_fn_iGetNumRules(), DEF_MAX_RULES) << strCase << ", container " << t;
                    // Adds up the rule at both of its priorities, so that a container outside the
                    // two leaders' cannot hold either form unnoticed.
                    const int iControls = fnTourCount(aoContainers[t], "Control", 45.0f) + fnTourCount(aoContainers[t], "Control", 50.0f);
                    // For the favourite's and the race leader's containers the count is compared
                    // with itself, which passes whatever it is, as the two checks above already
                    // fix their numbers. For every other container the expected value is 0.
                    EXPECT_EQ(iControls, t == eRaceLeaderType_LDEO || t == eRaceLeaderType_LTEM ? iControls : 0)
                        << strCase << ", container " << t;
                }
                // These are the three containers whose common rules are one fewer in the count
                // table.
                for (const int t : {eRaceLeaderType_AELI, eRaceLeaderType_AMAR, eRaceLeaderType_AEQU})
                    EXPECT_FALSE(fnTourHolds(aoContainers[t], "Need Teammate Help")) << strCase << ", container " << t;
                if (bMulti)
                {
                    // Looks by name alone through every container, so none of these rules may
                    // appear under multi-player control, at whatever priority.
                    for (int t = 0; t < eRaceLeaderType_Number; ++t)
                        for (const char* szName : {"Train Return", "End Tour Train Return", "Don't Let Go Leader Teammate", "CatchUp Leader",
                                                   "Stage Victory Train Return", "Don't Let Go Big Group", "Harden At The End",
                                                   "Prepare Sprint Intermediaire"})
                            EXPECT_FALSE(fnTourHolds(aoContainers[t], szName)) << szName << ", " << strCase << ", container " << t;
                    // The checks below expect "Train Return" and "End Tour Train Return" in some
                    // containers, which the loop above has just ruled out for multi-player
                    // control.
                    continue;
                }
                // The first stage's favourite chases a breakaway as the race leader does later.
                EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LDEO], "Train Return", 100.0f),
                          bFirst || (eRelief == eAIRuleType_Stage_Mountain && !roStage.m_bLastStage) ? 1 : 0)
                    << strCase;
                // Before the last stage exactly one of the two containers holds "Train Return". On
                // a first stage it is LDEO's; on a middle stage it is LTEM's, except in the
                // mountains, where LDEO's keeps it. On the last stage neither has it, and the
                // end-of-tour chase takes its place.
                EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LTEM], "Train Return", 100.0f),
                          !bFirst && !roStage.m_bLastStage && eRelief != eAIRuleType_Stage_Mountain ? 1 : 0)
                    << strCase;
                // The chase appears once in each of the five on the last stage and not at all
                // before it, whatever the relief.
                for (const int t : aiEndTourContainers)
                    EXPECT_EQ(fnTourCount(aoContainers[t], "End Tour Train Return", 100.0f), roStage.m_bLastStage ? 1 : 0)
                        << strCase << ", container " << t;
            }
}

// Takes the one pair of flags that the three named stages leave out: a last stage, but no
// classification yet. The fill reports it once and still produces usable tables.
TEST(TourRulesTable, ALastStageWithoutAGeneralClassificationIsReportedAndFilledAnyway)
{
    // Created before the fill, so that the report raised during it is counted.
    CRaceReports oReports;
    CTourContainers aoContainers;
    IRS2_fnFillTourRules(aoContainers, eAIRuleType_Stage_Flat, false, IRS2_STourStage{false, true});
    // The \xe9 escapes are single Latin-1 bytes, so the text must match byte for byte; saving it
    // as UTF-8 would break the match. Each escape ends where it should because the letters after
    // it, n and r, are not hexadecimal digits.
    EXPECT_EQ(oReports.m_fn_uiCount("Fin de tour et pas de classement g\xe9n\xe9ral"), 1u);
    // The two flags act independently. Without a classification the favourite gets the first
    // stage's "Control" and "Train Return"; the last-stage flag adds the end-of-tour chase on top,
    // so both chases end up in one container.
    EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LDEO], "Control", 45.0f), 1);
    EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LDEO], "Train Return", 100.0f), 1);
    EXPECT_EQ(fnTourCount(aoContainers[eRaceLeaderType_LDEO], "End Tour Train Return", 100.0f), 1);
    // Of the two chases at 100 the one added last, the end of the tour's, is tried first.
    const CTourEntries vecEntries = fnTourEntries(aoContainers[eRaceLeaderType_LDEO]);
    // Searches for name and priority together. The earlier iterator is the rule tried first, so
    // the comparison below reads as a comparison of positions.
    const auto itEnd = std::find(vecEntries.begin(), vecEntries.end(), std::make_pair(std::string("End Tour Train Return"), 100.0f));
    const auto itTrain = std::find(vecEntries.begin(), vecEntries.end(), std::make_pair(std::string("Train Return"), 100.0f));
    EXPECT_LT(itEnd, itTrain);

    // The contrast: a last stage with a classification is an ordinary case and must raise no
    // report of whatever text.
    CRaceReports oQuiet;
    CTourContainers aoLater;
    IRS2_fnFillTourRules(aoLater, eAIRuleType_Stage_Flat, false, g_oTourLastStage);
    EXPECT_EQ(oQuiet.m_fn_uiCountAll(), 0u);
}

// The stage strategies end by building the tables for the stage's relief and place in its race;
// a custom tour of 40 stages sets up with the one report of the stages it does not look at, and
// every table stays within its bounds.
TEST(TourRulesBuilder, TheStageStrategiesBuildTheTablesOfTheStageAndItsPlaceInTheRace)
{
    // Each case names a stage key, the relief to give it, the place the builder must work out and
    // the number of reports. Key 2003 is the third of three stages and 2340 the fortieth of forty,
    // so both must come out as last stages.
    struct SCase
    {
        int m_iStageID;
        int m_eRelief;
        IRS2_STourStage m_oStage;
        std::size_t m_uiReports;
    } const aoCases[] = {
        {2001, eAIRuleType_Stage_Flat, g_oTourFirstStage, 0},
        {2002, eAIRuleType_Stage_Hill, g_oTourMiddleStage, 0},
        {2003, eAIRuleType_Stage_Mountain, g_oTourLastStage, 0},
        {2301, eAIRuleType_Stage_Flat, g_oTourFirstStage, 1},
        {2340, eAIRuleType_Stage_Flat, g_oTourLastStage, 0},
    };
    for (const SCase& c : aoCases)
    {
        // Created before the field, so the expected number covers the reports of the race's set-up
        // as well as those of the strategies.
        CRaceReports oReports;
        CTourStageField oField(c.m_iStageID);
        // Fatal on purpose of the check that follows: with another race type there would be no
        // stage-race tables to compare, as the next test shows.
        ASSERT_EQ(oField.m_poRace->m_fn_iGetRaceRuleType(), eAIRuleType_Race_Tour) << c.m_iStageID;
        // Every case runs on the same 12000 test route, so the relief is set by hand. It must be
        // set before the strategies are computed, because the tables are chosen by it.
        oField.m_poRace->m_fn_vSetStageRuleType(c.m_eRelief);
        oField.m_poStrategy->m_fn_vComputeStageStrategies();
        EXPECT_EQ(oReports.m_fn_uiCountAll(), c.m_uiReports) << c.m_iStageID;
        // Mode 0 means no multi-player control, which is why the expected tables below are filled
        // with false.
        EXPECT_EQ(oField.m_poRace->m_fn_iGetMultiPlayerControlMode(), 0) << c.m_iStageID;
        CTourContainers aoExpected;
        // The expected tables come from the same fill function, given the relief and place written
        // in the case. The test therefore checks what the builder passes to it; the contents
        // themselves are pinned by the table tests above.
        IRS2_fnFillTourRules(aoExpected, c.m_eRelief, false, c.m_oStage);
        for (int t = 0; t < eRaceLeaderType_Number; ++t)
            EXPECT_EQ(fnTourEntries(oField.m_poStrategy->m_fn_roGetTourRules(t)), fnTourEntries(aoExpected[t]))
                << c.m_iStageID << ", container " << t;
    }
}

// A one-day race has no stage-race tables.
TEST(TourRulesBuilder, AOneDayRaceBuildsNoStageRaceTable)
{
    // Stage 2002 belongs to a stage race and would get tables. Only the race type is changed
    // before the builder runs, so the empty containers follow from that type alone.
    CTourStageField oField(2002);
    oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic);
    oField.m_poStrategy->m_fn_vBuildTourRules();
    for (int t = 0; t < eRaceLeaderType_Number; ++t)
        EXPECT_EQ(oField.m_poStrategy->m_fn_roGetTourRules(t).m_fn_iGetNumRules(), 0) << t;
}

// The stage race's "Trapped Team Control": a team with nobody up the road controls its group,
// except that the favourite's team (LDEO) leaves the control to a team that holds both the
// favourite and the race leader (LTEM).
TEST(TourRulesBehaviour, TheFavouritesTeamLeavesTheControlToTheTeamHoldingTheRaceLeader)
{
    // A team's mask has one bit per leader type, so one team can hold several kinds of leader at
    // once: LDEO | LTEM is a team with both the favourite and the race leader.
    const int LDEO = 1 << eRaceLeaderType_LDEO;
    const int LTEM = 1 << eRaceLeaderType_LTEM;
    struct SCase
    {
        const char* m_szName;
        int m_iOwnMask;
        int m_iOtherMask;
        int m_eTactic;
    } const aoCases[] = {
        {"the other team holds favourite and leader", LDEO, LDEO | LTEM, eAI_Tactic_NotInitialized},
        {"the other team holds a favourite only", LDEO, LDEO, eAI_Tactic_Control},
        {"no favourite here", 0, LDEO | LTEM, eAI_Tactic_Control},
        {"both here", LDEO | LTEM, LDEO | LTEM, eAI_Tactic_NotInitialized},
    };
    for (const SCase& c : aoCases)
    {
        // A new field for each case, so that the masks set for one case do not remain for the
        // next.
        CTourStageField oField(2002);
        std::vector<int> vecEveryone(TOUR_NUM_RIDERS);
        for (int i = 0; i < TOUR_NUM_RIDERS; ++i)
            vecEveryone[static_cast<std::size_t>(i)] = i;
        // All 160 riders ride in a single group, so no team has anybody up the road and the masks
        // alone decide the outcome.
        oField.m_oManager.m_fn_roAddGroup(vecEveryone, 0);
        // Rider 0, who decides below, belongs to team 0 (0 % 16), so this is his own team's mask.
        // Team 5 stands for the other team, and its riders (5, 21, 37 and so on) are in the same
        // group.
        oField.m_oTeams.m_fn_poGetTeam(0)->m_fn_vSetLeaderTypeMask(c.m_iOwnMask);
        oField.m_oTeams.m_fn_poGetTeam(5)->m_fn_vSetLeaderTypeMask(c.m_iOtherMask);
        // The effort starts at 0 and the target at a real rider, so the checks below can only pass
        // if the rule writes 0.89 and clears the target itself.
        float fEffort = 0.0f;
        IRS2_CAbstractCyclist* poTarget = &oField.m_oManager.m_fn_roRider(1);
        EXPECT_EQ(IRS2_fnRuleTourTrappedTeamControl(oField.m_poStrategy.get(), &oField.m_oManager.m_fn_roRider(0), &fEffort, &poTarget, nullptr),
                  c.m_eTactic)
            << c.m_szName;
        // Effort and target are checked only when the rule takes control. When it returns
        // eAI_Tactic_NotInitialized it has made no decision, and the test asks nothing of the two
        // values.
        if (c.m_eTactic == eAI_Tactic_Control)
        {
            EXPECT_FLOAT_EQ(fEffort, 0.89f) << c.m_szName;
            EXPECT_EQ(poTarget, nullptr) << c.m_szName;
        }
    }
}
