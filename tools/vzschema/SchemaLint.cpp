// The schema check: a small C++ tokenizer that finds integer and string literals (comments,
// character literals and raw strings taken into account), a quoted-text scan for content files,
// and the walk over the folders the check covers.
#include "SchemaLint.h"

#include "core/tools/StringFunctions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Checks a source tree against a schema and collects what does not fit as lines of text.
// Vzs_fnLintTree decides which checks a code file gets, then hands code to Vzs_fnLintCode and
// content to Vzs_fnLintContent. Both cut out quoted text and pass it to fnCheckQuoted, which
// filters with fnLooksLikeJoin before Vzs_fnCheckJoin resolves the join. Numbers in code go
// through fnIntegerValue and fnIsSizeOrMask to a lookup in the map from fnConstants. The findings
// are appended to one vector, so the order of the walk is the order of the report.
const char* const g_aszCodeFolders[] = {
    "src/rules", "src/manager", "src/stage", "src/race", "src/game", "src/natives/race", "src/natives/manager", "src/app", "tools",
    "tests/manager", "tests/stage", "tests/race", "tests/game", "tests/app", "tests/gamedata", "tests/tools",
};
// Each of these folders also stands in g_aszCodeFolders, so code files below them get both checks;
// a folder listed only above has its numbers checked but not its joins.
const char* const g_aszGameTestFolders[] = {
    "tests/manager", "tests/stage", "tests/race", "tests/game", "tests/app", "tests/gamedata", "tests/tools",
};
// The content the check covers, and the parts of it that are not the game's own data.
constexpr const char* g_szContentFolder = "data";
// Paths relative to the root, with forward slashes and no slash at the end: Vzs_fnLintTree adds
// that slash before it compares.
const char* const g_aszContentLeftOut[] = {"data/db/sample", "data/db/schema"};

// Written with the dot, as path::extension() returns it. The list below has no dots because it is
// compared with the text after the last dot of a name.
const char* const g_aszCodeExtensions[] = {".cpp", ".h", ".hpp", ".inl", ".cc"};
// The last part of a quoted name that makes it a file name rather than a join.
const char* const g_aszFileExtensions[] = {"txt", "tsv", "cdb", "xml", "cn", "cnd", "cxe", "bin", "tga",
                                           "csv", "md",  "log", "h",   "cpp", "ini", "dat"};
// These let a misspelt table still count as a join, so that it is reported instead of being passed
// over as ordinary text.
const char* const g_aszTablePrefixes[] = {"DYN_", "STA_", "GAM_", "SYS_", "GAT_"};

// Plain ASCII ranges keep the result independent of the locale, and bytes above 127 are no part of
// a name.
bool fnIsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool fnIsIdentifierChar(char c) { return fnIsIdentifierStart(c) || (c >= '0' && c <= '9'); }
bool fnIsDigit(char c) { return c >= '0' && c <= '9'; }

std::string fnWhere(const std::string& _strFile, int _iLine) { return _strFile + ":" + std::to_string(_iLine) + ": "; }

// The column constants of the schema, whole tables and spare columns included, by value.
std::map<std::int64_t, std::string> fnConstants(const Vzs_SSchema& _roSchema)
{
    std::map<std::int64_t, std::string> oConstants;
    for (const Vzs_STable& roTable : _roSchema.m_oTables)
    {
        // Two entries with the same value would leave only the later name in the map, and a
        // finding would show that one.
        oConstants[roTable.GetConstant(VZS_WHOLE_TABLE)] = roTable.m_strName;
        for (const Vzs_SColumn& roColumn : roTable.m_oColumns)
            oConstants[roTable.GetConstant(roColumn.m_iId)] = roTable.m_strName + "_" + roColumn.m_strName;
    }
    return oConstants;
}

// Sizes and masks (powers of two and one below) are far more often what a number means than a
// column: they are left alone.
bool fnIsSizeOrMask(std::int64_t _lValue)
{
    // 64 & 63 is 0 (a power of two) and 255 & 256 is 0 (one below), so both are left alone, as is
    // 0. 100 & 99 is 96 and 100 & 101 is 100, so 100 goes on to the lookup.
    return (_lValue & (_lValue - 1)) == 0 || (_lValue & (_lValue + 1)) == 0;
}

// The value of an integer literal (digit separators and suffixes allowed); false for a
// floating literal or anything else.
bool fnIntegerValue(std::string_view _oToken, std::int64_t* _plValue)
{
    // Separators are dropped first because from_chars would stop at them: 1'000 becomes 1000.
    std::string strDigits;
    for (char c : _oToken)
        if (c != '\'')
            strDigits += c;
    // The prefix picks the base and is cut off, since from_chars does not accept 0x or 0b itself:
    // 0x1F is read as 1F in base 16, 0400 as 400 in base 8, which is 256. A lone 0 stays decimal.
    int iBase = 10;
    std::string_view oDigits = strDigits;
    if (oDigits.size() > 2 && oDigits[0] == '0' && (oDigits[1] == 'x' || oDigits[1] == 'X'))
        iBase = 16, oDigits.remove_prefix(2);
    else if (oDigits.size() > 2 && oDigits[0] == '0' && (oDigits[1] == 'b' || oDigits[1] == 'B'))
        iBase = 2, oDigits.remove_prefix(2);
    else if (oDigits.size() > 1 && oDigits[0] == '0')
        iBase = 8, oDigits.remove_prefix(1);
    std::uint64_t ulValue = 0;
    const std::from_chars_result oResult = std::from_chars(oDigits.data(), oDigits.data() + oDigits.size(), ulValue, iBase);
    // Fails when no digit fits the base (08 leaves 8 for base 8) or when the value does not fit 64
    // bits.
    if (oResult.ec != std::errc())
        return false;
    // What follows must be an integer suffix (u, l, ll, z in any case and order).
    const std::string_view oSuffix(oResult.ptr, static_cast<std::size_t>(oDigits.data() + oDigits.size() - oResult.ptr));
    // This is also what turns floating literals away: 1.5 stops after the 1 and leaves .5, and 1e5
    // leaves e5. Three characters are enough for the longest suffix, ull.
    if (oSuffix.size() > 3 || oSuffix.find_first_not_of("uUlLzZ") != std::string_view::npos)
        return false;
    *_plValue = static_cast<std::int64_t>(ulValue);
    return true;
}

// A quoted text is a join when it is names joined by dots and starts with a table (a table of
// the schema, or a name with a table prefix); a file name ("DYN_cyclist.txt") is not.
bool fnLooksLikeJoin(const Vzs_SSchema& _roSchema, std::string_view _oText)
{
    // A text without a dot is not taken for a join, so a bare table name in quotes goes unchecked.
    const std::size_t uiDot = _oText.find('.');
    if (uiDot == std::string_view::npos || _oText.empty() || _oText.back() == '.')
        return false;
    // True while the next character must begin a name. A dot met in that state means an empty
    // name, as in ".a" or "a..b"; a dot at the end was refused above.
    bool bStart = true;
    for (char c : _oText)
    {
        if (c == '.')
        {
            if (bStart)
                return false;
            bStart = true;
            continue;
        }
        if (bStart ? !fnIsIdentifierStart(c) : !fnIsIdentifierChar(c))
            return false;
        bStart = false;
    }
    // The extension test comes before the table test, because "DYN_cyclist.txt" would otherwise
    // pass on its prefix. The comparison is case-sensitive.
    const std::string_view oLast = _oText.substr(_oText.rfind('.') + 1);
    for (const char* szExtension : g_aszFileExtensions)
        if (oLast == szExtension)
            return false;
    const std::string_view oFirst = _oText.substr(0, uiDot);
    // A table of the schema counts whatever its prefix; the prefixes matter only for names the
    // schema does not know.
    if (_roSchema.FindTable(oFirst) != nullptr)
        return true;
    return std::any_of(std::begin(g_aszTablePrefixes), std::end(g_aszTablePrefixes),
                       [&](const char* _szPrefix) { return oFirst.rfind(_szPrefix, 0) == 0; });
}

void fnCheckQuoted(const Vzs_SSchema& _roSchema, const std::string& _strFile, int _iLine, std::string_view _oText,
                   std::vector<std::string>* _poFindings)
{
    std::string strReason;
    // The filter has to run first: Vzs_fnCheckJoin would complain about nearly any ordinary text,
    // since its first word is no table.
    if (fnLooksLikeJoin(_roSchema, _oText) && !Vzs_fnCheckJoin(_roSchema, _oText, &strReason))
        _poFindings->push_back(fnWhere(_strFile, _iLine) + "join \"" + std::string(_oText) + "\": " + strReason);
}

bool fnReadFile(const std::filesystem::path& _oPath, std::string* _pstrText)
{
    // Binary mode keeps the bytes as they are, which the search for a null byte in Vzs_fnLintTree
    // depends on.
    std::ifstream oFile(_oPath, std::ios::binary);
    if (!oFile)
        return false;
    // assign replaces the old content, so the caller can use one string for file after file.
    _pstrText->assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    return !oFile.bad();
}

bool fnHasExtension(const std::filesystem::path& _oPath, const char* const* _pszBegin, const char* const* _pszEnd)
{
    const std::string strExtension = _oPath.extension().string();
    return std::any_of(_pszBegin, _pszEnd, [&](const char* _szExtension) { return strExtension == _szExtension; });
}

// The regular files below a folder of the root, as paths relative to the root, sorted.
std::vector<std::string> fnFilesBelow(const std::filesystem::path& _oRoot, const std::string& _strFolder)
{
    std::vector<std::string> oFiles;
    // The error_code overloads report trouble here instead of throwing. A missing folder gives an
    // empty list, and a walk that fails ends with the files found so far.
    std::error_code oError;
    if (!std::filesystem::is_directory(_oRoot / _strFolder, oError))
        return oFiles;
    for (std::filesystem::recursive_directory_iterator it(_oRoot / _strFolder, oError), itEnd; !oError && it != itEnd; it.increment(oError))
        if (it->is_regular_file(oError))
            oFiles.push_back(std::filesystem::relative(it->path(), _oRoot, oError).generic_string());
    // Directory order is unspecified; sorting gives the same report on each run.
    std::sort(oFiles.begin(), oFiles.end());
    return oFiles;
}

} // namespace

void Vzs_fnLintCode(const Vzs_SSchema& _roSchema, const std::string& _strFile, std::string_view _oText, bool _bCheckNumbers,
                    bool _bCheckJoins, std::vector<std::string>* _poFindings)
{
    const std::map<std::int64_t, std::string> oConstants = fnConstants(_roSchema);
    // Used only to look for the marker on the line of a number. The index iLine - 1 relies on one
    // piece per '\n', the same count fnAdvance keeps.
    const std::vector<std::string_view> oLines = Basic_fnSplit(_oText, '\n');
    int iLine = 1;
    std::size_t i = 0;
    const std::size_t uiSize = _oText.size();
    // Moves i forward while counting the line ends passed. The scan changes i only through this
    // lambda; setting i directly would put later findings on wrong lines. Targets beyond the end
    // are clipped.
    const auto fnAdvance = [&](std::size_t _uiTo) {
        for (; i < _uiTo && i < uiSize; ++i)
            if (_oText[i] == '\n')
                ++iLine;
    };
    // A string or character literal from its opening quote; returns its text.
    const auto fnQuoted = [&](char _cQuote) {
        const std::size_t uiStart = i + 1;
        std::size_t j = uiStart;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. A line end does, which keeps an unclosed quote from swallowing the rest of the
        // file.
        while (j < uiSize && _oText[j] != _cQuote && _oText[j] != '\n')
            j += _oText[j] == '\\' ? 2 : 1;
        // The skip over a backslash can carry j past the end of the text, hence the min. Escapes
        // stay as written in the returned view.
        const std::string_view oInside = _oText.substr(uiStart, std::min(j, uiSize) - uiStart);
        fnAdvance(j + 1);
        return oInside;
    };
    while (i < uiSize)
    {
        const char c = _oText[i];
        if (c == '/' && i + 1 < uiSize && _oText[i + 1] == '/')
        {
            const std::size_t uiEnd = _oText.find('\n', i);
            fnAdvance(uiEnd == std::string_view::npos ? uiSize : uiEnd);
        }
        else if (c == '/' && i + 1 < uiSize && _oText[i + 1] == '*')
        {
            const std::size_t uiEnd = _oText.find("*/", i + 2);
            fnAdvance(uiEnd == std::string_view::npos ? uiSize : uiEnd + 2);
        }
        else if (fnIsIdentifierStart(c))
        {
            // Names are taken whole, so the digits of int64 are not read as a number. A prefix
            // such as L or u8 is consumed here too, and its quote is met in the next round.
            std::size_t j = i;
            while (j < uiSize && fnIsIdentifierChar(_oText[j]))
                ++j;
            // A raw string: R"delimiter( ... )delimiter", after an optional encoding prefix.
            if (j < uiSize && _oText[j] == '"' && _oText[j - 1] == 'R')
            {
                const std::size_t uiOpen = _oText.find('(', j);
                // For R"x(a)x" the closing text is )x", so quotes and line ends inside do not end
                // the literal. If there is no opening parenthesis this value goes unused, and the
                // scan jumps to the end.
                const std::string strClose = ")" + std::string(_oText.substr(j + 1, uiOpen - j - 1)) + "\"";
                const std::size_t uiClose = uiOpen == std::string_view::npos ? std::string_view::npos : _oText.find(strClose, uiOpen);
                // Kept before advancing, because a raw string may span lines and the finding
                // should name the line where it starts.
                const int iStartLine = iLine;
                fnAdvance(uiClose == std::string_view::npos ? uiSize : uiClose + strClose.size());
                if (_bCheckJoins && uiClose != std::string_view::npos)
                    fnCheckQuoted(_roSchema, _strFile, iStartLine, _oText.substr(uiOpen + 1, uiClose - uiOpen - 1), _poFindings);
            }
            else
                fnAdvance(j);
        }
        else if (c == '"')
        {
            // fnQuoted may pass a line end, so the line is noted first.
            const int iStartLine = iLine;
            const std::string_view oInside = fnQuoted('"');
            if (_bCheckJoins)
                fnCheckQuoted(_roSchema, _strFile, iStartLine, oInside, _poFindings);
        }
        else if (c == '\'')
            fnQuoted('\'');
        else if (fnIsDigit(c) || (c == '.' && i + 1 < uiSize && fnIsDigit(_oText[i + 1])))
        {
            // A preprocessing number: digits, letters, dots, digit separators, exponent signs.
            std::size_t j = i + 1;
            // A quote mark continues the number only when a digit or letter follows, so 1'000
            // stays one token and is not split at a character literal. A sign continues it only
            // after e or p, as in 1e-5. Looking back one character is possible because j starts at
            // i + 1.
            const auto fnContinues = [&](std::size_t _j) {
                const char cNext = _oText[_j];
                return fnIsIdentifierChar(cNext) || cNext == '.' ||
                       (cNext == '\'' && _j + 1 < uiSize && fnIsIdentifierChar(_oText[_j + 1])) ||
                       ((cNext == '+' || cNext == '-') && std::string_view("eEpP").find(_oText[_j - 1]) != std::string_view::npos);
            };
            while (j < uiSize && fnContinues(j))
                ++j;
            std::int64_t lValue = 0;
            // The token carries no minus sign: in -300 the sign was passed as a character of its
            // own, and 300 is looked up.
            if (_bCheckNumbers && fnIntegerValue(_oText.substr(i, j - i), &lValue) && !fnIsSizeOrMask(lValue))
            {
                const auto itConstant = oConstants.find(lValue);
                // The marker may stand anywhere on the line, usually in a comment, and covers all
                // numbers on that line.
                if (itConstant != oConstants.end() && oLines[static_cast<std::size_t>(iLine - 1)].find(VZS_INTENDED_LITERAL) == std::string_view::npos)
                    _poFindings->push_back(fnWhere(_strFile, iLine) + "column constant " + itConstant->second + " written as the number " +
                                           std::string(_oText.substr(i, j - i)));
            }
            fnAdvance(j);
        }
        else
            fnAdvance(i + 1);
    }
}

void Vzs_fnLintContent(const Vzs_SSchema& _roSchema, const std::string& _strFile, std::string_view _oText,
                       std::vector<std::string>* _poFindings)
{
    int iLine = 0;
    for (std::string_view oLine : Basic_fnSplit(_oText, '\n'))
    {
        ++iLine;
        // i stands on an opening quote in each round. Quotes are paired within one line, so an odd
        // quote cannot shift the pairing of later lines.
        for (std::size_t i = oLine.find('"'); i != std::string_view::npos;)
        {
            std::size_t j = i + 1;
            while (j < oLine.size() && oLine[j] != '"')
                j += oLine[j] == '\\' ? 2 : 1;
            // No closing quote on this line: the rest of the line is left unchecked.
            if (j >= oLine.size())
                break;
            const std::string_view oInside = oLine.substr(i + 1, j - i - 1);
            fnCheckQuoted(_roSchema, _strFile, iLine, oInside, _poFindings);
            // A formula switch finds its cases through the table's CONSTANT column.
            const std::string_view oBefore = oLine.substr(0, i);
            // Looks back over blanks for an equals sign, then over blanks again for the name
            // before it. With constant_table = "X" this finds the sign at 15 and cuts the name to
            // its 14 characters.
            const std::size_t uiEquals = oBefore.find_last_not_of(" \t");
            if (uiEquals != std::string_view::npos && oBefore[uiEquals] == '=')
            {
                const std::string_view oAttribute = oBefore.substr(0, oBefore.find_last_not_of(" \t", uiEquals - 1) + 1);
                // 14 is the length of "constant_table". Only the end is compared, so text in front
                // of the name does not matter.
                if (oAttribute.size() >= 14 && oAttribute.substr(oAttribute.size() - 14) == "constant_table")
                {
                    const Vzs_STable* poTable = _roSchema.FindTable(oInside);
                    if (poTable == nullptr)
                        _poFindings->push_back(fnWhere(_strFile, iLine) + "constant_table \"" + std::string(oInside) + "\" is no table");
                    else if (poTable->FindColumn("CONSTANT") == nullptr)
                        _poFindings->push_back(fnWhere(_strFile, iLine) + "constant_table " + poTable->m_strName +
                                               " has no CONSTANT column for the cases to name");
                }
            }
            // Going on behind the closing quote keeps it from being taken for the next opening
            // one.
            i = oLine.find('"', j + 1);
        }
    }
}

std::vector<std::string> Vzs_fnLintTree(const Vzs_SSchema& _roSchema, const std::string& _strRoot)
{
    const std::filesystem::path oRoot(_strRoot);
    // A new entry starts as (false, false) and each loop below sets its own half, so a test file
    // found by both is read and scanned once with both checks on.
    std::map<std::string, std::pair<bool, bool>> oCodeFiles; // file -> (numbers, joins)
    for (const char* szFolder : g_aszCodeFolders)
        for (const std::string& strFile : fnFilesBelow(oRoot, szFolder))
            if (fnHasExtension(strFile, std::begin(g_aszCodeExtensions), std::end(g_aszCodeExtensions)))
                oCodeFiles[strFile].first = true;
    for (const char* szFolder : g_aszGameTestFolders)
        for (const std::string& strFile : fnFilesBelow(oRoot, szFolder))
            if (fnHasExtension(strFile, std::begin(g_aszCodeExtensions), std::end(g_aszCodeExtensions)))
                oCodeFiles[strFile].second = true;

    std::vector<std::string> oFindings;
    std::string strText;
    // The map hands the files over in name order. A file that cannot be read adds no finding.
    for (const auto& [strFile, oChecks] : oCodeFiles)
        if (fnReadFile(oRoot / strFile, &strText))
            Vzs_fnLintCode(_roSchema, strFile, strText, oChecks.first, oChecks.second, &oFindings);
    for (const std::string& strFile : fnFilesBelow(oRoot, g_szContentFolder))
    {
        // The added slash limits the match to the folder itself: "data/db/samples/x" is not left
        // out by "data/db/sample".
        const bool bLeftOut = std::any_of(std::begin(g_aszContentLeftOut), std::end(g_aszContentLeftOut), [&](const char* _szFolder) {
            return strFile.rfind(std::string(_szFolder) + "/", 0) == 0;
        });
        // Binary files (compiled scripts, pictures) hold no joins.
        if (!bLeftOut && fnReadFile(oRoot / strFile, &strText) && strText.find('\0') == std::string::npos)
            Vzs_fnLintContent(_roSchema, strFile, strText, &oFindings);
    }
    return oFindings;
}
