// Menu_CEngine: the centre of the script-driven menus. It owns every kit, every single
// material, the pool of sprites, the two shared 2D lists sprites write their quads into while
// they draw, the menu camera and projection, its viewport with the screen factors that map the
// 1024 × 768 design space onto it, the menu cursor and one video, and the header display list
// the game runs first every frame. It talks to the renderer only through the draw device.
#pragma once

#include "gui/draw/Device.h"
#include "gui/draw3d/Camera.h"
#include "gui/menu/MenuHandles.h"
#include "gui/menu/MenuKitKinds.h"
#include "gui/menu/MenuSprite.h"

#include "core/memory/MemBlock.h"
#include "core/tools/IndexSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Menu_CKit;
class Menu_CSingleMaterial;
class Menu_CSpriteMap;

// The cursor record of codes 19 and 20.
struct Menu_CCursor
{
    Menu_CSpriteMap* m_poMap = nullptr;
    std::int32_t m_bAcquired = 0; // the cursor acquired its map and must release it
    MultiAPI_CMaterial* m_poMaterial = nullptr;
    std::int32_t m_aiSpare[2] = {};
    std::int32_t x = 0;
    std::int32_t y = 0;
};

constexpr int MENU_VIDEO_NAME_SIZE = 1024;

// The video record of codes 12 to 18.
struct Menu_CVideo
{
    std::int32_t m_aiSpare[2] = {};
    double m_dPosition = 0.0;
    std::int32_t m_bEnded = 0;            // written by the device on code 17
    MultiAPI_CTexture* m_poTexture = nullptr; // null while no video is open
    char m_szName[MENU_VIDEO_NAME_SIZE] = {};
};

// A shared 2D list and the storage behind it.
struct Menu_C2DBuffer
{
    MultiAPI_CPrimitiveList m_oList;
    std::int32_t m_iCapacity = 0; // in quads
    std::vector<std::uint8_t> m_vecVertices;
    std::vector<std::uint16_t> m_vecIndices;
};

// The design screen the menus are laid out on.
constexpr float MENU_DESIGN_WIDTH = 1024.0f;
constexpr float MENU_DESIGN_HEIGHT = 768.0f;
constexpr int MENU_HEADER_COMMANDS = 6;
// Quads a 16-bit index can reach (4 vertices each).
constexpr int MENU_2D_MAX_QUADS = 16384;

class Menu_CEngine
{
public:
    // Makes a sprite of a kind; by default the five menu sprites.
    using TSpriteFactory = std::function<Menu_CSprite*(Menu_CEngine*, Menu_ESpriteKind)>;
    // Makes a kit of a kind (engine, kind, id, texture-load mode, on-demand flag); by default
    // font and mesh kits, and the base kit for material kits.
    using TKitFactory = std::function<Menu_CKit*(Menu_CEngine*, Menu_EKitKind, std::int32_t, std::int32_t, std::int32_t)>;

    // Opens "Menu engine Memory Block" (128 MB) and sets the defaults.
    Menu_CEngine();
    ~Menu_CEngine();
    Menu_CEngine(const Menu_CEngine&) = delete;
    Menu_CEngine& operator=(const Menu_CEngine&) = delete;

    // The game passes its device, the back buffer's viewport, 128, 65535, 32, 1.0, 3000.0, 1.
    // A missing viewport or device, or maxima that are not positive, are reported and leave
    // the engine as it was; so does a second call.
    void m_fn_vInit(MultiAPI_CDevice* _poDevice, const Menu_CViewport* _poViewport, std::int32_t _iMaxKits,
                    std::int32_t _iMaxSprites, std::int32_t _iTextureFormatMode, float _fNear, float _fFar,
                    std::int32_t _bMultiStage, std::int32_t _iUnused = 0);
    bool m_fn_bIsInitialised() const { return m_poDevice != nullptr; }

    // Sprites under the lowest free id; null after "MenuEngine : Sprite buffer full !".
    Menu_CSprite* m_fn_poNewSprite2D() { return m_fn_poNewSprite(Menu_eSprite_2D); }
    Menu_CSprite* m_fn_poNewSprite2DUT() { return m_fn_poNewSprite(Menu_eSprite_2DUT); }
    Menu_CSprite* m_fn_poNewSpriteGraph() { return m_fn_poNewSprite(Menu_eSprite_Graph); }
    Menu_CSprite* m_fn_poNewSprite3D() { return m_fn_poNewSprite(Menu_eSprite_3D); }
    Menu_CSprite* m_fn_poNewSpriteViewport() { return m_fn_poNewSprite(Menu_eSprite_Viewport); }
    Menu_CSprite* m_fn_poNewSprite(Menu_ESpriteKind _eKind);
    // Gives a sprite back: 2D sprites go to the pool, the others are deleted. Null is ignored.
    void m_fn_vReleaseSprite(Menu_CSprite* _poSprite);
    Menu_CSprite* m_fn_poGetSprite(std::int32_t _iId) const;
    std::int32_t m_fn_iGetNumSprites() const { return m_i32NumSprites; }
    std::int32_t m_fn_iGetLastFreeSprite() const { return m_iLastFreeSprite; }

    // Kits: made, registered and loaded; null after "MenuEngine : Bad parameter !" (no name)
    // or "MenuEngine : Kit buffer full !".
    Menu_CKit* m_fn_poLoadFontKit(const char* _szDirectory, std::int32_t _iLoadMode, std::int32_t _bOnDemand);
    Menu_CKit* m_fn_poLoadMaterialKit(const char* _szFile, std::int32_t _iLoadMode, std::int32_t _bOnDemand);
    Menu_CKit* m_fn_poLoadMeshKit(const char* _szFile);
    void m_fn_vDeleteKit(Menu_CKit* _poKit);
    Menu_CKit* m_fn_poGetKit(std::int32_t _iId) const;
    std::int32_t m_fn_iGetNumKits() const { return m_i32NumKits; }
    // The kit whose mesh scene has this file name (exact, case-sensitive); null after
    // "Kit %s not found !".
    Menu_CKit* m_fn_poFindKitBySceneFile(const char* _szFileName) const;

    // A single material under the lowest free id, its texture loaded and its map prepared;
    // null after "bad index". Released: its texture goes and it is deleted.
    Menu_CSingleMaterial* m_fn_poCreateSingle(const char* _szFileName, std::int32_t _iWidth, std::int32_t _iHeight,
                                              float _fLeft, float _fTop, float _fRight, float _fBottom,
                                              std::int32_t _iLoadMode);
    void m_fn_vReleaseSingle(Menu_CSingleMaterial* _poSingle);
    std::int32_t m_fn_iGetNumSingles() const { return m_i32NumMaterials; }

    // The cursor.
    void m_fn_vSetMouseMaterial(Menu_CSpriteMap* _poMap);
    void m_fn_vSetMouseArea(Menu_CSpriteMap* _poMap, std::int32_t _iArea);
    // The cursor at a position of the window's client area (code 20).
    void m_fn_vSetMousePosition(std::int32_t _iX, std::int32_t _iY);
    void m_fn_vShowMouse();
    void m_fn_vHideMouse();
    Menu_CCursor* m_fn_poGetCursor() { return m_poMouse.get(); }

    // The video.
    void m_fn_vInitVideo(MultiAPI_CTexture* _poTexture, const char* _szFileName);
    void m_fn_vCloseVideo();
    void m_fn_vPlayVideo();
    void m_fn_vStopVideo();
    bool m_fn_bIsVideoEnded();
    Menu_CVideo* m_fn_poGetVideo() { return m_poVideo.get(); }

    std::int32_t m_fn_iGetViewportWidth() const;
    std::int32_t m_fn_iGetViewportHeight() const;
    // Stores the two values, takes the viewport, refreshes every kit, then recomputes the
    // screen factors (the maps refreshed keep the previous factors until their next refresh).
    void m_fn_vResetViewport(const Menu_CViewport* _poViewport, std::int32_t _iTextureFormatMode, std::int32_t _bMultiStage);
    // "%i sprites" and each live sprite's line, to the run log.
    void m_fn_vDump();

    // The shared lists: grown to hold n quads, 16 at a time, never shrunk.
    void m_fn_vGrow2DBuffer(std::int32_t _iQuads) { m_fn_vGrow(m_o2DBuffer, _iQuads); }
    void m_fn_vGrow2DUTBuffer(std::int32_t _iQuads) { m_fn_vGrow(m_o2DUTBuffer, _iQuads); }
    Menu_C2DBuffer* m_fn_poGet2DBuffer() { return &m_o2DBuffer; }
    Menu_C2DBuffer* m_fn_poGet2DUTBuffer() { return &m_o2DUTBuffer; }

    // The handles the menu scripts hold; an object's handle goes when the engine lets it go.
    Menu_CHandles& m_fn_roGetHandles() { return m_oHandles; }

    MultiAPI_CCommand* m_fn_poGetHeaderList() { return m_aoHeader; }
    MultiAPI_CCommand* m_fn_poGetSpareCommand() { return &m_oSpareCommand; }
    MultiAPI_CDevice* m_fn_poGetDevice() const { return m_poDevice; }
    Mem_CBlock* m_fn_poGetMemoryBlock() { return &m_oMemoryBlock; }
    const Menu_CViewport* m_fn_poGetViewport() const { return m_poViewport.get(); }
    // The viewport record the header list and viewport sprites send.
    Menu_CViewport* m_fn_poGetViewportRecord() { return m_poViewport.get(); }
    Draw3D_CCamera* m_fn_poGetCamera() { return m_poCamera.get(); }
    Draw3D_CProjection* m_fn_poGetProjection() { return m_poProjection.get(); }
    // Factors a script sets, stored as given (zero or negative too); the reset gives back
    // viewport width / 1024 and height / 768.
    void m_fn_vSetScreenFactors(float _fX, float _fY)
    {
        m_fScreenFactorX = _fX;
        m_fScreenFactorY = _fY;
    }
    void m_fn_vResetScreenFactors()
    {
        if (m_poViewport != nullptr)
            m_fn_vComputeScreenFactors();
    }
    float m_fn_fGetScreenFactorX() const { return m_fScreenFactorX; }
    float m_fn_fGetScreenFactorY() const { return m_fScreenFactorY; }
    std::int32_t m_fn_iGet2DFormat() const { return m_i2DFormat; }
    std::int32_t m_fn_iGet2DUTFormat() const { return m_i2DUTFormat; }
    std::int32_t m_fn_iGetTextureFormatMode() const { return m_iTextureFormatMode; }
    std::int32_t m_fn_bGetMultiStage() const { return m_bMultiStage; }
    std::int32_t m_fn_iGetMaxKits() const { return m_i32MaxKits; }
    std::int32_t m_fn_iGetMaxSprites() const { return m_i32MaxSprites; }
    std::int32_t m_fn_iGetMaxMaterials() const { return m_i32MaxMaterials; }

    std::int32_t m_fn_bGetFlip() const { return m_bFlip; }
    void m_fn_vSetFlip(std::int32_t _bFlip) { m_bFlip = _bFlip; }
    float m_fn_fGetSpeedFactor() const { return m_fSpeedFactor; }
    void m_fn_vSetSpeedFactor(float _fFactor) { m_fSpeedFactor = _fFactor; }
    std::int32_t m_fn_iGetDefaultColorShading() const { return m_iDefaultColorShading; }
    std::int32_t m_fn_iGetDefaultAlphaShading() const { return m_iDefaultAlphaShading; }
    void m_fn_vSetDefaultShading(std::int32_t _iColor, std::int32_t _iAlpha)
    {
        m_iDefaultColorShading = _iColor;
        m_iDefaultAlphaShading = _iAlpha;
    }
    std::int32_t m_fn_iGetDefaultBlending() const { return m_iDefaultBlending; }
    void m_fn_vSetDefaultBlending(std::int32_t _iBlend) { m_iDefaultBlending = _iBlend; }

    void m_fn_vSetSpriteFactory(TSpriteFactory _fnFactory) { m_fnSpriteFactory = std::move(_fnFactory); }
    void m_fn_vSetKitFactory(TKitFactory _fnFactory) { m_fnKitFactory = std::move(_fnFactory); }

private:
    Menu_CKit* m_fn_poLoadKit(Menu_EKitKind _eKind, const char* _szName, std::int32_t _iLoadMode, std::int32_t _bOnDemand);
    void m_fn_vGrow(Menu_C2DBuffer& _roBuffer, std::int32_t _iQuads);
    // Before a kit or single goes: the sprites and the cursor that show one of its maps or
    // meshes let it go (reported), so that none keeps a pointer to what is freed.
    void m_fn_vDetachFrom(const Menu_CKit* _poKit, const Menu_CSingleMaterial* _poSingle);
    void m_fn_vComputeScreenFactors();
    // The default makers of sprites and kits.
    void m_fn_vInstallMakers();
    // The video is open; reported ("MenuEngine : Video not initialized !") when not.
    bool m_fn_bCheckVideo() const;

    MultiAPI_CDevice* m_poDevice = nullptr;
    std::int32_t m_bFlip = 0;
    std::int32_t m_i2DFormat = 0;
    std::int32_t m_i2DUTFormat = 0;
    std::int32_t m_iDefaultColorShading = 17;
    std::int32_t m_iDefaultAlphaShading = 17;
    std::int32_t m_iDefaultBlending = 4;
    std::int32_t m_i32MaxSprites = 0;
    std::int32_t m_i32NumSprites = 0;
    std::unique_ptr<Basic_CIndexSet> m_poSpriteIds;
    std::vector<Menu_CSprite*> m_apoSprite;
    Menu_C2DBuffer m_o2DBuffer;
    Menu_C2DBuffer m_o2DUTBuffer;
    float m_fSpeedFactor = 1.0f;
    std::unique_ptr<Menu_CCursor> m_poMouse;
    std::unique_ptr<Menu_CVideo> m_poVideo;
    std::int32_t m_iTextureFormatMode = 32;
    std::int32_t m_bMultiStage = 1;
    std::int32_t m_i32MaxKits = 0;
    std::int32_t m_i32NumKits = 0;
    std::unique_ptr<Basic_CIndexSet> m_poKitIds;
    std::vector<Menu_CKit*> m_apKit;
    std::int32_t m_i32MaxMaterials = 0;
    std::int32_t m_i32NumMaterials = 0;
    std::unique_ptr<Basic_CIndexSet> m_poSingleIds;
    std::vector<Menu_CSingleMaterial*> m_apSingle;
    std::unique_ptr<Draw3D_CProjection> m_poProjection;
    std::unique_ptr<Draw3D_CCamera> m_poCamera;
    std::unique_ptr<Menu_CViewport> m_poViewport;
    std::int32_t m_iCullNone = MultiAPI_ECull_None;
    std::int32_t m_iAlphaReference = 64;
    float m_fScreenFactorX = 1.0f;
    float m_fScreenFactorY = 1.0f;
    Mem_CBlock m_oMemoryBlock;
    MultiAPI_CCommand m_oSpareCommand;
    MultiAPI_CCommand m_aoHeader[MENU_HEADER_COMMANDS];
    std::int32_t m_iLastFreeSprite = -1;
    std::vector<Menu_CSprite*> m_apoFreeSprite;
    TSpriteFactory m_fnSpriteFactory;
    TKitFactory m_fnKitFactory;
    Menu_CHandles m_oHandles;
};
