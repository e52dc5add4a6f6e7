// GFWGlowPass: the glow of the finished frame. The frame is copied into a full-size target, its
// bright parts drawn into a quarter-size target ("SuppressLDR_x_Lum", the bright limit and glare
// amount of u_vGlareParams), blurred by ping-pong between two quarter-size targets
// ("ScreenFiltering") and added back over the frame ("ScreenGlare"). Each step draws one
// rectangle over its whole target through a screen-space camera, the step's sources in the
// rectangle's shader maps and u_vScreenInfos = (1 / w, 1 / h, w, h) of its first source.
#pragma once

#include "render/DeviceCaps.h"
#include "render/GFRenderTarget.h"

#include "scene/ScreenSpaceCamera.h"
#include "scene/TexturingProperty.h"

#include <string>

class Render_CRenderer;

class GFWGlowPass
{
public:
    static constexpr int s_iMaxSources = 4;

    // One step: its sources (the first gives u_vScreenInfos), its program, where it draws (null:
    // the back buffer) and how the sources are sampled.
    struct SStep
    {
        GFRenderTarget* const* m_apSources = nullptr;
        unsigned m_uiSourceCount = 0;
        const char* m_szShader = nullptr;
        GFRenderTarget* m_pDestination = nullptr;
        Scene_CTextureMap::EFilter m_eFilter = Scene_CTextureMap::eBilinear;
        Scene_CTextureMap::EClamp m_eClamp = Scene_CTextureMap::eClampST;
    };
    using tdfnBlur = bool (GFWGlowPass::*)(GFRenderTarget*, GFRenderTarget*);

    explicit GFWGlowPass(Render_CRenderer* _poRenderer) : m_pRenderer(_poRenderer) {}
    ~GFWGlowPass() { Release(); }
    GFWGlowPass(const GFWGlowPass&) = delete;
    GFWGlowPass& operator=(const GFWGlowPass&) = delete;

    // Builds the quad and its camera, chooses the blur (pixel profile 3 and up: one source,
    // else four), finds the programs and makes the targets. False, nothing made, without pixel
    // shaders (profile 0); false at the first target the device refuses. The card's
    // description decides whether sides are made powers of two (the device's when not given).
    bool Init(int _iVertexProfile, int _iPixelProfile);
    bool Init(int _iVertexProfile, int _iPixelProfile, const Render_SDeviceDescription& _roCard);
    // The glow of the frame drawn so far into the back buffer; false (logged) when a step fails,
    // the frame then keeping no glow. Called inside a frame; ends with no target in use.
    bool Render();
    // One step; false (logged) when its target cannot be selected or its program is missing.
    bool RenderPass(const SStep& _roStep);
    // Draws the quad with a program into the target in use, as it stands.
    void DrawQuad(const char* _szShader);
    bool OnDeviceReset(bool _bBeforeReset);
    void Release();

    // The sides a card demanding powers of two gets: the smallest power of two p not below the
    // side, or p / 2 when the side is below three quarters of p.
    static unsigned s_fn_uiPowerOfTwoSide(unsigned _uiSide);

    GFRenderTarget* GetSceneTarget() const { return m_pSceneTarget.get(); }
    GFRenderTarget* GetGlowTargetA() const { return m_pGlowTargetA.get(); }
    GFRenderTarget* GetGlowTargetB() const { return m_pGlowTargetB.get(); }
    Scene_CScreenGeometry* GetQuad() const { return m_spQuad.get(); }
    bool UsesFourSourceBlur() const { return m_pfnBlur == &GFWGlowPass::m_fn_bBlurFourSources; }
    bool HasBlur() const { return m_pfnBlur != nullptr; }

private:
    bool m_fn_bBlurOneSource(GFRenderTarget* _poA, GFRenderTarget* _poB);
    bool m_fn_bBlurFourSources(GFRenderTarget* _poA, GFRenderTarget* _poB);
    bool m_fn_bCreateTargets(unsigned _uiWidth, unsigned _uiHeight);
    // The targets made again for the frame drawn when its size changed (the window was resized);
    // false when there are none.
    bool m_fn_bFollowFrame();
    // The scene texture that samples a target (one per target, made again after a reset).
    Scene_CTexture* m_fn_poTextureOf(const GFRenderTarget* _poTarget);
    void m_fn_vWrapTargets();
    void m_fn_vEndTarget();

    Render_CRenderer* m_pRenderer;
    Scene_TPointer<Scene_CScreenGeometry> m_spQuad;
    Scene_TPointer<Scene_CTexturingProperty> m_spQuadTexturing;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spScreenCamera;
    Scene_TPointer<GFRenderTarget> m_pSceneTarget;
    Scene_TPointer<GFRenderTarget> m_pGlowTargetA;
    Scene_TPointer<GFRenderTarget> m_pGlowTargetB;
    Scene_TPointer<Scene_CTexture> m_aspTargetTextures[3];
    std::string m_spSuppressLDR_x_LumShader;
    std::string m_spScreenFilteringShader;
    std::string m_spScreenGlareShader;
    tdfnBlur m_pfnBlur = nullptr;
    // The frame the targets were made for, and whether the card takes only sides of powers of two.
    int m_iFrameWidth = 0;
    int m_iFrameHeight = 0;
    bool m_bPowerOfTwoSides = false;
};
