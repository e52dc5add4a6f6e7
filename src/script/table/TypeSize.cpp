// The size of a compiler type in slots, which reads the types of its members in the type table
// (apart from Type.cpp so that the types stand below their table).
#include "script/table/Type.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "script/table/Symbol.h"
#include "script/table/TypeTable.h"

namespace {

// Deeper nesting than this can only be a structure that contains itself.
constexpr int g_iMaxSizeDepth = 64;

} // namespace

std::int32_t VM_CType::GetSize(const VM_CTypeTable& _roTable) const
{
    return m_fn_iGetSize(_roTable, 0);
}

std::int32_t VM_CType::m_fn_iGetSize(const VM_CTypeTable& _roTable, int _iDepth) const
{
    if (m_uiKind == VM_ETypeKind_Class)
        return 1;
    if (m_uiKind != VM_ETypeKind_Structure)
        return m_uiMemberCount != 0 ? static_cast<std::int32_t>(m_uiMemberCount) : 1;
    if (!VZ_CHECK(_iDepth < g_iMaxSizeDepth, Basic_fnFormat("structure '%s' contains itself", GetName())))
        return 1;

    std::int32_t iSize = 0;
    for (std::uint32_t i = 0; i < m_uiMemberCount; ++i)
    {
        const VM_CSymbol* poMember = GetMember(i);
        if (poMember == nullptr)
            break;
        // A dynamic array is held by reference, whatever its element type.
        if (poMember->IsDynamicArray())
        {
            iSize += 1;
            continue;
        }
        const VM_CType* poType = _roTable.GetById(poMember->GetType());
        if (!VZ_CHECK(poType != nullptr, Basic_fnFormat("member '%s' has no type", poMember->GetName())))
            continue;
        const std::uint32_t uiLength = poMember->GetParameterNumber();
        iSize += poType->m_fn_iGetSize(_roTable, _iDepth + 1) * static_cast<std::int32_t>(uiLength != 0 ? uiLength : 1);
    }
    return iSize;
}
