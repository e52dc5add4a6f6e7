// The global signals of the core set, reached through their getters.
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"

#include <gtest/gtest.h>

namespace {

// The result and argument types are deduced from the signal, so one function serves signals of
// every shape. Each argument is value-initialised, which gives zeros and null pointers, and a
// getter that returned null yields false before anything is fired.
template <typename TResult, typename... TArgs>
bool fnAnswersEmpty(Reg_CEvent<TResult(TArgs...)>* _poSignal)
{
    return _poSignal != nullptr && Reg_fnFire(_poSignal, TArgs{}...) == TResult{};
}

} // namespace

TEST(GlobalSignals, EverySignalAnswersItsEmptyResultUntilSomethingAnswersIt)
{
// REG_CORE_EVENTS applies the macro to each entry of its list, so a signal added there is tested
// without a change here. The getter's name is printed on failure.
#define CHECK_EMPTY_ANSWER(name, ...) EXPECT_TRUE(fnAnswersEmpty(name())) << #name;
    REG_CORE_EVENTS(CHECK_EMPTY_ANSWER)
#undef CHECK_EMPTY_ANSWER
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), nullptr);
    EXPECT_EQ(RegFire1(GetOption(), 3), 0.0f);
}

TEST(GlobalSignals, AnAnswerConnectedThroughTheGetterReachesEveryCaller)
{
    struct SCalendar
    {
        int m_fn_iGetCurrentYear() { return 2004; }
        int m_fn_iUpdateProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
        {
            // Maps a step onto the range from _fFrom to _fTo: step 1 of 4 over 0 to 1 gives 0 + 1
            // * 1 / 4 = 0.25.
            m_fLastProgress = _fFrom + (_fTo - _fFrom) * static_cast<float>(_iStep) / static_cast<float>(_iCount);
            m_strLastText = _szText;
            return 1;
        }
        float m_fLastProgress = 0.0f;
        std::string m_strLastText;
        Reg_CSlot<int()> m_oYearSlot;
        Reg_CSlot<int(int, int, float, float, const char*)> m_oProgressSlot;
    };
    {
        // The global signals outlive this test. The inner block destroys the slots, which
        // disconnects them, so neither the year nor a pointer to the dead calendar stays behind
        // for later tests.
        SCalendar oCalendar;
        oCalendar.m_oYearSlot.m_fn_vSetDelegate(&oCalendar, &SCalendar::m_fn_iGetCurrentYear);
        oCalendar.m_oProgressSlot.m_fn_vSetDelegate(&oCalendar, &SCalendar::m_fn_iUpdateProgress);
        Reg_fnConnect(fn_poEvent_GetCurrentYear(), &oCalendar.m_oYearSlot);
        Reg_fnConnect(UpdateProgress(), &oCalendar.m_oProgressSlot);
        EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentYear()), 2004);
        EXPECT_EQ(RegFire5(UpdateProgress(), 1, 4, 0.0f, 1.0f, "Loading riders"), 1);
        EXPECT_FLOAT_EQ(oCalendar.m_fLastProgress, 0.25f);
        EXPECT_EQ(oCalendar.m_strLastText, "Loading riders");
    }
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentYear()), 0);
    EXPECT_EQ(fn_poEvent_GetCurrentYear()->m_fn_iGetNumPeers(), 0);
}
