// The program's GLSL library, started with the renderer.
#include "world/scenery/ShaderLib.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "render/Renderer.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

struct SShaderLib
{
    std::string m_strRoot;
    std::vector<std::string> m_vecPrograms;
};

// Made at the first call, so that code running during static initialisation finds it ready.
std::unique_ptr<SShaderLib>& fnShaderLib()
{
    static std::unique_ptr<SShaderLib> s_poLib;
    return s_poLib;
}

} // namespace

std::string TQ_ShaderLib_GetFolder(const std::string& _strRoot) { return _strRoot + "Shaders/"; }

bool TQ_ShaderLib_Init(const std::string& _strRoot)
{
    if (!fnShaderLib())
        fnShaderLib() = std::make_unique<SShaderLib>();
    SShaderLib& roLib = *fnShaderLib();
    roLib.m_strRoot = _strRoot;
    roLib.m_vecPrograms.clear();
    const std::string strFolder = TQ_ShaderLib_GetFolder(_strRoot);
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    std::error_code oError;
    const std::string strLookIn = strFolder.empty() ? std::string(".") : strFolder;
    // With the error code, a missing folder answers false instead of throwing.
    if (poRenderer != nullptr && std::filesystem::is_directory(strLookIn, oError))
    {
        // A program is named by its vertex shader: "water.vert" gives "water". Other extensions
        // and subfolders add no name.
        for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(strLookIn, oError))
            if (roEntry.path().extension() == ".vert")
                roLib.m_vecPrograms.push_back(roEntry.path().stem().string());
        // The order of a directory listing is unspecified; sorting makes the list the same from
        // one run to the next.
        std::sort(roLib.m_vecPrograms.begin(), roLib.m_vecPrograms.end());
        if (!roLib.m_vecPrograms.empty() && poRenderer->GetShaderLibrary().AttachFolder(strLookIn) > 0)
            return true;
    }
    // Names may have been gathered before the attachment failed; a failed start must not list
    // them.
    roLib.m_vecPrograms.clear();
    VZ_REPORT("0", Basic_fnFormat("Impossible de charger la bibliotheque de shader sur %s!", strFolder.c_str()));
    // The library's folder is missing, empty, or holds no program the card takes: the stage is
    // drawn with the fixed function.
    if (poRenderer != nullptr)
        File_fnNoteIfInstallationFile(strLookIn, "shader library");
    return false;
}

// True after a failed start as well, since Init makes the library before it looks for the folder;
// the empty program list tells the two apart.
bool TQ_ShaderLib_IsInitialized() { return fnShaderLib() != nullptr; }

// The reference points into the library: Release ends it and the next Init changes the text behind
// it, so copy the root to keep it longer.
const std::string& TQ_ShaderLib_GetRoot()
{
    static const std::string s_strNone;
    return fnShaderLib() ? fnShaderLib()->m_strRoot : s_strNone;
}

const std::vector<std::string>& TQ_ShaderLib_GetPrograms()
{
    static const std::vector<std::string> s_vecNone;
    return fnShaderLib() ? fnShaderLib()->m_vecPrograms : s_vecNone;
}

void TQ_ShaderLib_Release() { fnShaderLib().reset(); }
