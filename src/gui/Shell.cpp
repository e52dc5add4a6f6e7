// The shell's variables and markups, the expansion of the texts that name them, and the cutting
// of a text into the parts a memo component shows.
#include "gui/Shell.h"

#include "core/basic/Assert.h"
#include "core/value/MessageReceiver.h"
#include "core/value/NetMessage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Stores variables and markups in one map by name, so a single record can hold a text value, a
// markup type and a markup id. m_fn_vEvalFormatedString copies a text into a buffer with the $NAME
// references replaced and, unless told to leave them, the markup openings removed.
// m_fn_vParseMarkups does not expand references; it cuts a text at its markups and posts the plain
// and the marked pieces in text order. A text that needs both is therefore expanded first with its
// markups left in, then parsed.
constexpr int GUI_SHELL_MEMORY_BLOCK_SIZE = 0x80000;
constexpr const char* GUI_SHELL_NAME_TOO_LONG = "Gui_Shell : Environment variable name too long for static buffer";

// The characters of a variable's name: lower-case letters end it.
bool fnIsNameChar(char _c)
{
    return (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_' || _c == '%';
}

// The cast matters: isalnum does not accept the negative values that a plain char may hold. Unlike
// a variable's name, a markup's name may have lower-case letters but no '_' or '%'.
bool fnIsMarkupNameChar(char _c)
{
    return std::isalnum(static_cast<unsigned char>(_c)) != 0;
}

// Posts a message of a name and values to the memo component.
void fnPost(Net_CMessageReceiver* _poMemo, const char* _szName, std::string_view _oText, const std::int32_t* _piValues, int _iNumValues)
{
    if (_poMemo == nullptr)
        return;
    // A view need not end in a null character, so the piece is copied to get a terminated string.
    const std::string strText(_oText);
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    oMessage.m_fn_vAddString(strText.c_str());
    for (int i = 0; i < _iNumValues; ++i)
        oMessage.m_fn_vAddInt(_piValues[i]);
    // The count covers the text and the values but not the name: 1 for plain text, 3 for a markup
    // with its type and id.
    _poMemo->m_fn_vPostMessage(&oMessage, 1 + _iNumValues);
}

void fnPostText(Net_CMessageReceiver* _poMemo, std::string_view _oText)
{
    // Empty pieces arise when a text starts with a markup or two markups touch.
    if (!_oText.empty())
        fnPost(_poMemo, "MemoMarkuppedAddText", _oText, nullptr, 0);
}

} // namespace

Gui_CShell::Gui_CShell(std::int32_t _iMaxVariables)
    : m_oMemoryBlock(MEM_eBlockMode_WithFree, GUI_SHELL_MEMORY_BLOCK_SIZE, "Vuraze Memory Block"),
      m_iNumMaxEnvironmentVariables(_iMaxVariables)
{
}

Gui_CShell::~Gui_CShell() = default;

Gui_CShell::SVariable* Gui_CShell::m_fn_poFindOrCreate(const char* _szName)
{
    if (const auto itFound = m_mapVariables.find(_szName); itFound != m_mapVariables.end())
        return itFound->second.get();
    auto poRecord = std::make_unique<SVariable>();
    poRecord->m_poShell = this;
    poRecord->m_strName = _szName;
    // The record has its own allocation, so this pointer stays good after the unique_ptr moves
    // into the map.
    SVariable* poVariable = poRecord.get();
    m_mapVariables.emplace(_szName, std::move(poRecord));
    ++m_iNumEnvironmentVariables;
    // The maximum is a warning, not a limit: the variable is returned all the same. With a maximum
    // of 10, the tenth one already reports.
    VZ_CHECK(m_iNumEnvironmentVariables < m_iNumMaxEnvironmentVariables, "There are a lot of environment variables...");
    return poVariable;
}

void Gui_CShell::m_fn_vSetVariable(const char* _szName, const char* _szValue)
{
    if (!VZ_CHECK(_szName != nullptr, "Vuraze : Bad variable name !") || !VZ_CHECK(_szValue != nullptr, "Gui_Shell : Bad variable value !"))
        return;
    // Setting the value leaves the markup type and id of an existing record as they were.
    m_fn_poFindOrCreate(_szName)->m_strValue = _szValue;
}

void Gui_CShell::m_fn_vSetMarkup(const char* _szName, std::int32_t _iType)
{
    // Type 0 is refused because m_fn_vParseMarkups takes it to mean that the record is no markup.
    if (!VZ_CHECK(_szName != nullptr, "Vuraze : Bad variable name !") || !VZ_CHECK(_iType != 0, "Gui_Shell : Bad markup type !"))
        return;
    m_fn_poFindOrCreate(_szName)->m_iMarkupType = _iType;
}

void Gui_CShell::m_fn_vSetMarkupId(const char* _szName, std::int32_t _iId)
{
    if (!VZ_CHECK(_szName != nullptr, "Vuraze : Bad variable name !"))
        return;
    const auto itFound = m_mapVariables.find(_szName);
    // No record is created here, so the name must have been set before; one made by
    // m_fn_vSetVariable passes as well.
    if (!VZ_CHECK(itFound != m_mapVariables.end(), "MARKUP NOT DEFINED !"))
        return;
    itFound->second->m_iMarkupId = _iId;
}

void Gui_CShell::m_fn_vDelete(const char* _szName)
{
    if (_szName == nullptr || m_fn_poFind(_szName) == nullptr)
        return;
    // m_fn_iErase returns how many records went and leaves the counter alone, so a caller has to
    // subtract the result as done here.
    m_iNumEnvironmentVariables -= m_fn_iErase(_szName);
}

const Gui_CShell::SVariable* Gui_CShell::m_fn_poFind(const char* _szName) const
{
    if (_szName == nullptr)
        return nullptr;
    const auto itFound = m_mapVariables.find(_szName);
    return itFound != m_mapVariables.end() ? itFound->second.get() : nullptr;
}

int Gui_CShell::m_fn_iErase(const char* _szName)
{
    return _szName != nullptr ? static_cast<int>(m_mapVariables.erase(_szName)) : 0;
}

void Gui_CShell::m_fn_vEvalFormatedString(const char* _szText, char* _pcBuffer, std::int32_t _iMax, bool _bLeaveMarkups) const
{
    if (_pcBuffer == nullptr)
        return;
    // A negative maximum counts as 0. Up to _iMax characters are written and the terminator comes
    // after them, so the buffer must hold _iMax + 1.
    const std::size_t uiMax = static_cast<std::size_t>(std::max(_iMax, 0));
    std::size_t uiOut = 0;
    const auto fnCopy = [&](std::string_view _oPart) {
        // A part that does not fit is cut. uiOut stays at or below uiMax, so the subtraction
        // cannot wrap.
        const std::size_t uiTaken = std::min(_oPart.size(), uiMax - uiOut);
        std::memcpy(_pcBuffer + uiOut, _oPart.data(), uiTaken);
        uiOut += uiTaken;
    };
    const char* pc = _szText != nullptr ? _szText : "";
    while (*pc != '\0' && uiOut < uiMax)
    {
        // With HERO set to "Bob", "$HEROes" gives "Bobes": the name ends at the lower-case e.
        if (*pc == '$')
        {
            const char* pcName = pc + 1;
            const char* pcEnd = pcName;
            while (fnIsNameChar(*pcEnd))
                ++pcEnd;
            std::string strName(pcName, static_cast<std::size_t>(pcEnd - pcName));
            if (strName.size() >= GUI_SHELL_NAME_SIZE)
            {
                VZ_REPORT("false", GUI_SHELL_NAME_TOO_LONG);
                strName.resize(GUI_SHELL_NAME_SIZE);
            }
            // The value is copied as it is; a '$' inside it is not expanded again. An unknown name
            // stays in the text together with its '$'.
            if (const SVariable* poVariable = m_fn_poFind(strName.c_str()))
                fnCopy(poVariable->m_strValue);
            else
                fnCopy(std::string_view(pc, static_cast<std::size_t>(pcEnd - pc)));
            pc = pcEnd;
            // The brace that closes a markup holding only a reference.
            if (!_bLeaveMarkups && *pc == '}')
                ++pc;
            continue;
        }
        // With HERO set to "Bob", "#b{$HERO}" gives "Bob": the opening goes here and the brace
        // after the reference goes above. If no brace follows the '#', the rest of the text is
        // dropped.
        if (*pc == '#' && !_bLeaveMarkups)
        {
            // The opening of a markup goes, up to and including its brace.
            while (*pc != '\0' && *pc != '{')
                ++pc;
            if (*pc == '{')
                ++pc;
            continue;
        }
        _pcBuffer[uiOut++] = *pc++;
    }
    _pcBuffer[uiOut] = '\0';
}

void Gui_CShell::m_fn_vParseMarkups(const char* _szText, std::int32_t _iMax, Net_CMessageReceiver* _poMemo) const
{
    if (_szText == nullptr)
        return;
    // Works on at most _iMax characters, so a markup whose closing brace lies beyond them counts
    // as unclosed.
    const std::string_view oText(_szText, std::min(std::strlen(_szText), static_cast<std::size_t>(std::max(_iMax, 0))));
    std::size_t uiPlain = 0; // where the plain text after the last markup starts
    std::size_t uiAt = oText.find('#');
    // In "Hi #b{Bob}!" the '#' is at 3, the brace at 5 and the closing one at 9. "Hi " and "Bob"
    // are posted, uiPlain becomes 10, and "!" follows after the loop.
    while (uiAt != std::string_view::npos)
    {
        std::size_t uiName = uiAt + 1;
        std::size_t uiNameEnd = uiName;
        while (uiNameEnd < oText.size() && fnIsMarkupNameChar(oText[uiNameEnd]))
            ++uiNameEnd;
        if (uiNameEnd == uiName || uiNameEnd >= oText.size() || oText[uiNameEnd] != '{')
        {
            // Not a markup: the rest is plain text.
            VZ_REPORT("false", "markup should use a-z & A-Z & 0-9 chars only!\nAttention aux accolades!");
            break;
        }
        const std::size_t uiContent = uiNameEnd + 1;
        const std::size_t uiClose = oText.find('}', uiContent);
        if (uiClose == std::string_view::npos)
        {
            VZ_REPORT("*pEndVariableValue=='}'", "il faut toujours terminer ce que l'on a commenc\xe9\n(par exemple, refermer une accolade ouverte!)");
            break;
        }
        std::string_view oContent = oText.substr(uiContent, uiClose - uiContent);
        if (oContent.size() >= GUI_SHELL_NAME_SIZE)
        {
            VZ_REPORT("false", GUI_SHELL_NAME_TOO_LONG);
            oContent = oContent.substr(0, GUI_SHELL_NAME_SIZE);
        }
        // Posted once the markup has proved complete. The breaks above leave uiPlain where it was,
        // so that text goes out once, with the rest at the end.
        fnPostText(_poMemo, oText.substr(uiPlain, uiAt - uiPlain));
        const std::string strName(oText.substr(uiName, uiNameEnd - uiName));
        // For a name that is unknown or has no markup type, the content between the braces is not
        // posted.
        if (const SVariable* poMarkup = m_fn_poFind(strName.c_str()); poMarkup != nullptr && poMarkup->m_iMarkupType != 0)
        {
            const std::int32_t aiValues[2] = {poMarkup->m_iMarkupType, poMarkup->m_iMarkupId};
            fnPost(_poMemo, "MemoMarkuppedAddMarkuppedText", oContent, aiValues, 2);
        }
        // Counted from the closing brace in the text, so cutting a long content does not shift it.
        // A '#' inside the content is not looked at.
        uiPlain = uiClose + 1;
        uiAt = oText.find('#', uiPlain);
    }
    fnPostText(_poMemo, oText.substr(uiPlain));
}
