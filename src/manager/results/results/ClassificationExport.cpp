// The results export: a fixed SpreadsheetML template filled with four classifications. Names
// come from the database in Windows-1252 and go out as escaped UTF-8, as the file declares; the
// file name is made of the race's and the stage's names, kept inside the export folder.
#include "manager/results/results/ClassificationExport.h"

#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/ClassificationRows.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The folder kind of the user's export folder.
constexpr int s_iExportFolderKind = 9;
// The rank of a rider who has left the race.
constexpr int s_iRankOut = 250;

// Spliced into all four styles of m_fn_vHead, which is why it carries the indentation of a style's
// children.
const char* const s_szBorders = "   <Borders>\n"
                                "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" />\n"
                                "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" />\n"
                                "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" />\n"
                                "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" />\n"
                                "   </Borders>\n";

// Closes every worksheet unchanged, after its table.
const char* const s_szWorksheetOptions =
    "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
    "   <PageSetup>\n"
    "    <Header x:Margin=\"0.4921259845\"/>\n"
    "    <Footer x:Margin=\"0.4921259845\"/>\n"
    "    <PageMargins x:Bottom=\"0.984251969\" x:Left=\"0.78740157499999996\"\n"
    "     x:Right=\"0.78740157499999996\" x:Top=\"0.984251969\"/>\n"
    "   </PageSetup>\n"
    "   <Print>\n"
    "    <FitHeight>0</FitHeight>\n"
    "    <ValidPrinterInfo/>\n"
    "    <HorizontalResolution>600</HorizontalResolution>\n"
    "    <VerticalResolution>600</VerticalResolution>\n"
    "    <Gridlines/>\n"
    "   </Print>\n"
    "   <Selected/>\n"
    "   <Panes>\n"
    "    <Pane>\n"
    "     <Number>3</Number>\n"
    "     <ActiveRow>2</ActiveRow>\n"
    "     <ActiveCol>3</ActiveCol>\n"
    "    </Pane>\n"
    "   </Panes>\n"
    "   <ProtectObjects>False</ProtectObjects>\n"
    "   <ProtectScenarios>False</ProtectScenarios>\n"
    "  </WorksheetOptions>\n";

// Decides which rows a sheet drops and which value cells it writes: one time text, or two numbers.
enum ESheetKind
{
    eSheet_Time,
    eSheet_Points,
};

// One sheet of the workbook. Widths and headers are parallel lists and must match the cells
// m_fn_vRows writes: five for a time sheet, six for a points sheet.
struct SSheet
{
    const char* m_szName;
    ESheetKind m_eKind;
    // True takes the rows of the stage, false those of its race.
    bool m_bStageRows;
    // The classification number handed to GM2_fnSelectClassificationRows: here 1 for times, 2 for
    // the mountain sheet and 3 for the points sheet.
    int m_iClassification;
    std::vector<int> m_viWidths;
    std::vector<const char*> m_vszHeaders;
};

// The database's text as the file holds it: UTF-8, with the XML specials escaped.
std::string fn_strXmlText(const char* _szText)
{
    // A null text counts as empty. The conversion comes before the escaping, which can then go
    // byte by byte: in UTF-8 the bytes of a multi-byte character are all 0x80 or above and never
    // equal one of the specials.
    const std::string strUtf8 = Plat_fnCp1252ToUtf8(_szText != nullptr ? _szText : "");
    std::string strOut;
    for (const char c : strUtf8)
    {
        switch (c)
        {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        default: strOut += c; break;
        }
    }
    return strOut;
}

// A name as part of the file name, in UTF-8: a separator or a control byte cannot leave the
// folder or break the name.
// A name from the database as a part of a file name: no folder separator, no control
// character, and at most _uiMaxBytes bytes, cut between two UTF-8 characters.
std::string fn_strFileNamePart(const char* _szText, std::size_t _uiMaxBytes)
{
    std::string strOut = Plat_fnCp1252ToUtf8(_szText != nullptr ? _szText : "");
    for (char& rc : strOut)
    {
        // Where plain char is signed, bytes from 0x80 up are negative and would pass the test
        // below 0x20, turning every accented letter into underscores; the unsigned copy prevents
        // that.
        const unsigned char uc = static_cast<unsigned char>(rc);
        if (rc == '/' || rc == '\\' || uc < 0x20 || uc == 0x7F)
            rc = '_';
    }
    if (strOut.size() > _uiMaxBytes)
    {
        // Steps back while the first byte to be dropped is a continuation byte, so that no
        // character is split. With a limit of 4, "abcé" (5 bytes) has its second é byte at index
        // 4, so the cut moves to 3 and leaves "abc". The index is valid because the text is longer
        // than the limit.
        std::size_t uiCut = _uiMaxBytes;
        while (uiCut > 0 && (static_cast<unsigned char>(strOut[uiCut]) & 0xC0) == 0x80)
            --uiCut;
        strOut.resize(uiCut);
    }
    return strOut;
}

// The longest file name the folder's file system takes, in bytes.
std::size_t fn_uiMaxFileName(const std::string& _strFolder)
{
    errno = 0;
    // An empty folder stands for the current directory. pathconf gives -1 both on failure and when
    // there is no fixed limit; either way 255 is used.
    const long lMax = pathconf(_strFolder.empty() ? "." : _strFolder.c_str(), _PC_NAME_MAX);
    return lMax > 0 ? static_cast<std::size_t>(lMax) : std::size_t{255};
}

// Both cell helpers refer to style s23 by name, so it must stay declared in m_fn_vHead.
void fn_vNumberCell(std::string& _rstrOut, int _iValue)
{
    _rstrOut += Basic_fnFormat("    <Cell ss:StyleID=\"s23\"><Data ss:Type=\"Number\">%d</Data></Cell>\n", _iValue);
}

// The text goes in as it is: anything from the database must have been through fn_strXmlText
// first.
void fn_vTextCell(std::string& _rstrOut, const std::string& _strText)
{
    _rstrOut += "    <Cell ss:StyleID=\"s23\"><Data ss:Type=\"String\">" + _strText + "</Data></Cell>\n";
}

// Builds the whole workbook in memory for one stage and its race, without touching the disk. Every
// part is appended to m_strOut in document order: head with styles, the four sheets, closing tag.
// Only the rows of a sheet are made apart, because their number is needed before the table is
// opened.
class CDocumentWriter
{
public:
    CDocumentWriter(DBS_CDatabase* _poDatabase, int _iStage) : m_poDatabase(_poDatabase), m_iStage(_iStage)
    {
        // The race is looked up once from the stage; the three sheets that cover the race use it
        // as the owner of their rows.
        m_iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    }

    std::string m_fn_strBuild()
    {
        // The buffer is a member, so without this a second call would append a second workbook to
        // the first.
        m_strOut.clear();
        m_fn_vHead();
        // The array order is the tab order. Sheet names and headers are written without escaping,
        // so they must not contain XML special characters.
        const SSheet aoSheets[] = {
            {"Stage results", eSheet_Time, true, 1, {64, 220, 220, 160, 220}, {"Rank", "Name", "Team", "Time", "Player"}},
            {"General results", eSheet_Time, false, 1, {64, 220, 220, 160, 220}, {"Rank", "Name", "Team", "Time", "Player"}},
            {"Points", eSheet_Points, false, 3, {64, 220, 220, 160, 160, 220},
             {"Rank", "Name", "Team", "Points", "General", "Player"}},
            {"Mountain", eSheet_Points, false, 2, {64, 220, 220, 160, 160, 220},
             {"Rank", "Name", "Team", "Mountain", "General", "Player"}},
        };
        for (const SSheet& roSheet : aoSheets)
            m_fn_vSheet(roSheet);
        m_strOut += "</Workbook>\n";
        return m_strOut;
    }

private:
    // Declares the styles the rest of the document refers to by id: s21 for tables and columns,
    // s22 for header cells, s23 for data cells. A cell naming an undeclared style would make the
    // workbook invalid.
    void m_fn_vHead()
    {
        m_strOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
                    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
                    " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
                    "  <LastAuthor>Quillon 4</LastAuthor>\n"
                    "  <Created>2003-05-05T17:15:02Z</Created>\n"
                    "  <LastSaved>2003-05-05T17:15:02Z</LastSaved>\n"
                    "  <Version>1.0</Version>\n"
                    " </DocumentProperties>\n"
                    " <OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
                    "  <DownloadComponents/>\n"
                    "  <LocationOfComponents HRef=\"file:///C:\\\"/>\n"
                    " </OfficeDocumentSettings>\n"
                    " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
                    "  <WindowHeight>5490</WindowHeight>\n"
                    "  <WindowWidth>9660</WindowWidth>\n"
                    "  <WindowTopX>0</WindowTopX>\n"
                    "  <WindowTopY>0</WindowTopY>\n"
                    "  <ActiveSheet>0</ActiveSheet>\n"
                    "  <ProtectStructure>False</ProtectStructure>\n"
                    "  <ProtectWindows>False</ProtectWindows>\n"
                    " </ExcelWorkbook>\n"
                    " <Styles>\n"
                    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
                    "   <Alignment ss:Vertical=\"Bottom\"/>\n";
        m_strOut += s_szBorders;
        m_strOut += "   <Font/>\n"
                    "   <NumberFormat/>\n"
                    "   <Protection/>\n"
                    "  </Style>\n"
                    "  <Style ss:ID=\"s21\">\n";
        m_strOut += s_szBorders;
        m_strOut += "   <Interior/>\n"
                    "  </Style>\n"
                    "  <Style ss:ID=\"s22\">\n"
                    "   <Alignment ss:Horizontal=\"Center\"/>\n";
        m_strOut += s_szBorders;
        m_strOut += "   <Font ss:FontName=\"Verdana\" ss:Size=\"18\" ss:Color=\"#FF0000\" ss:Bold=\"1\"\n"
                    "    ss:Italic=\"1\"/>\n"
                    "   <Interior/>\n"
                    "  </Style>\n"
                    "  <Style ss:ID=\"s23\">\n"
                    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\" ss:WrapText=\"1\"/>\n";
        m_strOut += s_szBorders;
        m_strOut += "   <Font ss:FontName=\"Verdana\" ss:Color=\"#000000\"/>\n"
                    "   <Interior/>\n"
                    "  </Style>\n"
                    " </Styles>\n";
    }

    // The rows of a sheet, each as its cell lines.
    std::vector<std::string> m_fn_vRows(const SSheet& _roSheet)
    {
        // The same selection call serves stage and race, so the id must agree with the
        // m_bStageRows flag passed along with it.
        const int iOwner = _roSheet.m_bStageRows ? m_iStage : m_iRace;
        std::vector<std::string> vRows;
        DBS_CAccessor oWithdrawal(m_poDatabase, DYN_cyclist_race_b_withdrawal);
        // The reference is the time that gaps are measured from; the previous time is that of the
        // last row written and only serves to detect equal times.
        float fReference = 0.0f;
        float fPrevious = 0.0f;
        // Counts every selected time row, including those skipped afterwards.
        std::size_t uiPosition = 0;
        for (const GM2_SClassificationRow& roRow : GM2_fnSelectClassificationRows(m_poDatabase, _roSheet.m_bStageRows, iOwner, _roSheet.m_iClassification))
        {
            std::string strRow;
            if (_roSheet.m_eKind == eSheet_Time)
            {
                // The stored time is in milliseconds.
                const float fSeconds = static_cast<float>(roRow.m_iValue) / 1000.0f;
                // The first row in rank order sets the reference, whether it is written or not.
                const bool bReference = uiPosition++ == 0;
                if (bReference)
                    fReference = fSeconds;
                // This test must follow the reference assignment. A skipped row leaves fPrevious
                // alone, so the next rider is compared with the last one shown.
                if (roRow.m_iRank == s_iRankOut || fSeconds <= 0.0f)
                    continue;
                std::string strTime;
                // The first row shows its full time, the others "s.t." or a gap. For 14400000,
                // 14400500 and 14412000 ms the cells read 4h00'00, s.t. and + 12. The "s.t." test
                // looks at the rider just before, not at the winner, so a string of riders each
                // under 0.99 s apart shares it even when the last is several seconds behind the
                // first.
                if (bReference)
                    strTime = GM2_fnFormatResultTime(fReference, false);
                else if (fSeconds - fPrevious < 0.99f)
                    strTime = "s.t.";
                else
                    strTime = GM2_fnFormatResultTime(fSeconds - fReference, true);
                fPrevious = fSeconds;
                m_fn_vCommonCells(strRow, roRow);
                fn_vTextCell(strRow, strTime);
            }
            else
            {
                // Points sheets go by the rider's withdrawal flag instead of rank 250, and leave
                // out riders without points in the race.
                if (oWithdrawal.iGet(EROW_Key, roRow.m_iCyclist) != 0 || roRow.m_iValue <= 0)
                    continue;
                m_fn_vCommonCells(strRow, roRow);
                // Two numbers in header order: first what the rider scored in this stage, then the
                // race total from the row itself.
                fn_vNumberCell(strRow, m_fn_iStageValue(roRow.m_iCyclist, _roSheet.m_iClassification));
                fn_vNumberCell(strRow, roRow.m_iValue);
            }
            // The player cell comes last for both kinds, matching the last header.
            m_fn_vPlayerCell(strRow, roRow.m_iCyclist);
            vRows.push_back(std::move(strRow));
        }
        return vRows;
    }

    // Writes the first three columns, rank, full name and team, which both kinds of sheet share.
    void m_fn_vCommonCells(std::string& _rstrRow, const GM2_SClassificationRow& _roRow)
    {
        fn_vNumberCell(_rstrRow, _roRow.m_iRank);
        const std::string strFirst = fn_strXmlText(DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_sz_firstname).szGet(EROW_Key, _roRow.m_iCyclist));
        const std::string strLast = fn_strXmlText(DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _roRow.m_iCyclist));
        fn_vTextCell(_rstrRow, strFirst + " " + strLast);
        // The two-column accessor follows the rider's team id to the team row and reads its name
        // there.
        fn_vTextCell(_rstrRow, fn_strXmlText(DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDteam, DYN_team_gene_sz_name)
                                                 .szGet(EROW_Key, _roRow.m_iCyclist)));
    }

    void m_fn_vPlayerCell(std::string& _rstrRow, int _iCyclist)
    {
        const int iUser = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDteam, DYN_team_fkIDuser).iGet(EROW_Key, _iCyclist);
        // A team without a user still gets an empty cell, so that each row has as many cells as
        // there are headers.
        if (iUser == 0)
        {
            fn_vTextCell(_rstrRow, "");
            return;
        }
        const char* szName = DBS_CAccessor(m_poDatabase, GAM_user_game_sz_login).szGet(EROW_Key, iUser);
        // Building a string_view from a null pointer is undefined, hence the empty text in its
        // place.
        const std::string_view oName = szName != nullptr ? szName : "";
        // One fixed login is shown as the word Player; any other login is written escaped.
        fn_vTextCell(_rstrRow, oName == "Halvern" ? std::string("Player") : fn_strXmlText(szName));
    }

    // The points of the rider's stage row of that kind for this stage (0 without one).
    int m_fn_iStageValue(int _iCyclist, int _iKind)
    {
        // The stage's rows are selected and scanned again for each rider written, so the cost of a
        // points sheet grows with riders times stage rows. A rider who scored in the race but not
        // in this stage gets 0.
        for (const GM2_SClassificationRow& roRow : GM2_fnSelectClassificationRows(m_poDatabase, true, m_iStage, _iKind))
        {
            if (roRow.m_iCyclist == _iCyclist)
                return roRow.m_iValue;
        }
        return 0;
    }

    void m_fn_vSheet(const SSheet& _roSheet)
    {
        // The rows have to exist before the table tag is written, since that tag declares their
        // number.
        const std::vector<std::string> vRows = m_fn_vRows(_roSheet);
        m_strOut += Basic_fnFormat(" <Worksheet ss:Name=\"%s\">\n", _roSheet.m_szName);
        // A sheet of more riders than the usual 200 rows declares them all.
        const int iRowCount = std::max<int>(200, static_cast<int>(vRows.size()) + 1);
        // The one added to the row count is the header row: 180 riders declare 200 rows, 250
        // riders declare 251. Spreadsheet programs can refuse a table holding more rows than it
        // declares. The ten declared columns cover the six at most that are written.
        m_strOut += Basic_fnFormat("  <Table ss:ExpandedColumnCount=\"10\" ss:ExpandedRowCount=\"%d\" x:FullColumns=\"1\" "
                                   "x:FullRows=\"1\" ss:StyleID=\"s21\" ss:DefaultColumnWidth=\"60\">\n",
                                   iRowCount);
        // SpreadsheetML wants the column elements ahead of the first row.
        for (const int iWidth : _roSheet.m_viWidths)
            m_strOut += Basic_fnFormat("   <Column ss:StyleID=\"s21\" ss:Width=\"%d\" ss:AutoFitWidth=\"1\"/>\n", iWidth);
        m_strOut += "   <Row ss:AutoFitHeight=\"1\">\n";
        for (const char* szHeader : _roSheet.m_vszHeaders)
            m_strOut += Basic_fnFormat("    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"String\">%s</Data></Cell>\n", szHeader);
        m_strOut += "   </Row>\n";
        for (const std::string& roRow : vRows)
            m_strOut += "   <Row ss:AutoFitHeight=\"1\">\n" + roRow + "   </Row>\n";
        m_strOut += "  </Table>\n";
        m_strOut += s_szWorksheetOptions;
        m_strOut += " </Worksheet>\n";
    }

    // Borrowed, not owned: the database must outlive the writer.
    DBS_CDatabase* m_poDatabase;
    int m_iStage;
    int m_iRace = 0;
    std::string m_strOut;
};

bool fn_bFileExists(const std::string& _strPath)
{
    // With an error code the test does not throw on a file system error; such a path counts as not
    // existing.
    std::error_code oError;
    return std::filesystem::exists(_strPath, oError);
}

} // namespace

// Splits the seconds into hours, minutes and rounded seconds, then prints from the largest unit
// that is not zero. 3725 gives 1h02'05, 65 gives 1'05 and a gap of 12 gives + 12.
std::string GM2_fnFormatResultTime(float _fSeconds, bool _bGap)
{
    int iHours = static_cast<int>(_fSeconds / 3600.0f);
    const float fRest = std::fmod(_fSeconds, 3600.0f);
    int iMinutes = static_cast<int>(fRest / 60.0f);
    // Adding a half before the truncation rounds to the nearest second, which can yield 60.
    int iSeconds = static_cast<int>(std::fmod(fRest, 60.0f) + 0.5f);
    // The carries run from seconds to minutes to hours, in that order. 3599.6 first splits into 59
    // minutes and 60 seconds, becomes 60 minutes, and ends as 1h00'00.
    if (iSeconds == 60)
    {
        iSeconds = 0;
        ++iMinutes;
    }
    if (iMinutes == 60)
    {
        iMinutes = 0;
        ++iHours;
    }
    // Caps the width of the text; minutes and seconds are kept as they are.
    iHours = std::min(iHours, 999);
    const char* szPrefix = _bGap ? "+ " : "";
    if (iHours >= 1)
        return Basic_fnFormat("%s%ih%02i'%02i", szPrefix, iHours, iMinutes, iSeconds);
    if (iMinutes >= 1)
        return Basic_fnFormat("%s%i'%02i", szPrefix, iMinutes, iSeconds);
    return Basic_fnFormat("%s%i", szPrefix, iSeconds);
}

std::string GM2_fnBuildResultsDocument(DBS_CDatabase* _poDatabase, int _iStage)
{
    return CDocumentWriter(_poDatabase, _iStage).m_fn_strBuild();
}

// Picks a free file name, builds the document and writes it. The folder is joined to the name
// directly, so it must end with a separator. True means the file was written whole and closed; on
// false the path output is left unchanged.
bool GM2_fnExportStageResults(DBS_CDatabase* _poDatabase, int _iStage, const std::string& _strFolder,
                              std::string* _pstrPath)
{
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // The race's and the stage's names share what the file system takes, beside " _ " and the
    // longest ending, " (<count>).xls".
    const std::size_t uiMaxName = fn_uiMaxFileName(_strFolder);
    const std::size_t uiFixed = std::string(" _ ").size() + std::string(" (2147483647).xls").size();
    // The fixed parts take 3 and 17 bytes, so with a limit of 255 each name may use (255 - 20) / 2
    // = 117. When the limit leaves too little room, each name is held to one byte instead of
    // letting the unsigned subtraction wrap.
    const std::size_t uiMaxPart = uiMaxName > uiFixed + 2 ? (uiMaxName - uiFixed) / 2 : 1;
    const std::string strRace =
        fn_strFileNamePart(DBS_CAccessor(_poDatabase, STA_race_gene_sz_name).szGet(EROW_Key, iRace), uiMaxPart);
    const std::string strStage =
        fn_strFileNamePart(DBS_CAccessor(_poDatabase, STA_stage_gene_sz_name).szGet(EROW_Key, _iStage), uiMaxPart);

    // The first export goes into the folder; later ones into its "Exported results/", counted.
    std::string strPath = _strFolder + strRace + " _ " + strStage + ".xls";
    // Existing exports are not overwritten: only a taken name leads to the subfolder.
    if (fn_bFileExists(strPath))
    {
        const std::string strSubFolder = _strFolder + "Exported results/";
        std::error_code oError;
        // The error is not looked at here: without the subfolder the next name does not exist
        // either, the loop ends, and opening the file reports the failure.
        std::filesystem::create_directories(strSubFolder, oError);
        // The first pass always runs, as the plain name is taken, and tries " (1)"; the count
        // rises until a name is free.
        for (int iCount = 1; fn_bFileExists(strPath); ++iCount)
            strPath = strSubFolder + strRace + " _ " + strStage + Basic_fnFormat(" (%d).xls", iCount);
    }

    // Built before the file is opened, so the file exists only for the time of the write.
    const std::string strDocument = GM2_fnBuildResultsDocument(_poDatabase, _iStage);
    // The path is UTF-8 on disk; the reports are in the program's own encoding.
    const std::string strShownPath = Plat_fnUtf8ToCp1252(strPath);
    C_File oResultFile;
    oResultFile.m_fn_eOpen(strPath.c_str(), C_File_eMode_WRITE_TRUNC_BINARY);
    // A failed open returns at once, with nothing to remove.
    if (!VZ_CHECK(oResultFile.m_fn_bIsOpened(), Basic_fnFormat("results export %s could not be created: %s", strShownPath.c_str(),
                                                               Plat_fnErrorText(oResultFile.m_fn_iGetErrno()).c_str())))
        return false;
    // The result is kept instead of tested right away, so that the stream is closed even after a
    // short write.
    const bool bWritten =
        oResultFile.m_fn_iWrite(strDocument.data(), 1, static_cast<int>(strDocument.size())) == static_cast<int>(strDocument.size());
    // What the stream still holds goes to the disk in the close, which may fail too.
    const bool bClosed = oResultFile.m_fn_eClose() == C_File_eError_OK;
    if (!VZ_CHECK(bWritten && bClosed, Basic_fnFormat("results export %s not written whole: %s", strShownPath.c_str(),
                                                      Plat_fnErrorText(oResultFile.m_fn_iGetErrno()).c_str())))
    {
        // No half file left behind.
        std::error_code oError;
        // Comes after the close. A failed removal is not reported, as the export already returns
        // false.
        std::filesystem::remove(strPath, oError);
        return false;
    }
    // The caller may pass null when the path is of no interest.
    if (_pstrPath != nullptr)
        *_pstrPath = strPath;
    return true;
}

// Entry point for the program's own database and the user's export folder: it makes sure the
// folder exists, then hands over to GM2_fnExportStageResults.
bool GM2_fnExportLastResults(int _iStage)
{
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    if (!VZ_CHECK(poResources != nullptr, "results export: no resource manager"))
        return false;
    const std::string strFolder = poResources->m_fn_strGetFolderPath(s_iExportFolderKind);
    std::error_code oError;
    std::filesystem::create_directories(strFolder, oError);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder is already there.
    if (!VZ_CHECK(!oError, Basic_fnFormat("results export: the folder %s cannot be made: %s", strFolder.c_str(),
                                          Plat_fnErrorText(oError.value()).c_str())))
        return false;
    return GM2_fnExportStageResults(GM2_fnGetDatabase(), _iStage, strFolder, nullptr);
}
