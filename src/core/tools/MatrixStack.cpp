// The matrix stack's levels.
#include "core/tools/MatrixStack.h"

#include "core/basic/Assert.h"

Basic_CMatrixStack::Basic_CMatrixStack(Mem_CBlock* _poOwner, int _iMatrixStackSize)
    : m_poOwner(_poOwner), m_iSize(_iMatrixStackSize)
{
    VZ_ASSERT(_iMatrixStackSize>0, "Bad parameter.");
    if (m_iSize < 1)
        m_iSize = 1;
    // Every level starts as the identity; level 0 is the one the device draws with first.
    m_aoMatrices.resize(static_cast<std::size_t>(m_iSize));
    m_aiLevelValues.assign(static_cast<std::size_t>(m_iSize), 0);
}

Basic_CMatrix* Basic_CMatrixStack::m_fn_poGetMatrix(int _iLevel)
{
    return m_fn_bHasLevel(_iLevel) ? &m_aoMatrices[static_cast<std::size_t>(_iLevel)] : nullptr;
}

int* Basic_CMatrixStack::m_fn_piGetLevelValue(int _iLevel)
{
    return m_fn_bHasLevel(_iLevel) ? &m_aiLevelValues[static_cast<std::size_t>(_iLevel)] : nullptr;
}
