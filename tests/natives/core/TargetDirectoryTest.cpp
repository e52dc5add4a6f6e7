/*
 * Checks that a script value can name a message target by its handle, and that the value names
 * nothing once the target is destroyed or has renewed its handle. The shared directory from
 * Net_fnGetTargetDirectory converts both ways, and a target needs no registration call in the test
 * before it is found. Two of the tests also start a script timer on such a value, make the handle
 * stale and then update the timer library.
 */
#include "natives/core/TargetDirectory.h"
#include "natives/core/TimerLibrary.h"
#include "core/value/MessageTarget.h"
#include "core/value/NetArgument.h"
#include "core/value/NetMessage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class STarget : public Net_CMessageTarget
{
public:
    void m_fn_vPostMessage(Net_CMessage*, int) override { ++m_iPosts; }
    int m_iPosts = 0;
};

} // namespace

TEST(TargetDirectory, ScriptsNameComponentsByHandle)
{
    STarget oTarget;
    Net_CArgument oValue;
    Net_fnGetTargetDirectory()->m_fn_vSetReceiverValue(&oTarget, &oValue);
    EXPECT_EQ(oValue.GetType(), dynamict);
    EXPECT_EQ(oValue.Get_i32Value(), oTarget.m_fn_iGetHandle());
    EXPECT_EQ(Net_fnGetTargetDirectory()->m_fn_poGetReceiver(oValue), &oTarget);

    Net_CArgument oNone;
    Net_fnGetTargetDirectory()->m_fn_vSetReceiverValue(nullptr, &oNone);
    EXPECT_EQ(oNone.Get_i32Value(), 0);
    EXPECT_EQ(Net_fnGetTargetDirectory()->m_fn_poGetReceiver(oNone), nullptr);
    // A text is not read as a number: "7" must not be taken for handle 7.
    Net_CArgument oText;
    oText.Set_szValue("7");
    EXPECT_EQ(Net_fnGetTargetDirectory()->m_fn_poGetReceiver(oText), nullptr);
}

TEST(TargetDirectory, ATimerOfAGoneComponentPostsNothing)
{
    Timer_CLibrary oLibrary(8);
    // Held by pointer so that the test can end the target's life while the timer and the value
    // remain.
    auto poTarget = std::make_unique<STarget>();
    Net_CArgument oValue;
    oValue.Set_i32Value(poTarget->m_fn_iGetHandle());
    ASSERT_EQ(oLibrary.m_fn_iCreateScriptTimer(0.0f, oValue, 1), 1);
    poTarget.reset();
    // The handle now names nothing: the timer ends without posting.
    for (int i = 0; i < 3; ++i)
        oLibrary.m_fn_vUpdate();
    EXPECT_EQ(Net_fnGetTargetDirectory()->m_fn_poGetReceiver(oValue), nullptr);
}

TEST(TargetDirectory, ATimerOfARecycledComponentPostsNothing)
{
    Timer_CLibrary oLibrary(8);
    STarget oTarget;
    Net_CArgument oValue;
    oValue.Set_i32Value(oTarget.m_fn_iGetHandle());
    ASSERT_EQ(oLibrary.m_fn_iCreateScriptTimer(0.0f, oValue, 1), 1);
    // A pooled component takes a new handle: what held the old one reaches it no more.
    oTarget.m_fn_vRenewHandle();
    // The new handle must be neither the old one nor 0, which stands for no target.
    EXPECT_NE(oTarget.m_fn_iGetHandle(), oValue.Get_i32Value());
    EXPECT_NE(oTarget.m_fn_iGetHandle(), 0);
    for (int i = 0; i < 3; ++i)
        oLibrary.m_fn_vUpdate();
    EXPECT_EQ(oTarget.m_iPosts, 0);
    EXPECT_EQ(Net_fnGetTargetDirectory()->m_fn_poGetReceiver(oValue), nullptr);
}
