// The animation records of an animation buffer: levels, modules and elements read from the
// scene, with the command lists that build, draw and release their device buffers.
#include "gui/draw3d/Anim.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/LightKit.h"
#include "gui/draw3d/Progress.h"
#include "gui/draw3d/Report.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Frame.h"
#include "mesh/Module.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cmath>
#include <cstring>
#include <source_location>
#include <string>

namespace
{
// Turns a scene animation into nested records (levels, modules, elements) and wires the command
// lists that the device later runs to load, draw and release them. Building goes top down: a
// constructor creates its children, links their lists, and an Execute record in the parent points
// to the first child's list. After that, choosing a frame, setting lights or attaching a module
// only patches records already linked. Lists and callbacks hold raw pointers into these objects,
// so the objects must stay at their addresses while the device can use them.
constexpr int MAX_LODS = 128;
constexpr const char* CULLING_ATTRIBUTE = "halv_tq2_cullingdesc";
constexpr std::int32_t ELEMENT_STRIDE = MULTIAPI_VERTEX2DUT_STRIDE;
// A face centre is the sum of its corners times this.
constexpr float THIRD = 0.33333f;
// Shared buffers are addressed by 16-bit indices.
constexpr std::uint32_t MAX_SHARED_VERTICES = 1u << 16;

// The string of the culling attribute, null without one.
const char* fn_szGetCullingDescription(const Msh_CAnimation& _roAnimation)
{
    const Msh_CAttribute* poAttribute = _roAnimation.FindAttribute(CULLING_ATTRIBUTE);
    return poAttribute != nullptr ? poAttribute->GetString() : nullptr;
}

// Links each record of the chain to the next.
void fn_vLink(std::vector<MultiAPI_CCommand>& _rvecList)
{
    // The pointers go into the vector's own storage, so it must have its final size before this
    // call. The bound i + 1 < size also covers an empty vector, where size() - 1 would wrap. The
    // last record keeps its next pointer.
    for (std::size_t i = 0; i + 1 < _rvecList.size(); ++i)
        _rvecList[i].next = &_rvecList[i + 1];
}

// The layer's reports, by their expressions.
bool fn_bHolds(bool _bHolds, const char* _szExpression, const std::string& _strMessage, bool _bWarning = false,
               const std::source_location _oWhere = std::source_location::current())
{
    // The default argument for _oWhere is evaluated where fn_bHolds is called, so passing it on
    // makes the report carry the caller's position instead of this wrapper's.
    return Draw3D_fnHolds(_bHolds, _szExpression, _strMessage, _bWarning, _oWhere);
}

// The device's format code of a vertex layout, worked out here when there is no device.
std::int32_t fn_iGetVertexFormat(MultiAPI_CDevice* _poDevice, bool _bNormals, bool _bDiffuse, int _iTextureCount)
{
    if (_poDevice != nullptr)
        return _poDevice->m_fn_iGetVertexFormat(false, _bNormals, _bDiffuse, false, _iTextureCount);
    // Position is part of every format worked out here; the number of texture pairs is a count,
    // shifted into its own bits beside the flags.
    return MULTIAPI_FVF_XYZ | (_bNormals ? MULTIAPI_FVF_NORMAL : 0) | (_bDiffuse ? MULTIAPI_FVF_DIFFUSE : 0) |
           (_iTextureCount << MULTIAPI_FVF_TEXCOUNT_SHIFT);
}

// The wedges of a scene element in the untransformed 24-byte layout.
void fn_vConvertWedges(const std::uint8_t* _pWedges, int _iNumWedges, int _iFormat,
                       std::vector<MultiAPI_CVertex2DUT>& _rvecVertices)
{
    // The source is stepped by its format's own wedge size while the destination has one fixed
    // layout. Normals have no place in that layout and are dropped, and missing colours or texture
    // coordinates get white and (0, 0).
    const int iWedgeSize = Msh_fnGetWedgeSize(_iFormat);
    _rvecVertices.resize(static_cast<std::size_t>(_iNumWedges));
    for (int w = 0; w < _iNumWedges; ++w)
    {
        const std::uint8_t* pWedge = _pWedges + static_cast<std::size_t>(w) * static_cast<std::size_t>(iWedgeSize);
        MultiAPI_CVertex2DUT& roVertex = _rvecVertices[static_cast<std::size_t>(w)];
        float afPosition[3];
        Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, _iFormat, MSH_WEDGE_POSITION), afPosition, 3);
        roVertex.x = afPosition[0];
        roVertex.y = afPosition[1];
        roVertex.z = afPosition[2];
        roVertex.m_uiColor = 0xFFFFFFFFu;
        if (Msh_fnHasWedgeFlag(_iFormat, MSH_WEDGE_COLOR) != 0)
        {
            // Stored blue, green, red, alpha.
            const std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, _iFormat, MSH_WEDGE_COMPONENT_COLOR);
            // Building the value from single bytes makes it independent of alignment and byte
            // order. The bytes 10, 20, 30, FF (hexadecimal) give 0xFF302010, with alpha on top.
            roVertex.m_uiColor = static_cast<std::uint32_t>(pColor[0]) | (static_cast<std::uint32_t>(pColor[1]) << 8) |
                                 (static_cast<std::uint32_t>(pColor[2]) << 16) | (static_cast<std::uint32_t>(pColor[3]) << 24);
        }
        roVertex.u = roVertex.v = 0.0f;
        if (Msh_fnHasWedgeFlag(_iFormat, MSH_WEDGE_UV) != 0)
        {
            float afUV[2];
            Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, _iFormat, MSH_WEDGE_COMPONENT_UV), afUV, 2);
            roVertex.u = afUV[0];
            roVertex.v = afUV[1];
        }
    }
}

MultiAPI_CDeviceCaps fn_oGetCaps(MultiAPI_CDevice* _poDevice)
{
    MultiAPI_CDeviceCaps oCaps;
    if (_poDevice != nullptr)
        _poDevice->m_fn_vGetCaps(&oCaps);
    return oCaps;
}

// n wrapped into 0..count - 1 (negative times wrap backwards).
std::int32_t fn_iWrap(std::int64_t _iValue, std::int32_t _iCount)
{
    // The remainder of a negative number is never positive in C++, hence the added count. For a
    // count of 20, 45 gives 5 and -5 gives 15. The count must not be zero; the callers test for
    // that first.
    const std::int64_t iWrapped = _iValue % _iCount;
    return static_cast<std::int32_t>(iWrapped < 0 ? iWrapped + _iCount : iWrapped);
}
} // namespace

// ---- Elements -------------------------------------------------------------------------------

Draw3D_CElement::Draw3D_CElement(Draw3D_CModule* _poModule) : m_poModule(_poModule)
{
    // These pointers refer to members of this same element, so a copied or moved element would
    // still point into the old one. The links are made here because an element built without a
    // progress object does not set record 0 of its load and release lists later.
    m_oIndexedTriangleList.m_poVertexFormat = &m_oVertexFormat;
    m_aoDrawList[0].next = &m_aoDrawList[1];
    m_aoLoadList[0].next = &m_aoLoadList[1];
    m_aoReleaseList[0].next = &m_aoReleaseList[1];
}

// Fills one element from the arguments: counts and format, owned copies of the arrays, flags,
// command records and unpacking steps. Mismatched arguments are reported and the element is still
// built, with drawing turned off in step 6 where its geometry cannot be used. The element must
// already know its module, because the device, the names and the shared buffer are reached through
// it.
void Draw3D_fnBuildModuleBuffers(Draw3D_CElement& _roElement, const Draw3D_SElementArgs& _roArgs)
{
    Draw3D_CElement& e = _roElement;
    Draw3D_CIndexedTriangleList& roList = e.m_oIndexedTriangleList;
    MultiAPI_CDevice* poDevice = e.m_fn_poGetDevice();
    const char* szModule = e.m_fn_szGetModuleName();
    const char* szFile = e.m_fn_szGetFileName();
    const Draw3D_ECompression _eVBCompression = _roArgs.m_eVBCompression;
    const Draw3D_ECompression _eIBCompression = _roArgs.m_eIBCompression;
    // Negative counts become 0, so the sizes computed from them below cannot be negative.
    e.m_iNumFace = _roArgs.m_iNumFaces > 0 ? _roArgs.m_iNumFaces : 0;
    e.m_iNumWedge = _roArgs.m_iNumWedges > 0 ? _roArgs.m_iNumWedges : 0;
    e.m_iElement = _roArgs.m_iElement;
    e.m_iWedgeFormat = _roArgs.m_iWedgeFormat;
    e.m_poMaterial = _roArgs.m_poMaterial;
    e.m_eVBCompression = _eVBCompression;
    e.m_eIBCompression = _eIBCompression;

    // 1. The list and its vertex format. Plain wedges are kept in the 24-byte layout; packed
    // ones unpack in their own format.
    const bool bPackedVertices = _eVBCompression != e_3DCompressionNo;
    const int iFormat = _roArgs.m_iWedgeFormat;
    if (bPackedVertices)
        e.m_oVertexFormat.m_iRequestedFormat =
            fn_iGetVertexFormat(poDevice, Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_NORMAL) != 0,
                                Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_COLOR) != 0, Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_UV));
    else
        e.m_oVertexFormat.m_iRequestedFormat = fn_iGetVertexFormat(poDevice, false, true, 1);
    // The stride has to agree with the format requested just above. The plain layout takes 12
    // bytes of position, 4 of colour and 8 of texture coordinates, which makes 24.
    roList.m_iStride = bPackedVertices ? Msh_fnGetWedgeSize(iFormat) : ELEMENT_STRIDE;
    roList.SetPrimitiveCount(e.m_iNumFace);
    roList.m_iIndexCapacity = 3 * e.m_iNumFace;
    roList.m_iVertexCount = e.m_iNumWedge;
    roList.m_uiReservedVertices = _roArgs.m_uiReservedVertices;
    roList.m_uiReservedIndices = _roArgs.m_uiReservedIndices;

    // 2. Packed data comes without arrays, plain data with them.
    const std::uint8_t* pWedges = _roArgs.m_pWedges;
    const std::uint16_t* pIndices = _roArgs.m_pui16Indices;
    if (bPackedVertices)
    {
        fn_bHolds(pWedges == nullptr, "m_oIndexedTriangleList.m_lpvVertices==NULL",
                  Basic_fnFormat("Compressed vertices should not have pwedges for module %s in MSH %s\n", szModule, szFile), true);
        // A stray array is reported as a warning and then dropped, so the packed data stays the
        // only source of vertices. Indices are treated the same way below.
        pWedges = nullptr;
    }
    else
    {
        fn_bHolds(pWedges != nullptr, "m_oIndexedTriangleList.m_lpvVertices!=NULL",
                  Basic_fnFormat("element should have pwedges for module %s in MSH %s\n", szModule, szFile), true);
    }
    if (_eIBCompression != e_3DCompressionNo)
    {
        fn_bHolds(pIndices == nullptr, "m_oIndexedTriangleList.m_lpi16Indices==NULL",
                  Basic_fnFormat("Compressed vertices should not have pindices for module %s in MSH %s\n", szModule, szFile), true);
        pIndices = nullptr;
    }
    else
    {
        fn_bHolds(pIndices != nullptr, "m_oIndexedTriangleList.m_lpi16Indices!=NULL",
                  Basic_fnFormat("element should have pindices for module %s in MSH %s\n", szModule, szFile), true);
    }
    // The element copies the data, so it does not need the scene's arrays afterwards. The vectors
    // must not be resized once the list has their addresses.
    if (pWedges != nullptr && e.m_iNumWedge > 0)
        fn_vConvertWedges(pWedges, e.m_iNumWedge, iFormat, e.m_vecVertices);
    if (pIndices != nullptr && e.m_iNumFace > 0)
        e.m_vecIndices.assign(pIndices, pIndices + 3 * static_cast<std::size_t>(e.m_iNumFace));
    // Empty vectors are passed on as null, because data() of an empty vector need not be null and
    // later steps test these pointers to see whether plain data exists.
    roList.m_pVertices = e.m_vecVertices.empty() ? nullptr : e.m_vecVertices.data();
    roList.m_pui16Indices = e.m_vecIndices.empty() ? nullptr : e.m_vecIndices.data();

    // 3. The global modes need the shared decompression buffer, with room for the element.
    const bool bGlobal = _eVBCompression == e_3DCompressionInGlobalVB || _eIBCompression == e_3DCompressionInGlobalVB;
    Draw3D_CCompressionBuffer* poVB = e.m_fn_poGetCompressionBuffer();
    if (bGlobal)
    {
        fn_bHolds(poVB != nullptr, "m_poModule->GetLod()->GetAnim()->GetAnimBuffer()->GetCompressionVB()",
                  Basic_fnFormat("No compression VB in MSH %s\n", szFile));
        if (poVB != nullptr)
        {
            // The element is compared alone, not as part of a sum, because each unpacking
            // overwrites what the shared buffer held. For elements of 500 and 800 wedges a buffer
            // of 800 is enough.
            fn_bHolds(e.m_iNumWedge <= poVB->m_oList.m_iVertexCount,
                      "m_iNumWedge<=m_poModule->GetLod()->GetAnim()->GetAnimBuffer()->GetCompressionVB()->GetNumWedge()",
                      Basic_fnFormat("Error on compression VB size for module %s in MSH %s\n", szModule, szFile));
            if (_eIBCompression == e_3DCompressionInGlobalVB)
                fn_bHolds(e.m_iNumFace <= poVB->m_oList.m_iPrimitiveCount,
                          "m_iNumFace<=m_poModule->GetLod()->GetAnim()->GetAnimBuffer()->GetCompressionVB()->GetNumFace()",
                          Basic_fnFormat("Error on compression IB size for module %s in MSH %s\n", szModule, szFile));
        }
    }

    // 4. Indices unpack only with vertices into the shared buffer.
    fn_bHolds(_eIBCompression == e_3DCompressionNo ||
                  (_eIBCompression == e_3DCompressionInGlobalVB && _eVBCompression == e_3DCompressionInGlobalVB),
              "_eIBCompression==e_3DCompressionNo|| (_eIBCompression==e_3DCompressionInGlobalVB&&_eVBCompression==e_3DCompressionInGlobalVB)|| "
              "(_eIBCompression==e_3DCompressionInGlobalVB&&_eVBCompression==e_3DCompressionInGlobalVB)",
              Basic_fnFormat("Incompatible compresssion mode between VB and IB in MSH %s\n", szFile));

    // Flags.
    std::int32_t i32Flags = 0;
    if (e.m_iNumWedge > 0 && (fn_oGetCaps(poDevice).m_i32bfFlags & DLC_DeviceCap_KeepsGeometry) != 0)
        i32Flags |= DLC_Primitive_DeviceCopy;
    // Three things are needed for the transparent flag: sorting was asked for, there is a
    // material, and its blend is not opaque.
    if (_roArgs.m_bSorting != 0 && e.m_poMaterial != nullptr && e.m_poMaterial->m_iBlend != MultiAPI_EBlend_Opaque)
        i32Flags |= DLC_Primitive_Transparent;
    if (_eVBCompression == e_3DCompressionInGlobalVB)
        i32Flags |= DLC_Primitive_DecompressInGlobalVB;
    else if (_eVBCompression == e_3DCompressionInLocalVB)
        i32Flags |= DLC_Primitive_DecompressInLocalVB;
    if (_eIBCompression == e_3DCompressionInGlobalVB)
        i32Flags |= DLC_Primitive_DecompressInGlobalIB;
    else if (_eIBCompression == e_3DCompressionInLocalVB)
        i32Flags |= DLC_Primitive_DecompressInLocalIB;
    roList.m_i32Flags = i32Flags;

    // 5. Lists: the observers step as the device loads and releases the element.
    Draw3D_CProgress* poProgress = _roArgs.m_poProgress;
    if (poProgress != nullptr)
    {
        // The totals grow by one per element at build time, so they are known before the device
        // runs this element's load list.
        poProgress->AddToTotal(1);
        if (poProgress->m_poSecond != nullptr)
            poProgress->m_poSecond->AddToTotal(1);
        // The record stores an untyped pointer, so the cast to the callback base must come first.
        // Without it, a base that does not lie at the start of the object would be read from the
        // wrong address.
        e.m_aoLoadList[0].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(poProgress), &e.m_aoLoadList[1]);
        if (poProgress->m_poSecond != nullptr)
            e.m_aoReleaseList[0].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(poProgress->m_poSecond),
                                           &e.m_aoReleaseList[1]);
    }
    e.m_aoLoadList[1].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&e.m_oLoader), nullptr);
    e.m_aoReleaseList[1].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&e.m_oReleaser), nullptr);
    e.m_aoDrawList[0].m_fn_vSet(e.m_poMaterial != nullptr ? MultiAPI_ECommand_SetMaterial : MultiAPI_ECommand_None,
                                e.m_poMaterial, &e.m_aoDrawList[1]);
    e.m_aoDrawList[1].m_fn_vSet(MultiAPI_ECommand_DrawPrimitiveList, &roList, nullptr);

    // 6. Nothing to build or draw without wedges; an element whose faces are missing or leave
    // its wedges is not drawn either.
    if (e.m_iNumWedge == 0)
    {
        VZ_ASSERT(e.m_iNumFace == 0, Basic_fnFormat("element with faces but without wedges for module %s in MSH %s\n", szModule, szFile));
        // The loader and the releaser are switched off, but a progress callback in record 0 stays,
        // since this element was counted in the totals.
        e.m_aoLoadList[1].code = MultiAPI_ECommand_None;
        e.m_aoReleaseList[1].code = MultiAPI_ECommand_None;
        e.m_fn_vDisableDraw();
    }
    else if (e.m_iNumFace == 0)
        e.m_fn_vDisableDraw();
    else if (!VZ_CHECK(roList.m_pui16Indices != nullptr || _eIBCompression != e_3DCompressionNo,
                       Basic_fnFormat("element without indices for module %s in MSH %s\n", szModule, szFile)))
        e.m_fn_vDisableDraw();
    else if (!e.m_vecIndices.empty())
    {
        // The largest index decides for all of them: with 4 wedges it may be at most 3. Only plain
        // indices get this test, because packed ones have no array at this point.
        std::uint16_t uiLargest = 0;
        for (std::uint16_t uiIndex : e.m_vecIndices)
            uiLargest = uiIndex > uiLargest ? uiIndex : uiLargest;
        if (!VZ_CHECK(uiLargest < e.m_iNumWedge,
                      Basic_fnFormat("indices beyond the wedges for module %s in MSH %s\n", szModule, szFile)))
            e.m_fn_vDisableDraw();
    }

    // 7. The unpacking steps; locally unpacked data lives in buffers of its own.
    if (bGlobal)
        e.m_poDecompressionLoader = std::make_unique<Draw3D_TStep<Draw3D_CElement>>(&e, &Draw3D_CElement::m_fn_vLoadGlobal);
    else if (_eVBCompression == e_3DCompressionInLocalVB || _eIBCompression == e_3DCompressionInLocalVB)
    {
        // Local mode alone gets an unloader, since the shared buffer does not belong to any one
        // element. The global case is tested first, so it wins when either compression is global.
        e.m_poDecompressionLoader = std::make_unique<Draw3D_TStep<Draw3D_CElement>>(&e, &Draw3D_CElement::m_fn_vLoadLocal);
        e.m_poDecompressionUnloader = std::make_unique<Draw3D_TStep<Draw3D_CElement>>(&e, &Draw3D_CElement::m_fn_vUnloadLocal);
        fn_bHolds(roList.m_uiReservedIndices == 0 && roList.m_uiReservedVertices == 0,
                  "m_oIndexedTriangleList.m_uiReservedIndices==0&&m_oIndexedTriangleList.m_uiReservedVertices==0", "Bad parameter.");
    }
    // The list gets plain pointers while the element keeps ownership, so the list must not outlive
    // it.
    roList.m_poDecompressionLoader = e.m_poDecompressionLoader.get();
    roList.m_poDecompressionUnloader = e.m_poDecompressionUnloader.get();
}

void Draw3D_CElement::m_fn_vDisableDraw()
{
    // The records stop doing anything but keep their next pointers, so a chain passing through
    // this element still reaches the ones after it.
    m_aoDrawList[0].code = MultiAPI_ECommand_None;
    m_aoDrawList[1].code = MultiAPI_ECommand_None;
}

MultiAPI_CDevice* Draw3D_CElement::m_fn_poGetDevice() const
{
    return m_poModule != nullptr ? m_poModule->m_fn_roGetContext().m_poDevice : nullptr;
}

const char* Draw3D_CElement::m_fn_szGetModuleName() const
{
    const char* szName = m_poModule != nullptr ? m_poModule->m_fn_szGetName() : nullptr;
    // The name goes into %s formats, where a null pointer is not allowed, so a missing one becomes
    // an empty string.
    return szName != nullptr ? szName : "";
}

const char* Draw3D_CElement::m_fn_szGetFileName() const
{
    const char* szName = m_poModule != nullptr ? m_poModule->m_fn_roGetContext().m_szFileName : nullptr;
    return szName != nullptr ? szName : "";
}

Draw3D_CCompressionBuffer* Draw3D_CElement::m_fn_poGetCompressionBuffer() const
{
    return m_poModule != nullptr ? m_poModule->m_fn_roGetContext().m_poCompressionBuffer : nullptr;
}

void Draw3D_CElement::m_fn_vSend(std::int32_t _iCode, void* _pData)
{
    // Without a device the command is dropped, and fields it would have filled, such as the locked
    // pointers, keep their old values.
    MultiAPI_CDevice* poDevice = m_fn_poGetDevice();
    if (poDevice != nullptr)
        poDevice->m_fn_iCommand(_iCode, _pData, nullptr);
}

// Writes the element's wedges for the module's current frame to the destination, then checks them.
// No size is passed, so the caller must provide room for all the element's wedges in their packed
// format's size. A null destination or a missing scene module ends the call silently.
void Draw3D_CElement::m_fn_vUnpack(void* _pDestination)
{
    if (_pDestination == nullptr || m_poModule == nullptr || m_poModule->m_fn_poGetSceneModule() == nullptr)
        return;
    auto* pWedges = static_cast<std::uint8_t*>(_pDestination);
    const std::int32_t iUnpacked =
        m_poModule->m_fn_poGetSceneModule()->DecompressWedges(m_poModule->m_fn_iGetCurrentFrame(), m_iElement, pWedges);
    // The check walks through the unpacked wedges, so it is left out when asserts are off. The
    // data is already in place by then.
    if (Assert_aiMode[Assert_eType_Assert] == Assert_eMode_Off)
        return;
    // Each wedge starts with its position; the first one out of place says the data is bad.
    const std::size_t uiWedgeSize = static_cast<std::size_t>(Msh_fnGetWedgeSize(m_iWedgeFormat));
    for (std::int32_t w = 0; w < iUnpacked; ++w)
    {
        float afPosition[3];
        // The floats are copied out because a wedge may start at an address that is not aligned
        // for them.
        std::memcpy(afPosition, pWedges + static_cast<std::size_t>(w) * uiWedgeSize, sizeof(afPosition));
        if (!m_fn_bCheckDecodedVertex(afPosition))
            return;
    }
}

// Prepares the faces for sorting: it computes the centre of each face and of the whole element and
// lists the faces in their original order. No depth is compared and no index is moved here. The
// pointer array can be reordered without moving the face records. A false result leaves earlier
// face data untouched.
bool Draw3D_CElement::m_fn_bSortFaces(const std::uint8_t* _pVertices, std::int32_t _iNumVertices, const std::uint16_t* _pIndices)
{
    MultiAPI_CDevice* poDevice = m_fn_poGetDevice();
    // The device's vertex size for the requested format wins over the list's own stride, which is
    // the fallback without a device. The position must be the first 12 bytes of a vertex.
    const std::int32_t iStride =
        poDevice != nullptr ? poDevice->m_fn_iGetVertexSize(m_oVertexFormat.m_iRequestedFormat) : m_oIndexedTriangleList.m_iStride;
    // All indices are checked before anything is changed, so the loop below can address vertices
    // without further tests. With 24 vertices, index 24 is already out of range.
    for (std::int32_t i = 0; i < 3 * m_iNumFace; ++i)
        if (!VZ_CHECK(_pIndices[i] < _iNumVertices, "Bad data."))
            return false;
    Draw3D_CIndexedTriangleList& roList = m_oIndexedTriangleList;
    // Both arrays get their final size before any address is taken; growing m_vecSortedFaces later
    // would leave the pointers dangling.
    roList.m_vecSortedFaces.assign(static_cast<std::size_t>(m_iNumFace), Draw3D_SSortedFace());
    roList.m_a_poSortedTransparentFaceInfo.resize(static_cast<std::size_t>(m_iNumFace));
    // The sum over the faces is kept in double, so that adding many centres to a large sum loses
    // little precision.
    double adSum[3] = {0.0, 0.0, 0.0};
    for (std::int32_t i = 0; i < m_iNumFace; ++i)
    {
        Draw3D_SSortedFace& roFace = roList.m_vecSortedFaces[static_cast<std::size_t>(i)];
        float afSum[3] = {0.0f, 0.0f, 0.0f};
        for (int c = 0; c < 3; ++c)
        {
            float afPosition[3];
            std::memcpy(afPosition, _pVertices + static_cast<std::size_t>(_pIndices[3 * i + c]) * static_cast<std::size_t>(iStride),
                        sizeof(afPosition));
            for (int k = 0; k < 3; ++k)
                afSum[k] += afPosition[k];
        }
        for (int k = 0; k < 3; ++k)
        {
            // Corner values 1, 2 and 6 add up to 9 and give 2.99997, slightly below the exact
            // mean.
            roFace.m_afCenter[k] = THIRD * afSum[k];
            adSum[k] += roFace.m_afCenter[k];
        }
        roFace.m_fDistance = -1.0f;
        roFace.m_ui16Face = static_cast<std::uint16_t>(i);
        roList.m_a_poSortedTransparentFaceInfo[static_cast<std::size_t>(i)] = &roFace;
    }
    // The element's centre is the mean of its face centres, not of its vertices, so a vertex
    // shared by many faces weighs more. Without faces it is 0, which also avoids a division by
    // zero.
    for (int k = 0; k < 3; ++k)
        roList.m_afCenter[k] = m_iNumFace > 0 ? static_cast<float>(adSum[k] / m_iNumFace) : 0.0f;
    roList.m_fDistance = -1.0f;
    return true;
}

// Creates the vertex format and the buffers and, for a list flagged for face sorting, gathers the
// face centres. The two compression modes decide where the data is read from, and the steps after
// m_fn_bSortFaces are chosen by the same modes, so a change to one half needs a matching change to
// the other.
void Draw3D_CElement::m_fn_vLoad()
{
    Draw3D_CIndexedTriangleList& roList = m_oIndexedTriangleList;
    m_fn_vSend(MultiAPI_ECommand_CreateVertexFormat, &m_oVertexFormat);
    m_fn_vSend(MultiAPI_ECommand_CreateBuffers, &roList);
    if ((roList.m_i32Flags & DLC_Primitive_SortFaces) == 0)
        return;
    // Face data stays until m_fn_vRelease clears it, so a filled array means a second load without
    // a release between. That is reported and the existing centres are kept.
    if (!fn_bHolds(roList.m_a_poSortedTransparentFaceInfo.empty(),
                   "m_poElement->GetIndexedTriangleList()->m_a_poSortedTransparentFaceInfo==NULL",
                   Basic_fnFormat("Element of module%s already loaded in %s.\n", m_fn_szGetModuleName(), m_fn_szGetFileName())))
        return;

    // Where the vertices and indices are read from, by mode.
    const std::uint16_t* p_uiIndices = nullptr;
    const std::uint8_t* p_uiVertices = nullptr;
    std::int32_t iNumVertices = m_iNumWedge;
    Draw3D_CCompressionBuffer* poVB = m_fn_poGetCompressionBuffer();
    if (m_eIBCompression == e_3DCompressionInGlobalVB)
    {
        if (roList.m_poDecompressionLoader != nullptr)
            roList.m_poDecompressionLoader->m_fn_vCallback();
        if (poVB != nullptr)
        {
            p_uiIndices = poVB->m_oList.m_pui16LockedIndices;
            p_uiVertices = static_cast<const std::uint8_t*>(poVB->m_oList.m_pLockedVertices);
        }
    }
    else if (m_eIBCompression == e_3DCompressionInLocalVB)
    {
        // The loader runs before the locks, because it creates the element's own buffers where
        // needed and fills them with the data to be read.
        if (roList.m_poDecompressionLoader != nullptr)
            roList.m_poDecompressionLoader->m_fn_vCallback();
        m_fn_vSend(MultiAPI_ECommand_LockVertices, &roList);
        m_fn_vSend(MultiAPI_ECommand_LockIndices, &roList);
        p_uiIndices = roList.m_pui16LockedIndices;
        p_uiVertices = static_cast<const std::uint8_t*>(roList.m_pLockedVertices);
    }
    else
    {
        // Plain indices are read from the element's own array without a lock. The vertices can
        // still be packed, since the two have separate modes.
        p_uiIndices = roList.m_pui16Indices;
        if (m_eVBCompression != e_3DCompressionNo)
        {
            if (roList.m_poDecompressionLoader != nullptr)
                roList.m_poDecompressionLoader->m_fn_vCallback();
            m_fn_vSend(MultiAPI_ECommand_LockVertices, &roList);
            p_uiVertices = static_cast<const std::uint8_t*>(roList.m_pLockedVertices);
        }
        else
            p_uiVertices = roList.m_pVertices != nullptr ? static_cast<const std::uint8_t*>(roList.m_pVertices) : nullptr;
    }
    // Without data the faces keep their order.
    if (fn_bHolds(p_uiIndices != nullptr && p_uiVertices != nullptr, "p_uiIndices!=NULL&&p_uiVertices!=NULL", "Bad data."))
        m_fn_bSortFaces(p_uiVertices, iNumVertices, p_uiIndices);

    // Unlocking comes before the unloader, which may release the very buffers that were locked.
    if (m_eIBCompression == e_3DCompressionInLocalVB)
    {
        m_fn_vSend(MultiAPI_ECommand_UnlockIndices, &roList);
        if (m_eVBCompression == e_3DCompressionInLocalVB)
            m_fn_vSend(MultiAPI_ECommand_UnlockVertices, &roList);
        if (roList.m_poDecompressionUnloader != nullptr)
            roList.m_poDecompressionUnloader->m_fn_vCallback();
    }
    else if (m_eVBCompression == e_3DCompressionInLocalVB)
    {
        m_fn_vSend(MultiAPI_ECommand_UnlockVertices, &roList);
        if (roList.m_poDecompressionUnloader != nullptr)
            roList.m_poDecompressionUnloader->m_fn_vCallback();
    }
    else if (m_eVBCompression == e_3DCompressionInGlobalVB)
        m_fn_vSend(MultiAPI_ECommand_UnlockVertices, &roList);
}

void Draw3D_CElement::m_fn_vRelease()
{
    m_fn_vSend(MultiAPI_ECommand_ReleaseVertexFormat, &m_oVertexFormat);
    m_fn_vSend(MultiAPI_ECommand_ReleaseBuffers2, &m_oIndexedTriangleList);
    // Loaded again, the element sorts its faces again.
    m_oIndexedTriangleList.m_a_poSortedTransparentFaceInfo.clear();
    // The pointers cleared above refer to these records, so the two arrays are emptied together.
    m_oIndexedTriangleList.m_vecSortedFaces.clear();
}

// Unpacks the element into the shared buffer, over whatever was left there. The contents last only
// until another element runs this step, so it has to run again before this element's data is used
// after that.
void Draw3D_CElement::m_fn_vLoadGlobal()
{
    Draw3D_CCompressionBuffer* poVB = m_fn_poGetCompressionBuffer();
    if (!fn_bHolds(poVB != nullptr, "poVB", "No compression VB"))
        return;
    const std::string strSize =
        Basic_fnFormat("Error on compression VB size for module %s in MSH %s\n", m_fn_szGetModuleName(), m_fn_szGetFileName());
    // Building only reports a shared buffer that is too small; here the same condition ends the
    // step, because unpacking would write past the buffer's end. Both the number of wedges and the
    // size of one are compared.
    if (!fn_bHolds(m_iNumWedge <= poVB->m_oList.m_iVertexCount, "m_poElement->GetNumWedge()<=poVB->GetNumWedge()", strSize) ||
        !fn_bHolds(m_oIndexedTriangleList.m_iStride <= poVB->m_oList.m_iStride,
                   "m_poElement->GetIndexedTriangleList()->m_uiStride<=poVB->GetIndexedTriangleList()->m_uiStride", strSize))
        return;
    if ((m_oIndexedTriangleList.m_i32Flags & DLC_Primitive_DecompressInGlobalVB) == 0)
        return;
    m_fn_vSend(MultiAPI_ECommand_LockVertices, &poVB->m_oList);
    m_fn_vUnpack(poVB->m_oList.m_pLockedVertices);
    m_fn_vSend(MultiAPI_ECommand_UnlockVertices, &poVB->m_oList);
    MultiAPI_CStreamQuery oStream;
    oStream.m_poList = &poVB->m_oList;
    m_fn_vSend(MultiAPI_ECommand_Stream2, &oStream);
    oStream.m_poList = &m_oIndexedTriangleList;
    m_fn_vSend(MultiAPI_ECommand_Stream, &oStream);
}

// Puts two queries about the list to the device, creates buffers according to the answers and
// unpacks the wedges into them. A nonzero first answer ends the step at once, with nothing created
// or unpacked.
void Draw3D_CElement::m_fn_vLoadLocal()
{
    Draw3D_CIndexedTriangleList& roList = m_oIndexedTriangleList;
    m_aoAnswers[0].m_poList = &roList;
    m_aoAnswers[1].m_poList = &roList;
    m_fn_vSend(MultiAPI_ECommand_Stream2, &m_aoAnswers[0]);
    m_fn_vSend(MultiAPI_ECommand_Stream3, &m_aoAnswers[1]);
    if (m_aoAnswers[0].m_iAnswer != 0)
        return;
    // The flags are saved because each branch clears one of them for its create command. They must
    // be restored, since m_fn_vUnloadLocal tests DLC_Primitive_DecompressInLocalVB to decide what
    // to release.
    const std::int32_t i32Flags = roList.m_i32Flags;
    // The second answer chooses the create command: 0 sends CreateBuffers, any other value sends
    // CreateVertexBuffer. The cleared flag differs too, and it is hidden from the device only for
    // that one command.
    if (m_aoAnswers[1].m_iAnswer == 0)
    {
        roList.m_i32Flags &= ~DLC_Primitive_Unpacked;
        m_fn_vSend(MultiAPI_ECommand_CreateBuffers, &roList);
    }
    else
    {
        roList.m_i32Flags &= ~DLC_Primitive_DecompressInLocalVB;
        m_fn_vSend(MultiAPI_ECommand_CreateVertexBuffer, &roList);
    }
    roList.m_i32Flags = i32Flags;
    m_fn_vSend(MultiAPI_ECommand_LockVertices, &roList);
    m_fn_vUnpack(roList.m_pLockedVertices);
    m_fn_vSend(MultiAPI_ECommand_UnlockVertices, &roList);
}

// Puts the same two queries as m_fn_vLoadLocal and sends at most one release command. The cases
// are tried in order: local indices with both answers nonzero, local vertices with the first
// nonzero, then the same two modes judged by whether the list has arrays of its own. When none
// applies, nothing is sent.
void Draw3D_CElement::m_fn_vUnloadLocal()
{
    Draw3D_CIndexedTriangleList& roList = m_oIndexedTriangleList;
    m_aoAnswers[0].m_poList = &roList;
    m_aoAnswers[1].m_poList = &roList;
    m_fn_vSend(MultiAPI_ECommand_Stream2, &m_aoAnswers[0]);
    m_fn_vSend(MultiAPI_ECommand_Stream3, &m_aoAnswers[1]);
    const std::int32_t i32Flags = roList.m_i32Flags;
    const bool bFirst = m_aoAnswers[0].m_iAnswer != 0;
    const bool bSecond = m_aoAnswers[1].m_iAnswer != 0;
    // For a list that unpacks only its vertices, the answers 1 and 0 fail this case and lead to
    // ReleaseBuffers in the next one.
    if ((i32Flags & DLC_Primitive_DecompressInLocalIB) != 0 && bFirst && bSecond)
        m_fn_vSend(MultiAPI_ECommand_ReleaseBuffers2, &roList);
    else if ((i32Flags & DLC_Primitive_DecompressInLocalVB) != 0 && bFirst)
        m_fn_vSend(MultiAPI_ECommand_ReleaseBuffers, &roList);
    else if ((i32Flags & DLC_Primitive_DecompressInLocalIB) != 0 && roList.m_pVertices != nullptr && roList.m_pui16Indices != nullptr)
        m_fn_vSend(MultiAPI_ECommand_ReleaseBuffers2, &roList);
    else if ((i32Flags & DLC_Primitive_DecompressInLocalVB) != 0 && roList.m_pVertices != nullptr)
        m_fn_vSend(MultiAPI_ECommand_ReleaseBuffers, &roList);
}

// Tests one unpacked position for NaN and against the module's bounding box, widened by 10 units
// on each side. It answers true when there is nothing to test with: asserts off, no position or no
// scene module. With a box from 0 to 100, -10 and 110 pass while 110.5 is reported.
bool Draw3D_CElement::m_fn_bCheckDecodedVertex(const float* _afPosition) const
{
    if (Assert_aiMode[Assert_eType_Assert] == Assert_eMode_Off || _afPosition == nullptr || m_poModule == nullptr ||
        m_poModule->m_fn_poGetSceneModule() == nullptr)
        return true;
    const std::string strMessage = Basic_fnFormat("Error while reading wedges for module %s in MSH %s\n", m_fn_szGetModuleName(), m_fn_szGetFileName());
    // A NaN coordinate would also fail both box tests of its axis, so it is reported by itself and
    // the box is not tried.
    if (!fn_bHolds(!(std::isnan(_afPosition[0]) || std::isnan(_afPosition[1]) || std::isnan(_afPosition[2])),
                   "!(_isnan(_p_oWedge->x)||_isnan(_p_oWedge->y)||_isnan(_p_oWedge->z))", strMessage))
        return false;
    constexpr float fPrecision = 10.0f;
    const float* afMin = m_poModule->m_fn_poGetSceneModule()->GetMin();
    const float* afMax = m_poModule->m_fn_poGetSceneModule()->GetMax();
    static const char* const s_aszExpressions[6] = {
        "_p_oWedge->x>=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMin.x-fPrecision",
        "_p_oWedge->y>=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMin.y-fPrecision",
        "_p_oWedge->z>=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMin.z-fPrecision",
        "_p_oWedge->x<=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMax.x+fPrecision",
        "_p_oWedge->y<=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMax.y+fPrecision",
        "_p_oWedge->z<=m_poElement->GetModule()->GetMshModule()->m_fn_poGetBoundingBox()->m_oMax.z+fPrecision",
    };
    const std::string strBox = Basic_fnFormat("point not in bounding box for module %s in MSH %s\n", m_fn_szGetModuleName(), m_fn_szGetFileName());
    bool bInside = true;
    // fn_bHolds stands before && so that it runs even when bInside is already false, and each side
    // that is crossed gets its own report. The expressions list the three minimum tests first,
    // which is why the second loop adds 3.
    for (int i = 0; i < 3; ++i)
        bInside = fn_bHolds(_afPosition[i] >= afMin[i] - fPrecision, s_aszExpressions[i], strBox) && bInside;
    for (int i = 0; i < 3; ++i)
        bInside = fn_bHolds(_afPosition[i] <= afMax[i] + fPrecision, s_aszExpressions[3 + i], strBox) && bInside;
    return bInside;
}

// ---- Modules --------------------------------------------------------------------------------

Draw3D_CModule::Draw3D_CModule(Draw3D_CLod* _poLod, Msh_CModule& _roModule, const Draw3D_SBuildContext& _roContext,
                               std::uint32_t _uiReservedVertices, std::uint32_t _uiReservedIndices, std::int32_t _bSharing)
    : m_poLod(_poLod), m_poModule(&_roModule), m_oContext(_roContext), m_szName(_roModule.GetName())
{
    // 1. Counts and rate.
    m_iNumElementsPerFrame = _roModule.GetNumElements();
    m_iNumFrames = _roModule.GetNumMesh();
    m_fFrameRate = _poLod != nullptr ? _poLod->m_fn_fGetFrameRate() : 0.0f;
    for (int i = 0; i < _roModule.GetNumFrames(); ++i)
    {
        Basic_CMatrix oMatrix;
        std::memcpy(&oMatrix.m[0][0], _roModule.GetFrameMatrix(i), sizeof(oMatrix.m));
        m_vecMatrices.push_back(oMatrix);
    }

    // 2. Packed modules unpack into buffers of their elements, or into the shared buffer; they
    // share nothing.
    if (_roModule.IsCompressed())
    {
        // Local unpacking wins when the context allows both. If it allows neither, the mode keeps
        // its initial value, while sharing is still turned off.
        if (m_oContext.m_bLocalDecompression != 0)
            m_eVBCompression = e_3DCompressionInLocalVB;
        else if (m_oContext.m_bGlobalDecompression != 0)
            m_eVBCompression = e_3DCompressionInGlobalVB;
        _bSharing = 0;
    }

    // 3. One vertex and one index buffer for the whole module when its elements have one format.
    bool bOneFormat = true;
    // The loop starts at 1 and compares with element 0, so a module with one element or none
    // counts as having one format.
    for (int e = 1; e < m_iNumElementsPerFrame; ++e)
        bOneFormat = bOneFormat && _roModule.GetWedgeFormat(e) == _roModule.GetWedgeFormat(0);
    std::uint32_t uiVertexCount = 0;
    std::uint32_t uiIndexCount = 0;
    bool bShared = false;
    if (bOneFormat && _bSharing != 0)
    {
        // The totals run over all frames in 64 bits, so a sum beyond 32 bits cannot wrap round and
        // seem to fit the limit.
        std::uint64_t uiVertices = 0;
        std::uint64_t uiIndices = 0;
        for (int f = 0; f < m_iNumFrames; ++f)
        {
            const Msh_CFrame* poFrame = _roModule.GetFrame(f);
            for (int e = 0; poFrame != nullptr && e < m_iNumElementsPerFrame; ++e)
            {
                uiVertices += static_cast<std::uint64_t>(poFrame->GetNumWedges(e));
                uiIndices += 3u * static_cast<std::uint64_t>(poFrame->GetNumFaces(e));
            }
        }
        // A total of 65,535 vertices can still be shared. From 65,536 on the count is cut to the
        // limit, which makes the warning below fire, and the elements get no part of a shared
        // reservation.
        uiVertexCount = static_cast<std::uint32_t>(uiVertices < MAX_SHARED_VERTICES ? uiVertices : MAX_SHARED_VERTICES);
        uiIndexCount = static_cast<std::uint32_t>(uiIndices);
        fn_bHolds(uiVertexCount < (1 << 16), "uiVertexCount < (1<<16)",
                  Basic_fnFormat("Bcp de vertices dans ce module %d", static_cast<int>(uiVertices)), true);
        bShared = uiVertices < MAX_SHARED_VERTICES;
    }

    // 4. The elements, frame after frame.
    const std::int32_t iNbMaterials = static_cast<std::int32_t>(m_oContext.m_vecMaterials.size());
    for (int f = 0; f < m_iNumFrames; ++f)
    {
        // A missing frame still produces its elements, with the counts and arrays left at the
        // arguments' defaults. This keeps frame times elements per frame a valid position in
        // m_vecElements.
        const Msh_CFrame* poFrame = _roModule.GetFrame(f);
        for (int e = 0; e < m_iNumElementsPerFrame; ++e)
        {
            Draw3D_SElementArgs oArgs;
            oArgs.m_poModule = this;
            oArgs.m_iElement = e;
            oArgs.m_iWedgeFormat = _roModule.GetWedgeFormat(e);
            if (poFrame != nullptr)
            {
                oArgs.m_pWedges = poFrame->GetWedges(e);
                oArgs.m_iNumWedges = poFrame->GetNumWedges(e);
                oArgs.m_pui16Indices = poFrame->GetFaces(e);
                oArgs.m_iNumFaces = poFrame->GetNumFaces(e);
            }
            // With an empty material table no lookup is made. Otherwise an index outside the table
            // is reported and the element goes without a material.
            if (iNbMaterials > 0)
            {
                const int _iMaterial = _roModule.GetMaterial(e);
                if (fn_bHolds(_iMaterial >= 0 && _iMaterial < iNbMaterials, "_iMaterial>=0&&_iMaterial<m_iNbMaterials", "Bad parameter."))
                    oArgs.m_poMaterial = m_oContext.m_vecMaterials[static_cast<std::size_t>(_iMaterial)];
            }
            oArgs.m_eVBCompression = m_eVBCompression;
            oArgs.m_eIBCompression = m_eIBCompression;
            if (bShared)
            {
                // Each element is told what is needed from itself onwards, so the first one sees
                // the total. With elements of 100, 60 and 40 wedges the vertex reservations are
                // 200, 100 and 40.
                oArgs.m_uiReservedVertices = uiVertexCount;
                oArgs.m_uiReservedIndices = uiIndexCount;
                uiVertexCount -= static_cast<std::uint32_t>(oArgs.m_iNumWedges);
                uiIndexCount -= 3u * static_cast<std::uint32_t>(oArgs.m_iNumFaces);
            }
            else if (m_vecElements.empty())
            {
                oArgs.m_uiReservedVertices = _uiReservedVertices;
                oArgs.m_uiReservedIndices = _uiReservedIndices;
            }
            oArgs.m_poProgress = m_oContext.m_poProgress;
            oArgs.m_bSorting = m_oContext.m_bSorting;
            auto poElement = std::make_unique<Draw3D_CElement>(this);
            Draw3D_fnBuildModuleBuffers(*poElement, oArgs);
            m_vecElements.push_back(std::move(poElement));
        }
    }
    if (bShared)
    {
        // Both counters must have come down to exactly 0; a remainder means the elements did not
        // take the counts that the first pass added up.
        fn_bHolds(uiVertexCount == 0, "uiVertexCount==0", "Accum Vertex !");
        fn_bHolds(uiIndexCount == 0, "uiIndexCount==0", "Accum Vertex !");
    }

    // 5. Lists: loading and releasing go through every element, drawing through one frame's.
    for (std::size_t i = 0; i + 1 < m_vecElements.size(); ++i)
    {
        m_vecElements[i]->m_fn_poGetLoadListEnd()->next = m_vecElements[i + 1]->m_fn_poGetLoadList();
        m_vecElements[i]->m_fn_poGetReleaseListEnd()->next = m_vecElements[i + 1]->m_fn_poGetReleaseList();
        // The draw chain is cut after the last element of each frame. With 3 elements per frame,
        // elements 2 and 5 get no successor, so a draw that starts at element 3 covers frame 1
        // alone. With no elements per frame the vector is empty and this division is not reached.
        if ((i + 1) % static_cast<std::size_t>(m_iNumElementsPerFrame) != 0)
            m_vecElements[i]->m_fn_poGetDrawListEnd()->next = m_vecElements[i + 1]->m_fn_poGetDrawList();
    }
    const bool bHasElements = !m_vecElements.empty();
    // An empty module gets records that do nothing but can still be linked, so the level chains
    // its modules without asking whether they have elements.
    m_oLoadList.m_fn_vSet(bHasElements ? MultiAPI_ECommand_Execute : MultiAPI_ECommand_None,
                          bHasElements ? m_vecElements.front()->m_fn_poGetLoadList() : nullptr, nullptr);
    m_oReleaseList.m_fn_vSet(bHasElements ? MultiAPI_ECommand_Execute : MultiAPI_ECommand_None,
                             bHasElements ? m_vecElements.front()->m_fn_poGetReleaseList() : nullptr, nullptr);
    // m_vecMatrices is complete by now, so the address stays valid. Record 0 starts at the first
    // matrix, and m_fn_vSelectFrame later changes only its data.
    m_aoDrawList[0].m_fn_vSet(m_vecMatrices.empty() ? MultiAPI_ECommand_None : MultiAPI_ECommand_ModuleMatrices,
                              m_vecMatrices.empty() ? nullptr : &m_vecMatrices[0], &m_aoDrawList[1]);
    m_aoDrawList[1].m_fn_vSet(MultiAPI_ECommand_None, nullptr, &m_aoDrawList[2]);
    m_aoDrawList[2].m_fn_vSet(MultiAPI_ECommand_ModuleMatrices3, nullptr, &m_aoDrawList[3]);
    m_aoDrawList[3].m_fn_vSet(bHasElements ? MultiAPI_ECommand_SetLights : MultiAPI_ECommand_None, &m_oLightRecord, &m_aoDrawList[4]);
    // The module's own address goes into the record, so a module must stay where it was built. The
    // level holds its modules by unique_ptr, which keeps them in place when its vector grows.
    m_aoDrawList[4].m_fn_vSet(bHasElements ? MultiAPI_ECommand_Callback : MultiAPI_ECommand_None,
                              static_cast<MultiAPI_CCallback*>(this), &m_aoDrawList[5]);
    m_aoDrawList[5].m_fn_vSet(MultiAPI_ECommand_None, nullptr, &m_aoDrawList[6]);
    m_aoDrawList[6].m_fn_vSet(MultiAPI_ECommand_ModuleMatrices2, nullptr, &m_aoDrawList[7]);
    m_aoDrawList[7].m_fn_vSet(MultiAPI_ECommand_None, nullptr, nullptr);

    // 6. Lights: a light beyond the record's four is reported and left out.
    if (bHasElements)
    {
        // The record points at the kit's light scene instead of copying it, so the kit must live
        // as long as the record is used.
        m_oLightRecord.m_pvLightScene = m_oContext.m_poLightKit != nullptr ? &m_oContext.m_poLightKit->m_oLightScene : nullptr;
        for (int i = 0; i < _roModule.GetNumLights(); ++i)
        {
            const int iLight = _roModule.GetLightIndex(i);
            // The test for negative indices protects the write into m_ai32Used, which the reported
            // condition alone does not cover.
            if (fn_bHolds(iLight < DLC_LIGHTS_MAX, "p_oModule->GetLightIndex(i)<DLC_LIGHTS_MAX", "MenuEngine : Bad parameters") && iLight >= 0)
                m_oLightRecord.m_ai32Used[iLight] = 1;
        }
    }
}

Draw3D_CElement* Draw3D_CModule::m_fn_poGetElement(std::int32_t _iElement)
{
    if (!VZ_CHECK(_iElement >= 0 && _iElement < m_fn_iGetNumElements(), "Bad parameter."))
        return nullptr;
    return m_vecElements[static_cast<std::size_t>(_iElement)].get();
}

Draw3D_CElement* Draw3D_CModule::m_fn_poGetElement(std::int32_t _iFrame, std::int32_t _iElement)
{
    // Frame and element are checked separately, since an element number that is too large would
    // otherwise land in the next frame instead of failing. With 3 elements per frame, element 1 of
    // frame 2 is at 2 * 3 + 1 = 7.
    if (!VZ_CHECK(_iFrame >= 0 && _iFrame < m_iNumFrames && _iElement >= 0 && _iElement < m_iNumElementsPerFrame, "Bad parameter."))
        return nullptr;
    return m_fn_poGetElement(_iFrame * m_iNumElementsPerFrame + _iElement);
}

void Draw3D_CModule::m_fn_vSelectFrame(float _fTime)
{
    // The frame is the whole part of time times rate: at 30 per second, 1.5 seconds gives 45.
    // Truncation goes towards zero, so a time just below 0 still gives frame 0.
    const double dFrame = std::trunc(static_cast<double>(_fTime) * static_cast<double>(m_fFrameRate));
    // A NaN or infinite result leaves the last selection as it is, because converting it to an
    // integer would be undefined.
    if (!std::isfinite(dFrame))
        return;
    const std::int64_t n = static_cast<std::int64_t>(dFrame);
    // Matrices and meshes wrap by their own counts: frame 45 takes matrix 5 of 20, but mesh 0 in a
    // module with a single mesh.
    if (!m_vecMatrices.empty())
        m_aoDrawList[0].data = &m_vecMatrices[static_cast<std::size_t>(fn_iWrap(n, static_cast<std::int32_t>(m_vecMatrices.size())))];
    if (m_iNumFrames > 0)
        m_iCurrentFrame = fn_iWrap(n, m_iNumFrames);
}

// Runs the unpacking step for the current frame's elements only, so the frame has to be selected
// first. Elements with plain data have no such step and are skipped.
void Draw3D_CModule::m_fn_vDecompress()
{
    for (std::int32_t e = 0; e < m_iNumElementsPerFrame; ++e)
    {
        Draw3D_CElement* poElement = m_fn_poGetElement(m_iCurrentFrame, e);
        if (poElement != nullptr && poElement->m_fn_poGetDecompressionLoader() != nullptr)
            poElement->m_fn_poGetDecompressionLoader()->m_fn_vCallback();
    }
}

// Running the first element's list draws the whole frame, because the constructor links the draw
// lists within a frame and stops at its end.
void Draw3D_CModule::m_fn_vDrawGeometry()
{
    if (m_oContext.m_poDevice == nullptr || m_iNumElementsPerFrame <= 0)
        return;
    Draw3D_CElement* poFirst = m_fn_poGetElement(m_iCurrentFrame, 0);
    if (poFirst != nullptr)
        m_oContext.m_poDevice->m_fn_vExecute(poFirst->m_fn_poGetDrawList());
}

// Replaces the scene of the light record and, with _bUseAll, marks each light of the scene as
// used. Marks are only ever set here, so those made earlier remain even when the new scene has
// fewer lights. A null scene clears the pointer and leaves the marks alone.
void Draw3D_CModule::m_fn_vSetLightScene(const Draw3D_CLightScene* _poScene, bool _bUseAll)
{
    m_oLightRecord.m_pvLightScene = _poScene;
    if (!_bUseAll || _poScene == nullptr)
        return;
    // A scene with too many lights is reported and stays assigned, but no mark is set, as the loop
    // would run past the limit.
    if (!fn_bHolds(_poScene->m_iNumLights <= DLC_LIGHTS_MAX, "_poLightScene->m_iNumLights<=DLC_LIGHTS_MAX", "Bad parameter."))
        return;
    for (int i = 0; i < _poScene->m_iNumLights; ++i)
        m_oLightRecord.m_ai32Used[i] = 1;
}

const Basic_CMatrix* Draw3D_CModule::m_fn_poGetMatrix(float _fTime) const
{
    if (m_vecMatrices.empty())
        return nullptr;
    const double dFrame = std::trunc(static_cast<double>(_fTime) * static_cast<double>(m_fFrameRate));
    // Unlike m_fn_vSelectFrame, this answers a time that is not finite with frame 0, since it has
    // to return some matrix. The result points into m_vecMatrices and stays the module's property;
    // the current selection does not change.
    const std::int64_t n = std::isfinite(dFrame) ? static_cast<std::int64_t>(dFrame) : 0;
    return &m_vecMatrices[static_cast<std::size_t>(fn_iWrap(n, static_cast<std::int32_t>(m_vecMatrices.size())))];
}

MultiAPI_CCommand* Draw3D_CModule::m_fn_poGetAttachmentSlot(std::int32_t _iMeshIndex)
{
    if (!fn_bHolds(_iMeshIndex >= 0 && _iMeshIndex <= 1, "_iMeshIndex>=0&&_iMeshIndex<=1", "Bad parameter."))
        return nullptr;
    // Index 0 gives record 4 and index 1 gives record 5. The record is part of the live draw list,
    // so writing to it changes what the next run of the list does.
    return &m_aoDrawList[4 + _iMeshIndex];
}

// Rewrites one record of the matrix module's draw list so that the target module's list runs from
// there. The record's next pointer is left alone, so the rest of the list still follows. Without a
// matrix module nothing happens.
void Draw3D_CAttachmentCallback::m_fn_vCallback()
{
    if (m_poMatrixModule == nullptr)
        return;
    MultiAPI_CCommand* poSlot = m_poMatrixModule->m_fn_poGetAttachmentSlot(m_iSlot);
    if (poSlot == nullptr)
        return;
    if (m_poTargetModule == nullptr)
    {
        // With no target the record loses its code and data, which takes back an earlier
        // attachment.
        poSlot->code = 0;
        poSlot->data = nullptr;
        return;
    }
    fn_bHolds(m_poMatrixModule->m_fn_poGetMatrix(0.0f) != nullptr, "m_poMatrixModule->m_fn_poGetMatrix(0.0f)",
              "Error in set module callback");
    poSlot->code = MultiAPI_ECommand_Execute;
    poSlot->data = m_poTargetModule->m_fn_poGetDrawList();
}

// ---- Levels ---------------------------------------------------------------------------------

Draw3D_CLod::Draw3D_CLod(Draw3D_CAnim* _poAnim, Msh_CAnimationLod& _roLod, const Draw3D_SBuildContext& _roContext)
    : m_poAnim(_poAnim)
{
    // This must come before the loop, because each module reads the rate from its level while it
    // is being built.
    m_fFrameRate = _roLod.GetFrameRate();
    // The last argument asks for shared buffers, which a module still goes without when it is
    // packed, mixes wedge formats or has too many vertices.
    for (int m = 0; m < _roLod.GetNumModules(); ++m)
        m_vecModules.push_back(std::make_unique<Draw3D_CModule>(this, *_roLod.GetModule(m), _roContext, 0u, 0u, 1));
    for (std::size_t i = 0; i + 1 < m_vecModules.size(); ++i)
    {
        // The lists are joined in a second loop, when all modules exist. One Execute record on the
        // first module's list then runs through every module of the level.
        m_vecModules[i]->m_fn_poGetDrawListEnd()->next = m_vecModules[i + 1]->m_fn_poGetDrawList();
        m_vecModules[i]->m_fn_poGetLoadList()->next = m_vecModules[i + 1]->m_fn_poGetLoadList();
        m_vecModules[i]->m_fn_poGetReleaseList()->next = m_vecModules[i + 1]->m_fn_poGetReleaseList();
    }
    const float* afMin = _roLod.GetMin();
    const float* afMax = _roLod.GetMax();
    m_oMin = Basic_CVector(afMin[0], afMin[1], afMin[2]);
    m_oMax = Basic_CVector(afMax[0], afMax[1], afMax[2]);
    // Centre and radius describe the sphere around the box. For corners (0, 0, 0) and (2, 4, 4)
    // the centre is (1, 2, 2) and the radius is half the diagonal of 6, so 3.
    m_oCenter = (m_oMin + m_oMax) * 0.5f;
    m_fRadius = (m_oMax - m_oMin).m_fn_fNorme() * 0.5f;
    m_iNumFrames = _roLod.GetNumFrames();
    m_oWorldMatrix.m_fn_vSetIdentity();
    const bool bHasModules = !m_vecModules.empty();
    // The record points to m_oWorldMatrix, so a changed matrix takes effect at the next run
    // without touching the list. It stands before the Execute record because the matrix has to be
    // set when the modules draw.
    m_aoDrawList[0].m_fn_vSet(MultiAPI_ECommand_SetWorldMatrix, &m_oWorldMatrix, &m_aoDrawList[1]);
    m_aoDrawList[1].m_fn_vSet(bHasModules ? MultiAPI_ECommand_Execute : MultiAPI_ECommand_None,
                              bHasModules ? m_vecModules.front()->m_fn_poGetDrawList() : nullptr, nullptr);
    m_oLoadList.m_fn_vSet(bHasModules ? MultiAPI_ECommand_Execute : MultiAPI_ECommand_None,
                          bHasModules ? m_vecModules.front()->m_fn_poGetLoadList() : nullptr, nullptr);
    m_oReleaseList.m_fn_vSet(bHasModules ? MultiAPI_ECommand_Execute : MultiAPI_ECommand_None,
                             bHasModules ? m_vecModules.front()->m_fn_poGetReleaseList() : nullptr, nullptr);
}

Draw3D_CModule* Draw3D_CLod::m_fn_poGetModule(std::int32_t _iModule)
{
    const std::int32_t iNumModule = m_fn_iGetNumModules();
    if (!fn_bHolds(_iModule >= 0 && _iModule < iNumModule, "_iModule>=0&&_iModule<m_iNumModule", Basic_fnFormat("invalid module index: %i", _iModule)))
        return nullptr;
    return m_vecModules[static_cast<std::size_t>(_iModule)].get();
}

void Draw3D_CLod::m_fn_vSelectFrame(float _fTime)
{
    for (auto& poModule : m_vecModules)
        poModule->m_fn_vSelectFrame(_fTime);
}

// Counts one frame of each module: the indices below the number of elements per frame are the
// elements of frame 0. A module without frames has no elements and is skipped, since the lookup
// would report the index and return null.
std::int32_t Draw3D_CLod::m_fn_iGetNumFaces() const
{
    std::int32_t iFaces = 0;
    for (const auto& poModule : m_vecModules)
        for (std::int32_t e = 0; poModule->m_fn_iGetNumFrames() != 0 && e < poModule->m_fn_iGetNumElementsPerFrame(); ++e)
            iFaces += poModule->m_fn_poGetElement(e)->m_fn_iGetNumFace();
    return iFaces;
}

std::int32_t Draw3D_CLod::m_fn_iGetNumWedges() const
{
    std::int32_t iWedges = 0;
    for (const auto& poModule : m_vecModules)
        for (std::int32_t e = 0; poModule->m_fn_iGetNumFrames() != 0 && e < poModule->m_fn_iGetNumElementsPerFrame(); ++e)
            iWedges += poModule->m_fn_poGetElement(e)->m_fn_iGetNumWedge();
    return iWedges;
}

std::int32_t Draw3D_CLod::m_fn_iGetNumElements() const
{
    std::int32_t iElements = 0;
    // One frame's elements are counted per module, although m_vecElements holds an entry for each
    // element of each frame.
    for (const auto& poModule : m_vecModules)
        iElements += poModule->m_fn_iGetNumElementsPerFrame();
    return iElements;
}

// Loads or unloads the elements' own buffers in the locally unpacked modules, over all their
// frames. The first module's mode decides whether the level takes part at all; after that each
// module is tested by itself.
void Draw3D_CLod::m_fn_vRunLocalDecompression(bool _bLoad)
{
    if (m_vecModules.empty() || m_vecModules.front()->m_fn_eGetVBCompression() != e_3DCompressionInLocalVB)
        return;
    for (const auto& poModule : m_vecModules)
    {
        if (poModule->m_fn_eGetVBCompression() != e_3DCompressionInLocalVB)
            continue;
        for (std::int32_t i = 0; i < poModule->m_fn_iGetNumElements(); ++i)
        {
            Draw3D_CElement* poElement = poModule->m_fn_poGetElement(i);
            if (!fn_bHolds((poElement->m_fn_poGetIndexedTriangleList()->m_i32Flags & DLC_Primitive_DecompressInLocalVB) != 0,
                           "m_a_poGeometricElements[m_iNbElements*i+j]->GetIndexedTriangleList()->m_i32Flags&DLC_Primitive_DecompressInLocalVB",
                           "Bad type of element to load."))
                continue;
            // Elements without wedges had their load record switched off when they were built, so
            // there is nothing to unpack or release for them.
            if (poElement->m_fn_iGetNumWedge() == 0)
                continue;
            MultiAPI_CCallback* poStep = _bLoad ? poElement->m_fn_poGetDecompressionLoader() : poElement->m_fn_poGetDecompressionUnloader();
            if (poStep != nullptr)
                poStep->m_fn_vCallback();
        }
    }
}

// ---- Animations -----------------------------------------------------------------------------

Draw3D_CAnim::Draw3D_CAnim(Draw3D_CAnimBuffer* _poBuffer, Msh_CAnimation& _roAnimation, const Draw3D_SBuildContext& _roContext)
    : m_poBuffer(_poBuffer), m_szName(_roAnimation.GetName()),
      m_szCullingDescription(fn_szGetCullingDescription(_roAnimation)), m_fDuration(_roAnimation.GetDuration())
{
    const int iNumLods = _roAnimation.GetNumLods();
    VZ_ASSERT(iNumLods >= 0 && iNumLods < MAX_LODS, "Bad parameter.");
    for (int l = 0; l < iNumLods; ++l)
        m_vecLods.push_back(std::make_unique<Draw3D_CLod>(this, *_roAnimation.GetLod(l), _roContext));
    // The vectors get their final size before fn_vLink stores addresses inside them.
    m_vecLoadList.resize(m_vecLods.size());
    m_vecReleaseList.resize(m_vecLods.size());
    for (std::size_t l = 0; l < m_vecLods.size(); ++l)
    {
        // Each level hangs below a record of its own, so the levels are chained here without being
        // linked to each other, and one level's list can still be run alone.
        m_vecLoadList[l].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecLods[l]->m_fn_poGetLoadList(), nullptr);
        m_vecReleaseList[l].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecLods[l]->m_fn_poGetReleaseList(), nullptr);
    }
    fn_vLink(m_vecLoadList);
    fn_vLink(m_vecReleaseList);
}

Draw3D_CLod* Draw3D_CAnim::m_fn_poGetLOD(std::int32_t _iLod)
{
    if (!VZ_CHECK(_iLod >= 0 && _iLod < m_fn_iGetNumLOD(), "Bad parameter."))
        return nullptr;
    return m_vecLods[static_cast<std::size_t>(_iLod)].get();
}

// Looks in the first level only and returns the first exact match, so of two modules with the same
// name the second is not found. A null name or an animation without levels ends like an unknown
// name, with a warning and -1.
std::int32_t Draw3D_CAnim::m_fn_iGetModuleIndex(const char* _szName)
{
    if (!m_vecLods.empty() && _szName != nullptr)
    {
        Draw3D_CLod& roLod = *m_vecLods.front();
        for (std::int32_t m = 0; m < roLod.m_fn_iGetNumModules(); ++m)
        {
            const char* szModule = roLod.m_fn_poGetModule(m)->m_fn_szGetName();
            if (szModule != nullptr && std::strcmp(szModule, _szName) == 0)
                return m;
        }
    }
    fn_bHolds(false, "0", Basic_fnFormat("Cannot find module %s in anim %s.\n", _szName != nullptr ? _szName : "", m_szName != nullptr ? m_szName : ""), true);
    return -1;
}

// Gives the scene to the modules of all levels and asks for all its lights to be used. The loops
// test before they decrement, which keeps the unsigned level index from wrapping below 0 inside
// the loop.
void Draw3D_CAnim::m_fn_vAssignLightScene(const Draw3D_CLightScene* _poScene)
{
    for (std::size_t l = m_vecLods.size(); l-- > 0;)
    {
        Draw3D_CLod& roLod = *m_vecLods[l];
        for (std::int32_t m = roLod.m_fn_iGetNumModules(); m-- > 0;)
            roLod.m_fn_poGetModule(m)->m_fn_vSetLightScene(_poScene, true);
    }
}

// The first module of the first level answers for the whole animation. The test for levels comes
// first because front() of an empty vector is undefined; a level without modules is reported by
// the lookup and gives false.
bool Draw3D_CAnim::m_fn_bDecompressesLocally()
{
    if (m_vecLods.empty())
        return false;
    const Draw3D_CModule* poFirst = m_vecLods.front()->m_fn_poGetModule(0);
    return poFirst != nullptr && poFirst->m_fn_eGetVBCompression() == e_3DCompressionInLocalVB;
}

void Draw3D_CAnim::m_fn_vLoadLocalDecompression()
{
    if (m_fn_bDecompressesLocally())
        for (auto& poLod : m_vecLods)
            poLod->m_fn_vRunLocalDecompression(true);
    // The animation counts as loaded even when nothing had to be unpacked, so m_fn_vAcquire does
    // not try again at every use.
    m_bLoaded = 1;
    m_iIdleFrames = 0;
}

// Does not look at m_iUseCount, so the caller must know that the data is no longer in use;
// m_fn_vIdleStep tests the count before it calls this.
void Draw3D_CAnim::m_fn_vReleaseLocalDecompression()
{
    if (m_fn_bDecompressesLocally())
        for (auto& poLod : m_vecLods)
            poLod->m_fn_vRunLocalDecompression(false);
    m_bLoaded = 0;
    m_iIdleFrames = 0;
}

// Unpacks on the first use after a release; further calls only raise the count. While the count is
// not 0, m_fn_vIdleStep releases nothing.
void Draw3D_CAnim::m_fn_vAcquire()
{
    if (m_bLoaded == 0)
        m_fn_vLoadLocalDecompression();
    ++m_iUseCount;
}

// Counts the calls made while the animation is loaded and not in use. Starting from 0, the 60th
// such call takes m_iIdleFrames past 59 and releases the unpacked data. The delay saves unpacking
// again when the animation is soon needed once more.
void Draw3D_CAnim::m_fn_vIdleStep()
{
    if (m_bLoaded == 0 || m_iUseCount != 0)
        return;
    ++m_iIdleFrames;
    if (m_iIdleFrames > 59)
        m_fn_vReleaseLocalDecompression();
}
