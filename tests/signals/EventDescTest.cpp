// Named events: "EndGame" is found by its name and fired through its descriptor.
#include "signals/EventDesc.h"

#include "core/signal/Event.h"
#include "signals/FrameworkSignals.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CEndGameHandler
{
public:
    CEndGameHandler()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CEndGameHandler::m_fn_iOnEndGame);
        Reg_fnConnect(EndGame(), &m_oSlot);
    }
    int m_fn_iOnEndGame()
    {
        ++m_iCalls;
        return 1;
    }
    int m_iCalls = 0;

private:
    Reg_CSlot<int()> m_oSlot;
};

TEST(EventDesc, EndGameIsFoundByItsNameOnly)
{
    EXPECT_EQ(RegFire1(Reg_FindEvent(), "EndGame"), static_cast<Reg_CBase*>(EndGame()));
    for (const char* szName : {"endgame", "EndGame ", "", "GFOnIdle"})
        EXPECT_EQ(RegFire1(Reg_FindEvent(), szName), nullptr) << szName;
    EXPECT_EQ(RegFire1(Reg_FindEvent(), static_cast<const char*>(nullptr)), nullptr);
}

TEST(EventDesc, TheRegistryMakesADescriptorThatFiresItsSignal)
{
    EXPECT_EQ(Reg_fnCreateEventDesc("Unknown"), nullptr);
    std::unique_ptr<Reg_CEventDesc> poDesc(Reg_fnCreateEventDesc("EndGame"));
    ASSERT_NE(poDesc, nullptr);
    EXPECT_EQ(poDesc->m_fn_strGetName(), "EndGame");
    EXPECT_EQ(poDesc->m_fn_strGetResultType(), "void");
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(poDesc->m_fn_szGetArgumentType(i), "UNUSABLE");
        EXPECT_STREQ(poDesc->m_fn_szGetArgument(i), "");
    }
    CEndGameHandler oHandler;
    // A "void" signal gives an empty text, whatever its handlers answer.
    EXPECT_EQ(poDesc->m_fn_strFire(), "");
    EXPECT_EQ(oHandler.m_iCalls, 1);
    // A second descriptor of the name finds the same signal; it goes without a trace.
    EXPECT_EQ(RegFire1(Reg_FindEvent(), "EndGame"), static_cast<Reg_CBase*>(EndGame()));
    poDesc.reset();
    EXPECT_EQ(RegFire1(Reg_FindEvent(), "EndGame"), static_cast<Reg_CBase*>(EndGame()));
}

} // namespace
