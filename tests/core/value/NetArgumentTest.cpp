/*
 * Checks how a Net_CArgument holds one typed value and how its text lives in a slot of the shared
 * string pool. Setters store a value and its type, getters convert or refuse, and the tests
 * compare the result with the number of reports counted in the log. While the type is szt,
 * m_i32Value is the slot number, so the tests read that field to see which slot was taken or given
 * back. The pool outlives a test and hands out the slot released last first, so slots and free
 * counts are compared with values read shortly before, not with fixed numbers.
 */
#include "core/value/NetArgument.h"
#include "core/value/StringPool.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each test reads the assertion reports its code wrote to the run log.
class NetArgumentTest : public ::testing::Test
{
protected:
    // The default needle is the start shared by the assertion texts, so it counts them together; a
    // longer needle singles out one of them. The count grows through the test, so a single call is
    // measured as a difference.
    std::size_t m_fn_uiReports(const std::string& _strNeedle = "ASSERT !") const
    {
        return m_oLog.m_fn_uiCount(_strNeedle);
    }

    Net_CStringPool& m_roPool = Net_CStringPool::s_fn_roGet();
    // GoogleTest builds a new fixture for each test, so this capture belongs to one test alone.
    LogCapture m_oLog;
};

} // namespace

TEST_F(NetArgumentTest, NewArgumentReadsZeroSilentlyAndBecomesEmptyStringWhenReadAsText)
{
    Net_CArgument oArg;
    EXPECT_EQ(oArg.Get_i32Value(), 0);
    EXPECT_EQ(oArg.Get_f32Value(), 0.0f);
    EXPECT_EQ(oArg.GetType(), eNoType);
    EXPECT_EQ(oArg.m_ucPointerKind, 0xFF);
    EXPECT_EQ(oArg.m_usPointerInfo, 0);

    // This read has to come last: asking an untyped argument for text turns it into a string, and
    // the type check above would then fail.
    EXPECT_STREQ(oArg.Get_szValue(), "");
    EXPECT_EQ(oArg.GetType(), szt);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

// The conversion table: what each getter gives for each held type, and how loudly.
TEST_F(NetArgumentTest, GettersConvertAndReportByHeldType)
{
    int iObject = 0;
    struct SCase
    {
        const char* m_szName;
        std::function<void(Net_CArgument&)> m_fnSet;
        std::int32_t m_iExpected;
        float m_fExpected;
        std::size_t m_uiIntReports;   // reports of Get_i32Value
        std::size_t m_uiFloatReports; // reports of Get_f32Value
    };
    // The two getters parse text by different rules. "1e-400" reads as integer 1, because the
    // digits end at the 'e', but as float 0, because the value is too small for a float. In the
    // same way "-7.5e1x" gives -7 and -75.
    const SCase aoCases[] = {
        {"integer", [](Net_CArgument& a) { a.Set_i32Value(-7); }, -7, -7.0f, 0, 1},
        {"float 2.9", [](Net_CArgument& a) { a.Set_f32Value(2.9f); }, 2, 2.9f, 1, 0},
        {"float -2.9", [](Net_CArgument& a) { a.Set_f32Value(-2.9f); }, -2, -2.9f, 1, 0},
        {"text 12abc", [](Net_CArgument& a) { a.Set_szValue("12abc"); }, 12, 12.0f, 1, 1},
        {"text with blanks and sign", [](Net_CArgument& a) { a.Set_szValue(" \t-7.5e1x"); }, -7, -75.0f, 1, 1},
        {"text with plus", [](Net_CArgument& a) { a.Set_szValue("+3.25"); }, 3, 3.25f, 1, 1},
        {"text that is no number", [](Net_CArgument& a) { a.Set_szValue("abc"); }, 0, 0.0f, 1, 1},
        {"text beyond the integers", [](Net_CArgument& a) { a.Set_szValue("99999999999"); }, INT32_MAX, 99999999999.0f, 1, 1},
        {"text below the integers", [](Net_CArgument& a) { a.Set_szValue("-99999999999"); }, INT32_MIN, -99999999999.0f, 1, 1},
        {"text of a tiny double", [](Net_CArgument& a) { a.Set_szValue("1e-400"); }, 1, 0.0f, 1, 1},
        {"dynamic null", [](Net_CArgument& a) { a.m_fn_vSetDynamic(nullptr); }, 0, 0.0f, 0, 2},
        {"pointer", [&](Net_CArgument& a) { a.Set_pointerValue(&iObject, 1, 2); }, 0, 0.0f, 2, 2},
        {"debug value", [](Net_CArgument& a) { a.Set_debugValue(5); }, 0, 0.0f, 2, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        // A new argument per row keeps the setter from meeting the type of the row before, which
        // would be a type change.
        Net_CArgument oArg;
        roCase.m_fnSet(oArg);

        // Taken after the setter has run, so the difference holds the reports of the getter alone.
        std::size_t uiBefore = m_fn_uiReports();
        EXPECT_EQ(oArg.Get_i32Value(), roCase.m_iExpected);
        EXPECT_EQ(m_fn_uiReports() - uiBefore, roCase.m_uiIntReports);

        uiBefore = m_fn_uiReports();
        EXPECT_FLOAT_EQ(oArg.Get_f32Value(), roCase.m_fExpected);
        EXPECT_EQ(m_fn_uiReports() - uiBefore, roCase.m_uiFloatReports);
    }
    // Eleven is one report for each integer read of the two floats, the seven texts, the pointer
    // and the debug value.
    EXPECT_EQ(m_fn_uiReports("ASSERT ! wrong type ? (arg.m_eType==i32t || arg.m_eType==eNoType || arg.m_eType==dynamict)"),
              11u);
    // Three matches the rows whose float read reports twice: dynamic null, pointer and debug
    // value.
    EXPECT_EQ(m_fn_uiReports("ASSERT ! Very bad type ? (arg.m_eType==i32t||arg.m_eType==szt)"), 3u);
}

TEST_F(NetArgumentTest, NonNullObjectReadsAsNonZeroInteger)
{
    // Whatever the address's low 32 bits, scripts test an object against 0.
    for (std::uintptr_t uiAddress : {std::uintptr_t{0x1234}, std::uintptr_t{0x700000000}})
    {
        Net_CArgument oArg;
        // The low 32 bits of 0x700000000 are all zero, so a plain cut to an integer would give 0
        // and the object would look null. No object lives at these addresses; just their numbers
        // matter.
        oArg.m_fn_vSetDynamic(reinterpret_cast<void*>(uiAddress));
        EXPECT_NE(oArg.Get_i32Value(), 0);
        EXPECT_EQ(oArg.Get_dynamicValue(), reinterpret_cast<void*>(uiAddress));
    }
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(NetArgumentTest, NextStringTakesTheSlotReleasedLast)
{
    std::int32_t iFirst = 0;
    std::int32_t iSecond = 0;
    {
        Net_CArgument oFirst;
        Net_CArgument oSecond;
        oFirst.Set_szValue("one");
        oSecond.Set_szValue("two");
        // The slot numbers are copied out because both arguments are gone when they are compared.
        iFirst = oFirst.m_i32Value;
        iSecond = oSecond.m_i32Value;
        ASSERT_NE(iFirst, iSecond);
        oFirst.Reset();
        // oSecond goes back when the scope ends, after oFirst.
    }
    const std::int32_t iSlots = m_roPool.m_fn_iGetNumSlots();

    Net_CArgument oNext;
    oNext.Set_szValue("three");
    // The slots went back in the order iFirst, iSecond, so they come out in reverse: "three" gets
    // iSecond and "four" gets iFirst.
    EXPECT_EQ(oNext.m_i32Value, iSecond);
    Net_CArgument oAfter;
    oAfter.Set_szValue("four");
    EXPECT_EQ(oAfter.m_i32Value, iFirst);
    EXPECT_EQ(m_roPool.m_fn_iGetNumSlots(), iSlots) << "reused slots, no new ones";
    EXPECT_STREQ(oNext.Get_szValue(), "three");
}

TEST_F(NetArgumentTest, AssignedStringGetsASlotOfItsOwn)
{
    Net_CArgument oSource;
    oSource.Set_szValue("shared?");
    Net_CArgument oTarget;
    oTarget.Set_i32Value(3);
    // The target still holds an integer here. Storing a string over it without the reset would
    // raise the wrong type report.
    oTarget = oSource;
    EXPECT_EQ(m_fn_uiReports(), 0u) << "assignment resets the target first";
    EXPECT_EQ(oTarget.GetType(), szt);
    // Two arguments with one slot number would change each other's text, and both would release
    // the slot in the end.
    EXPECT_NE(oTarget.m_i32Value, oSource.m_i32Value);

    oTarget.Set_szValue("changed");
    EXPECT_STREQ(oSource.Get_szValue(), "shared?");

    Net_CArgument oCopy(oSource);
    EXPECT_NE(oCopy.m_i32Value, oSource.m_i32Value);
    EXPECT_STREQ(oCopy.Get_szValue(), "shared?");

    // Assignment resets its target first. On the same object that would drop the text before it
    // could be copied, so this case has to leave the argument as it was.
    oSource = oSource;
    EXPECT_STREQ(oSource.Get_szValue(), "shared?");
}

TEST_F(NetArgumentTest, AssignmentCopiesTheTypeWordButNotDebugValues)
{
    int iObject = 0;
    Net_CArgument oPointer;
    // 513 is 0x201, with bits set in both bytes, so an info value cut to one byte would show up as
    // 1.
    oPointer.Set_pointerValue(&iObject, 3, 513);
    Net_CArgument oTarget;
    oTarget = oPointer;
    EXPECT_EQ(oTarget.GetType(), pointert);
    EXPECT_EQ(oTarget.Get_pointerValue(), &iObject);
    EXPECT_EQ(oTarget.m_ucPointerKind, 3);
    EXPECT_EQ(oTarget.m_usPointerInfo, 513);

    Net_CArgument oDebug;
    oDebug.Set_debugValue(42);
    // The target holds a pointer at this point. Nothing is copied from the debug value, yet the
    // old pointer, its kind and its info must be gone, which shows that the reset still takes
    // place.
    oTarget = oDebug;
    EXPECT_EQ(oTarget.GetType(), eNoType);
    EXPECT_EQ(oTarget.m_ucPointerKind, 0xFF);
    EXPECT_EQ(oTarget.Get_i32Value(), 0);
}

TEST_F(NetArgumentTest, StringSetterAcceptsNullAndTextsFromThePool)
{
    Net_CArgument oArg;
    oArg.Set_szValue(nullptr);
    EXPECT_STREQ(oArg.Get_szValue(), "");

    oArg.Set_szValue("abcdefghijklmnopqrstuvwxyz, longer than any small-string buffer");
    // The source lies inside the text being replaced, three characters in, so the setter must not
    // clear or free the old text before it has copied the new one.
    oArg.Set_szValue(oArg.Get_szValue() + 3);
    EXPECT_STREQ(oArg.Get_szValue(), "defghijklmnopqrstuvwxyz, longer than any small-string buffer");

    Net_CArgument oOther;
    // Here the source belongs to another slot, and taking a slot for oOther must not move or free
    // that text before it is copied.
    oOther.Set_szValue(oArg.Get_szValue());
    EXPECT_STREQ(oOther.Get_szValue(), oArg.Get_szValue());
}

TEST_F(NetArgumentTest, TextStaysValidWhileThePoolGrows)
{
    Net_CArgument oArg;
    oArg.Set_szValue("kept in place while other strings come and go");
    const char* szText = oArg.Get_szValue();
    // The 2000 arguments stay alive together, so each needs a slot of its own and the pool cannot
    // get by with reusing a few. If its growth moved the stored texts, szText would dangle.
    std::vector<Net_CArgument> aoMany(2000);
    for (std::size_t i = 0; i < aoMany.size(); ++i)
        aoMany[i].Set_szValue(std::to_string(i).c_str());
    EXPECT_STREQ(szText, "kept in place while other strings come and go");
}

TEST_F(NetArgumentTest, SetNumberStoresOnlyIntegersAndFloats)
{
    Net_CArgument oInt;
    // The requested type decides how the float is stored: i32t cuts -2.9 toward zero to -2.
    oInt.m_fn_vSetNumber(i32t, -2.9f);
    EXPECT_EQ(oInt.GetType(), i32t);
    EXPECT_EQ(oInt.Get_i32Value(), -2);

    Net_CArgument oFloat;
    oFloat.m_fn_vSetNumber(f32t, 2.5f);
    EXPECT_EQ(oFloat.GetType(), f32t);
    EXPECT_EQ(oFloat.Get_f32Value(), 2.5f);

    Net_CArgument oText;
    oText.Set_szValue("stays");
    // A type that is no number leaves the argument untouched, and does so without a report.
    oText.m_fn_vSetNumber(szt, 1.0f);
    EXPECT_EQ(oText.GetType(), szt);
    EXPECT_STREQ(oText.Get_szValue(), "stays");
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(NetArgumentTest, TypeChangeIsReportedAndGivesTheStringSlotBack)
{
    Net_CArgument oArg;
    oArg.Set_szValue("released by the type change");
    // Read before the change, because the integer 5 then takes the place of the slot number in the
    // same field.
    const std::int32_t iSlot = oArg.m_i32Value;

    oArg.Set_i32Value(5);
    EXPECT_EQ(m_fn_uiReports("ASSERT ! type change ? (arg.m_eType==eNoType || arg.m_eType==i32t)"), 1u);
    EXPECT_EQ(oArg.Get_i32Value(), 5);
    // The slot released last is the next one handed out, so finding it there proves that the
    // setter gave it back. Without that the slot would stay taken with no argument left to release
    // it.
    EXPECT_EQ(m_roPool.m_fn_iGetNextFree(), iSlot);

    oArg.Set_f32Value(1.5f);
    // The setter reports the change but stores the new value all the same. The type named at the
    // end of the text tells this report from the one for the integer.
    EXPECT_EQ(m_fn_uiReports("ASSERT ! type change ? (arg.m_eType==eNoType || arg.m_eType==f32t)"), 1u);
    EXPECT_EQ(oArg.Get_f32Value(), 1.5f);

    // A string setter over another type reports and starts a fresh slot.
    oArg.Set_szValue("x");
    EXPECT_EQ(m_fn_uiReports("ASSERT ! wrong type ? (arg.m_eType==eNoType||arg.m_eType==szt)"), 1u);
    EXPECT_STREQ(oArg.Get_szValue(), "x");
}

TEST_F(NetArgumentTest, NonStringReadAsTextGivesEmptyTextAndKeepsItsValue)
{
    Net_CArgument oArg;
    // The value 0 could pass for a slot number, so the getter has to decide by the type. Unlike an
    // untyped argument, an integer read as text does not become a string.
    oArg.Set_i32Value(0);
    EXPECT_STREQ(oArg.Get_szValue(), "");
    EXPECT_EQ(m_fn_uiReports("ASSERT ! wrong type ? (arg.m_eType==eNoType||arg.m_eType==szt)"), 1u);
    EXPECT_EQ(oArg.GetType(), i32t);
    EXPECT_EQ(oArg.Get_i32Value(), 0);
}

TEST_F(NetArgumentTest, DamagedSlotNumberGetsAFreshSlotInsteadOfSharingOne)
{
    Net_CArgument oOther;
    oOther.Set_szValue("somebody else's");
    for (std::int32_t iBadSlot : {-1, std::numeric_limits<std::int32_t>::max()})
    {
        SCOPED_TRACE(iBadSlot);
        Net_CArgument oArg;
        oArg.Set_szValue("");
        // The real slot is given back by hand, since its number is overwritten on the next line
        // and the argument could no longer release it.
        m_roPool.m_fn_vRelease(oArg.m_i32Value);
        oArg.m_i32Value = iBadSlot;

        EXPECT_STREQ(oArg.Get_szValue(), "");
        // The getter replaces the bad number with a new slot. Forcing it into the valid range
        // instead could land on the slot of oOther, and a later change would then overwrite that
        // text.
        EXPECT_NE(oArg.m_i32Value, oOther.m_i32Value);
        EXPECT_TRUE(m_roPool.m_fn_bIsSlot(oArg.m_i32Value));
    }
    // -1 fails the lower bound and the largest integer the upper one, so each text appears once.
    EXPECT_EQ(m_fn_uiReports("ERROR: OUT OF ARRAY BOUND (i < 0) !"), 1u);
    EXPECT_EQ(m_fn_uiReports("ERROR: OUT OF ARRAY BOUND (i >= SIZE) !"), 1u);
    EXPECT_STREQ(oOther.Get_szValue(), "somebody else's");
}

TEST_F(NetArgumentTest, ObjectAndPointerGettersNeverTurnOtherValuesIntoAddresses)
{
    Net_CArgument oInt;
    // 0x1000 looks like a plausible address, but the getters go by the type and give null.
    oInt.Set_i32Value(0x1000);
    EXPECT_EQ(oInt.Get_dynamicValue(), nullptr);
    EXPECT_EQ(m_fn_uiReports("ASSERT ! not a dynamic value (((arg.m_eType==dynamict)||(arg.m_i32Value==0)))"), 1u);
    EXPECT_EQ(oInt.Get_pointerValue(), nullptr);
    EXPECT_EQ(m_fn_uiReports("ASSERT ! wrong type ? (arg.m_eType==eNoType||arg.m_eType==pointert)"), 1u);

    Net_CArgument oZero;
    oZero.Set_i32Value(0);
    EXPECT_EQ(oZero.Get_dynamicValue(), nullptr);
    // The count is still the 1 from oInt, so reading the zero added no report.
    EXPECT_EQ(m_fn_uiReports("not a dynamic value"), 1u) << "an integer 0 is a null object";
}

TEST_F(NetArgumentTest, PointerIndexKeepsANumberWithItsKindAndInfo)
{
    Net_CArgument oArg;
    // The pointer type can carry a plain number in place of an address; kind and info are kept
    // beside it as for a real pointer.
    oArg.Set_pointerIndex(1234, 3, 0);
    EXPECT_EQ(oArg.GetType(), pointert);
    EXPECT_EQ(oArg.Get_pointerIndex(), 1234);
    EXPECT_EQ(oArg.m_ucPointerKind, 3);

    Net_CArgument oDebug;
    oDebug.Set_debugValue(17);
    EXPECT_EQ(oDebug.Get_debugValue(), 17);
    Net_CArgument oUntyped;
    EXPECT_EQ(oUntyped.Get_debugValue(), 0);
    // The single report comes from oUntyped, so reading the true debug value was silent.
    EXPECT_EQ(m_fn_uiReports("ASSERT ! wrong type ? (arg.m_eType==debugtype)"), 1u);
}

TEST_F(NetArgumentTest, TruncationTowardZeroSaturatesOutsideTheIntegers)
{
    struct SCase
    {
        float m_fValue;
        std::int32_t m_iExpected;
    };
    // C++ leaves the cast of NaN or of a float beyond the integer range undefined, so these inputs
    // need answers of their own. 3.0e9 lies above 2147483647 and stops there, while NaN, which
    // fails every comparison, gives 0.
    const SCase aoCases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.5f, 0},
        {3.0e9f, INT32_MAX},
        {-3.0e9f, INT32_MIN},
        {-2147483648.0f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::nanf(""), 0},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Net_fnTruncateToI32(roCase.m_fValue), roCase.m_iExpected) << roCase.m_fValue;
}

TEST_F(NetArgumentTest, DestroyingAnArrayReleasesItsStringsLastFirst)
{
    Net_CArgument* poArray = new Net_CArgument[3];
    poArray[0].Set_szValue("a");
    poArray[1].Set_i32Value(1);
    poArray[2].Set_szValue("c");
    const std::int32_t iFirst = poArray[0].m_i32Value;
    // Counted while both strings are held. The integer in the middle owns no slot, so the count
    // rises by 2 and not by 3.
    const std::int32_t iNumFree = m_roPool.m_fn_iGetNumFree();

    fn_vDestroyNetArgumentArray(poArray);
    EXPECT_EQ(poArray, nullptr);
    EXPECT_EQ(m_roPool.m_fn_iGetNumFree(), iNumFree + 2);
    EXPECT_EQ(m_roPool.m_fn_iGetNextFree(), iFirst) << "the first element goes back last";

    // The first call set the pointer to null, and a second call on null has to do nothing.
    fn_vDestroyNetArgumentArray(poArray);
    EXPECT_EQ(poArray, nullptr);
}

TEST_F(NetArgumentTest, PoolRefusesToReleaseASlotTwice)
{
    Net_CArgument oArg;
    oArg.Set_szValue("once");
    const std::int32_t iSlot = oArg.m_i32Value;
    oArg.Reset();
    const std::int32_t iNumFree = m_roPool.m_fn_iGetNumFree();

    // A slot put on the free list twice would later be handed to two arguments, which would then
    // share one text. The count must therefore stay the same.
    m_roPool.m_fn_vRelease(iSlot);
    m_roPool.m_fn_vRelease(-5);
    EXPECT_EQ(m_roPool.m_fn_iGetNumFree(), iNumFree);
    EXPECT_EQ(m_fn_uiReports("string slot released twice"), 1u);
    EXPECT_EQ(m_fn_uiReports("no such string slot"), 1u);
}

TEST_F(NetArgumentTest, TextWithALengthIsCutAtItsFirstZeroByteAsACTextWouldBe)
{
    struct SCase
    {
        std::string m_strText;
        // Null means that the whole of m_strText is expected, as there is no zero byte to cut at.
        const char* m_szExpected;
    };
    // Both sides of the eight-byte steps of the scan, and a text past the pool's short buffer.
    const SCase aoCases[] = {
        {std::string(""), ""},
        {std::string("abc"), "abc"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("\0abc", 4), ""},
        {std::string("1234567\0", 8), "1234567"},
        {std::string("12345678\0x", 10), "12345678"},
        {std::string(40, 'x') + std::string("\0tail", 5), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {std::string(100, 'y'), nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::string strExpected = roCase.m_szExpected != nullptr ? roCase.m_szExpected : roCase.m_strText;
        Net_CArgument oFresh;
        // The view passes the full length, zero bytes included. From the five bytes "ab\0cd" two
        // must remain, or the stored length would disagree with strlen.
        oFresh.Set_szValue(std::string_view(roCase.m_strText));
        EXPECT_EQ(oFresh.m_fn_oGetText(), strExpected);
        EXPECT_EQ(std::strlen(oFresh.Get_szValue()), strExpected.size()) << "its C text and its length agree";

        Net_CArgument oAppended;
        // The leading "<" makes the new text start one byte into the slot, so the cut is also
        // checked away from the beginning: "ab\0cd" gives "<ab".
        oAppended.Set_szValue("<");
        oAppended.m_fn_vAppendText(roCase.m_strText);
        EXPECT_EQ(oAppended.m_fn_oGetText(), "<" + strExpected);
        EXPECT_EQ(std::strlen(oAppended.Get_szValue()), strExpected.size() + 1);
    }
}

TEST_F(NetArgumentTest, TextMayBeSetFromAndAppendedToItself)
{
    // Short texts sit in the slot, long ones in a buffer that grows: both kinds, and a growth
    // in the middle of an append of the slot's own text.
    for (const std::string& strStart : {std::string("abcdef"), std::string(30, 'q')})
    {
        Net_CArgument oArg;
        oArg.Set_szValue(strStart.c_str());
        // The view points into the text that is being extended. If the append moves the text to a
        // larger buffer, it must still copy from valid bytes: "abcdef" grows to 12 characters here
        // and to 15 with the next append.
        oArg.m_fn_vAppendText(oArg.m_fn_oGetText());
        EXPECT_EQ(oArg.m_fn_oGetText(), strStart + strStart);
        oArg.m_fn_vAppendText(oArg.m_fn_oGetText().substr(1, 3));
        EXPECT_EQ(oArg.m_fn_oGetText(), strStart + strStart + strStart.substr(1, 3));
        // A part of its own text, overlapping where it is copied to.
        const std::string strWhole(oArg.m_fn_oGetText());
        // The text moves two places down within its own slot, 15 characters becoming 13. The
        // comparison uses strWhole, a copy, because a view would change along with the slot.
        oArg.Set_szValue(oArg.m_fn_oGetText().substr(2));
        EXPECT_EQ(oArg.m_fn_oGetText(), strWhole.substr(2));
        EXPECT_EQ(std::strlen(oArg.Get_szValue()), strWhole.size() - 2);
    }
}

TEST_F(NetArgumentTest, SlotTakenAgainHoldsOnlyItsNewText)
{
    Net_CArgument oLong;
    oLong.Set_szValue(std::string(200, 'L').c_str());
    const std::int32_t iSlot = oLong.m_i32Value;
    oLong.Reset();

    Net_CArgument oShort;
    oShort.Set_szValue(std::string_view("tiny"));
    ASSERT_EQ(oShort.m_i32Value, iSlot) << "the slot released last is taken again";
    EXPECT_STREQ(oShort.Get_szValue(), "tiny");
    // The stored length must follow the new text; a length left from the 200 characters before
    // would show here even though the C text looks right.
    EXPECT_EQ(oShort.m_fn_oGetText().size(), 4u);

    oShort.Set_szValue(std::string(300, 'M').c_str());
    EXPECT_EQ(oShort.m_fn_oGetText(), std::string(300, 'M'));
    Net_CArgument oCopy(oShort);
    EXPECT_NE(oCopy.m_i32Value, oShort.m_i32Value);
    EXPECT_EQ(oCopy.m_fn_oGetText(), std::string(300, 'M'));
}

TEST_F(NetArgumentTest, AppendingToANonTextStartsFromTheEmptyText)
{
    Net_CArgument oEmpty;
    oEmpty.m_fn_vAppendText("abc");
    EXPECT_EQ(oEmpty.GetType(), szt);
    EXPECT_STREQ(oEmpty.Get_szValue(), "abc");
    EXPECT_EQ(m_fn_uiReports(), 0u);

    Net_CArgument oNumber;
    oNumber.Set_i32Value(7);
    // The number is not turned into text: the result is "xyz", not "7xyz".
    oNumber.m_fn_vAppendText("xyz");
    EXPECT_STREQ(oNumber.Get_szValue(), "xyz");
    EXPECT_EQ(m_fn_uiReports("wrong type ?"), 1u) << "as a text setter on a number reports";
}
