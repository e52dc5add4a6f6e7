// The script lexer: characters to tokens, with the number, string and directive rules of the
// script language and its lexical errors.
#include "script/compiler/Lexer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Cuts a source text held in memory into tokens, one for each ReadToken call. Open reads a file's
// bytes and hands them to OpenText, which normalises the text and resets the position and
// counters, so one of the two must come before ReadToken. ReadToken skips whitespace, stamps the
// token's start and picks a reader by the first character. The readers share m_uiPosition and
// consume through m_fn_vAdvance, which keeps line and column in step. Failures go through
// m_fn_vFail, which moves to the end, so the call after an error yields end of file.
struct SKeyword
{
    const char* m_szText;
    VM_ETokenKind m_eKind;
};

// Compared with the whole name and with case, so "If" stays an identifier. "print" and "println"
// are not listed because they depend on the keyword flag, which m_fn_vReadName tests itself.
constexpr SKeyword g_aoKeywords[] = {
    {"var", VM_eToken_Var},         {"typedef", VM_eToken_Typedef},     {"func", VM_eToken_Func},
    {"extern", VM_eToken_Extern},   {"export", VM_eToken_Export},       {"struct", VM_eToken_Struct},
    {"class", VM_eToken_Class},     {"method", VM_eToken_Method},       {"new", VM_eToken_New},
    {"delete", VM_eToken_Delete},   {"if", VM_eToken_If},               {"else", VM_eToken_Else},
    {"while", VM_eToken_While},     {"return", VM_eToken_Return},       {"FOO", VM_eToken_Foo},
    {"true", VM_eToken_True},       {"false", VM_eToken_False},         {"assert", VM_eToken_Assert},
    {"include", VM_eToken_Include}, {"message", VM_eToken_Message},     {"interface", VM_eToken_Interface},
    {"send", VM_eToken_Send},       {"casti", VM_eToken_Casti},         {"castf", VM_eToken_Castf},
};

// Recognised by the prefix of the directive's text: "#trace_onward" is "#trace_on".
constexpr SKeyword g_aoDirectives[] = {
    {"#checkpoint", VM_eToken_Checkpoint}, {"#breakpoint", VM_eToken_Breakpoint},
    {"#trace_on", VM_eToken_TraceOn},      {"#trace_off", VM_eToken_TraceOff},
    {"#step_on", VM_eToken_StepOn},        {"#step_off", VM_eToken_StepOff},
};

// Letters are the ASCII ones only: a byte of a Windows-1252 accented letter starts no token.
bool fnIsLetter(unsigned char _ucCharacter)
{
    return (_ucCharacter >= 'A' && _ucCharacter <= 'Z') || (_ucCharacter >= 'a' && _ucCharacter <= 'z');
}

bool fnIsDigit(unsigned char _ucCharacter)
{
    return _ucCharacter >= '0' && _ucCharacter <= '9';
}

// Digits count here, but ReadToken sends a leading digit to the number reader, so they only
// continue a name. The 0 that m_fn_ucPeek gives at the end matches none of these, which stops the
// loops built on this test.
bool fnIsNameCharacter(unsigned char _ucCharacter)
{
    return fnIsLetter(_ucCharacter) || fnIsDigit(_ucCharacter) || _ucCharacter == '_';
}

// What a text-mode read gives: every CR LF pair becomes LF, and the text ends at its first
// zero byte.
std::string fnTextModeRead(const std::string& _strBytes)
{
    std::string strText;
    strText.reserve(_strBytes.size());
    for (std::size_t i = 0; i < _strBytes.size(); ++i)
    {
        const char cCharacter = _strBytes[i];
        // m_fn_bAtEnd takes a peeked 0 for the end of the text. Cutting here keeps that true: no
        // zero byte can sit inside m_strText.
        if (cCharacter == 0)
            break;
        // Only the CR is dropped; the LF is copied on the next round, so "a\r\nb" becomes "a\nb".
        // A CR without LF stays in the text and counts as one column.
        if (cCharacter == '\r' && i + 1 < _strBytes.size() && _strBytes[i + 1] == '\n')
            continue;
        strText.push_back(cCharacter);
    }
    return strText;
}

} // namespace

bool VM_CLexer::Open(std::uint32_t _uiFileIndex, const char* _szPath, int _iKeywordFlag)
{
    if (!VZ_CHECK(_szPath != nullptr, "filename null"))
        return false;
    // Only plain files: a device or a pipe named by an include could be endless.
    std::error_code oError;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(_szPath, oError))
        return false;
    // Binary mode delivers the bytes unchanged on every platform, leaving the line-end conversion
    // to fnTextModeRead alone.
    std::ifstream oFile(_szPath, std::ios::binary);
    if (!oFile)
        return false;
    const std::string strBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(); only a real read error does, and a partly
    // read source is then refused.
    if (oFile.bad())
        return false;
    return OpenText(_uiFileIndex, _szPath, strBytes, _iKeywordFlag);
}

bool VM_CLexer::OpenText(std::uint32_t _uiFileIndex, const std::string& _strName, const std::string& _strText,
                         int _iKeywordFlag)
{
    m_strText = fnTextModeRead(_strText);
    // Editors that save UTF-8 may start the file with a byte-order mark: it is no character of
    // the source.
    static constexpr std::string_view s_oByteOrderMark = "\xEF\xBB\xBF";
    // substr shortens itself to the text's length, so a text of fewer than three bytes simply
    // compares unequal.
    if (std::string_view(m_strText).substr(0, s_oByteOrderMark.size()) == s_oByteOrderMark)
        m_strText.erase(0, s_oByteOrderMark.size());
    m_uiPosition = 0;
    m_iLine = 1;
    m_iColumn = 1;
    m_iKeywordFlag = _iKeywordFlag;
    m_uiFileIndex = _uiFileIndex;
    m_strPath = _strName;
    // False also for a text holding nothing but the byte-order mark, or starting with a zero byte.
    return !m_fn_bAtEnd();
}

void VM_CLexer::m_fn_vAdvance()
{
    // Advancing at the end does nothing, so the position never passes the size and the counters
    // stay put.
    if (m_uiPosition >= m_strText.size())
        return;
    if (m_strText[m_uiPosition] == '\n')
    {
        ++m_iLine;
        m_iColumn = 1;
    }
    else
    {
        ++m_iColumn;
    }
    ++m_uiPosition;
}

// The message replaces whatever text the token had gathered, while its line and column still point
// at the token's start. Jumping to the end leaves the lexer's own counters where reading stopped.
// Callers must return straight after this, or they would overwrite the error kind.
void VM_CLexer::m_fn_vFail(VM_CToken* _poToken, const std::string& _strMessage)
{
    _poToken->SetType(VM_eToken_Error);
    _poToken->SetText(_strMessage);
    m_uiPosition = m_strText.size();
}

void VM_CLexer::ReadToken(VM_CToken* _poToken)
{
    // A lone CR (an old Mac line end, or a stray one) is whitespace like the others.
    while (m_fn_ucPeek() == ' ' || m_fn_ucPeek() == '\t' || m_fn_ucPeek() == '\n' || m_fn_ucPeek() == '\r')
        m_fn_vAdvance();

    // The position is taken after the whitespace and before any reader consumes a character, so it
    // marks the token's first character even when the token spans lines. Reset leaves the old
    // position in place, hence the explicit call.
    _poToken->Reset();
    _poToken->SetPosition(m_iLine, m_iColumn);
    if (m_fn_bAtEnd())
    {
        _poToken->SetType(VM_eToken_EndOfFile);
        _poToken->SetText("EOF");
        return;
    }

    const unsigned char ucCharacter = m_fn_ucPeek();
    if (fnIsLetter(ucCharacter) || ucCharacter == '_')
        return m_fn_vReadName(_poToken, true);
    if (fnIsDigit(ucCharacter))
        return m_fn_vReadNumber(_poToken);

    switch (ucCharacter)
    {
    case '$':
        // A "$" name is never a keyword.
        _poToken->Append('$');
        m_fn_vAdvance();
        return m_fn_vReadName(_poToken, false);
    case '.':
        // ".5" is a number, while "." and ".." are punctuation, so the digit must be looked for
        // before the dot is consumed.
        if (fnIsDigit(m_fn_ucPeek(1)))
            return m_fn_vReadNumber(_poToken);
        _poToken->Append('.');
        m_fn_vAdvance();
        if (m_fn_ucPeek() == '.')
        {
            _poToken->Append('.');
            m_fn_vAdvance();
            _poToken->SetType(VM_eToken_DotDot);
        }
        else
        {
            _poToken->SetType(VM_eToken_Dot);
        }
        return;
    case '"':
        return m_fn_vReadString(_poToken);
    case '\'':
        return m_fn_vReadChar(_poToken);
    case '/':
        return m_fn_vReadSlash(_poToken);
    case '#':
        return m_fn_vReadDirective(_poToken);
    case '!':
        return m_fn_vReadOperator(_poToken, '=', VM_eToken_NotEqual, VM_eToken_Not);
    case '=':
        return m_fn_vReadOperator(_poToken, '=', VM_eToken_Equal, VM_eToken_Assign);
    case '<':
        // m_fn_vReadOperator knows a single second character, so the one to expect is chosen here:
        // "<<" when another "<" follows, else "<=" or plain "<". The longest match stops at two
        // characters: "<<=" gives "<<" and then "=".
        if (m_fn_ucPeek(1) == '<')
            return m_fn_vReadOperator(_poToken, '<', VM_eToken_ShiftLeft, VM_eToken_Less);
        return m_fn_vReadOperator(_poToken, '=', VM_eToken_LessEqual, VM_eToken_Less);
    case '>':
        if (m_fn_ucPeek(1) == '>')
            return m_fn_vReadOperator(_poToken, '>', VM_eToken_ShiftRight, VM_eToken_Greater);
        return m_fn_vReadOperator(_poToken, '=', VM_eToken_GreaterEqual, VM_eToken_Greater);
    case '|':
        return m_fn_vReadOperator(_poToken, '|', VM_eToken_Or, VM_eToken_BitOr);
    case '&':
        return m_fn_vReadOperator(_poToken, '&', VM_eToken_And, VM_eToken_BitAnd);
    default:
        break;
    }

    // Characters that form a token by themselves whatever follows; those that can begin a longer
    // token were handled in the switch above.
    static constexpr struct
    {
        char m_cCharacter;
        VM_ETokenKind m_eKind;
    } s_aoSingles[] = {
        {'(', VM_eToken_LeftParen},    {')', VM_eToken_RightParen}, {'{', VM_eToken_LeftBrace},
        {'}', VM_eToken_RightBrace},   {'[', VM_eToken_LeftBracket}, {']', VM_eToken_RightBracket},
        {':', VM_eToken_Colon},        {';', VM_eToken_Semicolon},  {',', VM_eToken_Comma},
        {'*', VM_eToken_Star},         {'+', VM_eToken_Plus},       {'-', VM_eToken_Minus},
        {'%', VM_eToken_Percent},      {'^', VM_eToken_BitXor},     {'~', VM_eToken_BitNot},
    };
    for (const auto& roSingle : s_aoSingles)
    {
        if (roSingle.m_cCharacter == static_cast<char>(ucCharacter))
        {
            _poToken->Append(static_cast<char>(ucCharacter));
            _poToken->SetType(roSingle.m_eKind);
            m_fn_vAdvance();
            return;
        }
    }

    // Only printable ASCII is shown as a character. Anything else is given by its code, so the
    // byte 0xE9 is reported as code 233.
    if (ucCharacter >= 0x21 && ucCharacter < 0x7F)
        m_fn_vFail(_poToken, Basic_fnFormatStd("Unexpected character '%c'.", ucCharacter));
    else
        m_fn_vFail(_poToken, Basic_fnFormatStd("Unexpected character (code %d).", ucCharacter));
}

// The token may already hold the "$" that ReadToken appended, and this adds the name characters
// after it. With _bKeywords false the kind stays identifier, so "$if" is a name.
void VM_CLexer::m_fn_vReadName(VM_CToken* _poToken, bool _bKeywords)
{
    while (fnIsNameCharacter(m_fn_ucPeek()))
    {
        _poToken->Append(static_cast<char>(m_fn_ucPeek()));
        m_fn_vAdvance();
    }
    _poToken->SetType(VM_eToken_Identifier);
    if (_bKeywords)
    {
        for (const SKeyword& roKeyword : g_aoKeywords)
        {
            if (_poToken->GetString() == roKeyword.m_szText)
            {
                _poToken->SetType(roKeyword.m_eKind);
                break;
            }
        }
        // Runs after the table search and overrides the identifier kind set above; with the flag
        // at 0 both words remain ordinary names.
        if (m_iKeywordFlag != 0 && (_poToken->GetString() == "print" || _poToken->GetString() == "println"))
            _poToken->SetType(VM_eToken_Print);
    }
    // No declaration can end a file with a name.
    if (m_fn_bAtEnd())
        m_fn_vFail(_poToken, Basic_fnFormatStd("Unexpected end of file found after '%s'.", _poToken->GetText()));
}

// Entered at a digit, or at a "." that a digit follows, in which case the first loop takes
// nothing. The text is gathered as written and not converted: "12" is an integer, "1.5", ".5" and
// "1." are floats.
void VM_CLexer::m_fn_vReadNumber(VM_CToken* _poToken)
{
    while (fnIsDigit(m_fn_ucPeek()))
    {
        _poToken->Append(static_cast<char>(m_fn_ucPeek()));
        m_fn_vAdvance();
    }
    // Only a lower-case "e" continues an integer part: "1E5" is 1 followed by the name "E5".
    if (m_fn_ucPeek() == 'e')
        return m_fn_vReadExponent(_poToken);
    if (m_fn_ucPeek() != '.')
    {
        _poToken->SetType(VM_eToken_Integer);
        // Like a name, an integer cannot be the last thing in a file; a single line end after it
        // is enough to avoid the error.
        if (m_fn_bAtEnd())
            m_fn_vFail(_poToken, "Unexpected end of file found while looking for a number.");
        return;
    }

    _poToken->Append('.');
    m_fn_vAdvance();
    while (fnIsDigit(m_fn_ucPeek()))
    {
        _poToken->Append(static_cast<char>(m_fn_ucPeek()));
        m_fn_vAdvance();
    }
    // This also catches "1..2": the first dot was taken as the decimal point, so a ".." token
    // needs something between it and a preceding integer.
    if (m_fn_ucPeek() == '.')
        return m_fn_vFail(_poToken, "Syntax Error : can't have two points in a floating point number.");
    // After a decimal point both cases of the letter are accepted, unlike after a bare integer:
    // "1.5E3" is one float.
    if (m_fn_ucPeek() == 'e' || m_fn_ucPeek() == 'E')
        return m_fn_vReadExponent(_poToken);
    _poToken->SetType(VM_eToken_Float);
}

// Called with the "e" or "E" still unread and the mantissa already in the token, so "2e-3" ends up
// whole in the text as a float.
void VM_CLexer::m_fn_vReadExponent(VM_CToken* _poToken)
{
    _poToken->Append(static_cast<char>(m_fn_ucPeek()));
    m_fn_vAdvance();
    const unsigned char ucFirst = m_fn_ucPeek();
    if (ucFirst != '+' && ucFirst != '-' && !fnIsDigit(ucFirst))
    {
        // A peeked 0 means the end of the text and has to be told apart first, as it could not be
        // printed in the other message.
        if (ucFirst == 0)
            return m_fn_vFail(_poToken, "Unexpected end of file found while looking for a number.");
        return m_fn_vFail(_poToken, Basic_fnFormatStd("SyntaxError looking for a number but found: '%c'", ucFirst));
    }
    _poToken->Append(static_cast<char>(ucFirst));
    m_fn_vAdvance();
    while (fnIsDigit(m_fn_ucPeek()))
    {
        _poToken->Append(static_cast<char>(m_fn_ucPeek()));
        m_fn_vAdvance();
    }
    _poToken->SetType(VM_eToken_Float);
    if (m_fn_bAtEnd())
        m_fn_vFail(_poToken, "Unexpected end of file found while looking for a number.");
}

// The surrounding quotes are consumed but not stored, and escapes are already resolved in the
// token's text. Line ends are not special, so a string may run over several lines.
void VM_CLexer::m_fn_vReadString(VM_CToken* _poToken)
{
    m_fn_vAdvance();
    for (;;)
    {
        if (m_fn_bAtEnd())
            return m_fn_vFail(_poToken, "Unexpected end of file found while looking for a string constant.");
        char cCharacter = static_cast<char>(m_fn_ucPeek());
        m_fn_vAdvance();
        // Tested before the escape handling: a quote after a backslash is consumed further down
        // and never reaches this test, so it joins the string.
        if (cCharacter == '"')
            break;
        if (cCharacter == '\\')
        {
            if (m_fn_bAtEnd())
                return m_fn_vFail(_poToken, "Unexpected end of file found while looking for a string constant.");
            cCharacter = static_cast<char>(m_fn_ucPeek());
            m_fn_vAdvance();
            // Any other escaped character stands for itself.
            if (cCharacter == 'n')
                cCharacter = '\n';
            else if (cCharacter == 't')
                cCharacter = '\t';
        }
        _poToken->Append(cCharacter);
    }
    _poToken->SetType(VM_eToken_String);
}

void VM_CLexer::m_fn_vReadChar(VM_CToken* _poToken)
{
    // The text keeps both quotes and the escapes as written.
    _poToken->Append('\'');
    m_fn_vAdvance();
    for (;;)
    {
        if (m_fn_bAtEnd())
            return m_fn_vFail(_poToken, "Unexpected end of file found while looking for a char constant.");
        const char cCharacter = static_cast<char>(m_fn_ucPeek());
        m_fn_vAdvance();
        _poToken->Append(cCharacter);
        // The closing quote is appended before this test, so the text ends with it. The number of
        // characters between the quotes is not checked here.
        if (cCharacter == '\'')
            break;
        if (cCharacter == '\\')
        {
            if (m_fn_bAtEnd())
                return m_fn_vFail(_poToken, "Unexpected end of file found while looking for a char constant.");
            // Taken without the quote test, so in '\'' the middle quote does not end the constant.
            _poToken->Append(static_cast<char>(m_fn_ucPeek()));
            m_fn_vAdvance();
        }
    }
    _poToken->SetType(VM_eToken_Char);
}

void VM_CLexer::m_fn_vReadSlash(VM_CToken* _poToken)
{
    m_fn_vAdvance();
    if (m_fn_ucPeek() == '*')
    {
        _poToken->SetText("/*");
        m_fn_vAdvance();
        for (;;)
        {
            if (m_fn_bAtEnd())
                return m_fn_vFail(_poToken, "Unexpected end of file found while looking for the end of a comment.");
            const char cCharacter = static_cast<char>(m_fn_ucPeek());
            m_fn_vAdvance();
            _poToken->Append(cCharacter);
            if (cCharacter == '*' && m_fn_ucPeek() == '/')
            {
                _poToken->Append('/');
                m_fn_vAdvance();
                break;
            }
        }
        _poToken->SetType(VM_eToken_BlockComment);
        return;
    }
    if (m_fn_ucPeek() == '/')
    {
        // The second slash is still unread and the loop appends it, which makes the text start
        // with "//". The LF is left for ReadToken to skip.
        _poToken->SetText("/");
        while (!m_fn_bAtEnd() && m_fn_ucPeek() != '\n')
        {
            _poToken->Append(static_cast<char>(m_fn_ucPeek()));
            m_fn_vAdvance();
        }
        _poToken->SetType(VM_eToken_LineComment);
        return;
    }
    _poToken->Append('/');
    _poToken->SetType(VM_eToken_Slash);
}

void VM_CLexer::m_fn_vReadDirective(VM_CToken* _poToken)
{
    std::string strLine;
    while (!m_fn_bAtEnd() && m_fn_ucPeek() != '\n')
    {
        strLine.push_back(static_cast<char>(m_fn_ucPeek()));
        m_fn_vAdvance();
    }
    // The default for a line that matches no table entry, with the whole line as its text.
    _poToken->SetType(VM_eToken_OtherDirective);
    _poToken->SetText(strLine);
    for (const SKeyword& roDirective : g_aoDirectives)
    {
        const std::size_t uiLength = std::strlen(roDirective.m_szText);
        // compare clips to the line's length, so a line shorter than the directive is unequal. No
        // entry is a prefix of another, so the order of the table does not matter.
        if (strLine.compare(0, uiLength, roDirective.m_szText) == 0)
        {
            _poToken->SetType(roDirective.m_eKind);
            // A checkpoint keeps what follows its word on the line.
            if (roDirective.m_eKind == VM_eToken_Checkpoint)
                _poToken->SetText(strLine.substr(uiLength));
            return;
        }
    }
}

// The first character is taken as it stands, since ReadToken has already chosen the kinds by it.
// For "!=" the token gets _ePair; for "!x" it gets _eSingle and the "x" stays unread.
void VM_CLexer::m_fn_vReadOperator(VM_CToken* _poToken, char _cSecond, VM_ETokenKind _ePair, VM_ETokenKind _eSingle)
{
    _poToken->Append(static_cast<char>(m_fn_ucPeek()));
    m_fn_vAdvance();
    if (m_fn_ucPeek() == static_cast<unsigned char>(_cSecond))
    {
        _poToken->Append(_cSecond);
        m_fn_vAdvance();
        _poToken->SetType(_ePair);
        return;
    }
    _poToken->SetType(_eSingle);
}
