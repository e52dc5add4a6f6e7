/*
 * Exercises the two-way link between a client list and its members: a list holds pointers to its
 * members, and each member counts the lists it is in. The tests add members, then break the link
 * from either end, by removal, by closing, or by destroying the member or the list, and check that
 * both sides agree afterwards. Refused calls are checked through their return value and, in two
 * tests, through the captured log text.
 */
#include "core/net/ClientList.h"
#include "core/net/NetManager.h"
#include "core/net/Network.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SMember : public Net_CNetwork
{
public:
    explicit SMember(Net_CManager* _poManager) : Net_CNetwork(_poManager, Net_eType_None) {}
    // Records the reason without leaving any list, so an empty list after a close-all is the
    // list's own doing.
    void m_fn_vClose(int _iReason) override { m_aiCloses.push_back(_iReason); }
    int m_fn_iSendData(const std::uint8_t*, int _iLength) override
    {
        // Reports the whole length as sent, so no send to a member ever looks partial or failed.
        m_iBytes += _iLength;
        return _iLength;
    }
    std::vector<int> m_aiCloses;
    int m_iBytes = 0;
};

class ClientListTest : public ::testing::Test
{
protected:
    Net_CManager m_oManager;
    // Declared after the manager whose address it takes, and therefore destroyed before it.
    Net_CClientList m_oList{&m_oManager};
};

} // namespace

TEST_F(ClientListTest, TheMemberAddedLastComesFirst)
{
    SMember oFirst(&m_oManager), oSecond(&m_oManager), oThird(&m_oManager);
    for (SMember* poMember : {&oFirst, &oSecond, &oThird})
        EXPECT_TRUE(m_oList.m_fn_bAdd(poMember));
    // A duplicate is refused without side effects: the member still counts one parent list and the
    // list still has three members.
    EXPECT_FALSE(m_oList.m_fn_bAdd(&oSecond));
    EXPECT_EQ(oSecond.m_fn_iGetNumParentLists(), 1);
    ASSERT_EQ(m_oList.m_fn_iGetNumClients(), 3);
    EXPECT_EQ(m_oList.m_fn_poGetClient(0), &oThird);
    EXPECT_EQ(m_oList.m_fn_poGetClient(2), &oFirst);

    LogCapture oLog;
    EXPECT_EQ(m_oList.m_fn_poGetClient(3), nullptr);
    EXPECT_EQ(m_oList.m_fn_poGetClient(-1), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong index 3 (_iIndex<m_iNumClients)"));
    EXPECT_TRUE(oLog.m_fn_bContains("wrong index -1 (_iIndex>=0)"));
}

TEST_F(ClientListTest, AMemberThatDiesLeavesEveryListThatHoldsIt)
{
    Net_CClientList oOther(&m_oManager);
    // Held on the heap so that it can die while both lists are still alive.
    auto poMember = std::make_unique<SMember>(&m_oManager);
    SMember oStays(&m_oManager);
    m_oList.m_fn_bAdd(poMember.get());
    m_oList.m_fn_bAdd(&oStays);
    oOther.m_fn_bAdd(poMember.get());
    poMember.reset();
    EXPECT_EQ(m_oList.m_fn_iGetNumClients(), 1);
    EXPECT_EQ(oOther.m_fn_iGetNumClients(), 0);
    EXPECT_EQ(m_oList.m_fn_poGetClient(0), &oStays);
}

TEST_F(ClientListTest, AListThatDiesIsForgottenByItsMembers)
{
    SMember oMember(&m_oManager);
    {
        Net_CClientList oShortLived(&m_oManager);
        oShortLived.m_fn_bAdd(&oMember);
        EXPECT_EQ(oMember.m_fn_iGetNumParentLists(), 1);
    }
    EXPECT_EQ(oMember.m_fn_iGetNumParentLists(), 0);
}

TEST_F(ClientListTest, AnObjectBelongsToEightListsAtMost)
{
    LogCapture oLog;
    SMember oMember(&m_oManager);
    std::vector<std::unique_ptr<Net_CClientList>> apoLists;
    // Creates one list more than a member may belong to; the last one stays empty until the
    // refused add.
    for (int i = 0; i < NET_MAX_CLIENTLISTS + 1; ++i)
        apoLists.push_back(std::make_unique<Net_CClientList>(&m_oManager));
    for (int i = 0; i < NET_MAX_CLIENTLISTS; ++i)
        EXPECT_TRUE(apoLists[i]->m_fn_bAdd(&oMember));
    EXPECT_FALSE(apoLists.back()->m_fn_bAdd(&oMember));
    // The refusal comes from the member's limit, yet the list must not keep a half-made link.
    EXPECT_EQ(apoLists.back()->m_fn_iGetNumClients(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("too many parent client list"));
}

TEST_F(ClientListTest, RemovingFindingSendingAndClosing)
{
    SMember oFirst(&m_oManager), oSecond(&m_oManager);
    oFirst.m_fn_vSetId(11);
    oSecond.m_fn_vSetId(22);
    m_oList.m_fn_bAdd(&oFirst);
    m_oList.m_fn_bAdd(&oSecond);
    EXPECT_EQ(m_oList.m_fn_poFindById(11), &oFirst);
    EXPECT_EQ(m_oList.m_fn_poFindById(33), nullptr);

    const std::uint8_t aucBytes[4] = {};
    EXPECT_TRUE(m_oList.m_fn_bSendToAll(aucBytes, 4));
    // Four bytes to each of two members make 8.
    EXPECT_EQ(oFirst.m_iBytes + oSecond.m_iBytes, 8);

    EXPECT_TRUE(m_oList.m_fn_bRemove(&oFirst));
    EXPECT_FALSE(m_oList.m_fn_bRemove(&oFirst));
    EXPECT_EQ(oFirst.m_fn_iGetNumParentLists(), 0);

    m_oList.m_fn_vCloseAll();
    EXPECT_EQ(m_oList.m_fn_iGetNumClients(), 0);
    // Closed exactly once, with reason 0; the member removed earlier gets no close.
    EXPECT_EQ(oSecond.m_aiCloses, (std::vector<int>{0}));
    EXPECT_EQ(oSecond.m_fn_iGetNumParentLists(), 0);
    EXPECT_TRUE(oFirst.m_aiCloses.empty());
}

TEST_F(ClientListTest, DeleteAllDestroysTheMembers)
{
    // Members must come from new here, because the list deletes them itself.
    m_oList.m_fn_bAdd(new SMember(&m_oManager));
    m_oList.m_fn_bAdd(new SMember(&m_oManager));
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), 2);
    m_oList.m_fn_vDeleteAll();
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), 0);
    EXPECT_EQ(m_oList.m_fn_iGetNumClients(), 0);
}
