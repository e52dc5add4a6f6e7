// VM_CToken: the current token of the script compiler, filled by the lexer and read by the
// parser, with the token kinds of the script language.
#pragma once

#include <cstdint>
#include <string>

enum VM_ETokenKind : std::uint32_t
{
    VM_eToken_None = 0,
    VM_eToken_EndOfFile,
    // Literals and names.
    VM_eToken_Integer,
    VM_eToken_Float,
    VM_eToken_String,
    VM_eToken_Char,
    VM_eToken_Identifier,
    // Keywords. "method", "send", "casti" and "castf" are reserved: no construct uses them.
    VM_eToken_Var,
    VM_eToken_Typedef,
    VM_eToken_Func,
    VM_eToken_Extern,
    VM_eToken_Export,
    VM_eToken_Struct,
    VM_eToken_Class,
    VM_eToken_Method,
    VM_eToken_New,
    VM_eToken_Delete,
    VM_eToken_If,
    VM_eToken_Else,
    VM_eToken_While,
    VM_eToken_Return,
    VM_eToken_Foo,
    VM_eToken_True,
    VM_eToken_False,
    VM_eToken_Assert,
    VM_eToken_Include,
    VM_eToken_Message,
    VM_eToken_Interface,
    VM_eToken_Send,
    VM_eToken_Casti,
    VM_eToken_Castf,
    VM_eToken_Print, // "print" and "println", keywords only when the keyword flag is set
    // Arithmetic operators.
    VM_eToken_Star,
    VM_eToken_Slash,
    VM_eToken_Percent,
    VM_eToken_Plus,
    VM_eToken_Minus,
    // Comparison operators.
    VM_eToken_Equal,
    VM_eToken_NotEqual,
    VM_eToken_Greater,
    VM_eToken_GreaterEqual,
    VM_eToken_Less,
    VM_eToken_LessEqual,
    VM_eToken_Assign,
    // Bitwise operators (">>" is never accepted by the grammar, "<<" only in sends).
    VM_eToken_BitOr,
    VM_eToken_BitAnd,
    VM_eToken_BitNot,
    VM_eToken_BitXor,
    VM_eToken_ShiftRight,
    VM_eToken_ShiftLeft,
    // Logical operators.
    VM_eToken_Or,
    VM_eToken_And,
    VM_eToken_Not,
    // Punctuation.
    VM_eToken_LeftParen,
    VM_eToken_RightParen,
    VM_eToken_LeftBrace,
    VM_eToken_RightBrace,
    VM_eToken_LeftBracket,
    VM_eToken_RightBracket,
    VM_eToken_Dot,
    VM_eToken_DotDot,
    VM_eToken_Colon,
    VM_eToken_Semicolon,
    VM_eToken_Comma,
    // Dropped by the parser's NextToken.
    VM_eToken_BlockComment,
    VM_eToken_LineComment,
    // The six debug directives, and any other directive (treated as a line comment).
    VM_eToken_Checkpoint,
    VM_eToken_Breakpoint,
    VM_eToken_TraceOn,
    VM_eToken_TraceOff,
    VM_eToken_StepOn,
    VM_eToken_StepOff,
    VM_eToken_OtherDirective,
    // A lexical error: the text is the message; the compilation ends on it.
    VM_eToken_Error,
};

class VM_CToken
{
public:
    VM_ETokenKind GetType() const { return m_eKind; }
    const char* GetText() const { return m_strText.c_str(); }
    const std::string& GetString() const { return m_strText; }
    // Where the token starts in its file (1-based).
    int GetLine() const { return m_iLine; }
    int GetColumn() const { return m_iColumn; }

    // Kind 0, empty text.
    void Reset()
    {
        m_eKind = VM_eToken_None;
        m_strText.clear();
    }
    void Append(char _cCharacter) { m_strText.push_back(_cCharacter); }
    void SetText(const std::string& _strText) { m_strText = _strText; }
    void SetType(VM_ETokenKind _eKind) { m_eKind = _eKind; }
    void SetPosition(int _iLine, int _iColumn)
    {
        m_iLine = _iLine;
        m_iColumn = _iColumn;
    }

private:
    VM_ETokenKind m_eKind = VM_eToken_None;
    std::string m_strText;
    int m_iLine = 0;
    int m_iColumn = 0;
};
