// The assertion report and its site table.
#include "core/basic/Assert.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

// Indexed by report type, so assertions and warnings are switched separately; both start out
// writing to the log.
int Assert_aiMode[2] = {Assert_eMode_Log, Assert_eMode_Log};
// Non-zero only while Assert_fnMessageBox is at work; it also guards the shared g_szBoxText
// against a nested report.
int Assert_iBoxCount = 0;

namespace {

constexpr int g_iMaxSites = 256;
constexpr int g_iTextBufferSize = 2048;

// A report site that reached the message-box mode; keyed by line and file, compared exactly.
struct SSite
{
    // Compared before the file name, so most mismatches cost one integer test.
    int m_iLine;
    bool m_bIgnored;
    std::string m_strFile;
};

SSite g_aoSites[g_iMaxSites];
int g_iNumSites = 0;

char g_szBoxText[g_iTextBufferSize];

// Null gives an empty text. Line feeds inside the text stay: "a\nb\n\n" becomes "a\nb".
std::string fnWithoutTrailingLineFeeds(const char* _szText)
{
    std::string strText = _szText ? _szText : "";
    while (!strText.empty() && strText.back() == '\n')
        strText.pop_back();
    return strText;
}

// _szFile must not be null, as it is compared with and copied into a std::string. Returns null
// only for a new site when the table is full.
SSite* fnFindOrAddSite(int _iLine, const char* _szFile)
{
    for (int i = 0; i < g_iNumSites; ++i)
        if (g_aoSites[i].m_iLine == _iLine && g_aoSites[i].m_strFile == _szFile)
            return &g_aoSites[i];
    if (g_iNumSites >= g_iMaxSites)
        return nullptr;
    SSite& roSite = g_aoSites[g_iNumSites++];
    roSite = SSite{_iLine, false, _szFile};
    return &roSite;
}

} // namespace

// True only when the box was answered with Retry; logging and unknown modes return false.
bool Assert_fnReport(int _iType, int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage)
{
    // The type indexes Assert_aiMode, so any other value is treated as an assertion before the
    // lookup.
    if (_iType != Assert_eType_Assert && _iType != Assert_eType_Warning)
        _iType = Assert_eType_Assert;
    switch (Assert_aiMode[_iType])
    {
    case Assert_eMode_Log:
        Assert_fnLog(_iLine, _szFile, _szCondition, _szMessage, _iType);
        return false;
    case Assert_eMode_MessageBox:
        return Assert_fnMessageBox(_iLine, _szFile, _szCondition, _szMessage, _iType);
    default:
        return false;
    }
}

// Message "x\n" with condition "a > 0" logs as "ASSERT ! x (a > 0)".
void Assert_fnLog(int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage, int _iType)
{
    const std::string strMessage = fnWithoutTrailingLineFeeds(_szMessage);
    const std::string strCondition = fnWithoutTrailingLineFeeds(_szCondition);
    // The line belongs to the report site, not to this function.
    if (!Log_fnIsLocationHeld())
        Log_fnSetLocation(_iLine, _szFile ? _szFile : "");
    Log_fnHoldLocation();
    Log_fnText(Basic_fnFormat(_iType == Assert_eType_Warning ? "WARNING ! %s (%s)" : "ASSERT ! %s (%s)",
                              strMessage.c_str(), strCondition.c_str()));
}

bool Assert_fnMessageBox(int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage, int _iType)
{
    // A report raised while a box is open (from a message handled meanwhile) is dropped.
    if (Assert_iBoxCount != 0)
        return false;
    const char* szFile = _szFile ? _szFile : "";
    SSite* poSite = fnFindOrAddSite(_iLine, szFile);
    ++Assert_iBoxCount;

    bool bBreak = false;
    // Tested after the site was added: the 256th distinct site fills the table and is itself only
    // logged, so 255 sites can show a box. It also keeps a null poSite from the branch below.
    if (g_iNumSites >= g_iMaxSites)
    {
        // A full table degrades the box to a log line, for every report from now on.
        Assert_fnLog(_iLine, szFile, _szCondition, _szMessage, _iType);
    }
    else if (!poSite->m_bIgnored)
    {
        Assert_fnLog(_iLine, szFile, _szCondition, _szMessage, _iType);
        std::snprintf(g_szBoxText, sizeof g_szBoxText,
                      "File\t\t : %s\n\n Line number\t : %i\n\n Condition\t : %s\n\n %s \n\n ", szFile, _iLine,
                      _szCondition ? _szCondition : "", _szMessage ? _szMessage : "");
        const int iAnswer = Plat_fnMessageBox("Assert Message Window", g_szBoxText,
                                              Plat_eMB_AbortRetryIgnore | Plat_eMB_IconError |
                                                  Plat_eMB_DefaultButton3 | Plat_eMB_TaskModal);
        // Abort silences this site, log line included, until the table is reset or full. Ignore
        // records nothing, so the site asks again next time.
        if (iAnswer == Plat_eAnswer_Abort)
            poSite->m_bIgnored = true;
        else if (iAnswer == Plat_eAnswer_Retry)
            bBreak = true;
    }
    --Assert_iBoxCount;
    return bBreak;
}

// Mode 0 skips the report entirely. The break happens here, after the box has closed and its count
// is back down.
void Assert_fnRaise(int _iType, int _iLine, const char* _szFile, const char* _szCondition, const char* _szMessage)
{
    if (_iType != Assert_eType_Assert && _iType != Assert_eType_Warning)
        _iType = Assert_eType_Assert;
    if (Assert_aiMode[_iType] != 0 && Assert_fnReport(_iType, _iLine, _szFile, _szCondition, _szMessage))
        Plat_fnDebugBreak();
}

void Assert_fnResetSites()
{
    // Dropping the count is enough: old entries are overwritten as sites are added again, and
    // ignored sites may ask once more.
    g_iNumSites = 0;
}

void Basic_fnSetAssertMode(int _iMode)
{
    Assert_aiMode[Assert_eType_Assert] = _iMode;
}

int Basic_fnGetAssertMode()
{
    return Assert_aiMode[Assert_eType_Assert];
}

void Basic_fnSetWarningMode(int _iMode)
{
    Assert_aiMode[Assert_eType_Warning] = _iMode;
}
