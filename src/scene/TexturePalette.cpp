// Textures shared by name between scenes.
#include "scene/TexturePalette.h"

#include "platform/FileSystem.h"

#include <filesystem>

// Resolves texture names to files and keeps one texture per name in m_mapTextures. GetTexture
// calls s_fn_strFindFile only while an entry is null; SetTexture can fill the entry beforehand,
// and FindCached looks without adding one.
std::string Scene_CTexturePalette::s_fn_strFindFile(const std::string& _strName, const std::string& _strSearchPath)
{
    if (_strName.empty())
        return {};
    std::string strPath = Plat_fnNormalizeSeparators(_strName);
    // A name starting with '/' skips the search folder.
    if (!_strSearchPath.empty() && strPath.front() != '/')
    {
        std::string strFolder = Plat_fnNormalizeSeparators(_strSearchPath);
        if (strFolder.back() != '/')
            strFolder += '/';
        strPath = strFolder + strPath;
    }
    const std::size_t uiDot = strPath.find_last_of('.');
    const std::size_t uiSlash = strPath.find_last_of('/');
    // Only a dot after the last slash starts an extension: "maps.v2/wall" stays whole and is tried
    // as "maps.v2/wall.dds", not "maps.dds".
    const std::string strStem = uiDot != std::string::npos && (uiSlash == std::string::npos || uiDot > uiSlash) ? strPath.substr(0, uiDot) : strPath;
    std::error_code oError;
    for (const std::string& rstrCandidate : {strStem + ".dds", strPath})
    {
        const std::string strResolved = Plat_fnResolvePath(rstrCandidate);
        // Passing oError makes a failed lookup return false instead of throwing, so the next
        // candidate is still tried.
        if (std::filesystem::is_regular_file(strResolved, oError))
            return strResolved;
    }
    return {};
}

Scene_CSourceTexture* Scene_CTexturePalette::GetTexture(const std::string& _strName, const std::string& _strSearchPath)
{
    Scene_TPointer<Scene_CSourceTexture>& rspTexture = m_mapTextures[_strName];
    if (!rspTexture)
    {
        rspTexture = new Scene_CSourceTexture(_strName);
        // A failed search stores an empty path and the texture stays cached, so later calls don't
        // search again, even with another search path.
        rspTexture->SetFoundFile(s_fn_strFindFile(_strName, _strSearchPath));
    }
    return rspTexture.get();
}

Scene_CSourceTexture* Scene_CTexturePalette::FindCached(const std::string& _strName) const
{
    const auto oFound = m_mapTextures.find(_strName);
    return oFound != m_mapTextures.end() ? oFound->second.get() : nullptr;
}

void Scene_CTexturePalette::SetTexture(const std::string& _strName, Scene_CSourceTexture* _poTexture)
{
    m_mapTextures[_strName] = _poTexture;
}
