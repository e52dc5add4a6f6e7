// A geometry drawn as lines over shared line data (vertices joined where their flags say).
#pragma once

#include "scene/Geometry.h"
#include "scene/LinesData.h"

class Scene_CLines : public Scene_CGeometry
{
public:
    SCENE_DECLARE_KIND

    explicit Scene_CLines(Scene_CLinesData* _poData = nullptr) : Scene_CGeometry(0, false) { SetModelData(_poData); }
    Scene_CLinesData* GetLinesData() const { return dynamic_cast<Scene_CLinesData*>(GetModelData()); }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CLines(*this); }
};
