// The race client's natives: what they share, the client and its switches, the selection and
// the active rider, the riders and the teams, and the simulation's default orders.
#include "natives/raceclient/ClientNatives.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "natives/manager/GameInterface.h"
#include "race/quicksim/SimulationStatus.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/RaceAbstract.h"
#include "script/vm/Memory.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// ---- What the natives share ----------------------------------------------------------------

IRC2_CRace_Abstract* InRaceClient_Natives::fnClient(void* _pContext)
{
    // The game object comes from the native's context; either a missing game object or a game with
    // no race client gives null, so callers have one case to test.
    GameManager_IGame* poGame = fnGame(_pContext);
    return poGame != nullptr ? poGame->m_fn_poGetRaceClient() : nullptr;
}

// The index goes to the client as it came, with no range test here; callers must be ready for
// null.
IRC2_CCyclist* InRaceClient_Natives::fnCyclist(IRC2_CRace_Abstract& _roClient, int _iIndex)
{
    return _roClient.m_fn_poGetCyclist(_iIndex);
}

IRC2_CTeam* InRaceClient_Natives::fnTeam(IRC2_CRace_Abstract& _roClient, int _iIndex)
{
    return _roClient.m_fn_poGetTeam(_iIndex);
}

IRC2_CGroup* InRaceClient_Natives::fnGroup(IRC2_CRace_Abstract& _roClient, int _iIndex)
{
    // Groups hang from the peloton and not from the client's own lists, hence the extra step
    // compared with fnCyclist and fnTeam.
    return _roClient.m_fn_roGetPeloton().m_fn_poGetGroup(_iIndex);
}

DBS_CDatabaseData* InRaceClient_Natives::fnClientDatabase()
{
    return IRC2_fnGetClientDatabase();
}

// The pre-race index of a rider is looked up in the client database by his ID; when the database
// lacks that column, the index the rider object carries is used instead. Null gives -1, which lets
// natives pass on a lookup result without testing it first.
int InRaceClient_Natives::fnPreRaceIndex(const IRC2_CCyclist* _poCyclist)
{
    if (_poCyclist == nullptr)
        return -1;
    DBS_CDatabaseData* poDatabase = fnClientDatabase();
    if (!IRC2_fnHasColumn(poDatabase, DYN_cyclist_prerace_i_cyclist))
        return _poCyclist->m_fn_iGetPreRaceIndex();
    return IRC2_fnGetIntByKey(poDatabase, DYN_cyclist_prerace_i_cyclist, _poCyclist->m_fn_iGetID());
}

// Gives access to the member slots of a structure argument, for natives that answer by filling a
// structure. A non-null result has at least _uiCount members, so the caller may write slots 0 to
// _uiCount - 1; null means nothing may be written.
Net_CArgument* InRaceClient_Natives::fnMembers(VM_CMemory* _poMemory, const VM_CNativeArgs& _roArgs, unsigned _uiIndex,
                                              std::uint32_t _uiCount, const char* _szNative)
{
    const Net_CArgument* poStructure = _roArgs.m_fn_poGet(_uiIndex);
    if (poStructure == nullptr)
        return nullptr;
    // Reports an argument that is no structure.
    poStructure->Get_dynamicValue();
    std::uint32_t uiNumMembers = 0;
    // Without a memory the slots stay null and fall into the same reported refusal as a structure
    // that is too short.
    Net_CArgument* poMembers = _poMemory != nullptr ? _poMemory->GetObjectSlots(*poStructure, &uiNumMembers) : nullptr;
    if (!VZ_CHECK(poMembers != nullptr && uiNumMembers >= _uiCount,
                  Basic_fnFormat("%s : a structure of %u members is needed, nothing written", _szNative, _uiCount)))
        return nullptr;
    return poMembers;
}

// Turns a distance along the spline into 0 to 100, clamped at both ends: on a spline of length
// 200000, 50000 gives 25 and 210000 gives 100.
float InRaceClient_Natives::fnPercentageDone(const IRC2_CRace_Abstract& _roClient, float _fDistance)
{
    const CRaceSpline* poSpline = _roClient.m_fn_poGetSpline();
    if (poSpline == nullptr || _fDistance <= 0.0f)
        return 0.0f;
    // This test also guards the division below: the distance is above 0 here, so a spline of
    // length 0 answers 100 and is not divided by.
    if (_fDistance >= poSpline->fnGetLength())
        return 100.0f;
    return _fDistance * 100.0f / poSpline->fnGetLength();
}

// Dividing by 0.2 multiplies the sample by five: a sample height of 40 is answered as 200. Without
// a spline the altitude is 0.
float InRaceClient_Natives::fnAltitude(const IRC2_CRace_Abstract& _roClient, float _fDistance)
{
    const CRaceSpline* poSpline = _roClient.m_fn_poGetSpline();
    if (poSpline == nullptr)
        return 0.0f;
    // The height is kept in scene units, a fifth of a metre.
    return poSpline->fnGetSampleHeight(_fDistance) / 0.2f;
}

// Translates an action code by its position in the table: code 0 gives 27, code 3 gives 0 and code
// 19, the last, gives 11. Codes outside the table give -1. The order of the entries is the mapping
// itself, so an entry inserted in the middle shifts the codes after it.
int InRaceClient_Natives::fnMapAction(int _iActionCode)
{
    static constexpr int s_aiActions[] = {27, 2, 3, 0, 1, 6, 4, 5, 9, 8, 18, 17, 20, 21, 22, 23, 24, 25, 26, 11};
    return _iActionCode >= 0 && _iActionCode < static_cast<int>(std::size(s_aiActions)) ? s_aiActions[_iActionCode] : -1;
}

namespace InRaceClient_Natives {

namespace {

// The rider that a chain of riders reaches first from the active one, along the link, among the
// riders the test takes; null when none.
template <typename TNext, typename TTest>
IRC2_CCyclist* fnFollowChain(IRC2_CCyclist* _poStart, TNext&& _fnNext, TTest&& _fnTest)
{
    // Bounds the walk to s_iMaxCyclists riders, so links that form a loop with no accepted rider
    // still end in null.
    int iGuard = IRC2_CRace_Abstract::s_iMaxCyclists;
    // The walk begins at the neighbour of the start, so the start itself is not tested unless the
    // links lead back to it.
    for (IRC2_CCyclist* poCyclist = _fnNext(_poStart); poCyclist != nullptr && iGuard-- > 0; poCyclist = _fnNext(poCyclist))
        if (_fnTest(poCyclist))
            return poCyclist;
    return nullptr;
}

// This and fnAhead wrap the rider's two links as plain functions, so that fnGoAlong can take the
// direction as an argument.
IRC2_CCyclist* fnBehind(IRC2_CCyclist* _poCyclist)
{
    return _poCyclist->m_fn_poGetCyclistBehind();
}

IRC2_CCyclist* fnAhead(IRC2_CCyclist* _poCyclist)
{
    return _poCyclist->m_fn_poGetCyclistAhead();
}

// The active rider moves along a link of the chain to the first rider of the team (any rider
// without one).
template <typename TNext>
void fnGoAlong(IRC2_CRace_Abstract& _roClient, TNext&& _fnNext, const IRC2_CTeam* _poTeam)
{
    IRC2_CCyclist* poActive = _roClient.m_fn_poGetActiveCyclist();
    // The active rider is where the walk starts, so without one there is no move.
    if (poActive == nullptr)
        return;
    IRC2_CCyclist* poNext =
        fnFollowChain(poActive, _fnNext, [&](const IRC2_CCyclist* _poCyclist) { return _poTeam == nullptr || _poCyclist->m_fn_poGetTeam() == _poTeam; });
    // When the chain ends without a match, the active rider stays as he was; null is not passed
    // on.
    if (poNext != nullptr)
        _roClient.m_fn_vSetActiveCyclist(poNext);
}

} // namespace

// ---- The client and its switches -----------------------------------------------------------

// "IRC_IsClientRunning": 1 while a race is shown or its stage is being built.
VM_NATIVE(fnIsClientRunning)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    // The stage being built counts as running even while there is no client yet, which is why the
    // game object is asked directly. Without a game object the answer is a written 0.
    _poResult->Set_i32Value(poGame != nullptr && (poGame->m_fn_poGetRaceClient() != nullptr || poGame->m_fn_bIsBuildingStage()) ? 1 : 0);
    return true;
}

// "IRC_IsPlainScene": 1 while the stage shown is raced in a plain landscape, its own scene
// giving no route to race on.
VM_NATIVE(fnIsPlainScene)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    _poResult->Set_i32Value(poGame != nullptr && poGame->m_fn_bIsPlainScene() ? 1 : 0);
    return true;
}

// Hands the start to the game object and writes no result; without a game object the call still
// succeeds.
VM_NATIVE(fnRunInRaceClient)
{
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vStartClient();
    return true;
}

VM_NATIVE(fnStopInRaceClient)
{
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vStopClient();
    return true;
}

// "IRC_StartHandshake" (address, unused, pass).
VM_NATIVE(fnStartHandshake)
{
    // The texts are held as strings of this function, so the pointers given to the client below
    // stay valid for the whole call.
    const std::string strAddress = oArgs.m_fn_strGetText(0);
    oArgs.m_fn_iGetInt(1);
    const std::string strPass = oArgs.m_fn_strGetText(2);
    // Past this line poClient can be used without a test; outside a race the native has ended with
    // no result written.
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vStartHandshake(strAddress.c_str(), strPass.c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// The answer 0 covers both a missing game object and a reload the game did not carry out.
VM_NATIVE(fnReloadRace)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    _poResult->Set_i32Value(poGame != nullptr && poGame->m_fn_bReloadRace() ? 1 : 0);
    return true;
}

// The answer is a constant 0, whether or not a race is shown.
VM_NATIVE(fnIsAIDebug)
{
    _poResult->Set_i32Value(0);
    return true;
}

// Reads the shared client context and needs no race client, so it answers outside a race too.
VM_NATIVE(fnIsScenarioEditor)
{
    _poResult->Set_i32Value(IRC2_fnGetClientContext().m_bScenarioEditor != 0 ? 1 : 0);
    return true;
}

// The answer is a constant empty text, whoever the active rider is.
VM_NATIVE(fnGetActiveCyclistAIState)
{
    _poResult->Set_szValue("");
    return true;
}

IRC_CLIENT_NATIVE(fnGetDebugDisplay, _poResult->Set_szValue(poClient->m_fn_roGetStatisticsText().c_str()))

// "GetFPS": 0.0, then the 3D world's frame rate when it exists.
VM_NATIVE(fnGetFPS)
{
    // Written first so that the script has a number even when the game object or its 3D world is
    // missing; the second write replaces it.
    _poResult->Set_f32Value(0.0f);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame != nullptr && poGame->m_fn_bHasGameWorld())
        _poResult->Set_f32Value(poGame->m_fn_fGetFramesPerSecond());
    return true;
}

// Accepts the call and leaves the result untouched.
VM_NATIVE(fnDoNothing)
{
    return true;
}

// "IRC_InitSimulationStatusAndOrders" (race, team): the default status and orders of the
// team's riders that the race's status table names, in row order.
VM_NATIVE(fnInitSimulationStatusAndOrders)
{
    // The work is done on the client database alone, with no race client needed.
    const int iRace = oArgs.m_fn_iGetInt(0);
    const int iTeam = oArgs.m_fn_iGetInt(1);
    DBS_CDatabaseData* poDatabase = fnClientDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "Pas de database client ???"))
        return true;
    if (!IRC2_fnHasColumn(poDatabase, DYN_race_status_fkIDcyclist) || !IRC2_fnHasColumn(poDatabase, DYN_race_status_fkIDrace))
        return true;
    DBS_CAccessor oRace(poDatabase, DYN_race_status_fkIDrace);
    DBS_CAccessor oCyclist(poDatabase, DYN_race_status_fkIDcyclist);
    // Filled in row order, and that order is handed on to the simulation.
    std::vector<int> vecCyclists;
    for (int i = 0, n = oCyclist.GetNumRows(); i < n; ++i)
    {
        const int iCyclist = oCyclist.iGet(EROW_Index, i);
        // Rows with no rider (ID 0) and rows of other races are passed over before the team
        // lookup.
        if (iCyclist == 0 || oRace.iGet(EROW_Index, i) != iRace)
            continue;
        // The team is read from the rider's own record, since the status row is used here for the
        // rider and the race.
        if (IRC2_fnGetIntByKey(poDatabase, DYN_cyclist_fkIDteam, iCyclist) == iTeam)
            vecCyclists.push_back(iCyclist);
    }
    // Called even when no rider matched; the list is then empty.
    SimulationDefaultStatusAndOrders(iRace, iTeam, vecCyclists, poDatabase);
    return true;
}

// ---- Selection and the active rider ---------------------------------------------------------

namespace {

// A point of the scripts' virtual screen (1024 x 768) in the view's pixels.
int fnViewX(int _iX)
{
    int iWidth = 0;
    int iHeight = 0;
    IRC2_CRace_Abstract::s_fn_vGetViewSize(iWidth, iHeight);
    // Multiplying before dividing keeps the precision in whole numbers: x 512 in a view 1920 wide
    // gives 512 * 1920 / 1024 = 960, where 1920 / 1024 taken first would be cut to 1.
    return _iX * iWidth / IRC2_CRace_Abstract::s_iScreenWidth;
}

int fnViewY(int _iY)
{
    int iWidth = 0;
    int iHeight = 0;
    IRC2_CRace_Abstract::s_fn_vGetViewSize(iWidth, iHeight);
    // The same scaling on the other axis: y 384 in a view 1080 high gives 384 * 1080 / 768 = 540.
    return _iY * iHeight / IRC2_CRace_Abstract::s_iScreenHeight;
}

} // namespace

// The point is in arguments 1 and 2; argument 0 is not read. It is scaled to view pixels before
// the client is asked, and the client's answer is passed on unchanged.
VM_NATIVE(fnHighlightCyclist)
{
    const int iX = fnViewX(oArgs.m_fn_iGetInt(1));
    const int iY = fnViewY(oArgs.m_fn_iGetInt(2));
    IRC_CLIENT_OR_RETURN(poClient);
    _poResult->Set_i32Value(poClient->m_fn_iHighlightCyclist(iX, iY));
    return true;
}

// Makes the same client call as fnPickAndSetActiveCyclist, but with 0 as the last argument, and
// answers the client's number itself.
VM_NATIVE(fnPickCyclist)
{
    const int iX = fnViewX(oArgs.m_fn_iGetInt(1));
    const int iY = fnViewY(oArgs.m_fn_iGetInt(2));
    IRC_CLIENT_OR_RETURN(poClient);
    _poResult->Set_i32Value(poClient->m_fn_iPickCyclist(iX, iY, 0));
    return true;
}

VM_NATIVE(fnPickAndSetActiveCyclist)
{
    const int iX = fnViewX(oArgs.m_fn_iGetInt(1));
    const int iY = fnViewY(oArgs.m_fn_iGetInt(2));
    IRC_CLIENT_OR_RETURN(poClient);
    // The client's number is reduced to yes or no; 0 counts as a hit, hence the test against 0 and
    // not for a non-zero value.
    _poResult->Set_i32Value(poClient->m_fn_iPickCyclist(iX, iY, 1) >= 0 ? 1 : 0);
    return true;
}

// "IRC_SelectCyclistInWindow" (unused, x1, y1, x2, y2): the corners in any order.
VM_NATIVE(fnSelectCyclistInWindow)
{
    const int iX1 = fnViewX(oArgs.m_fn_iGetInt(1));
    const int iY1 = fnViewY(oArgs.m_fn_iGetInt(2));
    const int iX2 = fnViewX(oArgs.m_fn_iGetInt(3));
    const int iY2 = fnViewY(oArgs.m_fn_iGetInt(4));
    IRC_CLIENT_OR_RETURN(poClient);
    // Sorting each axis on its own gives the upper left and lower right corners: a drag from (300,
    // 200) to (100, 400) becomes the window (100, 200) to (300, 400).
    poClient->m_fn_vSelectCyclistsInWindow(std::min(iX1, iX2), std::min(iY1, iY2), std::max(iX1, iX2), std::max(iY1, iY2));
    return true;
}

IRC_CLIENT_NATIVE(fnGetSelectionBitField, _poResult->Set_i32Value(poClient->m_fn_iGetSelectionBitField()))

VM_NATIVE(fnSetSelectionBitField)
{
    const int iBits = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vSetSelectionBitField(iBits);
    return true;
}

// Link A of the chain is the rider behind, link B the rider ahead.
IRC_CLIENT_NATIVE(fnGoToNextCyclist, fnGoAlong(*poClient, fnBehind, nullptr))

IRC_CLIENT_NATIVE(fnGoToPreviousCyclist, fnGoAlong(*poClient, fnAhead, nullptr))

VM_NATIVE(fnGoToNextCyclistInTeam)
{
    // The team is argument 1; argument 0 is not read. The walk follows fnAhead, where
    // fnGoToNextCyclist follows fnBehind.
    const int iTeam = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    // The test is needed because fnGoAlong takes a null team to mean any rider: an unknown team
    // would otherwise move to a rider of another team.
    if (const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam))
        fnGoAlong(*poClient, fnAhead, poTeam);
    return true;
}

// The counterpart of fnGoToNextCyclistInTeam, walking through fnBehind with the same refusal of an
// unknown team.
VM_NATIVE(fnGoToPreviousCyclistInTeam)
{
    const int iTeam = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    if (const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam))
        fnGoAlong(*poClient, fnBehind, poTeam);
    return true;
}

VM_NATIVE(fnSetUserTeam)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // An index that names no team reaches the client as null.
    poClient->m_fn_vSetUserTeam(fnTeam(*poClient, iTeam));
    return true;
}

// "IRC_GetActiveCyclistIndex": -1 without an active rider.
IRC_CLIENT_NATIVE(fnGetActiveCyclistIndex, _poResult->Set_i32Value(fnPreRaceIndex(poClient->m_fn_poGetActiveCyclist())))

VM_NATIVE(fnSetActiveCyclistExtern)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // An index that names no rider reaches the client as null, unlike the moves along the chain,
    // which keep the active rider in that case.
    poClient->m_fn_vSetActiveCyclist(fnCyclist(*poClient, iCyclist));
    return true;
}

// ---- Riders and teams -----------------------------------------------------------------------

IRC_CLIENT_NATIVE(fnGetNbCyclists, _poResult->Set_i32Value(poClient->m_fn_iGetNumCyclists()))

VM_NATIVE(fnGetCyclistIDFromIndex)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // The index is a place in the client's list, the answer a database ID; -1 stands for no rider.
    _poResult->Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetID() : -1);
    return true;
}

VM_NATIVE(fnGetTeamNumCyclists)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // A negative index is reported before the lookup; one that is too high finds no team and gives
    // 0 without a report from here.
    if (!VZ_CHECK(iTeam >= 0, Basic_fnFormat("IRC_GetTeamNumCyclists wronf paramater, Index = %d", iTeam)))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    _poResult->Set_i32Value(poTeam != nullptr ? poTeam->m_fn_iGetNumCyclists() : 0);
    return true;
}

// Treats bad indices as fnGetTeamNumCyclists does, but answers the team's count of sorted riders,
// which is kept apart from its count of riders.
VM_NATIVE(fnGetTeamNumSortedCyclists)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    if (!VZ_CHECK(iTeam >= 0, Basic_fnFormat("IRC_GetTeamNumSortedCyclists wrong paramater, Index = %d", iTeam)))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    _poResult->Set_i32Value(poTeam != nullptr ? poTeam->m_fn_iGetNumSortedCyclists() : 0);
    return true;
}

VM_NATIVE(fnGetTeamIdFromIndex)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    // No team is answered with 0 here, while the rider lookups answer -1.
    _poResult->Set_i32Value(poTeam != nullptr ? poTeam->m_fn_iGetID() : 0);
    return true;
}

VM_NATIVE(fnGetCyclistIndexFromTeamAndIndexInTeam)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iIndex = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    // A team without riders is answered with -1 before any rider is asked for; a null rider from
    // the team also ends as -1, through fnPreRaceIndex.
    _poResult->Set_i32Value(poTeam != nullptr && poTeam->m_fn_iGetNumCyclists() > 0 ? fnPreRaceIndex(poTeam->m_fn_poGetCyclist(iIndex)) : -1);
    return true;
}

// "IRC_GetCyclistTeamIndexFromIndex": the team's in-race index as the client database holds it.
VM_NATIVE(fnGetCyclistTeamIndexFromIndex)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // A missing rider and a rider without a team join in one null, so both are answered with -1.
    const IRC2_CTeam* poTeam = poCyclist != nullptr ? poCyclist->m_fn_poGetTeam() : nullptr;
    if (poTeam == nullptr)
    {
        _poResult->Set_i32Value(-1);
        return true;
    }
    // The argument was a rider index and the team is known by object, so its ID is the key that
    // leads to the index in the database.
    _poResult->Set_i32Value(IRC2_fnGetIntByKey(fnClientDatabase(), DYN_team_prerace_i_team, poTeam->m_fn_iGetID()));
    return true;
}

VM_NATIVE(fnGetCyclistIndexInTeam)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    _poResult->Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetIndexInTeam() : -1);
    return true;
}

// Argument 1 is a place in the team's sorted order, and the team turns it into the rider's index;
// -1 when there is no such team.
VM_NATIVE(fnGetInTeamSortedCyclistIndexInTeam)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iPlace = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    _poResult->Set_i32Value(poTeam != nullptr ? poTeam->m_fn_iGetSortedCyclistIndex(iPlace) : -1);
    return true;
}

// The rank comes from the rider object; -1 tells the script that the index names no rider.
VM_NATIVE(fnGetCyclistTimeClassificationRank)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    _poResult->Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetTimeClassificationRank() : -1);
    return true;
}

// Works as the rank native does, with the classification value in place of the rank; -1 again
// means no rider.
VM_NATIVE(fnGetCyclistTimeClassificationValue)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    _poResult->Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetTimeClassificationValue() : -1);
    return true;
}

// "IRC_GetNearestCyclistFlagFromSelectedCyclistAndTarget" (team, selection, target): the bit of
// the selected rider nearest the target on the road, the first among equals; -1 for no target
// or nobody selected.
VM_NATIVE(fnGetNearestCyclistFlagFromSelectedCyclistAndTarget)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iSelection = oArgs.m_fn_iGetInt(1);
    const int iTarget = oArgs.m_fn_iGetInt(2);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    const IRC2_CCyclist* poTarget = fnCyclist(*poClient, iTarget);
    int iFlag = -1;
    if (poTeam != nullptr && poTarget != nullptr)
    {
        // Starting at the largest float lets the first selected rider win the first comparison.
        float fBest = std::numeric_limits<float>::max();
        // Stopping at 31 keeps 1 << k positive in an int, so a flag cannot be mistaken for the -1
        // that means nobody.
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists() && k < 31; ++k)
        {
            const IRC2_CCyclist* poCyclist = poTeam->m_fn_poGetCyclist(k);
            if ((iSelection & (1 << k)) == 0 || poCyclist == nullptr)
                continue;
            // The absolute value makes riders ahead of and behind the target count alike. With
            // selection 5 (bits 0 and 2), the target at 1000 and riders at 900 and 1050, the
            // distances are 100 and 50 and the answer is flag 4.
            const float fDistance = std::fabs(poCyclist->m_fn_fGetDisplayedPosition() - poTarget->m_fn_fGetDisplayedPosition());
            // The strict comparison keeps the earlier rider when two are equally near.
            if (fDistance < fBest)
            {
                fBest = fDistance;
                iFlag = 1 << k;
            }
        }
    }
    _poResult->Set_i32Value(iFlag);
    return true;
}

// "IRC_GetCyclistIndexFromTeamAndFlag" (team, flags): the last rider of the team whose bit is
// set; -1 for none.
VM_NATIVE(fnGetCyclistIndexFromTeamAndFlag)
{
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iFlags = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CTeam* poTeam = fnTeam(*poClient, iTeam);
    int iIndex = -1;
    // The loop does not stop at a match, so a later set bit replaces an earlier one: flags 6 (bits
    // 1 and 2) answer rider 2 of the team when it has at least three riders. The limit of 31 keeps
    // the shift within the positive bits of an int.
    if (poTeam != nullptr)
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists() && k < 31; ++k)
            if ((iFlags & (1 << k)) != 0)
                iIndex = fnPreRaceIndex(poTeam->m_fn_poGetCyclist(k));
    _poResult->Set_i32Value(iIndex);
    return true;
}

// The client keeps the opposite state, names hidden, so the answer is turned round: 1 when names
// are shown.
IRC_CLIENT_NATIVE(fnGetDisplayNames, _poResult->Set_i32Value(poClient->m_fn_bAreNamesHidden() ? 0 : 1))

} // namespace InRaceClient_Natives
