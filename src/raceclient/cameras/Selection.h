// Which riders the player's drag rectangle holds, how deep a point lies in a camera's view and
// whether the drawn frame hides it.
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

// The depth of a world point in a camera's view as the drawing's depth buffer holds it: through
// the camera's view and projection, 0 at the near plane and 1 at the far one, limited to 0..1 (a
// point behind the camera gives 1).
float IRC2_fn_fGetDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera);

// The depth a point shows at in the frame the camera draws: its depth in view, or 1 when the
// camera's last drawn frame held, at the point's pixel, something nearer than the point by more
// than IRC2_s_fHiddenMargin metres (the point is hidden). The pixel is asked again for the next frame
// under the key (one per point a caller follows); before any frame answers, the point counts as
// shown.
inline constexpr float IRC2_s_fHiddenMargin = 3.0f;
float IRC2_fn_fGetShownDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera, unsigned _uiKey);
