// The checks the GPU devices make on what their callers hand them.
#include "platform/gl/GpuDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

// Checks what callers hand a device before it is used; each refusal is reported through VZ_CHECK
// and answered with false. A texture has its sides checked before its pixels. A draw has its
// counts checked first, then its pointers, then its indices, because each step relies on the one
// before.
bool Plat_fnCheckGpuTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels, int _iMaxSize)
{
    if (!VZ_CHECK(_iWidth > 0 && _iHeight > 0 && _iWidth <= _iMaxSize && _iHeight <= _iMaxSize,
                  Basic_fnFormat("GPU : texture of %dx%d refused (sides from 1 to %d)", _iWidth, _iHeight, _iMaxSize)))
        return false;
    return VZ_CHECK(_puiPixels != nullptr, "GPU : texture without pixels");
}

bool Plat_fnCheckGpuDraw(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices,
                         int _iFirstIndex, int _iTriangleCount)
{
    if (!VZ_CHECK(_iTriangleCount >= 0 && _iFirstIndex >= 0 && _iVertexCount >= 0,
                  Basic_fnFormat("GPU : draw of %d triangles from index %d over %d vertices refused", _iTriangleCount,
                                 _iFirstIndex, _iVertexCount)))
        return false;
    // An empty draw is valid even with null pointers, so this comes before they are checked.
    if (_iTriangleCount == 0)
        return true;
    if (!VZ_CHECK(_poVertices != nullptr && _puwIndices != nullptr, "GPU : draw without vertices or indices"))
        return false;
    // Three indices per triangle: 2 triangles from index 6 cover 6 to 11.
    const int iEnd = _iFirstIndex + 3 * _iTriangleCount;
    for (int i = _iFirstIndex; i < iEnd; ++i)
        if (!VZ_CHECK(_puwIndices[i] < _iVertexCount,
                      Basic_fnFormat("GPU : index %d (at %d) beyond the %d vertices of a draw", _puwIndices[i], i,
                                     _iVertexCount)))
            return false;
    return true;
}
