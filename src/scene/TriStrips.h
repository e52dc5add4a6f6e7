// A geometry drawn as triangle strips over shared strip data.
#pragma once

#include "scene/Geometry.h"
#include "scene/TriStripsData.h"

// Hands its strip data to the base geometry as model data and gets it back through a dynamic_cast,
// which gives null for data of another type.
class Scene_CTriStrips : public Scene_CGeometry
{
public:
    SCENE_DECLARE_KIND

    explicit Scene_CTriStrips(Scene_CTriStripsData* _poData = nullptr) : Scene_CGeometry(0, false) { SetModelData(_poData); }
    Scene_CTriStripsData* GetTriStripsData() const { return dynamic_cast<Scene_CTriStripsData*>(GetModelData()); }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CTriStrips(*this); }
};
