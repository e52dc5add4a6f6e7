// Forest placement's inputs for tests and benchmarks: tree models standing in for a forest
// controller's, a forest kit of one altitude band, a straight road whose points the landscape's
// vertices keep, and a culture map of chosen colours.
#pragma once

#include "world/landscape/Landscape.h"

#include <functional>
#include <vector>

// Models of fixed footprint and box, one slot per (type, variant); a slot can be left empty.
class WorldTestkit_CForestModels : public LandscapeForestModels
{
public:
    WorldTestkit_CForestModels(int _iTypes, int _iPerType, float _fFootprint = 3.0f)
        : m_iPerType(_iPerType), m_vecFootprints(static_cast<std::size_t>(_iTypes * _iPerType), _fFootprint),
          m_vecPresent(static_cast<std::size_t>(_iTypes * _iPerType), true)
    {
    }
    int GetNumSeedsByTree() const override { return m_iPerType; }
    int GetNumModels() const override { return static_cast<int>(m_vecFootprints.size()); }
    bool HasModel(int _iModel) const override
    {
        return _iModel >= 0 && _iModel < GetNumModels() && m_vecPresent[static_cast<std::size_t>(_iModel)];
    }
    float GetFootprintSize(int _iModel) const override { return m_vecFootprints[static_cast<std::size_t>(_iModel)]; }
    Scene_CPoint3 GetBoundingBoxSize(int) const override { return m_oBox; }

    int m_iPerType;
    std::vector<float> m_vecFootprints;
    std::vector<bool> m_vecPresent;
    Scene_CPoint3 m_oBox{4.0f, 4.0f, 12.0f};
};

// A kit of _iTrees species sharing one band up to _fAltitudeMax in equal shares.
ForestDesc::KitDesc WorldTestkit_fnMakeForestKit(int _iTrees, float _fAltitudeMax, float _fDensity = 0.15f);

// A straight road from A to B, sampled every _fStep: its points kept by every vertex within a
// cell's diagonal + 15 of them (as the race path leaves them) and by the landscape's list.
void WorldTestkit_fnAddStraightRoad(CLandscape& _roLandscape, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, float _fStep);

// An RGB24 culture map whose texel (x, y) has the colour 0xRRGGBB of the function, given to the
// hedged-field climate of the landscape.
Render_PPixelData WorldTestkit_fnMakeCultureMap(int _iWidth, int _iHeight, const std::function<std::uint32_t(int, int)>& _rfnColour);
void WorldTestkit_fnSetCultureMap(CLandscape& _roLandscape, Render_PPixelData _spMap);

// A stage of the season prepared as the stage build leaves it for forest placement: its race
// path laid on its waypoints, pressed as one road into a 256-cell landscape of its bounds widened
// by 1200 and modelled, its road points stored (with the hedged-field strips along them), the
// fields laid out; climates, cultures and the forest kit read from the data folder.
struct WorldTestkit_SAuthoredForests
{
    Scene_TPointer<Scene_CNode> m_spScene;
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CLandscape> m_poLandscape;
    ForestDesc m_oDesc;
    ForestDesc::KitDesc m_oKit;
    std::unique_ptr<WorldTestkit_CForestModels> m_poModels;
};
// _strDataFolder ends with '/'; false (reported) when the stage or the forest kit cannot be read.
bool WorldTestkit_fnPrepareAuthoredForests(const std::string& _strStageFile, const std::string& _strDataFolder,
                                           WorldTestkit_SAuthoredForests& _roOut);
