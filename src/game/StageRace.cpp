// The race object of a stage: resolved by the quick simulation as it is built, or raced live by
// the race server with the tactics.
#include "game/StageRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/QuickSimulation.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/kinds/TeamTimeTrialRace.h"
#include "race/server/kinds/TimeTrialRace.h"
#include "race/quicksim/TourWithdrawals.h"
#include "race/tactics/Tactics.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/StagePath.h"
#include "stage/StageSprint.h"
#include "stage/route/RaceRoute.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The stage kinds of the stage table.
enum EStageKind
{
    eStageKind_Normal = 1,
    eStageKind_TimeTrial = 2,
    eStageKind_TeamTimeTrial = 3,
};

// The game's own step (seconds of race a frame), and the frames the longest stage may take in
// it: a day of racing.
constexpr float g_fLiveStep = 0.1f;
constexpr int g_iMaxLiveFrames = 24 * 3600 * 10;
// The width of the road a live race's path is laid with, and the road past its finish the
// riders stop on (race-path units, 10 m each).
constexpr float g_fLiveRoadWidth = 8.0f;
constexpr float g_fLiveRunOut = 100.0f;

// The stage's race kind; 0, reported, for none.
int fnStageKind(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const int iKind = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    if (!VZ_CHECK(iKind == eStageKind_Normal || iKind == eStageKind_TimeTrial || iKind == eStageKind_TeamTimeTrial,
                  Basic_fnFormat("stage %d is of no race kind (%d): it ends without results", _iStage, iKind)))
        return 0;
    return iKind;
}

// A stage file name stays inside the stage folder: no parent folder, no other root, and the
// folder separator of the data is '/'.
bool fnIsSafeStageFileName(const std::string& _strName)
{
    return !_strName.empty() && _strName.front() != '/' && _strName.find("..") == std::string::npos &&
           _strName.find('\\') == std::string::npos && _strName.find(':') == std::string::npos;
}

// The arguments of a race the game makes without showing it: the stage's file loaded, no
// network.
IRS2_SRaceArguments fnRaceArguments(DBS_CDatabaseData* _poDatabase, int _iStage, GM2_CBonusSprint& _roSprintBonus)
{
    // A stage without a file name loads nothing either: the empty stage it gives leaves the
    // race its fallbacks (an arrival at the end of the road, the relief's rules).
    std::string strStageFile = Session_fnGetStageFilePath(_poDatabase, _iStage);
    if (!VZ_CHECK(!strStageFile.empty(), Basic_fnFormat("stage %d names no stage file", _iStage)))
        strStageFile = "./TQ_Stages/";
    IRS2_SRaceArguments oArguments;
    oArguments.m_poSpline = nullptr;
    oArguments.m_poStage = StageBuilder_GetStageData(strStageFile.c_str());
    oArguments.m_poSprintBonus = &_roSprintBonus;
    oArguments.m_iStageID = _iStage;
    oArguments.m_poNetManager = nullptr;
    return oArguments;
}

std::unique_ptr<IRS2_CAbstractRace> fnNewRace(int _iKind, const IRS2_SRaceArguments& _roArguments)
{
    switch (_iKind)
    {
    case eStageKind_TimeTrial: return std::make_unique<IRS2_CTimeTrialRace>(_roArguments);
    case eStageKind_TeamTimeTrial: return std::make_unique<IRS2_CTeamTimeTrialRace>(_roArguments);
    default: break;
    }
    return std::make_unique<IRS2_CNormalRace>(_roArguments);
}

} // namespace

void Session_fnUseQuickSimulation()
{
    if (IRS2_fnGetQuickSimulator() == nullptr)
        IRS2_fnRegisterQuickSimulation();
}

std::string Session_fnGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;
    if (_poDatabase == nullptr || _poDatabase->GetTable(STA_stage) == nullptr)
        return std::string();
    DBS_CAccessor oFile(_poDatabase, bLadder ? STA_stage_gene_sz_stage_xml_ladder : STA_stage_gene_sz_stage_xml);
    if (!oFile.IsKey(_iStage))
        return std::string();
    const char* szFile = oFile.szGet(EROW_Key, _iStage);
    const std::string strFile = szFile != nullptr ? szFile : "";
    if (strFile.empty())
        return std::string();
    if (!VZ_CHECK(fnIsSafeStageFileName(strFile),
                  Basic_fnFormat("the stage file '%s' of stage %d lies outside the stage folder: it is not read", strFile.c_str(), _iStage)))
        return std::string();
    return "./TQ_Stages/" + strFile;
}

std::unique_ptr<IRS2_CAbstractRace> Session_fnNewResolvedRace(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                          GM2_CBonusSprint& _roSprintBonus)
{
    const int iKind = fnStageKind(_poDatabase, _iStage);
    if (iKind == 0)
        return nullptr;
    // As the game makes a race it does not show: no race spline, simulation-only.
    IRS2_SRaceArguments oArguments = fnRaceArguments(_poDatabase, _iStage, _roSprintBonus);
    oArguments.m_iSimulationOnly = 1;
    return fnNewRace(iKind, oArguments);
}

Session_SLiveRace::Session_SLiveRace() = default;
Session_SLiveRace::Session_SLiveRace(Session_SLiveRace&&) noexcept = default;
Session_SLiveRace& Session_SLiveRace::operator=(Session_SLiveRace&&) noexcept = default;
// The race goes before the path it runs on (members go in reverse order).
Session_SLiveRace::~Session_SLiveRace() = default;

CStageData* Session_fnLoadRaceStage(const std::string& _strStageFile, const std::string& _strWeather)
{
    if (!VZ_CHECK(!_strStageFile.empty(), "no stage file to race on"))
        return nullptr;
    CStageData* poStage = StageBuilder_GetStageData(_strStageFile.c_str());
    if (!VZ_CHECK(poStage != nullptr && !poStage->fnGetWaypoints().empty(),
                  Basic_fnFormat("the stage file '%s' gives no stage to race on", _strStageFile.c_str())))
        return nullptr;
    if (!_strWeather.empty())
        poStage->fnSetWeather(_strWeather);
    return poStage;
}

std::string Session_fnGetRouteFault(const CStageData& _roStage)
{
    constexpr std::size_t uiFewestStations = 4;
    if (_roStage.fnGetSpline().size() < uiFewestStations)
        return "the roads give no route";
    // A circuit's route holds each intermediate sprint once a lap, its finish once.
    const int iProfileSprints = _roStage.fnGetNumProfileSprint();
    const int iRouteSprints = _roStage.fnIsCircuit() && _roStage.fnGetNumLaps() > 1 && iProfileSprints > 0
                                  ? _roStage.fnGetNumLaps() * (iProfileSprints - 1) + 1
                                  : iProfileSprints;
    const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = _roStage.fnGetSprints();
    const auto iPlaced = std::count_if(vecSprints.begin(), vecSprints.end(),
                                       [](const Scene_TPointer<CStageSprint>& _rspSprint) { return _rspSprint->fnGetSplineDistance() >= 0.0f; });
    if (iPlaced != iRouteSprints)
        return Basic_fnFormat("%d of its %d sprints stand on the route", static_cast<int>(iPlaced), iRouteSprints);
    return std::string();
}

CStageData* Session_fnPrepareRaceStage(const std::string& _strStageFile, const std::string& _strWeather)
{
    CStageData* poStage = Session_fnLoadRaceStage(_strStageFile, _strWeather);
    if (poStage == nullptr || poStage->fnIsSceneBuilt())
        return poStage;
    // The race rides the route the stage's roads give, built as the 3D world's build builds it.
    const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*poStage);
    if (oBuild.fnSucceeded())
        return poStage;
    VZ_REPORT("oBuild.fnSucceeded()", Basic_fnFormat("the roads of the stage file '%s' give no route to race on (%s): the race "
                                                     "runs along its waypoints",
                                                     _strStageFile.c_str(), oBuild.m_vecFailures.front().c_str()));
    // The file as it gives the stage: the build moved the top view and lengthened the profile.
    StageBuilder_ReleaseStageData();
    poStage = Session_fnLoadRaceStage(_strStageFile, _strWeather);
    if (poStage != nullptr)
        StagePath_fnLayOnWaypoints(*poStage, g_fLiveRoadWidth, g_fLiveRunOut);
    return poStage;
}

std::unique_ptr<IRS2_CAbstractRace> Session_fnNewRaceOnStage(DBS_CDatabaseData* _poDatabase, int _iStage, CStageData& _roStage,
                                                         CRaceSpline* _poSpline, GM2_CBonusSprint& _roSprintBonus,
                                                         const Session_SRaceSettings& _roSettings, Net_CManager* _poNetManager,
                                                         int _iKind)
{
    const int iKind = _iKind != 0 ? _iKind : fnStageKind(_poDatabase, _iStage);
    if (iKind == 0)
        return nullptr;
    IRS2_SRaceArguments oArguments;
    oArguments.m_poSpline = _poSpline;
    oArguments.m_poStage = &_roStage;
    oArguments.m_poSprintBonus = &_roSprintBonus;
    oArguments.m_iStageID = _iStage;
    oArguments.m_poNetManager = _poNetManager;
    oArguments.m_iPort = _roSettings.m_iPort;
    // Only a network game's database is shared with other programs: without one, the race's
    // client is this program's own.
    oArguments.m_bRemoteClients = _poDatabase != nullptr && _poDatabase->IsSynchronized();
    oArguments.m_iOptionFlag = iKind == eStageKind_Normal ? _roSettings.m_iSetting19 : 0;
    oArguments.m_iPerCyclistSetup = _roSettings.m_iSetting42;
    oArguments.m_fOptionFloat = _roSettings.m_fTimeFactor;
    oArguments.m_iResetSpeedOnEvent = _roSettings.m_iSetting18;
    oArguments.m_iRuleOption = _roSettings.m_iSetting20;
    oArguments.m_iSimulationOnly = 0;
    // The riders the race has worn out give up before the line-up, as a simulated stage loses
    // them.
    if (iKind == eStageKind_Normal)
        IRS2_fnWithdrawWornOutRiders(_poDatabase, _iStage);
    IRS2_fnRegisterTactics();
    return fnNewRace(iKind, oArguments);
}

Session_SLiveRace Session_fnNewLiveRace(DBS_CDatabaseData* _poDatabase, int _iStage, GM2_CBonusSprint& _roSprintBonus)
{
    Session_SLiveRace oLive;
    if (fnStageKind(_poDatabase, _iStage) == 0)
        return oLive;
    CStageData* poStage = Session_fnPrepareRaceStage(Session_fnGetStageFilePath(_poDatabase, _iStage), std::string());
    if (poStage == nullptr)
        return oLive;
    oLive.m_poSpline = std::make_unique<CRaceSpline>(*poStage, false, RACESPLINE_MINI_RACE_LENGTH);
    // The headless game races with the rules' option on.
    Session_SRaceSettings oSettings;
    oSettings.m_iSetting20 = 1;
    oLive.m_poRace = Session_fnNewRaceOnStage(_poDatabase, _iStage, *poStage, oLive.m_poSpline.get(), _roSprintBonus, oSettings, nullptr);
    return oLive;
}

bool Session_fnRunLiveRace(IRS2_CAbstractRace& _roRace)
{
    _roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    for (int iFrame = 0; iFrame < g_iMaxLiveFrames && _roRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped;
         ++iFrame)
        _roRace.m_fn_vOnFrame(g_fLiveStep);
    return VZ_CHECK(_roRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped,
                    Basic_fnFormat("the live race of stage %d has not stopped after a day of racing", _roRace.m_fn_iGetStageID()));
}

Session_SLiveTally Session_fnTallyStarters(IRS2_CAbstractRace& _roRace, DBS_CDatabaseData* _poDatabase)
{
    Session_SLiveTally oTally;
    const IRS2_CSprintList& roList = _roRace.m_fn_roGetSprintList();
    const int iNumSprints = roList.m_fn_iGetNumSprints();
    const IRS2_CSprint* poArrival = iNumSprints > 0 ? roList.m_fn_poGetSprint(iNumSprints - 1) : nullptr;
    std::map<int, int> mapCrossings;
    for (int i = 0; poArrival != nullptr && i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
        ++mapCrossings[poArrival->m_fn_iGetCyclistID(i)];
    const IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    oTally.m_iStarters = poManager != nullptr ? poManager->m_fn_iGetNumCyclists() : 0;
    DBS_CAccessor oWithdrawal(_poDatabase, DYN_cyclist_race_b_withdrawal);
    for (int i = 0; i < oTally.m_iStarters; ++i)
    {
        const int iRider = poManager->m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
        const int iCrossings = mapCrossings[iRider];
        if (iCrossings == 1)
            ++oTally.m_iArrived;
        else if (iCrossings == 0 && oWithdrawal.IsKey(iRider) && oWithdrawal.iGet(EROW_Key, iRider) == 1)
            ++oTally.m_iWithdrawn;
        else
            ++oTally.m_iUnaccounted;
    }
    return oTally;
}

void Session_fnReleaseTactics()
{
    IRS2_fnUnregisterTactics();
}

void Session_fnReleaseStageFile()
{
    StageBuilder_ReleaseStageData();
}
