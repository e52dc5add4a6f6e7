// VM_CType: one type known to the compiler (a built-in type or an alias, a function, a
// structure, a class, a message or an interface), with its members or parameters, its
// equality rules and its size in slots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VM_CParser;
class VM_CSymbol;
class VM_CSymbolTable;
class VM_CTypeTable;

enum VM_ETypeKind : std::uint32_t
{
    VM_ETypeKind_Plain = 0, // built-in types and aliases
    VM_ETypeKind_Function = 2,
    VM_ETypeKind_Structure = 4,
    VM_ETypeKind_Class = 5,
    VM_ETypeKind_Message = 6,
    VM_ETypeKind_Interface = 7,
};

// Ids of the built-in types. New ids start at VM_TYPE_FIRST_NEW_ID: boolx, f64x and Interface
// take the first three, declared types follow from VM_TYPE_FIRST_DECLARED; 4 to 7 are unused.
constexpr std::int32_t VM_TYPE_VOID = 0;
constexpr std::int32_t VM_TYPE_SZX = 1;
constexpr std::int32_t VM_TYPE_I32X = 2;
constexpr std::int32_t VM_TYPE_F32X = 3;
constexpr std::int32_t VM_TYPE_FIRST_NEW_ID = 8;
constexpr std::int32_t VM_TYPE_BOOLX = 8;
constexpr std::int32_t VM_TYPE_F64X = 9;
constexpr std::int32_t VM_TYPE_INTERFACE = 10;
constexpr std::int32_t VM_TYPE_FIRST_DECLARED = 11;

class VM_CType
{
public:
    explicit VM_CType(VM_CParser* _poOwner = nullptr);
    ~VM_CType();

    VM_CType(const VM_CType&) = delete;
    VM_CType& operator=(const VM_CType&) = delete;

    VM_CParser* GetOwner() const { return m_poOwner; }
    // "???" until set.
    const char* GetName() const { return m_strName.c_str(); }
    void SetName(const char* _szName);
    std::uint32_t GetKind() const { return m_uiKind; }
    void SetKind(std::uint32_t _uiKind) { m_uiKind = _uiKind; }
    std::int32_t GetId() const { return m_iId; }
    void SetId(std::int32_t _iId) { m_iId = _iId; }
    // Plain: the type it is stored as; function and message: the return type; class: 5;
    // structure: 0; interface: its own id.
    std::int32_t GetBase() const { return m_iBase; }
    void SetBase(std::int32_t _iBase) { m_iBase = _iBase; }
    // Structures and classes: the members added with AddMember or SetMembers.
    std::uint32_t GetMemberCount() const { return m_uiMemberCount; }
    // Members of a structure or class, parameters of a function or message type; may be null.
    VM_CSymbolTable* GetMembers() const { return m_poMembers.get(); }
    // Only the built-in Interface is dynamic.
    bool IsDynamic() const { return m_uiDynamic != 0; }
    void SetDynamic(bool _bDynamic) { m_uiDynamic = _bDynamic ? 1 : 0; }
    // The parameter list ended with "..".
    bool IsVariadic() const { return m_uiVariadic != 0; }
    void SetVariadic(bool _bVariadic) { m_uiVariadic = _bVariadic ? 1 : 0; }
    std::int32_t GetParameterCounter() const { return m_iParameterCounter; }

    // Adds a member of that name and type (the member table is made on first use) and counts
    // it; null, with nothing added, when the name is taken.
    VM_CSymbol* AddMember(const char* _szName, std::int32_t _iTypeId);
    // Adds an unnamed parameter, named "arg%d" from the parameter counter; parameters are
    // not members and leave the member count alone.
    VM_CSymbol* AddParameter(std::int32_t _iTypeId);
    // Takes ownership of _poMembers, deleting the previous table; the member count becomes
    // its count.
    void SetMembers(VM_CSymbolTable* _poMembers);

    // The type id of member _uiIndex, 0 when there is none.
    std::int32_t GetMemberType(std::uint32_t _uiIndex) const;
    // The name of member _uiIndex, null when there is none.
    const char* GetMemberName(std::uint32_t _uiIndex) const;
    VM_CSymbol* GetMember(std::uint32_t _uiIndex) const;
    VM_CSymbol* FindMember(const char* _szName) const;

    bool Equals(const VM_CType& _roOther) const;
    // Slots a value of this type takes: a class 1 (held by reference), a structure the sum of
    // its members, any other type its member count or 1.
    std::int32_t GetSize(const VM_CTypeTable& _roTable) const;

    // Deletes the member table; kind, id and base 0, member count 1, name "!!!".
    void Clear();

private:
    std::int32_t m_fn_iGetSize(const VM_CTypeTable& _roTable, int _iDepth) const;

    VM_CParser* m_poOwner;
    std::uint32_t m_uiKind = VM_ETypeKind_Plain;
    std::int32_t m_iId = 0;
    std::int32_t m_iBase = 0;
    std::string m_strName = "???";
    std::uint32_t m_uiMemberCount = 0;
    std::unique_ptr<VM_CSymbolTable> m_poMembers;
    std::uint32_t m_uiDynamic = 0;
    std::int32_t m_iParameterCounter = 0;
    std::uint32_t m_uiVariadic = 0;
};
