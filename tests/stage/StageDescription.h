// Test support: a stage object as text, with every id replaced by the place of its item, so
// that two readings of one description compare equal whatever ids the registries handed out.
#pragma once

#include "stage/Landscape.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include <map>
#include <sstream>
#include <string>

// Writes a stage into one string, block by block: global settings, profile and its marks,
// waypoints, roads, landscape, forests, buildings, rivers and ridges. Tests compare two such
// strings to see whether a clone or a stage read back equals its source. Ids are turned into
// places through two maps, which have to be filled before the road points are written, because
// those points refer to waypoints and to each other. Spline distances and built scene nodes are
// not part of the text, so equal strings say nothing about them.
inline std::string fnDescribeStage(const CStageData& _roStage)
{
    // The stream keeps its default of six significant digits, so 249.63745 is written as 249.637.
    // Smaller differences between two stages do not show, which also absorbs the rounding of a
    // trip through a file.
    std::ostringstream oText;
    oText << "version " << _roStage.fnGetVersion() << " kit " << _roStage.fnGetKit() << " podium " << _roStage.fnGetPodium()
          << " audience " << _roStage.fnGetAudienceDensity() << " forest " << _roStage.fnGetForestDensity() << " laps "
          << _roStage.fnGetNumLaps() << (_roStage.fnIsCircuit() ? " circuit" : "")
          << (_roStage.fnIsIndividualTimeTrial() ? " itt" : "") << " climb " << _roStage.fnGetTotalClimb() << " monument end "
          << _roStage.fnGetLastSectionMonumentEnd() << "\nprofile";
    // Lengths and points run in parallel, one length for each point, so the length list must be at
    // least as long as the point list.
    for (std::size_t i = 0; i < _roStage.fnGetProfilePoints().size(); ++i)
        oText << " " << _roStage.fnGetProfileLengths()[i] << ":" << _roStage.fnGetProfilePoints()[i].y << ","
              << _roStage.fnGetProfilePoints()[i].z;
    oText << "\nsprints";
    // This is the list for the whole race, with the sprints of a circuit repeated on each lap. The
    // next block writes the list for one lap, and the two differ only on circuits.
    for (const auto& rpoSprint : _roStage.fnGetSprints())
        oText << " " << rpoSprint->fnGetType() << "/" << rpoSprint->fnGetName() << "@" << rpoSprint->fnGetProfileDistance();
    oText << "\none lap";
    for (const auto& rpoSprint : _roStage.fnGetProfileSprints())
        oText << " " << rpoSprint->fnGetType() << "@" << rpoSprint->fnGetProfileDistance();
    oText << "\ncobbles";
    for (const CStageSection& roSection : _roStage.fnGetPavementSections())
        oText << " " << roSection.first << "-" << roSection.second;
    oText << "\nplaces";
    // The sections set the bound: a place opened and never closed has no section and must not be
    // written here.
    for (std::size_t i = 0; i < _roStage.fnGetPlaceSections().size(); ++i)
        oText << " " << _roStage.fnGetPlaceNames()[i] << "@" << _roStage.fnGetPlaceSections()[i].first << "-"
              << _roStage.fnGetPlaceSections()[i].second;
    oText << " slopes";
    // The slopes need a loop of their own because there is one for each opened place, so the list
    // can be longer than the list of sections.
    for (const float fSlope : _roStage.fnGetPlaceSlopes())
        oText << " " << fSlope;
    oText << "\ncameras";
    for (const float fCamera : _roStage.fnGetProfileCameras())
        oText << " " << fCamera;
    oText << "\ncheckpoints";
    for (const float fCheckpoint : _roStage.fnGetCheckpoints())
        oText << " " << fCheckpoint;
    oText << "\nsounds";
    for (const auto& rpoSound : _roStage.fnGetSounds())
        oText << " " << rpoSound->fnGetType() << "/" << rpoSound->fnGetFile() << "@" << rpoSound->fnGetProfileDistance();

    // Maps a waypoint id to its index, as in w0 or w1. It is filled while the waypoints are
    // written and is complete by the time the roads look into it.
    std::map<int, std::string> mapWaypoints;
    oText << "\nwaypoints";
    for (int i = 0; i < _roStage.fnGetNumWaypoints(); ++i)
    {
        const CWaypoint* poWaypoint = _roStage.fnGetWaypoint(i);
        mapWaypoints[poWaypoint->fnGetID()] = "w" + std::to_string(i);
        oText << " (" << poWaypoint->fnGetPosition().x << "," << poWaypoint->fnGetPosition().y << ")"
              << (poWaypoint->fnIsCheckpoint() ? "c" : "");
    }
    const CRoadNetwork& roNetwork = *_roStage.fnGetRoadNetwork();
    std::map<int, std::string> mapPoints;
    // A separate pass names every road point before any is written, since a point of road 0 may
    // meet one of road 1 that comes later. Point 1 of road 1 is called 1.1.
    for (int r = 0; r < roNetwork.fnGetNumRoads(); ++r)
        for (int p = 0; p < roNetwork.fnGetRoad(r)->fnGetNumNodes(); ++p)
            mapPoints[roNetwork.fnGetRoad(r)->fnGetNode(p)->fnGetID()] = std::to_string(r) + "." + std::to_string(p);
    for (int r = 0; r < roNetwork.fnGetNumRoads(); ++r)
    {
        const CRoad& roRoad = *roNetwork.fnGetRoad(r);
        oText << "\nroad type " << roRoad.fnGetRoadType();
        for (const auto& rpoPoint : roRoad.fnGetPoints())
        {
            // An id of 0 means no link and is written as a dash. An id missing from the map would
            // come out as an empty name, because operator[] adds a blank entry; a link to nothing
            // thus still differs from no link.
            const CRoadPoint& ro = *rpoPoint;
            oText << "\n (" << ro.fnGetPosition().x << "," << ro.fnGetPosition().y << ") alt " << ro.fnGetAltitude() << " city "
                  << ro.fnGetCity() << " '" << ro.fnGetCityMap() << "' '" << ro.fnGetCityName() << "' side " << ro.fnGetCitySide()
                  << " roundabout " << ro.fnGetRoundabout() << " building " << ro.fnGetBuilding() << " monument "
                  << ro.fnGetMonument() << " bridge " << ro.fnGetBridgeAndTunnel() << " on "
                  << (ro.fnGetWaypointID() != 0 ? mapWaypoints[ro.fnGetWaypointID()] : "-") << " meets "
                  << (ro.fnGetIntersectionID() != 0 ? mapPoints[ro.fnGetIntersectionID()] : "-");
        }
    }

    const CLandscapeSettings& roLandscape = _roStage.fnGetLandscapeSettings();
    oText << "\nlandscape " << roLandscape.m_fSnowHeight << " " << roLandscape.m_fFieldHeightMax << " " << roLandscape.m_fCloudHeight
          << " " << roLandscape.m_fStageAvgHeight << " " << roLandscape.m_fTerrainNoiseScale << " "
          << roLandscape.m_fTerrainNoisePersistance << " " << roLandscape.m_iTerrainNoiseNumOctaves << " "
          << roLandscape.m_fSubdivideDisplaceCoeff;
    // The brackets keep an empty texture name visible, so that a missing texture cannot pass for
    // its neighbour.
    for (int i = 0; i < CLandscape_eNumTextures; ++i)
        oText << " [" << roLandscape.fnGetTexture(i) << "]";
    for (int i = 0; i < _roStage.fnGetNumLandscapeConstraints(); ++i)
    {
        // Sea and radius are written as the stage holds them, after any conversion made on
        // reading.
        const CLandscapeConstraint& ro = *_roStage.fnGetLandscapeConstraint(i);
        oText << "\nterrain (" << ro.fnGetPosition().x << "," << ro.fnGetPosition().y << "," << ro.fnGetPosition().z << ") r "
              << ro.fnGetRadius() << " sea " << ro.fnGetSea();
    }
    for (int i = 0; i < _roStage.fnGetNumForestConstraints(); ++i)
    {
        // The height of a forest constraint is left out; a difference there would not show in the
        // text.
        const CForestConstraint& ro = *_roStage.fnGetForestConstraint(i);
        oText << "\nforest (" << ro.fnGetPosition().x << "," << ro.fnGetPosition().y << ") r " << ro.fnGetRadius() << " type "
              << ro.fnGetTreeType();
    }
    for (int i = 0; i < _roStage.fnGetNumIsolatedBuildings(); ++i)
    {
        const CIsolatedBuilding& ro = *_roStage.fnGetIsolatedBuilding(i);
        // Whether a building is upright follows from its file name and the building configuration,
        // so both stages must be described under the same configuration.
        oText << "\nbuilding " << ro.fnGetFile() << (ro.fnIsUpright() ? " upright" : " leaning") << " (" << ro.fnGetPosition().x
              << "," << ro.fnGetPosition().y << "," << ro.fnGetPosition().z << ") n (" << ro.fnGetNormal().x << ","
              << ro.fnGetNormal().y << "," << ro.fnGetNormal().z << ") a " << ro.fnGetAngle();
    }
    const CRiverNetwork& roRivers = *_roStage.fnGetRiverNetwork();
    for (int r = 0; r < roRivers.fnGetNumRivers(); ++r)
    {
        const CRiver& roRiver = *roRivers.fnGetRiver(r);
        oText << "\nriver " << roRiver.fnGetAltitude() << " " << roRiver.fnGetWidth() << " " << roRiver.fnGetDepth();
        for (int p = 0; p < roRiver.fnGetNumPoints(); ++p)
        {
            float fX = 0.0f, fY = 0.0f;
            // The coordinates come back through the two reference arguments.
            roRiver.fnGetPoint(p, fX, fY);
            oText << " (" << fX << "," << fY << ")";
        }
    }
    const CMountainRidgeNetwork& roRidges = *_roStage.fnGetMountainRidgeNetwork();
    for (int r = 0; r < roRidges.fnGetNumMountainRidges(); ++r)
    {
        const CMountainRidge& roRidge = *roRidges.fnGetMountainRidge(r);
        oText << "\nridge " << roRidge.fnGetWidth();
        for (int t = 0; t < roRidge.fnGetNumPoints(); ++t)
        {
            const CMountainRidgeTop& roTop = *roRidge.fnGetPoint(t);
            // Both places start as null and fGetSides fills in what the top has. A top without a
            // side writes no square bracket for it, so a bare summit is just its position.
            CMountainRidgeSide* apoSides[2] = {};
            roTop.fnGetSides(apoSides[0], apoSides[1]);
            oText << " (" << roTop.fnGetPosition().x << "," << roTop.fnGetPosition().y << "," << roTop.fnGetPosition().z << ")";
            for (const CMountainRidgeSide* poSide : apoSides)
                if (poSide != nullptr)
                    oText << "[" << poSide->fnGetPosition().x << "," << poSide->fnGetPosition().y << ","
                          << poSide->fnGetPosition().z << "]";
        }
    }
    // The text does not end with a line break, as each block begins with its own.
    return oText.str();
}
