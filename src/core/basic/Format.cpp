// The ring formatter, the growing formatter and the tokenizer.
#include "core/basic/Format.h"

#include "platform/CriticalSection.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns printf-style formats into text in two ways and splits or unescapes plain text. The
// short-lived way hands out the next of a fixed set of static buffers, so a result is overwritten
// once the ring has come round. The other way formats into a buffer that doubles until the text
// fits, then copies it to the caller's string. Each way has its own lock, and the variadic
// functions just pass their arguments on to the va_list ones.
char g_aaszBuffers[BASIC_FORMAT_NUM_BUFFERS][BASIC_FORMAT_BUFFER_SIZE];
int g_iNextBuffer = 0;

// Function-local statics: created on first use, destroyed at exit.
Plat_CCriticalSection& fnRingLock()
{
    static Plat_CCriticalSection s_oLock;
    return s_oLock;
}

Plat_CCriticalSection& fnGrowingLock()
{
    static Plat_CCriticalSection s_oLock;
    return s_oLock;
}

} // namespace

void Basic_fnFormatBuffer(const char** _pszHolder, const char* _szFormat, va_list _args)
{
    // The lock covers choosing, filling and advancing, so two threads cannot get the same buffer.
    // It is released before the caller reads the text.
    Plat_CCriticalSectionLock oLock(fnRingLock());
    char* szBuffer = g_aaszBuffers[g_iNextBuffer];
    // vsnprintf keeps the first 8191 characters and the terminating zero of a longer text.
    std::vsnprintf(szBuffer, BASIC_FORMAT_BUFFER_SIZE, _szFormat ? _szFormat : "", _args);
    *_pszHolder = szBuffer;
    // The mask wraps the index because the number of buffers is a power of two: 15 + 1 = 16, and
    // 16 & 15 is 0.
    g_iNextBuffer = (g_iNextBuffer + 1) & (BASIC_FORMAT_NUM_BUFFERS - 1);
}

const char* Basic_fnFormatV(const char* _szFormat, va_list _args)
{
    const char* szText = nullptr;
    Basic_fnFormatBuffer(&szText, _szFormat, _args);
    return szText;
}

const char* Basic_fnFormat(const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    const char* szText = Basic_fnFormatV(_szFormat, args);
    va_end(args);
    return szText;
}

void Basic_fnFormatString(std::string* _pstrOut, const char* _szFormat, va_list _args)
{
    if (!_pstrOut)
        return;
    *_pstrOut = Basic_fnFormatV(_szFormat, _args);
}

void Basic_fnFormatToStringV(std::string* _pstrOut, const char* _szFormat, va_list _args)
{
    if (!_pstrOut)
        return;
    Plat_CCriticalSectionLock oLock(fnGrowingLock());
    // Cleared before formatting, so a formatting error leaves it empty. The arguments must
    // therefore not point into this same string.
    _pstrOut->clear();
    std::vector<char> oBuffer(16);
    for (;;)
    {
        va_list args;
        // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
        va_copy(args, _args);
        const int iLength = std::vsnprintf(oBuffer.data(), oBuffer.size(), _szFormat ? _szFormat : "", args);
        va_end(args);
        if (iLength < 0)
            return;
        // The length excludes the terminating zero, so it must be strictly smaller than the
        // buffer. A text of 40 characters fails at 16 and 32 bytes and fits at 64.
        if (static_cast<std::size_t>(iLength) < oBuffer.size())
        {
            _pstrOut->assign(oBuffer.data(), static_cast<std::size_t>(iLength));
            return;
        }
        oBuffer.resize(oBuffer.size() * 2);
    }
}

void Basic_fnFormatToString(std::string* _pstrOut, const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    Basic_fnFormatToStringV(_pstrOut, _szFormat, args);
    va_end(args);
}

std::string Basic_fnFormatStd(const char* _szFormat, ...)
{
    std::string strText;
    va_list args;
    va_start(args, _szFormat);
    Basic_fnFormatToStringV(&strText, _szFormat, args);
    va_end(args);
    return strText;
}

// Runs of blanks count as one separator. With room for 2, "a b c d" stores a and b and returns c,
// already cut off from d by the zero strtok_r wrote.
char* Basic_fnTokenize(char* _szText, int* _piCount, char** _apToken)
{
    const int iMax = *_piCount;
    int iCount = 0;
    char* szRest = nullptr;
    char* szToken = _szText ? strtok_r(_szText, " \t", &szRest) : nullptr;
    while (szToken && iCount < iMax)
    {
        _apToken[iCount++] = szToken;
        szToken = strtok_r(nullptr, " \t", &szRest);
    }
    *_piCount = iCount;
    return szToken;
}

std::string Basic_fnLiteralText(const char* _szText)
{
    std::string strText;
    if (!_szText)
        return strText;
    for (const char* p = _szText; *p; ++p)
    {
        strText += *p;
        // Skipping the second sign of a pair keeps it from starting another pair: "%%%" gives
        // "%%".
        if (p[0] == '%' && p[1] == '%')
            ++p;
    }
    return strText;
}
