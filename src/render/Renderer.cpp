/*
 * Draws scene geometry, screen rectangles and lines on the GPU device, turning scene properties,
 * lights and the camera into program constants and render state. A frame goes from BeginFrame
 * through a target begun and ended to EndFrame and DisplayFrame, and draws use the camera matrices
 * set last. RenderScene orders the visible geometry and passes it to RenderImmediate, which
 * prepares buffers, chooses a program or a variant of it, sets its constants and draws. The
 * property step and then the light step fill m_afLighting and m_oSwitches, from which the variants
 * are chosen, so their order matters.
 */
#include "render/Renderer.h"

#include "render/ConfigurableDDSReader.h"
#include "render/ConfigurableImageConverter.h"
#include "render/GFRenderTarget.h"
#include "render/PictureReader.h"
#include "render/RenderTextures.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "picture/TgaPicture.h"
#include "scene/AlphaAccumulator.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/FogProperty.h"
#include "scene/LODNode.h"
#include "scene/Light.h"
#include "scene/Lines.h"
#include "scene/MaterialProperty.h"
#include "scene/Node.h"
#include "scene/Particles.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/SpecularProperty.h"
#include "scene/TriShapeData.h"
#include "scene/StencilProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/ValueExtraData.h"
#include "scene/VertexColorProperty.h"
#include "scene/WireframeProperty.h"
#include "scene/ZBufferProperty.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

// The renderer made last. A renderer being destroyed clears it only when it is still the one named
// here.
Render_CRenderer* Render_CRenderer::ms_poCurrent = nullptr;

namespace {

// Counts up for each renderer made and is not given back, so a later renderer is not mistaken for
// an earlier one.
int g_iNextContextId = 1;
// The length of the light arrays handed to the programs. Ambient lights are added up apart and
// take none of these places.
constexpr int g_iMaxLights = 4;

// The scene's tests, in their order, as the device's compare functions.
constexpr Plat_EGpuCompare g_aeCompares[] = {
    Plat_EGpuCompare::Always,       Plat_EGpuCompare::Less,    Plat_EGpuCompare::Equal,        Plat_EGpuCompare::LessEqual,
    Plat_EGpuCompare::Greater,      Plat_EGpuCompare::Never,   Plat_EGpuCompare::GreaterEqual, Plat_EGpuCompare::Never,
};

// The scene's blend factors, in their order (saturated source alpha drawn as source alpha).
constexpr Plat_EGpuBlendFactor g_aeBlendFactors[] = {
    Plat_EGpuBlendFactor::One,          Plat_EGpuBlendFactor::Zero,        Plat_EGpuBlendFactor::SrcColor,
    Plat_EGpuBlendFactor::InvSrcColor,  Plat_EGpuBlendFactor::DestColor,   Plat_EGpuBlendFactor::InvDestColor,
    Plat_EGpuBlendFactor::SrcAlpha,     Plat_EGpuBlendFactor::InvSrcAlpha, Plat_EGpuBlendFactor::DestAlpha,
    Plat_EGpuBlendFactor::InvDestAlpha, Plat_EGpuBlendFactor::SrcAlpha,
};

// Looked up by the scene's own numbers, so the position of an entry is its meaning: an entry added
// or moved must follow the scene's order.
constexpr Plat_EGpuStencilOp g_aeStencilOps[] = {
    Plat_EGpuStencilOp::Keep,           Plat_EGpuStencilOp::Zero,           Plat_EGpuStencilOp::Replace,
    Plat_EGpuStencilOp::IncrementClamp, Plat_EGpuStencilOp::DecrementClamp, Plat_EGpuStencilOp::Invert,
};

// A value past the table's end gives the default instead of reading beyond it. The index is
// unsigned, so a negative value turns into a large one and gets the default as well.
template <class T, std::size_t N>
T fnPick(const T (&_ratTable)[N], unsigned _uiIndex, T _tDefault)
{
    return _uiIndex < N ? _ratTable[_uiIndex] : _tDefault;
}

// Sets only what differs from a new Plat_SGpuSampler; a filter without a case of its own keeps
// that sampler's filters unchanged.
Plat_SGpuSampler fnSampler(int _iFilter, int _iClamp)
{
    Plat_SGpuSampler oSampler;
    switch (_iFilter)
    {
    case Scene_CTextureMap::eNearest:
        oSampler.m_eMinFilter = oSampler.m_eMagFilter = Plat_EGpuFilter::Point;
        oSampler.m_eMipFilter = Plat_EGpuMipFilter::None;
        break;
    case Scene_CTextureMap::eBilinear: oSampler.m_eMipFilter = Plat_EGpuMipFilter::None; break;
    case Scene_CTextureMap::eNearestMipNearest:
        oSampler.m_eMinFilter = oSampler.m_eMagFilter = Plat_EGpuFilter::Point;
        oSampler.m_eMipFilter = Plat_EGpuMipFilter::Point;
        break;
    case Scene_CTextureMap::eNearestMipLinear:
        oSampler.m_eMinFilter = oSampler.m_eMagFilter = Plat_EGpuFilter::Point;
        break;
    case Scene_CTextureMap::eBilinearMipNearest: oSampler.m_eMipFilter = Plat_EGpuMipFilter::Point; break;
    default: break;
    }
    // The two axes are decided apart: eClampSWrapT clamps U and wraps V, eWrapSClampT does the
    // reverse, and a value that is none of the clamping ones wraps both.
    const bool bClampS = _iClamp == Scene_CTextureMap::eClampST || _iClamp == Scene_CTextureMap::eClampSWrapT;
    const bool bClampT = _iClamp == Scene_CTextureMap::eClampST || _iClamp == Scene_CTextureMap::eWrapSClampT;
    oSampler.m_eAddressU = bClampS ? Plat_EGpuAddress::Clamp : Plat_EGpuAddress::Wrap;
    oSampler.m_eAddressV = bClampT ? Plat_EGpuAddress::Clamp : Plat_EGpuAddress::Wrap;
    return oSampler;
}

// The world placement as a matrix: p x M = Translate + Scale * (Rotate * p).
Render_SMatrix fnWorldOf(const Scene_CTransform& _roWorld)
{
    Render_SMatrix oMatrix;
    // Rows and columns change places because the scene's rotation multiplies a column while here
    // the point is a row on the left. The scale goes into the rotation part alone; the translation
    // below is already in world units.
    for (int iRow = 0; iRow < 3; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
            oMatrix.m[iRow][iColumn] = _roWorld.m_oRotate.m[iColumn][iRow] * _roWorld.m_fScale;
    oMatrix.m[3][0] = _roWorld.m_oTranslate.x;
    oMatrix.m[3][1] = _roWorld.m_oTranslate.y;
    oMatrix.m[3][2] = _roWorld.m_oTranslate.z;
    return oMatrix;
}

} // namespace

// Row i of the left matrix times column j of the right one. As points are rows on the left, A * B
// applies A first and B after it.
Render_SMatrix Render_SMatrix::operator*(const Render_SMatrix& _roOther) const
{
    Render_SMatrix oResult;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += m[i][k] * _roOther.m[k][j];
            oResult.m[i][j] = fSum;
        }
    return oResult;
}

Render_CRenderer::Render_CRenderer(Plat_CGpuDevice& _roDevice, int _iTextureQuality)
    : m_roDevice(_roDevice), m_iContextId(g_iNextContextId++),
      m_poShaders(std::make_unique<Render_CShaderLibrary>(_roDevice)),
      m_poTextures(std::make_unique<Render_CTextureManager>(_roDevice)),
      m_poBuffers(std::make_unique<Render_CGeometryBuffers>(_roDevice))
{
    // The newest renderer takes over as the current one, even while an older one still exists.
    ms_poCurrent = this;
    // The program's image converter, unless one is installed already: DDS files at the
    // configured texture quality, then the pictures.
    if (Render_CImageConverter::m_fn_poGetCurrent() == nullptr)
    {
        // The converter is shared by the whole program, so the texture quality of a second
        // renderer changes nothing while one is installed. A negative quality becomes 0 before the
        // cast, which would otherwise make it a huge number.
        std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
        poConverter->m_fn_vAddReader(std::make_unique<ConfigurableDDSReader>(static_cast<std::uint32_t>(std::max(_iTextureQuality, 0))));
        poConverter->m_fn_vAddReader(std::make_unique<Render_CPictureReader>());
        Render_CImageConverter::m_fn_vSetCurrent(std::move(poConverter));
    }
}

// The hooks run in the destructor's body, while the shader library, texture manager and buffers
// still exist: members are destroyed only after it. A hook may therefore still let go of things
// kept on this device.
Render_CRenderer::~Render_CRenderer()
{
    // What others keep on this renderer's device goes first, latest first.
    for (auto it = m_vecReleaseHooks.rbegin(); it != m_vecReleaseHooks.rend(); ++it)
        (*it)();
    // A renderer made after this one has put itself here and must stay current.
    if (ms_poCurrent == this)
        ms_poCurrent = nullptr;
}

int Render_CRenderer::GetGlobalLOD() { return Scene_CLODNode::s_fn_iGetGlobalLOD(); }

void Render_CRenderer::SetGlobalLOD(int _iLOD) { Scene_CLODNode::s_fn_vSetGlobalLOD(_iLOD); }

void Render_CRenderer::SetShaderVersions(std::uint32_t _uiVertex, std::uint32_t _uiPixel)
{
    m_uiVertexShaderVersion = _uiVertex;
    m_uiPixelShaderVersion = _uiPixel;
}

// ---- Batches ----------------------------------------------------------------------------------

bool Render_CRenderer::BeginFrame()
{
    // A refused call changes nothing, so the frame already running keeps its number and
    // statistics.
    if (!VZ_CHECK(!m_bInFrame, "Renderer : a frame begun inside a frame"))
        return false;
    m_bInFrame = true;
    m_bDepthCleared = false;
    // Skins compare against this number to deform once in a frame, so it has to change with each
    // frame begun.
    ++m_uiFrameNumber;
    // Cleared at the start, not at the end, so the figures of a finished frame can be read until
    // the next one begins.
    m_oStatistics = Render_SFrameStatistics();
    return true;
}

bool Render_CRenderer::EndFrame()
{
    if (!VZ_CHECK(m_bInFrame, "Renderer : a frame ended outside a frame"))
        return false;
    // A target left open is ended first, which needs no frame of its own but must leave the device
    // on the back buffer for the swap.
    if (m_bInTarget)
        EndUsingRenderTarget();
    m_bInFrame = false;
    return true;
}

bool Render_CRenderer::DisplayFrame()
{
    if (!VZ_CHECK(!m_bInFrame, "Renderer : a frame shown before its end"))
        return false;
    // The swap comes before the purge, so the frame is shown first and the occasional clean-up
    // falls between frames.
    m_roDevice.m_fn_vSwap();
    // Now and then, the GPU objects of geometry and textures the scenes let go are freed.
    if (++m_iFramesShown % s_iPurgeFrames == 0)
    {
        m_poBuffers->m_fn_vPurgeUnused();
        m_poTextures->m_fn_vPurgeUnused();
    }
    return true;
}

// For a target that has no scene texture behind it. Its size must be given, and not as 0: a width
// other than 0 is what marks a device target in EndUsingRenderTarget and GetTargetWidth. Handle 0
// is refused, as it stands for the back buffer.
bool Render_CRenderer::BeginUsingDeviceTarget(Plat_HGpuTarget _hTarget, int _iWidth, int _iHeight, unsigned _uiClearMode)
{
    if (!VZ_CHECK(m_bInFrame && !m_bInTarget && _hTarget != 0, "Renderer : a device target begun outside a frame or inside another"))
        return false;
    m_roDevice.m_fn_vSetTarget(_hTarget);
    // What the new target's depth holds is not known until it is cleared. The flag is dropped
    // before ClearBuffer, which may set it again.
    m_bDepthCleared = false;
    m_poTarget = nullptr;
    m_iDeviceTargetWidth = _iWidth;
    m_iDeviceTargetHeight = _iHeight;
    m_bInTarget = true;
    ClearBuffer(_uiClearMode);
    return true;
}

// A null target means the back buffer. Either way the target must be ended before another is
// begun; targets do not nest.
bool Render_CRenderer::BeginUsingRenderTarget(Render_CRenderedTexture* _poTarget, unsigned _uiClearMode)
{
    if (!VZ_CHECK(m_bInFrame && !m_bInTarget, "Renderer : a render target begun outside a frame or inside another"))
        return false;
    Plat_HGpuTarget hTarget = 0;
    if (_poTarget != nullptr)
    {
        // Fetched before any state is changed, so when it fails the renderer is still outside a
        // target and can begin another.
        hTarget = m_poTextures->m_fn_hGetTarget(*_poTarget);
        if (!VZ_CHECK(hTarget != 0, "Renderer : the render target cannot be made"))
            return false;
    }
    m_roDevice.m_fn_vSetTarget(hTarget);
    m_bDepthCleared = false;
    m_poTarget = _poTarget;
    m_bInTarget = true;
    // Comes after the target is set, since the clear works on whatever target the device has at
    // that moment.
    ClearBuffer(_uiClearMode);
    return true;
}

void Render_CRenderer::EndUsingRenderTarget()
{
    if (!m_bInTarget)
        return;
    // The back buffer needs no switch back, and its depth is then still as it was left, so
    // m_bDepthCleared keeps its value too.
    if (m_poTarget != nullptr || m_iDeviceTargetWidth != 0)
    {
        m_roDevice.m_fn_vSetTarget(0);
        m_bDepthCleared = false;
    }
    // Both kinds of target are forgotten together; a size left behind would be reported by
    // GetTargetWidth for the next target.
    m_poTarget = nullptr;
    m_iDeviceTargetWidth = m_iDeviceTargetHeight = 0;
    m_bInTarget = false;
}

void Render_CRenderer::ClearBuffer(unsigned _uiMode)
{
    // With none of the clear bits set the device is not called, so a target can be begun with its
    // contents kept.
    if ((_uiMode & s_uiClearAll) == 0)
        return;
    // Limits the channel to 0 to 1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128,
    // and 1.0 gives 255.
    auto fnByte = [](float _fValue) { return static_cast<std::uint32_t>(std::clamp(_fValue, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const std::uint32_t uiColor = (fnByte(m_oBackground.a) << 24) | (fnByte(m_oBackground.r) << 16) |
                                  (fnByte(m_oBackground.g) << 8) | fnByte(m_oBackground.b);
    // Depth is cleared to 1, the far plane of the projections made here, and stencil to 0.
    m_roDevice.m_fn_vClearTarget((_uiMode & s_uiClearBackBuffer) != 0, uiColor, (_uiMode & s_uiClearZBuffer) != 0, 1.0f,
                                 (_uiMode & s_uiClearStencil) != 0, 0);
    // Tells RenderScene that the depth is still untouched. The next draw takes this back.
    if ((_uiMode & s_uiClearZBuffer) != 0)
        m_bDepthCleared = true;
}

int Render_CRenderer::GetTargetWidth() const
{
    // A device target answers with the size it was begun with, a rendered texture with its own,
    // and otherwise the back buffer's size counts.
    if (m_iDeviceTargetWidth != 0)
        return m_iDeviceTargetWidth;
    return m_poTarget != nullptr ? m_poTarget->GetWidth() : m_roDevice.m_fn_iGetWidth();
}

int Render_CRenderer::GetTargetHeight() const
{
    if (m_iDeviceTargetHeight != 0)
        return m_iDeviceTargetHeight;
    return m_poTarget != nullptr ? m_poTarget->GetHeight() : m_roDevice.m_fn_iGetHeight();
}

// ---- The camera -------------------------------------------------------------------------------

Render_SMatrix Render_CRenderer::s_fn_oViewOf(const Scene_CCamera& _roCamera)
{
    // Columns right, up, direction: view x to the right, y up, z away from the eye.
    const Scene_CPoint3 aoAxes[3] = {_roCamera.GetWorldRightVector(), _roCamera.GetWorldUpVector(), _roCamera.GetWorldDirection()};
    Render_SMatrix oView;
    for (int iColumn = 0; iColumn < 3; ++iColumn)
    {
        // With the axes in columns, a row point times this matrix gives its dot product with each
        // axis, which is its distance along right, up and direction.
        oView.m[0][iColumn] = aoAxes[iColumn].x;
        oView.m[1][iColumn] = aoAxes[iColumn].y;
        oView.m[2][iColumn] = aoAxes[iColumn].z;
        // Moves the eye to the origin. With the eye at z = 5 looking along +z this is -5, so a
        // point at z = 12 gets the view depth 7.
        oView.m[3][iColumn] = -aoAxes[iColumn].Dot(_roCamera.GetWorldTranslate());
    }
    return oView;
}

Render_SMatrix Render_CRenderer::s_fn_oProjectionOf(const Scene_CCamera& _roCamera)
{
    return s_fn_oProjectionOf(_roCamera.GetViewFrustum(), _roCamera.GetViewPort());
}

// Maps the frustum to clip space for row points, with depth 0 at the near plane and 1 at the far
// one. The sides of a perspective frustum count at distance 1 from the eye.
Render_SMatrix Render_CRenderer::s_fn_oProjectionOf(const Scene_CFrustum& _roFrustum, const Scene_CViewport& _roViewport)
{
    Render_SMatrix oProjection;
    const float fWidth = _roFrustum.m_fRight - _roFrustum.m_fLeft;
    const float fHeight = _roFrustum.m_fTop - _roFrustum.m_fBottom;
    const float fDepth = _roFrustum.m_fFar - _roFrustum.m_fNear;
    // The three sizes are divisors below, so an empty frustum is reported and gets a new matrix
    // unchanged.
    if (!VZ_CHECK(fWidth != 0.0f && fHeight != 0.0f && fDepth != 0.0f, "Renderer : a camera of an empty frustum"))
        return oProjection;
    // The viewport (0 to 1, bottom up) maps the frustum to part of the target.
    const float fPortX = _roViewport.m_fRight - _roViewport.m_fLeft;
    const float fPortY = _roViewport.m_fTop - _roViewport.m_fBottom;
    // The full viewport gives size 1 and shift 0. The left half, 0 to 0.5, gives size 0.5 and
    // shift -0.5, so clip x from -1 to 1 lands between -1 and 0.
    const float fShiftX = _roViewport.m_fRight + _roViewport.m_fLeft - 1.0f;
    const float fShiftY = _roViewport.m_fTop + _roViewport.m_fBottom - 1.0f;
    const float fScaleX = 2.0f / fWidth * fPortX;
    const float fScaleY = 2.0f / fHeight * fPortY;
    // Brings the middle of the frustum to the middle of the viewport. For a frustum with equal
    // left and right sides the first part is 0 and only the shift is left.
    const float fOffsetX = -(_roFrustum.m_fRight + _roFrustum.m_fLeft) / fWidth * fPortX + fShiftX;
    const float fOffsetY = -(_roFrustum.m_fTop + _roFrustum.m_fBottom) / fHeight * fPortY + fShiftY;
    oProjection.m[0][0] = fScaleX;
    oProjection.m[1][1] = fScaleY;
    if (_roFrustum.m_bOrtho)
    {
        // Depth runs evenly from near to far: with near 1 and far 101, a point at 51 gets (51 - 1)
        // / 100 = 0.5.
        oProjection.m[2][2] = 1.0f / fDepth;
        oProjection.m[3][0] = fOffsetX;
        oProjection.m[3][1] = fOffsetY;
        oProjection.m[3][2] = -_roFrustum.m_fNear / fDepth;
    }
    else
    {
        // The offsets stand in the z row because x and y are divided by w, which is the view z:
        // multiplied by z here, they come out of the division unchanged.
        oProjection.m[2][0] = fOffsetX;
        oProjection.m[2][1] = fOffsetY;
        // With near 1 and far 101 this is 1.01 and the term in the last row -1.01. At z = 1 depth
        // is 0; at z = 101 it is (102.01 - 1.01) / 101 = 1.
        oProjection.m[2][2] = _roFrustum.m_fFar / fDepth;
        oProjection.m[2][3] = 1.0f;
        oProjection.m[3][2] = -_roFrustum.m_fNear * _roFrustum.m_fFar / fDepth;
        oProjection.m[3][3] = 0.0f;
    }
    return oProjection;
}

// Takes a copy of the camera's values, so a camera moved later must be set again. Beyond the
// matrices, the eye goes to the lighting, right and up turn particle quads to the viewer, and the
// far distance scales the fog.
void Render_CRenderer::SetCameraData(const Scene_CCamera& _roCamera)
{
    m_oView = s_fn_oViewOf(_roCamera);
    m_oProjection = s_fn_oProjectionOf(_roCamera);
    m_oEye = _roCamera.GetWorldTranslate();
    m_oCameraRight = _roCamera.GetWorldRightVector();
    m_oCameraUp = _roCamera.GetWorldUpVector();
    m_fFar = _roCamera.GetViewFrustum().m_fFar;
}

// Replaces the two matrices alone. Eye, right, up and far distance stay from the last scene
// camera, so scene geometry needs SetCameraData again after a screen pass.
void Render_CRenderer::SetScreenSpaceCameraData()
{
    m_oView = Render_SMatrix();
    m_oProjection = Render_SMatrix();
}

// ---- Constants --------------------------------------------------------------------------------

void Render_CRenderer::m_fn_vSetMatrix(Plat_HGpuProgram _hProgram, const char* _szName, const Render_SMatrix& _roMatrix)
{
    // While RenderImmediate looks for the switches, the program may still be exchanged for a
    // variant, so nothing is sent yet.
    if (m_bSwitchesOnly)
        return;
    m_roDevice.m_fn_bSetUniform(_hProgram, _szName, Plat_EGpuUniform::Mat4, _roMatrix.Data());
}

void Render_CRenderer::m_fn_vSetVector(Plat_HGpuProgram _hProgram, const char* _szName, float _fX, float _fY, float _fZ,
                                       float _fW, int _iSize)
{
    // The values are dropped in the switch pass; what the variants depend on is stored by the
    // callers in m_oSwitches and m_afLighting.
    if (m_bSwitchesOnly)
        return;
    const float afValues[4] = {_fX, _fY, _fZ, _fW};
    // The number of components is cast straight to the kind of constant, so the kinds for one to
    // four floats must keep the numbers 1 to 4.
    m_roDevice.m_fn_bSetUniform(_hProgram, _szName, static_cast<Plat_EGpuUniform>(_iSize), afValues);
}

void Render_CRenderer::m_fn_vBindTexture(int _iUnit, Scene_CTexture* _poTexture, int _iFilter, int _iClamp)
{
    // Without a texture, 0 is bound to the unit rather than leaving it alone, so the texture of an
    // earlier draw is not read in its place.
    const Plat_HGpuTexture hTexture = _poTexture != nullptr ? m_poTextures->m_fn_hGetTexture(*_poTexture) : 0;
    if (!m_bSwitchesOnly)
        m_roDevice.m_fn_vSetTextureUnit(_iUnit, hTexture, fnSampler(_iFilter, _iClamp));
}

void Render_CRenderer::m_fn_vBindShaderMaps(const Scene_CPropertyState& _roState, Plat_HGpuProgram _hProgram)
{
    // The names are asked of a program only once and the answer is kept under its handle; a
    // program without shader maps keeps an empty list and is not asked again.
    auto itUnits = m_mapShaderMapUnits.find(_hProgram);
    if (itUnits == m_mapShaderMapUnits.end())
    {
        std::vector<std::pair<int, int>> vecUnits;
        // Units are handed out without gaps to the maps a program really has: one that reads maps
        // 0 and 3 gets the first two units. The search ends before the shadow map's number, which
        // m_fn_vApplyProperties binds, or when the units run out.
        for (int iMap = 0; iMap < s_iShadowShaderMap && static_cast<int>(vecUnits.size()) < s_iShaderMapUnits; ++iMap)
        {
            const int iUnit = s_iFirstShaderMapUnit + static_cast<int>(vecUnits.size());
            if (m_roDevice.m_fn_bSetSampler(_hProgram, ("uShaderMap" + std::to_string(iMap)).c_str(), iUnit))
                vecUnits.emplace_back(iMap, iUnit);
        }
        itUnits = m_mapShaderMapUnits.emplace(_hProgram, std::move(vecUnits)).first;
    }
    const auto* poTexturing = _roState.Get<Scene_CTexturingProperty>();
    // Goes over the program's maps, not the geometry's, so a map the program reads and the
    // geometry lacks is bound as 0.
    for (const auto& [iMap, iUnit] : itUnits->second)
    {
        const Scene_CTextureMap* poMap = poTexturing != nullptr ? poTexturing->GetShaderMap(iMap) : nullptr;
        m_fn_vBindTexture(iUnit, poMap != nullptr ? poMap->m_spTexture.get() : nullptr, poMap != nullptr ? poMap->m_eFilter : 0,
                          poMap != nullptr ? poMap->m_eClamp : 0);
    }
}

void Render_CRenderer::m_fn_vApplyProperties(const Scene_CPropertyState& _roState, Plat_HGpuProgram _hProgram,
                                             Plat_SGpuRenderState& _roRender, bool _bHasColors)
{
    // Blending and alpha test.
    float fAlphaFunction = -1.0f;
    // A function of -1 stands for no test; the choice of variants checks for a value below -0.5.
    float fAlphaReference = 0.0f;
    if (const auto* poAlpha = _roState.Get<Scene_CAlphaProperty>())
    {
        _roRender.m_bBlend = poAlpha->m_bBlending;
        // A factor outside the table falls back to ordinary alpha blending, source alpha over its
        // inverse.
        _roRender.m_eSrcBlend = fnPick(g_aeBlendFactors, poAlpha->m_eSrcBlend, Plat_EGpuBlendFactor::SrcAlpha);
        _roRender.m_eDestBlend = fnPick(g_aeBlendFactors, poAlpha->m_eDestBlend, Plat_EGpuBlendFactor::InvSrcAlpha);
        if (poAlpha->m_bTesting)
        {
            fAlphaFunction = static_cast<float>(poAlpha->m_eTest);
            // The reference is a byte in the property and 0 to 1 in the program: 128 becomes about
            // 0.502.
            fAlphaReference = static_cast<float>(poAlpha->m_ucReference) / 255.0f;
        }
    }
    m_fn_vSetVector(_hProgram, "uAlphaTest", fAlphaFunction, fAlphaReference, 0.0f, 0.0f, 2);
    // Kept beside the constant because in the switch pass the constant is not sent, and the
    // variant is chosen from this copy.
    m_oSwitches.m_fAlphaFunction = fAlphaFunction;
    // Depth.
    if (const auto* poZ = _roState.Get<Scene_CZBufferProperty>())
    {
        // Geometry without this property keeps the depth settings of a new render state, which is
        // why RenderImmediate passes in a fresh one each time.
        _roRender.m_bDepthTest = poZ->m_bTest;
        _roRender.m_bDepthWrite = poZ->m_bWrite;
        _roRender.m_eDepthCompare = fnPick(g_aeCompares, poZ->m_eFunction, Plat_EGpuCompare::LessEqual);
    }
    // Faces drawn and stencil: counter-clockwise faces are the front ones.
    _roRender.m_eCull = Plat_EGpuCull::Clockwise;
    if (const auto* poStencil = _roState.Get<Scene_CStencilProperty>())
    {
        // The property names the faces that are drawn, the device those that are dropped, so the
        // two directions are crossed over.
        _roRender.m_eCull = poStencil->m_eDrawMode == Scene_CStencilProperty::eDrawClockwise ? Plat_EGpuCull::CounterClockwise
                            : poStencil->m_eDrawMode == Scene_CStencilProperty::eDrawBoth   ? Plat_EGpuCull::None
                                                                                            : Plat_EGpuCull::Clockwise;
        _roRender.m_bStencil = poStencil->m_bEnabled;
        Plat_SGpuStencilFace oFace;
        oFace.m_eCompare = fnPick(g_aeCompares, poStencil->m_eFunction, Plat_EGpuCompare::Always);
        oFace.m_eFail = fnPick(g_aeStencilOps, poStencil->m_eFailAction, Plat_EGpuStencilOp::Keep);
        oFace.m_eDepthFail = fnPick(g_aeStencilOps, poStencil->m_eZFailAction, Plat_EGpuStencilOp::Keep);
        oFace.m_ePass = fnPick(g_aeStencilOps, poStencil->m_ePassAction, Plat_EGpuStencilOp::Keep);
        // Both sides of a face share one set of operations, and the reference and mask below are
        // cut to their low 8 bits: 0x1FF becomes 0xFF.
        _roRender.m_oStencilFront = _roRender.m_oStencilBack = oFace;
        _roRender.m_uiStencilRef = poStencil->m_uiReference & 0xFFu;
        _roRender.m_uiStencilMask = poStencil->m_uiMask & 0xFFu;
    }
    if (const auto* poWire = _roState.Get<Scene_CWireframeProperty>())
        _roRender.m_bWireframe = poWire->m_bWireframe;

    // Material and vertex colours.
    static const Scene_CMaterialProperty s_oDefaultMaterial;
    // Geometry without a material uses one shared default, so the colours are set for every draw
    // and none are left over from the geometry before.
    const Scene_CMaterialProperty* poMaterial = _roState.Get<Scene_CMaterialProperty>();
    if (poMaterial == nullptr)
        poMaterial = &s_oDefaultMaterial;
    m_fn_vSetVector(_hProgram, "uMatAmbient", poMaterial->m_oAmbient.x, poMaterial->m_oAmbient.y, poMaterial->m_oAmbient.z, 0.0f, 3);
    m_fn_vSetVector(_hProgram, "uMatDiffuse", poMaterial->m_oDiffuse.x, poMaterial->m_oDiffuse.y, poMaterial->m_oDiffuse.z,
                    poMaterial->m_fAlpha);
    // The fourth value is the shininess, held at 0 or above.
    m_fn_vSetVector(_hProgram, "uMatSpecular", poMaterial->m_oSpecular.x, poMaterial->m_oSpecular.y, poMaterial->m_oSpecular.z,
                    std::max(poMaterial->m_fShininess, 0.0f));
    m_fn_vSetVector(_hProgram, "uMatEmissive", poMaterial->m_oEmissive.x, poMaterial->m_oEmissive.y, poMaterial->m_oEmissive.z, 0.0f,
                    3);
    // The diffuse colour and alpha go out under a second name as well, the one RenderLines also
    // sets for the lines program.
    m_fn_vSetVector(_hProgram, "uTint", poMaterial->m_oDiffuse.x, poMaterial->m_oDiffuse.y, poMaterial->m_oDiffuse.z,
                    poMaterial->m_fAlpha);
    // Vertex colours stand for the ambient and diffuse colours unless a property says otherwise.
    float fColors = _bHasColors ? 2.0f : 0.0f;
    bool bLit = true;
    if (const auto* poColors = _roState.Get<Scene_CVertexColorProperty>())
    {
        // Geometry without vertex colours gets source 0 whatever its property asks, so the program
        // does not look for colours that are not in the buffer.
        fColors = !_bHasColors ? 0.0f : static_cast<float>(poColors->m_eSource);
        bLit = poColors->m_eLighting == Scene_CVertexColorProperty::eLightingEmissiveAmbientDiffuse;
    }
    const auto* poSpecular = _roState.Get<Scene_CSpecularProperty>();
    // The values are lighting on, source of the vertex colours, specular on and number of lights.
    // They are not final yet: m_fn_vApplyLights fills in the number, may turn lighting off, and
    // only then sends all four.
    m_afLighting[0] = bLit ? 1.0f : 0.0f;
    m_afLighting[1] = fColors;
    m_afLighting[2] = poSpecular != nullptr && poSpecular->m_bSpecular ? 1.0f : 0.0f;
    m_afLighting[3] = 0.0f;

    // Textures: base, dark, detail, glow at units 0 to 3, decal at 4.
    static constexpr int s_aiSlots[4] = {Scene_CTexturingProperty::eBase, Scene_CTexturingProperty::eDark,
                                         Scene_CTexturingProperty::eDetail, Scene_CTexturingProperty::eGlow};
    float afMaps[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float afSets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float fDecal = 0.0f;
    float fDecalSet = 0.0f;
    // The way the texture is applied when there is no texturing property; otherwise the property's
    // own value replaces it.
    float fApply = 2.0f;
    const auto* poTexturing = _roState.Get<Scene_CTexturingProperty>();
    if (poTexturing != nullptr)
        fApply = static_cast<float>(poTexturing->m_eApply);
    for (int i = 0; i < 4; ++i)
    {
        const Scene_CTextureMap* poMap = poTexturing != nullptr ? poTexturing->GetMap(s_aiSlots[i]) : nullptr;
        Scene_CTexture* poTexture = poMap != nullptr ? poMap->m_spTexture.get() : nullptr;
        m_fn_vBindTexture(i, poTexture, poMap != nullptr ? poMap->m_eFilter : 0, poMap != nullptr ? poMap->m_eClamp : 0);
        // A map counts as present only when the device has a texture for it. One that gives handle
        // 0 is drawn as though the geometry had no such map, and its switch stays 0.
        if (poTexture != nullptr && m_poTextures->m_fn_hGetTexture(*poTexture) != 0)
        {
            afMaps[i] = 1.0f;
            // Sets 0 to 3 can be named; a higher number is read as set 3.
            afSets[i] = static_cast<float>(std::min<std::uint32_t>(poMap->m_uiUVSet, 3u));
        }
    }
    const Scene_CTextureMap* poDecal = poTexturing != nullptr ? poTexturing->GetMap(Scene_CTexturingProperty::eDecal) : nullptr;
    Scene_CTexture* poDecalTexture = poDecal != nullptr ? poDecal->m_spTexture.get() : nullptr;
    m_fn_vBindTexture(4, poDecalTexture, poDecal != nullptr ? poDecal->m_eFilter : 0, poDecal != nullptr ? poDecal->m_eClamp : 0);
    // The decal follows the same rule as the four maps, with its own unit and its own texture
    // coordinate set.
    if (poDecalTexture != nullptr && m_poTextures->m_fn_hGetTexture(*poDecalTexture) != 0)
    {
        fDecal = 1.0f;
        fDecalSet = static_cast<float>(std::min<std::uint32_t>(poDecal->m_uiUVSet, 3u));
    }
    // The shadow atlas, compared with the receiver's depth in light space.
    const Scene_CTextureMap* poShadow = poTexturing != nullptr ? poTexturing->GetShaderMap(s_iShadowShaderMap) : nullptr;
    Scene_CTexture* poShadowTexture = poShadow != nullptr ? poShadow->m_spTexture.get() : nullptr;
    // Unlike the other maps, nothing is bound here when the texture is missing. The sampler
    // compares instead of reading, and clamps so that a lookup beyond the atlas's edge does not
    // come back in on the other side.
    if (poShadowTexture != nullptr && !m_bSwitchesOnly)
    {
        Plat_SGpuSampler oSampler;
        oSampler.m_eMipFilter = Plat_EGpuMipFilter::None;
        oSampler.m_eAddressU = oSampler.m_eAddressV = Plat_EGpuAddress::Clamp;
        oSampler.m_bCompare = true;
        oSampler.m_eCompare = Plat_EGpuCompare::LessEqual;
        m_roDevice.m_fn_vSetTextureUnit(s_iShadowUnit, m_poTextures->m_fn_hGetTexture(*poShadowTexture), oSampler);
    }
    m_fn_vSetVector(_hProgram, "uMaps", afMaps[0], afMaps[1], afMaps[2], afMaps[3]);
    m_fn_vSetVector(_hProgram, "uMapUVSets", afSets[0], afSets[1], afSets[2], afSets[3]);
    m_fn_vSetVector(_hProgram, "uDecal", fDecal, fApply, 0.0f, 0.0f, 2);
    // The copies hold the same values as the constants just given, so a variant built from them
    // does what the general program would decide from its constants.
    std::copy(std::begin(afMaps), std::end(afMaps), std::begin(m_oSwitches.m_afMaps));
    m_oSwitches.m_afDecal[0] = fDecal;
    m_oSwitches.m_afDecal[1] = fApply;
    m_fn_vSetVector(_hProgram, "uDecalUVSet", fDecalSet, 0.0f, 0.0f, 0.0f, 1);

    // Fog: its depth is the part of the view, up to the far plane, that it fills.
    const auto* poFog = _roState.Get<Scene_CFogProperty>();
    if (poFog != nullptr && poFog->m_bFog)
    {
        // A fog depth of 0.25 with a far plane at 1000 starts the fog at 750 and ends it at 1000.
        // A depth of 1 starts it at the eye, and one of 0 only at the far plane.
        const float fDepth = std::clamp(poFog->m_fDepth, 0.0f, 1.0f);
        m_fn_vSetVector(_hProgram, "uFog", 1.0f, static_cast<float>(poFog->m_eFunction), m_fFar * (1.0f - fDepth), m_fFar);
        m_oSwitches.m_afFog[0] = 1.0f;
        m_oSwitches.m_afFog[1] = static_cast<float>(poFog->m_eFunction);
        m_fn_vSetVector(_hProgram, "uFogColor", poFog->m_oColor.x, poFog->m_oColor.y, poFog->m_oColor.z, 0.0f, 3);
    }
    else
    {
        // The switches live on between draws, so fog must be turned off here as well as on above;
        // otherwise a fogged geometry would give its variant to the next one without fog.
        m_fn_vSetVector(_hProgram, "uFog", 0.0f);
        m_oSwitches.m_afFog[0] = 0.0f;
        m_oSwitches.m_afFog[1] = 0.0f;
    }
}

// Gathers the effects that reach the geometry into up to four lights and one ambient sum, then
// completes m_afLighting. It has to run after m_fn_vApplyProperties, which sets the first three of
// those values anew.
void Render_CRenderer::m_fn_vApplyLights(const Scene_CGeometry& _roGeometry, Plat_HGpuProgram _hProgram)
{
    float afAmbient[3] = {0.0f, 0.0f, 0.0f};
    float afPlaces[g_iMaxLights * 4] = {};
    float afColors[g_iMaxLights * 3] = {};
    float afAttenuations[g_iMaxLights * 3] = {};
    int iLights = 0;
    bool bAnyLight = false;
    // The shadowed light, when it reaches the geometry, is light 0.
    std::vector<Scene_CDynamicEffect*> vecEffects = Scene_CNode::s_fn_vecGetEffectsReaching(_roGeometry);
    bool bShadowedFirst = false;
    if (m_poShadowedLight != nullptr)
    {
        // The light is compared as the base type held in the list, so both sides of the comparison
        // are the same kind of pointer.
        const auto it = std::find(vecEffects.begin(), vecEffects.end(), static_cast<const Scene_CDynamicEffect*>(m_poShadowedLight));
        if (it != vecEffects.end())
        {
            // Brings the one element to the front and keeps the order of the rest: A, B, S, C
            // becomes S, A, B, C. It also makes sure the shadowed light is not the one cut off by
            // the limit of four.
            std::rotate(vecEffects.begin(), it, it + 1);
            // A shadowed light of another type still moves to the front, but the shadow switch
            // stays off for it.
            bShadowedFirst = m_poShadowedLight->GetType() == Scene_CLight::eDirectional;
        }
    }
    m_fn_vSetVector(_hProgram, "uShadowLight", bShadowedFirst ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 1);
    m_oSwitches.m_bShadowLight = bShadowedFirst;
    m_oSwitches.m_iPointLights = 0;
    for (Scene_CDynamicEffect* poEffect : vecEffects)
    {
        // The list may hold effects that are not lights; these are passed over and do not count as
        // a light reaching the geometry.
        Scene_CLight* poLight = poEffect->AsLight();
        if (poLight == nullptr)
            continue;
        bAnyLight = true;
        // The dimmer is multiplied into the colour here, so it works for ambient and placed lights
        // alike and needs no constant of its own.
        const Scene_CPoint3 oColor = poLight->GetColor() * poLight->GetDimmer();
        if (poLight->GetType() == Scene_CLight::eAmbient)
        {
            afAmbient[0] += oColor.x;
            afAmbient[1] += oColor.y;
            afAmbient[2] += oColor.z;
            continue;
        }
        // Goes on with the loop instead of leaving it, because an ambient light may still follow
        // and must be added to the sum.
        if (iLights == g_iMaxLights)
            continue;
        const bool bPoint = poLight->GetType() == Scene_CLight::ePoint;
        // One bit for each light place: a point light, a directional one and another point light
        // give binary 101, which is 5.
        if (bPoint)
            m_oSwitches.m_iPointLights |= 1 << iLights;
        // A directional light shines along its direction turned by its world rotation.
        const Scene_CPoint3 oPlace = bPoint ? poLight->GetWorldTranslate() : poLight->GetWorldRotate() * poLight->GetDirection();
        float* pfPlace = afPlaces + iLights * 4;
        pfPlace[0] = oPlace.x;
        pfPlace[1] = oPlace.y;
        pfPlace[2] = oPlace.z;
        // Tells the program how to read the other three values: 1 for a position, 0 for a
        // direction.
        pfPlace[3] = bPoint ? 1.0f : 0.0f;
        float* pfColor = afColors + iLights * 3;
        pfColor[0] = oColor.x;
        pfColor[1] = oColor.y;
        pfColor[2] = oColor.z;
        float* pfAttenuation = afAttenuations + iLights * 3;
        pfAttenuation[0] = poLight->m_fConstant;
        pfAttenuation[1] = poLight->m_fLinear;
        pfAttenuation[2] = poLight->m_fQuadratic;
        ++iLights;
    }
    // Geometry no light reaches is drawn unlit (its own colours), not black.
    if (!bAnyLight)
        m_afLighting[0] = 0.0f;
    // Ambient lights are not in this number, so geometry reached by ambient light alone stays lit
    // with 0 lights.
    m_afLighting[3] = static_cast<float>(iLights);
    // By now m_afLighting and m_oSwitches are complete, which is all the switch pass needs.
    if (m_bSwitchesOnly)
        return;
    m_roDevice.m_fn_bSetUniform(_hProgram, "uAmbientLight", Plat_EGpuUniform::Vec3, afAmbient);
    // The arrays are sent at full length with the unused places at 0, so lights of an earlier draw
    // do not remain in the program.
    m_roDevice.m_fn_bSetUniform(_hProgram, "uLightPlace", Plat_EGpuUniform::Vec4, afPlaces, g_iMaxLights);
    m_roDevice.m_fn_bSetUniform(_hProgram, "uLightColor", Plat_EGpuUniform::Vec3, afColors, g_iMaxLights);
    m_roDevice.m_fn_bSetUniform(_hProgram, "uLightAttenuation", Plat_EGpuUniform::Vec3, afAttenuations, g_iMaxLights);
    m_fn_vSetVector(_hProgram, "uEye", m_oEye.x, m_oEye.y, m_oEye.z, 0.0f, 3);
    // Sent here and not with the other properties, since the lit switch and the number of lights
    // were settled only above.
    m_roDevice.m_fn_bSetUniform(_hProgram, "uLighting", Plat_EGpuUniform::Vec4, m_afLighting);
}

void Render_CRenderer::m_fn_vApplyConstants(const Scene_CGeometry& _roGeometry, Plat_HGpuProgram _hProgram)
{
    // The names the geometry sets itself. ApplyGlobals gets them at the end, so that it can tell
    // them from the global constants it sets.
    std::set<std::string> setOwn;
    for (int i = 0; i < _roGeometry.GetExtraDataSize(); ++i)
    {
        const Scene_CExtraData* poData = _roGeometry.GetExtraDataAt(i);
        // Constants meant for building in become defines in s_fn_strBuiltInConstants and have no
        // place to be set at run time.
        if (s_fn_bBuiltIn(poData->GetName()))
            continue;
        std::vector<float> vecValues;
        if (const auto* poFloats = dynamic_cast<const Scene_CFloatsExtraData*>(poData))
            vecValues = poFloats->GetValue();
        else if (const auto* poFloat = dynamic_cast<const Scene_CFloatExtraData*>(poData))
            vecValues.push_back(poFloat->GetValue());
        else
            continue;
        // An empty list sets nothing, and its name is not noted as the geometry's own either.
        if (vecValues.empty())
            continue;
        Plat_EGpuUniform eKind;
        int iCount;
        // The number of values decides the kind of constant and how many of them there are.
        Render_CShaderLibrary::s_fn_vKindOf(vecValues.size(), Plat_EGpuUniform::Float, eKind, iCount);
        m_roDevice.m_fn_bSetUniform(_hProgram, poData->GetName().c_str(), eKind, vecValues.data(), iCount);
        setOwn.insert(poData->GetName());
    }
    m_poShaders->ApplyGlobals(_hProgram, setOwn);
}

// ---- Drawing ----------------------------------------------------------------------------------

void Render_CRenderer::m_fn_vDraw(const Render_SGeometryBuffers& _roBuffers, Plat_HGpuProgram _hProgram)
{
    // A copy, because the prepared buffers are shared between draws and the program differs from
    // draw to draw.
    Plat_SGpuDraw oDraw = _roBuffers.m_oDraw;
    oDraw.m_hProgram = _hProgram;
    // From this draw on the depth may hold something, so RenderScene can no longer treat it as
    // freshly cleared. The flag falls even when the device refuses the draw, and only draws that
    // succeed are counted.
    m_bDepthCleared = false;
    if (m_roDevice.m_fn_bDraw(oDraw))
        ++m_oStatistics.m_iDraws;
}

// Draws one geometry with the camera set last: data, buffers, program, variant, constants, render
// state, draw. Each of the first steps can end it early without a draw, when there is no data, no
// buffers or no program.
void Render_CRenderer::RenderImmediate(Scene_CGeometry& _roGeometry)
{
    Scene_CGeometryData* poData = _roGeometry.GetModelData();
    if (poData == nullptr)
        return;
    // A skinned mesh is drawn from its skin's copy, deformed once per frame however many
    // targets draw it.
    if (Scene_CSkinInstance* poSkin = _roGeometry.GetSkinInstance())
        poData = &poSkin->DeformForFrame(*poData, m_uiFrameNumber);
    // Controllers get their chance before the geometry is drawn.
    for (const Scene_TPointer<Scene_CTimeController>& rspController : _roGeometry.GetControllers())
        rspController->OnPreDisplay();
    const Render_SGeometryBuffers* poBuffers = nullptr;
    if (auto* poParticles = dynamic_cast<Scene_CParticlesData*>(poData))
    {
        // The camera's right and up in the particles' own space, so that the quads face it.
        const Scene_CTransform& roWorld = _roGeometry.GetWorldTransform();
        // The program later applies the geometry's rotation and scale to the quads, so both are
        // undone on the camera's axes first. With a scale of 2 the axes are halved and the quads
        // keep their size; a scale of 0 cannot be divided by and counts as 1.
        const Scene_CMatrix3 oToModel = roWorld.m_oRotate.Inverse();
        const float fScale = roWorld.m_fScale != 0.0f ? 1.0f / roWorld.m_fScale : 1.0f;
        poBuffers = m_poBuffers->m_fn_poPrepareParticles(*poData, poParticles->m_vecSizes, (oToModel * m_oCameraRight) * fScale,
                                                         (oToModel * m_oCameraUp) * fScale);
    }
    else
        poBuffers = m_poBuffers->m_fn_poPrepare(*poData);
    if (poBuffers == nullptr)
        return;
    const bool bLines = poBuffers->m_oDraw.m_ePrimitive == Plat_EGpuPrimitive::LineList;
    // An override replaces the geometry's properties as a whole, so textures, alpha test and the
    // question of received shadows all follow the override.
    const Scene_CPropertyState& roState = m_poOverride != nullptr ? *m_poOverride : _roGeometry.GetPropertyState();
    const char* szDefault = bLines ? Render_CShaderLibrary::s_szLines : Render_CShaderLibrary::s_szFixedFunction;
    // Only the default changes here: a program named by the geometry or forced by the renderer
    // still wins below.
    if (!bLines && m_poShadowedLight != nullptr && s_fn_bReceivesShadow(roState))
        szDefault = Render_CShaderLibrary::s_szShadowReceiver;
    // A geometry that names the fixed pipeline is drawn as one that names nothing: it receives
    // the shadows (and with them the sky's light) as its shadow map asks.
    const bool bNamesItsOwn = !_roGeometry.GetShaderName().empty() && _roGeometry.GetShaderName() != Render_CShaderLibrary::s_szFixedFunction;
    // The renderer's override comes first, then a program the geometry names, then the default
    // found above.
    const std::string strProgram = !m_strProgramOverride.empty() ? m_strProgramOverride
                                   : bNamesItsOwn                ? _roGeometry.GetShaderName()
                                                                 : std::string(szDefault);
    Plat_HGpuProgram hProgram = m_poShaders->GetProgram(strProgram);
    // Without the general program nothing is drawn, even if a variant of it could have been built.
    if (hProgram == 0)
        return;
    Plat_SGpuRenderState oRender;
    const auto fnApply = [&](Plat_HGpuProgram _hProgram) {
        // Starts from a new state, since the property step writes only what the geometry's
        // properties mention.
        oRender = Plat_SGpuRenderState();
        m_fn_vApplyProperties(roState, _hProgram, oRender, poBuffers->m_bHasColors);
        // Left out under a program override, as the override program has no claim on the maps the
        // geometry brought for its own.
        if (m_strProgramOverride.empty() && !_roGeometry.GetShaderName().empty())
            m_fn_vBindShaderMaps(roState, _hProgram);
        m_fn_vApplyLights(_roGeometry, _hProgram);
        m_fn_vSetMatrix(_hProgram, "uWorld", fnWorldOf(_roGeometry.GetWorldTransform()));
        m_fn_vSetMatrix(_hProgram, "uView", m_oView);
        m_fn_vSetMatrix(_hProgram, "uProj", m_oProjection);
        m_fn_vSetVector(_hProgram, "uHasNormals", poBuffers->m_bHasNormals ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 1);
        m_fn_vSetVector(_hProgram, "uHasColors", poBuffers->m_bHasColors ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 1);
        m_fn_vApplyConstants(_roGeometry, _hProgram);
    };
    // The switches that choose a variant, found from the properties and lights before any
    // constant is handed over, so that only the program that draws gets them.
    const auto fnFindSwitches = [&] {
        // The property step needs a render state to write to; this one is thrown away, and fnApply
        // fills the real one.
        Plat_SGpuRenderState oUnused;
        m_bSwitchesOnly = true;
        m_fn_vApplyProperties(roState, hProgram, oUnused, poBuffers->m_bHasColors);
        m_fn_vApplyLights(_roGeometry, hProgram);
        // Must be off again before fnApply runs, or the chosen program would get none of its
        // constants.
        m_bSwitchesOnly = false;
    };
    // The general program of the fixed pipeline decides per pixel what its switches ask for; the
    // variant built for this geometry's switches does only that work, for the same colours.
    const bool bReceiving = strProgram == Render_CShaderLibrary::s_szShadowReceiver;
    if (m_bSwitchVariants && (strProgram == Render_CShaderLibrary::s_szFixedFunction || bReceiving))
    {
        fnFindSwitches();
        const Plat_HGpuProgram hVariant = m_poShaders->GetSwitchVariant(strProgram, m_fn_strSwitchDefines(bReceiving));
        // Handle 0 means no variant is to be had; the general program then stays and draws the
        // geometry by its constants.
        if (hVariant != 0)
            hProgram = hVariant;
    }
    // The shadow maps' depth: without the alpha test's texture read where the geometry cuts
    // nothing out, without the tile's test where the scissor keeps the draw to its tile.
    else if (m_bShadowDepthVariants && strProgram == Render_CShaderLibrary::s_szShadowDepth)
    {
        fnFindSwitches();
        // Rounds the stored test back to its number, with -1 for none. Tests 4 and 6 build the
        // variant that reads the texture to cut out; no test or another one builds it without.
        const int iFunction = m_oSwitches.m_fAlphaFunction < -0.5f ? -1 : static_cast<int>(m_oSwitches.m_fAlphaFunction + 0.5f);
        const Plat_HGpuProgram hVariant = m_poShaders->GetSwitchVariant(
            strProgram, Basic_fnFormat("#define VZ_SWITCHES\n#define VZ_CUTOUT %d\n#define VZ_SCISSORED %d\n",
                                       iFunction == 4 || iFunction == 6 ? 1 : 0, m_bScissor ? 1 : 0));
        if (hVariant != 0)
            hProgram = hVariant;
    }
    // A geometry's own program built with the constants it names for building in.
    else if (m_strProgramOverride.empty() && !_roGeometry.GetShaderName().empty())
    {
        // Geometry without such constants, or with the setting turned off, gives an empty text and
        // keeps the plain program.
        const std::string strDefines = m_bBuiltInConstants ? s_fn_strBuiltInConstants(_roGeometry) : std::string();
        const Plat_HGpuProgram hVariant = strDefines.empty() ? 0 : m_poShaders->GetSwitchVariant(strProgram, strDefines);
        if (hVariant != 0)
            hProgram = hVariant;
    }
    // Constants belong to one program, so they are set only now that hProgram is final; set on the
    // general program they would not reach the variant.
    fnApply(hProgram);
    // Lines have no front or back, so the culling taken from the properties is undone.
    if (bLines)
        oRender.m_eCull = Plat_EGpuCull::None;
    if (m_bAtFarDepth)
    {
        // At the far depth (the offset clamps it there), where nothing nearer was drawn.
        oRender.m_bDepthTest = true;
        // Depth is left as it was, so what is drawn afterwards is still tested against the
        // geometry and not against the background.
        oRender.m_bDepthWrite = false;
        oRender.m_eDepthCompare = Plat_EGpuCompare::LessEqual;
        oRender.m_fDepthBias = 1.0f;
    }
    // The renderer's own settings come after fnApply, which starts from a new state and would wipe
    // them out.
    oRender.m_uiColorMask = m_uiColorMask;
    oRender.m_fSlopeScaledBias = m_fSlopeScaledBias;
    oRender.m_bScissor = m_bScissor;
    if (m_bScissor)
    {
        oRender.m_afScissor[0] = m_oScissor.m_fLeft;
        oRender.m_afScissor[1] = m_oScissor.m_fRight;
        oRender.m_afScissor[2] = m_oScissor.m_fBottom;
        oRender.m_afScissor[3] = m_oScissor.m_fTop;
    }
    m_roDevice.m_fn_vSetRenderState(oRender);
    // The observer is told the general program's name even when a variant draws. It is called once
    // the state is set, right before and after the draw.
    if (m_poDrawObserver != nullptr)
        m_poDrawObserver->OnBeforeDraw(_roGeometry, strProgram);
    m_fn_vDraw(*poBuffers, hProgram);
    if (m_poDrawObserver != nullptr)
        m_poDrawObserver->OnAfterDraw(_roGeometry, strProgram);
}

// Makes one define for each single float whose name is marked for building in; other extra data is
// passed over. The text becomes part of the program, so each new value asks for another variant.
std::string Render_CRenderer::s_fn_strBuiltInConstants(const Scene_CGeometry& _roGeometry)
{
    std::string strDefines;
    for (int i = 0; i < _roGeometry.GetExtraDataSize(); ++i)
    {
        const auto* poFloat = dynamic_cast<const Scene_CFloatExtraData*>(_roGeometry.GetExtraDataAt(i));
        if (poFloat == nullptr || !s_fn_bBuiltIn(poFloat->GetName()))
            continue;
        // Whole numbers as integers, so that the program can test their bits.
        const float fValue = poFloat->GetValue();
        // Below 2 to the power 24 a float holds every whole number exactly. 5.0 is written as 5
        // and 0.5 as 0.5; the nine digits used for the others are enough to give back the same
        // float.
        const bool bWhole = fValue == std::floor(fValue) && std::fabs(fValue) < 16777216.0f;
        strDefines += "#define " + poFloat->GetName() + " " +
                      (bWhole ? std::to_string(static_cast<long>(fValue)) : Basic_fnFormat("%.9g", static_cast<double>(fValue))) + "\n";
    }
    return strDefines;
}

// Writes the recorded switches as defines. It reads what the switch pass has just left in
// m_afLighting and m_oSwitches, so it must be called directly after that pass for the same
// geometry.
std::string Render_CRenderer::m_fn_strSwitchDefines(bool _bReceiving) const
{
    // Each switch as the shader reads it: int(value + 0.5), or its sign for the tests.
    const auto fnInt = [](float _f) { return static_cast<int>(_f + 0.5f); };
    // The harmonics are a global constant: given (w 1) once the frame's ambient was computed.
    bool bHarmonics = false;
    // Looked up for the shadow receiver only; the fixed pipeline gets VZ_HARMONICS 0. A constant
    // that is missing or shorter than four values counts as not given.
    if (_bReceiving)
        if (const std::vector<float>* poHarmonics = m_poShaders->GetGlobalShaderConstant("cC");
            poHarmonics != nullptr && poHarmonics->size() >= 4)
            bHarmonics = (*poHarmonics)[3] > 0.5f;
    // With one-digit values and a test of -1 the text takes 239 characters. A further define needs
    // a larger buffer, since snprintf cuts off what does not fit.
    char szDefines[256];
    std::snprintf(szDefines, sizeof(szDefines),
                  "#define VZ_SWITCHES\n#define VZ_LIT %d\n#define VZ_COLORS %d\n#define VZ_SPECULAR %d\n#define VZ_LIGHTS %d\n"
                  "#define VZ_MAPS ivec4(%d, %d, %d, %d)\n#define VZ_DECAL %d\n#define VZ_APPLY %d\n#define VZ_ALPHA_TEST %d\n"
                  "#define VZ_FOG %d\n#define VZ_FOG_FUNCTION %d\n",
                  m_afLighting[0] > 0.5f ? 1 : 0, fnInt(m_afLighting[1]), m_afLighting[2] > 0.5f ? 1 : 0, fnInt(m_afLighting[3]),
                  m_oSwitches.m_afMaps[0] > 0.5f ? 1 : 0, m_oSwitches.m_afMaps[1] > 0.5f ? 1 : 0, m_oSwitches.m_afMaps[2] > 0.5f ? 1 : 0,
                  m_oSwitches.m_afMaps[3] > 0.5f ? 1 : 0, m_oSwitches.m_afDecal[0] > 0.5f ? 1 : 0, fnInt(m_oSwitches.m_afDecal[1]),
                  m_oSwitches.m_fAlphaFunction < -0.5f ? -1 : fnInt(m_oSwitches.m_fAlphaFunction), m_oSwitches.m_afFog[0] > 0.5f ? 1 : 0,
                  fnInt(m_oSwitches.m_afFog[1]));
    if (!m_bLightVariants)
        return szDefines;
    // The point lights go in as the bit mask of their places, 5 for lights 0 and 2, so the variant
    // knows the type of each light without testing it.
    return std::string(szDefines) + Basic_fnFormat("#define VZ_POINT_LIGHTS %d\n#define VZ_SHADOW_LIGHT %d\n#define VZ_HARMONICS %d\n",
                                                   m_oSwitches.m_iPointLights, m_oSwitches.m_bShadowLight ? 1 : 0, bHarmonics ? 1 : 0);
}

// True for geometry that covers what is behind it and leaves no trace in depth or stencil, which
// is what lets RenderScene draw it later than its turn.
bool Render_CRenderer::s_fn_bBackground(const Scene_CGeometry& _roGeometry)
{
    const Scene_CPropertyState& roState = _roGeometry.GetPropertyState();
    const auto* poZ = roState.Get<Scene_CZBufferProperty>();
    // The property has to be there and to turn both off; geometry without it is not taken for
    // background.
    if (poZ == nullptr || poZ->m_bTest || poZ->m_bWrite)
        return false;
    // Blended geometry mixes with what was drawn before it, so it has to keep its place in the
    // order.
    if (const auto* poAlpha = roState.Get<Scene_CAlphaProperty>(); poAlpha != nullptr && poAlpha->m_bBlending)
        return false;
    const auto* poStencil = roState.Get<Scene_CStencilProperty>();
    return poStencil == nullptr || !poStencil->m_bEnabled;
}

// Draws what the accumulator finds visible. In the plain case that is its order from first to
// last; when the scene begins with background on a cleared depth, the depth-ordered geometry after
// it is drawn first and the background second.
void Render_CRenderer::RenderScene(Scene_CObject& _roScene, const Scene_CCamera& _roCamera)
{
    SetCameraData(_roCamera);
    Scene_CAlphaAccumulator oAccumulator(_roCamera);
    oAccumulator.Process(_roScene);
    // Near to far where the order does not change the picture, so that hidden pixels are not
    // coloured; not under an override, whose own depth state the order would have to follow.
    const bool bNearToFar = m_bOpaqueNearToFar && m_poOverride == nullptr;
    // The two settings only shape the order of the list; the loops below rely on depth-ordered
    // geometry standing directly after the background.
    oAccumulator.Finish(bNearToFar, m_bOpaqueByFarSide);
    const std::vector<Scene_CGeometry*>& rvecVisible = oAccumulator.GetVisible();
    // What the scene begins with on a cleared depth that neither tests nor writes depth (the
    // sky) is covered wherever the depth-ordered geometry after it draws: drawn after that
    // geometry at the far depth, tested against it, it colours only the pixels where it shows.
    std::size_t uiBackground = 0;
    // The list falls into three runs: background up to uiBackground, covering geometry up to
    // uiCovering, then the rest. For sky, A, B and a blended pane the values are 1 and 3, and the
    // order drawn is A, B, sky, pane.
    std::size_t uiCovering = 0;
    // The flag holds only while nothing was drawn since the clear. With older depth in the target,
    // a background tested against it would be missing where it should cover.
    if (bNearToFar && m_bDepthCleared)
    {
        while (uiBackground < rvecVisible.size() && s_fn_bBackground(*rvecVisible[uiBackground]))
            ++uiBackground;
        uiCovering = uiBackground;
        // Looked for only when there is a background to move; otherwise both counts stay 0 and the
        // last loop draws everything.
        while (uiBackground > 0 && uiCovering < rvecVisible.size() && Scene_CAlphaAccumulator::s_fn_bDepthOrdered(*rvecVisible[uiCovering]))
            ++uiCovering;
        // With nothing to cover it the background gains nothing from waiting, so both runs are
        // emptied and the list is drawn in its own order.
        if (uiCovering == uiBackground)
            uiBackground = uiCovering = 0;
    }
    for (std::size_t i = uiBackground; i < uiCovering; ++i)
        RenderImmediate(*rvecVisible[i]);
    m_bAtFarDepth = true;
    for (std::size_t i = 0; i < uiBackground; ++i)
        RenderImmediate(*rvecVisible[i]);
    // Turned off before the rest, which must be drawn with the depth settings of its own
    // properties.
    m_bAtFarDepth = false;
    for (std::size_t i = uiCovering; i < rvecVisible.size(); ++i)
        RenderImmediate(*rvecVisible[i]);
}

Scene_CTriShapeData* Render_CRenderer::m_fn_poBuildScreenData(Scene_CScreenGeometry& _roGeometry)
{
    // Four corners a rectangle: position (pixels), colour, texture coordinates.
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CColor> vecColors;
    std::vector<Scene_CTexCoord> vecUVs;
    std::vector<std::uint16_t> vecIndices;
    // Rectangles follow each other in the buffers in list order, so a later one lies over an
    // earlier one where they meet.
    for (const Scene_CScreenRect& roRect : _roGeometry.m_vecRects)
    {
        // Indices have 16 bits and reach 65536 corners, which is 16384 rectangles; those after
        // that are not drawn.
        if (vecPositions.size() + 4 > 65536)
            break;
        const float fLeft = static_cast<float>(roRect.m_iLeft);
        const float fTop = static_cast<float>(roRect.m_iTop);
        const float fRight = fLeft + static_cast<float>(roRect.m_iWidth);
        const float fBottom = fTop + static_cast<float>(roRect.m_iHeight);
        // The number of this rectangle's first corner, taken before its four corners are added.
        const std::uint16_t uwBase = static_cast<std::uint16_t>(vecPositions.size());
        if (roRect.m_bFreeCorners)
        {
            // Free corners are given as parts of the target: 0.5 on a target 800 wide is pixel
            // 400. That is why the data is built again when the target's size changes.
            const float fWidth = static_cast<float>(GetTargetWidth());
            const float fHeight = static_cast<float>(GetTargetHeight());
            for (int i = 0; i < 4; ++i)
                vecPositions.push_back({roRect.m_afCornerX[i] * fWidth, roRect.m_afCornerY[i] * fHeight, 0.0f});
        }
        else
            vecPositions.insert(vecPositions.end(), {{fLeft, fTop, 0.0f}, {fRight, fTop, 0.0f}, {fRight, fBottom, 0.0f}, {fLeft, fBottom, 0.0f}});
        vecColors.insert(vecColors.end(), 4, roRect.m_oColor);
        // The texture corners run left top, right top, right bottom, left bottom, in step with the
        // positions above.
        vecUVs.insert(vecUVs.end(), {{roRect.m_fU0, roRect.m_fV0}, {roRect.m_fU1, roRect.m_fV0}, {roRect.m_fU1, roRect.m_fV1}, {roRect.m_fU0, roRect.m_fV1}});
        // Two triangles share the diagonal from corner 0 to corner 2. The second rectangle, with
        // base 4, gets 4 5 6 and 4 6 7.
        for (const int iCorner : {0, 1, 2, 0, 2, 3})
            vecIndices.push_back(static_cast<std::uint16_t>(uwBase + iCorner));
    }
    auto* poShape = dynamic_cast<Scene_CTriShapeData*>(_roGeometry.GetModelData());
    if (poShape == nullptr)
    {
        // Made the first time, or when the geometry holds data of another kind, and given to the
        // geometry; later calls fill the same object again.
        poShape = new Scene_CTriShapeData();
        poShape->m_eConsistency = Scene_CGeometryData::eMutable;
        _roGeometry.SetModelData(poShape);
    }
    poShape->SetVertices(std::move(vecPositions), {}, std::move(vecColors), {std::move(vecUVs)});
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (std::size_t i = 0; i + 2 < vecIndices.size(); i += 3)
        vecTriangles.push_back({vecIndices[i], vecIndices[i + 1], vecIndices[i + 2]});
    poShape->SetTriangles(std::move(vecTriangles));
    // All bits are set because positions, colours, coordinates and triangles were all written
    // anew.
    poShape->MarkAsChanged(~0u);
    // Remembers what the data was built from. RenderScreenSpace compares these three with the
    // present values, so a new input to the building has to be remembered and compared as well.
    _roGeometry.m_vecBuiltRects = _roGeometry.m_vecRects;
    _roGeometry.m_iBuiltTargetWidth = GetTargetWidth();
    _roGeometry.m_iBuiltTargetHeight = GetTargetHeight();
    return poShape;
}

// Draws the camera's rectangles in their list order, without depth, straight onto the current
// target. It leaves the screen matrices in place of the scene camera's.
void Render_CRenderer::RenderScreenSpace(const Scene_CScreenSpaceCamera& _roCamera)
{
    const Plat_HGpuProgram hScreen = m_poShaders->GetProgram(Render_CShaderLibrary::s_szScreen);
    // The standard screen program is required even when every geometry names its own.
    if (hScreen == 0)
        return;
    SetScreenSpaceCameraData();
    for (const Scene_TPointer<Scene_CScreenGeometry>& rspGeometry : _roCamera.GetScreenGeometry())
    {
        // An empty list is skipped before its data is looked at, so no buffers are made for it.
        if (rspGeometry->GetAppCulled() || rspGeometry->m_vecRects.empty())
            continue;
        // Geometry naming a program of its own (a full-screen pass) replaces what lies under it
        // and reads its shader maps and the global constants.
        const bool bOwnProgram = !rspGeometry->GetShaderName().empty();
        const Plat_HGpuProgram hProgram = bOwnProgram ? m_poShaders->GetProgram(rspGeometry->GetShaderName()) : hScreen;
        if (hProgram == 0)
            continue;
        // Corner positions are in pixels, and the program needs the target's size to bring them to
        // clip space.
        m_fn_vSetVector(hProgram, "uTargetSize", static_cast<float>(GetTargetWidth()), static_cast<float>(GetTargetHeight()), 0.0f,
                        0.0f, 2);
        // The rectangles are written into the geometry's own data, kept for the next frames:
        // built again only when they changed.
        Scene_CGeometryData* poData = rspGeometry->GetModelData();
        auto* poShape = dynamic_cast<Scene_CTriShapeData*>(poData);
        // The first test also catches data of another kind, which is then replaced. Unchanged
        // rectangles on a target of the same size are drawn from what was built before.
        if (poShape == nullptr || rspGeometry->m_vecBuiltRects != rspGeometry->m_vecRects ||
            rspGeometry->m_iBuiltTargetWidth != GetTargetWidth() || rspGeometry->m_iBuiltTargetHeight != GetTargetHeight())
            poShape = m_fn_poBuildScreenData(*rspGeometry);
        const Render_SGeometryBuffers* poBuffers = m_poBuffers->m_fn_poPrepare(*poShape);
        if (poBuffers == nullptr)
            continue;
        Plat_SGpuRenderState oRender;
        oRender.m_bDepthTest = false;
        oRender.m_bDepthWrite = false;
        oRender.m_eCull = Plat_EGpuCull::None;
        // Ordinary rectangles are blended over the picture by their alpha; a geometry with its own
        // program writes its result as it is.
        oRender.m_bBlend = !bOwnProgram;
        oRender.m_eSrcBlend = Plat_EGpuBlendFactor::SrcAlpha;
        oRender.m_eDestBlend = Plat_EGpuBlendFactor::InvSrcAlpha;
        const Scene_CPropertyState& roState = rspGeometry->GetPropertyState();
        const auto* poTexturing = roState.Get<Scene_CTexturingProperty>();
        const Scene_CTextureMap* poMap = poTexturing != nullptr ? poTexturing->GetMap(Scene_CTexturingProperty::eBase) : nullptr;
        Scene_CTexture* poTexture = poMap != nullptr ? poMap->m_spTexture.get() : nullptr;
        m_fn_vBindTexture(0, poTexture, poMap != nullptr ? poMap->m_eFilter : Scene_CTextureMap::eNearest,
                          poMap != nullptr ? poMap->m_eClamp : Scene_CTextureMap::eClampST);
        // Without a usable texture the switch is 0, and the rectangle is drawn without reading
        // unit 0.
        const bool bTextured = poTexture != nullptr && m_poTextures->m_fn_hGetTexture(*poTexture) != 0;
        m_fn_vSetVector(hProgram, "uMaps", bTextured ? 1.0f : 0.0f);
        if (bOwnProgram)
        {
            // Shader maps are bound from unit 0 upwards, so map 0 takes the place of the base
            // texture bound above. This loop must stay after that binding.
            for (int i = 0; i < s_iScreenSources && poTexturing != nullptr && i < poTexturing->GetShaderMapCount(); ++i)
                if (const Scene_CTextureMap* poSource = poTexturing->GetShaderMap(i); poSource != nullptr && poSource->m_spTexture)
                    m_fn_vBindTexture(i, poSource->m_spTexture.get(), poSource->m_eFilter, poSource->m_eClamp);
            m_poShaders->ApplyGlobals(hProgram);
        }
        m_roDevice.m_fn_vSetRenderState(oRender);
        m_fn_vDraw(*poBuffers, hProgram);
    }
}

// Takes the points in pairs, each pair a line of its own, with one colour for all. The lines are
// placed by the matrices set last, so a camera must have been set.
void Render_CRenderer::RenderLines(const std::vector<Scene_CPoint3>& _vecPoints, std::uint32_t _uiColor)
{
    const Plat_HGpuProgram hProgram = m_poShaders->GetProgram(Render_CShaderLibrary::s_szLines);
    // Clearing the lowest bit drops a last point without a partner: 5 points give 4, two lines.
    // The limit of 65536 is even, so it does not split a pair either.
    const std::size_t uiCount = std::min<std::size_t>(_vecPoints.size() & ~std::size_t(1), 65536);
    if (hProgram == 0 || uiCount == 0)
        return;
    // One buffer of this renderer's own, written for each call.
    if (!m_spLines)
    {
        m_spLines = new Scene_CLinesData();
        m_spLines->m_eConsistency = Scene_CGeometryData::eVolatile;
    }
    // Takes the 0xAARRGGBB word apart: 0x80FF0000 is red 1, green 0, blue 0 and alpha about 0.5.
    const Scene_CColor oColor{static_cast<float>((_uiColor >> 16) & 0xFFu) / 255.0f, static_cast<float>((_uiColor >> 8) & 0xFFu) / 255.0f,
                              static_cast<float>(_uiColor & 0xFFu) / 255.0f, static_cast<float>(_uiColor >> 24) / 255.0f};
    m_spLines->SetVertices(std::vector<Scene_CPoint3>(_vecPoints.begin(), _vecPoints.begin() + static_cast<std::ptrdiff_t>(uiCount)), {},
                           std::vector<Scene_CColor>(uiCount, oColor));
    std::vector<std::uint8_t> vecFlags(uiCount, 0);
    // The mark on a point joins it to the next one. For 4 points the marks are 1, 0, 1, 0, so the
    // second is not joined to the third.
    for (std::size_t i = 0; i < uiCount; i += 2)
        vecFlags[i] = 1;
    m_spLines->SetConnections(std::move(vecFlags));
    const Render_SGeometryBuffers* poBuffers = m_poBuffers->m_fn_poPrepare(*m_spLines);
    if (poBuffers == nullptr)
        return;
    m_fn_vSetMatrix(hProgram, "uWorld", Render_SMatrix());
    m_fn_vSetMatrix(hProgram, "uView", m_oView);
    m_fn_vSetMatrix(hProgram, "uProj", m_oProjection);
    m_fn_vSetVector(hProgram, "uHasColors", 1.0f, 0.0f, 0.0f, 0.0f, 1);
    // White leaves the vertex colours as they are. RenderImmediate sets a material's colour under
    // this name in the same program, so it has to be put back for each call.
    m_fn_vSetVector(hProgram, "uTint", 1.0f, 1.0f, 1.0f, 1.0f);
    Plat_SGpuRenderState oRender;
    oRender.m_eCull = Plat_EGpuCull::None;
    // Opaque lines are drawn without blending; any alpha below 0xFF turns it on.
    oRender.m_bBlend = (_uiColor >> 24) != 0xFFu;
    oRender.m_eSrcBlend = Plat_EGpuBlendFactor::SrcAlpha;
    oRender.m_eDestBlend = Plat_EGpuBlendFactor::InvSrcAlpha;
    m_roDevice.m_fn_vSetRenderState(oRender);
    m_fn_vDraw(*poBuffers, hProgram);
}

// Has the buffers and textures made ahead of the first draw, without drawing. Particles are left
// out, since their quads depend on the camera at the time they are drawn.
void Render_CRenderer::PrecacheGeometry(Scene_CGeometry& _roGeometry)
{
    Scene_CGeometryData* poData = _roGeometry.GetModelData();
    if (poData != nullptr && dynamic_cast<Scene_CParticlesData*>(poData) == nullptr)
        m_poBuffers->m_fn_poPrepare(*poData);
    // Goes through the map slots only; textures held as shader maps are not asked for here.
    if (const auto* poTexturing = _roGeometry.GetPropertyState().Get<Scene_CTexturingProperty>())
        for (int iSlot = 0; iSlot < Scene_CTexturingProperty::eSlotCount; ++iSlot)
            if (const Scene_CTextureMap* poMap = poTexturing->GetMap(iSlot); poMap != nullptr && poMap->m_spTexture)
                m_poTextures->m_fn_hGetTexture(*poMap->m_spTexture);
}

// Geometry receives shadows when its texturing property holds a texture at the shadow map's
// number. Whether a light casts any is a separate test in RenderImmediate.
bool Render_CRenderer::s_fn_bReceivesShadow(const Scene_CPropertyState& _roState)
{
    const auto* poTexturing = _roState.Get<Scene_CTexturingProperty>();
    const Scene_CTextureMap* poShadow = poTexturing != nullptr ? poTexturing->GetShaderMap(s_iShadowShaderMap) : nullptr;
    return poShadow != nullptr && poShadow->m_spTexture;
}

void Render_CRenderer::ForgetDeviceState()
{
    // Every draw sets its whole render state and the units it reads; what is left to put back
    // is the target and the units the 2D pass may have left bound. What the 2D pass drew may
    // have written depth.
    m_bDepthCleared = false;
    if (m_bInTarget && m_poTarget != nullptr)
        m_roDevice.m_fn_vSetTarget(m_poTextures->m_fn_hGetTarget(*m_poTarget));
    else
        m_roDevice.m_fn_vSetTarget(0);
    // Includes the shadow unit itself. The units are emptied, not restored, which is enough
    // because draws bind the textures they read.
    for (int iUnit = 0; iUnit <= s_iShadowUnit; ++iUnit)
        m_roDevice.m_fn_vSetTextureUnit(iUnit, 0, Plat_SGpuSampler());
    m_roDevice.m_fn_vSetRenderState(Plat_SGpuRenderState());
}

// ---- Render-target textures -------------------------------------------------------------------

Scene_TPointer<GFRenderTarget> Render_CRenderer::CreateRenderTarget(int _iWidth, int _iHeight, std::uint32_t _uiFormat)
{
    // Held by the counted pointer before Create is tried, so a target that cannot be made is let
    // go on the way out.
    Scene_TPointer<GFRenderTarget> spTarget = new GFRenderTarget(&m_roDevice);
    if (!spTarget->Create(_iWidth, _iHeight, _uiFormat))
        return nullptr;
    return spTarget;
}

Scene_TPointer<Scene_CTexture> Render_CRenderer::s_fn_spWrapTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight)
{
    // The wrapper carries the handle and size only. Whoever made the device texture still owns it
    // and tells the wrapper through Forget when it goes.
    return Scene_TPointer<Scene_CTexture>(new Render_CDeviceTexture(_hTexture, _iWidth, _iHeight));
}

// ---- Copies -----------------------------------------------------------------------------------

bool Render_CRenderer::CopyBackBuffer(Render_CRenderedTexture& _roDestination)
{
    const Plat_HGpuTexture hTexture = m_poTextures->m_fn_hGetTexture(_roDestination);
    // Source 0 is the back buffer. The linear filter smooths the copy when the destination has
    // another size.
    return hTexture != 0 && m_roDevice.m_fn_bBlit(0, hTexture, Plat_EGpuFilter::Linear);
}

// Reads the top level of the first face back from the device, turns its rows over and writes a
// 32-bit TGA. With 5 rows, 0 changes with 4 and 1 with 3, and the middle one stays.
bool Render_CRenderer::SaveTexture(Scene_CTexture& _roTexture, const std::string& _strPath)
{
    const Plat_HGpuTexture hTexture = m_poTextures->m_fn_hGetTexture(_roTexture);
    const Plat_SGpuTextureDesc oDesc = hTexture != 0 ? m_roDevice.m_fn_oGetTextureDesc(hTexture) : Plat_SGpuTextureDesc();
    // One 32-bit word is kept for each pixel below, so textures in any other format are refused
    // rather than read into a buffer that does not fit them.
    if (hTexture == 0 || oDesc.m_eFormat != Plat_EGpuFormat::RGBA8 || oDesc.m_iWidth <= 0 || oDesc.m_iHeight <= 0)
        return false;
    const std::size_t uiWidth = static_cast<std::size_t>(oDesc.m_iWidth);
    const std::size_t uiHeight = static_cast<std::size_t>(oDesc.m_iHeight);
    std::vector<std::uint32_t> vecPixels(uiWidth * uiHeight);
    if (!m_roDevice.m_fn_bReadTexture(hTexture, 0, 0, vecPixels.data()))
        return false;
    // The texture's rows run from the top, the picture's from the bottom.
    for (std::size_t y = 0; y < uiHeight / 2; ++y)
        std::swap_ranges(vecPixels.begin() + static_cast<std::ptrdiff_t>(y * uiWidth), vecPixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * uiWidth),
                         vecPixels.begin() + static_cast<std::ptrdiff_t>((uiHeight - 1 - y) * uiWidth));
    Pic_CTGA oTga;
    return oTga.m_fn_eSave(_strPath.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), oDesc.m_iWidth, oDesc.m_iHeight, Pic_eSaveFormat_32) ==
           Pic_eResult_OK;
}

bool Render_CRenderer::SaveScreenShot(const std::string& _strPath)
{
    const int iWidth = m_roDevice.m_fn_iGetWidth();
    const int iHeight = m_roDevice.m_fn_iGetHeight();
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight));
    // A device without width or height gives no pixels, and no file is then created.
    if (vecPixels.empty() || !m_roDevice.m_fn_bReadBack(vecPixels.data()))
        return false;
    // An uncompressed 32-bit picture, bottom row first as the frame is read.
    std::ofstream oFile(_strPath, std::ios::binary);
    // The width and height are put in low byte first: 1920 is 0x0780 and goes in as 0x80, 0x07.
    const unsigned char aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         static_cast<unsigned char>(iWidth & 0xFF), static_cast<unsigned char>((iWidth >> 8) & 0xFF),
                                         static_cast<unsigned char>(iHeight & 0xFF), static_cast<unsigned char>((iHeight >> 8) & 0xFF),
                                         32, 8};
    oFile.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
    std::vector<char> vecBytes(vecPixels.size() * 4u);
    for (std::size_t i = 0; i < vecPixels.size(); ++i)
    {
        // Taking the bytes out by shifts fixes their order whatever the machine's own: 0xFF112233
        // is written as 33 22 11 FF, blue first.
        vecBytes[i * 4] = static_cast<char>(vecPixels[i] & 0xFFu);
        vecBytes[i * 4 + 1] = static_cast<char>((vecPixels[i] >> 8) & 0xFFu);
        vecBytes[i * 4 + 2] = static_cast<char>((vecPixels[i] >> 16) & 0xFFu);
        vecBytes[i * 4 + 3] = static_cast<char>(vecPixels[i] >> 24);
    }
    oFile.write(vecBytes.data(), static_cast<std::streamsize>(vecBytes.size()));
    // Checked once at the end, as a file stream that failed to open or to write stays failed
    // through the calls after it.
    return VZ_CHECK(oFile.good(), Basic_fnFormat("Renderer : the screenshot %s cannot be written", _strPath.c_str()));
}
