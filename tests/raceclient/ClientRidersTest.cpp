// The client's riders and teams made from the database before the first frame (the profiles
// world of 25 teams of 10 riders, its start list set by each test), the jersey holders, what
// the riders read of the time classification, their sprint answers and the important riders
// of a first stage.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "raceclient/riders/TextureComposer.h"
#include "support/ScratchFolder.h"

#include <filesystem>
#include <fstream>

namespace {

// Records what the pre-race build asks of the texture composition.
class CRecordingComposer : public IRC2_CTextureComposer
{
public:
    // Logs a request as {team id, row, variant} in call order, which the tests index as [0], [1]
    // and [2]. The base name is simply overwritten, so the last request's one remains. A real
    // texture is returned because a test checks that the teams hold a non-null one.
    Scene_TPointer<Scene_CTexture> m_fn_spComposeTeamTexture(const char* _szBase, int _iTeamID, int _iRow, int _iVariant) override
    {
        m_strBase = _szBase;
        m_vecTeams.push_back({_iTeamID, _iRow, _iVariant});
        return new Scene_CTexture();
    }
    // Logs {rider id, number, race id, variant}. The base name is left unnamed because it is not
    // recorded. The id comes from the rider object, so a test can tell which rider sits at which
    // place in the call order.
    Scene_TPointer<Scene_CTexture> m_fn_spComposeCyclistTexture(const char*, const IRC2_CCyclist& _roCyclist, int _iNumber,
                                                                int _iRaceID, int _iVariant) override
    {
        m_vecCyclists.push_back({_roCyclist.m_fn_iGetID(), _iNumber, _iRaceID, _iVariant});
        return new Scene_CTexture();
    }
    // Counted rather than ignored, so that a test can tell one clearing for the whole race from
    // one per rider.
    void m_fn_vClearImageCache() override { ++m_iNumClears; }

    std::string m_strBase;
    std::vector<std::vector<int>> m_vecTeams;
    std::vector<std::vector<int>> m_vecCyclists;
    int m_iNumClears = 0;
};

class ClientRidersTest : public ClientRaceTest
{
protected:
    // The progress slot is connected here, ahead of any client, because the texture lines are sent
    // while a client is being built. The course is kept as a member since the clients take plain
    // pointers to its stage and spline.
    ClientRidersTest() : ClientRaceTest(RACE_FULL_FIELD_DB)
    {
        m_oProgressSlot.m_fn_vSetDelegate(this, &ClientRidersTest::m_fn_iOnProgress);
        Reg_fnConnect(UpdateProgress(), &m_oProgressSlot);
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
    }

    // Writes one cell: the row is the one whose key column holds _iKey, so that row must already
    // exist.
    void m_fn_vSetInt(int _iColumn, int _iKey, int _iValue) { DBS_CAccessor(&m_fn_roDatabase(), _iColumn).iSet(EROW_Key, _iKey, _iValue); }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(&m_fn_roDatabase(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    // Teams 1.._iNumTeams start with their first riders, in team order.
    void m_fn_vSetStartList(int _iNumTeams, int _iRidersPerTeam)
    {
        // Every start index is first set to -1, which takes the whole world out of the race. Only
        // the rows written below start, so a second call does not add to an earlier start list.
        DBS_CAccessor(&m_fn_roDatabase(), DYN_team_prerace_i_team).iSetAllRows(-1);
        DBS_CAccessor(&m_fn_roDatabase(), DYN_cyclist_prerace_i_cyclist).iSetAllRows(-1);
        // The index runs on across the teams instead of starting again in each one. With 8 riders
        // per team, rider 203 gets 8 + 2 = 10. Rider keys are team * 100 + place, counted from 1.
        int iIndex = 0;
        for (int t = 1; t <= _iNumTeams; ++t)
        {
            m_fn_vSetInt(DYN_team_prerace_i_team, t, t - 1);
            for (int r = 1; r <= _iRidersPerTeam; ++r)
                m_fn_vSetInt(DYN_cyclist_prerace_i_cyclist, t * 100 + r, iIndex++);
        }
    }
    // Builds a client from the database as it stands at this moment, so a test writes its start
    // list and rider values first. The composer and the progress lines belong to the fixture and
    // are not emptied here: a second client in the same test adds to them.
    IRC2_CRace_Abstract& m_fn_roMakeClientAt(int _iStageID)
    {
        // The old client is destroyed before the new one is built, so the two do not exist side by
        // side. References and rider pointers taken from an earlier call must not be used after
        // this.
        m_poClient.reset();
        IRC2_SRaceArguments oArguments;
        oArguments.m_poGameWorld = &m_oWorld;
        oArguments.m_poStage = m_oCourse.m_spStage.get();
        oArguments.m_poSpline = m_oCourse.m_poSpline.get();
        oArguments.m_iStageID = _iStageID;
        oArguments.m_poNetManager = &m_oNetManager;
        oArguments.m_poLocalServer = &m_oStubServer;
        oArguments.m_usServerPort = 0;
        oArguments.m_usClientPort = 0;
        oArguments.m_poTextureComposer = &m_oComposer;
        m_poClient = std::make_unique<IRC2_CRace_Abstract>(oArguments);
        return *m_poClient;
    }
    // The classification rows of the tests replace the world's.
    void m_fn_vClearClassifications() { DBS_CAccessor(&m_fn_roDatabase(), DYN_classification_race_vab5_ID).DeleteAllRows(); }
    // The defaults make a row that counts: a value above 0, state 1 and race 1. The kinds are 1
    // time, 2 mountain, 3 points and 4 young, which is not the order of the jerseys: points are
    // jersey 2 and mountain jersey 3.
    void m_fn_vAddClassification(int _iKind, int _iCyclist, int _iRank, int _iValue = 100, int _iState = 1, int _iRace = 1)
    {
        DBS_CAccessor oKey(&m_fn_roDatabase(), DYN_classification_race_vab5_ID);
        // The counter goes on through m_fn_vClearClassifications, so a key is not used twice
        // within a test. The first one is 100001.
        const int iKey = ++m_iNextClassificationKey;
        // The row has to exist before the cells are written, because the setters below look it up
        // by this key.
        oKey.AddRow(EROW_Key, iKey);
        m_fn_vSetInt(DYN_classification_race_vab5_fkIDrace, iKey, _iRace);
        m_fn_vSetInt(DYN_classification_race_vab5_fkIDcyclist, iKey, _iCyclist);
        m_fn_vSetInt(DYN_classification_race_vab5_fkIDclassification, iKey, _iKind);
        m_fn_vSetInt(DYN_classification_race_vab5_gene_i_value, iKey, _iValue);
        m_fn_vSetInt(DYN_classification_race_vab5_gene_i_rank, iKey, _iRank);
        m_fn_vSetInt(DYN_classification_race_vab5_fkIDclassification_state, iKey, _iState);
    }
    // The holders of jerseys 1 to 6 in order: time, points, mountain, young, pro tour,
    // continental. A jersey without a holder reads 0. It needs a client made beforehand.
    std::vector<int> m_fn_vecHolders() const
    {
        std::vector<int> vecHolders;
        for (int k = 1; k <= 6; ++k)
            vecHolders.push_back(m_poClient->m_fn_iGetJerseyHolder(k));
        return vecHolders;
    }

    CRecordingComposer m_oComposer;
    std::vector<std::string> m_vecProgress;
    int m_iNextClassificationKey = 100000;

private:
    // Keeps the text alone. A null text is stored as an empty string, since a std::string must not
    // be built from null, and the line still counts in the size of the list.
    int m_fn_iOnProgress(int, int, float, float, const char* _szText)
    {
        m_vecProgress.emplace_back(_szText ? _szText : "");
        return 0;
    }
    Reg_CSlot<int(int, int, float, float, const char*)> m_oProgressSlot;
};

// Counts the client database asked for, answering with the same database.
class CDatabaseCounter
{
public:
    // Counting starts with the construction. Made after the client, it leaves out what the build
    // itself asked for and counts only later requests.
    explicit CDatabaseCounter(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDatabaseCounter::m_fn_poAnswer);
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oSlot);
    }
    int m_iCount = 0;

private:
    DBS_CDatabaseData* m_fn_poAnswer()
    {
        ++m_iCount;
        return m_poDatabase;
    }
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

} // namespace

// Follows a full field of 25 x 8 = 200 riders through the build: the objects and their links in
// both directions, then the texture requests, then the progress lines.
TEST_F(ClientRidersTest, TeamsAndRidersAreMadeInTheirPreRaceOrder)
{
    m_fn_vSetStartList(25, 8);
    // Rider 203 is the third of the second team, so he is looked up below at index 10.
    m_fn_vSetInt(DYN_cyclist_fkIDhandicap, 203, 4);
    // Made before the client so that reports raised during the build are caught as well.
    CRaceReports oReports;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << oReports.m_fn_strText();
    ASSERT_EQ(roClient.m_fn_iGetNumTeams(), 25);
    ASSERT_EQ(roClient.m_fn_iGetNumCyclists(), 200);
    for (int t = 0; t < 25; ++t)
    {
        IRC2_CTeam* poTeam = roClient.m_fn_poGetTeam(t);
        ASSERT_EQ(poTeam->m_fn_iGetID(), t + 1);
        ASSERT_EQ(poTeam->m_fn_iGetNumCyclists(), 8);
        for (int r = 0; r < 8; ++r)
        {
            // The riders lie in one list, team after team: t = 2 and r = 1 give index 17, which is
            // rider 302. The same object must be reached through the race and through the team,
            // hence the comparison of pointers.
            IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(t * 8 + r);
            ASSERT_EQ(poTeam->m_fn_poGetCyclist(r), poCyclist);
            EXPECT_EQ(poCyclist->m_fn_iGetID(), (t + 1) * 100 + r + 1);
            EXPECT_EQ(poCyclist->m_fn_iGetPreRaceIndex(), t * 8 + r);
            EXPECT_EQ(poCyclist->m_fn_poGetTeam(), poTeam);
            EXPECT_EQ(poCyclist->m_fn_iGetIndexInTeam(), r);
            EXPECT_EQ(poCyclist->m_fn_poGetRace(), &roClient);
            EXPECT_FLOAT_EQ(poCyclist->m_fn_fGetFinishPosition(), roClient.m_fn_fGetFinishPosition());
        }
    }
    // The loop only compares the riders' finish with the race's, which would also hold if both
    // were 0.
    EXPECT_GT(roClient.m_fn_fGetFinishPosition(), 0.0f);
    EXPECT_EQ(roClient.m_fn_poGetCyclist(0)->m_fn_roGetName(), "T01R01");
    EXPECT_EQ(roClient.m_fn_poGetCyclist(0)->m_fn_roGetFirstName(), "Profile");
    // Compared with the id 4 written above and not with true: the getter passes the database value
    // on, whatever its prefix suggests.
    EXPECT_EQ(roClient.m_fn_poGetCyclist(10)->m_fn_bGetHandicap(), 4);
    // An index just outside either end of 0..24 gives null.
    EXPECT_EQ(roClient.m_fn_poGetTeam(-1), nullptr);
    EXPECT_EQ(roClient.m_fn_poGetTeam(25), nullptr);
    // One shirt per team (the options leave it so), each rider's texture numbered by his team.
    ASSERT_EQ(m_oComposer.m_vecTeams.size(), 25u);
    EXPECT_EQ(m_oComposer.m_strBase, "TQ_Textures/cycliste/cycliste_ref_d.tga");
    for (int t = 0; t < 25; ++t)
    {
        EXPECT_EQ(m_oComposer.m_vecTeams[static_cast<std::size_t>(t)][0], t + 1);
        EXPECT_EQ(m_oComposer.m_vecTeams[static_cast<std::size_t>(t)][1], t);
        EXPECT_NE(roClient.m_fn_poGetTeam(t)->m_fn_rspGetTexture(), nullptr);
    }
    ASSERT_EQ(m_oComposer.m_vecCyclists.size(), 200u);
    // Index 17 is rider 302, the second of his team, so his texture carries the number 2. The next
    // entry is the race id.
    EXPECT_EQ(m_oComposer.m_vecCyclists[17][1], 2);
    EXPECT_EQ(m_oComposer.m_vecCyclists[17][2], 1);
    EXPECT_EQ(m_oComposer.m_iNumClears, 1);
    // One draw of the shirt for the whole race.
    for (const std::vector<int>& rvecCall : m_oComposer.m_vecCyclists)
        EXPECT_EQ(rvecCall[3], m_oComposer.m_vecTeams[0][2]);
    // 25 team lines come first and 200 rider lines after them, so the first rider line is at index
    // 25. Both counts in the text start at 1.
    ASSERT_EQ(m_vecProgress.size(), 225u);
    EXPECT_EQ(m_vecProgress[0], "team texture 1/25");
    EXPECT_EQ(m_vecProgress[24], "team texture 25/25");
    EXPECT_EQ(m_vecProgress[25], "cyclist texture 1/200");
    EXPECT_EQ(m_vecProgress[224], "cyclist texture 200/200");
}

// Two limits are met here: 200 riders in the race and 9 in a team. Teams 1 to 20 fill the race
// with 20 x 10 riders, and rider 2101 is the 201st.
TEST_F(ClientRidersTest, ARiderBeyondTwoHundredIsLeftOutAndATenthRiderIsInThePelotonButNotInHisTeam)
{
    m_fn_vSetStartList(20, 10);
    m_fn_vSetInt(DYN_team_prerace_i_team, 21, 20);
    m_fn_vSetInt(DYN_cyclist_prerace_i_cyclist, 2101, 200);
    CRaceReports oReports;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
    EXPECT_EQ(oReports.m_fn_uiCount("too many cyclists"), 1u);
    ASSERT_EQ(roClient.m_fn_iGetNumCyclists(), 200);
    // Team 21 is still made although its one rider was left out; it simply stays empty.
    EXPECT_EQ(roClient.m_fn_poGetTeam(20)->m_fn_iGetNumCyclists(), 0);
    IRC2_CCyclist* poTenth = roClient.m_fn_poGetCyclist(9);
    ASSERT_EQ(poTenth->m_fn_iGetID(), 110);
    IRC2_CTeam* poTeam = roClient.m_fn_poGetTeam(0);
    EXPECT_EQ(poTenth->m_fn_poGetTeam(), poTeam);
    // The link goes one way: the tenth rider knows his team, but the team has no place for him,
    // which his index -1 says.
    EXPECT_EQ(poTenth->m_fn_iGetIndexInTeam(), -1);
    EXPECT_EQ(poTeam->m_fn_iGetNumCyclists(), 9);
    // Runs past both ends of the nine places, so the tenth rider cannot turn up at an index just
    // outside them either.
    for (int i = -1; i <= 10; ++i)
        EXPECT_NE(poTeam->m_fn_poGetCyclist(i), poTenth) << i;
    // Formed into the race order, the tenth rider is in a group but not in his team's order.
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        roClient.m_fn_poGetCyclist(i)->m_fn_vSetDisplayed(eSplineActorValue_Position, 1000.0f - static_cast<float>(i) * 0.5f);
    // The groups are formed from the displayed positions, so these are set first. They fall by 0.5
    // in start order, from 1000 to 900.5 for the last rider, and the tenth stands at 995.5, inside
    // the first group.
    roClient.m_fn_vFormGroups();
    EXPECT_EQ(poTenth->m_fn_poGetGroup(), roClient.m_fn_roGetPeloton().m_fn_poGetGroup(0));
    ASSERT_EQ(poTeam->m_fn_iGetNumSortedCyclists(), 9);
    // The positions fall in start order, so the team's sorted order is the same as its start
    // order.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(poTeam->m_fn_iGetSortedCyclistIndex(i), i);
}

TEST_F(ClientRidersTest, TheModelScaleFollowsTheHeight)
{
    m_fn_vSetStartList(1, 6);
    // Pairs of height and expected scale. 165 gives 0.93 and 195 gives 1.07, while 150 and 210
    // stay at those same limits. The extremes 140 and 230 do not: they fall back to 1.0.
    const float afHeights[][2] = {{230.0f, 1.0f}, {165.0f, 0.93f}, {195.0f, 1.07f}, {150.0f, 0.93f}, {140.0f, 1.0f}, {210.0f, 1.07f}};
    for (int r = 0; r < 6; ++r)
        m_fn_vSetFloat(DYN_cyclist_gene_f_height, 101 + r, afHeights[r][0]);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
    for (int r = 0; r < 6; ++r)
        EXPECT_NEAR(roClient.m_fn_poGetCyclist(r)->m_fn_fGetModelScale(), afHeights[r][1], 1e-6f) << afHeights[r][0];
}

TEST_F(ClientRidersTest, TheShirtVariantFollowsTheTemperatureAndTheDraw)
{
    struct SCase
    {
        int m_iTemperature;
        float m_fDraw;
        int m_iVariant;
    };
    // Temperature, draw, expected variant. A colder day or a lower draw gives the same or a higher
    // variant: at 12 degrees a draw of 0.1 gives 2 and 0.5 gives 1, at 4 degrees 0.9 gives 2 and
    // 0.79 gives 3. At 20 degrees both ends of the draw give 0.
    const SCase aoCases[] = {{12, 0.1f, 2}, {4, 0.9f, 2}, {20, 0.0f, 0}, {20, 1.0f, 0}, {4, 0.79f, 3},  {-5, 0.5f, 3},
                             {7, 0.8f, 1},  {7, 0.5f, 2}, {5, 0.49f, 3}, {8, 0.19f, 3}, {11, 0.7f, 1}, {9, 0.5f, 2},
                             {13, 0.7f, 0}, {12, 0.5f, 1}, {14, 0.5f, 0}, {15, 0.4f, 1}, {16, 0.2f, 0}, {19, 0.1f, 1}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRC2_CRace_Abstract::s_fn_iGetShirtVariant(roCase.m_iTemperature, roCase.m_fDraw), roCase.m_iVariant)
            << roCase.m_iTemperature << " " << roCase.m_fDraw;
}

TEST_F(ClientRidersTest, WithATexturePerRiderEachRiderDrawsHisShirtAndIsNumberedByHisRaceNumber)
{
    // The option is supplied through a small local database of text files: one file lists the
    // table, the other holds its single row, option 32 with value 1. It has to be in place before
    // the client is made, because the build decides there how the shirts are composed.
    const ScratchFolder oScratch("local-options");
    const std::filesystem::path oFolder = oScratch.m_fn_oGetPath();
    std::ofstream(oFolder / "_database.txt") << "74\tGAM_option\n";
    std::ofstream(oFolder / "GAM_option.txt") << "0:int\t2:float\n_IDoption\t_gene_f_value\n32\t1\n";
    CLocalDatabase oLocal(oFolder.string());
    m_fn_vSetStartList(2, 3);
    m_fn_vSetInt(DYN_cyclist_gene_i_race_number, 202, 12);
    // At 10 degrees the draw can give variants 1, 2 or 3 but not 0, which is what the range check
    // below relies on.
    m_fn_vSetInt(STA_stage_gene_i_temperature, 1, 10);
    m_fn_roMakeClientAt(1);
    // No team shirts are asked for in this mode, so the progress lines count only the 2 x 3 = 6
    // riders.
    EXPECT_TRUE(m_oComposer.m_vecTeams.empty());
    ASSERT_EQ(m_oComposer.m_vecCyclists.size(), 6u);
    // Rider 202 is the second of the second team: index 3 + 1 = 4. His number is the race number
    // 12 from the database and not his place 2 in the team.
    EXPECT_EQ(m_oComposer.m_vecCyclists[4][0], 202);
    EXPECT_EQ(m_oComposer.m_vecCyclists[4][1], 12);
    // The riders draw separately, so the exact variant is not known and only its range is checked.
    for (const std::vector<int>& rvecCall : m_oComposer.m_vecCyclists)
        EXPECT_TRUE(rvecCall[3] >= 1 && rvecCall[3] <= 3) << rvecCall[3];
    ASSERT_EQ(m_vecProgress.size(), 6u);
    EXPECT_EQ(m_vecProgress[0], "cyclist texture 1/6");
}

// One client serves all the cases: the rows are replaced and the holders worked out again. A
// holder left over from the case before would show, most plainly in the last case, which has no
// rows.
TEST_F(ClientRidersTest, TheLeadersJerseysGoToDifferentRidersInTheirOrder)
{
    m_fn_vSetStartList(2, 8);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    struct SRow
    {
        int m_iKind;
        int m_iCyclist;
        int m_iRank;
        int m_iValue;
        int m_iState;
    };
    struct SCase
    {
        const char* m_szName;
        std::vector<SRow> m_vecRows;
        std::vector<int> m_vecHolders;
    };
    // A row is kind, rider, rank, value, state. In "rank order" rider 104 wins with rank 1
    // although 105 was added before him. Riders 103 (state 2) and 102 (value 0) have rank 0 and
    // would come first if their rows were read.
    const SCase aoCases[] = {
        // Leading time and points, he wears time; points go to the second, mountain and young
        // to the first who wears nothing yet.
        {"time and points",
         {{1, 101, 1, 100, 1}, {3, 101, 1, 90, 1}, {3, 102, 2, 80, 1}, {2, 102, 1, 50, 1}, {2, 101, 2, 40, 1}, {2, 103, 3, 30, 1},
          {4, 101, 1, 100, 1}, {4, 102, 2, 110, 1}, {4, 103, 3, 120, 1}, {4, 104, 4, 130, 1}},
         {101, 102, 103, 104, 0, 0}},
        // A single points row led by the time leader: he wears both.
        {"single points row", {{1, 101, 1, 100, 1}, {3, 101, 1, 90, 1}}, {101, 101, 0, 0, 0, 0}},
        // Mountain rows all held: the last row looked at.
        {"mountain taken", {{1, 101, 1, 100, 1}, {3, 102, 1, 90, 1}, {2, 101, 1, 50, 1}, {2, 102, 2, 50, 1}}, {101, 102, 102, 0, 0, 0}},
        // Rows sorted by rank; rows of another state or of no value are not read.
        {"rank order", {{1, 105, 2, 100, 1}, {1, 104, 1, 100, 1}, {1, 103, 0, 100, 2}, {1, 102, 0, 0, 1}}, {104, 0, 0, 0, 0, 0}},
        {"empty", {}, {0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vClearClassifications();
        for (const SRow& roRow : roCase.m_vecRows)
            m_fn_vAddClassification(roRow.m_iKind, roRow.m_iCyclist, roRow.m_iRank, roRow.m_iValue, roRow.m_iState);
        // The holders are read from the database passed in, so the rows must be complete before
        // this call.
        roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
        EXPECT_EQ(m_fn_vecHolders(), roCase.m_vecHolders) << roCase.m_szName;
    }
}

// The two leaders' jerseys depend on the division of the rider's team, the class of the race and
// the game mode. All three are changed on a living client, and the holders are worked out again
// after each change.
TEST_F(ClientRidersTest, TheRankingLeadersWearTheirJerseysInTheirRacesAndGameModes)
{
    m_fn_vSetStartList(3, 2);
    // Team 1 rides in the second division, team 2 in the first: each has one scoring rider.
    m_fn_vSetInt(DYN_team_fkIDdivision, 1, 11);
    m_fn_vSetInt(DYN_team_fkIDdivision, 2, 10);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 101, 50.0f);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 201, 40.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    struct SCase
    {
        int m_iRaceKind;
        int m_iGameMode;
        int m_iProTour;
        int m_iContinental;
    };
    // Race class, game mode, pro-tour holder, continental holder. Class 22 gives rider 201 of the
    // first division the pro-tour jersey in modes 1 and 4, though 101 has the higher score. Class
    // 26 gives 101 the continental jersey in mode 1 but not in mode 4.
    const SCase aoCases[] = {{26, 1, 0, 101}, {26, 4, 0, 0}, {22, 4, 201, 0}, {22, 1, 201, 0}, {22, 2, 0, 0}, {30, 1, 0, 101}, {31, 1, 0, 0}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vSetInt(STA_race_fkIDnewUCI_class, 1, roCase.m_iRaceKind);
        m_oGame.m_fn_vSetGameMode(roCase.m_iGameMode);
        roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
        EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(5), roCase.m_iProTour) << roCase.m_iRaceKind << " " << roCase.m_iGameMode;
        EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(6), roCase.m_iContinental) << roCase.m_iRaceKind << " " << roCase.m_iGameMode;
    }
    // The first leader of the first division: the second is the continental one.
    m_fn_vSetInt(DYN_team_fkIDdivision, 1, 10);
    m_fn_vSetInt(DYN_team_fkIDdivision, 2, 11);
    m_fn_vSetInt(STA_race_fkIDnewUCI_class, 1, 26);
    m_oGame.m_fn_vSetGameMode(1);
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    // With the divisions exchanged the jersey moves to 201, although his 40 points are fewer than
    // the 50 of 101: the division decides here, not the score.
    EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(6), 201);
    // A single leader wears the pro-tour jersey in a season only.
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 201, 0.0f);
    // Rider 201 now has no score, so 101 is the only leader left. The same race is tried in mode
    // 4, the season, and then in mode 1, where nobody gets the jersey.
    m_fn_vSetInt(STA_race_fkIDnewUCI_class, 1, 21);
    m_oGame.m_fn_vSetGameMode(4);
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(5), 101);
    m_oGame.m_fn_vSetGameMode(1);
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(5), 0);
    // Three leaders are reported; the first two are used.
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 201, 40.0f);
    // Rider 301 is given rank 1 together with a score, which makes him the third leader.
    m_fn_vSetInt(DYN_cyclist_rank_i_UCI, 301, 1);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 301, 10.0f);
    CRaceReports oReports;
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    EXPECT_EQ(oReports.m_fn_uiCount("Invalid number of leader for UCI classifications (3 leader(s))"), 1u);
    // The report does not stop the work: 101 gets the pro-tour jersey in mode 1 now that he is no
    // longer the single leader.
    EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(5), 101);
}

TEST_F(ClientRidersTest, EachJerseyWritesItsLogLine)
{
    m_fn_vSetStartList(2, 8);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    m_fn_vClearClassifications();
    m_fn_vSetInt(DYN_team_fkIDdivision, 1, 11);
    m_fn_vSetInt(DYN_team_fkIDdivision, 2, 10);
    m_fn_vSetInt(STA_race_fkIDnewUCI_class, 1, 26);
    {
        // The capture has a block of its own, so the lines for the missing jerseys are not mixed
        // with those of the second capture below.
        LogCapture oLog;
        roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
        // The accents are written as Latin-1 bytes, and the texts must match to the letter: the
        // line for a missing young rider's jersey has two spaces before "des", the line for a worn
        // one has a single space.
        for (const char* szText : {"pas de maillot g\xe9n\xe9ral au temps", "pas de maillot g\xe9n\xe9ral au points",
                                   "pas de maillot g\xe9n\xe9ral de la montagne", "pas de maillot g\xe9n\xe9ral  des jeunes",
                                   "pas de maillot de leader au pro tour", "pas de maillot de leader continental"})
            EXPECT_TRUE(oLog.m_fn_bContains(std::string(szText) + "\n")) << szText;
    }
    m_fn_vAddClassification(1, 101, 1);
    m_fn_vAddClassification(3, 102, 1);
    m_fn_vAddClassification(2, 103, 1);
    m_fn_vAddClassification(4, 104, 1);
    // Rider 105 rides for team 1 in the second division and so takes the continental jersey in a
    // race of class 26. Rider 201 leads the first division, but this class leaves the pro-tour
    // jersey without a holder.
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 105, 50.0f);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 201, 40.0f);
    m_fn_vSetInt(STA_race_fkIDnewUCI_class, 1, 26);
    LogCapture oLog;
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    EXPECT_EQ(m_fn_vecHolders(), (std::vector<int>{101, 102, 103, 104, 0, 105}));
    for (const char* szText : {"T01R01 doit porter le maillot g\xe9n\xe9ral au temps\n", "T01R02 doit porter le maillot g\xe9n\xe9ral au points\n",
                               "T01R03 doit porter le maillot g\xe9n\xe9ral de la montagne\n",
                               "T01R04 doit porter le maillot g\xe9n\xe9ral des jeunes\n", "pas de maillot de leader au pro tour\n",
                               "T01R05 doit porter le maillot de leader continental\n"})
        EXPECT_TRUE(oLog.m_fn_bContains(szText)) << szText;
}

// First the jerseys that come from the database, then the same riders with the test switch on,
// which puts the database's choice aside.
TEST_F(ClientRidersTest, RidersWearTheirJerseysAndTheTestSwitchDressesThemByTheirIds)
{
    m_fn_vSetStartList(1, 10);
    m_fn_vClearClassifications();
    m_fn_vAddClassification(1, 103, 1);
    m_fn_vSetInt(DYN_cyclist_gene_i_world_champion, 105, 1);
    m_fn_vSetInt(DYN_cyclist_gene_i_world_champion_tt, 106, 1);
    m_fn_vSetInt(DYN_cyclist_gene_i_was_national_champion, 107, 1);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    // Rider 103 leads on time, 105 is world champion and 107 a former national champion. Rider 106
    // holds the time trial title and still gets 0 in this stage.
    const int aiKinds[] = {0, 0, 1, 0, 7, 0, 11, 0, 0, 0};
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(roClient.m_fn_poGetCyclist(r)->m_fn_iGetJerseyKind(), aiKinds[r]) << 101 + r;
    // The switch belongs to the shared client context and not to a client, so a new client is made
    // after setting it.
    IRC2_fnGetClientContext().m_bTestJersey = 1;
    IRC2_CRace_Abstract& roTest = m_fn_roMakeClientAt(2);
    // 104 = 8 x 13: time; then by id modulo 10.
    const int aiTestKinds[] = {2, 3, 1, 1, 6, 12, 12, 11, 7, 0};
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(roTest.m_fn_poGetCyclist(r)->m_fn_iGetJerseyKind(), aiTestKinds[r]) << 101 + r;
}

TEST_F(ClientRidersTest, TheTimeClassificationIsReadOnceAndNeverInTheFirstStage)
{
    m_fn_vSetStartList(1, 3);
    m_fn_vClearClassifications();
    m_fn_vAddClassification(1, 101, 4, 3600);
    // Set for the first stage too, so that the score of 0 read there shows the value being left
    // alone and not merely missing.
    m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 101, 72.5f);
    {
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
        ASSERT_TRUE(roClient.m_fn_bIsFirstStage());
        // Made after the client, so that it counts only what the getters ask for.
        CDatabaseCounter oCounter(&m_fn_roDatabase());
        IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(0);
        EXPECT_EQ(poCyclist->m_fn_iGetTimeClassificationRank(), 0);
        EXPECT_EQ(poCyclist->m_fn_iGetTimeClassificationValue(), 0);
        EXPECT_EQ(poCyclist->m_fn_fGetScore(), 0.0f);
        EXPECT_EQ(oCounter.m_iCount, 0);
    }
    // Making this client destroys the one of the block above, whose references and counter have
    // gone out of scope by then.
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    ASSERT_FALSE(roClient.m_fn_bIsFirstStage());
    CDatabaseCounter oCounter(&m_fn_roDatabase());
    IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(0);
    EXPECT_EQ(poCyclist->m_fn_iGetTimeClassificationRank(), 4);
    EXPECT_EQ(poCyclist->m_fn_iGetTimeClassificationValue(), 3600);
    EXPECT_FLOAT_EQ(poCyclist->m_fn_fGetScore(), 72.5f);
    // How many requests the first read takes is left open. What matters is that there was one at
    // least and that asking again adds none, because the rider keeps the result.
    const int iReads = oCounter.m_iCount;
    EXPECT_GT(iReads, 0);
    EXPECT_EQ(poCyclist->m_fn_iGetTimeClassificationRank(), 4);
    EXPECT_EQ(oCounter.m_iCount, iReads);
    // A rider the classification lacks: reported, rank and value 0.
    CRaceReports oReports;
    // Rider 102 has no classification row. The reports are opened just before, so the count of 1
    // belongs to this read.
    EXPECT_EQ(roClient.m_fn_poGetCyclist(1)->m_fn_iGetTimeClassificationRank(), 0);
    // The text is split after the accent because "e" is a hexadecimal digit: written in one piece,
    // the escape would swallow it.
    EXPECT_EQ(oReports.m_fn_uiCount("Aucune classification de temps n'a \xe9t\xe9 trouv\xe9" "es"), 1u);
}

TEST_F(ClientRidersTest, InAFirstStageTheImportantRidersAreTheRaceNumbersEndingInOne)
{
    m_fn_vSetStartList(1, 9);
    // Seven of the nine numbers end in 1, but a group keeps six important riders, so 61 is left
    // out along with 2 and 3. The riders stand in the order of this list, and the important ones
    // come out in the same order.
    const int aiNumbers[] = {1, 11, 21, 31, 41, 51, 61, 2, 3};
    for (int r = 0; r < 9; ++r)
        m_fn_vSetInt(DYN_cyclist_gene_i_race_number, 101 + r, aiNumbers[r]);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
    for (int i = 0; i < 9; ++i)
        roClient.m_fn_poGetCyclist(i)->m_fn_vSetDisplayed(eSplineActorValue_Position, 1000.0f - static_cast<float>(i));
    roClient.m_fn_vFormGroups();
    IRC2_CGroup* poGroup = roClient.m_fn_roGetPeloton().m_fn_poGetGroup(0);
    ASSERT_EQ(poGroup->m_fn_iGetNumCyclists(), 9);
    ASSERT_EQ(poGroup->m_fn_iGetNumImportantCyclists(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(i), roClient.m_fn_poGetCyclist(i)) << i;
    EXPECT_EQ(poGroup->m_fn_roGetName(), "P");
    // The head of the race is at no gap to himself.
    EXPECT_EQ(roClient.m_fn_poGetCyclist(0)->m_fn_fGetTimeGapToHead(), 0.0f);
}

TEST_F(ClientRidersTest, ARiderReadsNoTimeBehindTheHeadWhereHisPassagesAreStillToCome)
{
    m_fn_vSetStartList(1, 2);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(1);
    IRC2_CCyclist* poHead = roClient.m_fn_poGetCyclist(0);
    IRC2_CCyclist* poSecond = roClient.m_fn_poGetCyclist(1);
    for (auto [poCyclist, fPosition] : {std::pair{poHead, 1000.0f}, std::pair{poSecond, 990.0f}})
    {
        // Both places are set: the received one and the one shown. The groups use the shown place,
        // while the gap to the head is about the received one.
        poCyclist->m_fn_vSetSplinePosition(fPosition);
        poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
    }
    roClient.m_fn_vFormGroups();
    // Checked first, because the head of the race also reads 0 and the last line would then prove
    // nothing.
    ASSERT_FALSE(roClient.m_fn_bIsHeadOfRace(poSecond));
    // The head's passages drawn on past the second rider's received place with times still to
    // come (the table runs a sample past where the head is shown, the received places ahead of
    // the shown ones): the second rider is no time behind, not ahead.
    m_oCourse.m_poSpline->fnFillRowLinear(0, 1000.0f, 30.0f);
    // Makes sure the case is really there: the head's passage time at 990 lies after the current
    // race time, so a plain subtraction would give a negative gap.
    ASSERT_GT(m_oCourse.m_poSpline->fnGetRowValue(0, 990.0f), roClient.m_fn_fGetRaceTime());
    EXPECT_EQ(poSecond->m_fn_fGetTimeGapToHead(), 0.0f);
}

TEST_F(ClientRidersTest, RidersMaySprintWithinTheRangeOfTheirNextSprint)
{
    m_fn_vSetStartList(1, 1);
    // Stage 2 is hilly and its time-gap value is below 11: its finish is a final sprint.
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    // A sprint point is its position and its range. The riders may sprint in the first one from
    // 1000 - 150 = 850 onwards, with that limit included.
    roClient.m_fn_vSetSprintPoints({{1000.0f, 150.0f}, {3000.0f, 150.0f}});
    IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(0);
    struct SCase
    {
        int m_iNext;
        float m_fPosition;
        bool m_bSprint;
        bool m_bFollow;
    };
    // Next sprint, position, may sprint, may follow. Following starts earlier than sprinting: at
    // 2700, 300 before the finish, it is allowed, and at 2690 no longer. Index 2 lies past the two
    // points and -1 names none, so both answers are false even at 2999.
    const SCase aoCases[] = {
        {0, 900.0f, true, true},     {0, 850.0f, true, true},    {0, 700.0f, false, true}, {0, 390.0f, false, false},
        {1, 2700.0f, false, true},   {1, 2690.0f, false, false}, {2, 2999.0f, false, false},
        {-1, 2999.0f, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        poCyclist->m_fn_vSetNextSprintIndex(roCase.m_iNext);
        poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, roCase.m_fPosition);
        EXPECT_EQ(poCyclist->m_fn_bCanSprint(), roCase.m_bSprint) << roCase.m_iNext << " " << roCase.m_fPosition;
        EXPECT_EQ(poCyclist->m_fn_bCanFollowSprinter(), roCase.m_bFollow) << roCase.m_iNext << " " << roCase.m_fPosition;
    }
    poCyclist->m_fn_vSetNextSprintIndex(1);
    // Index 1 is the last sprint point, the finish; index 0 is an intermediate sprint and is not
    // final.
    EXPECT_TRUE(poCyclist->m_fn_bIsInFinalSprint());
    poCyclist->m_fn_vSetNextSprintIndex(0);
    EXPECT_FALSE(poCyclist->m_fn_bIsInFinalSprint());
}

// Broken links in the data must leave empty places and not stop the build: a rider without a team,
// a team without riders and, at the end, a jersey holder without a rider.
TEST_F(ClientRidersTest, RowsTheDatabaseLacksGiveNoTeamAndNoHolder)
{
    m_fn_vSetStartList(2, 2);
    // A rider of a team that does not exist, a starting team without riders.
    m_fn_vSetInt(DYN_cyclist_fkIDteam, 102, 999);
    m_fn_vSetInt(DYN_team_prerace_i_team, 3, 2);
    m_fn_vClearClassifications();
    CRaceReports oReports;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClientAt(2);
    EXPECT_GE(oReports.m_fn_uiCountAll(), 1u);
    // Rider 102 keeps his place in the race at index 1 although he has no team, while team 1 is
    // down to a single rider.
    ASSERT_EQ(roClient.m_fn_iGetNumCyclists(), 4);
    EXPECT_EQ(roClient.m_fn_poGetCyclist(1)->m_fn_poGetTeam(), nullptr);
    EXPECT_EQ(roClient.m_fn_poGetCyclist(1)->m_fn_iGetIndexInTeam(), -1);
    EXPECT_EQ(roClient.m_fn_poGetTeam(0)->m_fn_iGetNumCyclists(), 1);
    EXPECT_EQ(roClient.m_fn_poGetTeam(2)->m_fn_poGetCyclist(0), nullptr);
    EXPECT_EQ(m_fn_vecHolders(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    // A holder whose rider row is gone still logs, with an empty name.
    m_fn_vAddClassification(1, 9999, 1);
    roClient.m_fn_vInitJerseyHolders(&m_fn_roDatabase());
    // The holder is kept as the id found in the classification, whether or not a rider has that
    // id.
    EXPECT_EQ(roClient.m_fn_iGetJerseyHolder(1), 9999);
    // Groups and riders formed with the teamless rider.
    for (int i = 0; i < 4; ++i)
        roClient.m_fn_poGetCyclist(i)->m_fn_vSetDisplayed(eSplineActorValue_Position, 100.0f - static_cast<float>(i));
    roClient.m_fn_vFormGroups();
    // All four are in one group, so forming the groups does not depend on a rider having a team.
    EXPECT_EQ(roClient.m_fn_roGetPeloton().m_fn_poGetGroup(0)->m_fn_iGetNumCyclists(), 4);
}
