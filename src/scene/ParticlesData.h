// Vertex data of a particle system: a position, colour and size per particle; the first active
// count of them are alive and drawn (as quads facing the camera).
#pragma once

#include "scene/GeometryData.h"

#include <vector>

class Scene_CParticlesData : public Scene_CGeometryData
{
public:
    Scene_CParticlesData() = default;

    Scene_CGeometryData* CreateClone() const override { return new Scene_CParticlesData(*this); }
    bool operator==(const Scene_CParticlesData& _roOther) const
    {
        return Scene_CGeometryData::operator==(_roOther) && m_vecSizes == _roOther.m_vecSizes;
    }

    // One size (world units across) per particle.
    std::vector<float> m_vecSizes;

protected:
    Scene_CParticlesData(const Scene_CParticlesData&) = default;
};
