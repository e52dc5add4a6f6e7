// A geometry drawn as a list of triangles over shared triangle data.
#pragma once

#include "scene/Geometry.h"
#include "scene/TriShapeData.h"

class Scene_CTriShape : public Scene_CGeometry
{
public:
    SCENE_DECLARE_KIND

    explicit Scene_CTriShape(Scene_CTriShapeData* _poData = nullptr) { SetModelData(_poData); }
    Scene_CTriShapeData* GetTriData() const { return dynamic_cast<Scene_CTriShapeData*>(GetModelData()); }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CTriShape(*this); }
};
