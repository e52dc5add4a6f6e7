// The game's draw device, 3D part: vertex formats, the buffers of the 3D layer's triangle lists
// (made, shared, locked, unpacked into, released), the world, view, projection and module
// matrices, the light record, and the drawing of untransformed lists through them.
#include "gui/device/GameDevice.h"

#include "gui/device/Untransformed3DShaders.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <cstring>

namespace {

// The layout of a vertex format code: position, normal, diffuse, specular, texture sets.
Plat_SGpuVertexLayout fnLayout(std::int32_t _iFormat, std::int32_t _iStride)
{
    // The layout follows the fixed order of the vertex parts, so the offset of a part depends on
    // which parts come before it. uiOffset counts the bytes passed so far, starting after the
    // three position floats. With normal, diffuse, specular and one texture set it goes 12, 24,
    // 28, 32, and the texture coordinates are read at byte 32.
    Plat_SGpuVertexLayout oLayout;
    oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    std::uint32_t uiOffset = 12;
    if ((_iFormat & MULTIAPI_FVF_NORMAL) != 0)
    {
        oLayout.m_fn_roAdd(Plat_EGpuAttribute::Normal, Plat_EGpuAttribType::Float3);
        uiOffset += 12;
    }
    if ((_iFormat & MULTIAPI_FVF_DIFFUSE) != 0)
    {
        oLayout.m_fn_roAdd(Plat_EGpuAttribute::Color, Plat_EGpuAttribType::ColorBgra);
        uiOffset += 4;
    }
    // The specular colour is stepped over: nothing draws with it.
    if ((_iFormat & MULTIAPI_FVF_SPECULAR) != 0)
        uiOffset += 4;
    // The number of texture sets sits in four bits of the code, so it ranges from 0 to 15. Only
    // the first set becomes an attribute; further ones are passed over by the stride.
    const int iSets = (_iFormat >> MULTIAPI_FVF_TEXCOUNT_SHIFT) & 0xF;
    if (iSets > 0)
    {
        // This element is written by hand because its offset must include the specular bytes,
        // which have no element of their own in the layout. The count has to be raised by hand as
        // well.
        Plat_SGpuVertexElement& roElement = oLayout.m_aoElements[oLayout.m_iNumElements];
        roElement.m_eAttribute = Plat_EGpuAttribute::TexCoord0;
        roElement.m_eType = Plat_EGpuAttribType::Float2;
        roElement.m_uiOffset = uiOffset;
        ++oLayout.m_iNumElements;
    }
    // The stride comes from the list and not from the sum of the parts, so vertices may carry more
    // bytes than the layout reads.
    oLayout.m_uiStride = static_cast<std::uint32_t>(_iStride);
    return oLayout;
}

} // namespace

// Translates a material into the card's render state. It starts from the default state and changes
// only what the material states: an unknown blend value leaves blending as the default has it, and
// the depth fields count only if their flag marks them as valid.
Plat_SGpuRenderState Gui_fnMaterialRenderState(const MultiAPI_CMaterial& _roMaterial)
{
    Plat_SGpuRenderState oState;
    switch (_roMaterial.m_iBlend)
    {
    // Multiply gives source times destination: the source is weighted by the colour already there,
    // and that colour itself is dropped by the zero factor.
    case MultiAPI_EBlend_Multiply:
        oState.m_bBlend = true;
        oState.m_eSrcBlend = Plat_EGpuBlendFactor::DestColor;
        oState.m_eDestBlend = Plat_EGpuBlendFactor::Zero;
        break;
    case MultiAPI_EBlend_Add:
        oState.m_bBlend = true;
        oState.m_eSrcBlend = Plat_EGpuBlendFactor::One;
        oState.m_eDestBlend = Plat_EGpuBlendFactor::One;
        break;
    case MultiAPI_EBlend_Alpha:
        oState.m_bBlend = true;
        oState.m_eSrcBlend = Plat_EGpuBlendFactor::SrcAlpha;
        oState.m_eDestBlend = Plat_EGpuBlendFactor::InvSrcAlpha;
        break;
    default: break;
    }
    const MultiAPI_CDepth& roDepth = _roMaterial.m_oDepth;
    if ((roDepth.m_iFlags & MULTIAPI_DEPTH_MODE_VALID) != 0)
    {
        // The mode picks testing and writing separately: 1 does both, 2 tests only, 4 writes only,
        // and any other value turns both off.
        oState.m_bDepthTest = roDepth.m_iMode == 1 || roDepth.m_iMode == 2;
        oState.m_bDepthWrite = roDepth.m_iMode == 1 || roDepth.m_iMode == 4;
    }
    if ((roDepth.m_iFlags & MULTIAPI_DEPTH_COMPARE_VALID) != 0)
        switch (roDepth.m_iCompare)
        {
        // The compare codes are single bits, not a running count. Code 2 and every value not
        // listed fall to the default, less or equal.
        case 1: oState.m_eDepthCompare = Plat_EGpuCompare::Less; break;
        case 4: oState.m_eDepthCompare = Plat_EGpuCompare::Equal; break;
        case 8: oState.m_eDepthCompare = Plat_EGpuCompare::GreaterEqual; break;
        case 16: oState.m_eDepthCompare = Plat_EGpuCompare::Greater; break;
        case 32: oState.m_eDepthCompare = Plat_EGpuCompare::Always; break;
        case 64: oState.m_eDepthCompare = Plat_EGpuCompare::Never; break;
        default: oState.m_eDepthCompare = Plat_EGpuCompare::LessEqual; break;
        }
    switch (_roMaterial.m_iCull)
    {
    case MultiAPI_ECull_Clockwise: oState.m_eCull = Plat_EGpuCull::Clockwise; break;
    case MultiAPI_ECull_CounterClockwise: oState.m_eCull = Plat_EGpuCull::CounterClockwise; break;
    default: oState.m_eCull = Plat_EGpuCull::None; break;
    }
    return oState;
}

// Finds the format code to draw a list with. The handle given at creation wins, then the code the
// record asks for; a list without a record, or a record with neither, counts as pre-transformed 2D
// vertices.
std::int32_t Gui_CGameDevice::m_fn_iGetListFormat(const MultiAPI_CPrimitiveList& _roList)
{
    const MultiAPI_CVertexFormat* poFormat = _roList.m_poVertexFormat;
    if (poFormat == nullptr)
        return MULTIAPI_FVF_2D;
    if (poFormat->m_iDeviceHandle != 0)
        return poFormat->m_iDeviceHandle;
    return poFormat->m_iRequestedFormat != 0 ? poFormat->m_iRequestedFormat : MULTIAPI_FVF_2D;
}

// Entry point of the 3D commands: the code picks the step and data points to the record that step
// expects, so a wrong pairing would be read as the wrong type. Matrices and records are copied
// into the device, so the caller's memory is not needed after the call. Codes not listed are
// ignored.
void Gui_CGameDevice::m_fn_vRun3DCommand(MultiAPI_CCommand& _roCommand)
{
    switch (_roCommand.code)
    {
    case MultiAPI_ECommand_SetWorldMatrix:
        // The matrix is taken only if the check holds, so a missing record leaves the one set
        // before in force. View, projection, lights and fill mode follow the same rule.
        if (VZ_CHECK(_roCommand.data != nullptr, "World matrix missing"))
            m_oWorld = *static_cast<const Basic_CMatrix*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_SetView:
        // The view pair starts with the world-to-camera matrix.
        if (VZ_CHECK(_roCommand.data != nullptr, "View missing"))
            m_oView = *static_cast<const Basic_CMatrix*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_SetProjection:
        if (VZ_CHECK(_roCommand.data != nullptr, "Projection missing"))
            m_oProjection = *static_cast<const Basic_CMatrix*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_ModuleMatrices:
        // The module matrix is set in two steps: this command only stores it as pending, and
        // ModuleMatrices3 puts it in force for the draws that follow. Missing data leaves the
        // pending matrix as it was.
        if (_roCommand.data != nullptr)
            m_oPendingModuleMatrix = *static_cast<const Basic_CMatrix*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_ModuleMatrices3:
        m_oModuleMatrix = m_oPendingModuleMatrix;
        break;
    case MultiAPI_ECommand_ModuleMatrices2:
        // Both matrices are reset, since a pending one left behind would come back with the next
        // ModuleMatrices3.
        m_oModuleMatrix.m_fn_vSetIdentity();
        m_oPendingModuleMatrix.m_fn_vSetIdentity();
        break;
    case MultiAPI_ECommand_SetLights:
        if (VZ_CHECK(_roCommand.data != nullptr, "Light record missing"))
            m_oLights = *static_cast<const MultiAPI_CLightRecord*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_CreateVertexFormat:
        m_fn_vCreateVertexFormat(static_cast<MultiAPI_CVertexFormat*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_ReleaseVertexFormat:
        // Only the handle is cleared. A list still using this record is then drawn with the
        // requested format, which m_fn_iGetListFormat falls back to.
        if (VZ_CHECK(_roCommand.data != nullptr, "Vertex format without a record"))
            static_cast<MultiAPI_CVertexFormat*>(_roCommand.data)->m_iDeviceHandle = 0;
        break;
    case MultiAPI_ECommand_CreateVertexBuffer:
    case MultiAPI_ECommand_CreateBuffers:
        // Both creation commands share one path; the code decides whether the indices get a buffer
        // too or stay in the list's own array.
        m_fn_vCreateBuffers(static_cast<MultiAPI_CPrimitiveList*>(_roCommand.data), _roCommand.code == MultiAPI_ECommand_CreateBuffers);
        break;
    case MultiAPI_ECommand_ReleaseBuffers:
    case MultiAPI_ECommand_ReleaseBuffers2:
        m_fn_vReleaseBuffers(static_cast<MultiAPI_CPrimitiveList*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_LockIndices:
    case MultiAPI_ECommand_LockVertices:
        m_fn_vLock(static_cast<MultiAPI_CPrimitiveList*>(_roCommand.data), _roCommand.code == MultiAPI_ECommand_LockVertices);
        break;
    case MultiAPI_ECommand_UnlockIndices:
    case MultiAPI_ECommand_UnlockVertices:
        m_fn_vUnlock(static_cast<MultiAPI_CPrimitiveList*>(_roCommand.data), _roCommand.code == MultiAPI_ECommand_UnlockVertices);
        break;
    case MultiAPI_ECommand_Stream:
    case MultiAPI_ECommand_Stream2:
    case MultiAPI_ECommand_Stream3:
        m_fn_vStream(_roCommand.code, static_cast<MultiAPI_CStreamQuery*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_Begin3D:
        m_fn_vBegin3DSection();
        break;
    case MultiAPI_ECommand_End3D:
        m_fn_vEnd3DSection();
        break;
    case MultiAPI_ECommand_ResetStates:
        // Every section ends, the world matrix goes back to the identity.
        m_fn_vEnd3DSection();
        // View, projection and module matrix are not touched here and stay in force after the
        // reset.
        m_oWorld.m_fn_vSetIdentity();
        break;
    case MultiAPI_ECommand_SetViewport:
        m_fn_vSetViewport(static_cast<const Menu_CViewport*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_ClearViewportDepth:
        // The viewport's depth only; inside a texture the whole texture is the viewport.
        if (m_poGpu != nullptr && m_iTargetTexture >= 0)
            m_poGpu->m_fn_vClearTarget(false, 0, true, 1.0f, false, 0);
        else if (m_poGpu != nullptr)
            m_poGpu->m_fn_vClear(false, 0, true, 1.0f);
        break;
    case MultiAPI_ECommand_Clear:
        m_fn_vClearTarget(static_cast<const MultiAPI_CClearRecord*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_SetFillMode:
        if (VZ_CHECK(_roCommand.data != nullptr, "Fill mode without a value"))
            m_iFillMode = *static_cast<const std::int32_t*>(_roCommand.data);
        break;
    case MultiAPI_ECommand_Enable3DState:
        m_fn_vSet3DStateActive(true);
        break;
    case MultiAPI_ECommand_Disable3DState:
        m_fn_vSet3DStateActive(false);
        break;
    case MultiAPI_ECommand_BeginRenderTarget:
        m_fn_vBeginTarget(static_cast<MultiAPI_CTexture*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_EndRenderTarget:
        m_fn_vEndTarget();
        break;
    default:
        break;
    }
}

// Stores the format code itself as the device handle, which m_fn_iGetListFormat later hands to the
// draw.
void Gui_CGameDevice::m_fn_vCreateVertexFormat(MultiAPI_CVertexFormat* _poFormat)
{
    if (!VZ_CHECK(_poFormat != nullptr, "Vertex format without a record"))
        return;
    // A format is its code: nothing to keep on the card. Records asking for none are the
    // menus' pre-transformed vertices.
    _poFormat->m_iDeviceHandle = _poFormat->m_iRequestedFormat != 0 ? _poFormat->m_iRequestedFormat : MULTIAPI_FVF_2D;
}

// Looks up where a list lies in the buffers. The place id is kept in the list's vertex buffer
// handle, so a negative handle means the list has no buffers. The result is null for a missing
// list, a negative handle or an id not in the table, and callers use that as the test for having
// buffers.
Gui_CGameDevice::SPlace* Gui_CGameDevice::m_fn_poGetPlace(const MultiAPI_CPrimitiveList* _poList)
{
    if (_poList == nullptr || _poList->m_iVertexBufferHandle < 0)
        return nullptr;
    const auto oFound = m_oPlaces.find(_poList->m_iVertexBufferHandle);
    return oFound != m_oPlaces.end() ? &oFound->second : nullptr;
}

// Makes a pair of vertex and index buffers with room for the given counts and returns its id. Each
// pair has a zeroed copy in main memory beside the card's buffers; locking, streaming and
// m_fn_vRestore3D work from that copy. Nothing is placed in the pair yet, that is done by
// m_fn_bPlace.
std::int32_t Gui_CGameDevice::m_fn_iMakeBuffers(std::uint32_t _uiVertices, std::uint32_t _uiIndices, std::int32_t _iStride, bool _bDynamic)
{
    // Ids only count up, so the id of a freed pair is not given to a later one.
    const std::int32_t iId = m_iNextBuffers++;
    SBuffers& roBuffers = m_oBuffers[iId];
    roBuffers.m_iStride = _iStride;
    roBuffers.m_bDynamic = _bDynamic;
    roBuffers.m_vecVertices.assign(static_cast<std::size_t>(_uiVertices) * static_cast<std::size_t>(_iStride), 0);
    roBuffers.m_vecIndices.assign(_uiIndices, 0);
    if (m_poGpu != nullptr)
    {
        const Plat_EGpuUsage eUsage = _bDynamic ? Plat_EGpuUsage::Dynamic : Plat_EGpuUsage::Static;
        // A buffer of zero bytes is not created; its handle stays unset. The card's buffers start
        // without data, which m_fn_bPlace or m_fn_vUnlock sends later.
        if (!roBuffers.m_vecVertices.empty())
            roBuffers.m_hVertices = m_poGpu->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, eUsage, roBuffers.m_vecVertices.size(), nullptr);
        if (!roBuffers.m_vecIndices.empty())
            roBuffers.m_hIndices = m_poGpu->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, eUsage, roBuffers.m_vecIndices.size() * 2, nullptr);
    }
    return iId;
}

// Gives the list the next free stretch of a buffer pair, copies its data there and sends it to the
// card. Lists are laid one behind the other: in a pair for 100 vertices a first list of 40 starts
// at vertex 0, a second of 60 at vertex 40, and the pair is full.
bool Gui_CGameDevice::m_fn_bPlace(const MultiAPI_CPrimitiveList& _roList, std::int32_t _iBuffers, SPlace& _roPlace)
{
    SBuffers& roBuffers = m_oBuffers[_iBuffers];
    const std::uint32_t uiVertices = static_cast<std::uint32_t>(std::max(_roList.m_iVertexCount, 0));
    // Without an index array the list takes no index room, whatever its count says.
    const std::uint32_t uiIndices = _roList.m_pui16Indices != nullptr ? static_cast<std::uint32_t>(std::max(_roList.m_iIndexCount, 0)) : 0;
    const std::size_t uiVertexRoom = roBuffers.m_vecVertices.size() / static_cast<std::size_t>(std::max(roBuffers.m_iStride, 1));
    // Checked before anything is changed, so a refused list leaves the pair, its free room and its
    // user count as they were. The strides must match because places are counted in vertices and
    // turned into bytes with the pair's stride.
    if (!VZ_CHECK(roBuffers.m_iStride == _roList.m_iStride && roBuffers.m_uiNextVertex + uiVertices <= uiVertexRoom &&
                      roBuffers.m_uiNextIndex + uiIndices <= roBuffers.m_vecIndices.size(),
                  "Buffers of a list too small for it, or of another stride"))
        return false;
    _roPlace.m_iBuffers = _iBuffers;
    _roPlace.m_uiFirstVertex = roBuffers.m_uiNextVertex;
    _roPlace.m_uiFirstIndex = roBuffers.m_uiNextIndex;
    _roPlace.m_uiNumVertices = uiVertices;
    _roPlace.m_uiNumIndices = uiIndices;
    roBuffers.m_uiNextVertex += uiVertices;
    roBuffers.m_uiNextIndex += uiIndices;
    // The count of lists in the pair decides when it may be freed, see m_fn_vReleaseBuffers.
    ++roBuffers.m_iUsers;
    const std::size_t uiStride = static_cast<std::size_t>(roBuffers.m_iStride);
    // A list without vertex data still gets its room; the vertices can then be written between
    // m_fn_vLock and m_fn_vUnlock.
    if (_roList.m_pVertices != nullptr && uiVertices > 0)
    {
        // The place is turned from vertices into bytes here: with a stride of 32, first vertex 40
        // starts at byte 1280. The copy in main memory is filled first and the card is fed from
        // it, so both hold the same.
        std::memcpy(roBuffers.m_vecVertices.data() + _roPlace.m_uiFirstVertex * uiStride, _roList.m_pVertices, uiVertices * uiStride);
        if (m_poGpu != nullptr)
            m_poGpu->m_fn_bUpdateBuffer(roBuffers.m_hVertices, _roPlace.m_uiFirstVertex * uiStride, uiVertices * uiStride,
                                        roBuffers.m_vecVertices.data() + _roPlace.m_uiFirstVertex * uiStride, false);
    }
    if (uiIndices > 0)
    {
        // Indices take two bytes each and are stored unchanged, counted from the list's own first
        // vertex. The draw adds the list's vertex offset instead.
        std::memcpy(roBuffers.m_vecIndices.data() + _roPlace.m_uiFirstIndex, _roList.m_pui16Indices, uiIndices * 2);
        // Indices beyond the list's own vertices would read another list's: not drawn.
        for (std::uint32_t i = 0; i < uiIndices; ++i)
            if (_roList.m_pui16Indices[i] >= uiVertices)
                _roPlace.m_bDrawable = false;
        VZ_WARNING(_roPlace.m_bDrawable, "Indices of a list beyond its vertices: the list is not drawn");
        if (m_poGpu != nullptr)
            m_poGpu->m_fn_bUpdateBuffer(roBuffers.m_hIndices, _roPlace.m_uiFirstIndex * 2u, uiIndices * 2u,
                                        roBuffers.m_vecIndices.data() + _roPlace.m_uiFirstIndex, false);
    }
    return true;
}

// Gives a list its place in a buffer pair, either one of its own or one shared with neighbouring
// lists, and writes the handles back into the list. If a check fails, the handles stay as they
// were, and the list can still be drawn from its own arrays if it has them.
void Gui_CGameDevice::m_fn_vCreateBuffers(MultiAPI_CPrimitiveList* _poList, bool _bIndexBuffer)
{
    if (!VZ_CHECK(_poList != nullptr, "Buffers without a list"))
        return;
    // Data that comes unpacked gets its buffers from the unpacking steps.
    if ((_poList->m_i32Flags & DLC_Primitive_Unpacked) != 0)
        return;
    // A list that already has a place must go through m_fn_vReleaseBuffers first; a second place
    // would overwrite the handle and leave the old one counted as a user forever.
    if (!VZ_CHECK(m_fn_poGetPlace(_poList) == nullptr, "Buffers of a list made twice") ||
        !VZ_CHECK(_poList->m_iStride > 0 && _poList->m_iVertexCount >= 0 && _poList->m_iIndexCount >= 0, "Buffers of a list without vertices"))
        return;
    // An index buffer is made only if it was asked for and the list has indices to put in it.
    if (!_bIndexBuffer || _poList->m_pui16Indices == nullptr)
        _bIndexBuffer = false;
    const std::uint32_t uiVertices = static_cast<std::uint32_t>(_poList->m_iVertexCount);
    const std::uint32_t uiIndices = _bIndexBuffer ? static_cast<std::uint32_t>(_poList->m_iIndexCount) : 0;
    std::int32_t iBuffers = -1;
    if (_poList->m_uiReservedVertices > 0)
    {
        // A shared pair: the list reserves what it and the lists after it need; a list
        // reserving exactly what the pair being filled has left goes on in it.
        const auto oFilling = m_oBuffers.find(m_iFillingBuffers);
        // For example, a first list reserves 100 vertices and holds 40, leaving 60. A second list
        // of the same stride that reserves 60 goes on in that pair, provided the index room
        // matches too; one reserving 50 starts a new pair. The match must be exact, so the lists
        // have to be created in the order they were counted in.
        if (oFilling != m_oBuffers.end())
        {
            const SBuffers& roFilling = oFilling->second;
            // Room left is the room of the whole pair, in vertices, less what has been given out.
            const std::size_t uiLeftVertices =
                roFilling.m_vecVertices.size() / static_cast<std::size_t>(std::max(roFilling.m_iStride, 1)) - roFilling.m_uiNextVertex;
            const std::size_t uiLeftIndices = roFilling.m_vecIndices.size() - roFilling.m_uiNextIndex;
            if (uiLeftVertices == _poList->m_uiReservedVertices && uiLeftIndices == (_bIndexBuffer ? _poList->m_uiReservedIndices : 0u) &&
                roFilling.m_iStride == _poList->m_iStride)
                iBuffers = m_iFillingBuffers;
        }
        if (iBuffers < 0)
        {
            // The larger of reserve and own count is taken, so that a list reserving less than it
            // holds still fits. The new pair then becomes the one being filled; only one is filled
            // at a time.
            iBuffers = m_fn_iMakeBuffers(std::max(_poList->m_uiReservedVertices, uiVertices),
                                         _bIndexBuffer ? std::max(_poList->m_uiReservedIndices, uiIndices) : 0u, _poList->m_iStride, false);
            m_iFillingBuffers = iBuffers;
        }
    }
    else
        iBuffers = m_fn_iMakeBuffers(uiVertices, uiIndices, _poList->m_iStride, (_poList->m_i32Flags & DLC_Primitive_Dynamic) != 0);

    // Without an index buffer the list draws its own indices: only its vertices are placed.
    MultiAPI_CPrimitiveList oWithoutIndices;
    oWithoutIndices.m_iVertexCount = _poList->m_iVertexCount;
    oWithoutIndices.m_iStride = _poList->m_iStride;
    oWithoutIndices.m_pVertices = _poList->m_pVertices;
    SPlace oPlace;
    if (!m_fn_bPlace(_bIndexBuffer ? *_poList : oWithoutIndices, iBuffers, oPlace))
    {
        // A pair made just now for this list has no users and would stay behind unused. A shared
        // pair that holds other lists must be kept.
        if (m_oBuffers[iBuffers].m_iUsers == 0)
            m_fn_vFreeBuffers(iBuffers);
        return;
    }
    oPlace.m_bIndexBuffer = _bIndexBuffer;
    const std::int32_t iPlace = m_iNextPlace++;
    m_oPlaces[iPlace] = oPlace;
    // Both handles carry the same place id. The index handle is -1 when the list keeps its indices
    // to itself, while the vertex handle is the one m_fn_poGetPlace looks up.
    _poList->m_iVertexBufferHandle = iPlace;
    _poList->m_iIndexBufferHandle = _bIndexBuffer ? iPlace : -1;
}

// Frees a pair on the card and in main memory. Pointers handed out by m_fn_vLock into it are
// invalid afterwards, so no list may still be using it. An unknown id is ignored.
void Gui_CGameDevice::m_fn_vFreeBuffers(std::int32_t _iBuffers)
{
    const auto oFound = m_oBuffers.find(_iBuffers);
    if (oFound == m_oBuffers.end())
        return;
    if (m_poGpu != nullptr)
    {
        m_poGpu->m_fn_vReleaseBuffer(oFound->second.m_hVertices);
        m_poGpu->m_fn_vReleaseBuffer(oFound->second.m_hIndices);
    }
    // The next list with a reserve then finds no pair to go on in and makes a new one.
    if (m_iFillingBuffers == _iBuffers)
        m_iFillingBuffers = -1;
    m_oBuffers.erase(oFound);
}

// Takes a list out of its buffers and resets its handles and lock pointers. Called for a list
// without buffers, it only does the resetting, so releasing twice does no harm.
void Gui_CGameDevice::m_fn_vReleaseBuffers(MultiAPI_CPrimitiveList* _poList)
{
    if (!VZ_CHECK(_poList != nullptr, "Buffers without a list"))
        return;
    SPlace* poPlace = m_fn_poGetPlace(_poList);
    if (poPlace != nullptr)
    {
        const auto oBuffers = m_oBuffers.find(poPlace->m_iBuffers);
        // The pair goes with its last list. Until then the room of a released list stays taken,
        // because m_uiNextVertex and m_uiNextIndex are not moved back.
        if (oBuffers != m_oBuffers.end() && --oBuffers->second.m_iUsers <= 0)
            m_fn_vFreeBuffers(poPlace->m_iBuffers);
        // The place is erased through the list's handle, so this has to come before the handle is
        // set to -1 below. poPlace must not be used after it.
        m_oPlaces.erase(_poList->m_iVertexBufferHandle);
    }
    // Otherwise a later stream step would read from a list that may no longer exist.
    if (m_poStreamSource == _poList)
        m_poStreamSource = nullptr;
    _poList->m_iVertexBufferHandle = -1;
    _poList->m_iIndexBufferHandle = -1;
    _poList->m_pLockedVertices = nullptr;
    _poList->m_pui16LockedIndices = nullptr;
}

// Hands out a pointer to the list's stretch of the copy in main memory, not to the card's memory.
// What is written there reaches the card with m_fn_vUnlock. Writing past the list's own count
// would run into the next list of a shared pair.
void Gui_CGameDevice::m_fn_vLock(MultiAPI_CPrimitiveList* _poList, bool _bVertices)
{
    if (!VZ_CHECK(_poList != nullptr, "Lock without a list"))
        return;
    SPlace* poPlace = m_fn_poGetPlace(_poList);
    // Indices can be locked only if the list has them in a buffer. On failure the pointer is set
    // to null, so a caller can test it and does not write through an old one.
    if (!VZ_CHECK(poPlace != nullptr && (_bVertices || poPlace->m_bIndexBuffer), "Lock of a list without buffers"))
    {
        if (_bVertices)
            _poList->m_pLockedVertices = nullptr;
        else
            _poList->m_pui16LockedIndices = nullptr;
        return;
    }
    SBuffers& roBuffers = m_oBuffers[poPlace->m_iBuffers];
    if (_bVertices)
        _poList->m_pLockedVertices =
            roBuffers.m_vecVertices.empty() ? nullptr
                                            : roBuffers.m_vecVertices.data() + poPlace->m_uiFirstVertex * static_cast<std::size_t>(roBuffers.m_iStride);
    else
        _poList->m_pui16LockedIndices = roBuffers.m_vecIndices.empty() ? nullptr : roBuffers.m_vecIndices.data() + poPlace->m_uiFirstIndex;
}

// Ends a lock: the pointer is cleared even if the list has no place, then the list's whole stretch
// is sent to the card, whether or not all of it was changed.
void Gui_CGameDevice::m_fn_vUnlock(MultiAPI_CPrimitiveList* _poList, bool _bVertices)
{
    if (!VZ_CHECK(_poList != nullptr, "Unlock without a list"))
        return;
    SPlace* poPlace = m_fn_poGetPlace(_poList);
    if (_bVertices)
        _poList->m_pLockedVertices = nullptr;
    else
        _poList->m_pui16LockedIndices = nullptr;
    if (poPlace == nullptr)
        return;
    SBuffers& roBuffers = m_oBuffers[poPlace->m_iBuffers];
    // Without a card the changes stay in the copy in main memory, from which m_fn_vRestore3D fills
    // new buffers.
    if (m_poGpu == nullptr)
        return;
    // What was written while locked goes to the card.
    if (_bVertices && poPlace->m_uiNumVertices > 0)
    {
        const std::size_t uiStride = static_cast<std::size_t>(roBuffers.m_iStride);
        // Only this list's bytes are sent, so the others in a shared pair are not touched. Shared
        // pairs are made as not dynamic, so a dynamic pair belongs to a single list.
        m_poGpu->m_fn_bUpdateBuffer(roBuffers.m_hVertices, poPlace->m_uiFirstVertex * uiStride, poPlace->m_uiNumVertices * uiStride,
                                    roBuffers.m_vecVertices.data() + poPlace->m_uiFirstVertex * uiStride, roBuffers.m_bDynamic);
    }
    else if (!_bVertices && poPlace->m_bIndexBuffer && poPlace->m_uiNumIndices > 0)
        m_poGpu->m_fn_bUpdateBuffer(roBuffers.m_hIndices, poPlace->m_uiFirstIndex * 2u, poPlace->m_uiNumIndices * 2u,
                                    roBuffers.m_vecIndices.data() + poPlace->m_uiFirstIndex, false);
}

// The steps that pass unpacked vertices from one list to another. Stream2 names the source and
// answers whether it has buffers, Stream3 answers 1 if the list has no indices of its own, and the
// remaining code copies the source's vertices into the list. Stream2 must therefore come before
// the copy.
void Gui_CGameDevice::m_fn_vStream(std::int32_t _iCode, MultiAPI_CStreamQuery* _poQuery)
{
    if (!VZ_CHECK(_poQuery != nullptr && _poQuery->m_poList != nullptr, "Stream step without a list"))
        return;
    MultiAPI_CPrimitiveList* poList = _poQuery->m_poList;
    switch (_iCode)
    {
    case MultiAPI_ECommand_Stream2:
        _poQuery->m_iAnswer = m_fn_poGetPlace(poList) != nullptr ? 1 : 0;
        m_poStreamSource = poList;
        break;
    case MultiAPI_ECommand_Stream3:
        _poQuery->m_iAnswer = poList->m_pui16Indices == nullptr ? 1 : 0;
        break;
    default:
    {
        // The list takes the vertices just unpacked into the source: into buffers of its own,
        // made now when it has none.
        const SPlace* poSource = m_fn_poGetPlace(m_poStreamSource);
        // A missing source gives a null place, so the first half of the check also keeps the
        // stride from being read through a null pointer.
        if (!VZ_CHECK(poSource != nullptr && m_poStreamSource->m_iStride >= poList->m_iStride, "Stream without a source"))
            return;
        if (m_fn_poGetPlace(poList) == nullptr)
        {
            // m_fn_vCreateBuffers turns away lists flagged as unpacked, so the flag is lifted for
            // this one call and the flags are put back afterwards. poSource is held across the
            // call, which relies on m_oPlaces keeping its entries in place when one is added.
            const std::int32_t i32Flags = poList->m_i32Flags;
            poList->m_i32Flags &= ~DLC_Primitive_Unpacked;
            m_fn_vCreateBuffers(poList, true);
            poList->m_i32Flags = i32Flags;
        }
        m_fn_vLock(poList, true);
        const SBuffers& roSource = m_oBuffers[poSource->m_iBuffers];
        // The copy is limited to what lies between the source's start and the end of its pair. A
        // list of 100 vertices at stride 32 wants 3200 bytes; if the source starts at byte 1280 of
        // 4000, only 2720 are copied.
        const std::size_t uiBytes = std::min<std::size_t>(static_cast<std::size_t>(std::max(poList->m_iVertexCount, 0)) *
                                                              static_cast<std::size_t>(poList->m_iStride),
                                                          roSource.m_vecVertices.size() - poSource->m_uiFirstVertex * static_cast<std::size_t>(roSource.m_iStride));
        // The locked pointer is null if the buffers could not be made, and then nothing is copied.
        if (poList->m_pLockedVertices != nullptr && m_poStreamSource->m_iStride == poList->m_iStride)
            std::memcpy(poList->m_pLockedVertices,
                        roSource.m_vecVertices.data() + poSource->m_uiFirstVertex * static_cast<std::size_t>(roSource.m_iStride), uiBytes);
        m_fn_vUnlock(poList, true);
        break;
    }
    }
}

// Builds the shader program at the first draw that needs it and returns whether there is one. A
// failure is remembered, so a broken program is not built again with each draw; m_fn_vRelease3D
// clears that mark.
bool Gui_CGameDevice::m_fn_bPrepareProgram()
{
    if (m_hProgram == 0 && !m_bProgramFailed && m_poGpu != nullptr)
    {
        m_hProgram = m_poGpu->m_fn_hCreateProgram(g_szUntransformed3DVertexShader, g_szUntransformed3DFragmentShader);
        m_bProgramFailed = m_hProgram == 0;
        // Texture unit 0 is the one m_fn_vDraw3D binds its texture to; the two numbers must agree.
        if (m_hProgram != 0)
            m_poGpu->m_fn_bSetSampler(m_hProgram, "uTexture", 0);
    }
    return m_hProgram != 0;
}

// Puts data from a list's own arrays into a reused buffer and returns its handle. Each call
// overwrites the data from the start, so the contents serve only the draw about to be made. The
// caller must have checked that there is a card.
Plat_HGpuBuffer Gui_CGameDevice::m_fn_hStream(SStream& _roStream, Plat_EGpuBufferKind _eKind, const void* _pvData, std::size_t _uiBytes)
{
    if (_uiBytes > _roStream.m_uiBytes)
    {
        m_poGpu->m_fn_vReleaseBuffer(_roStream.m_hBuffer);
        // The room at least doubles, so that slowly growing lists do not make a new buffer each
        // time: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
        _roStream.m_uiBytes = std::max(_uiBytes, 2 * _roStream.m_uiBytes);
        _roStream.m_hBuffer = m_poGpu->m_fn_hCreateBuffer(_eKind, Plat_EGpuUsage::Dynamic, _roStream.m_uiBytes, nullptr);
    }
    m_poGpu->m_fn_bUpdateBuffer(_roStream.m_hBuffer, 0, _uiBytes, _pvData, true);
    return _roStream.m_hBuffer;
}

// Draws an untransformed triangle list. Data placed in buffers is used from there; what is missing
// is streamed from the list's own arrays. Then program, matrices, texture and render state are set
// and the draw is issued. A list that fails a check is skipped as a whole.
void Gui_CGameDevice::m_fn_vDraw3D(const MultiAPI_CPrimitiveList& _roList, std::int32_t _iFormat)
{
    if (_roList.m_iPrimitiveCount <= 0 || m_poGpu == nullptr)
        return;
    Plat_SGpuDraw oDraw;
    oDraw.m_oLayout = fnLayout(_iFormat, _roList.m_iStride);
    oDraw.m_iFirst = _roList.m_iFirstIndex;
    // Each primitive is a triangle of three indices of its own.
    oDraw.m_iCount = 3 * _roList.m_iPrimitiveCount;
    const std::int64_t iIndexRoom = _roList.m_iIndexCapacity > 0 ? _roList.m_iIndexCapacity : _roList.m_iIndexCount;
    // The sum is made in 64 bits so that a large first index cannot wrap around and pass. With
    // first index 30 and 20 triangles the list needs room for 30 + 60 = 90 indices.
    if (!VZ_CHECK(_roList.m_iFirstIndex >= 0 && static_cast<std::int64_t>(_roList.m_iFirstIndex) + oDraw.m_iCount <= iIndexRoom,
                  "Draw of a list whose counts do not fit its arrays: skipped"))
        return;
    const SPlace* poPlace = m_fn_poGetPlace(&_roList);
    if (poPlace != nullptr)
    {
        if (!poPlace->m_bDrawable)
            return;
        const SBuffers& roBuffers = m_oBuffers[poPlace->m_iBuffers];
        oDraw.m_hVertices = roBuffers.m_hVertices;
        // The offset, in bytes, moves the start of the vertices to this list's first one, which
        // lets its indices go on counting from 0.
        oDraw.m_uiVertexOffset = poPlace->m_uiFirstVertex * static_cast<std::uint32_t>(roBuffers.m_iStride);
        if (poPlace->m_bIndexBuffer)
        {
            oDraw.m_hIndices = roBuffers.m_hIndices;
            // The list's first index counts from its own start, so the start of its stretch in the
            // shared index buffer is added.
            oDraw.m_iFirst += static_cast<int>(poPlace->m_uiFirstIndex);
        }
    }
    else if (_roList.m_pVertices == nullptr)
        return; // nothing built, nothing to stream (packed data not unpacked yet)
    // This covers lists without a place and also those whose vertices are in a buffer while their
    // indices stayed with the list.
    if (oDraw.m_hIndices == 0)
    {
        // Vertices and/or indices from the list's own arrays, through the stream buffers.
        if (!VZ_CHECK(_roList.m_pui16Indices != nullptr && _roList.m_iVertexCount > 0, "Draw of a list without indices: skipped"))
            return;
        // The array is sent from its beginning up to the last index drawn, so m_iFirst holds for
        // the stream buffer without a shift.
        const std::size_t uiIndexBytes = static_cast<std::size_t>(oDraw.m_iFirst + oDraw.m_iCount) * 2u;
        // Only the indices this draw uses are checked, and before anything is sent.
        for (std::size_t i = static_cast<std::size_t>(oDraw.m_iFirst); i < static_cast<std::size_t>(oDraw.m_iFirst + oDraw.m_iCount); ++i)
            if (!VZ_CHECK(_roList.m_pui16Indices[i] < _roList.m_iVertexCount, "Draw of a list whose indices leave its vertices: skipped"))
                return;
        oDraw.m_hIndices = m_fn_hStream(m_aoStreams[1], Plat_EGpuBufferKind::Index, _roList.m_pui16Indices, uiIndexBytes);
    }
    if (oDraw.m_hVertices == 0)
    {
        const std::size_t uiVertexBytes = static_cast<std::size_t>(_roList.m_iVertexCount) * static_cast<std::size_t>(_roList.m_iStride);
        oDraw.m_hVertices = m_fn_hStream(m_aoStreams[0], Plat_EGpuBufferKind::Vertex, _roList.m_pVertices, uiVertexBytes);
    }
    if (!m_fn_bPrepareProgram())
        return;
    oDraw.m_hProgram = m_hProgram;
    // Row vectors: the module's matrix first, then world, view and projection.
    Basic_CMatrix oModuleWorld;
    Basic_CMatrix oWorldView;
    Basic_CMatrix oTransform;
    Math_fnMatrixMultiply44(&m_oModuleMatrix, &m_oWorld, &oModuleWorld);
    Math_fnMatrixMultiply44(&oModuleWorld, &m_oView, &oWorldView);
    Math_fnMatrixMultiply44(&oWorldView, &m_oProjection, &oTransform);
    const float fHasColor = (_iFormat & MULTIAPI_FVF_DIFFUSE) != 0 ? 1.0f : 0.0f;
    // A texture is used only if one is set and the vertices have coordinates for it. The shader
    // gets this as a float, 1 or 0, and without it unit 0 is left empty below.
    const float fHasTexture = m_hTexture != 0 && ((_iFormat >> MULTIAPI_FVF_TEXCOUNT_SHIFT) & 0xF) != 0 ? 1.0f : 0.0f;
    const float fColorOp = static_cast<float>(m_eColorOp);
    const float fAlphaOp = static_cast<float>(m_eAlphaOp);
    m_poGpu->m_fn_bSetUniform(m_hProgram, "uTransform", Plat_EGpuUniform::Mat4, &oTransform.m[0][0]);
    m_poGpu->m_fn_bSetUniform(m_hProgram, "uHasColor", Plat_EGpuUniform::Float, &fHasColor);
    m_poGpu->m_fn_bSetUniform(m_hProgram, "uHasTexture", Plat_EGpuUniform::Float, &fHasTexture);
    m_poGpu->m_fn_bSetUniform(m_hProgram, "uColorOp", Plat_EGpuUniform::Float, &fColorOp);
    m_poGpu->m_fn_bSetUniform(m_hProgram, "uAlphaOp", Plat_EGpuUniform::Float, &fAlphaOp);
    // The device's textures have one level: a sampler reading levels below would find none.
    Plat_SGpuSampler oSampler;
    oSampler.m_eMipFilter = Plat_EGpuMipFilter::None;
    m_poGpu->m_fn_vSetTextureUnit(0, fHasTexture > 0.0f ? m_hTexture : 0, oSampler);
    // Changed in a copy, so the wireframe setting does not stay behind in m_oRenderState when the
    // fill mode changes.
    Plat_SGpuRenderState oState = m_oRenderState;
    oState.m_bWireframe = m_iFillMode == GUI_FILL_WIREFRAME;
    m_poGpu->m_fn_vSetRenderState(oState);
    if (!m_poGpu->m_fn_bDraw(oDraw))
        VZ_REPORT("false", "error");
}

// Opens a 3D section: switches the 3D state on and sets the depth values for it. The values are
// kept even without a card; only sending them needs one.
void Gui_CGameDevice::m_fn_vBegin3DSection()
{
    m_b3DSection = true;
    m_fn_vSet3DStateActive(true);
    // Depth tested and written; the view and projection set before stay in force.
    m_iDepthMode = 1;
    m_iDepthFunction = 2;
    if (m_poGpu != nullptr)
        m_fn_vApplyDepth();
}

// Does nothing unless m_fn_vBegin3DSection was called, so the state reset can call it at any time.
// A 3D state switched on by Enable3DState alone is not switched off here.
void Gui_CGameDevice::m_fn_vEnd3DSection()
{
    if (!m_b3DSection)
        return;
    m_b3DSection = false;
    m_fn_vSet3DStateActive(false);
}

// Takes over a viewport if it has an area. It is recorded even without a card or while drawing
// into a texture; only passing it to the card is left out then.
void Gui_CGameDevice::m_fn_vSetViewport(const Menu_CViewport* _poViewport)
{
    if (!VZ_CHECK(_poViewport != nullptr, "Viewport missing"))
        return;
    if (!VZ_CHECK(_poViewport->m_iWidth > 0 && _poViewport->m_iHeight > 0, "Viewport without an area: kept as it was"))
        return;
    m_oViewportInForce = *_poViewport;
    m_bViewportSet = true;
    *m_fn_poGetViewport() = *_poViewport;
    // Inside a texture the whole texture stays the viewport.
    if (m_poGpu == nullptr || m_iTargetTexture >= 0)
        return;
    m_poGpu->m_fn_vSetViewport(_poViewport->x, _poViewport->y, _poViewport->m_iWidth, _poViewport->m_iHeight);
}

// The bits of the flags choose what is cleared: 1 the colour, 2 the depth, 4 the stencil. Flags of
// 3 clear colour and depth and leave the stencil.
void Gui_CGameDevice::m_fn_vClearTarget(const MultiAPI_CClearRecord* _poClear)
{
    if (!VZ_CHECK(_poClear != nullptr, "Clear without a record") || m_poGpu == nullptr)
        return;
    m_poGpu->m_fn_vClearTarget((_poClear->m_iFlags & 1) != 0, _poClear->m_uiColor, (_poClear->m_iFlags & 2) != 0, _poClear->m_fDepth,
                               (_poClear->m_iFlags & 4) != 0, static_cast<std::uint32_t>(_poClear->m_iStencil));
}

// Turns drawing to a texture until m_fn_vEndTarget. Targets do not nest: a second begin is refused
// and the first stays in force. Without a card only the texture's id is noted.
void Gui_CGameDevice::m_fn_vBeginTarget(MultiAPI_CTexture* _poTexture)
{
    if (!VZ_CHECK(_poTexture != nullptr && _poTexture->m_iDeviceHandle >= 0, "Drawing into a texture not loaded: skipped"))
        return;
    if (!VZ_CHECK(m_iTargetTexture < 0, "Drawing into a texture inside another: skipped"))
        return;
    const auto oFound = m_oTextures.find(_poTexture->m_iDeviceHandle);
    if (!VZ_CHECK(oFound != m_oTextures.end(), "Drawing into a texture the device does not hold: skipped"))
        return;
    if (m_poGpu != nullptr && !VZ_CHECK(oFound->second.m_hGpu != 0, "Drawing into a texture the card does not hold: skipped"))
        return;
    // Kept here because viewports set while drawing into the texture replace m_oViewportInForce;
    // m_fn_vEndTarget goes back to this one.
    m_oViewportBeforeTarget = m_oViewportInForce;
    m_iTargetTexture = _poTexture->m_iDeviceHandle;
    if (m_poGpu == nullptr)
        return;
    STarget& roTarget = m_oTargets[m_iTargetTexture];
    // The target and its depth buffer, of the same size as the texture, are made the first time
    // and kept in m_oTargets for later use, until m_fn_vReleaseTarget drops them.
    if (roTarget.m_hTarget == 0)
    {
        Plat_SGpuTextureDesc oDepth;
        oDepth.m_eFormat = Plat_EGpuFormat::Depth24;
        oDepth.m_iWidth = oFound->second.m_iWidth;
        oDepth.m_iHeight = oFound->second.m_iHeight;
        roTarget.m_hDepth = m_poGpu->m_fn_hCreateTextureOf(oDepth);
        roTarget.m_hTarget = m_poGpu->m_fn_hCreateTarget(oFound->second.m_hGpu, roTarget.m_hDepth);
        VZ_ASSERT(roTarget.m_hTarget != 0, "The card cannot draw into this texture");
    }
    m_poGpu->m_fn_vSetTarget(roTarget.m_hTarget);
}

// Turns drawing back to the frame and puts its viewport back. Without a target in use it does
// nothing.
void Gui_CGameDevice::m_fn_vEndTarget()
{
    if (m_iTargetTexture < 0)
        return;
    // Must come before the viewport is put back: m_fn_vSetViewport does not reach the card while a
    // target texture is noted.
    m_iTargetTexture = -1;
    if (m_poGpu == nullptr)
        return;
    m_poGpu->m_fn_vSetTarget(0);
    // Back to the viewport of the frame: the one set last, else the whole frame.
    if (m_bViewportSet)
        m_fn_vSetViewport(&m_oViewportBeforeTarget);
    else
        m_poGpu->m_fn_vSetViewport(0, 0, m_poGpu->m_fn_iGetWidth(), m_poGpu->m_fn_iGetHeight());
}

// Drops the target made for a texture, with its depth buffer. The texture drawn into is held in
// m_oTextures and is not released here.
void Gui_CGameDevice::m_fn_vReleaseTarget(std::int32_t _iTexture)
{
    const auto oFound = m_oTargets.find(_iTexture);
    if (oFound == m_oTargets.end())
        return;
    if (m_poGpu != nullptr)
    {
        // A target still in use is left first, so the card does not go on drawing into something
        // released.
        if (m_iTargetTexture == _iTexture)
            m_poGpu->m_fn_vSetTarget(0);
        m_poGpu->m_fn_vReleaseTarget(oFound->second.m_hTarget);
        m_poGpu->m_fn_vReleaseTexture(oFound->second.m_hDepth);
    }
    if (m_iTargetTexture == _iTexture)
        m_iTargetTexture = -1;
    m_oTargets.erase(oFound);
}

// Copies the view matrix set last into the caller's record, which must have room for a whole
// Basic_CMatrix.
void Gui_CGameDevice::m_fn_vGetViewState(void* _pData)
{
    if (VZ_CHECK(_pData != nullptr, "View state without a record"))
        *static_cast<Basic_CMatrix*>(_pData) = m_oView;
}

// Gives back everything the 3D part holds on the card. The pairs' copies in main memory and the
// places of the lists stay, so the lists keep their handles and m_fn_vRestore3D can fill new
// buffers.
void Gui_CGameDevice::m_fn_vRelease3D()
{
    // Each call erases its entry, so the loop takes the first one again until none is left.
    while (!m_oTargets.empty())
        m_fn_vReleaseTarget(m_oTargets.begin()->first);
    if (m_poGpu == nullptr)
        return;
    for (auto& roEntry : m_oBuffers)
    {
        m_poGpu->m_fn_vReleaseBuffer(roEntry.second.m_hVertices);
        m_poGpu->m_fn_vReleaseBuffer(roEntry.second.m_hIndices);
        // The handles are cleared because a later release or draw would otherwise use buffers that
        // are gone.
        roEntry.second.m_hVertices = 0;
        roEntry.second.m_hIndices = 0;
    }
    for (SStream& roStream : m_aoStreams)
    {
        m_poGpu->m_fn_vReleaseBuffer(roStream.m_hBuffer);
        roStream = SStream();
    }
    m_poGpu->m_fn_vReleaseProgram(m_hProgram);
    m_hProgram = 0;
    // Lets m_fn_bPrepareProgram try again at the next draw.
    m_bProgramFailed = false;
}

// Makes the card's buffers anew from the copies in main memory, at the same sizes, so the offsets
// in the places still hold. It replaces the handles without releasing them and so belongs after
// m_fn_vRelease3D. The program, the stream buffers and the texture targets are not made here but
// when they are next needed.
void Gui_CGameDevice::m_fn_vRestore3D()
{
    if (m_poGpu == nullptr)
        return;
    for (auto& roEntry : m_oBuffers)
    {
        SBuffers& roBuffers = roEntry.second;
        const Plat_EGpuUsage eUsage = roBuffers.m_bDynamic ? Plat_EGpuUsage::Dynamic : Plat_EGpuUsage::Static;
        if (!roBuffers.m_vecVertices.empty())
            roBuffers.m_hVertices = m_poGpu->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, eUsage, roBuffers.m_vecVertices.size(),
                                                                roBuffers.m_vecVertices.data());
        if (!roBuffers.m_vecIndices.empty())
            roBuffers.m_hIndices = m_poGpu->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, eUsage, roBuffers.m_vecIndices.size() * 2,
                                                               roBuffers.m_vecIndices.data());
    }
}
