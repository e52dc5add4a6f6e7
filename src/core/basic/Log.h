// The run log: one text log per run, in numbered files that roll over every 10001 writes.
// Each line carries the source file and line that wrote it in an 80-column location column,
// and an indentation that shows nested phases. The per-topic gameplay logs sit beside it.
//
// Every function that writes a line takes the caller's location as a defaulted argument, so
// a plain call is attributed to the line that made it.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

enum Log_EMode
{
    Log_eMode_KeepOpen = 0,    // the current file stays open between writes
    Log_eMode_OpenPerWrite = 1, // every write reaches the disk before the call returns
};

constexpr unsigned LOG_WRITES_PER_FILE = 10001;
constexpr int LOG_LOCATION_WIDTH = 80;

// A printf format together with the location of the call that passes it.
struct Log_CFormat
{
    Log_CFormat(const char* _szFormat, std::source_location _oWhere = std::source_location::current())
        : m_szFormat(_szFormat), m_oWhere(_oWhere)
    {
    }
    const char* m_szFormat;
    std::source_location m_oWhere;
};

// A filter that sees every text before it is written and may consume it.
class Log_CHook
{
public:
    virtual ~Log_CHook() = default;
    virtual void m_fn_vFilter(std::string_view _oText) = 0;
    virtual bool m_fn_bConsumed() const = 0;
};

// Starts logging to _strBaseName + ".log" (then "_001.log" ...), deleting the files of the
// first _iNumOldFiles indexes, and writes the "log begins" banner.
void Log_fnStart(const std::string& _strBaseName, int _iMode, int _iNumOldFiles);
void Log_fnStartDefault();
// Writes the "log ends" banner and closes the file.
void Log_fnEnd();
bool Log_fnIsStarted();

// The location of the next line. While the location is held, setting it only releases the
// hold, so a caller can attribute the next line to another place (the assertion report holds
// the reporting site, script natives the script's file and line).
void Log_fnSetLocation(int _iLine, std::string_view _oFile);
void Log_fnHoldLocation();
bool Log_fnIsLocationHeld();

// Whether every write is echoed to standard error as well (the console option sets it).
void Log_fnSetConsoleEcho(bool _bEcho);

// The core output: no location column, no line feed added.
void Log_fnWrite(std::string_view _oText, bool _bToDebugger);
void Log_fnRaw(std::string_view _oText);

// The trace switch (off until set): while it is on, the layers that load long files write a line
// as each one starts and ends.
void Log_fnSetTrace(bool _bOn);
bool Log_fnIsTraceOn();
// A literal text ("%%" stands for "%"), written raw.
void Log_fnRawText(const char* _szText);

// Location column + indentation + text (+ line feed for Log_fnText).
void Log_fnText(std::string_view _oText, std::source_location _oWhere = std::source_location::current());
void Log_fnWriteString(std::string_view _oText, std::source_location _oWhere = std::source_location::current());
// printf-style: Log_fnPrintf adds no line feed, Log_fnWriteLine does.
void Log_fnPrintf(Log_CFormat _oFormat, ...);
void Log_fnWriteLine(Log_CFormat _oFormat, ...);
// Log_fnWriteLine for the argument lists the game uses, named after them (I integer, F float,
// S text).
inline void Log_fnWriteLine_I(Log_CFormat _oFormat, int _i1) { Log_fnWriteLine(_oFormat, _i1); }
inline void Log_fnWriteLine_F(Log_CFormat _oFormat, float _f1) { Log_fnWriteLine(_oFormat, _f1); }
inline void Log_fnWriteLine_FF(Log_CFormat _oFormat, float _f1, float _f2) { Log_fnWriteLine(_oFormat, _f1, _f2); }
inline void Log_fnWriteLine_III(Log_CFormat _oFormat, int _i1, int _i2, int _i3)
{
    Log_fnWriteLine(_oFormat, _i1, _i2, _i3);
}
inline void Log_fnWriteLine_IIF(Log_CFormat _oFormat, int _i1, int _i2, float _f3)
{
    Log_fnWriteLine(_oFormat, _i1, _i2, _f3);
}
inline void Log_fnWriteLine_IFI(Log_CFormat _oFormat, int _i1, float _f2, int _i3)
{
    Log_fnWriteLine(_oFormat, _i1, _f2, _i3);
}
inline void Log_fnWriteLine_IFF(Log_CFormat _oFormat, int _i1, float _f2, float _f3)
{
    Log_fnWriteLine(_oFormat, _i1, _f2, _f3);
}
inline void Log_fnWriteLine_SSSSII(Log_CFormat _oFormat, const char* _sz1, const char* _sz2, const char* _sz3,
                                   const char* _sz4, int _i5, int _i6)
{
    Log_fnWriteLine(_oFormat, _sz1, _sz2, _sz3, _sz4, _i5, _i6);
}

// The separator: 159 '_' and two line feeds.
void Log_fnLine();
// A banner: separator, the text with the local time, separator.
void Log_fnTag(std::string_view _oText);
std::string Log_fnGetTimeString();

// Opens and closes a nested phase, changing the indentation by 4.
void Log_fnIndent(std::string_view _oText, std::source_location _oWhere = std::source_location::current());
void Log_fnUndent(std::string_view _oText, std::source_location _oWhere = std::source_location::current());
int Log_fnGetIndentation();

// The bytes of _oData in lines of 20, in hexadecimal and as characters.
void Log_fnHexDump(std::string_view _oData, std::source_location _oWhere = std::source_location::current());
void Log_fnSeparatorToDebugger();
// The location column and indentation alone, without a line feed.
void Log_fnWriteLocation(std::source_location _oWhere = std::source_location::current());

void Log_fnFlush();
void Log_fnClose();
void Log_fnSetMode(int _iMode);
std::string Log_fnGetFileName();
std::string Log_fnGetFileName(int _iIndex);
void Log_fnSetBaseName(const std::string& _strBaseName);
const std::string& Log_fnGetBaseName();

// The last or the first _uiCount characters (the whole text when it is shorter).
std::string Log_fnRight(std::string_view _oText, std::size_t _uiCount);
std::string Log_fnLeft(std::string_view _oText, std::size_t _uiCount);

void Log_fnNothing(std::string_view _oText);

// Installs a hook (null removes it); returns the previous one.
Log_CHook* Log_fnSetHook(Log_CHook* _poHook);

// Brackets a block of work with "Begin block: " and "End block: " lines.
class Log_CBlockScope
{
public:
    Log_CBlockScope() = default;
    ~Log_CBlockScope();
    Log_CBlockScope(const Log_CBlockScope&) = delete;
    Log_CBlockScope& operator=(const Log_CBlockScope&) = delete;

    void m_fn_vBegin(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    // The same with a name taken as it stands, never as a format.
    void m_fn_vBeginText(std::string_view _oName);

private:
    std::string m_strName;
    bool m_bBegun = false;
};

// A bar of '|' marks drawn in the log as a long job advances.
class CLogProgressBar
{
public:
    CLogProgressBar(unsigned _uiNumSteps, unsigned _uiWidth,
                    std::source_location _oWhere = std::source_location::current());
    void m_fn_vUpdate(unsigned _uiStep);

    unsigned m_fn_uiGetWidth() const { return m_uiWidth; }
    unsigned m_fn_uiGetMarksDrawn() const { return m_uiMarksDrawn; }
    bool m_fn_bIsFinished() const { return m_uiNumSteps == 0; }

private:
    unsigned m_uiNumSteps;
    unsigned m_uiWidth;
    unsigned m_uiMarksDrawn = 0;
};

// Gameplay logs: texts appended to _strBaseName + ".log", a path relative to the gameplay
// logs' folder ('\' or '/' between names). The folder is created when missing.
void Log_fnAppendToFile(const std::string& _strBaseName, std::string_view _oText);
// The folder the gameplay logs are written under: the program sets the profile's, so that
// nothing is written into the installation. Empty (the start): the working folder.
void Log_fnSetGameplayFolder(const std::string& _strFolder);
// The path of a gameplay log named relative to that folder, its folder made.
std::string Log_fnPrepareGameplayFile(const std::string& _strRelative);
void Log_fnPrintfToFile(const std::string& _strBaseName, const char* _szFormat, ...)
    __attribute__((format(printf, 2, 3)));
void Log_fnVPrintfToFile(const std::string& _strBaseName, const char* _szFormat, va_list _args)
    __attribute__((format(printf, 2, 0)));
