// CStringTool: splits a command line into arguments, splits a file name into directory and
// file, and gives a file name another extension.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int STRING_TOOL_ARG_NUM_MAX = 255;
constexpr int STRING_TOOL_ARG_LENGTH_MAX = 255;

class CStringTool
{
public:
    CStringTool();

    // Splits the text at blanks (spaces only); a double quote that opens an argument groups
    // words up to the next double quote. Each parse replaces the previous arguments. An
    // argument keeps at most 254 characters and a parse at most 255 arguments: the rest is
    // reported and dropped.
    void m_fn_vParse(const char* _szText);
    int m_fn_iGetArgc() const { return m_iArgc; }
    // Argument _iIndex; an index not below the count is reported, and gives "" outside the
    // buffers.
    const char* m_fn_szGetArg(int _iIndex) const;

    // Every '/' after the first character becomes '\', then the name splits after its last
    // '\' (not counting one at position 0). Without one the directory is "".
    void m_fn_vSplitPath(const char* _FullName, std::string* _pstrDirectory, std::string* _pstrFile);

    // Copies the file name into the destination with the new extension (3 letters at most)
    // in place of its own, or added when it has none. The name ends at its first line feed.
    // Returns the length of the result; a destination too small is reported and the result cut.
    int m_fn_iChangeExtension(char* _szDest, std::size_t _uiDestSize, const char* _filename, const char* _new_ext);
    template <std::size_t N>
    int m_fn_iChangeExtension(char (&_szDest)[N], const char* _filename, const char* _new_ext)
    {
        return m_fn_iChangeExtension(_szDest, N, _filename, _new_ext);
    }

private:
    char* m_fn_szArg(int _iIndex) { return &m_acArgs[static_cast<std::size_t>(_iIndex) * STRING_TOOL_ARG_LENGTH_MAX]; }

    int m_iArgc = 0;
    std::vector<char> m_acArgs;
};
