// StringTokenizer: reads a text word by word, the words being separated by runs of any of the
// delimiter characters the caller names.
#pragma once

#include <string>

class StringTokenizer
{
public:
    // Works on a copy of the text, from its beginning.
    explicit StringTokenizer(const std::string& _strText) : m_strText(_strText) {}

    // Skips the delimiters at the read position, then answers the characters up to the next
    // delimiter (or the end) and stops on that delimiter. "" at the end of the text.
    std::string NextToken(const char* _szDelimiters);
    // Moves over the delimiters at the read position; answers how many there were.
    int SkipDelimiters(const char* _szDelimiters);
    bool IsAtEnd() const { return m_uiPosition >= m_strText.size(); }

private:
    std::string m_strText;
    std::string::size_type m_uiPosition = 0;
};
