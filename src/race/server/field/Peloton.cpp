// The lists of race cyclists and the statistics a road group keeps about its riders.
#include "race/server/field/Peloton.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

constexpr float PELOTON_FLOAT_MAX = 3.4028235e38f;

} // namespace

// --- IRS2_CGroup --------------------------------------------------------------------------------

void IRS2_CGroup::m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    // On a full or unset list the rider is not added and the count stays.
    if (VZ_CHECK(m_ppoCyclists && m_iNumCyclists < m_iCapacity, "a list of riders is full"))
        m_ppoCyclists[m_iNumCyclists++] = _poCyclist;
}

// Closes the gap in place and keeps the order: removing B from A, B, C, B leaves A, C. A rider not
// in the list changes nothing.
void IRS2_CGroup::m_fn_vRemoveCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    int iKept = 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (m_ppoCyclists[i] != _poCyclist)
            m_ppoCyclists[iKept++] = m_ppoCyclists[i];
    m_iNumCyclists = iKept;
}

IRS2_CAbstractCyclist* IRS2_CGroup::m_fn_poGetCyclist(int _iIndex) const
{
    return VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumCyclists, "invalid index") ? m_ppoCyclists[_iIndex] : nullptr;
}

void IRS2_CGroup::m_fn_vInit(IRS2_CAbstractCyclist** _ppoCyclists, int _iCapacity)
{
    m_iNumCyclists = 0;
    m_ppoCyclists = _ppoCyclists;
    // Without a buffer the capacity is 0, so m_fn_vAddCyclist fails its check instead of writing
    // through null.
    m_iCapacity = _ppoCyclists ? std::max(_iCapacity, 0) : 0;
}

// --- IRS2_CPeloton ------------------------------------------------------------------------------

IRS2_CPeloton::IRS2_CPeloton()
{
    IRS2_CGroup::m_fn_vInit(m_apoRiders, s_iMaxCyclists);
    m_fn_vClear();
}

// Empties the group for a new formation but leaves environment values such as m_fEchelonIntensity,
// which the formation still reads while it refills the slot.
void IRS2_CPeloton::m_fn_vClear()
{
    IRS2_CGroup::m_fn_vClear();
    m_fLaneLow = 0.0f;
    m_fLaneHigh = 1.0f;
    m_fSpeedSum = 0.0f;
    m_fHeartRateSum = 0.0f;
    // Starts at the highest int so that a lower rank can replace it.
    std::fill(std::begin(m_aiBestRanks), std::end(m_aiBestRanks), INT_MAX);
    std::fill(std::begin(m_aiRoleCounts), std::end(m_aiRoleCounts), 0);
    std::fill(std::begin(m_apoFirstByAction), std::end(m_apoFirstByAction), nullptr);
    std::fill(std::begin(m_apoFirstByRole), std::end(m_apoFirstByRole), nullptr);
    std::fill(std::begin(m_aiTeamMasks), std::end(m_aiTeamMasks), 0);
    std::fill(std::begin(m_aiTeamSideValues), std::end(m_aiTeamSideValues), 0);
    std::fill(std::begin(m_aiTeamCounts), std::end(m_aiTeamCounts), 0);
    std::fill(std::begin(m_aiTeamAttackers), std::end(m_aiTeamAttackers), 0);
    m_iLargestTeamCount = 0;
    m_iNumAttackers = 0;
    m_iNumSprinters = 0;
    m_poLastAttacker = nullptr;
    m_poLastSprinter = nullptr;
    m_fBunchFactor = -1.0f;
    m_fWidthSum = 0.0f;
    m_fHalfSlopeSum = 0.0f;
    m_fLineGap = 0.0f;
    // Minimum and maximum start crossed over, so the first rider's value can replace both; in an
    // empty group the minimum stays above the maximum.
    m_fMinCapacity = PELOTON_FLOAT_MAX;
    m_fMaxCapacity = -PELOTON_FLOAT_MAX;
    m_fMinSprint = PELOTON_FLOAT_MAX;
    m_fMaxSprint = -PELOTON_FLOAT_MAX;
    m_iNumLeaders = 0;
    m_iNumEchelonLeaders = 0;
    m_iResetValue = 0;
    m_fResetFactor = 1.0f;
    m_iHumanCounters = 0;
    m_poRelayHead = nullptr;
    m_iGroupMask = 0;
    m_iNumGrupetto = 0;
}

void IRS2_CPeloton::m_fn_vSetMaxRelayer(int _iMaxRelayers)
{
    m_iMaxRelayers = std::clamp(_iMaxRelayers, 0, MAX_RELAYERS_IN_ESCAPE);
}

// Checked against the array size, not the riders in the group. m_fn_vClear leaves the array alone,
// so read it only after the order was built for this formation.
IRS2_CAbstractCyclist* IRS2_CPeloton::m_fn_poGetSprintOrder(int _iIndex) const
{
    return VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxCyclists, "invalid index") ? m_apoSprintOrder[_iIndex] : nullptr;
}

// Checked against the live count: after a clear the count is 0 and old entries are out of reach.
IRS2_CAbstractCyclist* IRS2_CPeloton::m_fn_poGetEchelonLeader(int _iIndex) const
{
    return VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumEchelonLeaders, "invalid index") ? m_apoEchelonLeaders[_iIndex] : nullptr;
}

