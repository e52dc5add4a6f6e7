// The renderer of the 3D view over the GPU path (the card's or the recorder). It draws the scene
// graph: a camera's view and projection (row vectors, depth 0..1), the properties that reached
// each geometry turned into render state and the constants of its program, geometry and
// textures kept on the device as their consistency asks, and the ordinary path that culls a
// scene into an alpha-sorting accumulator and draws the opaque geometry, then the blended far
// to near. Beside it: screen-space geometry in pixels, lines, clears, render targets, the back
// buffer's copy and screenshots, the shader library and its global constants.
//
// A frame: BeginFrame, then for each target BeginUsingRenderTarget ... EndUsingRenderTarget
// (the back buffer when none is given) with draws between, then EndFrame and DisplayFrame.
#pragma once

#include "render/DepthProbes.h"
#include "render/GeometryBuffers.h"
#include "render/ScenePrecache.h"
#include "render/ShaderLibrary.h"
#include "render/TextureManager.h"

#include "devices/gl/GpuDevice.h"
#include "scene/Color.h"
#include "scene/LinesData.h"
#include "scene/Frustum.h"
#include "scene/PropertyState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Scene_CCamera;
class Scene_CGeometry;
class Scene_CLight;
class Scene_CObject;
class Scene_CScreenGeometry;
class Scene_CScreenSpaceCamera;
class Scene_CTriShapeData;
class Render_CRenderedTexture;
class GFRenderTarget;

// A 4 x 4 matrix of the game's convention: a point p (a row) goes to p x M.
struct Render_SMatrix
{
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // This matrix applied first, then _roOther.
    Render_SMatrix operator*(const Render_SMatrix& _roOther) const;
    const float* Data() const { return &m[0][0]; }
};

// What the renderer drew: draws issued, and the buffers and textures written.
struct Render_SFrameStatistics
{
    int m_iDraws = 0;
    int m_iGeometryCulled = 0;
};

class Render_CRenderer : public Render_CPrecacheRenderer
{
public:
    // Clear modes: bits of what is cleared.
    static constexpr unsigned s_uiClearBackBuffer = 1;
    static constexpr unsigned s_uiClearStencil = 2;
    static constexpr unsigned s_uiClearZBuffer = 4;
    static constexpr unsigned s_uiClearAll = 7;
    // The flags a renderer made on a window answers: 0x200 set (its shaders come from the
    // library of programs).
    static constexpr unsigned s_uiFlagShaderLibrary = 0x200;
    // The shader map of a texturing property that holds the shadow atlas for the receiving
    // program, and the texture unit it is sampled from.
    static constexpr int s_iShadowShaderMap = 20;
    static constexpr int s_iShadowUnit = 5;
    // A program of a geometry's own samples shader map i as "uShaderMap<i>": the maps it reads,
    // lowest first, are given the units from this one to the last of the 16 every card has.
    static constexpr int s_iFirstShaderMapUnit = 6;
    static constexpr int s_iShaderMapUnits = 16 - s_iFirstShaderMapUnit;

    // Over the device, which the caller keeps beyond the renderer; the latest made is current.
    // Without an image converter installed, it installs the program's, reading DDS files at the
    // texture quality.
    explicit Render_CRenderer(Plat_CGpuDevice& _roDevice, int _iTextureQuality = 0);
    ~Render_CRenderer() override;
    Render_CRenderer(const Render_CRenderer&) = delete;
    Render_CRenderer& operator=(const Render_CRenderer&) = delete;

    static Render_CRenderer* GetCurrent() { return ms_poCurrent; }
    Plat_CGpuDevice& GetDevice() const { return m_roDevice; }
    std::uint32_t GetFlags() const override { return s_uiFlagShaderLibrary; }
    // A number of its own, different for every renderer made in the process.
    int GetContextId() const { return m_iContextId; }
    // The global level of detail of level-of-detail nodes (-1: by distance).
    static int GetGlobalLOD();
    static void SetGlobalLOD(int _iLOD);
    // Called when the device is lost and made again; the GL never loses it, so it is never
    // called.
    void SetResetNotification(std::function<void()> _fnNotify) { m_fnReset = std::move(_fnNotify); }
    bool HasResetNotification() const { return static_cast<bool>(m_fnReset); }
    // Called when the renderer goes, before its device: for objects kept elsewhere on it.
    void AddReleaseHook(std::function<void()> _fnRelease) { m_vecReleaseHooks.push_back(std::move(_fnRelease)); }

    // The shader versions asked for (by GFContext::RequestShaderVersions).
    void SetShaderVersions(std::uint32_t _uiVertex, std::uint32_t _uiPixel);
    std::uint32_t GetVertexShaderVersion() const { return m_uiVertexShaderVersion; }
    std::uint32_t GetPixelShaderVersion() const { return m_uiPixelShaderVersion; }

    void SetBackgroundColor(const Scene_CColor& _roColor) { m_oBackground = _roColor; }
    const Scene_CColor& GetBackgroundColor() const { return m_oBackground; }

    // ---- Batches ----
    bool BeginFrame();
    bool EndFrame();
    // Shows the frame.
    bool DisplayFrame();
    bool IsInFrame() const { return m_bInFrame; }
    // Draws go into the texture (its own depth), or the back buffer when null; cleared as the
    // mode says. False, nothing changed, outside a frame or when the target cannot be made.
    bool BeginUsingRenderTarget(Render_CRenderedTexture* _poTarget, unsigned _uiClearMode);
    // Draws go into a target of the device of those sides (the passes' own: the shadow atlas).
    bool BeginUsingDeviceTarget(Plat_HGpuTarget _hTarget, int _iWidth, int _iHeight, unsigned _uiClearMode);
    bool IsInTarget() const { return m_bInTarget; }
    // The texture drawn into now (null: the back buffer or a device target).
    Render_CRenderedTexture* GetCurrentTarget() const { return m_poTarget; }
    bool BeginUsingDefaultRenderTarget(unsigned _uiClearMode) { return BeginUsingRenderTarget(nullptr, _uiClearMode); }
    void EndUsingRenderTarget();
    bool IsInRenderTarget() const { return m_bInTarget; }
    // Draws go into the back buffer now.
    bool IsInBackBuffer() const { return m_bInTarget && m_poTarget == nullptr && m_iDeviceTargetWidth == 0; }
    // Clears the current target: colour to the background, depth to 1, stencil to 0.
    void ClearBuffer(unsigned _uiMode);
    // The sides of the current target (the back buffer's outside a target).
    int GetTargetWidth() const;
    int GetTargetHeight() const;

    // The depths asked at points of a camera's frame, read by the main pass once it has drawn.
    Render_CDepthProbes& GetDepthProbes() { return m_oDepthProbes; }

    // ---- The camera ----
    // The view and projection of a camera, for the draws that follow.
    void SetCameraData(const Scene_CCamera& _roCamera);
    // Pixels of the current target, from its top left, for screen-space geometry.
    void SetScreenSpaceCameraData();
    const Render_SMatrix& GetViewMatrix() const { return m_oView; }
    const Render_SMatrix& GetProjectionMatrix() const { return m_oProjection; }
    // Builds the view and projection a camera gives (exposed for the passes that compose them).
    static Render_SMatrix s_fn_oViewOf(const Scene_CCamera& _roCamera);
    static Render_SMatrix s_fn_oProjectionOf(const Scene_CCamera& _roCamera);
    // The projection of a frustum into a viewport of the target (0 to 1, bottom up).
    static Render_SMatrix s_fn_oProjectionOf(const Scene_CFrustum& _roFrustum, const Scene_CViewport& _roViewport);

    // ---- Drawing ----
    // The properties the next RenderImmediate draws with, in place of the geometry's own.
    void SetPropertyState(const Scene_CPropertyState* _poState) { m_poOverride = _poState; }
    // Draws one geometry now with its world placement (and the set property state, or its own).
    // A geometry whose texturing property has the shadow map (shader map 20) set is drawn with
    // the receiving program, unless it names a program of its own.
    void RenderImmediate(Scene_CGeometry& _roGeometry);
    // The program every RenderImmediate draws with until cleared (empty: each geometry's own).
    void SetProgramOverride(const std::string& _strName) { m_strProgramOverride = _strName; }
    // The channels draws write (PLAT_GPU_WRITE_... bits) and the slope-scaled depth bias.
    void SetColorMask(std::uint32_t _uiMask) { m_uiColorMask = _uiMask; }
    std::uint32_t GetColorMask() const { return m_uiColorMask; }
    void SetSlopeScaledDepthBias(float _fBias) { m_fSlopeScaledBias = _fBias; }
    // The part of the target (a viewport's fractions) draws keep to, or the whole (null): the
    // pixels outside it are not rasterised at all, where a program's own test would still
    // rasterise and shade them.
    void SetScissor(const Scene_CViewport* _poArea)
    {
        m_bScissor = _poArea != nullptr;
        if (_poArea != nullptr)
            m_oScissor = *_poArea;
    }
    // The light whose part the receiving program darkens in shadow; it is given to the programs
    // first among the lights (null: none).
    void SetShadowedLight(const Scene_CLight* _poLight) { m_poShadowedLight = _poLight; }
    // Forgets what the device was left with by others (the menus' 2D pass): the next draws set
    // their render state, textures and target again.
    void ForgetDeviceState();
    // Whether a property state gives the geometry the shadow atlas to receive shadows from.
    static bool s_fn_bReceivesShadow(const Scene_CPropertyState& _roState);
    // The ordinary path: culls the scene for the camera, then draws the opaque geometry and
    // the blended one far to near.
    void RenderScene(Scene_CObject& _roScene, const Scene_CCamera& _roCamera);
    // The screen geometry of a screen-space camera, in its order, over what is drawn. Geometry
    // that names a program is drawn with it, unblended, its shader maps 0 to 3 on units 0 to 3.
    static constexpr int s_iScreenSources = 4;
    void RenderScreenSpace(const Scene_CScreenSpaceCamera& _roCamera);
    // Segments in world space, pairs of points, one colour (0xAARRGGBB) each.
    void RenderLines(const std::vector<Scene_CPoint3>& _vecPoints, std::uint32_t _uiColor);
    // Uploads a geometry's data and textures ahead of its first frame.
    void PrecacheGeometry(Scene_CGeometry& _roGeometry) override;

    // ---- Render-target textures ----
    // A render-target texture made on this renderer's device (null, reported, when the device
    // refuses it), and a scene texture that samples a texture of the device (kept by its owner).
    Scene_TPointer<GFRenderTarget> CreateRenderTarget(int _iWidth, int _iHeight, std::uint32_t _uiFormat);
    static Scene_TPointer<Scene_CTexture> s_fn_spWrapTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight);

    // ---- Copies ----
    // The back buffer drawn so far into a rendered texture (scaled to its sides).
    bool CopyBackBuffer(Render_CRenderedTexture& _roDestination);
    // The back buffer drawn so far as a 32-bit TGA picture. False when it cannot be written.
    bool SaveScreenShot(const std::string& _strPath);
    // A texture of 8-bit channels as a 32-bit TGA picture (its first level, read back from the
    // device). False when it is of another format or cannot be read or written.
    bool SaveTexture(Scene_CTexture& _roTexture, const std::string& _strPath);

    // ---- Shaders ----
    Render_CShaderLibrary& GetShaderLibrary() { return *m_poShaders; }
    void UpdateGlobalShaderConstant(const std::string& _strName, const std::vector<float>& _vecValues)
    {
        m_poShaders->UpdateGlobalShaderConstant(_strName, _vecValues);
    }

    Render_CTextureManager& GetTextureManager() { return *m_poTextures; }
    Render_CGeometryBuffers& GetGeometryBuffers() { return *m_poBuffers; }
    const Render_SFrameStatistics& GetStatistics() const { return m_oStatistics; }

    // Told of each geometry drawn through RenderImmediate, just before and just after its draw
    // call, with the program's name: a profile of where a frame's time goes. None by default;
    // the caller keeps it alive while installed.
    class IDrawObserver
    {
    public:
        virtual ~IDrawObserver() = default;
        virtual void OnBeforeDraw(const Scene_CGeometry& _roGeometry, const std::string& _strProgram) = 0;
        virtual void OnAfterDraw(const Scene_CGeometry& _roGeometry, const std::string& _strProgram) = 0;
    };
    void SetDrawObserver(IDrawObserver* _poObserver) { m_poDrawObserver = _poObserver; }
    // The pass being drawn (a shadow map's split, the main pass's depth, opaque or blended part,
    // the glow), named by whoever draws it, for the observer's profile by pass.
    void SetPassName(const char* _szName) { m_szPassName = _szName != nullptr ? _szName : ""; }
    const char* GetPassName() const { return m_szPassName; }
    // Whether geometry of the fixed pipeline is drawn with the program built for its switches
    // (lighting, maps, decal, alpha test, fog) rather than the general one that tests them per
    // pixel: the same colours for less work per pixel. On by default.
    void SetSwitchVariants(bool _bOn) { m_bSwitchVariants = _bOn; }
    // Whether the shadow maps' depth program is built for each draw (its alpha test, the
    // scissor) rather than testing both per pixel. On by default.
    void SetShadowDepthVariants(bool _bOn) { m_bShadowDepthVariants = _bOn; }
    // Whether those variants also fix the kind of each light (point or directional) and the
    // shadowed light's and the ambient harmonics' part, so that a light's unused way is not
    // computed per pixel. On by default.
    void SetLightVariants(bool _bOn) { m_bLightVariants = _bOn; }
    // Whether a scene's opaque geometry is drawn near to far where the order does not change the
    // picture (Scene_CAlphaAccumulator), so that the pixels it hides are not coloured. On by
    // default; off draws it in the order of the scene.
    // The background a scene begins with (the sky: opaque, neither testing nor writing depth) is
    // then drawn after the geometry that covers it, where the depth is still the cleared one.
    void SetOpaqueNearToFar(bool _bOn) { m_bOpaqueNearToFar = _bOn; }
    // Whether that order goes by the far side of each piece's bound (on by default) or by its
    // centre: a large piece reaching far behind the small ones is then drawn after them.
    void SetOpaqueByFarSide(bool _bOn) { m_bOpaqueByFarSide = _bOn; }
    // Whether a geometry's "VZ_..." constants are built into its program (on by default) or
    // the program is drawn as it is, the constants unused.
    void SetBuiltInConstants(bool _bOn) { m_bBuiltInConstants = _bOn; }
    // Opaque geometry that neither tests nor writes depth, without stencil.
    static bool s_fn_bBackground(const Scene_CGeometry& _roGeometry);
    // A geometry's float constants named "VZ_..." are built into its own program rather than
    // set on it: the defines they give ("#define VZ_NAME value", whole numbers as integers),
    // empty without them. The software renderers run every branch of a program for every pixel:
    // what a constant switches off costs nothing only when the program is built without it.
    static bool s_fn_bBuiltIn(const std::string& _strName) { return _strName.rfind("VZ_", 0) == 0; }
    static std::string s_fn_strBuiltInConstants(const Scene_CGeometry& _roGeometry);

private:
    // The render state and program constants of a property state.
    void m_fn_vApplyProperties(const Scene_CPropertyState& _roState, Plat_HGpuProgram _hProgram, Plat_SGpuRenderState& _roRender,
                               bool _bHasColors);
    // The lights that reach the geometry (ambient ones summed, the first four others), then the
    // lighting switches the properties left in m_afLighting.
    void m_fn_vApplyLights(const Scene_CGeometry& _roGeometry, Plat_HGpuProgram _hProgram);
    // Draws with the program and state set; counted.
    void m_fn_vDraw(const Render_SGeometryBuffers& _roBuffers, Plat_HGpuProgram _hProgram);
    // The geometry's float extra data set as the program's constants, then the globals it lacks.
    void m_fn_vApplyConstants(const Scene_CGeometry& _roGeometry, Plat_HGpuProgram _hProgram);
    // The triangles of a screen geometry's rectangles written into its data (made the first time).
    Scene_CTriShapeData* m_fn_poBuildScreenData(Scene_CScreenGeometry& _roGeometry);
    void m_fn_vSetMatrix(Plat_HGpuProgram _hProgram, const char* _szName, const Render_SMatrix& _roMatrix);
    void m_fn_vSetVector(Plat_HGpuProgram _hProgram, const char* _szName, float _fX, float _fY = 0.0f, float _fZ = 0.0f,
                         float _fW = 0.0f, int _iSize = 4);
    void m_fn_vBindTexture(int _iUnit, Scene_CTexture* _poTexture, int _iFilter, int _iClamp);
    // The shader maps a program of a geometry's own reads, bound at their units.
    void m_fn_vBindShaderMaps(const Scene_CPropertyState& _roState, Plat_HGpuProgram _hProgram);

    static Render_CRenderer* ms_poCurrent;

    Plat_CGpuDevice& m_roDevice;
    int m_iContextId;
    std::unique_ptr<Render_CShaderLibrary> m_poShaders;
    std::unique_ptr<Render_CTextureManager> m_poTextures;
    std::unique_ptr<Render_CGeometryBuffers> m_poBuffers;
    std::function<void()> m_fnReset;
    std::vector<std::function<void()>> m_vecReleaseHooks;
    std::uint32_t m_uiVertexShaderVersion = 0;
    std::uint32_t m_uiPixelShaderVersion = 0;
    Scene_CColor m_oBackground{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bInFrame = false;
    bool m_bInTarget = false;
    Render_CRenderedTexture* m_poTarget = nullptr;
    int m_iDeviceTargetWidth = 0;
    int m_iDeviceTargetHeight = 0;
    std::string m_strProgramOverride;
    std::uint32_t m_uiColorMask = PLAT_GPU_WRITE_ALL;
    float m_fSlopeScaledBias = 0.0f;
    bool m_bScissor = false;
    Scene_CViewport m_oScissor;
    const Scene_CLight* m_poShadowedLight = nullptr;
    Render_SMatrix m_oView;
    Render_SMatrix m_oProjection;
    Scene_CPoint3 m_oEye;
    Scene_CPoint3 m_oCameraRight{0.0f, 0.0f, 1.0f};
    Scene_CPoint3 m_oCameraUp{0.0f, 1.0f, 0.0f};
    float m_fFar = 1.0f;
    float m_afLighting[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // lit, vertex colours' use, specular, lights
    const Scene_CPropertyState* m_poOverride = nullptr;
    // For each program of a geometry's own: the shader maps it samples and their units, found
    // the first time it draws.
    std::map<Plat_HGpuProgram, std::vector<std::pair<int, int>>> m_mapShaderMapUnits;
    Scene_TPointer<Scene_CLinesData> m_spLines; // the segments of RenderLines
    Render_SFrameStatistics m_oStatistics;
    IDrawObserver* m_poDrawObserver = nullptr;
    const char* m_szPassName = "";
    bool m_bSwitchVariants = true;
    bool m_bShadowDepthVariants = true;
    bool m_bLightVariants = true;
    bool m_bOpaqueNearToFar = true;
    bool m_bOpaqueByFarSide = true;
    bool m_bBuiltInConstants = true;
    // Whether the target's depth was cleared and nothing drawn since; whether the geometry drawn
    // now goes at the far depth behind what was drawn (the background drawn last).
    bool m_bDepthCleared = false;
    bool m_bAtFarDepth = false;
    // Whether the properties and lights applied now only set the switches (m_oSwitches,
    // m_afLighting) that choose a variant, leaving the device's constants and units alone.
    bool m_bSwitchesOnly = false;
    // The switches the last properties applied set, besides m_afLighting.
    struct SSwitches
    {
        float m_afMaps[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float m_afDecal[2] = {0.0f, 0.0f};
        float m_fAlphaFunction = -1.0f;
        float m_afFog[2] = {0.0f, 0.0f};
        int m_iPointLights = 0;      // bit i: light i is a point light (else directional)
        bool m_bShadowLight = false; // light 0 is the light the shadow maps are drawn for
    } m_oSwitches;
    // The defines of the variant of the fixed pipeline for the switches last applied; the
    // receiving program's also say whether the ambient harmonics stand for the other lights.
    std::string m_fn_strSwitchDefines(bool _bReceiving) const;
    Render_CDepthProbes m_oDepthProbes;
    static constexpr int s_iPurgeFrames = 64;
    int m_iFramesShown = 0;
    // Counts the frames begun: skins deform once per frame.
    std::uint32_t m_uiFrameNumber = 0;
};
