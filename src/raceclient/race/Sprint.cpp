// The sprint points' ranges and their results.
#include "raceclient/race/Sprint.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Team.h"
#include "gamedata/Schema.h"

#include <algorithm>

namespace {

// Outside the climb and bonus types, so a point of this type gets a range only as the finish, by
// terrain.
constexpr int g_iUnknownSprintType = 8;
// The finish types of the intermediate sprints and climbs: no range at the finish of those.
constexpr int g_iFirstClimbType = 1;
constexpr int g_iLastClimbType = 5;
// The finish of a hilly or mountain stage is a wider sprint from this stage value on.
constexpr float g_fWideFinishLimit = 11.0f;
// The stage's terrain kinds (as the race object keeps them).
enum ETerrain
{
    // The caller passes these as plain integers, so the values must keep matching the race
    // object's terrain kinds.
    eTerrain_Flat = 0,
    eTerrain_Hilly = 1,
    eTerrain_Mountain = 2,
    eTerrain_FlatPaved = 3,
    eTerrain_HillyPaved = 4,
};
// A team time trial's time is its fifth rider's: the counter before him.
constexpr int g_iRidersBeforeTeamTime = 4;

} // namespace

// Reads m_iType, so the type must be set first, as m_fn_vInitSprints does.
void IRC2_CSprint::m_fn_vSetRange(bool _bIsLast, int _iTerrainKind, float _fStageValue)
{
    // Tested before the finish rule, so these types keep their fixed range at intermediate points
    // too.
    if (m_iType == s_iTypeBonusA || m_iType == s_iTypeBonusB)
    {
        m_fRange = s_fBonusRange;
        return;
    }
    if (!_bIsLast || (m_iType >= g_iFirstClimbType && m_iType <= g_iLastClimbType))
    {
        m_fRange = 0.0f;
        return;
    }
    // Only hilly and mountain finishes use this: a hilly one gets 300 at a value of 11 and 150 at
    // 10.9.
    const bool bWide = _fStageValue >= g_fWideFinishLimit;
    switch (_iTerrainKind)
    {
    case eTerrain_Flat:
    case eTerrain_FlatPaved: m_fRange = 300.0f; break;
    case eTerrain_Hilly:
    case eTerrain_HillyPaved: m_fRange = bWide ? 300.0f : 150.0f; break;
    case eTerrain_Mountain: m_fRange = bWide ? 200.0f : 100.0f; break;
    default: VZ_REPORT("falsex", "unknown rule type stage"); break;
    }
}

// Keeps both arrays sorted by time and parallel, so one index gives a rider and his time. The
// answer is the old count, not the place he was inserted at.
int IRC2_CSprint::m_fn_iRecordCyclist(IRC2_CCyclist* _poCyclist, int _iTime)
{
    const int iBefore = m_iNumCyclistRecorded;
    if (!VZ_CHECK(0 <= m_iNumCyclistRecorded && m_iNumCyclistRecorded < MAX_MANAGED_CYCLISTS, "too many cyclists recorded"))
        return iBefore;
    // With times 100, 105, 105 a new 105 goes to index 3, behind its equals, and a 103 goes to
    // index 1.
    int iPlace = 0;
    while (iPlace < m_iNumCyclistRecorded && m_aiTimes[iPlace] <= _iTime)
        ++iPlace;
    // The ranges overlap and move up by one, so they are copied from the back; a forward copy
    // would overwrite entries not yet moved. The check above leaves room for the extra element.
    std::copy_backward(m_aiTimes + iPlace, m_aiTimes + m_iNumCyclistRecorded, m_aiTimes + m_iNumCyclistRecorded + 1);
    std::copy_backward(m_apoCyclists + iPlace, m_apoCyclists + m_iNumCyclistRecorded, m_apoCyclists + m_iNumCyclistRecorded + 1);
    m_aiTimes[iPlace] = _iTime;
    m_apoCyclists[iPlace] = _poCyclist;
    ++m_iNumCyclistRecorded;
    return iBefore;
}

void IRC2_CSprint::m_fn_vRecordTeamTimeTrialCyclist(IRC2_CCyclist* _poCyclist, int _iTime)
{
    if (!_poCyclist)
        return;
    const IRC2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    // A team's first rider creates its counter at 0. Riders without a team share the counter of
    // key 0.
    int& riCounter = m_mapTeamCounters[poTeam ? poTeam->m_fn_iGetID() : 0];
    // Riders one to four only raise the counter; the fifth finds it at 4 and is recorded. Later
    // riders find it higher, so a team enters the result once and the ranks are those of teams.
    if (riCounter == g_iRidersBeforeTeamTime)
        m_fn_iRecordCyclist(_poCyclist, _iTime);
    ++riCounter;
}

IRC2_CCyclist* IRC2_CSprint::m_fn_poGetCyclistFromRank(int _iRank) const
{
    return _iRank >= 1 && _iRank <= m_iNumCyclistRecorded ? m_apoCyclists[_iRank - 1] : nullptr;
}

int IRC2_CSprint::m_fn_iGetTimeFromRank(int _iRank) const
{
    return _iRank >= 1 && _iRank <= m_iNumCyclistRecorded ? m_aiTimes[_iRank - 1] : 0;
}

void IRC2_CSprintList::m_fn_vSetNumSprints(int _iNumSprints)
{
    VZ_ASSERT(_iNumSprints < MAX_SPRINTS, "too many sprints");
    // A negative count becomes 0, so the stored count stays within the array whatever is passed.
    m_iNumSprints = std::clamp(_iNumSprints, 0, MAX_SPRINTS - 1);
}

IRC2_CSprint* IRC2_CSprintList::m_fn_poGetSprint(int _iIndex)
{
    // Shares the const overload's checks; casting const away is valid because this list is itself
    // not const.
    return const_cast<IRC2_CSprint*>(static_cast<const IRC2_CSprintList*>(this)->m_fn_poGetSprint(_iIndex));
}

const IRC2_CSprint* IRC2_CSprintList::m_fn_poGetSprint(int _iIndex) const
{
    // A negative index answers none quietly; only one at or past the count is reported.
    if (_iIndex < 0)
        return nullptr;
    if (!VZ_CHECK(_iIndex < m_iNumSprints, "wrong sprint index"))
        return nullptr;
    return &m_aoSprints[_iIndex];
}

int IRC2_fnGetSprintTypeByName(DBS_CDatabaseData* _poDatabase, const char* _szName)
{
    // Keeps a null pointer out of both the search and the report's format.
    const char* szName = _szName ? _szName : "";
    if (IRC2_fnHasColumn(_poDatabase, STA_type_sprint_vab5_gene_sz_name))
    {
        DBS_CAccessor* poName = _poDatabase->Join(STA_type_sprint_vab5_gene_sz_name);
        // A missing accessor gives -1 and so ends like a name not found; key 0 counts as found.
        const int iKey = poName ? poName->szFind(EROW_Key, szName, 0) : -1;
        if (iKey >= 0)
            return iKey;
    }
    VZ_REPORT("0", Basic_fnFormat("sprint %s not found", szName));
    return g_iUnknownSprintType;
}
