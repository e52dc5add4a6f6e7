// The event stack: the attacks and falls of one moment and place told to the game once.
#include "race/server/events/RaceEvent.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <cstdlib>

namespace {

// The sound a merged entry plays in place of its first event's.
constexpr int EVENT_SOUND_FALL_IN_MAIN_GROUP = 18;
constexpr int EVENT_SOUND_FALLS_IN_MAIN_GROUP = 19;
constexpr int EVENT_SOUND_FALL_AWAY = 14;
constexpr int EVENT_SOUND_FALLS_AWAY = 20;

// List 0 holds falls and list 1 attacks. fnBaseType and fnMergedType turn the index back into a
// type, so the three must change together.
int fnListOf(int _iType)
{
    return _iType == IRS2_eEventType_Fall ? 0 : 1;
}

int fnBaseType(int _iList)
{
    return _iList == 0 ? IRS2_eEventType_Fall : IRS2_eEventType_Attack;
}

int fnMergedType(int _iList)
{
    return _iList == 0 ? IRS2_eEventType_SeveralFalls : IRS2_eEventType_SeveralAttacks;
}

} // namespace

// Riders who are neither controllable nor leaders are left out, and so are those beyond the
// maximum. An entry can therefore hold fewer IDs than occurrences.
void IRS2_CEventStack::m_fn_vAddCyclistID(IRS2_CEventStackEntry& _roEntry, IRS2_CAbstractCyclist* _poCyclist) const
{
    if (_roEntry.m_iNumCyclistIDs >= IRS2_CEventStackEntry::s_iMaxCyclistIDs)
        return;
    const int iID = _poCyclist->m_fn_iGetID();
    bool bNamed = _poCyclist->m_fn_bIsControllable();
    if (!bNamed)
    {
        // Riders whose race number ends in 1 (the teams' leaders) are named.
        DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
        // The key is checked before the read. Race number 21 gives 1 and is named, 22 is not.
        if (poDatabase && poDatabase->Join(DYN_cyclist_gene_i_race_number)->IsKey(iID))
            bNamed = poDatabase->Join(DYN_cyclist_gene_i_race_number)->iGet(EROW_Key, iID) % 10 == 1;
    }
    if (bNamed)
        _roEntry.m_aiCyclistIDs[_roEntry.m_iNumCyclistIDs++] = iID;
}

bool IRS2_CEventStack::m_fn_bAdd(const IRS2_CEvent& _roEvent)
{
    if (!VZ_CHECK(_roEvent.m_iType == IRS2_eEventType_Fall || _roEvent.m_iType == IRS2_eEventType_Attack, "Bad parameter.") ||
        !VZ_CHECK(_roEvent.m_poCyclist != nullptr, "Bad parameter."))
        return false;
    const int iList = fnListOf(_roEvent.m_iType);
    const std::int64_t iPosition = _roEvent.m_aiArguments[0];
    // Positions here are fixed point with 65536 to the unit, so the distance is scaled alike. The
    // 64-bit type leaves room for the product.
    constexpr std::int64_t iMergeDistance = static_cast<std::int64_t>(s_fMergeDistance) * 65536;
    for (int i = 0; i < s_iNumEntries; ++i)
    {
        IRS2_CEventStackEntry& roEntry = m_aaoEntries[iList][i];
        if (!m_aabInUse[iList][i] || m_fClock - roEntry.m_fTime > s_fMergeTime ||
            std::llabs(roEntry.m_iPosition - iPosition) > iMergeDistance)
            continue;
        // Time, position, first rider and sound stay those of the first event. Merging therefore
        // never delays the release, and a chain of events cannot drag the entry along the road.
        ++roEntry.m_iOccurrences;
        m_fn_vAddCyclistID(roEntry, _roEvent.m_poCyclist);
        roEntry.m_iType = fnMergedType(iList);
        return true;
    }
    // A free slot is taken only after the whole list has been searched for a match; otherwise an
    // early gap would split one incident into two entries.
    for (int i = 0; i < s_iNumEntries; ++i)
    {
        if (m_aabInUse[iList][i])
            continue;
        IRS2_CEventStackEntry& roEntry = m_aaoEntries[iList][i];
        // The release leaves the rider IDs' count and the sound as they were, so a reused slot
        // must start from a fresh entry or new IDs would be appended to the old ones.
        roEntry = IRS2_CEventStackEntry();
        roEntry.m_iPosition = _roEvent.m_aiArguments[0];
        roEntry.m_fTime = m_fClock;
        roEntry.m_iOccurrences = 1;
        roEntry.m_iType = fnBaseType(iList);
        roEntry.m_iFirstCyclistID = _roEvent.m_poCyclist->m_fn_iGetID();
        roEntry.m_iSubType = _roEvent.m_iSubType;
        for (int k = 0; k < IRS2_EVENT_MAX_ARGUMENTS; ++k)
            roEntry.m_aiArguments[k] = _roEvent.m_aiArguments[k];
        roEntry.m_iNumArguments = _roEvent.m_iNumArguments;
        m_fn_vAddCyclistID(roEntry, _roEvent.m_poCyclist);
        m_aabInUse[iList][i] = true;
        ++m_aiNumEntries[iList];
        return true;
    }
    VZ_REPORT("iIndex< 180", "No place left in the events array !");
    return false;
}

// Age runs from an entry's first event. Entries due on the same tick leave in slot order, falls
// first, not by age.
void IRS2_CEventStack::m_fn_vTick(float _fDt)
{
    m_fClock += _fDt;
    for (int iList = 0; iList < s_iNumLists; ++iList)
        for (int i = 0; i < s_iNumEntries; ++i)
            if (m_aabInUse[iList][i] && m_fClock - m_aaoEntries[iList][i].m_fTime >= s_fReleaseAge)
                m_fn_vRelease(iList, i);
}

// The signals must fire before the fields are cleared, since they read the entry. One of them
// passes a pointer to the slot itself, whose content is reset right afterwards.
void IRS2_CEventStack::m_fn_vRelease(int _iList, int _iIndex)
{
    IRS2_CEventStackEntry& roEntry = m_aaoEntries[_iList][_iIndex];
    const bool bSingle = roEntry.m_iOccurrences == 1;
    const int iType = bSingle ? fnBaseType(_iList) : fnMergedType(_iList);
    // A single event reports 0 occurrences, not 1; a merged one reports its real count.
    RegFire5(SendEventSignal(), iType, roEntry.m_iFirstCyclistID, roEntry.m_iPosition, bSingle ? 0 : roEntry.m_iOccurrences, "");
    RegFire1(SendEvent2Signal(), &roEntry);
    // A sub type of -1 means no sound. Three falls whose first carried 14 play 20 once, with the
    // first rider's ID; sounds other than 14 and 18 stay the same for a merged entry.
    if (roEntry.m_iSubType != -1)
    {
        int iSound = roEntry.m_iSubType;
        if (!bSingle && iSound == EVENT_SOUND_FALL_IN_MAIN_GROUP)
            iSound = EVENT_SOUND_FALLS_IN_MAIN_GROUP;
        else if (!bSingle && iSound == EVENT_SOUND_FALL_AWAY)
            iSound = EVENT_SOUND_FALLS_AWAY;
        RegFire2(SendSoundEventSignal(), iSound, roEntry.m_iFirstCyclistID);
    }
    roEntry.m_iPosition = 0;
    roEntry.m_fTime = 0.0f;
    roEntry.m_iOccurrences = 0;
    roEntry.m_iFirstCyclistID = 0;
    roEntry.m_iNumArguments = 0;
    roEntry.m_iType = fnBaseType(_iList);
    // The flag and the count change together, here and when an entry is added, so the count
    // matches the slots in use.
    m_aabInUse[_iList][_iIndex] = false;
    --m_aiNumEntries[_iList];
}
