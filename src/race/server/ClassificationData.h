// IRS2_CClassificationData: a race rider's place in the race's classifications, as read when
// the race is set up: for the time (seconds), the mountain and the points classifications, the
// value read, the value gained in this race and the rank.
#pragma once

#include "race/checkpoints/SprintList.h"

#include <cstdint>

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
