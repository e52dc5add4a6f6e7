// Textures of the stage builder's scenes, ".dds" twins first.
#include "world/scenery/DDSTexturePalette.h"

#include "platform/FileSystem.h"
#include "stage/StageBuilder.h"

#include <cctype>
#include <filesystem>

namespace {

bool fnEndsWithTga(const std::string& _strName)
{
    if (_strName.size() < 4)
        return false;
    const char* szEnd = _strName.c_str() + _strName.size() - 4;
    return szEnd[0] == '.' && std::tolower(static_cast<unsigned char>(szEnd[1])) == 't' &&
           std::tolower(static_cast<unsigned char>(szEnd[2])) == 'g' && std::tolower(static_cast<unsigned char>(szEnd[3])) == 'a';
}

// The file a name stands for below a folder, when it exists (letter case resolved as the
// platform's paths are).
std::string fnExistingFile(const std::string& _strName, const std::string& _strFolder)
{
    std::string strPath = Plat_fnNormalizeSeparators(_strName);
    if (!_strFolder.empty() && !strPath.empty() && strPath.front() != '/')
    {
        std::string strFolder = Plat_fnNormalizeSeparators(_strFolder);
        if (strFolder.back() != '/')
            strFolder += '/';
        strPath = strFolder + strPath;
    }
    const std::string strResolved = Plat_fnResolvePath(strPath);
    std::error_code oError;
    return std::filesystem::is_regular_file(strResolved, oError) ? strResolved : std::string();
}

} // namespace

Scene_CSourceTexture* CDDSTexturePalette::m_fn_poLookUp(const std::string& _strName, const std::string& _strFolder)
{
    if (Scene_CSourceTexture* poKept = FindCached(_strName))
        return poKept;
    if (!fnEndsWithTga(_strName))
        return nullptr;
    std::string strFound = fnExistingFile(_strName.substr(0, _strName.size() - 4) + ".dds", _strFolder);
    if (strFound.empty())
        strFound = fnExistingFile(_strName, _strFolder);
    if (strFound.empty())
        return nullptr;
    Scene_TPointer<Scene_CSourceTexture> spTexture = new Scene_CSourceTexture(_strName);
    spTexture->SetFoundFile(strFound);
    SetTexture(_strName, spTexture.get());
    return spTexture.get();
}

Scene_CSourceTexture* CDDSTexturePalette::GetTexture(const std::string& _strName, const Scene_CTexture* /*_poHint*/)
{
    return m_fn_poLookUp(_strName, StageBuilder_GetDataPath());
}

Scene_CSourceTexture* CDDSTexturePalette::GetTexture(const std::string& _strName, const std::string& _strSearchPath)
{
    if (Scene_CSourceTexture* poTexture = m_fn_poLookUp(_strName, _strSearchPath))
        return poTexture;
    // Other names, and ".tga" names without a file, as every palette finds them (a texture
    // without file is drawn with the renderer's stand-in).
    return Scene_CTexturePalette::GetTexture(_strName, _strSearchPath);
}
