// A geometry drawn as a particle system: points drawn as quads facing the camera, over shared
// particle data.
#pragma once

#include "scene/Geometry.h"
#include "scene/ParticlesData.h"

class Scene_CParticles : public Scene_CGeometry
{
public:
    SCENE_DECLARE_KIND

    explicit Scene_CParticles(Scene_CParticlesData* _poData = nullptr) : Scene_CGeometry(0, true) { SetModelData(_poData); }
    Scene_CParticlesData* GetParticlesData() const { return dynamic_cast<Scene_CParticlesData*>(GetModelData()); }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CParticles(*this); }
};
