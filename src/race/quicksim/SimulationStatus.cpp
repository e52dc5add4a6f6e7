// The default status and orders of a team's riders, and the rider types that suit a tour.
#include "race/quicksim/SimulationStatus.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "database/Condition.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "database/TableSubset.h"
#include "gamedata/Schema.h"
#include "rules/RiderTypeScore.h"

#include <algorithm>

namespace {

// The highest type of tour.
constexpr int SIMSTATUS_NUM_TYPES_TOUR = 16;

struct SCriteria
{
    int m_iLeader;
    int m_iSecondLeader;
    int m_iFreeRider1;
    int m_iFreeRider2;
};

// The criteria of each type of tour, 1 to 16.
const SCriteria g_aoCriteria[SIMSTATUS_NUM_TYPES_TOUR + 1] = {
    {0, 3, 1, 4}, // none: as types 1, 2 and 4
    {0, 3, 1, 4}, {0, 3, 1, 4}, {1, 3, 1, 4}, {0, 3, 1, 4}, {4, 3, 4, 1}, {5, 3, 5, 6}, {4, 3, 6, 4}, {2, 3, 6, 4},
    {4, 3, 6, 6}, {4, 3, 4, 1}, {5, 3, 6, 5}, {4, 3, 6, 4}, {2, 2, 2, 2}, {1, 3, 1, 4}, {6, 3, 6, 4}, {4, 3, 6, 6},
};

// The rider type values (1..7) that suit each type of tour, as bits 1..7.
constexpr unsigned fnTypes(std::initializer_list<int> _aiTypes)
{
    unsigned uiMask = 0;
    for (int iType : _aiTypes)
        uiMask |= 1u << iType;
    return uiMask;
}

const unsigned g_auiSuitedTypes[SIMSTATUS_NUM_TYPES_TOUR + 1] = {
    0,                  // none
    fnTypes({1, 2}),    fnTypes({1, 3}), fnTypes({1, 2}),    fnTypes({1, 3, 5}), fnTypes({1, 2, 5}), fnTypes({6}),
    fnTypes({4, 5, 7}), fnTypes({3, 4, 7}), fnTypes({5, 7}), 0 /* 10 */,         fnTypes({6}),       fnTypes({5, 7}),
    fnTypes({3}),       fnTypes({1, 2}), fnTypes({7}),       fnTypes({7}),
};

// The team's rows of the race, selected in a subset of the database: writes through it reach
// the database.
class CTeamRows
{
public:
    CTeamRows(DBS_CDatabase* _poDatabase, int _iRaceID, int _iTeamID) : m_oSubset(nullptr, _poDatabase)
    {
        m_oSubset.SelectTable("DYN_race_status");
        if (DBS_CTableSubset* poTable = m_oSubset.GetTableSubset(0))
            poTable->SelectColumns("*");
        DBS_CQuery oQuery(&m_oSubset);
        oQuery.SelectTable("DYN_race_status");
        oQuery.SetRootOperator(ECONDITIONTYPE_And);
        oQuery.Add_iCondition("DYN_race_status.fkIDrace", ECONDITIONTYPE_Equal, _iRaceID);
        oQuery.Add_iCondition("DYN_race_status.fkIDteam", ECONDITIONTYPE_Equal, _iTeamID);
        oQuery.Execute();
        m_oCyclist = DBS_CAccessor(&m_oSubset, DYN_race_status_fkIDcyclist);
        m_oStatus = DBS_CAccessor(&m_oSubset, DYN_race_status_gene_i_status);
        m_oTactic = DBS_CAccessor(&m_oSubset, DYN_race_status_gene_i_tactic);
        m_oChief = DBS_CAccessor(&m_oSubset, DYN_race_status_gene_i_chief);
        m_oOrders = DBS_CAccessor(&m_oSubset, DYN_race_status_gene_li_orders);
    }

    int m_fn_iGetNumRows() { return m_oCyclist.GetNumRows(); }

    // The row (a key) of the best rider for a rider type among the rows still without status:
    // the first of equal scores. With _bSprinterOnly, only riders whose sprinter flag is set.
    // 0 when there is none.
    int m_fn_iChoose(int _iRiderType, bool _bSprinterOnly, DBS_CDatabase* _poDatabase)
    {
        DBS_CAccessor oSprinter(_poDatabase, DYN_cyclist_gene_i_sprinter);
        int iBestRow = 0;
        float fBestScore = 0.0f;
        for (int i = 0; i < m_fn_iGetNumRows(); ++i)
        {
            const int iCyclist = m_oCyclist.iGet(EROW_Index, i);
            if (iCyclist <= 0 || m_oStatus.iGet(EROW_Index, i) != IRS2_eSimulationStatus_None)
                continue;
            if (_bSprinterOnly && oSprinter.iGet(EROW_Key, iCyclist) == 0)
                continue;
            const float fScore = fn_fGetRiderTypeScore(iCyclist, _iRiderType, _poDatabase);
            if (iBestRow == 0 || fScore > fBestScore)
            {
                iBestRow = m_oCyclist.GetRow(i, EROW_Index, EROW_Key);
                fBestScore = fScore;
            }
        }
        return iBestRow;
    }

    // Gives a chosen row (a key) its status and tactic.
    void m_fn_vGive(int _iRow, int _iStatus, int _iTactic)
    {
        m_oStatus.iSet(EROW_Key, _iRow, _iStatus);
        m_oTactic.iSet(EROW_Key, _iRow, _iTactic);
    }

    DBS_CDatabaseSubset m_oSubset;
    DBS_CAccessor m_oCyclist;
    DBS_CAccessor m_oStatus;
    DBS_CAccessor m_oTactic;
    DBS_CAccessor m_oChief;
    DBS_CAccessor m_oOrders;
};

} // namespace

void fn_vGetDefaultCriteria(int _iTypeTour, int* _piLeaderType, int* _piSecondLeaderType, int* _piFreeRiderType1,
                            int* _piFreeRiderType2)
{
    int iType = _iTypeTour;
    if (iType < 1 || iType > SIMSTATUS_NUM_TYPES_TOUR)
    {
        VZ_REPORT("falsex", "the race doesn't have any fkIDtype_tour");
        iType = 0;
    }
    const SCriteria& roCriteria = g_aoCriteria[iType];
    *_piLeaderType = roCriteria.m_iLeader;
    *_piSecondLeaderType = roCriteria.m_iSecondLeader;
    *_piFreeRiderType1 = roCriteria.m_iFreeRider1;
    *_piFreeRiderType2 = roCriteria.m_iFreeRider2;
}

bool fn_bIsRiderTypeSuitedToTour(int _iTypeTour, int _iRiderTypeValue)
{
    if (_iTypeTour < 1 || _iTypeTour > SIMSTATUS_NUM_TYPES_TOUR || _iRiderTypeValue < 1 || _iRiderTypeValue > 7)
        return false;
    return (g_auiSuitedTypes[_iTypeTour] >> _iRiderTypeValue) & 1u;
}

void SimulationDefaultStatusAndOrders(int _iRaceID, int _iTeamID, const std::vector<int>& _vecCyclists,
                                      DBS_CDatabase* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no database for the default status and orders"))
        return;
    CTeamRows oRows(_poDatabase, _iRaceID, _iTeamID);
    const int iNumRows = oRows.m_fn_iGetNumRows();

    // The riders in row order; a list longer than the rows stops at the last row.
    oRows.m_oCyclist.iSetAllRows(0);
    VZ_ASSERT(static_cast<int>(_vecCyclists.size()) <= iNumRows, "more cyclists than places of the team in the race");
    const int iNumPlaced = std::min(static_cast<int>(_vecCyclists.size()), iNumRows);
    for (int i = 0; i < iNumPlaced; ++i)
        oRows.m_oCyclist.iSet(EROW_Index, i, _vecCyclists[static_cast<std::size_t>(i)]);

    const int iTypeTour = DBS_CAccessor(_poDatabase, STA_race_fkIDtype_tour).iGet(EROW_Key, _iRaceID);
    int iLeaderType = 0, iSecondLeaderType = 0, iFreeRiderType1 = 0, iFreeRiderType2 = 0;
    fn_vGetDefaultCriteria(iTypeTour, &iLeaderType, &iSecondLeaderType, &iFreeRiderType1, &iFreeRiderType2);

    // Nobody has a chief or a status yet; tactics and orders keep theirs until given.
    oRows.m_oChief.iSetAllRows(0);
    oRows.m_oStatus.iSetAllRows(IRS2_eSimulationStatus_None);

    int iLeaderID = 0;
    if (const int iRow = oRows.m_fn_iChoose(iLeaderType, false, _poDatabase))
    {
        iLeaderID = oRows.m_oCyclist.iGet(EROW_Key, iRow);
        oRows.m_fn_vGive(iRow, IRS2_eSimulationStatus_Leader, IRS2_SIMULATION_TACTIC_LEADER);
    }
    if (const int iRow = oRows.m_fn_iChoose(iSecondLeaderType, true, _poDatabase))
    {
        oRows.m_fn_vGive(iRow, IRS2_eSimulationStatus_SecondLeader, IRS2_SIMULATION_TACTIC_LEADER);
        // A list without room for the order gets it.
        if (oRows.m_oOrders.GetListSize(EROW_Key, iRow) < 1)
            oRows.m_oOrders.SetListSize(EROW_Key, iRow, 1);
        oRows.m_oOrders.iListSet(EROW_Key, iRow, 0, IRS2_SIMULATION_ORDER_SECOND_LEADER);
    }
    for (const int iFreeRiderType : {iFreeRiderType1, iFreeRiderType2})
        if (const int iRow = oRows.m_fn_iChoose(iFreeRiderType, false, _poDatabase))
            oRows.m_fn_vGive(iRow, IRS2_eSimulationStatus_FreeRider, IRS2_SIMULATION_TACTIC_FREE_RIDER);

    for (int i = 0; i < iNumPlaced; ++i)
        if (oRows.m_oCyclist.iGet(EROW_Index, i) > 0 && oRows.m_oStatus.iGet(EROW_Index, i) == IRS2_eSimulationStatus_None)
        {
            oRows.m_oStatus.iSet(EROW_Index, i, IRS2_eSimulationStatus_Teammate);
            oRows.m_oTactic.iSet(EROW_Index, i, STA_simulate_tactic_ETRE_EQUIPIER);
            oRows.m_oChief.iSet(EROW_Index, i, iLeaderID);
        }
}
