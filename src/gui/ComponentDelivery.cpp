// The GUI component's delivery: named messages searched through the interfaces, numbered events
// run by the bound handlers, the four commands, transparency, and the registered messages that
// reach the component as a state machine.
//
// Nothing here allocates for an event: numbered events are copied into the manager's name
// templates and handlers read their values there; a handler's answer lives on the stack.
#include "gui/Component.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "gui/TreeContext.h"

#include <cstring>

namespace {

// The commands every component answers after its handlers, with the flag each sets or clears.
struct SCommand
{
    const char* m_szName;
    std::uint32_t m_uiFlag;
    bool m_bSet;
};
constexpr SCommand g_aoCommands[] = {
    {"Enable", Gui_eFlag_Enabled, true},
    {"Disable", Gui_eFlag_Enabled, false},
    {"Show", Gui_eFlag_Hidden, false},
    {"Hide", Gui_eFlag_Hidden, true},
};

// Whether an answer counts as handled: any non-zero value.
bool fnIsNonZero(const Net_CArgument& _roResult)
{
    switch (_roResult.GetType())
    {
    case eNoType: return false;
    case f32t: return _roResult.m_f32Value != 0.0f;
    case szt: return true;
    default: return _roResult.m_i32Value != 0;
    }
}

} // namespace

int Gui_CComponent::m_fn_iRunHandler(int _iInterface, Gui_CHandler* _poHandler, const Net_CArgument* _aoValues,
                                     int _iNumValues)
{
    if (m_poManager == nullptr || !m_poManager->m_fn_iPushComponent(this))
        return 0;
    m_iCurrentInterface = _iInterface;
    Net_CArgument oResult;
    // The handler may delete this component: a deleted component stays in the manager's pool
    // (edition mode frees it only at the frame's end), so it may still be read below.
    const bool bRan = _poHandler->m_fn_bRun(_aoValues, _iNumValues, &oResult);
    m_poManager->m_fn_vPopComponent();
    return bRan && fnIsNonZero(oResult) ? 1 : 0;
}

void Gui_CComponent::m_fn_vPostMessage(Net_CMessage* _poMessage, int /*_iNumValues: the message's own count rules*/)
{
    m_fn_iPostMessage(_poMessage);
}

bool Gui_CComponent::m_fn_bTakesValues(Net_CMessage* _poMessage, std::string& _rstrWhy)
{
    if (_poMessage == nullptr || _poMessage->m_fn_uiGetArgCount() < 1 || _poMessage->m_fn_poGetArgConst(0)->GetType() != szt)
        return true;
    const char* szName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
    const int iNumValues = _poMessage->m_fn_uiGetArgCount() - 1;
    // The handler delivery would run: the last interface's that has one.
    for (int i = m_iValidInterfaces - 1; i >= 0; --i)
    {
        Gui_CInterface* poInterface = m_apoInterface[static_cast<std::size_t>(i)];
        Gui_CHandler* poHandler = poInterface != nullptr ? poInterface->m_fn_poGetHandler(szName) : nullptr;
        if (poHandler == nullptr)
            continue;
        if (iNumValues != poHandler->m_fn_iGetNumParameters())
        {
            _rstrWhy = Basic_fnFormatStd("sent %d values where %d are declared", iNumValues, poHandler->m_fn_iGetNumParameters());
            return false;
        }
        for (int iValue = 0; iValue < iNumValues; ++iValue)
        {
            const Net_EArgumentType eDeclared = poHandler->m_fn_eGetParameterType(iValue);
            const Net_EArgumentType eSent = _poMessage->m_fn_poGetArgConst(iValue + 1)->GetType();
            if (eDeclared == dynamict || eSent != eDeclared)
            {
                _rstrWhy = Basic_fnFormatStd("sent a value of another type than declared (value %d)", iValue + 1);
                return false;
            }
        }
        return true;
    }
    return true;
}

int Gui_CComponent::m_fn_iSendEvent(Net_CMessage* _poMessage)
{
    if (!VZ_CHECK(_poMessage != nullptr, "Gui : Bad message"))
        return 0;
    return m_fn_iOnEvent(_poMessage->m_fn_uiGetArgCount(), _poMessage);
}

int Gui_CComponent::m_fn_iPostMessage(Net_CMessage* _poMessage)
{
    if (!VZ_CHECK(_poMessage != nullptr && _poMessage->m_fn_uiGetArgCount() >= 1, "Gui : Bad message"))
        return 0;
    const Net_CArgument* poFirst = _poMessage->m_fn_poGetArgConst(0);
    if (poFirst->GetType() == szt)
        return m_fn_iDeliverNamed(_poMessage);
    if (poFirst->GetType() != i32t)
        return 0;
    if (poFirst->m_i32Value == Gui_eEvent_Loop && _poMessage->m_fn_uiGetArgCount() >= 2)
        StateMachine::m_fn_vUpdate(static_cast<float>(Net_fnTruncateToI32(_poMessage->m_fn_poGetArgConst(1)->m_f32Value)));
    return m_fn_iOnEvent(_poMessage->m_fn_uiGetArgCount(), _poMessage);
}

int Gui_CComponent::m_fn_iDeliverNamed(Net_CMessage* _poMessage)
{
    // A component that never had an interface ignores every named message, commands too.
    if (m_iNumInterfaces == 0)
        return 0;
    const char* szName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
    const int iNumValues = _poMessage->m_fn_uiGetArgCount() - 1;
    const Net_CArgument* aoValues = iNumValues > 0 ? _poMessage->m_fn_poGetArgConst(1) : nullptr;

    int iResult = 0;
    bool bRan = false;
    for (int i = m_iValidInterfaces - 1; i >= 0; --i)
    {
        Gui_CInterface* poInterface = m_apoInterface[static_cast<std::size_t>(i)];
        Gui_CHandler* poHandler = poInterface != nullptr ? poInterface->m_fn_poGetHandler(szName) : nullptr;
        if (poHandler == nullptr)
            continue;
        if (m_poDebugData != nullptr)
        {
            // Edition mode checks the call before it runs.
            const int iExpected = poHandler->m_fn_iGetNumParameters();
            if (iNumValues != iExpected)
            {
                Log_fnWriteLine("Bad argument number (%d/%d) in message [%s]", iNumValues, iExpected, szName);
                return 0;
            }
            for (int iValue = 0; iValue < iNumValues; ++iValue)
                if (poHandler->m_fn_eGetParameterType(iValue) == dynamict && aoValues[iValue].GetType() == i32t &&
                    aoValues[iValue].m_i32Value == 0)
                    return 0;
        }
        bRan = true;
        iResult = m_fn_iRunHandler(i, poHandler, aoValues, iNumValues);
        // A component its handler deleted waits clean in the pool: nothing more applies to it.
        if (m_fn_bIsFreed())
            return iResult;
        break;
    }

    if (iNumValues == 0)
        for (const SCommand& roCommand : g_aoCommands)
            if (std::strcmp(roCommand.m_szName, szName) == 0)
            {
                if (roCommand.m_bSet)
                    m_uiFlags |= roCommand.m_uiFlag;
                else
                    m_uiFlags &= ~roCommand.m_uiFlag;
                m_fn_vUpdateDrawState();
                return iResult;
            }

    if (!bRan && m_bTransparent && m_poParent != nullptr && m_poManager != nullptr &&
        !m_fn_bIsPassedThroughTransparent(m_poManager->m_fn_poPeekCurrentComponent()))
        return m_poParent->m_fn_iPostMessage(_poMessage);
    return iResult;
}

bool Gui_CComponent::m_fn_bIsPassedThroughTransparent(const Gui_CComponent* _poSource) const
{
    if (_poSource == nullptr)
        return false;
    for (const Gui_CComponent* poAt = this; poAt->m_bTransparent && poAt->m_poParent != nullptr; poAt = poAt->m_poParent)
        if (poAt->m_poParent == _poSource)
            return true;
    return false;
}

int Gui_CComponent::m_fn_iOnEvent(int _iArgCount, Net_CMessage* _poMessage)
{
    if (!VZ_CHECK(_poMessage != nullptr, "Gui : Bad message"))
        return 0;
    const std::int32_t iEvent = _poMessage->m_fn_poGetArgConst(0)->m_i32Value;
    if (iEvent < 0 || iEvent >= GUI_NUM_EVENTS || m_poManager == nullptr)
        return 0;
    const std::uint32_t uiEntry = m_auiEvents[iEvent];
    Gui_CHandler* poHandler = m_apoHandlers[iEvent];
    if ((uiEntry & GUI_EVENT_NONE) != 0 || poHandler == nullptr)
        return 0;
    Net_CMessage& roTemplate = m_poManager->m_fn_roGetNameTemplate(iEvent);
    const int iNumParam = roTemplate.m_fn_uiGetArgCount();
    if (_iArgCount != iNumParam)
    {
        VZ_REPORT("uiArgCount==uiNumParam", "Gui : Bad message");
        return 0;
    }
    // The template's values take the event's (a copy never allocates but for a text).
    for (int i = 1; i < iNumParam; ++i)
        *roTemplate.m_fn_poGetArg(i) = *_poMessage->m_fn_poGetArgConst(i);
    const int iInterface = static_cast<int>(uiEntry & ~(GUI_EVENT_FORCED | GUI_EVENT_CAUGHT));
    return m_fn_iRunHandler(iInterface, poHandler, iNumParam > 1 ? roTemplate.m_fn_poGetArgConst(1) : nullptr,
                            iNumParam - 1);
}

bool Gui_CComponent::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (_iEvent != StateMachine_eEvent_Message)
    {
        if (_iState == 0)
        {
            m_fn_vNotifyHandled();
            return true;
        }
        VZ_ASSERT(_iState == STATEMACHINE_GLOBAL_STATE, "on n'est pas cens\xe9 arriver ici!!");
        return false;
    }
    if (_iState != STATEMACHINE_GLOBAL_STATE || _poMsg == nullptr || _poMsg->GetRegistered() == nullptr)
        return false;
    const StateMachineMsg& roRegistered = *_poMsg->GetRegistered();
    const std::string& strFormat = roRegistered.m_fn_strGetFormat();
    m_oScratchMessage.m_fn_vSetArgCount(1);
    m_oScratchMessage.m_fn_poGetArg(0)->Set_szValue(roRegistered.m_fn_strGetName().c_str());
    if (strFormat == "Net_CMessage")
    {
        // The record carries the message it was sent with, if any (a value that is no live
        // message, an integer a script stored, is not followed).
        if (const auto* poCarried = s_fn_bIsLivePayload(_poMsg->m_iValue) ? reinterpret_cast<const Net_CMessage*>(_poMsg->m_iValue) : nullptr;
            poCarried != nullptr)
        {
            const unsigned uiCount = poCarried->m_fn_uiGetArgCount();
            m_oScratchMessage.m_fn_vSetArgCount(uiCount + 1 <= NET_MAX_ARGS ? uiCount + 1 : NET_MAX_ARGS);
            for (unsigned i = 0; i + 1 < m_oScratchMessage.m_fn_uiGetArgCount(); ++i)
                *m_oScratchMessage.m_fn_poGetArg(static_cast<int>(i + 1)) = *poCarried->m_fn_poGetArgConst(static_cast<int>(i));
        }
    }
    else if (strFormat == "szx")
    {
        const auto* szText = s_fn_bIsLivePayload(_poMsg->m_iValue) ? reinterpret_cast<const char*>(_poMsg->m_iValue) : nullptr;
        m_oScratchMessage.m_fn_vAddString(szText != nullptr ? szText : "");
    }
    else
    {
        m_oScratchMessage.m_fn_vAddInt(static_cast<std::int32_t>(_poMsg->m_iValue));
    }
    m_fn_iDeliverNamed(&m_oScratchMessage);
    return true;
}
