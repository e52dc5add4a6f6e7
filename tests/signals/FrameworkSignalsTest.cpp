// The framework's signals: the answer of the last handler, or the first that finds an object.
#include "signals/FrameworkSignals.h"

#include "core/signal/Event.h"
#include "core/signal/Slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CIdleHandler
{
public:
    explicit CIdleHandler(int _iAnswer) : m_iAnswer(_iAnswer)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CIdleHandler::m_fn_iOnIdle);
        Reg_fnConnect(GFOnIdle(), &m_oSlot);
    }
    int m_fn_iOnIdle()
    {
        ++m_iCalls;
        return m_iAnswer;
    }
    int m_iAnswer;
    int m_iCalls = 0;

private:
    Reg_CSlot<int()> m_oSlot;
};

// A dictionary of one file: answers 1 for it, 0 for any other, and counts the questions.
class CDictionary
{
public:
    explicit CDictionary(const char* _szFile) : m_strFile(_szFile)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDictionary::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    int m_fn_iGetObject(GFObjectRef*, const char* _szFile)
    {
        ++m_iCalls;
        return m_strFile == _szFile ? 1 : 0;
    }
    std::string m_strFile;
    int m_iCalls = 0;

private:
    Reg_CSlot<int(GFObjectRef*, const char*)> m_oSlot;
};

TEST(FrameworkSignals, IdleAnswersWhatTheLastHandlerAnswers)
{
    EXPECT_EQ(RegFire0(GFOnIdle()), 0);
    CIdleHandler oFirst(1);
    EXPECT_EQ(RegFire0(GFOnIdle()), 1);
    CIdleHandler oLast(0);
    EXPECT_EQ(RegFire0(GFOnIdle()), 0);
    EXPECT_EQ(oFirst.m_iCalls, 2);
    EXPECT_EQ(oLast.m_iCalls, 1);
}

TEST(FrameworkSignals, ObjectQueriesStopAtTheFirstDictionaryThatFinds)
{
    CDictionary oScenes("rider.msh");
    CDictionary oOthers("wheel.msh");
    // Until the owner says so, every dictionary is asked and the last one answers.
    EXPECT_EQ(RegFire2(GFGetObject(), nullptr, "rider.msh"), 0);
    EXPECT_EQ(oOthers.m_iCalls, 1);

    GF_fnObjectQueriesStopAtFirstAnswer();
    EXPECT_EQ(RegFire2(GFGetObject(), nullptr, "rider.msh"), 1);
    EXPECT_EQ(oScenes.m_iCalls, 2);
    EXPECT_EQ(oOthers.m_iCalls, 1);
    EXPECT_EQ(RegFire2(GFGetObject(), nullptr, "wheel.msh"), 1);
    EXPECT_EQ(oOthers.m_iCalls, 2);
    EXPECT_EQ(RegFire2(GFGetObject(), nullptr, "none.msh"), 0);
    EXPECT_EQ(oOthers.m_iCalls, 3);
    // The queries with an extra argument stop too; nothing connected answers 0.
    EXPECT_EQ(RegFire3(GFGetObject3Ex(), nullptr, nullptr, 2), 0);
}

} // namespace
