// VM_CTypeTable: the program's one list of types, hashed by name, starting with the built-in
// types void, i32x, f32x, szx, boolx, f64x and Interface.
#pragma once

#include "script/table/NameHash.h"

#include <cstdint>
#include <memory>
#include <vector>

class VM_CMemory;
class VM_CParser;
class VM_CType;

class VM_CTypeTable
{
public:
    // Adds the built-in types.
    explicit VM_CTypeTable(VM_CParser* _poOwner = nullptr, VM_CMemory* _poProgram = nullptr);
    ~VM_CTypeTable();

    VM_CTypeTable(const VM_CTypeTable&) = delete;
    VM_CTypeTable& operator=(const VM_CTypeTable&) = delete;

    // The first type added under that name, or null.
    VM_CType* Get(const char* _szName) const;
    // The first type whose id is the absolute value of _iId (a dynamic array's -T finds T).
    VM_CType* GetById(std::int32_t _iId) const;
    // Takes ownership of _poType; with _bNewId the type first gets the next new id. A name
    // already present is reported and the type added all the same. Always true.
    bool Add(VM_CType* _poType, bool _bNewId);

    // The type added in position _uiIndex, null past the count.
    VM_CType* GetType(std::uint32_t _uiIndex) const;
    std::uint32_t GetCount() const { return m_uiCount; }
    // Entries allocated, grown by 10.
    std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(m_apoTypes.size()); }
    // New ids handed out so far.
    std::int32_t GetIdCounter() const { return m_iIdCounter; }
    VM_CParser* GetOwner() const { return m_poOwner; }
    VM_CMemory* GetProgram() const { return m_poProgram; }

private:
    void m_fn_vAddBuiltIn(const char* _szName, std::int32_t _iId, std::int32_t _iBase, std::uint32_t _uiKind,
                          bool _bNewId);

    VM_CNameHash m_oHash;
    VM_CParser* m_poOwner;
    // Sized to the capacity; entries past the count are null.
    std::vector<std::unique_ptr<VM_CType>> m_apoTypes;
    std::uint32_t m_uiCount = 0;
    std::int32_t m_iIdCounter = 0;
    VM_CMemory* m_poProgram;
};
