// Net_CLibrary, the network script library: the natives that create and destroy servers,
// connections and datagram objects, send messages and files, and tell a message handler which
// connection or which sender it serves. Scripts hold every object as a handle that each
// native looks up and checks before use.
#pragma once

#include "core/basic/HandleTable.h"
#include "core/net/CurrentSender.h"
#include "core/value/NetMessage.h"
#include "script/lib/NativeSupport.h"

#include <cstdint>
#include <span>
#include <string>

class Net_CManager;
class Net_CReceiverDirectory;
class VM_CParser;

class Net_CLibrary : public Net_CCurrentSender
{
public:
    // Links the natives with the library as their context (none without a parser).
    Net_CLibrary(VM_CParser* _poParser, Net_CManager* _poManager);
    // The network objects forget the library; the messages the scripts made are freed.
    ~Net_CLibrary() override;
    Net_CLibrary(const Net_CLibrary&) = delete;
    Net_CLibrary& operator=(const Net_CLibrary&) = delete;

    // The natives in registration order, and one of them by name (null when unknown).
    static std::span<const VM_SNative> s_fn_aoGetNatives();
    static const VM_SNative* s_fn_poFindNative(const char* _szName);

    // Turns the script values that name components into components and back; without it
    // every component is none.
    void m_fn_vSetReceiverDirectory(Net_CReceiverDirectory* _poDirectory) { m_poDirectory = _poDirectory; }
    Net_CReceiverDirectory* m_fn_poGetReceiverDirectory() const { return m_poDirectory; }
    Net_CManager* m_fn_poGetManager() const { return m_poManager; }

    void m_fn_vSetCurrentClient(Net_CClient* _poClient) override;
    void m_fn_vSetCurrentIP(const char* _szAddress) override;
    void m_fn_vSetCurrentPort(int _iPort) override;
    // The handle of the connection that last delivered a message or reported its connection.
    std::int32_t m_fn_iGetCurrentClient() const { return m_iCurrentClient; }
    // The sender of the datagram being handled: "" and 0 outside that handling.
    const char* m_fn_szGetCurrentIP() const { return m_strCurrentIP.c_str(); }
    int m_fn_iGetCurrentPort() const { return m_iCurrentPort; }

    // Messages the scripts make, by handle. Scripts only name them, so a handle that names no
    // message finds nothing without a report.
    std::int32_t m_fn_iNewMessage();
    Net_CMessage* m_fn_poGetMessage(std::int32_t _iHandle) const;
    void m_fn_vDeleteMessage(std::int32_t _iHandle);

private:
    Net_CManager* m_poManager;
    Net_CReceiverDirectory* m_poDirectory = nullptr;
    std::int32_t m_iCurrentClient = 0;
    std::string m_strCurrentIP;
    int m_iCurrentPort = 0;
    Basic_CHandleTable<Net_CMessage> m_oMessages{Basic_eHandleKind_NetMessage, "message"};
};
