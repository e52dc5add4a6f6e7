/*
 * Builds a stage's whole scene under a root node in numbered steps while a loading screen can go
 * on drawing. World_fnBuildScene drives the work: CStepClock times the steps, and
 * StageBuild_fnOfferFrame, called at steps, progress reports and slice ends, draws a frame when
 * enough time has passed. The step times, border runs and frame run live in function-local
 * statics, so the getters can read them after the build. Order matters: options and generators
 * come first, the route before the roads, the landscape before the border objects, and the build's
 * temporary data goes at the end.
 */
#include "world/stagebuild/StageBuild.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/file/InstallationFiles.h"
#include "platform/Clock.h"
#include "render/HardDriveCache.h"
#include "scene/Camera.h"
#include "scene/LODNode.h"
#include "scene/Stream.h"
#include "scene/WireframeProperty.h"
#include "stage/IsolatedBuilding.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "stage/Waypoint.h"
#include "stage/route/RaceRoute.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/RoadBuilder.h"
#include "world/landscape/Landscape.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/roads/RoadNetworkScene.h"
#include "world/roads/StageFinishBlocs.h"
#include "world/roads/StageLandscapeBuild.h"
#include "world/roads/StageLighting.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/roadside/RoadBorderObject.h"
#include "world/roadside/RoadBorderObjectsField.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RAD_CStageBuilder.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/scenery/StageDataSky.h"
#include "world/scenery/StageOptimize.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <thread>

namespace {

// An isolated building is drawn up to this distance.
constexpr float g_fIsolatedRange = 1000.0f;

// The one list of step times. CStepClock clears it when constructed and fills it, so a finished
// build's times stay readable until the next build begins.
std::vector<StageBuild_SStepTime>& fnTimes()
{
    static std::vector<StageBuild_SStepTime> s_vecTimes;
    return s_vecTimes;
}

// The one list of border runs. World_fnBuildScene empties it at its start and fnRecordBorderRuns
// appends to it, so a build that makes no border objects leaves it empty.
std::vector<StageBuild_SBorderRun>& fnBorderRuns()
{
    static std::vector<StageBuild_SBorderRun> s_vecRuns;
    return s_vecRuns;
}

// The border runs as their builders left them, while their roads' splines still live.
void fnRecordBorderRuns(const RoadBorderBuilderNetwork& _roNetwork)
{
    // The centre and the edge are sampled this far apart.
    constexpr float fSampleStep = 10.0f;
    std::vector<StageBuild_SBorderRun>& rvecRuns = fnBorderRuns();
    for (std::size_t uiRoad = 0; uiRoad < _roNetwork.GetNumRoads(); ++uiRoad)
        for (const Scene_TPointer<RoadBorderBuilder>& rspBuilder : _roNetwork.GetRoad(uiRoad))
        {
            // A road can hold empty or invalid builders; they give no run, so the list's indices
            // do not match the network's builders.
            if (rspBuilder == nullptr || !rspBuilder->IsValid())
                continue;
            const RoadBorderBuilder& roBuilder = *rspBuilder;
            StageBuild_SBorderRun oRun;
            oRun.m_iKind = roBuilder.m_iKind;
            oRun.m_iSide = roBuilder.GetSide();
            oRun.m_bOnRoute = roBuilder.m_bOnWay;
            const float fStart = roBuilder.GetSectionStart();
            const float fEnd = fStart + roBuilder.GetSectionLength();
            // The last sample is clamped to the section's end. A section from 5 with length 23 is
            // sampled at 5, 15, 25 and 28, and one of length 0 gives a single sample.
            for (float fAt = fStart;; fAt += fSampleStep)
            {
                const float fPosition = std::min(fAt, fEnd);
                oRun.m_vecCentre.push_back(roBuilder.GetRoadPoint(fPosition, 0.0f));
                // Pushed together with the centre, so equal indices in m_vecCentre and m_vecEdge
                // belong to the same position on the road.
                oRun.m_vecEdge.push_back(roBuilder.GetRoadPoint(fPosition, roBuilder.GetLateralOffset()));
                if (fPosition >= fEnd)
                    break;
            }
            const RoadBorderRankContainers& roRanks = roBuilder.GetRanks();
            // An object's place across the road is the builder's lateral offset plus the fixed
            // offset of its rank. Placements without a template are skipped, as they have no name
            // to record.
            for (int r = 0; r < RoadBorderObject::s_iNumRanks; ++r)
                for (const auto& [fPosition, oPlacement] : roRanks[r])
                    if (oPlacement.m_spTemplate != nullptr)
                        oRun.m_vecObjects.push_back(
                            {oPlacement.m_spTemplate->m_strName,
                             roBuilder.GetRoadPoint(fPosition, roBuilder.GetLateralOffset() + RoadBorderBuilder::s_afRankOffsets[r])});
            // The finish placements belong to no rank: they bring a lateral offset of their own,
            // added to the builder's.
            for (const auto& [fPosition, oPlacement] : roBuilder.GetFinishPlacements())
                if (oPlacement.m_spTemplate != nullptr)
                    oRun.m_vecObjects.push_back({oPlacement.m_spTemplate->m_strName,
                                                 roBuilder.GetRoadPoint(fPosition, roBuilder.GetLateralOffset() + oPlacement.m_fLateralOffset)});
            rvecRuns.push_back(std::move(oRun));
        }
}

// Offers a frame at each report of the build's progress and at each end of a slice of a long
// step's work.
class CProgressFrames
{
public:
    // Connecting in the constructor makes the object's lifetime the time in which offers arrive;
    // SFrameRun holds it by pointer to start and end that time.
    CProgressFrames()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CProgressFrames::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
        m_oSliceSlot.m_fn_vSetDelegate(this, &CProgressFrames::m_fn_iSlice);
        Reg_fnConnect(BuildSlice(), &m_oSliceSlot);
    }
    // The slots call back into this object, so both must leave their signals before it is gone.
    ~CProgressFrames()
    {
        Reg_fnDisconnect(UpdateProgress(), &m_oSlot);
        Reg_fnDisconnect(BuildSlice(), &m_oSliceSlot);
    }
    // Not copyable, since the slots hold a pointer to this very object and the signals hold the
    // slots' addresses.
    CProgressFrames(const CProgressFrames&) = delete;
    CProgressFrames& operator=(const CProgressFrames&) = delete;
    int m_fn_iUpdate(int, int, float, float, const char* _szText)
    {
        // A null text is replaced here, so a progress report does rename the slice, unlike a null
        // passed on by m_fn_iSlice.
        StageBuild_fnOfferFrame(_szText != nullptr ? _szText : "");
        return 0;
    }
    // A stop without text (a clock-bounded yield) goes on with the slice under way.
    int m_fn_iSlice(const char* _szText)
    {
        StageBuild_fnOfferFrame(_szText);
        return 0;
    }

private:
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
    Reg_CSlot<int(const char*)> m_oSliceSlot;
};

// The loading screen's frames are paced on the machine's own clock: the game's clock may stand
// still within a frame.
double fnWallSeconds()
{
    // The steady clock counts from an arbitrary point and does not run backwards, so these values
    // serve for differences and not as a time of day.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The run of frames under way.
struct SFrameRun
{
    // How many StageBuild_CFrameRun objects are alive. At 0 no run is under way and offers are
    // ignored.
    int m_iDepth = 0;
    StageBuild_tdfnPresentFrame m_fnPresent;
    // The least time in seconds between two frames shown.
    double m_fPeriod = StageBuild_CFrameRun::s_fDefaultPeriod;
    // Set while m_fnPresent runs, so that an offer made from within the drawing returns at once
    // instead of drawing again.
    bool m_bPresenting = false;
    // The thread that opened the run; offers from other threads are dropped.
    std::thread::id m_oThread;
    double m_fStart = 0.0;
    // When the last frame had been shown, or the run's start before the first one.
    double m_fLastFrame = 0.0;
    // When the slice under way began: the last offer, or the end of the drawing if that offer
    // showed a frame.
    double m_fLastOffer = 0.0;
    // The reports of progress and the ends of slices offer frames while the run lives.
    std::unique_ptr<CProgressFrames> m_poOffers;
    // What runs since the last offer.
    std::string m_strSlice;
    // Gathered during the run and copied to fnLastFrameTimes when the outermost run ends.
    StageBuild_SFrameTimes m_oTimes;
};

// The state shared by the nested runs. It has no lock: the thread check in StageBuild_fnOfferFrame
// keeps other threads' offers from changing it.
SFrameRun& fnFrameRun()
{
    static SFrameRun s_oRun;
    return s_oRun;
}

// Kept apart from the run under way, so a reader sees the figures of the last finished run while a
// new one is being measured.
StageBuild_SFrameTimes& fnLastFrameTimes()
{
    static StageBuild_SFrameTimes s_oTimes;
    return s_oTimes;
}

// A frame shown (or the run's end) at _fNow, ending the slice under way.
void fnCloseFrame(SFrameRun& _roRun, double _fNow)
{
    // The span runs from one frame shown to the next, drawing included. The longest is filed under
    // the slice that was running when it ended, so this must be called before the slice's name
    // changes.
    const double fFrame = _fNow - _roRun.m_fLastFrame;
    if (fFrame > _roRun.m_oTimes.m_fLongestFrame)
    {
        _roRun.m_oTimes.m_fLongestFrame = fFrame;
        _roRun.m_oTimes.m_strLongestFrame = _roRun.m_strSlice;
    }
    _roRun.m_fLastFrame = _fNow;
}

// The slice under way ends at _fNow.
void fnCloseSlice(SFrameRun& _roRun, double _fNow)
{
    const double fSlice = _fNow - _roRun.m_fLastOffer;
    // Slices of the same name share one entry, made on first use. Two slices "roads" of 0.2 and
    // 0.3 seconds give a count of 2, a longest of 0.3 and a total of 0.5.
    StageBuild_SSliceTimes& roSlices = _roRun.m_oTimes.m_mapSlices[_roRun.m_strSlice];
    ++roSlices.m_iCount;
    roSlices.m_fLongest = std::max(roSlices.m_fLongest, fSlice);
    roSlices.m_fTotal += fSlice;
    if (fSlice > _roRun.m_oTimes.m_fLongestSlice)
    {
        _roRun.m_oTimes.m_fLongestSlice = fSlice;
        _roRun.m_oTimes.m_strLongestSlice = _roRun.m_strSlice;
    }
    _roRun.m_fLastOffer = _fNow;
}

// Logs the step as it starts and files the time of the one before.
class CStepClock
{
public:
    // A new clock wipes the times of the build before it, so two clocks must not be alive
    // together.
    CStepClock() { fnTimes().clear(); }
    // The last step has no successor to close it, so its time is filed here.
    ~CStepClock() { fnClose(); }
    CStepClock(const CStepClock&) = delete;
    CStepClock& operator=(const CStepClock&) = delete;
    // The former step is closed before the frame is offered and the new start is taken after it,
    // so the time spent drawing that frame counts for neither step.
    void fnStep(int _iStep, const char* _szName)
    {
        fnClose();
        Log_fnWriteLine("stage build step %d: %s", _iStep, _szName);
        // Filed with 0 seconds for now; fnClose writes the real time into this last entry.
        fnTimes().push_back({_iStep, _szName, 0.0});
        StageBuild_fnOfferFrame(_szName);
        m_fStart = Plat_fnGetSeconds();
    }
    // Does nothing without an open step, so a second call cannot overwrite a time already filed.
    void fnClose()
    {
        if (!fnTimes().empty() && m_fStart >= 0.0)
            fnTimes().back().m_fSeconds = Plat_fnGetSeconds() - m_fStart;
        m_fStart = -1.0;
    }

private:
    // Negative while no step is open.
    double m_fStart = -1.0;
};

// What lives only during the build: the border data, the six template containers and the
// border builders' network.
struct SBuildContext
{
    // Declared first and so destroyed last: the containers and the network are loaded and built
    // with a pointer to this data.
    std::unique_ptr<RoadBorderData> m_poBorderData;
    std::unique_ptr<RoadBorderObjContainer[]> m_poContainers;
    std::unique_ptr<RoadBorderBuilderNetwork> m_poNetwork;
};

// Must run before the steps that build roads and border objects. fnReleaseGenerators is its
// counterpart in the release step, and World_fnBuildScene has no return between the two.
void fnCreateGenerators()
{
    Road_InitRandom();
    RoadBorderBuilder_InitRandom();
    RoadBorderObjectsField_InitRandom();
    RoadBuilder_InitRandom();
    RoadBorderObjContainer_InitRandom();
    RoadBorderObject_InitRandom();
    RoadBorderIntersectionBuilder_InitRandom();
}

// Called after the border network and the containers are gone, at the end of the build.
void fnReleaseGenerators()
{
    StageBuilder_ReleaseBorderRandom();
    RoadBorderObjectsField_ReleaseRandom();
    Road_ReleaseRandom();
    RoadBuilder_fnDeleteRandom();
    RoadBorderObjContainer_ReleaseRandom();
    RoadBorderObject_ReleaseRandom();
    RoadBorderIntersectionBuilder_ReleaseRandom();
}

// Step 10: the kept sets serve again for the same weather class and option; else new ones.
void fnPrepareAudienceSets(CStageData& _roStage)
{
    const int iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
    if (iAudience == 0)
        return;
    std::unique_ptr<AudienceAnim>& rpoKept = AudienceAnim_fnGetKept();
    if (rpoKept != nullptr && rpoKept->IsGoodWeather() == _roStage.fnIsGoodWeather() && rpoKept->GetDensity() == iAudience)
    {
        // The kept sets were tied to the stage of an earlier build, so they are pointed at this
        // one before they are used again.
        rpoKept->SetStageData(&_roStage);
        return;
    }
    // Freed before the new ones are made, so that two full sets are not in memory at once.
    rpoKept.reset();
    rpoKept = std::make_unique<AudienceAnim>(&_roStage);
}

// Step 11: the six template files, then their models.
void fnLoadBorderTemplates(CStageData& _roStage, CBlocManager& _roManager, SBuildContext& _roContext)
{
    const bool bAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) != 0;
    // A missing library is reported once, not once per container.
    AudienceAnim* poSets = bAudience ? AudienceAnim_fnGetKept().get() : nullptr;
    // Any of the three roots may be missing. That is reported and the loop below passes over it,
    // so the build goes on with fewer models.
    Scene_CNode* poBorders = _roManager.m_spBorderRoot.get();
    Scene_CNode* poAudience = poSets != nullptr ? poSets->GetModelRoot() : nullptr;
    Scene_CNode* poFinish = _roManager.m_spFinishLineRoot != nullptr ? _roManager.m_spFinishLineRoot->AsNode() : nullptr;
    if (poBorders == nullptr)
        VZ_REPORT("m_spBorderRoot", "Border objects error: Unable to load Border blocks.");
    if (bAudience && poAudience == nullptr)
        VZ_REPORT("GetModelRoot", "Border objects error: Unable to load Audience.");
    if (poFinish == nullptr)
        VZ_REPORT("m_spFinishLineRoot", "Border objects error: Unable to load finish area objects.");
    for (int i = 0; i < eRoadBorderKind_Count; ++i)
    {
        RoadBorderObjContainer& roContainer = _roContext.m_poContainers[static_cast<std::size_t>(i)];
        const std::string strPath = StageBuilder_GetDataPath() + "Blocs\\Borders\\" + g_aszRoadBorderFiles[i];
        // A file that fails to load is reported and does not stop the loop: its container is still
        // linked and the remaining kinds are still loaded.
        if (!roContainer.LoadXml(strPath.c_str(), _roStage.fnGetKit().c_str(), _roContext.m_poBorderData.get()))
        {
            VZ_REPORT("LoadXml", Basic_fnFormat("Border objects error: Unable to load file %s", strPath.c_str()));
            File_fnNoteIfInstallationFile(strPath, "scenery template");
        }
        // Each library adds its models to those linked before it.
        bool bKeep = false;
        for (Scene_CNode* poRoot : {poBorders, poAudience, poFinish})
            if (poRoot != nullptr)
            {
                // The first root present is linked with bKeep false and the later ones with true.
                // Without poBorders, poAudience becomes the first; without both, poFinish does.
                roContainer.LinkModels(poRoot, _roContext.m_poBorderData.get(), bKeep);
                bKeep = true;
            }
    }
}

// Step 22: the border objects of the roads and the spectators they stand.
void fnBuildBorderObjects(CStageData& _roStage, const World_SBuiltStage& _roBuilt, Scene_CNode* _poStageNode, SBuildContext& _roContext)
{
    // Stays empty when the isolated buildings are switched off, and the network is then built
    // without any to consider.
    std::vector<Scene_CPoint3> vecIsolated;
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Isolated) != 0)
        vecIsolated = RoadBorder_fnCollectIsolatedBuildings(_roStage);
    Log_fnText("creating border objects..");
    _roContext.m_poNetwork->Build(_roContext.m_poBorderData.get(), _roContext.m_poContainers.get(),
                                  _roBuilt.m_spLandscape.get(), _roStage.fnGetVersion(), vecIsolated);
    _roContext.m_poBorderData->LogInfo();
    // Done before the audience check, so the runs are recorded with the audience switched off too.
    fnRecordBorderRuns(*_roContext.m_poNetwork);
    Log_fnText("creating border objects ok");
    const int iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
    if (iAudience == 0)
        return;
    // The border objects have just been added below this node, so it is updated before the
    // spectators are gathered from it.
    _poStageNode->Update(0.0f);
    RoadBorderData_fnAddSceneSpectators(_poStageNode, iAudience, *_roContext.m_poBorderData);
}

} // namespace

// Turns the stage's audience density, 0 to 3, into a factor. A higher index does not mean more
// people: 0 and 1 both give 1.4, while 3 gives 0.15. A value out of range is reported and treated
// as 2, giving 0.7.
float StageBuild_fnGetAudienceFactor(int _iStageDensity)
{
    static constexpr float s_afFactors[] = {1.4f, 1.4f, 0.7f, 0.15f};
    if (!VZ_CHECK(_iStageDensity >= 0 && _iStageDensity < 4, "stage audience density out of range"))
        return s_afFactors[2];
    return s_afFactors[_iStageDensity];
}

// Turns the audience option into a factor, clamping it to 0 to 5 without a report: 3 gives 0.3, -1
// gives 0.0 and 9 gives 1.2.
float StageBuild_fnGetDensityFactor(int _iAudienceOption)
{
    static constexpr float s_afFactors[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.6f, 1.2f};
    return s_afFactors[std::clamp(_iAudienceOption, 0, 5)];
}

// Returns the live list and not a copy: the next build clears and refills it, so a caller that
// needs the times longer must copy them.
const std::vector<StageBuild_SStepTime>& StageBuild_fnGetLastTimes() { return fnTimes(); }

// Opens a run, or joins the one under way. A nested object just raises the depth: its present
// function and period are ignored and the outer ones stay in force.
StageBuild_CFrameRun::StageBuild_CFrameRun(StageBuild_tdfnPresentFrame _fnPresent, double _fPeriod)
{
    SFrameRun& roRun = fnFrameRun();
    m_bOuter = roRun.m_iDepth == 0;
    ++roRun.m_iDepth;
    if (!m_bOuter)
        return;
    const double fNow = fnWallSeconds();
    roRun.m_fnPresent = std::move(_fnPresent);
    roRun.m_fPeriod = _fPeriod;
    roRun.m_bPresenting = false;
    roRun.m_oThread = std::this_thread::get_id();
    roRun.m_fStart = fNow;
    roRun.m_fLastFrame = fNow;
    roRun.m_fLastOffer = fNow;
    roRun.m_strSlice = "start";
    roRun.m_oTimes = StageBuild_SFrameTimes();
    // Made after the times and the thread are set, so the first offer to arrive finds a complete
    // run.
    roRun.m_poOffers = std::make_unique<CProgressFrames>();
    // The long loops' yields stop this thread's work on the clock while the run lives.
    BuildSlice_fnSetYieldThread(roRun.m_oThread);
}

// Ends the run when the outermost object goes, so nested objects must be destroyed before it. The
// depth drops first, and from then on offers are ignored.
StageBuild_CFrameRun::~StageBuild_CFrameRun()
{
    SFrameRun& roRun = fnFrameRun();
    --roRun.m_iDepth;
    if (!m_bOuter)
        return;
    const double fNow = fnWallSeconds();
    // The time since the last offer and the last frame counts too; otherwise a long final stretch
    // without an offer would be missing from the figures.
    fnCloseSlice(roRun, fNow);
    fnCloseFrame(roRun, fNow);
    roRun.m_oTimes.m_fSeconds = fNow - roRun.m_fStart;
    fnLastFrameTimes() = roRun.m_oTimes;
    // Dropping the function also frees whatever it captured, which need not outlive the run.
    roRun.m_fnPresent = nullptr;
    roRun.m_poOffers.reset();
    // A default thread id belongs to no running thread, so no thread matches it any more.
    BuildSlice_fnSetYieldThread(std::thread::id());
}

// Ends the slice under way, shows a frame if one is due and names the next slice. With a period of
// 0.1 and the last frame at 2.00, an offer at 2.05 just closes the slice, while one at 2.12 also
// draws.
void StageBuild_fnOfferFrame(const char* _szLabel)
{
    SFrameRun& roRun = fnFrameRun();
    // Only the thread that builds draws.
    if (roRun.m_iDepth == 0 || roRun.m_bPresenting || std::this_thread::get_id() != roRun.m_oThread)
        return;
    const double fNow = fnWallSeconds();
    fnCloseSlice(roRun, fNow);
    if (roRun.m_fnPresent && fNow - roRun.m_fLastFrame >= roRun.m_fPeriod)
    {
        roRun.m_bPresenting = true;
        roRun.m_fnPresent();
        roRun.m_bPresenting = false;
        ++roRun.m_oTimes.m_iFrames;
        // The clock is read again because the drawing took time: the next period counts from the
        // moment the frame was shown, not from the offer.
        const double fShown = fnWallSeconds();
        fnCloseFrame(roRun, fShown);
        // The frame's own drawing is no slice's work.
        roRun.m_fLastOffer = fShown;
    }
    // Renamed last, so the slice and the frame closed above are filed under the old name. A null
    // label keeps that name, and the time that follows is counted as another slice of it.
    if (_szLabel != nullptr)
        roRun.m_strSlice = _szLabel;
}

const StageBuild_SFrameTimes& StageBuild_fnGetLastFrameTimes() { return fnLastFrameTimes(); }

// The live list again: a later build empties it, and references into it do not survive that.
const std::vector<StageBuild_SBorderRun>& StageBuild_fnGetLastBorderRuns() { return fnBorderRuns(); }

// Puts the camera on the path's centre line _fBack before the finish and _fHeight above it,
// looking at the finish. _fBack must not be negative, as it becomes an unsigned count of pairs.
// Returns false and leaves the camera alone when the path is too short.
bool StageBuild_fnPlaceFinishCamera(const CStageData& _roStage, Scene_CCamera& _roCamera, float _fBack, float _fHeight)
{
    // Pairs are 2 apart along the path.
    constexpr float fPairStep = 2.0f;
    const std::vector<CSplineSample>& rvecPath = _roStage.fnGetSpline();
    // Past the line the route runs a finish monument's length, else the run-out.
    const float fRunOut = _roStage.fnGetFinishMonument() != 0 ? _roStage.fnGetFinishMonumentLength() : RaceRoute::s_fRunOut;
    // The run-out is rounded to the nearest pair, but the way back is cut down: a run-out of 60
    // gives 30 pairs, and a _fBack of 15 gives 7.
    const auto uiRunOut = static_cast<std::size_t>(std::lround(fRunOut / fPairStep));
    const auto uiBack = static_cast<std::size_t>(_fBack / fPairStep);
    // Keeps the unsigned subtractions below from wrapping. With 30 and 7 pairs a path of 39 is the
    // shortest accepted: the finish is at index 8 and the camera at 1.
    if (rvecPath.size() <= uiRunOut + uiBack + 1)
        return false;
    const std::size_t uiFinish = rvecPath.size() - 1 - uiRunOut;
    // The middle between the left and right edge points of a pair.
    const auto fnCentre = [&rvecPath](std::size_t _uiIndex) { return (rvecPath[_uiIndex].m_oLeft + rvecPath[_uiIndex].m_oRight) * 0.5f; };
    _roCamera.SetTranslate(fnCentre(uiFinish - uiBack) + Scene_CPoint3{0.0f, 0.0f, _fHeight});
    // The new position has to reach the camera's world transform before LookAtWorldPoint works
    // from it; the second update does the same for the rotation.
    _roCamera.Update(0.0f, false);
    _roCamera.LookAtWorldPoint(fnCentre(uiFinish), {0.0f, 0.0f, 1.0f});
    _roCamera.Update(0.0f, false);
    return true;
}

// Frees the roads' build records and returns the number of roads. To be called once nothing in the
// build reads those records; the list must hold no null road, as the entries are used unchecked.
int CRoadNetwork_fnReleaseRoadTemps(CRoadNetwork& _roNetwork)
{
    for (const Scene_TPointer<CRoad>& rspRoad : _roNetwork.fnGetRoads())
        rspRoad->fnReleaseBuildRecord();
    return _roNetwork.fnGetNumRoads();
}

// Gives the buildings without a node a model, then sets them on the ground and turns them. A
// building whose model cannot be loaded still gets its height and orientation.
void World_fnBuildIsolatedBuildings(CStageData& _roStage, World_SBuiltStage& _roBuilt, CBlocManager& _roManager)
{
    Scene_CNode* poIsolated = _roBuilt.m_spIsolatedNode.get();
    const CLandscape* poLandscape = _roBuilt.m_spLandscape.get();
    for (int i = 0; i < _roStage.fnGetNumIsolatedBuildings(); ++i)
    {
        CIsolatedBuilding* poBuilding = _roStage.fnGetIsolatedBuilding(i);
        if (poBuilding == nullptr)
            continue;
        if (poBuilding->fnGetNode() == nullptr)
        {
            if (Scene_CNode* poModel = _roManager.LoadIsolatedBuilding(poBuilding->fnGetFile()))
            {
                Scene_TPointer<Scene_CObject> spClone = poModel->Clone();
                // The loaded model is cloned, so buildings that name the same file each have a
                // node of their own to place.
                if (Scene_CNode* poClone = spClone->AsNode())
                {
                    poBuilding->fnSetNode(poClone);
                    Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode();
                    spLOD->SetName("IsolatedLOD");
                    spLOD->SetCenter(poBuilding->fnGetPosition());
                    spLOD->SetRange(0, 0.0f, g_fIsolatedRange);
                    spLOD->AttachChild(poClone);
                    if (poIsolated != nullptr)
                        poIsolated->AttachChild(spLOD.get());
                }
            }
        }
        // Without a landscape the buildings keep the height they came with.
        if (poLandscape != nullptr)
        {
            Scene_CPoint3 oNormal{0.0f, 0.0f, 0.0f};
            const Scene_CPoint3 oPosition = poBuilding->fnGetPosition();
            const float fHeight = poLandscape->PickHeight(oPosition, &oNormal);
            // The largest float is PickHeight's sign that no ground was found; taking it as a
            // height would throw the building out of the world.
            if (fHeight != std::numeric_limits<float>::max())
            {
                poBuilding->fnSetPosition({oPosition.x, oPosition.y, fHeight});
                // A normal still at zero was not filled in and has no direction, so the building
                // keeps the one it had.
                if (oNormal.x != 0.0f || oNormal.y != 0.0f || oNormal.z != 0.0f)
                    poBuilding->fnSetNormal(oNormal);
            }
        }
        // Comes after the position and the normal are set, so that it works from the final ones.
        poBuilding->fnComputeOrientation();
    }
    if (poIsolated != nullptr)
    {
        poIsolated->Update(0.0f);
        poIsolated->UpdateProperties();
        poIsolated->UpdateEffects();
    }
}

void World_fnRemoveIsolatedBuilding(CStageData& _roStage, World_SBuiltStage& _roBuilt, int _iIndex)
{
    if (_iIndex >= 0 && _iIndex < _roStage.fnGetNumIsolatedBuildings() && _roBuilt.m_spIsolatedNode)
        if (Scene_CNode* poNode = _roStage.fnGetIsolatedBuilding(_iIndex)->fnGetNode())
            _roBuilt.m_spIsolatedNode->DetachChild(poNode);
    // The stage's record goes last, because the node above is looked up through it by the same
    // index.
    _roStage.fnRemoveIsolatedBuilding(_iIndex);
}

// Builds the whole stage below the root and fills _roBuilt with what must outlive the build. A
// null root is refused before anything changes. The camera may be null, in which case no sky is
// loaded, and a stage without a road network still passes through the remaining steps with the
// road parts left out.
void World_fnBuildScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot, Scene_CCamera* _poCamera)
{
    if (!VZ_CHECK(_poRoot != nullptr, "stage build without root"))
        return;
    // The isolated buildings of a former build leave the towns they hung in.
    if (Scene_CNode* poOld = _roBuilt.m_spIsolatedNode.get())
        if (Scene_CNode* poParent = poOld->GetParent())
            poParent->DetachChild(poOld);
    // The record starts empty, as a stage newly loaded has no scene: what a former build left
    // there (a sky controller on a sky gone with its root) is not this build's.
    _roBuilt = World_SBuiltStage();
    // If the caller already holds a run, this one joins it and the caller's function draws the
    // frames; otherwise this run lasts as long as the build.
    StageBuild_CFrameRun oFrames;
    CStepClock oClock;
    fnBorderRuns().clear();

    oClock.fnStep(1, "hide the root");
    // Frames may be drawn between the steps, so the half-built scene stays hidden until the last
    // step.
    _poRoot->SetAppCulled(true);
    // 2. Clones copy names exactly: the engine's default.
    oClock.fnStep(3, "options");
    // Read before the first option is asked for, since many later steps are switched by them.
    StageBuilder_ReadOptions();
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_Wireframe) != 0)
    {
        auto* poWireframe = new Scene_CWireframeProperty();
        poWireframe->m_bWireframe = true;
        _poRoot->AttachProperty(poWireframe);
    }
    oClock.fnStep(4, "cache access");
    // The entries are named by the stage's content: another stage of the same description
    // finds them too.
    StageBuilder_SetCurrentStageContent(_roStage.fnGetContentKey());
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_NoCache) != 0)
    {
        GFHardDriveCache* poCache = GFHardDriveCache_fnGet();
        if (VZ_CHECK(poCache != nullptr, "The cache manager is not yet instantiated"))
        {
            // With both off, the build neither takes objects from the cache nor leaves any there.
            poCache->SetReadAccess(false);
            poCache->SetWriteAccess(false);
        }
    }
    oClock.fnStep(5, "random generators");
    fnCreateGenerators();

    oClock.fnStep(6, "bloc manager");
    // Owned by the built stage, so it outlives this function, while oLibrary holds a reference to
    // it and lasts just for the build.
    _roBuilt.m_poBlocManager = std::make_unique<CBlocManager>(&_roStage);
    CBlocManager& roManager = *_roBuilt.m_poBlocManager;
    RoadBlocLibrary_CManager oLibrary(roManager);

    oClock.fnStep(8, "border data");
    SBuildContext oContext;
    oContext.m_poBorderData = std::make_unique<RoadBorderData>();
    RoadBorderData& roBorderData = *oContext.m_poBorderData;
    // Two separate settings meet here: this factor comes from the stage, m_fDensityFactor from the
    // player's option. A stage density of 2 with option 3 sets 0.7 and 0.3.
    roBorderData.m_fAudienceFactor = StageBuild_fnGetAudienceFactor(_roStage.fnGetAudienceDensity());
    roBorderData.m_bGoodWeather = _roStage.fnIsGoodWeather();
    roBorderData.m_fDensityFactor = StageBuild_fnGetDensityFactor(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience));
    roBorderData.m_bCircuit = _roStage.fnIsCircuit();
    roBorderData.SetStageData(&_roStage);
    // Borrowed from the border data, which dies with the build; it is set back to null in the
    // release step before that data is freed.
    _roBuilt.m_poAudienceData = roBorderData.GetAudienceData();

    oClock.fnStep(9, "lights");
    StageLighting_fnLightScene(_roStage, _roBuilt, _poRoot);
    oClock.fnStep(10, "audience animations");
    fnPrepareAudienceSets(_roStage);
    oClock.fnStep(11, "border templates");
    // One container per border kind, the same count that fnLoadBorderTemplates loops over.
    oContext.m_poContainers = std::make_unique<RoadBorderObjContainer[]>(eRoadBorderKind_Count);
    fnLoadBorderTemplates(_roStage, roManager, oContext);

    oClock.fnStep(12, "roads");
    oContext.m_poNetwork = std::make_unique<RoadBorderBuilderNetwork>();
    // May be null. The steps that need roads test for it, and the others run regardless.
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork != nullptr)
        poNetwork->fnPostProcessRoads();
    oClock.fnStep(13, "sky");
    const Scene_TPointer<Scene_CNode> spSky = RoadNetworkScene::fnNewNode("sky", _poRoot);
    // The node exists even without a camera; it is then left without the loaded sky.
    _roBuilt.m_spSkyNode = spSky.get();
    if (_poCamera != nullptr)
        World_fnLoadSky(_roStage, _roBuilt, _poRoot, _poCamera);

    oClock.fnStep(14, "route");
    // The route is laid out as the headless game lays it: the stage stays scaled to the profile
    // until the roads' scene is built, with a temporary road when it has none.
    RaceRoute_SStageBuild oRoute;
    if (VZ_CHECK(poNetwork != nullptr, "stage without road network"))
        RaceRoute::fnLayOutStage(_roStage, oRoute);

    oClock.fnStep(18, "road network scene");
    // The checks run once the route is laid out and before the scene is made from its roads and
    // points.
    _roStage.fnCheckWaypoints();
    _roStage.fnCheckHalfTurns();
    _roStage.fnCheckRoadPoints();
    const Scene_TPointer<Scene_CNode> spStageNode = RoadNetworkScene::fnNewNode("stage", _poRoot);
    // Found by name, so the returned pointer is not needed and the stage node keeps it alive. The
    // plain landscape gives its ground the same name.
    RoadNetworkScene::fnNewNode("whole_ground", spStageNode.get());
    RoadNetworkScene_SInputs oInputs;
    oInputs.m_poLibrary = &oLibrary;
    // These are borrowed pointers: oContext keeps ownership and outlives the call that uses them.
    oInputs.m_poContainer = oContext.m_poContainers.get();
    oInputs.m_poBorderData = oContext.m_poBorderData.get();
    oInputs.m_poNetwork = oContext.m_poNetwork.get();
    if (poNetwork != nullptr)
        RoadNetworkScene::fnBuildScene(_roStage, _roBuilt, spStageNode.get(), oInputs);

    oClock.fnStep(19, "isolated buildings");
    // Made without a parent and hung below the towns if there are any. Without them _roBuilt still
    // holds it, so the buildings can be made and placed all the same.
    const Scene_TPointer<Scene_CNode> spIsolated = RoadNetworkScene::fnNewNode("Isolated", nullptr);
    _roBuilt.m_spIsolatedNode = spIsolated.get();
    if (poNetwork != nullptr)
        if (const Scene_TPointer<Scene_CNode> spTowns = poNetwork->GetScenePart(CRoadNetwork::eScenePart_Towns, false))
            spTowns->AttachChild(spIsolated.get());
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Isolated) != 0)
    {
        spStageNode->Update(0.0f);
        World_fnBuildIsolatedBuildings(_roStage, _roBuilt, roManager);
    }

    oClock.fnStep(20, "landscape");
    // Must come before the border objects, which are built against _roBuilt.m_spLandscape.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape) != 0)
        StageLandscapeBuild_fnBuild(_roStage, _roBuilt, spStageNode.get(), _poCamera);
    oClock.fnStep(21, "podium");
    World_fnBuildPodium(_roStage, _roBuilt, spStageNode.get());

    oClock.fnStep(22, "border objects");
    if (poNetwork != nullptr && poNetwork->GetScenePart(CRoadNetwork::eScenePart_Border, false) != nullptr)
        fnBuildBorderObjects(_roStage, _roBuilt, spStageNode.get(), oContext);

    oClock.fnStep(23, "scale back");
    // Ends what fnLayOutStage began, using the record it left in oRoute. The roads, buildings,
    // landscape, podium and border objects are built between the two calls, so a step moved past
    // this point would see the stage at another scale.
    RaceRoute::fnEndStageBuild(_roStage, oRoute);

    oClock.fnStep(24, "markers and terrain textures");
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugSprint) != 0)
        World_fnPlaceDebugSprintMarkers(_roStage, _poRoot);
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape) != 0)
    {
        // Only what lies on the ground as part of it, the road network's transition pieces,
        // takes the terrain's textures: roads, towns and border objects keep their own.
        std::map<std::string, Scene_TPointer<Scene_CNode>> mapNodes;
        Scene_TPointer<Scene_CNode> spGround =
            poNetwork != nullptr ? poNetwork->GetScenePart(CRoadNetwork::eScenePart_Transition, true) : nullptr;
        if (spGround)
            StageScene_fnWalk(spGround.get(), [&mapNodes](Scene_CObject* _poObject) {
                // Nodes without a name cannot be looked up and are left out. emplace keeps the
                // first entry, so of two nodes with the same name the later one is not mapped.
                if (Scene_CNode* poNode = _poObject->AsNode(); poNode != nullptr && !poNode->GetName().empty())
                    mapNodes.emplace(poNode->GetName(), poNode);
                return true;
            });
        StageLandscapeBuild_fnMapTerrainTextures(_roBuilt, mapNodes);
    }

    oClock.fnStep(25, "cache");
    // Comes after the terrain textures are mapped and before the optimise step reworks the blocs.
    World_fnSavePendingCacheObjects(_roStage, _roBuilt);
    oClock.fnStep(26, "advertising");
    if (RAD_CStageBuilder* poAds = RAD_CStageBuilder::GetInstance())
        poAds->fnRegisterScene(_poRoot);

    oClock.fnStep(27, "optimise");
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_NoOptimize) == 0)
    {
        Log_fnText("optimizing..");
        StageScene_fnApplyToNodesB(spStageNode.get());
        World_fnOptimizeBlocs(_roBuilt);
        Log_fnText("optimizing ok");
    }
    oClock.fnStep(28, "save the scene");
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif) != 0)
    {
        Scene_CStream oStream;
        // Written before the audience node, prelighting and fog are added, so the file lacks them.
        // A failed save is reported and the build goes on.
        oStream.InsertObject(_poRoot);
        VZ_CHECK(oStream.Save("Scene.nif"), "Scene.nif not written");
    }

    oClock.fnStep(29, "audience node");
    // Cleared first, so a stage that gets no audience node does not keep the one of an earlier
    // build.
    AudienceContext_fnGet().m_spControlerNode = nullptr;
    if (AudienceAnim* poSets = AudienceAnim_fnGetKept().get())
        if (RoadBorderAudienceControler* poControler = roBorderData.CreateAudienceNode(spStageNode.get(), _poCamera, poSets, &_roStage))
            _roBuilt.m_spAudienceControler = poControler;

    oClock.fnStep(30, "prelighting and fog");
    // Runs after the audience node is attached, so that node is already part of the scene being
    // lit and fogged.
    StageLighting_fnPrelightAndFog(_roStage, _poRoot);
    oClock.fnStep(31, "update");
    _poRoot->UpdateProperties();
    _poRoot->UpdateEffects();
    _poRoot->Update(0.0f);
    // Switched on after the full update above, which has brought the finished scene up to date
    // once.
    StageScene_fnWalk(_poRoot, [](Scene_CObject* _poObject) {
        _poObject->SetSelectiveUpdate(true);
        return true;
    });

    oClock.fnStep(32, "release");
    if (poNetwork != nullptr)
        CRoadNetwork_fnReleaseRoadTemps(*poNetwork);
    // The buildings and border objects have been placed by now, so the landscape's picking data is
    // no longer needed by the build.
    if (CLandscape* poLandscape = _roBuilt.m_spLandscape.get())
        poLandscape->ReleasePickCache();
    // Cleared before the border data it points into is freed. roBorderData refers to the same
    // object and must not be used after this step either.
    _roBuilt.m_poAudienceData = nullptr;
    oContext.m_poContainers.reset();
    oContext.m_poNetwork.reset();
    oContext.m_poBorderData.reset();
    fnReleaseGenerators();

    oClock.fnStep(33, "built");
    // Shown last, when the lighting, the updates and the release are done.
    _poRoot->SetAppCulled(false);
    _roStage.fnSetSceneBuilt(true);
}
