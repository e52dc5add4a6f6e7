// The script lexer: token boundaries, numbers, strings, directives, Windows line ends and the
// lexical errors.
#include "script/compiler/Lexer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs short source texts through VM_CLexer and compares the tokens that come out, by kind and
// text, with lists written by hand. fnLex opens a text and reads tokens until the end or the first
// error; the two parameterised suites feed it their tables, one for well-formed input and one for
// input that must end in an error token. Tests that need a real file or token positions drive the
// lexer directly.
struct SLexed
{
    VM_ETokenKind m_eKind;
    std::string m_strText;
    // Compares kind and text, which lets EXPECT_EQ compare whole token vectors at once.
    bool operator==(const SLexed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SLexed; without it a failure would not show the tokens readably.
void PrintTo(const SLexed& _roToken, std::ostream* _poStream)
{
    *_poStream << "{" << static_cast<int>(_roToken.m_eKind) << ", \"" << _roToken.m_strText << "\"}";
}

// Every token of _strText up to the end of the file (not included) or the first error
// (included).
std::vector<SLexed> fnLex(const std::string& _strText, int _iKeywordFlag = 0)
{
    VM_CLexer oLexer;
    std::vector<SLexed> aoTokens;
    // A text that does not open gives the same empty list as a text without tokens, so callers
    // expecting tokens must check for emptiness.
    if (!oLexer.OpenText(0, "test.cn", _strText, _iKeywordFlag))
        return aoTokens;
    VM_CToken oToken;
    // The bound keeps a lexer that never reaches the end from hanging the test; a source of more
    // than 1000 tokens would be cut short here.
    for (int i = 0; i < 1000; ++i)
    {
        oLexer.ReadToken(&oToken);
        if (oToken.GetType() == VM_eToken_EndOfFile)
            break;
        // The token object is reused on each turn, so its text is copied into the list. GetString
        // gives the processed text: a string without quotes and with its escapes resolved, or the
        // message of an error token.
        aoTokens.push_back({oToken.GetType(), oToken.GetString()});
        // Checked after the push, so that the error is the last element of the list, where
        // LexerErrors looks for it.
        if (oToken.GetType() == VM_eToken_Error)
            break;
    }
    return aoTokens;
}

struct STokenCase
{
    // A std::string and not a plain pointer, because one case holds a zero byte in the middle and
    // needs its explicit length of 5.
    std::string m_strSource;
    std::vector<SLexed> m_aoTokens;
};

class LexerTokens : public ::testing::TestWithParam<STokenCase>
{
};

TEST_P(LexerTokens, SplitsTheSourceIntoTheExpectedTokens)
{
    EXPECT_EQ(fnLex(GetParam().m_strSource), GetParam().m_aoTokens) << GetParam().m_strSource;
}

// Most sources end in a space because a name or number that touches the end of the text is an
// error, as the error table shows; a line comment may end there. Operators take the longest known
// token: x<<=y gives << and then =, there being no combined form. An unknown escape loses its
// backslash, so \q reads as q. Directives match by prefix, which makes #trace_onward a trace_on
// whose text is the whole line, while a checkpoint keeps only what follows its name, leading space
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerTokens,
    ::testing::Values(
        STokenCase{"a.b ", {{VM_eToken_Identifier, "a"}, {VM_eToken_Dot, "."}, {VM_eToken_Identifier, "b"}}},
        // A file saved as UTF-8 with a byte-order mark.
        STokenCase{"\xEF\xBB\xBFvar a ", {{VM_eToken_Var, "var"}, {VM_eToken_Identifier, "a"}}},
        STokenCase{"a..b ", {{VM_eToken_Identifier, "a"}, {VM_eToken_DotDot, ".."}, {VM_eToken_Identifier, "b"}}},
        STokenCase{".5 3. ", {{VM_eToken_Float, ".5"}, {VM_eToken_Float, "3."}}},
        STokenCase{"1e5 1e-5 ", {{VM_eToken_Float, "1e5"}, {VM_eToken_Float, "1e-5"}}},
        // Only a lower-case e continues an integer.
        STokenCase{"1E5 ", {{VM_eToken_Integer, "1"}, {VM_eToken_Identifier, "E5"}}},
        STokenCase{"2.5E3 ", {{VM_eToken_Float, "2.5E3"}}},
        STokenCase{"12abc ", {{VM_eToken_Integer, "12"}, {VM_eToken_Identifier, "abc"}}},
        STokenCase{"x<<=y ", {{VM_eToken_Identifier, "x"}, {VM_eToken_ShiftLeft, "<<"}, {VM_eToken_Assign, "="}, {VM_eToken_Identifier, "y"}}},
        STokenCase{"a=!b ", {{VM_eToken_Identifier, "a"}, {VM_eToken_Assign, "="}, {VM_eToken_Not, "!"}, {VM_eToken_Identifier, "b"}}},
        STokenCase{"== != >= <= > < >> || && | & ^ ~ ",
                   {{VM_eToken_Equal, "=="}, {VM_eToken_NotEqual, "!="}, {VM_eToken_GreaterEqual, ">="},
                    {VM_eToken_LessEqual, "<="}, {VM_eToken_Greater, ">"}, {VM_eToken_Less, "<"},
                    {VM_eToken_ShiftRight, ">>"}, {VM_eToken_Or, "||"}, {VM_eToken_And, "&&"},
                    {VM_eToken_BitOr, "|"}, {VM_eToken_BitAnd, "&"}, {VM_eToken_BitXor, "^"}, {VM_eToken_BitNot, "~"}}},
        STokenCase{"( ) { } [ ] : ; , * / % + - ",
                   {{VM_eToken_LeftParen, "("}, {VM_eToken_RightParen, ")"}, {VM_eToken_LeftBrace, "{"},
                    {VM_eToken_RightBrace, "}"}, {VM_eToken_LeftBracket, "["}, {VM_eToken_RightBracket, "]"},
                    {VM_eToken_Colon, ":"}, {VM_eToken_Semicolon, ";"}, {VM_eToken_Comma, ","},
                    {VM_eToken_Star, "*"}, {VM_eToken_Slash, "/"}, {VM_eToken_Percent, "%"},
                    {VM_eToken_Plus, "+"}, {VM_eToken_Minus, "-"}}},
        // A sign is never part of a literal.
        STokenCase{"-5 ", {{VM_eToken_Minus, "-"}, {VM_eToken_Integer, "5"}}},
        STokenCase{"var FOO method $var _x9 ",
                   {{VM_eToken_Var, "var"}, {VM_eToken_Foo, "FOO"}, {VM_eToken_Method, "method"},
                    {VM_eToken_Identifier, "$var"}, {VM_eToken_Identifier, "_x9"}}},
        // Keywords are case-sensitive.
        STokenCase{"Var foo ", {{VM_eToken_Identifier, "Var"}, {VM_eToken_Identifier, "foo"}}},
        STokenCase{"print $print ", {{VM_eToken_Identifier, "print"}, {VM_eToken_Identifier, "$print"}}},
        STokenCase{"\"a\\tb\\\"c\" ", {{VM_eToken_String, "a\tb\"c"}}},
        STokenCase{"\"x\\n\\\\\\q\" ", {{VM_eToken_String, "x\n\\q"}}},
        // A character literal keeps its quotes and escapes as written.
        STokenCase{"'\\n' 'a' '\\'' ", {{VM_eToken_Char, "'\\n'"}, {VM_eToken_Char, "'a'"}, {VM_eToken_Char, "'\\''"}}},
        STokenCase{"a /* b\n c */ d // e\n f ",
                   {{VM_eToken_Identifier, "a"}, {VM_eToken_BlockComment, "/* b\n c */"}, {VM_eToken_Identifier, "d"},
                    {VM_eToken_LineComment, "// e"}, {VM_eToken_Identifier, "f"}}},
        STokenCase{"#trace_on\n#trace_onward x\n#trace_off\n#step_on\n#step_off\n#breakpoint\n#define X\n",
                   {{VM_eToken_TraceOn, "#trace_on"}, {VM_eToken_TraceOn, "#trace_onward x"},
                    {VM_eToken_TraceOff, "#trace_off"}, {VM_eToken_StepOn, "#step_on"}, {VM_eToken_StepOff, "#step_off"},
                    {VM_eToken_Breakpoint, "#breakpoint"}, {VM_eToken_OtherDirective, "#define X"}}},
        STokenCase{"#checkpoint here we are\n", {{VM_eToken_Checkpoint, " here we are"}}},
        // Windows line ends read like Unix ones, inside strings too; a lone CR is whitespace.
        STokenCase{"a\r\nb\rc \"x\r\ny\" ",
                   {{VM_eToken_Identifier, "a"}, {VM_eToken_Identifier, "b"}, {VM_eToken_Identifier, "c"}, {VM_eToken_String, "x\ny"}}},
        // The text ends at a zero byte.
        STokenCase{std::string("a \0 b", 5), {{VM_eToken_Identifier, "a"}}},
        // A file whose last line is a comment without a line end.
        STokenCase{"a // end", {{VM_eToken_Identifier, "a"}, {VM_eToken_LineComment, "// end"}}}));

struct SErrorCase
{
    const char* m_szSource;
    // Compared in full with the text of the error token, so a change of wording in the lexer must
    // be made here too.
    const char* m_szMessage;
};

class LexerErrors : public ::testing::TestWithParam<SErrorCase>
{
};

TEST_P(LexerErrors, EndsWithTheLexicalError)
{
    const std::vector<SLexed> aoTokens = fnLex(GetParam().m_szSource);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // read.
    ASSERT_FALSE(aoTokens.empty());
    // Only the last token is compared; those read before the error, such as x and = in the first
    // case, are left unchecked.
    EXPECT_EQ(aoTokens.back(), (SLexed{VM_eToken_Error, GetParam().m_szMessage})) << GetParam().m_szSource;
}

// Unprintable characters are reported by their unsigned code: byte E9 must give 233, where a
// signed char would give -23. In 1ex the e has already begun an exponent, so the x is an error,
// unlike 12abc in the table above, which splits into a number and a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerErrors,
    ::testing::Values(SErrorCase{"x = \"abc", "Unexpected end of file found while looking for a string constant."},
                      SErrorCase{"x = \"abc\\", "Unexpected end of file found while looking for a string constant."},
                      SErrorCase{"x = 'a", "Unexpected end of file found while looking for a char constant."},
                      SErrorCase{"a /* never closed *", "Unexpected end of file found while looking for the end of a comment."},
                      SErrorCase{"x = 12", "Unexpected end of file found while looking for a number."},
                      SErrorCase{"x = 1e5", "Unexpected end of file found while looking for a number."},
                      SErrorCase{"1.2.3 ", "Syntax Error : can't have two points in a floating point number."},
                      SErrorCase{"1ex ", "SyntaxError looking for a number but found: 'x'"},
                      SErrorCase{"x = y", "Unexpected end of file found after 'y'."},
                      SErrorCase{"a ? b", "Unexpected character '?'."},
                      SErrorCase{"a ` b", "Unexpected character '`'."},
                      SErrorCase{"a \\ b", "Unexpected character '\\'."},
                      SErrorCase{"a \x01 b", "Unexpected character (code 1)."},
                      SErrorCase{"caf\xE9 ", "Unexpected character (code 233)."},
                      // A byte-order mark is skipped only where a file starts.
                      SErrorCase{"a \xEF\xBB\xBF b", "Unexpected character (code 239)."}));

TEST(Lexer, PrintIsAKeywordOnlyWithTheKeywordFlag)
{
    // Both spellings share one token kind, so only the text tells print from println.
    EXPECT_EQ(fnLex("print println ", 1),
              (std::vector<SLexed>{{VM_eToken_Print, "print"}, {VM_eToken_Print, "println"}}));
    EXPECT_EQ(fnLex("$print ", 1), (std::vector<SLexed>{{VM_eToken_Identifier, "$print"}}));
}

TEST(Lexer, AnEmptyOrMissingFileDoesNotOpen)
{
    VM_CLexer oLexer;
    // Closing the temporary stream at once leaves a file that exists with no content, a separate
    // case from the missing one below.
    std::ofstream("empty.cn").close();
    EXPECT_FALSE(oLexer.Open(0, "empty.cn", 0));
    EXPECT_FALSE(oLexer.Open(0, "missing.cn", 0));
    // The temporary stream is destroyed at the end of this statement, which flushes the text
    // before the lexer opens the file.
    std::ofstream("one.cn") << "x ";
    // The same lexer opens a valid file after two refusals, so a failed Open does not spoil it for
    // later use.
    EXPECT_TRUE(oLexer.Open(0, "one.cn", 0));
}

TEST(Lexer, TokensKnowWhereTheyStart)
{
    VM_CLexer oLexer;
    ASSERT_TRUE(oLexer.OpenText(0, "t.cn", "a\r\n  bc\n\td ", 0));
    VM_CToken oToken;
    // Lines and columns count from 1. The CR LF pair makes one line end, two spaces put bc at
    // column 3, and the tab counts as a single column, which puts d at column 2.
    const std::pair<int, int> aoExpected[] = {{1, 1}, {2, 3}, {3, 2}};
    for (const auto& roWhere : aoExpected)
    {
        oLexer.ReadToken(&oToken);
        EXPECT_EQ(oToken.GetLine(), roWhere.first) << oToken.GetText();
        EXPECT_EQ(oToken.GetColumn(), roWhere.second) << oToken.GetText();
    }
}

TEST(Lexer, LongNamesAndStringsAreKeptWhole)
{
    // Lengths far beyond ordinary source text, so that a fixed-size buffer in the lexer would show
    // up as a cut or split token.
    const std::string strName(5000, 'n');
    const std::string strText(100000, 's');
    const std::vector<SLexed> aoTokens = fnLex(strName + " \"" + strText + "\" ");
    ASSERT_EQ(aoTokens.size(), 2u);
    EXPECT_EQ(aoTokens[0].m_strText, strName);
    EXPECT_EQ(aoTokens[1].m_strText, strText);
}

} // namespace
