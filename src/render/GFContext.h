// The graphic settings of the running program (display mode, post-processing, shader models,
// shadow maps, texture quality), read once from "GraphicConfig.xml" before the window and the
// renderer exist, then consulted by the window, the renderer, the texture reader, the render
// passes and the stage. One context per program, reached through GFContext::GetInstance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Render_CRenderer;
class Render_CCubeTexture;

class GFContext
{
public:
    // Shader profile indices: vertex 0 to 3, pixel 0 to 6, in the order of these names.
    static constexpr const char* s_aszVertexProfiles[] = {"vs_0_0", "vs_1_1", "vs_2_0", "vs_3_0"};
    static constexpr const char* s_aszPixelProfiles[] = {"ps_0_0", "ps_1_1", "ps_1_4", "ps_2_0",
                                                         "ps_2_a", "ps_2_b", "ps_3_0"};
    // The split distances a configuration without its own takes the first split count + 1 of.
    static constexpr float s_afDefaultSplitDistances[] = {20.0f, 40.0f, 120.0f, 2000.0f};
    static constexpr int s_iMaxShadowSplits = 3;

    // The defaults; registers the context as the program's (a second one is reported and
    // takes the place of the first).
    GFContext();
    // The defaults, then the file read.
    explicit GFContext(const char* _szConfigPath);
    virtual ~GFContext();
    GFContext(const GFContext&) = delete;
    GFContext& operator=(const GFContext&) = delete;

    // The program's context; a default one is made when there is none.
    static GFContext& GetInstance();
    static GFContext& Create() { return GetInstance(); }
    // Sets the program's context directly (null: none); the caller keeps it.
    static void SetInstance(GFContext* _poContext);
    // Deletes the default context made by GetInstance, if it is the program's, and forgets it.
    static void Destroy();
    static bool HasInstance() { return ms_pRenderingContext != nullptr; }

    // Reads the file: each element present (context, postprocessing, shadermodel, shadows,
    // textures) sets its fields; a missing attribute takes its default, a value that is not a
    // number or out of range is reported and takes the default too. A file that does not load
    // is reported and nothing changes. False then.
    virtual bool LoadConfig(const char* _szPath);

    // After the renderer and the device capabilities: the shader models the configuration and
    // the card agree on, given to the renderer; dome lights from the vertex model; the
    // normalisation cube map for "ps_1_4". Logged.
    void RequestShaderVersions();
    // The normalisation cube map made from its six pictures on the renderer's device.
    static bool LoadNormalCubeMap(Render_CRenderer& _roRenderer);
    static Render_CCubeTexture* GetNormalizationCubeMap() { return ms_spNormalizationCubeMap.get(); }
    static void ReleaseNormalizationCubeMap();

    // The profile index of a name (0 for any other text, compared exactly).
    static int GetVertexProfileIndex(const std::string& _strName);
    static int GetPixelProfileIndex(const std::string& _strName);

    int m_iAdapter = 0;
    bool m_bFullscreen = false;
    int m_iWidth = 640;
    int m_iHeight = 480;
    int m_iBitDepth = 32;
    int m_iMultisamples = 0;
    bool m_bPostProcessing = false;
    bool m_bGlow = false;
    bool m_bGF5UsesPS14 = true;
    int m_iVertexShaderProfile = 0;
    int m_iPixelShaderProfile = 0;
    bool m_bShadows = false;
    int m_iShadowMapSize = 1024;
    int m_iShadowSplits = 2;
    // Split count + 1 distances.
    std::vector<float> m_vecSplitDistances{20.0f, 40.0f, 120.0f};
    float m_fLightHeightOffset = 1500.0f;
    int m_iTextureQuality = 0;
    bool m_bDomeLightSupport = false;
    // Grass and field cultures are planted, and terrain and sea carry vertex normals, only when
    // set; the configuration file does not set it.
    std::uint8_t m_ucGrass = 0;

    // What RequestShaderVersions chose: the profile indices, their names and the version words
    // asked of the renderer (0 until then).
    int m_iChosenPixelProfile = 0;
    int m_iChosenVertexProfile = 0;
    std::uint32_t m_uiPixelShaderRequest = 0;
    std::uint32_t m_uiVertexShaderRequest = 0;

private:
    void m_fn_vRegister();

    static GFContext* ms_pRenderingContext;
    static std::unique_ptr<GFContext> ms_spDefault;
    static std::unique_ptr<Render_CCubeTexture> ms_spNormalizationCubeMap;
};

// Nothing more to do once the shader versions are asked for; kept as the place where the
// renderer's set-up would go on.
struct GFRenderer
{
    static void PostCreateHook(Render_CRenderer& /*_roRenderer*/) {}
};
