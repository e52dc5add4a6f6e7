// Lights of mesh scenes and their payload.
#include "mesh/Light.h"

#include "mesh/MeshChunk.h"

#include "core/chunk/ChunkSave.h"

#include <algorithm>

namespace {

// Chunk ids of the light payload.
constexpr unsigned int g_uiTypeChunk = 161;
// These ids are part of the stored form, and Read and Write share them; a changed value would make
// Read pass over data saved before.
constexpr unsigned int g_uiPositionChunk = 162;
constexpr unsigned int g_uiDirectionChunk = 163;
constexpr unsigned int g_uiAmbientChunk = 164;
constexpr unsigned int g_uiDiffuseChunk = 165;
constexpr unsigned int g_uiSpecularChunk = 166;

} // namespace

void Msh_CLight::SetName(const char* _szName)
{
    if (_szName != nullptr)
        m_oName.m_fn_vSet(_szName);
}

void Msh_CLight::CopyFrom(const Msh_CLight& _roOther)
{
    // The one conditional copy: a light that already has a name keeps it, while the type and
    // vectors are overwritten. The scene pointer stays this light's own.
    if (!m_oName.m_fn_bIsSet())
        m_oName = _roOther.m_oName;
    m_iType = _roOther.m_iType;
    std::copy_n(_roOther.m_afAmbient, 3, m_afAmbient);
    std::copy_n(_roOther.m_afDiffuse, 3, m_afDiffuse);
    std::copy_n(_roOther.m_afSpecular, 3, m_afSpecular);
    std::copy_n(_roOther.m_afPosition, 3, m_afPosition);
    std::copy_n(_roOther.m_afDirection, 3, m_afDirection);
}

void Msh_CLight::Read(Chk_CLoad& _roLoad)
{
    // Children are told apart by id, so their order does not matter. A child that is absent leaves
    // its member as it was, so values from an earlier use of the object survive.
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiTypeChunk: m_iType = Msh_fnReadInt(_roLoad); break;
        case g_uiPositionChunk: Msh_fnReadFloats(_roLoad, m_afPosition, 3); break;
        case g_uiDirectionChunk: Msh_fnReadFloats(_roLoad, m_afDirection, 3); break;
        case g_uiAmbientChunk: Msh_fnReadFloats(_roLoad, m_afAmbient, 3); break;
        case g_uiDiffuseChunk: Msh_fnReadFloats(_roLoad, m_afDiffuse, 3); break;
        case g_uiSpecularChunk: Msh_fnReadFloats(_roLoad, m_afSpecular, 3); break;
        default: break;
        }
    });
}

void Msh_CLight::Write(Chk_CSave& _roSave) const
{
    // Any type other than the three constants, such as the initial 0, is stored with its colours
    // but with neither position nor direction.
    Msh_fnWriteIntChunk(_roSave, g_uiTypeChunk, m_iType);
    // A point light has a position, a directional light a direction, a spot light both.
    if (m_iType == MSH_LIGHT_POINT || m_iType == MSH_LIGHT_SPOT)
        Msh_fnWriteFloatsChunk(_roSave, g_uiPositionChunk, m_afPosition, 3);
    // The direction of a point light and the position of a directional light are not stored, so a
    // newly constructed light reads them back as zeros.
    if (m_iType == MSH_LIGHT_SPOT || m_iType == MSH_LIGHT_DIRECTIONAL)
        Msh_fnWriteFloatsChunk(_roSave, g_uiDirectionChunk, m_afDirection, 3);
    Msh_fnWriteFloatsChunk(_roSave, g_uiAmbientChunk, m_afAmbient, 3);
    Msh_fnWriteFloatsChunk(_roSave, g_uiDiffuseChunk, m_afDiffuse, 3);
    Msh_fnWriteFloatsChunk(_roSave, g_uiSpecularChunk, m_afSpecular, 3);
}

bool Msh_CLight::operator==(const Msh_CLight& _roOther) const
{
    const auto fnSame = [](const float* _afA, const float* _afB) { return std::equal(_afA, _afA + 3, _afB); };
    // Floats are compared exactly, without a tolerance. Position and direction count for every
    // type, even where Write leaves one out, so a directional light with a non-zero position
    // differs from its reloaded copy. The scene is not compared.
    return m_oName == _roOther.m_oName && m_iType == _roOther.m_iType && fnSame(m_afAmbient, _roOther.m_afAmbient) &&
           fnSame(m_afDiffuse, _roOther.m_afDiffuse) && fnSame(m_afSpecular, _roOther.m_afSpecular) &&
           fnSame(m_afPosition, _roOther.m_afPosition) && fnSame(m_afDirection, _roOther.m_afDirection);
}
