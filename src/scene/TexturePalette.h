// The textures of the scenes loaded with one palette, shared by name: the first scene that
// names a texture finds its file, the later ones take the same texture. A name is looked for
// under the search path (separators normalised, names matched without regard to case where
// they do not exist as written), a ".dds" file before the file named.
#pragma once

#include "scene/SourceTexture.h"

#include <map>
#include <string>

class Scene_CTexturePalette : public Scene_CRefObject
{
public:
    // The texture of that name, found under _strSearchPath (a folder, empty for the working one).
    // Palettes of other subsystems may look for files their own way.
    virtual Scene_CSourceTexture* GetTexture(const std::string& _strName, const std::string& _strSearchPath);
    int GetTextureCount() const { return static_cast<int>(m_mapTextures.size()); }
    // The texture entered under a name, or null; entering one replaces the one held.
    Scene_CSourceTexture* FindCached(const std::string& _strName) const;
    void SetTexture(const std::string& _strName, Scene_CSourceTexture* _poTexture);

    // The file a texture name stands for under a folder: "x.dds" when it exists, else the name
    // itself when it exists, else empty.
    static std::string s_fn_strFindFile(const std::string& _strName, const std::string& _strSearchPath);

private:
    std::map<std::string, Scene_TPointer<Scene_CSourceTexture>> m_mapTextures;
};
