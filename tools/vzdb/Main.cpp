// vzdb: builds the game's database files from text and writes them back as text.
//
//   vzdb build <folder> <out.cdb> [--plain] [--schema <schema folder>]
//                                              the folder's tables into a database file
//                                              (compressed unless --plain), checked against
//                                              the game's schema when one is given
//   vzdb dump <in.cdb> <folder>                a database file into the folder
//
// The folder holds "_database.txt", the tables in file order, one line each:
//     <table id> TAB <name> [TAB <number of column ids, when not the largest id + 1>]
// optionally preceded by "largest_table_id TAB <id>" ('#' starts a comment line), and one
// "<name>.txt" per table, in UTF-8:
//     line 1   <column id>:<type> per column, TAB between (int, float, string, bool, int8,
//              int16, double, list_float, list_int)
//     line 2   _<column name> per column, as the game's text dump writes it
//     then     one row per line, one cell per column, TAB between: numbers as written by
//              the shortest exact form, bool 0 or 1, texts with \\ \t \n \r \xHH escapes,
//              lists as (a,b,c). Column 1 holds the row's key, a positive integer.
// A folder written by dump builds the same database, and a database dumped after build gives
// the same files. README.md tells more.
#include "DatabaseText.h"
#include "SchemaSource.h"

#include "core/basic/Assert.h"
#include "core/file/TemporaryFile.h"
#include "database/DatabaseData.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {

int g_iNumReports = 0;

int fnUsage()
{
    std::fprintf(stderr, "usage: vzdb build <folder> <out.cdb> [--plain] [--schema <schema folder>]\n"
                         "       vzdb dump <in.cdb> <folder>\n");
    return 2;
}

int fnBuild(const std::string& _strFolder, const std::string& _strFile, bool _bCompress, const std::string& _strSchema)
{
    Vzs_SSchema oSchema;
    std::string strError;
    if (!_strSchema.empty() && !Vzs_fnReadSchema(_strSchema, &oSchema, &strError))
    {
        std::fprintf(stderr, "vzdb: %s/%s\n", _strSchema.c_str(), strError.c_str());
        return 1;
    }
    DBS_CDatabaseData oDatabase(nullptr);
    if (!Vzdb_fnReadFolder(_strFolder, oDatabase, &strError, _strSchema.empty() ? nullptr : &oSchema))
    {
        std::fprintf(stderr, "vzdb: %s/%s\n", _strFolder.c_str(), strError.c_str());
        return 1;
    }
    // A build with reports leaves the database that was there. The save itself writes beside
    // the destination and moves its file over it once whole; the temporary files of builds
    // that were killed are cleared first.
    if (g_iNumReports > 0)
    {
        std::fprintf(stderr, "vzdb: %s left as it was: the build had reports\n", _strFile.c_str());
        return 1;
    }
    const std::filesystem::path oFolder = std::filesystem::absolute(_strFile).parent_path();
    File_fnRemoveStaleTemporaryFiles(oFolder.string());
    if (!oDatabase.Save(_strFile.c_str(), _bCompress))
    {
        std::fprintf(stderr, "vzdb: cannot write %s\n", _strFile.c_str());
        return 1;
    }
    return 0;
}

int fnDump(const std::string& _strFile, const std::string& _strFolder)
{
    // Read as bytes: the game's load would fall back to a "~" backup and restore the file.
    std::vector<char> oBytes;
    std::error_code oError;
    bool bRead = std::filesystem::is_regular_file(_strFile, oError);
    if (bRead)
    {
        // A read that fails half-way throws from the stream buffer.
        try
        {
            std::ifstream oFile(_strFile, std::ios::binary);
            oBytes.assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
            bRead = oFile.good() || oFile.eof();
        }
        catch (const std::ios_base::failure&)
        {
            bRead = false;
        }
    }
    if (!bRead)
    {
        std::fprintf(stderr, "vzdb: cannot read %s: not a readable file\n", _strFile.c_str());
        return 1;
    }
    DBS_CDatabaseData oDatabase(nullptr);
    oDatabase.SetName(_strFile.c_str());
    if (!oDatabase.LoadFromMemory(oBytes.data(), static_cast<unsigned int>(oBytes.size())))
    {
        std::fprintf(stderr, "vzdb: %s is not a database the game would load\n", _strFile.c_str());
        return 1;
    }
    std::string strError;
    if (!Vzdb_fnWriteFolder(oDatabase, _strFolder, &strError, [] { return g_iNumReports; }))
    {
        std::fprintf(stderr, "vzdb: %s\n", strError.c_str());
        return 1;
    }
    if (g_iNumReports > 0)
    {
        std::fprintf(stderr, "vzdb: %s was read with reports: the folder holds what the game loads of it\n",
                     _strFile.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // Every report of the engine reaches the terminal and is counted.
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Plat_fnSetMessageBoxHandler([](const char*, const char* _szText, unsigned) {
        ++g_iNumReports;
        std::string strText = _szText ? _szText : "";
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::fprintf(stderr, "vzdb: report: %s\n", strText.c_str());
        return static_cast<int>(Plat_eAnswer_Ignore);
    });

    const std::vector<std::string> oArgs(_aszArgv + 1, _aszArgv + _iArgc);
    if (oArgs.size() >= 3 && oArgs[0] == "build")
    {
        bool bPlain = false;
        std::string strSchema;
        for (std::size_t i = 3; i < oArgs.size(); ++i)
        {
            if (oArgs[i] == "--plain" && !bPlain)
                bPlain = true;
            else if (oArgs[i] == "--schema" && strSchema.empty() && i + 1 < oArgs.size() && !oArgs[i + 1].empty())
                strSchema = oArgs[++i];
            else
                return fnUsage();
        }
        return fnBuild(oArgs[1], oArgs[2], !bPlain, strSchema);
    }
    if (oArgs.size() == 3 && oArgs[0] == "dump")
        return fnDump(oArgs[1], oArgs[2]);
    return fnUsage();
}
