// The shell: its table of variables and markups, the expansion of texts that name them, and the
// parts of a text a memo component receives.
#include "gui/Shell.h"

#include "core/value/MessageReceiver.h"
#include "core/value/NetMessage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A memo component that writes down each message as "name|text|values...".
class RecordingMemo : public Net_CMessageReceiver
{
public:
    // Argument 0 is the message's name and _iNumValues counts what follows it, so the loop runs
    // from 1 up to and including that number.
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override
    {
        std::string strLine = _poMessage->m_fn_poGetArg(0)->Get_szValue();
        for (int i = 1; i <= _iNumValues; ++i)
        {
            Net_CArgument* poValue = _poMessage->m_fn_poGetArg(i);
            // Texts are copied and other values are read as integers, so a markup arrives as, for
            // example, "MemoMarkuppedAddMarkuppedText|b|7|9".
            strLine += "|" + (poValue->GetType() == szt ? std::string(poValue->Get_szValue()) : std::to_string(poValue->Get_i32Value()));
        }
        m_vecLines.push_back(strLine);
    }
    std::vector<std::string> m_vecLines;
};

std::string fnEvaluate(const Gui_CShell& _roShell, const char* _szText, int _iMax = 2047, bool _bLeaveMarkups = false)
{
    // One byte more than the default limit of 2047: the limit counts characters without the
    // terminating zero, as "abcdefgh" cut at 5 to "abcde" shows.
    char acBuffer[2048];
    _roShell.m_fn_vEvalFormatedString(_szText, acBuffer, _iMax, _bLeaveMarkups);
    return acBuffer;
}

} // namespace

TEST(ShellTest, ReferencesExpandUpToTheFirstCharacterOfNoName)
{
    Gui_CShell oShell(300);
    oShell.m_fn_vSetVariable("NAME", "Vuelta");
    oShell.m_fn_vSetVariable("RIDER_2", "Merckx");
    oShell.m_fn_vSetMarkup("link", 4);
    struct SCase
    {
        const char* m_szText;
        int m_iMax;
        bool m_bLeaveMarkups;
        const char* m_szExpected;
    };
    // The lower-case s ends the name in "$NAMEs", and the full stop ends RIDER_2, while underscore
    // and digit belong to it. Unknown references stay as written. The limit applies to the
    // expanded text: 5 characters of "Vuelta" are "Vuelt". The flag decides whether the markup
    // around an expanded content is kept or removed.
    const SCase aoCases[] = {
        {"$NAMEs of Spain", 2047, false, "Vueltas of Spain"},
        {"$name stays", 2047, false, "$name stays"},
        {"$UNKNOWN stays", 2047, false, "$UNKNOWN stays"},
        {"by $RIDER_2.", 2047, false, "by Merckx."},
        {"#link{$NAME}", 2047, false, "Vuelta"},
        {"a #link{$NAME} b", 2047, true, "a #link{Vuelta} b"},
        {"$NAME and more", 5, false, "Vuelt"},
        {"abcdefgh", 5, false, "abcde"},
        {"abc", 0, false, ""},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(fnEvaluate(oShell, roCase.m_szText, roCase.m_iMax, roCase.m_bLeaveMarkups), roCase.m_szExpected) << roCase.m_szText;
}

TEST(ShellTest, ANameOf512CharactersOrMoreIsReportedAndCut)
{
    LogCapture oLog;
    Gui_CShell oShell(300);
    const std::string strName(600, 'A');
    // The variable is set under 512 letters and looked up with 600. Both are cut to the same
    // shorter name, so the lookup finds it, and the result is just "x" because the surplus letters
    // are consumed with the name.
    oShell.m_fn_vSetVariable(strName.substr(0, 512).c_str(), "x");
    EXPECT_EQ(fnEvaluate(oShell, ("$" + strName).c_str()), "x");
    EXPECT_TRUE(oLog.m_fn_bContains("Gui_Shell : Environment variable name too long for static buffer"));
}

TEST(ShellTest, TheTableCountsItsRecordsAndADeletedOneFreesItsPlace)
{
    LogCapture oLog;
    // The maximum is 3, so that a few records are enough to reach it.
    Gui_CShell oShell(3);
    oShell.m_fn_vSetVariable("A", "1");
    oShell.m_fn_vSetVariable("B", "2");
    oShell.m_fn_vSetVariable("B", "3"); // the same record
    EXPECT_EQ(oShell.m_fn_iGetNumVariables(), 2);
    oShell.m_fn_vDelete("B");
    // Deleting a name that is not in the table does nothing, and the count of 2 below depends on
    // that.
    oShell.m_fn_vDelete("NOT_THERE");
    EXPECT_EQ(oShell.m_fn_poFind("B"), nullptr);
    oShell.m_fn_vSetVariable("C", "4");
    // A and C are left, as B's place was freed. The table stays below its maximum, so there is no
    // report yet.
    EXPECT_EQ(oShell.m_fn_iGetNumVariables(), 2);
    EXPECT_FALSE(oLog.m_fn_bContains("There are a lot of environment variables..."));
    // The third reaches the maximum: reported, and kept.
    oShell.m_fn_vSetMarkup("D", 1);
    EXPECT_TRUE(oLog.m_fn_bContains("There are a lot of environment variables..."));
    ASSERT_NE(oShell.m_fn_poFind("D"), nullptr);
    EXPECT_EQ(oShell.m_fn_iGetNumVariables(), 3);
    // Erasing answers with the number of records removed: 1 for the markup, then 0 because it is
    // gone.
    EXPECT_EQ(oShell.m_fn_iErase("D"), 1);
    EXPECT_EQ(oShell.m_fn_iErase("D"), 0);

    // What is refused changes nothing.
    oShell.m_fn_vSetVariable(nullptr, "x");
    oShell.m_fn_vSetVariable("E", nullptr);
    oShell.m_fn_vSetMarkup("F", 0);
    oShell.m_fn_vSetMarkupId("G", 5);
    // A refused value must not leave an empty record behind under its name.
    EXPECT_EQ(oShell.m_fn_poFind("E"), nullptr);
    EXPECT_EQ(oShell.m_fn_poFind("F"), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Vuraze : Bad variable name !"));
    EXPECT_TRUE(oLog.m_fn_bContains("Gui_Shell : Bad variable value !"));
    EXPECT_TRUE(oLog.m_fn_bContains("Gui_Shell : Bad markup type !"));
    EXPECT_TRUE(oLog.m_fn_bContains("MARKUP NOT DEFINED !"));
}

TEST(ShellTest, AMemoReceivesThePlainPartsAndTheDefinedMarkupsInOrder)
{
    LogCapture oLog;
    Gui_CShell oShell(300);
    // The type 7 and the id 9 follow the text of each delivered markup, in this order.
    oShell.m_fn_vSetMarkup("link", 7);
    oShell.m_fn_vSetMarkupId("link", 9);
    oShell.m_fn_vSetVariable("plain", "not a markup");
    struct SCase
    {
        const char* m_szText;
        std::vector<std::string> m_vecExpected;
    };
    // The plain text between markups is its own message, even a single blank, but two adjacent
    // markups have no empty message between them, and an empty text sends nothing at all.
    const SCase aoCases[] = {
        {"a #link{b} c", {"MemoMarkuppedAddText|a ", "MemoMarkuppedAddMarkuppedText|b|7|9", "MemoMarkuppedAddText| c"}},
        {"#link{b}#link{c}", {"MemoMarkuppedAddMarkuppedText|b|7|9", "MemoMarkuppedAddMarkuppedText|c|7|9"}},
        // Undefined markups, and variables that are no markups, lose their content.
        {"x #nolink{y} #plain{z} w", {"MemoMarkuppedAddText|x ", "MemoMarkuppedAddText| ", "MemoMarkuppedAddText| w"}},
        {"no markup", {"MemoMarkuppedAddText|no markup"}},
        {"", {}},
        // An open brace never closed: reported, the rest is plain text.
        {"a #link{b", {"MemoMarkuppedAddText|a #link{b"}},
    };
    for (const SCase& roCase : aoCases)
    {
        // Each case gets a new memo, so its lines start empty.
        RecordingMemo oMemo;
        oShell.m_fn_vParseMarkups(roCase.m_szText, 2047, &oMemo);
        EXPECT_EQ(oMemo.m_vecLines, roCase.m_vecExpected) << roCase.m_szText;
    }
    // The log gathers over the whole loop; this is the report of the case whose brace is never
    // closed.
    EXPECT_TRUE(oLog.m_fn_bContains("il faut toujours terminer"));
}
