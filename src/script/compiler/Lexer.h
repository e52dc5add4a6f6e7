// VM_CLexer: turns one script source file into the tokens of the script language, one at a
// time. Sources are 8-bit texts; a file written on Windows (CR LF) reads like one written here,
// and a UTF-8 byte-order mark at the start is skipped.
#pragma once

#include "script/compiler/Token.h"

#include <cstdint>
#include <string>

class VM_CLexer
{
public:
    // Opens the file and reads its first character. False when it cannot be read or is empty
    // (an empty file counts as not found). _uiFileIndex is the file's string-table index.
    bool Open(std::uint32_t _uiFileIndex, const char* _szPath, int _iKeywordFlag);
    // Opens a text held in memory, as Open does a file.
    bool OpenText(std::uint32_t _uiFileIndex, const std::string& _strName, const std::string& _strText,
                  int _iKeywordFlag);

    // Skips whitespace and fills _poToken with the next token. A lexical error gives a token of
    // kind VM_eToken_Error whose text is the message; the lexer then stands at the end.
    void ReadToken(VM_CToken* _poToken);

    // The counters after the lookahead character.
    int GetLine() const { return m_iLine; }
    int GetColumn() const { return m_iColumn; }
    std::uint32_t GetFileIndex() const { return m_uiFileIndex; }
    const std::string& GetPath() const { return m_strPath; }

private:
    unsigned char m_fn_ucPeek(std::size_t _uiAhead = 0) const
    {
        return m_uiPosition + _uiAhead < m_strText.size() ? static_cast<unsigned char>(m_strText[m_uiPosition + _uiAhead]) : 0;
    }
    // Consumes the lookahead character, counting lines and columns.
    void m_fn_vAdvance();
    bool m_fn_bAtEnd() const { return m_fn_ucPeek() == 0; }

    void m_fn_vReadName(VM_CToken* _poToken, bool _bKeywords);
    void m_fn_vReadNumber(VM_CToken* _poToken);
    void m_fn_vReadExponent(VM_CToken* _poToken);
    void m_fn_vReadString(VM_CToken* _poToken);
    void m_fn_vReadChar(VM_CToken* _poToken);
    void m_fn_vReadDirective(VM_CToken* _poToken);
    void m_fn_vReadSlash(VM_CToken* _poToken);
    // One or two characters: the pair when _cSecond follows, else the single.
    void m_fn_vReadOperator(VM_CToken* _poToken, char _cSecond, VM_ETokenKind _ePair, VM_ETokenKind _eSingle);
    // Makes the token a lexical error and stops the lexer.
    void m_fn_vFail(VM_CToken* _poToken, const std::string& _strMessage);

    std::string m_strText;
    std::size_t m_uiPosition = 0;
    int m_iColumn = 1;
    int m_iLine = 1;
    int m_iKeywordFlag = 0;
    std::uint32_t m_uiFileIndex = 0;
    std::string m_strPath;
};
