// The race server's natives: the player's orders, the debug actions on the riders, the race
// speed and the replay mode, the scenario editor's placing of riders and setting of energies,
// and the tutorial's scenarios.
#include "natives/race/RaceLibrary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/events/TutorialMission.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/tactics/Tactics.h"
#include "stage/RaceSpline.h"

namespace {

// The sensation a rider on fire gets, and the debug order of a forced attack.
constexpr int g_iSensationOnFire = 1;
constexpr int g_iDebugAttackCode = 6;
constexpr float g_fDebugAttackValue = 10.0f;

IRS2_CAbstractRace* fnRace(void* _pContext)
{
    return _pContext != nullptr ? static_cast<IRS2_Library*>(_pContext)->m_fn_poGetRace() : nullptr;
}

// The rider of a pre-race index; null, reported, for an index outside the race's riders.
IRS2_CAbstractCyclist* fnRider(IRS2_CAbstractRace* _poRace, int _iIndex)
{
    IRS2_CAbstractCyclistManager* poManager = _poRace->m_fn_poGetCyclistManager();
    const int iNumCyclists = poManager != nullptr ? poManager->m_fn_iGetNumCyclists() : 0;
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < iNumCyclists,
                  Basic_fnFormat("no rider %d in the race (%d riders): nothing is done", _iIndex, iNumCyclists)))
        return nullptr;
    return poManager->m_fn_poGetCyclist(_iIndex);
}

// The length of the race spline the race runs on; 0 without one.
float fnSplineLength()
{
    return IRS2_CSplineActor::s_poSpline != nullptr ? IRS2_CSplineActor::s_poSpline->fnGetLength() : 0.0f;
}

// The natives with an empty body.
VM_NATIVE(fnNothing)
{
    return true;
}

// "IndividualOrder" (team, selection, order, state, target, value): the player's order to the
// riders of one team the selection names (bit k: rider k of the team).
VM_NATIVE(fnIndividualOrder)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    const int iInRaceTeamID = oArgs.m_fn_iGetInt(0);
    const int iSelection = oArgs.m_fn_iGetInt(1);
    const int iOrder = oArgs.m_fn_iGetInt(2);
    const int iState = oArgs.m_fn_iGetInt(3);
    const int iTarget = oArgs.m_fn_iGetInt(4);
    const float fValue = oArgs.m_fn_fGetFloat(5);
    IRS2_CTeamManager* poTeams = poRace->m_fn_poGetTeamManager();
    if (!VZ_CHECK(iInRaceTeamID >= 0, "Bad parameter.") ||
        !VZ_CHECK(poTeams != nullptr && iInRaceTeamID < poTeams->m_fn_iGetNumTeam(), "Bad parameter."))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    IRS2_CTeam* poTeam = poTeams->m_fn_poGetTeam(iInRaceTeamID);
    // Only the bits of the team's riders count.
    const int iNumRiders = poTeam != nullptr ? poTeam->m_fn_iGetNumCyclists() : 0;
    const int iMask = iNumRiders >= 31 ? -1 : (1 << iNumRiders) - 1;
    if (poTeam != nullptr && (iSelection & iMask) != 0)
        IRS2_fnGiveIndividualOrder(poTeam, iSelection & iMask, iOrder, iState, iTarget, fValue);
    _poResult->Set_i32Value(0);
    return true;
}

// "AIFall" (rider): the rider falls at the race's next update.
VM_NATIVE(fnAIFall)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        poRace->m_fn_vRequestFall(poRider);
    _poResult->Set_i32Value(0);
    return true;
}

// "DebugAIForceOnFire" (rider): the rider feels on fire from where he is.
VM_NATIVE(fnForceOnFire)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        poRider->m_fn_vAddSensation(g_iSensationOnFire, poRider->m_fn_fGetSplineActorPosition());
    _poResult->Set_i32Value(0);
    return true;
}

// "DebugAIForceWatchedCyclistAttack" (rider): the rider attacks, his debug target kept.
VM_NATIVE(fnForceAttack)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        poRider->m_fn_vSetDebugOrder(poRider->m_fn_iGetLeaderTypeMask(), g_iDebugAttackCode, g_fDebugAttackValue);
    _poResult->Set_i32Value(0);
    return true;
}

// "SetRaceSpeed" (factor): the race's speed, to a tenth, rounded toward zero.
VM_NATIVE(fnSetRaceSpeed)
{
    if (IRS2_CAbstractRace* poRace = fnRace(_pContext))
        poRace->m_fn_vSetRaceSpeed(oArgs.m_fn_fGetFloat(0));
    return true;
}

VM_NATIVE(fnSetReplayMode)
{
    if (IRS2_CAbstractRace* poRace = fnRace(_pContext))
        poRace->m_fn_vSetReplayMode(oArgs.m_fn_iGetInt(0));
    return true;
}

VM_NATIVE(fnGetReplayMode)
{
    if (IRS2_CAbstractRace* poRace = fnRace(_pContext))
        _poResult->Set_i32Value(poRace->m_fn_iGetReplayMode());
    return true;
}

// "IRS_SetCyclistSplinePercentagePosition" (rider, percent of the race spline).
VM_NATIVE(fnSetSplinePercentage)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        poRider->m_fn_vSetSplineActorPosition(oArgs.m_fn_fGetFloat(1) * fnSplineLength() / 100.0f);
    return true;
}

// "IRS_GetCyclistSplinePercentagePosition" (rider): 0 on a spline of no length.
VM_NATIVE(fnGetSplinePercentage)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0));
    if (poRider == nullptr)
        return true;
    const float fLength = fnSplineLength();
    _poResult->Set_f32Value(fLength > 0.0f ? poRider->m_fn_fGetSplineActorPosition() / fLength * 100.0f : 0.0f);
    return true;
}

VM_NATIVE(fnSetAllSplinePercentage)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr || poRace->m_fn_poGetCyclistManager() == nullptr)
        return true;
    poRace->m_fn_poGetCyclistManager()->m_fn_vSetAllCyclistSplinePercentagePosition(oArgs.m_fn_fGetFloat(0));
    return true;
}

// "IRS_SetCyclistSplineLine" (rider, line 0..1; the rider reports another).
VM_NATIVE(fnSetSplineLine)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        poRider->IRS2_CSplineActor::m_fn_vSetLine(oArgs.m_fn_fGetFloat(1));
    return true;
}

VM_NATIVE(fnGetSplineLine)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        _poResult->Set_f32Value(poRider->m_fn_fGetSplineActorLine());
    return true;
}

// "IRS_SetCyclistEnergy" (rider, value, kind: 0 green, 1 supplies, 2 blue).
VM_NATIVE(fnSetEnergy)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0));
    if (poRider != nullptr && poRider->m_fn_poGetPhysio() != nullptr)
        poRider->m_fn_poGetPhysio()->m_fn_vSetEnergy(oArgs.m_fn_fGetFloat(1), oArgs.m_fn_iGetInt(2));
    return true;
}

// "IRS_GetCyclistEnergy" (rider, kind).
VM_NATIVE(fnGetEnergy)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0));
    if (poRider != nullptr && poRider->m_fn_poGetPhysio() != nullptr)
        _poResult->Set_f32Value(poRider->m_fn_poGetPhysio()->m_fn_fGetEnergy(oArgs.m_fn_iGetInt(1)));
    return true;
}

// "IRS_SetAllCyclistEnergy" (value, kind).
VM_NATIVE(fnSetAllEnergy)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr || poRace->m_fn_poGetCyclistManager() == nullptr)
        return true;
    poRace->m_fn_poGetCyclistManager()->m_fn_vSetAllCyclistEnergy(oArgs.m_fn_fGetFloat(0), oArgs.m_fn_iGetInt(1));
    return true;
}

// "IRS_SaveScenarioInfos" (scenario name): writes the race's riders as the tutorial scenario of
// that name; the race refuses a name that does not name a file of the tutorial folder.
VM_NATIVE(fnSaveScenarioInfos)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    poRace->m_fn_vSaveScenarioInfos(oArgs.m_fn_szGetText(0));
    return true;
}

// "IRS_RestartMission" (): the tutorial mission loads its scenario again. Outside the tutorial
// the race reports that it has no mission, and nothing else happens.
VM_NATIVE(fnRestartMission)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CTutorialMission* poMission = poRace->m_fn_poGetTutorialMission())
        poMission->m_fn_vLoadScenario();
    return true;
}

// "IRS_GetGroupSortedIndex" (rider): the place of the rider's road group from the head of the
// race (-1 outside any group).
VM_NATIVE(fnGetGroupSortedIndex)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CAbstractCyclist* poRider = fnRider(poRace, oArgs.m_fn_iGetInt(0)))
        _poResult->Set_i32Value(poRider->m_fn_iGetGroupDistance());
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"RemoveClient", fnNothing, 0},
    {"StartClient", fnNothing, 0},
    {"IndividualOrder", fnIndividualOrder, 6},
    {"AIBreak", fnNothing, 0},
    {"AIWithdrawal", fnNothing, 0},
    {"AIAllWithdrawal", fnNothing, 0},
    {"AIFall", fnAIFall, 1},
    {"DebugAIForceOnFire", fnForceOnFire, 1},
    {"DebugAIForceWatchedCyclistAttack", fnForceAttack, 1},
    {"SetRaceSpeed", fnSetRaceSpeed, 1},
    {"SetReplayMode", fnSetReplayMode, 1},
    {"GetReplayMode", fnGetReplayMode, 0},
    {"IRS_SetCyclistSplinePercentagePosition", fnSetSplinePercentage, 2},
    {"IRS_GetCyclistSplinePercentagePosition", fnGetSplinePercentage, 1},
    {"IRS_SetAllCyclistSplinePercentagePosition", fnSetAllSplinePercentage, 1},
    {"IRS_SetCyclistSplineLine", fnSetSplineLine, 2},
    {"IRS_GetCyclistSplineLine", fnGetSplineLine, 1},
    {"IRS_SetCyclistEnergy", fnSetEnergy, 3},
    {"IRS_GetCyclistEnergy", fnGetEnergy, 2},
    {"IRS_SetAllCyclistEnergy", fnSetAllEnergy, 2},
    {"IRS_SaveScenarioInfos", fnSaveScenarioInfos, 1},
    {"IRS_RestartMission", fnRestartMission, 0},
    {"IRS_GetGroupSortedIndex", fnGetGroupSortedIndex, 1},
};

} // namespace

IRS2_Library::IRS2_Library(VM_CParser* _poParser)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

std::span<const VM_SNative> IRS2_Library::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
