// The camera of what is drawn in pixels over the 3D view: the screen geometry it holds, drawn
// in the order given, after the scene, with no culling.
#pragma once

#include "scene/Camera.h"
#include "scene/ScreenGeometry.h"

#include <vector>

class Scene_CScreenSpaceCamera : public Scene_CCamera
{
public:
    SCENE_DECLARE_KIND

    void AddScreenGeometry(Scene_CScreenGeometry* _poGeometry)
    {
        if (_poGeometry != nullptr)
            m_vecGeometry.emplace_back(_poGeometry);
    }
    bool RemoveScreenGeometry(Scene_CScreenGeometry* _poGeometry) { return std::erase(m_vecGeometry, _poGeometry) > 0; }
    const std::vector<Scene_TPointer<Scene_CScreenGeometry>>& GetScreenGeometry() const { return m_vecGeometry; }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CScreenSpaceCamera(*this); }

private:
    std::vector<Scene_TPointer<Scene_CScreenGeometry>> m_vecGeometry;
};
