// The headless debug console.
#include "core/basic/DebugConsole.h"

#include "platform/CodePage.h"
#include "platform/Debug.h"

#include <cstdarg>
#include <cstring>

// Formats trace text once into a fixed work area and hands it to up to four places in turn: the
// window's text buffer, the standard error stream, the debugger and a log file. The buffer is
// filled for each text, but the output box is refreshed from it only when a text holds a line
// feed, and the error stream gets that text only while the window is visible. Typed input goes the
// same way: the first line of the input box is printed as a normal line. The console owns the file
// from construction to destruction.
Dbg_Console::Dbg_Console(bool _bWindow, void*, void*, const char* _szTitle, int _iBufferSize, bool _bFile)
    : m_bHasWindow(_bWindow), m_bVisible(_bWindow)
{
    if (_bFile && _szTitle)
        m_pFile = std::fopen((std::string(_szTitle) + ".log").c_str(), "w");
    if (_bWindow && _iBufferSize > 0)
        m_oBuffer.assign(static_cast<std::size_t>(_iBufferSize), '\0');
}

Dbg_Console::~Dbg_Console()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

void Dbg_Console::m_fn_vPump(int _iTimerMs)
{
    // A headless window has no events of its own; only the timer period is kept.
    if (_iTimerMs != m_iTimerMs)
        m_iTimerMs = _iTimerMs > 0 ? _iTimerMs : 0;
}

void Dbg_Console::m_fn_vIdle() {}

void Dbg_Console::m_fn_vPrintLine(const char* _szText)
{
    // The text goes in as an argument, not as the format, so percent signs in it are printed as
    // they stand.
    m_fn_vPrintf("%s\n", _szText ? _szText : "");
}

bool Dbg_Console::m_fn_bOnClose()
{
    // Closing only sets the flag; printing carries on to the buffer, the debugger and the file.
    m_bClosed = true;
    return true;
}

void Dbg_Console::m_fn_vPrintf(const char* _szFormat, ...)
{
    // Texts longer than the work area are cut to it.
    char szText[s_iWorkAreaSize];
    va_list args;
    va_start(args, _szFormat);
    std::vsnprintf(szText, sizeof szText, _szFormat, args);
    va_end(args);

    const bool bHasLineFeed = std::strchr(szText, '\n') != nullptr;
    if (m_bHasWindow && !m_oBuffer.empty())
    {
        std::string strCopy;
        // The buffer wants CR LF, so each line feed gets a CR in front; the debugger and the file
        // below get the text with its bare line feeds.
        for (const char* p = szText; *p; ++p)
        {
            if (*p == '\n')
                strCopy += '\r';
            strCopy += *p;
        }
        m_fn_vAppendToBuffer(strCopy);
        if (bHasLineFeed)
        {
            m_strOutputBox = m_fn_strGetBuffer();
            if (m_bVisible)
            {
                const std::string strUtf8 = Plat_fnCp1252ToUtf8(szText);
                std::fputs(strUtf8.c_str(), stderr);
                std::fflush(stderr);
            }
        }
    }
    if (m_bDebuggerEcho)
        Plat_fnOutputDebugString(szText);
    if (m_pFile)
    {
        std::fputs(szText, m_pFile);
        std::fflush(m_pFile);
    }
}

// Appends to the end, dropping old text when room runs out. One byte is kept for the terminating
// zero, which m_iUsed does not count. The buffer must not be empty; m_fn_vPrintf checks that.
void Dbg_Console::m_fn_vAppendToBuffer(const std::string& _strText)
{
    const std::size_t uiCapacity = m_oBuffer.size();
    std::string strText = _strText;
    // A text larger than the whole buffer keeps only its end.
    if (strText.size() + 1 > uiCapacity)
        strText.erase(0, strText.size() + 1 - uiCapacity);
    std::size_t uiKeep = static_cast<std::size_t>(m_iUsed);
    if (uiKeep + strText.size() + 1 > uiCapacity)
    {
        // Halving the kept part frees room for several texts at once. With 100 bytes, 80 used and
        // 30 to add, 80 + 30 + 1 is too much, so the newest 40 move to the front and 70 are used
        // afterwards.
        while (uiKeep > 0 && uiKeep + strText.size() + 1 > uiCapacity)
            uiKeep /= 2;
        std::memmove(m_oBuffer.data(), m_oBuffer.data() + m_iUsed - uiKeep, uiKeep);
        std::memset(m_oBuffer.data() + uiKeep, 0, uiCapacity - uiKeep);
    }
    std::memcpy(m_oBuffer.data() + uiKeep, strText.data(), strText.size());
    m_iUsed = static_cast<int>(uiKeep + strText.size());
    m_oBuffer[static_cast<std::size_t>(m_iUsed)] = '\0';
}

void Dbg_Console::m_fn_vClear()
{
    std::fill(m_oBuffer.begin(), m_oBuffer.end(), '\0');
    m_iUsed = 0;
    m_strOutputBox.clear();
}

void Dbg_Console::m_fn_vOnInputChanged(const std::string& _strInputText)
{
    m_strInputBox = _strInputText;
    const std::size_t uiEnd = m_strInputBox.find_first_of("\r\n");
    if (uiEnd == std::string::npos)
        return;
    // What follows the first line end is dropped with the rest of the box, and a longer line is
    // cut to 512 characters.
    const std::string strLine = m_strInputBox.substr(0, std::min<std::size_t>(uiEnd, s_iMaxInputLine));
    m_fn_vPrintLine(strLine.c_str());
    m_strInputBox.clear();
}
