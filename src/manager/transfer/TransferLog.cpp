// The transfer gameplay log.
#include "manager/transfer/TransferLog.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"

#include <cstdarg>
#include <string>

namespace {

// Shared body of the two log functions, which differ only in when they call it. It reads the
// argument list but leaves va_end to the caller that started it.
__attribute__((format(printf, 1, 0))) void fnAppendLine(const char* _szFormat, va_list _args)
{
    std::string strLine;
    Basic_fnFormatToStringV(&strLine, _szFormat, _args);
    // The line end is added here, so callers pass formats without one.
    strLine += '\n';
    Log_fnAppendToFile("Gameplay\\Log\\TRANSFERTS", strLine);
}

} // namespace

void GM2_fnTransferLog(const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    fnAppendLine(_szFormat, args);
    va_end(args);
}

void GM2_fnTransferDebugLog(const char* _szFormat, ...)
{
    // Tested before formatting, so outside debug mode no text is built.
    if (!Basic_fnIsDebug())
        return;
    va_list args;
    va_start(args, _szFormat);
    fnAppendLine(_szFormat, args);
    va_end(args);
}
