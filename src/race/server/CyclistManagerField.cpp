// The managed field of a race: its list, the sorts, the start grid and the whole-field tools
// (kept apart from the manager's header, which the riders include).
#include "race/server/CyclistManager.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "race/server/AbstractCyclistPhysio.h"
#include "race/server/AbstractRace.h"
#include "race/server/Cyclist.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <utility>

namespace {

using tdfnCompareKey = float (*)(const IRS2_CAbstractCyclist*);

// Keeps a race's riders in two lists: the managed list, in slot order, and a sorted copy whose
// index is the rider's place. The rebuild fills both from the slots, and a sort starts again from
// the managed list, so it needs a rebuild first. The start grid shuffles its slots, sets each
// rider's position and line, then sorts and forms the groups. The percentage move takes the first
// sorted rider as the leader, so it relies on an earlier descending sort by position.
float CyclistManagerSort_ComparePosition(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_fGetSplinePosition();
}

// The rating is a template argument so that each instance fits the plain function pointer of the
// key table, which has no room for a second argument.
template <int t_eRating>
float CyclistManagerSort_CompareForRating(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_fGetRating(t_eRating);
}

// The key of each criterion, in the order of eSortCriterium: the position, then the five
// ratings (rating r is sorted by criterion r + 1).
const tdfnCompareKey apfCompare[eSortCriterium_Count] = {
    CyclistManagerSort_ComparePosition,     CyclistManagerSort_CompareForRating<0>, CyclistManagerSort_CompareForRating<1>,
    CyclistManagerSort_CompareForRating<2>, CyclistManagerSort_CompareForRating<3>, CyclistManagerSort_CompareForRating<4>,
};

// The lowest a grid slot may lie: the head of the spline.
constexpr float GRID_LOWEST_POSITION = 10.0f;
constexpr float GRID_START_LINE_OFFSET = 1.6f;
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

// Packs the usable riders to the front, so a managed index can differ from the slot: if slot 1 of
// 0 to 2 has no body, managed indices 0 and 1 hold slots 0 and 2.
void IRS2_CAbstractCyclistManager::m_fn_vRebuildManagedList()
{
    m_iNumCyclists = 0;
    for (int i = 0; i < MAX_MANAGED_CYCLISTS; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_fn_poGetCyclist(i);
        // The first empty slot ends the scan, so riders must fill the slots from 0 without a gap;
        // one beyond a gap would not be managed.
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
    // Clears what a longer earlier list left behind, so an index past the count reads as null.
    std::fill(m_apoCyclists + m_iNumCyclists, m_apoCyclists + MAX_MANAGED_CYCLISTS, nullptr);
    std::fill(m_apoSortedCyclists + m_iNumCyclists, m_apoSortedCyclists + MAX_MANAGED_CYCLISTS, nullptr);
    m_iNumActiveCyclists = m_iNumCyclists;
}

IRS2_CAbstractCyclist* IRS2_CAbstractCyclistManager::m_fn_poGetManagedCyclist(int _iIndex) const
{
    // The bound is the capacity, not the rider count: an index between the two passes the check
    // and gives null, so callers must still test the result.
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

// Criterion 0 sorts by position and criterion 3 by rating 2. An invalid criterion is reported and
// leaves the previous order and places as they were.
void IRS2_CAbstractCyclistManager::m_fn_vSort(int _eCriterium, int _bAscending)
{
    if (!VZ_CHECK(_eCriterium >= 0 && _eCriterium < eSortCriterium_Count, "sort foireux"))
        return;
    const tdfnCompareKey fnKey = apfCompare[_eCriterium];
    std::copy(m_apoCyclists, m_apoCyclists + m_iNumCyclists, m_apoSortedCyclists);
    // Equal keys keep no defined order, as in the quicksort the race always used.
    if (_bAscending)
        std::sort(m_apoSortedCyclists, m_apoSortedCyclists + m_iNumCyclists,
                  [fnKey](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) { return fnKey(_poA) < fnKey(_poB); });
    else
        std::sort(m_apoSortedCyclists, m_apoSortedCyclists + m_iNumCyclists,
                  [fnKey](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) { return fnKey(_poA) > fnKey(_poB); });
    // The places must match the new order before the listener is told, since it may read them.
    for (int i = 0; i < m_iNumCyclists; ++i)
        m_apoSortedCyclists[i]->m_fn_vSetPlace(i);
    if (m_poOrderListener)
        m_poOrderListener->m_fn_vOnCyclistsSorted();
}

// Draws from the race's own generator when there is a race, otherwise from the shared one. Each
// draw advances that generator, so adding or removing one changes the numbers that follow.
float IRS2_CAbstractCyclistManager::m_fn_fRandom() const
{
    CRandomUnique* poRandom = m_poRace ? m_poRace->m_fn_poGetRandom() : fn_poGetRandom();
    return poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
}

void IRS2_CAbstractCyclistManager::m_fn_vPlaceOnStartGrid(const CRaceSpline&)
{
    const float fStartLine = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() - GRID_START_LINE_OFFSET;
    // Swapping entries of an identity list keeps it a permutation, so no two riders get the same
    // grid slot.
    int aiSlots[MAX_MANAGED_CYCLISTS];
    for (int i = 0; i < m_iNumCyclists; ++i)
        aiSlots[i] = i;
    if (m_iNumCyclists > 1)
    {
        CRandomUnique* poRandom = m_poRace ? m_poRace->m_fn_poGetRandom() : fn_poGetRandom();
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
        // Slots fill row by row, and a higher row lies further behind the start line. With 4
        // columns, slot 9 would be column 1 of row 2.
        const int iColumn = k % s_iGridColumns;
        const int iRow = k / s_iGridColumns;
        float fPosition = GRID_LOWEST_POSITION;
        if (fStartLine - (static_cast<float>(iRow) + m_fn_fRandom()) * s_fGridRowDepth > GRID_LOWEST_POSITION)
            fPosition = fStartLine - (static_cast<float>(iRow) + m_fn_fRandom()) * s_fGridRowDepth;
        // The random part stays between 0.1 and 0.9 of a column, which keeps a margin to the
        // neighbouring columns. With 4 columns, column 1 would give a line from 0.275 to 0.475.
        const float fLine = (0.1f + 0.8f * m_fn_fRandom() + static_cast<float>(iColumn)) / static_cast<float>(s_iGridColumns);
        VZ_ASSERT(fLine >= 0.0f && fLine <= 1.0f, "wrong line");
        poCyclist->m_fn_vSetSplineActorPosition(fPosition);
        // The qualified name calls the base version directly, bypassing any override in the
        // rider's class.
        poCyclist->IRS2_CSplineActor::m_fn_vSetLine(fLine);
        poCyclist->m_fn_vSetSplineActorSpeed(0.0f);
        poCyclist->m_fn_vSetSplineActorAcceleration(0.0f);
        poCyclist->m_fn_vUpdateEnvironment(fPosition);
    }
    // Descending order puts the front rider at place 0. It has to wait until the whole field has
    // its new positions.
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
    // Read before the loop, because its first pass already moves the leader and the other gaps are
    // measured from the old position.
    const float fLeaderPosition = m_apoSortedCyclists[0]->m_fn_fGetSplinePosition();
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        // Each rider keeps its distance to the leader. On a spline of length 200000 with the
        // leader at 100000, a rider at 99000 is 0.5 percent behind; a move to 60 percent puts them
        // at 120000 and 119000.
        const float fGapPercent = (fLeaderPosition - poCyclist->m_fn_fGetSplinePosition()) / fLength * 100.0f;
        poCyclist->m_fn_vSetSplineActorPosition((_fPercent - fGapPercent) * fLength / 100.0f);
    }
}

void IRS2_CAbstractCyclistManager::m_fn_vSetAllCyclistEnergy(float _fValue, int _iEnergyKind)
{
    // Covers the managed riders only, and passes over one that has lost its body since the list
    // was rebuilt.
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (AbstractCyclistPhysio* poPhysio = m_apoCyclists[i]->m_fn_poGetPhysio())
            poPhysio->m_fn_vSetEnergy(_fValue, _iEnergyKind);
}
