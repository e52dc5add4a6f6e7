// The standard natives called through their callbacks, as the machine calls them.
#include "core/basic/Options.h"
#include "core/tools/Clipboard.h"
#include "script/lib/NativeCall.h"
#include "script/lib/NativeMemory.h"
#include "script/lib/StandardLibrary.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture that gives each test its own library object and a caller bound to it. A test names a
// native and passes wrapped arguments. The caller finds the native in the static table, runs its
// callback with the library as its object, and hands the result back as a text, an integer or a
// float. Tests of reports also open a LogCapture before the call, because the report is written
// while the native runs. State reached through free functions, such as options, log indentation,
// native memory and the clipboard window, does not belong to the fixture, so tests that change it
// put it back.
class StandardLibraryTest : public ::testing::Test
{
protected:
    // Built on a null pointer, so natives tested here must work without a running machine.
    VM_CStandardLibrary m_oLibrary{nullptr};
    // Declared after the library because it takes that object's address: members are built in
    // declaration order and destroyed in reverse, so the caller never outlives its target.
    NativeCaller m_oCall{VM_CStandardLibrary::s_fn_aoGetNatives(), &m_oLibrary};
};

// One float and the exact text it must produce, shared by the time and money tables. Blanks and
// quote marks count in the comparison.
struct STextCase
{
    float m_fValue;
    const char* m_szExpected;
};

} // namespace

// Natives are looked up by name, so two entries with one name would make one of them unreachable.
// insert() returns false in its second member on a duplicate, and the name is streamed so that the
// failure says which entry is at fault.
TEST_F(StandardLibraryTest, RegistersEachNameOnce)
{
    std::set<std::string> oNames;
    for (const VM_SNative& roNative : VM_CStandardLibrary::s_fn_aoGetNatives())
    {
        EXPECT_NE(roNative.m_pfnNative, nullptr) << roNative.m_szName;
        EXPECT_TRUE(oNames.insert(roNative.m_szName).second) << roNative.m_szName;
    }
}

TEST_F(StandardLibraryTest, HoursMinutesSecondsRoundAndCarry)
{
    // GetHMS rounds to the nearest second before it splits the value: 125.5 becomes 126, which is
    // 2 minutes and 6 seconds. The closing mark depends on the form, two single quotes without
    // hours and one double quote with them. The cap touches the hours alone: 1.0e9 seconds leaves
    // 2800 after whole hours, hence 46'40 behind the 999.
    const STextCase aoHMS[] = {
        {3599.6f, "1h00'00\""}, // the seconds round up to 60 and carry into the minutes, then the hours
        {59.4f, "59''"},
        {59.6f, "1'00''"},
        {3725.0f, "1h02'05\""},
        {125.5f, "2'06''"},
        {0.0f, "0''"},
        {1.0e9f, "999h46'40\""}, // hours stop at 999
    };
    for (const STextCase& roCase : aoHMS)
        EXPECT_EQ(m_oCall.m_fn_strCall("GetHMS", {Net_fnFloat(roCase.m_fValue)}), roCase.m_szExpected) << roCase.m_fValue;

    // GetLowerHMS drops the fraction instead of rounding, so nothing carries: 3599.6 is cut to
    // 3599 and stays at 59'59'' where GetHMS gives a full hour.
    const STextCase aoLower[] = {
        {59.9f, "59''"},
        {3599.6f, "59'59''"},
        {61.5f, "1'01''"},
    };
    for (const STextCase& roCase : aoLower)
        EXPECT_EQ(m_oCall.m_fn_strCall("GetLowerHMS", {Net_fnFloat(roCase.m_fValue)}), roCase.m_szExpected) << roCase.m_fValue;

    // The fraction is appended as two digits after the seconds. The inputs use quarters and
    // halves, which a float holds exactly, so the expected digits do not depend on rounding.
    const STextCase aoCent[] = {
        {3725.25f, "1h02'05\"25"},
        {61.5f, "1'01''50"},
        {0.75f, "0''75"},
    };
    for (const STextCase& roCase : aoCent)
        EXPECT_EQ(m_oCall.m_fn_strCall("GetHMSCENT", {Net_fnFloat(roCase.m_fValue)}), roCase.m_szExpected) << roCase.m_fValue;
}

TEST_F(StandardLibraryTest, MoneyGroupsDigitsByThreeWithBlanks)
{
    // Groups are counted from the right, and a first group that is full keeps its separator as a
    // leading blank: 123 gives " 123", while 1234567 starts with a lone digit and has none. Zero
    // is padded with two blanks. Rounding comes before grouping, so 999.6 gains a fourth digit and
    // a group. The digits of 1.0e20f are those of the nearest float, not a one followed by zeros.
    const STextCase aoCases[] = {
        {0.0f, "  0"},
        {123.0f, " 123"},
        {1234567.0f, "1 234 567"},
        {1234.0f, "1 234"},
        {999.6f, "1 000"},
        {-1234.0f, "-1 234"},
        // Longer than the 23 characters of the original's result; 21 digits, so a leading blank.
        {1.0e20f, " 100 000 002 004 087 734 272"},
    };
    for (const STextCase& roCase : aoCases)
        EXPECT_EQ(m_oCall.m_fn_strCall("GetMonetary", {Net_fnFloat(roCase.m_fValue)}), roCase.m_szExpected) << roCase.m_fValue;
}

TEST_F(StandardLibraryTest, ThousandPointsCountEveryCharacter)
{
    // The native counts characters from the right without asking whether they are digits. "-123"
    // has four, so a point lands just after the sign. No point is put in front of the text, which
    // is why the six characters of "123456" get one point and not two.
    const std::pair<const char*, const char*> aoCases[] = {
        {"1234", "1.234"},
        {"-123", "-.123"},
        {"123", "123"},
        {"1234567", "1.234.567"},
        {"123456", "123.456"},
        {"", ""},
    };
    for (const auto& [szText, szExpected] : aoCases)
        EXPECT_EQ(m_oCall.m_fn_strCall("AddThousandPoint", {Net_fnText(szText)}), szExpected) << szText;
}

// GetBit returns the bit's weight, not 0 or 1: bit 3 of 8 gives 8, and bit 31 of -1 gives INT_MIN.
// Positions wrap at 32, so 35 reads bit 3 and setting bit 33 of 0 gives 2. A caller that compares
// the result with 1 would be right for bit 0 alone.
TEST_F(StandardLibraryTest, BitsAreTakenModulo32AndKeepTheirWeight)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<Net_CArgument> m_aoArgs;
        std::int32_t m_iExpected;
    };
    // MakeARGB places its arguments from the top byte down, so 1, 2, 3, 4 give 0x01020304. The
    // colour 0x80FF4020 has its sign bit set on purpose: GetAlpha must return 128, where a signed
    // shift without a mask would give -128. It is written as unsigned and cast because it does not
    // fit a positive 32-bit integer.
    const SCase aoCases[] = {
        {"GetBit", {Net_fnInt(8), Net_fnInt(3)}, 8},
        {"GetBit", {Net_fnInt(8), Net_fnInt(35)}, 8},
        {"GetBit", {Net_fnInt(8), Net_fnInt(2)}, 0},
        {"GetBit", {Net_fnInt(-1), Net_fnInt(31)}, INT_MIN},
        {"SetBit", {Net_fnInt(0), Net_fnInt(33), Net_fnInt(1)}, 2},
        {"SetBit", {Net_fnInt(15), Net_fnInt(0), Net_fnInt(0)}, 14},
        {"MakeARGB", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3), Net_fnInt(4)}, 0x01020304},
        {"GetAlpha", {Net_fnInt(static_cast<std::int32_t>(0x80FF4020u))}, 0x80},
        {"GetRed", {Net_fnInt(static_cast<std::int32_t>(0x80FF4020u))}, 0xFF},
        {"GetGreen", {Net_fnInt(static_cast<std::int32_t>(0x80FF4020u))}, 0x40},
        {"GetBlue", {Net_fnInt(static_cast<std::int32_t>(0x80FF4020u))}, 0x20},
    };
    // The vector form of the call is used because the number of arguments differs from row to row.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(m_oCall.m_fn_oCallWith(roCase.m_szName, roCase.m_aoArgs).m_i32Value, roCase.m_iExpected) << roCase.m_szName;

    // Opened after the table so that the report can come from no other call than the one below.
    LogCapture oLog;
    // 256 is the first value that does not fit in a byte; the report quotes the condition that
    // failed. The returned colour is not checked.
    m_oCall.m_fn_iCall("MakeARGB", {Net_fnInt(256), Net_fnInt(0), Net_fnInt(0), Net_fnInt(0)});
    EXPECT_TRUE(oLog.m_fn_bContains("a>=0&&a<256"));
}

TEST_F(StandardLibraryTest, TextSearchesAndComparisons)
{
    // The text looked for comes first and the text searched second, the reverse of the C function
    // strstr. Swapping them, as the next line does, gives 0.
    EXPECT_EQ(m_oCall.m_fn_iCall("strfind", {Net_fnText("b"), Net_fnText("abc")}), 1);
    EXPECT_EQ(m_oCall.m_fn_iCall("strfind", {Net_fnText("abc"), Net_fnText("b")}), 0);
    // Results are compared with exactly -1, 0 and 1. The C function strcmp promises just the sign,
    // so its raw result could not be relied on here.
    EXPECT_EQ(m_oCall.m_fn_iCall("strcmp", {Net_fnText("a"), Net_fnText("b")}), -1);
    EXPECT_EQ(m_oCall.m_fn_iCall("strcmp", {Net_fnText("abc"), Net_fnText("abc")}), 0);
    // Bytes compare as unsigned values: an accented letter sorts after 'z'.
    EXPECT_EQ(m_oCall.m_fn_iCall("strcmp", {Net_fnText("\xE9"), Net_fnText("z")}), 1);
    // The length is in bytes: the accented letter takes two, so two characters give 3. wstrlen is
    // the native that counts characters.
    EXPECT_EQ(m_oCall.m_fn_iCall("strlen", {Net_fnText("h\xC3\xA9")}), 3);
    EXPECT_EQ(m_oCall.m_fn_strCall("strcat", {Net_fnText("ab"), Net_fnText("cd")}), "abcd");
    // Blanks, digits and a dot are accepted in a file name.
    EXPECT_EQ(m_oCall.m_fn_iCall("checkfilename", {Net_fnText("save 1.cdb")}), 1);
    // Each forbidden character stands in a text of its own, so one that slips through is named by
    // the failure and not hidden by another.
    for (const char* szBad : {"a/b", "a:b", "a?", "a\"b", "a<b", "a>b", "a\\b", "a|b"})
        EXPECT_EQ(m_oCall.m_fn_iCall("checkfilename", {Net_fnText(szBad)}), 0) << szBad;
}

TEST_F(StandardLibraryTest, SubstringsStayInsideTheText)
{
    struct SCase
    {
        const char* m_szText;
        std::int32_t m_iStart;
        std::int32_t m_iCount;
        const char* m_szExpected;
        const char* m_szReport; // null when none is expected
    };
    // A count that is too large is cut at the end of the text without a report. A start equal to
    // the length is still valid and gives an empty text; one further is reported and returns the
    // whole text. A negative count is reported and gives nothing. A negative start is reported and
    // taken as 0, so -2 with a count of 2 gives "ab".
    const SCase aoCases[] = {
        {"abcdef", 1, 3, "bcd", nullptr},
        {"abc", 1, 99, "bc", nullptr},
        {"abc", 3, 5, "", nullptr},
        {"abc", 4, 1, "abc", "Valeur de d\xe9part trop grande dans substring"},
        {"abc", 1, -1, "", "error in substring"},
        {"abc", -2, 2, "ab", "error in substring"},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each row, so a report left by an earlier row cannot satisfy this one.
        LogCapture oLog;
        EXPECT_EQ(m_oCall.m_fn_strCall("substring", {Net_fnText(roCase.m_szText), Net_fnInt(roCase.m_iStart), Net_fnInt(roCase.m_iCount)}),
                  roCase.m_szExpected)
            << roCase.m_szText << " " << roCase.m_iStart << " " << roCase.m_iCount;
        // Checks both directions: rows with a message must raise an assertion, and rows without
        // one must stay silent.
        EXPECT_EQ(oLog.m_fn_bContains("ASSERT"), roCase.m_szReport != nullptr);
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport));
        }
    }
}

TEST_F(StandardLibraryTest, WideSubstringsCountCharacters)
{
    const std::string strText = "h\xC3\xA9llo"; // "héllo" in UTF-8: the é takes two bytes
    // Five characters in six bytes, so a native that counted bytes would fail here.
    EXPECT_EQ(m_oCall.m_fn_iCall("wstrlen", {Net_fnText(strText)}), 5);
    // Two characters but three bytes. Cutting by bytes would return the accented letter alone.
    EXPECT_EQ(m_oCall.m_fn_strCall("wsubstring", {Net_fnText(strText), Net_fnInt(1), Net_fnInt(2)}), "\xC3\xA9l");
    EXPECT_EQ(m_oCall.m_fn_strCall("wsubstring", {Net_fnText(strText), Net_fnInt(2), Net_fnInt(10)}), "llo");
    // A start past the end returns the whole text, as substring does.
    EXPECT_EQ(m_oCall.m_fn_strCall("wsubstring", {Net_fnText(strText), Net_fnInt(9), Net_fnInt(1)}), strText);
    LogCapture oLog;
    // A negative count gives an empty text and a report, again as in substring, but under the
    // native's own name.
    EXPECT_EQ(m_oCall.m_fn_strCall("wsubstring", {Net_fnText(strText), Net_fnInt(0), Net_fnInt(-1)}), "");
    EXPECT_TRUE(oLog.m_fn_bContains("error in wsubstring"));
}

// Upper-casing is done character by character and accepted when the capital takes as many bytes as
// the letter. The y with diaeresis qualifies although its lead byte changes, from C3 BF to C5 B8.
// Conversion from the code page is the exception in this test, since it does lengthen the text.
TEST_F(StandardLibraryTest, CaseChangesKeepTheByteLength)
{
    // strupr reads UTF-8 and upper-cases beyond ASCII; strlwr only changes ASCII bytes.
    EXPECT_EQ(m_oCall.m_fn_strCall("strupr", {Net_fnText("\xC3\xA9t\xC3\xA9 abc \xD0\xB4\xC3\xBF")}),
              "\xC3\x89T\xC3\x89 ABC \xD0\x94\xC5\xB8");
    // The dotless i has a one-byte capital: it stays, as does a byte that is not UTF-8.
    EXPECT_EQ(m_oCall.m_fn_strCall("strupr", {Net_fnText("\xC4\xB1x\xE9")}), "\xC4\xB1X\xE9");
    // The last two bytes are an accented capital and must come back untouched, because changing
    // single bytes above 127 could break a UTF-8 sequence.
    EXPECT_EQ(m_oCall.m_fn_strCall("strlwr", {Net_fnText("ABC \xC3\x89")}), "abc \xC3\x89");
    // Each E9 byte becomes the pair C3 A9, so three bytes grow to five.
    EXPECT_EQ(m_oCall.m_fn_strCall("strACPtoUTF8", {Net_fnText("\xE9t\xE9")}), "\xC3\xA9t\xC3\xA9");
}

TEST_F(StandardLibraryTest, NumberConversions)
{
    EXPECT_EQ(m_oCall.m_fn_iCall("itof", {Net_fnInt(3)}), 3);
    {
        // Truncating a float is the conversion's purpose: no report of a wrong type.
        LogCapture oLog;
        // Truncation goes toward zero: -2.9 gives -2, where rounding down would give -3.
        EXPECT_EQ(m_oCall.m_fn_iCall("ftoi", {Net_fnFloat(-2.9f)}), -2);
        EXPECT_EQ(m_oCall.m_fn_iCall("ftoi", {Net_fnFloat(7.99f)}), 7);
        EXPECT_FALSE(oLog.m_fn_bContains("wrong type")) << oLog.m_fn_strText();
    }
    {
        LogCapture oLog;
        // A letter gives 0 and not its character code. The capture keeps whatever the call logs
        // out of the test output; its content is not checked.
        EXPECT_EQ(m_oCall.m_fn_iCall("ctoi", {Net_fnText("A")}), 0);
    }
    EXPECT_EQ(m_oCall.m_fn_strCall("itoa", {Net_fnInt(-12)}), "-12");
    // Just the low byte is kept, so 0x1AB loses its leading 1. The next line shows that the result
    // is padded to two digits.
    EXPECT_EQ(m_oCall.m_fn_strCall("itohex8", {Net_fnInt(0x1AB)}), "AB");
    EXPECT_EQ(m_oCall.m_fn_strCall("itohex8", {Net_fnInt(5)}), "05");
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(m_oCall.m_fn_iCall("atoi", {Net_fnText("  42abc")}), 42);
    // Too large a number is held at the maximum. Wrapping to 32 bits would give 1215752191
    // instead.
    EXPECT_EQ(m_oCall.m_fn_iCall("atoi", {Net_fnText("99999999999")}), INT_MAX);
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("atof", {Net_fnText(" 2.5x")}), 2.5f);
    // The number of decimals is fixed at five.
    EXPECT_EQ(m_oCall.m_fn_strCall("ftoa", {Net_fnFloat(1.5f)}), "1.50000");
    // The arguments are the value, the total width and the number of decimals: "3.14" is padded on
    // the left to six characters.
    EXPECT_EQ(m_oCall.m_fn_strCall("Formattedftoa", {Net_fnFloat(3.14159f), Net_fnInt(6), Net_fnInt(2)}), "  3.14");
    // With zero decimals the value is cut, not rounded, and the width is not applied: 3.9 gives
    // "3" with no blanks.
    EXPECT_EQ(m_oCall.m_fn_strCall("Formattedftoa", {Net_fnFloat(3.9f), Net_fnInt(5), Net_fnInt(0)}), "3");

    LogCapture oLog;
    // Both limits are broken in one call, so each must be reported without the first stopping the
    // second. The width falls back to 20, which gives 19 blanks and the digit.
    const std::string strWide = m_oCall.m_fn_strCall("Formattedftoa", {Net_fnFloat(1.0f), Net_fnInt(30), Net_fnInt(-1)});
    EXPECT_TRUE(oLog.m_fn_bContains("_doParams[1].Get_i32Value()<=20"));
    EXPECT_TRUE(oLog.m_fn_bContains("_doParams[2].Get_i32Value()>=0"));
    EXPECT_EQ(strWide, std::string(19, ' ') + "1");
}

TEST_F(StandardLibraryTest, FiltersKeepAtMost128Bytes)
{
    // Blank, tab and line feed go, while a byte above 127 is no white space and stays.
    EXPECT_EQ(m_oCall.m_fn_strCall("RemoveWhiteSpace", {Net_fnText(" a b\tc\n\xE9 ")}), "abc\xE9");
    EXPECT_EQ(m_oCall.m_fn_strCall("GetNumeric", {Net_fnText("a1b2c3")}), "123");
    // 200 characters pass the filter and the result is cut to 128, so callers lose the tail of
    // longer texts.
    EXPECT_EQ(m_oCall.m_fn_strCall("RemoveWhiteSpace", {Net_fnText(std::string(200, 'x'))}), std::string(128, 'x'));
    EXPECT_EQ(m_oCall.m_fn_strCall("GetNumeric", {Net_fnText(std::string(200, '7'))}), std::string(128, '7'));
}

TEST_F(StandardLibraryTest, MathsAndTheirReports)
{
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("fmod", {Net_fnFloat(5.5f), Net_fnFloat(2.0f)}), 1.5f);
    // The remainder takes the sign of the first argument: -5.5 is -2 times 2.0 with -1.5 left.
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("fmod", {Net_fnFloat(-5.5f), Net_fnFloat(2.0f)}), -1.5f);
    // The smallest integer has no positive counterpart in 32 bits and comes back unchanged, so a
    // result of abs can still be negative.
    EXPECT_EQ(m_oCall.m_fn_iCall("abs", {Net_fnInt(INT_MIN)}), INT_MIN);
    EXPECT_EQ(m_oCall.m_fn_iCall("abs", {Net_fnInt(-4)}), 4);
    EXPECT_EQ(m_oCall.m_fn_iCall("imin", {Net_fnInt(3), Net_fnInt(-3)}), -3);
    EXPECT_EQ(m_oCall.m_fn_iCall("imax", {Net_fnInt(3), Net_fnInt(-3)}), 3);
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("fmax", {Net_fnFloat(1.0f), Net_fnFloat(2.0f)}), 2.0f);
    // The value comes first, then the two bounds: (15 - 10) / (20 - 10) is 0.5. getbetween does
    // the reverse, 0 + 0.25 * (8 - 0) giving 2.
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("getratio", {Net_fnFloat(15.0f), Net_fnFloat(10.0f), Net_fnFloat(20.0f)}), 0.5f);
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("getbetween", {Net_fnFloat(0.25f), Net_fnFloat(0.0f), Net_fnFloat(8.0f)}), 2.0f);
    struct SEvolution
    {
        float m_fTime;
        float m_fDuration;
        float m_fExpected;
    };
    // The value moves from 0 to 10 over the duration: time 2 of 4 gives 5. Times outside are held
    // at the ends, so 8 gives 10 and -1 gives 0. A duration of zero counts as finished and gives
    // the end value. The native takes the duration before the time, the opposite of the order in
    // these rows.
    for (const SEvolution& roCase : {SEvolution{2.0f, 4.0f, 5.0f}, SEvolution{8.0f, 4.0f, 10.0f},
                                     SEvolution{-1.0f, 4.0f, 0.0f}, SEvolution{2.0f, 0.0f, 10.0f}})
        EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("getevolution", {Net_fnFloat(0.0f), Net_fnFloat(10.0f), Net_fnFloat(roCase.m_fDuration),
                                                            Net_fnFloat(roCase.m_fTime)}),
                        roCase.m_fExpected);

    // One capture serves three calls because each report quotes a different condition. The
    // returned numbers are left unchecked.
    LogCapture oLog;
    m_oCall.m_fn_fCall("fmod", {Net_fnFloat(1.0f), Net_fnFloat(0.0f)});
    EXPECT_TRUE(oLog.m_fn_bContains("fModulo!=0"));
    m_oCall.m_fn_fCall("acos", {Net_fnFloat(2.0f)});
    EXPECT_TRUE(oLog.m_fn_bContains("fValue<=1.0f"));
    m_oCall.m_fn_fCall("asin", {Net_fnFloat(-2.0f)});
    EXPECT_TRUE(oLog.m_fn_bContains("fValue>=-1.0f"));
}

TEST_F(StandardLibraryTest, RandStaysInItsRangeAndRefusesAnEmptyOne)
{
    // The draws are random, so the bounds are checked over 200 of them and not against fixed
    // values. The upper bound is excluded.
    for (int i = 0; i < 200; ++i)
    {
        const std::int32_t iValue = m_oCall.m_fn_iCall("rand", {Net_fnInt(10)});
        EXPECT_GE(iValue, 0);
        EXPECT_LT(iValue, 10);
    }
    // A range of one leaves 0 as the single possible result, which can be checked exactly.
    EXPECT_EQ(m_oCall.m_fn_iCall("rand", {Net_fnInt(1)}), 0);
    // Zero and negative ranges hold no value to draw, so the native reports them and returns 0. A
    // script cannot tell that 0 from a valid draw.
    for (const std::int32_t iBad : {0, -5})
    {
        LogCapture oLog;
        EXPECT_EQ(m_oCall.m_fn_iCall("rand", {Net_fnInt(iBad)}), 0);
        EXPECT_TRUE(oLog.m_fn_bContains("_doParams[0].Get_i32Value()>0"));
    }
}

TEST_F(StandardLibraryTest, LogTextsAreWrittenLiterally)
{
    LogCapture oLog;
    // A doubled percent sign is written as one; that is the sole change made to the text.
    m_oCall.m_fn_oCall("LOG", {Net_fnText("100%%")});
    // No arguments follow these markers. Were the text used as a format, %s and %n would read
    // pointers that were never passed.
    m_oCall.m_fn_oCall("println", {Net_fnText("%s %d %n")});
    m_oCall.m_fn_oCall("LOG_TAG", {Net_fnText("tag %s")});
    // The text is taken once after the three calls, so the searches below look at the same log.
    const std::string strLog = oLog.m_fn_strText();
    EXPECT_NE(strLog.find("100%\n"), std::string::npos);
    EXPECT_EQ(strLog.find("100%%"), std::string::npos);
    EXPECT_NE(strLog.find("%s %d %n\n"), std::string::npos);
    EXPECT_NE(strLog.find("tag %s - "), std::string::npos);
}

TEST_F(StandardLibraryTest, LogLinesCarryTheScriptLocationNotTheNative)
{
    LogCapture oLog;
    // Without a debug program the script location is an empty name and line 0.
    m_oCall.m_fn_oCall("LOG_TEXT", {Net_fnText("from the script")});
    // print ends without a line feed, so the LOG_RAW text that follows continues the same line and
    // gets no location of its own. The second expected line below depends on this order.
    m_oCall.m_fn_oCall("print", {Net_fnText("no feed")});
    m_oCall.m_fn_oCall("LOG_RAW", {Net_fnText(" raw\n")});
    const std::string strLog = oLog.m_fn_strText();
    EXPECT_NE(strLog.find("(0000):  from the script\n"), std::string::npos);
    EXPECT_NE(strLog.find("(0000):  no feed raw\n"), std::string::npos);
    // The location must be the script's; the name of the natives' own source file would mean that
    // the place of the C++ call was logged.
    EXPECT_EQ(strLog.find("StandardLibrary.cpp"), std::string::npos);
    // The location is not left pending for whoever writes next.
    EXPECT_FALSE(Log_fnIsLocationHeld());
}

TEST_F(StandardLibraryTest, LogIndentsAndNamesItsFile)
{
    LogCapture oLog;
    m_oCall.m_fn_oCall("LOG_INDENT", {Net_fnText("phase")});
    // One LOG_INDENT adds 4 and its LOG_UNDENT takes it away. The pair must stay balanced, as the
    // indentation is kept by the log and not by this fixture.
    EXPECT_EQ(Log_fnGetIndentation(), 4);
    m_oCall.m_fn_oCall("LOG_UNDENT", {Net_fnText("phase ok")});
    EXPECT_EQ(Log_fnGetIndentation(), 0);
    EXPECT_EQ(m_oCall.m_fn_strCall("LOG_GET_FILENAME"), Log_fnGetFileName());
    EXPECT_TRUE(oLog.m_fn_bContains(" +- phase"));
}

TEST_F(StandardLibraryTest, MissingArgumentsAreReportedNotRead)
{
    LogCapture oLog;
    // A missing text counts as empty, so the call is reported but still returns what it was given.
    EXPECT_EQ(m_oCall.m_fn_strCall("strcat", {Net_fnText("a")}), "a");
    EXPECT_TRUE(oLog.m_fn_bContains("Bad parameters"));
    // With no arguments at all the result is an empty text.
    EXPECT_EQ(m_oCall.m_fn_strCall("substring"), "");
}

TEST_F(StandardLibraryTest, NativeArraysAreReachedOnlyThroughTheirHandles)
{
    std::int32_t aiValues[3] = {10, 20, 30};
    float afValues[2] = {1.5f, 2.5f};
    // The size is given in bytes: 12 here, which allows indexes 0 to 2. The local array must live
    // until its handle is unregistered.
    const std::int32_t iInts = VM_fnRegisterNativeMemory(aiValues, sizeof aiValues);
    const std::int32_t iFloats = VM_fnRegisterNativeMemory(afValues, sizeof afValues);
    EXPECT_EQ(m_oCall.m_fn_iCall("getarrayi32x", {Net_fnInt(iInts), Net_fnInt(1)}), 20);
    // The write goes straight into the C++ array, which the next line reads without a native.
    m_oCall.m_fn_oCall("setarrayi32x", {Net_fnInt(iInts), Net_fnInt(2), Net_fnInt(-7)});
    EXPECT_EQ(aiValues[2], -7);
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("getarrayf32x", {Net_fnInt(iFloats), Net_fnInt(1)}), 2.5f);
    m_oCall.m_fn_oCall("setarrayf32x", {Net_fnInt(iFloats), Net_fnInt(0), Net_fnFloat(4.0f)});
    EXPECT_FLOAT_EQ(afValues[0], 4.0f);

    LogCapture oLog;
    // Index 3 is the first one past the end; it reads as 0 and is reported.
    EXPECT_EQ(m_oCall.m_fn_iCall("getarrayi32x", {Net_fnInt(iInts), Net_fnInt(3)}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("index out of the native array"));
    // A negative index is refused as well. The element at 0 keeps its 10, as the next read shows.
    m_oCall.m_fn_oCall("setarrayi32x", {Net_fnInt(iInts), Net_fnInt(-1), Net_fnInt(1)});
    // A call without the index is reported once and reads the first element.
    EXPECT_EQ(m_oCall.m_fn_iCall("getarrayi32x", {Net_fnInt(iInts)}), 10);
    EXPECT_EQ(oLog.m_fn_uiCount("Bad parameters: getarrayi32x takes 2 argument(s), the call gives 1"), 1u);
    // From here on the handle is stale, and using it must give 0 and a report although the array
    // itself still exists.
    VM_fnUnregisterNativeMemory(iInts);
    EXPECT_EQ(m_oCall.m_fn_iCall("getarrayi32x", {Net_fnInt(iInts), Net_fnInt(0)}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("not a native array"));
    // An address is never taken for a handle.
    m_oCall.m_fn_oCall("setarrayi32x", {Net_fnInt(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(aiValues))), Net_fnInt(0), Net_fnInt(99)});
    // Still 10: neither the write at index -1 nor the one through the address reached the array.
    EXPECT_EQ(aiValues[0], 10);
    VM_fnUnregisterNativeMemory(iFloats);
}

TEST_F(StandardLibraryTest, NativeTextsEndAtTheirZeroOrTheirArea)
{
    // Ten bytes, counting the zero in the middle and the one that ends the literal. The reading
    // must stop at the first, before "rest".
    char acTerminated[] = "name\0rest";
    // No zero anywhere, so the registered size is the one thing that ends the text at four
    // characters.
    char acUnterminated[4] = {'a', 'b', 'c', 'd'};
    const std::int32_t iTerminated = VM_fnRegisterNativeMemory(acTerminated, sizeof acTerminated);
    const std::int32_t iUnterminated = VM_fnRegisterNativeMemory(acUnterminated, sizeof acUnterminated);
    EXPECT_EQ(m_oCall.m_fn_strCall("ptoszx", {Net_fnInt(iTerminated)}), "name");
    EXPECT_EQ(m_oCall.m_fn_strCall("ptoszx", {Net_fnInt(iUnterminated)}), "abcd");
    VM_fnUnregisterNativeMemory(iTerminated);
    VM_fnUnregisterNativeMemory(iUnterminated);
}

TEST_F(StandardLibraryTest, SwitchesAndBuildDate)
{
    // The option is switched on and then off, which shows that isdebug follows it at run time and
    // leaves it off for later tests.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    EXPECT_EQ(m_oCall.m_fn_iCall("isdebug"), 1);
    Basic_fnSetOption(Basic_eOption_Debug, 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("isdebug"), 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("isAIdebug"), 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("isLoopTest"), 0);
    // The compiler's date form "Mmm dd yyyy", the day padded with a blank.
    const std::string strDate = m_oCall.m_fn_strCall("GetBuildDate");
    // Stops the test when the length is wrong, since the lines below index into the text: month at
    // 0 to 2, day at 4 and 5, year from 7.
    ASSERT_EQ(strDate.size(), 11u);
    // isupper needs a value in the range of unsigned char, and a plain char may be negative.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(strDate[0])));
    EXPECT_EQ(strDate[3], ' ');
    EXPECT_EQ(strDate[6], ' ');
    EXPECT_EQ(strDate.find_first_not_of("0123456789", 7), std::string::npos);
    // The native returns no value at all, which differs from returning 0.
    EXPECT_EQ(m_oCall.m_fn_oCall("LOG_DEBUG", {Net_fnInt(1)}).GetType(), eNoType);
    EXPECT_EQ(m_oCall.m_fn_iCall("LogMemoryBlocks"), 0);
    // The path is relative, so the file is looked for in the folder the tests run in.
    EXPECT_TRUE(std::filesystem::exists("MemLog/MemorySumUp_.log"));
}

// EXPECT_EXIT runs the call in a child process, so the test program survives the exit. The library
// and its caller are built locally because this test does not use the fixture.
TEST(StandardLibrary, DebugExitEndsTheProcessWithCodeZero)
{
    VM_CStandardLibrary oLibrary(nullptr);
    NativeCaller oCall(VM_CStandardLibrary::s_fn_aoGetNatives(), &oLibrary);
    EXPECT_EXIT(oCall.m_fn_oCall("DebugExit"), ::testing::ExitedWithCode(0), "");
}

namespace {

// Stands in for the system clipboard with a single text in memory, so tests neither depend on nor
// overwrite what the user has copied. Each operation succeeds; the case of failure is tested by
// installing no window at all.
class FakeClipboardWindow : public Basic_CClipboardWindow
{
public:
    bool m_fn_bOpen() override { return true; }
    void m_fn_vClose() override {}
    // An empty text counts as having none, so a paste after m_fn_bEmpty finds nothing.
    bool m_fn_bHasText() override { return !m_strText.empty(); }
    bool m_fn_bGetText(std::string* _pstrText) override
    {
        *_pstrText = m_strText;
        return true;
    }
    bool m_fn_bEmpty() override
    {
        m_strText.clear();
        return true;
    }
    bool m_fn_bSetText(const std::string& _roText) override
    {
        m_strText = _roText;
        return true;
    }

    // Public so that a test can see what a copy stored without going through the paste native.
    std::string m_strText;
};

} // namespace

TEST_F(StandardLibraryTest, ClipboardCopiesOneTextAndReportsFailure)
{
    // No window is installed yet, so the copy returns 0.0 and the paste an empty text. This relies
    // on earlier tests leaving none behind.
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("ClipboardCopyString", {Net_fnText("no window")}), 0.0f);
    EXPECT_EQ(m_oCall.m_fn_strCall("ClipboardPasteString"), "");

    FakeClipboardWindow oWindow;
    Basic_fnSetClipboardWindow(&oWindow);
    EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("ClipboardCopyString", {Net_fnText("Tour 2007")}), 1.0f);
    EXPECT_EQ(oWindow.m_strText, "Tour 2007");
    EXPECT_EQ(m_oCall.m_fn_strCall("ClipboardPasteString"), "Tour 2007");
    {
        LogCapture oLog;
        // A text too many is reported and left out.
        EXPECT_FLOAT_EQ(m_oCall.m_fn_fCall("ClipboardCopyString", {Net_fnText("a"), Net_fnText("b")}), 1.0f);
        EXPECT_TRUE(oLog.m_fn_bContains("Bad parameters: ClipboardCopyString takes 1 argument(s), the call gives 2"));
        EXPECT_EQ(oWindow.m_strText, "a");
    }
    // The window is a local object, so its address must be withdrawn before it goes out of scope.
    Basic_fnSetClipboardWindow(nullptr);
}
