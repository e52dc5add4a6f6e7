// The menu engine's tables: the sprite pool, the kits and the single materials, each under the
// lowest free id of its index set; the makers of the kinds, and what goes with the engine.
#include "gui/menu/MenuEngine.h"

#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteKinds.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cstdio>
#include <cstring>

// Keeps sprites, kits and single materials in three tables of the same build: an index set hands
// out the lowest free id, and the object sits in a vector at that id. Creation checks the slot,
// fills it and takes the id. Release first proves that the object is the one in its slot, then
// drops its script handles before the slot and id are freed. Kits and singles are also detached
// from the sprites and cursor showing them, while released 2D sprites wait on a stack for reuse.
// The makers installed here are replaceable functions the creation calls go through.
void Menu_CEngine::m_fn_vInstallMakers()
{
    m_fnSpriteFactory = [](Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind) -> Menu_CSprite* {
        switch (_eKind)
        {
        case Menu_eSprite_2D: return new Menu_CSprite2D(_poEngine);
        case Menu_eSprite_2DUT: return new Menu_CSprite2DUT(_poEngine);
        case Menu_eSprite_Graph: return new Menu_CSpriteGraph(_poEngine);
        case Menu_eSprite_3D: return new Menu_CSprite3D(_poEngine);
        case Menu_eSprite_Viewport: return new Menu_CSpriteViewport(_poEngine);
        }
        // Reached for a value outside the enumeration; m_fn_poNewSprite reports the null and
        // registers nothing.
        return nullptr;
    };
    m_fnKitFactory = [](Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iMode,
                        std::int32_t _bOnDemand) -> Menu_CKit* {
        switch (_eKind)
        {
        case Menu_eKit_Font: return new Menu_CFontKit(_poEngine, _iId, _iMode, _bOnDemand);
        // A mesh kit takes neither the load mode nor the on-demand flag, so both are dropped here.
        case Menu_eKit_Mesh: return new Menu_CMeshKit(_poEngine, _iId);
        case Menu_eKit_Material: return new Menu_CMaterialKit(_poEngine, _iId, _iMode, _bOnDemand);
        }
        // A kind outside the three cases gets the plain base kit, where the sprite maker would
        // give null.
        return new Menu_CKit(_poEngine, _eKind, _iId, _iMode, _bOnDemand);
    };
}

Menu_CEngine::~Menu_CEngine()
{
    m_poMouse.reset();
    m_poVideo.reset();
    // The engine owns its single materials: those still registered go with it.
    for (Menu_CSingleMaterial*& rpoSingle : m_apSingle)
    {
        delete rpoSingle;
        rpoSingle = nullptr;
    }
    // Live sprites are expected to be pooled ones only: every other kind is released by its
    // owner before the engine goes.
    for (Menu_CSprite*& rpoSprite : m_apoSprite)
    {
        if (rpoSprite == nullptr)
            continue;
        VZ_ASSERT(rpoSprite->m_fn_bIsInPool(), "Ca devrait pas arriver");
        delete rpoSprite;
        rpoSprite = nullptr;
    }
    for (int i = 0; i < static_cast<int>(m_apoFreeSprite.size()); ++i)
    {
        Menu_CSprite*& rpoSprite = m_apoFreeSprite[static_cast<std::size_t>(i)];
        // m_iLastFreeSprite is the index of the stack's top, -1 when it is empty. With a top of 1,
        // slots 0 and 1 are deleted and slots from 2 up must be null. Both sides of the comparison
        // are signed, so -1 puts every slot above the top.
        if (i > m_iLastFreeSprite && !VZ_CHECK(rpoSprite == nullptr, "Invalid Free-list ?"))
            continue; // a sprite above the top is no longer the list's: never freed twice
        delete rpoSprite;
        rpoSprite = nullptr;
    }
    // Kits go after the sprites, which may still show their maps and meshes.
    for (Menu_CKit*& rpoKit : m_apKit)
    {
        delete rpoKit;
        rpoKit = nullptr;
    }
}

void Menu_CEngine::m_fn_vResetViewport(const Menu_CViewport* _poViewport, std::int32_t _iTextureFormatMode,
                                       std::int32_t _bMultiStage)
{
    if (!VZ_CHECK(_poViewport != nullptr && m_poViewport != nullptr, "MenuEngine : Bad parameters"))
        return;
    // The new mode, flag and viewport are stored before the loop, so a kit that asks the engine
    // for them while refreshing gets the new values.
    m_iTextureFormatMode = _iTextureFormatMode;
    m_bMultiStage = _bMultiStage;
    *m_poViewport = *_poViewport;
    // Every registered kit, whatever the holes in the ids.
    for (Menu_CKit* poKit : m_apKit)
        if (poKit != nullptr)
            poKit->m_fn_vRefresh();
    // This replaces factors a script has set. A 1280 × 960 viewport gives 1280 / 1024 = 1.25 and
    // 960 / 768 = 1.25.
    m_fn_vComputeScreenFactors();
}

Menu_CSprite* Menu_CEngine::m_fn_poNewSprite(Menu_ESpriteKind _eKind)
{
    if (!VZ_CHECK(m_poSpriteIds != nullptr, "MenuEngine : Bad parameters") ||
        !VZ_CHECK(m_i32NumSprites < m_i32MaxSprites, "MenuEngine : Sprite buffer full !"))
        return nullptr;
    // The id is only looked up here and taken further down, so a maker that returns null leaves
    // the index set, the slot and the count unchanged.
    const int iId = m_poSpriteIds->m_fn_iGetFreeIndex();
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxSprites && m_apoSprite[static_cast<std::size_t>(iId)] == nullptr,
                  "MenuEngine : Sprite buffer full !"))
        return nullptr;
    Menu_CSprite* poSprite = nullptr;
    // 2D sprites come back from the pool when it holds one.
    if (_eKind == Menu_eSprite_2D && m_iLastFreeSprite >= 0)
    {
        // The sprite released last is reused first: with a top of 2, slot 2 is handed out and the
        // top becomes 1. The slot is cleared because the destructor expects null above the top.
        poSprite = m_apoFreeSprite[static_cast<std::size_t>(m_iLastFreeSprite)];
        m_apoFreeSprite[static_cast<std::size_t>(m_iLastFreeSprite)] = nullptr;
        --m_iLastFreeSprite;
    }
    else
        poSprite = m_fnSpriteFactory(this, _eKind);
    if (!VZ_CHECK(poSprite != nullptr, "MenuEngine : No sprite of that kind"))
        return nullptr;
    // A pooled sprite needs a new id as well, since its release gave the old one back to the set.
    poSprite->m_fn_vSetId(iId);
    m_poSpriteIds->m_fn_vTakeIndex(iId);
    m_apoSprite[static_cast<std::size_t>(iId)] = poSprite;
    ++m_i32NumSprites;
    // The kinds drawn through the shared lists make their vertex format's device handle.
    if (_eKind == Menu_eSprite_2D || _eKind == Menu_eSprite_2DUT || _eKind == Menu_eSprite_Graph)
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_Execute, poSprite->m_fn_poGetCreationChain(), nullptr);
    return poSprite;
}

void Menu_CEngine::m_fn_vReleaseSprite(Menu_CSprite* _poSprite)
{
    if (_poSprite == nullptr)
        return;
    const std::int32_t iId = _poSprite->m_fn_iGetId();
    // A sprite already in the pool fails this test, because its old slot is empty or holds another
    // sprite. That keeps it from being pushed onto the stack twice.
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxSprites && m_apoSprite[static_cast<std::size_t>(iId)] == _poSprite,
                  "MenuEngine : Sprite not registered"))
        return;
    // Scripts lose their handles before the sprite is reset, so none can reach it once it is
    // pooled or deleted.
    m_oHandles.m_fn_vForget(_poSprite);
    _poSprite->m_fn_vReset();
    m_poSpriteIds->m_fn_vReleaseIndex(iId);
    --m_i32NumSprites;
    m_apoSprite[static_cast<std::size_t>(iId)] = nullptr;
    if (_poSprite->m_fn_bIsInPool())
    {
        if (VZ_CHECK(m_iLastFreeSprite + 1 < m_i32MaxSprites, "Problem with pool"))
        {
            // The top is raised before the store, so from -1 the first sprite lands in slot 0. If
            // the stack is full, the sprite falls through to the delete, as kinds that are not
            // pooled do.
            m_apoFreeSprite[static_cast<std::size_t>(++m_iLastFreeSprite)] = _poSprite;
            return;
        }
    }
    delete _poSprite;
}

Menu_CSprite* Menu_CEngine::m_fn_poGetSprite(std::int32_t _iId) const
{
    // The bound is the vector's own size, so an empty table answers null for any id. An id that is
    // not in use gives null too.
    if (_iId < 0 || _iId >= static_cast<std::int32_t>(m_apoSprite.size()))
        return nullptr;
    return m_apoSprite[static_cast<std::size_t>(_iId)];
}

Menu_CKit* Menu_CEngine::m_fn_poLoadKit(Menu_EKitKind _eKind, const char* _szName, std::int32_t _iLoadMode,
                                        std::int32_t _bOnDemand)
{
    if (!VZ_CHECK(_szName != nullptr, "MenuEngine : Bad parameter !") ||
        !VZ_CHECK(m_poKitIds != nullptr && m_i32NumKits < m_i32MaxKits, "MenuEngine : Kit buffer full !"))
        return nullptr;
    const int iId = m_poKitIds->m_fn_iGetFreeIndex();
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxKits && m_apKit[static_cast<std::size_t>(iId)] == nullptr,
                  "MenuEngine : Kit buffer full !"))
        return nullptr;
    Menu_CKit* poKit = m_fnKitFactory(this, _eKind, iId, _iLoadMode, _bOnDemand);
    if (!VZ_CHECK(poKit != nullptr, "MenuEngine : No kit of that kind"))
        return nullptr;
    // The kit is in its slot before it loads, so m_fn_poGetKit can already find it by id during
    // the load. The id is taken and the kit counted only afterwards.
    m_apKit[static_cast<std::size_t>(iId)] = poKit;
    poKit->m_fn_bLoad(_szName);
    m_poKitIds->m_fn_vTakeIndex(iId);
    ++m_i32NumKits;
    return poKit;
}

Menu_CKit* Menu_CEngine::m_fn_poLoadFontKit(const char* _szDirectory, std::int32_t _iLoadMode, std::int32_t _bOnDemand)
{
    return m_fn_poLoadKit(Menu_eKit_Font, _szDirectory, _iLoadMode, _bOnDemand);
}

Menu_CKit* Menu_CEngine::m_fn_poLoadMaterialKit(const char* _szFile, std::int32_t _iLoadMode, std::int32_t _bOnDemand)
{
    return m_fn_poLoadKit(Menu_eKit_Material, _szFile, _iLoadMode, _bOnDemand);
}

Menu_CKit* Menu_CEngine::m_fn_poLoadMeshKit(const char* _szFile)
{
    // The mode and the zero flag fill the common signature; the default maker ignores both for
    // mesh kits.
    return m_fn_poLoadKit(Menu_eKit_Mesh, _szFile, DLC_Tex_Load_InTexture, 0);
}

void Menu_CEngine::m_fn_vDeleteKit(Menu_CKit* _poKit)
{
    if (!VZ_CHECK(_poKit != nullptr, "MenuEngine : Bad parameter !"))
        return;
    const std::int32_t iId = _poKit->m_fn_iGetId();
    // The pointer must match the slot of its own id, so a kit of another engine is refused before
    // anything is freed.
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxKits && m_apKit[static_cast<std::size_t>(iId)] == _poKit,
                  "MenuEngine : Bad parameter !"))
        return;
    m_oHandles.m_fn_vForget(_poKit);
    // Must run before the delete: it asks the maps and meshes on show for their kit and name, and
    // the cursor may have to release its map.
    m_fn_vDetachFrom(_poKit, nullptr);
    delete _poKit;
    m_apKit[static_cast<std::size_t>(iId)] = nullptr;
    m_poKitIds->m_fn_vReleaseIndex(iId);
    --m_i32NumKits;
}

void Menu_CEngine::m_fn_vDetachFrom(const Menu_CKit* _poKit, const Menu_CSingleMaterial* _poSingle)
{
    // The null tests matter. When a single goes, _poKit is null, and without them a map that has
    // no kit would match it.
    const auto fnOwned = [&](const Menu_CSpriteMap* _poMap) {
        return _poMap != nullptr && ((_poKit != nullptr && _poMap->m_fn_poGetKit() == _poKit) ||
                                     (_poSingle != nullptr && _poMap->m_fn_poGetSingle() == _poSingle));
    };
    for (Menu_CSprite* poSprite : m_apoSprite)
    {
        // An empty slot needs no test of its own, since dynamic_cast of a null pointer gives null
        // and both branches are skipped.
        if (auto* po2D = dynamic_cast<Menu_CSprite2DAbstract*>(poSprite); po2D != nullptr && fnOwned(po2D->m_fn_poGetMap()))
        {
            // The report comes before the map is let go, because the message takes the name from
            // it.
            VZ_REPORT("false", Basic_fnFormat("MenuEngine : sprite %i still shows map %s", po2D->m_fn_iGetId(),
                                              po2D->m_fn_poGetMap()->m_fn_strGetName().c_str()));
            po2D->m_fn_vSetMap(nullptr);
        }
        else if (auto* po3D = dynamic_cast<Menu_CSprite3D*>(poSprite);
                 po3D != nullptr && _poKit != nullptr && po3D->m_fn_poGetMesh() != nullptr &&
                 static_cast<const Menu_CKit*>(po3D->m_fn_poGetMesh()->m_fn_poGetKit()) == _poKit)
        {
            VZ_REPORT("false", Basic_fnFormat("MenuEngine : sprite %i still shows mesh %s", po3D->m_fn_iGetId(),
                                              po3D->m_fn_poGetMesh()->m_fn_strGetName().c_str()));
            po3D->m_fn_vSetMesh(nullptr);
        }
    }
    // Setting a null map also releases the old one if the cursor had acquired it, which works only
    // while that map still exists.
    if (m_poMouse != nullptr && fnOwned(m_poMouse->m_poMap))
        m_fn_vSetMouseMaterial(nullptr);
}

Menu_CKit* Menu_CEngine::m_fn_poGetKit(std::int32_t _iId) const
{
    if (_iId < 0 || _iId >= static_cast<std::int32_t>(m_apKit.size()))
        return nullptr;
    return m_apKit[static_cast<std::size_t>(_iId)];
}

Menu_CKit* Menu_CEngine::m_fn_poFindKitBySceneFile(const char* _szFileName) const
{
    // The kits are searched in id order, so the lowest id wins when several have the same scene
    // file. A null name skips the search and is reported as an empty one.
    if (_szFileName != nullptr)
        for (Menu_CKit* poKit : m_apKit)
            if (poKit != nullptr && poKit->m_fn_szGetSceneFileName() != nullptr &&
                std::strcmp(poKit->m_fn_szGetSceneFileName(), _szFileName) == 0)
                return poKit;
    char szMessage[1200];
    // snprintf cuts the message to 1199 characters and a terminator, so a very long name may lose
    // its end and the words after it.
    std::snprintf(szMessage, sizeof(szMessage), "Kit %s not found !", _szFileName != nullptr ? _szFileName : "");
    VZ_REPORT("false", szMessage);
    return nullptr;
}

Menu_CSingleMaterial* Menu_CEngine::m_fn_poCreateSingle(const char* _szFileName, std::int32_t _iWidth, std::int32_t _iHeight,
                                                        float _fLeft, float _fTop, float _fRight, float _fBottom,
                                                        std::int32_t _iLoadMode)
{
    if (!VZ_CHECK(m_poSingleIds != nullptr && m_i32NumMaterials < m_i32MaxMaterials, "bad index"))
        return nullptr;
    const int iId = m_poSingleIds->m_fn_iGetFreeIndex();
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxMaterials && m_apSingle[static_cast<std::size_t>(iId)] == nullptr, "bad index"))
        return nullptr;
    auto* poSingle = new Menu_CSingleMaterial(this, &m_oMemoryBlock, iId, _szFileName, _iWidth, _iHeight, _fLeft, _fTop, _fRight, _fBottom,
                                              _iLoadMode);
    m_apSingle[static_cast<std::size_t>(iId)] = poSingle;
    m_poSingleIds->m_fn_vTakeIndex(iId);
    ++m_i32NumMaterials;
    // Preparation comes after the slot, id and count are set, unlike a kit, which loads before its
    // id is taken.
    poSingle->m_fn_vPrepare();
    return poSingle;
}

void Menu_CEngine::m_fn_vReleaseSingle(Menu_CSingleMaterial* _poSingle)
{
    if (!VZ_CHECK(_poSingle != nullptr, "null material"))
        return;
    const std::int32_t iId = _poSingle->m_fn_iGetId();
    if (!VZ_CHECK(iId >= 0 && iId < m_i32MaxMaterials && m_apSingle[static_cast<std::size_t>(iId)] == _poSingle, "bad index"))
        return;
    m_oHandles.m_fn_vForget(_poSingle);
    // Sprites and cursor let the map go first, while the single and its material still exist; then
    // its texture is released, and the object is deleted last.
    m_fn_vDetachFrom(nullptr, _poSingle);
    _poSingle->m_fn_vRelease();
    delete _poSingle;
    m_apSingle[static_cast<std::size_t>(iId)] = nullptr;
    m_poSingleIds->m_fn_vReleaseIndex(iId);
    --m_i32NumMaterials;
}
