// The debug dumps of a database: a set of HTML pages (a menu frame and one page per table) or
// one separated text file per table, written for inspection during development.
#include "database/Database.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/file/File.h"
#include "database/Cell.h"
#include "database/Table.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <string>

namespace {

// Writes a database's contents as readable files, either linked HTML pages in a frameset or one
// text file per table. Both dumps first obtain their folder, giving up when it is refused, then
// walk the tables and read cell after cell into one reused cell object, choosing the format by the
// column's base type. File names are derived from table names by one shared function, which also
// keeps the menu's links in agreement with the pages. The HTML dump runs in debug mode only, while
// the text dump can be forced.
constexpr const char* g_szDefaultDirectory = "DebugHtmlPrint";
// The style sheet and the frame images are looked up in a "web" folder beside the pages, which the
// dump itself does not write.
constexpr const char* g_szHead = "<HTML><HEAD><LINK REL='stylesheet' TYPE='text/css' HREF='./web/css/styles.css'></HEAD>\n";
// Ends inside an open table cell, where the page's content goes. It has to be paired with
// g_szFrameClose.
constexpr const char* g_szFrameOpen =
    "<BODY BGCOLOR='#9DAEE8'><TABLE BORDER='0' CELLPADDING='0' CELLSPACING='0' WIDTH='100%'>\n"
    "<TR><TD><IMG SRC='./web/hg.gif'></TD><TD BACKGROUND='./web/hc.gif' WIDTH='100%'><IMG SRC='./web/vide.gif'></TD>"
    "<TD><IMG SRC='./web/hd.gif'></TD></TR>\n"
    "<TR><TD BACKGROUND='./web/gc.gif'><IMG SRC='./web/vide.gif'></TD><TD BGCOLOR='#B8C8FE'>\n";
// Closes the cell left open by g_szFrameOpen and then the whole document, so it must be the last
// thing written to a page.
constexpr const char* g_szFrameClose =
    "</TD><TD BACKGROUND='./web/dc.gif'><IMG SRC='./web/vide.gif'></TD></TR>\n"
    "<TR><TD><IMG SRC='./web/bg.gif'></TD><TD BACKGROUND='./web/bc.gif'><IMG SRC='./web/vide.gif'></TD>"
    "<TD><IMG SRC='./web/bd.gif'></TD></TR>\n"
    "</TABLE></BODY></HTML>\n";

// A table name as a file name: names come from database files, so nothing in them may lead
// out of the dump's folder.
std::string fnFileName(const char* _szTableName, const char* _szExtension)
{
    // Characters are replaced one for one: "a/b:c" with ".txt" becomes "a_b_c.txt".
    std::string strName = _szTableName;
    // The cast matters where char is signed: an accented letter would be negative there, count as
    // less than 0x20 and be replaced like a control character.
    for (char& c : strName)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // Tested before the extension is added, because with an empty extension "." and ".." would
    // name folders. These and the empty name become "_".
    if (strName.empty() || strName == "." || strName == "..")
        strName.assign(1, '_');
    strName.append(_szExtension);
    return strName;
}

// The dump's folder, created when missing; empty when the name is refused.
std::string fnPrepareDirectory(const char* _szDirectory, bool _bAbsoluteDirectory)
{
    // Null selects the default folder, for the text dump too. An empty string is not replaced by
    // the default but refused below, where lengths from 1 to 1023 pass.
    const char* szDirectory = _szDirectory ? _szDirectory : g_szDefaultDirectory;
    const std::size_t uiLength = std::strlen(szDirectory);
    if (!VZ_CHECK(uiLength > 0 && uiLength < 1024, "Bad directory name."))
        return {};
    // A relative name is placed under the root directory; an absolute one is used as given.
    const std::string strFolder =
        _bAbsoluteDirectory ? std::string(szDirectory) : Basic_fnFormatStd("%s/%s", File_fnGetRootDirBuffer(), szDirectory);
    if (!VZ_CHECK(Plat_fnCreateFolders(strFolder), Basic_fnFormat("Cannot create %s", strFolder.c_str())))
        return {};
    return strFolder;
}

// One output file, open for as long as the object lives. A file that cannot be opened is reported
// once by the constructor, after which writes to it do nothing, so the rest of the dump carries
// on.
class CDumpFile
{
public:
    CDumpFile(const std::string& _strFolder, const std::string& _strName)
    {
        VZ_CHECK(m_oFile.m_fn_eOpen(_strName.c_str(), C_File_eMode_WRITE_TRUNC_TEXT, C_File_eLocation_PLAIN,
                                    _strFolder.c_str()) == C_File_eError_OK,
                 Basic_fnFormat("Cannot write %s/%s", _strFolder.c_str(), _strName.c_str()));
    }
    ~CDumpFile()
    {
        if (m_oFile.m_fn_bIsOpened())
            m_oFile.m_fn_eClose();
    }
    void m_fn_vWrite(const std::string& _strText)
    {
        if (m_oFile.m_fn_bIsOpened())
            m_oFile.m_fn_vWriteString(_strText.c_str());
    }

private:
    C_File m_oFile;
};

// The first elements of a list, at most the limit, and ",..." when the limit was reached.
std::string fnListText(const DBS_CCell& _roCell, std::int32_t _iBaseType, int _iListLimit)
{
    // With a limit of 3, the list 1,2 gives "1,2" and the list 1,2,3,4,5 gives "1,2,3,...". A list
    // of exactly 3 gets the dots as well, and a limit of 0 gives the dots alone.
    const int iSize = _roCell.GetListSize();
    std::string strText;
    for (int i = 0; i < iSize && i < _iListLimit; ++i)
    {
        if (i > 0)
            strText += ',';
        // Everything but a float list is read as integers, so callers must pass one of the two
        // list types.
        strText += _iBaseType == EDATATYPE_ListFloat ? Basic_fnFormat("%g", _roCell.fListGet(i))
                                                     : Basic_fnFormat("%i", _roCell.iListGet(i));
    }
    if (iSize >= _iListLimit)
        strText += ",...";
    return strText;
}

} // namespace

// Writes the frameset, the empty start page, the menu and then a page for each table. Existing
// files of the same names are overwritten, since each is opened truncated.
void DBS_CDatabase::DebugHtmlPrint(const char* _szDirectory, int _iListLimit)
{
    if (!Basic_fnIsDebug())
        return;
    const std::string strFolder = fnPrepareDirectory(_szDirectory, false);
    if (strFolder.empty())
        return;
    Log_CBlockScope oBlock;
    oBlock.m_fn_vBegin("DebugHtmlPrint on database :%s", GetName());
    Log_fnWriteLine("Nb tables : %d", GetNumTables());

    // The unnamed object is destroyed at the end of the statement, so the file is closed before
    // the next one is opened.
    CDumpFile(strFolder, "index.html")
        .m_fn_vWrite("<HTML><FRAMESET COLS='300,*'><FRAME NAME='menu' SRC='menu.html' SCROLLING='AUTO' FRAMEBORDER=1>"
                     "<FRAME NAME='main' SRC='main.html'FRAMEBORDER=1></FRAMESET><NOFRAMES><BODY>This page uses frames "
                     "but your browser does not support them.</BODY></NOFRAMES></HTML>");
    CDumpFile(strFolder, "main.html")
        .m_fn_vWrite("<HTML><HEAD><LINK REL='stylesheet' TYPE='text/css' HREF='./web/css/styles.css'></HEAD><BODY "
                     "BGCOLOR='#9DAEE8'></BODY><H3>Please select a database ;o)</H3></HTML>");
    {
        // The braces end the menu's life here, closing it before the table pages are written.
        CDumpFile oMenu(strFolder, "menu.html");
        oMenu.m_fn_vWrite(g_szHead);
        oMenu.m_fn_vWrite(g_szFrameOpen);
        for (int i = 0; i < GetNumTables(); ++i)
        {
            // The link must go through the same function as the page's file name below, or a table
            // called "a/b" would be linked under a name that no page has. The visible text keeps
            // the real name.
            const std::string strPage = fnFileName(GetTableByIndex(i)->GetName(), "");
            oMenu.m_fn_vWrite(Basic_fnFormatStd("<A HREF='%s.html' TARGET='main'>%s</A><BR>\n", strPage.c_str(),
                                                GetTableByIndex(i)->GetName()));
        }
        oMenu.m_fn_vWrite(g_szFrameClose);
    }

    // One cell serves all tables; each GetCell() call replaces what the previous one left in it.
    DBS_CCell oCell;
    for (int i = 0; i < GetNumTables(); ++i)
    {
        DBS_CTable* poTable = GetTableByIndex(i);
        Log_fnWriteLine("Table : %03d %s", i, poTable->GetName());
        CDumpFile oPage(strFolder, fnFileName(poTable->GetName(), ".html"));
        oPage.m_fn_vWrite(g_szHead);
        oPage.m_fn_vWrite(g_szFrameOpen);
        oPage.m_fn_vWrite(Basic_fnFormatStd("<A CLASS='titre' NAME='%s'>&nbsp;&nbsp; %s &nbsp;&nbsp;</A><HR COLOR='5A6BA5' NOSHADE>\n",
                                            poTable->GetName(), poTable->GetName()));
        oPage.m_fn_vWrite("<TABLE BORDER='1' BORDERCOLOR='#000000' BGCOLOR='#9DAEE8' CELLPADDING='5' CELLSPACING='0' WIDTH='100%'>\n");
        for (int c = 0; c < poTable->GetNumColumns(); ++c)
            oPage.m_fn_vWrite(Basic_fnFormatStd("<TD ALIGN='CENTER' BGCOLOR='#7B8FD6'><B>&nbsp;&nbsp; %s &nbsp;&nbsp;</B></TD>\n",
                                                poTable->GetColumnName(c)));
        oPage.m_fn_vWrite("</TR><TR>\n");
        for (int r = 0; r < poTable->GetNumRows(); ++r)
        {
            // A row is put together in memory and written in one go. Its end also opens the next
            // row, which is why the text after the loop starts by closing one.
            std::string strRow;
            for (int c = 0; c < poTable->GetNumColumns(); ++c)
            {
                // The column comes first in GetCell(), then the row.
                poTable->GetCell(c, r, oCell);
                switch (const std::int32_t iBaseType = poTable->GetColumnBaseType(c))
                {
                case EDATATYPE_Int: strRow += Basic_fnFormatStd("<TD ALIGN='CENTER'>%i</TD>\n", oCell.iGet()); break;
                case EDATATYPE_Float: strRow += Basic_fnFormatStd("<TD ALIGN='CENTER'>%f</TD>\n", oCell.fGet()); break;
                case EDATATYPE_String: strRow += Basic_fnFormatStd("<TD ALIGN='CENTER'>%s</TD>\n", oCell.szGet()); break;
                case EDATATYPE_ListFloat:
                    strRow += Basic_fnFormatStd("<TD ALIGN='CENTER'>(%s)</TD>\n", fnListText(oCell, iBaseType, _iListLimit).c_str());
                    break;
                case EDATATYPE_ListInt:
                    strRow += Basic_fnFormatStd("<TD ALIGN='CENTER'>%s</TD>\n", fnListText(oCell, iBaseType, _iListLimit).c_str());
                    break;
                default: VZ_REPORT("0", "Unhandled type yet."); break;
                }
            }
            oPage.m_fn_vWrite(strRow + "</TR><TR>\n");
        }
        oPage.m_fn_vWrite("</TR></TABLE>\n");
        oPage.m_fn_vWrite(g_szFrameClose);
    }
}

// Outside debug mode this does nothing unless forced. Each file has a line of column names
// followed by one line per row.
void DBS_CDatabase::DebugTXTPrint(const char* _szDirectory, const char* _szSeparator, int _iListLimit, bool _bForce,
                                  bool _bAbsoluteDirectory)
{
    if (!Basic_fnIsDebug() && !_bForce)
        return;
    const std::string strFolder = fnPrepareDirectory(_szDirectory, _bAbsoluteDirectory);
    if (strFolder.empty())
        return;
    // Null means a tab. Any other string is taken as it is, and may be longer than one character.
    const std::string strSeparator = _szSeparator ? _szSeparator : "\t";
    Log_fnWriteLine("DebugTXTPrint on database :%s.", GetName());
    CLogProgressBar oProgress(static_cast<unsigned>(GetNumTables()), 64);

    DBS_CCell oCell;
    for (int i = 0; i < GetNumTables(); ++i)
    {
        DBS_CTable* poTable = GetTableByIndex(i);
        CDumpFile oFile(strFolder, fnFileName(poTable->GetName(), ".txt"));
        const int iNumColumns = poTable->GetNumColumns();
        std::string strLine;
        for (int c = 0; c < iNumColumns; ++c)
        {
            // Column names are marked with a leading underscore: columns Id and Name with the
            // separator ";" give "_Id;_Name".
            strLine += '_';
            strLine += poTable->GetColumnName(c);
            // The separator stands between fields and not after the last, so a line of n columns
            // has n - 1 of them.
            if (c + 1 < iNumColumns)
                strLine += strSeparator;
        }
        oFile.m_fn_vWrite(strLine + "\n");
        for (int r = 0; r < poTable->GetNumRows(); ++r)
        {
            // The same string is reused for each line, so it has to be emptied first.
            strLine.clear();
            for (int c = 0; c < iNumColumns; ++c)
            {
                poTable->GetCell(c, r, oCell);
                switch (const std::int32_t iBaseType = poTable->GetColumnBaseType(c))
                {
                case EDATATYPE_Int: strLine += Basic_fnFormat("%i", oCell.iGet()); break;
                case EDATATYPE_Float: strLine += Basic_fnFormat("%f", oCell.fGet()); break;
                // Text is written without quotes or escapes, so splitting the line again needs a
                // separator that does not occur in the texts.
                case EDATATYPE_String: strLine += oCell.szGet(); break;
                case EDATATYPE_ListFloat:
                case EDATATYPE_ListInt:
                    // List elements are joined by commas whatever the separator is; the
                    // parentheses keep them recognizable as one field.
                    strLine += '(';
                    strLine += fnListText(oCell, iBaseType, _iListLimit);
                    strLine += ')';
                    break;
                default: VZ_REPORT("0", "Unhandled type yet."); break;
                }
                if (c + 1 < iNumColumns)
                    strLine += strSeparator;
            }
            oFile.m_fn_vWrite(strLine + "\n");
        }
        // Counts finished tables, so the last update reaches the total given to the progress bar.
        oProgress.m_fn_vUpdate(static_cast<unsigned>(i + 1));
    }
}
