/*
 * Keeps the border builders grouped by road and runs them in the order they were filed. A road
 * must be begun before a builder can be added, and new builders go to the road begun last. Build
 * then gives the builders of one road a common selection and hands them the isolated positions to
 * keep clear of. The collecting function picks such positions from the stage by the first folder
 * of a building's file. The random generator kept here has its own lifetime, set by the init and
 * release calls.
 */
#include "world/roadside/RoadBorderBuilderNetwork.h"

#include "core/basic/Assert.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Mutex.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/RoadBorderRandom.h"

#include <algorithm>
#include <iterator>
#include <string>

// Compared character for character, case included, so the spelling here has to match the folder
// names.
const char* const g_aszRoadBorderIsolatedFamilies[13] = {"CampingCar", "Chalet", "Football", "Haybayle", "LondonBuildings",
                                                         "Momument",   "Oil",    "Ruins",    "Station",  "Tennis",
                                                         "Tent",       "Wood",   "Houses"};

namespace {

// Empty before RoadBorderIntersectionBuilder_InitRandom and after the release.
std::unique_ptr<CRandomUnique> s_poIntersectionRandom;

} // namespace

void RoadBorderBuilderNetwork::fnBeginRoad()
{
    m_vecRoads.emplace_back();
}

RoadBorderBuilder* RoadBorderBuilderNetwork::fnNewBuilder()
{
    if (m_vecRoads.empty())
        return nullptr;
    Scene_TPointer<RoadBorderBuilder> spBuilder = new RoadBorderBuilder();
    m_vecRoads.back().push_back(spBuilder);
    // The road's list holds on to the builder, so the caller gets a plain pointer to fill in and
    // must not delete it.
    return spBuilder.get();
}

bool RoadBorderBuilderNetwork::Build(RoadBorderData* _poData, const RoadBorderObjContainer* _poContainers, const CLandscape* _poLandscape,
                                     float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated)
{
    VZ_ASSERT(_poContainers != nullptr, "Attempt to access an uninitialized Border object container.");
    const int iCount = static_cast<int>(m_vecRoads.size());
    for (int i = 0; i < iCount; ++i)
    {
        {
            // Held around the report only, so that a progress display sees consistent values.
            CMutexLock oLock(&StageBuilder_GetCriticalSection());
            RegFire5(UpdateProgress(), i, iCount, 0.0f, 1.0f, "Building border objects");
        }
        // Without containers nothing is built, yet progress is still reported for each road.
        if (_poContainers == nullptr)
            continue;
        // Shared by the builders of this road and renewed for the next, so one road's selection
        // does not carry over to another.
        RoadBorderObjSelection oSelection(_poContainers);
        for (const Scene_TPointer<RoadBorderBuilder>& spBuilder : m_vecRoads[static_cast<std::size_t>(i)])
        {
            spBuilder->BuildObjects(_poData, &oSelection, _poLandscape, _fStageVersion, _rvecIsolated);
            RegFire1(BuildSlice(), "Building border objects");
        }
    }
    return true;
}

std::vector<Scene_CPoint3> RoadBorder_fnCollectIsolatedBuildings(const CStageData& _roStage)
{
    std::vector<Scene_CPoint3> vecPositions;
    for (int i = 0; i < _roStage.fnGetNumIsolatedBuildings(); ++i)
    {
        const CIsolatedBuilding* poBuilding = _roStage.fnGetIsolatedBuilding(i);
        if (poBuilding == nullptr)
            continue;
        const std::string& strFile = poBuilding->fnGetFile();
        // Takes the part before the first slash of either kind: "Tent/a/b" gives "Tent". A name
        // without a slash is compared whole.
        const std::string strFamily = strFile.substr(0, strFile.find_first_of("\\/"));
        if (std::any_of(std::begin(g_aszRoadBorderIsolatedFamilies), std::end(g_aszRoadBorderIsolatedFamilies),
                        [&strFamily](const char* _szFamily) { return strFamily == _szFamily; }))
            vecPositions.push_back(poBuilding->fnGetPosition());
    }
    return vecPositions;
}

void RoadBorderIntersectionBuilder_InitRandom()
{
    RoadBorder_fnInitRandom(s_poIntersectionRandom);
}

void RoadBorderIntersectionBuilder_ReleaseRandom()
{
    s_poIntersectionRandom.reset();
}

// The pointer is borrowed: it is null without a generator and must not be used after the release.
CRandomUnique* RoadBorderIntersectionBuilder_GetRandom()
{
    return s_poIntersectionRandom.get();
}
