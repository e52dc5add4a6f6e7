// Expanding the formula templates for each relief.
#include "SimGen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Turns a table of per-relief values and a set of XML templates into one library for each pair of
// relief and template. The table is parsed first, then each template is expanded once for each
// relief, with the results held in memory. Parameters used along the way are gathered, so that a
// table entry no template mentions stops the run. Only after that are the results compared with
// the files on disk or written over them. Failures come back as false with a message, to which the
// generator adds the file concerned.
const char* const g_aszSimReliefs[5] = {"Flat", "Hill", "Mountain", "Cobble_Flat", "Cobble_Hill"};
// Each name is both a template's file name and the suffix of the files made from it, so a new
// entry needs a template of that name.
const char* const g_aszSimLibraries[5] = {"Main", "BreakAway", "Punchers", "Peloton", "Events"};

namespace {

bool fnReadFile(const std::filesystem::path& _oPath, std::string* _pstrText)
{
    // Binary mode keeps line endings as they are, which the byte-for-byte comparison of check mode
    // relies on.
    std::ifstream oFile(_oPath, std::ios::binary);
    if (!oFile)
        return false;
    std::ostringstream oText;
    oText << oFile.rdbuf();
    *_pstrText = oText.str();
    return true;
}

} // namespace

// Each line holds a name and five values separated by blanks, in the order of the relief names.
// Values stay text and reach the output exactly as typed.
bool Vzsg_fnReadParameters(const std::string& _strText, Vzsg_SParameters* _poParameters, std::string* _pstrError)
{
    std::istringstream oLines(_strText);
    std::string strLine;
    for (int iLine = 1; std::getline(oLines, strLine); ++iLine)
    {
        // Without a '#', find gives npos and the whole line is kept. A line with only a comment
        // ends up with no words and is skipped, though it still counts in the line number.
        strLine = strLine.substr(0, strLine.find('#'));
        std::istringstream oWords(strLine);
        std::vector<std::string> vecWords;
        for (std::string strWord; oWords >> strWord;)
            vecWords.push_back(strWord);
        if (vecWords.empty())
            continue;
        const std::string strName = vecWords.front();
        vecWords.erase(vecWords.begin());
        if (vecWords.size() != std::size(g_aszSimReliefs))
        {
            *_pstrError = "line " + std::to_string(iLine) + ": " + strName + " needs one value for each of the 5 reliefs";
            return false;
        }
        // emplace leaves an existing entry alone and reports it, so a repeated name is an error
        // instead of a silent override.
        if (!_poParameters->m_mapValues.emplace(strName, vecWords).second)
        {
            *_pstrError = "line " + std::to_string(iLine) + ": " + strName + " is given twice";
            return false;
        }
    }
    _poParameters->m_vecReliefs.assign(std::begin(g_aszSimReliefs), std::end(g_aszSimReliefs));
    return true;
}

// Copies the template while replacing each ${name}. With "a=${X};" and the value 3 for this
// relief, it appends "a=", then "3", then the tail ";". The search resumes in the template after
// the brace, so inserted values are not expanded again.
bool Vzsg_fnExpand(const std::string& _strTemplate, const Vzsg_SParameters& _roParameters, int _iRelief,
                   std::string* _pstrOutput, std::vector<std::string>* _pvecUsed, std::string* _pstrError)
{
    std::string strOutput;
    std::size_t uiAt = 0;
    for (std::size_t uiOpen; (uiOpen = _strTemplate.find("${", uiAt)) != std::string::npos;)
    {
        const std::size_t uiClose = _strTemplate.find('}', uiOpen);
        if (uiClose == std::string::npos)
        {
            *_pstrError = "unclosed ${ at offset " + std::to_string(uiOpen);
            return false;
        }
        strOutput.append(_strTemplate, uiAt, uiOpen - uiAt);
        const std::string strName = _strTemplate.substr(uiOpen + 2, uiClose - uiOpen - 2);
        // Keyword is reserved for the relief's name and is not recorded as used, so a table entry
        // of that name would be rejected as unused.
        if (strName == "Keyword")
            strOutput += _roParameters.m_vecReliefs.at(static_cast<std::size_t>(_iRelief));
        else
        {
            const auto itValue = _roParameters.m_mapValues.find(strName);
            if (itValue == _roParameters.m_mapValues.end())
            {
                *_pstrError = "unknown parameter ${" + strName + "}";
                return false;
            }
            strOutput += itValue->second.at(static_cast<std::size_t>(_iRelief));
            _pvecUsed->push_back(strName);
        }
        uiAt = uiClose + 1;
    }
    strOutput.append(_strTemplate, uiAt, std::string::npos);
    *_pstrOutput = std::move(strOutput);
    return true;
}

// In check mode, true means only that the comparison was made; the caller must look at the stale
// list for differences.
bool Vzsg_fnGenerate(const std::string& _strSource, const std::string& _strOutput, bool _bCheck,
                     std::vector<std::string>* _pvecStale, std::string* _pstrError)
{
    const std::filesystem::path oSource(_strSource);
    std::string strTable;
    if (!fnReadFile(oSource / "reliefs.txt", &strTable))
    {
        *_pstrError = (oSource / "reliefs.txt").string() + ": cannot be read";
        return false;
    }
    Vzsg_SParameters oParameters;
    if (!Vzsg_fnReadParameters(strTable, &oParameters, _pstrError))
    {
        *_pstrError = (oSource / "reliefs.txt").string() + ": " + *_pstrError;
        return false;
    }
    // Every file is made before any is written, so that a fault leaves the folder as it was.
    std::vector<std::pair<std::filesystem::path, std::string>> vecFiles;
    std::vector<std::string> vecUsed;
    for (const char* szLibrary : g_aszSimLibraries)
    {
        const std::filesystem::path oTemplate = oSource / "templates" / (std::string(szLibrary) + ".xml");
        std::string strTemplate;
        if (!fnReadFile(oTemplate, &strTemplate))
        {
            *_pstrError = oTemplate.string() + ": cannot be read";
            return false;
        }
        for (int r = 0; r < static_cast<int>(std::size(g_aszSimReliefs)); ++r)
        {
            std::string strText;
            if (!Vzsg_fnExpand(strTemplate, oParameters, r, &strText, &vecUsed, _pstrError))
            {
                *_pstrError = oTemplate.string() + ": " + *_pstrError;
                return false;
            }
            // Relief 3 with the Main template gives Cobble_Flat_Main.xml.
            vecFiles.emplace_back(std::filesystem::path(_strOutput) / (std::string(g_aszSimReliefs[r]) + "_" + szLibrary + ".xml"),
                                  std::move(strText));
        }
    }
    // Names were recorded at each occurrence and for each relief; the set removes the repeats.
    const std::set<std::string> setUsed(vecUsed.begin(), vecUsed.end());
    for (const auto& [strName, vecValues] : oParameters.m_mapValues)
        if (setUsed.count(strName) == 0)
        {
            *_pstrError = "reliefs.txt: parameter " + strName + " is used by no template";
            return false;
        }
    if (_bCheck)
    {
        for (const auto& [oPath, strText] : vecFiles)
        {
            std::string strOld;
            // A library that is absent or unreadable counts as stale too.
            if (!fnReadFile(oPath, &strOld) || strOld != strText)
                _pvecStale->push_back(oPath.string());
        }
        return true;
    }
    std::error_code oError;
    std::filesystem::create_directories(_strOutput, oError);
    for (const auto& [oPath, strText] : vecFiles)
    {
        std::ofstream oFile(oPath, std::ios::binary | std::ios::trunc);
        // Flushing here brings out errors on buffered data while they can still be reported, since
        // the destructor would drop them.
        if (!(oFile << strText) || !oFile.flush())
        {
            *_pstrError = oPath.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}
