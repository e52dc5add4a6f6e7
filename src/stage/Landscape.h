// CLandscape: the terrain of a stage as its description sets it (the landscape values, the
// climate textures and the build flags). The terrain itself is built elsewhere; until then
// this is the landscape's data and nothing more.
#pragma once

#include <memory>
#include <string>

class CStageData;

// Climate texture slots: the ground textures, then the specular maps of three of them.
enum CLandscape_ETexture
{
    CLandscape_eTexture_Sand = 0,
    CLandscape_eTexture_Land,
    CLandscape_eTexture_Slope,
    CLandscape_eTexture_SlopeHigh,
    CLandscape_eTexture_BeforeSnow,
    CLandscape_eTexture_Snow,
    CLandscape_eTexture_Field1,
    CLandscape_eTexture_Field2,
    CLandscape_eTexture_LandSpecular,
    CLandscape_eTexture_SlopeHighSpecular,
    CLandscape_eTexture_SnowSpecular,
    CLandscape_eNumTextures,
};

class CLandscape
{
public:
    // An empty landscape with the default values, owned by _poOwner.
    explicit CLandscape(CStageData* _poOwner);

    CStageData* fnGetOwner() const { return m_poOwner; }
    void fnSetOwner(CStageData* _poOwner) { m_poOwner = _poOwner; }
    // A copy of the landscape owned by _poOwner.
    std::unique_ptr<CLandscape> m_fn_poCopy(CStageData* _poOwner) const;

    // The landscape values of the stage file.
    float m_fSnowHeight = 2000.0f;
    float m_fFieldHeightMax = 400.0f;
    float m_fCloudHeight = 450.0f;
    float m_fStageAvgHeight = 800.0f;
    float m_fTerrainNoiseScale = 2000.0f;
    float m_fTerrainNoisePersistance = 0.5f;
    int m_iTerrainNoiseNumOctaves = 8;
    float m_fSubdivideDisplaceCoeff = 1.0f;

    const std::string& fnGetTexture(int _iSlot) const;
    void fnSetTexture(int _iSlot, const std::string& _strFile);

    // What the last build made (terrain, forests, fields...); a loaded stage starts with none.
    unsigned fnGetBuildFlags() const { return m_uiBuildFlags; }
    void fnSetBuildFlags(unsigned _uiFlags) { m_uiBuildFlags = _uiFlags; }
    void fnClearBuildFlags() { m_uiBuildFlags = 0; }

private:
    CStageData* m_poOwner;
    std::string m_astrTextures[CLandscape_eNumTextures];
    unsigned m_uiBuildFlags = 0;
};
