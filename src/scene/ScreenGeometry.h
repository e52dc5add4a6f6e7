// Geometry drawn in pixels over the 3D view (cursors, overlays, the minimap's marks): textured
// and coloured rectangles, placed from the top left of the render target and drawn in order by
// a screen-space camera.
#pragma once

#include "scene/Color.h"
#include "scene/Geometry.h"

#include <vector>

class Scene_CScreenRect
{
public:
    bool operator==(const Scene_CScreenRect&) const = default;

    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    // Texture coordinates of the top-left and bottom-right corners.
    float m_fU0 = 0.0f;
    float m_fV0 = 0.0f;
    float m_fU1 = 1.0f;
    float m_fV1 = 1.0f;
    Scene_CColor m_oColor;
    // When set, the four corners below (fractions of the render target from its top left, so
    // any quad, turned or not) replace the rectangle's placement; they take the texture
    // coordinates (U0, V0), (U1, V0), (U1, V1), (U0, V1) in turn. Made at run time, never
    // written to a scene file.
    bool m_bFreeCorners = false;
    float m_afCornerX[4] = {};
    float m_afCornerY[4] = {};
};

class Scene_CScreenGeometry : public Scene_CGeometry
{
public:
    SCENE_DECLARE_KIND

    std::vector<Scene_CScreenRect> m_vecRects;
    // The rectangles the drawn data was last built from (the renderer builds it again only
    // when they differ).
    std::vector<Scene_CScreenRect> m_vecBuiltRects;
    // The render target size the drawn data was built for (free corners follow it).
    int m_iBuiltTargetWidth = 0;
    int m_iBuiltTargetHeight = 0;

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CScreenGeometry(*this); }
};
