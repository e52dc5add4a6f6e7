// The allocation tracker's output into the run log.
#include "core/memory/MemoryLogSink.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <cstdarg>
#include <string>

namespace {

// Where the tracker's own lines are attributed, as its messages always were.
const char* const g_szTrackerHeader = "src/core/memory/ZelMemoryManager.h";
constexpr int g_iTrackerHeaderLine = 61;

} // namespace

// Holding the location is what makes m_fn_vLine keep it; without the hold the next line would be
// attributed to the tracker's header.
void CMemoryLogSink::m_fn_vSetLocation(const char* _szFile, int _iLine)
{
    Log_fnSetLocation(_iLine, _szFile ? _szFile : "");
    Log_fnHoldLocation();
}

// Formats the text and passes it to the virtual m_fn_vHeading, so a derived sink that overrides
// only the plain version also receives formatted headings.
void CMemoryLogSink::m_fn_vHeadingPrintf(const char* _szFormat, ...)
{
    std::string strText;
    va_list args;
    va_start(args, _szFormat);
    Basic_fnFormatToStringV(&strText, _szFormat, args);
    va_end(args);
    m_fn_vHeading(strText.c_str());
}

void CMemoryLogSink::m_fn_vHeading(const char* _szText)
{
    m_fn_vLine("");
    m_fn_vLine((std::string(" --- ") + (_szText ? _szText : "") + " --- ").c_str());
    m_fn_vLine("");
}

void CMemoryLogSink::m_fn_vLinePrintf(const char* _szFormat, ...)
{
    std::string strText;
    va_list args;
    va_start(args, _szFormat);
    Basic_fnFormatToStringV(&strText, _szFormat, args);
    va_end(args);
    m_fn_vLine(strText.c_str());
}

void CMemoryLogSink::m_fn_vLine(const char* _szText)
{
    // A location set through m_fn_vSetLocation takes precedence. The default one is held in the
    // same way before the text is written.
    if (!Log_fnIsLocationHeld())
    {
        Log_fnSetLocation(g_iTrackerHeaderLine, g_szTrackerHeader);
        Log_fnHoldLocation();
    }
    Log_fnText(_szText ? _szText : "");
}
