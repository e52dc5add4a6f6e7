// Animation instances and their payload.
#include "mesh/AnimationInstance.h"

#include "mesh/MeshChunk.h"

#include "core/chunk/ChunkSave.h"

#include <algorithm>

namespace {

constexpr unsigned int g_uiIndexChunk = 81;
constexpr unsigned int g_uiMatrixChunk = 82;

} // namespace

void Msh_CAnimationInstance::SetMatrix(const float* _afMatrix)
{
    std::copy_n(_afMatrix, 16, m_afMatrix);
}

// A child that is absent leaves its field as it stood, which for a new instance means index -1 or
// the identity. Ids other than 81 and 82 change nothing here.
void Msh_CAnimationInstance::Read(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        if (_uiId == g_uiIndexChunk)
            m_iAnimationIndex = Msh_fnReadInt(_roLoad);
        else if (_uiId == g_uiMatrixChunk)
            Msh_fnReadFloats(_roLoad, m_afMatrix, 16);
    });
}

// Both chunks are written even when they hold the defaults.
void Msh_CAnimationInstance::Write(Chk_CSave& _roSave) const
{
    Msh_fnWriteIntChunk(_roSave, g_uiIndexChunk, m_iAnimationIndex);
    Msh_fnWriteFloatsChunk(_roSave, g_uiMatrixChunk, m_afMatrix, 16);
}
