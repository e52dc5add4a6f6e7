// Small landscapes set by hand.
#include "world/testkit/HandSetLandscape.h"

Scene_TPointer<Scene_CNode> WorldTestkit_fnMakeScene()
{
    return Scene_TPointer<Scene_CNode>(new Scene_CNode());
}

std::unique_ptr<CLandscape> WorldTestkit_fnMakeLandscape(const WorldTestkit_SLandscapeShape& _roShape, Scene_CNode* _poScene)
{
    auto poLandscape = std::make_unique<CLandscape>(nullptr, _roShape.m_bNoVertexInfo);
    poLandscape->SetSceneAndSun(_poScene);
    // The climates, when asked for, are made before RegenTerrain lays out the grid, the same order
    // the stage landscape keeps.
    if (_roShape.m_bClimates)
        poLandscape->InitClimates();
    poLandscape->RegenTerrain(_roShape.m_fMinX, _roShape.m_fMinY, _roShape.m_fMinZ, _roShape.m_fMaxX, _roShape.m_fMaxY,
                              _roShape.m_fMaxZ, 25.0f, 150, _roShape.m_usCells);
    return poLandscape;
}

void WorldTestkit_fnSetHeights(CLandscape& _roLandscape, const std::function<float(int, int)>& _rfnHeight)
{
    // The function gets vertex indices, not world positions, once per vertex with y running
    // fastest, so one that keeps state sees a whole column of y before x moves on.
    for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
        for (int iY = 0; iY < _roLandscape.m_iNumVertsY; ++iY)
            _roLandscape.SetHeight(iX, iY, _rfnHeight(iX, iY));
}
