// The stage object: construction, copies, take-over of a built scene, destruction, the lists it
// edits, and the current stage of the program.
#include "stage/StageData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "core/xml/XmlDocument.h"
#include "stage/Landscape.h"
#include "stage/Monument.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"

#include <algorithm>

// Makes, copies and edits stage objects and keeps the program's one current stage. Copying takes
// two steps: the private copy constructor takes plain values and shared pointers, then fnClone
// builds new owned items and remaps the ids that tie roads to each other and to waypoints. A built
// scene passes from one stage object to another by moving the race path and handing over lights,
// audience and building nodes. The current stage sits in one static record with its file name and
// content key, from which the disk cache's names are derived; changing the file clears the key.
STAGE_IMPLEMENT_RTTI(CStageData)

CStageData::CStageData()
    : m_poRoadNetwork(std::make_unique<CRoadNetwork>()),
      m_poRiverNetwork(std::make_unique<CRiverNetwork>()),
      m_poMountainRidgeNetwork(std::make_unique<CMountainRidgeNetwork>()),
      m_poLandscape(std::make_unique<CLandscapeSettings>())
{
    // A key built for an earlier stage must not name parts of this one. The copy constructor
    // leaves the key alone, so cloning does not disturb a build under way.
    StageBuilder_SetCacheKey("Invalid");
}

// Everything shared or plain is copied; what the stage owns is left to fnClone.
CStageData::CStageData(const CStageData& _roOther)
    : Scene_CRefObject(_roOther),
      IMovable(_roOther),
      IStageLayout(_roOther),
      m_strFileName(_roOther.m_strFileName),
      m_fVersion(_roOther.m_fVersion),
      m_bSceneBuilt(_roOther.m_bSceneBuilt),
      m_strKit(_roOther.m_strKit),
      m_vecProfilePoint(_roOther.m_vecProfilePoint),
      m_vecProfileLength(_roOther.m_vecProfileLength),
      m_fLastSectionMonumentEnd(_roOther.m_fLastSectionMonumentEnd),
      m_vecCheckpoint(_roOther.m_vecCheckpoint),
      m_vecPavementSection(_roOther.m_vecPavementSection),
      m_vecPlaceSection(_roOther.m_vecPlaceSection),
      m_vecPlaceName(_roOther.m_vecPlaceName),
      m_vecPlaceSlope(_roOther.m_vecPlaceSlope),
      m_vecSprint(_roOther.m_vecSprint),
      m_vecProfileSprint(_roOther.m_vecProfileSprint),
      m_vecProfileCamera(_roOther.m_vecProfileCamera),
      m_bCircuit(_roOther.m_bCircuit),
      m_iNumLaps(_roOther.m_iNumLaps),
      m_iForestDensity(_roOther.m_iForestDensity),
      m_strPodium(_roOther.m_strPodium),
      m_vecSound(_roOther.m_vecSound),
      m_bIndividualTimeTrial(_roOther.m_bIndividualTimeTrial),
      m_oLightSet(_roOther.m_oLightSet),
      m_strWeather(_roOther.m_strWeather),
      m_fStartLengthWithoutMonument(_roOther.m_fStartLengthWithoutMonument),
      m_iStartMonument(_roOther.m_iStartMonument),
      m_iFinishMonument(_roOther.m_iFinishMonument),
      m_vecSpline(_roOther.m_vecSpline),
      m_vecRoundaboutSpline(_roOther.m_vecRoundaboutSpline),
      m_vecRoundaboutRange(_roOther.m_vecRoundaboutRange),
      m_fTotalClimb(_roOther.m_fTotalClimb),
      m_vecPavementSection3D(_roOther.m_vecPavementSection3D),
      m_vecPlaceSection3D(_roOther.m_vecPlaceSection3D),
      m_vecCoveredSection3D(_roOther.m_vecCoveredSection3D),
      m_vecCamera3D(_roOther.m_vecCamera3D),
      m_iAudienceDensity(_roOther.m_iAudienceDensity)
{
    // The preset pointer names a preset of the copied set.
    if (_roOther.m_poLightPreset != nullptr)
        m_poLightPreset = m_oLightSet.Find(_roOther.m_poLightPreset->GetWeather());
}

// Runs for clones as well, so the hook also hears of stages that never had an audience of their
// own.
CStageData::~CStageData()
{
    // The audience controller and the animation sets serve no stage any more.
    if (StageAudienceHooks_fnGet().m_pfnRebind != nullptr)
        StageAudienceHooks_fnGet().m_pfnRebind(this, nullptr, false);
}

// Waypoints are cloned before roads, because the roads' references are remapped with the ids the
// waypoints received. The content key is not carried over: the copy's stays empty until it reads a
// description itself.
Scene_TPointer<CStageData> CStageData::fnClone() const
{
    // At this point the copy's networks, landscape settings and item lists are still empty.
    // Accessors such as fnGetLandscapeSettings dereference them, so the copy must not be used
    // before the end of this method.
    Scene_TPointer<CStageData> spCopy = new CStageData(*this);
    CStageData& roCopy = *spCopy;
    if (m_poXmlDocument != nullptr)
    {
        // A copy through the text keeps everything the document holds.
        roCopy.m_poXmlDocument = std::make_unique<TiXmlDocument>(m_poXmlDocument->Value());
        // A document without a root has nothing to print and parse; the copy then keeps an empty
        // document of the same name.
        if (m_poXmlDocument->RootElement())
            roCopy.m_poXmlDocument->Parse(m_poXmlDocument->m_fn_strPrint().c_str());
    }
    roCopy.m_poLandscape = std::make_unique<CLandscapeSettings>(*m_poLandscape);

    // Collects which new id each waypoint got. If waypoint 12 becomes 40, a copied road point that
    // lay on 12 is moved to 40 further down.
    std::map<int, int> mapWaypointIDs;
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : m_vecWaypoints)
        roCopy.m_vecWaypoints.emplace_back(rpoWaypoint->fnClone(mapWaypointIDs));
    for (const Scene_TPointer<CIsolatedBuilding>& rpoBuilding : m_vecIsolatedBuildings)
        roCopy.m_vecIsolatedBuildings.emplace_back(rpoBuilding->fnClone());
    for (const std::unique_ptr<CLandscapeConstraint>& rpoConstraint : m_vecLandscapeConstraints)
    {
        auto poConstraint = std::make_unique<CLandscapeConstraint>(*rpoConstraint);
        // fnRemoveLandscapeConstraint finds constraints by id, so the copy needs one of its own.
        poConstraint->fnTakeNextFreeID();
        roCopy.m_vecLandscapeConstraints.push_back(std::move(poConstraint));
    }
    for (const std::unique_ptr<CForestConstraint>& rpoConstraint : m_vecForestConstraints)
    {
        roCopy.m_vecForestConstraints.push_back(rpoConstraint->fnClone());
    }

    roCopy.m_poRoadNetwork = std::make_unique<CRoadNetwork>();
    // The cast limits the assignment to the IMovable part; the roads themselves must be cloned one
    // by one, or both stages would edit the same ones.
    static_cast<IMovable&>(*roCopy.m_poRoadNetwork) = *m_poRoadNetwork;
    // Filled over all roads before any is remapped: a road may meet one that stands later in the
    // list, whose new ids would not be known yet.
    std::map<int, int> mapPointIDs;
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        roCopy.m_poRoadNetwork->fnAddRoad(rpoRoad->fnClone(mapPointIDs));
    // The copied roads meet the copied roads and lie on the copied waypoints.
    for (const Scene_TPointer<CRoad>& rpoRoad : roCopy.m_poRoadNetwork->fnGetRoads())
        rpoRoad->fnRemapIDs(mapPointIDs, mapWaypointIDs);
    roCopy.m_poRoadNetwork->fnGetIntersections() = m_poRoadNetwork->fnGetIntersections();

    roCopy.m_poRiverNetwork = std::make_unique<CRiverNetwork>();
    static_cast<IMovable&>(*roCopy.m_poRiverNetwork) = *m_poRiverNetwork;
    roCopy.m_poRiverNetwork->fnCopyRivers(*m_poRiverNetwork);
    roCopy.m_poMountainRidgeNetwork = std::make_unique<CMountainRidgeNetwork>();
    static_cast<IMovable&>(*roCopy.m_poMountainRidgeNetwork) = *m_poMountainRidgeNetwork;
    roCopy.m_poMountainRidgeNetwork->fnCopyMountainRidges(*m_poMountainRidgeNetwork);
    return spCopy;
}

// Only the path, the lights, the audience and the building nodes change hands. The scene-built
// flag, the roundabout paths and the 3-D section lists stay as each object has them, and the other
// stage is left without a race path.
void CStageData::fnTakeOverScene(CStageData& _roOther)
{
    // Without this test, a stage given itself would lose its race path to the clear below.
    if (&_roOther == this)
        return;
    m_vecSpline = std::move(_roOther.m_vecSpline);
    // A moved-from vector is valid but its content is unspecified; clearing makes sure that the
    // other stage has no path.
    _roOther.m_vecSpline.clear();
    m_oLightSet = _roOther.m_oLightSet;
    // Looked up by weather in this stage's own set, which must already be copied. The other's
    // pointer leads into the other's set and would dangle once that stage is gone.
    m_poLightPreset = _roOther.m_poLightPreset != nullptr ? m_oLightSet.Find(_roOther.m_poLightPreset->GetWeather()) : nullptr;
    // Done while both objects exist. When the other stage is destroyed later, its destructor calls
    // the same hook with no successor.
    if (StageAudienceHooks_fnGet().m_pfnRebind != nullptr)
        StageAudienceHooks_fnGet().m_pfnRebind(&_roOther, this, true);
    // Buildings are paired by index, so both lists must be in the same order, as fnClone leaves
    // them. With 5 buildings here and 3 there, the first 3 receive nodes and the last 2 keep
    // theirs.
    const std::size_t uiNumBuildings = std::min(m_vecIsolatedBuildings.size(), _roOther.m_vecIsolatedBuildings.size());
    for (std::size_t i = 0; i < uiNumBuildings; ++i)
        m_vecIsolatedBuildings[i]->fnSetNode(_roOther.m_vecIsolatedBuildings[i]->fnGetNode());
}

void CStageData::fnSetPodium(const std::string& _strPodium)
{
    // The default podium, or the one set before, therefore survives a missing name.
    if (!_strPodium.empty())
        m_strPodium = _strPodium;
}

// Both lists come by value and are moved in, so a caller can hand over its vectors without
// copying. They are replaced together because one describes all laps and the other a single lap.
void CStageData::fnSetSprints(std::vector<Scene_TPointer<CStageSprint>> _vecRace, std::vector<Scene_TPointer<CStageSprint>> _vecOneLap)
{
    m_vecSprint = std::move(_vecRace);
    m_vecProfileSprint = std::move(_vecOneLap);
}

float CStageData::fnGetStartMonumentLength() const { return Stage_fnGetEndMonumentLength(m_iStartMonument); }

float CStageData::fnGetFinishMonumentLength() const { return Stage_fnGetEndMonumentLength(m_iFinishMonument); }

namespace {

// Element _iIndex of a stage list; null (reported) outside it.
template <class T>
auto fnListElement(const std::vector<T>& _vecList, int _iIndex, const char* _szList) -> decltype(&*_vecList[0])
{
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < _vecList.size(),
                  Basic_fnFormat("%s %d out of %d", _szList, _iIndex, static_cast<int>(_vecList.size()))))
        return nullptr;
    // Dereferencing and taking the address gives a plain pointer from either kind of smart
    // pointer. The list keeps its hold, so for uniquely owned items the pointer is good only until
    // the element is removed.
    return &*_vecList[static_cast<std::size_t>(_iIndex)];
}

} // namespace

CIsolatedBuilding* CStageData::fnGetIsolatedBuilding(int _iIndex) const
{
    return fnListElement(m_vecIsolatedBuildings, _iIndex, "isolated building");
}

// The list takes a share of the building through its smart pointer, whereas the constraint lists
// below own their items alone.
void CStageData::fnAddIsolatedBuilding(CIsolatedBuilding* _poBuilding) { m_vecIsolatedBuildings.emplace_back(_poBuilding); }

// Later buildings move down by one: after removing 2, the former 3 is 2. To remove several, go
// from the highest index to the lowest.
void CStageData::fnRemoveIsolatedBuilding(int _iIndex)
{
    const int iCount = fnGetNumIsolatedBuildings();
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < iCount, Basic_fnFormat("out of bound %d/%d", _iIndex, iCount)))
        return;
    m_vecIsolatedBuildings.erase(m_vecIsolatedBuildings.begin() + _iIndex);
}

CLandscapeConstraint* CStageData::fnGetLandscapeConstraint(int _iIndex) const
{
    return fnListElement(m_vecLandscapeConstraints, _iIndex, "landscape constraint");
}

void CStageData::fnAddLandscapeConstraint(std::unique_ptr<CLandscapeConstraint> _poConstraint)
{
    m_vecLandscapeConstraints.push_back(std::move(_poConstraint));
}

// Takes an id, not an index, unlike fnGetLandscapeConstraint. An id that no constraint has is
// passed over without a report, and pointers obtained earlier to a removed constraint become
// invalid.
void CStageData::fnRemoveLandscapeConstraint(int _iID)
{
    std::erase_if(m_vecLandscapeConstraints,
                  [_iID](const std::unique_ptr<CLandscapeConstraint>& _rpoConstraint) { return _rpoConstraint->fnGetID() == _iID; });
}

CForestConstraint* CStageData::fnGetForestConstraint(int _iIndex) const
{
    return fnListElement(m_vecForestConstraints, _iIndex, "forest constraint");
}

void CStageData::fnAddForestConstraint(std::unique_ptr<CForestConstraint> _poConstraint)
{
    m_vecForestConstraints.push_back(std::move(_poConstraint));
}

// The constraint is found by its address, so an equal copy, such as the one in a clone, is
// reported as not found.
void CStageData::fnRemoveForestConstraint(CForestConstraint* _poConstraint)
{
    const auto oConstraint =
        std::find_if(m_vecForestConstraints.begin(), m_vecForestConstraints.end(),
                     [_poConstraint](const std::unique_ptr<CForestConstraint>& _rpoConstraint) { return _rpoConstraint.get() == _poConstraint; });
    if (!VZ_CHECK(oConstraint != m_vecForestConstraints.end(), "forest constraint not found"))
        return;
    // Listeners are told while the constraint still exists, so they can read it. They must not add
    // or remove forest constraints here, because the iterator used below would become invalid.
    fnNotifyListeners2(_poConstraint);
    m_vecForestConstraints.erase(oConstraint);
}

// A snapshot of plain pointers: the network keeps the roads, and one added afterwards does not
// appear in a list already fetched.
std::vector<CRoad*> CStageData::fnGetRoads() const
{
    std::vector<CRoad*> vecRoads;
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        vecRoads.push_back(rpoRoad.get());
    return vecRoads;
}

CWaypoint* CStageData::fnGetWaypoint(int _iIndex) const { return fnListElement(m_vecWaypoints, _iIndex, "waypoint"); }

// The plain pointer is wrapped again, so the caller holds a share and the sprint survives a later
// fnSetSprints.
Scene_TPointer<CStageSprint> CStageData::fnGetSprint(int _iIndex) const { return fnListElement(m_vecSprint, _iIndex, "sprint"); }

// --- The current stage ----------------------------------------------------------------------

namespace {

struct SCurrentStage
{
    Scene_TPointer<CStageData> m_spStage;
    // Outlives the stage on release and is what the next request is compared with.
    std::string m_strFileName;
    // While not empty it takes the place of the file name in the names of cache entries.
    std::string m_strContentKey;
};

SCurrentStage& fnCurrentStage()
{
    // Never destroyed: the game releases the stage before it ends.
    static SCurrentStage* const s_poCurrent = new SCurrentStage();
    return *s_poCurrent;
}

} // namespace

// Names are compared as text: "a.xml" and "./a.xml" count as two files, and asking for one after
// the other loads again. A load drops the former stage, so plain pointers to it should not be kept
// across this call.
CStageData* StageBuilder_GetStageData(const char* _szFileName)
{
    SCurrentStage& roCurrent = fnCurrentStage();
    // The name alone is not enough: after StageBuilder_ReleaseStageData it is still there, and the
    // missing stage must lead to a new load.
    if (_szFileName == nullptr || (roCurrent.m_spStage && roCurrent.m_strFileName == _szFileName))
        return roCurrent.m_spStage.get();
    // The stage of another file goes before the new one is read.
    roCurrent.m_spStage = nullptr;
    // Already current while it loads, so a call with null made meanwhile gets this stage, though
    // the remembered name is still the former one.
    roCurrent.m_spStage = new CStageData();
    // A stage raced without its description is no longer the stage of the calendar.
    if (roCurrent.m_spStage->fnLoadXml(_szFileName))
        File_fnNoteUnloadedInstallationFile(_szFileName, "stage description");
    roCurrent.m_strFileName = _szFileName;
    // The old key describes the former stage's content; kept, it would file the new stage's parts
    // under the old stage's cache name.
    roCurrent.m_strContentKey.clear();
    return roCurrent.m_spStage.get();
}

// Drops this record's share only: the object lives on while another smart pointer holds it. The
// content key stays, like the name.
void StageBuilder_ReleaseStageData() { fnCurrentStage().m_spStage = nullptr; }

// Loads nothing. Because it clears the key, StageBuilder_SetCurrentStageContent has to be called
// after it, not before.
void StageBuilder_SetCurrentStageFile(const std::string& _strPath)
{
    fnCurrentStage().m_strFileName = _strPath;
    fnCurrentStage().m_strContentKey.clear();
}

std::string StageBuilder_GetCurrentStageFile() { return fnCurrentStage().m_strFileName; }

void StageBuilder_SetCurrentStageContent(const std::string& _strContentKey) { fnCurrentStage().m_strContentKey = _strContentKey; }

// With the file "a.xml" and the key "k1" the name is "k1"; without a key it is "a.xml".
std::string StageBuilder_GetStageCacheName()
{
    const SCurrentStage& roCurrent = fnCurrentStage();
    return roCurrent.m_strContentKey.empty() ? roCurrent.m_strFileName : roCurrent.m_strContentKey;
}

// Must test the same condition as StageBuilder_GetStageCacheName: an entry named by content is
// then never compared with a file's age, and one named by file is.
std::string StageBuilder_GetStageCacheSource()
{
    const SCurrentStage& roCurrent = fnCurrentStage();
    return roCurrent.m_strContentKey.empty() ? roCurrent.m_strFileName : std::string();
}

// Not a mere query: it makes the stage of that file the current one, replacing another that was
// loaded. A null name asks about the current stage.
bool CStageData_HasPavement(const char* _szFileName)
{
    // Null comes back only for a null name with no current stage; a failed load still gives a
    // stage object.
    const CStageData* poStage = StageBuilder_GetStageData(_szFileName);
    return poStage != nullptr && poStage->fnHasPavement();
}
