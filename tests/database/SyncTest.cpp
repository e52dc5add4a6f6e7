// Host and clients keeping one database in step, each driven by the database natives as the
// game's scripts drive them: the database sent to joining clients, changes sent both ways and
// forwarded by the host, rows created only by the host, connections that go away, and data
// from a peer that cannot be trusted.
#include "SyncTestSupport.h"
#include "support/LogCapture.h"

#include "core/net/NetClient.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

namespace {

using namespace RiderDb;

// Mode 0 is the difference that synchronisation sends and clears; mode 1 is the delta recorded
// from Database_BeginDelta on. One changed table is enough for true.
bool fnHasChanges(DBS_CDatabaseData& _roDatabase, int _iMode)
{
    for (int t = 0; t < _roDatabase.GetNumTables(); ++t)
        if (_roDatabase.GetTableData(t)->HasChanges(_iMode))
            return true;
    return false;
}

// The changes a client makes: a cell of every kind and a deleted row.
void fnChangeAsAClient(DBS_CDatabaseData& _roDatabase)
{
    // The edits cover a string, an integer, a float, a list and a deletion. No row is added,
    // because the host refuses rows created by a client and the databases would then differ.
    DBS_CTableData* poRiders = fnRiders(_roDatabase);
    const int iRow = poRiders->GetIndexFromKey(2);
    poRiders->GetColumn(1)->szSet(iRow, "Renamed rider");
    poRiders->GetColumn(3)->iSet(iRow, 99);
    poRiders->GetColumn(4)->fSet(iRow, 12.25f);
    DBS_CTableData* poTeams = fnTeams(_roDatabase);
    // The list is sized before its elements are set; it ends up holding 2 and 4.
    poTeams->GetColumn(3)->SetListSize(0, 2);
    poTeams->GetColumn(3)->iListSet(0, 0, 2);
    poTeams->GetColumn(3)->iListSet(0, 1, 4);
    poRiders->DeleteRow(5, EROW_Key);
}

// The parameter selects the transport, so the same exchange must give the same result locally and
// over TCP.
class SyncEndToEndTest : public ::testing::TestWithParam<ETransport>
{
};

TEST_P(SyncEndToEndTest, AChangeOfOneClientReachesTheHostAndTheOtherClient)
{
    LogCapture oLog;
    SSyncGame oGame(GetParam());
    SSyncPeer* poFirst = oGame.m_fn_poJoin();
    ASSERT_NE(poFirst, nullptr);
    SSyncPeer* poSecond = oGame.m_fn_poJoin();
    ASSERT_NE(poSecond, nullptr);
    // This shows that the client started level with the host, so a later match comes from the
    // update. The second argument differs between dumps that must be equal, so it is no part of
    // what is compared.
    EXPECT_EQ(fnDumpDatabase(poSecond->m_fn_roDatabase(), "joined"), fnDumpDatabase(oGame.m_fn_roHost(), "host"));

    DBS_CDatabaseData& roFirst = poFirst->m_fn_roDatabase();
    fnChangeAsAClient(roFirst);
    poFirst->m_fn_oCall("Database_CheckForDBUpdate", {poFirst->m_iDatabase});
    // The two receivers see different messages: the host, updated directly, gets
    // Database_UpdateOK, while the other client gets the forwarded change as Database_Sync. Both
    // have to arrive before the databases are compared.
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] {
        return poSecond->m_fn_iCount("Database_Sync") == 1 && oGame.m_poHost->m_fn_iCount("Database_UpdateOK") == 1;
    }));
    // A few more frames give a late or surplus message time to arrive before the final state is
    // read.
    oGame.m_fn_vRunFrames(5);

    const auto oHost = fnDumpDatabase(oGame.m_fn_roHost(), "host");
    EXPECT_EQ(fnDumpDatabase(roFirst, "first"), oHost);
    EXPECT_EQ(fnDumpDatabase(poSecond->m_fn_roDatabase(), "second"), oHost);
    DBS_CTableData* poRiders = fnRiders(poSecond->m_fn_roDatabase());
    EXPECT_FALSE(poRiders->IsKey(5));
    EXPECT_STREQ(poRiders->GetColumn(1)->szGet(poRiders->GetIndexFromKey(2)), "Renamed rider");
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
}

// The host adds a team and a rider, then moves an existing rider to the new team, so the clients
// need the new rows and the changed reference from the same update. Each client gets the update
// directly from the host, which is why Database_UpdateOK is awaited on both.
TEST_P(SyncEndToEndTest, RowsTheHostCreatesReachEveryClient)
{
    SSyncGame oGame(GetParam());
    SSyncPeer* apoClients[] = {oGame.m_fn_poJoin(), oGame.m_fn_poJoin()};
    ASSERT_NE(apoClients[0], nullptr);
    ASSERT_NE(apoClients[1], nullptr);

    DBS_CDatabaseData& roHost = oGame.m_fn_roHost();
    const int iTeam = fnAddTeam(roHost, "Gamma", 10.0f);
    fnAddRider(roHost, "Newcomer", iTeam, 55, 3.0f);
    fnRiders(roHost)->GetColumn(2)->iSet(0, iTeam);
    oGame.m_poHost->m_fn_oCall("Database_CheckForDBUpdate", {oGame.m_poHost->m_iDatabase});
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] {
        return apoClients[0]->m_fn_iCount("Database_UpdateOK") == 1 &&
               apoClients[1]->m_fn_iCount("Database_UpdateOK") == 1;
    }));

    const auto oHost = fnDumpDatabase(roHost, "host");
    EXPECT_EQ(fnDumpDatabase(apoClients[0]->m_fn_roDatabase(), "first"), oHost);
    EXPECT_EQ(fnDumpDatabase(apoClients[1]->m_fn_roDatabase(), "second"), oHost);
    EXPECT_EQ(fnRiders(apoClients[1]->m_fn_roDatabase())->GetNumRows(), 7);
}

INSTANTIATE_TEST_SUITE_P(Transports, SyncEndToEndTest, ::testing::Values(ETransport::Local, ETransport::Tcp),
                         [](const ::testing::TestParamInfo<ETransport>& _roInfo) {
                             // Without this name function the test cases would be told apart by an
                             // index instead of the transport.
                             return _roInfo.param == ETransport::Local ? std::string("Local") : std::string("Tcp");
                         });

// Three clients are needed here: one makes the change, and the other two show that the host
// forwards it to everyone but the sender.
TEST(SyncTest, TheHostForwardsAClientsChangeToTheOtherClientsOnlyAndEveryDifferenceIsEmptyAfter)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poFirst = oGame.m_fn_poJoin();
    SSyncPeer* poSecond = oGame.m_fn_poJoin();
    SSyncPeer* poThird = oGame.m_fn_poJoin();
    ASSERT_TRUE(poFirst != nullptr && poSecond != nullptr && poThird != nullptr);

    fnChangeAsAClient(poFirst->m_fn_roDatabase());
    poFirst->m_fn_oCall("Database_SendSynchronization", {poFirst->m_iDatabase});
    // Checked before a frame runs: sending itself empties the difference, without waiting for an
    // answer from the host.
    EXPECT_FALSE(fnHasChanges(poFirst->m_fn_roDatabase(), 0));
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return poThird->m_fn_iCount("Database_Sync") == 1; }));
    oGame.m_fn_vRunFrames(5);
    EXPECT_EQ(oGame.m_poHost->m_fn_iCount("Database_Sync"), 1);
    EXPECT_EQ(poSecond->m_fn_iCount("Database_Sync"), 1);
    // The sender already has the change, so an echo would apply it a second time.
    EXPECT_EQ(poFirst->m_fn_iCount("Database_Sync"), 0);

    // Applied silently on the clients: nothing goes back.
    EXPECT_FALSE(fnHasChanges(oGame.m_fn_roHost(), 0));
    EXPECT_FALSE(fnHasChanges(poSecond->m_fn_roDatabase(), 0));
    // With an empty difference nothing is sent, so the host's count stays at 1. Had the received
    // change been recorded as the client's own, it would travel back here and raise the count to
    // 2.
    poSecond->m_fn_oCall("Database_SendSynchronization", {poSecond->m_iDatabase});
    oGame.m_fn_vRunFrames(5);
    EXPECT_EQ(oGame.m_poHost->m_fn_iCount("Database_Sync"), 1);
}

// The three steps cancel out within one difference. The key goes back to FREE, as if the row had
// not existed, and the clients get no message for it.
TEST(SyncTest, AddingChangingAndDeletingOneRowBeforeASendLeavesNothingToSend)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poClient = oGame.m_fn_poJoin();
    ASSERT_NE(poClient, nullptr);
    DBS_CDatabaseData& roHost = oGame.m_fn_roHost();
    const int iKey = fnAddRider(roHost, "Short stay", 1, 40);
    fnRiders(roHost)->GetColumn(3)->iSet(fnRiders(roHost)->GetIndexFromKey(iKey), 41);
    fnRiders(roHost)->DeleteRow(iKey, EROW_Key);
    EXPECT_EQ(fnRiders(roHost)->GetDiff(0)->GetKeyStatus(iKey), DBS_EKeyStatus_FREE);

    oGame.m_poHost->m_fn_oCall("Database_SendSynchronization", {oGame.m_poHost->m_iDatabase});
    oGame.m_fn_vRunFrames(5);
    EXPECT_EQ(poClient->m_fn_iCount("Database_Sync"), 0);
}

// The freed key 3 is given out again by AddRow, so the clients still have an old row under the
// same key. The status RECREATED keeps this apart from a plain change.
TEST(SyncTest, ARecreatedKeyResetsTheClientsRowBeforeItsValues)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poClient = oGame.m_fn_poJoin();
    ASSERT_NE(poClient, nullptr);
    DBS_CDatabaseData& roHost = oGame.m_fn_roHost();
    DBS_CTableData* poRiders = fnRiders(roHost);
    poRiders->DeleteRow(3, EROW_Key);
    const int iRow = poRiders->AddRow(EROW_Index);
    ASSERT_EQ(poRiders->GetKeyFromIndex(iRow), 3);
    poRiders->GetColumn(1)->szSet(iRow, "Third again");
    EXPECT_EQ(poRiders->GetDiff(0)->GetKeyStatus(3), DBS_EKeyStatus_RECREATED);

    oGame.m_poHost->m_fn_oCall("Database_SendSynchronization", {oGame.m_poHost->m_iDatabase});
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return poClient->m_fn_iCount("Database_Sync") == 1; }));
    DBS_CTableData* poReceived = fnRiders(poClient->m_fn_roDatabase());
    const int iReceived = poReceived->GetIndexFromKey(3);
    EXPECT_STREQ(poReceived->GetColumn(1)->szGet(iReceived), "Third again");
    // The host set nothing but the name on the new row. Without a reset, the client would keep the
    // old rider's potential and total here.
    EXPECT_EQ(poReceived->GetColumn(3)->iGet(iReceived), 0);
    EXPECT_EQ(poReceived->GetColumn(4)->fGet(iReceived), 0.0f);
    // Row order is left out of this comparison, so a recreated row may sit at a different index on
    // each side as long as keys and contents agree.
    EXPECT_EQ(fnDescribeRowsInAnyOrder(poClient->m_fn_roDatabase()), fnDescribeRowsInAnyOrder(roHost));
}

// The difference is emptied even with nobody to send it to, so changes do not pile up. The client
// list is null because no client was ever added.
TEST(SyncTest, AHostWithoutClientsSendsNothingButResets)
{
    SSyncGame oGame(ETransport::Local);
    DBS_CDatabaseData& roHost = oGame.m_fn_roHost();
    fnRiders(roHost)->GetColumn(3)->iSet(0, 1);
    ASSERT_TRUE(fnHasChanges(roHost, 0));
    oGame.m_poHost->m_fn_oCall("Database_SendSynchronization", {oGame.m_poHost->m_iDatabase});
    EXPECT_FALSE(fnHasChanges(roHost, 0));
    EXPECT_EQ(roHost.GetClientList(), nullptr);
}

TEST(SyncTest, AClientIsListedOnlyByASynchronisedDatabase)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poClient = oGame.m_fn_poJoin();
    ASSERT_NE(poClient, nullptr);
    SSyncPeer& roHost = *oGame.m_poHost;
    // A second database in the host's manager, not yet synchronised; the same connection is
    // offered to it before and after Database_BeginSynchronize. The first offer leaves no client
    // list and is not remembered, so the second call is needed to reach a count of 1.
    const int iOther = roHost.m_fn_oCall("Database_Constructor", {"OTHER"}).Get_i32Value();
    const SHandle oConnection{roHost.m_aiConnections[0]};
    roHost.m_fn_oCall("Database_AddNetClient", {iOther, oConnection});
    EXPECT_EQ(roHost.m_oManager.GetDatabaseData(iOther)->GetClientList(), nullptr);
    roHost.m_fn_oCall("Database_BeginSynchronize", {iOther});
    roHost.m_fn_oCall("Database_AddNetClient", {iOther, oConnection});
    ASSERT_NE(roHost.m_oManager.GetDatabaseData(iOther)->GetClientList(), nullptr);
    EXPECT_EQ(roHost.m_oManager.GetDatabaseData(iOther)->GetClientList()->m_fn_iGetNumClients(), 1);
}

TEST(SyncTest, AConnectionThatGoesAwayIsForgottenByBothEnds)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poLeaving = oGame.m_fn_poJoin();
    SSyncPeer* poStaying = oGame.m_fn_poJoin();
    ASSERT_TRUE(poLeaving != nullptr && poStaying != nullptr);
    DBS_CDatabaseData& roHost = oGame.m_fn_roHost();
    ASSERT_EQ(roHost.GetClientList()->m_fn_iGetNumClients(), 2);

    // Closes the first client's own end, so the host has to learn of it through the network. The
    // count falls from 2 to 1 there, and the client's server pointer becomes null.
    oGame.m_oNet.m_fn_poFindHandle(oGame.m_aiOwnConnections[0])->m_fn_vClose(0);
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return roHost.GetClientList()->m_fn_iGetNumClients() == 1; }));
    EXPECT_EQ(poLeaving->m_fn_roDatabase().GetServer(), nullptr);

    fnRiders(roHost)->GetColumn(3)->iSet(0, 7);
    oGame.m_poHost->m_fn_oCall("Database_CheckForDBUpdate", {oGame.m_poHost->m_iDatabase});
    // The remaining client still gets updates, so removing one entry leaves the rest of the list
    // working.
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return poStaying->m_fn_iCount("Database_UpdateOK") == 1; }));
    // The client that lost its host keeps playing alone: its changes go nowhere.
    fnRiders(poLeaving->m_fn_roDatabase())->GetColumn(3)->iSet(0, 8);
    poLeaving->m_fn_oCall("Database_CheckForDBUpdate", {poLeaving->m_iDatabase});
    EXPECT_FALSE(fnHasChanges(poLeaving->m_fn_roDatabase(), 0));
}

// One update carries both a created row and a change to an existing one. The host leaves out the
// created row but applies and forwards the change, so a refusal does not cost the client its other
// edits.
TEST(SyncTest, TheHostTakesNoRowsAClientCreated)
{
    LogCapture oLog;
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poMaker = oGame.m_fn_poJoin();
    SSyncPeer* poOther = oGame.m_fn_poJoin();
    ASSERT_TRUE(poMaker != nullptr && poOther != nullptr);
    // Taken before the client adds its rider, as the number the host and the other client must
    // still have at the end.
    const int iNumRiders = fnRiders(oGame.m_fn_roHost())->GetNumRows();

    fnAddRider(poMaker->m_fn_roDatabase(), "Made by a client", 1);
    fnRiders(poMaker->m_fn_roDatabase())->GetColumn(3)->iSet(1, 33);
    poMaker->m_fn_oCall("Database_CheckForDBUpdate", {poMaker->m_iDatabase});
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return oGame.m_poHost->m_fn_iCount("Database_UpdateOK") == 1; }));
    oGame.m_fn_vRunFrames(5);

    EXPECT_TRUE(oLog.m_fn_bContains("client has created rows"));
    EXPECT_EQ(fnRiders(oGame.m_fn_roHost())->GetNumRows(), iNumRiders);
    EXPECT_EQ(fnRiders(poOther->m_fn_roDatabase())->GetNumRows(), iNumRiders);
    // The change to an existing row went through.
    EXPECT_EQ(fnRiders(poOther->m_fn_roDatabase())->GetColumn(3)->iGet(1), 33);
}

// A delta is recorded apart from the synchronisation difference and goes to the one connection
// named in the call. Recording has to begin before the change, or the change would not be part of
// it.
TEST(SyncTest, ADeltaSentToAClientIsAppliedThere)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poClient = oGame.m_fn_poJoin();
    ASSERT_NE(poClient, nullptr);
    SSyncPeer& roHost = *oGame.m_poHost;
    roHost.m_fn_oCall("Database_BeginDelta", {roHost.m_iDatabase});
    fnTeams(oGame.m_fn_roHost())->GetColumn(1)->szSet(1, "Beta renamed");
    roHost.m_fn_oCall("Database_SendDelta", {roHost.m_iDatabase, SHandle{roHost.m_aiConnections[0]}});
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return poClient->m_fn_iCount("Database_Delta") == 1; }));
    EXPECT_STREQ(fnTeams(poClient->m_fn_roDatabase())->GetColumn(1)->szGet(1), "Beta renamed");
    // The delta stays recorded on the host until it is begun again.
    EXPECT_TRUE(fnHasChanges(oGame.m_fn_roHost(), 1));
}

TEST(SyncTest, NativesTakeConnectionsByHandleOnly)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer& roHost = *oGame.m_poHost;
    LogCapture oLog;
    // A plain 0, not wrapped as a handle, has to pass without an assertion in the log.
    roHost.m_fn_oCall("Database_Receive", {roHost.m_iDatabase, 0});
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
    // Each of these five natives reports the unknown handle once. Together with Database_Send,
    // which takes the handle as its third argument, that makes the six messages counted below.
    for (const char* szNative : {"Database_Receive", "Database_AddNetClient", "Database_ReceiveSynchronization",
                                 "Database_SendDelta", "Database_ReceiveDelta"})
        roHost.m_fn_oCall(szNative, {roHost.m_iDatabase, SHandle{4242}});
    roHost.m_fn_oCall("Database_Send", {roHost.m_iDatabase, "DATABASE_SERVER", SHandle{4242}});
    // A handle of another kind of network object is no connection either.
    roHost.m_fn_oCall("Database_Receive", {roHost.m_iDatabase, SHandle{oGame.m_poServer->m_fn_iGetHandle()}});
    const std::string strLog = oLog.m_fn_strText();
    // The log is searched by hand because m_fn_bContains tells whether a text occurs, not how
    // often. Going on from uiAt + 1 moves past the match just counted.
    std::size_t uiCount = 0;
    for (std::size_t uiAt = strLog.find("connection 4242 not found"); uiAt != std::string::npos;
         uiAt = strLog.find("connection 4242 not found", uiAt + 1))
        ++uiCount;
    EXPECT_EQ(uiCount, 6u);
    EXPECT_TRUE(
        oLog.m_fn_bContains("connection " + std::to_string(oGame.m_poServer->m_fn_iGetHandle()) + " not found"));
    // None of the refused calls may leave a server behind on the host's database.
    EXPECT_EQ(oGame.m_fn_roHost().GetServer(), nullptr);
}

// What a peer sends raw: a data block, then a message naming the database.
void fnSendRaw(Net_CClient* _poConnection, const std::vector<std::uint8_t>& _raucBlock, const char* _szMessage)
{
    // Going around the natives lets a test choose the exact bytes. It works in both directions,
    // depending on which end of the connection is passed: the host's end sends to the client, the
    // client's end to the host.
    _poConnection->m_fn_iSendDataBlock(_raucBlock.data(), static_cast<int>(_raucBlock.size()));
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szMessage);
    oMessage.m_fn_vAddString("DATABASE_SERVER");
    _poConnection->m_fn_iSendMessage(&oMessage);
}

TEST(SyncTest, ADatabaseAnnouncingAHugeSizeIsRefusedBeforeItIsInflated)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poClient = oGame.m_fn_poJoin();
    ASSERT_NE(poClient, nullptr);
    const std::string strBefore = fnDescribe(poClient->m_fn_roDatabase());
    // The second value is the announced size: 0x7FFFFFF0 is 2147483632, the number expected in the
    // log, and still positive as a signed 32-bit integer. The block itself has 64 bytes, 52 of
    // them after the three values written here.
    std::vector<std::uint8_t> aucBomb(64, 0);
    Plat_fnWriteU32(aucBomb.data(), 0xFFFFFFFFu);
    Plat_fnWriteU32(aucBomb.data() + 4, 0x7FFFFFF0u);
    Plat_fnWriteU32(aucBomb.data() + 8, 52);

    LogCapture oLog;
    auto* poHostSide = static_cast<Net_CClient*>(oGame.m_oNet.m_fn_poFindHandle(oGame.m_poHost->m_aiConnections[0]));
    fnSendRaw(poHostSide, aucBomb, "Database_Data");
    // Joining already brought one Database_Data message, so the raw one is the second. Waiting for
    // it makes sure that the block was handled before the database is compared.
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return poClient->m_fn_iCount("Database_Data") == 2; }));
    EXPECT_TRUE(oLog.m_fn_bContains("2147483632 bytes announced"));
    EXPECT_EQ(fnDescribe(poClient->m_fn_roDatabase()), strBefore);
}

// The block starts as a genuine difference and breaks off at its end, so the fault shows up late
// in reading. The host must still refuse it as a whole.
TEST(SyncTest, ADamagedDifferenceFromAClientIsRefusedAndNothingIsForwarded)
{
    SSyncGame oGame(ETransport::Local);
    SSyncPeer* poSender = oGame.m_fn_poJoin();
    SSyncPeer* poOther = oGame.m_fn_poJoin();
    ASSERT_TRUE(poSender != nullptr && poOther != nullptr);
    const std::string strBefore = fnDescribe(oGame.m_fn_roHost());

    // A true difference cut short.
    fnChangeAsAClient(poSender->m_fn_roDatabase());
    // Saved straight from the sender's difference, without calling the sending native, so the cut
    // block is the only one the host receives.
    std::vector<std::uint8_t> aucDiff = fnSaveDiff(poSender->m_fn_roDatabase(), 0);
    aucDiff.resize(aucDiff.size() - 20);
    auto* poSenderSide = static_cast<Net_CClient*>(oGame.m_oNet.m_fn_poFindHandle(oGame.m_aiOwnConnections[0]));
    ASSERT_NE(poSenderSide, nullptr);
    LogCapture oLog;
    fnSendRaw(poSenderSide, aucDiff, "Database_Sync");
    ASSERT_TRUE(oGame.m_fn_bRunUntil([&] { return oGame.m_poHost->m_fn_iCount("Database_Sync") == 1; }));
    oGame.m_fn_vRunFrames(5);
    EXPECT_TRUE(oLog.m_fn_bContains("Difference for database DATABASE_SERVER refused"));
    // An unchanged description shows that the readable beginning of the difference was not applied
    // either.
    EXPECT_EQ(fnDescribe(oGame.m_fn_roHost()), strBefore);
    // Forwarding depends on the difference being accepted, so the other client hears nothing, even
    // after the extra frames.
    EXPECT_EQ(poOther->m_fn_iCount("Database_Sync"), 0);
}

} // namespace
