// Which teams ride a race: the automatic selection by the race's list, by priority and by draw,
// the divisions it moves, the clearing of every participation, the national teams, and the
// custom start lists read from the player's exports (checked, loaded, and fuzzed).
#include "ManagerTestSupport.h"

#include "services/ResourceManager.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers GetMaxTeamsInRace with a fixed count while it lives (connected after the manager,
// whose mode rule it overrides).
class CMaxTeamsAnswer
{
public:
    // The slot is bound to this object's address, so the object has to stay where it was built.
    // Tests keep it as a local in the scope of the InviteTeams calls it is meant to govern.
    explicit CMaxTeamsAnswer(int _iMax) : m_iMax(_iMax)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CMaxTeamsAnswer::m_fn_iGet);
        Reg_fnConnect(GetMaxTeamsInRace(), &m_oSlot);
    }
    // The race asked about is ignored: the same maximum holds for whichever race the selection
    // fills.
    int m_fn_iGet(int) const { return m_iMax; }

private:
    int m_iMax;
    Reg_CSlot<int(int)> m_oSlot;
};

// The participation fixture: clubs 1 to 7 (priorities 5, 9, 0, 3, 7, 1, 0; divisions 10, 11,
// 11, 5, 7, 6, 8), pseudo teams 61 and 62, national teams 70 (country 1, division 10) and 71
// (country 2, division 9). Race 1 lists teams 5, 4, 1, 2; race 2 lists team 5.
class RaceSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The run seed is fixed before anything draws, so the clubs drawn to fill a race are the
        // same on each run.
        CRandom_fnSetRunSeed(28);
        m_poDatabase = fnLoadFixture("participation");
    }
    void TearDown() override
    {
        // The manager was given a raw pointer to the database, so it goes first, while the
        // database is still there.
        m_poManager.reset();
        CRandom_fnClearRunSeed();
    }
    GM2_CGameManager_Abstract& m_fn_roNew(int _iMode)
    {
        // The mode is written to the configuration row as well as given to the factory, so that a
        // reader of the database and the manager agree on it.
        DBS_CAccessor(m_poDatabase.get(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, _iMode);
        // Assigning builds the new manager before the old one is destroyed. A test that also
        // replaces the database must therefore reset the manager itself first.
        m_poManager = GM2_fnNewGameManager(_iMode, m_poDatabase.get());
        return *m_poManager;
    }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    // The teams listed for a race, in row order, and their states.
    std::vector<int> m_fn_aiTeamsOf(int _iRace)
    {
        // Two columns of the same table are read side by side by row position, not by key. The
        // result keeps the order of the rows, which lets tests compare the order in which teams
        // were chosen.
        DBS_CAccessor oTeam(m_poDatabase.get(), DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_team_race_fkIDrace);
        std::vector<int> aiTeams;
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
            if (oRace.iGet(EROW_Index, i) == _iRace)
                aiTeams.push_back(oTeam.iGet(EROW_Index, i));
        return aiTeams;
    }
    // The accessor is given a table here instead of a column, since the row count is all that is
    // read from it.
    int m_fn_iNumRows(int _iTable) { return DBS_CAccessor(m_poDatabase.get(), _iTable).GetNumRows(); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

const std::set<int> g_oNeverDrawn = {61, 62, 70, 71};

} // namespace

// The list is 5, 4, 1, 2 and the maximum is 3, so the selection stops before team 2.
TEST_F(RaceSelectionTest, TheRacesListInvitesItsFirstTeamsUpToTheMaximum)
{
    m_fn_roNew(GM2_eGameMode_Race);
    CMaxTeamsAnswer oMax(3);
    // The arguments are the race, the way of choosing and the division. Here 1 goes by the race's
    // list, 2 in later tests goes by priority, and division 0 leaves the divisions as they are.
    RegFire3(InviteTeams(), 1, 1, 0);
    EXPECT_EQ(m_fn_aiTeamsOf(1), (std::vector<int>{5, 4, 1}));
    for (int iTeam : {5, 4, 1})
        EXPECT_EQ(RegFire2(GetInvitationState(), iTeam, 1), 3) << iTeam;
    // Outside a season game the selection starts from nothing: the other rows are gone.
    EXPECT_EQ(RegFire2(GetInvitationState(), 3, 1), -1);
    // Team 1 had a row for another race too, and it is gone as well: -1 is the answer for a pair
    // without a row, while 3 is the state the selection writes.
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 3), -1);
    EXPECT_EQ(m_fn_iNumRows(DYN_leader_program), 0);
}

// Race 2 lists team 5 alone, so with a maximum of 4 the other three places are drawn. The test
// checks the rules of the draw and not its outcome: the listed team comes first, nobody appears
// twice, and no pseudo or national team gets in.
TEST_F(RaceSelectionTest, AShortListIsCompletedByADrawOfClubsNotYetListed)
{
    m_fn_roNew(GM2_eGameMode_Race);
    CMaxTeamsAnswer oMax(4);
    RegFire3(InviteTeams(), 2, 1, 0);
    const std::vector<int> aiTeams = m_fn_aiTeamsOf(2);
    // This stops the test on a wrong size, because the next line reads the first element.
    ASSERT_EQ(aiTeams.size(), 4u);
    EXPECT_EQ(aiTeams[0], 5);
    EXPECT_EQ(std::set<int>(aiTeams.begin(), aiTeams.end()).size(), 4u);
    for (int iTeam : aiTeams)
        EXPECT_FALSE(g_oNeverDrawn.count(iTeam)) << iTeam;
}

TEST_F(RaceSelectionTest, ThePriorityPassSkipsPseudoNationalAndZeroPriorityTeams)
{
    m_fn_roNew(GM2_eGameMode_Race);
    {
        // The inner block ends this answer before the one of 20 is connected. By falling priority
        // the clubs are 2 (9), 5 (7), 1 (5), 4 (3) and 6 (1), so a maximum of 4 leaves out team 6.
        CMaxTeamsAnswer oMax(4);
        RegFire3(InviteTeams(), 2, 2, 0);
        EXPECT_EQ(m_fn_aiTeamsOf(2), (std::vector<int>{2, 5, 1, 4}));
    }
    // With room for all, the draw that follows adds the clubs without priority, never the
    // pseudo or national teams.
    CMaxTeamsAnswer oMax(20);
    RegFire3(InviteTeams(), 2, 2, 0);
    const std::vector<int> aiTeams = m_fn_aiTeamsOf(2);
    EXPECT_EQ(std::vector<int>(aiTeams.begin(), aiTeams.begin() + 5), (std::vector<int>{2, 5, 1, 4, 6}));
    // Clubs 3 and 7 have priority 0 and come from the draw, so their order is not fixed and the
    // teams are compared as a set. The selection ends at seven teams although 20 are allowed.
    EXPECT_EQ(std::set<int>(aiTeams.begin(), aiTeams.end()), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(RaceSelectionTest, ADivisionMovesTheInvitedTeamsAndEmptiesTheOtherClubDivisions)
{
    struct SCase
    {
        int m_iDivision;
        int m_aiExpected[9]; // teams 1 to 7, then 70 and 71
    };
    const SCase aoCases[] = {
        {0, {10, 11, 11, 5, 7, 6, 8, 10, 9}},
        // 2, 5, 1, 4 invited; 3 (11) and 7 (8) emptied; 6 (division 6) and the national teams kept.
        {10, {10, 10, 0, 10, 10, 6, 0, 10, 9}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iDivision);
        // The old manager must go before SetUp replaces the database it points to.
        m_poManager.reset();
        // Loading the fixture again gives each case the original divisions and the same seed;
        // otherwise the second case would start from what the first one left.
        SetUp();
        m_fn_roNew(GM2_eGameMode_Race);
        CMaxTeamsAnswer oMax(4);
        RegFire3(InviteTeams(), 2, 2, roCase.m_iDivision);
        const int aiTeams[] = {1, 2, 3, 4, 5, 6, 7, 70, 71};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m_fn_iGet(DYN_team_fkIDdivision, aiTeams[i]), roCase.m_aiExpected[i]) << aiTeams[i];
    }
}

// The counterpart of the first test: in season mode, selecting for race 2 leaves the three rows of
// race 1 and both leader programmes in place.
TEST_F(RaceSelectionTest, ASeasonGameKeepsTheOtherParticipations)
{
    m_fn_roNew(GM2_eGameMode_Season);
    CMaxTeamsAnswer oMax(1);
    RegFire3(InviteTeams(), 2, 1, 0);
    EXPECT_EQ(m_fn_aiTeamsOf(2), (std::vector<int>{5}));
    EXPECT_EQ(m_fn_aiTeamsOf(1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_fn_iNumRows(DYN_leader_program), 2);
}

TEST_F(RaceSelectionTest, ClearingEmptiesTheTeamRacesAndLeaderProgrammesAndReopensInscriptions)
{
    m_fn_roNew(GM2_eGameMode_Season);
    RegFire0(ClearRaceParticipations());
    EXPECT_EQ(m_fn_iNumRows(DYN_team_race), 0);
    EXPECT_EQ(m_fn_iNumRows(DYN_leader_program), 0);
    // The flag of race 1 goes back to 0, so its inscriptions count as not done once its teams are
    // gone.
    EXPECT_EQ(m_fn_iGet(STA_race_gene_b_inscriptionsdone, 1), 0);
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 1), -1);
    // The lookup works on the empty table, and a new pair is a new row.
    RegFire3(SetInvitationState(), 2, 2, 3);
    EXPECT_EQ(RegFire2(GetInvitationState(), 2, 2), 3);
    // Exactly one row shows that the write added the missing pair and nothing else.
    EXPECT_EQ(m_fn_iNumRows(DYN_team_race), 1);
}

TEST_F(RaceSelectionTest, EveryRiderStillRacingJoinsHisCountrysNationalTeam)
{
    GM2_CGameManager_Abstract& roManager = m_fn_roNew(GM2_eGameMode_Season);
    roManager.m_fn_vBuildNationalTeams();
    // Rider 6 of country 1 is retired.
    const int aiExpected[] = {70, 70, 71, 70, 71, 0, 71, 70};
    // Riders have keys from 1, so rider k is compared with entry k - 1. Riders of country 1 get
    // team 70, those of country 2 get 71, and the retired rider 6 keeps 0, no national team.
    for (int iCyclist = 1; iCyclist <= 8; ++iCyclist)
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnationalteam, iCyclist), aiExpected[iCyclist - 1]) << iCyclist;
}

TEST_F(RaceSelectionTest, ClubsAndNationalTeamsBelongToTheirOwnKindOfRace)
{
    m_fn_roNew(GM2_eGameMode_Season);
    // Race 6 is a world championship.
    RegFire3(SetInvitationState(), 70, 6, 3);
    // A national team in a championship and a club in an ordinary race both match. The absence of
    // the warning has to be checked before the mismatched pair below, as the captured log keeps
    // what was written.
    RegFire3(SetInvitationState(), 1, 1, 3);
    EXPECT_FALSE(m_oLog.m_fn_bContains("warning team and race must be both national or NOT!!"));
    RegFire3(SetInvitationState(), 1, 6, 3);
    EXPECT_TRUE(m_oLog.m_fn_bContains("warning team and race must be both national or NOT!!"));
    // Written all the same.
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 6), 3);
}

namespace {

// The start lists live in the player's export folder, named after the race.
class StartListTest : public RaceSelectionTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base loads the database the manager needs, and the resource
        // manager must exist before it can be asked for the folder.
        RaceSelectionTest::SetUp();
        RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
        m_strFolder = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(10);
        // An output stream does not create missing folders, so without this the files would
        // silently not be written.
        std::filesystem::create_directories(m_strFolder);
        m_fn_roNew(GM2_eGameMode_Race);
    }
    void TearDown() override
    {
        // The base destroys the game manager first, so the resource manager outlives it.
        RaceSelectionTest::TearDown();
        RessourceManager::m_fn_vDestroy();
    }
    void m_fn_vWrite(const std::string& _strName, const std::string& _strText)
    {
        // Binary mode writes the bytes unchanged, which the damaged files need. The stream is a
        // temporary, closed at the end of the statement, so the file is complete before the
        // manager reads it.
        std::ofstream(m_strFolder + _strName + ".xml", std::ios::binary) << _strText;
    }
    // Reads the list stored with the race itself, which a loaded start list replaces, and not the
    // participation rows that m_fn_aiTeamsOf reads.
    std::vector<int> m_fn_aiRaceList(int _iRace)
    {
        DBS_CAccessor oList(m_poDatabase.get(), STA_race_gene_li_teams);
        std::vector<int> aiTeams;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iRace); ++i)
            aiTeams.push_back(oList.iListGet(EROW_Key, _iRace, i));
        return aiTeams;
    }

    std::string m_strFolder;
};

} // namespace

// The codes are 0 for no file, 5253 for a valid one, 5254 for text that cannot be parsed or has no
// root, 5255 for an id that is missing or 0, 5256 for an unknown team and 5257 for an unknown
// rider.
TEST_F(StartListTest, TheCheckAnswersTheFirstFaultOfTheFile)
{
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szText; // null: no file
        int m_iCode;
    };
    const SCase aoCases[] = {
        {"missing", nullptr, 0},
        {"not XML", "<List><Team id=\"1\">", 5254},
        {"no root", "<!-- nothing -->", 5254},
        {"team id 0", "<L><T id=\"0\"/></L>", 5255},
        {"team without id", "<L><T/></L>", 5255},
        {"unknown team", "<L><T id=\"1\"/><T id=\"99\"/></L>", 5256},
        {"rider id 0", "<L><T id=\"1\"><R id=\"1\"/><R id=\"0\"/></T></L>", 5255},
        {"unknown rider", "<L><T id=\"1\"><R id=\"1\"/><R id=\"99\"/></T></L>", 5257},
        {"valid", "<L><T id=\"1\"><R id=\"1\"/><R id=\"2\"/></T><!-- gap --><T id=\"2\"><R id=\"3\"/></T></L>", 5253},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Clears the previous case's file so that the case without text really finds none.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(m_strFolder + "Tour1.xml");
        if (roCase.m_szText != nullptr)
            m_fn_vWrite("Tour1", roCase.m_szText);
        EXPECT_EQ(m_poManager->m_fn_iCheckXmlCustomStartList(1), roCase.m_iCode);
    }
}

TEST_F(StartListTest, ALoadReplacesTheRacesListAndKeepsTheTeamsBeforeAnUnknownOne)
{
    m_fn_vWrite("Tour1", "<L><T id=\"6\"/><!-- a comment between teams --><T id=\"3\"><R id=\"4\"/></T></L>");
    m_poManager->m_fn_vLoadXmlCustomStartList(1);
    EXPECT_EQ(m_fn_aiRaceList(1), (std::vector<int>{6, 3}));

    // Teams 2 and 7 are taken, 99 ends the reading, and team 1 is lost although it is known. Teams
    // 6 and 3 of the earlier load are gone, so a partly read file still replaces the list.
    m_fn_vWrite("Tour1", "<L><T id=\"2\"/><T id=\"7\"/><T id=\"99\"/><T id=\"1\"/></L>");
    m_poManager->m_fn_vLoadXmlCustomStartList(1);
    EXPECT_EQ(m_fn_aiRaceList(1), (std::vector<int>{2, 7}));

    // A team without an id ends the reading just as an unknown one does, and is also reported in
    // the log.
    m_fn_vWrite("Tour1", "<L><T id=\"5\"/><T/></L>");
    m_poManager->m_fn_vLoadXmlCustomStartList(1);
    EXPECT_EQ(m_fn_aiRaceList(1), (std::vector<int>{5}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Mauvais Id de team"));
}

TEST_F(StartListTest, FilesThatAreNoStartListChangeNothing)
{
    const std::vector<int> aiBefore = m_fn_aiRaceList(1);
    m_fn_vWrite("Tour1", "not xml at all");
    m_poManager->m_fn_vLoadXmlCustomStartList(1);
    EXPECT_EQ(m_fn_aiRaceList(1), aiBefore);

    // A file far beyond any start list is not read.
    std::string strHuge = "<L>";
    // The limit is 2 x 1,048,576 = 2,097,152 bytes. The text is well formed and names a known
    // team, so its size is the one reason to refuse it.
    while (strHuge.size() < (2u << 20))
        strHuge += "<T id=\"1\"/>";
    strHuge += "</L>";
    m_fn_vWrite("Tour1", strHuge);
    EXPECT_EQ(m_poManager->m_fn_iCheckXmlCustomStartList(1), 5254);
    m_poManager->m_fn_vLoadXmlCustomStartList(1);
    EXPECT_EQ(m_fn_aiRaceList(1), aiBefore);

    // Race 3's name would reach out of the export folder: refused, as if there were no file.
    std::filesystem::create_directories(m_strFolder + "../escape_target");
    // This is a valid list really present outside the folder, so the answer 0 shows that the name
    // was refused; reading the file would have given 5253.
    std::ofstream(m_strFolder + "../escape.xml") << "<L><T id=\"1\"/></L>";
    EXPECT_EQ(m_poManager->m_fn_iCheckXmlCustomStartList(3), 0);
    m_poManager->m_fn_vLoadXmlCustomStartList(3);
    EXPECT_TRUE(m_fn_aiRaceList(3).empty());
    EXPECT_TRUE(m_oLog.m_fn_bContains("is not a plain file name"));
}

TEST_F(StartListTest, DamagedFilesGiveACodeAndLoadOnlyKnownTeams)
{
    const std::string strValid =
        "<L><T id=\"1\"><R id=\"1\"/><R id=\"2\"/></T><T id=\"2\"><R id=\"3\"/></T><T id=\"70\"><R id=\"8\"/></T></L>";
    // The generator's sequence is set by the standard, and plain remainders are used instead of
    // library distributions, so a failing round can be repeated on another platform.
    std::mt19937 oRandom(2028);
    // Code 0 is left out because every round writes a file.
    const std::set<int> oCodes = {5253, 5254, 5255, 5256, 5257};
    for (int iRound = 0; iRound < 400; ++iRound)
    {
        std::string strText = strValid;
        const int iEdits = 1 + static_cast<int>(oRandom() % 6);
        // One to six edits are made; the test for an empty text guards the remainder below against
        // a division by zero.
        for (int iEdit = 0; iEdit < iEdits && !strText.empty(); ++iEdit)
        {
            const std::size_t uiAt = oRandom() % strText.size();
            const char c = static_cast<char>(oRandom() % 256);
            switch (oRandom() % 3)
            {
            case 0: strText[uiAt] = c; break;
            case 1: strText.insert(uiAt, 1, c); break;
            default: strText.erase(uiAt, 1); break;
            }
        }
        m_fn_vWrite("Tour1", strText);
        const int iCode = m_poManager->m_fn_iCheckXmlCustomStartList(1);
        EXPECT_TRUE(oCodes.count(iCode)) << iCode << " for " << strText;
        // The load runs whatever the check answered. A round that loads nothing leaves the list of
        // an earlier round, which must also hold known teams only.
        m_poManager->m_fn_vLoadXmlCustomStartList(1);
        for (int iTeam : m_fn_aiRaceList(1))
            EXPECT_TRUE(DBS_CAccessor(m_poDatabase.get(), DYN_team_IDteam).IsKey(iTeam)) << iTeam << " for " << strText;
    }
}
