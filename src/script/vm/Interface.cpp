// Interfaces and messages of a script program: lookup by name, binding to functions, and their
// records in the compiled file.
#include "script/vm/Interface.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "script/table/Symbol.h"
#include "script/vm/ChunkWords.h"

#include <algorithm>

namespace {

// More messages than any script declares: a count beyond it is a damaged file.
constexpr unsigned int g_uiMaxMessages = 0x10000;

} // namespace

// ---- VM_CMessage ---------------------------------------------------------------------------

void VM_CMessage::SetName(const char* _szMessageName)
{
    if (!VZ_CHECK(_szMessageName != nullptr, "message name null"))
        return;
    m_strName = _szMessageName;
}

// Copies the count and types out of the symbol, so Save and GetParameterType work without it. The
// symbol itself is kept as a plain pointer for ResolveFunctionAddress and must still exist when
// that runs.
void VM_CMessage::SetFunction(VM_CSymbol* _poFunctionSymbol)
{
    if (!VZ_CHECK(_poFunctionSymbol != nullptr, "function symbol null"))
        return;
    m_poFunctionSymbol = _poFunctionSymbol;
    m_uiFunctionNumParameter = _poFunctionSymbol->GetParameterNumber();
    m_aiParameterTypes.assign(m_uiFunctionNumParameter, 0);
    for (std::uint32_t i = 0; i < m_uiFunctionNumParameter; ++i)
    {
        const VM_CSymbol* poParameter = _poFunctionSymbol->GetParameter(i);
        // A parameter the symbol cannot give counts as type 0, so the list keeps one entry for
        // each of the m_uiFunctionNumParameter parameters.
        m_aiParameterTypes[i] = poParameter != nullptr ? poParameter->GetType() : 0;
    }
}

// Does nothing for a message that has no symbol, such as one read by Load: its address came from
// the file and must stay.
void VM_CMessage::ResolveFunctionAddress()
{
    if (m_poFunctionSymbol == nullptr)
        return;
    // The first function of a program lives at address 0: whether there is a body tells.
    if (!m_poFunctionSymbol->GetInitialized())
    {
        VZ_REPORT("m_uiFunctionPointer!=0", Basic_fnFormat("function %s not implemented", m_strName.c_str()));
        // Not 0, which is a valid code address, and it replaces an address left by an earlier
        // resolve.
        m_uiFunctionPointer = VM_NO_FUNCTION;
        return;
    }
    m_uiFunctionPointer = static_cast<std::uint32_t>(m_poFunctionSymbol->GetAddress());
}

// The count is taken from the list itself, so GetParameterType can check against the count and
// then index the list. The function symbol is left as it was.
void VM_CMessage::m_fn_vBind(std::uint32_t _uiFunctionAddress, std::vector<std::int32_t> _aiParameterTypes)
{
    m_uiFunctionPointer = _uiFunctionAddress;
    m_aiParameterTypes = std::move(_aiParameterTypes);
    m_uiFunctionNumParameter = static_cast<std::uint32_t>(m_aiParameterTypes.size());
}

void VM_CMessage::m_fn_vTakeFrom(const VM_CMessage& _roNewer)
{
    m_strName = _roNewer.m_strName;
    // The list is passed by value, so the newer message keeps its own copy. The owning interface
    // and the function symbol of this message do not change.
    m_fn_vBind(_roNewer.m_uiFunctionPointer, _roNewer.m_aiParameterTypes);
}

std::int32_t VM_CMessage::GetParameterType(std::uint32_t _uiParameter) const
{
    if (_uiParameter >= m_uiFunctionNumParameter)
    {
        VZ_REPORT("_uiParameter<(ui32x)m_uiFunctionNumParameter",
                  Basic_fnFormat("parameter %u out of range %u", _uiParameter, m_uiFunctionNumParameter));
        return 0;
    }
    return m_aiParameterTypes[_uiParameter];
}

// Writes no name: VM_CInterface::Save stores it as the description of the enclosing chunk. A
// message with two parameters gives an array of count 2 with two type words, then a chunk with one
// address word.
void VM_CMessage::Save(Chk_CSave& _roSave) const
{
    _roSave.vOpenChunk(VM_CHUNK_MESSAGE_PARAMETERS);
    _roSave.vOpenArray(m_uiFunctionNumParameter);
    for (std::int32_t iType : m_aiParameterTypes)
        VM_fnWriteWord(_roSave, static_cast<std::uint32_t>(iType));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(VM_CHUNK_MESSAGE_PARAMETERS);

    _roSave.vOpenChunk(VM_CHUNK_MESSAGE_ADDRESS);
    VM_fnWriteWord(_roSave, m_uiFunctionPointer);
    _roSave.vCloseChunk(VM_CHUNK_MESSAGE_ADDRESS);
}

bool VM_CMessage::Load(Chk_CLoad& _roLoad)
{
    bool bValid = true;
    // The two chunks may come in either order. A chunk with another id is opened and closed
    // without being read.
    while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        if (_roLoad.miErrorCount != 0)
            break;
        switch (_roLoad.uiGetCurrentChunkID())
        {
        case VM_CHUNK_MESSAGE_PARAMETERS:
        {
            unsigned int uiCount = 0;
            _roLoad.vOpenArray(&uiCount);
            // The count comes from the file, so it is checked before the list is sized by it: 255
            // is accepted, 256 is refused.
            if (uiCount > VM_FUNCTION_SLOTS_MAX)
            {
                bValid = false;
                // Leaves the switch only: the chunk is still closed below and the loop goes on,
                // while bValid keeps the refusal for the return value.
                break;
            }
            m_aiParameterTypes.assign(uiCount, 0);
            for (std::int32_t& riType : m_aiParameterTypes)
                riType = static_cast<std::int32_t>(VM_fnReadWord(_roLoad));
            m_uiFunctionNumParameter = uiCount;
            _roLoad.vCloseArray();
            break;
        }
        case VM_CHUNK_MESSAGE_ADDRESS:
            m_uiFunctionPointer = VM_fnReadWord(_roLoad);
            break;
        default:
            break;
        }
        _roLoad.vCloseChunk();
    }
    return bValid;
}

// ---- VM_CInterface -------------------------------------------------------------------------

VM_CInterface::~VM_CInterface() = default;

void VM_CInterface::SetName(const char* _szInterfaceName)
{
    if (!VZ_CHECK(_szInterfaceName != nullptr, "interface name null"))
        return;
    m_strName = _szInterfaceName;
}

VM_CMessage* VM_CInterface::GetMessage(const char* _szName) const
{
    if (_szName == nullptr)
        return nullptr;
    // The index holds positions and not pointers, so it must be rebuilt whenever names or
    // positions change; m_fn_vReindex does that.
    const auto oFound = m_oIndex.find(_szName);
    return oFound != m_oIndex.end() ? m_apoMessages[static_cast<std::size_t>(oFound->second)].get() : nullptr;
}

int VM_CInterface::AddMessage(VM_CSymbol* _poFunctionSymbol, const char* _szName)
{
    VM_CMessage* poMessage = m_fn_poAppendMessage(_szName);
    poMessage->SetFunction(_poFunctionSymbol);
    return GetNumMessages() - 1;
}

VM_CMessage* VM_CInterface::m_fn_poAppendMessage(const char* _szName)
{
    auto poMessage = std::make_unique<VM_CMessage>();
    poMessage->SetInterface(this);
    poMessage->SetName(_szName);
    // Must come before push_back: the count is then the position the new message will get, 3 when
    // messages 0 to 2 exist. For a duplicate name emplace keeps the old entry, so GetMessage goes
    // on finding the first one.
    m_oIndex.emplace(poMessage->GetName(), GetNumMessages());
    m_apoMessages.push_back(std::move(poMessage));
    // The message is owned through a unique_ptr, so this pointer stays good when the vector grows.
    return m_apoMessages.back().get();
}

VM_CMessage* VM_CInterface::GetMessageAt(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetNumMessages())
        return nullptr;
    return m_apoMessages[static_cast<std::size_t>(_iIndex)].get();
}

void VM_CInterface::ResolveFunctionAddresses()
{
    for (const auto& poMessage : m_apoMessages)
        poMessage->ResolveFunctionAddress();
}

// With 3 messages here and 5 in the newer interface, 0 to 2 are updated in place and 3 and 4 move
// over. With 5 here and 3 there, 3 and 4 stay but lose their function. The newer interface is left
// empty.
void VM_CInterface::m_fn_vUpdateFrom(VM_CInterface& _roNewer)
{
    m_strName = _roNewer.m_strName;
    const std::size_t uiKept = std::min(m_apoMessages.size(), _roNewer.m_apoMessages.size());
    for (std::size_t i = 0; i < uiKept; ++i)
        m_apoMessages[i]->m_fn_vTakeFrom(*_roNewer.m_apoMessages[i]);
    for (std::size_t i = uiKept; i < _roNewer.m_apoMessages.size(); ++i)
    {
        // The message still points at the newer interface, which no longer owns it after the move.
        _roNewer.m_apoMessages[i]->SetInterface(this);
        m_apoMessages.push_back(std::move(_roNewer.m_apoMessages[i]));
    }
    // Messages the newer program no longer declares stay (a component may hold them) but
    // answer no call any more.
    for (std::size_t i = _roNewer.m_apoMessages.size(); i < m_apoMessages.size(); ++i)
        m_apoMessages[i]->m_fn_vBind(VM_NO_FUNCTION, {});
    // The moved entries are null by now. The clearing waits until here because the loops above
    // still need the size of the newer list.
    _roNewer.m_apoMessages.clear();
    _roNewer.m_oIndex.clear();
    // Messages took new names at their old positions, so the earlier index no longer fits.
    m_fn_vReindex();
}

void VM_CInterface::m_fn_vReindex()
{
    m_oIndex.clear();
    // Runs upwards, and emplace ignores a name it already has, so the lowest position wins as in
    // m_fn_poAppendMessage.
    for (std::size_t i = 0; i < m_apoMessages.size(); ++i)
        m_oIndex.emplace(m_apoMessages[i]->GetName(), static_cast<int>(i));
}

void VM_CInterface::Save(Chk_CSave& _roSave) const
{
    _roSave.vOpenArray(static_cast<unsigned int>(m_apoMessages.size()));
    for (const auto& poMessage : m_apoMessages)
    {
        _roSave.vOpenChunk(VM_CHUNK_MESSAGE, poMessage->GetName());
        poMessage->Save(_roSave);
        _roSave.vCloseChunk(VM_CHUNK_MESSAGE);
    }
    _roSave.vCloseArray();
}

// Appends to the messages already present. After a false return the ones read so far are still in
// the list.
bool VM_CInterface::Load(Chk_CLoad& _roLoad)
{
    unsigned int uiCount = 0;
    _roLoad.vOpenArray(&uiCount);
    if (uiCount > g_uiMaxMessages)
        return false;
    for (unsigned int i = 0; i < uiCount && _roLoad.miErrorCount == 0; ++i)
    {
        _roLoad.vOpenChunk(VM_CHUNK_MESSAGE);
        if (_roLoad.miErrorCount != 0)
            return false;
        const char* szName = _roLoad.szGetCurrentChunkDesc();
        const bool bIsMessage = _roLoad.uiGetCurrentChunkID() == VM_CHUNK_MESSAGE;
        // The message is appended first and judged after its chunk is closed, so the reader is
        // past the chunk before a wrong id or a bad parameter list ends the load.
        const bool bValid = m_fn_poAppendMessage(szName != nullptr ? szName : "")->Load(_roLoad);
        _roLoad.vCloseChunk();
        if (!bIsMessage || !bValid)
            return false;
    }
    _roLoad.vCloseArray();
    // The loop also stops on a reader error without returning, so the error count decides here.
    return _roLoad.miErrorCount == 0;
}
