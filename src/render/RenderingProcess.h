// The main render pass of the 3D view. Each frame it clears the target, gives the shaders the
// scene's main light ("MainLight") and the ambient light of the other directional lights, then
// either draws the scene the ordinary way or, with shadows on, runs the parallel-split shadow
// maps: up to four maps in one depth atlas, each drawn from an orthographic light camera fitted
// around one depth slice of the view, then a depth pre-pass, the opaque geometry sampling the
// atlas and the blended geometry far to near.
//
// Beside it: the shadow atlas (GFShadowBuffer), the ambient light as spherical harmonics
// (GFAmbientSH), the culling that splits opaque from blended geometry (GFWCullingProcess), a
// debug group of the frame (GFPerfMarker) and small helpers (GFClamp, the matrix conversions).
#pragma once

#include "render/Renderer.h"

#include "core/signal/Slot.h"
#include "devices/gl/GpuDevice.h"
#include "scene/Camera.h"
#include "scene/Culler.h"
#include "scene/Light.h"
#include "scene/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

class GFContext;
class GFWGlowPass;
class Render_CDeviceTexture;
class Scene_CTimeController;

// max(low, min(value, high)): low wins when it lies above high.
float GFClamp(const float* _pfValue, const float* _pfLow, const float* _pfHigh);

// Conversions between the scene's rotations and placements and 4 x 4 matrices of row vectors:
// rows 0 to 2 of the upper-left block are the rotation's columns, row 3 the translation; the
// entries not named are left as they were (the scale is neither read nor written).
void GFMatrixFromRotation(Render_SMatrix& _roMatrix, const Scene_CMatrix3& _roRotation);
void GFMatrixFromTransform(Render_SMatrix& _roMatrix, const Scene_CTransform& _roTransform);
void GFRotationFromMatrix(Scene_CMatrix3& _roRotation, const Render_SMatrix& _roMatrix);
void GFTransformFromMatrix(Scene_CTransform& _roTransform, const Render_SMatrix& _roMatrix);

// A named group of the device's calls for the life of the object ("<function> @ Line <n>."),
// for frame debuggers.
class GFPerfMarker
{
public:
    GFPerfMarker(const char* _szFunction, int _iLine);
    ~GFPerfMarker();
    GFPerfMarker(const GFPerfMarker&) = delete;
    GFPerfMarker& operator=(const GFPerfMarker&) = delete;

private:
    Plat_CGpuDevice* m_poDevice = nullptr;
};

// What a card accepts for the shadow atlas: the depth formats it takes as depth textures and
// the colour formats as render-target textures (format codes below), the pairs whose depth does
// not go with the colour, whether it takes them without multisampling, and what it demands of
// texture sides.
struct Render_SShadowFormatCaps
{
    std::vector<std::uint32_t> m_vecDepthFormats;
    std::vector<std::uint32_t> m_vecColorFormats;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_vecMismatches; // (depth, colour)
    bool m_bSingleSample = true;
    bool m_bPowerOfTwoOnly = false;
    bool m_bConditionalNonPowerOfTwo = false;
    unsigned m_uiMaxWidth = 0;
    unsigned m_uiMaxHeight = 0;

    // A GL 3.3 device: a 24-bit depth texture (the D24S8 row), 32-bit colour, any side up to
    // its largest texture.
    static Render_SShadowFormatCaps s_fn_oOf(const Plat_CGpuDevice& _roDevice);
};

// The pair of formats chosen and what goes with the depth format.
struct Render_SShadowFormat
{
    std::uint32_t m_uiDepth = 0;
    std::uint32_t m_uiColor = 0;
    float m_fDepthRangeFactor = 0.0f;
    float m_fSlopeScaleBias = 0.0f;
};

// The shadow atlas: a colour texture and a depth texture drawn together, the depth sampled by
// the receiving shaders.
class GFShadowBuffer
{
public:
    // Depth candidates in their order, then colour candidates in theirs.
    static constexpr std::uint32_t s_uiD24S8 = 75;
    static constexpr std::uint32_t s_uiDF24 = 0x34324644;
    static constexpr std::uint32_t s_uiDF16 = 0x36314644;
    static constexpr std::uint32_t s_uiR5G6B5 = 23;
    static constexpr std::uint32_t s_uiX8B8G8R8 = 33;
    static constexpr std::uint32_t s_uiX8R8G8B8 = 22;

    explicit GFShadowBuffer(Render_CRenderer* _poRenderer) : m_pRenderer(_poRenderer) {}
    ~GFShadowBuffer();
    GFShadowBuffer(const GFShadowBuffer&) = delete;
    GFShadowBuffer& operator=(const GFShadowBuffer&) = delete;

    // Sides a card that demands powers of two gets: the smallest power of two p not below the
    // side, or p / 2 when the side is below three quarters of p; then at most the card's largest.
    static void s_fn_vAdjustSize(unsigned& _ruiWidth, unsigned& _ruiHeight, const Render_SShadowFormatCaps& _roCaps);
    // The first depth format (outer) and colour format (inner) the card takes together; false
    // when none.
    static bool s_fn_bChooseFormat(const Render_SShadowFormatCaps& _roCaps, Render_SShadowFormat& _roFormat);

    // With the capabilities of the renderer's device, or those given.
    bool Create(unsigned _uiWidth, unsigned _uiHeight);
    bool Create(unsigned _uiWidth, unsigned _uiHeight, const Render_SShadowFormatCaps& _roCaps);
    bool CreateTextures();
    void ReleaseTextures();
    // Before a reset the textures go; after it they are made again with the same sides and
    // formats. True.
    bool OnDeviceReset(bool _bBeforeReset);

    unsigned GetWidth() const { return m_uiWidth; }
    unsigned GetHeight() const { return m_uiHeight; }
    const Render_SShadowFormat& GetFormat() const { return m_oFormat; }
    Plat_HGpuTarget GetTarget() const { return m_hTarget; }
    Plat_HGpuTexture GetDepthHandle() const { return m_hDepth; }
    // The depth as a scene texture for the receivers' shader map (null without textures).
    Scene_CTexture* GetDepthTexture() const;

private:
    Render_CRenderer* m_pRenderer;
    unsigned m_uiWidth = 0;
    unsigned m_uiHeight = 0;
    Render_SShadowFormat m_oFormat;
    unsigned m_uiMultiSample = 0;
    Plat_HGpuTexture m_hColor = 0;
    Plat_HGpuTexture m_hDepth = 0;
    Plat_HGpuTarget m_hTarget = 0;
    Scene_TPointer<Scene_CTexture> m_spDepthTexture;
};

// The ambient light of directional lights as spherical harmonics, packed into seven vectors
// the shaders evaluate at a normal (cAr, cAg, cAb: linear terms and constant; cBr, cBg, cBb:
// quadratic terms; cC: the last quadratic term of each channel, and 1 in w).
class GFAmbientSH
{
public:
    static constexpr int s_iCoefficients = 9;

    virtual ~GFAmbientSH() = default;
    void SetExcludedLight(Scene_CLight* _poLight) { m_spExcludedLight = _poLight; }
    // The directional lights of the list (the excluded one only when asked) added up; an empty
    // list leaves the output as it was.
    void Compute(const std::vector<Scene_CDynamicEffect*>& _vecEffects, float _aafOut[7][4], bool _bIncludeExcluded) const;

    // The coefficients 0 to 8 of one channel for light of that intensity arriving from the
    // direction (a unit vector toward the light), scaled so that the packing gives irradiance.
    static void s_fn_vEvalDirectionalLight(const Scene_CPoint3& _roToLight, float _fIntensity, float _afOut[s_iCoefficients]);
    // The seven vectors of three channels of coefficients.
    static void s_fn_vPack(const float _aafChannels[3][s_iCoefficients], float _aafOut[7][4]);
    // What a shader reads for a normal from the seven vectors, per channel.
    static Scene_CPoint3 s_fn_oEvaluate(const float _aafPacked[7][4], const Scene_CPoint3& _roNormal);

private:
    Scene_TPointer<Scene_CLight> m_spExcludedLight;
};

// Culling for the shadowed path: the visible geometry in two lists, blended (its alpha
// property blends) and opaque (all other, alpha-tested included), in the scene's order. The
// lists keep their storage from one cull to the next.
class GFWCullingProcess
{
public:
    void Cull(const Scene_CCamera* _poCamera, Scene_CObject* _poScene);
    void AppendVirtual(Scene_CGeometry& _roGeometry);

    std::vector<Scene_CGeometry*> m_kBlendedGeometry;
    std::vector<Scene_CGeometry*> m_kOpaqueGeometry;
};

class GFRenderingProcess
{
public:
    static constexpr int s_iMaxShadowMaps = 4;
    static constexpr const char* s_szMainLight = "MainLight";

    GFRenderingProcess();
    ~GFRenderingProcess();
    GFRenderingProcess(const GFRenderingProcess&) = delete;
    GFRenderingProcess& operator=(const GFRenderingProcess&) = delete;

    // The first call builds what the context asks for on the current renderer; later ones only
    // replace the scene drawn.
    void Setup(Scene_CObject* _poScene, const GFContext& _roContext);
    // One frame of the scene through the camera into the renderer's current target (a frame
    // of its own when the renderer is outside one).
    void Render(Scene_CCamera* _pCamera, const GFContext& _roContext);
    void ShadowedRender(Scene_CCamera* _pCamera, const GFContext& _roContext);
    void Release();

    static void ResetMainLight() { ms_pMainLight = nullptr; }
    static void SetShadowData(float _fRed, float _fGreen, float _fBlue);
    static void SetGlareParams(float _fBrightLimit, float _fGlareAmount);
    static const float* GetShadowData() { return ms_afShadowData; }
    static bool AreShadowsActive() { return ms_bShadowsActive != 0; }
    static void SetShadowsActive(bool _bActive) { ms_bShadowsActive = _bActive ? 1 : 0; }
    static Scene_CLight* GetMainLight() { return ms_pMainLight; }
    static void SetWindController(Scene_CTimeController* _poController) { ms_pWindController = _poController; }
    static Scene_CTimeController* GetWindController() { return ms_pWindController; }
    static GFShadowBuffer* GetShadowBuffer() { return ms_pShadowBuffer.get(); }
    // The glow post-process (null unless post-processing is allowed).
    static GFWGlowPass* GetGlowPass() { return ms_pGlowPass.get(); }

    // The console's "flush": the shader library's programs built again.
    int OnFlush();
    bool OnDeviceReset(bool _bBeforeReset, void* _pvUserData);

    // Debugging aids: the box through eight corners (near four, then far four), and the box of
    // a frustum at a place.
    void DrawCornerLines(const Scene_CPoint3 _aoCorners[8]);
    void DrawFrustumLines(const Scene_CFrustum& _roFrustum, const Scene_CPoint3& _roLocation, const Scene_CMatrix3& _roRotation);
    // Depths of the slices, logarithmic and uniform blended by the weight (clamped to 0..1).
    void ComputeSplitScheme(float _fNear, float _fFar, float _fBlend);

    bool IsSetUp() const { return m_bSetUp; }
    unsigned GetShadowMapCount() const { return m_uiShadowMapCount; }
    unsigned GetAtlasWidth() const { return m_uiAtlasWidth; }
    unsigned GetAtlasHeight() const { return m_uiAtlasHeight; }
    const Scene_CViewport& GetSplitViewport(int _iIndex) const { return m_akSplitViewports[_iIndex]; }
    const std::vector<float>& GetSplitDepths() const { return m_pfSplitDepths; }
    const GFWCullingProcess& GetCullingProcess() const { return m_kCullingProcess; }
    bool IsPostProcessingAllowed() const { return m_bAllowPostProcessing; }
    // For tests and the ordinary path's callers: the count of maps only.
    void SetShadowMapCount(unsigned _uiCount) { m_uiShadowMapCount = _uiCount; }
    // Whether the shadowed frame's main pass draws the scene as the frame without shadows does
    // (opaque near to far, the sky behind what covers it) rather than a pass of depth first and
    // then every piece in the scene's order: the same picture for fewer pixels coloured. On by
    // default.
    void SetMainPassAsScene(bool _bOn) { m_bMainPassAsScene = _bOn; }
    // Whether the shadow maps are drawn lean: each split's casters kept to its tile by the
    // scissor (not rasterised over the whole atlas and cut by the program) and drawn with the
    // depth program built for what they need. The same maps for less work. On by default.
    void SetLeanShadowMaps(bool _bOn) { m_bLeanShadowMaps = _bOn; }
    // Whether each map's casters are kept to those whose shadow can fall into the map's slice
    // of the view: a map is read only by the pixels of its slice, each at the place of its
    // point seen from the light, so a caster whose bound, pushed away from the light, never
    // meets the slice darkens none of them. The same picture for fewer draws. On by default.
    void SetCastersIntoView(bool _bOn) { m_bCastersIntoView = _bOn; }
    // Whether a bound swept from where it is along the light's direction (as far as it goes)
    // reaches the inner side of every plane, its radius grown by the margin. Conservative: a
    // sweep that passes outside a corner of the planes is kept.
    static bool s_fn_bCastsInto(const Scene_CBound& _roBound, const Scene_CPoint3& _roLightDirection, const Scene_CPlane* _poPlanes,
                                int _iPlanes, float _fMargin);

private:
    // Draws into the atlas (a frame of its own when outside one) and back.
    bool m_fn_bEnterAtlas(unsigned _uiClearMode);
    void m_fn_vLeaveAtlas();
    // The light's camera for one slice.
    void m_fn_vFitLightCamera(unsigned _uiSplit, const Scene_CPoint3 _aoCorners[8], const Scene_CPoint3& _roViewDirection,
                              const GFContext& _roContext);
    void m_fn_vDrawPass(const std::vector<Scene_CGeometry*>& _vecGeometry, bool _bBlended);

    bool m_bSetUp = false;
    Render_CRenderer* m_spRenderer = nullptr;
    Scene_TPointer<Scene_CNode> m_spScene;
    bool m_bAllowPostProcessing = false;
    bool m_bMainPassAsScene = true;
    bool m_bLeanShadowMaps = true;
    bool m_bCastersIntoView = true;
    std::unique_ptr<GFAmbientSH> m_pAmbientSH;
    unsigned m_uiShadowMapCount = 0;
    unsigned m_uiAtlasWidth = 0;
    unsigned m_uiAtlasHeight = 0;
    unsigned m_uiTileSize = 0;
    Scene_CViewport m_akSplitViewports[s_iMaxShadowMaps];
    std::vector<float> m_pfSplitDistances;
    std::vector<float> m_pfSplitDepths;
    std::vector<Scene_CPoint3> m_pkSplitCorners;
    std::vector<Render_SMatrix> m_pkLightViews;
    std::vector<Render_SMatrix> m_pkLightProjections;
    GFWCullingProcess m_kCullingProcess;
    // The light's camera the maps are drawn from (the view's camera is left as it is).
    Scene_TPointer<Scene_CCamera> m_spLightCamera;
    // The blended geometry with its depth, sorted far to near (kept from frame to frame).
    std::vector<std::pair<float, Scene_CGeometry*>> m_vecSorted;
    // Where the frame drew before the atlas.
    Render_CRenderedTexture* m_poFormerTarget = nullptr;
    bool m_bFormerInTarget = false;
    bool m_bOwnFrame = false;
    Reg_CSlot<int()> m_oFlushSlot;

    static int ms_bShadowsActive;
    static Scene_CLight* ms_pMainLight;
    static Scene_CTimeController* ms_pWindController;
    static std::unique_ptr<GFShadowBuffer> ms_pShadowBuffer;
    static std::unique_ptr<GFWGlowPass> ms_pGlowPass;
    static float ms_afShadowData[4];
};
