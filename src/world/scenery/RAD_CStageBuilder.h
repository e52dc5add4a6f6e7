// Advertising surfaces: banners at stage starts and boards on podiums whose textures an
// advertising kit may fill with content it downloads. The stage builder knows which node and
// texture names make a surface and the kit cell of each; it registers the surfaces of a built
// stage as cells, gives them the downloaded content and reports each frame the screen size and
// viewing angle of every visible cell. One program-wide instance lives from start-up to
// shutdown. Without a kit that starts (the game's null kit) it stays inert.
#pragma once

#include "scene/Geometry.h"
#include "scene/TexturePalette.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Scene_CCamera;
class Scene_CObject;
class CStageData;

// What the kit is started with.
struct RAD_SKitSettings
{
    static constexpr std::size_t s_uiMaxFolderBytes = 512;
    std::int32_t m_iHeader = 160;
    std::string m_strContentFolder; // at most s_uiMaxFolderBytes bytes
    std::int32_t m_iContentRefreshMs = 900000;
    std::int32_t m_iReportPeriodMs = 300000;
    std::int32_t m_iMaxRequests = 20;
    std::int32_t m_iFlags = 1;
};

// One cell's content as the kit gives it: its id (0 while none), its size in bytes, and the
// bytes when a buffer of that size is given.
struct RAD_SContent
{
    std::uint64_t m_uiId = 0;
    std::uint32_t m_uiSize = 0;
    std::uint8_t* m_pucData = nullptr;
};

// The advertising kit: four operations. Start and GetCellContent answer 0 on success.
class RAD_CAdKit
{
public:
    virtual ~RAD_CAdKit() = default;
    virtual int Start(const RAD_SKitSettings& _roSettings) = 0;
    virtual void Stop(const RAD_SKitSettings& _roSettings) = 0;
    virtual int GetCellContent(const RAD_SKitSettings& _roSettings, std::int32_t _iCellId, RAD_SContent& _roContent) = 0;
    virtual int TrackCell(const RAD_SKitSettings& _roSettings, std::int32_t _iCellId, std::uint32_t _uiContentLow,
                          std::uint32_t _uiContentHigh, float _fScreenSize, float _fAngle) = 0;
};

// The game's kit: it never starts.
class RAD_CNullAdKit : public RAD_CAdKit
{
public:
    int Start(const RAD_SKitSettings&) override { return -1; }
    void Stop(const RAD_SKitSettings&) override {}
    int GetCellContent(const RAD_SKitSettings&, std::int32_t, RAD_SContent&) override { return -1; }
    int TrackCell(const RAD_SKitSettings&, std::int32_t, std::uint32_t, std::uint32_t, float, float) override { return 0; }
};

// One advertising cell: a geometry of four-vertex quads and the kit cell it shows.
class RAD_CStageBuilder;

class RAD_CObject
{
public:
    // Marks the geometry as kept and registered, loads the content and measures the surface.
    RAD_CObject(Scene_CGeometry* _poGeometry, std::int32_t _iCellId, RAD_CStageBuilder& _roBuilder);
    // The last quad of the geometry in world space: corners, centre, unit normal. A geometry
    // whose vertex count is not a positive multiple of 4 is reported and not measured.
    void ComputeGeometry();
    // The cell's downloaded texture as the base map of the geometry's texturing.
    void LoadContent(RAD_CStageBuilder& _roBuilder);

    Scene_TPointer<Scene_CGeometry> m_spGeometry;
    std::int32_t m_iCellId;
    float m_fLastScreenSize = 0.0f;
    float m_fLastAngle = 0.0f;
    bool m_bContentLoaded = false;
    Scene_CPoint3 m_oCenter;
    Scene_CPoint3 m_aoCorners[4];
    Scene_CPoint3 m_oNormal;
};

class RAD_CStageBuilder
{
public:
    static RAD_CStageBuilder* GetInstance();

    RAD_CStageBuilder(const std::string& _strContentFolder, bool _bEnable, std::unique_ptr<RAD_CAdKit> _poKit);
    ~RAD_CStageBuilder();
    RAD_CStageBuilder(const RAD_CStageBuilder&) = delete;
    RAD_CStageBuilder& operator=(const RAD_CStageBuilder&) = delete;

    bool IsRunning() const { return m_bRunning; }
    const RAD_SKitSettings& GetSettings() const { return m_oSettings; }
    // The race view's viewport as screen fractions.
    void SetViewParameters(float _fLeft, float _fRight, float _fTop, float _fBottom);
    void SetRegistrationDisabled(bool _bDisabled) { m_bRegistrationDisabled = _bDisabled; }

    // Registers every advertising surface of a built scene as a cell.
    void fnRegisterScene(Scene_CObject* _poRoot);
    // Unregisters the cells below the root; one cell by its geometry (reported when none).
    void fnUnRegisterObjects(Scene_CObject* _poRoot);
    void fnUnRegisterObject(Scene_CGeometry* _poGeometry);

    // Tracks every cell seen by the camera this frame; a cell that went out of sight reports
    // one last exposure of nothing.
    void UpdateVisibility(const Scene_CCamera& _roCamera);

    int fnGetNumCells() const { return static_cast<int>(m_vecObjects.size()); }
    // False, reported, for an index outside the cells.
    bool fnGetCellInfo(int _iIndex, std::int32_t& _riCellId, float& _rfScreenSize, float& _rfAngle) const;
    bool fnGotoCell(int _iIndex, Scene_CPoint3& _roCenter, Scene_CPoint3& _roNormal) const;
    // The file of the cell's content, downloaded once per cell id; empty while there is none.
    std::string fnLoadTexture(std::int32_t _iCellId);
    // The kit's answer to tracking the cell; 0 when not running or the cell has no content.
    int fnTrackCell(std::int32_t _iCellId, float _fScreenSize, float _fAngle);

    Scene_CTexturePalette& GetTexturePalette() { return *m_spPalette; }
    const std::vector<std::unique_ptr<RAD_CObject>>& GetObjects() const { return m_vecObjects; }

    // The extra data that marks a registered geometry.
    static constexpr const char* s_szMarker = "RAD";

private:
    void m_fn_vRegisterBelow(Scene_CObject& _roObject, const std::string& _strNode, int& _riAdded);
    void m_fn_vRegisterGeometries(Scene_CObject& _roObject, std::int32_t _iCellId, int& _riAdded);

    std::string m_strContentFolder;
    RAD_SKitSettings m_oSettings;
    std::unique_ptr<RAD_CAdKit> m_poKit;
    bool m_bRunning = false;
    std::map<std::uint64_t, RAD_SContent> m_mapContent;
    std::multimap<std::string, std::string> m_mapSurfaces;
    std::map<std::pair<std::string, std::string>, std::int32_t> m_mapCellIds;
    std::vector<std::unique_ptr<RAD_CObject>> m_vecObjects;
    Scene_TPointer<Scene_CTexturePalette> m_spPalette;
    float m_fLeft = 0.0f;
    float m_fRight = 1.0f;
    float m_fTop = 0.0f;
    float m_fBottom = 1.0f;
    bool m_bRegistrationDisabled = false;
};

// The program-wide instance: made at start (the null kit unless one is given), deleted at
// shutdown.
void RAD_CStageBuilder_Create(const std::string& _strContentFolder, bool _bEnable, std::unique_ptr<RAD_CAdKit> _poKit = nullptr);
void RAD_CStageBuilder_Destroy();

// Each frame: the cells' visibility, then the current light preset's glare.
void RAD_UpdateCellVisibility(const CStageData& _roStage, const Scene_CCamera& _roCamera);
// Unregisters the advertising surfaces below the root (a stage scene about to go).
void World_fnUnRegisterAdObjects(Scene_CObject* _poRoot);
