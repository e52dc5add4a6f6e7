// The assertion report: every function checks its preconditions and reports a violated one
// here, then carries on with a safe fallback. Per kind (assertion, warning) a mode decides
// whether reports are ignored, logged, or logged and shown in a box whose answer can silence
// the report site for the rest of the run or break into the debugger.
#pragma once

#include "platform/Debug.h"

enum Assert_EType
{
    Assert_eType_Assert = 0,
    Assert_eType_Warning = 1,
};

enum Assert_EMode
{
    Assert_eMode_Off = 0,
    Assert_eMode_Log = 1,
    Assert_eMode_MessageBox = 2,
};

// The mode of each kind. Log-only until the program entry sets them, so that reports made
// during static initialisation reach the log.
extern int Assert_aiMode[2];

// 1 while a box is being shown. The network layer holds its socket events back meanwhile.
extern int Assert_iBoxCount;

// Reports one failed check; true when the caller should break into the debugger.
bool Assert_fnReport(int _iType, int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage);

// Writes the log line of a report, attributed to the reporting file and line.
void Assert_fnLog(int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage, int _iType);

// Shows the box of a report (logging it first); true when the user chose to break.
bool Assert_fnMessageBox(int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage, int _iType);

// A report site whose check has already failed: does what the kind's mode asks, breaking into
// the debugger when the answer says so.
void Assert_fnRaise(int _iType, int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage);

// Forgets every silenced site (tests only: the game never empties the table).
void Assert_fnResetSites();

void Basic_fnSetAssertMode(int _iMode);
int Basic_fnGetAssertMode();
void Basic_fnSetWarningMode(int _iMode);

// The report site. When the kind is off nothing is evaluated; otherwise a false condition is
// reported with its source text. The caller's fallback follows the site.
#define VZ_REPORT_SITE(kind, cond, msg)                                                    \
    do                                                                                     \
    {                                                                                      \
        if (Assert_aiMode[kind] != 0 && !(cond))                                           \
            if (Assert_fnReport((kind), __LINE__, __FILE__, #cond, (msg)))                 \
                Plat_fnDebugBreak();                                                       \
    } while (0)

#define VZ_ASSERT(cond, msg) VZ_REPORT_SITE(Assert_eType_Assert, cond, msg)
#define VZ_WARNING(cond, msg) VZ_REPORT_SITE(Assert_eType_Warning, cond, msg)

// A check that guards a fallback: the condition is always evaluated and is the value of the
// expression; when it is false it is reported as an assertion.
//     if (!VZ_CHECK(iIndex >= 0, "bad index")) return 0;
#define VZ_CHECK(cond, msg)                                                                \
    ((cond) ? true                                                                         \
            : (Assert_fnRaise(Assert_eType_Assert, __LINE__, __FILE__, #cond, (msg)), false))

// A failure found by other means than one condition: reported with the given condition text.
#define VZ_REPORT(szCondition, msg) Assert_fnRaise(Assert_eType_Assert, __LINE__, __FILE__, (szCondition), (msg))
