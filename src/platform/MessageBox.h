// Modal message boxes. The game asks a question with a set of buttons and gets the button
// pressed. The installed video device shows the box (a dialog, over the game's window once it
// is open, with the real device); without a device, or on a display nobody looks at (SDL's
// offscreen driver), the box is written to the standard error stream and answered with its
// default button: a box never waits in a test or a headless run. Tests install an answer of
// their own.
// The hook lives in the platform's base, below the core's assertion report that asks it; the
// video layer plugs its box in, so nothing below the view links the video devices.
#pragma once

#include <functional>

// Buttons, icons and options, with the values of the original's message-box styles.
enum Plat_EMessageBoxStyle : unsigned
{
    Plat_eMB_OK = 0x0,
    Plat_eMB_OKCancel = 0x1,
    Plat_eMB_AbortRetryIgnore = 0x2,
    Plat_eMB_YesNoCancel = 0x3,
    Plat_eMB_YesNo = 0x4,
    Plat_eMB_RetryCancel = 0x5,
    Plat_eMB_ButtonsMask = 0xF,
    Plat_eMB_IconError = 0x10,
    Plat_eMB_IconQuestion = 0x20,
    Plat_eMB_IconWarning = 0x30,
    Plat_eMB_IconInformation = 0x40,
    Plat_eMB_DefaultButton2 = 0x100,
    Plat_eMB_DefaultButton3 = 0x200,
    Plat_eMB_DefaultButtonMask = 0x300,
    Plat_eMB_TaskModal = 0x2000,
};

// The answers, with the values of the original's dialog results.
enum Plat_EMessageBoxAnswer : int
{
    Plat_eAnswer_OK = 1,
    Plat_eAnswer_Cancel = 2,
    Plat_eAnswer_Abort = 3,
    Plat_eAnswer_Retry = 4,
    Plat_eAnswer_Ignore = 5,
    Plat_eAnswer_Yes = 6,
    Plat_eAnswer_No = 7,
};

using Plat_tdfnMessageBox = std::function<int(const char* _szTitle, const char* _szText, unsigned _uiStyle)>;

// Shows a box (texts in Windows-1252) and returns the answer.
int Plat_fnMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle);

// The buttons of a style, in order (up to three answers); answers their number.
int Plat_fnMessageBoxButtons(unsigned _uiStyle, int _aiAnswers[3]);

// The answer a box of this style gives when nobody presses a button: its default button.
int Plat_fnMessageBoxDefaultAnswer(unsigned _uiStyle);

// The box without a window: written to the standard error stream, answered by its default button.
int Plat_fnMessageBoxToStandardError(const char* _szTitle, const char* _szText, unsigned _uiStyle);

// The boxes of a command-line tool: each is written to the standard error stream as one line,
// "<tool>: report: <text>" (line breaks and tabs as spaces), answered Ignore, and counted.
void Plat_fnReportBoxesAsLines(const char* _szTool);
// The boxes counted since.
int Plat_fnGetReportedLineCount();

// Installs a handler (an empty one restores the default) and returns the previous one.
Plat_tdfnMessageBox Plat_fnSetMessageBoxHandler(Plat_tdfnMessageBox _fnHandler);

// The box of the video layer, which the installed device plugs in (null: the standard error
// stream). A handler installed above takes precedence over it.
using Plat_tdpfnDeviceMessageBox = int (*)(const char* _szTitle, const char* _szText, unsigned _uiStyle);
void Plat_fnSetDeviceMessageBox(Plat_tdpfnDeviceMessageBox _pfnBox);
