// Menu_CKit: the base of the kits the engine loads and registers (material, font and mesh
// kits), and Menu_CSingleMaterial, one picture file turned into a one-area sprite map. The
// kinds bring their own loading; the base keeps what the engine's tables need.
#pragma once

#include "gui/menu/MenuSpriteMap.h"

#include <cstdint>
#include <string>

class Menu_CEngine;
class Mem_CBlock;

// Texture-load modes of kits and single materials.
constexpr std::int32_t DLC_Tex_Load_InTexture = 1;
constexpr std::int32_t DLC_Tex_Load_InImage = 2;

enum Menu_EKitKind
{
    Menu_eKit_Material = 0,
    Menu_eKit_Font = 1,
    Menu_eKit_Mesh = 2,
};

enum Menu_EKitState
{
    Menu_EKit_Free = 0,
    Menu_EKit_Read = 1,
    Menu_EKit_Loaded = 2,
};

class Menu_CKit
{
public:
    Menu_CKit(Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iLoadMode,
              std::int32_t _bOnDemand);
    virtual ~Menu_CKit() = default;

    // Reads the kit's file or directory; the base keeps the name and counts as read.
    virtual bool m_fn_bLoad(const char* _szName);
    virtual void m_fn_vAcquireTextures() { ++m_iTextureUseCount; }
    virtual void m_fn_vReleaseTextures()
    {
        if (m_iTextureUseCount > 0)
            --m_iTextureUseCount;
    }
    // Recomputes what depends on the screen factors.
    virtual void m_fn_vRefresh() {}
    // The file of the kit's mesh scene; null for kits without one.
    virtual const char* m_fn_szGetSceneFileName() const { return nullptr; }

    Menu_EKitKind m_fn_eGetKind() const { return m_eKind; }
    std::int32_t m_fn_iGetId() const { return m_iId; }
    std::int32_t m_fn_iGetLoadMode() const { return m_iLoadTextureMode; }
    std::int32_t m_fn_bIsOnDemand() const { return m_bOnDemand; }
    std::int32_t m_fn_eGetState() const { return m_eState; }
    const std::string& m_fn_strGetName() const { return m_strName; }

protected:
    Menu_CEngine* m_poEngine;
    std::int32_t m_eState = Menu_EKit_Free;
    std::int32_t m_iId;
    std::int32_t m_iTextureUseCount = 0;
    std::int32_t m_iLoadTextureMode;
    std::int32_t m_bOnDemand;
    std::string m_strName;

private:
    Menu_EKitKind m_eKind;
};

class Menu_CSingleMaterial
{
public:
    // One area from the four texture coordinates; the name is copied into the block (the
    // engine's).
    Menu_CSingleMaterial(Menu_CEngine* _poEngine, Mem_CBlock* _poBlock, std::int32_t _iId, const char* _szFileName, std::int32_t _iWidth,
                         std::int32_t _iHeight, float _fLeft, float _fTop, float _fRight, float _fBottom,
                         std::int32_t _iLoadMode);
    ~Menu_CSingleMaterial();
    Menu_CSingleMaterial(const Menu_CSingleMaterial&) = delete;
    Menu_CSingleMaterial& operator=(const Menu_CSingleMaterial&) = delete;

    std::int32_t m_fn_iGetId() const { return m_iId; }
    const char* m_fn_szGetFileName() const { return m_szFileName != nullptr ? m_szFileName : ""; }
    std::int32_t m_fn_iGetWidth() const { return m_iWidth; }
    std::int32_t m_fn_iGetHeight() const { return m_iHeight; }
    std::int32_t m_fn_iGetLoadMode() const { return m_iLoadMode; }
    Menu_CSpriteMap* m_fn_poGetSpriteMap() { return &m_oSpriteMap; }

private:
    Mem_CBlock* m_poBlock;
    std::int32_t m_iId;
    char* m_szFileName = nullptr;
    std::int32_t m_iWidth;
    std::int32_t m_iHeight;
    std::int32_t m_iLoadMode;
    Menu_CSpriteMap m_oSpriteMap;
};
