// The process base: the display name, the log lines of a handler, the handlers a schedule
// finds by name and arguments, and the slots that go with their process.
#include "manager/base/GameProcess.h"

#include "core/signal/Event.h"
#include "core/timer/SystemTime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A process with one handler of each kind the tests need.
class CCountingProcess : public GM2_CGameProcess
{
public:
    CCountingProcess()
    {
        m_fn_vSetName("Counting");
        // The handler's name given here is the text by which m_fn_poGetHandler finds the slot
        // later; the slot's type fixes the arguments it serves.
        GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
        GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    }
    void m_fn_vOnInit()
    {
        // The handler itself brackets its work with the two log lines; m_fn_vOnDayTurn makes
        // neither call.
        m_fn_vLogStart();
        ++m_iInits;
        m_fn_vLogEnd();
    }
    void m_fn_vOnDayTurn(const SystemTime& _roDate) { m_iLastDay = _roDate.m_fn_iGetMDay(); }

    int m_iInits = 0;
    int m_iLastDay = 0;

private:
    // The slots are members, so they are destroyed with the process and leave the signals they
    // were connected to.
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};

} // namespace

TEST(GameProcess, ANameKeepsAtMostTwoHundredAndFiftyFiveCharacters)
{
    CCountingProcess oProcess;
    // 300 characters are cut to the first 255, and strlen shows that the kept part is terminated.
    const std::string strLong(300, 'n');
    oProcess.m_fn_vSetName(strLong.c_str());
    EXPECT_EQ(std::strlen(oProcess.m_fn_szGetName()), 255u);
    EXPECT_EQ(std::string(oProcess.m_fn_szGetName()), strLong.substr(0, 255));
    // A null name is allowed and gives an empty one, not a null pointer.
    oProcess.m_fn_vSetName(nullptr);
    EXPECT_STREQ(oProcess.m_fn_szGetName(), "");
}

TEST(GameProcess, AHandlerRunsThroughItsSlotAndLogsItsStartAndEnd)
{
    LogCapture oLog;
    CCountingProcess oProcess;
    Reg_CEvent<GM2_tdfnTurn> oInit;
    Reg_CEvent<GM2_tdfnDateTurn> oDayTurn;
    // The same path a schedule takes: find the slot by handler name and argument type, then
    // connect it to the signal.
    Reg_fnConnect(&oInit, oProcess.m_fn_poGetHandler<GM2_tdfnTurn>("m_fn_vOnInit"));
    Reg_fnConnect(&oDayTurn, oProcess.m_fn_poGetHandler<GM2_tdfnDateTurn>("m_fn_vOnDayTurn"));

    // The handler returns nothing, and firing still gives 0.
    EXPECT_EQ(oInit.m_fn_rFire(), 0);
    SystemTime oDate;
    oDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(2007, 3, 14));
    oDayTurn.m_fn_rFire(oDate);

    EXPECT_EQ(oProcess.m_iInits, 1);
    EXPECT_EQ(oProcess.m_iLastDay, 14);
    EXPECT_TRUE(oLog.m_fn_bContains("starting process 'Counting'...\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("process 'Counting' has ended\n"));
}

TEST(GameProcess, AHandlerIsFoundByItsNameAndItsArgumentsOnly)
{
    LogCapture oLog;
    CCountingProcess oProcess;
    EXPECT_EQ(oProcess.m_fn_iGetNumHandlers(), 2);
    EXPECT_NE(oProcess.m_fn_poGetHandler<GM2_tdfnDateTurn>("m_fn_vOnDayTurn"), nullptr);
    // An unknown name gives null, as does a known name with other arguments below.
    EXPECT_EQ(oProcess.m_fn_poGetHandler<GM2_tdfnDateTurn>("m_fn_vOnMonthTurn"), nullptr);
    // A schedule line that names a handler of other arguments is a fault, reported.
    EXPECT_EQ(oProcess.m_fn_poGetHandler<GM2_tdfnStageTurn>("m_fn_vOnDayTurn"), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("handler m_fn_vOnDayTurn serves other arguments"));
}

TEST(GameProcess, ADeletedProcessLeavesTheSignalsItServed)
{
    Reg_CEvent<GM2_tdfnTurn> oInit;
    {
        // The inner block destroys the process while the signal lives on.
        CCountingProcess oProcess;
        Reg_fnConnect(&oInit, oProcess.m_fn_poGetHandler<GM2_tdfnTurn>("m_fn_vOnInit"));
        EXPECT_EQ(oInit.m_fn_iGetNumPeers(), 1);
    }
    EXPECT_EQ(oInit.m_fn_iGetNumPeers(), 0);
    // Firing with no peers left is allowed: it gives 0 and does not reach the destroyed process.
    EXPECT_EQ(oInit.m_fn_rFire(), 0);
}
