// The names of sentence files: building them, splitting them, and the two candidate files of one
// part of a sentence (variables resolved by the derived manager).
#include "framework/sound/SoundManager.h"

#include "core/fs/FileTools.h"

#include <cstdio>

namespace {

// Builds and splits sentence file names of the form "NN-V-text.ext", or "NN-text.ext" when
// m_bVariantInNames is off, and that flag has to be the same for both directions.
// LoadSentenceFiles turns one part of a sentence into two candidate names and folders. Plain text
// gives the same built name twice, while text starting with '$' goes through ResolveVariable and
// may pick up a suffix if such a file exists.
bool fnIsDigit(char _c) { return _c >= '0' && _c <= '9'; }

// The folder of the files variables name: the folder of this event holds them.
constexpr const char* s_szVariableEvent = "Trous";

} // namespace

// Sentence 7, digit 2 and text "Goal" with extension "wav" give "07-2-Goal.wav", or "07-Goal.wav"
// without variants. The widths are minimums: a sentence above 99 or a digit above 9 still prints,
// but ParseSentenceFileName would refuse the name.
std::string SoundManager::m_fn_strSentenceFileName(int _iSentence, int _iDigit, const std::string& _strText)
{
    const std::string strExtension = GetSentenceExtension();
    // Two numbers of at most 11 characters each, the dashes and the dot.
    std::string strName(_strText.size() + strExtension.size() + 32, '\0');
    const int iLength = m_bVariantInNames
                            ? std::snprintf(strName.data(), strName.size(), "%02d-%d-%s.%s", _iSentence, _iDigit,
                                            _strText.c_str(), strExtension.c_str())
                            : std::snprintf(strName.data(), strName.size(), "%02d-%s.%s", _iSentence, _strText.c_str(),
                                            strExtension.c_str());
    // Cuts the zero padding off, as snprintf returns the length without the terminator; a negative
    // result gives an empty name.
    strName.resize(iLength > 0 ? static_cast<std::size_t>(iLength) : 0);
    return strName;
}

// Each output may be null. On a name of another form those given are still written, with 0 and an
// empty text, so callers never keep old values.
bool SoundManager::ParseSentenceFileName(const std::string& _strPath, int* _piNumber, int* _piVariant,
                                         std::string* _pstrText)
{
    const std::size_t uiSlash = _strPath.find_last_of("/\\");
    // A view into _strPath, not a copy; without a slash the whole path is the leaf.
    const std::string_view oLeaf = std::string_view(_strPath).substr(uiSlash == std::string::npos ? 0 : uiSlash + 1);
    // "NN-V-" or "NN-", a text of one character at least, and a dot with a three-letter extension.
    const std::size_t uiTextStart = m_bVariantInNames ? 5 : 3;
    // The length test has to stay first, as it makes the indexing after it valid. "07-2-Goal.wav"
    // has 13 characters, more than 5 + 4, and its dot is at 13 - 4 = 9. The extension's letters
    // are not compared with GetSentenceExtension.
    const bool bForm = oLeaf.size() > uiTextStart + 4 && fnIsDigit(oLeaf[0]) && fnIsDigit(oLeaf[1]) && oLeaf[2] == '-' &&
                       (!m_bVariantInNames || (fnIsDigit(oLeaf[3]) && oLeaf[4] == '-')) &&
                       oLeaf[oLeaf.size() - 4] == '.';
    if (_piNumber)
        *_piNumber = bForm ? (oLeaf[0] - '0') * 10 + (oLeaf[1] - '0') : 0;
    if (_piVariant)
        *_piVariant = bForm && m_bVariantInNames ? oLeaf[3] - '0' : 0;
    // For "07-2-Goal.wav" this takes 13 - 4 - 5 = 4 characters from position 5: "Goal".
    if (_pstrText)
        *_pstrText = bForm ? std::string(oLeaf.substr(uiTextStart, oLeaf.size() - 4 - uiTextStart)) : std::string();
    return bForm;
}

int SoundManager::LoadSentenceFiles(const std::string& _strText, const std::string& _strFolder, int _iSentence,
                                    int _iDigit, std::string* _pstrName1, std::string* _pstrFolder1,
                                    std::string* _pstrName2, std::string* _pstrFolder2,
                                    const std::vector<std::string>& _roData)
{
    std::string strName1 = "default";
    std::string strName2 = "default";
    std::string strFolder1 = _strFolder;
    std::string strFolder2 = _strFolder;
    const auto fnWrite = [&] {
        if (_pstrName1)
            *_pstrName1 = strName1;
        if (_pstrName2)
            *_pstrName2 = strName2;
        if (_pstrFolder1)
            *_pstrFolder1 = strFolder1;
        if (_pstrFolder2)
            *_pstrFolder2 = strFolder2;
    };
    // Written before anything can fail, so both returns of 0 leave "default" and the caller's
    // folder in the outputs.
    fnWrite();
    if (_strText.empty())
        return 0;

    if (_strText[0] != '$')
    {
        strName1 = strName2 = m_fn_strSentenceFileName(_iSentence, _iDigit, _strText);
        fnWrite();
        return 1;
    }

    // "$variable$suffix": the variable names the file; the file with the suffix is preferred.
    const std::size_t uiSecond = _strText.find('$', 1);
    // "$Name$_short" splits into the variable "Name" and the suffix "$_short", which keeps its '$'
    // because that is part of the file name. "$Name" alone gives an empty suffix.
    const std::string strVariable = _strText.substr(1, uiSecond == std::string::npos ? std::string::npos : uiSecond - 1);
    const std::string strSuffix = uiSecond == std::string::npos ? std::string() : _strText.substr(uiSecond);
    if (!ResolveVariable(strVariable, _roData, strFolder1, strName1, strFolder2, strName2))
        return 0;
    const std::string strBase = GetEventFolder(s_szVariableEvent) + "/";
    // The folders ResolveVariable leaves are taken as relative to the variable event's folder.
    strFolder1 = strBase + strFolder1;
    strFolder2 = strBase + strFolder2;
    const std::string strExtension = "." + GetSentenceExtension();
    // The disk is only searched when a caller wants a name; folders alone need no lookup.
    if (_pstrName1 || _pstrName2)
    {
        // The pairs hold pointers, so the append reaches strName1 and strName2 themselves. Each
        // candidate is tested in its own folder, and one may gain the suffix while the other stays
        // plain.
        for (auto [pstrName, pstrFolder] : {std::pair{&strName1, &strFolder1}, std::pair{&strName2, &strFolder2}})
            if (!strSuffix.empty() &&
                FS_CFileTools::m_fn_bExists(FS_CPath(*pstrFolder + "/" + *pstrName + strSuffix + strExtension)))
                *pstrName += strSuffix;
        // Added only after the search, which puts the extension behind the suffix itself.
        strName1 += strExtension;
        strName2 += strExtension;
        if (_pstrName1)
            *_pstrName1 = strName1;
        if (_pstrName2)
            *_pstrName2 = strName2;
    }
    if (_pstrFolder1)
        *_pstrFolder1 = strFolder1;
    if (_pstrFolder2)
        *_pstrFolder2 = strFolder2;
    return 1;
}
