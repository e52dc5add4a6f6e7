// The vertex tween.
#include "gui/draw/Tween.h"

#include "core/basic/Assert.h"

#include <algorithm>

// Blends the positions of two vertex lists into an array owned here and offers it as a drawable
// list. The constructor only stores the two pointers, so both lists must outlive the tween, and
// all checks wait until m_fn_vTween. The first successful call with vertices sizes the array and
// copies list A's description; later calls rewrite vertices only, so a changed format or index
// pointer in A is not picked up.
MultiAPI_CTween::MultiAPI_CTween(MultiAPI_CPrimitiveList* _poListA, MultiAPI_CPrimitiveList* _poListB)
    : m_poListA(_poListA), m_poListB(_poListB)
{
}

void MultiAPI_CTween::m_fn_vTween(float _fAlpha)
{
    if (!VZ_CHECK(m_poListA != nullptr && m_poListB != nullptr, "Tweening incompatible datas"))
        return;
    const MultiAPI_CPrimitiveList& roA = *m_poListA;
    const MultiAPI_CPrimitiveList& roB = *m_poListB;
    if (!VZ_CHECK(roA.m_iVertexCount == roB.m_iVertexCount && roA.m_iVertexCount >= 0, "Tweening incompatible datas"))
        return;
    if (!VZ_CHECK(roA.m_iStride == static_cast<int>(sizeof(MultiAPI_CVERTEX)) &&
                      roB.m_iStride == static_cast<int>(sizeof(MultiAPI_CVERTEX)),
                  "Tween avec un type de vertex inconnu"))
        return;
    // A NaN alpha fails both comparisons and is refused too.
    if (!VZ_CHECK(_fAlpha >= 0.0f && _fAlpha <= 1.0f, "Tween alpha faux"))
        return;
    if (!VZ_CHECK(roA.m_iVertexCount == 0 || (roA.m_pVertices != nullptr && roB.m_pVertices != nullptr),
                  "Tweening incompatible datas"))
        return;
    if (m_vecVertices.empty())
    {
        m_vecVertices.resize(static_cast<std::size_t>(roA.m_iVertexCount));
        m_oOutput.m_iListId = roA.m_iListId;
        m_oOutput.m_iPrimitiveCount = roA.m_iPrimitiveCount;
        m_oOutput.m_iIndexCount = roA.m_iIndexCount;
        m_oOutput.m_poVertexFormat = roA.m_poVertexFormat;
        m_oOutput.m_iVertexCount = roA.m_iVertexCount;
        m_oOutput.m_iStride = roA.m_iStride;
        m_oOutput.m_iVertexBufferHandle = roA.m_iVertexBufferHandle;
        m_oOutput.m_iIndexBufferHandle = roA.m_iIndexBufferHandle;
        m_oOutput.m_pui16Indices = roA.m_pui16Indices;
        m_oOutput.m_iIndexCapacity = roA.m_iIndexCapacity;
        m_oOutput.m_iFirstIndex = roA.m_iFirstIndex;
        // Only the vertex array is the tween's own; the index array and the buffer handles remain
        // those of list A.
        m_oOutput.m_pVertices = m_vecVertices.data();
    }
    // The output was sized by the first tween; a list A grown since then only tweens what fits.
    const std::size_t uiCount = std::min(m_vecVertices.size(), static_cast<std::size_t>(roA.m_iVertexCount));
    const auto* poA = static_cast<const MultiAPI_CVERTEX*>(roA.m_pVertices);
    const auto* poB = static_cast<const MultiAPI_CVERTEX*>(roB.m_pVertices);
    const float fKeep = 1.0f - _fAlpha;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        MultiAPI_CVERTEX& roOut = m_vecVertices[i];
        // The whole vertex is copied first, so normal, colour and texture pair come from A
        // unblended. With alpha 0.25, x = 4 in A and 8 in B gives 3 + 2 = 5.
        roOut = poA[i];
        roOut.x = poA[i].x * fKeep + poB[i].x * _fAlpha;
        roOut.y = poA[i].y * fKeep + poB[i].y * _fAlpha;
        roOut.z = poA[i].z * fKeep + poB[i].z * _fAlpha;
    }
}
