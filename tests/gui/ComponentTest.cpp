// The GUI component's dispatch to the handlers mounted on it, without any script: which handler
// answers, what a refusal or a malformed message gives, the component's own commands, and a
// handler that destroys its component or mounts another while it runs.
#include "core/value/NetMessage.h"
#include "gui/Component.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A handler answering the names it was given, recording each call in a shared journal.
class RecordingHandler : public Gui_CMessageHandler
{
public:
    RecordingHandler(std::string _strTag, std::vector<std::string> _astrNames, std::vector<std::string>* _pastrJournal,
                     EAnswer _eAnswer = eAnswer_Handled)
        : m_strTag(std::move(_strTag)), m_astrNames(std::move(_astrNames)), m_pastrJournal(_pastrJournal),
          m_eAnswer(_eAnswer)
    {
    }

    EAnswer m_fn_eHandle(const char* _szName, const Net_CArgument* _aoValues, int _iNumValues) override
    {
        for (const std::string& strName : m_astrNames)
            if (strName == _szName)
            {
                std::string strEntry = m_strTag + ":" + _szName;
                for (int i = 0; i < _iNumValues; ++i)
                    strEntry += " " + std::to_string(_aoValues[i].m_i32Value);
                m_pastrJournal->push_back(strEntry);
                // Like any handler, nothing of it is touched once its work has run: the work
                // may have destroyed the component, and this handler with it.
                const EAnswer eAnswer = m_eAnswer;
                if (const std::function<void()> fnOnHandle = m_fnOnHandle)
                    fnOnHandle();
                return eAnswer;
            }
        return eAnswer_NotMine;
    }

    std::function<void()> m_fnOnHandle;

private:
    std::string m_strTag;
    std::vector<std::string> m_astrNames;
    std::vector<std::string>* m_pastrJournal;
    EAnswer m_eAnswer;
};

class CommandComponent : public Gui_CComponent
{
public:
    std::vector<std::string> m_astrCommands;

protected:
    bool m_fn_bRunCommand(const char* _szName) override
    {
        m_astrCommands.push_back(_szName);
        return true;
    }
};

Net_CMessage fnMessage(const char* _szName, std::initializer_list<int> _aiValues)
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    for (int iValue : _aiValues)
        oMessage.m_fn_vAddInt(iValue);
    return oMessage;
}

} // namespace

TEST(ComponentDispatch, TheLastMountedHandlerThatAnswersRunsTheMessage)
{
    struct SCase
    {
        const char* m_szName;
        std::initializer_list<int> m_aiValues;
        bool m_bHandled;
        std::vector<std::string> m_astrJournal; // what ran, in order
        std::vector<std::string> m_astrCommands;
    };
    // "first" answers Click and Score, "second" answers Click, "refuser" answers Score and
    // refuses it, mounted in that order.
    const SCase aoCases[] = {
        {"Click", {}, true, {"second:Click"}, {}},
        {"Score", {4, 7}, false, {"refuser:Score 4 7"}, {}},
        {"Refresh", {}, true, {}, {"Refresh"}},
        {"Refresh", {3}, false, {}, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        std::vector<std::string> astrJournal;
        CommandComponent oComponent;
        oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("first", std::vector<std::string>{"Click", "Score"}, &astrJournal));
        oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("second", std::vector<std::string>{"Click"}, &astrJournal));
        oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("refuser", std::vector<std::string>{"Score"}, &astrJournal,
                                                                         Gui_CMessageHandler::eAnswer_Refused));
        Net_CMessage oMessage = fnMessage(roCase.m_szName, roCase.m_aiValues);
        EXPECT_EQ(oComponent.m_fn_bDispatchMessage(&oMessage, static_cast<int>(roCase.m_aiValues.size())), roCase.m_bHandled);
        EXPECT_EQ(astrJournal, roCase.m_astrJournal);
        EXPECT_EQ(oComponent.m_astrCommands, roCase.m_astrCommands);
    }
}

TEST(ComponentDispatch, AMalformedMessageReachesNoHandler)
{
    struct SCase
    {
        const char* m_szWhat;
        std::function<Net_CMessage()> m_fnMessage;
        int m_iNumValues;
        const char* m_szReport;
    };
    const SCase aoCases[] = {
        {"no name", [] { return Net_CMessage(); }, 0, "Gui : message without a name"},
        {"more values than the message holds", [] { return fnMessage("Click", {1}); }, 5, "Gui : bad number of values"},
        {"a negative count", [] { return fnMessage("Click", {}); }, -1, "Gui : bad number of values"},
        {"a name that is no text",
         [] {
             Net_CMessage oMessage;
             oMessage.m_fn_vAddInt(3);
             return oMessage;
         },
         0, "Gui : message name is not a text"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        LogCapture oLog;
        std::vector<std::string> astrJournal;
        Gui_CComponent oComponent;
        oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("any", std::vector<std::string>{"Click"}, &astrJournal));
        Net_CMessage oMessage = roCase.m_fnMessage();
        EXPECT_FALSE(oComponent.m_fn_bDispatchMessage(&oMessage, roCase.m_iNumValues));
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport));
        EXPECT_TRUE(astrJournal.empty());
    }
}

TEST(ComponentDispatch, AHandlerMayDestroyItsComponentOrMountAnotherWhileItRuns)
{
    std::vector<std::string> astrJournal;
    auto poComponent = std::make_unique<Gui_CComponent>();
    auto poCloser = std::make_unique<RecordingHandler>("closer", std::vector<std::string>{"Close"}, &astrJournal);
    poCloser->m_fnOnHandle = [&] { poComponent.reset(); };
    poComponent->m_fn_vMountHandler(std::move(poCloser));
    // Mounting from inside grows the list past its first capacity: the dispatch must not keep
    // what the growth moves.
    auto poGrower = std::make_unique<RecordingHandler>("grower", std::vector<std::string>{"Grow"}, &astrJournal);
    Gui_CComponent* poRaw = poComponent.get();
    poGrower->m_fnOnHandle = [&] {
        for (int i = 0; i < 5; ++i)
            poRaw->m_fn_vMountHandler(std::make_unique<RecordingHandler>("late", std::vector<std::string>{}, &astrJournal));
    };
    poComponent->m_fn_vMountHandler(std::move(poGrower));

    Net_CMessage oGrow = fnMessage("Grow", {});
    EXPECT_TRUE(poComponent->m_fn_bDispatchMessage(&oGrow, 0));
    EXPECT_EQ(poComponent->m_fn_iGetNumInterfaces(), 7);

    Net_CMessage oClose = fnMessage("Close", {});
    EXPECT_TRUE(poRaw->m_fn_bDispatchMessage(&oClose, 0));
    EXPECT_EQ(poComponent, nullptr);
    EXPECT_EQ(astrJournal, (std::vector<std::string>{"grower:Grow", "closer:Close"}));
}

TEST(ComponentDispatch, ANullHandlerIsReportedAndDataFollowsItsHandler)
{
    LogCapture oLog;
    std::vector<std::string> astrJournal;
    Gui_CComponent oComponent;
    oComponent.m_fn_vMountHandler(nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Gui : Null interface"));
    EXPECT_EQ(oComponent.m_fn_iGetNumInterfaces(), 0);

    int iFirst = 1;
    int iSecond = 2;
    oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("a", std::vector<std::string>{}, &astrJournal), &iFirst);
    oComponent.m_fn_vMountHandler(std::make_unique<RecordingHandler>("b", std::vector<std::string>{}, &astrJournal), &iSecond);
    EXPECT_EQ(oComponent.m_fn_pGetInterfaceData(0), &iFirst);
    EXPECT_EQ(oComponent.m_fn_pGetInterfaceData(1), &iSecond);
    EXPECT_EQ(oComponent.m_fn_pGetInterfaceData(2), nullptr);
    EXPECT_EQ(oComponent.m_fn_pGetInterfaceData(-1), nullptr);
}
