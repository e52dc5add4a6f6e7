// TransparentBuffer: holds back transparent objects during a pass and draws them farthest
// first when it is flushed, after turning each object's faces farthest first as well.
#pragma once

#include "gui/draw/Batch.h"
#include "gui/draw/Command.h"

#include "core/tools/Basic3D.h"

#include <cstdint>
#include <vector>

class MultiAPI_CDevice;
class MultiAPI_CPrimitiveList;

// An object the buffer sorts: its centre, its faces (three indices each in its list) with one
// centre per face, and the chain that draws it.
struct MultiAPI_CTransparentItem
{
    Basic_CVector m_oCentre;
    MultiAPI_CPrimitiveList* m_poList = nullptr;
    const Basic_CVector* m_poFaceCentres = nullptr; // m_poList's primitive count of them
    MultiAPI_CCommand* m_poChain = nullptr;
};

class TransparentBuffer : public MultiAPI_CBatch
{
public:
    // Room for _iBuffers objects; 16 or less is reported ("Bad parameter.") and 17 is used.
    // Objects deeper than the distance limit keep their face order.
    TransparentBuffer(MultiAPI_CDevice* _poDevice, float _fDistanceLimit, int _iBuffers);

    void m_fn_vSetDistanceLimit(float _fLimit) { m_fDistanceLimit = _fLimit; }
    // The object's view depth: its centre through the top of the device's matrix stack, then
    // the view matrix the device answers code 42 with.
    float m_fn_fGetViewDepth(const MultiAPI_CTransparentItem& _roItem);
    // Sorts the object's faces farthest first (see the source) and keeps it for the flush.
    // False, reported, when the buffer is full (the caller then draws it itself).
    bool m_fn_bAdd(MultiAPI_CTransparentItem* _poItem);
    // Draws the kept objects farthest first and empties the buffer.
    void m_fn_vFlush();

    int m_fn_iGetNumItems() const { return static_cast<int>(m_iNumItems); }
    std::int64_t m_fn_iGetSortedFaces() const { return m_iSortedFaces; }

private:
    struct SEntry
    {
        MultiAPI_CCommand* m_poChain = nullptr;
        float m_fDepth = -1.0f;
        MultiAPI_CTransparentItem* m_poItem = nullptr;
    };

    // The matrix taking object space to view space: stack top × view; false without a view.
    bool m_fn_bGetObjectToView(Basic_CMatrix* _poOut);
    void m_fn_vSortFaces(MultiAPI_CTransparentItem& _roItem, const Basic_CMatrix& _roToView);

    MultiAPI_CDevice* m_poDevice;
    float m_fDistanceLimit;
    std::vector<SEntry> m_vecEntries;
    std::int32_t m_iNumItems = 0;
    std::int64_t m_iSortedFaces = 0;
};
