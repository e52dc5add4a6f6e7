// The glow post-process.
#include "render/GlowPass.h"

#include "render/RenderTextures.h"
#include "render/Renderer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <algorithm>

namespace {

// Puts a glow over the finished frame through a chain of full-screen quad draws. Init builds one
// quad, its screen-space camera and three targets, and picks one of two blurs by member pointer.
// Render copies the back buffer into the scene target, draws the bright parts into glow target A,
// blurs between A and B, and draws scene and A together to the back buffer. These draws go through
// RenderPass, which rebinds the quad's shader maps and selects the destination, so both are state
// shared by the steps. Render returns false until Init has made the targets, and again after
// Release.
constexpr const char* s_szQuadName = "FullScreenAlignedQuad";

// u_vScreenInfos of a step: (1 / w, 1 / h, w, h) of its first source.
void fnSetScreenInfos(Render_CRenderer& _roRenderer, const GFRenderTarget& _roSource)
{
    const float fWidth = static_cast<float>(_roSource.GetWidth());
    const float fHeight = static_cast<float>(_roSource.GetHeight());
    // Both sides must be non-zero, as they are divided by. A 480 x 270 source gives about
    // (0.00208, 0.0037, 480, 270), so a program can step by whole texels of what it samples.
    _roRenderer.UpdateGlobalShaderConstant("u_vScreenInfos", {1.0f / fWidth, 1.0f / fHeight, fWidth, fHeight});
}

} // namespace

// Doubles up to the first power not below the side, then compares in quarters: 1366 reaches 2048,
// and 1366 * 4 = 5464 is below 2048 * 3 = 6144, so it takes 1024. A side of 768 reaches 1024, and
// 3072 is not below 3072, so it stays at 1024. A side of 0 gives 0.
unsigned GFWGlowPass::s_fn_uiPowerOfTwoSide(unsigned _uiSide)
{
    unsigned uiPower = 1;
    // The second condition stops at the top bit: one more shift would make the power 0 and the
    // loop would not end. The products below are taken in 64 bits for the same range of sides.
    while (uiPower < _uiSide && uiPower < 0x80000000u)
        uiPower <<= 1;
    // A side below three quarters of the power takes the power below it.
    if (static_cast<unsigned long long>(_uiSide) * 4ull < static_cast<unsigned long long>(uiPower) * 3ull)
        uiPower >>= 1;
    return uiPower;
}

bool GFWGlowPass::Init(int _iVertexProfile, int _iPixelProfile)
{
    // Without a renderer there is no device to describe. An empty description is passed on so that
    // the full Init reports the missing renderer in one place.
    if (m_pRenderer == nullptr)
        return Init(_iVertexProfile, _iPixelProfile, Render_SDeviceDescription{});
    return Init(_iVertexProfile, _iPixelProfile, Render_CDeviceCaps::Describe(m_pRenderer->GetDevice()));
}

bool GFWGlowPass::Init(int, int _iPixelProfile, const Render_SDeviceDescription& _roCard)
{
    // 1. The frame's sides.
    if (!VZ_CHECK(m_pRenderer != nullptr, "GFWGlowPass : no renderer"))
        return false;
    // A negative side is raised to 0 before the cast, since it would otherwise become a huge
    // unsigned value and pass the check for empty sides.
    unsigned uiWidth = static_cast<unsigned>(std::max(m_pRenderer->GetDevice().m_fn_iGetWidth(), 0));
    unsigned uiHeight = static_cast<unsigned>(std::max(m_pRenderer->GetDevice().m_fn_iGetHeight(), 0));
    const bool bSides = uiWidth > 0 && uiHeight > 0;
    if (!VZ_CHECK(bSides, "Framebuffer Width &| Height NULL !"))
        return false;
    // 2. Without pixel shaders there is no glow.
    if (_iPixelProfile < 1)
        return false;
    // Lets a second Init start from nothing. It comes after the checks, so an Init refused by them
    // leaves the earlier quad, programs and targets as they were.
    Release();
    // 3. The quad over the whole target, its four sources clamped, and its camera.
    m_spQuad = new Scene_CScreenGeometry();
    m_spQuad->SetName(s_szQuadName);
    Scene_CScreenRect oRect;
    oRect.m_iWidth = static_cast<int>(uiWidth);
    oRect.m_iHeight = static_cast<int>(uiHeight);
    oRect.m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // RenderPass resizes this one rectangle through front(), so the list must not be empty once
    // the quad exists.
    m_spQuad->m_vecRects.push_back(oRect);
    m_spQuadTexturing = new Scene_CTexturingProperty();
    m_spQuadTexturing->m_eApply = Scene_CTexturingProperty::eReplace;
    // All the shader maps are made here because RenderPass only alters maps that exist and fails
    // on one that is missing.
    for (int i = 0; i < s_iMaxSources; ++i)
    {
        Scene_CTextureMap oMap;
        oMap.m_eFilter = Scene_CTextureMap::eBilinear;
        oMap.m_eClamp = Scene_CTextureMap::eClampST;
        m_spQuadTexturing->SetShaderMap(i, oMap);
    }
    m_spQuad->AttachProperty(m_spQuadTexturing.get());
    m_spQuad->UpdateProperties();
    m_spScreenCamera = new Scene_CScreenSpaceCamera();
    m_spScreenCamera->AddScreenGeometry(m_spQuad.get());
    m_spScreenCamera->Update();
    // 4. The blur the pixel shaders allow.
    m_pfnBlur = _iPixelProfile >= 3 ? &GFWGlowPass::m_fn_bBlurOneSource : &GFWGlowPass::m_fn_bBlurFourSources;
    // 5. The programs.
    Render_CShaderLibrary& roShaders = m_pRenderer->GetShaderLibrary();
    const auto fnFind = [&roShaders](const char* _szName) { return roShaders.HasShader(_szName) ? std::string(_szName) : std::string(); };
    m_spSuppressLDR_x_LumShader = fnFind(Render_CShaderLibrary::s_szBrightPass);
    m_spScreenFilteringShader = fnFind(Render_CShaderLibrary::s_szScreenFiltering);
    m_spScreenGlareShader = fnFind(Render_CShaderLibrary::s_szScreenGlare);
    VZ_CHECK(!m_spSuppressLDR_x_LumShader.empty() || !m_spScreenFilteringShader.empty() || !m_spScreenGlareShader.empty(),
             "At least 1 on 3 of the GFWGlowPass shaders is missing !");
    // 6. The targets, in powers of two where the card demands them.
    m_iFrameWidth = static_cast<int>(uiWidth);
    m_iFrameHeight = static_cast<int>(uiHeight);
    // A card that takes other sides under conditions is not rounded for; only one that demands
    // powers of two outright is.
    m_bPowerOfTwoSides = _roCard.m_bPowerOfTwoOnly && !_roCard.m_bConditionalNonPowerOfTwo;
    if (m_bPowerOfTwoSides)
    {
        uiWidth = s_fn_uiPowerOfTwoSide(uiWidth);
        uiHeight = s_fn_uiPowerOfTwoSide(uiHeight);
    }
    return m_fn_bCreateTargets(uiWidth, uiHeight);
}

// Makes the targets in a chain, a refused one ending the attempt for those that depend on it. The
// glow sides are whole quarters: 1920 x 1080 gives 480 x 270, and 1366 gives 341. The wrapping
// runs even after a refusal, so that no scene texture goes on standing for a target that was
// replaced.
bool GFWGlowPass::m_fn_bCreateTargets(unsigned _uiWidth, unsigned _uiHeight)
{
    const int iWidth = static_cast<int>(_uiWidth);
    const int iHeight = static_cast<int>(_uiHeight);
    m_pSceneTarget = m_pRenderer->CreateRenderTarget(iWidth, iHeight, GFRenderTarget::eFormat_A8R8G8B8);
    if (m_pSceneTarget)
        m_pGlowTargetA = m_pRenderer->CreateRenderTarget(iWidth / 4, iHeight / 4, GFRenderTarget::eFormat_A8R8G8B8);
    if (m_pGlowTargetA)
        m_pGlowTargetB = m_pRenderer->CreateRenderTarget(iWidth / 4, iHeight / 4, GFRenderTarget::eFormat_A8R8G8B8);
    m_fn_vWrapTargets();
    return m_pSceneTarget && m_pGlowTargetA && m_pGlowTargetB;
}

// The order scene, A, B is shared with m_fn_poTextureOf, which finds a texture by the same index.
// A target that is absent or has no device texture gets a null entry.
void GFWGlowPass::m_fn_vWrapTargets()
{
    const GFRenderTarget* apTargets[3] = {m_pSceneTarget.get(), m_pGlowTargetA.get(), m_pGlowTargetB.get()};
    for (int i = 0; i < 3; ++i)
        m_aspTargetTextures[i] = apTargets[i] != nullptr && apTargets[i]->GetTexture() != 0
                                     ? Render_CRenderer::s_fn_spWrapTexture(apTargets[i]->GetTexture(), apTargets[i]->GetWidth(),
                                                                            apTargets[i]->GetHeight())
                                     : nullptr;
}

// Compares by address, so only the pass's own three targets are found. Another target, or null,
// gives null, and RenderPass then binds no texture in that map.
Scene_CTexture* GFWGlowPass::m_fn_poTextureOf(const GFRenderTarget* _poTarget)
{
    const GFRenderTarget* apTargets[3] = {m_pSceneTarget.get(), m_pGlowTargetA.get(), m_pGlowTargetB.get()};
    for (int i = 0; i < 3; ++i)
        if (_poTarget != nullptr && apTargets[i] == _poTarget)
            return m_aspTargetTextures[i].get();
    return nullptr;
}

// Can run repeatedly and on a pass that was never set up, as the destructor does. The renderer
// pointer stays, so Init may follow.
void GFWGlowPass::Release()
{
    // The quad is taken out of the camera while both are still held.
    if (m_spScreenCamera && m_spQuad)
        m_spScreenCamera->RemoveScreenGeometry(m_spQuad.get());
    m_spQuad = nullptr;
    m_spQuadTexturing = nullptr;
    m_spScreenCamera = nullptr;
    m_spSuppressLDR_x_LumShader.clear();
    m_spScreenFilteringShader.clear();
    m_spScreenGlareShader.clear();
    // The wrapping textures go before the targets whose device textures they stand for.
    for (Scene_TPointer<Scene_CTexture>& rspTexture : m_aspTargetTextures)
        rspTexture = nullptr;
    m_pSceneTarget = nullptr;
    m_pGlowTargetA = nullptr;
    m_pGlowTargetB = nullptr;
    m_pfnBlur = nullptr;
}

// Passes either side of the reset on to the targets that exist, then wraps them again, because the
// old wrappers may hold textures the device no longer has. The quad, camera and program names are
// left alone.
bool GFWGlowPass::OnDeviceReset(bool _bBeforeReset)
{
    for (GFRenderTarget* poTarget : {m_pSceneTarget.get(), m_pGlowTargetA.get(), m_pGlowTargetB.get()})
        if (poTarget != nullptr)
            poTarget->OnDeviceReset(_bBeforeReset);
    m_fn_vWrapTargets();
    return true;
}

// The test lets callers use this without knowing whether a step got as far as selecting a target.
void GFWGlowPass::m_fn_vEndTarget()
{
    if (m_pRenderer->IsInTarget())
        m_pRenderer->EndUsingRenderTarget();
}

// Binds the sources, publishes the first one's size, selects the destination and draws. A failure
// after the selection leaves that target in use; Render closes it with m_fn_vEndTarget at its end.
bool GFWGlowPass::RenderPass(const SStep& _roStep)
{
    // 1. The sources.
    if (!VZ_CHECK(_roStep.m_uiSourceCount != 0 && _roStep.m_apSources != nullptr, "uiRenderTargetCount == 0") ||
        !VZ_CHECK(_roStep.m_apSources[0] != nullptr, "pTexture == NULL"))
        return false;
    if (!VZ_CHECK(m_spQuad && m_spQuadTexturing, "Missing PropertyState"))
        return false;
    // Sources beyond the fourth are ignored. Maps beyond the count are not touched and keep the
    // textures of an earlier step.
    const unsigned uiCount = std::min<unsigned>(_roStep.m_uiSourceCount, s_iMaxSources);
    // 2. Each in its shader map.
    for (unsigned i = 0; i < uiCount; ++i)
    {
        const Scene_CTextureMap* poMap = m_spQuadTexturing->GetShaderMap(static_cast<int>(i));
        if (!VZ_CHECK(poMap != nullptr, "Missing ShaderMap"))
            return false;
        // The map is handed out as const, so a copy is changed and set back.
        Scene_CTextureMap oMap = *poMap;
        oMap.m_spTexture = m_fn_poTextureOf(_roStep.m_apSources[i]);
        oMap.m_eFilter = _roStep.m_eFilter;
        oMap.m_eClamp = _roStep.m_eClamp;
        m_spQuadTexturing->SetShaderMap(static_cast<int>(i), oMap);
    }
    // 3. The first source's sides.
    fnSetScreenInfos(*m_pRenderer, *_roStep.m_apSources[0]);
    // 4. The destination.
    m_fn_vEndTarget();
    // A destination without a device target counts as a failed selection and does not fall back to
    // the back buffer; only a null destination means that.
    const bool bSelected = _roStep.m_pDestination != nullptr
                               ? _roStep.m_pDestination->GetTarget() != 0 &&
                                     m_pRenderer->BeginUsingDeviceTarget(_roStep.m_pDestination->GetTarget(), _roStep.m_pDestination->GetWidth(),
                                                                         _roStep.m_pDestination->GetHeight(), 0)
                               : m_pRenderer->BeginUsingDefaultRenderTarget(0);
    if (!bSelected)
    {
        Log_fnText("GFWGlowPass::RenderPass SetRenderTarget returns FALSE.");
        return false;
    }
    // A program that is missing draws nothing: the step fails.
    if (_roStep.m_szShader == nullptr || !m_pRenderer->GetShaderLibrary().HasShader(_roStep.m_szShader))
    {
        Log_fnText(Basic_fnFormat("GFWGlowPass : no program \"%s\"", _roStep.m_szShader != nullptr ? _roStep.m_szShader : ""));
        return false;
    }
    // 5. The quad over the whole destination.
    Scene_CScreenRect& roRect = m_spQuad->m_vecRects.front();
    // The sides are read after the selection because they belong to the target now in use: 480 x
    // 270 in a blur step, the whole back buffer in the last one.
    roRect.m_iWidth = m_pRenderer->GetTargetWidth();
    roRect.m_iHeight = m_pRenderer->GetTargetHeight();
    DrawQuad(_roStep.m_szShader);
    return true;
}

// Clears the target to opaque black before drawing, so nothing it held shows through. That is why
// the last step needs the scene copy as a source: the frame in the back buffer is gone by the time
// the quad is drawn.
void GFWGlowPass::DrawQuad(const char* _szShader)
{
    if (!m_spQuad || !m_spScreenCamera || m_pRenderer == nullptr)
        return;
    m_spQuad->SetAppCulled(false);
    m_spQuad->SetShaderName(_szShader != nullptr ? _szShader : "");
    m_pRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    m_pRenderer->ClearBuffer(Render_CRenderer::s_uiClearBackBuffer);
    m_pRenderer->RenderScreenSpace(*m_spScreenCamera);
}

// Goes A to B and back twice, four draws in all, and ends in A, the target the last step of Render
// reads. Two targets are needed so that no draw samples the one it writes.
bool GFWGlowPass::m_fn_bBlurOneSource(GFRenderTarget* _poA, GFRenderTarget* _poB)
{
    GFRenderTarget* const apA[1] = {_poA};
    GFRenderTarget* const apB[1] = {_poB};
    for (int i = 0; i < 2; ++i)
    {
        if (!RenderPass({apA, 1, m_spScreenFilteringShader.c_str(), _poB}) || !RenderPass({apB, 1, m_spScreenFilteringShader.c_str(), _poA}))
            return false;
    }
    return true;
}

// Makes the same journey as the one-source blur, with one target bound in all four maps. The
// direction constant is set before each draw: (1, 0) on the way to B, (0, 1) on the way back to A.
bool GFWGlowPass::m_fn_bBlurFourSources(GFRenderTarget* _poA, GFRenderTarget* _poB)
{
    GFRenderTarget* const apA[4] = {_poA, _poA, _poA, _poA};
    GFRenderTarget* const apB[4] = {_poB, _poB, _poB, _poB};
    for (int i = 0; i < 2; ++i)
    {
        m_pRenderer->UpdateGlobalShaderConstant("u_vDirection", {1.0f, 0.0f});
        if (!RenderPass({apA, 4, m_spScreenFilteringShader.c_str(), _poB}))
            return false;
        m_pRenderer->UpdateGlobalShaderConstant("u_vDirection", {0.0f, 1.0f});
        if (!RenderPass({apB, 4, m_spScreenFilteringShader.c_str(), _poA}))
            return false;
    }
    return true;
}

bool GFWGlowPass::m_fn_bFollowFrame()
{
    const int iWidth = m_pRenderer->GetDevice().m_fn_iGetWidth();
    const int iHeight = m_pRenderer->GetDevice().m_fn_iGetHeight();
    // A window without area keeps the present targets, as does an unchanged size; the result then
    // only tells whether all three exist.
    if (iWidth <= 0 || iHeight <= 0 || (iWidth == m_iFrameWidth && iHeight == m_iFrameHeight))
        return m_pSceneTarget && m_pGlowTargetA && m_pGlowTargetB;
    m_iFrameWidth = iWidth;
    m_iFrameHeight = iHeight;
    unsigned uiWidth = static_cast<unsigned>(iWidth);
    unsigned uiHeight = static_cast<unsigned>(iHeight);
    // Repeats the rounding of Init from the stored flag, as the card's description is not kept.
    if (m_bPowerOfTwoSides)
    {
        uiWidth = s_fn_uiPowerOfTwoSide(uiWidth);
        uiHeight = s_fn_uiPowerOfTwoSide(uiHeight);
    }
    return m_fn_bCreateTargets(uiWidth, uiHeight);
}

// Each step runs only if the one before it succeeded, and the result stays false until the last
// draw has returned true.
bool GFWGlowPass::Render()
{
    if (m_pRenderer == nullptr || !m_pSceneTarget || !m_pGlowTargetA || !m_pGlowTargetB || m_pfnBlur == nullptr)
        return false;
    // Must come before the target pointers are gathered below, since a resize replaces the
    // targets.
    if (!m_fn_bFollowFrame())
        return false;
    bool bResult = false;
    // 1. and 2. The frame drawn so far into the scene target.
    if (!m_pSceneTarget->CopyFromSurface(0, Plat_EGpuFilter::Point))
        Log_fnText("Error Copying BackBuffer Surface to Glow Buffer");
    else
    {
        // The bright step samples the scene through both of its maps; the last step takes the
        // scene in map 0 and the blurred glow in map 1.
        GFRenderTarget* const apBright[2] = {m_pSceneTarget.get(), m_pSceneTarget.get()};
        GFRenderTarget* const apCompose[2] = {m_pSceneTarget.get(), m_pGlowTargetA.get()};
        // 3. The bright parts.
        if (!RenderPass({apBright, 2, m_spSuppressLDR_x_LumShader.c_str(), m_pGlowTargetA.get()}))
            Log_fnText("Error Rendering fullscreen quad with \"SuppressLDR_x_Lum\" Shader");
        // 4. Blurred.
        else if (!(this->*m_pfnBlur)(m_pGlowTargetA.get(), m_pGlowTargetB.get()))
            Log_fnText("Error Performing ping-pong blur");
        // 5. Over the frame.
        else
        {
            bResult = RenderPass({apCompose, 2, m_spScreenGlareShader.c_str(), nullptr});
            VZ_CHECK(bResult, "Error Rendering Fullscreen quad with \"ScreenGlare\" Shader");
        }
    }
    // 6.
    m_fn_vEndTarget();
    return bResult;
}
