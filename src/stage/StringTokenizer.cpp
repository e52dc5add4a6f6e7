// Reading a text word by word.
#include "stage/StringTokenizer.h"

// With the delimiters " =", the text "width = 12.5" gives "width" and leaves the position at 5, on
// the blank; the next call skips three characters and gives "12.5".
std::string StringTokenizer::NextToken(const char* _szDelimiters)
{
    SkipDelimiters(_szDelimiters);
    const std::string::size_type uiBegin = m_uiPosition;
    m_uiPosition = m_strText.find_first_of(_szDelimiters, uiBegin);
    if (m_uiPosition == std::string::npos)
        m_uiPosition = m_strText.size();
    return m_strText.substr(uiBegin, m_uiPosition - uiBegin);
}

int StringTokenizer::SkipDelimiters(const char* _szDelimiters)
{
    const std::string::size_type uiBegin = m_uiPosition;
    m_uiPosition = m_strText.find_first_not_of(_szDelimiters, uiBegin);
    // Without this the position would stay npos, and substr would throw.
    if (m_uiPosition == std::string::npos)
        m_uiPosition = m_strText.size();
    return static_cast<int>(m_uiPosition - uiBegin);
}
