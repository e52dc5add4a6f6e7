/*
 * Builds shader programs from vertex and fragment text, hands them out by name and falls back to
 * the fixed-function program for names it does not hold. The constructor attaches the built-in
 * programs and a folder can add to them or replace them, both through AttachShader, which keeps
 * the handle together with its sources. Those sources serve rebuilding and the variants compiled
 * on demand, which are dropped when their program is replaced or detached. Global constants are
 * only stored when updated and reach a program when ApplyGlobals is called for it. The device is
 * held by reference and must outlive the library, whose destructor releases programs through it.
 */
#include "render/ShaderLibrary.h"

#include "render/shaders/Shaders.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The samplers of the built-in programs and the units they read.
struct SSampler
{
    const char* m_szName;
    int m_iUnit;
};
// The whole table is applied to every program built here, whichever of the samplers it declares.
// Units 0 to 3 appear twice, so a program reading both uBaseMap and uSource0 would get the same
// texture in both. A sampler under a new name needs a row here to be given its unit.
constexpr SSampler g_aoSamplers[] = {
    {"uBaseMap", 0}, {"uDarkMap", 1}, {"uDetailMap", 2}, {"uGlowMap", 3}, {"uDecalMap", 4}, {"uShadowMap", 5},
    {"uSource0", 0}, {"uSource1", 1}, {"uSource2", 2}, {"uSource3", 3},
};

// The shadow-receiving variant of a program's source.
constexpr const char* g_szReceiveShadows = "#define VZ_RECEIVE_SHADOWS\n";

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened yields an
// empty string, not an error.
std::string fnReadText(const std::filesystem::path& _roPath)
{
    std::ifstream oFile(_roPath, std::ios::binary);
    std::ostringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

} // namespace

Render_CShaderLibrary::Render_CShaderLibrary(Plat_CGpuDevice& _roDevice) : m_roDevice(_roDevice)
{
    AttachShader(s_szFixedFunction, Render_g_szFixedFunctionVert, Render_g_szFixedFunctionFrag);
    AttachShader(s_szLines, Render_g_szLinesVert, Render_g_szLinesFrag);
    AttachShader(s_szScreen, Render_g_szScreenVert, Render_g_szScreenFrag);
    AttachShader(s_szShadowDepth, Render_g_szShadowDepthVert, Render_g_szShadowDepthFrag);
    AttachShader(s_szBrightPass, Render_g_szScreenVert, Render_g_szGlowBrightFrag);
    AttachShader(s_szScreenFiltering, Render_g_szScreenVert, Render_g_szGlowBlurFrag);
    AttachShader(s_szScreenGlare, Render_g_szScreenVert, Render_g_szGlowComposeFrag);
    AttachShader(s_szFullScreenQuad, Render_g_szScreenVert, Render_g_szScreenQuadFrag);
    AttachShader(s_szFieldGrass, Render_g_szFieldGrassVert, Render_g_szFieldGrassFrag);
    // The joined strings are temporaries that live until the call returns, which is enough because
    // AttachShader copies the text it keeps.
    AttachShader(s_szShadowReceiver, (std::string(g_szReceiveShadows) + Render_g_szFixedFunctionVert).c_str(),
                 (std::string(g_szReceiveShadows) + Render_g_szFixedFunctionFrag).c_str());
}

// Returns how many programs compiled again. One that is refused keeps its former handle and
// variants, while a rebuilt one loses its variants, which are compiled anew when next asked for.
int Render_CShaderLibrary::Rebuild()
{
    // The sources are copied first: attaching replaces their entry.
    const std::map<std::string, std::pair<std::string, std::string>> mapSources = m_mapSources;
    int iCount = 0;
    for (const auto& [strName, roSources] : mapSources)
        if (AttachShader(strName, roSources.first.c_str(), roSources.second.c_str()))
            ++iCount;
    return iCount;
}

Render_CShaderLibrary::~Render_CShaderLibrary()
{
    for (const auto& [strName, hProgram] : m_mapPrograms)
        m_roDevice.m_fn_vReleaseProgram(hProgram);
    // A refused variant is remembered as 0 and has nothing to release, whereas m_mapPrograms
    // receives only handles that were created.
    for (const auto& [oKey, hProgram] : m_mapVariants)
        if (hProgram != 0)
            m_roDevice.m_fn_vReleaseProgram(hProgram);
}

// Compiles the program with the given defines put before both sources, once per pair of name and
// defines. The result is 0 for an unknown name or a refused variant, so callers must be ready to
// use the plain program.
Plat_HGpuProgram Render_CShaderLibrary::GetSwitchVariant(const std::string& _strName, const std::string& _strDefines)
{
    const bool bShadowed = _strName == s_szShadowReceiver;
    const bool bBuiltIn = bShadowed || _strName == s_szFixedFunction;
    const auto itSources = m_mapSources.find(_strName);
    if (!bBuiltIn && itSources == m_mapSources.end())
        return 0;
    const auto oKey = std::make_pair(_strName, _strDefines);
    const auto it = m_mapVariants.find(oKey);
    if (it != m_mapVariants.end())
        return it->second;
    const std::string strPrefix = _strDefines + (bShadowed ? g_szReceiveShadows : "");
    // The built-in pair starts from the bare fixed-function text. The stored sources of the shadow
    // receiver already begin with its define, which the prefix would then repeat.
    const Plat_HGpuProgram hProgram =
        bBuiltIn ? m_roDevice.m_fn_hCreateProgram((strPrefix + Render_g_szFixedFunctionVert).c_str(), (strPrefix + Render_g_szFixedFunctionFrag).c_str())
                 : m_roDevice.m_fn_hCreateProgram((strPrefix + itSources->second.first).c_str(), (strPrefix + itSources->second.second).c_str());
    if (VZ_CHECK(hProgram != 0, Basic_fnFormat("Renderer : a variant of \"%s\" is refused, drawn with the program itself", _strName.c_str())))
        for (const SSampler& roSampler : g_aoSamplers)
            m_roDevice.m_fn_bSetSampler(hProgram, roSampler.m_szName, roSampler.m_iUnit);
    // A refusal is stored as well, so a variant that fails is not compiled and reported again at
    // each request. An unknown name returned earlier without an entry, so attaching it later takes
    // effect.
    m_mapVariants[oKey] = hProgram;
    return hProgram;
}

bool Render_CShaderLibrary::AttachShader(const std::string& _strName, const char* _szVertex, const char* _szFragment)
{
    // The new program is created before the old one is touched: when it is refused, the former
    // program, its sources and its variants stay in use.
    const Plat_HGpuProgram hProgram = m_roDevice.m_fn_hCreateProgram(_szVertex, _szFragment);
    if (!VZ_CHECK(hProgram != 0, Basic_fnFormat("Renderer : the program \"%s\" is refused, drawn with %s", _strName.c_str(),
                                                s_szFixedFunction)))
        return false;
    for (const SSampler& roSampler : g_aoSamplers)
        m_roDevice.m_fn_bSetSampler(hProgram, roSampler.m_szName, roSampler.m_iUnit);
    Plat_HGpuProgram& rhSlot = m_mapPrograms[_strName];
    if (rhSlot != 0)
        m_roDevice.m_fn_vReleaseProgram(rhSlot);
    rhSlot = hProgram;
    m_mapSources[_strName] = {_szVertex, _szFragment};
    // Should the name go missing again after a detach, GetProgram will report it once more.
    m_setReported.erase(_strName);
    m_fn_vForgetVariants(_strName);
    return true;
}

void Render_CShaderLibrary::m_fn_vForgetVariants(const std::string& _strName)
{
    for (auto it = m_mapVariants.begin(); it != m_mapVariants.end();)
        if (it->first.first == _strName)
        {
            if (it->second != 0)
                m_roDevice.m_fn_vReleaseProgram(it->second);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = m_mapVariants.erase(it);
        }
        else
            ++it;
}

void Render_CShaderLibrary::DetachShader(const std::string& _strName)
{
    const auto it = m_mapPrograms.find(_strName);
    if (it == m_mapPrograms.end())
        return;
    m_roDevice.m_fn_vReleaseProgram(it->second);
    m_mapPrograms.erase(it);
    m_mapSources.erase(_strName);
    m_fn_vForgetVariants(_strName);
}

// Attaches each .vert file that has a .frag of the same stem, the stem becoming the program's
// name: water.vert and water.frag give "water". A stem equal to a built-in name replaces that
// program. Returns the number attached.
int Render_CShaderLibrary::AttachFolder(const std::string& _strFolder)
{
    m_strFolder = _strFolder;
    std::error_code oError;
    int iCount = 0;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, and the check after the loop reports it.
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(_strFolder, oError))
    {
        const std::filesystem::path& roPath = roEntry.path();
        if (roPath.extension() != ".vert")
            continue;
        std::filesystem::path oFragment = roPath;
        oFragment.replace_extension(".frag");
        if (!VZ_CHECK(std::filesystem::exists(oFragment, oError),
                      Basic_fnFormat("Renderer : %s has no fragment shader beside it", roPath.string().c_str())))
        {
            File_fnNoteIfInstallationFile(oFragment.string(), "shader");
            continue;
        }
        // A program the card refuses is drawn with the fixed function: its sources, damaged or
        // cut short, did not load.
        if (AttachShader(roPath.stem().string(), fnReadText(roPath).c_str(), fnReadText(oFragment).c_str()))
            ++iCount;
        else
            File_fnNoteIfInstallationFile(roPath.string(), "shader");
    }
    VZ_CHECK(!oError, Basic_fnFormat("Renderer : the shader folder %s cannot be read", _strFolder.c_str()));
    return iCount;
}

// An empty name gets the fixed function silently, an unknown one with a report. The result is 0
// only when the fixed function itself is not attached.
Plat_HGpuProgram Render_CShaderLibrary::GetProgram(const std::string& _strName)
{
    if (!_strName.empty())
    {
        const auto it = m_mapPrograms.find(_strName);
        if (it != m_mapPrograms.end())
            return it->second;
        // The insertion succeeds only the first time, which keeps a name asked for every frame
        // from being reported every frame.
        if (m_setReported.insert(_strName).second)
        {
            VZ_REPORT("bKnownShader",
                      Basic_fnFormat("Renderer : no program \"%s\", drawn with %s", _strName.c_str(), s_szFixedFunction));
            // A pair of the folder that did not attach was noted then (its fragment missing,
            // its sources refused); a program without its files is noted now.
            const std::filesystem::path oVertex = std::filesystem::path(m_strFolder) / (_strName + ".vert");
            std::error_code oError;
            // Without an attached folder the path would be relative to the working directory, so
            // nothing is looked up.
            if (!m_strFolder.empty() && !std::filesystem::exists(oVertex, oError))
                File_fnNoteIfInstallationFile(oVertex.string(), "shader");
        }
    }
    const auto it = m_mapPrograms.find(s_szFixedFunction);
    return it != m_mapPrograms.end() ? it->second : 0;
}

// Decides how a flat run of floats is sent, relying on the enum's value being the number of floats
// in one element. A hint other than Float wins when it divides the count: 16 floats hinted Vec4 go
// as four Vec4, unhinted as one Mat4. Otherwise the size decides: 3 floats make one Vec3, 28 make
// seven Vec4, and 6 or 9 stay single floats.
void Render_CShaderLibrary::s_fn_vKindOf(std::size_t _uiCount, Plat_EGpuUniform _eHint, Plat_EGpuUniform& _reKind, int& _riCount)
{
    const std::size_t uiPer = static_cast<std::size_t>(_eHint);
    if (_eHint != Plat_EGpuUniform::Float && _uiCount % uiPer == 0)
    {
        _reKind = _eHint;
        _riCount = static_cast<int>(_uiCount / uiPer);
    }
    else if (_uiCount == 16)
    {
        _reKind = Plat_EGpuUniform::Mat4;
        _riCount = 1;
    }
    else if (_uiCount >= 2 && _uiCount <= 4)
    {
        _reKind = static_cast<Plat_EGpuUniform>(_uiCount);
        _riCount = 1;
    }
    else if (_uiCount > 4 && _uiCount % 4 == 0)
    {
        _reKind = Plat_EGpuUniform::Vec4;
        _riCount = static_cast<int>(_uiCount / 4);
    }
    else
    {
        _reKind = Plat_EGpuUniform::Float;
        _riCount = static_cast<int>(_uiCount);
    }
}

void Render_CShaderLibrary::UpdateGlobalShaderConstant(const std::string& _strName, const std::vector<float>& _vecValues,
                                                       Plat_EGpuUniform _eKind)
{
    m_mapGlobals[_strName] = SConstant{_vecValues, _eKind};
}

// The pointer leads into the map's own entry, so a later update of the same constant changes the
// values behind it. Null means the name was never set.
const std::vector<float>* Render_CShaderLibrary::GetGlobalShaderConstant(const std::string& _strName) const
{
    const auto it = m_mapGlobals.find(_strName);
    return it != m_mapGlobals.end() ? &it->second.m_vecValues : nullptr;
}

// Names in the skip set are left untouched in the program, letting a caller keep its own values
// for them.
void Render_CShaderLibrary::ApplyGlobals(Plat_HGpuProgram _hProgram, const std::set<std::string>& _setSkip) const
{
    for (const auto& [strName, roConstant] : m_mapGlobals)
    {
        // An empty constant has no element to send, so it is passed over.
        if (roConstant.m_vecValues.empty() || _setSkip.count(strName) != 0)
            continue;
        Plat_EGpuUniform eKind;
        int iCount;
        s_fn_vKindOf(roConstant.m_vecValues.size(), roConstant.m_eKind, eKind, iCount);
        m_roDevice.m_fn_bSetUniform(_hProgram, strName.c_str(), eKind, roConstant.m_vecValues.data(), iCount);
    }
}
