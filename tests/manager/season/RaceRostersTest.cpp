// The race and classic rosters on the rosters fixture: race 20 (country 1, four riders a
// team) is ridden by team 1 (country 1), whose rider 3 plans it, whose type-15 leader 1 rides
// it always and whose type-16 leader 2 has no chance there; and by team 3.
#include "RosterTestSupport.h"

#include "services/ResourceManager.h"
#include "manager/base/SortedList.h"
#include "manager/season/GameProcess_RosterClassic.h"
#include "manager/season/GameProcess_RosterRace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test drives the two roster processes directly through m_fn_vOnPrepareRace and reads the
// result back from the database. A start list reaches them as a file on disk, and a process takes
// it into account once its own signal has set its m_bUseFile.
class RaceRostersTest : public CRosterFixture
{
protected:
    RaceRostersTest() : CRosterFixture(4)
    {
        // The manager has to exist before its singleton is asked for the import folder, and the
        // folder has to exist before a test writes a list into it.
        RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
        m_strImport = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(12);
        std::filesystem::create_directories(m_strImport);
    }
    // This body runs before the members are destroyed, so both roster processes outlive the
    // resource manager.
    ~RaceRostersTest() override { RessourceManager::m_fn_vDestroy(); }
    void m_fn_vWriteStartList(const std::string& _strText)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a process reads it. Opening it truncates the file, so each call replaces the previous
        // list, and binary mode keeps stray bytes as they are.
        std::ofstream(m_strImport + "Avril.xml", std::ios::binary) << _strText;
    }
    // The score the helper gives, drawn with the same seed.
    template <typename TScore>
    float m_fn_fScore(TScore _fnScore)
    {
        GM2_CSortedList oList(10, 1);
        // Seeding just before each scoring gives every call the same random draws, so the
        // difference between two scores shows only what the test changed.
        CRandom_fnSetRunSeed(21);
        _fnScore(oList);
        return oList.m_fn_fGetValue(0);
    }

    std::string m_strImport;
    GM2_CGameProcess_RosterRace m_oRace;
    GM2_CGameProcess_RosterClassic m_oClassic;
};

} // namespace

TEST_F(RaceRostersTest, ACustomStartListMovesTheTeamsFormerRidersAwayAndLowersTheMinimum)
{
    // Riders 12 and 13 are the valid entries; ids 0 and 999 must drop out without spoiling the
    // rest of the team. The XML comment between the teams checks that nodes other than teams are
    // passed over.
    m_fn_vWriteStartList("<List><Team id=\"1\"><Rider id=\"12\"/><Rider id=\"13\"/><Rider id=\"0\"/><Rider id=\"999\"/>"
                         "</Team><!-- a comment --><Team id=\"77\"><Rider id=\"14\"/></Team></List>");
    RegFire1(UseFileToCreateRaceRoster(), 1);
    EXPECT_EQ(m_oRace.m_bUseFile, 1);
    EXPECT_EQ(m_oClassic.m_bUseFile, 0);
    CRandom_fnSetRunSeed(1);
    m_oRace.m_fn_vOnPrepareRace(20, 201);
    EXPECT_EQ(m_fn_aiRoster(20, 1), (std::vector<int>{12, 13}));
    // Riders 1 to 11 were team 1's own and the list names none of them, so all are moved to team
    // 62.
    for (int iCyclist = 1; iCyclist <= 11; ++iCyclist)
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), 62) << iCyclist;
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 12), 1);
    // Rider 14 is listed only under the unknown team 77, so he stays in team 2.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 14), 2);
    EXPECT_EQ(m_fn_iGet(STA_race_gene_i_riders_min, 20), 1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("rider 999 of team 1 is not in the game"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("team 77 is not in the game"));
    // Team 3, not in the list, gets its riders by the rules.
    EXPECT_EQ(m_fn_aiRoster(20, 3).size(), 4u);
}

TEST_F(RaceRostersTest, BadStartListsFallBackOnTheRules)
{
    RegFire1(UseFileToCreateClassicRoster(), 1);
    // The fourth text is well-formed but holds 2 << 20 = 2,097,152 spaces. The fifth has a team
    // without an id, a rider without one and a negative id. It must stay last, because the checks
    // after the loop read the state it leaves.
    const std::string astrFiles[] = {
        "not xml at all <<<",
        "",
        "<List/>",
        "<List><Team id=\"1\">" + std::string(2 << 20, ' ') + "</Team></List>",
        "<List><Team><Rider id=\"3\"/></Team><Team id=\"1\"><Rider/><Rider id=\"-5\"/></Team></List>",
    };
    for (const std::string& strFile : astrFiles)
    {
        m_fn_vWriteStartList(strFile);
        CRandom_fnSetRunSeed(1);
        m_oClassic.m_fn_vOnPrepareRace(20, 201);
        // The same process and database serve every text, so each run also has to replace the
        // roster of the run before.
        EXPECT_LE(m_fn_aiRoster(20, 3).size(), 4u);
    }
    // The last list names team 1 with no valid rider: an empty roster, the team out.
    EXPECT_TRUE(m_fn_aiRoster(20, 1).empty());
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 20), 6);
}

TEST_F(RaceRostersTest, ATeamListingMoreThanNineRidersRidesTheFirstNineAndTakesThemAll)
{
    // Team 3 lists eleven riders: six of team 1, five of team 2.
    std::string strTeam;
    for (int iCyclist : {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16})
        strTeam += "<Rider id=\"" + std::to_string(iCyclist) + "\"/>";
    m_fn_vWriteStartList("<List><Team id=\"3\">" + strTeam + "</Team></List>");
    RegFire1(UseFileToCreateRaceRoster(), 1);
    CRandom_fnSetRunSeed(1);
    m_oRace.m_fn_vOnPrepareRace(20, 201);
    // The roster keeps the order of the list: riders 1 to 6, then 12, 13 and 14 make nine. Riders
    // 15 and 16 are over the limit but still change team.
    EXPECT_EQ(m_fn_aiRoster(20, 3), (std::vector<int>{1, 2, 3, 4, 5, 6, 12, 13, 14}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Too many cyclists in roster"));
    for (int iCyclist : {15, 16})
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), 3) << iCyclist;
    // Their former team 1 keeps its other riders and gets its roster by the rules.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 7), 1);
    // Riders 1 to 6 now belong to team 3, so the rules must fill team 1's roster from those it has
    // left.
    for (int iCyclist : m_fn_aiRoster(20, 1))
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), 1) << iCyclist;
}

TEST_F(RaceRostersTest, ARiderListedForTwoTeamsRidesForOneOnly)
{
    m_fn_vWriteStartList("<List><Team id=\"1\"><Rider id=\"12\"/><Rider id=\"7\"/></Team>"
                         "<Team id=\"3\"><Rider id=\"21\"/><Rider id=\"12\"/><Rider id=\"21\"/></Team></List>");
    RegFire1(UseFileToCreateRaceRoster(), 1);
    m_oRace.m_fn_vOnPrepareRace(20, 201);
    const std::vector<int> aiFirst = m_fn_aiRoster(20, 1);
    const std::vector<int> aiSecond = m_fn_aiRoster(20, 3);
    const bool bFirst = std::count(aiFirst.begin(), aiFirst.end(), 12) == 1;
    const bool bSecond = std::count(aiSecond.begin(), aiSecond.end(), 12) == 1;
    // Either team may keep rider 12. The two flags differ only when he is in exactly one roster,
    // so riding for both or for neither fails.
    EXPECT_NE(bFirst, bSecond);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 12), bFirst ? 1 : 3);
    EXPECT_EQ(std::count(aiSecond.begin(), aiSecond.end(), 21), 1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("rider 12 is listed twice"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("rider 21 is listed twice"));
}

// Start lists cut, spliced and sprinkled with stray bytes: the rosters stay rosters of riders
// the game has, never more than nine, and nothing breaks.
TEST_F(RaceRostersTest, DamagedStartListsNeverBreakTheRosters)
{
    const std::string strValid = "<List><Team id=\"1\"><Rider id=\"12\"/><Rider id=\"13\"/></Team>"
                                 "<Team id=\"3\"><Rider id=\"21\"/><Rider id=\"4\"/><Rider id=\"22\"/></Team></List>";
    // The array has no terminator of its own; the '\0' is one of the stray bytes. sizeof therefore
    // gives the 15 choices, drawn below as indices 0 to 14.
    const char acStray[] = {'<', '>', '/', '"', '=', '0', '9', '-', ' ', '\0', '\xff', 'i', 'd', '&', '!'};
    RegFire1(UseFileToCreateRaceRoster(), 1);
    RegFire1(UseFileToCreateClassicRoster(), 1);
    DBS_CAccessor oCyclists(m_poDatabase.get(), DYN_cyclist_IDcyclist);
    CRandom_fnSetRunSeed(5);
    CRandom* poRandom = fn_poGetRandom();
    for (int iCase = 0; iCase < 200; ++iCase)
    {
        // Each case starts again from the valid text, so damage does not pile up in the file. The
        // database is not reset, so team changes carry over from case to case.
        std::string strFile = strValid;
        const int iNumEdits = poRandom->m_fn_iGetIntRange(1, 4);
        // An earlier edit can leave the text empty, and the position range would then be 0 to -1.
        for (int iEdit = 0; iEdit < iNumEdits && !strFile.empty(); ++iEdit)
        {
            const std::size_t uiAt =
                static_cast<std::size_t>(poRandom->m_fn_iGetIntRange(0, static_cast<int>(strFile.size()) - 1));
            // The length may run past the end of the text; erase and substr both stop at the end.
            const std::size_t uiLength = static_cast<std::size_t>(poRandom->m_fn_iGetIntRange(1, 12));
            switch (poRandom->m_fn_iGetIntRange(0, 3))
            {
            case 0: strFile.erase(uiAt, uiLength); break;
            // substr returns a copy, so the string can safely be inserted into itself. At position
            // 0 with length 5, "<List>" becomes "<List<List>".
            case 1: strFile.insert(uiAt, strFile.substr(uiAt, uiLength)); break;
            case 2: strFile.resize(uiAt); break;
            default: strFile[uiAt] = acStray[poRandom->m_fn_iGetIntRange(0, static_cast<int>(sizeof(acStray)) - 1)]; break;
            }
        }
        m_fn_vWriteStartList(strFile);
        // The processes take turns, so each also meets the rosters and team changes left by the
        // other.
        if (iCase % 2 == 0)
            m_oRace.m_fn_vOnPrepareRace(20, 201);
        else
            m_oClassic.m_fn_vOnPrepareRace(20, 201);
        std::vector<int> aiEntered;
        for (int iTeam : {1, 3})
        {
            const std::vector<int> aiRoster = m_fn_aiRoster(20, iTeam);
            // The bound is nine, not the race's four places, because a team named in the list may
            // bring more riders than the rules would give it.
            EXPECT_LE(aiRoster.size(), 9u) << strFile;
            for (int iCyclist : aiRoster)
            {
                EXPECT_TRUE(oCyclists.IsKey(iCyclist)) << iCyclist << " in " << strFile;
                EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), iTeam) << iCyclist << " in " << strFile;
            }
            aiEntered.insert(aiEntered.end(), aiRoster.begin(), aiRoster.end());
        }
        // Sorting both teams' riders together puts equal ids side by side, so one search finds a
        // rider entered twice in a team or once in each.
        const std::vector<int> aiSorted = fnSorted(aiEntered);
        EXPECT_EQ(std::adjacent_find(aiSorted.begin(), aiSorted.end()), aiSorted.end()) << strFile;
    }
}

TEST_F(RaceRostersTest, PlannedRidersAndSureLeadersEnterAndOnlyHelperTypesFillTheRest)
{
    for (int iSeed = 1; iSeed <= 10; ++iSeed)
    {
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
        m_oRace.m_fn_vOnPrepareRace(20, 201);
        const std::vector<int> aiRoster = m_fn_aiRoster(20, 1);
        // This must stop the test on a wrong size, since the next lines index the first two
        // places.
        ASSERT_EQ(aiRoster.size(), 4u) << iSeed;
        EXPECT_EQ(aiRoster[0], 1) << iSeed; // type 15 at 100 %
        EXPECT_EQ(aiRoster[1], 3) << iSeed; // planned
        for (int iRider : aiRoster)
        {
            const int iType = m_fn_iGet(DYN_cyclist_fkIDtype_leader, iRider);
            // Leader 2, of type 16, would fail here if he were used to fill a place.
            EXPECT_TRUE(iRider == 1 || iType == 25 || iType == 26 || iType == 33) << iRider;
        }
    }
    // A planned rider is also a scored helper: passed over, never twice.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Pas assez de personne"));

    // One place: the leader keeps it, the planned rider is removed again.
    m_fn_vSet(STA_race_gene_i_riders_per_team, 20, 1);
    m_oRace.m_fn_vOnPrepareRace(20, 201);
    EXPECT_EQ(m_fn_aiRoster(20, 1), std::vector<int>{1});
    EXPECT_TRUE(m_oLog.m_fn_bContains("Le roster de l'\xe9quipe Alpha est submerg\xe9 d'inscription de leaders"));
}

TEST_F(RaceRostersTest, ALadderClassicScoresEveryRider)
{
    // With the ladder signal answering 1, the restriction to helper types no longer holds, so
    // rider 2 can enter, which the ordinary rules deny him in this race.
    CIntAnswer oLadder(IsLadderSignal(), 1);
    CRandom_fnSetRunSeed(3);
    m_oClassic.m_fn_vOnPrepareRace(20, 201);
    const std::vector<int> aiRoster = m_fn_aiRoster(20, 1);
    ASSERT_EQ(aiRoster.size(), 4u);
    // The two leaders, the best riders, are scored like the others.
    EXPECT_EQ(std::count(aiRoster.begin(), aiRoster.end(), 2), 1);
}

TEST_F(RaceRostersTest, TheHelperScoresCountTheHomeBonusAndOnCobblesTheCobbleCharacteristic)
{
    // Rider 3: country 1, total 330, characteristics 66; race 20 in country 1.
    const float fAway = m_fn_fScore([this](GM2_CSortedList& _roList) { m_oRace.m_fn_vScoreHelper(_roList, 3, 20, 5); });
    // Race and rider are of country 1 in both calls; only the team's country changes, from 5 to 1.
    // When all three agree the score is 3 higher.
    const float fHome = m_fn_fScore([this](GM2_CSortedList& _roList) { m_oRace.m_fn_vScoreHelper(_roList, 3, 20, 1); });
    m_fn_vSet(DYN_cyclist_fkIDcountry, 3, 6);
    // Rider and team now share country 6 while the race stays in country 1, which is worth 1 point
    // over the away score.
    const float fTeamOnly = m_fn_fScore([this](GM2_CSortedList& _roList) { m_oRace.m_fn_vScoreHelper(_roList, 3, 20, 6); });
    EXPECT_FLOAT_EQ(fHome - fAway, 3.0f);
    EXPECT_FLOAT_EQ(fTeamOnly - fAway, 1.0f);

    m_fn_vSet(DYN_cyclist_fkIDcountry, 3, 1);
    auto fnClassic = [this](int _iTeamCountry, bool _bCobbles) {
        return m_fn_fScore([&](GM2_CSortedList& _roList) { m_oClassic.m_fn_vScoreHelper(_roList, 3, 20, _iTeamCountry, _bCobbles); });
    };
    EXPECT_FLOAT_EQ(fnClassic(1, false) - fnClassic(5, false), 4.0f);
    // Off cobbles: 5 x (330 - 270) / 100 and, flat first stage, 5 x (66 - 60) / 20.
    EXPECT_NEAR(fnClassic(5, false) - fnClassic(5, true), 1.5f, 1e-4f);
    // On cobbles only the cobble characteristic counts: 10 x (66 - 60) / 20.
    const float fCobbles = fnClassic(5, true);
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_charac_f_cobble).fSet(EROW_Key, 3, 80.0f);
    // Raising the cobble characteristic from 66 to 80 adds 10 x 14 / 20 = 7.
    EXPECT_FLOAT_EQ(fnClassic(5, true) - fCobbles, 7.0f);
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_total_carac).fSet(EROW_Key, 3, 370.0f);
    // Off cobbles the total going from 330 to 370 would add 5 x 40 / 100 = 2; on cobbles the gain
    // must remain 7.
    EXPECT_FLOAT_EQ(fnClassic(5, true) - fCobbles, 7.0f);
}
