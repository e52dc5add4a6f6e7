// The renderer's programs by name: "FixedFunction" (every combination of textures, vertex
// colours, material, four lights, fog and alpha test), its shadow-receiving variant
// "FixedFunctionShadowed", "ShadowDepth" (the shadow maps), "Lines", "Screen" and "FieldGrass" (the
// blades of a grass field) built in, with the programs of screen rectangles ("SuppressLDR_x_Lum",
// "ScreenFiltering" and "ScreenGlare" of the glow, "FullScreenQuad" showing a texture; they read
// shader maps 0 to 3 as uSource0 to uSource3), others
// attached from their sources or read from a folder of GLSL files ("<name>.vert" beside
// "<name>.frag"). A name no program answers is reported once and drawn with "FixedFunction".
// Global constants are values by name that every program gets (those it does not use are
// dropped by the device unreported).
#pragma once

#include "devices/gl/GpuDevice.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Render_CShaderLibrary
{
public:
    static constexpr const char* s_szFixedFunction = "FixedFunction";
    static constexpr const char* s_szLines = "Lines";
    static constexpr const char* s_szScreen = "Screen";
    static constexpr const char* s_szShadowReceiver = "FixedFunctionShadowed";
    static constexpr const char* s_szShadowDepth = "ShadowDepth";
    static constexpr const char* s_szBrightPass = "SuppressLDR_x_Lum";
    static constexpr const char* s_szScreenFiltering = "ScreenFiltering";
    static constexpr const char* s_szScreenGlare = "ScreenGlare";
    static constexpr const char* s_szFullScreenQuad = "FullScreenQuad";
    // The blades of a grass field, expanded into camera-facing quads and swayed by the wind.
    static constexpr const char* s_szFieldGrass = "FieldGrass";

    // Builds the programs of the built-in sources on the device.
    explicit Render_CShaderLibrary(Plat_CGpuDevice& _roDevice);
    ~Render_CShaderLibrary();
    Render_CShaderLibrary(const Render_CShaderLibrary&) = delete;
    Render_CShaderLibrary& operator=(const Render_CShaderLibrary&) = delete;

    // A program under a name (replacing the one it had). False, the name left as it was, when
    // the device refuses the sources (its log is in the report).
    bool AttachShader(const std::string& _strName, const char* _szVertex, const char* _szFragment);
    // Takes the program of a name away (those drawn with it fall back to "FixedFunction").
    void DetachShader(const std::string& _strName);
    // Every "<name>.vert" with its "<name>.frag" of a folder; the count attached. The folder is
    // the installation's library: a pair missing from it or refused is noted as a file that did
    // not load, and so is a program asked for later that it does not hold.
    int AttachFolder(const std::string& _strFolder);
    // Builds every program again from the sources it was attached with (the console's
    // "flush"); the count built, those refused keeping their former program.
    int Rebuild();
    bool HasShader(const std::string& _strName) const { return m_mapPrograms.count(_strName) != 0; }
    // The program of a name; an empty name is "FixedFunction", an unknown one too (reported
    // once per name).
    Plat_HGpuProgram GetProgram(const std::string& _strName);
    // The variant of a program ("FixedFunction", its shadowed one or one attached from its
    // sources) with the defines given before its sources, built the first time it is asked for;
    // 0 when it cannot be built (reported once), or for a name without sources.
    Plat_HGpuProgram GetSwitchVariant(const std::string& _strName, const std::string& _strDefines);

    // A value every program gets from its next draw; its kind from its count of floats (1,
    // 2, 3, 4, 16) unless given.
    void UpdateGlobalShaderConstant(const std::string& _strName, const std::vector<float>& _vecValues,
                                    Plat_EGpuUniform _eKind = Plat_EGpuUniform::Float);
    const std::vector<float>* GetGlobalShaderConstant(const std::string& _strName) const;
    // Sets every global constant on a program, except those named in _setSkip.
    void ApplyGlobals(Plat_HGpuProgram _hProgram, const std::set<std::string>& _setSkip = {}) const;

    // The kind and count a list of floats is set as: 16 one matrix, 2 to 4 one vector, else
    // that many floats (a multiple of 4: that many vectors).
    static void s_fn_vKindOf(std::size_t _uiCount, Plat_EGpuUniform _eHint, Plat_EGpuUniform& _reKind, int& _riCount);

private:
    struct SConstant
    {
        std::vector<float> m_vecValues;
        Plat_EGpuUniform m_eKind;
    };
    Plat_CGpuDevice& m_roDevice;
    std::map<std::string, Plat_HGpuProgram> m_mapPrograms;
    std::map<std::string, std::pair<std::string, std::string>> m_mapSources;
    std::set<std::string> m_setReported;
    std::map<std::string, SConstant> m_mapGlobals;
    // Releases the variants of a program whose sources changed or went.
    void m_fn_vForgetVariants(const std::string& _strName);
    // The variants built, by base name and defines (0: refused).
    std::map<std::pair<std::string, std::string>, Plat_HGpuProgram> m_mapVariants;
    // The folder the programs of files come from ("" before one is attached).
    std::string m_strFolder;
};
