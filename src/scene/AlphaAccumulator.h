// A culler that orders what it gathers for drawing: opaque geometry first, then blended geometry
// (an alpha property with blending and without the no-sorter flag) far to near along the
// camera's direction, so that what lies behind shows through.
// The opaque geometry keeps the order it was found in, or, when asked, is drawn near to far
// where that gives the same picture: geometry that tests and writes depth (less or equal, no
// stencil, no blending) hides what lies behind it whatever the order, so each run of it between
// two pieces of any other kind (the sky drawn without depth, a decal that writes none) is sorted
// by depth along the view, and the pixels it hides are rejected by the depth test before their
// colour is computed. The other pieces stay where they were, between the runs. The depth of a
// piece is that of its far side (its bound's centre plus its radius): a large piece that reaches
// far behind the others (the terrain, the road of a whole stage) is drawn after the small ones in
// front of it, whose pixels hide its own. By the bound's centre when asked (as before).
#pragma once

#include "scene/Culler.h"

#include <utility>
#include <vector>

class Scene_CAlphaAccumulator : public Scene_CCuller
{
public:
    using Scene_CCuller::Scene_CCuller;

    void Append(Scene_CGeometry& _roGeometry) override;
    // Puts the sorted blended geometry after the opaque in the visible list; the opaque
    // geometry near to far where the order does not change the picture when asked.
    void Finish(bool _bOpaqueNearToFar = false, bool _bByFarSide = true);
    // Whether a geometry hides what lies behind it whatever the order it is drawn in.
    static bool s_fn_bDepthOrdered(const Scene_CGeometry& _roGeometry);

private:
    std::vector<Scene_CGeometry*> m_vecBlended;
    std::vector<std::pair<float, Scene_CGeometry*>> m_vecDepths;
};
