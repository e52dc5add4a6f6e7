// The shell's natives: their table, the replacement, the bounds of the expansions and a memo
// component named by its handle.
#include "natives/gui/ShellLibrary.h"

#include "core/value/MessageTarget.h"
#include "core/value/NetMessage.h"
#include "gui/Shell.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Looks the native up by its script name and calls it directly, without a script: the shell goes
// in as the object the native works on, and the count handed over is the vector's own size. An
// unknown name fails the expectation and gives back a default-constructed value, so the calling
// test goes on to its other checks.
Net_CArgument fnCallShell(Gui_CShell* _poShell, const char* _szName, std::vector<Net_CArgument> _aoArgs)
{
    const VM_SNative* poNative = VM_fnFindNative(Gui_fnGetShellNatives(), _szName);
    EXPECT_NE(poNative, nullptr) << _szName;
    Net_CArgument oResult;
    // EXPECT_NE records a failure without leaving the function, so the pointer is tested again
    // before it is dereferenced.
    if (poNative != nullptr)
        VM_fnCallNative(*poNative, _poShell, nullptr, static_cast<unsigned>(_aoArgs.size()), _aoArgs.data(), &oResult);
    return oResult;
}

// Reads an answer as text. Any other type fails the expectation and reads as "", so Get_szValue is
// called on text values alone.
std::string fnText(Net_CArgument _oValue)
{
    EXPECT_EQ(_oValue.GetType(), szt);
    return _oValue.GetType() == szt ? _oValue.Get_szValue() : "";
}

// A memo component scripts name by its handle; it keeps the texts it was sent.
class MemoTarget : public Net_CMessageTarget
{
public:
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int /*_iNumValues*/) override
    {
        // Argument 0 is the message's name and argument 1 its text. Both are copied into one
        // string, "name:text", so the record does not depend on the message after the call.
        m_vecTexts.push_back(std::string(_poMessage->m_fn_poGetArg(0)->Get_szValue()) + ":" + _poMessage->m_fn_poGetArg(1)->Get_szValue());
    }
    std::vector<std::string> m_vecTexts;
};

} // namespace

TEST(ShellLibraryTest, NineNativesInTheirOrder)
{
    std::vector<std::string> astrNames;
    for (const VM_SNative& roNative : Gui_fnGetShellNatives())
        astrNames.push_back(roNative.m_szName);
    // ElementsAre compares count, names and order together, so a native added, dropped or moved in
    // the table fails here.
    EXPECT_THAT(astrNames, ::testing::ElementsAre("StringReplace", "SetEnvironmentVariable", "SetEnvironmentMarkup", "SetEnvironmentMarkupId",
                                                  "DeleteEnvironmentVariable", "DeleteEnvironmentMarkup", "EvalFormatedString",
                                                  "EvalFormatedStringLeaveMarkups", "EvalFormatedStringMarkupped"));
}

TEST(ShellLibraryTest, StringReplaceReplacesTheFirstOccurrenceWhenTheResultFits)
{
    LogCapture oLog;
    const std::string strLong(1000, 'x');
    struct SCase
    {
        std::string m_strSource, m_strFormat, m_strData, m_strExpected;
    };
    // The second case holds "%1" twice and only the first is replaced. In the last one the source
    // has 1002 characters and the result would have 1030: the source comes back whole, neither cut
    // nor half replaced.
    const SCase aoCases[] = {
        {"a%1b", "%1", "Giro", "aGirob"},
        {"a%1b%1", "%1", "-", "a-b%1"},
        {"ab", "%1", "Giro", "ab"},
        {"", "%1", "Giro", ""},
        {strLong + "%1", "%1", std::string(30, 'y'), strLong + "%1"},
    };
    // The shell is null here: StringReplace works on its three texts alone.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(fnText(fnCallShell(nullptr, "StringReplace",
                                     {Net_fnText(roCase.m_strSource), Net_fnText(roCase.m_strFormat), Net_fnText(roCase.m_strData)})),
                  roCase.m_strExpected);
    // Of the five cases, the one with the long source is there to bring about this report.
    EXPECT_TRUE(oLog.m_fn_bContains("too long"));
}

TEST(ShellLibraryTest, TheVariablesNativesWorkOnTheShellAndAnswerZero)
{
    Gui_CShell oShell(300);
    EXPECT_EQ(fnCallShell(&oShell, "SetEnvironmentVariable", {Net_fnText("TEAM"), Net_fnText("Kas")}).m_i32Value, 0);
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedString", {Net_fnText("Team $TEAM"), Net_fnInt(100)})), "Team Kas");
    // Only the type of the answer is checked for the two markup natives; what they did shows in
    // the lookup below.
    EXPECT_EQ(fnCallShell(&oShell, "SetEnvironmentMarkup", {Net_fnText("b"), Net_fnInt(2)}).GetType(), i32t);
    EXPECT_EQ(fnCallShell(&oShell, "SetEnvironmentMarkupId", {Net_fnText("b"), Net_fnInt(5)}).GetType(), i32t);
    // An ASSERT, since the next line dereferences the entry. That entry carries 5, not 2: setting
    // a markup again under the same name replaces its number.
    ASSERT_NE(oShell.m_fn_poFind("b"), nullptr);
    EXPECT_EQ(oShell.m_fn_poFind("b")->m_iMarkupId, 5);
    // The variable inside the braces is expanded while "#b{" and "}" stay in the text.
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedStringLeaveMarkups", {Net_fnText("#b{$TEAM}"), Net_fnInt(100)})), "#b{Kas}");
    fnCallShell(&oShell, "DeleteEnvironmentMarkup", {Net_fnText("b")});
    fnCallShell(&oShell, "DeleteEnvironmentVariable", {Net_fnText("TEAM")});
    // One markup and one variable were set and each was deleted by its own native, which brings
    // the count back to zero.
    EXPECT_EQ(oShell.m_fn_iGetNumVariables(), 0);
}

TEST(ShellLibraryTest, AMaximumPastTheBufferIsReportedAndCut)
{
    LogCapture oLog;
    Gui_CShell oShell(300);
    const std::string strLong(3000, 'z');
    // The text has 3000 characters and the maximum is 5000, so neither of them explains the 2047
    // that come back: the cut is the native's own buffer.
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedString", {Net_fnText(strLong), Net_fnInt(5000)})).size(), 2047u);
    EXPECT_TRUE(oLog.m_fn_bContains("Shell : Static buffer too short !"));
    // A negative maximum gives an empty text; it is not taken for a very large one.
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedString", {Net_fnText(strLong), Net_fnInt(-3)})), "");
}

TEST(ShellLibraryTest, TheMarkuppedEvaluationAnswersTheTextAndSendsItsParts)
{
    LogCapture oLog;
    Gui_CShell oShell(300);
    // The markup and the variable have to be in the shell before the evaluation, which looks both
    // up by name.
    oShell.m_fn_vSetMarkup("link", 3);
    oShell.m_fn_vSetVariable("WHO", "Anquetil");
    MemoTarget oMemo;
    Net_CArgument oHandle;
    // The script side knows the component only as a number, so its handle is wrapped in a value
    // and passed as the third argument.
    Net_fnSetHandleValue(&oHandle, oMemo.m_fn_iGetHandle());
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedStringMarkupped", {Net_fnText("by #link{$WHO} !"), Net_fnInt(100), oHandle})),
              "by #link{Anquetil} !");
    // One text gives three messages in reading order: before the markup, inside it and after it.
    // The inner part has its own message name and comes without "#link{" and "}", whereas the
    // returned text above keeps them.
    EXPECT_EQ(oMemo.m_vecTexts, (std::vector<std::string>{"MemoMarkuppedAddText:by ", "MemoMarkuppedAddMarkuppedText:Anquetil",
                                                          "MemoMarkuppedAddText: !"}));
    // No component: the text all the same, and a report.
    Net_CArgument oNone;
    // Handle 0 names no component. The evaluation must still answer its text, since the caller
    // uses it whether or not a memo receives the parts.
    Net_fnSetHandleValue(&oNone, 0);
    EXPECT_EQ(fnText(fnCallShell(&oShell, "EvalFormatedStringMarkupped", {Net_fnText("x"), Net_fnInt(100), oNone})), "x");
    EXPECT_TRUE(oLog.m_fn_bContains("Gui_Shell : Bad memo component"));
}
