// The checkpoint records and the race's classification table.
#include "rules/checkpoints/SprintList.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Row.h"
#include "gamedata/Schema.h"

#include <algorithm>

namespace {

// The stage rule types the finish rule reads (eAIRuleType_Stage_*).
constexpr int SPRINT_RULE_FLAT = 0;
constexpr int SPRINT_RULE_HILL = 1;
constexpr int SPRINT_RULE_MOUNTAIN = 2;
constexpr int SPRINT_RULE_COBBLE_FLAT = 3;
constexpr int SPRINT_RULE_COBBLE_HILL = 4;
// A finish of a hilly or mountain stage whose time gap is below this is sprinted for shorter.
constexpr float SPRINT_SHORT_FINISH_TIME_GAP = 11.0f;

// The bonus index of a kind (0..2), or -1 for a kind without bonus values.
int fnBonusIndex(int _iKind)
{
    // The unsigned comparison turns away two cases at once: an unknown kind comes back as the
    // largest unsigned value, and the team kind as 3, which is not below the 3 bonus kinds.
    const unsigned uIndex = fn_uClassificationKindIndex(_iKind);
    return uIndex < static_cast<unsigned>(IRS2_CSprint::s_iNumBonusKinds) ? static_cast<int>(uIndex) : -1;
}

} // namespace

unsigned fn_uClassificationKindIndex(int _iKind)
{
    switch (_iKind)
    {
    case IRS2_eClassificationKind_Time:
        return 0u;
    case IRS2_eClassificationKind_Mountain:
        return 1u;
    case IRS2_eClassificationKind_Points:
        return 2u;
    case IRS2_eClassificationKind_Team:
        return 3u;
    default:
        return static_cast<unsigned>(-1);
    }
}

// --- One checkpoint --------------------------------------------------------------------------

bool IRS2_CSprint::m_fn_bIsMountain() const
{
    return m_iSprintType >= IRS2_eSprintType_MountainHC && m_iSprintType <= IRS2_eSprintType_Mountain4;
}

// Fetches the time gap only when the zone rule will compare it, then leaves the decision to
// m_fn_vSetSprintZoneLengthForTimeGap. The condition has to cover each branch there that reads the
// gap: one left out would see 0 and take the shorter zone.
void IRS2_CSprint::m_fn_vSetSprintZoneLength(bool _bIsLast, int _iStageRuleType, int _iStageID)
{
    float fTimeGap = 0.0f;
    // Only a hilly or mountain finish needs the stage's time gap.
    const bool bNeedsTimeGap = _bIsLast && !m_fn_bIsMountain() && m_iSprintType != IRS2_eSprintType_SprintBonif &&
                               m_iSprintType != IRS2_eSprintType_LadderBonus &&
                               (_iStageRuleType == SPRINT_RULE_HILL || _iStageRuleType == SPRINT_RULE_COBBLE_HILL ||
                                _iStageRuleType == SPRINT_RULE_MOUNTAIN);
    if (bNeedsTimeGap)
    {
        // The signal is fired under its lock, which is left before the database is used.
        DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
        // Without a database the gap stays 0, which is below 11, so a hilly finish gets 150 and a
        // mountain finish 100.
        if (VZ_CHECK(poDatabase != nullptr, "no game database: the stage's time gap reads 0"))
            fTimeGap = poDatabase->Join(STA_stage_gene_f_time_gap)->fGet(EROW_Key, _iStageID);
    }
    m_fn_vSetSprintZoneLengthForTimeGap(_bIsLast, _iStageRuleType, fTimeGap);
}

void IRS2_CSprint::m_fn_vSetSprintZoneLengthForTimeGap(bool _bIsLast, int _iStageRuleType, float _fTimeGap)
{
    // Tested before the finish, so these two types get 150 wherever they stand, even as the last
    // checkpoint and whatever the stage's rule type.
    if (m_iSprintType == IRS2_eSprintType_SprintBonif || m_iSprintType == IRS2_eSprintType_LadderBonus)
    {
        m_fSprintZoneLength = 150.0f;
        return;
    }
    // A summit has no sprint zone even when it ends the stage, and neither has an intermediate
    // checkpoint of another type.
    if (!_bIsLast || m_fn_bIsMountain())
    {
        m_fSprintZoneLength = 0.0f;
        return;
    }
    switch (_iStageRuleType)
    {
    case SPRINT_RULE_FLAT:
    case SPRINT_RULE_COBBLE_FLAT:
        m_fSprintZoneLength = 300.0f;
        break;
    case SPRINT_RULE_HILL:
    case SPRINT_RULE_COBBLE_HILL:
        // The comparison is strict: a gap of 10.9 gives 150, a gap of exactly 11 gives 300.
        m_fSprintZoneLength = _fTimeGap < SPRINT_SHORT_FINISH_TIME_GAP ? 150.0f : 300.0f;
        break;
    case SPRINT_RULE_MOUNTAIN:
        m_fSprintZoneLength = _fTimeGap < SPRINT_SHORT_FINISH_TIME_GAP ? 100.0f : 200.0f;
        break;
    // An unknown rule type leaves the length as it was, which is 0 in a record not set before.
    default:
        VZ_REPORT("falsex", Basic_fnFormat("unknown rule type stage %d", _iStageRuleType));
        break;
    }
}

// A zone of 300 gives a start of 450, a full distance of 240 and a weight of 3. A length of 0
// gives 0 for both distances.
void IRS2_CSprint::m_fn_vGetSprintZone(float* _pfStartDistance, float* _pfFullDistance, float* _pfWeight) const
{
    *_pfStartDistance = 1.5f * m_fSprintZoneLength;
    // The single-precision 0.8, widened.
    *_pfFullDistance = static_cast<float>(static_cast<double>(0.8f) * static_cast<double>(m_fSprintZoneLength));
    *_pfWeight = m_fn_bIsMountain() ? 0.0f : 3.0f;
}

// Clears what the places pay and the classification values, but not the recorded riders, the
// position or the zone length. It has to run before the places are filled anew, because
// m_fn_vSetBonusValue asserts that a place still holds 0.
void IRS2_CSprint::m_fn_vResetBonusValues()
{
    for (int k = 0; k < s_iNumBonusKinds; ++k)
    {
        m_aiNumBonusValues[k] = 0;
        m_afClassificationValue[k] = 0.0f;
        for (float& rfValue : m_afBonusValues[k])
            rfValue = 0.0f;
    }
}

void IRS2_CSprint::m_fn_vSetBonusValue(int _iKind, int _iIndex, float _fValue)
{
    const int iIndex = fnBonusIndex(_iKind);
    if (iIndex < 0 || _iIndex < 0 || _iIndex >= s_iMaxBonusPlaces)
        return;
    // The count follows the highest place set, not the number of calls: setting index 4 first
    // makes it 5, and indexes 0 to 3 read 0 until they are set.
    if (m_aiNumBonusValues[iIndex] < _iIndex + 1)
        m_aiNumBonusValues[iIndex] = _iIndex + 1;
    VZ_ASSERT(m_afBonusValues[iIndex][_iIndex]==0.0f, "value already initialized");
    m_afBonusValues[iIndex][_iIndex] = _fValue;
}

float IRS2_CSprint::m_fn_fGetBonusValue(int _iKind, int _iIndex) const
{
    const int iIndex = fnBonusIndex(_iKind);
    // Testing against the count also keeps the read inside the array, since m_fn_vSetBonusValue
    // never raises the count above s_iMaxBonusPlaces.
    if (iIndex < 0 || _iIndex < 0 || _iIndex >= m_aiNumBonusValues[iIndex])
        return 0.0f;
    return m_afBonusValues[iIndex][_iIndex];
}

int IRS2_CSprint::m_fn_iGetNumBonusValues(int _iKind) const
{
    const int iIndex = fnBonusIndex(_iKind);
    return iIndex < 0 ? 0 : m_aiNumBonusValues[iIndex];
}

void IRS2_CSprint::m_fn_vSetClassificationValue(int _iKind, float _fValue)
{
    const int iIndex = fnBonusIndex(_iKind);
    if (iIndex >= 0)
        m_afClassificationValue[iIndex] = _fValue;
}

float IRS2_CSprint::m_fn_fGetClassificationValue(int _iKind) const
{
    const int iIndex = fnBonusIndex(_iKind);
    return iIndex < 0 ? 0.0f : m_afClassificationValue[iIndex];
}

int IRS2_CSprint::m_fn_iGetNumContestPlaces() const
{
    return m_fn_iGetNumBonusValues(m_fn_bIsMountain() ? IRS2_eClassificationKind_Mountain : IRS2_eClassificationKind_Points);
}

// The place in the arrays and the answer can differ. With times 100 and 120 held, recording 110
// stores it at index 1 but answers 2, because two riders were recorded before it. Callers must not
// use the answer as an index into the time order.
int IRS2_CSprint::m_fn_iRecordCyclist(IRS2_CAbstractCyclist* _poCyclist, int _iCyclistID, int _iTime)
{
    const int n = m_iNumCyclistRecorded;
    if (n < 0 || n >= s_iMaxRecorded)
    {
        // The 200 recorded stay as they are; the crossing is dropped.
        VZ_REPORT("0<=m_iNumCyclistRecorded && m_iNumCyclistRecorded<IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS",
                  "too many cyclists recorded");
        return s_iMaxRecorded;
    }
    int i = n;
    // Strictly greater: the search stops behind an equal time, so riders on the same time keep the
    // order in which they were recorded.
    while (i > 0 && m_aiTime[i - 1] > _iTime)
        --i;
    // Shifts from the end backwards, so that no entry is overwritten before it is copied. The
    // three arrays share one index and have to move together, or a time would end up with another
    // rider.
    for (int j = n; j > i; --j)
    {
        m_aiTime[j] = m_aiTime[j - 1];
        m_apoCyclist[j] = m_apoCyclist[j - 1];
        m_aiCyclistID[j] = m_aiCyclistID[j - 1];
    }
    m_aiTime[i] = _iTime;
    m_apoCyclist[i] = _poCyclist;
    m_aiCyclistID[i] = _iCyclistID;
    m_iNumCyclistRecorded = n + 1;
    return n;
}

IRS2_CAbstractCyclist* IRS2_CSprint::m_fn_poGetCyclist(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_iNumCyclistRecorded ? m_apoCyclist[_iIndex] : nullptr;
}

int IRS2_CSprint::m_fn_iGetCyclistID(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_iNumCyclistRecorded ? m_aiCyclistID[_iIndex] : 0;
}

// A 0 can be a real time or a missing entry; only m_fn_iGetNumCyclistRecorded tells them apart.
int IRS2_CSprint::m_fn_iGetTime(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_iNumCyclistRecorded ? m_aiTime[_iIndex] : 0;
}

// --- The stage's checkpoints -----------------------------------------------------------------

void IRS2_CSprintList::m_fn_vSetNumSprints(int _iNumSprints)
{
    VZ_ASSERT(_iNumSprints<MAX_SPRINTS, "too many sprints");
    // A negative count becomes 0, and 20 becomes 15, so the last of the 16 records is never
    // counted.
    m_iNumSprints = std::clamp(_iNumSprints, 0, s_iMaxKept);
}

// With 20 checkpoints, records 0 to 13 take the same indexes and record 14 takes 19, the finish;
// checkpoints 14 to 18 are dropped. With exactly 15, record 14 takes 14 as usual. It needs the
// stage's full count, not the clamped one from m_fn_iGetNumSprints, which would never exceed 15.
int IRS2_CSprintList::s_fn_iGetStageSprintIndex(int _iIndex, int _iNumStageSprints)
{
    // Beyond the records the last one kept is the stage's finish.
    if (_iNumStageSprints > s_iMaxKept && _iIndex == s_iMaxKept - 1)
        return _iNumStageSprints - 1;
    return _iIndex;
}

// Forwards to the const version so that the range checks exist once; the cast only gives back the
// write access the caller already has to this list.
IRS2_CSprint* IRS2_CSprintList::m_fn_poGetSprint(int _iIndex)
{
    return const_cast<IRS2_CSprint*>(static_cast<const IRS2_CSprintList*>(this)->m_fn_poGetSprint(_iIndex));
}

const IRS2_CSprint* IRS2_CSprintList::m_fn_poGetSprint(int _iIndex) const
{
    // A negative index answers null without a report, unlike one from the count on.
    if (_iIndex < 0)
        return nullptr;
    if (!VZ_CHECK(_iIndex<m_fn_iGetNumSprints(), "wrong sprint index"))
        return nullptr;
    // A count stored beyond the records never reaches past them.
    return _iIndex < MAX_SPRINTS ? &m_aoSprints[_iIndex] : nullptr;
}

IRS2_CSprint* IRS2_CSprintList::m_fn_poSetSprint(int _iIndex, float _fPosition, int _iSprintType)
{
    // The index is checked against the array, not the count, so records can be filled before
    // m_fn_vSetNumSprints is called. m_fn_poGetSprint still refuses them until the count covers
    // them.
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < MAX_SPRINTS, Basic_fnFormat("wrong sprint index %d", _iIndex)))
        return nullptr;
    IRS2_CSprint& roSprint = m_aoSprints[_iIndex];
    // Only the position and the type are written; bonus values, recorded riders and zone length
    // stay, even when the record is used again.
    roSprint.m_fPosition = _fPosition;
    roSprint.m_iSprintType = _iSprintType;
    return &roSprint;
}

// The total is a snapshot, built again from 0 at each call. Bonus values, types or a count changed
// afterwards do not reach it until the next call. Two summits paying 20 and 10 to their first
// rider give 30.
void IRS2_CSprintList::m_fn_vComputeTotalMountainPoints()
{
    m_fTotalMountainPoints = 0.0f;
    const int iCount = m_iNumSprints < MAX_SPRINTS ? m_iNumSprints : MAX_SPRINTS;
    for (int i = 0; i < iCount; ++i)
    {
        const IRS2_CSprint& roSprint = m_aoSprints[i];
        if (roSprint.m_fn_bIsMountain() && roSprint.m_fn_iGetNumBonusValues(IRS2_eClassificationKind_Mountain) > 0)
            m_fTotalMountainPoints += roSprint.m_fn_fGetBonusValue(IRS2_eClassificationKind_Mountain, 0);
    }
}

// --- The race's classifications --------------------------------------------------------------

void IRS2_CClassificationTable::m_fn_vClear()
{
    // Resetting the counts is enough: the old values and ids remain in the arrays, but the getters
    // stop at the count.
    for (SKind& roKind : m_aoKinds)
        roKind.m_iNumEntries = 0;
}

const IRS2_CClassificationTable::SKind* IRS2_CClassificationTable::m_fn_poGetKind(int _iKind) const
{
    const unsigned uIndex = fn_uClassificationKindIndex(_iKind);
    // An unknown kind has the wrapped index, far above the 4 tables, so it gives null rather than
    // an address outside the array.
    return uIndex < static_cast<unsigned>(s_iNumKinds) ? &m_aoKinds[uIndex] : nullptr;
}

// Entries are stored in the order of the calls and never sorted, so the caller must add them from
// the leader down for an index to mean a rank.
void IRS2_CClassificationTable::m_fn_vAddEntry(int _iKind, int _iCyclistID, float _fValue)
{
    // The cast lets the const lookup serve for writing too; this method is not const, so the table
    // may be changed here.
    SKind* poKind = const_cast<SKind*>(m_fn_poGetKind(_iKind));
    if (!VZ_CHECK(poKind != nullptr, Basic_fnFormat("no classification of kind %d", _iKind)))
        return;
    if (!VZ_CHECK(poKind->m_iNumEntries < s_iMaxEntries, "classification full"))
        return;
    poKind->m_afValues[poKind->m_iNumEntries] = _fValue;
    poKind->m_aiIDs[poKind->m_iNumEntries] = _iCyclistID;
    ++poKind->m_iNumEntries;
}

int IRS2_CClassificationTable::m_fn_iGetNumEntries(int _iKind) const
{
    const SKind* poKind = m_fn_poGetKind(_iKind);
    return poKind ? poKind->m_iNumEntries : 0;
}

int IRS2_CClassificationTable::m_fn_iGetCyclistID(int _iKind, int _iIndex) const
{
    const SKind* poKind = m_fn_poGetKind(_iKind);
    return poKind && _iIndex >= 0 && _iIndex < poKind->m_iNumEntries ? poKind->m_aiIDs[_iIndex] : 0;
}

// A 0 can also be a stored value; compare the index with m_fn_iGetNumEntries to know whether the
// entry exists.
float IRS2_CClassificationTable::m_fn_fGetValue(int _iKind, int _iIndex) const
{
    const SKind* poKind = m_fn_poGetKind(_iKind);
    return poKind && _iIndex >= 0 && _iIndex < poKind->m_iNumEntries ? poKind->m_afValues[_iIndex] : 0.0f;
}
