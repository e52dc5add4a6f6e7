// The network natives, and the messages that scripts make.
#include "natives/core/NetLibrary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "natives/core/TargetDirectory.h"
#include "core/net/NetClient.h"
#include "core/net/NetManager.h"
#include "core/net/TCPClient.h"
#include "core/net/TCPLocalClient.h"
#include "core/net/TCPLocalServer.h"
#include "core/net/TCPServer.h"
#include "core/net/UDPClient.h"
#include "core/net/UDPServer.h"
#include "core/value/NetArgument.h"
#include "core/value/ReceiverDirectory.h"
#include "platform/Socket.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// The host name is asked with a buffer of this size.
constexpr int g_iHostNameSize = 80;

Net_CLibrary& fnLibrary(void* _pContext)
{
    // The context is the library itself: the constructor passes this to VM_fnLinkNatives along
    // with the table.
    return *static_cast<Net_CLibrary*>(_pContext);
}

Net_CManager& fnManager(void* _pContext)
{
    // The natives that come through here need a library built with a manager; a null one is
    // allowed for only in the destructor.
    return *fnLibrary(_pContext).m_fn_poGetManager();
}

// The component argument _uiIndex names, through the library's directory.
Net_CMessageReceiver* fnComponent(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return _roArgs.m_fn_poGetComponent(_uiIndex, fnLibrary(_pContext).m_fn_poGetReceiverDirectory());
}

// The live network object the handle of argument _uiIndex names, of one of the types asked
// (any type for none). Handles of the manager are only compared: one of a destroyed object, or
// of an object of another type, finds nothing and says nothing.
Net_CNetwork* fnObject(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex,
                       std::initializer_list<Net_EType> _aeTypes = {})
{
    Net_CNetwork* poObject = fnManager(_pContext).m_fn_poFindHandle(_roArgs.m_fn_iGetHandle(_uiIndex));
    // An empty type list accepts whatever the handle names, which is how the send natives reach
    // every kind of network object.
    if (poObject == nullptr || _aeTypes.size() == 0)
        return poObject;
    for (Net_EType eType : _aeTypes)
        if (poObject->m_fn_iGetType() == eType)
            return poObject;
    return nullptr;
}

Net_CClient* fnConnection(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    // The type list is what makes the cast valid: only the two stream client types get through. A
    // datagram client's handle gives null here, although fnObject without types finds it.
    return static_cast<Net_CClient*>(fnObject(_pContext, _roArgs, _uiIndex, {Net_eType_TCPClient, Net_eType_LocalClient}));
}

Net_CServer* fnServer(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    // As with fnConnection, the list must name only types derived from Net_CServer. Datagram
    // servers are looked up separately by their own destructor native.
    return static_cast<Net_CServer*>(fnObject(_pContext, _roArgs, _uiIndex, {Net_eType_TCPServer, Net_eType_LocalServer}));
}

// The message the handle of argument _uiIndex names, or null.
Net_CMessage* fnMessage(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return fnLibrary(_pContext).m_fn_poGetMessage(_roArgs.m_fn_iGetHandle(_uiIndex));
}

VM_NATIVE(fnLocalServerCreate)
{
    std::uint16_t usPort = 0;
    // The port is checked before anything is created, so a refused one leaves no object behind and
    // the script gets handle 0.
    if (!oArgs.m_fn_bGetPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CTCPLocalServer(&fnManager(_pContext), &fnLibrary(_pContext), fnComponent(_pContext, oArgs, 1));
    // The manager adopts the object before it is used. Scripts only ever get its handle, and later
    // calls find the object again through the manager.
    fnManager(_pContext).m_fn_vAdopt(poServer);
    poServer->m_fn_bCreate(usPort);
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnLocalClientCreate)
{
    std::uint16_t usPort = 0;
    if (!oArgs.m_fn_bGetPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poClient =
        new Net_CTCPLocalClient(&fnManager(_pContext), &fnLibrary(_pContext), fnComponent(_pContext, oArgs, 1), nullptr);
    fnManager(_pContext).m_fn_vAdopt(poClient);
    if (!poClient->m_fn_bConnect("", usPort))
    {
        // Never connected, so nothing would ever destroy it: the manager does.
        fnManager(_pContext).m_fn_vDestroyLater(poClient);
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poClient->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetServerCreate)
{
    std::uint16_t usPort = 0;
    if (!oArgs.m_fn_bGetPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CTCPServer(&fnManager(_pContext), &fnLibrary(_pContext), fnComponent(_pContext, oArgs, 1));
    fnManager(_pContext).m_fn_vAdopt(poServer);
    // A server that cannot be created is deleted on the spot and the script gets 0. No handle has
    // been handed out yet, so no script can name it.
    if (!poServer->m_fn_bCreate(usPort))
    {
        delete poServer;
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetServerDestroy)
{
    Net_CServer* poServer = fnServer(_pContext, oArgs, 0);
    if (poServer != nullptr)
    {
        // Destroyed at the next flush: the call may come from inside one of its own events.
        poServer->m_fn_vClose(0);
        fnManager(_pContext).m_fn_vDestroyLater(poServer);
    }
    // The pointer is only compared with null here. The result is 1 when the handle named a live
    // stream server and 0 otherwise.
    _poResult->Set_i32Value(poServer != nullptr ? 1 : 0);
    return true;
}

VM_NATIVE(fnNetClientCreate)
{
    std::uint16_t usPort = 0;
    // The port is argument 1, as argument 0 is the host text and argument 2 the component.
    if (!oArgs.m_fn_bGetPort(1, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poClient = new Net_CTCPClient(&fnManager(_pContext), &fnLibrary(_pContext), fnComponent(_pContext, oArgs, 2));
    fnManager(_pContext).m_fn_vAdopt(poClient);
    if (!poClient->m_fn_bConnect(oArgs.m_fn_szGetText(0), usPort))
    {
        poClient->m_fn_vClose(0);
        // A client that never got a socket would not be listed for destruction by its close.
        fnManager(_pContext).m_fn_bAddToDeleteList(poClient);
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poClient->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetClientDisconnect)
{
    Net_CClient* poClient = fnConnection(_pContext, oArgs, 0);
    // A handle that finds no stream client is reported, unlike in most of the client natives here,
    // which ignore it. The result is 0 in both cases.
    if (poClient == nullptr)
        VZ_REPORT("client", "null client");
    else
        poClient->m_fn_vClose(0);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnNetClientGetComponent)
{
    Net_CClient* poClient = fnConnection(_pContext, oArgs, 0);
    Net_CReceiverDirectory* poDirectory = fnLibrary(_pContext).m_fn_poGetReceiverDirectory();
    // The directory turns the receiver into a script value, and a missing client is passed to it
    // as a null receiver. Without a directory the result is handle 0.
    if (poDirectory != nullptr)
        poDirectory->m_fn_vSetReceiverValue(poClient != nullptr ? poClient->m_fn_poGetComponent() : nullptr, _poResult);
    else
        Net_fnSetHandleValue(_poResult, 0);
    return true;
}

VM_NATIVE(fnNetClientSetComponent)
{
    // A handle that names no live stream client changes nothing and reports nothing.
    if (Net_CClient* poClient = fnConnection(_pContext, oArgs, 0))
        poClient->m_fn_vSetComponent(fnComponent(_pContext, oArgs, 1));
    return true;
}

VM_NATIVE(fnNetClientSend)
{
    // Any network object: the send statement of the scripts reaches datagram clients too.
    Net_CNetwork* poObject = fnObject(_pContext, oArgs, 0);
    // The message: its name and its values. One without a name would make the peer drop the
    // connection.
    const std::span<Net_CArgument> aoMessage = oArgs.m_fn_aoGetFrom(1);
    // The object is tested first, so a dead handle returns 0 silently and the missing name is
    // reported only for a live object.
    if (poObject == nullptr || !VZ_CHECK(!aoMessage.empty(), "NetClient_Send: message without a name"))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    Net_CMessage oMessage;
    oMessage.m_fn_vSetArgCount(static_cast<unsigned>(aoMessage.size()));
    // The first argument copied is the message's name, so the name counts towards NET_MAX_ARGS.
    // Arguments beyond that limit are not copied.
    for (std::size_t i = 0; i < std::min<std::size_t>(aoMessage.size(), NET_MAX_ARGS); ++i)
        *oMessage.m_fn_poGetArg(static_cast<int>(i)) = aoMessage[i];
    poObject->m_fn_iSendMessage(&oMessage);
    // The handle tells the script that the object was found. The result of the send itself is not
    // passed on.
    _poResult->Set_i32Value(poObject->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetClientGetDistantIP)
{
    // The buffer starts as empty text, which is what the script gets when the handle names no
    // stream client.
    char szAddress[NET_ADDRESS_TEXT_SIZE] = "";
    if (Net_CClient* poClient = fnConnection(_pContext, oArgs, 0))
        poClient->m_fn_vGetDistantIP(szAddress);
    _poResult->Set_szValue(szAddress);
    return true;
}

VM_NATIVE(fnNetClientGetDistantPort)
{
    Net_CClient* poClient = fnConnection(_pContext, oArgs, 0);
    // A port is an unsigned 16-bit number, so -1 cannot be mistaken for a real one.
    _poResult->Set_i32Value(poClient != nullptr ? poClient->m_fn_usGetDistantPort() : -1);
    return true;
}

VM_NATIVE(fnNetClientSendFile)
{
    if (Net_CClient* poClient = fnConnection(_pContext, oArgs, 0))
        poClient->m_fn_bSendFile(oArgs.m_fn_szGetText(1), oArgs.m_fn_szGetText(2));
    return true;
}

VM_NATIVE(fnNetServerGetPort)
{
    Net_CServer* poServer = fnServer(_pContext, oArgs, 0);
    if (poServer == nullptr)
        VZ_REPORT("server", "null server");
    // Without a server the result is 0 after the report, while the client's port native answers
    // -1.
    _poResult->Set_i32Value(poServer != nullptr ? poServer->m_fn_usGetPort() : 0);
    return true;
}

VM_NATIVE(fnNetUDPServerConstructor)
{
    std::uint16_t usPort = 0;
    if (!oArgs.m_fn_bGetPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CUDPServer(&fnManager(_pContext), &fnLibrary(_pContext), fnComponent(_pContext, oArgs, 1));
    fnManager(_pContext).m_fn_vAdopt(poServer);
    poServer->m_fn_iCreate(usPort);
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetUDPServerDestructor)
{
    // The filter admits only Net_eType_UDPServer, which makes the cast valid.
    if (auto* poServer = static_cast<Net_CUDPServer*>(fnObject(_pContext, oArgs, 0, {Net_eType_UDPServer})))
    {
        // The socket is closed at once, while the object itself is left for the manager to destroy
        // later.
        poServer->m_fn_vCloseSocket();
        fnManager(_pContext).m_fn_vDestroyLater(poServer);
    }
    return true;
}

VM_NATIVE(fnNetUDPClientConstructor)
{
    std::uint16_t usPort = 0;
    if (!oArgs.m_fn_bGetPort(1, &usPort))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    // A datagram client is built from the manager alone: it takes neither the library nor a
    // component, so the script passes only a host and a port.
    auto* poClient = new Net_CUDPClient(&fnManager(_pContext));
    fnManager(_pContext).m_fn_vAdopt(poClient);
    poClient->m_fn_iSetDestination(oArgs.m_fn_szGetText(0), usPort);
    _poResult->Set_i32Value(poClient->m_fn_iGetHandle());
    return true;
}

VM_NATIVE(fnNetUDPClientDestructor)
{
    if (Net_CNetwork* poClient = fnObject(_pContext, oArgs, 0, {Net_eType_UDPClient}))
    {
        poClient->m_fn_vClose(0);
        fnManager(_pContext).m_fn_vDestroyLater(poClient);
    }
    return true;
}

VM_NATIVE(fnGetHostName)
{
    char szName[g_iHostNameSize] = "";
    // A failed call and an empty name are treated alike, so the script always gets some text.
    if (!Plat_fnGetHostName(szName, g_iHostNameSize) || szName[0] == '\0')
        std::strcpy(szName, "local");
    _poResult->Set_szValue(szName);
    return true;
}

VM_NATIVE(fnGetCurrentClient)
{
    // This is a handle as kept by m_fn_vSetCurrentClient, 0 when no client is set, and it can be
    // passed straight to the NetClient natives.
    _poResult->Set_i32Value(fnLibrary(_pContext).m_fn_iGetCurrentClient());
    return true;
}

VM_NATIVE(fnGetCurrentPort)
{
    _poResult->Set_i32Value(fnLibrary(_pContext).m_fn_iGetCurrentPort());
    return true;
}

VM_NATIVE(fnGetCurrentIP)
{
    _poResult->Set_szValue(fnLibrary(_pContext).m_fn_szGetCurrentIP());
    return true;
}

VM_NATIVE(fnMessageConstructor)
{
    // Messages live in the library's own table, not in the manager. Their handles are looked up by
    // fnMessage and those of network objects by fnObject, so the two kinds are not
    // interchangeable.
    Net_fnSetHandleValue(_poResult, fnLibrary(_pContext).m_fn_iNewMessage());
    return true;
}

VM_NATIVE(fnMessageDestructor)
{
    fnLibrary(_pContext).m_fn_vDeleteMessage(oArgs.m_fn_iGetHandle(0));
    return true;
}

VM_NATIVE(fnMessageReset)
{
    // Only the arguments go; the message keeps its handle and can be filled again.
    if (Net_CMessage* poMessage = fnMessage(_pContext, oArgs, 0))
        poMessage->m_fn_vSetArgCount(0);
    return true;
}

VM_NATIVE(fnMessageIAdd)
{
    // Each add native appends one value, so the order of the script's calls is the order of the
    // message's arguments. An unknown handle adds nothing.
    if (Net_CMessage* poMessage = fnMessage(_pContext, oArgs, 0))
        poMessage->m_fn_vAddInt(oArgs.m_fn_iGetInt(1));
    return true;
}

VM_NATIVE(fnMessageFAdd)
{
    if (Net_CMessage* poMessage = fnMessage(_pContext, oArgs, 0))
        poMessage->m_fn_vAddFloat(oArgs.m_fn_fGetFloat(1));
    return true;
}

VM_NATIVE(fnMessageSzAdd)
{
    if (Net_CMessage* poMessage = fnMessage(_pContext, oArgs, 0))
        poMessage->m_fn_vAddString(oArgs.m_fn_szGetText(1));
    return true;
}

VM_NATIVE(fnNetSendMessage)
{
    Net_CNetwork* poObject = fnObject(_pContext, oArgs, 0);
    Net_CMessage* poMessage = fnMessage(_pContext, oArgs, 1);
    // Both handles must be found, or nothing is sent and nothing is reported. Sending does not
    // take the message over, as the local message in fnNetClientSend shows, so the script still
    // has to destroy it.
    if (poObject != nullptr && poMessage != nullptr)
        poObject->m_fn_iSendMessage(poMessage);
    return true;
}

// ---- A network game's roles ------------------------------------------------------------------

VM_NATIVE(fnNetSetRole)
{
    fnManager(_pContext).m_fn_roGate().m_fn_vSetRole(oArgs.m_fn_iGetInt(0));
    return true;
}

VM_NATIVE(fnNetDeclareMessage)
{
    const char* szName = oArgs.m_fn_szGetText(0);
    const int iSide = oArgs.m_fn_iGetInt(1);
    // The result is 1 when the gate accepts the declaration. A refusal is reported with the name
    // and side, and gives 0.
    _poResult->Set_i32Value(VZ_CHECK(fnManager(_pContext).m_fn_roGate().m_fn_bDeclare(szName != nullptr ? szName : "", iSide),
                                     Basic_fnFormat("Net_DeclareMessage: message \"%s\" of side %d", szName, iSide))
                                ? 1
                                : 0);
    return true;
}

VM_NATIVE(fnNetClientSetPeerState)
{
    const int iState = oArgs.m_fn_iGetInt(1);
    Net_CClient* poClient = fnConnection(_pContext, oArgs, 0);
    // The range is checked before the number is cast to the enumeration, both ends included. A
    // state outside it is reported and leaves the client's state as it was; without a client the
    // number is not checked at all.
    if (poClient != nullptr &&
        VZ_CHECK(iState >= Net_ePeer_Stranger && iState <= Net_ePeer_Host,
                 Basic_fnFormat("NetClient_SetPeerState: state %d", iState)))
        poClient->m_fn_vSetPeerState(static_cast<Net_EPeerState>(iState));
    return true;
}

VM_NATIVE(fnNetClientReport)
{
    const char* szLine = oArgs.m_fn_szGetText(1);
    // With a live connection the line is reported through that client. Otherwise it still reaches
    // the log, passed through Net_fnPrintable first.
    if (Net_CClient* poClient = fnConnection(_pContext, oArgs, 0))
        poClient->m_fn_vReport(szLine != nullptr ? szLine : "");
    else
        Log_fnWriteLine("%s", Net_fnPrintable(szLine, 240).c_str());
    return true;
}

// 1 when the text has 1 to _iMaxLength bytes and no control character.
VM_NATIVE(fnNetIsPlainText)
{
    const char* szText = oArgs.m_fn_szGetText(0);
    const int iMaxLength = oArgs.m_fn_iGetInt(1);
    const std::size_t uiLength = szText != nullptr ? std::strlen(szText) : 0;
    // The length is counted in bytes, so a character that takes two bytes in UTF-8 counts twice. A
    // null text has length 0 and is refused, as is a limit of 0 or less.
    bool bPlain = uiLength > 0 && iMaxLength > 0 && uiLength <= static_cast<std::size_t>(iMaxLength);
    for (std::size_t i = 0; bPlain && i < uiLength; ++i)
        bPlain = static_cast<unsigned char>(szText[i]) >= 0x20 && szText[i] != 0x7F;
    _poResult->Set_i32Value(bPlain ? 1 : 0);
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"LocalServer_Create", fnLocalServerCreate, 2},
    {"LocalClient_Create", fnLocalClientCreate, 2},
    {"NetServer_Create", fnNetServerCreate, 2},
    {"NetServer_Destroy", fnNetServerDestroy, 1},
    {"NetClient_Create", fnNetClientCreate, 3},
    {"NetClient_Disconnect", fnNetClientDisconnect, 1},
    {"NetClient_GetComponent", fnNetClientGetComponent, 1},
    {"NetClient_SetComponent", fnNetClientSetComponent, 2},
    {"NetClient_Send", fnNetClientSend, 1, VM_VARIADIC},
    {"NetClient_GetDistantIP", fnNetClientGetDistantIP, 1},
    {"NetClient_GetDistantPort", fnNetClientGetDistantPort, 1},
    {"NetClient_SendFile", fnNetClientSendFile, 3},
    {"NetServer_GetPort", fnNetServerGetPort, 1},
    {"NetUDPServer_Constructor", fnNetUDPServerConstructor, 2},
    {"NetUDPServer_Destructor", fnNetUDPServerDestructor, 1},
    {"NetUDPClient_Constructor", fnNetUDPClientConstructor, 2},
    {"NetUDPClient_Destructor", fnNetUDPClientDestructor, 1},
    {"GetHostName", fnGetHostName, 0},
    {"GetCurrentClient", fnGetCurrentClient, 0},
    {"GetCurrentPort", fnGetCurrentPort, 0},
    {"GetCurrentIP", fnGetCurrentIP, 0},
    {"Message_Constructor", fnMessageConstructor, 0},
    {"Message_Destructor", fnMessageDestructor, 1},
    {"Message_Reset", fnMessageReset, 1},
    {"Message_iAdd", fnMessageIAdd, 2},
    {"Message_fAdd", fnMessageFAdd, 2},
    {"Message_szAdd", fnMessageSzAdd, 2},
    {"Net_SendMessage", fnNetSendMessage, 2},
    {"Net_SetRole", fnNetSetRole, 1},
    {"Net_DeclareMessage", fnNetDeclareMessage, 2},
    {"NetClient_SetPeerState", fnNetClientSetPeerState, 2},
    {"NetClient_Report", fnNetClientReport, 2},
    {"Net_IsPlainText", fnNetIsPlainText, 2},
};

} // namespace

Net_CLibrary::Net_CLibrary(VM_CParser* _poParser, Net_CManager* _poManager)
    : m_poManager(_poManager), m_poDirectory(Net_fnGetTargetDirectory())
{
    // Without a parser no native is linked, but the object's own methods can still be used.
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

Net_CLibrary::~Net_CLibrary()
{
    // The network objects created above were given this library's address, and the manager may
    // outlive it, so the manager is told to forget it here.
    if (m_poManager != nullptr)
        m_poManager->m_fn_vForgetSender(this);
}

std::span<const VM_SNative> Net_CLibrary::s_fn_aoGetNatives()
{
    // The table is constant and static, so the span stays valid for the whole run and needs no
    // library object.
    return g_aoNatives;
}

const VM_SNative* Net_CLibrary::s_fn_poFindNative(const char* _szName)
{
    return VM_fnFindNative(g_aoNatives, _szName);
}

void Net_CLibrary::m_fn_vSetCurrentClient(Net_CClient* _poClient)
{
    // The handle is kept instead of the pointer: once the client is destroyed, the lookup finds
    // nothing and no dangling pointer is left.
    m_iCurrentClient = _poClient != nullptr ? _poClient->m_fn_iGetHandle() : 0;
}

void Net_CLibrary::m_fn_vSetCurrentIP(const char* _szAddress)
{
    // The text is copied, so the caller's buffer may go away afterwards. Null clears the address.
    m_strCurrentIP = _szAddress != nullptr ? _szAddress : "";
}

void Net_CLibrary::m_fn_vSetCurrentPort(int _iPort)
{
    m_iCurrentPort = _iPort;
}

std::int32_t Net_CLibrary::m_fn_iNewMessage()
{
    // The table takes ownership of the new message, and scripts hold only its handle. The message
    // lasts until m_fn_vDeleteMessage or the end of the library.
    return m_oMessages.m_fn_iAdd(std::make_unique<Net_CMessage>());
}

Net_CMessage* Net_CLibrary::m_fn_poGetMessage(std::int32_t _iHandle) const
{
    return m_oMessages.m_fn_poFind(_iHandle);
}

void Net_CLibrary::m_fn_vDeleteMessage(std::int32_t _iHandle)
{
    // A handle that is unknown or already deleted is ignored, so a script may destroy the same
    // message twice without effect.
    if (m_oMessages.m_fn_poFind(_iHandle) != nullptr)
        m_oMessages.m_fn_oRemove(_iHandle);
}
