// CAffiliationTable: a computer team's plan of its squad for next season. Three orientations,
// each built around a rider type and wanting a number of riders of each status whose rank for
// that type stays under a maximum set by the team's strength, and a block of the riders who
// fit no orientation. The table is rebuilt from the next-season records whenever a transfer
// step needs it; it tells how many riders are missing where and creates the team offers of
// the step's transfer pool.
#pragma once

#include "manager/transfer/AffiliationStatus.h"

#include <cstdint>
#include <string>
#include <vector>

class CTransferPool;

// A rider placed in an orientation whose rank has since fallen past the orientation's maximum
// is reported once in a game for his status, not at every rebuild of his team's table; a new
// game forgets the riders reported.
void GM2_fnForgetRankReports();

// One block of the plan: per status, the riders in insertion order with their rank, the
// maximum rank and the wanted count.
class COrientation
{
public:
    struct SCyclistRank
    {
        std::int32_t m_iCyclist;
        std::int32_t m_iRank;
    };

    COrientation() = default;
    virtual ~COrientation() = default;
    COrientation(const COrientation&) = default;
    COrientation& operator=(const COrientation&) = default;

    // The DYN_cyclist rank columns of the leaders and protégés, and of the other statuses.
    virtual void m_fn_vSetRankColumns(int _iLeaderColumn, int _iEquipierColumn);
    virtual void m_fn_vSetRankColumn(int _iColumn);
    virtual void m_fn_vSetMaxRank(int _iStatus, int _iMaxRank);
    virtual void m_fn_vSetWantedCounts(const int (&_raiWanted)[eAffiliationStatus_Count]);
    // Adds a rider under a status with his rank in the status's column; a rank above the
    // maximum (leaders excepted) is reported and the rider added all the same.
    virtual void m_fn_vAddCyclist(int _iCyclist, int _iStatus);
    // Wanted count - riders held (negative when the block holds more than it wants).
    virtual int m_fn_iGetMissingCount(int _iStatus) const;
    virtual int m_fn_iGetWantedCount(int _iStatus) const;
    // The largest rank of a status's list (the lowest integer when empty) and the list's size.
    virtual int m_fn_iGetHighestRank(int _iStatus, int& _riSize) const;
    // Writes the dump lines of the lists to the transfer log.
    virtual void m_fn_vDump() const;
    // The lists as the transfer debug text shows them: only the statuses the block wants.
    virtual std::string m_fn_szGetText() const;

    // The dump lines of the lists, each ended by a line break.
    std::string m_fn_szGetDump() const;
    const std::vector<SCyclistRank>& m_fn_aoGetCyclists(int _iStatus) const;
    int m_fn_iGetMaxRank(int _iStatus) const;
    int m_fn_iGetRankColumn(int _iStatus) const;

protected:
    int m_iLeaderRankColumn = 0;
    int m_iEquipierRankColumn = 0;
    std::vector<SCyclistRank> m_aaoCyclists[eAffiliationStatus_Count];
    int m_aiMaxRanks[eAffiliationStatus_Count] = {};
    int m_aiWantedCounts[eAffiliationStatus_Count] = {};
};

// The block of the riders who fit no orientation: no ranks are kept (0) and none is too high.
class CNotAffiliatedBlock : public COrientation
{
public:
    void m_fn_vAddCyclist(int _iCyclist, int _iStatus) override;
};

class CAffiliationTable
{
public:
    // Builds the plan of the team from its columns and the next-season records naming it.
    explicit CAffiliationTable(int _iTeam);

    // The block of an affiliation index (3: the not-affiliated block).
    const COrientation& m_fn_roGetBlock(int _iAffiliationIndex) const;
    int m_fn_iGetMissingCount(int _iAffiliationIndex, int _iStatus) const;
    // The rider type a place of an orientation ranks by: the orientation's type for leaders
    // and protégés, its équipier type for the others.
    int m_fn_iGetPlaceRiderType(int _iOrientation, int _iStatus) const;

    // The dump of the table: the team line, then every block's lists, each line ended by a
    // line break.
    std::string m_fn_szGetDump() const;
    // Writes the dump to the transfer log in debug mode.
    void m_fn_vDump() const;
    // The table as the transfer debug text shows it.
    std::string m_fn_szGetText() const;

    // The team side of a pool: a place-filling offer per missing rider (initial placement),
    // a renewal offer per wanted rider plus one per not-affiliated status, or a leader check
    // per orientation without its leader. Added status by status, orientation by orientation.
    void m_fn_vAddInitialOffers(CTransferPool& _roPool) const;
    void m_fn_vAddRenewOffers(CTransferPool& _roPool) const;
    void m_fn_vAddCheckLeaderOffers(CTransferPool& _roPool) const;

    int m_iTeam = 0;
    int m_iTeamLevel = 0;
    int m_aiRiderTypes[GM2_NUM_ORIENTATIONS] = {};
    int m_aiEquipierTypes[GM2_NUM_ORIENTATIONS] = {};
    COrientation m_aoOrientations[GM2_NUM_ORIENTATIONS];
    CNotAffiliatedBlock m_oNotAffiliated;
    int m_iNotAffiliatedType = 0;
};

// The sum of the monthly salaries of the current contracts of the team's riders.
float GM2_fnGetTeamSalaryMass(int _iTeam);
