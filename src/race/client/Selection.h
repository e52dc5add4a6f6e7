// Which riders the player's drag rectangle holds, and how deep a point lies in a camera's view.
#pragma once

#include <set>
#include <vector>

class CRaceSpline;
class IRC2_CCyclist;
class Scene_CCamera;
class Scene_CPoint3;

// Selects, among the riders given, those whose place on the road the camera projects inside the
// window rectangle (pixels from the top left of a window of that size); points the camera cannot
// project are outside. The selection is emptied first; an empty window selects nobody.
void IRC2_fn_vSelectCyclistsInWindow(const Scene_CCamera& _roCamera, const CRaceSpline& _roSpline,
                                     const std::vector<IRC2_CCyclist*>& _roCyclists, int _iLeft, int _iTop, int _iRight,
                                     int _iBottom, int _iWidth, int _iHeight, std::set<IRC2_CCyclist*>& _rsetSelection);

// The depth of a world point through a camera's world-to-camera matrix, 0 to 1.
float IRC2_fn_fGetDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera);
