// A camera's view volume: the sides of its window at distance 1 (left, right, top, bottom),
// the near and far distances, and whether it projects orthographically (then the sides are
// distances in world units).
#pragma once

class Scene_CFrustum
{
public:
    bool operator==(const Scene_CFrustum&) const = default;

    float m_fLeft = -0.5f;
    float m_fRight = 0.5f;
    float m_fTop = 0.5f;
    float m_fBottom = -0.5f;
    float m_fNear = 1.0f;
    float m_fFar = 2.0f;
    bool m_bOrtho = false;
};

// The part of the render target a camera draws into, 0 to 1, bottom up.
class Scene_CViewport
{
public:
    bool operator==(const Scene_CViewport&) const = default;

    float m_fLeft = 0.0f;
    float m_fRight = 1.0f;
    float m_fTop = 1.0f;
    float m_fBottom = 0.0f;
};
