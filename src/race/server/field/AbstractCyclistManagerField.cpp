// The managed field of a race: its list, the sorts, the start grid and the whole-field tools
// (kept apart from the manager's header, which the riders include).
#include "race/server/field/AbstractCyclistManager.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using tdfnCompareKey = float (*)(const IRS2_CAbstractCyclist*);

float CyclistManagerSort_ComparePosition(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_fGetSplinePosition();
}

template <int t_eRating>
float CyclistManagerSort_CompareForRating(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_fGetRating(t_eRating);
}

// A rider with his key, for the full sort.
struct SSortEntry
{
    float m_fKey;
    IRS2_CAbstractCyclist* m_poCyclist;
};

// The key of each criterion, in the order of eSortCriterium: the position, then the five
// ratings (rating r is sorted by criterion r + 1).
const tdfnCompareKey apfCompare[eSortCriterium_Count] = {
    CyclistManagerSort_ComparePosition,     CyclistManagerSort_CompareForRating<0>, CyclistManagerSort_CompareForRating<1>,
    CyclistManagerSort_CompareForRating<2>, CyclistManagerSort_CompareForRating<3>, CyclistManagerSort_CompareForRating<4>,
};

// The lowest a grid slot may lie: the head of the spline.
constexpr float GRID_LOWEST_POSITION = 10.0f;
constexpr float GRID_START_LINE_OFFSET = 1.6f;
// The insertion sort of the last order gives up on an order that needs more moves than this
// per rider.
constexpr int SORT_MAX_MOVES_PER_RIDER = 8;
// Random swaps of the grid slots before the field takes them.
constexpr int GRID_SHUFFLE_SWAPS = 500;

} // namespace

void IRS2_CAbstractCyclistManager::m_fn_vInit()
{
    m_iNumCyclists = 0;
    m_iNumActiveCyclists = 0;
    std::fill(std::begin(m_apoCyclists), std::end(m_apoCyclists), nullptr);
    std::fill(std::begin(m_apoSortedCyclists), std::end(m_apoSortedCyclists), nullptr);
}

void IRS2_CAbstractCyclistManager::m_fn_vRebuildManagedList()
{
    m_iNumCyclists = 0;
    for (int i = 0; i < MAX_MANAGED_CYCLISTS; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_fn_poGetCyclist(i);
        if (!poCyclist)
            break;
        if (poCyclist->m_fn_poGetRace() && poCyclist->m_fn_poGetPhysio())
        {
            m_apoCyclists[m_iNumCyclists] = poCyclist;
            m_apoSortedCyclists[m_iNumCyclists] = poCyclist;
            poCyclist->m_fn_vSetPlace(m_iNumCyclists);
            ++m_iNumCyclists;
        }
    }
    std::fill(m_apoCyclists + m_iNumCyclists, m_apoCyclists + MAX_MANAGED_CYCLISTS, nullptr);
    std::fill(m_apoSortedCyclists + m_iNumCyclists, m_apoSortedCyclists + MAX_MANAGED_CYCLISTS, nullptr);
    m_iNumActiveCyclists = m_iNumCyclists;
}

IRS2_CAbstractCyclist* IRS2_CAbstractCyclistManager::m_fn_poGetManagedCyclist(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return m_apoCyclists[_iIndex];
}

IRS2_CAbstractCyclist* IRS2_CAbstractCyclistManager::m_fn_poGetSortedCyclist(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return m_apoSortedCyclists[_iIndex];
}

void IRS2_CAbstractCyclistManager::m_fn_vSort(int _eCriterium, int _bAscending)
{
    if (!VZ_CHECK(_eCriterium >= 0 && _eCriterium < eSortCriterium_Count, "sort foireux"))
        return;
    const tdfnCompareKey fnKey = apfCompare[_eCriterium];
    if (!m_fn_bSortFromLastOrder(fnKey, _bAscending != 0))
    {
        // The creation order sorted afresh. Equal keys keep no defined order, as in the
        // quicksort the race always used: the keys are read once beside their riders, and the
        // sort, comparing the same keys, moves them as it moved the riders alone.
        SSortEntry aoEntries[MAX_MANAGED_CYCLISTS];
        for (int i = 0; i < m_iNumCyclists; ++i)
            aoEntries[i] = {fnKey(m_apoCyclists[i]), m_apoCyclists[i]};
        if (_bAscending)
            std::sort(aoEntries, aoEntries + m_iNumCyclists,
                      [](const SSortEntry& _roA, const SSortEntry& _roB) { return _roA.m_fKey < _roB.m_fKey; });
        else
            std::sort(aoEntries, aoEntries + m_iNumCyclists,
                      [](const SSortEntry& _roA, const SSortEntry& _roB) { return _roA.m_fKey > _roB.m_fKey; });
        for (int i = 0; i < m_iNumCyclists; ++i)
            m_apoSortedCyclists[i] = aoEntries[i].m_poCyclist;
    }
    for (int i = 0; i < m_iNumCyclists; ++i)
        m_apoSortedCyclists[i]->m_fn_vSetPlace(i);
    if (m_poOrderListener)
        m_poOrderListener->m_fn_vOnCyclistsSorted();
}

bool IRS2_CAbstractCyclistManager::m_fn_bSortFromLastOrder(float (*_fnKey)(const IRS2_CAbstractCyclist*), bool _bAscending)
{
    // The field's order changes little from one tick to the next: an insertion sort of the last
    // order moves only the riders who passed someone. With every key distinct the order is the
    // only one there is, the very order the full sort gives; equal keys (or a key that is not a
    // number) leave it to the full sort of the creation order, whose tie order the race keeps.
    const int n = m_iNumCyclists;
    float afKeys[MAX_MANAGED_CYCLISTS];
    IRS2_CAbstractCyclist* apoOrder[MAX_MANAGED_CYCLISTS];
    // An order far from the last one (another criterion) is the full sort's.
    int iMovesLeft = SORT_MAX_MOVES_PER_RIDER * n;
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        float fKey = _fnKey(poCyclist);
        if (std::isnan(fKey))
            return false;
        // Sorting the negated keys upwards sorts the keys downwards, ties and all.
        if (!_bAscending)
            fKey = -fKey;
        int j = i;
        for (; j > 0 && afKeys[j - 1] > fKey; --j)
        {
            if (--iMovesLeft < 0)
                return false;
            afKeys[j] = afKeys[j - 1];
            apoOrder[j] = apoOrder[j - 1];
        }
        afKeys[j] = fKey;
        apoOrder[j] = poCyclist;
    }
    for (int i = 1; i < n; ++i)
        if (afKeys[i - 1] == afKeys[i])
            return false;
    std::copy(apoOrder, apoOrder + n, m_apoSortedCyclists);
    return true;
}

float IRS2_CAbstractCyclistManager::m_fn_fRandom() const
{
    CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
    return poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
}

void IRS2_CAbstractCyclistManager::m_fn_vPlaceOnStartGrid(const CRaceSpline&)
{
    const float fStartLine = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() - GRID_START_LINE_OFFSET;
    int aiSlots[MAX_MANAGED_CYCLISTS];
    for (int i = 0; i < m_iNumCyclists; ++i)
        aiSlots[i] = i;
    if (m_iNumCyclists > 1)
    {
        CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
        for (int i = 0; i < GRID_SHUFFLE_SWAPS; ++i)
        {
            const int a = poRandom->m_fn_iGetIntRange(0, m_iNumCyclists - 1);
            const int b = poRandom->m_fn_iGetIntRange(0, m_iNumCyclists - 1);
            std::swap(aiSlots[a], aiSlots[b]);
        }
    }
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoCyclists[i];
        const int k = aiSlots[i];
        const int iColumn = k % s_iGridColumns;
        const int iRow = k / s_iGridColumns;
        float fPosition = GRID_LOWEST_POSITION;
        if (fStartLine - (static_cast<float>(iRow) + m_fn_fRandom()) * s_fGridRowDepth > GRID_LOWEST_POSITION)
            fPosition = fStartLine - (static_cast<float>(iRow) + m_fn_fRandom()) * s_fGridRowDepth;
        const float fLine = (0.1f + 0.8f * m_fn_fRandom() + static_cast<float>(iColumn)) / static_cast<float>(s_iGridColumns);
        VZ_ASSERT(fLine >= 0.0f && fLine <= 1.0f, "wrong line");
        poCyclist->m_fn_vSetSplineActorPosition(fPosition);
        poCyclist->IRS2_CSplineActor::m_fn_vSetLine(fLine);
        poCyclist->m_fn_vSetSplineActorSpeed(0.0f);
        poCyclist->m_fn_vSetSplineActorAcceleration(0.0f);
        poCyclist->m_fn_vUpdateEnvironment(fPosition);
    }
    m_fn_vSort(eSortCriterium_Position, 0);
    m_fn_iFormGroups(0.0f);
}

void IRS2_CAbstractCyclistManager::m_fn_vSetAllCyclistSplinePercentagePosition(float _fPercent)
{
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    if (!VZ_CHECK(poSpline != nullptr, "no race spline") || m_iNumCyclists <= 0)
        return;
    const float fLength = poSpline->fnGetLength();
    if (!VZ_CHECK(fLength > 0.0f, "a race spline of length 0"))
        return;
    const float fLeaderPosition = m_apoSortedCyclists[0]->m_fn_fGetSplinePosition();
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        const float fGapPercent = (fLeaderPosition - poCyclist->m_fn_fGetSplinePosition()) / fLength * 100.0f;
        poCyclist->m_fn_vSetSplineActorPosition((_fPercent - fGapPercent) * fLength / 100.0f);
    }
}

void IRS2_CAbstractCyclistManager::m_fn_vSetAllCyclistEnergy(float _fValue, int _iEnergyKind)
{
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (AbstractCyclistPhysio* poPhysio = m_apoCyclists[i]->m_fn_poGetPhysio())
            poPhysio->m_fn_vSetEnergy(_fValue, _iEnergyKind);
}
