// Menu_CHandles: the numbers under which the menu scripts hold the engine's objects (kits,
// single materials, sprite maps, sprites, meshes, textures and display lists). An object gets
// its handle when it is first handed to a script, and the same handle every time after; the
// handle is retired when the object goes (a kit deleted, a single released, a sprite pooled
// or deleted), together with the handles of what it owns, so that a script keeping it finds
// nothing rather than freed memory.
#pragma once

#include "core/basic/HandleTable.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

enum Menu_EHandleKind : std::int32_t
{
    Menu_eHandle_Kit,
    Menu_eHandle_Single,
    Menu_eHandle_SpriteMap,
    Menu_eHandle_Sprite,
    Menu_eHandle_Mesh,
    Menu_eHandle_Texture,
    Menu_eHandle_DisplayList,
    Menu_eHandle_Count
};

class Menu_CHandles
{
public:
    Menu_CHandles();
    ~Menu_CHandles();
    Menu_CHandles(const Menu_CHandles&) = delete;
    Menu_CHandles& operator=(const Menu_CHandles&) = delete;

    // The handle of an object of that kind, given when first asked; 0 for null. _pOwner is the
    // object whose going retires this handle too (the kit or single of a map, the kit of a mesh
    // or texture, the sprite of a display list), or null.
    std::int32_t m_fn_iGet(Menu_EHandleKind _eKind, void* _pObject, const void* _pOwner = nullptr);
    // The live object of a handle of that kind; null, without a report, for 0, a handle of
    // another kind or one retired. Its owner into *_ppOwner when asked.
    void* m_fn_pFind(Menu_EHandleKind _eKind, std::int32_t _iHandle, const void** _ppOwner = nullptr) const;
    // Retires the handles of the object (of any kind) and of everything it owns.
    void m_fn_vForget(const void* _pObject);
    // Live handles of a kind.
    int m_fn_iGetCount(Menu_EHandleKind _eKind) const;

private:
    struct SEntry
    {
        void* m_pObject;
        const void* m_pOwner;
    };
    using TKey = std::pair<std::int32_t, const void*>;

    void m_fn_vRetire(const TKey& _roKey);

    std::array<std::unique_ptr<Basic_CHandleTable<SEntry>>, Menu_eHandle_Count> m_apoTables;
    std::map<TKey, std::int32_t> m_mapHandles;
    std::unordered_map<const void*, std::vector<TKey>> m_mapOwned;
};
