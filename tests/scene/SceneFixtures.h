// Small scenes shared by the scene graph's tests: a unit quad and a camera.
#pragma once

#include "scene/Camera.h"
#include "scene/TriShape.h"

// A unit quad in the plane x = _fX, facing -x (towards a camera at the origin looking along +x).
inline Scene_CTriShape* SceneTest_fnMakeQuad(float _fX)
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{_fX, -0.5f, -0.5f}, {_fX, 0.5f, -0.5f}, {_fX, 0.5f, 0.5f}, {_fX, -0.5f, 0.5f}});
    // Counter-clockwise seen from -x: the face normal (B - A) x (C - A) points to -x.
    poData->SetTriangles({{0, 2, 1}, {0, 3, 2}});
    return new Scene_CTriShape(poData);
}

// A camera at _roEye looking at _roTarget, z up, frustum (-0.5, 0.5, 0.375, -0.375, 1, 5000).
inline Scene_CCamera* SceneTest_fnMakeCamera(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget)
{
    auto* poCamera = new Scene_CCamera();
    poCamera->SetTranslate(_roEye);
    poCamera->Update(0.0f);
    poCamera->SetViewFrustum({-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 5000.0f, false});
    poCamera->LookAtWorldPoint(_roTarget, {0.0f, 0.0f, 1.0f});
    poCamera->Update(0.0f);
    return poCamera;
}
