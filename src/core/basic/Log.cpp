// The run log, its banners, hex dumps and progress bars, and the gameplay logs.
#include "core/basic/Log.h"

#include "core/basic/Format.h"
#include "platform/CodePage.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

// Builds log lines with a source location column and indentation, and sends them through one write
// function to the numbered log files, the console and the debugger. The text functions set the
// location, compose the line and end in Log_fnWrite, which lets a hook filter it first and then
// opens files as needed. All of this shares one state record, and nothing is written until
// Log_fnStart has run. Block scopes and progress bars are built on the same calls. The gameplay
// logs stand apart: they open, append to and close a file of their own for each text, sharing only
// the failure report.
struct SLogState
{
    std::string m_strBaseName = "Report";
    int m_iMode = Log_eMode_OpenPerWrite;
    bool m_bStarted = false;
    // Set while a text is being written, so that a write made from inside the hook is dropped
    // instead of recursing.
    bool m_bBusy = false;
    unsigned m_uiWriteCount = 0;
    int m_iFileIndex = 0;
    std::FILE* m_pFile = nullptr; // the open file and the index it was opened for
    int m_iOpenIndex = -1;
    int m_iLine = 0;
    std::string m_strFile;
    // One-shot: the next attempt to set the location is skipped and clears this.
    bool m_bLocationHeld = false;
    int m_iIndentation = 0;
    Log_CHook* m_poHook = nullptr;
    // The log file that could not be written, told once until a write goes through again.
    std::string m_strFailedFile;
};

SLogState g_oLog;
// Constant-initialised, so that an option set during another file's initialisation holds.
bool g_bEchoToConsole = false;
bool g_bTrace = false;

const std::string g_strSeparator = std::string(159, '_') + "\n\n";

void fnCloseFile()
{
    if (g_oLog.m_pFile)
    {
        std::fclose(g_oLog.m_pFile);
        g_oLog.m_pFile = nullptr;
        g_oLog.m_iOpenIndex = -1;
    }
}

// A log file that cannot be written cannot say so itself: the error stream tells, once for a
// file until it is written again, with the system's reason (a full disk said as such).
void fnTellWriteFailure(const std::string& _strPath, int _iErrno)
{
    // Only the last failed path is remembered, so two files failing by turns are each told again.
    if (g_oLog.m_strFailedFile == _strPath)
        return;
    g_oLog.m_strFailedFile = _strPath;
    std::fprintf(stderr, "the log %s cannot be written: %s; what it should hold is lost\n", _strPath.c_str(),
                 Plat_fnErrorText(_iErrno).c_str());
    std::fflush(stderr);
}

void fnWriteSucceeded(const std::string& _strPath)
{
    if (g_oLog.m_strFailedFile == _strPath)
        g_oLog.m_strFailedFile.clear();
}

// Writes the text whole to the open file (flushed when asked); false with errno set otherwise.
bool fnWriteWhole(std::FILE* _pFile, const std::string& _strText, bool _bFlush)
{
    // Without a flush, success only means that the stream took the text; a full disk may show up
    // later, at a flush or close.
    errno = 0;
    const bool bWritten = std::fwrite(_strText.data(), 1, _strText.size(), _pFile) == _strText.size();
    return bWritten && (!_bFlush || std::fflush(_pFile) == 0);
}

void fnOpenFile(int _iIndex)
{
    const std::string strPath = Plat_fnResolvePath(Log_fnGetFileName(_iIndex));
    g_oLog.m_pFile = std::fopen(strPath.c_str(), "ab");
    // After a failed open the file stays null, so the next write tries again.
    g_oLog.m_iOpenIndex = g_oLog.m_pFile ? _iIndex : -1;
    if (g_oLog.m_pFile == nullptr)
        fnTellWriteFailure(strPath, errno);
}

void fnEchoToConsole(std::string_view _oText)
{
    std::string strEcho;
    // A long text is cut to 79 characters: its first 77, a tilde, and its last character, which
    // keeps the line feed of a full line.
    if (_oText.size() >= 80)
    {
        strEcho.assign(_oText.substr(0, 77));
        strEcho += '~';
        strEcho += _oText.back();
    }
    else
    {
        strEcho.assign(_oText);
    }
    const std::string strUtf8 = Plat_fnCp1252ToUtf8(strEcho);
    std::fwrite(strUtf8.data(), 1, strUtf8.size(), stderr);
    std::fflush(stderr);
}

// "%s(%04d):" of the location, cut to its last 80 characters, right-aligned in 80 columns,
// then two blanks and the indentation.
std::string fnLocationColumn()
{
    char szLine[16];
    std::snprintf(szLine, sizeof szLine, "(%04d):", g_oLog.m_iLine);
    std::string strLocation = g_oLog.m_strFile + szLine;
    // The cut is made at the front, so the end of the path and the line number survive.
    if (strLocation.size() > static_cast<std::size_t>(LOG_LOCATION_WIDTH))
        strLocation.erase(0, strLocation.size() - LOG_LOCATION_WIDTH);
    std::string strColumn(LOG_LOCATION_WIDTH - strLocation.size(), ' ');
    strColumn += strLocation;
    strColumn += "  ";
    // Each level is four columns wide with a bar in the second, under the " |" of the block's
    // opening lines. An indentation of 8 gives two bars, at offsets 1 and 5.
    for (int i = 0; i < g_oLog.m_iIndentation; ++i)
        strColumn += (i % 4 == 1) ? '|' : ' ';
    return strColumn;
}

void fnSetLocation(const std::source_location& _roWhere)
{
    Log_fnSetLocation(static_cast<int>(_roWhere.line()), _roWhere.file_name());
}

// A line at the current location.
void fnTextHere(std::string_view _oText)
{
    std::string strLine = fnLocationColumn();
    strLine += _oText;
    strLine += '\n';
    Log_fnRaw(strLine);
}

// The heading is written before the indentation grows, so it stands at the outer level;
// fnUndentHere shrinks it first, so the closing lines match.
void fnIndentHere(std::string_view _oText)
{
    fnTextHere("");
    fnTextHere(std::string(" +- ") + std::string(_oText));
    fnTextHere(" |");
    g_oLog.m_iIndentation += 4;
}

void fnUndentHere(std::string_view _oText)
{
    // Stops at 0, so an undent without its indent does no harm to the column.
    g_oLog.m_iIndentation = g_oLog.m_iIndentation >= 4 ? g_oLog.m_iIndentation - 4 : 0;
    fnTextHere(" |");
    fnTextHere(std::string(" +- ") + std::string(_oText));
    fnTextHere("");
}

} // namespace

void Log_fnStart(const std::string& _strBaseName, int _iMode, int _iNumOldFiles)
{
    // The old file must be closed before the state changes, or the new log's lines would go on
    // into it.
    fnCloseFile();
    g_oLog.m_strBaseName = _strBaseName;
    // A new log begins at its first file, whatever an earlier log of the run had reached.
    g_oLog.m_iFileIndex = 0;
    g_oLog.m_uiWriteCount = 0;
    g_oLog.m_iLine = 0;
    g_oLog.m_strFile.clear();
    g_oLog.m_bLocationHeld = false;
    g_oLog.m_iIndentation = 0;
    g_oLog.m_bStarted = true;
    g_oLog.m_iMode = _iMode;
    // Needs the new base name, from which the file names are built. With base name Report and 3
    // old files, Report.log, Report_001.log and Report_002.log are removed.
    for (int i = 0; i < _iNumOldFiles; ++i)
        std::remove(Plat_fnResolvePath(Log_fnGetFileName(i)).c_str());
    // A log whose folder is missing would silently lose every line.
    const std::filesystem::path oFolder = std::filesystem::path(Plat_fnResolvePath(Log_fnGetFileName(0))).parent_path();
    if (!oFolder.empty())
        Plat_fnCreateFolders(oFolder.string());
    Log_fnTag("log begins");
}

void Log_fnStartDefault()
{
    Log_fnStart(g_oLog.m_strBaseName, Log_eMode_OpenPerWrite, 128);
}

void Log_fnEnd()
{
    // The closing banner must come before the started flag is cleared, or Log_fnWrite would drop
    // it.
    Log_fnTag("log ends");
    Log_fnFlush();
    fnCloseFile();
    g_oLog.m_bStarted = false;
}

bool Log_fnIsStarted()
{
    return g_oLog.m_bStarted;
}

// A held location survives exactly one call. A wrapper can set its caller's location, hold it and
// then call Log_fnText, whose own location is ignored. A function that sets the location several
// times, such as the progress bar's constructor, is held off only the first time.
void Log_fnSetLocation(int _iLine, std::string_view _oFile)
{
    if (g_oLog.m_bLocationHeld)
    {
        g_oLog.m_bLocationHeld = false;
        return;
    }
    g_oLog.m_iLine = _iLine;
    g_oLog.m_strFile.assign(_oFile);
}

void Log_fnHoldLocation()
{
    g_oLog.m_bLocationHeld = true;
}

bool Log_fnIsLocationHeld()
{
    return g_oLog.m_bLocationHeld;
}

void Log_fnSetConsoleEcho(bool _bEcho)
{
    g_bEchoToConsole = _bEcho;
}

// Drops the text when the log is not started or a write is already under way. The text is written
// as given, without a location or line feed.
void Log_fnWrite(std::string_view _oText, bool _bToDebugger)
{
    if (!g_oLog.m_bStarted || g_oLog.m_bBusy)
        return;
    g_oLog.m_bBusy = true;

    // A text the hook consumes goes nowhere else, and does not count towards the writes of the
    // file.
    bool bConsumed = false;
    if (g_oLog.m_poHook)
    {
        g_oLog.m_poHook->m_fn_vFilter(_oText);
        bConsumed = g_oLog.m_poHook->m_fn_bConsumed();
    }
    if (!bConsumed)
    {
        // Both modes keep the file open; the per-write mode flushes every write, which gives
        // the same file as opening and closing it each time, at a fraction of the cost.
        if (g_oLog.m_iMode == Log_eMode_OpenPerWrite && g_oLog.m_pFile && g_oLog.m_iOpenIndex != g_oLog.m_iFileIndex)
            fnCloseFile();
        if (!g_oLog.m_pFile)
            fnOpenFile(g_oLog.m_iFileIndex);

        // The console echo does not depend on the file, so text still shows when the log cannot be
        // opened.
        if (g_bEchoToConsole)
            fnEchoToConsole(_oText);
        if (g_oLog.m_pFile)
        {
            // The program's text is Windows-1252; the file is read as UTF-8.
            const std::string strUtf8 = Plat_fnCp1252ToUtf8(_oText);
            // The path is only looked up when a write fails, or after one did.
            if (fnWriteWhole(g_oLog.m_pFile, strUtf8, g_oLog.m_iMode == Log_eMode_OpenPerWrite))
            {
                // The name is built from the index the file was opened for, since the current
                // index may have moved on.
                if (!g_oLog.m_strFailedFile.empty())
                    fnWriteSucceeded(Plat_fnResolvePath(Log_fnGetFileName(g_oLog.m_iOpenIndex)));
            }
            else
            {
                // Saved at once, because looking up the path may change errno.
                const int iErrno = errno;
                fnTellWriteFailure(Plat_fnResolvePath(Log_fnGetFileName(g_oLog.m_iOpenIndex)), iErrno);
                std::clearerr(g_oLog.m_pFile);
            }
        }
        if (_bToDebugger)
            Plat_fnOutputDebugString(std::string(_oText).c_str());

        // Counts writes, not lines or bytes, and includes those that failed. The index moves on
        // here, and in the per-write mode the next write closes the old file and opens the new
        // one.
        if (++g_oLog.m_uiWriteCount >= LOG_WRITES_PER_FILE)
        {
            g_oLog.m_uiWriteCount = 0;
            ++g_oLog.m_iFileIndex;
        }
    }
    g_oLog.m_bBusy = false;
}

void Log_fnRaw(std::string_view _oText)
{
    Log_fnWrite(_oText, true);
}

void Log_fnRawText(const char* _szText)
{
    // Nothing in the text is treated as a format; only "%%" is reduced to "%".
    Log_fnRaw(Basic_fnLiteralText(_szText));
}

void Log_fnText(std::string_view _oText, std::source_location _oWhere)
{
    fnSetLocation(_oWhere);
    fnTextHere(_oText);
}

void Log_fnWriteString(std::string_view _oText, std::source_location _oWhere)
{
    fnSetLocation(_oWhere);
    std::string strLine = fnLocationColumn();
    strLine += _oText;
    Log_fnRaw(strLine);
}

// The call's location travels inside _oFormat, since no defaulted parameter can follow the
// variable arguments. The text is cut at the ring formatter's limit and gets no line feed.
void Log_fnPrintf(Log_CFormat _oFormat, ...)
{
    std::string strText;
    va_list args;
    va_start(args, _oFormat);
    Basic_fnFormatString(&strText, _oFormat.m_szFormat, args);
    va_end(args);
    Log_fnWriteString(strText, _oFormat.m_oWhere);
}

void Log_fnWriteLine(Log_CFormat _oFormat, ...)
{
    va_list args;
    va_start(args, _oFormat);
    // The text sits in a ring buffer, which is good enough here because Log_fnText copies it into
    // its line before writing.
    const char* szText = Basic_fnFormatV(_oFormat.m_szFormat, args);
    va_end(args);
    Log_fnText(szText, _oFormat.m_oWhere);
}

void Log_fnLine()
{
    Log_fnRaw(g_strSeparator);
}

std::string Log_fnGetTimeString()
{
    const std::time_t iNow = std::time(nullptr);
    std::tm oLocal{};
    localtime_r(&iNow, &oLocal);
    char szText[64];
    asctime_r(&oLocal, szText);
    std::string strText = szText;
    // asctime_r ends its text with a line feed, which would break the banner line.
    if (!strText.empty() && strText.back() == '\n')
        strText.pop_back();
    return strText;
}

// Writes without a location column and leaves the current location alone. A banner counts as three
// writes.
void Log_fnTag(std::string_view _oText)
{
    Log_fnRaw(g_strSeparator);
    std::string strLine(_oText);
    strLine += " - ";
    strLine += Log_fnGetTimeString();
    strLine += '\n';
    Log_fnRaw(strLine);
    Log_fnRaw(g_strSeparator);
}

void Log_fnIndent(std::string_view _oText, std::source_location _oWhere)
{
    fnSetLocation(_oWhere);
    fnIndentHere(_oText);
}

void Log_fnUndent(std::string_view _oText, std::source_location _oWhere)
{
    fnSetLocation(_oWhere);
    fnUndentHere(_oText);
}

int Log_fnGetIndentation()
{
    return g_oLog.m_iIndentation;
}

// Shows 20 bytes a line, three columns for each byte and then the characters. 45 bytes give lines
// of 20, 20 and 5, the last filled up with 15 "--" pairs so that the character column stays
// aligned. Empty data writes no line.
void Log_fnHexDump(std::string_view _oData, std::source_location _oWhere)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    fnSetLocation(_oWhere);
    const std::string strColumn = fnLocationColumn();
    for (std::size_t uiStart = 0; uiStart < _oData.size(); uiStart += 20)
    {
        std::string strHex(60, ' ');
        std::string strChars(20, '.');
        for (std::size_t i = 0; i < 20; ++i)
        {
            if (uiStart + i < _oData.size())
            {
                // Unsigned, because a byte from 0x80 up could otherwise be negative and index
                // outside the digits.
                const unsigned char ucByte = static_cast<unsigned char>(_oData[uiStart + i]);
                strHex[i * 3] = s_szDigits[ucByte >> 4];
                strHex[i * 3 + 1] = s_szDigits[ucByte & 15];
                // Control bytes would break the line; they show as the filler.
                if (ucByte >= 0x20)
                    strChars[i] = static_cast<char>(ucByte);
            }
            else
            {
                strHex[i * 3] = '-';
                strHex[i * 3 + 1] = '-';
            }
        }
        Log_fnWrite(strColumn + strHex + strChars + "\n", true);
    }
}

void Log_fnSeparatorToDebugger()
{
    // Goes past Log_fnWrite, so it works before the log starts and never reaches the file or the
    // hook.
    Plat_fnOutputDebugString(g_strSeparator.c_str());
}

// Leaves the line open, so that raw writes can continue it, as the progress bar does with its
// marks.
void Log_fnWriteLocation(std::source_location _oWhere)
{
    fnSetLocation(_oWhere);
    Log_fnRaw(fnLocationColumn());
}

void Log_fnFlush()
{
    if (g_oLog.m_pFile)
        std::fflush(g_oLog.m_pFile);
}

// The log stays started: the next write reopens the file for appending.
void Log_fnClose()
{
    fnCloseFile();
}

void Log_fnSetMode(int _iMode)
{
    if (_iMode == g_oLog.m_iMode)
        return;
    // Closing flushes what the other mode had left in the stream; the next write reopens the file
    // at the current index.
    if (_iMode == Log_eMode_OpenPerWrite)
        fnCloseFile();
    g_oLog.m_iMode = _iMode;
}

std::string Log_fnGetFileName(int _iIndex)
{
    // The first file has no number; index 7 gives "_007.log", and indices above 999 simply take
    // more digits.
    if (_iIndex == 0)
        return g_oLog.m_strBaseName + ".log";
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, "_%03d.log", _iIndex);
    return g_oLog.m_strBaseName + szSuffix;
}

std::string Log_fnGetFileName()
{
    return Log_fnGetFileName(g_oLog.m_iFileIndex);
}

void Log_fnSetBaseName(const std::string& _strBaseName)
{
    // A file already open stays in use until it is closed; the new name applies from the next
    // opening.
    g_oLog.m_strBaseName = _strBaseName;
}

const std::string& Log_fnGetBaseName()
{
    return g_oLog.m_strBaseName;
}

std::string Log_fnRight(std::string_view _oText, std::size_t _uiCount)
{
    return std::string(_oText.size() > _uiCount ? _oText.substr(_oText.size() - _uiCount) : _oText);
}

std::string Log_fnLeft(std::string_view _oText, std::size_t _uiCount)
{
    return std::string(_oText.substr(0, _uiCount));
}

void Log_fnNothing(std::string_view) {}

// Returns the previous hook so that the caller can put it back; null removes the hook. Only the
// pointer is kept, so the hook must live as long as it is set.
Log_CHook* Log_fnSetHook(Log_CHook* _poHook)
{
    Log_CHook* poOld = g_oLog.m_poHook;
    g_oLog.m_poHook = _poHook;
    return poOld;
}

Log_CBlockScope::~Log_CBlockScope()
{
    // A scope that never began has no indentation to take back.
    if (m_bBegun)
        fnUndentHere("End block: " + m_strName);
}

void Log_CBlockScope::m_fn_vBegin(const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    const char* szName = Basic_fnFormatV(_szFormat, args);
    va_end(args);
    m_fn_vBeginText(szName);
}

void Log_CBlockScope::m_fn_vBeginText(std::string_view _oName)
{
    // The name is copied because the destructor needs it long after the ring buffer may have been
    // reused. Begin a scope only once: its end takes back a single level.
    m_strName = _oName;
    m_bBegun = true;
    // The block lines keep whatever location the log has.
    fnIndentHere("Begin block: " + m_strName);
}

CLogProgressBar::CLogProgressBar(unsigned _uiNumSteps, unsigned _uiWidth, std::source_location _oWhere)
    : m_uiNumSteps(_uiNumSteps)
{
    // The width is at least 30 and is rounded down to a multiple of 10, so each tenth has the same
    // number of columns. 57 becomes 50 with a gap of 2, and each tenth takes 5 columns: four
    // dashes and a bar.
    m_uiWidth = _uiWidth < 30 ? 30 : 30 + (_uiWidth - 30) / 10 * 10;
    const unsigned uiGap = (m_uiWidth - 30) / 10;
    std::string strScale = "0";
    std::string strRuler = "|";
    for (int iPercent = 10; iPercent <= 100; iPercent += 10)
    {
        strScale += std::string(uiGap + 1, ' ') + std::to_string(iPercent);
        strRuler += std::string(uiGap + 2, '-') + "|";
    }
    Log_fnText(strScale, _oWhere);
    Log_fnText(strRuler, _oWhere);
    // Opens the line the marks are added to; other log output before the last step would land in
    // the middle of it.
    Log_fnWriteLocation(_oWhere);
}

void CLogProgressBar::m_fn_vUpdate(unsigned _uiStep)
{
    if (m_uiNumSteps == 0)
        return;
    // The product is taken in 64 bits so that large step numbers cannot overflow it. With width 50
    // and 200 steps, step 99 is due 24 marks.
    const unsigned uiDue = static_cast<unsigned>(static_cast<unsigned long long>(m_uiWidth) * _uiStep / m_uiNumSteps);
    while (m_uiMarksDrawn < uiDue && m_uiMarksDrawn < m_uiWidth)
    {
        Log_fnRaw("|");
        ++m_uiMarksDrawn;
    }
    // Steps count from 0, so the last one is m_uiNumSteps - 1. It fills the bar whatever rounding
    // left out, ends the line, and sets the step count to 0 so that later calls do nothing.
    if (_uiStep + 1 >= m_uiNumSteps)
    {
        while (m_uiMarksDrawn < m_uiWidth)
        {
            Log_fnRaw("|");
            ++m_uiMarksDrawn;
        }
        Log_fnRaw("\n");
        m_uiNumSteps = 0;
    }
}

namespace {

std::string& fnGameplayFolder()
{
    // Created on first use, so the folder can be set during static initialisation.
    static std::string s_strFolder;
    return s_strFolder;
}

} // namespace

void Log_fnSetGameplayFolder(const std::string& _strFolder)
{
    fnGameplayFolder() = _strFolder;
    // The slash lets the folder be put straight in front of a file name. An empty folder stays
    // empty.
    if (!_strFolder.empty() && _strFolder.back() != '/')
        fnGameplayFolder() += '/';
}

// Turns a relative name into a full path and creates its folder; the file itself is not touched.
// Repeated "./" prefixes are removed, so "././a.log" becomes "a.log".
std::string Log_fnPrepareGameplayFile(const std::string& _strRelative)
{
    std::string strRelative = Plat_fnNormalizeSeparators(_strRelative);
    while (strRelative.rfind("./", 0) == 0)
        strRelative.erase(0, 2);
    const std::string strPath = Plat_fnResolvePath(fnGameplayFolder() + strRelative);
    const std::filesystem::path oFolder = std::filesystem::path(strPath).parent_path();
    if (!oFolder.empty())
        Plat_fnCreateFolders(oFolder.string());
    return strPath;
}

void Log_fnAppendToFile(const std::string& _strBaseName, std::string_view _oText)
{
    const std::string strPath = Log_fnPrepareGameplayFile(_strBaseName + ".log");
    std::FILE* pFile = std::fopen(strPath.c_str(), "ab");
    if (!pFile)
    {
        fnTellWriteFailure(strPath, errno);
        return;
    }
    const std::string strUtf8 = Plat_fnCp1252ToUtf8(_oText);
    const bool bWritten = fnWriteWhole(pFile, strUtf8, true);
    // Kept before fclose, which may change errno.
    const int iErrno = errno;
    // fclose comes first in the test so that the file is closed even after a failed write. The
    // report then gives the write's reason, or the close's own when the write had gone through.
    if (std::fclose(pFile) == 0 && bWritten)
        fnWriteSucceeded(strPath);
    else
        fnTellWriteFailure(strPath, bWritten ? errno : iErrno);
}

void Log_fnPrintfToFile(const std::string& _strBaseName, const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    Log_fnVPrintfToFile(_strBaseName, _szFormat, args);
    va_end(args);
}

void Log_fnVPrintfToFile(const std::string& _strBaseName, const char* _szFormat, va_list _args)
{
    std::string strText;
    // Uses the growing formatter, so gameplay lines are not cut as the run log's printf lines are.
    Basic_fnFormatToStringV(&strText, _szFormat, _args);
    strText += '\n';
    Log_fnAppendToFile(_strBaseName, strText);
}

void Log_fnSetTrace(bool _bOn)
{
    g_bTrace = _bOn;
}

bool Log_fnIsTraceOn()
{
    return g_bTrace;
}
