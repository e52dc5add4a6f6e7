// Kits, the units in which the menus load their graphics, and single materials. The base kit
// keeps the state, the texture use count and the two lists the device runs when the textures
// come and go; a font kit is a folder of NFF fonts (one sprite map each); a mesh kit holds the
// sprite meshes its 3D sprites show. A single material is one picture file turned into a
// one-area sprite map.
#pragma once

#include "gui/draw/Command.h"
#include "gui/menu/MenuKitKinds.h"
#include "gui/menu/MenuSpriteMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Draw3D_CAnim;
class Draw3D_CAnimInstance;
class Draw3D_CWorld;
class Menu_CEngine;
class Mem_CBlock;
struct Draw3D_SAnimBufferArgs;

// The animation buffer's arguments a kit builds its scene with: the engine's texture format
// and stages, the kit's texture kind and load mode, the rest as every kit has them.
Draw3D_SAnimBufferArgs Menu_fnKitBufferArgs(const Menu_CEngine& _roEngine, std::int32_t _iTextureKind, std::int32_t _iLoadMode);

class Menu_CKit : public Menu_ISpriteMapOwner
{
public:
    Menu_CKit(Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iLoadMode,
              std::int32_t _bOnDemand);
    // A kit still marked loaded is reported ("MaterialKit : Textures not released !"); maps
    // never used are reported when the warnings are on; the maps go with the kit.
    virtual ~Menu_CKit();
    Menu_CKit(const Menu_CKit&) = delete;
    Menu_CKit& operator=(const Menu_CKit&) = delete;

    // Reads the kit's file or directory; the base keeps the name and counts as read.
    virtual bool m_fn_bLoad(const char* _szName);
    // The device runs the load list when the use count leaves 0 (not for kits whose maps load
    // on demand), and the release list when it comes back to 0.
    virtual void m_fn_vAcquireTextures();
    virtual void m_fn_vReleaseTextures();
    // Every sprite map recomputes its areas with the current screen factors.
    virtual void m_fn_vRefresh();
    // The file of the kit's mesh scene; null for kits without one.
    virtual const char* m_fn_szGetSceneFileName() const { return nullptr; }
    // The texture record of an index of the kit's scene; null for kits without one.
    MultiAPI_CTexture* m_fn_poGetTextureRecord(std::int32_t /*_iIndex*/) override { return nullptr; }
    Menu_CKit* m_fn_poAsKit() override { return this; }

    // The chains the lists run (the scene's texture load and release lists); null for none.
    void m_fn_vSetTextureLists(MultiAPI_CCommand* _poLoad, MultiAPI_CCommand* _poRelease);
    // A sprite map by name, case-insensitive; null after "Map %s not found !".
    Menu_CSpriteMap* m_fn_poFindSpriteMap(const char* _szName) const;
    std::int32_t m_fn_iGetNumSpriteMaps() const { return static_cast<std::int32_t>(m_vecMaps.size()); }
    Menu_CSpriteMap* m_fn_poGetSpriteMap(std::int32_t _iIndex) const;

    Menu_EKitKind m_fn_eGetKind() const { return m_eKind; }
    std::int32_t m_fn_iGetId() const { return m_iId; }
    std::int32_t m_fn_iGetLoadMode() const override { return m_iLoadTextureMode; }
    std::int32_t m_fn_bIsOnDemand() const override { return m_bOnDemand; }
    std::int32_t m_fn_eGetState() const { return m_eState; }
    std::int32_t m_fn_iGetUseCount() const { return m_iTextureUseCount; }
    const std::string& m_fn_strGetName() const { return m_strName; }
    Menu_CEngine* m_fn_poGetEngine() const { return m_poEngine; }

protected:
    Menu_CEngine* m_poEngine;
    std::int32_t m_eState = Menu_EKit_Free;
    std::int32_t m_iId;
    std::int32_t m_iSceneValue = 32;     // not read by the kit
    std::int32_t m_iSceneLoadKind = 3;   // the mesh-scene loader's texture-load kind
    std::int32_t m_iTextureUseCount = 0;
    MultiAPI_CCommand m_oLoadList;
    MultiAPI_CCommand m_oReleaseList;
    std::vector<std::unique_ptr<Menu_CSpriteMap>> m_vecMaps;
    std::int32_t m_iLoadTextureMode;
    std::int32_t m_bOnDemand;
    std::string m_strName;

private:
    bool m_fn_bRunsLists() const;

    Menu_EKitKind m_eKind;
};

// A folder of NFF fonts: one sprite map per "*.nff" file (the suffix in any case), named
// after the file without its suffix. A font that does not load leaves its map empty.
class Menu_CFontKit : public Menu_CKit
{
public:
    Menu_CFontKit(Menu_CEngine* _poEngine, std::int32_t _iId, std::int32_t _iLoadMode, std::int32_t _bOnDemand)
        : Menu_CKit(_poEngine, Menu_eKit_Font, _iId, _iLoadMode, _bOnDemand)
    {
    }
    bool m_fn_bLoad(const char* _szDirectory) override;
};

class Menu_CMeshKit;

// One instance of a mesh kit's world, shown by 3D sprites: its name, levels of detail, bounds
// and three chains: draw (fill mode, then the instance's frame selection and level), load and
// release (the animation's buffers).
class Menu_CSpriteMesh
{
public:
    // A mesh of the instance: its animation's name, levels and bounds; its elements marked as
    // a kit's, its time 0 and its first level. A missing instance or an animation without
    // levels is reported and gives a mesh that draws nothing.
    Menu_CSpriteMesh(Menu_CMeshKit* _poKit, Draw3D_CAnimInstance* _poInstance);
    // A mesh of no world (its chains run nothing): a name and a number of levels.
    Menu_CSpriteMesh(Menu_CMeshKit* _poKit, const char* _szName, std::int32_t _iNumLods);

    // Asserts the level ("ME : Mesh[%s] Bad LOD:%i Max Lod:%i !"), stores it and gives it to
    // the instance.
    void m_fn_vSetLod(std::int32_t _iLod);
    std::int32_t m_fn_iGetLod() const { return m_iLod; }
    std::int32_t m_fn_iGetNumLods() const { return m_iNumLods; }
    const std::string& m_fn_strGetName() const { return m_strName; }
    Menu_CMeshKit* m_fn_poGetKit() const { return m_poKit; }
    Menu_CEngine* m_fn_poGetEngine() const;
    Mem_CBlock* m_fn_poGetMemoryBlock() const;
    // The animation and the instance shown; null for a mesh of no world.
    Draw3D_CAnim* m_fn_poGetAnim() const { return m_poAnim; }
    Draw3D_CAnimInstance* m_fn_poGetInstance() const { return m_poInstance; }
    MultiAPI_CCommand* m_fn_poGetDrawChain() { return &m_aoDrawChain[0]; }
    MultiAPI_CCommand* m_fn_poGetLoadChain() { return &m_oLoadChain; }
    MultiAPI_CCommand* m_fn_poGetReleaseChain() { return &m_oReleaseChain; }
    bool m_fn_bIsInUse() const { return m_bInUse != 0; }
    void m_fn_vSetInUse(bool _bInUse) { m_bInUse = _bInUse ? 1 : 0; }

    float m_afCentre[3] = {};
    float m_fRadius = 0.0f;
    float m_afMin[3] = {};
    float m_afMax[3] = {};

private:
    void m_fn_vBuildChains();

    Menu_CMeshKit* m_poKit;
    std::string m_strName;
    std::int32_t m_bInUse = 0;
    std::int32_t m_iNumLods;
    std::int32_t m_iLod = 0;
    Draw3D_CAnim* m_poAnim = nullptr;
    Draw3D_CAnimInstance* m_poInstance = nullptr;
    std::int32_t m_iFillMode = 1;
    MultiAPI_CCommand m_aoDrawChain[2];
    MultiAPI_CCommand m_oLoadChain;
    MultiAPI_CCommand m_oReleaseChain;
};

// A mesh scene whose instances 3D sprites show: a 3D world of the file, one sprite mesh per
// instance of it.
class Menu_CMeshKit : public Menu_CKit
{
public:
    Menu_CMeshKit(Menu_CEngine* _poEngine, std::int32_t _iId);
    ~Menu_CMeshKit() override;
    // Builds the world of the file (a file that does not load gives the mesh library's report
    // and a kit without meshes) and its meshes.
    bool m_fn_bLoad(const char* _szFile) override;
    const char* m_fn_szGetSceneFileName() const override { return m_strName.c_str(); }

    // Takes a sprite mesh of the world.
    void m_fn_vAddSpriteMesh(std::unique_ptr<Menu_CSpriteMesh> _poMesh);
    std::int32_t m_fn_iGetNumSpriteMeshes() const { return static_cast<std::int32_t>(m_vecMeshes.size()); }
    // By index ("MaterialKit : Bad parameters !" outside) and by exact name (warning "Mesh not
    // found:%s"); null when none.
    Menu_CSpriteMesh* m_fn_poGetSpriteMesh(std::int32_t _iIndex) const;
    Menu_CSpriteMesh* m_fn_poFindMesh(const char* _szName) const;
    // The world read, null before.
    Draw3D_CWorld* m_fn_poGetWorld() const { return m_poWorld.get(); }
    // The time of every instance of the world.
    void m_fn_vSetTime(float _fTime);

private:
    std::unique_ptr<Draw3D_CWorld> m_poWorld;
    std::vector<std::unique_ptr<Menu_CSpriteMesh>> m_vecMeshes;
};

class Menu_CSingleMaterial final : public Menu_ISpriteMapOwner
{
public:
    // One area from the four texture coordinates; the name is copied into the block (the
    // engine's). The load chain loads the texture (code 3) and/or the image (code 7) by the
    // mode; the release chain releases the texture.
    Menu_CSingleMaterial(Menu_CEngine* _poEngine, Mem_CBlock* _poBlock, std::int32_t _iId, const char* _szFileName, std::int32_t _iWidth,
                         std::int32_t _iHeight, float _fLeft, float _fTop, float _fRight, float _fBottom,
                         std::int32_t _iLoadMode);
    ~Menu_CSingleMaterial();
    Menu_CSingleMaterial(const Menu_CSingleMaterial&) = delete;
    Menu_CSingleMaterial& operator=(const Menu_CSingleMaterial&) = delete;

    // Runs the load chain and sets the map's material on the texture: stage-0 flag word 0xC40,
    // one stage, size factors (width, height).
    void m_fn_vPrepare();
    // Runs the release chain.
    void m_fn_vRelease();

    std::int32_t m_fn_iGetId() const { return m_iId; }
    const char* m_fn_szGetFileName() const { return m_szFileName != nullptr ? m_szFileName : ""; }
    std::int32_t m_fn_iGetWidth() const { return m_iWidth; }
    std::int32_t m_fn_iGetHeight() const { return m_iHeight; }
    std::int32_t m_fn_iGetLoadMode() const override { return m_iLoadMode; }
    // Loaded by its load chain, never on demand.
    std::int32_t m_fn_bIsOnDemand() const override { return 0; }
    Menu_CSingleMaterial* m_fn_poAsSingle() override { return this; }
    // Its own texture, whatever the index.
    MultiAPI_CTexture* m_fn_poGetTextureRecord(std::int32_t /*_iIndex*/) override { return &m_oTexture; }
    Menu_CSpriteMap* m_fn_poGetSpriteMap() { return &m_oSpriteMap; }
    MultiAPI_CTexture* m_fn_poGetTexture() { return &m_oTexture; }
    MultiAPI_CCommand* m_fn_poGetLoadChain() { return m_aoLoadChain; }

private:
    Menu_CEngine* m_poEngine;
    Mem_CBlock* m_poBlock;
    std::int32_t m_iId;
    char* m_szFileName = nullptr;
    const char* m_apszNames[1] = {};
    std::int32_t m_iWidth;
    std::int32_t m_iHeight;
    std::int32_t m_iLoadMode;
    MultiAPI_CCommand m_aoLoadChain[4];
    MultiAPI_CCommand m_oReleaseChain;
    MultiAPI_CTexture m_oTexture;
    Menu_CSpriteMap m_oSpriteMap;
};
