// The border builders of a stage, road by road: the road build opens a list per road and files a
// builder per section side in it; once the templates are loaded, every road's builders run with a
// selection of their own. Also the border code's generators and the isolated-building families
// the borders keep clear of.
#pragma once

#include "world/roadside/RoadBorderBuilder.h"

#include <cstddef>
#include <vector>

class CLandscape;
class CStageData;
class RoadBorderData;

class RoadBorderBuilderNetwork
{
public:
    RoadBorderBuilderNetwork() = default;
    RoadBorderBuilderNetwork(const RoadBorderBuilderNetwork&) = delete;
    RoadBorderBuilderNetwork& operator=(const RoadBorderBuilderNetwork&) = delete;

    // Opens the list of the next road.
    void fnBeginRoad();
    // A new builder filed in the last road's list; null before any road was begun.
    RoadBorderBuilder* fnNewBuilder();

    // Runs every road's builders with one selection per road over the six containers, firing
    // the progress signal ("Building border objects") once per road. Always true.
    bool Build(RoadBorderData* _poData, const RoadBorderObjContainer* _poContainers, const CLandscape* _poLandscape,
               float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated);

    std::size_t GetNumRoads() const { return m_vecRoads.size(); }
    const std::vector<Scene_TPointer<RoadBorderBuilder>>& GetRoad(std::size_t _uiRoad) const { return m_vecRoads[_uiRoad]; }

private:
    std::vector<std::vector<Scene_TPointer<RoadBorderBuilder>>> m_vecRoads;
};

// The families of isolated buildings the borders keep clear of: the first folder of a building's
// file must be one of them.
extern const char* const g_aszRoadBorderIsolatedFamilies[13];
// The positions of the stage's isolated buildings of those families.
std::vector<Scene_CPoint3> RoadBorder_fnCollectIsolatedBuildings(const CStageData& _roStage);

// The intersection builder's generator, made afresh for every stage build (the object's, the
// container's and the field's are theirs, the road builder's the stage builder's).
void RoadBorderIntersectionBuilder_InitRandom();
void RoadBorderIntersectionBuilder_ReleaseRandom();
CRandomUnique* RoadBorderIntersectionBuilder_GetRandom();
