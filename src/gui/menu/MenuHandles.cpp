// The menu scripts' handles of the engine's objects.
#include "gui/menu/MenuHandles.h"

namespace {

// The table kind and report name of each handle kind, in Menu_EHandleKind order.
struct SKindRow
{
    Basic_EHandleKind m_eTableKind;
    const char* m_szName;
};
// Rows are picked by the kind's value, so a new kind needs its row at the same position. A missing
// row would still compile and leave a zeroed entry at the end.
constexpr SKindRow g_aoKinds[Menu_eHandle_Count] = {
    {Basic_eHandleKind_MenuKit, "menu kit"},
    {Basic_eHandleKind_MenuSingle, "single material"},
    {Basic_eHandleKind_MenuSpriteMap, "sprite map"},
    {Basic_eHandleKind_MenuSprite, "menu sprite"},
    {Basic_eHandleKind_MenuMesh, "menu mesh"},
    {Basic_eHandleKind_MenuTexture, "menu texture"},
    {Basic_eHandleKind_MenuDisplayList, "display list"},
};

} // namespace

Menu_CHandles::Menu_CHandles()
{
    for (int i = 0; i < Menu_eHandle_Count; ++i)
        m_apoTables[static_cast<std::size_t>(i)] = std::make_unique<Basic_CHandleTable<SEntry>>(g_aoKinds[i].m_eTableKind, g_aoKinds[i].m_szName);
}

Menu_CHandles::~Menu_CHandles() = default;

// Asking twice for the same object and kind gives the same handle, and the owner given first is
// kept. Zero means no handle.
std::int32_t Menu_CHandles::m_fn_iGet(Menu_EHandleKind _eKind, void* _pObject, const void* _pOwner)
{
    if (_pObject == nullptr || _eKind < 0 || _eKind >= Menu_eHandle_Count)
        return 0;
    const TKey oKey(_eKind, _pObject);
    if (const auto itFound = m_mapHandles.find(oKey); itFound != m_mapHandles.end())
        return itFound->second;
    const std::int32_t iHandle = m_apoTables[static_cast<std::size_t>(_eKind)]->m_fn_iAdd(std::make_unique<SEntry>(SEntry{_pObject, _pOwner}));
    // When the table gives no handle, neither map is touched, so a later call can try again.
    if (iHandle == 0)
        return 0;
    m_mapHandles.emplace(oKey, iHandle);
    if (_pOwner != nullptr)
        m_mapOwned[_pOwner].push_back(oKey);
    return iHandle;
}

void* Menu_CHandles::m_fn_pFind(Menu_EHandleKind _eKind, std::int32_t _iHandle, const void** _ppOwner) const
{
    if (_eKind < 0 || _eKind >= Menu_eHandle_Count)
        return nullptr;
    const SEntry* poEntry = m_apoTables[static_cast<std::size_t>(_eKind)]->m_fn_poFind(_iHandle);
    if (poEntry == nullptr)
        return nullptr;
    // The owner is written only when the handle is found; otherwise the caller's variable keeps
    // its value.
    if (_ppOwner != nullptr)
        *_ppOwner = poEntry->m_pOwner;
    return poEntry->m_pObject;
}

void Menu_CHandles::m_fn_vRetire(const TKey& _roKey)
{
    const auto itFound = m_mapHandles.find(_roKey);
    if (itFound == m_mapHandles.end())
        return;
    // The table entry goes first, since its handle is read from the map entry erased next.
    m_apoTables[static_cast<std::size_t>(_roKey.first)]->m_fn_oRemove(itFound->second);
    m_mapHandles.erase(itFound);
}

void Menu_CHandles::m_fn_vForget(const void* _pObject)
{
    if (_pObject == nullptr)
        return;
    // The address may be registered under several kinds, so each is tried; those without a handle
    // are passed over.
    for (std::int32_t iKind = 0; iKind < Menu_eHandle_Count; ++iKind)
        m_fn_vRetire(TKey(iKind, _pObject));
    const auto itOwned = m_mapOwned.find(_pObject);
    if (itOwned == m_mapOwned.end())
        return;
    // Taken out first: what the owned objects own is forgotten through this same call.
    const std::vector<TKey> aoOwned = std::move(itOwned->second);
    m_mapOwned.erase(itOwned);
    // Forgetting a kit that owns a map retires the kit's handle, then the map's, then those of
    // whatever the map owns. Each level erases its list before going deeper, so even two objects
    // owning each other come to an end.
    for (const TKey& roKey : aoOwned)
        m_fn_vForget(roKey.second);
}

int Menu_CHandles::m_fn_iGetCount(Menu_EHandleKind _eKind) const
{
    if (_eKind < 0 || _eKind >= Menu_eHandle_Count)
        return 0;
    return m_apoTables[static_cast<std::size_t>(_eKind)]->m_fn_iGetCount();
}
