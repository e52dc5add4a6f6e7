// The script compiler's fatal error report.
#include "script/vm/Error.h"

#include "core/basic/Log.h"
#include "platform/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int g_iErrorBufferSize = 2048;

} // namespace

void VM_CError::Report(int /*_iErrorKind: every error is fatal alike*/, const char* _szFormat, ...)
{
    // This branch returns, so a caller that passes no format goes on running.
    if (_szFormat == nullptr)
    {
        Log_fnRaw("Unknown Error");
        Log_fnRaw("\n");
        Plat_fnMessageBox("VM Error...", "Unknown Error", Plat_eMB_OK);
        return;
    }
    char szText[g_iErrorBufferSize];
    va_list oArgs;
    va_start(oArgs, _szFormat);
    // Longer text is cut and still ends in a null.
    std::vsnprintf(szText, sizeof szText, _szFormat, oArgs);
    va_end(oArgs);
    Log_fnRaw(szText);
    Log_fnRaw("\n");
    // Flushed ahead of the box, so that the log does not wait for the user to close it.
    Log_fnFlush();
    Plat_fnMessageBox("VM Error...", szText, Plat_eMB_OK);
    std::exit(0);
}
