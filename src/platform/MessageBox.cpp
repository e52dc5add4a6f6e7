// Message boxes: a replaceable handler, by default the box of the installed video device.
#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <string>

namespace {

// The buttons of each style, in the order the default-button bits count them.
constexpr int g_aaiButtons[6][3] = {
    {Plat_eAnswer_OK, 0, 0},
    {Plat_eAnswer_OK, Plat_eAnswer_Cancel, 0},
    {Plat_eAnswer_Abort, Plat_eAnswer_Retry, Plat_eAnswer_Ignore},
    {Plat_eAnswer_Yes, Plat_eAnswer_No, Plat_eAnswer_Cancel},
    {Plat_eAnswer_Yes, Plat_eAnswer_No, 0},
    {Plat_eAnswer_Retry, Plat_eAnswer_Cancel, 0},
};

// The video layer's box; the standard error stream until a device installs one.
Plat_tdpfnDeviceMessageBox g_pfnDeviceBox = nullptr;

// Looks the device box up at each call, so a device that comes or goes later needs no new handler.
// The device box gets "" in place of a null title or text.
int fnDefaultHandler(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    if (g_pfnDeviceBox)
        return g_pfnDeviceBox(_szTitle ? _szTitle : "", _szText ? _szText : "", _uiStyle);
    return Plat_fnMessageBoxToStandardError(_szTitle, _szText, _uiStyle);
}

// A function-local static is built on first use, so a handler can be installed even while other
// files' globals are being initialised. The reference lets the setter replace it.
Plat_tdfnMessageBox& fnHandler()
{
    static Plat_tdfnMessageBox s_fnHandler = fnDefaultHandler;
    return s_fnHandler;
}

} // namespace

int Plat_fnMessageBoxButtons(unsigned _uiStyle, int _aiAnswers[3])
{
    unsigned uiButtons = _uiStyle & Plat_eMB_ButtonsMask;
    // The mask lets 0 to 15 through, but the table has six rows: 6 to 15 count as a plain OK box.
    if (uiButtons > 5)
        uiButtons = 0;
    int iCount = 0;
    // Zeros pad the shorter rows and are skipped; entries of _aiAnswers past the returned count
    // stay untouched.
    for (int iAnswer : g_aaiButtons[uiButtons])
        if (iAnswer != 0)
            _aiAnswers[iCount++] = iAnswer;
    return iCount;
}

int Plat_fnMessageBoxDefaultAnswer(unsigned _uiStyle)
{
    unsigned uiButtons = _uiStyle & Plat_eMB_ButtonsMask;
    if (uiButtons > 5)
        uiButtons = 0;
    // The bits give a zero-based column: style 0x104 is row 4, column 1, so No.
    const unsigned uiDefault = (_uiStyle & Plat_eMB_DefaultButtonMask) >> 8;
    const int iAnswer = uiDefault < 3 ? g_aaiButtons[uiButtons][uiDefault] : 0;
    // A column past the style's buttons falls back to the first: 0x201 asks for a third button of
    // OK/Cancel and gets OK.
    return iAnswer != 0 ? iAnswer : g_aaiButtons[uiButtons][0];
}

int Plat_fnMessageBoxToStandardError(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    std::fprintf(stderr, "[%s]\n%s\n", Plat_fnCp1252ToUtf8(_szTitle ? _szTitle : "").c_str(),
                 Plat_fnCp1252ToUtf8(_szText ? _szText : "").c_str());
    std::fflush(stderr);
    return Plat_fnMessageBoxDefaultAnswer(_uiStyle);
}

int Plat_fnMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    return fnHandler()(_szTitle, _szText, _uiStyle);
}

Plat_tdfnMessageBox Plat_fnSetMessageBoxHandler(Plat_tdfnMessageBox _fnHandler)
{
    Plat_tdfnMessageBox fnOld = fnHandler();
    // An empty function would throw when called, so the default takes its place.
    fnHandler() = _fnHandler ? std::move(_fnHandler) : Plat_tdfnMessageBox(fnDefaultHandler);
    return fnOld;
}

void Plat_fnSetDeviceMessageBox(Plat_tdpfnDeviceMessageBox _pfnBox)
{
    g_pfnDeviceBox = _pfnBox;
}

namespace {
int g_iReportedLines = 0;
} // namespace

void Plat_fnReportBoxesAsLines(const char* _szTool)
{
    // The handler outlives this call, so it captures its own copy of the name.
    const std::string strTool = _szTool != nullptr ? _szTool : "";
    Plat_fnSetMessageBoxHandler([strTool](const char*, const char* _szText, unsigned) {
        ++g_iReportedLines;
        std::string strText = _szText != nullptr ? _szText : "";
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::fprintf(stderr, "%s: report: %s\n", strTool.c_str(), strText.c_str());
        return static_cast<int>(Plat_eAnswer_Ignore);
    });
}

int Plat_fnGetReportedLineCount()
{
    return g_iReportedLines;
}
