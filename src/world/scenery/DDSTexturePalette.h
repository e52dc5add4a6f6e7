// The texture palette of the stage builder's scene streams: a texture named ".tga" is read from
// the ".dds" file of the same name when one stands beside it, else from the ".tga" itself, and is
// kept under the name asked for. Names of other kinds are answered from the palette only.
#pragma once

#include "scene/TexturePalette.h"

#include <string>

class CDDSTexturePalette : public Scene_CTexturePalette
{
public:
    CDDSTexturePalette() = default;
    ~CDDSTexturePalette() override = default;

    // The texture of a name (relative names below the stage builder's data folder), or null:
    // the one kept under that name; else, for a ".tga" name in any letter case, a new texture of
    // its ".dds" twin or of itself, whichever exists first, kept under the name. Any other name
    // not kept gives null without looking at the disk. The hint is not used.
    Scene_CSourceTexture* GetTexture(const std::string& _strName, const Scene_CTexture* _poHint);
    Scene_CSourceTexture* GetTexture(const std::string& _strName) { return GetTexture(_strName, static_cast<const Scene_CTexture*>(nullptr)); }

    // For the scene stream: the same lookup below the stream's folder; any other name is found
    // as every palette finds it, and a name without file still gives a texture (drawn with the
    // renderer's stand-in), so that a missing picture never refuses the whole scene.
    Scene_CSourceTexture* GetTexture(const std::string& _strName, const std::string& _strSearchPath) override;

private:
    Scene_CSourceTexture* m_fn_poLookUp(const std::string& _strName, const std::string& _strFolder);
};
