// Small landscapes set by hand for tests and benchmarks: a grid of a few cells over chosen bounds,
// with heights from a function, climates without images, and the scene it hangs under.
#pragma once

#include "world/landscape/Landscape.h"

#include <functional>
#include <memory>

struct WorldTestkit_SLandscapeShape
{
    // One tile of this many cells along each axis.
    std::uint16_t m_usCells = 10;
    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fMaxX = 100.0f;
    float m_fMaxY = 100.0f;
    float m_fMinZ = 0.0f;
    float m_fMaxZ = 100.0f;
    bool m_bNoVertexInfo = false;
    // The climate records (without images) are made when set.
    bool m_bClimates = true;
};

// The scene node of a hand-set landscape (kept alive by the landscape's owner).
Scene_TPointer<Scene_CNode> WorldTestkit_fnMakeScene();

// A landscape laid out by the shape under _poScene, flat at height 0.
std::unique_ptr<CLandscape> WorldTestkit_fnMakeLandscape(const WorldTestkit_SLandscapeShape& _roShape, Scene_CNode* _poScene);

// Sets every vertex height from (i, j).
void WorldTestkit_fnSetHeights(CLandscape& _roLandscape, const std::function<float(int, int)>& _rfnHeight);
