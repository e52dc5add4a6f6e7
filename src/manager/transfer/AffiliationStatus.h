// The vocabulary every transfer rule shares: the five statuses a team plans places for, the
// four affiliation indexes of its plan, the rider types whose ranks the market reads, and the
// values that stand for "no date" and "no limit" in the transfer tables.
#pragma once

#include <cfloat>
#include <climits>

// The statuses of an affiliation table, in the order that indexes every per-status array.
enum eAffiliationStatus
{
    eAffiliationStatus_Leader = 0,
    eAffiliationStatus_Protege = 1,
    eAffiliationStatus_Luxe = 2,
    eAffiliationStatus_Equipier = 3,
    eAffiliationStatus_Jeune = 4,
    eAffiliationStatus_Count = 5,
};

// Where a place or a rider sits in a team's plan for next season.
enum eAffiliationIndex
{
    eAffiliationIndex_Primary = 0,
    eAffiliationIndex_Secondary = 1,
    eAffiliationIndex_Tertiary = 2,
    eAffiliationIndex_NotAffiliated = 3,
    eAffiliationIndex_Count = 4,
};

// The number of orientations (primary, secondary, tertiary) of a plan.
constexpr int GM2_NUM_ORIENTATIONS = 3;

// The status ids (STA_cyclist_statut) of the affiliation statuses, in their order.
constexpr int g_aiAffiliationStatusIds[eAffiliationStatus_Count] = {1, 4, 5, 8, 6};

// Status ids the transfer rules name.
constexpr int GM2_STATUS_LEADER = 1;
constexpr int GM2_STATUS_PROTEGE = 4;
constexpr int GM2_STATUS_LUXE = 5;
constexpr int GM2_STATUS_YOUNG = 6;
constexpr int GM2_STATUS_EQUIPIER = 8;

// A date column of the transfer tables that holds no date, and a rank without limit.
constexpr int GM2_TRANSFER_NO_DATE = INT_MAX;
constexpr int GM2_TRANSFER_NO_RANK_LIMIT = INT_MAX;
// An amount without limit; as an opinion, incompatibility.
constexpr float GM2_TRANSFER_NO_AMOUNT_LIMIT = FLT_MAX;

// The rider types the market ranks every rider for; the sprinters' type is also the one whose
// rank is the sprint rank.
constexpr int GM2_RIDER_TYPE_SPRINTER = 4;

// The display name of an affiliation index (Windows-1252); an index outside the plan is
// named as not affiliated.
inline const char* GM2_fnGetAffiliationIndexName(int _iIndex)
{
    static constexpr const char* s_aszNames[eAffiliationIndex_Count] = {"Primaire", "Secondaire", "Tertiaire",
                                                                        "Non Affili\xe9"};
    return _iIndex >= 0 && _iIndex < eAffiliationIndex_Count ? s_aszNames[_iIndex]
                                                             : s_aszNames[eAffiliationIndex_NotAffiliated];
}

// An affiliation index read from the database: one outside the plan is reported and taken as
// not affiliated, the place every rider can hold.
int GM2_fnCheckAffiliationIndex(int _iIndex);
// An affiliation status index: one outside the table is reported and taken as équipier.
int GM2_fnCheckAffiliationStatus(int _iStatus);
// The affiliation status of a status id (STA_cyclist_statut); an unknown id is reported and
// gives équipier.
eAffiliationStatus GM2_fnGetAffiliationStatus(int _iStatusId);
