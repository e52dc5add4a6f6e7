// VM_CSymbol: a named entry of the compiler's scopes (variable, parameter, member, function,
// external function, message), with the parameters of a function or message as its children.
// Outside the compiler it serves as a plain named record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VM_CSymbolTable;

// Where a symbol's address points. refStack only occurs on the stack at run time.
enum VM_EReference : std::int32_t
{
    refHeap = 0,     // a heap slot: global variables
    refLocal = 1,    // a slot relative to the current frame: parameters and locals
    refStack = 2,    // a slot relative to the stack pointer
    refCode = 3,     // a code address: script functions
    refExternal = 4, // an index in the list of external functions
    refMessage = 5,  // a message of an interface
};

class VM_CSymbol
{
public:
    // Named "NoName".
    VM_CSymbol();
    // Every field but the name is 0. The name is kept whole, whatever its length.
    explicit VM_CSymbol(const char* _szName);
    ~VM_CSymbol();

    // Copies go through CopyFrom, which says what a copy takes.
    VM_CSymbol(const VM_CSymbol&) = delete;
    VM_CSymbol& operator=(const VM_CSymbol&) = delete;

    // Heap slot, slot offset, code address or external index, by reference kind.
    std::int32_t GetAddress() const { return m_iAddress; }
    void SetAddress(std::int32_t _iAddress) { m_iAddress = _iAddress; }
    std::int32_t GetReference() const { return m_iReference; }
    void SetReference(std::int32_t _iReference) { m_iReference = _iReference; }
    // Functions and messages: the parameter count; fixed-size arrays: the length; variables
    // of a type with members: the member count.
    std::uint32_t GetParameterNumber() const { return m_uiParameterNumber; }
    void SetParameterNumber(std::uint32_t _uiNumber) { m_uiParameterNumber = _uiNumber; }
    // Functions: slots for parameters and locals together.
    std::int32_t GetLocalSize() const { return m_iLocalSize; }
    void SetLocalSize(std::int32_t _iLocalSize) { m_iLocalSize = _iLocalSize; }
    // Functions: the body was compiled; variables: a value was given.
    std::uint32_t GetInitialized() const { return m_uiInitialized; }
    void SetInitialized(std::uint32_t _uiInitialized) { m_uiInitialized = _uiInitialized; }
    const char* GetName() const { return m_strName.c_str(); }
    // A null name counts as "NoName".
    void SetName(const char* _szName);
    // A type id; -T marks a dynamic array of type T.
    std::int32_t GetType() const { return m_iType; }
    void SetType(std::int32_t _iType) { m_iType = _iType; }

    void MakeDynamicArray();
    bool IsDynamicArray() const { return m_iType < 0; }

    // Child _uiIndex (a parameter), or null beyond the children.
    VM_CSymbol* GetParameter(std::uint32_t _uiIndex) const;
    std::uint32_t GetNumChildren() const { return static_cast<std::uint32_t>(m_apoChildren.size()); }
    // The parameter number becomes the table's count and the children copies of its symbols.
    // A symbol that has children already is reported, and its children are replaced.
    void CopyParameters(const VM_CSymbolTable& _roTable);
    // Copies name, address, type, reference, local size and parameter number, and the
    // children recursively (the initialised flag is not copied).
    void CopyFrom(const VM_CSymbol& _roSource);
    // The local size becomes the number of symbols in the table.
    void SetLocalSizeFromTable(const VM_CSymbolTable& _roTable);

private:
    std::int32_t m_iAddress = 0;
    std::int32_t m_iReference = 0;
    std::uint32_t m_uiParameterNumber = 0;
    std::int32_t m_iLocalSize = 0;
    std::string m_strName;
    std::int32_t m_iType = 0;
    std::vector<std::unique_ptr<VM_CSymbol>> m_apoChildren;
    std::uint32_t m_uiInitialized = 0;
};
