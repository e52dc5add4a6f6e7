// The affiliation table: its blocks, how it is built from the database, its texts, and the
// team offers it creates.
#include "manager/transfer/AffiliationTable.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "gamedata/Schema.h"
#include "manager/transfer/RenewalOffers.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferPool.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace {

using tdCounts = int[eAffiliationStatus_Count];

// The wanted counts (leader, protégé, luxe, équipier, young) of the three orientations, for
// the teams up to level 20 and above it, and of the not-affiliated block.
constexpr int g_iWantedCountLevel = 20;
// Each row adds up to 9, so a team of level 20 or below plans 27 orientation places.
constexpr tdCounts g_aaiWantedUpTo20[GM2_NUM_ORIENTATIONS] = {{1, 2, 2, 3, 1}, {1, 2, 2, 3, 1}, {1, 2, 2, 3, 1}};
// The rows add up to 9, 9 and 7, so 25 places: the third orientation wants one protégé and one
// young rider fewer than the other two.
constexpr tdCounts g_aaiWantedAbove20[GM2_NUM_ORIENTATIONS] = {{1, 2, 2, 2, 2}, {1, 2, 2, 2, 2}, {1, 1, 2, 2, 1}};
// The zeros for leader and young make the text form leave those two statuses out of this block;
// the dump still lists them.
constexpr tdCounts g_aiWantedNotAffiliated = {0, 2, 3, 2, 0};

// The rider types of the orientations whose team column holds 0.
constexpr int g_aiDefaultRiderTypes[GM2_NUM_ORIENTATIONS] = {5, 6, 1};
// The not-affiliated block ranks by the first of these types no orientation chose.
constexpr int g_aiNotAffiliatedTypes[] = {4, 1, 5};
// Taken when the team chose 4, 1 and 5 all by itself, which leaves none of the preferred types
// free.
constexpr int g_iLastNotAffiliatedType = 6;

// The status ids of the not-affiliated renewal places, in their order.
constexpr int g_aiNotAffiliatedRenewStatuses[] = {GM2_STATUS_PROTEGE, GM2_STATUS_LUXE, GM2_STATUS_EQUIPIER,
                                                  GM2_STATUS_YOUNG};

// The dump's label of each status (wanted count, maximum rank) and the text form's.
constexpr const char* g_aszDumpLabels[eAffiliationStatus_Count] = {
    "      Leaders (%d):   < %d", "      Proteges (%d):  < %d", "      Luxes (%d):     < %d",
    "      Equipiers (%d): < %d", "      Jeunes (%d): < %d"};
constexpr const char* g_aszTextLabels[eAffiliationStatus_Count] = {"      Leader:   ", "      Protege:  ",
                                                                  "      Luxe:     ", "      Equipier: ",
                                                                  "      Jeune: "};

// One rider's line of the dump and of the text form, without its line break.
std::string fnCyclistLine(const COrientation::SCyclistRank& _roEntry)
{
    // The flag comes from the rider's own column, not from the block he stands in, so a sprinter
    // is marked in whichever orientation he is listed.
    const bool bSprinter = GM2_fnTransferGetInt(DYN_cyclist_gene_i_sprinter, _roEntry.m_iCyclist) != 0;
    return Basic_fnFormatStd("         %s  (%d) %s",
                             GM2_fnTransferGetText(DYN_cyclist_gene_sz_shortname, _roEntry.m_iCyclist).c_str(),
                             _roEntry.m_iRank, bSprinter ? " - SPRINTER" : "");
}

std::string fnRiderTypeName(int _iRiderType)
{
    return GM2_fnTransferGetText(STA_type_cyclist_gene_sz_name, _iRiderType);
}

// The riders, with their status, whose rank past their orientation's maximum was reported in
// this game.
std::set<std::pair<int, int>> g_setoRankReported;

} // namespace

// The set outlives every table, because tables are rebuilt often and would otherwise repeat their
// reports. After this call the next build may report the same rider and status again.
void GM2_fnForgetRankReports()
{
    g_setoRankReported.clear();
}

// Ranks are read when a rider is added and stored with him, so the columns must be set before the
// first rider; a later change leaves the stored ranks as they are.
void COrientation::m_fn_vSetRankColumns(int _iLeaderColumn, int _iEquipierColumn)
{
    m_iLeaderRankColumn = _iLeaderColumn;
    m_iEquipierRankColumn = _iEquipierColumn;
}

void COrientation::m_fn_vSetRankColumn(int _iColumn)
{
    m_fn_vSetRankColumns(_iColumn, _iColumn);
}

void COrientation::m_fn_vSetMaxRank(int _iStatus, int _iMaxRank)
{
    m_aiMaxRanks[GM2_fnCheckAffiliationStatus(_iStatus)] = _iMaxRank;
}

void COrientation::m_fn_vSetWantedCounts(const int (&_raiWanted)[eAffiliationStatus_Count])
{
    std::copy(std::begin(_raiWanted), std::end(_raiWanted), m_aiWantedCounts);
}

int COrientation::m_fn_iGetRankColumn(int _iStatus) const
{
    // This relies on the status order leader, protégé, then the rest: a status inserted before
    // protégé would silently move to the leaders' column.
    const bool bLeaders = GM2_fnCheckAffiliationStatus(_iStatus) <= eAffiliationStatus_Protege;
    return bLeaders ? m_iLeaderRankColumn : m_iEquipierRankColumn;
}

void COrientation::m_fn_vAddCyclist(int _iCyclist, int _iStatus)
{
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    // The rank comes from the column of this status, so the same rider can have a different rank
    // as a protégé than as an équipier.
    const int iRank = GM2_fnTransferGetInt(m_fn_iGetRankColumn(iStatus), _iCyclist);
    // A leader stays the orientation's leader whatever his rank.
    if (iStatus != eAffiliationStatus_Leader && iRank > m_aiMaxRanks[iStatus] &&
        g_setoRankReported.insert({_iCyclist, iStatus}).second)
        VZ_REPORT("0", Basic_fnFormat("%s est rajout\xe9 \xe0 l'orientation mais son rang est trop grand (%d > %d)",
                                      GM2_fnTransferGetText(DYN_cyclist_gene_sz_shortname, _iCyclist).c_str(), iRank,
                                      m_aiMaxRanks[iStatus]));
    // A rider past the maximum still fills a place: he counts in the list's size and so lowers the
    // missing count.
    m_aaoCyclists[iStatus].push_back({_iCyclist, iRank});
}

// Overriding the base method avoids both the rank lookup and the comparison with the maximum. That
// matters because the table sets this block's maximums to -1, which any rank from 0 up would
// exceed.
void CNotAffiliatedBlock::m_fn_vAddCyclist(int _iCyclist, int _iStatus)
{
    m_aaoCyclists[GM2_fnCheckAffiliationStatus(_iStatus)].push_back({_iCyclist, 0});
}

int COrientation::m_fn_iGetMissingCount(int _iStatus) const
{
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    // The cast keeps the subtraction signed. With 2 wanted and 3 held the result is -1, and the
    // loops that create offers while n > 0 then add nothing.
    return m_aiWantedCounts[iStatus] - static_cast<int>(m_aaoCyclists[iStatus].size());
}

int COrientation::m_fn_iGetWantedCount(int _iStatus) const
{
    return m_aiWantedCounts[GM2_fnCheckAffiliationStatus(_iStatus)];
}

int COrientation::m_fn_iGetHighestRank(int _iStatus, int& _riSize) const
{
    const std::vector<SCyclistRank>& raoCyclists = m_aaoCyclists[GM2_fnCheckAffiliationStatus(_iStatus)];
    _riSize = static_cast<int>(raoCyclists.size());
    // Starting from the lowest integer lets any real rank replace it: ranks 10, 40 and 25 give 40.
    // For an empty list it is returned unchanged, so callers should look at the size first.
    int iHighest = INT_MIN;
    for (const SCyclistRank& roEntry : raoCyclists)
        iHighest = std::max(iHighest, roEntry.m_iRank);
    return iHighest;
}

std::string COrientation::m_fn_szGetDump() const
{
    std::string strDump;
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
    {
        // The wanted count goes before the maximum rank because the labels hold their two %d in
        // that order.
        strDump += Basic_fnFormatStd(g_aszDumpLabels[s], m_aiWantedCounts[s], m_aiMaxRanks[s]) + "\n";
        for (const SCyclistRank& roEntry : m_aaoCyclists[s])
            strDump += fnCyclistLine(roEntry) + "\n";
    }
    return strDump;
}

void COrientation::m_fn_vDump() const
{
    std::string strDump = m_fn_szGetDump();
    // The heading of each status is written even when its list is empty, so the string is never
    // empty here and removing its last line break is valid.
    strDump.pop_back();
    // The text is passed as an argument of "%s", so a percent sign in a rider's name is not read
    // as a format.
    GM2_fnTransferLog("%s", strDump.c_str());
}

std::string COrientation::m_fn_szGetText() const
{
    std::string strText;
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
    {
        // Riders held under a status with no wanted place are skipped along with its heading, so
        // this text can show fewer riders than the dump.
        if (m_aiWantedCounts[s] <= 0)
            continue;
        strText += g_aszTextLabels[s] + std::to_string(m_aiMaxRanks[s]) + "\n";
        for (const SCyclistRank& roEntry : m_aaoCyclists[s])
            strText += fnCyclistLine(roEntry) + "\n";
    }
    return strText;
}

// Returns the block's own list, not a copy: the reference is valid only as long as the block, and
// adding a rider to this status can invalidate iterators into it.
const std::vector<COrientation::SCyclistRank>& COrientation::m_fn_aoGetCyclists(int _iStatus) const
{
    return m_aaoCyclists[GM2_fnCheckAffiliationStatus(_iStatus)];
}

int COrientation::m_fn_iGetMaxRank(int _iStatus) const
{
    return m_aiMaxRanks[GM2_fnCheckAffiliationStatus(_iStatus)];
}

// The order matters: types, rank columns, maximums and wanted counts are set first, and only then
// are the next-season records read, since adding a rider uses his block's columns and maximums.
CAffiliationTable::CAffiliationTable(int _iTeam) : m_iTeam(_iTeam)
{
    m_iTeamLevel = GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, _iTeam);
    // The types the team chose itself; a default does not count.
    bool abChosen[std::size(g_aiNotAffiliatedTypes)] = {};
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
    {
        // Adding i to the first column requires the orientation type columns to follow one another
        // in the schema.
        int iType = GM2_fnTransferGetInt(DYN_team_gene_i_orientation_type_1 + i, _iTeam);
        // This runs before a 0 is replaced by its default. With columns 4, 0 and 0 the
        // orientations become 4, 6 and 1, but only 4 counts as chosen, so the not-affiliated type
        // is 1.
        for (std::size_t t = 0; t < std::size(g_aiNotAffiliatedTypes); ++t)
            abChosen[t] = abChosen[t] || iType == g_aiNotAffiliatedTypes[t];
        if (iType == 0)
            iType = g_aiDefaultRiderTypes[i];
        m_aiRiderTypes[i] = iType;
        // The sprinters' lead-out men are ranked as type-5 riders.
        m_aiEquipierTypes[i] = iType == GM2_RIDER_TYPE_SPRINTER ? 5 : iType;
        COrientation& roBlock = m_aoOrientations[i];
        roBlock.m_fn_vSetRankColumns(CTeamOffer::m_fn_iGetRankColumn(iType),
                                     CTeamOffer::m_fn_iGetRankColumn(m_aiEquipierTypes[i]));
        // The maximum depends on the team's level, the orientation's position and the status, not
        // on the rider type chosen for it.
        for (int s = 0; s < eAffiliationStatus_Count; ++s)
            roBlock.m_fn_vSetMaxRank(s, CTeamOffer::m_fn_iGetMaxRank(m_iTeamLevel, i, s));
        // Level 20 still takes the first table; level 21 is the first to take the second.
        roBlock.m_fn_vSetWantedCounts(m_iTeamLevel <= g_iWantedCountLevel ? g_aaiWantedUpTo20[i]
                                                                          : g_aaiWantedAbove20[i]);
    }

    m_iNotAffiliatedType = g_iLastNotAffiliatedType;
    // The first free type wins, so the order of the array is a priority: 4, then 1, then 5.
    for (std::size_t t = 0; t < std::size(g_aiNotAffiliatedTypes); ++t)
        if (!abChosen[t])
        {
            m_iNotAffiliatedType = g_aiNotAffiliatedTypes[t];
            break;
        }
    m_oNotAffiliated.m_fn_vSetRankColumn(m_iNotAffiliatedType);
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        m_oNotAffiliated.m_fn_vSetMaxRank(s, -1);
    m_oNotAffiliated.m_fn_vSetWantedCounts(g_aiWantedNotAffiliated);

    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_next_year_fkIDteam);
    DBS_CAccessor oStatus(poDatabase, DYN_next_year_fkIDstatut);
    DBS_CAccessor oIndex(poDatabase, DYN_next_year_gene_i_affiliation);
    DBS_CAccessor oCyclist(poDatabase, DYN_next_year_fkIDcyclist);
    // The four accessors read the same row r of the next-season table, and every build scans all
    // its rows, so the riders enter the lists in row order.
    for (int r = 0; r < oTeam.GetNumRows(); ++r)
    {
        const int iStatusId = oStatus.iGet(EROW_Index, r);
        // A record whose status is 0 is passed over even when it names this team, so its rider
        // fills no place in the plan.
        if (oTeam.iGet(EROW_Index, r) != _iTeam || iStatusId == 0)
            continue;
        const int iIndex = GM2_fnCheckAffiliationIndex(oIndex.iGet(EROW_Index, r));
        // Binding to a base reference rather than copying keeps the block's real type, so the
        // virtual call below reaches the not-affiliated override.
        COrientation& roBlock =
            iIndex == eAffiliationIndex_NotAffiliated ? m_oNotAffiliated : m_aoOrientations[iIndex];
        // The record holds a status id, while the blocks are indexed by status position, hence the
        // conversion.
        roBlock.m_fn_vAddCyclist(oCyclist.iGet(EROW_Index, r), GM2_fnGetAffiliationStatus(iStatusId));
    }
}

const COrientation& CAffiliationTable::m_fn_roGetBlock(int _iAffiliationIndex) const
{
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    // The not-affiliated block is a separate member, so its index must be caught here before it
    // can reach the orientation array.
    return iIndex == eAffiliationIndex_NotAffiliated ? m_oNotAffiliated : m_aoOrientations[iIndex];
}

int CAffiliationTable::m_fn_iGetMissingCount(int _iAffiliationIndex, int _iStatus) const
{
    return m_fn_roGetBlock(_iAffiliationIndex).m_fn_iGetMissingCount(_iStatus);
}

int CAffiliationTable::m_fn_iGetPlaceRiderType(int _iOrientation, int _iStatus) const
{
    // An index outside the orientations takes the nearest one's types, so the not-affiliated index
    // gives those of the last orientation.
    const int iOrientation = std::clamp(_iOrientation, 0, GM2_NUM_ORIENTATIONS - 1);
    return _iStatus <= eAffiliationStatus_Protege ? m_aiRiderTypes[iOrientation] : m_aiEquipierTypes[iOrientation];
}

std::string CAffiliationTable::m_fn_szGetDump() const
{
    const int iBudget = GM2_fnTransferGetInt(DYN_team_fkIDsalary_scale, m_iTeam);
    const float fSalaryMass = GM2_fnTransferGetFloat(DYN_team_finan_f_salary_mass, m_iTeam);
    // The last figure is the permitted salary mass less the current one: 100000 permitted and
    // 80000 paid leave 20000. It turns negative when the team pays more than it may.
    std::string strDump = Basic_fnFormatStd(
        "EQUIPE : %s  (rang:%d)  (budget:%s  transfert:%.2f  MS permise:%.2f  MS restante:%.2f)\n",
        GM2_fnTransferGetText(DYN_team_gene_sz_name, m_iTeam).c_str(), m_iTeamLevel,
        GM2_fnTransferGetText(STA_salary_scale_gene_sz_name, iBudget).c_str(),
        GM2_fnTransferGetFloat(DYN_team_finan_f_transfer_money, m_iTeam), fSalaryMass,
        fSalaryMass - GM2_fnGetTeamSalaryMass(m_iTeam));
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
        strDump += Basic_fnFormatStd("orientation : %s    (equipiers:%s)\n", fnRiderTypeName(m_aiRiderTypes[i]).c_str(),
                                     fnRiderTypeName(m_aiEquipierTypes[i]).c_str()) +
                   m_aoOrientations[i].m_fn_szGetDump();
    return strDump + "non affilies : \n" + m_oNotAffiliated.m_fn_szGetDump();
}

void CAffiliationTable::m_fn_vDump() const
{
    std::string strDump = m_fn_szGetDump();
    // The not-affiliated block comes last and ends with a line break, which is the one removed
    // here.
    strDump.pop_back();
    GM2_fnTransferDebugLog("%s", strDump.c_str());
}

std::string CAffiliationTable::m_fn_szGetText() const
{
    std::string strText;
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
        strText += "orientation : " + fnRiderTypeName(m_aiRiderTypes[i]) + "\n" + m_aoOrientations[i].m_fn_szGetText() +
                   "\n";
    return strText + "non affilies : \n" + m_oNotAffiliated.m_fn_szGetText() + "\n";
}

void CAffiliationTable::m_fn_vAddInitialOffers(CTransferPool& _roPool) const
{
    // Status is the outer loop, so the leader places of all orientations enter the pool before any
    // protégé place.
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
            for (int n = m_aoOrientations[i].m_fn_iGetMissingCount(s); n > 0; --n)
                _roPool.m_fn_vAddTeamOffer(std::make_unique<CReaffiliationTeamOffer>(
                    m_iTeam, m_fn_iGetPlaceRiderType(i, s), i, g_aiAffiliationStatusIds[s]));
}

void CAffiliationTable::m_fn_vAddRenewOffers(CTransferPool& _roPool) const
{
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
            for (int n = m_aoOrientations[i].m_fn_iGetWantedCount(s); n > 0; --n)
                _roPool.m_fn_vAddTeamOffer(std::make_unique<CRenewTeamOffer>(m_iTeam, m_fn_iGetPlaceRiderType(i, s), i,
                                                                             g_aiAffiliationStatusIds[s]));
    // These places do not follow the block's wanted counts: each listed status gets exactly one,
    // with rider type 0 instead of an orientation's type.
    for (int iStatusId : g_aiNotAffiliatedRenewStatuses)
        _roPool.m_fn_vAddTeamOffer(
            std::make_unique<CRenewTeamOffer>(m_iTeam, 0, eAffiliationIndex_NotAffiliated, iStatusId));
}

void CAffiliationTable::m_fn_vAddCheckLeaderOffers(CTransferPool& _roPool) const
{
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
    {
        // One leader is enough to skip the orientation; his rank plays no part in this test.
        if (m_aoOrientations[i].m_fn_iGetMissingCount(eAffiliationStatus_Leader) <= 0)
            continue;
        VZ_REPORT("0", Basic_fnFormat("A\xef\x65, il manque un leader pour l'\xe9quipe %s (affiliation %d)",
                                      GM2_fnTransferGetText(DYN_team_gene_sz_name, m_iTeam).c_str(), i));
        // The orientation has no leader to name: the check looks for one.
        _roPool.m_fn_vAddTeamOffer(std::make_unique<CCheckLeaderTeamOffer>(m_iTeam, m_aiRiderTypes[i], i, 0));
    }
}

float GM2_fnGetTeamSalaryMass(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oContract(poDatabase, DYN_cyclist_fkIDcontract_cyclist);
    DBS_CAccessor oSalary(poDatabase, DYN_contract_cyclist_finan_f_salary);
    float fMass = 0.0f;
    // Goes through all riders rather than a list kept per team, so the cost grows with the whole
    // rider table; a team without riders gives 0.
    for (int r = 0; r < oTeam.GetNumRows(); ++r)
    {
        if (oTeam.iGet(EROW_Index, r) != _iTeam)
            continue;
        const int iContract = oContract.iGet(EROW_Index, r);
        // Contract 0 means there is no salary to read. The salary is looked up by the contract's
        // key, because r is a row of the rider table and not of the contract table.
        if (iContract != 0)
            fMass += oSalary.fGet(EROW_Key, iContract);
    }
    return fMass;
}
