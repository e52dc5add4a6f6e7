// The shell's natives. Every native answers: a text, or the integer 0 for those that set or
// delete. The expansions write into a buffer of 2048 characters, the terminating zero included.
#include "natives/gui/ShellLibrary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/value/MessageTarget.h"
#include "core/value/NetArgument.h"
#include "gui/Shell.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::int32_t SHELL_BUFFER_SIZE = 2048;
// The results of StringReplace stay below this many characters.
constexpr std::size_t SHELL_REPLACE_LIMIT = 1024;

Gui_CShell* fnShell(void* _pContext) { return static_cast<Gui_CShell*>(_pContext); }

// The most characters an expansion writes: a maximum past the buffer is reported and cut to
// it; below 0, nothing.
std::int32_t fnMaximum(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    const std::int32_t iMax = _roArgs.m_fn_iGetInt(_uiIndex);
    if (iMax > SHELL_BUFFER_SIZE - 1)
    {
        VZ_REPORT("_iMax<2048", "Shell : Static buffer too short !");
        return SHELL_BUFFER_SIZE - 1;
    }
    return std::max(iMax, 0);
}

// The text expanded into the result; empty without a shell.
void fnEvaluate(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, bool _bLeaveMarkups, std::string* _pstrText = nullptr)
{
    char acBuffer[SHELL_BUFFER_SIZE];
    acBuffer[0] = '\0';
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vEvalFormatedString(_roArgs.m_fn_szGetText(0), acBuffer, fnMaximum(_roArgs, 1), _bLeaveMarkups);
    _poResult->Set_szValue(acBuffer);
    if (_pstrText != nullptr)
        *_pstrText = acBuffer;
}

// "StringReplace" (source, format, data): the first occurrence of the format replaced by the
// data; the source as it is when the format does not occur or the result would be too long.
VM_NATIVE(fnStringReplace)
{
    const std::string strSource = oArgs.m_fn_strGetText(0);
    const std::string_view oFormat = oArgs.m_fn_oGetText(1);
    const std::string_view oData = oArgs.m_fn_oGetText(2);
    const std::size_t uiAt = strSource.empty() ? std::string::npos : strSource.find(oFormat);
    if (uiAt == std::string::npos)
    {
        _poResult->Set_szValue(strSource.c_str());
        return true;
    }
    if (strSource.size() - oFormat.size() + oData.size() >= SHELL_REPLACE_LIMIT)
    {
        VZ_REPORT("false", Basic_fnFormat("Formated string \"%s\"too long", strSource.c_str()));
        _poResult->Set_szValue(strSource.c_str());
        return true;
    }
    std::string strResult = strSource;
    strResult.replace(uiAt, oFormat.size(), oData);
    _poResult->Set_szValue(strResult.c_str());
    return true;
}

// A text argument the script left empty of any value is no name.
const char* fnName(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return _uiIndex < _roArgs.m_fn_uiGetCount() && _roArgs.m_fn_poGet(_uiIndex)->GetType() != eNoType ? _roArgs.m_fn_szGetText(_uiIndex)
                                                                                                       : nullptr;
}

VM_NATIVE(fnSetEnvironmentVariable)
{
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vSetVariable(fnName(oArgs, 0), fnName(oArgs, 1));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetEnvironmentMarkup)
{
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vSetMarkup(fnName(oArgs, 0), oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetEnvironmentMarkupId)
{
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vSetMarkupId(fnName(oArgs, 0), oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

// Variables and markups are deleted alike.
VM_NATIVE(fnDeleteEnvironmentVariable)
{
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vDelete(fnName(oArgs, 0));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnEvalFormatedString)
{
    fnEvaluate(_pContext, oArgs, _poResult, false);
    return true;
}

VM_NATIVE(fnEvalFormatedStringLeaveMarkups)
{
    fnEvaluate(_pContext, oArgs, _poResult, true);
    return true;
}

// The expansion with its markups, whose parts go to the memo component as well.
VM_NATIVE(fnEvalFormatedStringMarkupped)
{
    std::string strText;
    fnEvaluate(_pContext, oArgs, _poResult, true, &strText);
    Net_CMessageTarget* poMemo = Net_CMessageTarget::s_fn_poFromHandle(oArgs.m_fn_iGetHandle(2));
    if (!VZ_CHECK(poMemo != nullptr, "Gui_Shell : Bad memo component"))
        return true;
    if (Gui_CShell* poShell = fnShell(_pContext))
        poShell->m_fn_vParseMarkups(strText.c_str(), static_cast<std::int32_t>(strText.size()), poMemo);
    return true;
}

constexpr VM_SNative g_aoNatives[] = {
    {"StringReplace", fnStringReplace, 3},
    {"SetEnvironmentVariable", fnSetEnvironmentVariable, 2},
    {"SetEnvironmentMarkup", fnSetEnvironmentMarkup, 2},
    {"SetEnvironmentMarkupId", fnSetEnvironmentMarkupId, 2},
    {"DeleteEnvironmentVariable", fnDeleteEnvironmentVariable, 1},
    {"DeleteEnvironmentMarkup", fnDeleteEnvironmentVariable, 1},
    {"EvalFormatedString", fnEvalFormatedString, 2},
    {"EvalFormatedStringLeaveMarkups", fnEvalFormatedStringLeaveMarkups, 2},
    {"EvalFormatedStringMarkupped", fnEvalFormatedStringMarkupped, 3},
};

} // namespace

std::span<const VM_SNative> Gui_fnGetShellNatives()
{
    return g_aoNatives;
}

void Gui_fnRegisterShell(VM_CParser* _poParser, Gui_CShell* _poShell)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, _poShell, Gui_fnGetShellNatives());
}
