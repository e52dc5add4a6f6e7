// IRS2_CClassificationData: a race rider's place in the race's classifications, as read when
// the race is set up: for the time (seconds), the mountain and the points classifications, the
// value read, the value gained in this race and the rank.
#pragma once

#include <cstdint>

enum IRS2_EClassificationKind
{
    IRS2_eClassificationKind_Time = 1,
    IRS2_eClassificationKind_Mountain = 2,
    IRS2_eClassificationKind_Points = 3,
    IRS2_eClassificationKind_Team = 5,
};

// The array index of a classification kind: 1, 2, 3 and 5 give 0 to 3, any other kind -1
// (which, compared unsigned, is beyond every index).
unsigned fn_uClassificationKindIndex(int _iKind);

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
