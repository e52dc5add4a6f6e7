// A culler that orders what it gathers for drawing: opaque geometry first, in the order it was
// found, then blended geometry (an alpha property with blending and without the no-sorter
// flag) far to near along the camera's direction, so that what lies behind shows through.
#pragma once

#include "scene/Culler.h"

class Scene_CAlphaAccumulator : public Scene_CCuller
{
public:
    using Scene_CCuller::Scene_CCuller;

    void Append(Scene_CGeometry& _roGeometry) override;
    // Puts the sorted blended geometry after the opaque in the visible list.
    void Finish();

private:
    std::vector<Scene_CGeometry*> m_vecBlended;
};
