// CLandscapeSettings: the terrain of a stage as its description sets it (the landscape values, the
// climate textures and the build flags). The terrain itself (the height grid and what is built on
// it) derives from it in the 3D world's landscape, which registers a factory here; without one
// (headless game, race server) the stage keeps these settings and nothing more.
#pragma once

#include "scene/Point3.h"
#include "stage/ForestDesc.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CStageData;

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
    // An empty landscape with the default values, owned by _poOwner.
    explicit CLandscapeSettings(CStageData* _poOwner);
    virtual ~CLandscapeSettings() = default;

    CStageData* fnGetOwner() const { return m_poOwner; }
    void fnSetOwner(CStageData* _poOwner) { m_poOwner = _poOwner; }
    // A copy of the landscape owned by _poOwner.
    virtual std::unique_ptr<CLandscapeSettings> m_fn_poCopy(CStageData* _poOwner) const;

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

    // The settings alone (what a copy of a terrain takes over).
    CLandscapeSettings(const CLandscapeSettings&) = default;
    CLandscapeSettings& operator=(const CLandscapeSettings&) = default;

private:
    CStageData* m_poOwner;
    std::string m_astrTextures[CLandscape_eNumTextures];
    unsigned m_uiBuildFlags = 0;
    ForestDesc m_oForestDesc;
    std::map<std::pair<int, int>, CForestTreeLists> m_mapTreeLists;
};

// How a stage object makes its landscape: the 3D world installs the factory of its terrain; null
// (the default) gives the plain settings.
using CLandscapeFactory = std::unique_ptr<CLandscapeSettings> (*)(CStageData* _poOwner);
void CLandscape_fnSetFactory(CLandscapeFactory _pfnFactory);
// A new landscape owned by _poOwner, by the installed factory or else the plain settings.
std::unique_ptr<CLandscapeSettings> CLandscape_fnCreate(CStageData* _poOwner);
