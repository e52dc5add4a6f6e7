// The network natives reached from compiled scripts: linked by name, called by the send
// statement and by plain calls.
#include "core/net/NetTestSupport.h"

#include "natives/core/NetLibrary.h"
#include "core/value/ReceiverDirectory.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// One component, named 1.
class SOneComponent : public Net_CReceiverDirectory
{
public:
    explicit SOneComponent(Net_CMessageReceiver* _poReceiver) : m_poReceiver(_poReceiver) {}
    // Any value but 1 finds nothing. The script passes 1 for the server and 0 for the client.
    Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) override
    {
        return _roValue.Get_i32Value() == 1 ? m_poReceiver : nullptr;
    }
    // The reverse lookup must agree with m_fn_poGetReceiver: the known receiver gives 1, any other
    // 0.
    void m_fn_vSetReceiverValue(Net_CMessageReceiver* _poReceiver, Net_CArgument* _poResult) override
    {
        _poResult->Set_i32Value(_poReceiver == m_poReceiver ? 1 : 0);
    }

private:
    // Borrowed, so the receiver has to outlive this directory.
    Net_CMessageReceiver* m_poReceiver;
};

// The two globals keep the server and client between calls, so open has to run before chat and
// close.
const char* const g_szScript = R"(
class Net_Client;
class Net_Server;
message Chat(i32x n, f32x f);
extern func i32x NetClient_Send(Net_Client c, ..);
extern func Net_Server LocalServer_Create(i32x port, i32x component);
extern func Net_Client LocalClient_Create(i32x port, i32x component);
extern func i32x NetServer_GetPort(Net_Server server);
extern func i32x NetClient_Disconnect(Net_Client client);
var Net_Server server;
var Net_Client client;
export func i32x open(i32x port)
{
    server = LocalServer_Create(port, 1);
    client = LocalClient_Create(port, 0);
    return NetServer_GetPort(server);
}
export func i32x chat()
{
    client << Chat(3, 2.5);
    return 1;
}
export func i32x close()
{
    return NetClient_Disconnect(client);
}
)";

} // namespace

TEST(NetLibraryScriptTest, TheSendStatementDeliversChatThreeTwoPointFive)
{
    // Created first so that it catches what is logged while the natives are linked.
    LogCapture oLog;
    ScriptHarness oScripts;
    // Compiling comes before the library is built, because the natives are linked to the functions
    // the script declares.
    ASSERT_EQ(oScripts.m_fn_eCompile(g_szScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    Net_CManager oManager;
    STestReceiver oReceiver;
    SOneComponent oDirectory(&oReceiver);
    {
        Net_CLibrary oLibrary(&oScripts.m_fn_roParser(), &oManager);
        // Set before open runs, so that component 1 can be resolved to oReceiver.
        oLibrary.m_fn_vSetReceiverDirectory(&oDirectory);
        // The script declares five of the natives; the others are reported as not declared.
        for (const char* szDeclared : {"NetClient_Send", "LocalServer_Create", "LocalClient_Create", "NetServer_GetPort",
                                       "NetClient_Disconnect"})
            EXPECT_FALSE(oLog.m_fn_bContains(std::string("function ") + szDeclared + " not found")) << szDeclared;
        EXPECT_TRUE(oLog.m_fn_bContains("function NetServer_Create not found"));

        EXPECT_EQ(oScripts.m_fn_iCall("open", {Net_fnInt(7400)}), 7400);
        EXPECT_EQ(oScripts.m_fn_iCall("chat"), 1);
        // The call to chat only shows that the script ran; the message is looked for after this
        // flush.
        oManager.m_fn_vFlush();
        ASSERT_EQ(oReceiver.m_fn_iCount("Chat"), 1);
        const SPosted oChat = oReceiver.m_fn_aoNamed("Chat")[0];
        ASSERT_EQ(oChat.m_iNumValues, 2);
        // The types follow the declaration of Chat: 3 arrives as i32t and 2.5 as f32t.
        EXPECT_EQ(oChat.m_aoValues[0].GetType(), i32t);
        EXPECT_EQ(oChat.m_aoValues[0].Get_i32Value(), 3);
        EXPECT_EQ(oChat.m_aoValues[1].GetType(), f32t);
        EXPECT_EQ(oChat.m_aoValues[1].Get_f32Value(), 2.5f);

        oScripts.m_fn_iCall("close");
        // The receiver hears of the disconnect only through the manager's frames, so two are run
        // before counting.
        fnRunFrames(oManager, 2);
        EXPECT_EQ(oReceiver.m_fn_iCount("Disconnect"), 1);
    }
    // The server belongs to the scripts; this test stands in for their destructor.
    for (std::int32_t iHandle = 1; iHandle < 20; ++iHandle)
        if (Net_CNetwork* poObject = oManager.m_fn_poFindHandle(iHandle))
            oManager.m_fn_vDestroyLater(poObject);
    // Flushes once more after the delayed destruction, while the receiver and directory still
    // exist. Both are destroyed before oManager, which was declared earlier.
    oManager.m_fn_vFlush();
}
