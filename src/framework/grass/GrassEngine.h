// The grass field's engine: what the configuration file sets (maps of the atlas, ranges and
// switches of the blades' random factors, the fade), the blade pass that gives every blade its
// map and factors, the grid of regions the blades are sorted into, and the camera's view of the
// field: the billboard corners the blades face it with, the volume it sees and the regions in
// that volume. The mesh pool above it fills meshes with the regions in view.
#pragma once

#include "framework/grass/GrassLayer.h"

#include "scene/Point3.h"

#include <array>
#include <string>
#include <vector>

class GrassEngine
{
public:
    // The random switches, in the order the engine keeps them.
    enum ERandom
    {
        eRandomWidth,
        eRandomHeight,
        eRandomMap,
        eRandomWind,
        eRandomNoise,
        eRandomCount,
    };
    // A plane of the culling volume: a point X lies outside when n . X + d > 0.
    struct SPlane
    {
        Scene_CPoint3 m_oNormal;
        float m_fD = 0.0f;
    };
    static constexpr int s_iPlaneCount = 5;

    GrassEngine();
    virtual ~GrassEngine();
    GrassEngine(const GrassEngine&) = delete;
    GrassEngine& operator=(const GrassEngine&) = delete;

    // The regions, row-major (column + row x columns); _riCount gets their number (0 before the
    // first build).
    GrassRegion* GetRegions(int& _riCount);
    void GetFadeDistances(float& _rfBeginAlphaDistance, float& _rfAlphaRange) const;
    // Stored as given: the fade then ends at begin + range.
    void SetFadeDistances(float _fBeginAlphaDistance, float _fAlphaRange);
    const Scene_CPoint3& GetWindDirection() const { return m_oWindVector; }
    const Scene_CPoint3& GetCameraPosition() const { return m_oCameraPosition; }
    // Aspect := _fA; field of view := (_fA x _fB) degrees, turned into radians.
    void SetPerspective(float _fA, float _fB);
    // Destroys the regions with their blocks; columns and rows keep their values.
    void ReleaseRegions();

    const std::vector<GrassMap>& GetMaps() const { return m_vecMaps; }
    int GetTotalChance() const { return m_iTotalChance; }
    const std::string& GetTexturePath() const { return m_strTexturePath; }
    const std::array<float, 2>& GetWidthRange() const { return m_afWidthRange; }
    const std::array<float, 2>& GetHeightRange() const { return m_afHeightRange; }
    const std::array<float, 2>& GetNoiseRange() const { return m_afNoiseRange; }
    const std::array<float, 2>& GetWindRange() const { return m_afWindRange; }
    bool IsRandom(ERandom _eSwitch) const { return m_aiRandom[_eSwitch] != 0; }
    bool IsMipmapping() const { return m_iMipmapping != 0; }
    int GetColumns() const { return m_iColumns; }
    int GetRows() const { return m_iRows; }
    // The camera-facing quad's corners: 0 and 1 on top, 2 and 3 at the foot.
    const std::array<Scene_CPoint3, 4>& GetBillboardCorners() const { return m_aoBillboardCorners; }
    const std::array<SPlane, s_iPlaneCount>& GetCullingPlanes() const { return m_aoPlanes; }
    // The XY box of the culling volume: min x, min y, max x, max y.
    const std::array<float, 4>& GetCullingBox() const { return m_afCullingBox; }
    bool IsAllCulled() const { return m_bAllCulled; }
    const Scene_CPoint3& GetBoundsMin() const { return m_oBoundsMin; }
    const Scene_CPoint3& GetBoundsMax() const { return m_oBoundsMax; }

protected:
    // The blade pass: widens the bounds by every blade and draws the factors the random
    // switches ask for, each applied once (generator seeded 0, so one field always comes out
    // the same). A blade whose position is no number is left out of the bounds.
    void m_fn_vDrawBlades(std::vector<GrassLayer>& _rvecBlades);
    // The grid of columns x rows over the bounds, the blades sorted into it. False, reported,
    // when the bounds or the region size cannot make one (no regions then).
    bool m_fn_bBuildRegions(const std::vector<GrassLayer>& _rvecBlades, float _fRegionSize);
    // The region cell of an x (column) or y (row) in the bounds: -1 below, the count above.
    int m_fn_iCellOf(float _fValue, float _fMin, float _fMax, int _iCount) const;
    // The camera's basis, the billboard corners and the culling volume.
    void m_fn_vSetView(const Scene_CPoint3& _roUp, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roRight,
                       const Scene_CPoint3& _roPosition);
    // Marks the regions the culling volume cannot see; sets the candidate cells.
    void m_fn_vCullRegions();

    std::vector<GrassMap> m_vecMaps;
    int m_iTotalChance = 0;
    std::string m_strTexturePath;
    std::array<float, 2> m_afNoiseRange{-0.2f, 0.2f};
    std::array<float, 2> m_afWindRange{0.05f, 0.15f};
    std::array<float, 2> m_afWidthRange{0.6f, 0.6f};
    std::array<float, 2> m_afHeightRange{0.25f, 0.55f};
    std::array<int, eRandomCount> m_aiRandom{1, 1, 1, 1, 1};
    int m_iMipmapping = 1;
    float m_fBeginAlphaDistance = 100.0f;
    float m_fAlphaRange = 37.5f;
    std::array<Scene_CPoint3, 4> m_aoBillboardCorners{};
    Scene_CPoint3 m_oWindVector{1.0f, 0.3f, 0.0f};
    float m_fWindReset = 0.0f;
    int m_iRegionCount = 0;
    int m_iColumns = 0;
    int m_iRows = 0;
    std::vector<GrassRegion> m_vecRegions;
    Scene_CPoint3 m_oCameraBack{0.0f, 1.0f, 0.0f};
    Scene_CPoint3 m_oCameraRight{1.0f, 0.0f, 0.0f};
    Scene_CPoint3 m_oCameraUp{0.0f, 0.0f, 1.0f};
    Scene_CPoint3 m_oCameraPosition{0.0f, 0.0f, 0.0f};
    float m_fFieldOfView = 0.7853981f;
    float m_fAspect = 1.3333334f;
    std::array<float, 4> m_afCullingBox{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    std::array<SPlane, s_iPlaneCount> m_aoPlanes{};
    Scene_CPoint3 m_oBoundsMin{0.0f, 0.0f, 0.0f};
    Scene_CPoint3 m_oBoundsMax{1.0f, 1.0f, 1.0f};
    // First and last region cell of the culling box: [0] columns, [1] rows.
    std::array<std::array<int, 2>, 2> m_aaiCandidates{};
    bool m_bAllCulled = false;
};
