/*
 * Draws the scene for a camera, with shadows cast by one directional light when they are active
 * and an optional glow at the end. Setup sizes a depth atlas of up to four tiles and prepares the
 * glow pass and ambient light; Render then finds the main light, uploads the light constants and
 * chooses between a plain draw and ShadowedRender. ShadowedRender cuts the view into slices, fits
 * a light camera to each, fills the atlas and uploads the matrices before it draws the view. The
 * atlas, glow pass, main light and shadow values are static, so instances share them, and Release
 * frees them for all.
 */
#include "render/RenderingProcess.h"

#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/GlowPass.h"
#include "render/RenderTextures.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "scene/AlphaProperty.h"
#include "scene/Geometry.h"
#include "scene/SphericalHarmonics.h"
#include "scene/TexturingProperty.h"
#include "scene/TimeController.h"
#include "scene/Transform.h"
#include "signals/FrameworkSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Used as a flag: Setup raises it when shadows are wanted, the profile is high enough and the
// atlas was made. While it is 0, Render takes the plain path.
int GFRenderingProcess::ms_bShadowsActive = 0;
// Not owned. Render compares this pointer with the scene root's list of effects before it reads
// through it, because the light may have gone with its scene.
Scene_CLight* GFRenderingProcess::ms_pMainLight = nullptr;
Scene_CTimeController* GFRenderingProcess::ms_pWindController = nullptr;
std::unique_ptr<GFShadowBuffer> GFRenderingProcess::ms_pShadowBuffer;
std::unique_ptr<GFWGlowPass> GFRenderingProcess::ms_pGlowPass;
// The first three values are the colour from SetShadowData and the fourth is the number of maps,
// written by Setup. Render uploads the four together as g_vShadowData.
float GFRenderingProcess::ms_afShadowData[4] = {1.0f, 1.0f, 1.0f, 0.0f};

namespace {

// The shadow maps' pass pushes each corner of a slice this much away from their centre.
constexpr float g_fCornerGrowth = 0.015f;
// The device's context id is the renderer's own; the level of detail is forced to the finest
// while the maps are drawn.
constexpr int g_iFinestLOD = 0;
// Passed to SetGlobalLOD once the maps are drawn, to end the forced finest level. The setting is
// global to the renderer, so leaving it forced would affect later drawing too.
constexpr int g_iLODByDistance = -1;

// Geometry without an alpha property counts as opaque, so it lands in the list that casts shadows.
bool fnIsBlended(const Scene_CGeometry& _roGeometry)
{
    const auto* poAlpha = _roGeometry.GetPropertyState().Get<Scene_CAlphaProperty>();
    return poAlpha != nullptr && poAlpha->m_bBlending;
}

// Null means the geometry takes no shadow map: it has no texturing property, or nothing sits in
// the shadow slot. Callers must test for it.
Scene_CTextureMap* fnShadowMapOf(Scene_CGeometry& _roGeometry)
{
    auto* poTexturing = _roGeometry.GetPropertyState().Get<Scene_CTexturingProperty>();
    if (poTexturing == nullptr || poTexturing->GetShaderMap(Render_CRenderer::s_iShadowShaderMap) == nullptr)
        return nullptr;
    // The constness is cast away because the callers swap the map's texture: cleared while the
    // atlas is drawn, set to the atlas before the main pass.
    return const_cast<Scene_CTextureMap*>(poTexturing->GetShaderMap(Render_CRenderer::s_iShadowShaderMap));
}

// The world direction a directional light shines along.
Scene_CPoint3 fnLightDirection(const Scene_CLight& _roLight)
{
    Scene_CPoint3 oDirection = _roLight.GetWorldRotate() * _roLight.GetDirection();
    oDirection.Unitize();
    return oDirection;
}

void fnUpload(Render_CRenderer& _roRenderer, const char* _szName, std::vector<float> _vecValues,
              Plat_EGpuUniform _eKind = Plat_EGpuUniform::Float)
{
    _roRenderer.GetShaderLibrary().UpdateGlobalShaderConstant(_szName, _vecValues, _eKind);
}

} // namespace

// ---- Helpers ----------------------------------------------------------------------------------

float GFClamp(const float* _pfValue, const float* _pfLow, const float* _pfHigh)
{
    // The upper limit is applied first and the lower one last, so if the limits are crossed the
    // lower one wins. None of the three pointers may be null.
    return std::max(*_pfLow, std::min(*_pfValue, *_pfHigh));
}

// Rows and columns change places: the scene's rotations multiply a column vector, while the render
// matrices multiply a row vector and hold their translation in row 3. Just the upper 3x3 part is
// written, so the caller must have set the rest, for example to identity.
void GFMatrixFromRotation(Render_SMatrix& _roMatrix, const Scene_CMatrix3& _roRotation)
{
    for (int iRow = 0; iRow < 3; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
            _roMatrix.m[iRow][iColumn] = _roRotation.m[iColumn][iRow];
}

// Writes the rotation and the translation alone. The fourth column keeps what the caller's matrix
// held, so start from an identity matrix.
void GFMatrixFromTransform(Render_SMatrix& _roMatrix, const Scene_CTransform& _roTransform)
{
    GFMatrixFromRotation(_roMatrix, _roTransform.m_oRotate);
    _roMatrix.m[3][0] = _roTransform.m_oTranslate.x;
    _roMatrix.m[3][1] = _roTransform.m_oTranslate.y;
    _roMatrix.m[3][2] = _roTransform.m_oTranslate.z;
}

// The same transposition as GFMatrixFromRotation, the other way round, so a rotation sent through
// both comes back unchanged.
void GFRotationFromMatrix(Scene_CMatrix3& _roRotation, const Render_SMatrix& _roMatrix)
{
    for (int iRow = 0; iRow < 3; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
            _roRotation.m[iRow][iColumn] = _roMatrix.m[iColumn][iRow];
}

// Reads the rotation block as it stands: a scale multiplied into the matrix would end up in the
// rotation, since nothing here separates the two.
void GFTransformFromMatrix(Scene_CTransform& _roTransform, const Render_SMatrix& _roMatrix)
{
    GFRotationFromMatrix(_roTransform.m_oRotate, _roMatrix);
    _roTransform.m_oTranslate = {_roMatrix.m[3][0], _roMatrix.m[3][1], _roMatrix.m[3][2]};
}

// The device is recorded only when a renderer exists, and the destructor pops a group only when a
// device was recorded, so pushes and pops stay paired even if the current renderer changes
// meanwhile.
GFPerfMarker::GFPerfMarker(const char* _szFunction, int _iLine)
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    if (poRenderer == nullptr)
        return;
    m_poDevice = &poRenderer->GetDevice();
    m_poDevice->m_fn_vPushDebugGroup(Basic_fnFormat("%s @ Line %d.", _szFunction != nullptr ? _szFunction : "", _iLine));
}

GFPerfMarker::~GFPerfMarker()
{
    if (m_poDevice != nullptr)
        m_poDevice->m_fn_vPopDebugGroup();
}

// ---- The shadow atlas -------------------------------------------------------------------------

Render_SShadowFormatCaps Render_SShadowFormatCaps::s_fn_oOf(const Plat_CGpuDevice& _roDevice)
{
    Render_SShadowFormatCaps oCaps;
    // With these lists s_fn_bChooseFormat can only settle on D24S8 depth. R5G6B5, its first choice
    // of colour, is not listed, so the pair becomes D24S8 with X8B8G8R8.
    oCaps.m_vecDepthFormats = {GFShadowBuffer::s_uiD24S8};
    oCaps.m_vecColorFormats = {GFShadowBuffer::s_uiX8B8G8R8, GFShadowBuffer::s_uiX8R8G8B8};
    const Plat_SGpuLimits oLimits = _roDevice.m_fn_oGetLimits();
    oCaps.m_bPowerOfTwoOnly = !oLimits.m_bNonPowerOfTwo;
    // A negative limit from the device becomes 0 before the cast, as it would otherwise turn into
    // a huge unsigned size. A limit of 0 shrinks the sides to 0, and CreateTextures then returns
    // false.
    oCaps.m_uiMaxWidth = oCaps.m_uiMaxHeight = static_cast<unsigned>(std::max(_roDevice.m_fn_iGetMaxTextureSize(), 0));
    return oCaps;
}

GFShadowBuffer::~GFShadowBuffer() { ReleaseTextures(); }

void GFShadowBuffer::s_fn_vAdjustSize(unsigned& _ruiWidth, unsigned& _ruiHeight, const Render_SShadowFormatCaps& _roCaps)
{
    // Each side moves to a power of two: first the smallest one not below it, then the one under
    // that if the side is less than three quarters of it. So 1500 rises to 2048 and falls back to
    // 1024, because 6000 < 6144, while 1536 stays at 2048. A side of 0 remains 0.
    if (_roCaps.m_bPowerOfTwoOnly && !_roCaps.m_bConditionalNonPowerOfTwo)
        for (unsigned* puiSide : {&_ruiWidth, &_ruiHeight})
        {
            unsigned uiPower = 1;
            // The second condition stops the shift at the top bit. Without it a side above
            // 0x80000000 would shift the power out to 0 and the loop would not end.
            while (uiPower < *puiSide && uiPower < 0x80000000u)
                uiPower <<= 1;
            // A side well below the power is given the one under it.
            if (static_cast<std::uint64_t>(*puiSide) * 4u < static_cast<std::uint64_t>(uiPower) * 3u)
                uiPower >>= 1;
            *puiSide = uiPower;
        }
    _ruiWidth = std::min(_ruiWidth, _roCaps.m_uiMaxWidth);
    _ruiHeight = std::min(_ruiHeight, _roCaps.m_uiMaxHeight);
}

// The first acceptable pair wins, with the depth format weighing more than the colour: every
// colour is tried with one depth before the next depth is looked at. When nothing fits, false is
// returned and _roFormat is left as it was.
bool GFShadowBuffer::s_fn_bChooseFormat(const Render_SShadowFormatCaps& _roCaps, Render_SShadowFormat& _roFormat)
{
    struct SDepth
    {
        std::uint32_t m_uiFormat;
        float m_fRangeFactor;
        float m_fSlopeBias;
    };
    // The two numbers travel with the chosen depth format. The range factor scales a slice's depth
    // into the light camera's near distance, and the slope bias is set on the renderer while the
    // maps are drawn.
    static constexpr SDepth s_aoDepths[] = {
        {s_uiD24S8, 1.0f / 8388608.0f, 2.0f},   // 2^-23
        {s_uiDF24, 1.0f / 16777216.0f, 2.0f},   // 2^-24
        {s_uiDF16, 1.0f / 262144.0f, 6.0f},     // 2^-18
    };
    static constexpr std::uint32_t s_auiColors[] = {s_uiR5G6B5, s_uiX8B8G8R8, s_uiX8R8G8B8};
    auto fnHas = [](const std::vector<std::uint32_t>& _vecList, std::uint32_t _uiFormat) {
        return std::find(_vecList.begin(), _vecList.end(), _uiFormat) != _vecList.end();
    };
    if (!_roCaps.m_bSingleSample)
        return false;
    for (const SDepth& roDepth : s_aoDepths)
    {
        if (!fnHas(_roCaps.m_vecDepthFormats, roDepth.m_uiFormat))
            continue;
        for (std::uint32_t uiColor : s_auiColors)
        {
            if (!fnHas(_roCaps.m_vecColorFormats, uiColor))
                continue;
            const std::pair<std::uint32_t, std::uint32_t> oPair{roDepth.m_uiFormat, uiColor};
            // A pair the device lists as mismatched is passed over even though both formats are
            // supported alone. The search goes on with the next colour for the same depth.
            if (std::find(_roCaps.m_vecMismatches.begin(), _roCaps.m_vecMismatches.end(), oPair) != _roCaps.m_vecMismatches.end())
                continue;
            _roFormat = {roDepth.m_uiFormat, uiColor, roDepth.m_fRangeFactor, roDepth.m_fSlopeBias};
            return true;
        }
    }
    return false;
}

bool GFShadowBuffer::Create(unsigned _uiWidth, unsigned _uiHeight)
{
    if (m_pRenderer == nullptr)
        return false;
    return Create(_uiWidth, _uiHeight, Render_SShadowFormatCaps::s_fn_oOf(m_pRenderer->GetDevice()));
}

bool GFShadowBuffer::Create(unsigned _uiWidth, unsigned _uiHeight, const Render_SShadowFormatCaps& _roCaps)
{
    if (m_pRenderer == nullptr)
        return false;
    s_fn_vAdjustSize(_uiWidth, _uiHeight, _roCaps);
    // Size and format are kept in members because CreateTextures takes no arguments. That is how
    // OnDeviceReset can build the same buffer again without asking for the capabilities a second
    // time.
    m_uiWidth = _uiWidth;
    m_uiHeight = _uiHeight;
    m_uiMultiSample = 0;
    if (!s_fn_bChooseFormat(_roCaps, m_oFormat))
        return false;
    return CreateTextures();
}

bool GFShadowBuffer::CreateTextures()
{
    // Releasing first lets this be called again without leaking the earlier handles. It also sets
    // them to 0, which the test on m_hTarget below depends on.
    ReleaseTextures();
    if (m_pRenderer == nullptr || m_uiWidth == 0 || m_uiHeight == 0)
        return false;
    Plat_CGpuDevice& roDevice = m_pRenderer->GetDevice();
    // Every format of the table is kept in 8 bits a channel and a 24-bit depth on the GL.
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_iWidth = static_cast<int>(m_uiWidth);
    oDesc.m_iHeight = static_cast<int>(m_uiHeight);
    oDesc.m_eFormat = Plat_EGpuFormat::RGBA8;
    m_hColor = roDevice.m_fn_hCreateTextureOf(oDesc);
    if (m_hColor == 0)
        return false;
    oDesc.m_eFormat = Plat_EGpuFormat::Depth24;
    m_hDepth = roDevice.m_fn_hCreateTextureOf(oDesc);
    // If the depth texture failed, m_hTarget is still 0 from the release above, so the single test
    // below catches that case and a failed target alike.
    if (m_hDepth != 0)
        m_hTarget = roDevice.m_fn_hCreateTarget(m_hColor, m_hDepth);
    if (m_hTarget == 0)
    {
        // Gives back whatever was made before the failure, so the buffer holds either the complete
        // set or nothing.
        ReleaseTextures();
        return false;
    }
    // Wraps the device handle as a scene texture, the form in which a geometry's shadow map can
    // hold it. The handle still belongs to this buffer, which releases it itself.
    m_spDepthTexture = Render_CRenderer::s_fn_spWrapTexture(m_hDepth, oDesc.m_iWidth, oDesc.m_iHeight);
    return true;
}

void GFShadowBuffer::ReleaseTextures()
{
    // The wrapper is told to forget the handle before the reference is dropped. Texture maps given
    // the atlas in a draw pass may still hold the wrapper, and the handle itself is released
    // further down.
    if (m_spDepthTexture)
        static_cast<Render_CDeviceTexture*>(m_spDepthTexture.get())->Forget();
    m_spDepthTexture = nullptr;
    if (m_pRenderer == nullptr)
        return;
    Plat_CGpuDevice& roDevice = m_pRenderer->GetDevice();
    // The target goes before the two textures attached to it. Handles of 0 are skipped and those
    // released are set to 0, so a second call does nothing; the destructor, a reset and
    // CreateTextures can all come here.
    if (m_hTarget != 0)
        roDevice.m_fn_vReleaseTarget(m_hTarget);
    if (m_hDepth != 0)
        roDevice.m_fn_vReleaseTexture(m_hDepth);
    if (m_hColor != 0)
        roDevice.m_fn_vReleaseTexture(m_hColor);
    m_hTarget = 0;
    m_hDepth = 0;
    m_hColor = 0;
}

// Called twice per reset, first with true to drop the device objects, then with false to make them
// again. A failed remake is not returned: it leaves the target at 0, at which m_fn_bEnterAtlas
// refuses and ShadowedRender draws the scene without filling maps.
bool GFShadowBuffer::OnDeviceReset(bool _bBeforeReset)
{
    if (_bBeforeReset)
        ReleaseTextures();
    else
        CreateTextures();
    return true;
}

// Null until CreateTextures has succeeded and again after ReleaseTextures. Ask for it at each
// frame, as the draw passes do, because a reset replaces the wrapper.
Scene_CTexture* GFShadowBuffer::GetDepthTexture() const { return m_spDepthTexture.get(); }

// ---- Ambient light ----------------------------------------------------------------------------

void GFAmbientSH::s_fn_vEvalDirectionalLight(const Scene_CPoint3& _roToLight, float _fIntensity, float _afOut[s_iCoefficients])
{
    // Times pi, so that the cosine lobe the packing applies gives the light's irradiance.
    Scene_fnEvalDirectionalLightSH(_roToLight, _fIntensity, std::numbers::pi_v<float>, _afOut);
}

// The seven rows come out in the order Render uploads them: 0 to 2 hold the constant and linear
// terms for red, green and blue, 3 to 5 four of the quadratic terms per channel, and 6 the last
// quadratic term with one value per channel.
void GFAmbientSH::s_fn_vPack(const float _aafChannels[3][s_iCoefficients], float _aafOut[7][4])
{
    Scene_fnPackIrradianceSH(_aafChannels, _aafOut);
}

// Sums the packed rows for one unit normal. For (0, 0, 1) the linear factors are (0, 0, 1, 1), the
// quadratic ones (0, 0, 1, 0) and the last is 0, so red is row 0's third and fourth values plus
// row 3's third.
Scene_CPoint3 GFAmbientSH::s_fn_oEvaluate(const float _aafPacked[7][4], const Scene_CPoint3& _roNormal)
{
    const float afN[4] = {_roNormal.x, _roNormal.y, _roNormal.z, 1.0f};
    const float afB[4] = {_roNormal.x * _roNormal.y, _roNormal.y * _roNormal.z, _roNormal.z * _roNormal.z, _roNormal.z * _roNormal.x};
    const float fLast = _roNormal.x * _roNormal.x - _roNormal.y * _roNormal.y;
    float afResult[3];
    for (int iChannel = 0; iChannel < 3; ++iChannel)
    {
        float fSum = _aafPacked[6][iChannel] * fLast;
        for (int i = 0; i < 4; ++i)
            fSum += _aafPacked[iChannel][i] * afN[i] + _aafPacked[3 + iChannel][i] * afB[i];
        afResult[iChannel] = fSum;
    }
    return {afResult[0], afResult[1], afResult[2]};
}

void GFAmbientSH::Compute(const std::vector<Scene_CDynamicEffect*>& _vecEffects, float _aafOut[7][4], bool _bIncludeExcluded) const
{
    // An empty list leaves _aafOut untouched, so the caller must have filled it. A list without
    // directional lights, by contrast, packs zero coefficients.
    if (_vecEffects.empty())
        return;
    float aafChannels[3][s_iCoefficients] = {};
    for (Scene_CDynamicEffect* poEffect : _vecEffects)
    {
        Scene_CLight* poLight = poEffect != nullptr ? poEffect->AsLight() : nullptr;
        if (poLight == nullptr || poLight->GetType() != Scene_CLight::eDirectional)
            continue;
        // The main light is uploaded by itself in Render, so counting it here as well would light
        // surfaces twice. poLight is not null at this point, so a null excluded light excludes
        // nothing.
        if (poLight == m_spExcludedLight.get() && !_bIncludeExcluded)
            continue;
        // The projection wants the direction towards the light, while fnLightDirection gives the
        // way the light travels. A light shining straight down, (0, 0, -1), is passed on as (0, 0,
        // 1).
        const Scene_CPoint3 oToLight = -fnLightDirection(*poLight);
        const Scene_CPoint3 oColor = poLight->GetColor() * poLight->GetDimmer();
        const float afIntensity[3] = {oColor.x, oColor.y, oColor.z};
        // Coefficients of several lights simply add up, so however many lights there are, the
        // shader evaluates one set of seven constants.
        for (int iChannel = 0; iChannel < 3; ++iChannel)
        {
            float afOne[s_iCoefficients];
            s_fn_vEvalDirectionalLight(oToLight, afIntensity[iChannel], afOne);
            for (int i = 0; i < s_iCoefficients; ++i)
                aafChannels[iChannel][i] += afOne[i];
        }
    }
    s_fn_vPack(aafChannels, _aafOut);
}

// ---- Culling ----------------------------------------------------------------------------------

namespace {

// The scene's culler handing each visible geometry to the process.
class CSplittingCuller : public Scene_CCuller
{
public:
    // Holds a reference to the process, so the culler must not outlive it. Cull keeps one on its
    // stack for a single traversal.
    CSplittingCuller(const Scene_CCamera& _roCamera, GFWCullingProcess& _roProcess) : Scene_CCuller(_roCamera), m_roProcess(_roProcess) {}
    void Append(Scene_CGeometry& _roGeometry) override { m_roProcess.AppendVirtual(_roGeometry); }

private:
    GFWCullingProcess& m_roProcess;
};

} // namespace

// A null camera or scene returns before the lists are cleared, so they still hold the previous
// result. The lists hold plain pointers, good until the next call or until the scene changes.
void GFWCullingProcess::Cull(const Scene_CCamera* _poCamera, Scene_CObject* _poScene)
{
    if (_poCamera == nullptr || _poScene == nullptr)
        return;
    m_kBlendedGeometry.clear();
    m_kOpaqueGeometry.clear();
    CSplittingCuller oCuller(*_poCamera, *this);
    oCuller.Process(*_poScene);
}

// The split decides who casts: the map loop of ShadowedRender walks the opaque list alone, so
// blended geometry leaves nothing in the atlas.
void GFWCullingProcess::AppendVirtual(Scene_CGeometry& _roGeometry)
{
    (fnIsBlended(_roGeometry) ? m_kBlendedGeometry : m_kOpaqueGeometry).push_back(&_roGeometry);
}

// ---- The render pass --------------------------------------------------------------------------

GFRenderingProcess::GFRenderingProcess() : m_spLightCamera(new Scene_CCamera())
{
    m_oFlushSlot.m_fn_vSetDelegate(this, &GFRenderingProcess::OnFlush);
}

GFRenderingProcess::~GFRenderingProcess()
{
    Log_fnText("~GFRenderingProcess()");
    Reg_fnDisconnect(GFOnFlush(), &m_oFlushSlot);
    Release();
}

void GFRenderingProcess::Setup(Scene_CObject* _poScene, const GFContext& _roContext)
{
    // 1. The scene root; a later call stops here.
    m_spScene = _poScene != nullptr ? _poScene->AsNode() : nullptr;
    // A later call may still change the scene root, since the line above has run, but the rest of
    // the context is ignored until Release clears m_bSetUp. Without a scene node nothing is
    // prepared and a later call can try again.
    if (m_bSetUp || !m_spScene)
        return;
    // 2. The renderer.
    m_spRenderer = Render_CRenderer::GetCurrent();
    if (!VZ_CHECK(m_spRenderer != nullptr, "GFRenderingProcess : no renderer to draw with"))
        return;
    m_bSetUp = true;
    // 3. Shadows need pixel shaders 2.0.
    ms_bShadowsActive = _roContext.m_bShadows ? 1 : 0;
    // A low profile skips the whole block, so no atlas exists. With shadows merely switched off,
    // the atlas and arrays are still made, and step 10 keeps the flag at 0.
    if (_roContext.m_iPixelShaderProfile < 3)
        ms_bShadowsActive = 0;
    else
    {
        // 4. The number of maps.
        const unsigned uiSplits = static_cast<unsigned>(_roContext.m_iShadowSplits);
        // The splits cut the view into one slice more than their number, capped at four: 0 splits
        // give 1 map, 2 give 3, and 5 give 4.
        m_uiShadowMapCount = uiSplits + 1u >= 4u ? 4u : uiSplits + 1u;
        ms_afShadowData[3] = static_cast<float>(m_uiShadowMapCount);
        // 5. The buffer and the arrays.
        ms_pShadowBuffer = std::make_unique<GFShadowBuffer>(m_spRenderer);
        // Slices need one boundary more than there are maps: with 3 splits there are 4 maps and 5
        // depths, so slice i can read the depths at i and i + 1.
        m_pfSplitDepths.assign(uiSplits + 2u < 6u ? uiSplits + 2u : 6u, 0.0f);
        m_pfSplitDistances.assign(m_uiShadowMapCount, 0.0f);
        // The distances are measured from the camera's near plane. The second condition covers a
        // context that lists fewer distances than there are maps; the others stay 0.
        for (unsigned i = 0; i < m_uiShadowMapCount && i < _roContext.m_vecSplitDistances.size(); ++i)
            m_pfSplitDistances[i] = _roContext.m_vecSplitDistances[i];
        // One flat array with eight corners per map, so map i begins at index 8 * i.
        m_pkSplitCorners.assign(static_cast<std::size_t>(m_uiShadowMapCount) * 8u, Scene_CPoint3());
        m_pkLightViews.assign(m_uiShadowMapCount, Render_SMatrix());
        m_pkLightProjections.assign(m_uiShadowMapCount, Render_SMatrix());
        // 6. The atlas: tiles side by side for two maps, two by two for three or four.
        m_uiTileSize = static_cast<unsigned>(std::max(_roContext.m_iShadowMapSize, 1));
        // Two maps of 1024 ask for an atlas of 2048 by 1024, and three or four for 2048 by 2048.
        // With three, the upper right tile is left unused.
        const unsigned uiTilesX = m_uiShadowMapCount >= 2 ? 2u : 1u;
        const unsigned uiTilesY = m_uiShadowMapCount >= 3 ? 2u : 1u;
        m_uiAtlasWidth = m_uiTileSize * uiTilesX;
        m_uiAtlasHeight = m_uiTileSize * uiTilesY;
        // 7. The buffer made.
        const bool bShadowMapInit = ms_pShadowBuffer->Create(m_uiAtlasWidth, m_uiAtlasHeight);
        VZ_CHECK(bShadowMapInit, "Shadow Buffer Creation Failed");
        // 8. Cleared once.
        if (bShadowMapInit && m_fn_bEnterAtlas(Render_CRenderer::s_uiClearZBuffer))
            m_fn_vLeaveAtlas();
        // 9. Every tile inset by one texel on each side: 0 lower left, 1 lower right, 2 upper
        // left, 3 upper right.
        const float fW = static_cast<float>(m_uiAtlasWidth);
        const float fH = static_cast<float>(m_uiAtlasHeight);
        const float fGx = static_cast<float>(uiTilesX);
        const float fGy = static_cast<float>(uiTilesY);
        // The values run left, right, top, bottom, as fractions of the atlas measured from its
        // lower left. With four maps of 1024, one texel is 1/2048, so tile 0 spans about 0.0005 to
        // 0.4995 both ways. All four entries are filled, but the loops read just those below the
        // map count.
        m_akSplitViewports[0] = {1.0f / fW, 1.0f / fGx - 1.0f / fW, 1.0f / fGy - 1.0f / fH, 1.0f / fH};
        m_akSplitViewports[1] = {1.0f / fGx + 1.0f / fW, 1.0f - 1.0f / fW, 1.0f / fGy - 1.0f / fH, 1.0f / fH};
        m_akSplitViewports[2] = {1.0f / fW, 1.0f / fGx - 1.0f / fW, 1.0f - 1.0f / fH, 1.0f / fGy + 1.0f / fH};
        m_akSplitViewports[3] = {1.0f / fGx + 1.0f / fW, 1.0f - 1.0f / fW, 1.0f - 1.0f / fH, 1.0f / fGy + 1.0f / fH};
        // 10.
        ms_bShadowsActive = ms_bShadowsActive != 0 && bShadowMapInit ? 1 : 0;
        // 11. The log.
        Log_fnText("<RENDERING_PROCESS_SETUP>");
        if (_roContext.m_bShadows)
        {
            Log_fnText("Parallel Split Shadows Enabled");
            Log_fnText(Basic_fnFormat("Shadow Buffers Count : %i", static_cast<int>(m_uiShadowMapCount)));
            for (unsigned i = 0; i < m_uiShadowMapCount; ++i)
                Log_fnText(Basic_fnFormat("Shadow Buffer [%i] Resolution : %i", static_cast<int>(i), static_cast<int>(m_uiTileSize)));
            for (unsigned i = 0; i < m_uiShadowMapCount; ++i)
                Log_fnText(Basic_fnFormat("Split Offset [%i] : %f", static_cast<int>(i), static_cast<double>(m_pfSplitDistances[i])));
            Log_fnText(Basic_fnFormat("Light Height Offset : %f", static_cast<double>(_roContext.m_fLightHeightOffset)));
        }
        else
            Log_fnText("Shadows Disabled");
        Log_fnText("</RENDERING_PROCESS_SETUP>");
    }
    // 12. Post-processing (the glow pass draws when it is allowed).
    m_bAllowPostProcessing = Render_CDeviceCaps::ms_bNonPowerOfTwo && _roContext.m_iPixelShaderProfile >= 1;
    Log_fnText(Basic_fnFormat("AllowPostProcessing %d", m_bAllowPostProcessing ? 1 : 0));
    if (m_bAllowPostProcessing)
    {
        ms_pGlowPass = std::make_unique<GFWGlowPass>(m_spRenderer);
        // A glow pass that fails to initialise stays allocated but is not drawn, because Render
        // tests this flag first.
        m_bAllowPostProcessing = ms_pGlowPass->Init(_roContext.m_iVertexShaderProfile, _roContext.m_iPixelShaderProfile);
    }
    // 13. The ambient light, the console's flush and the device's resets.
    m_pAmbientSH = std::make_unique<GFAmbientSH>();
    if (!GFOnFlush()->m_fn_bIsLinkedTo(&m_oFlushSlot))
        Reg_fnConnect(GFOnFlush(), &m_oFlushSlot);
    // The renderer gives one notification, so the callback runs both halves of the reset in order:
    // release, then create. It captures this, which is why Release must remove it.
    m_spRenderer->SetResetNotification([this]() {
        OnDeviceReset(true, nullptr);
        OnDeviceReset(false, nullptr);
    });
}

void GFRenderingProcess::Release()
{
    // Done first, while the renderer is still held, since the callback points at this object.
    // m_bSetUp tells whether Setup got far enough to register it.
    if (m_spRenderer != nullptr && m_bSetUp)
        m_spRenderer->SetResetNotification(nullptr);
    m_spRenderer = nullptr;
    m_spScene = nullptr;
    m_pAmbientSH.reset();
    if (ms_pGlowPass != nullptr)
        ms_pGlowPass->Release();
    ms_pGlowPass.reset();
    m_bAllowPostProcessing = false;
    ms_pShadowBuffer.reset();
    // The statics are reset along with the members, which turns shadows off for other instances as
    // well. ms_pWindController and ms_afShadowData keep their values.
    ms_bShadowsActive = 0;
    ms_pMainLight = nullptr;
    m_pfSplitDepths.clear();
    m_pfSplitDistances.clear();
    m_pkSplitCorners.clear();
    m_pkLightViews.clear();
    m_pkLightProjections.clear();
    Reg_fnDisconnect(GFOnFlush(), &m_oFlushSlot);
    m_bSetUp = false;
}

// Leaves the fourth value alone, as it is the map count Setup put there. The new colour reaches
// the shaders at the next shadowed Render.
void GFRenderingProcess::SetShadowData(float _fRed, float _fGreen, float _fBlue)
{
    ms_afShadowData[0] = _fRed;
    ms_afShadowData[1] = _fGreen;
    ms_afShadowData[2] = _fBlue;
}

void GFRenderingProcess::SetGlareParams(float _fBrightLimit, float _fGlareAmount)
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    const bool bGlareGlobal = poRenderer != nullptr;
    if (!VZ_CHECK(bGlareGlobal, "u_vGlareParams update failed!"))
        return;
    // The limit is repeated for red, green and blue, and the glare amount takes the fourth
    // component.
    fnUpload(*poRenderer, "u_vGlareParams", {_fBrightLimit, _fBrightLimit, _fBrightLimit, _fGlareAmount});
}

// Returns what the rebuild reports, or 0 when there is no renderer, as before Setup or after
// Release.
int GFRenderingProcess::OnFlush()
{
    // The programs are built again from their sources, their cached state with them.
    return m_spRenderer != nullptr ? m_spRenderer->GetShaderLibrary().Rebuild() : 0;
}

bool GFRenderingProcess::OnDeviceReset(bool _bBeforeReset, void* /*_pvUserData*/)
{
    if (ms_pShadowBuffer != nullptr)
        ms_pShadowBuffer->OnDeviceReset(_bBeforeReset);
    if (ms_pGlowPass != nullptr)
        ms_pGlowPass->OnDeviceReset(_bBeforeReset);
    return true;
}

// Remembers the frame and target in use, then makes the atlas the target. After true the caller
// must call m_fn_vLeaveAtlas; after false it must not. The remembered state sits in single
// members, so calls cannot be nested.
bool GFRenderingProcess::m_fn_bEnterAtlas(unsigned _uiClearMode)
{
    if (ms_pShadowBuffer == nullptr || ms_pShadowBuffer->GetTarget() == 0)
        return false;
    m_bOwnFrame = !m_spRenderer->IsInFrame();
    if (m_bOwnFrame && !m_spRenderer->BeginFrame())
        return false;
    m_bFormerInTarget = m_spRenderer->IsInTarget();
    // Read before the former target is ended, since afterwards the renderer may no longer report
    // it.
    m_poFormerTarget = m_spRenderer->GetCurrentTarget();
    if (m_bFormerInTarget)
        m_spRenderer->EndUsingRenderTarget();
    if (!m_spRenderer->BeginUsingDeviceTarget(ms_pShadowBuffer->GetTarget(), static_cast<int>(ms_pShadowBuffer->GetWidth()),
                                              static_cast<int>(ms_pShadowBuffer->GetHeight()), _uiClearMode))
    {
        // Takes up the former target again and closes a frame opened here, so after this failure
        // the caller can go on drawing where it was.
        m_fn_vLeaveAtlas();
        return false;
    }
    return true;
}

// Undoes m_fn_bEnterAtlas in reverse: the atlas target, then the former target, then the frame.
// The former target is taken up with clear mode 0, so what was already drawn in it stays.
void GFRenderingProcess::m_fn_vLeaveAtlas()
{
    m_spRenderer->EndUsingRenderTarget();
    if (m_bFormerInTarget)
        m_spRenderer->BeginUsingRenderTarget(m_poFormerTarget, 0);
    if (m_bOwnFrame)
        m_spRenderer->EndFrame();
    m_bOwnFrame = false;
    m_bFormerInTarget = false;
    m_poFormerTarget = nullptr;
}

void GFRenderingProcess::Render(Scene_CCamera* _pCamera, const GFContext& _roContext)
{
    // 1.
    if (_pCamera == nullptr)
    {
        VZ_REPORT("_pCamera", "Invalid Camera");
        return;
    }
    if (m_spRenderer == nullptr)
        return;
    // A frame and a target of its own when the caller opened none.
    const bool bOwnFrame = !m_spRenderer->IsInFrame();
    if (bOwnFrame && !m_spRenderer->BeginFrame())
        return;
    // The two flags record what was opened here. Only that is closed at the end, target before
    // frame, so a caller with its own frame or target finds it still open.
    const bool bOwnTarget = !m_spRenderer->IsInTarget();
    if (bOwnTarget && !m_spRenderer->BeginUsingDefaultRenderTarget(0))
    {
        if (bOwnFrame)
            m_spRenderer->EndFrame();
        return;
    }
    // 2. The whole target cleared.
    m_spRenderer->ClearBuffer(Render_CRenderer::s_uiClearAll);
    // 3.
    if (m_spScene)
    {
        // 4. The main light and the ambient light of the others.
        const std::vector<Scene_CDynamicEffect*>& vecEffects = m_spScene->GetEffects();
        if (vecEffects.empty())
            ms_pMainLight = nullptr;
        else
        {
            // The cached light counts while the root still lists it: one that went with its
            // scene is never read, whoever forgot to reset it.
            if (ms_pMainLight != nullptr &&
                std::find(vecEffects.begin(), vecEffects.end(), static_cast<Scene_CDynamicEffect*>(ms_pMainLight)) == vecEffects.end())
                ms_pMainLight = nullptr;
            // The search by name runs only when no light is cached, and the first directional
            // match wins. Once found, a light stays the main one while the root lists it, even if
            // its name changes.
            if (ms_pMainLight == nullptr)
                for (Scene_CDynamicEffect* poEffect : vecEffects)
                {
                    Scene_CLight* poLight = poEffect != nullptr ? poEffect->AsLight() : nullptr;
                    if (poLight != nullptr && poLight->GetType() == Scene_CLight::eDirectional && poLight->GetName() == s_szMainLight)
                    {
                        ms_pMainLight = poLight;
                        break;
                    }
                }
            if (_roContext.m_bDomeLightSupport && m_pAmbientSH != nullptr)
            {
                // Set before Compute, which reads it. With no main light nothing is excluded, and
                // the directional lights all go into the ambient part.
                m_pAmbientSH->SetExcludedLight(ms_pMainLight);
                float aafPacked[7][4] = {};
                m_pAmbientSH->Compute(vecEffects, aafPacked, false);
                // The order must match the packed rows: first the linear rows for red, green and
                // blue, then the quadratic ones, then the shared last row.
                static constexpr const char* s_aszNames[7] = {"cAr", "cAg", "cAb", "cBr", "cBg", "cBb", "cC"};
                for (int i = 0; i < 7; ++i)
                    fnUpload(*m_spRenderer, s_aszNames[i], {aafPacked[i][0], aafPacked[i][1], aafPacked[i][2], aafPacked[i][3]});
            }
            if (ms_pMainLight != nullptr)
            {
                // This is the direction the light travels, not the one towards it; a shader that
                // needs the vector to the light has to negate it.
                const Scene_CPoint3 oDirection = fnLightDirection(*ms_pMainLight);
                const Scene_CPoint3 oColor = ms_pMainLight->GetColor() * ms_pMainLight->GetDimmer();
                fnUpload(*m_spRenderer, "g_vMainLightDirection", {oDirection.x, oDirection.y, oDirection.z}, Plat_EGpuUniform::Vec3);
                // Our lights have one colour: the ambient part is the ambient lights'.
                fnUpload(*m_spRenderer, "g_vMainLightAmbient", {0.0f, 0.0f, 0.0f}, Plat_EGpuUniform::Vec3);
                fnUpload(*m_spRenderer, "g_vMainLightDiffuse", {oColor.x, oColor.y, oColor.z}, Plat_EGpuUniform::Vec3);
                fnUpload(*m_spRenderer, "g_vMainLightSpecular", {oColor.x, oColor.y, oColor.z}, Plat_EGpuUniform::Vec3);
            }
        }
        // 5. The plain way, also when no main light casts the shadows.
        if (ms_bShadowsActive == 0 || ms_pMainLight == nullptr || ms_pShadowBuffer == nullptr)
        {
            m_spRenderer->SetPassName("main");
            m_spRenderer->RenderScene(*m_spScene, *_pCamera);
        }
        else
        {
            // 6.
            fnUpload(*m_spRenderer, "g_vShadowData", {ms_afShadowData[0], ms_afShadowData[1], ms_afShadowData[2], ms_afShadowData[3]});
            ShadowedRender(_pCamera, _roContext);
        }
        // The depths asked at points of this camera's frame, now that its scene is drawn.
        if (m_spRenderer->IsInBackBuffer())
            m_spRenderer->GetDepthProbes().m_fn_vRead(*_pCamera, m_spRenderer->GetDevice());
        // 7. The glow over the finished frame, the background colour kept; switched off until
        // the next set-up by its first failure.
        if (_roContext.m_bPostProcessing && _roContext.m_bGlow && m_bAllowPostProcessing && ms_pGlowPass != nullptr)
        {
            const Scene_CColor oBackground = m_spRenderer->GetBackgroundColor();
            m_spRenderer->SetPassName("glow");
            const bool bGlow = ms_pGlowPass->Render();
            m_spRenderer->SetBackgroundColor(oBackground);
            if (!bGlow)
            {
                Log_fnText("Glow Pass error, disabling Glow !");
                m_bAllowPostProcessing = false;
            }
            // The glow ends with no target in use: the caller's target is taken up again.
            if (!bOwnTarget && !m_spRenderer->IsInTarget())
                m_spRenderer->BeginUsingDefaultRenderTarget(0);
        }
        m_spRenderer->SetPassName("");
    }
    // Closed in the reverse order of opening, the target inside its frame.
    if (bOwnTarget)
        m_spRenderer->EndUsingRenderTarget();
    if (bOwnFrame)
        m_spRenderer->EndFrame();
}

void GFRenderingProcess::m_fn_vFitLightCamera(unsigned _uiSplit, const Scene_CPoint3 _aoCorners[8], const Scene_CPoint3& _roViewDirection,
                                              const GFContext& _roContext)
{
    // 1. The light's frame: along the light, up and right across it.
    const Scene_CPoint3 oL = fnLightDirection(*ms_pMainLight);
    // Gives the axis to the right. For a light shining down, (0, 0, -1), and a view along (0, 1,
    // 0), right is (1, 0, 0) and up below is (0, 1, 0), so the map's upper side points the way the
    // camera looks.
    Scene_CPoint3 oE = oL.Cross(_roViewDirection);
    if (oE.Unitize() == 0.0f)
    {
        // The view along the light: any axis across it serves.
        oE = oL.Cross(std::abs(oL.z) < 0.9f ? Scene_CPoint3{0.0f, 0.0f, 1.0f} : Scene_CPoint3{1.0f, 0.0f, 0.0f});
        // The z axis serves unless the light lies within about 26 degrees of it, where |z| reaches
        // 0.9; then the x axis is taken, so the cross product cannot vanish.
        oE.Unitize();
    }
    const Scene_CPoint3 oV = oE.Cross(oL);
    // 2. The corners' box in that frame.
    float afMin[3] = {1e30f, 1e30f, 1e30f};
    float afMax[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i)
    {
        // Index 0 is the distance along the light, 1 the height and 2 the place to the right. The
        // box, its centre and the frustum below use this order.
        const float afCoord[3] = {_aoCorners[i].Dot(oL), _aoCorners[i].Dot(oV), _aoCorners[i].Dot(oE)};
        for (int k = 0; k < 3; ++k)
        {
            afMin[k] = std::min(afMin[k], afCoord[k]);
            afMax[k] = std::max(afMax[k], afCoord[k]);
        }
    }
    const float afCentre[3] = {(afMin[0] + afMax[0]) * 0.5f, (afMin[1] + afMax[1]) * 0.5f, (afMin[2] + afMax[2]) * 0.5f};
    // 3. The light's place: the height offset and the near distance before the slice's centre.
    const float fNear = 1.0f + (m_pfSplitDepths[_uiSplit + 1] - m_pfSplitDepths[_uiSplit]) * ms_pShadowBuffer->GetFormat().m_fDepthRangeFactor;
    const float fOffset = _roContext.m_fLightHeightOffset;
    // Stepping back by the offset and the near distance puts the near plane at the box's centre
    // minus the offset. An offset of at least half the box's depth therefore keeps the whole slice
    // in front of it; a larger one also takes in casters standing between the light and the slice.
    const Scene_CPoint3 oPlace = oL * (afCentre[0] - fOffset - fNear) + oV * afCentre[1] + oE * afCentre[2];
    // 4. and 5. The orthographic frustum, widened by the tile's inset texel.
    Scene_CFrustum oFrustum;
    oFrustum.m_bOrtho = true;
    const float fWiden = 1.0f + 1.0f / static_cast<float>(m_uiAtlasWidth);
    const float fHeighten = 1.0f + 1.0f / static_cast<float>(m_uiAtlasHeight);
    // The sides are half extents about the box's centre, because the camera stands on the line
    // through it. Left and bottom are thus negative, right and top positive.
    oFrustum.m_fLeft = (afMin[2] - afCentre[2]) * fWiden;
    oFrustum.m_fRight = (afCentre[2] - afMin[2]) * fWiden;
    oFrustum.m_fTop = (afCentre[1] - afMin[1]) * fHeighten;
    oFrustum.m_fBottom = (afMin[1] - afCentre[1]) * fHeighten;
    oFrustum.m_fNear = fNear;
    // Puts the far plane on the box's farthest corner. With depths from 100 to 300, an offset of
    // 500 and a near distance of 1, the camera stands at -301, the near plane at -300, and the far
    // value is 300 + 300 + 1 = 601, which reaches 300.
    oFrustum.m_fFar = afMax[0] - (afCentre[0] - fOffset) + fNear;
    // 6. On the light's camera.
    m_spLightCamera->SetViewFrustum(oFrustum);
    m_spLightCamera->SetTranslate(oPlace);
    // The columns are direction, up and right, the same order DrawFrustumLines reads from a
    // rotation.
    m_spLightCamera->SetRotate(Scene_CMatrix3::s_fn_oFromColumns(oL, oV, oE));
    m_spLightCamera->SetScale(1.0f);
    m_spLightCamera->SetViewPort(m_akSplitViewports[_uiSplit]);
    // Comes after the setters, because ShadowedRender next culls with this camera and hands it to
    // the renderer.
    m_spLightCamera->Update();
}

void GFRenderingProcess::ShadowedRender(Scene_CCamera* _pCamera, const GFContext& _roContext)
{
    if (_pCamera == nullptr || m_spRenderer == nullptr || !m_spScene || ms_pMainLight == nullptr || ms_pShadowBuffer == nullptr ||
        m_uiShadowMapCount == 0)
        return;
    const Scene_CFrustum& roFrustum = _pCamera->GetViewFrustum();
    const unsigned n = m_uiShadowMapCount;
    // 1. Split depths.
    m_pfSplitDepths[0] = roFrustum.m_fNear;
    for (unsigned i = 0; i < n; ++i)
        m_pfSplitDepths[i + 1] = roFrustum.m_fNear + m_pfSplitDistances[i];
    // 2. Each slice's corners, pushed away from their centre.
    const Scene_CPoint3 oLocation = _pCamera->GetWorldTranslate();
    const Scene_CPoint3 oD = _pCamera->GetWorldDirection();
    const Scene_CPoint3 oU = _pCamera->GetWorldUpVector();
    const Scene_CPoint3 oR = _pCamera->GetWorldRightVector();
    for (unsigned i = 0; i < n; ++i)
    {
        Scene_CPoint3* poCorners = &m_pkSplitCorners[static_cast<std::size_t>(i) * 8u];
        for (int iEnd = 0; iEnd < 2; ++iEnd)
        {
            const float fDistance = m_pfSplitDepths[i + static_cast<unsigned>(iEnd)];
            const Scene_CPoint3 oCentre = oLocation + oD * fDistance;
            // The frustum's sides are given at distance 1, so they are scaled by the distance.
            // With left -0.5 and right 0.5, a distance of 10 gives a half width of 5.
            const float fHalfW = (roFrustum.m_fRight - roFrustum.m_fLeft) * fDistance * 0.5f;
            const float fHalfH = (roFrustum.m_fTop - roFrustum.m_fBottom) * fDistance * 0.5f;
            Scene_CPoint3* poEnd = poCorners + iEnd * 4;
            // The order is lower left, upper left, upper right, lower right, near end first.
            // DrawCornerLines counts on it when it joins neighbours and pairs corner k with k + 4.
            poEnd[0] = oCentre - oR * fHalfW - oU * fHalfH;
            poEnd[1] = oCentre - oR * fHalfW + oU * fHalfH;
            poEnd[2] = oCentre + oR * fHalfW + oU * fHalfH;
            poEnd[3] = oCentre + oR * fHalfW - oU * fHalfH;
        }
        Scene_CPoint3 oCentroid;
        for (int k = 0; k < 8; ++k)
            oCentroid = oCentroid + poCorners[k];
        oCentroid = oCentroid / 8.0f;
        // Each corner moves outwards by 1.5 percent of its distance from the centre: one 100 units
        // away ends up 101.5 away. Neighbouring slices overlap slightly as a result.
        for (int k = 0; k < 8; ++k)
            poCorners[k] = poCorners[k] + (poCorners[k] - oCentroid) * g_fCornerGrowth;
    }
    // 3. Depth only, the finest detail, into the atlas with the slope bias.
    if (!m_fn_bEnterAtlas(Render_CRenderer::s_uiClearZBuffer))
    {
        // m_fn_bEnterAtlas has already put the former target back, so the scene can be drawn
        // straight into it with the viewer's camera.
        m_spRenderer->RenderScene(*m_spScene, *_pCamera);
        return;
    }
    // Kept because the mask stays at 0 through the map passes and is opened for the main pass.
    // Both ways out below set it back, and a new return must do so too.
    const std::uint32_t uiFormerMask = m_spRenderer->GetColorMask();
    m_spRenderer->SetColorMask(0);
    Render_CRenderer::SetGlobalLOD(g_iFinestLOD);
    m_spRenderer->SetSlopeScaledDepthBias(ms_pShadowBuffer->GetFormat().m_fSlopeScaleBias);
    m_spRenderer->SetProgramOverride(Render_CShaderLibrary::s_szShadowDepth);
    m_spRenderer->SetShadowDepthVariants(m_bLeanShadowMaps);
    // 4. Each map from its light camera.
    const Scene_CPoint3 oLightDirection = fnLightDirection(*ms_pMainLight);
    for (unsigned i = 0; i < n; ++i)
    {
        GFPerfMarker oMarker("GFRenderingProcess::ShadowedRender", __LINE__);
        static constexpr const char* s_aszSplits[s_iMaxShadowMaps] = {"shadow split 0", "shadow split 1", "shadow split 2",
                                                                       "shadow split 3"};
        m_spRenderer->SetPassName(s_aszSplits[std::min<unsigned>(i, s_iMaxShadowMaps - 1)]);
        // Must come before the culling and SetCameraData, which both read the one light camera
        // that the maps take turns in using.
        m_fn_vFitLightCamera(i, &m_pkSplitCorners[static_cast<std::size_t>(i) * 8u], oD, _roContext);
        if (i == 0 && ms_pWindController != nullptr)
            ms_pWindController->Update(0.0f, nullptr);
        // Refills the lists with what this light camera sees, so the previous map's casters are
        // gone. The main pass culls again for the viewer.
        m_kCullingProcess.Cull(m_spLightCamera.get(), m_spScene.get());
        m_spRenderer->SetCameraData(*m_spLightCamera);
        const Scene_CViewport& roTile = m_akSplitViewports[i];
        fnUpload(*m_spRenderer, "uShadowTile", {roTile.m_fLeft, roTile.m_fRight, roTile.m_fTop, roTile.m_fBottom});
        // A caster larger than the light's box reaches over the whole atlas: kept to its tile.
        m_spRenderer->SetScissor(m_bLeanShadowMaps ? &roTile : nullptr);
        // Read after SetCameraData, so it is this light camera's view. It is kept because the next
        // map replaces it, and step 6 needs the matrices of every map.
        m_pkLightViews[i] = m_spRenderer->GetViewMatrix();
        // The projection of the frustum alone: the tile is placed by the texture matrix.
        m_pkLightProjections[i] = Render_CRenderer::s_fn_oProjectionOf(m_spLightCamera->GetViewFrustum(), Scene_CViewport());
        // The slice this map is read for: between its two depths along the view, inside the
        // view's sides; grown by the texels the receivers' filter blends and by the corners'
        // growth, so that no caster that shades a pixel of the slice is left out.
        const Scene_CFrustum& roLightFrustum = m_spLightCamera->GetViewFrustum();
        const float fTexel = std::max(roLightFrustum.m_fRight - roLightFrustum.m_fLeft, roLightFrustum.m_fTop - roLightFrustum.m_fBottom) /
                             static_cast<float>(std::max(m_uiTileSize, 1u));
        // With a light box 100 wide and a tile of 1024, a texel is about 0.098 and four make 0.39.
        // A slice ending at depth 50 adds 0.015 * 50 * 2 = 1.5, so the margin is about 1.89.
        const float fMargin = 4.0f * fTexel + g_fCornerGrowth * m_pfSplitDepths[i + 1] * 2.0f;
        // The normals point into the slice, so points inside have positive distances. For a camera
        // at the origin looking along y and depths of 10 and 30, a point at y = 20 lies 10 inside
        // both the first plane and the second, whose normal and constant are negated.
        const Scene_CPlane aoSlice[6] = {Scene_CPlane(oD, oD.Dot(oLocation) + m_pfSplitDepths[i]),
                                         Scene_CPlane(-oD, -(oD.Dot(oLocation) + m_pfSplitDepths[i + 1])),
                                         _pCamera->GetPlane(Scene_CCamera::eLeftPlane),
                                         _pCamera->GetPlane(Scene_CCamera::eRightPlane),
                                         _pCamera->GetPlane(Scene_CCamera::eTopPlane),
                                         _pCamera->GetPlane(Scene_CCamera::eBottomPlane)};
        for (Scene_CGeometry* poGeometry : m_kCullingProcess.m_kOpaqueGeometry)
        {
            // What neither tests nor writes depth (the sky) leaves nothing in a map.
            if (m_bLeanShadowMaps && Render_CRenderer::s_fn_bBackground(*poGeometry))
                continue;
            if (m_bCastersIntoView && !s_fn_bCastsInto(poGeometry->GetWorldBound(), oLightDirection, aoSlice, 6, fMargin))
                continue;
            // The atlas is not read while it is drawn.
            if (Scene_CTextureMap* poMap = fnShadowMapOf(*poGeometry))
                poMap->m_spTexture = nullptr;
            m_spRenderer->RenderImmediate(*poGeometry);
        }
    }
    // 5. Back to the frame.
    m_spRenderer->SetScissor(nullptr);
    // The override and bias set before the maps are lifted here, or the frame itself would be
    // drawn with the depth program.
    m_spRenderer->SetProgramOverride("");
    m_spRenderer->SetSlopeScaledDepthBias(0.0f);
    m_fn_vLeaveAtlas();
    Render_CRenderer::SetGlobalLOD(g_iLODByDistance);
    // 6. World to atlas texture space per map, transposed.
    std::vector<float> vecLight(static_cast<std::size_t>(s_iMaxShadowMaps) * 16u, 0.0f);
    // The array is sized for s_iMaxShadowMaps matrices whatever the count, so the slots of unused
    // maps are uploaded as zeros.
    for (unsigned i = 0; i < n; ++i)
    {
        const Scene_CViewport& roPort = m_akSplitViewports[i];
        const float fSx = (roPort.m_fRight - roPort.m_fLeft) * 0.5f;
        const float fSy = (roPort.m_fTop - roPort.m_fBottom) * 0.5f;
        Render_SMatrix oTexture;
        // Maps the light's -1 to 1 range onto the tile, with v turned to run downwards. For the
        // upper left tile, insets aside, the scales are 0.25: x from -1 to 1 gives u from 0 to
        // 0.5, while y = 1 gives v = 0 and y = -1 gives 0.5.
        oTexture.m[0][0] = fSx;
        oTexture.m[1][1] = -fSy;
        oTexture.m[3][0] = roPort.m_fLeft + fSx;
        oTexture.m[3][1] = 1.0f - roPort.m_fTop + fSy;
        // Row vectors multiply from the left, so the steps read in order: world to light view, to
        // projection, to the place in the atlas. The upload then swaps rows and columns.
        const Render_SMatrix oLight = m_pkLightViews[i] * m_pkLightProjections[i] * oTexture;
        for (int iRow = 0; iRow < 4; ++iRow)
            for (int iColumn = 0; iColumn < 4; ++iColumn)
                vecLight[static_cast<std::size_t>(i) * 16u + static_cast<std::size_t>(iRow) * 4u + static_cast<std::size_t>(iColumn)] =
                    oLight.m[iColumn][iRow];
    }
    fnUpload(*m_spRenderer, "g_amLight", vecLight, Plat_EGpuUniform::Mat4);
    // 7. and 8.
    std::vector<float> vecSplits(4, roFrustum.m_fFar);
    // Slots past the map count keep the far distance. With two maps ending at 11 and 41 and a far
    // plane at 1000, the shader gets (11, 41, 1000, 1000).
    for (unsigned i = 0; i < n; ++i)
        vecSplits[i] = m_pfSplitDepths[i + 1];
    fnUpload(*m_spRenderer, "g_vSplitDepth", vecSplits);
    fnUpload(*m_spRenderer, "g_vShadowTexelSize",
             {1.0f / static_cast<float>(m_uiAtlasWidth), 1.0f / static_cast<float>(m_uiAtlasHeight)}, Plat_EGpuUniform::Vec2);
    // 9. The main pass.
    if (ms_pWindController != nullptr)
        ms_pWindController->Update(0.0f, nullptr);
    // The lists still held the last map's casters; now they hold what the viewer sees, in both
    // kinds.
    m_kCullingProcess.Cull(_pCamera, m_spScene.get());
    m_spRenderer->SetCameraData(*_pCamera);
    m_spRenderer->SetShadowedLight(ms_pMainLight);
    if (m_bMainPassAsScene)
    {
        // The scene drawn as without shadows, the maps' atlas given to what the view shows: the
        // opaque geometry near to far and the sky behind what covers it, so that hidden pixels
        // are rejected by the depth test before they are coloured, without a pass of depth
        // first that rasterises every piece twice. The frame's depth is still the cleared one
        // (the maps went into the atlas): said again so that the sky may be drawn last.
        GFPerfMarker oMarker("GFRenderingProcess::ShadowedRender scene", __LINE__);
        m_spRenderer->SetPassName("main");
        // Handed out after m_fn_vLeaveAtlas, so the atlas is not read while it is the target.
        Scene_CTexture* poAtlas = ms_pShadowBuffer->GetDepthTexture();
        for (const std::vector<Scene_CGeometry*>* poList : {&m_kCullingProcess.m_kOpaqueGeometry, &m_kCullingProcess.m_kBlendedGeometry})
            for (Scene_CGeometry* poGeometry : *poList)
                if (Scene_CTextureMap* poMap = fnShadowMapOf(*poGeometry))
                    poMap->m_spTexture = poAtlas;
        // The mask is still 0 from the map passes; without this line the scene would leave depth
        // but no colour.
        m_spRenderer->SetColorMask(PLAT_GPU_WRITE_ALL);
        m_spRenderer->ClearBuffer(Render_CRenderer::s_uiClearZBuffer);
        m_spRenderer->RenderScene(*m_spScene, *_pCamera);
        // The light, mask and pass name are put back here as well as at the end of the function,
        // because this branch returns early. Keep the two places alike.
        m_spRenderer->SetShadowedLight(nullptr);
        m_spRenderer->SetColorMask(uiFormerMask);
        m_spRenderer->SetPassName("");
        return;
    }
    {
        GFPerfMarker oMarker("GFRenderingProcess::ShadowedRender depth", __LINE__);
        m_spRenderer->SetPassName("main depth");
        // Lays down the depth of the opaque geometry alone; the next block draws the same list
        // again in colour.
        m_spRenderer->SetColorMask(0);
        for (Scene_CGeometry* poGeometry : m_kCullingProcess.m_kOpaqueGeometry)
            m_spRenderer->RenderImmediate(*poGeometry);
    }
    {
        GFPerfMarker oMarker("GFRenderingProcess::ShadowedRender opaque", __LINE__);
        m_spRenderer->SetPassName("main opaque");
        m_spRenderer->SetColorMask(PLAT_GPU_WRITE_ALL);
        m_fn_vDrawPass(m_kCullingProcess.m_kOpaqueGeometry, false);
    }
    {
        GFPerfMarker oMarker("GFRenderingProcess::ShadowedRender blended", __LINE__);
        m_spRenderer->SetPassName("main blended");
        // Far to near along the view.
        m_vecSorted.clear();
        // The key is the position along the view direction. The camera's own position would take
        // the same amount from each key and not change the order, so it is left out.
        for (Scene_CGeometry* poGeometry : m_kCullingProcess.m_kBlendedGeometry)
            m_vecSorted.emplace_back(poGeometry->GetWorldTranslate().Dot(oD), poGeometry);
        std::sort(m_vecSorted.begin(), m_vecSorted.end(),
                  [](const std::pair<float, Scene_CGeometry*>& _roA, const std::pair<float, Scene_CGeometry*>& _roB) {
                      // A strict comparison, as std::sort requires. Geometry at equal depth may
                      // come out in either order.
                      return _roA.first > _roB.first;
                  });
        m_kCullingProcess.m_kBlendedGeometry.clear();
        for (const auto& [fDepth, poGeometry] : m_vecSorted)
            m_kCullingProcess.m_kBlendedGeometry.push_back(poGeometry);
        m_fn_vDrawPass(m_kCullingProcess.m_kBlendedGeometry, true);
    }
    m_spRenderer->SetShadowedLight(nullptr);
    m_spRenderer->SetColorMask(uiFormerMask);
    m_spRenderer->SetPassName("");
}

// Imagines the bound swept without end along the light and asks whether it can reach the region
// inside the planes, whose normals must point inwards. False means it surely cannot. True is
// cautious, since each plane is tested alone and a bound that misses the region may still pass.
bool GFRenderingProcess::s_fn_bCastsInto(const Scene_CBound& _roBound, const Scene_CPoint3& _roLightDirection, const Scene_CPlane* _poPlanes,
                                         int _iPlanes, float _fMargin)
{
    for (int i = 0; i < _iPlanes; ++i)
    {
        // Along the light the bound comes nearer a plane it moves towards without end; a plane
        // it moves away from (or along) keeps it as far as it starts.
        const Scene_CPlane& roPlane = _poPlanes[i];
        // The light carries the bound towards the inner side of this plane, so the plane cannot
        // rule it out, however far outside it starts.
        if (roPlane.GetNormal().Dot(_roLightDirection) > 0.0f)
            continue;
        // With radius 2 and margin 1, a centre 5 outside the plane gives -5 < -3 and the caster is
        // dropped, while one 2.5 outside is kept.
        if (roPlane.Distance(_roBound.GetCenter()) < -(_roBound.GetRadius() + _fMargin))
            return false;
    }
    return true;
}

// Draws in the order of the list, which matters for the blended one sorted far to near. The atlas
// is attached just before each draw because the map passes cleared it from the casters' maps.
void GFRenderingProcess::m_fn_vDrawPass(const std::vector<Scene_CGeometry*>& _vecGeometry, bool _bBlended)
{
    Scene_CTexture* poAtlas = ms_pShadowBuffer->GetDepthTexture();
    for (Scene_CGeometry* poGeometry : _vecGeometry)
    {
        const bool bBlended = fnIsBlended(*poGeometry);
        // A geometry whose blending no longer matches its list is reported and skipped, not drawn
        // in the wrong pass.
        if (!VZ_CHECK(bBlended == _bBlended, _bBlended ? "Oh ! It's not Alpha Blended !" : "Damned, it's Alpha Blended !"))
            continue;
        if (Scene_CTextureMap* poMap = fnShadowMapOf(*poGeometry))
            poMap->m_spTexture = poAtlas;
        m_spRenderer->RenderImmediate(*poGeometry);
    }
}

void GFRenderingProcess::DrawCornerLines(const Scene_CPoint3 _aoCorners[8])
{
    if (m_spRenderer == nullptr)
        return;
    const Scene_CPoint3* c = _aoCorners;
    // The near quadrilateral in red, the far one in green, the edges between them in blue.
    m_spRenderer->RenderLines({c[0], c[1], c[1], c[2], c[2], c[3], c[3], c[0]}, 0xFFFF0000u);
    // Points are taken in pairs, so eight of them make the four edges of a quadrilateral.
    m_spRenderer->RenderLines({c[4], c[5], c[5], c[6], c[6], c[7], c[7], c[4]}, 0xFF00FF00u);
    m_spRenderer->RenderLines({c[1], c[5], c[2], c[6], c[3], c[7], c[0], c[4]}, 0xFF0000FFu);
}

void GFRenderingProcess::DrawFrustumLines(const Scene_CFrustum& _roFrustum, const Scene_CPoint3& _roLocation,
                                          const Scene_CMatrix3& _roRotation)
{
    const Scene_CPoint3 oD = _roRotation.GetColumn(0);
    const Scene_CPoint3 oU = _roRotation.GetColumn(1);
    const Scene_CPoint3 oR = _roRotation.GetColumn(2);
    const float fW = _roFrustum.m_fRight - _roFrustum.m_fLeft;
    const float fH = _roFrustum.m_fTop - _roFrustum.m_fBottom;
    Scene_CPoint3 aoCorners[8];
    for (int iEnd = 0; iEnd < 2; ++iEnd)
    {
        const Scene_CPoint3 oCentre = _roLocation + oD * (iEnd == 0 ? _roFrustum.m_fNear : _roFrustum.m_fFar);
        aoCorners[iEnd * 4 + 0] = oCentre - oR * fW - oU * fH;
        aoCorners[iEnd * 4 + 1] = oCentre - oR * fW + oU * fH;
        aoCorners[iEnd * 4 + 2] = oCentre + oR * fW + oU * fH;
        aoCorners[iEnd * 4 + 3] = oCentre + oR * fW - oU * fH;
    }
    DrawCornerLines(aoCorners);
}

// Mixes logarithmic and even spacing of the boundaries; blend 1 is fully logarithmic. From 1 to
// 100 with four maps, boundary 2 has t = 0.5, so 10 and 50.5, and a blend of 0.5 gives 30.25. The
// near distance must be above 0, as it divides.
void GFRenderingProcess::ComputeSplitScheme(float _fNear, float _fFar, float _fBlend)
{
    static constexpr float s_fZero = 0.0f;
    static constexpr float s_fOne = 1.0f;
    const float fBlend = GFClamp(&_fBlend, &s_fZero, &s_fOne);
    const unsigned m = m_uiShadowMapCount;
    if (m == 0)
        return;
    // Grows the array when needed and never shrinks it, since m maps need m + 1 boundaries.
    if (m_pfSplitDepths.size() < m + 1u)
        m_pfSplitDepths.resize(m + 1u, 0.0f);
    for (unsigned i = 0; i < m; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(m);
        const float fLog = _fNear * std::pow(_fFar / _fNear, t);
        const float fUniform = _fNear + (_fFar - _fNear) * t;
        m_pfSplitDepths[i] = fBlend * fLog + (1.0f - fBlend) * fUniform;
    }
    // The loop stops before boundary m, so the far end is written here. The near end is set
    // exactly, free of rounding from the mix.
    m_pfSplitDepths[0] = _fNear;
    m_pfSplitDepths[m] = _fFar;
}
