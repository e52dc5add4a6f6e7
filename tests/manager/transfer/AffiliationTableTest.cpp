// The affiliation table: orientation types and the not-affiliated type, limits and wanted
// counts by level, the blocks filled from the next-season records, the dump (against a stored
// text) and the text form, the offers it creates, and the steps of the transfer process that
// rebuild the records, reaffiliate the riders and check the leaders; on the transfer_offers fixture.
#include "manager/transfer/AffiliationTable.h"

#include "core/basic/Options.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/RenewalOffers.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTestSupport.h"

#include <cstdlib>
#include <tuple>

namespace {

using tdCounts = std::array<int, eAffiliationStatus_Count>;

tdCounts fnWantedCounts(const COrientation& _roBlock)
{
    tdCounts aiCounts{};
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        aiCounts[s] = _roBlock.m_fn_iGetWantedCount(s);
    return aiCounts;
}

// The riders of a status of a block, as (cyclist, rank) pairs.
std::vector<std::pair<int, int>> fnCyclists(const COrientation& _roBlock, int _iStatus)
{
    std::vector<std::pair<int, int>> aoCyclists;
    for (const COrientation::SCyclistRank& roEntry : _roBlock.m_fn_aoGetCyclists(_iStatus))
        aoCyclists.emplace_back(roEntry.m_iCyclist, roEntry.m_iRank);
    return aoCyclists;
}

// A team offer as (class, rider type, affiliation index, status id).
using tdOffer = std::tuple<std::string, int, int, int>;

std::vector<tdOffer> fnOffers(const CTransferPool& _roPool)
{
    std::vector<tdOffer> aoOffers;
    for (const std::unique_ptr<CTeamOffer>& poOffer : _roPool.m_fn_aoGetTeamOffers())
    {
        const CTeamOffer& roOffer = *poOffer;
        const std::string strKind = dynamic_cast<const CRenewTeamOffer*>(&roOffer)          ? "renew"
                                    : dynamic_cast<const CReaffiliationTeamOffer*>(&roOffer) ? "place"
                                    : dynamic_cast<const CCheckLeaderTeamOffer*>(&roOffer)   ? "leader"
                                                                                              : "other";
        aoOffers.emplace_back(strKind, roOffer.m_iRiderType, roOffer.m_iAffiliationIndex, roOffer.m_iStatusId);
    }
    return aoOffers;
}

std::string fnReadSourceFile(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    std::ifstream oFile(std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

class AffiliationTableTest : public TransferTest
{
protected:
    ~AffiliationTableTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }
};

TEST_F(AffiliationTableTest, TheOrientationTypesTheirEquipierTypesAndTheNotAffiliatedType)
{
    struct SCase
    {
        int m_iTeam;
        int m_aiTypes[3];
        int m_aiEquipierTypes[3];
        int m_iNotAffiliatedType;
    };
    const SCase aoCases[] = {
        {3, {5, 6, 1}, {5, 6, 1}, 4}, // 0, 0, 0: the defaults, which do not count as chosen
        {1, {4, 1, 5}, {5, 1, 5}, 6}, // the sprinters' équipiers rank as type 5
        {4, {1, 6, 5}, {1, 6, 5}, 4},
        {2, {5, 6, 1}, {5, 6, 1}, 4},
    };
    for (const SCase& roCase : aoCases)
    {
        const CAffiliationTable oTable(roCase.m_iTeam);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(oTable.m_aiRiderTypes[i], roCase.m_aiTypes[i]) << roCase.m_iTeam << " " << i;
            EXPECT_EQ(oTable.m_aiEquipierTypes[i], roCase.m_aiEquipierTypes[i]) << roCase.m_iTeam << " " << i;
        }
        EXPECT_EQ(oTable.m_iNotAffiliatedType, roCase.m_iNotAffiliatedType) << roCase.m_iTeam;
    }
    const struct
    {
        int m_aiTypes[3];
        int m_iNotAffiliatedType;
    } aoChosen[] = {{{4, 0, 0}, 1}, {{4, 1, 0}, 5}, {{1, 4, 6}, 5}, {{5, 4, 1}, 6}, {{6, 6, 6}, 4}};
    for (const auto& roChosen : aoChosen)
    {
        for (int i = 0; i < 3; ++i)
            m_fn_vSet(DYN_team_gene_i_orientation_type_1 + i, 3, roChosen.m_aiTypes[i]);
        EXPECT_EQ(CAffiliationTable(3).m_iNotAffiliatedType, roChosen.m_iNotAffiliatedType)
            << roChosen.m_aiTypes[0] << roChosen.m_aiTypes[1] << roChosen.m_aiTypes[2];
    }
    // (The fixture's riders ranked above their maximum are reported by each build.)
    m_fn_astrTakeReports();

    // The primary orientation of team 1 ranks leaders and protégés as sprinters, the others as type 5.
    const CAffiliationTable oSprint(1);
    const COrientation& roPrimary = oSprint.m_fn_roGetBlock(0);
    EXPECT_EQ(roPrimary.m_fn_iGetRankColumn(eAffiliationStatus_Leader), DYN_cyclist_gene_i_rank_type_4);
    EXPECT_EQ(roPrimary.m_fn_iGetRankColumn(eAffiliationStatus_Protege), DYN_cyclist_gene_i_rank_type_4);
    EXPECT_EQ(roPrimary.m_fn_iGetRankColumn(eAffiliationStatus_Luxe), DYN_cyclist_gene_i_rank_type_5);
    EXPECT_EQ(roPrimary.m_fn_iGetRankColumn(eAffiliationStatus_Jeune), DYN_cyclist_gene_i_rank_type_5);
    EXPECT_EQ(oSprint.m_fn_iGetPlaceRiderType(0, eAffiliationStatus_Protege), 4);
    EXPECT_EQ(oSprint.m_fn_iGetPlaceRiderType(0, eAffiliationStatus_Equipier), 5);

    // A rider type without rank column is reported and ranks by type 1.
    m_fn_vSet(DYN_team_gene_i_orientation_type_1, 3, 3);
    const CAffiliationTable oUnknown(3);
    EXPECT_EQ(oUnknown.m_fn_roGetBlock(0).m_fn_iGetRankColumn(eAffiliationStatus_Leader),
              DYN_cyclist_gene_i_rank_type_1);
    int iColumnReports = 0;
    for (const std::string& strReport : m_fn_astrTakeReports())
        iColumnReports += strReport.find("Il n'y a pas de colonne tri\xe9 correspondant au type_rider") != std::string::npos;
    EXPECT_EQ(iColumnReports, 2);
}

TEST_F(AffiliationTableTest, WantedCountsAndMaximumRanksFollowTheTeamLevel)
{
    const CAffiliationTable oLevel21(4);
    EXPECT_EQ(fnWantedCounts(oLevel21.m_fn_roGetBlock(0)), (tdCounts{1, 2, 2, 2, 2}));
    EXPECT_EQ(fnWantedCounts(oLevel21.m_fn_roGetBlock(1)), (tdCounts{1, 2, 2, 2, 2}));
    EXPECT_EQ(fnWantedCounts(oLevel21.m_fn_roGetBlock(2)), (tdCounts{1, 1, 2, 2, 1}));
    EXPECT_EQ(fnWantedCounts(oLevel21.m_fn_roGetBlock(3)), (tdCounts{0, 2, 3, 2, 0}));
    const CAffiliationTable oLevel20(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fnWantedCounts(oLevel20.m_fn_roGetBlock(i)), (tdCounts{1, 2, 2, 3, 1})) << i;
    EXPECT_EQ(fnWantedCounts(oLevel20.m_fn_roGetBlock(3)), (tdCounts{0, 2, 3, 2, 0}));

    const CAffiliationTable oLevel5(1);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(0).m_fn_iGetMaxRank(eAffiliationStatus_Leader), 15);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(0).m_fn_iGetMaxRank(eAffiliationStatus_Luxe), 110);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(1).m_fn_iGetMaxRank(eAffiliationStatus_Protege), 75);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(2).m_fn_iGetMaxRank(eAffiliationStatus_Leader), 40);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(1).m_fn_iGetMaxRank(eAffiliationStatus_Equipier), INT_MAX);
    EXPECT_EQ(oLevel5.m_fn_roGetBlock(2).m_fn_iGetMaxRank(eAffiliationStatus_Jeune), INT_MAX);
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        EXPECT_EQ(oLevel5.m_fn_roGetBlock(3).m_fn_iGetMaxRank(s), -1) << s;
    EXPECT_EQ(oLevel21.m_fn_roGetBlock(0).m_fn_iGetMaxRank(eAffiliationStatus_Leader), 50);
}

TEST_F(AffiliationTableTest, TheBlocksHoldTheRidersOfTheNextSeasonRecords)
{
    const CAffiliationTable oTable(3);
    // C.Caron's luxe rank 150 is above the maximum 140: added all the same.
    EXPECT_TRUE(m_fn_bReportedOnce("C.Caron est rajout\xe9 \xe0 l'orientation mais son rang est trop grand (150 > 140)"));
    // Built again (the next transfer step), the table holds him as before and says it no more.
    const CAffiliationTable oAgain(3);
    for (const std::string& strReport : m_fn_astrTakeReports())
        EXPECT_EQ(strReport.find("rang est trop grand"), std::string::npos) << strReport;
    EXPECT_EQ(fnCyclists(oAgain.m_fn_roGetBlock(0), eAffiliationStatus_Luxe), (std::vector<std::pair<int, int>>{{3, 150}}));
    using tdList = std::vector<std::pair<int, int>>;
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(0), eAffiliationStatus_Leader), (tdList{{1, 3}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(0), eAffiliationStatus_Protege), (tdList{{2, 60}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(0), eAffiliationStatus_Luxe), (tdList{{3, 150}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(1), eAffiliationStatus_Equipier), (tdList{{4, 300}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(2), eAffiliationStatus_Jeune), (tdList{{5, 180}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(3), eAffiliationStatus_Luxe), (tdList{{6, 0}}));
    // G.Girard's contract ends this year: no record, in no block.
    int iRiders = 0;
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < eAffiliationStatus_Count; ++s)
            for (const COrientation::SCyclistRank& roEntry : oTable.m_fn_roGetBlock(i).m_fn_aoGetCyclists(s))
            {
                EXPECT_NE(roEntry.m_iCyclist, 7);
                ++iRiders;
            }
    EXPECT_EQ(iRiders, 6);

    EXPECT_EQ(oTable.m_fn_iGetMissingCount(0, eAffiliationStatus_Leader), 0);
    EXPECT_EQ(oTable.m_fn_iGetMissingCount(0, eAffiliationStatus_Protege), 1);
    EXPECT_EQ(oTable.m_fn_iGetMissingCount(1, eAffiliationStatus_Equipier), 2);
    EXPECT_EQ(oTable.m_fn_iGetMissingCount(2, eAffiliationStatus_Jeune), 0);
    EXPECT_EQ(oTable.m_fn_iGetMissingCount(3, eAffiliationStatus_Luxe), 2);
    int iSize = -1;
    EXPECT_EQ(oTable.m_fn_roGetBlock(0).m_fn_iGetHighestRank(eAffiliationStatus_Luxe, iSize), 150);
    EXPECT_EQ(iSize, 1);
    EXPECT_EQ(oTable.m_fn_roGetBlock(2).m_fn_iGetHighestRank(eAffiliationStatus_Leader, iSize), INT_MIN);
    EXPECT_EQ(iSize, 0);

    // A block holding more than it wants misses a negative count; a leader above the maximum
    // is not reported.
    m_fn_vSet(DYN_next_year_fkIDstatut, 2, 1);
    m_fn_vSetRanks(2, 300, 300, 300, 300);
    m_fn_vSet(DYN_next_year_fkIDstatut, 3, 4);
    const CAffiliationTable oCrowded(3);
    EXPECT_EQ(oCrowded.m_fn_iGetMissingCount(0, eAffiliationStatus_Leader), -1);
    EXPECT_TRUE(m_fn_bReportedOnce("C.Caron est rajout\xe9 \xe0 l'orientation mais son rang est trop grand (150 > 70)"));
    EXPECT_EQ(oCrowded.m_fn_roGetBlock(0).m_fn_iGetHighestRank(eAffiliationStatus_Leader, iSize), 300);
    EXPECT_EQ(iSize, 2);
}

TEST_F(AffiliationTableTest, RecordsOutsideTheTablesAreReportedAndPlacedSafely)
{
    // An affiliation index outside the plan: not affiliated; a status id outside the table: équipier.
    m_fn_vSet(DYN_next_year_gene_i_affiliation, 2, 7);
    m_fn_vSet(DYN_next_year_fkIDstatut, 4, 2);
    const CAffiliationTable oTable(3);
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 3u);
    EXPECT_NE(astrReports[0].find("index d'affiliation invalide"), std::string::npos);
    EXPECT_NE(astrReports[2].find("Pas d'eAffiliationStatus"), std::string::npos);
    using tdList = std::vector<std::pair<int, int>>;
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(3), eAffiliationStatus_Protege), (tdList{{2, 0}}));
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(1), eAffiliationStatus_Equipier), (tdList{{4, 300}}));
    // A record of status 0 is in no block.
    m_fn_vSet(DYN_next_year_fkIDstatut, 4, 0);
    EXPECT_TRUE(CAffiliationTable(3).m_fn_roGetBlock(1).m_fn_aoGetCyclists(eAffiliationStatus_Equipier).empty());
}

TEST_F(AffiliationTableTest, TheDumpOfATeamMatchesItsStoredText)
{
    const CAffiliationTable oTable(3);
    m_fn_astrTakeReports();
    EXPECT_EQ(oTable.m_fn_szGetDump(), fnReadSourceFile("tests/manager/transfer/AffiliationDump_team3.txt"));

    // Written to the transfer log in debug mode only.
    oTable.m_fn_vDump();
    EXPECT_EQ(m_fn_strTransferLog(), "");
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    oTable.m_fn_vDump();
    EXPECT_EQ(m_fn_strTransferLog(), oTable.m_fn_szGetDump());
}

TEST_F(AffiliationTableTest, TheTextFormListsTheWantedStatusesOnly)
{
    m_fn_vSet(DYN_next_year_fkIDstatut, 6, 4);
    const CAffiliationTable oTable(3);
    const std::string strText = "orientation : Rouleur\n"
                                "      Leader:   30\n         A.Aubert  (3) \n"
                                "      Protege:  70\n         B.Blanc  (60) \n"
                                "      Luxe:     140\n         C.Caron  (150) \n"
                                "      Equipier: 2147483647\n"
                                "      Jeune: 2147483647\n"
                                "\n"
                                "orientation : Puncheur\n"
                                "      Leader:   55\n"
                                "      Protege:  90\n"
                                "      Luxe:     180\n"
                                "      Equipier: 2147483647\n         D.Dumas  (300)  - SPRINTER\n"
                                "      Jeune: 2147483647\n"
                                "\n"
                                "orientation : Grimpeur\n"
                                "      Leader:   55\n"
                                "      Protege:  90\n"
                                "      Luxe:     180\n"
                                "      Equipier: 2147483647\n"
                                "      Jeune: 2147483647\n         E.Petit  (180) \n"
                                "\n"
                                "non affilies : \n"
                                "      Protege:  -1\n         F.Faure  (0) \n"
                                "      Luxe:     -1\n"
                                "      Equipier: -1\n"
                                "\n";
    EXPECT_EQ(oTable.m_fn_szGetText(), strText);
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(0, 3), strText);
}

TEST_F(AffiliationTableTest, TheOffersOfTheTableStatusByStatusThenOrientation)
{
    const CAffiliationTable oTable(3);
    m_fn_astrTakeReports();
    CTransferPool oPlacement;
    oTable.m_fn_vAddInitialOffers(oPlacement);
    // Missing: primary 0 1 1 3 1, secondary 1 2 2 2 1, tertiary 1 2 2 3 0.
    const std::vector<tdOffer> aoPlacement = {
        {"place", 6, 1, 1}, {"place", 1, 2, 1},                                                           // leaders
        {"place", 5, 0, 4}, {"place", 6, 1, 4}, {"place", 6, 1, 4}, {"place", 1, 2, 4}, {"place", 1, 2, 4}, // protégés
        {"place", 5, 0, 5}, {"place", 6, 1, 5}, {"place", 6, 1, 5}, {"place", 1, 2, 5}, {"place", 1, 2, 5}, // luxes
        {"place", 5, 0, 8}, {"place", 5, 0, 8}, {"place", 5, 0, 8}, {"place", 6, 1, 8}, {"place", 6, 1, 8},
        {"place", 1, 2, 8}, {"place", 1, 2, 8}, {"place", 1, 2, 8},                                       // équipiers
        {"place", 5, 0, 6}, {"place", 6, 1, 6},                                                           // young
    };
    EXPECT_EQ(fnOffers(oPlacement), aoPlacement);
    // The placement offers have their limits, a player's team included.
    EXPECT_EQ(oPlacement.m_fn_aoGetTeamOffers().front()->m_iMaxRank, 55);

    CTransferPool oRenewals;
    oTable.m_fn_vAddRenewOffers(oRenewals);
    const std::vector<tdOffer> aoRenewals = fnOffers(oRenewals);
    ASSERT_EQ(aoRenewals.size(), 27u + 4u);
    EXPECT_EQ(aoRenewals[0], (tdOffer{"renew", 5, 0, 1}));
    EXPECT_EQ(aoRenewals[3], (tdOffer{"renew", 5, 0, 4}));
    EXPECT_EQ(aoRenewals[9], (tdOffer{"renew", 5, 0, 5}));
    EXPECT_EQ(aoRenewals[15], (tdOffer{"renew", 5, 0, 8}));
    EXPECT_EQ(aoRenewals[24], (tdOffer{"renew", 5, 0, 6}));
    EXPECT_EQ(aoRenewals[26], (tdOffer{"renew", 1, 2, 6}));
    EXPECT_EQ(std::vector<tdOffer>(aoRenewals.begin() + 27, aoRenewals.end()),
              (std::vector<tdOffer>{{"renew", 0, 3, 4}, {"renew", 0, 3, 5}, {"renew", 0, 3, 8}, {"renew", 0, 3, 6}}));

    // The orientations without their leader: secondary and tertiary.
    CTransferPool oLeaders;
    oTable.m_fn_vAddCheckLeaderOffers(oLeaders);
    EXPECT_EQ(fnOffers(oLeaders), (std::vector<tdOffer>{{"leader", 6, 1, 0}, {"leader", 1, 2, 0}}));
    for (const std::unique_ptr<CTeamOffer>& poOffer : oLeaders.m_fn_aoGetTeamOffers())
    {
        EXPECT_EQ(dynamic_cast<const CCheckLeaderTeamOffer&>(*poOffer).m_iLeaderId, 0);
        EXPECT_EQ(dynamic_cast<const CCheckLeaderTeamOffer&>(*poOffer).m_iBestRank, INT_MAX);
    }
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 2u);
    EXPECT_NE(astrReports[0].find("A\xef\x65, il manque un leader pour l'\xe9quipe Equipe Trois (affiliation 1)"),
              std::string::npos);
    EXPECT_NE(astrReports[1].find("(affiliation 2)"), std::string::npos);
}

TEST_F(AffiliationTableTest, TheNextSeasonRecordsAreRebuiltKeepingTheComputerTeamsLeaders)
{
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fn_vBuildAffiliationRecords(g_iTransferYear);
    // J.Jacob's leader record names no orientation.
    EXPECT_TRUE(m_fn_bReportedOnce("Encore un leader non affili\xe9..."));

    // Every rider under contract beyond this year, the pseudo teams' excepted, has a record.
    DBS_CAccessor oRecords(m_poDatabase.get(), DYN_next_year_IDnext_year);
    EXPECT_EQ(oRecords.GetNumRows(), 10);
    for (int iCyclist : {7, 12, 13})
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist), 0) << iCyclist;
    struct SCase
    {
        int m_iCyclist, m_iTeam, m_iStatus, m_iIndex;
    };
    const SCase aoCases[] = {
        {1, 3, 1, 0}, {2, 3, 4, 3}, {3, 3, 5, 3}, {4, 3, 8, 3}, {5, 3, 6, 3},  {6, 3, 5, 3},
        {8, 4, 1, 1}, {9, 1, 1, 0}, {10, 2, 1, 3}, {11, 5, 1, 3},
    };
    for (const SCase& roCase : aoCases)
    {
        const int iRecord = m_fn_iGet(DYN_cyclist_fkIDnext_year, roCase.m_iCyclist);
        ASSERT_NE(iRecord, 0) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDcyclist, iRecord), roCase.m_iCyclist);
        EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDteam, iRecord), roCase.m_iTeam) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDstatut, iRecord), roCase.m_iStatus) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, iRecord), roCase.m_iIndex) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDcontract_cyclist, iRecord), 0);
    }
    // The leader columns: from the records of the computer teams; the player's are emptied.
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 3), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_2, 4), 8);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 1), 9);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 2), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, g_iHumanTeam), 0);

    // A second rebuild a year later: the contracts ending in 2008 end too; a leader without
    // record keeps his team's column but no record.
    oProcess.m_fn_vBuildAffiliationRecords(g_iTransferYear + 1);
    EXPECT_TRUE(m_fn_bReportedOnce("Encore un leader non affili\xe9..."));
    EXPECT_EQ(oRecords.GetNumRows(), 2);
    EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, m_fn_iGet(DYN_cyclist_fkIDnext_year, 1)), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, 2), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_2, 4), 8);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, 8), 0);
}

TEST_F(AffiliationTableTest, TheReaffiliationPlacesTheComputerTeamsRidersAgainAndKeepsTheirLeaders)
{
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_fn_vSet(DYN_team_fkIDcyclist_leader_3, 3, 4);
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fn_vReaffiliate();
    // Team 3: its leader and protégé back in the primary orientation; of its luxes F.Faure
    // fits the secondary one and C.Caron (ranked too low for any) stays not affiliated; its
    // équipier and young rider fill the primary places. The leaders of teams 4 and 1 are taken
    // back by their orientations; J.Jacob, a leader with no orientation, stays outside.
    const int aiIndexes[] = {0, 0, 3, 0, 0, 1, 1, 0, 3};
    for (int iRecord = 1; iRecord <= 9; ++iRecord)
        EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, iRecord), aiIndexes[iRecord - 1]) << iRecord;
    // Reported in team order: J.Jacob, and C.Caron, placed too high in team 3's table as first built.
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 2u);
    EXPECT_NE(astrReports[0].find("Un leader passe en non affili\xe9."), std::string::npos);
    EXPECT_NE(astrReports[1].find("C.Caron est rajout\xe9 \xe0 l'orientation"), std::string::npos);
    // The player's team is left alone.
    EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, 10), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, g_iHumanTeam), 11);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 3), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_3, 3), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_2, 4), 8);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 1), 9);

    const std::string strLog = m_fn_strTransferLog();
    EXPECT_NE(strLog.find("::: PROCESSUS DE REAFFILIATION POUR L'Equipe : Equipe Trois - rank=20\n"), std::string::npos);
    EXPECT_NE(strLog.find("::: PROCESSUS DE REAFFILIATION POUR L'Equipe : Equipe Une - rank=5\n"), std::string::npos);
    EXPECT_EQ(strLog.find("Equipe Joueur"), std::string::npos);
    EXPECT_EQ(strLog.find("Equipe Nationale"), std::string::npos);
    // The table as rebuilt: A.Aubert leads the primary orientation again.
    EXPECT_NE(strLog.find("      Leaders (1):   < 30\n         A.Aubert  (3) \n"), std::string::npos) << strLog;
}

TEST_F(AffiliationTableTest, TheLeaderCheckReportsTheOrientationsWithoutLeader)
{
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fn_vCheckLeaders();
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    int iMissing = 0;
    for (const std::string& strReport : astrReports)
        iMissing += strReport.find("il manque un leader") != std::string::npos;
    // Team 1: secondary and tertiary; 2: all three; 3: secondary and tertiary; 4: primary and tertiary.
    EXPECT_EQ(iMissing, 9);
    for (const std::string& strReport : astrReports)
        EXPECT_EQ(strReport.find("Equipe Joueur"), std::string::npos);
}

TEST_F(AffiliationTableTest, TheSalaryMassOfATeam)
{
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_fGetTeamSalaryMass(3), 57000.0f);
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_fGetTeamSalaryMass(4), 25000.0f);
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_fGetTeamSalaryMass(DYN_team_LOOSER_TEAM), 0.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(AffiliationTableTest, KeysNoRowHoldsReadEmptyAfterAReport)
{
    // An offer of a search list that is gone, a rider pointing to a record that is gone, a
    // record of a rider who is gone, a contract that is gone: each is reported, nothing breaks.
    m_fn_vSet(DYN_transfer_team_to_cyclist_fkIDsearch_list, 4, 99);
    const std::string strText = GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(2, 8);
    EXPECT_NE(strText.find("OFFRE de  : Primaire  (salaire max: 1500, rank max 2147483647) (budget )\n  Envoyee le 5/7"),
              std::string::npos)
        << strText;
    EXPECT_FALSE(m_fn_astrTakeReports().empty());

    m_fn_vSet(DYN_cyclist_fkIDnext_year, 2, 77);
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(2, true);
    EXPECT_EQ(oOffer.m_fBuyPrice, 800000.0f);
    EXPECT_FALSE(m_fn_astrTakeReports().empty());

    m_fn_vSet(DYN_next_year_fkIDcyclist, 5, 99);
    const CAffiliationTable oTable(3);
    EXPECT_EQ(fnCyclists(oTable.m_fn_roGetBlock(2), eAffiliationStatus_Jeune), (std::vector<std::pair<int, int>>{{99, 0}}));
    EXPECT_FALSE(m_fn_astrTakeReports().empty());

    m_fn_vSet(DYN_cyclist_fkIDcontract_cyclist, 2, 55);
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fn_vBuildAffiliationRecords(g_iTransferYear);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, 2), 0);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_next_year_IDnext_year).GetNumRows(), 9);
    EXPECT_FALSE(m_fn_astrTakeReports().empty());
}

} // namespace
