// The network natives.
#include "core/natives/NetLibrary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/natives/ReceiverDirectory.h"
#include "core/natives/TargetDirectory.h"
#include "core/net/NetClient.h"
#include "core/net/NetManager.h"
#include "core/net/TCPClient.h"
#include "core/net/TCPLocalClient.h"
#include "core/net/TCPLocalServer.h"
#include "core/net/TCPServer.h"
#include "core/net/UDPClient.h"
#include "core/net/UDPServer.h"
#include "core/value/NetArgument.h"
#include "core/value/NetMessage.h"
#include "platform/Socket.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <cstring>

namespace {

// The host name is asked with a buffer of this size.
constexpr int g_iHostNameSize = 80;

// What one native call sees: its library and its parameters, each read safely whatever the
// number the script passed.
class SCall
{
public:
    // The context is cast back unchecked, so it must be the library pointer that the Net_CLibrary
    // constructor passes to VM_fnLinkNatives. Nothing is copied: the object only borrows the
    // parameters for the length of one native call.
    SCall(void* _pContext, unsigned _uiNumParams, Net_CArgument* _doParams)
        : m_roLibrary(*static_cast<Net_CLibrary*>(_pContext)), m_uiNumParams(_uiNumParams), m_doParams(_doParams)
    {
    }

    Net_CLibrary& m_fn_roLibrary() const { return m_roLibrary; }
    // Dereferenced without a test, so a native that reaches for the manager needs a library that
    // was given one.
    Net_CManager& m_fn_roManager() const { return *m_roLibrary.m_fn_poGetManager(); }
    unsigned m_fn_uiGetNumParams() const { return m_uiNumParams; }
    // Indexes start at 0: with two parameters passed, 0 and 1 are present and 2 is not. The
    // readers below rely on this test to fall back to a default.
    bool m_fn_bHas(unsigned _uiIndex) const { return _uiIndex < m_uiNumParams && m_doParams != nullptr; }

    // An integer (or a handle); 0 for a parameter the script did not pass.
    std::int32_t m_fn_iInt(unsigned _uiIndex) const { return m_fn_bHas(_uiIndex) ? m_doParams[_uiIndex].Get_i32Value() : 0; }
    float m_fn_fFloat(unsigned _uiIndex) const { return m_fn_bHas(_uiIndex) ? m_doParams[_uiIndex].Get_f32Value() : 0.0f; }
    // A text; "" for a parameter the script did not pass.
    const char* m_fn_szText(unsigned _uiIndex) const { return m_fn_bHas(_uiIndex) ? m_doParams[_uiIndex].Get_szValue() : ""; }
    // Has no fallback, unlike the readers above, because it returns a reference: the caller must
    // keep the index below the parameter count.
    const Net_CArgument& m_fn_roParam(unsigned _uiIndex) const { return m_doParams[_uiIndex]; }

    // A port number; false (after a report) for a value no port has.
    bool m_fn_bPort(unsigned _uiIndex, std::uint16_t* _pusPort) const
    {
        // A parameter that was not passed reads as 0, which is in range, so a missing port becomes
        // port 0 and is not reported. 65535 passes; 65536 and -1 are reported and leave *_pusPort
        // untouched.
        const std::int32_t iPort = m_fn_iInt(_uiIndex);
        if (!VZ_CHECK(iPort >= 0 && iPort <= 0xFFFF, Basic_fnFormat("bad port %d", iPort)))
            return false;
        *_pusPort = static_cast<std::uint16_t>(iPort);
        return true;
    }

    // The component a parameter names, or null.
    Net_CMessageReceiver* m_fn_poComponent(unsigned _uiIndex) const
    {
        // Null covers three cases alike: no directory installed, parameter not passed, or a value
        // the directory does not resolve. The creating natives hand that null on as "no
        // component".
        Net_CReceiverDirectory* poDirectory = m_roLibrary.m_fn_poGetReceiverDirectory();
        return poDirectory != nullptr && m_fn_bHas(_uiIndex) ? poDirectory->m_fn_poGetReceiver(m_doParams[_uiIndex]) : nullptr;
    }

    // The live network object a handle names, of one of the types asked (any type for none).
    Net_CNetwork* m_fn_poObject(unsigned _uiIndex, std::initializer_list<Net_EType> _aeTypes = {}) const
    {
        // A parameter that was not passed is looked up as handle 0, the value the creating natives
        // return on failure.
        Net_CNetwork* poObject = m_fn_roManager().m_fn_poFindHandle(m_fn_iInt(_uiIndex));
        if (poObject == nullptr || _aeTypes.size() == 0)
            return poObject;
        for (Net_EType eType : _aeTypes)
            if (poObject->m_fn_iGetType() == eType)
                return poObject;
        // A live object of the wrong type gives null just like an unknown handle, so callers need
        // a single null test for both.
        return nullptr;
    }
    Net_CClient* m_fn_poConnection(unsigned _uiIndex) const
    {
        // The static_cast makes no check at run time; the type list is what makes it valid. A type
        // added here must derive from Net_CClient.
        return static_cast<Net_CClient*>(m_fn_poObject(_uiIndex, {Net_eType_TCPClient, Net_eType_LocalClient}));
    }
    Net_CServer* m_fn_poServer(unsigned _uiIndex) const
    {
        // Same rule as for connections: both listed types must derive from Net_CServer. Datagram
        // servers are not listed, so their handles give null here.
        return static_cast<Net_CServer*>(m_fn_poObject(_uiIndex, {Net_eType_TCPServer, Net_eType_LocalServer}));
    }

private:
    Net_CLibrary& m_roLibrary;
    unsigned m_uiNumParams;
    Net_CArgument* m_doParams;
};

// The natives' parameters: (context, machine, count, parameters, result); a native that takes
// no parameter or writes no result leaves them aside.
#define VZ_NET_NATIVE(name)                                                                              \
    bool name([[maybe_unused]] void* _pContext, VM_CMemory*, [[maybe_unused]] unsigned _uiNumParams,      \
              [[maybe_unused]] Net_CArgument* _doParams, [[maybe_unused]] Net_CArgument* _poResult)
// Relies on the parameter names declared by VZ_NET_NATIVE, so it works only inside such a body,
// where it defines oCall.
#define VZ_NET_CALL const SCall oCall(_pContext, _uiNumParams, _doParams)

// Parameters: port, component. A bad port still returns true from the native; the script sees the
// failure only as handle 0. The other creating natives follow the same convention.
VZ_NET_NATIVE(fnLocalServerCreate)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CTCPLocalServer(&oCall.m_fn_roManager(), &oCall.m_fn_roLibrary(), oCall.m_fn_poComponent(1));
    oCall.m_fn_roManager().m_fn_vAdopt(poServer);
    poServer->m_fn_bCreate(usPort);
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

// Parameters: port, component. The connection gets an empty host name, so the port alone selects
// the server.
VZ_NET_NATIVE(fnLocalClientCreate)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poClient = new Net_CTCPLocalClient(&oCall.m_fn_roManager(), &oCall.m_fn_roLibrary(),
                                             oCall.m_fn_poComponent(1), nullptr);
    oCall.m_fn_roManager().m_fn_vAdopt(poClient);
    if (!poClient->m_fn_bConnect("", usPort))
    {
        // Never connected, so nothing would ever destroy it: the manager does.
        oCall.m_fn_roManager().m_fn_vDestroyLater(poClient);
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poClient->m_fn_iGetHandle());
    return true;
}

// Parameters: port, component. The script gets a handle only once m_fn_bCreate has succeeded;
// otherwise it gets 0.
VZ_NET_NATIVE(fnNetServerCreate)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CTCPServer(&oCall.m_fn_roManager(), &oCall.m_fn_roLibrary(), oCall.m_fn_poComponent(1));
    oCall.m_fn_roManager().m_fn_vAdopt(poServer);
    if (!poServer->m_fn_bCreate(usPort))
    {
        delete poServer;
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

// Accepts TCP and local servers. The result is 1 when the handle named one and 0 otherwise,
// without a report.
VZ_NET_NATIVE(fnNetServerDestroy)
{
    VZ_NET_CALL;
    Net_CServer* poServer = oCall.m_fn_poServer(0);
    if (poServer != nullptr)
    {
        // Destroyed at the next flush: the call may come from inside one of its own events.
        poServer->m_fn_vClose(0);
        oCall.m_fn_roManager().m_fn_vDestroyLater(poServer);
    }
    // The pointer is only compared with null here, and the object itself still exists because its
    // destruction was deferred.
    _poResult->Set_i32Value(poServer != nullptr ? 1 : 0);
    return true;
}

// Parameters: host, port, component. The port is therefore parameter 1 here, not 0 as for the
// servers.
VZ_NET_NATIVE(fnNetClientCreate)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(1, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poClient = new Net_CTCPClient(&oCall.m_fn_roManager(), &oCall.m_fn_roLibrary(), oCall.m_fn_poComponent(2));
    oCall.m_fn_roManager().m_fn_vAdopt(poClient);
    if (!poClient->m_fn_bConnect(oCall.m_fn_szText(0), usPort))
    {
        poClient->m_fn_vClose(0);
        // A client that never got a socket would not be listed for destruction by its close.
        oCall.m_fn_roManager().m_fn_bAddToDeleteList(poClient);
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    Net_fnSetHandleValue(_poResult, poClient->m_fn_iGetHandle());
    return true;
}

// Only asks the connection to close; unlike NetServer_Destroy it does not call m_fn_vDestroyLater.
// The result is 0 in either case, so an unknown handle shows up only in the report.
VZ_NET_NATIVE(fnNetClientDisconnect)
{
    VZ_NET_CALL;
    Net_CClient* poClient = oCall.m_fn_poConnection(0);
    if (poClient == nullptr)
        VZ_REPORT("client", "null client");
    else
        poClient->m_fn_vClose(0);
    _poResult->Set_i32Value(0);
    return true;
}

// The directory writes the result itself, because it knows how a component is represented as a
// script value. An unknown client is passed to it as a null component; handle 0 is written
// directly only when there is no directory.
VZ_NET_NATIVE(fnNetClientGetComponent)
{
    VZ_NET_CALL;
    Net_CClient* poClient = oCall.m_fn_poConnection(0);
    Net_CReceiverDirectory* poDirectory = oCall.m_fn_roLibrary().m_fn_poGetReceiverDirectory();
    if (poDirectory != nullptr)
        poDirectory->m_fn_vSetReceiverValue(poClient != nullptr ? poClient->m_fn_poGetComponent() : nullptr, _poResult);
    else
        Net_fnSetHandleValue(_poResult, 0);
    return true;
}

// A second parameter that names no component is passed on as null rather than ignored. An unknown
// client is skipped silently, and no result is written.
VZ_NET_NATIVE(fnNetClientSetComponent)
{
    VZ_NET_CALL;
    if (Net_CClient* poClient = oCall.m_fn_poConnection(0))
        poClient->m_fn_vSetComponent(oCall.m_fn_poComponent(1));
    return true;
}

// Parameters: object, message name, then the message's arguments. The result is the object's
// handle, or 0 when the object is unknown or the name is missing. The object is tested first, so
// an unknown handle is not reported as a missing name.
VZ_NET_NATIVE(fnNetClientSend)
{
    VZ_NET_CALL;
    // Any network object: the send statement of the scripts reaches datagram clients too.
    Net_CNetwork* poObject = oCall.m_fn_poObject(0);
    // A message without a name would make the peer drop the connection.
    if (poObject == nullptr || !VZ_CHECK(oCall.m_fn_uiGetNumParams() >= 2, "NetClient_Send: message without a name"))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    Net_CMessage oMessage;
    // Everything after the object goes into the message, the name first. For (handle, "Hello", 5)
    // the count is 3, uiCount is 2, and message arguments 0 and 1 are copied from parameters 1 and
    // 2. The check above guarantees at least 2 parameters, so the unsigned subtraction cannot
    // wrap.
    const unsigned uiCount = oCall.m_fn_uiGetNumParams() - 1;
    oMessage.m_fn_vSetArgCount(uiCount);
    // Stops at NET_MAX_ARGS so that no argument slot past the limit is written; further parameters
    // are not copied.
    for (unsigned i = 0; i < std::min(uiCount, NET_MAX_ARGS); ++i)
        *oMessage.m_fn_poGetArg(static_cast<int>(i)) = oCall.m_fn_roParam(i + 1);
    poObject->m_fn_iSendMessage(&oMessage);
    // The handle says that the object was found and the message had a name. The return value of
    // the send is not passed to the script.
    _poResult->Set_i32Value(poObject->m_fn_iGetHandle());
    return true;
}

VZ_NET_NATIVE(fnNetClientGetDistantIP)
{
    VZ_NET_CALL;
    // Starts as an empty text, which is what the script gets when the handle names no connection.
    char szAddress[NET_ADDRESS_TEXT_SIZE] = "";
    if (Net_CClient* poClient = oCall.m_fn_poConnection(0))
        poClient->m_fn_vGetDistantIP(szAddress);
    _poResult->Set_szValue(szAddress);
    return true;
}

VZ_NET_NATIVE(fnNetClientGetDistantPort)
{
    VZ_NET_CALL;
    Net_CClient* poClient = oCall.m_fn_poConnection(0);
    // -1 lies outside the port range 0 to 65535, so a script can tell an unknown connection from a
    // real port.
    _poResult->Set_i32Value(poClient != nullptr ? poClient->m_fn_usGetDistantPort() : -1);
    return true;
}

// Passes on two texts in the order the script gave them; one that was not passed becomes "". No
// result is written, so the script learns nothing of a failure here.
VZ_NET_NATIVE(fnNetClientSendFile)
{
    VZ_NET_CALL;
    if (Net_CClient* poClient = oCall.m_fn_poConnection(0))
        poClient->m_fn_bSendFile(oCall.m_fn_szText(1), oCall.m_fn_szText(2));
    return true;
}

// An unknown handle is reported and gives 0. The handle of a datagram server counts as unknown
// here, since m_fn_poServer does not accept that type.
VZ_NET_NATIVE(fnNetServerGetPort)
{
    VZ_NET_CALL;
    Net_CServer* poServer = oCall.m_fn_poServer(0);
    if (poServer == nullptr)
        VZ_REPORT("server", "null server");
    _poResult->Set_i32Value(poServer != nullptr ? poServer->m_fn_usGetPort() : 0);
    return true;
}

// Parameters: port, component. A bad port gives handle 0 before any object is made.
VZ_NET_NATIVE(fnNetUDPServerConstructor)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(0, &usPort))
    {
        Net_fnSetHandleValue(_poResult, 0);
        return true;
    }
    auto* poServer = new Net_CUDPServer(&oCall.m_fn_roManager(), &oCall.m_fn_roLibrary(), oCall.m_fn_poComponent(1));
    oCall.m_fn_roManager().m_fn_vAdopt(poServer);
    poServer->m_fn_iCreate(usPort);
    Net_fnSetHandleValue(_poResult, poServer->m_fn_iGetHandle());
    return true;
}

// The socket is closed at once, while the object itself is left to the manager's deferred
// destruction, as in NetServer_Destroy. Handles of other types are ignored.
VZ_NET_NATIVE(fnNetUDPServerDestructor)
{
    VZ_NET_CALL;
    if (auto* poServer = static_cast<Net_CUDPServer*>(oCall.m_fn_poObject(0, {Net_eType_UDPServer})))
    {
        poServer->m_fn_vCloseSocket();
        oCall.m_fn_roManager().m_fn_vDestroyLater(poServer);
    }
    return true;
}

// Parameters: host, port. Unlike the other objects created here, a datagram client is given
// neither the library nor a component. The port only sets the destination, along with the host.
VZ_NET_NATIVE(fnNetUDPClientConstructor)
{
    VZ_NET_CALL;
    std::uint16_t usPort = 0;
    if (!oCall.m_fn_bPort(1, &usPort))
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    auto* poClient = new Net_CUDPClient(&oCall.m_fn_roManager());
    oCall.m_fn_roManager().m_fn_vAdopt(poClient);
    poClient->m_fn_iSetDestination(oCall.m_fn_szText(0), usPort);
    _poResult->Set_i32Value(poClient->m_fn_iGetHandle());
    return true;
}

VZ_NET_NATIVE(fnNetUDPClientDestructor)
{
    VZ_NET_CALL;
    // The type filter matters although no cast follows: without it, this native would close and
    // destroy any network object whose handle it was given.
    if (Net_CNetwork* poClient = oCall.m_fn_poObject(0, {Net_eType_UDPClient}))
    {
        poClient->m_fn_vClose(0);
        oCall.m_fn_roManager().m_fn_vDestroyLater(poClient);
    }
    return true;
}

VZ_NET_NATIVE(fnGetHostName)
{
    char szName[g_iHostNameSize] = "";
    // An empty name is treated like a failed call, so the script always gets a non-empty text.
    // "local" takes 6 bytes with its terminator and fits the 80-byte buffer.
    if (!Plat_fnGetHostName(szName, g_iHostNameSize) || szName[0] == '\0')
        std::strcpy(szName, "local");
    _poResult->Set_szValue(szName);
    return true;
}

// Returns the handle last stored by m_fn_vSetCurrentClient, which is 0 after a null client. This
// and the next two natives only read state kept in the library.
VZ_NET_NATIVE(fnGetCurrentClient)
{
    VZ_NET_CALL;
    _poResult->Set_i32Value(oCall.m_fn_roLibrary().m_fn_iGetCurrentClient());
    return true;
}

VZ_NET_NATIVE(fnGetCurrentPort)
{
    VZ_NET_CALL;
    _poResult->Set_i32Value(oCall.m_fn_roLibrary().m_fn_iGetCurrentPort());
    return true;
}

VZ_NET_NATIVE(fnGetCurrentIP)
{
    VZ_NET_CALL;
    _poResult->Set_szValue(oCall.m_fn_roLibrary().m_fn_szGetCurrentIP());
    return true;
}

// The new message belongs to the library and stays alive until Message_Destructor is called or the
// library is destroyed. Scripts only ever hold its handle.
VZ_NET_NATIVE(fnMessageConstructor)
{
    VZ_NET_CALL;
    Net_fnSetHandleValue(_poResult, oCall.m_fn_roLibrary().m_fn_iNewMessage());
    return true;
}

// An unknown handle, or one already deleted, has no effect.
VZ_NET_NATIVE(fnMessageDestructor)
{
    VZ_NET_CALL;
    oCall.m_fn_roLibrary().m_fn_vDeleteMessage(oCall.m_fn_iInt(0));
    return true;
}

// Drops the arguments but keeps the message and its handle, so a script can fill the same message
// again.
VZ_NET_NATIVE(fnMessageReset)
{
    VZ_NET_CALL;
    if (Net_CMessage* poMessage = oCall.m_fn_roLibrary().m_fn_poGetMessage(oCall.m_fn_iInt(0)))
        poMessage->m_fn_vSetArgCount(0);
    return true;
}

// Appends one argument, so the order of the calls is the order in the message. An unknown message
// is ignored; a value that was not passed is added as 0.
VZ_NET_NATIVE(fnMessageIAdd)
{
    VZ_NET_CALL;
    if (Net_CMessage* poMessage = oCall.m_fn_roLibrary().m_fn_poGetMessage(oCall.m_fn_iInt(0)))
        poMessage->m_fn_vAddInt(oCall.m_fn_iInt(1));
    return true;
}

// Works like Message_iAdd, with 0.0 for a value that was not passed.
VZ_NET_NATIVE(fnMessageFAdd)
{
    VZ_NET_CALL;
    if (Net_CMessage* poMessage = oCall.m_fn_roLibrary().m_fn_poGetMessage(oCall.m_fn_iInt(0)))
        poMessage->m_fn_vAddFloat(oCall.m_fn_fFloat(1));
    return true;
}

// Works like Message_iAdd, with "" for a text that was not passed.
VZ_NET_NATIVE(fnMessageSzAdd)
{
    VZ_NET_CALL;
    if (Net_CMessage* poMessage = oCall.m_fn_roLibrary().m_fn_poGetMessage(oCall.m_fn_iInt(0)))
        poMessage->m_fn_vAddString(oCall.m_fn_szText(1));
    return true;
}

// Sends a message built step by step with the natives above, where NetClient_Send builds one from
// its own parameters. The message stays in the library under its handle, so it can be sent to
// several objects and still has to be deleted. Nothing happens if either handle is unknown.
VZ_NET_NATIVE(fnNetSendMessage)
{
    VZ_NET_CALL;
    Net_CNetwork* poObject = oCall.m_fn_poObject(0);
    Net_CMessage* poMessage = oCall.m_fn_roLibrary().m_fn_poGetMessage(oCall.m_fn_iInt(1));
    if (poObject != nullptr && poMessage != nullptr)
        poObject->m_fn_iSendMessage(poMessage);
    return true;
}

#undef VZ_NET_CALL
#undef VZ_NET_NATIVE

// Maps script names to functions. Linking, s_fn_aoGetNatives and s_fn_pfnFindNative all read this
// one table, so a new native needs a row here to be reachable.
constexpr VM_SNative g_aoNatives[] = {
    {"LocalServer_Create", fnLocalServerCreate},
    {"LocalClient_Create", fnLocalClientCreate},
    {"NetServer_Create", fnNetServerCreate},
    {"NetServer_Destroy", fnNetServerDestroy},
    {"NetClient_Create", fnNetClientCreate},
    {"NetClient_Disconnect", fnNetClientDisconnect},
    {"NetClient_GetComponent", fnNetClientGetComponent},
    {"NetClient_SetComponent", fnNetClientSetComponent},
    {"NetClient_Send", fnNetClientSend},
    {"NetClient_GetDistantIP", fnNetClientGetDistantIP},
    {"NetClient_GetDistantPort", fnNetClientGetDistantPort},
    {"NetClient_SendFile", fnNetClientSendFile},
    {"NetServer_GetPort", fnNetServerGetPort},
    {"NetUDPServer_Constructor", fnNetUDPServerConstructor},
    {"NetUDPServer_Destructor", fnNetUDPServerDestructor},
    {"NetUDPClient_Constructor", fnNetUDPClientConstructor},
    {"NetUDPClient_Destructor", fnNetUDPClientDestructor},
    {"GetHostName", fnGetHostName},
    {"GetCurrentClient", fnGetCurrentClient},
    {"GetCurrentPort", fnGetCurrentPort},
    {"GetCurrentIP", fnGetCurrentIP},
    {"Message_Constructor", fnMessageConstructor},
    {"Message_Destructor", fnMessageDestructor},
    {"Message_Reset", fnMessageReset},
    {"Message_iAdd", fnMessageIAdd},
    {"Message_fAdd", fnMessageFAdd},
    {"Message_szAdd", fnMessageSzAdd},
    {"Net_SendMessage", fnNetSendMessage},
};

} // namespace

// A null parser skips the linking and leaves the rest of the library usable. The pointer passed
// along with the table is the context that SCall casts back, so the library must outlive the
// scripts' calls to its natives.
Net_CLibrary::Net_CLibrary(VM_CParser* _poParser, Net_CManager* _poManager)
    : m_poManager(_poManager), m_poDirectory(Net_fnGetTargetDirectory())
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

// Network objects are given a pointer to this library when created and belong to the manager, so
// they can outlive it; the manager is told to forget the library before it goes.
Net_CLibrary::~Net_CLibrary()
{
    if (m_poManager != nullptr)
        m_poManager->m_fn_vForgetSender(this);
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const VM_SNative> Net_CLibrary::s_fn_aoGetNatives()
{
    return g_aoNatives;
}

VM_NativeCallback Net_CLibrary::s_fn_pfnFindNative(const char* _szName)
{
    return VM_fnFindNative(g_aoNatives, _szName);
}

// Keeps the handle instead of the pointer, so nothing dangles when the client is destroyed later;
// a script's next use of the handle is looked up afresh.
void Net_CLibrary::m_fn_vSetCurrentClient(Net_CClient* _poClient)
{
    m_iCurrentClient = _poClient != nullptr ? _poClient->m_fn_iGetHandle() : 0;
}

void Net_CLibrary::m_fn_vSetCurrentIP(const char* _szAddress)
{
    // Building a std::string from a null pointer is undefined, hence the empty text. The string
    // keeps its own copy, so the caller's buffer may change afterwards.
    m_strCurrentIP = _szAddress != nullptr ? _szAddress : "";
}

void Net_CLibrary::m_fn_vSetCurrentPort(int _iPort)
{
    m_iCurrentPort = _iPort;
}

std::int32_t Net_CLibrary::m_fn_iNewMessage()
{
    // Message handles come from the objects' sequence, so no handle names both kinds.
    const std::int32_t iHandle = m_poManager->m_fn_iNewHandle();
    // The map's unique_ptr is the sole owner of the message.
    m_oMessages[iHandle] = std::make_unique<Net_CMessage>();
    return iHandle;
}

// Returns null for an unknown handle. The pointer is borrowed and becomes invalid once the message
// is deleted, so callers should fetch it again by handle rather than keep it.
Net_CMessage* Net_CLibrary::m_fn_poGetMessage(std::int32_t _iHandle) const
{
    auto oFound = m_oMessages.find(_iHandle);
    return oFound != m_oMessages.end() ? oFound->second.get() : nullptr;
}

void Net_CLibrary::m_fn_vDeleteMessage(std::int32_t _iHandle)
{
    m_oMessages.erase(_iHandle);
}
