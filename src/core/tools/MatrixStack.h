// The drawing device's stack of matrices. The stack only holds the levels; pushing and
// popping are the device's, which moves the depth and the counter itself.
#pragma once

#include "core/tools/Basic3D.h"

#include <vector>

class Mem_CBlock;

class Basic_CMatrixStack
{
public:
    // A size below 1 is reported and one level is made instead.
    Basic_CMatrixStack(Mem_CBlock* _poOwner, int _iMatrixStackSize);

    Mem_CBlock* m_fn_poGetOwner() const { return m_poOwner; }
    int m_fn_iGetSize() const { return m_iSize; }
    // The matrix of a level; null outside the stack.
    Basic_CMatrix* m_fn_poGetMatrix(int _iLevel);
    // The device's value of a level; null outside the stack.
    int* m_fn_piGetLevelValue(int _iLevel);

    int m_fn_iGetDepth() const { return m_iDepth; }
    void m_fn_vSetDepth(int _iDepth) { m_iDepth = _iDepth; }
    int m_fn_iGetCounter() const { return m_iCounter; }
    void m_fn_vSetCounter(int _iCounter) { m_iCounter = _iCounter; }

private:
    bool m_fn_bHasLevel(int _iLevel) const { return _iLevel >= 0 && _iLevel < m_iSize; }

    Mem_CBlock* m_poOwner;
    std::vector<Basic_CMatrix> m_aoMatrices;
    std::vector<int> m_aiLevelValues;
    int m_iSize;
    int m_iDepth = 0;
    int m_iCounter = 0;
};
