// A material's texture stage and its stored flag and argument words.
#include "mesh/MaterialStage.h"

// Packs a stage's three switches into one flag word and its four codes into four bytes, and
// unpacks both. A non-zero switch is stored as 1, so wrap u 5 with bias 1 gives 5 and reads back
// as 1 and 1.
std::int32_t Msh_CMaterialStage::m_fn_iGetFlags() const
{
    return (m_bWrapU != 0 ? 1 : 0) | (m_bWrapV != 0 ? 2 : 0) | (m_bBias != 0 ? 4 : 0);
}

void Msh_CMaterialStage::m_fn_vSetFlags(std::int32_t _iFlags)
{
    m_bWrapU = _iFlags & 1;
    m_bWrapV = (_iFlags >> 1) & 1;
    m_bBias = (_iFlags >> 2) & 1;
}

void Msh_CMaterialStage::m_fn_vGetArgumentBytes(std::uint8_t* _acBytes) const
{
    // Just the low 8 bits survive: a code of 257 is stored as 1.
    _acBytes[0] = static_cast<std::uint8_t>(m_iFlag1);
    _acBytes[1] = static_cast<std::uint8_t>(m_iFlag2);
    _acBytes[2] = static_cast<std::uint8_t>(m_iBlend);
    _acBytes[3] = static_cast<std::uint8_t>(m_iCube);
}

void Msh_CMaterialStage::m_fn_vSetArgumentBytes(const std::uint8_t* _acBytes)
{
    m_iFlag1 = _acBytes[0];
    m_iFlag2 = _acBytes[1];
    m_iBlend = _acBytes[2];
    m_iCube = _acBytes[3];
}
