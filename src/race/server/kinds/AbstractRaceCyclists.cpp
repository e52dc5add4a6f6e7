// What the race answers about its cyclists.
#include "race/server/kinds/AbstractRace.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "race/server/kinds/DecisiveStages.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <cstdint>

namespace {

// The contenders of a tour: the general classification's first riders. On a stage that can
// decide it each has a form of the day, up to this many points either side of his own values
// on the terrain that decides: over three weeks the best climber has his bad day too, and a
// rival a day when he flies.
constexpr int CONTENDERS_RANKS = 10;
constexpr float CONTENDERS_FORM = 4.0f;
constexpr int CONTENDERS_RELIEF_HILLY = 2;
constexpr int CONTENDERS_RELIEF_MOUNTAIN = 4;
// On the tour's final decisive stages the contenders still within this much (s) of the lead
// race each other for it: the best of them on the day (his value on the deciding terrain with
// his form of the day) keeps his form, each other cracks and rides the stage this many points
// lower again (drawn between the two figures), so that the lead is not decided by seconds.
constexpr float CONTENDERS_CLOSE = 120.0f;
constexpr float CONTENDERS_LEAST_CRACK = 2.0f;
constexpr float CONTENDERS_MOST_CRACK = 6.0f;
// Mixed into the race's seed for the contenders' own generator.
constexpr std::uint32_t CONTENDERS_SALT = 0x6A09E667u;

} // namespace

void IRS2_CAbstractRace::m_fn_vDrawContendersForm()
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase || !m_poCyclistManager || m_iSimulationOnly || m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour ||
        m_fn_iGetPerCyclistSetup() != 0)
        return;
    const bool bTimeTrial = m_fn_iGetRaceKind() == IRS2_eRaceKind_TimeTrial;
    const int iRelief = poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, m_fn_iGetStageID());
    if (!bTimeTrial && (m_fn_iGetRaceKind() != IRS2_eRaceKind_Normal ||
                        (iRelief != CONTENDERS_RELIEF_HILLY && iRelief != CONTENDERS_RELIEF_MOUNTAIN)))
        return;
    // The contenders by their rank, each drawing from a generator of their own seeded from the
    // race's (itself salted with the stage), so that the race's own draws do not move.
    IRS2_CAbstractCyclist* apoContenders[CONTENDERS_RANKS] = {};
    for (int i = 0; i < m_poCyclistManager->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetManagedCyclist(i);
        const IRS2_SClassificationValues* poTime = poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
        if (poTime && poTime->m_iRank >= 1 && poTime->m_iRank <= CONTENDERS_RANKS && !apoContenders[poTime->m_iRank - 1])
            apoContenders[poTime->m_iRank - 1] = poCyclist;
    }
    CRandomUnique oRandom;
    oRandom.m_fn_vSetSeedWide(static_cast<std::uint32_t>(m_oRandom.m_fn_iGetSeed()) ^ CONTENDERS_SALT);
    for (IRS2_CAbstractCyclist* poCyclist : apoContenders)
    {
        const float fForm = oRandom.m_fn_fGetFloatRange(-CONTENDERS_FORM, CONTENDERS_FORM);
        if (poCyclist)
            poCyclist->m_fn_vApplyFormOfTheDay(fForm, bTimeTrial);
    }
    if (!apoContenders[0] || !IRS2_fnIsFinalDecisiveStage(poDatabase, m_fn_iGetStageID()))
        return;
    // The race for the lead: the contenders within reach of the leader, the best of them on
    // the day's deciding terrain (climbing on a mountain stage or time trial, the hills on a
    // hilly stage, the time-trial value in a flat time trial).
    auto fnStrength = [&](const IRS2_CAbstractCyclist* _poCyclist)
    {
        const IRS2_SCyclistCharacs& roCharacs = _poCyclist->m_fn_roGetCharacs();
        if (iRelief == CONTENDERS_RELIEF_MOUNTAIN)
            return roCharacs.m_fMountain;
        return bTimeTrial ? roCharacs.m_fTimeTrial : roCharacs.m_fHill;
    };
    const float fLeaderTime = apoContenders[0]->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue;
    IRS2_CAbstractCyclist* apoClose[CONTENDERS_RANKS] = {};
    int iClose = 0;
    IRS2_CAbstractCyclist* poBest = nullptr;
    for (IRS2_CAbstractCyclist* poCyclist : apoContenders)
    {
        if (!poCyclist ||
            poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue - fLeaderTime >= CONTENDERS_CLOSE)
            continue;
        apoClose[iClose++] = poCyclist;
        if (!poBest || fnStrength(poCyclist) > fnStrength(poBest))
            poBest = poCyclist;
    }
    for (int i = 0; i < iClose && iClose > 1; ++i)
    {
        const float fCrack = oRandom.m_fn_fGetFloatRange(CONTENDERS_LEAST_CRACK, CONTENDERS_MOST_CRACK);
        if (apoClose[i] != poBest)
            apoClose[i]->m_fn_vApplyCrack(fCrack, bTimeTrial);
    }
}

void IRS2_CAbstractRace::m_fn_vGetCyclistIdentity(int _iIndex, int* _piKind, int* _piID)
{
    IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager ? m_poCyclistManager->m_fn_poGetCyclist(_iIndex) : nullptr;
    VZ_CHECK(poCyclist != nullptr, "no cyclist in that slot");
    if (_piKind)
        *_piKind = 0;
    if (_piID)
        *_piID = poCyclist ? poCyclist->m_fn_iGetID() : -1;
}

bool IRS2_CAbstractRace::m_fn_bQueueStartEvent(IRS2_CAbstractCyclist* _poCyclist)
{
    const float fPosition = _poCyclist->m_fn_fGetSplinePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    return m_fn_bQueueCyclistEvent(IRS2_eEventType_TimeTrialCyclist, _poCyclist, fn_iMake1616Fromf32(fPosition),
                                   _poCyclist->m_fn_iGetID(), -1);
}

bool IRS2_CAbstractRace::m_fn_bQueueCountdownEvent()
{
    if (!m_fn_bQueueCyclistEvent(IRS2_eEventType_TimeTrialRace, nullptr, 0, 0, -1))
        return false;
    m_aoEvents[m_iNumEvents - 1].m_iNumArguments = 0;
    return true;
}

bool IRS2_CAbstractRace::m_fn_bQueueTeamStartEvent(IRS2_CTeam* _poTeam)
{
    IRS2_CAbstractCyclist* poFirst = _poTeam && _poTeam->m_fn_iGetNumCyclists() > 0 ? _poTeam->m_fn_poGetMember(0) : nullptr;
    if (!poFirst)
        return false;
    const float fPosition = poFirst->m_fn_fGetSplinePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    return m_fn_bQueueCyclistEvent(IRS2_eEventType_TeamTimeTrialTeam, poFirst, fn_iMake1616Fromf32(fPosition),
                                   poFirst->m_fn_iGetID(), -1);
}

void IRS2_CAbstractRace::m_fn_vFlushEvents()
{
    for (int i = 0; i < m_iNumEvents; ++i)
    {
        const IRS2_CEvent& roEvent = m_aoEvents[i];
        if (roEvent.m_iType == IRS2_eEventType_Attack || roEvent.m_iType == IRS2_eEventType_Fall)
        {
            if (m_poEventStack)
                m_poEventStack->m_fn_bAdd(roEvent);
            continue;
        }
        if (!roEvent.m_poCyclist)
        {
            RegFire5(SendEventSignal(), static_cast<int>(roEvent.m_iType), 0, roEvent.m_aiArguments[0], roEvent.m_aiArguments[1], "");
            continue;
        }
        const int iID = roEvent.m_poCyclist->m_fn_iGetID();
        RegFire5(SendEventSignal(), static_cast<int>(roEvent.m_iType), iID, roEvent.m_aiArguments[0], roEvent.m_aiArguments[1], "");
        IRS2_CEventStackEntry oRecord;
        oRecord.m_iPosition = roEvent.m_aiArguments[0];
        oRecord.m_iType = roEvent.m_iType;
        oRecord.m_iOccurrences = 1;
        oRecord.m_iFirstCyclistID = iID;
        oRecord.m_iSubType = roEvent.m_iSubType;
        oRecord.m_aiArguments[0] = roEvent.m_aiArguments[0];
        oRecord.m_aiArguments[1] = iID;
        oRecord.m_aiArguments[2] = roEvent.m_aiArguments[1];
        oRecord.m_iNumArguments = 3;
        RegFire1(SendEvent2Signal(), &oRecord);
    }
    m_iNumEvents = 0;
}

bool IRS2_CAbstractRace::m_fn_bIsHeadPastFinish() const
{
    if (!m_poCyclistManager || m_poCyclistManager->m_fn_iGetNumCyclists() <= 0 || !IRS2_CSplineActor::s_poSpline)
        return false;
    const IRS2_CAbstractCyclist* poHead = m_poCyclistManager->m_fn_poGetSortedCyclist(0);
    return poHead && poHead->m_fn_fGetSplinePosition() > IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
}

void IRS2_CAbstractRace::m_fn_vSendSoundEvent(int _iSound, int _bForce, int _iCyclistID)
{
    if (!_bForce && m_fn_bIsHeadPastFinish())
        return;
    RegFire2(SendSoundEventSignal(), _iSound, _iCyclistID);
}

int IRS2_CAbstractRace::m_fn_iGetAttackSubType(IRS2_CAbstractCyclist* _poAttacker)
{
    if (m_iRaceKind != IRS2_eRaceKind_Normal || !_poAttacker || !m_poCyclistManager || !IRS2_CSplineActor::s_poSpline ||
        m_poCyclistManager->m_fn_iGetNumCyclists() <= 0)
        return -1;
    IRS2_CAbstractCyclist* poHead = m_poCyclistManager->m_fn_poGetSortedCyclist(0);
    if (!poHead)
        return -1;
    const float fHeadPercent = poHead->m_fn_fGetRacePercentage();
    if (!(fHeadPercent < 97.0f))
        return -1;
    // The head's break holds a leader with the attacker's group behind it: the finale belongs
    // to the break.
    const IRS2_CPeloton* poHeadGroup = poHead->m_fn_poGetGroup();
    if (fHeadPercent > 75.0f && poHead->m_fn_iGetGroupDistance() > 0 &&
        _poAttacker->m_fn_iGetGroupDistance() < poHead->m_fn_iGetGroupDistance() && poHeadGroup)
        for (int i = 0; i < poHeadGroup->m_fn_iGetNumCyclists(); ++i)
            if (const IRS2_CAbstractCyclist* poCyclist = poHeadGroup->m_fn_poGetCyclist(i); poCyclist && poCyclist->m_fn_bHasProperty10Flag())
                return -1;
    if (_poAttacker->m_fn_eGetAction() == eAI_Action_AttackCounter)
        return 55;
    if (_poAttacker->m_fn_fGetRacePercentage() > 92.0f)
        return 4;
    const IRS2_CPeloton* poGroup = _poAttacker->m_fn_poGetGroup();
    const int iRank = poGroup ? poGroup->m_iIndex : -1;
    if (_poAttacker->m_fn_iGetGroupDistance() < 1 || iRank != 0)
    {
        if (!_poAttacker->m_fn_bHasProperty12Flag())
            return 2;
        const IRS2_CPeloton* poFirst = m_poCyclistManager->m_fn_iGetNumGroups() > 0 ? m_poCyclistManager->m_fn_poGetGroup(0) : nullptr;
        return poFirst && poFirst->m_iPlaceToPeloton == 0 ? 6 : 2;
    }
    return 5;
}
