// Cameras of mesh scenes and their payload.
#include "mesh/Camera.h"

#include "mesh/MeshChunk.h"

#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>

namespace {

constexpr unsigned int g_uiMatrixChunk = 1;
constexpr unsigned int g_uiFactorChunk = 2;

} // namespace

Msh_CCamera::Msh_CCamera(Msh_Scene* _poScene) : m_poScene(_poScene) {}

void Msh_CCamera::SetName(const char* _szName)
{
    if (_szName != nullptr)
        m_oName.m_fn_vSet(_szName);
}

void Msh_CCamera::SetMatrix(const float* _afMatrix)
{
    std::copy_n(_afMatrix, 16, m_afMatrix);
}

void Msh_CCamera::Copy(const Msh_CCamera& _roOther)
{
    if (!m_oName.m_fn_bIsSet())
        m_oName = _roOther.m_oName;
    m_fFactor = _roOther.m_fFactor;
    SetMatrix(_roOther.m_afMatrix);
}

void Msh_CCamera::Load(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        if (_uiId == g_uiFactorChunk)
            m_fFactor = Msh_fnReadFloat(_roLoad);
        else if (_uiId == g_uiMatrixChunk)
            Msh_fnReadFloats(_roLoad, m_afMatrix, 16);
    });
}

void Msh_CCamera::Save(Chk_CSave& _roSave) const
{
    Msh_fnWriteFloatsChunk(_roSave, g_uiFactorChunk, &m_fFactor, 1);
    Msh_fnWriteFloatsChunk(_roSave, g_uiMatrixChunk, m_afMatrix, 16);
}

bool Msh_CCamera::operator==(const Msh_CCamera& _roOther) const
{
    return m_oName == _roOther.m_oName && m_fFactor == _roOther.m_fFactor &&
           std::equal(m_afMatrix, m_afMatrix + 16, _roOther.m_afMatrix);
}
