// The relays inside a road group: the riders whose role is to relay take turns at the front in a
// compact rotating line (the strongest ones), the others queue behind it, and riders placing
// themselves (followers, attack positions, ratons' shadows) take their places behind the line's
// end. The team time trial rotates its riders the same way.
#include "race/server/field/Peloton.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr int RELAY_NO_ACTION = eAI_Action_Count;
// The queue's distance table covers this many places.
constexpr int RELAY_LINE_PLACES = 200;
// A gap this long between two riders of the line ends the compact line.
constexpr float RELAY_LINE_BREAK = 5.0f;
// Riders whose strength is this far below the strongest do not rotate.
constexpr float RELAY_STRENGTH_MARGIN = 20.0f;
constexpr int RELAY_MIN_RELAYERS = 2;
constexpr float RELAY_SIDE_OFFSET = 1.4f;
// The rating kind of placing oneself for attacks.
constexpr int RELAY_RATING_ATTACK_POSITION = 3;

// The queue distance of each place behind the line end, built once: the first places take a
// bike's length and more, the places from the sixth on close up to a tighter spacing.
const std::array<float, RELAY_LINE_PLACES>& fnLineTable()
{
    static const std::array<float, RELAY_LINE_PLACES> s_afTable = [] {
        std::array<float, RELAY_LINE_PLACES> afTable{};
        auto fnStep = [](int i) { return 0.8f - 0.48f * Math_fnGetRatio(static_cast<float>(i), 6.0f, 12.0f); };
        afTable[1] = fnStep(0) + 0.32f;
        for (int i = 1; i + 1 < RELAY_LINE_PLACES; ++i)
            afTable[i + 1] = afTable[i] + fnStep(i);
        return afTable;
    }();
    return s_afTable;
}

// What a rotating rider is given for the step; applied to him at the end of the rotation.
// Every order is begun by fnStartOrder (no member initialisers: a group's array of orders is
// filled only as far as its relayers go).
struct SRelayOrder
{
    IRS2_CAbstractCyclist* m_poCyclist;
    int m_eAction;
    IRS2_CAbstractCyclist* m_poTarget;
    float m_fValue;
    float m_afParams[4];
    float m_fMinDuration;
    float m_fStrength;
    int m_iRank;
};

bool fnIsClimbing(int _eAction) { return _eAction == eAI_Action_RelayAscend || _eAction == eAI_Action_RelayTake; }
bool fnIsDropping(int _eAction) { return _eAction == eAI_Action_RelayDescend || _eAction == eAI_Action_RelayExit; }

// The rider's starting order: no action yet, the effort of his role.
void fnStartOrder(SRelayOrder& _roOrder, IRS2_CAbstractCyclist* _poCyclist)
{
    _roOrder = SRelayOrder{_poCyclist, RELAY_NO_ACTION, nullptr, _poCyclist->m_fn_fGetEffortPower(), {},
                           _poCyclist->m_fn_fGetEffortDuration(), 0.0f, 0};
}

// The rank of each score: the scores above it, and those as high before it. The places sorted
// by score, then by place, give the ranks at once; a score that is not a number (above nobody,
// below nobody) leaves them to the count.
void fnRankScores(const float* _afScores, int _iNum, int* _aiRanks)
{
    bool bNumbers = true;
    for (int i = 0; i < _iNum; ++i)
        bNumbers = bNumbers && !std::isnan(_afScores[i]);
    if (!bNumbers)
    {
        for (int i = 0; i < _iNum; ++i)
        {
            _aiRanks[i] = 0;
            for (int j = 0; j < _iNum; ++j)
                if (_afScores[j] > _afScores[i] || (j < i && _afScores[j] == _afScores[i]))
                    ++_aiRanks[i];
        }
        return;
    }
    // Each score and its place as one whole number, ordered as the scores downwards, then the
    // places upwards (a score's bits turned so that they order as the score; -0 counts as +0,
    // as it compares): no two are equal, so the order is the only one there is.
    std::uint64_t auiKeys[IRS2_CPeloton::s_iMaxCyclists];
    for (int i = 0; i < _iNum; ++i)
    {
        std::uint32_t uiBits = std::bit_cast<std::uint32_t>(_afScores[i] + 0.0f);
        uiBits = (uiBits & 0x80000000u) != 0 ? ~uiBits : uiBits | 0x80000000u;
        auiKeys[i] = (static_cast<std::uint64_t>(~uiBits) << 32) | static_cast<std::uint32_t>(i);
    }
    std::sort(auiKeys, auiKeys + _iNum);
    for (int r = 0; r < _iNum; ++r)
        _aiRanks[auiKeys[r] & 0xFFFFFFFFu] = r;
}

// Each order's rank by strength: the riders stronger than he, and those as strong ahead of him.
void fnRankByStrength(SRelayOrder* _aoOrders, int _iNum)
{
    float afStrengths[IRS2_CPeloton::s_iMaxCyclists] = {};
    int aiRanks[IRS2_CPeloton::s_iMaxCyclists];
    for (int i = 0; i < _iNum; ++i)
        afStrengths[i] = _aoOrders[i].m_fStrength;
    fnRankScores(afStrengths, _iNum, aiRanks);
    for (int i = 0; i < _iNum; ++i)
        _aoOrders[i].m_iRank = aiRanks[i];
}

void fnRestartOrder(SRelayOrder& _roOrder)
{
    const float fStrength = _roOrder.m_fStrength;
    const int iRank = _roOrder.m_iRank;
    fnStartOrder(_roOrder, _roOrder.m_poCyclist);
    _roOrder.m_fStrength = fStrength;
    _roOrder.m_iRank = iRank;
}

// The rotation's state rules: the rider at the front keeps it while his turn lasts, then pulls
// out; one rider climbing up takes over; a rider pulling out drops back once he is out.
struct SRotation
{
    IRS2_CAbstractCyclist* m_poTaker = nullptr;
    IRS2_CAbstractCyclist* m_poLeaver = nullptr;

    int m_fn_eNext(IRS2_CAbstractCyclist* _poCyclist)
    {
        const bool bTurnLeft = _poCyclist->m_fn_fGetActionTimer() > 0.0f;
        switch (_poCyclist->m_fn_eGetAction())
        {
        case eAI_Action_RelayAscend:
            if (m_poTaker)
                return eAI_Action_RelayAscend;
            m_poTaker = _poCyclist;
            return eAI_Action_RelayTake;
        case eAI_Action_RelayTake:
            if (m_poTaker)
                return eAI_Action_RelayAscend;
            if (bTurnLeft)
            {
                m_poTaker = _poCyclist;
                return eAI_Action_RelayTake;
            }
            m_poLeaver = _poCyclist;
            return eAI_Action_RelayExit;
        case eAI_Action_RelayExit:
            if (!m_poLeaver && bTurnLeft)
            {
                m_poLeaver = _poCyclist;
                return eAI_Action_RelayExit;
            }
            return eAI_Action_RelayDescend;
        case eAI_Action_RelayDescend:
            return eAI_Action_RelayDescend;
        default:
            return eAI_Action_RelayTake;
        }
    }
};

// Walking from the back: a rider dropping back follows the nearest rider climbing ahead of him
// (the rearmost one drops no further and climbs again); the front-most climbing rider is the
// relay head. With _bTakeFollowers the queue behind drops back along the line too.
IRS2_CAbstractCyclist* fnLinkDroppingRiders(SRelayOrder* _aoOrders, int _iNum, bool _bTakeFollowers)
{
    SRelayOrder* poSeen = nullptr;
    for (int i = _iNum - 1; i >= 0; --i)
    {
        SRelayOrder& roOrder = _aoOrders[i];
        if (fnIsDropping(roOrder.m_eAction))
        {
            if (poSeen)
                roOrder.m_poTarget = poSeen->m_poCyclist;
            else
            {
                roOrder.m_eAction = eAI_Action_RelayAscend;
                poSeen = &roOrder;
            }
        }
        else if (_bTakeFollowers && roOrder.m_eAction == eAI_Action_RelayFollow)
        {
            if (poSeen)
            {
                roOrder.m_eAction = eAI_Action_RelayDescend;
                roOrder.m_poTarget = poSeen->m_poCyclist;
            }
        }
        else if (fnIsClimbing(roOrder.m_eAction))
            poSeen = &roOrder;
    }
    return poSeen ? poSeen->m_poCyclist : nullptr;
}

// The arguments of the climbing and dropping actions, shared by both rotations.
void fnSetMovingArguments(SRelayOrder& _roOrder)
{
    IRS2_CAbstractCyclist* poCyclist = _roOrder.m_poCyclist;
    switch (_roOrder.m_eAction)
    {
    case eAI_Action_RelayAscend:
        _roOrder.m_afParams[0] = 1.6f;
        _roOrder.m_afParams[1] = poCyclist->m_fn_fGetBordureFactor();
        _roOrder.m_afParams[3] = 0.15f;
        break;
    case eAI_Action_RelayDescend:
        if (_roOrder.m_poTarget)
        {
            float fLong = 0.0f;
            float fLat = 0.0f;
            poCyclist->m_fn_vGetRelativePosition(_roOrder.m_poTarget, &fLong, &fLat);
            _roOrder.m_afParams[1] = fLat > 0.0f ? RELAY_SIDE_OFFSET : -RELAY_SIDE_OFFSET;
        }
        _roOrder.m_afParams[0] = 4.0f;
        _roOrder.m_afParams[2] = 0.0f;
        _roOrder.m_afParams[3] = 0.15f;
        break;
    case eAI_Action_RelayExit:
    {
        // Under any crosswind the rider pulls out to one fixed side, in still air to the other;
        // the team time trial's line relies on the same rule.
        int iSide = 0;
        float fAngle = 0.0f;
        float fWindSpeed = 0.0f;
        poCyclist->m_fn_vGetWindAngle(poCyclist->m_fn_fGetSplinePosition(), &iSide, &fAngle, &fWindSpeed);
        _roOrder.m_afParams[1] = fAngle != 0.0f ? RELAY_SIDE_OFFSET : -RELAY_SIDE_OFFSET;
        _roOrder.m_fMinDuration = 1.0f;
        _roOrder.m_afParams[0] = -0.8f;
        break;
    }
    default:
        break;
    }
}

} // namespace

float IRS2_CPeloton::m_fn_fGetLineDistance(const IRS2_CAbstractCyclist* _poCyclist, int _iPlace) const
{
    // The table holds the places 0 to 198 (one slot per place behind the first).
    const int iPlace = std::clamp(_iPlace, 0, RELAY_LINE_PLACES - 2);
    const float c = std::clamp(7.0f / _poCyclist->m_fn_fGetAverageWidth(), 0.5f, 4.0f);
    float d = fnLineTable()[static_cast<std::size_t>(iPlace) + 1] * c;
    const float s = IRS2_CSplineActor::s_poSpline ? Math_fnGetRatio(_poCyclist->m_fn_fGetHalfSlope(), 0.01f, 0.05f) : 0.0f;
    d *= 1.0f - 0.5f * s;
    if (m_fEchelonIntensity > 0.0f)
    {
        const float r = Math_fnGetRatio(m_fEchelonIntensity, 0.5f, 0.9f);
        const float a = r * r * r;
        const float k = Math_fnInterpolate(Math_fnGetRatio(static_cast<float>(iPlace), 0.0f, 50.0f), 1.1f, 10.0f);
        if (k * a > 1.0f)
            return d * k * a;
    }
    return d;
}

void IRS2_CPeloton::m_fn_vUpdateRoles(int _eRole, float _fDt)
{
    if (_eRole != eAI_Role_RelayRelayer && _eRole != eAI_Role_TeamTimeTrial)
    {
        VZ_REPORT("falsex", "role not managed");
        return;
    }
    SRelayOrder aoOrders[s_iMaxCyclists];
    int iNum = 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_ppoCyclists[i];
        if (poCyclist->m_fn_eGetRole() != _eRole)
            continue;
        VZ_ASSERT(iNum == 0 || aoOrders[iNum - 1].m_poCyclist->m_fn_fGetSplineActorPosition() >= poCyclist->m_fn_fGetSplineActorPosition(),
                  "cyclists not sorted by position in peloton...");
        fnStartOrder(aoOrders[iNum++], poCyclist);
    }
    const IRS2_CAbstractCyclist* poFirst = m_fn_poGetHead();
    const float fFirstSlope = poFirst && IRS2_CSplineActor::s_poSpline ? poFirst->m_fn_fGetHalfSlope() : 0.0f;

    if (_eRole == eAI_Role_RelayRelayer)
    {
        // Strengths and their ranks, the earlier rider first on equal strength.
        float fBest = -3.4028235e38f;
        for (int i = 0; i < iNum; ++i)
        {
            aoOrders[i].m_fStrength = aoOrders[i].m_poCyclist->m_fn_fGetRelayStrength();
            fBest = std::max(fBest, aoOrders[i].m_fStrength);
        }
        fnRankByStrength(aoOrders, iNum);

        // The compact line is shorter on climbs, and behind the main group shorter still when
        // its riders are already at their limit.
        int N = m_iPlaceToPeloton != 0 ? 12 : 10;
        if (m_iPlaceToPeloton >= 0)
            N -= static_cast<int>(4.0f * Math_fnGetRatio(fFirstSlope, 0.03f, 0.08f));
        else if (m_iNumCyclists > 0)
        {
            const float fHeartRate = m_fHeartRateSum / static_cast<float>(m_iNumCyclists);
            const float J = Math_fnInterpolate(Math_fnGetRatio(fHeartRate, 130.0f, 170.0f), 10.0f, 6.0f);
            N -= static_cast<int>(Math_fnInterpolate(Math_fnGetRatio(fFirstSlope, 0.02f, 0.05f), 0.0f, J));
        }
        N = std::max(N, RELAY_MIN_RELAYERS);
        m_fn_vSetMaxRelayer(N);

        int c = 0;
        for (int i = 0; i < iNum && c < N; ++i)
            if (aoOrders[i].m_poCyclist->m_fn_fGetEffortPower() > 0.0f && aoOrders[i].m_fStrength > fBest - RELAY_STRENGTH_MARGIN)
                ++c;
        // Few riders in the line take longer turns.
        const float T = 2.5f - 1.5f * Math_fnGetRatio(static_cast<float>(c), 1.0f, 3.0f);

        SRotation oRotation;
        const int iFrontPlace = poFirst ? poFirst->m_fn_iGetPlace() : 0;
        int iProtectors = 0;
        int iGroupIndex = 0;
        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            IRS2_CAbstractCyclist* poCyclist = roOrder.m_poCyclist;
            // The protectors riding ahead of him do not count in his distance to the front.
            for (; iGroupIndex < m_iNumCyclists && m_ppoCyclists[iGroupIndex] != poCyclist; ++iGroupIndex)
                if (m_ppoCyclists[iGroupIndex]->m_fn_eGetAction() == eAI_Action_ProtectCyclist)
                    ++iProtectors;
            if (roOrder.m_iRank >= c)
                roOrder.m_eAction = eAI_Action_RelayFollow;
            else if (3 * c + iFrontPlace < poCyclist->m_fn_iGetPlace() - iProtectors)
                roOrder.m_eAction = eAI_Action_FreeEffort; // too far back to join the line
            else
                roOrder.m_eAction = oRotation.m_fn_eNext(poCyclist);
        }

        m_poRelayHead = fnLinkDroppingRiders(aoOrders, iNum, false);

        // The line starts behind a rider riding his own effort ahead of the relayers, when he
        // rides harder than the relay head.
        IRS2_CAbstractCyclist* poLineStart = nullptr;
        if (m_poRelayHead)
            for (int i = 0; i < m_iNumCyclists && m_ppoCyclists[i]->m_fn_eGetRole() != eAI_Role_RelayRelayer; ++i)
                if (m_ppoCyclists[i]->m_fn_eGetRole() == eAI_Role_FreeEffort &&
                    m_ppoCyclists[i]->m_fn_fGetEffortPower() > m_poRelayHead->m_fn_fGetEffortPower())
                {
                    poLineStart = m_ppoCyclists[i];
                    break;
                }
        IRS2_CAbstractCyclist* poPrevious = poLineStart;
        IRS2_CAbstractCyclist* poLineEnd = nullptr;
        bool bBroken = false;
        const IRS2_CAbstractCyclist* poPreviousClimber = nullptr;
        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            if (!fnIsClimbing(roOrder.m_eAction))
                continue;
            roOrder.m_poTarget = poPrevious;
            roOrder.m_eAction = poPrevious ? eAI_Action_RelayAscend : eAI_Action_RelayTake;
            if (poPreviousClimber && poPreviousClimber->m_fn_fGetSplineActorPosition() - roOrder.m_poCyclist->m_fn_fGetSplineActorPosition() >= RELAY_LINE_BREAK)
                bBroken = true;
            if (!bBroken)
                poLineEnd = roOrder.m_poCyclist;
            poPrevious = roOrder.m_poCyclist;
            poPreviousClimber = roOrder.m_poCyclist;
        }
        m_poLineEnd = poLineEnd;

        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            switch (roOrder.m_eAction)
            {
            case eAI_Action_FreeEffort:
                roOrder.m_poTarget = nullptr;
                roOrder.m_fValue = 100.0f;
                break;
            case eAI_Action_RelayTake:
                roOrder.m_fMinDuration = roOrder.m_fMinDuration * T * m_fSlopeSpread;
                break;
            case eAI_Action_RelayFollow:
                if (m_poLineEnd)
                {
                    const int iQueue = roOrder.m_iRank - c;
                    roOrder.m_poTarget = m_poLineEnd;
                    roOrder.m_afParams[0] = m_fn_fGetLineDistance(roOrder.m_poCyclist, iQueue);
                    roOrder.m_afParams[1] = 0.0f;
                    roOrder.m_afParams[2] = 0.3f;
                    roOrder.m_afParams[3] = 0.3f * static_cast<float>(iQueue);
                }
                else
                {
                    fnRestartOrder(roOrder);
                    roOrder.m_eAction = eAI_Action_FreeEffort;
                }
                break;
            default:
                fnSetMovingArguments(roOrder);
                break;
            }
        }
    }
    else
    {
        SRotation oRotation;
        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            roOrder.m_eAction = roOrder.m_poCyclist->m_fn_iGetProperty(ePropertyType_TeamTTRelayer) != 0
                                    ? oRotation.m_fn_eNext(roOrder.m_poCyclist)
                                    : eAI_Action_RelayFollow;
        }
        m_poRelayHead = fnLinkDroppingRiders(aoOrders, iNum, true);
        // The whole team rides one chain behind the rider at its front.
        IRS2_CAbstractCyclist* poPrevious = nullptr;
        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            const bool bFollowing = roOrder.m_eAction == eAI_Action_RelayFollow;
            if (!bFollowing && !fnIsClimbing(roOrder.m_eAction))
                continue;
            if (!poPrevious)
            {
                roOrder.m_eAction = eAI_Action_RelayTake;
                roOrder.m_poTarget = nullptr;
            }
            else
            {
                roOrder.m_eAction = bFollowing ? eAI_Action_RelayFollow : eAI_Action_RelayAscend;
                roOrder.m_poTarget = poPrevious;
            }
            poPrevious = roOrder.m_poCyclist;
        }
        m_poLineEnd = poPrevious;
        for (int i = 0; i < iNum; ++i)
        {
            SRelayOrder& roOrder = aoOrders[i];
            if (roOrder.m_eAction == eAI_Action_RelayFollow)
            {
                roOrder.m_afParams[0] = 1.6f;
                roOrder.m_afParams[3] = 0.15f;
            }
            else
                fnSetMovingArguments(roOrder);
        }
    }

    for (int i = 0; i < iNum; ++i)
    {
        const SRelayOrder& roOrder = aoOrders[i];
        roOrder.m_poCyclist->m_fn_vSetAction(roOrder.m_eAction, roOrder.m_poTarget, roOrder.m_fValue, roOrder.m_afParams[0],
                                             roOrder.m_afParams[1], roOrder.m_afParams[2], roOrder.m_afParams[3],
                                             roOrder.m_fMinDuration, _fDt);
    }
}

void IRS2_CPeloton::m_fn_vOpenSmallGroupRelays()
{
    if (m_iNumCyclists > m_iMaxRelayers)
        return;
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_ppoCyclists[i];
        const int eAction = poCyclist->m_fn_eGetAction();
        if (eAction == eAI_Action_FollowCyclist || eAction == eAI_Action_RelayFollow || eAction == eAI_Action_AttackPosition)
            poCyclist->m_fn_vOverwriteAction(eAI_Action_RelayAttackPosition);
    }
}

void IRS2_CPeloton::m_fn_vPlaceActionFollowers(int _eAction, float)
{
    if (_eAction != eAI_Action_FollowCyclist && _eAction != eAI_Action_AttackPosition && _eAction != eAI_Action_RelayAttackPosition &&
        _eAction != eAI_Action_DraftRaton)
    {
        VZ_REPORT("falsex", "role not managed");
        return;
    }
    IRS2_CAbstractCyclist* apoRiders[s_iMaxCyclists];
    int n = 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (m_ppoCyclists[i]->m_fn_eGetAction() == _eAction)
            apoRiders[n++] = m_ppoCyclists[i];
    m_fn_vPlaceRiders(_eAction, apoRiders, n);
}

void IRS2_CPeloton::m_fn_vPlaceFollowers(float)
{
    // Placing a rider changes no rider's action, so one pass over the group finds the riders of
    // every placed action, each list in the group's order, as a pass per action would.
    static constexpr int s_aePlaced[] = {eAI_Action_DraftRaton, eAI_Action_RelayAttackPosition, eAI_Action_AttackPosition,
                                         eAI_Action_FollowCyclist};
    constexpr int iNumPlaced = static_cast<int>(std::size(s_aePlaced));
    IRS2_CAbstractCyclist* aapoRiders[iNumPlaced][s_iMaxCyclists];
    int aiNum[iNumPlaced] = {};
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        const int eAction = m_ppoCyclists[i]->m_fn_eGetAction();
        for (int k = 0; k < iNumPlaced; ++k)
            if (eAction == s_aePlaced[k])
            {
                aapoRiders[k][aiNum[k]++] = m_ppoCyclists[i];
                break;
            }
    }
    for (int k = 0; k < iNumPlaced; ++k)
        m_fn_vPlaceRiders(s_aePlaced[k], aapoRiders[k], aiNum[k]);
}

void IRS2_CPeloton::m_fn_vPlaceRiders(int _eAction, IRS2_CAbstractCyclist* const* _apoRiders, int _iNum)
{
    IRS2_CAbstractCyclist* const* apoRiders = _apoRiders;
    const int n = _iNum;
    if (n == 0)
        return;
    IRS2_CAbstractCyclist* R = m_poLineEnd && m_poLineEnd->m_fn_eGetRole() == eAI_Role_RelayRelayer ? m_poLineEnd : nullptr;
    if (!R && _eAction == eAI_Action_DraftRaton)
        for (int i = 0; i < m_iNumCyclists && !R; ++i)
            if (m_ppoCyclists[i]->m_fn_bIsRaton())
                R = m_ppoCyclists[i];
    if (!R)
    {
        for (int i = 0; i < n; ++i)
            apoRiders[i]->m_fn_vSetWishPower(apoRiders[i]->m_fn_fGetActionValue());
        return;
    }
    const int iFrontPlace = m_fn_poGetHead()->m_fn_iGetPlace();
    if (_eAction == eAI_Action_FollowCyclist)
    {
        const int b = (R->m_fn_iGetPlace() + apoRiders[0]->m_fn_iGetPlace()) / 2;
        const int iLineEndInGroup = R->m_fn_iGetPlace() - iFrontPlace;
        for (int i = 0; i < n; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = apoRiders[i];
            int d = poCyclist->m_fn_iGetPlace() - b - 1;
            if (d < 0)
            {
                poCyclist->m_fn_vSetWishPower(0.0f);
                continue;
            }
            // A player's rider told to hold a place in the group queues there.
            if (poCyclist->m_fn_bIsControllable())
            {
                const float fLock = poCyclist->m_fn_fGetProperty(ePropertyType_GroupPercentageLock);
                if (fLock >= 0.0f)
                    d = std::clamp(static_cast<int>(fLock - static_cast<float>(R->m_fn_iGetPlace()) - 1.0f), 0,
                                   std::max(0, m_iNumCyclists - iLineEndInGroup - 1));
            }
            poCyclist->m_fn_vSetFollowTarget(poCyclist->m_fn_fGetActionValue(), R, m_fn_fGetLineDistance(poCyclist, d), 0.0f, 0.3f,
                                             0.3f * static_cast<float>(d));
        }
        return;
    }
    if (_eAction == eAI_Action_AttackPosition)
    {
        float afScores[s_iMaxCyclists] = {};
        for (int i = 0; i < n; ++i)
            afScores[i] = apoRiders[i]->m_fn_fGetRating(RELAY_RATING_ATTACK_POSITION) +
                          0.3f * Math_fnGetRatio(apoRiders[i]->m_fn_fGetActionValue(), 0.0f, 100.0f);
        int aiRanks[s_iMaxCyclists];
        fnRankScores(afScores, n, aiRanks);
        const float fProtectors = static_cast<float>(m_aiRoleCounts[eAI_Role_ProtectCyclist]);
        const float fRelayersBehind = static_cast<float>(std::max(0, m_aiRoleCounts[eAI_Role_RelayRelayer] - (R->m_fn_iGetPlace() - iFrontPlace)));
        for (int i = 0; i < n; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = apoRiders[i];
            if (poCyclist->m_fn_iGetPlace() < R->m_fn_iGetPlace())
            {
                poCyclist->m_fn_vSetWishPower(0.0f);
                continue;
            }
            const int iRank = aiRanks[i];
            // The best placed queue first, behind the protectors and the relayers still in the queue.
            const float t = Math_fnGetRatio(static_cast<float>(iRank), 0.0f, static_cast<float>(n));
            const float fPlace = static_cast<float>(iRank) + Math_fnInterpolate(t, 0.0f, fProtectors) +
                                 Math_fnInterpolate(t, 0.0f, fRelayersBehind);
            poCyclist->m_fn_vSetFollowTarget(poCyclist->m_fn_fGetActionValue(), R,
                                             m_fn_fGetLineDistance(poCyclist, static_cast<int>(fPlace)), 0.0f, 0.3f,
                                             0.3f * static_cast<float>(iRank + 1));
        }
        return;
    }
    // Relay attack positions and raton drafters form a chain behind R.
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = apoRiders[i];
        if (poCyclist == R)
            // The raton himself drafts nobody.
            poCyclist->m_fn_vSetWishPower(poCyclist->m_fn_fGetActionValue());
        else if (poCyclist->m_fn_iGetPlace() < R->m_fn_iGetPlace())
            poCyclist->m_fn_vSetWishPower(0.0f);
        else
        {
            poCyclist->m_fn_vSetFollowTarget(poCyclist->m_fn_fGetActionValue(), R, 1.6f, poCyclist->m_fn_fGetBordureFactor(), 0.0f, 0.15f);
            R = poCyclist;
        }
    }
}
