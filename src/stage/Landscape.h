// CLandscapeSettings: the terrain of a stage as its description sets it (the landscape values, the
// climate textures and the build flags). The stage keeps these settings and nothing more; the
// terrain itself (the height grid and what is built on it) is the 3D world's, made by the stage
// build from a copy of them and held with the rest of the built scene.
#pragma once

#include "scene/Point3.h"
#include "stage/ForestDesc.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The trees placed by hand for one tree type of a kit: with the forests option at 1 one list of
// positions, above 1 two lists and values (starting at -1) for the forest build.
struct CForestTreeLists
{
    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CPoint3> m_vecPositions1;
    std::vector<Scene_CPoint3> m_vecPositions2;
    std::vector<float> m_vecValues;
};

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

class CLandscapeSettings
{
public:
    // The default values, no textures, no forest and no build flags.
    CLandscapeSettings() = default;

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

    // The forest description and the hand-placed trees, by (kit, tree index).
    ForestDesc& fnGetForestDesc() { return m_oForestDesc; }
    std::map<std::pair<int, int>, CForestTreeLists>& fnGetTreeLists() { return m_mapTreeLists; }

    // What the last build made (terrain, forests, fields...); a loaded stage starts with none.
    unsigned fnGetBuildFlags() const { return m_uiBuildFlags; }
    void fnSetBuildFlags(unsigned _uiFlags) { m_uiBuildFlags = _uiFlags; }
    void fnClearBuildFlags() { m_uiBuildFlags = 0; }

    // The settings alone (what a stage's copy and the terrain built from them take over).
    CLandscapeSettings(const CLandscapeSettings&) = default;
    CLandscapeSettings& operator=(const CLandscapeSettings&) = default;

private:
    std::string m_astrTextures[CLandscape_eNumTextures];
    unsigned m_uiBuildFlags = 0;
    ForestDesc m_oForestDesc;
    std::map<std::pair<int, int>, CForestTreeLists> m_mapTreeLists;
};
