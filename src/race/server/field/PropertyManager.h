// IRS2_CPropertyManager: the small typed store in which the tactics keep their working facts
// (which leader types are sprinters today, whom a rider follows, how long it stays passive).
// The race, every race team and every race cyclist carry one, so a fact of any of them is
// read through the same calls. Each property has an integer, a float and a rider slot, each
// with its own set flag; reading a slot never written warns once and yields zero.
#pragma once

#include <cstdint>

class IRS2_CAbstractCyclist;

enum ePropertyType
{
    ePropertyType_InactionTime = 0,
    ePropertyType_DontFollow = 1,
    ePropertyType_TeamTTRelayer = 2,
    ePropertyType_StartTrainReturn = 3,
    ePropertyType_EndTrainReturn = 4,
    ePropertyType_DistanceToComeBack = 5,
    ePropertyType_StrongTeam = 6,
    ePropertyType_DangerousSprintersBitField = 7,
    ePropertyType_SprintersBitField = 8,
    ePropertyType_DangerousLeadersBitField = 9,
    ePropertyType_LeadersBitField = 10,
    ePropertyType_TachesBitField = 11,
    ePropertyType_MarlousBitField = 12,
    ePropertyType_BordureLeadersBitField = 13,
    ePropertyType_Pilote = 14,
    ePropertyType_WantedPilote = 15,
    ePropertyType_FollowingSprinter = 16,
    ePropertyType_PreviousAttacker = 17,
    ePropertyType_PreviousSprinter = 18,
    ePropertyType_ProtectedCyclist = 19,
    ePropertyType_NoTrainReturn = 20,
    ePropertyType_RatonCounterAttack = 21,
    ePropertyType_BorduringTeam = 22,
    ePropertyType_GroupPercentageLock = 23,
    ePropertyType_BestLeaderTime = 24,
    ePropertyType_Count = 25,
};

class IRS2_CPropertyManager
{
public:
    // The bits of a property's set-flag word.
    static constexpr std::uint32_t s_uiIntSet = 1u << 0;
    static constexpr std::uint32_t s_uiFloatSet = 1u << 1;
    static constexpr std::uint32_t s_uiCyclistSet = 1u << 2;

    IRS2_CPropertyManager() = default;
    virtual ~IRS2_CPropertyManager() = default;

    // The value of a kind; an unset slot warns "value was not initialized", becomes set to
    // zero (or none) and yields it.
    int m_fn_iGetProperty(ePropertyType _eType);
    float m_fn_fGetProperty(ePropertyType _eType);
    IRS2_CAbstractCyclist* m_fn_poGetCyclistProperty(ePropertyType _eType);
    // Stores a value and sets that kind's flag only; none is a valid rider value.
    void m_fn_vSetProperty(ePropertyType _eType, int _iValue);
    void m_fn_vSetProperty(ePropertyType _eType, float _fValue);
    void m_fn_vSetProperty(ePropertyType _eType, IRS2_CAbstractCyclist* _poCyclist);

    // The set-flag word of a property (the tactics' group summaries combine them).
    std::uint32_t m_fn_uiGetSetFlags(ePropertyType _eType) const;

private:
    // False (reported) for a type outside the 25, which then reads zero and writes nothing.
    static bool m_fn_bIsValidType(ePropertyType _eType);
    // Marks the kind set, warning first when it was not.
    void m_fn_vTouch(ePropertyType _eType, std::uint32_t _uiKind);

    std::int32_t m_aiValues[ePropertyType_Count] = {};
    float m_afValues[ePropertyType_Count] = {};
    IRS2_CAbstractCyclist* m_apoCyclists[ePropertyType_Count] = {};
    std::uint32_t m_auiSetFlags[ePropertyType_Count] = {};
};
