// A rider's animations: the ten candidate lists all riders share, his 25 slots filled from
// them, and the choice of a slot from what he does, the terrain and his heart rate.
#include "raceclient/riders/Cyclist.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/CyclistRace.h"

#include <cmath>
#include <cstdint>

namespace {

// Turns a rider's state into the animation code he should play next. The slot fill rebuilds the
// shared lists when the option or the time-trial flag has changed, then picks one code per slot
// from the rider's number and finish position. The update maps the network action, or else the AI
// action, to a slot and writes that slot's code as the target. The slope and heart-rate setters
// keep the two classes that index the slot tables, and run the update when a class changes. The
// slots must be filled before the first update, which reads them.
constexpr int g_iOptionAnimation = 3;
// Option 3's value that adds the varied pedalling animations.
constexpr int g_iOptionVariedAnimations = 2;

// The shared lists and the option value and time-trial flag they were built for.
struct SAnimLists
{
    // The option and flag below act as the cache key; -1 marks the lists as not built, so the
    // first fill builds them for any other option value.
    std::vector<int> m_avecLists[IRC2_CCyclist::s_iNumAnimLists];
    int m_iOption = -1;
    bool m_bTimeTrial = false;
};

SAnimLists& fnGetAnimLists()
{
    static SAnimLists s_oLists;
    return s_oLists;
}

int fnGetAnimationOption()
{
    return static_cast<int>(RegFire1(GetOption(), g_iOptionAnimation));
}

// Records the new key and refills the lists in place. Riders copy codes out of the lists, so those
// already filled keep their old codes until their own slots are filled again.
void fnBuildAnimLists(int _iOption, bool _bTimeTrial)
{
    SAnimLists& roLists = fnGetAnimLists();
    roLists.m_iOption = _iOption;
    roLists.m_bTimeTrial = _bTimeTrial;
    // Without the clearing, each rebuild would append to the old codes and shift every pick.
    for (std::vector<int>& rvecList : roLists.m_avecLists)
        rvecList.clear();
    std::vector<int>* avecL = roLists.m_avecLists;
    auto fnAppend = [](std::vector<int>& _rvecList, std::initializer_list<int> _lstCodes) {
        _rvecList.insert(_rvecList.end(), _lstCodes.begin(), _lstCodes.end());
    };
    // A time trial has one code per list and returns here, so the option has no effect on it.
    if (_bTimeTrial)
    {
        fnAppend(avecL[0], {46});
        fnAppend(avecL[1], {47});
        fnAppend(avecL[2], {48});
        fnAppend(avecL[3], {48});
        for (int i = 4; i < IRC2_CCyclist::s_iNumAnimLists; ++i)
            fnAppend(avecL[i], {45});
        return;
    }
    // These go in front of the basic codes below, which are still appended. List 1 ends as {31,
    // 34, 34}, so a repeated code is picked more often.
    if (_iOption == g_iOptionVariedAnimations)
    {
        fnAppend(avecL[0], {31});
        fnAppend(avecL[1], {31, 34});
        fnAppend(avecL[2], {34});
        fnAppend(avecL[3], {38});
        fnAppend(avecL[4], {28, 29});
        fnAppend(avecL[5], {0});
        fnAppend(avecL[6], {0, 2});
        fnAppend(avecL[7], {0, 3});
        fnAppend(avecL[8], {38});
        fnAppend(avecL[9], {15, 16, 54, 55, 19, 20, 22});
    }
    // Added for road stages whatever the option, so no list stays empty.
    fnAppend(avecL[0], {34});
    fnAppend(avecL[1], {34});
    fnAppend(avecL[2], {34});
    fnAppend(avecL[3], {38});
    fnAppend(avecL[4], {0});
    fnAppend(avecL[5], {0});
    fnAppend(avecL[6], {0});
    fnAppend(avecL[7], {0});
    fnAppend(avecL[8], {38});
    fnAppend(avecL[9], {15, 16, 54, 55});
}

// The riding slot by heart-rate class and terrain class.
constexpr int g_aaiRidingSlot[3][3] = {{10, 1, 6}, {10, 2, 7}, {11, 3, 8}};
// The effort slot by terrain class.
constexpr int g_aiEffortSlot[3] = {11, 4, 9};

} // namespace

// Returns a reference into the shared lists, whose contents change at the next rebuild. An index
// out of range yields an empty list.
const std::vector<int>& IRC2_CCyclist::s_fn_roGetAnimList(int _iList)
{
    static const std::vector<int> s_vecNone;
    return _iList >= 0 && _iList < s_iNumAnimLists ? fnGetAnimLists().m_avecLists[_iList] : s_vecNone;
}

// The pick is repeatable, not random: the same rider, finish position and list give the same code.
// Rider 7 at 3.5 gives 24.5, cut to 24, and in a list of five 24 % 5 takes entry 4. An empty list
// gives -1.
int IRC2_CCyclist::s_fn_iPickAnimCode(const std::vector<int>& _roList, int _iID, float _fFinishPosition)
{
    if (_roList.empty())
        return -1;
    const float fProduct = static_cast<float>(_iID) * _fFinishPosition;
    // Truncated to 64 bits, of which the low 32 are taken unsigned; a product beyond 64 bits
    // (or not a number) picks the first entry.
    constexpr float f2Pow63 = 9.2233720e18f;
    std::uint32_t uiPick = 0;
    // The range is tested before the cast because converting a float that does not fit the integer
    // type is undefined.
    if (std::isfinite(fProduct) && std::fabs(fProduct) < f2Pow63)
        uiPick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(fProduct)));
    return _roList[uiPick % static_cast<std::uint32_t>(_roList.size())];
}

// Slots 0 and 1 share list 0, slots 2 to 9 take lists 1 to 8, and slots 10 and 11 use list 2
// again. The remaining slots get fixed codes or the entries of list 9.
void IRC2_CCyclist::m_fn_vFillAnimSlots(bool _bTimeTrial)
{
    const int iOption = fnGetAnimationOption();
    const SAnimLists& roLists = fnGetAnimLists();
    // roLists refers to the same object the rebuild changes, so the code below reads the fresh
    // lists.
    if (iOption != roLists.m_iOption || _bTimeTrial != roLists.m_bTimeTrial)
        fnBuildAnimLists(iOption, _bTimeTrial);
    const std::vector<int>* avecL = roLists.m_avecLists;
    for (int& riCode : m_aiAnimCode)
        riCode = -1;
    auto fnPick = [&](int _iList) { return s_fn_iPickAnimCode(avecL[_iList], m_iID, m_fFinishPosition); };
    m_aiAnimCode[0] = fnPick(0);
    m_aiAnimCode[1] = fnPick(0);
    for (int i = 2; i <= 9; ++i)
        m_aiAnimCode[i] = fnPick(i - 1);
    m_aiAnimCode[10] = fnPick(2);
    m_aiAnimCode[11] = fnPick(2);
    m_aiAnimCode[12] = 5;
    m_aiAnimCode[13] = 22;
    m_aiAnimCode[14] = 6;
    m_aiAnimCode[15] = 7;
    const std::vector<int>& roL10 = avecL[9];
    // Deals list 9 out in order and wraps round: {15, 16, 54, 55} gives slots 16 to 22 the codes
    // 15, 16, 54, 55, 15, 16, 54.
    for (int k = 0; k < 7 && !roL10.empty(); ++k)
        m_aiAnimCode[16 + k] = roL10[static_cast<std::size_t>(k) % roL10.size()];
    m_aiAnimCode[IRC2_eAnimSlot_Loop] = s_iLoopCode;
    m_aiAnimCode[24] = 25;
    for (int i = 0; i < IRC2_eAnimSlot_Count; ++i)
        VZ_ASSERT(m_aiAnimCode[i] != -1, "bordel de sa race en short");
}

// Covers every code of lists 0 to 8, but none of the road codes in list 9. Option value 0 turns
// blending off for all codes.
bool IRC2_CCyclist::s_fn_bCanBlendAnimCode(int _iCode)
{
    if (fnGetAnimationOption() == 0)
        return false;
    return _iCode == 0 || _iCode == 2 || _iCode == 3 || _iCode == 5 || (_iCode >= 26 && _iCode <= 29) ||
           (_iCode >= 31 && _iCode <= 34) || _iCode == 38 || (_iCode >= 45 && _iCode <= 48);
}

void IRC2_CCyclist::m_fn_vUpdateAnimCode()
{
    const int iOverride = IRC2_fnGetClientContext().m_iAnimDebugOverride;
    if (iOverride != -1)
    {
        // A target that differs from the current code is a change still pending, and it is not
        // replaced.
        if (m_iTargetAnimCode == m_iCurrentAnimCode)
            m_iTargetAnimCode = iOverride;
        return;
    }
    const int iAIAction = m_fn_iGetAIAction();
    int iAction = m_fn_iGetNetAction();
    // While the timer runs, action 5 counts as 0, so the AI action decides instead.
    if (iAction == 5 && m_fState5Timer > 0.0f)
        iAction = 0;
    // Sensation 2 on a climb overrides the table. Otherwise heart-rate class 1 with terrain class
    // 2 gives slot 7.
    const int iRidingSlot = m_fn_iGetSensation() == 2 && m_iTerrainClass == IRC2_eTerrainClass_Climb
                                ? 5
                                : g_aaiRidingSlot[m_iHeartRateClass][m_iTerrainClass];
    const int iEffortSlot = g_aiEffortSlot[m_iTerrainClass];
    int iSlot = 0;
    // The network action comes before the AI action. Actions 12 to 18 map to slots 16 to 22, those
    // dealt from list 9: action 14 plays slot 18.
    if (iAction == 5)
    {
        iSlot = IRC2_eAnimSlot_State5;
        m_fState5Timer = s_fState5Delay;
    }
    else if (iAction >= 12 && iAction <= 18)
        iSlot = iAction + 4;
    else
    {
        switch (iAIAction)
        {
        case 0: case 2: case 17: case 18: iSlot = iRidingSlot; break;
        case 1:
            m_fStartTime = m_poRace ? m_poRace->m_fn_fGetRaceTime() : 0.0f;
            iSlot = iRidingSlot;
            break;
        case 3: case 4: case 8: case 9: iSlot = IRC2_eAnimSlot_Loop; break;
        case 7: iSlot = 24; break;
        case 12: case 13: iSlot = iEffortSlot; break;
        case 14: case 15: iSlot = m_fn_bIsInFinalSprint() ? iEffortSlot : 12; break;
        case 16: iSlot = 13; break;
        default: iSlot = 0; break;
        }
    }
    // Tested only after the slot choice, so the timer and start time set above are stored even
    // when the target stays.
    if (m_iTargetAnimCode != m_iCurrentAnimCode)
        return;
    // A slot no list could fill plays the looping animation.
    const int iCode = m_aiAnimCode[iSlot];
    m_iTargetAnimCode = iCode != -1 ? iCode : m_aiAnimCode[IRC2_eAnimSlot_Loop];
}

// The margin keeps a slope near a threshold from flipping the class back and forth. With a climb
// threshold of 0.03, climbing starts above 0.035 and ends below 0.025. A call moves one class at
// most, so going from descent to climb takes two calls.
void IRC2_CCyclist::m_fn_vSetSlope(float _fSlope)
{
    m_fSlope = _fSlope;
    const int iOld = m_iTerrainClass;
    constexpr float fMargin = 0.005f;
    switch (m_iTerrainClass)
    {
    case IRC2_eTerrainClass_Descent:
        if (_fSlope > m_fDescentThreshold + fMargin)
            m_iTerrainClass = IRC2_eTerrainClass_Flat;
        break;
    case IRC2_eTerrainClass_Flat:
        if (_fSlope > m_fClimbThreshold + fMargin)
            m_iTerrainClass = IRC2_eTerrainClass_Climb;
        else if (_fSlope < m_fDescentThreshold - fMargin)
            m_iTerrainClass = IRC2_eTerrainClass_Descent;
        break;
    default:
        if (_fSlope < m_fClimbThreshold - fMargin)
            m_iTerrainClass = IRC2_eTerrainClass_Flat;
        break;
    }
    if (m_iTerrainClass != iOld)
        m_fn_vUpdateAnimCode();
}

// Works like the slope, with fixed bands: up above 142 and 162, down below 138 and 158. A rate of
// 140 leaves class 0 or 1 as it was, and a jump from 130 to 170 needs two calls to reach class 2.
void IRC2_CCyclist::m_fn_vSetHeartRateClass(float _fHeartRate)
{
    const int iOld = m_iHeartRateClass;
    switch (m_iHeartRateClass)
    {
    case 0:
        if (_fHeartRate > 142.0f)
            m_iHeartRateClass = 1;
        break;
    case 1:
        if (_fHeartRate > 162.0f)
            m_iHeartRateClass = 2;
        else if (_fHeartRate < 138.0f)
            m_iHeartRateClass = 0;
        break;
    default:
        if (_fHeartRate < 158.0f)
            m_iHeartRateClass = 1;
        break;
    }
    if (m_iHeartRateClass != iOld)
        m_fn_vUpdateAnimCode();
}
