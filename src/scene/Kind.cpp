// Run-time kinds of scene classes and their registry by name.
#include "scene/Kind.h"

#include <map>

namespace
{
std::map<std::string, const Scene_CKind*>& fn_roKindRegistry()
{
    // A function-local table, so that kinds declared in any file register whatever the order in
    // which static objects are built.
    static std::map<std::string, const Scene_CKind*> s_oRegistry;
    return s_oRegistry;
}
} // namespace

Scene_CKind::Scene_CKind(const char* _szName, const Scene_CKind* _poParent) : m_szName(_szName), m_poParent(_poParent)
{
    fn_roKindRegistry().emplace(_szName, this);
}

bool Scene_CKind::IsKindOf(const Scene_CKind& _roKind) const
{
    for (const Scene_CKind* poKind = this; poKind != nullptr; poKind = poKind->m_poParent)
        if (poKind == &_roKind)
            return true;
    return false;
}

const Scene_CKind* Scene_CKind::s_fn_poFind(const std::string& _strName)
{
    const auto oFound = fn_roKindRegistry().find(_strName);
    return oFound != fn_roKindRegistry().end() ? oFound->second : nullptr;
}
