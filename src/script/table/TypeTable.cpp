// The program's list of types: the built-in types, new ids, and lookups by name and by id.
#include "script/table/TypeTable.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "script/table/Type.h"

#include <cstdlib>

namespace {

// Owns the program's types in order of addition and finds them by name through a hash or by id
// through a linear scan. The constructor fills in the built-in types through Add, which also hands
// out new ids from a counter, so the order of those calls fixes their ids.
constexpr std::uint32_t g_uiGrowth = 10;

} // namespace

VM_CTypeTable::VM_CTypeTable(VM_CParser* _poOwner, VM_CMemory* _poProgram) : m_poOwner(_poOwner), m_poProgram(_poProgram)
{
    // In this order; the last three take the first new ids, 8, 9 and 10.
    m_fn_vAddBuiltIn("void", VM_TYPE_VOID, VM_TYPE_VOID, VM_ETypeKind_Plain, false);
    m_fn_vAddBuiltIn("i32x", VM_TYPE_I32X, VM_TYPE_I32X, VM_ETypeKind_Plain, false);
    m_fn_vAddBuiltIn("f32x", VM_TYPE_F32X, VM_TYPE_F32X, VM_ETypeKind_Plain, false);
    m_fn_vAddBuiltIn("szx", VM_TYPE_SZX, VM_TYPE_SZX, VM_ETypeKind_Plain, false);
    // The base makes boolx stored as i32x; its id is the first from the counter, 8 + 0.
    m_fn_vAddBuiltIn("boolx", VM_TYPE_BOOLX, VM_TYPE_I32X, VM_ETypeKind_Plain, true);
    m_fn_vAddBuiltIn("f64x", VM_TYPE_F64X, VM_TYPE_F32X, VM_ETypeKind_Plain, true);
    m_fn_vAddBuiltIn("Interface", VM_TYPE_INTERFACE, VM_TYPE_INTERFACE, VM_ETypeKind_Interface, true);
    GetById(VM_TYPE_INTERFACE)->SetDynamic(true);
}

VM_CTypeTable::~VM_CTypeTable()
{
    // Cleared before they go, as every type is; the member tables go with them.
    for (auto& poType : m_apoTypes)
        if (poType)
            poType->Clear();
}

void VM_CTypeTable::m_fn_vAddBuiltIn(const char* _szName, std::int32_t _iId, std::int32_t _iBase,
                                     std::uint32_t _uiKind, bool _bNewId)
{
    auto poType = std::make_unique<VM_CType>(m_poOwner);
    poType->SetName(_szName);
    poType->SetId(_iId);
    poType->SetBase(_iBase);
    poType->SetKind(_uiKind);
    Add(poType.release(), _bNewId);
    // When _bNewId is set, Add overwrites the id given above with one from the counter. Were f64x
    // added before boolx, it would get 8 and the lookup of 9 would fail here.
    VZ_ASSERT(GetById(_iId) != nullptr, "built-in type id out of order");
}

VM_CType* VM_CTypeTable::Get(const char* _szName) const
{
    if (_szName == nullptr)
        return nullptr;
    const std::int32_t iIndex = m_oHash.m_fn_iFind(_szName, [this](std::int32_t _iIndex) -> const char* {
        const VM_CType* poType = GetType(static_cast<std::uint32_t>(_iIndex));
        return poType ? poType->GetName() : nullptr;
    });
    return iIndex >= 0 ? GetType(static_cast<std::uint32_t>(iIndex)) : nullptr;
}

VM_CType* VM_CTypeTable::GetById(std::int32_t _iId) const
{
    // -T names a dynamic array of T; the most negative id has no positive counterpart.
    if (_iId == INT32_MIN)
        return nullptr;
    // Id -3, a dynamic array of f32x, gives the f32x type itself; the caller has to remember the
    // sign.
    const std::int32_t iId = std::abs(_iId);
    for (std::uint32_t i = 0; i < m_uiCount; ++i)
        if (m_apoTypes[i]->GetId() == iId)
            return m_apoTypes[i].get();
    return nullptr;
}

// Takes ownership of the type. The result is true on every path, even for null, so it does not
// tell whether anything was added.
bool VM_CTypeTable::Add(VM_CType* _poType, bool _bNewId)
{
    if (!VZ_CHECK(_poType != nullptr, "no type to add"))
        return true;
    if (_bNewId)
        _poType->SetId(VM_TYPE_FIRST_NEW_ID + m_iIdCounter++);
    // A taken name is reported but does not stop the addition; the new type can still be found by
    // its id.
    if (Get(_poType->GetName()) != nullptr)
        VZ_REPORT("Get(pType->GetName())==NULL",
                  Basic_fnFormat("The type '%s' is already allocated...", _poType->GetName()));
    // Capacity grows by a fixed step, 0, 10, 20, so the seven built-in types fit in the first one.
    if (m_uiCount >= GetCapacity())
        m_apoTypes.resize(m_apoTypes.size() + g_uiGrowth);
    m_oHash.m_fn_vInsert(_poType->GetName(), static_cast<std::int32_t>(m_uiCount));
    m_apoTypes[m_uiCount].reset(_poType);
    ++m_uiCount;
    return true;
}

VM_CType* VM_CTypeTable::GetType(std::uint32_t _uiIndex) const
{
    return _uiIndex < m_uiCount ? m_apoTypes[_uiIndex].get() : nullptr;
}
