// IRS2_CClassificationData: a race rider's place in the race's classifications, as read when
// the race is set up: for the time (seconds), the mountain and the points classifications, the
// value read, the value gained in this race and the rank.
#pragma once

#include "rules/checkpoints/SprintList.h"

#include <array>
#include <cstdint>
#include <unordered_map>

class DBS_CDatabaseData;

struct IRS2_SClassificationValues
{
    float m_fValue = 0.0f;
    float m_fGainedValue = 0.0f;
    std::int32_t m_iRank = 0; // 0 without a row
};

class IRS2_CClassificationData
{
public:
    static constexpr int s_iNumKinds = 3;

    // The values of kind 1, 2 or 3; null for any other kind.
    IRS2_SClassificationValues* m_fn_pfGet(int _iKind);
    const IRS2_SClassificationValues* m_fn_pfGet(int _iKind) const;
    void m_fn_vReset();

private:
    IRS2_SClassificationValues m_aoKinds[s_iNumKinds];
};

// The rows a race's riders hold in its classifications before the stage, found in one pass over
// the classification table (which holds every race of the season): for each rider, his first
// row of each kind in index order, -1 where he has none.
class IRS2_CRaceClassificationRows
{
public:
    using Rows = std::array<int, IRS2_CClassificationData::s_iNumKinds>;

    IRS2_CRaceClassificationRows(DBS_CDatabaseData& _roDatabase, int _iRaceID);
    // The rows of a rider, by the index of their kind (fn_uClassificationKindIndex).
    Rows m_fn_aiGetRows(int _iCyclistID) const;

private:
    std::unordered_map<int, Rows> m_mapRows;
};
