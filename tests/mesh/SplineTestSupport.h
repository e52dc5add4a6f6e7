// Test support of the mesh spline: paths made of straight segments along x, their heights given
// per vertex, the second curve 5 units beside the first.
#pragma once

#include "mesh/Spline.h"

#include <functional>
#include <vector>

// The road's width between the two curves.
constexpr float g_fTestRoadWidth = 5.0f;

// n vertices spread evenly over the length along x, vertex i at height _fnHeight(i); each
// segment runs straight to the next vertex (B the step, C 0), the last one continues the one
// before it.
inline void fnFillStraightSpline(Msh_Spline& _roSpline, int _iNumVertices, float _fLength,
                                 const std::function<float(int)>& _fnHeight)
{
    _roSpline.m_fn_vSetNumVertices(_iNumVertices);
    _roSpline.m_fn_vSetLength(_fLength);
    const float fStep = _iNumVertices > 1 ? _fLength / static_cast<float>(_iNumVertices - 1) : 0.0f;
    for (int i = 0; i < _iNumVertices; ++i)
    {
        const Basic_CVector oPoint(fStep * static_cast<float>(i), _fnHeight(i), 0.0f);
        _roSpline.m_fn_poGetVertices()[i] = oPoint;
        _roSpline.m_fn_poGetVertices2()[i] = oPoint + Basic_CVector(0.0f, 0.0f, g_fTestRoadWidth);
    }
    for (int i = 0; i < _iNumVertices; ++i)
    {
        const int iNext = i + 1 < _iNumVertices ? i + 1 : i;
        const int iFrom = i + 1 < _iNumVertices ? i : (i > 0 ? i - 1 : i);
        const Basic_CVector oStep = _roSpline.m_fn_poGetVertices()[iNext] - _roSpline.m_fn_poGetVertices()[iFrom];
        _roSpline.m_fn_poGetB()[i] = oStep;
        _roSpline.m_fn_poGetB2()[i] = oStep;
    }
}

// A flat path at one height.
inline void fnFillFlatSpline(Msh_Spline& _roSpline, int _iNumVertices, float _fLength, float _fHeight)
{
    fnFillStraightSpline(_roSpline, _iNumVertices, _fLength, [_fHeight](int) { return _fHeight; });
}
