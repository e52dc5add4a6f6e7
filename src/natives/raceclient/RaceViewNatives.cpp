// The race client's natives of the race as a whole: groups and their time gaps, sprints and
// their results, the race's geometry and places, replays, best moments and the podium, the
// cameras, the race sounds and the advertising surfaces.
#include "natives/raceclient/ClientNatives.h"

#include "core/basic/Assert.h"
#include "natives/manager/GameInterface.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/RaceAbstract.h"
#include "raceclient/riders/Group.h"
#include "raceclient/sound/Sound.h"
#include "scene/Node.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "world/scenery/RAD_CStageBuilder.h"

#include <algorithm>
#include <string>

namespace InRaceClient_Natives {

namespace {

// A quarter turn in radians: the highest pitch fnCameraRoll lets through, with 0 as the lowest.
constexpr float g_fMaxPitch = 1.5707964f;
// A wheel notch of the scripts' zoom.
constexpr float g_fZoomScale = -100.0f;
// The free camera of an advertising cell looks at its centre from this far along its normal.
constexpr float g_fCellDistance = 5.0f;
// fnCullPodium finds the node by this name, so it must stay equal to the name the node carries in
// the scene; with another name, hiding and showing do nothing.
constexpr const char* g_szPodiumNode = "IRC_podium";
// Reported by fnRankedSprint without a client; it says that the function is called only during the
// race.
constexpr const char* g_szDuringRaceOnly = "L'appel de cet fonction ne se fait que pendant la course.";

// A group's first rider; null for an empty group or no group.
const IRC2_CCyclist* fnFirstOf(const IRC2_CGroup* _poGroup)
{
    // The count is tested before the fetch because an empty group has no place 0. Null passes
    // straight through, so callers can hand in what fnGroup gave them.
    return _poGroup != nullptr && _poGroup->m_fn_iGetNumCyclists() > 0 ? _poGroup->m_fn_poGetCyclist(0) : nullptr;
}

// A missing rider counts as a gap of 0, the same value as the head itself, so the two time natives
// can subtract or return gaps without testing for empty groups.
float fnGapToHead(const IRC2_CCyclist* _poCyclist)
{
    return _poCyclist != nullptr ? _poCyclist->m_fn_fGetTimeGapToHead() : 0.0f;
}

// The group's rider at a place: none outside its riders (the group's own answer reports a place
// beyond them and gives its first rider).
const IRC2_CCyclist* fnGroupCyclist(const IRC2_CGroup* _poGroup, int _iPlace, bool _bImportant)
{
    // fnGroup gives null for an index outside the list and the callers pass that on untested, so
    // this test guards all four name and index natives.
    if (_poGroup == nullptr)
        return nullptr;
    return _bImportant ? _poGroup->m_fn_poGetImportantCyclist(_iPlace) : _poGroup->m_fn_poGetCyclist(_iPlace);
}

// The client's sprint of a 0-based index; none outside its sprints.
IRC2_CSprint* fnSprint(IRC2_CRace_Abstract& _roClient, int _iIndex)
{
    IRC2_CSprintList& roSprints = _roClient.m_fn_roGetSprints();
    // The range is tested here, so callers need only a null test: with 3 sprints, 0 to 2 give a
    // sprint, while -1 and 3 give null.
    return _iIndex >= 0 && _iIndex < roSprints.m_fn_iGetNumSprints() ? roSprints.m_fn_poGetSprint(_iIndex) : nullptr;
}

// The sprint of a 1-based number for the rank natives: reported outside a race and for a number
// below 1.
IRC2_CSprint* fnRankedSprint(void* _pContext, int _iNumber, bool& _rbClient)
{
    // Null can mean two things to the caller, and _rbClient tells them apart: false means no race,
    // where the native writes no result, and true with null means no such sprint, where it writes
    // 0.
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    _rbClient = VZ_CHECK(poClient != nullptr, g_szDuringRaceOnly);
    if (!_rbClient)
        return nullptr;
    // The check only reports; its answer is not used. Number 0 goes on as index -1, which fnSprint
    // turns into null, and number 1 becomes index 0. A number above the last sprint also ends as
    // null, but without a report here.
    VZ_CHECK(_iNumber > 0, "_iSprintIndex > 0");
    return fnSprint(*poClient, _iNumber - 1);
}

// Hides or shows the podium's node under the program's root.
void fnCullPodium(void* _pContext, bool _bCulled)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    Scene_CNode* poRoot = poGame != nullptr ? poGame->m_fn_poGetWorldRoot() : nullptr;
    // No game or no world root means there is no podium to change, which is not treated as an
    // error.
    if (poRoot == nullptr)
        return;
    // The node is only flagged and stays under the root, so a later call can find it again by its
    // name and clear the flag. A scene without the node is left as it is.
    if (Scene_CObject* poPodium = poRoot->GetObjectByName(g_szPodiumNode))
        poPodium->SetAppCulled(_bCulled);
}

} // namespace

// ---- Groups ----------------------------------------------------------------------------------

IRC_CLIENT_NATIVE(fnGetNbGroups, _poResult->Set_i32Value(poClient->m_fn_roGetPeloton().m_fn_iGetNumGroups()))

VM_NATIVE(fnGetGroupName)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    // The macro hides a return: without a client the native ends here and writes no result at all,
    // which differs from the empty text written below for an unknown group.
    IRC_CLIENT_OR_RETURN(poClient);
    // This lookup can change the client: the peloton may add empty groups to reach the index. A
    // group that is not null can therefore still have no riders.
    const IRC2_CGroup* poGroup = fnGroup(*poClient, iGroup);
    _poResult->Set_szValue(poGroup != nullptr ? poGroup->m_fn_roGetName().c_str() : "");
    return true;
}

// Goes from the rider to his group and takes its name. An index outside the riders and a rider
// without a group both give the empty text.
VM_NATIVE(fnGetGroupNameFromCyclistIndex)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    const IRC2_CGroup* poGroup = poCyclist != nullptr ? poCyclist->m_fn_poGetGroup() : nullptr;
    _poResult->Set_szValue(poGroup != nullptr ? poGroup->m_fn_roGetName().c_str() : "");
    return true;
}

// Gives the number the group itself holds. An unknown rider or one without a group gives 0 here,
// while fnGetActiveGroupIndex answers -1 for a missing group, so a script cannot test both results
// in the same way.
VM_NATIVE(fnGetGroupFromCyclistIndex)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    const IRC2_CGroup* poGroup = poCyclist != nullptr ? poCyclist->m_fn_poGetGroup() : nullptr;
    _poResult->Set_i32Value(poGroup != nullptr ? poGroup->m_fn_iGetNumber() : 0);
    return true;
}

// "IRC_GetActiveGroupIndex": -1 without an active rider or when he has no group.
VM_NATIVE(fnGetActiveGroupIndex)
{
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poActive = poClient->m_fn_poGetActiveCyclist();
    const IRC2_CGroup* poGroup = poActive != nullptr ? poActive->m_fn_poGetGroup() : nullptr;
    _poResult->Set_i32Value(poGroup != nullptr ? poGroup->m_fn_iGetNumber() : -1);
    return true;
}

// An unknown group gives 0, the same answer as a group that exists but is empty.
VM_NATIVE(fnGetNbCyclistsInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CGroup* poGroup = fnGroup(*poClient, iGroup);
    _poResult->Set_i32Value(poGroup != nullptr ? poGroup->m_fn_iGetNumCyclists() : 0);
    return true;
}

// Counts the group's important riders, which the group keeps apart from its full list; the places
// of the two important-rider natives refer to them, not to the riders counted by
// fnGetNbCyclistsInGroup.
VM_NATIVE(fnGetNbImportantCyclistsInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CGroup* poGroup = fnGroup(*poClient, iGroup);
    _poResult->Set_i32Value(poGroup != nullptr ? poGroup->m_fn_iGetNumImportantCyclists() : 0);
    return true;
}

// The false flag picks the group's full list, in which place 0 is the rider that stands for the
// group in the time, altitude and percentage natives.
VM_NATIVE(fnGetCyclistNameInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    const int iPlace = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnGroupCyclist(fnGroup(*poClient, iGroup), iPlace, false);
    _poResult->Set_szValue(poCyclist != nullptr ? poCyclist->m_fn_roGetName().c_str() : "");
    return true;
}

// The true flag picks the important riders, so the same place number can name another rider here
// than in fnGetCyclistNameInGroup.
VM_NATIVE(fnGetImportantCyclistNameInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    const int iPlace = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnGroupCyclist(fnGroup(*poClient, iGroup), iPlace, true);
    _poResult->Set_szValue(poCyclist != nullptr ? poCyclist->m_fn_roGetName().c_str() : "");
    return true;
}

// The nested calls need no tests in between: a null group gives a null rider, and fnPreRaceIndex
// turns that into -1.
VM_NATIVE(fnGetCyclistPreRaceIndexInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    const int iPlace = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    _poResult->Set_i32Value(fnPreRaceIndex(fnGroupCyclist(fnGroup(*poClient, iGroup), iPlace, false)));
    return true;
}

// The same chain as fnGetCyclistPreRaceIndexInGroup, over the important riders; an unknown group
// again ends as -1.
VM_NATIVE(fnGetImportantCyclistPreRaceIndexInGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    const int iPlace = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    _poResult->Set_i32Value(fnPreRaceIndex(fnGroupCyclist(fnGroup(*poClient, iGroup), iPlace, true)));
    return true;
}

// Answers for place 0 without asking the script for a place; an empty or unknown group gives -1.
VM_NATIVE(fnGetFirstCyclistPreRaceIndexFromGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    _poResult->Set_i32Value(fnPreRaceIndex(fnFirstOf(fnGroup(*poClient, iGroup))));
    return true;
}

// "IRC_GetGroupTimeAdvance" (g): how far group g is ahead of the group behind it; 0 for the last
// group.
VM_NATIVE(fnGetGroupTimeAdvance)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    float fAdvance = 0.0f;
    // The last group is left out because it has none behind it: with 4 groups, indices 0 to 2 are
    // worked out and 3 keeps the 0 set above. Testing first also keeps fnGroup from adding groups
    // for an index beyond the list.
    if (iGroup >= 0 && iGroup < poClient->m_fn_roGetPeloton().m_fn_iGetNumGroups() - 1)
    {
        // Both gaps are measured from the head, so their difference is the gap between the first
        // riders of the two groups: with group 1 at 30 and group 2 at 75, group 1 is 45 ahead.
        fAdvance = fnGapToHead(fnFirstOf(fnGroup(*poClient, iGroup + 1))) - fnGapToHead(fnFirstOf(fnGroup(*poClient, iGroup)));
        // Relies on the groups being ordered from the head backwards. A negative value is reported
        // but still written as the result.
        VZ_CHECK(fAdvance >= 0.0f, "Bad Time Advance");
    }
    _poResult->Set_f32Value(fAdvance);
    return true;
}

// "IRC_GetGroupTimeTotalDelay" (g): how far group g is behind the head; 0 for the first group.
VM_NATIVE(fnGetGroupTimeTotalDelay)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    float fDelay = 0.0f;
    // Index 0 is skipped because the first group is the head and its delay is 0 by definition; an
    // index outside the list gives 0 too, without reaching fnGroup.
    if (iGroup > 0 && iGroup < poClient->m_fn_roGetPeloton().m_fn_iGetNumGroups())
    {
        // The gap of the group's first rider stands for the whole group, as it does in
        // fnGetGroupTimeAdvance.
        fDelay = fnGapToHead(fnFirstOf(fnGroup(*poClient, iGroup)));
        VZ_CHECK(fDelay >= 0.0f, "Bad Time Advance");
    }
    _poResult->Set_f32Value(fDelay);
    return true;
}

// The group is placed where its first rider is displayed, so riders further back do not affect the
// value. A group without riders gives 0.
VM_NATIVE(fnGetGroupSplinePercentageDone)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poFirst = fnFirstOf(fnGroup(*poClient, iGroup));
    _poResult->Set_f32Value(poFirst != nullptr ? fnPercentageDone(*poClient, poFirst->m_fn_fGetDisplayedPosition()) : 0.0f);
    return true;
}

// Measured at the same point as fnGetGroupSplinePercentageDone, the first rider's displayed
// position, so the two values describe one spot on the route.
VM_NATIVE(fnGetAltitudeFromGroup)
{
    const int iGroup = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poFirst = fnFirstOf(fnGroup(*poClient, iGroup));
    _poResult->Set_f32Value(poFirst != nullptr ? fnAltitude(*poClient, poFirst->m_fn_fGetDisplayedPosition()) : 0.0f);
    return true;
}

// ---- Sprints ---------------------------------------------------------------------------------

IRC_CLIENT_NATIVE(fnGetNbSprints, _poResult->Set_i32Value(poClient->m_fn_roGetSprints().m_fn_iGetNumSprints()))

// "IRC_GetSprintDistance" (s): the sprint's first value, the distance before it within which a
// rider may sprint.
VM_NATIVE(fnGetSprintDistance)
{
    const int iSprint = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // Sprints are counted from 0 here, but from 1 in the two rank natives: sprint 0 here is number
    // 1 there. An unknown sprint gives a distance of 0.
    const IRC2_CSprint* poSprint = fnSprint(*poClient, iSprint);
    _poResult->Set_f32Value(poSprint != nullptr ? poSprint->m_fn_fGetRange() : 0.0f);
    return true;
}

// "IRC_GetSprintPosition" (s): the sprint's second value, its spline position.
VM_NATIVE(fnGetSprintPosition)
{
    const int iSprint = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CSprint* poSprint = fnSprint(*poClient, iSprint);
    _poResult->Set_f32Value(poSprint != nullptr ? poSprint->m_fn_fGetPosition() : 0.0f);
    return true;
}

// Records a rider's time at a sprint; the sprint counts from 0 and the rider is given by his
// pre-race index, not by his key. No result is written, so the script gets no sign of whether the
// entry was made.
VM_NATIVE(fnSetSprintClassification)
{
    const int iSprint = oArgs.m_fn_iGetInt(0);
    const int iCyclist = oArgs.m_fn_iGetInt(1);
    const int iTime = oArgs.m_fn_iGetInt(2);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CSprint* poSprint = fnSprint(*poClient, iSprint);
    IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // Both lookups can give null, and an entry needs a sprint as well as a rider; if either is
    // missing, nothing is recorded.
    if (poSprint != nullptr && poCyclist != nullptr)
        poSprint->m_fn_iRecordCyclist(poCyclist, iTime);
    return true;
}

// Takes the same arguments and makes the same tests as fnSetSprintClassification, but hands the
// rider to the sprint's separate team time trial record.
VM_NATIVE(fnSetSprintClassificationForTTT)
{
    const int iSprint = oArgs.m_fn_iGetInt(0);
    const int iCyclist = oArgs.m_fn_iGetInt(1);
    const int iTime = oArgs.m_fn_iGetInt(2);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CSprint* poSprint = fnSprint(*poClient, iSprint);
    IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    if (poSprint != nullptr && poCyclist != nullptr)
        poSprint->m_fn_vRecordTeamTimeTrialCyclist(poCyclist, iTime);
    return true;
}

// "IRC_GetCyclistFromSprintRank" (number from 1, rank from 1): the rider's key, 0 for a rank
// nobody holds.
VM_NATIVE(fnGetCyclistFromSprintRank)
{
    const int iNumber = oArgs.m_fn_iGetInt(0);
    const int iRank = oArgs.m_fn_iGetInt(1);
    bool bClient = false;
    const IRC2_CSprint* poSprint = fnRankedSprint(_pContext, iNumber, bClient);
    // Outside a race the result stays unwritten. A missing sprint does not stop here but goes on
    // to give 0, like a rank nobody holds.
    if (!bClient)
        return true;
    const IRC2_CCyclist* poCyclist = poSprint != nullptr ? poSprint->m_fn_poGetCyclistFromRank(iRank) : nullptr;
    _poResult->Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetID() : 0);
    return true;
}

// The companion of fnGetCyclistFromSprintRank: the same number and rank, both from 1, give the
// time that goes with that rider. A sprint that does not exist gives 0.
VM_NATIVE(fnGetCyclistTimeFromSprintRank)
{
    const int iNumber = oArgs.m_fn_iGetInt(0);
    const int iRank = oArgs.m_fn_iGetInt(1);
    bool bClient = false;
    const IRC2_CSprint* poSprint = fnRankedSprint(_pContext, iNumber, bClient);
    if (!bClient)
        return true;
    _poResult->Set_i32Value(poSprint != nullptr ? poSprint->m_fn_iGetTimeFromRank(iRank) : 0);
    return true;
}

// The target is asked of the camera manager, not of the sprint list, so it does not depend on a
// sprint index.
IRC_CLIENT_NATIVE(fnGetFinalSprintTargetPos, _poResult->Set_f32Value(poClient->m_fn_roGetCameraManager().m_fn_fGetFinalSprintTarget()))

// ---- The race's geometry and places ------------------------------------------------------------

// The race spline's readers: without a spline they write nothing.
#define IRC_SPLINE_FLOAT(name, expression)                                                                             \
    VM_NATIVE(name)                                                                                                    \
    {                                                                                                                  \
        IRC_CLIENT_OR_RETURN(poClient);                                                                                \
        const CRaceSpline* s = poClient->m_fn_poGetSpline();                                                           \
        if (s != nullptr)                                                                                              \
            _poResult->Set_f32Value(expression);                                                                       \
        return true;                                                                                                   \
    }

IRC_SPLINE_FLOAT(fnGetStartOfRace, s->fnGetSprintDistances().empty() ? 0.0f : s->fnGetSprintDistances().front())
IRC_SPLINE_FLOAT(fnGetEndOfRace, s->fnGetSprintDistances().empty() ? 0.0f : s->fnGetSprintDistances().back())
IRC_SPLINE_FLOAT(fnGetEndOfSpline, s->fnGetLength())
IRC_SPLINE_FLOAT(fnGetMaxAltitude, s->fnGetMaxAltitude())
IRC_SPLINE_FLOAT(fnGetMadeUneven, s->fnGetTotalClimb())

IRC_CLIENT_NATIVE(fnGetWindSpeed, _poResult->Set_f32Value(poClient->m_fn_fGetWindSpeed()))

// "IRC_GetActiveCyclistSplineAngle": 0 without an active rider.
VM_NATIVE(fnGetActiveCyclistSplineAngle)
{
    // The argument is read and its value dropped; the rider is the client's active one whatever
    // the script passes.
    oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poActive = poClient->m_fn_poGetActiveCyclist();
    const CRaceSpline* poSpline = poClient->m_fn_poGetSpline();
    // The spline's slope is halved, so a slope of 0.08 is written as 0.04. fnGetCyclistSplineAngle
    // uses the same factor, and the two must change together or the same rider would show two
    // angles.
    _poResult->Set_f32Value(poActive != nullptr && poSpline != nullptr ? poSpline->fnGetSlope(poActive->m_fn_fGetDisplayedPosition()) * 0.5f : 0.0f);
    return true;
}

// Unlike the active rider's version, which writes 0, this one writes no result when the rider or
// the spline is missing.
VM_NATIVE(fnGetCyclistSplineAngle)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    const CRaceSpline* poSpline = poClient->m_fn_poGetSpline();
    if (poCyclist != nullptr && poSpline != nullptr)
        _poResult->Set_f32Value(poSpline->fnGetSlope(poCyclist->m_fn_fGetDisplayedPosition()) * 0.5f);
    return true;
}

// An unknown rider gives 0, which a script cannot tell from a rider displayed at the very start of
// the spline.
VM_NATIVE(fnGetCyclistSplinePosition)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    _poResult->Set_f32Value(poCyclist != nullptr ? poCyclist->m_fn_fGetDisplayedPosition() : 0.0f);
    return true;
}

// The argument is a rider, not a place: the client names the place at the distance where he is
// displayed. An unknown rider leaves the result unwritten.
VM_NATIVE(fnGetPlaceName)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    if (poCyclist != nullptr)
        _poResult->Set_szValue(poClient->m_fn_strGetPlaceName(poCyclist->m_fn_fGetDisplayedPosition()).c_str());
    return true;
}

VM_NATIVE(fnGetNumPlaces)
{
    IRC_CLIENT_OR_RETURN(poClient);
    const CStageData* poStage = poClient->m_fn_poGetStage();
    _poResult->Set_i32Value(poStage != nullptr ? poStage->fnGetNumPlaces() : 0);
    return true;
}

// "IRC_GetPlaceInfo" (place, structure): name, begin and length (whole units), average slope.
VM_NATIVE(fnGetPlaceInfo)
{
    const int iPlace = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    const CStageData* poStage = poClient->m_fn_poGetStage();
    // Tested before the structure is looked at, so a race without stage data ends without any
    // report about the argument.
    if (poStage == nullptr)
        return true;
    Net_CArgument* poMembers = fnMembers(pMemory, oArgs, 1, 4, "IRC_GetPlaceInfo");
    if (poMembers == nullptr)
        return true;
    std::string strName;
    float fBegin = 0.0f;
    float fLength = 0.0f;
    float fSlope = 0.0f;
    // The values go into locals first, so a place the stage does not find leaves the script's
    // structure exactly as it was.
    if (!poStage->fnGetPlace(iPlace, strName, fBegin, fLength, fSlope))
        return true;
    poMembers[0].Set_szValue(strName.c_str());
    // The cast drops the fraction instead of rounding: 1234.9 becomes 1234. The slope below stays
    // a float because a whole number would lose most of it.
    poMembers[1].Set_i32Value(static_cast<int>(fBegin));
    poMembers[2].Set_i32Value(static_cast<int>(fLength));
    poMembers[3].Set_f32Value(fSlope);
    return true;
}

// "IRC_GetInRaceTimeInMs": the race's time since its start as the view shows it, in tenths of a
// second (0 while the riders wait for the start).
IRC_CLIENT_NATIVE(fnGetInRaceTimeInMs, _poResult->Set_i32Value(poClient->m_fn_iGetDisplayTenths()))

// ---- Replay, best moments and the podium -------------------------------------------------------

VM_NATIVE(fnShowReplay)
{
    const int iFull = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vShowReplay(iFull);
    return true;
}

IRC_CLIENT_NATIVE(fnHideReplay, poClient->m_fn_vHideReplay())

VM_NATIVE(fnSetReplayPercentage)
{
    const int iPercent = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // The script sets whole percentages, while fnGetReplayPercentage returns a float, so a value
    // read back can lie between two that can be set. No range is applied here.
    poClient->m_fn_vSetReplayPercentage(static_cast<float>(iPercent));
    return true;
}

IRC_CLIENT_NATIVE(fnGetReplayPercentage, _poResult->Set_f32Value(poClient->m_fn_fGetReplayPercentage()))

VM_NATIVE(fnIncReplayTime)
{
    const float fSeconds = oArgs.m_fn_fGetFloat(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // A step relative to the replay's present time, where fnSetReplayPercentage names an absolute
    // place; the sign is passed on as given.
    poClient->m_fn_vIncReplayTime(fSeconds);
    return true;
}

VM_NATIVE(fnSetReplaySpeed)
{
    const float fSpeed = oArgs.m_fn_fGetFloat(0);
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vSetReplaySpeed(fSpeed);
    return true;
}

// "IRC_GetMSSpeed": the race's time factor.
IRC_CLIENT_NATIVE(fnGetMSSpeed, _poResult->Set_f32Value(poClient->m_fn_fGetTimeFactor()))

IRC_CLIENT_NATIVE(fnShowBestMoments, poClient->m_fn_bShowBestMoments())

IRC_CLIENT_NATIVE(fnBestMomentsSkip, poClient->m_fn_vBestMomentsSkip())

IRC_CLIENT_NATIVE(fnBestMomentsEnded, _poResult->Set_i32Value(poClient->m_fn_bBestMomentsEnded() ? 1 : 0))

IRC_CLIENT_NATIVE(fnBestMomentsSkipWanted, _poResult->Set_i32Value(poClient->m_fn_bBestMomentsSkipWanted()))

IRC_CLIENT_NATIVE(fnShowPodium, poClient->m_fn_vShowPodium())

VM_NATIVE(fnPodiumSetCyclist)
{
    // The rider is passed on as a key and is not looked up with fnCyclist, so a pre-race index
    // must not be given here.
    const int iKey = oArgs.m_fn_iGetInt(0);
    const int iKind = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vPodiumSetCyclist(iKey, iKind);
    return true;
}

VM_NATIVE(fnReplaySaveData)
{
    const std::string strFile = oArgs.m_fn_strGetText(0);
    // The file name sits in a local string, which keeps the pointer handed to the client valid for
    // the whole call.
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_vSaveReplayData(strFile.c_str());
    return true;
}

VM_NATIVE(fnNoReplay)
{
    // The text argument is read but has no effect on the answer.
    oArgs.m_fn_oGetText(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // The flag comes from the shared client context, not from the client, though a client must
    // exist for a result to be written. Any value other than 0 is given to the script as 1.
    _poResult->Set_i32Value(IRC2_fnGetClientContext().m_bNoReplay != 0 ? 1 : 0);
    return true;
}

// ---- Cameras ---------------------------------------------------------------------------------

IRC_CLIENT_NATIVE(fnSaveCamera, poClient->m_fn_roGetCameraManager().m_fn_vSave())

// Zoom, roll and turn leave the camera alone while the podium is shown.
VM_NATIVE(fnCameraZoom)
{
    const float fDelta = oArgs.m_fn_fGetFloat(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // The factor is negative, so the sign turns round: a delta of 0.5 reaches the camera as -50.
    if (!poClient->m_fn_bIsPodiumShown())
        poClient->m_fn_roGetCameraManager().m_fn_vZoom(fDelta * g_fZoomScale);
    // Written even when the podium blocked the movement, so the 0 does not tell the script whether
    // the camera moved.
    _poResult->Set_i32Value(0);
    return true;
}

// Changes the pitch, in radians, and nothing else about the view.
VM_NATIVE(fnCameraRoll)
{
    const float fDelta = oArgs.m_fn_fGetFloat(0);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CCameraManager& roCamera = poClient->m_fn_roGetCameraManager();
    // The view is set as a whole, so distance and yaw are read back and passed unchanged. The
    // pitch is clamped after adding: 1.5 plus 0.2 stops at 1.5707964, and 0.1 minus 0.3 stops at
    // 0.
    if (!poClient->m_fn_bIsPodiumShown())
        roCamera.m_fn_vSetView(roCamera.m_fn_fGetDistance(), std::clamp(roCamera.m_fn_fGetPitch() + fDelta, 0.0f, g_fMaxPitch),
                               roCamera.m_fn_fGetYaw());
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnCameraTurn)
{
    const float fDelta = oArgs.m_fn_fGetFloat(0);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CCameraManager& roCamera = poClient->m_fn_roGetCameraManager();
    // The yaw is neither clamped nor wrapped here, because the camera may turn all the way round;
    // repeated turns in one direction simply add up.
    if (!poClient->m_fn_bIsPodiumShown())
        roCamera.m_fn_vSetView(roCamera.m_fn_fGetDistance(), roCamera.m_fn_fGetPitch(), roCamera.m_fn_fGetYaw() + fDelta);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetFixedRaceCamera)
{
    const int iCamera = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // The number is passed on unchecked and the manager's answer is dropped, so the script gets no
    // result.
    poClient->m_fn_roGetCameraManager().m_fn_iNextFixedCamera(iCamera);
    return true;
}

// "IRC_SetRaceCamera" (n): 0 the race camera, 1 its next preset, 2 free look, 3 mode 10, 4 to 6
// the motorbikes; any other number is reported and changes nothing.
VM_NATIVE(fnSetRaceCamera)
{
    const int iCamera = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    IRC2_CCameraManager& roCamera = poClient->m_fn_roGetCameraManager();
    switch (iCamera)
    {
    case 0: roCamera.m_fn_vResetRaceCamera(); break;
    case 1: roCamera.m_fn_iNextRaceCameraPreset(); break;
    case 2: roCamera.m_fn_vSetFreeLookCamera(); break;
    case 3: roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeFrozen); break;
    case 4:
    case 5:
    case 6:
    {
        // The camera is also told whether the vehicles are hidden at this moment. A missing
        // vehicles root counts as not hidden.
        const Scene_CNode* poVehicles = poClient->m_fn_roGetWorld().m_fn_poGetVehiclesRoot();
        // Subtracting 4 turns the script's numbers 4, 5 and 6 into motorbike indices 0, 1 and 2.
        roCamera.m_fn_vSetMotoCamera(iCamera - 4, poVehicles != nullptr && poVehicles->GetAppCulled());
        break;
    }
    // The accents are written as single-byte escapes, so the text does not depend on the source
    // file's encoding. A hex escape also takes in any hex digits after it, so a letter from a to f
    // straight behind one would need a split string.
    default: VZ_REPORT("falsex", "Aucune cam\xe9ra ne correspond au num\xe9ro demand\xe9"); break;
    }
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetGroupCamera)
{
    // The argument is read and dropped: the script cannot choose the group, which is left to the
    // camera manager.
    oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    poClient->m_fn_roGetCameraManager().m_fn_iSetGroupCamera();
    _poResult->Set_i32Value(0);
    return true;
}

// The finish view is the camera manager's telephoto mode, set directly; no position is passed from
// here.
IRC_CLIENT_NATIVE(fnSetFixedFinishCamera, poClient->m_fn_roGetCameraManager().m_fn_vSetMode(IRC2_CCameraManager::s_iModeTelephoto))

// "IRC_Teleport": the next position packet places every rider and vehicle exactly, as after a
// seek (riders the race moved at once, not smoothed towards their new places).
IRC_CLIENT_NATIVE(fnTeleport, poClient->m_fn_vRequestSnapAfterSeek())

VM_NATIVE(fnSetScenarioEditorTeleport)
{
    const int iValue = oArgs.m_fn_iGetInt(0);
    IRC_CLIENT_OR_RETURN(poClient);
    // Only stores the value, as given, in the shared client context. fnTeleport works differently:
    // it asks the client itself for the next exact placement.
    IRC2_fnGetClientContext().m_bTeleport = iValue;
    return true;
}

// ---- Race sounds: the client plays them through its race sound object, when it has one; the
// client of this program has none, so the natives only read their arguments. ------------------

// The race's sounds: nothing without a client or without its sound (no sound device).
VM_NATIVE(fnPlaySoundEvent)
{
    const int iEvent = oArgs.m_fn_iGetInt(0);
    const int iParameter = oArgs.m_fn_iGetInt(1);
    IRC_CLIENT_OR_RETURN(poClient);
    if (IRC2_CSound* poSound = poClient->m_fn_poGetSound())
        poSound->m_fn_vPlaySoundEvent(iEvent, iParameter);
    return true;
}

VM_NATIVE(fnPlayTTStartBip)
{
    IRC_CLIENT_OR_RETURN(poClient);
    if (IRC2_CSound* poSound = poClient->m_fn_poGetSound())
        poSound->m_fn_vPlayTTStartBip();
    return true;
}

// No volume is passed: the native only tells the sound object to update.
VM_NATIVE(fnUpdateEffectVolume)
{
    IRC_CLIENT_OR_RETURN(poClient);
    if (IRC2_CSound* poSound = poClient->m_fn_poGetSound())
        poSound->m_fn_vUpdateEffectVolume();
    return true;
}

// ---- Advertising surfaces --------------------------------------------------------------------

// "IRC_RAD_fnLoadTexture" (sprite map, cell id): 1 once the map loads the cell's content; no
// result for a cell without content.
VM_NATIVE(fnRadLoadTexture)
{
    const int iMap = oArgs.m_fn_iGetInt(0);
    const int iCell = oArgs.m_fn_iGetInt(1);
    RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance();
    if (poBuilder == nullptr)
        return true;
    const std::string strFile = poBuilder->fnLoadTexture(iCell);
    if (strFile.empty())
        return true;
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vLoadMenuMapTexture(iMap, strFile.c_str());
    _poResult->Set_i32Value(1);
    return true;
}

// Needs the stage builder but no race client. Without a builder no result is written, so the
// script must not take a missing answer for a 0.
VM_NATIVE(fnRadTrackCell)
{
    const int iCell = oArgs.m_fn_iGetInt(0);
    const float fScreenSize = oArgs.m_fn_fGetFloat(1);
    const float fAngle = oArgs.m_fn_fGetFloat(2);
    if (RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance())
        _poResult->Set_i32Value(poBuilder->fnTrackCell(iCell, fScreenSize, fAngle));
    return true;
}

// The count belongs to the cell indices that fnRadGetCellInfo and fnRadGotoCell take; without a
// builder there is no result.
VM_NATIVE(fnRadGetNumCells)
{
    if (RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance())
        _poResult->Set_i32Value(poBuilder->fnGetNumCells());
    return true;
}

// "IRC_RAD_GetCellInfo" (cell index, structure): its id, last screen size and angle.
VM_NATIVE(fnRadGetCellInfo)
{
    const int iIndex = oArgs.m_fn_iGetInt(0);
    RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance();
    if (poBuilder == nullptr)
        return true;
    Net_CArgument* poMembers = fnMembers(pMemory, oArgs, 1, 3, "IRC_RAD_GetCellInfo");
    if (poMembers == nullptr)
        return true;
    // Set to zero so that the structure gets defined values even if the builder finds no cell and
    // leaves them alone.
    std::int32_t iCell = 0;
    float fScreenSize = 0.0f;
    float fAngle = 0.0f;
    const bool bFound = poBuilder->fnGetCellInfo(iIndex, iCell, fScreenSize, fAngle);
    poMembers[0].Set_i32Value(iCell);
    poMembers[1].Set_f32Value(fScreenSize);
    poMembers[2].Set_f32Value(fAngle);
    // The members are written whether or not the cell was found, unlike in fnGetPlaceInfo, so a
    // script must look at this result before it uses them.
    _poResult->Set_i32Value(bFound ? 1 : 0);
    return true;
}

// "IRC_RAD_GotoCell" (cell index): the free camera looks at the cell from its front.
VM_NATIVE(fnRadGotoCell)
{
    const int iIndex = oArgs.m_fn_iGetInt(0);
    RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance();
    IRC_CLIENT_OR_RETURN(poClient);
    Scene_CPoint3 oCentre;
    Scene_CPoint3 oNormal;
    // Centre and normal are filled in by the builder and are used only when it found the cell;
    // otherwise the camera stays where it is.
    if (poBuilder == nullptr || !poBuilder->fnGotoCell(iIndex, oCentre, oNormal))
        return true;
    // Despite its name this is the point the camera stands at; the cell's centre is what it looks
    // at. With centre (10, 0, 0) and a unit normal (0, 0, 1) it is (10, 0, 5).
    const Scene_CPoint3 oLookAt = oCentre + oNormal * g_fCellDistance;
    IRC2_CCameraManager& roCamera = poClient->m_fn_roGetCameraManager();
    roCamera.m_fn_vSetFreeCamera(oLookAt, oCentre);
    // A zero time step applies the new view at once without moving the camera's time forward.
    roCamera.m_fn_vUpdate(0.0f);
    return true;
}

// Acts on the podium's node, not on the advertising cells. It needs the game and its world root
// but no race client, and writes no result.
VM_NATIVE(fnRadHide)
{
    fnCullPodium(_pContext, true);
    return true;
}

// Undoes fnRadHide by clearing the same flag on the same node; calling it when the podium is
// already shown changes nothing.
VM_NATIVE(fnRadShow)
{
    fnCullPodium(_pContext, false);
    return true;
}

} // namespace InRaceClient_Natives
