// The edition list: the editable containers, the new script lines they turn into, and the
// rewriting of the script sources.
#include "gui/MouseEditionList.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/TemporaryFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// Records are kept by file path (byte order), then by line.
int fnCompare(const Gui_SEditionUpdate& _roA, const std::string& _strFile, std::int32_t _iLine)
{
    // The file decides first, so all records of one file lie side by side, which m_fn_vSaveUpdates
    // needs to handle each file once.
    if (const int iFile = std::strcmp(_roA.strFile.c_str(), _strFile.c_str()); iFile != 0)
        return iFile;
    // Compared rather than subtracted, as a difference of two line numbers could overflow.
    return _roA.iLine < _iLine ? -1 : (_roA.iLine > _iLine ? 1 : 0);
}

// The whole file as bytes; false when it cannot be read.
bool fnReadWhole(const std::string& _strPath, std::string* _pstrBytes)
{
    std::error_code oError;
    // Refuses folders and missing files before opening; with the error code passed in, a failed
    // query gives false instead of throwing.
    if (!std::filesystem::is_regular_file(_strPath, oError))
        return false;
    // Binary mode keeps "\r\n" as it is, so the lines that are not edited go back byte for byte.
    std::ifstream oStream(_strPath, std::ios::binary);
    if (!oStream)
        return false;
    _pstrBytes->assign(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
    return !oStream.bad();
}

// The lines of a text, each with its own line end, as the file holds them.
std::vector<std::string> fnSplitLines(const std::string& _strBytes)
{
    std::vector<std::string> astrLines;
    std::size_t uiStart = 0;
    while (uiStart < _strBytes.size())
    {
        const std::size_t uiEnd = _strBytes.find('\n', uiStart);
        // "a\r\nb" gives "a\r\n" and "b". A text that ends in a line break gets no empty line
        // after it, and an empty text gives no lines, so joining the pieces restores the exact
        // bytes.
        const std::size_t uiNext = uiEnd == std::string::npos ? _strBytes.size() : uiEnd + 1;
        astrLines.push_back(_strBytes.substr(uiStart, uiNext - uiStart));
        uiStart = uiNext;
    }
    return astrLines;
}

// A line without its line end.
std::string fnWithoutLineEnd(std::string _strLine)
{
    while (!_strLine.empty() && (_strLine.back() == '\n' || _strLine.back() == '\r'))
        _strLine.pop_back();
    return _strLine;
}

} // namespace

// Lines count from 1. On every failure the caller's string is left untouched.
bool Gui_fnReadScriptLine(const char* _szFile, std::int32_t _iLine, std::string* _pstrLine)
{
    if (!VZ_CHECK(_szFile != nullptr && _pstrLine != nullptr, "Gui : bad parameters (Gui_fnReadScriptLine)"))
        return false;
    std::string strBytes;
    if (!fnReadWhole(_szFile, &strBytes))
    {
        VZ_REPORT("fOpen", Basic_fnFormat("Gui : cannot read the script file %s", _szFile));
        return false;
    }
    const std::vector<std::string> astrLines = fnSplitLines(strBytes);
    if (_iLine < 1 || static_cast<std::size_t>(_iLine) > astrLines.size())
    {
        VZ_REPORT("iLine<=iNumLines", Basic_fnFormat("Gui : no line %d in the script file %s", _iLine, _szFile));
        return false;
    }
    std::string strLine = fnWithoutLineEnd(astrLines[static_cast<std::size_t>(_iLine - 1)]);
    // The length is taken without the line end, and a line of exactly the limit is already
    // refused.
    if (strLine.size() >= static_cast<std::size_t>(DEF_GUI_MAX_SCRIPT_LINE))
    {
        VZ_REPORT("iLength<1024", Basic_fnFormat("Gui : line %d of the script file %s is too long", _iLine, _szFile));
        return false;
    }
    *_pstrLine = std::move(strLine);
    return true;
}

// ---- Membership -------------------------------------------------------------------------------

void Gui_CMouseEditionList::m_fn_vAdd(Gui_CComponentDebugData* _poDebugData)
{
    // The pointers are not owned. A duplicate would have its updates computed and recorded twice.
    if (_poDebugData != nullptr && std::find(m_apoEditable.begin(), m_apoEditable.end(), _poDebugData) == m_apoEditable.end())
        m_apoEditable.push_back(_poDebugData);
}

void Gui_CMouseEditionList::m_fn_vRemove(Gui_CComponentDebugData* _poDebugData)
{
    // Has to happen before the debug data is freed, since m_fn_vRecordUpdates calls through every
    // pointer held here.
    std::erase(m_apoEditable, _poDebugData);
}

// ---- Recording --------------------------------------------------------------------------------

bool Gui_CMouseEditionList::m_fn_bAddUpdate(const Gui_SEditionUpdate& _roUpdate)
{
    int iAt = 0;
    while (iAt < m_iNumUpdates && fnCompare(m_asUpdates[static_cast<std::size_t>(iAt)], _roUpdate.strFile, _roUpdate.iLine) < 0)
        ++iAt;
    if (iAt < m_iNumUpdates && fnCompare(m_asUpdates[static_cast<std::size_t>(iAt)], _roUpdate.strFile, _roUpdate.iLine) == 0)
    {
        Log_fnRaw("record already present\n");
        // The latest text wins, which keeps one record per script line, as saving requires.
        m_asUpdates[static_cast<std::size_t>(iAt)].strText = _roUpdate.strText;
        return true;
    }
    // Tested after the search for an equal record, so a full list still takes a new text for a
    // line it already holds.
    if (m_iNumUpdates >= DEF_GUI_MAX_UPDATES)
    {
        VZ_REPORT("m_iNumUpdates<DEF_GUI_MAX_UPDATES",
                  Basic_fnFormat("Gui : too many edition updates, %s(%d) is not recorded", _roUpdate.strFile.c_str(),
                                 _roUpdate.iLine));
        return false;
    }
    std::move_backward(m_asUpdates.begin() + iAt, m_asUpdates.begin() + m_iNumUpdates, m_asUpdates.begin() + m_iNumUpdates + 1);
    m_asUpdates[static_cast<std::size_t>(iAt)] = _roUpdate;
    ++m_iNumUpdates;
    return true;
}

void Gui_CMouseEditionList::m_fn_vLogUpdates() const
{
    Log_fnRaw("----------- update list -----------\n");
    for (int i = 0; i < m_iNumUpdates; ++i)
    {
        const Gui_SEditionUpdate& roUpdate = m_asUpdates[static_cast<std::size_t>(i)];
        Log_fnRaw(Basic_fnFormat("%s(%i) : update!\n", roUpdate.strFile.c_str(), roUpdate.iLine));
    }
}

void Gui_CMouseEditionList::m_fn_vRecordUpdates()
{
    Log_fnRaw("*** recording updates... ***\n");
    for (Gui_CComponentDebugData* poDebugData : m_apoEditable)
    {
        const int iNumUpdates = poDebugData->m_fn_iComputeUpdates();
        for (int i = 0; i < iNumUpdates; ++i)
        {
            Log_fnRaw(Basic_fnFormat("\t\tmod %i/%i\n", i + 1, iNumUpdates));
            Gui_SEditionUpdate oUpdate;
            // A failure skips this one update; the other updates and containers are still
            // recorded.
            if (!poDebugData->m_fn_bPatchScriptLine(i, &oUpdate) || !m_fn_bAddUpdate(oUpdate))
                continue;
            m_fn_vLogUpdates();
        }
    }
}

// ---- Saving -----------------------------------------------------------------------------------

void Gui_CMouseEditionList::m_fn_vSaveFile(int _iFirst, int _iEnd, std::int64_t _iTime)
{
    // Handles the records from _iFirst up to but not including _iEnd, which must all be of this
    // one file and in line order.
    const std::string strFile = m_asUpdates[static_cast<std::size_t>(_iFirst)].strFile;
    std::string strBytes;
    if (!fnReadWhole(strFile, &strBytes))
    {
        VZ_REPORT("fOpen", Basic_fnFormat("Gui : cannot read the script file %s, its edition updates are lost", strFile.c_str()));
        return;
    }
    Log_fnRaw(Basic_fnFormat("managing file <%s>\n", strFile.c_str()));
    const std::vector<std::string> astrLines = fnSplitLines(strBytes);
    std::string strNew;
    strNew.reserve(strBytes.size() + 64u * static_cast<std::size_t>(_iEnd - _iFirst));
    std::size_t uiNextLine = 1;
    for (int i = _iFirst; i < _iEnd; ++i)
    {
        const Gui_SEditionUpdate& roUpdate = m_asUpdates[static_cast<std::size_t>(i)];
        // Equal lines would be neighbours in the sorted records; only the last of them would be
        // written.
        if (!VZ_CHECK(i + 1 == _iEnd || roUpdate.iLine != m_asUpdates[static_cast<std::size_t>(i + 1)].iLine,
                      "trying to save the same script line multiple times!! (it must be in a while loop)"))
            continue;
        // The file may have become shorter since the update was recorded. The new text exists only
        // in memory so far, so leaving here changes nothing on disk.
        if (roUpdate.iLine < 1 || static_cast<std::size_t>(roUpdate.iLine) > astrLines.size())
        {
            VZ_REPORT("iLine<=iNumLines", Basic_fnFormat("Gui : no line %d in the script file %s, nothing is written",
                                                         roUpdate.iLine, strFile.c_str()));
            return;
        }
        for (; uiNextLine < static_cast<std::size_t>(roUpdate.iLine); ++uiNextLine)
            strNew += astrLines[uiNextLine - 1];
        // The old line is dropped.
        ++uiNextLine;
        std::string strText = roUpdate.strText;
        // A text that already carries the marker is kept as it is, so repeated edits do not pile
        // markers up. Otherwise the marker takes the place of the first line break, so it must
        // bring a line end itself or the next line would join this one.
        if (strText.find(GUI_EDITION_MARKER) == std::string::npos)
        {
            const std::size_t uiBreak = strText.find('\n');
            if (uiBreak != std::string::npos)
                strText.replace(uiBreak, 1, GUI_EDITION_MARKER);
            else
                strText += GUI_EDITION_MARKER;
        }
        strNew += strText;
        Log_fnRaw(Basic_fnFormat("%s(%i) : update!\n", strFile.c_str(), roUpdate.iLine));
    }
    for (; uiNextLine <= astrLines.size(); ++uiNextLine)
        strNew += astrLines[uiNextLine - 1];

    // The new text goes to a temporary file; the old source is kept as the backup before the
    // new one takes its name, so that a failure at any step leaves a whole source.
    const std::string strTemporary = File_fnTemporaryPath(strFile);
    {
        std::ofstream oStream(strTemporary, std::ios::binary | std::ios::trunc);
        oStream.write(strNew.data(), static_cast<std::streamsize>(strNew.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only at this
        // point.
        oStream.close();
        if (!oStream)
        {
            std::error_code oIgnored;
            std::filesystem::remove(strTemporary, oIgnored);
            VZ_REPORT("fWrite", Basic_fnFormat("Gui : cannot write the new text of %s", strFile.c_str()));
            return;
        }
    }
    // Two saves in one second would share a backup name: the older backup is never replaced.
    std::string strBackup;
    std::error_code oError;
    // If the name for second 1000 is taken, 1001 is tried, and so on. A failing query counts as
    // not existing and ends the search, which leaves the copy to report the trouble.
    for (std::int64_t iTime = _iTime;; ++iTime)
    {
        strBackup = strFile + Basic_fnFormat(".%lli~", static_cast<long long>(iTime));
        if (!std::filesystem::exists(strBackup, oError))
            break;
    }
    std::string strError;
    // A copy, not a move: the source keeps its name until the rename puts the new text there.
    if (!File_fnCopyReplacing(strFile, strBackup, &strError))
    {
        std::filesystem::remove(strTemporary, oError);
        VZ_REPORT("bBackup", Basic_fnFormat("Gui : cannot keep %s as %s (%s), nothing is written", strFile.c_str(),
                                            strBackup.c_str(), strError.c_str()));
        return;
    }
    std::filesystem::rename(strTemporary, strFile, oError);
    if (oError)
    {
        std::error_code oIgnored;
        std::filesystem::remove(strTemporary, oIgnored);
        VZ_REPORT("bRename", Basic_fnFormat("Gui : cannot replace %s (%s)", strFile.c_str(), oError.message().c_str()));
    }
}

void Gui_CMouseEditionList::m_fn_vSaveUpdates()
{
    // One time for the whole save, so the backups of all its files carry the same stamp unless a
    // name was taken.
    const auto iTime = static_cast<std::int64_t>(std::time(nullptr));
    int iFirst = 0;
    while (iFirst < m_iNumUpdates)
    {
        int iEnd = iFirst + 1;
        // Extends the run while the file stays the same: records of files A, A, B give the ranges
        // 0 to 2 and 2 to 3, the end excluded.
        while (iEnd < m_iNumUpdates &&
               m_asUpdates[static_cast<std::size_t>(iEnd)].strFile == m_asUpdates[static_cast<std::size_t>(iFirst)].strFile)
            ++iEnd;
        m_fn_vSaveFile(iFirst, iEnd, iTime);
        iFirst = iEnd;
    }
    // All records are dropped, those of a file that could not be saved included, as m_fn_vSaveFile
    // reports a failure but returns nothing.
    for (Gui_SEditionUpdate& roUpdate : m_asUpdates)
        roUpdate = Gui_SEditionUpdate{};
    m_iNumUpdates = 0;
}
