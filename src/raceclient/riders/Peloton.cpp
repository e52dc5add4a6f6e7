// The peloton of the race client: its riders' order on the road and the group formation.
#include "raceclient/riders/Peloton.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "raceclient/riders/Team.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Speeds (m/s) of the gap rule: first and second speed on the flat, in descent and in climb,
// off and on cobbles.
struct SGapSpeeds
{
    float m_fFirstFlat;
    float m_fSecondFlat;
    float m_fFirstDescent;
    float m_fSecondDescent;
    float m_fFirstClimb;
    float m_fSecondClimb;
};
constexpr SGapSpeeds g_oRoadSpeeds = {17.222223f, 8.888889f, 25.0f, 19.444445f, 4.7222223f, 2.3611112f};
constexpr SGapSpeeds g_oPavedSpeeds = {13.777778f, 7.111111f, 20.0f, 15.555556f, 4.25f, 2.125f};
// The gap between riders on the flat, and the smallest gap of any slope.
constexpr float g_fFlatGap = 10.0f;
constexpr float g_fMinGap = 4.0f;
// The slope at which the descent or climb speeds apply in full.
constexpr float g_fFullSlope = 0.1f;

} // namespace

IRC2_CPeloton::IRC2_CPeloton()
{
    // The first record is a member of the peloton itself, so m_apoGroups is never empty and back()
    // is valid in m_fn_poGetGroup. The list then points into this object, which a copy would get
    // wrong.
    m_apoGroups.push_back(&m_oFirstGroup);
}

IRC2_CCyclist* IRC2_CPeloton::m_fn_poGetCyclist(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumCyclists() ? m_apoCyclists[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

IRC2_CGroup* IRC2_CPeloton::m_fn_poGetGroup(int _iIndex)
{
    if (_iIndex < 0 || !VZ_CHECK(_iIndex < s_iMaxGroups, "wrong group index"))
        return nullptr;
    // Records are added one at a time and linked through their next pointer, each numbered one
    // above its predecessor, starting from 0. They are kept between formations, and since each is
    // allocated separately, pointers to them stay valid when the vectors grow.
    while (_iIndex >= static_cast<int>(m_apoGroups.size()))
    {
        IRC2_CGroup* poLast = m_apoGroups.back();
        if (!poLast->m_fn_poGetNext())
        {
            m_apoCreatedGroups.push_back(std::make_unique<IRC2_CGroup>(poLast->m_fn_iGetNumber() + 1));
            poLast->m_fn_vSetNext(m_apoCreatedGroups.back().get());
        }
        m_apoGroups.push_back(poLast->m_fn_poGetNext());
    }
    return m_apoGroups[static_cast<std::size_t>(_iIndex)];
}

void IRC2_CPeloton::m_fn_vOrderByPosition()
{
    m_apoOrder.clear();
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
    {
        // Links are cleared for every rider, including those left out of the chain, so that nobody
        // keeps a neighbour from an earlier ordering.
        rspCyclist->m_fn_vSetCyclistAhead(nullptr);
        rspCyclist->m_fn_vSetCyclistBehind(nullptr);
        if (!rspCyclist->m_fn_bIsOutOfRace())
            m_apoOrder.push_back(rspCyclist.get());
    }
    // The greatest displayed position comes first. The sort is not stable, so riders at exactly
    // equal positions may come out in either order.
    std::sort(m_apoOrder.begin(), m_apoOrder.end(), [](const IRC2_CCyclist* _poA, const IRC2_CCyclist* _poB) {
        return _poA->m_fn_fGetDisplayedPosition() > _poB->m_fn_fGetDisplayedPosition();
    });
    for (std::size_t i = 0; i < m_apoOrder.size(); ++i)
    {
        m_apoOrder[i]->m_fn_vSetCyclistAhead(i > 0 ? m_apoOrder[i - 1] : nullptr);
        m_apoOrder[i]->m_fn_vSetCyclistBehind(i + 1 < m_apoOrder.size() ? m_apoOrder[i + 1] : nullptr);
    }
    m_poFirst = m_apoOrder.empty() ? nullptr : m_apoOrder.front();
}

// Blends the flat speeds towards the descent or climb speeds according to the slope, then scales
// the flat gap by the ratio of the speed sums. On a normal road in a full descent this gives (25 +
// 19.44) * 10 / 26.11, about 17 m. In a full climb it gives 7.08 * 10 / 26.11, about 2.7 m, which
// the minimum raises to 4 m.
float IRC2_CPeloton::s_fn_fGetGapThreshold(const CRaceSpline* _poSpline, float _fPosition)
{
    if (!_poSpline)
        return g_fFlatGap;
    const SGapSpeeds& roSpeeds = _poSpline->fnGetSampleTag(_fPosition) == 1 ? g_oPavedSpeeds : g_oRoadSpeeds;
    const float fSlope = _poSpline->fnGetAverageSlopeBehind(_fPosition);
    float fFirst = 0.0f;
    float fSecond = 0.0f;
    if (fSlope < 0.0f)
    {
        // The ratio runs from the steep end towards the flat, so it is inverted to make the weight
        // grow with the steepness of the descent.
        const float fWeight = 1.0f - Math_fnGetRatio(fSlope, -g_fFullSlope, 0.0f);
        fSecond = Math_fnInterpolate(fWeight, roSpeeds.m_fSecondFlat, roSpeeds.m_fSecondDescent);
        fFirst = Math_fnInterpolate(fWeight, roSpeeds.m_fFirstFlat, roSpeeds.m_fFirstDescent);
    }
    else
    {
        const float fWeight = Math_fnGetRatio(fSlope, 0.0f, g_fFullSlope);
        fSecond = Math_fnInterpolate(fWeight, roSpeeds.m_fSecondFlat, roSpeeds.m_fSecondClimb);
        fFirst = Math_fnInterpolate(fWeight, roSpeeds.m_fFirstFlat, roSpeeds.m_fFirstClimb);
    }
    // Dividing by the flat speeds of the same surface makes the flat threshold 10 m on cobbles as
    // well as on the road.
    const float fThreshold = (fFirst + fSecond) * g_fFlatGap / (roSpeeds.m_fFirstFlat + roSpeeds.m_fSecondFlat);
    return std::max(fThreshold, g_fMinGap);
}

bool IRC2_CPeloton::s_fn_bIsGap(const CRaceSpline* _poSpline, float _fAhead, float _fBehind)
{
    // The slope and surface are sampled halfway between the two riders, so one threshold serves
    // the pair. The absolute difference makes their order irrelevant.
    const float fMiddle = (_fAhead + _fBehind) / 2.0f;
    return std::fabs(_fAhead - _fBehind) > s_fn_fGetGapThreshold(_poSpline, fMiddle);
}

IRC2_CGroup* IRC2_CPeloton::m_fn_poTakeGroup()
{
    // The count of groups in use doubles as the index of the next free record. It is raised only
    // on success, so a refused request leaves the formation unchanged.
    IRC2_CGroup* poGroup = m_fn_poGetGroup(m_iNumGroups);
    if (!poGroup)
        return nullptr;
    ++m_iNumGroups;
    poGroup->m_fn_vClear();
    return poGroup;
}

// Walks from the head rider along the links that m_fn_vOrderByPosition sets, so the ordering has
// to run first. A wide enough gap behind a rider closes his group, and naming comes last because
// it needs the final group sizes.
void IRC2_CPeloton::m_fn_vFormGroups(const CRaceSpline* _poSpline, const std::vector<std::unique_ptr<IRC2_CTeam>>& _roTeams)
{
    m_iNumGroups = 0;
    if (!m_poFirst)
        return;
    // The walk below appends to these lists, so they must be emptied first or the riders of the
    // previous formation would remain in them.
    for (const std::unique_ptr<IRC2_CTeam>& rspTeam : _roTeams)
        rspTeam->m_fn_vClearSortedCyclists();
    IRC2_CGroup* poGroup = m_fn_poTakeGroup();
    // The chain holds each rider once, so it cannot be longer than the riders.
    int iBudget = m_fn_iGetNumCyclists();
    // The budget also ends the walk if the links ever form a loop.
    for (IRC2_CCyclist* poCyclist = m_poFirst; poCyclist && iBudget-- > 0; poCyclist = poCyclist->m_fn_poGetCyclistBehind())
    {
        // A rider beyond the ninth of his team is shown but has no place in its order.
        if (IRC2_CTeam* poTeam = poCyclist->m_fn_poGetTeam(); poTeam && poCyclist->m_fn_iGetIndexInTeam() >= 0)
            poTeam->m_fn_vAddSortedCyclist(poCyclist);
        poGroup->m_fn_vAddCyclist(poCyclist);
        const IRC2_CCyclist* poBehind = poCyclist->m_fn_poGetCyclistBehind();
        // When all group records are taken, the riders behind the gap simply stay in the last
        // group, so no rider is lost.
        if (poBehind && s_fn_bIsGap(_poSpline, poCyclist->m_fn_fGetDisplayedPosition(), poBehind->m_fn_fGetDisplayedPosition()))
            if (IRC2_CGroup* poNext = m_fn_poTakeGroup())
                poGroup = poNext;
    }
    m_fn_vNameGroups();
}

// Picks the peloton by size among the groups that start within the front share of the field, then
// names the others around it. For sizes 5, 20, 100 and 30 the limit is 0.52 * 155 = 80.6 riders.
// The third group has 25 riders ahead and wins with 100, while the fourth has 125 ahead and is not
// considered. The names become E1, E2, P and A1.
void IRC2_CPeloton::m_fn_vNameGroups()
{
    int iTotal = 0;
    for (int i = 0; i < m_iNumGroups; ++i)
        iTotal += m_apoGroups[static_cast<std::size_t>(i)]->m_fn_iGetNumCyclists();
    int iPeloton = 0;
    int iBefore = 0;
    for (int i = 0; i < m_iNumGroups; ++i)
    {
        const int iSize = m_apoGroups[static_cast<std::size_t>(i)]->m_fn_iGetNumCyclists();
        if (i > 0 && static_cast<float>(iBefore) < s_fPelotonFrontShare * static_cast<float>(iTotal))
        {
            const int iChosen = m_apoGroups[static_cast<std::size_t>(iPeloton)]->m_fn_iGetNumCyclists();
            // The strict comparison keeps the group further forward when sizes are equal.
            if (iChosen < s_iPelotonSettled && iSize > iChosen)
                iPeloton = i;
        }
        iBefore += iSize;
    }
    for (int i = 0; i < m_iNumGroups; ++i)
    {
        IRC2_CGroup* poGroup = m_apoGroups[static_cast<std::size_t>(i)];
        // Positive ahead of the peloton, zero for it and negative behind: 2, 1, 0 and -1 when the
        // third of four groups is the peloton.
        poGroup->m_fn_vSetRelativePosition(iPeloton - i);
        if (i == iPeloton)
            poGroup->m_fn_vSetName("P");
        else if (i < iPeloton)
            poGroup->m_fn_vSetName(Basic_fnFormat("E%d", i + 1));
        else
            poGroup->m_fn_vSetName(Basic_fnFormat("A%d", i - iPeloton));
    }
}
