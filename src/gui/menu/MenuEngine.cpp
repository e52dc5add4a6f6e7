// The menu engine: construction, start, the shared 2D lists, the viewport, the dump and the
// destruction checks.
#include "gui/menu/MenuEngine.h"


#include "core/basic/Assert.h"
#include "core/basic/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// 128 MiB, the block from which the engine's index sets are made.
constexpr int MENU_MEMORY_BLOCK_SIZE = 0x8000000;
constexpr float MENU_FIELD_OF_VIEW = 48.0f;
// Half the field of view, in radians: the camera stands where the viewport's width fills it.
constexpr float MENU_HALF_FIELD_OF_VIEW = 0.41887903f;
// Requests, not final sizes: m_fn_vGrow rounds 32 up to 48 quads and the 4 below up to 16.
constexpr int MENU_2D_START_QUADS = 32;
constexpr int MENU_2DUT_START_QUADS = 4;
} // namespace

Menu_CEngine::Menu_CEngine() : m_oMemoryBlock(MEM_eBlockMode_WithFree, MENU_MEMORY_BLOCK_SIZE, "Menu engine Memory Block")
{
    m_fn_vInstallMakers();
}

// Starts the engine once. Bad arguments or a second call are reported and change nothing. The
// steps depend on each other: the lists need their strides before they grow, and the projection,
// camera and header list need the engine's own copy of the viewport.
void Menu_CEngine::m_fn_vInit(MultiAPI_CDevice* _poDevice, const Menu_CViewport* _poViewport, std::int32_t _iMaxKits,
                              std::int32_t _iMaxSprites, std::int32_t _iTextureFormatMode, float _fNear, float _fFar,
                              std::int32_t _bMultiStage, std::int32_t /*_iUnused: never read*/)
{
    // 1. The arguments.
    if (!VZ_CHECK(_poViewport != nullptr && _poDevice != nullptr && _iMaxKits > 0 && _iMaxSprites > 0,
                  "MenuEngine : Bad parameters !") ||
        !VZ_CHECK(m_poDevice == nullptr, "MenuEngine : already initialized !"))
        return;
    // 2. The device and its two 2D formats.
    m_poDevice = _poDevice;
    m_i2DFormat = m_poDevice->m_fn_iGetVertexFormat(true, false, true, false, 1);
    m_i2DUTFormat = m_poDevice->m_fn_iGetVertexFormat(false, false, true, false, 1);
    // 3. The spare record and the video.
    m_oSpareCommand = MultiAPI_CCommand();
    m_poVideo = std::make_unique<Menu_CVideo>();
    // 4. The tables.
    m_iTextureFormatMode = _iTextureFormatMode;
    m_bMultiStage = _bMultiStage;
    m_i32MaxKits = _iMaxKits;
    // Each index set is made with the same capacity as the table beside it; change the two
    // together.
    m_poKitIds = std::make_unique<Basic_CIndexSet>(&m_oMemoryBlock, m_i32MaxKits);
    m_apKit.assign(static_cast<std::size_t>(m_i32MaxKits), nullptr);
    // Room for 32 single materials per kit: 10 kits give 320 entries.
    m_i32MaxMaterials = m_i32MaxKits * 32;
    m_poSingleIds = std::make_unique<Basic_CIndexSet>(&m_oMemoryBlock, m_i32MaxMaterials);
    m_apSingle.assign(static_cast<std::size_t>(m_i32MaxMaterials), nullptr);
    m_iLastFreeSprite = -1;
    m_i32MaxSprites = _iMaxSprites;
    m_poSpriteIds = std::make_unique<Basic_CIndexSet>(&m_oMemoryBlock, m_i32MaxSprites);
    m_apoSprite.assign(static_cast<std::size_t>(m_i32MaxSprites), nullptr);
    m_apoFreeSprite.assign(static_cast<std::size_t>(m_i32MaxSprites), nullptr);
    // 5. The shared lists.
    m_o2DBuffer.m_oList.m_iStride = MULTIAPI_VERTEX2D_STRIDE;
    m_o2DUTBuffer.m_oList.m_iStride = MULTIAPI_VERTEX2DUT_STRIDE;
    m_fn_vGrow(m_o2DBuffer, MENU_2D_START_QUADS);
    m_fn_vGrow(m_o2DUTBuffer, MENU_2DUT_START_QUADS);
    // 6. The viewport and the screen factors.
    m_poViewport = std::make_unique<Menu_CViewport>(*_poViewport);
    m_fn_vComputeScreenFactors();
    // 7. The cursor; the cull and alpha values the header points at are members.
    m_poMouse = std::make_unique<Menu_CCursor>();
    // 8. Projection and camera.
    const float fWidth = static_cast<float>(m_poViewport->m_iWidth);
    const float fHeight = static_cast<float>(m_poViewport->m_iHeight);
    // A viewport of zero height gets aspect 1 instead of a division by zero.
    const float fAspect = fHeight != 0.0f ? fWidth / fHeight : 1.0f;
    m_poProjection = std::make_unique<Draw3D_CProjection>(MENU_FIELD_OF_VIEW, fAspect, _fNear, _fFar);
    m_poCamera = std::make_unique<Draw3D_CCamera>();
    // Centred on the viewport and set back until its width fills the field of view, so that one
    // unit at z = 0 spans one pixel across. A width of 800 gives 400 / tan(24°), about 898 units
    // back. MENU_HALF_FIELD_OF_VIEW must stay half of MENU_FIELD_OF_VIEW.
    m_poCamera->m_fn_roPosition() = Basic_CVector(fWidth / 2.0f, fHeight / 2.0f, -(fWidth / 2.0f) / std::tan(MENU_HALF_FIELD_OF_VIEW));
    m_poCamera->m_oTarget = Basic_CVector(fWidth / 2.0f, fHeight / 2.0f, 0.0f);
    m_poCamera->m_oGlobalLookUpVector = Basic_CVector(0.0f, 1.0f, 0.0f);
    m_poCamera->m_fn_vLookAt();
    // Handed over after m_fn_vLookAt, when the camera's matrices match its new position and
    // target.
    m_poProjection->m_fn_vSetCameraMan(m_poCamera.get());
    // 9. The header list.
    m_aoHeader[0].m_fn_vSet(MultiAPI_ECommand_SetViewport, m_poViewport.get(), &m_aoHeader[1]);
    m_aoHeader[1].m_fn_vSet(MultiAPI_ECommand_SetCullMode, &m_iCullNone, &m_aoHeader[2]);
    m_aoHeader[2].m_fn_vSet(MultiAPI_ECommand_SetAlphaReference, &m_iAlphaReference, &m_aoHeader[3]);
    m_aoHeader[3].m_fn_vSet(MultiAPI_ECommand_SetView, m_poProjection->m_fn_poGetViewPair(), &m_aoHeader[4]);
    m_aoHeader[4].m_fn_vSet(MultiAPI_ECommand_SetProjection, m_poProjection->m_fn_poGetProjection(), &m_aoHeader[5]);
    m_aoHeader[5].m_fn_vSet(MultiAPI_ECommand_ResetStates, nullptr, nullptr);
}

// Makes room for at least _iQuads quads, up to the 16-bit limit, and never shrinks. A larger
// request is reported and cut down, so callers have to compare m_iCapacity with what they asked
// for.
void Menu_CEngine::m_fn_vGrow(Menu_C2DBuffer& _roBuffer, std::int32_t _iQuads)
{
    if (_iQuads <= _roBuffer.m_iCapacity)
        return;
    // 16-bit indices reach 16384 quads: more would wrap round onto the first vertices.
    if (!VZ_CHECK(_iQuads <= MENU_2D_MAX_QUADS, "MenuEngine : 2D buffer beyond 16384 quads"))
        _iQuads = MENU_2D_MAX_QUADS;
    // Goes to the next multiple of 16 above the request, even from an exact multiple: 32 and 33
    // both give 48. Near the top, 16384 would become 16400 and is held at the limit.
    const std::int32_t iCapacity = std::min((_iQuads & ~15) + 16, MENU_2D_MAX_QUADS);
    // Reached when the buffer is already at the limit and more was asked for.
    if (iCapacity <= _roBuffer.m_iCapacity)
        return;
    _roBuffer.m_iCapacity = iCapacity;
    // Four vertices per quad, in bytes by the list's stride. Vertices already written are kept by
    // the resize.
    _roBuffer.m_vecVertices.resize(static_cast<std::size_t>(iCapacity) * 4 * static_cast<std::size_t>(_roBuffer.m_oList.m_iStride));
    _roBuffer.m_vecIndices.resize(static_cast<std::size_t>(iCapacity) * 6);
    // Two triangles sharing the diagonal between corners 1 and 2. Quad 2 starts at vertex 8 and
    // gets 8, 9, 10, 9, 11, 10.
    static const std::uint16_t s_aui16Quad[6] = {0, 1, 2, 1, 3, 2};
    for (std::int32_t k = 0; k < iCapacity; ++k)
        for (int i = 0; i < 6; ++i)
            _roBuffer.m_vecIndices[static_cast<std::size_t>(6 * k + i)] = static_cast<std::uint16_t>(4 * k + s_aui16Quad[i]);
    // Resizing can move the storage, so the list's pointers are taken afresh. A vertex pointer
    // kept from before the call may no longer be good.
    _roBuffer.m_oList.m_pVertices = _roBuffer.m_vecVertices.data();
    _roBuffer.m_oList.m_pui16Indices = _roBuffer.m_vecIndices.data();
    _roBuffer.m_oList.m_iIndexCapacity = iCapacity * 6;
}

// Viewport size over design size, each axis on its own: a viewport twice the design width gives an
// X factor of 2. It reads m_poViewport unchecked, so the viewport must exist first.
void Menu_CEngine::m_fn_vComputeScreenFactors()
{
    m_fScreenFactorX = static_cast<float>(m_poViewport->m_iWidth) / MENU_DESIGN_WIDTH;
    m_fScreenFactorY = static_cast<float>(m_poViewport->m_iHeight) / MENU_DESIGN_HEIGHT;
}

// Before m_fn_vInit there is no viewport: that is reported and answered with 0, which callers
// should not divide by.
std::int32_t Menu_CEngine::m_fn_iGetViewportWidth() const
{
    if (!VZ_CHECK(m_poViewport != nullptr, "MenuEngine : Bad parameters"))
        return 0;
    return m_poViewport->m_iWidth;
}

std::int32_t Menu_CEngine::m_fn_iGetViewportHeight() const
{
    if (!VZ_CHECK(m_poViewport != nullptr, "MenuEngine : Bad parameters"))
        return 0;
    return m_poViewport->m_iHeight;
}

// Logs the stored sprite count, then each occupied slot under its table index. Empty slots are
// skipped, so the indices can have gaps.
void Menu_CEngine::m_fn_vDump()
{
    Log_fnPrintf("%i sprites\n", m_i32NumSprites);
    for (std::size_t i = 0; i < m_apoSprite.size(); ++i)
        if (m_apoSprite[i] != nullptr)
        {
            Log_fnPrintf("\t%i : ", static_cast<int>(i));
            m_apoSprite[i]->m_fn_vDump();
        }
}
