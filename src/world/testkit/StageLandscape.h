// The landscape part of a stage build, standing in for the stage build until it has its own: a
// stage read from its file, its race path laid on its waypoints and pressed into the landscape as
// one road, then the landscape's steps in the build's order, up to the vegetation.
#pragma once

#include "world/landscape/Landscape.h"
#include "world/scenery/BuiltStage.h"

#include <memory>
#include <string>

struct WorldTestkit_SStageLandscape
{
    // The scene root: the light "Sun" and the node "whole_ground".
    Scene_TPointer<Scene_CNode> m_spScene;
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CLandscape> m_poLandscape;
    // The sky of the stage's light preset (when the "sky" option is on), apart from the scene:
    // drawn first, behind everything, kept on the camera "TopView" until given another.
    Scene_TPointer<Scene_CNode> m_spSky;
    // What the view keeps of the build: the sky node above and its controller, the sun and the
    // ambient light of the scene.
    World_SBuiltStage m_oBuiltStage;
};

// Reads the stage, lays its race path (7 wide) on its waypoints and gives the stage one road
// whose build record holds the path's borders as its imprint; the bounds of those points. A stage
// without two waypoints or without profile is reported and gets no path nor road (bounds 0).
// False (reported) when the file cannot be read.
bool WorldTestkit_fnLoadStageWithRoad(const std::string& _strStageFile, Scene_TPointer<CStageData>& _rspStage, Scene_CPoint3& _roMin,
                                      Scene_CPoint3& _roMax);

// The whole landscape of the stage under a new scene, in the stage build's order, by the current
// generate options (nothing made when "landscape" is 0, then true), and the sky of its preset. The data folder ends with
// '/'. False (reported) when the stage cannot be read.
bool WorldTestkit_fnBuildStageLandscape(const std::string& _strStageFile, const std::string& _strDataFolder,
                                        WorldTestkit_SStageLandscape& _roOut);
