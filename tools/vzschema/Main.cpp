// vzschema: the game's schema (data/db/schema) made into what code, tools and tests use, and
// the check that the sources use only what the schema holds.
//
//   vzschema header <schema folder> <out.h>          the constants header
//   vzschema registry <schema folder> <out.cpp>      the tables of the schema registry
//   vzschema tables <schema folder> <out folder>     a vzdb text folder: every table, no rows
//   vzschema lint <schema folder> <source root>      the schema check of the source tree
//   vzschema states-header <state table> <out.h>     the state machine's header
//   vzschema states-script <state table> <out.cn>    the scripts' names of the states and actions
//   vzschema states-check <state table> <file.cn>    whether the scripts' file is the table's
//
// A schema or a state table with a fault is refused with its file and line, and nothing is written. Files are
// replaced only when their content changes, so that a build does not recompile for nothing.
// The exit status is 0 on success, 1 on a fault or a finding, 2 on a wrong command line.
#include "SchemaLint.h"
#include "SchemaOutput.h"
#include "SchemaSource.h"
#include "StateTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzschema header <schema folder> <out.h>\n"
                         "       vzschema registry <schema folder> <out.cpp>\n"
                         "       vzschema tables <schema folder> <out folder>\n"
                         "       vzschema lint <schema folder> <source root>\n"
                         "       vzschema states-header <state table> <out.h>\n"
                         "       vzschema states-script <state table> <out.cn>\n"
                         "       vzschema states-check <state table> <file.cn>\n");
    return 2;
}

// Writes the file through a temporary one renamed over it, unless it already holds the text.
bool fnWriteIfChanged(const std::filesystem::path& _oPath, const std::string& _strText)
{
    {
        std::ifstream oOld(_oPath, std::ios::binary);
        if (oOld && std::string(std::istreambuf_iterator<char>(oOld), std::istreambuf_iterator<char>()) == _strText)
            return true;
    }
    std::error_code oError;
    if (_oPath.has_parent_path())
        std::filesystem::create_directories(_oPath.parent_path(), oError);
    std::filesystem::path oTemporary = _oPath;
    oTemporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream oFile(oTemporary, std::ios::binary | std::ios::trunc);
        oFile.write(_strText.data(), static_cast<std::streamsize>(_strText.size()));
        if (!oFile.good())
        {
            oFile.close();
            std::filesystem::remove(oTemporary, oError);
            return false;
        }
    }
    std::filesystem::rename(oTemporary, _oPath, oError);
    if (oError)
        std::filesystem::remove(oTemporary, oError);
    return !oError;
}

int fnWrite(const std::map<std::string, std::string>& _oFiles)
{
    for (const auto& [strPath, strText] : _oFiles)
        if (!fnWriteIfChanged(strPath, strText))
        {
            std::fprintf(stderr, "vzschema: cannot write %s\n", strPath.c_str());
            return 1;
        }
    return 0;
}

std::string fnReadFile(const std::string& _strPath, bool* _pbRead)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    *_pbRead = static_cast<bool>(oFile);
    return *_pbRead ? std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>()) : std::string();
}

// The state table's commands: its header, its scripts' file, and the check that the scripts'
// file in the sources is the one the table gives.
int fnStateCommand(const std::string& _strCommand, const std::string& _strTable, const std::string& _strOut)
{
    bool bRead = false;
    const std::string strText = fnReadFile(_strTable, &bRead);
    if (!bRead)
    {
        std::fprintf(stderr, "vzschema: cannot read %s\n", _strTable.c_str());
        return 1;
    }
    Vzs_SStateTable oTable;
    std::string strError;
    if (!Vzs_fnReadStateTable(strText, &oTable, &strError))
    {
        std::fprintf(stderr, "vzschema: %s: %s\n", _strTable.c_str(), strError.c_str());
        return 1;
    }
    if (_strCommand == "states-header")
        return fnWrite({{_strOut, Vzs_fnMakeStateHeader(oTable)}});
    const std::string strScript = Vzs_fnMakeStateScript(oTable);
    if (_strCommand == "states-script")
        return fnWrite({{_strOut, strScript}});
    if (fnReadFile(_strOut, &bRead) == strScript)
        return 0;
    std::fprintf(stderr, "vzschema: %s is not what %s gives: write it again with `vzschema states-script %s %s`\n", _strOut.c_str(),
                 _strTable.c_str(), _strTable.c_str(), _strOut.c_str());
    return 1;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    const std::vector<std::string> oArgs(_aszArgv + 1, _aszArgv + _iArgc);
    if (oArgs.size() != 3)
        return fnUsage();
    const std::string& strCommand = oArgs[0];
    if (strCommand == "states-header" || strCommand == "states-script" || strCommand == "states-check")
        return fnStateCommand(strCommand, oArgs[1], oArgs[2]);
    if (strCommand != "header" && strCommand != "registry" && strCommand != "tables" && strCommand != "lint")
        return fnUsage();

    Vzs_SSchema oSchema;
    std::string strError;
    if (!Vzs_fnReadSchema(oArgs[1], &oSchema, &strError))
    {
        std::fprintf(stderr, "vzschema: %s/%s\n", oArgs[1].c_str(), strError.c_str());
        return 1;
    }
    if (strCommand == "header")
        return fnWrite({{oArgs[2], Vzs_fnMakeHeader(oSchema)}});
    if (strCommand == "registry")
        return fnWrite({{oArgs[2], Vzs_fnMakeRegistry(oSchema)}});
    if (strCommand == "tables")
    {
        std::map<std::string, std::string> oFiles;
        for (const auto& [strName, strText] : Vzs_fnMakeTableFolder(oSchema))
            oFiles[oArgs[2] + "/" + strName] = strText;
        return fnWrite(oFiles);
    }
    const std::vector<std::string> oFindings = Vzs_fnLintTree(oSchema, oArgs[2]);
    for (const std::string& strFinding : oFindings)
        std::fprintf(stderr, "%s\n", strFinding.c_str());
    return oFindings.empty() ? 0 : 1;
}
