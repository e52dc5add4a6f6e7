// VM_CInterface and VM_CMessage: the named entry points of a script program. A message binds a
// name to one script function with its parameter count and types; an interface is a named list
// of messages. Interface 0, "<export>", holds the functions the host calls by name; the others
// are mounted on GUI components, which deliver their messages to the bound functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class VM_CInterface;
class VM_CParser;
class VM_CSymbol;

// Chunk ids of the interfaces in the compiled file.
constexpr unsigned int VM_CHUNK_INTERFACE = 32;
constexpr unsigned int VM_CHUNK_MESSAGE = 48;
constexpr unsigned int VM_CHUNK_MESSAGE_PARAMETERS = 49;
constexpr unsigned int VM_CHUNK_MESSAGE_ADDRESS = 50;

// The name of interface 0.
inline constexpr const char* VM_EXPORT_INTERFACE_NAME = "<export>";

// The code address of a message bound to no function: every call of it is refused.
constexpr std::uint32_t VM_NO_FUNCTION = 0xFFFFFFFFu;

// A script function has at most this many parameters and locals together.
constexpr std::uint32_t VM_FUNCTION_SLOTS_MAX = 255;

class VM_CMessage
{
public:
    VM_CMessage() = default;

    void SetInterface(VM_CInterface* _poInterface) { m_poInterface = _poInterface; }
    VM_CInterface* GetInterface() const { return m_poInterface; }
    // A null name is reported and leaves the name as it was.
    void SetName(const char* _szMessageName);
    const char* GetName() const { return m_strName.c_str(); }

    // Binds the function symbol (compilation): its parameter count and each parameter's type.
    void SetFunction(VM_CSymbol* _poFunctionSymbol);
    // Takes the bound symbol's code address (Link); a function without body is reported and
    // leaves the message unbound.
    void ResolveFunctionAddress();
    // Binds a code address with the parameters' type ids (what a compiled file holds).
    void m_fn_vBind(std::uint32_t _uiFunctionAddress, std::vector<std::int32_t> _aiParameterTypes);
    // Takes the name, parameters and address of a newer version of this message (a reload).
    void m_fn_vTakeFrom(const VM_CMessage& _roNewer);

    int m_fn_iGetFunctionNumParameters() const { return static_cast<int>(m_uiFunctionNumParameter); }
    std::uint32_t GetFunctionAddress() const { return m_uiFunctionPointer; }
    // The type id of parameter _uiParameter; out of range it is reported and gives 0.
    std::int32_t GetParameterType(std::uint32_t _uiParameter) const;

    // Chunks 49 and 50 inside the open chunk 48.
    void Save(Chk_CSave& _roSave) const;
    // Reads chunks 49 and 50 from the open chunk 48, skipping anything else. False when the
    // parameter list is longer than a function can be.
    bool Load(Chk_CLoad& _roLoad);

private:
    VM_CInterface* m_poInterface = nullptr;
    std::string m_strName;
    VM_CSymbol* m_poFunctionSymbol = nullptr;
    std::uint32_t m_uiFunctionPointer = 0;
    std::uint32_t m_uiFunctionNumParameter = 0;
    std::vector<std::int32_t> m_aiParameterTypes;
};

class VM_CInterface
{
public:
    VM_CInterface() = default;
    ~VM_CInterface();

    VM_CInterface(const VM_CInterface&) = delete;
    VM_CInterface& operator=(const VM_CInterface&) = delete;

    void SetOwner(VM_CParser* _poOwner) { m_poOwner = _poOwner; }
    VM_CParser* GetOwner() const { return m_poOwner; }
    // A null name is reported and leaves the name as it was.
    void SetName(const char* _szInterfaceName);
    const char* GetName() const { return m_strName.c_str(); }

    // The first message of that exact name, or null.
    VM_CMessage* GetMessage(const char* _szName) const;
    // Appends a message of that name bound to the function; returns its index.
    int AddMessage(VM_CSymbol* _poFunctionSymbol, const char* _szName);
    // Appends an unbound message of that name; returns it.
    VM_CMessage* m_fn_poAppendMessage(const char* _szName);
    int GetNumMessages() const { return static_cast<int>(m_apoMessages.size()); }
    VM_CMessage* GetMessageAt(int _iIndex) const;
    // Every message takes its function's code address (Link).
    void ResolveFunctionAddresses();

    // Takes the messages of a newer version of this interface, by position: existing message
    // objects stay (components hold them) and take the newer names, parameters and
    // addresses; the newer interface's extra messages move over. Used by a reload.
    void m_fn_vUpdateFrom(VM_CInterface& _roNewer);

    // The array of chunks 48 inside the open chunk 32.
    void Save(Chk_CSave& _roSave) const;
    // Reads the array of chunks 48; false when the messages are damaged.
    bool Load(Chk_CLoad& _roLoad);

private:
    void m_fn_vReindex();

    VM_CParser* m_poOwner = nullptr;
    std::string m_strName;
    std::vector<std::unique_ptr<VM_CMessage>> m_apoMessages;
    // Name -> index of the first message of that name. "<export>" holds hundreds of
    // functions that the host calls by name every frame.
    std::unordered_map<std::string, int> m_oIndex;
};
