// The transparent buffer.
#include "gui/draw/TransparentBuffer.h"

#include "gui/draw/Device.h"

#include "core/basic/Assert.h"
#include "core/tools/MatrixStack.h"

#include <algorithm>
#include <numeric>

namespace {
// Queued objects are drawn in order of falling view depth, so nearer ones blend over farther ones.
// Adding an item takes its depth from the device's matrices at that moment and, up to the distance
// limit, rewrites the object's index buffer in face order; the flush then sorts the entries and
// runs their chains. m_iNumItems separates the used front of m_vecEntries from its free slots. The
// entries hold plain pointers, so each chain must stay alive until the flush.
constexpr int TRANSPARENT_BUFFER_MIN = 17;

// The third component of the row vector (x, y, z, 1) times the matrix. With no rotation and
// m[3][2] = 10, a point at z = 5 has depth 15.
float fnDepthOf(const Basic_CVector& _roPoint, const Basic_CMatrix& _roToView)
{
    return _roPoint.x * _roToView.m[0][2] + _roPoint.y * _roToView.m[1][2] + _roPoint.z * _roToView.m[2][2] +
           _roToView.m[3][2];
}
} // namespace

TransparentBuffer::TransparentBuffer(MultiAPI_CDevice* _poDevice, float _fDistanceLimit, int _iBuffers)
    : m_poDevice(_poDevice), m_fDistanceLimit(_fDistanceLimit)
{
    if (!VZ_CHECK(_iBuffers >= TRANSPARENT_BUFFER_MIN, "Bad parameter."))
        _iBuffers = TRANSPARENT_BUFFER_MIN;
    m_vecEntries.resize(static_cast<std::size_t>(_iBuffers));
}

bool TransparentBuffer::m_fn_bGetObjectToView(Basic_CMatrix* _poOut)
{
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_GetViewMatrix, nullptr, nullptr);
    const auto* poView = static_cast<const Basic_CMatrix*>(m_poDevice->m_fn_poGetCommand()->data);
    if (!VZ_CHECK(poView != nullptr, "No view matrix."))
        return false;
    // With no stack, or no matrix at its depth, the view matrix alone is used, as if the object
    // stood in world space.
    Basic_CMatrixStack* poStack = m_poDevice->m_fn_poGetMatrixStack();
    const Basic_CMatrix* poTop = poStack != nullptr ? poStack->m_fn_poGetMatrix(poStack->m_fn_iGetDepth()) : nullptr;
    if (poTop == nullptr)
    {
        *_poOut = *poView;
        return true;
    }
    // Row vectors: the stack's matrix applies first.
    Math_fnMatrixMultiply44(poTop, poView, _poOut);
    return true;
}

float TransparentBuffer::m_fn_fGetViewDepth(const MultiAPI_CTransparentItem& _roItem)
{
    Basic_CMatrix oToView;
    if (!m_fn_bGetObjectToView(&oToView))
        return 0.0f;
    return fnDepthOf(_roItem.m_oCentre, oToView);
}

bool TransparentBuffer::m_fn_bAdd(MultiAPI_CTransparentItem* _poItem)
{
    if (!VZ_CHECK(_poItem != nullptr, "Bad parameter."))
        return false;
    if (!VZ_CHECK(m_iNumItems < static_cast<int>(m_vecEntries.size()), "Transparent buffer full."))
        return false;
    Basic_CMatrix oToView;
    const bool bHasView = m_fn_bGetObjectToView(&oToView);
    // Without a view matrix the object is still kept, at depth 0 and with its faces unsorted.
    const float fDepth = bHasView ? fnDepthOf(_poItem->m_oCentre, oToView) : 0.0f;
    if (bHasView && fDepth <= m_fDistanceLimit)
        m_fn_vSortFaces(*_poItem, oToView);
    SEntry& roEntry = m_vecEntries[static_cast<std::size_t>(m_iNumItems++)];
    roEntry.m_poChain = _poItem->m_poChain;
    roEntry.m_fDepth = fDepth;
    roEntry.m_poItem = _poItem;
    return true;
}

void TransparentBuffer::m_fn_vSortFaces(MultiAPI_CTransparentItem& _roItem, const Basic_CMatrix& _roToView)
{
    MultiAPI_CPrimitiveList* poList = _roItem.m_poList;
    if (poList == nullptr || _roItem.m_poFaceCentres == nullptr || poList->m_iPrimitiveCount <= 1)
        return;
    const int iFaces = poList->m_iPrimitiveCount;
    std::vector<float> vecDepths(static_cast<std::size_t>(iFaces));
    for (int i = 0; i < iFaces; ++i)
        vecDepths[static_cast<std::size_t>(i)] = fnDepthOf(_roItem.m_poFaceCentres[i], _roToView);
    // Equal depths count as sorted, so faces already in order cost no index buffer lock.
    if (std::is_sorted(vecDepths.begin(), vecDepths.end(), std::greater<float>()))
        return;
    std::vector<int> vecOrder(static_cast<std::size_t>(iFaces));
    std::iota(vecOrder.begin(), vecOrder.end(), 0);
    std::stable_sort(vecOrder.begin(), vecOrder.end(), [&vecDepths](int _iA, int _iB) {
        return vecDepths[static_cast<std::size_t>(_iA)] > vecDepths[static_cast<std::size_t>(_iB)];
    });
    // The device answers the lock with the index array in the command's data.
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_LockIndices, poList, nullptr);
    void* pAnswer = m_poDevice->m_fn_poGetCommand()->data;
    // Data that still equals the list argument counts as no answer; writing there would overwrite
    // the list itself.
    if (!VZ_CHECK(pAnswer != nullptr && pAnswer != poList, "IB not locked."))
        return;
    auto* pui16Indices = static_cast<std::uint16_t*>(pAnswer) + poList->m_iFirstIndex;
    // The shuffle reads from a copy, since writing in place would destroy triples still to be
    // read. With vecOrder = {2, 0, 1}, new face 0 takes old indices 6 to 8.
    const std::vector<std::uint16_t> vecOld(pui16Indices, pui16Indices + 3 * static_cast<std::size_t>(iFaces));
    for (int i = 0; i < iFaces; ++i)
        for (int k = 0; k < 3; ++k)
            pui16Indices[3 * i + k] = vecOld[3 * static_cast<std::size_t>(vecOrder[static_cast<std::size_t>(i)]) + static_cast<std::size_t>(k)];
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_UnlockIndices, poList, nullptr);
    m_iSortedFaces += iFaces;
}

void TransparentBuffer::m_fn_vFlush()
{
    // A stable sort keeps objects of equal depth in the order they were added, and only the used
    // entries take part.
    std::stable_sort(m_vecEntries.begin(), m_vecEntries.begin() + m_iNumItems,
                     [](const SEntry& _roA, const SEntry& _roB) { return _roA.m_fDepth > _roB.m_fDepth; });
    for (int i = 0; i < m_iNumItems; ++i)
    {
        if (!VZ_CHECK(i < static_cast<int>(m_vecEntries.size()), "Error in transparent buffer."))
            break;
        m_poDevice->m_fn_vExecute(m_vecEntries[static_cast<std::size_t>(i)].m_poChain);
    }
    for (int i = 0; i < m_iNumItems; ++i)
        m_vecEntries[static_cast<std::size_t>(i)] = SEntry();
    m_iNumItems = 0;
}
