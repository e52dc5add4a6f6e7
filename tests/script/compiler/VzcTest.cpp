// vzc as a script author uses it: compile, read the errors, run a function.
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The tests judge vzc from outside, by its exit code, its printed text and the files it leaves.
// The names they pass are relative, so sources and compiled files share the working directory.
SCommandRun fnVzc(const std::string& _strArguments)
{
    return fnRunCommand(std::string(VZV_VZC_PATH) + " " + _strArguments);
}

// The temporary stream is closed at the end of the statement, so the text is on disk before vzc is
// started. Binary mode keeps each "\n" as one byte on every platform.
void fnWrite(const std::string& _strPath, const std::string& _strText)
{
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

TEST(Vzc, CompilesAndRunsAnExportedFunction)
{
    fnWrite("game.cnd", "export func i32x scale(i32x a, f32x b) { FOO a; return a * b; }\n"
                        "export func szx greet(szx who) { return \"hi \" + who; }\n");
    // The words after the function's name are its arguments in order: 6 goes to a and 2.5 to b.
    // The output line "Sortie: 6" carries the value of a.
    const SCommandRun oRun = fnVzc("game.cnd -r scale 6 2.5");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("Sortie: 6"), std::string::npos) << oRun.m_strOutput;
    // The right operand takes the left one's type: 6 * 2.
    EXPECT_NE(oRun.m_strOutput.find("scale = 12"), std::string::npos) << oRun.m_strOutput;
    // Without -o the compiled file takes the project's name with the extension cxe; the next run
    // gives its own name instead.
    EXPECT_TRUE(std::filesystem::exists("game.cxe"));
    // A text result is printed between quotes, unlike the number above.
    const SCommandRun oGreet = fnVzc("-o other.cxe game.cnd -r greet you");
    EXPECT_NE(oGreet.m_strOutput.find("greet = \"hi you\""), std::string::npos) << oGreet.m_strOutput;
    EXPECT_TRUE(std::filesystem::exists("other.cxe"));
}

TEST(Vzc, RunsAScriptWithTheStandardNatives)
{
    // 1234567 becomes "1.234.567", which has 9 characters. substring counts from 0, so start 2
    // skips "1." and count 3 takes "234". The three parts joined by spaces give "1.234.567 9 234".
    fnWrite("natives.cn", "extern func i32x strlen(szx text);\n"
                          "extern func szx substring(szx text, i32x start, i32x count);\n"
                          "extern func szx itoa(i32x value);\n"
                          "extern func szx AddThousandPoint(szx text);\n"
                          "export func szx main()\n"
                          "{\n"
                          "    var szx amount;\n"
                          "    amount = AddThousandPoint(itoa(1234567));\n"
                          "    return amount + \" \" + itoa(strlen(amount)) + \" \" + substring(amount, 2, 3);\n"
                          "}\n");
    const SCommandRun oRun = fnVzc("natives.cn -r main");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("main = \"1.234.567 9 234\""), std::string::npos) << oRun.m_strOutput;
    EXPECT_EQ(oRun.m_strOutput.find("pas de callback"), std::string::npos) << oRun.m_strOutput;
}

TEST(Vzc, PrintsErrorsInTheCompilersFormatAndSavesNothing)
{
    // The faulty expression stands after the first newline, hence the line number 2 expected in
    // the message.
    fnWrite("broken.cn", "var i32x a;\nexport func void f() { a = \"x\" + 1; }\n");
    const SCommandRun oOutcome = fnVzc("broken.cn");
    EXPECT_EQ(oOutcome.m_iExitCode, 1);
    // The message is searched in two pieces, before and after the brackets, so the test leaves
    // open what stands between them.
    EXPECT_NE(oOutcome.m_strOutput.find("broken.cn(2): error ["), std::string::npos) << oOutcome.m_strOutput;
    EXPECT_NE(oOutcome.m_strOutput.find("]: type checking error."), std::string::npos) << oOutcome.m_strOutput;
    EXPECT_FALSE(std::filesystem::exists("broken.cxe"));
}

TEST(Vzc, AnIncludeThatGivesNothingIsAnErrorOfItsLine)
{
    // This makes a directory whose name ends like a script's, for the case of an include that
    // finds a folder.
    std::filesystem::create_directories("lib/folder.cn");
    fnWrite("lib/empty.cn", "");
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szInclude;
        const char* m_szMessage;
    };
    // Each message repeats the name as the script wrote it and, where there is one, the path built
    // from the -I folder, so "gone.cn" is reported with lib/gone.cn.
    const SCase aoCases[] = {
        {"a missing file", "gone.cn", "Cannot include 'gone.cn': no such file (looked for lib/gone.cn)"},
        {"no name", "", "An include names no file."},
        {"a folder", "folder.cn", "Cannot include 'folder.cn': lib/folder.cn is a folder"},
        {"an empty file", "empty.cn", "Cannot include 'empty.cn': lib/empty.cn is empty"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        fnWrite("lib/main.cnd", std::string("var i32x a;\ninclude \"") + roCase.m_szInclude + "\"\nexport func i32x f() { return 1; }\n");
        const SCommandRun oOutcome = fnVzc("-I lib main.cnd");
        EXPECT_EQ(oOutcome.m_iExitCode, 1) << oOutcome.m_strOutput;
        EXPECT_NE(oOutcome.m_strOutput.find("lib/main.cnd(2): error ["), std::string::npos) << oOutcome.m_strOutput;
        EXPECT_NE(oOutcome.m_strOutput.find(roCase.m_szMessage), std::string::npos) << oOutcome.m_strOutput;
        EXPECT_FALSE(std::filesystem::exists("main.cxe"));
    }
}

TEST(Vzc, FindsTheProjectInIncludeFoldersAndListsTheCode)
{
    std::filesystem::create_directories("scripts");
    fnWrite("scripts/main.cn", "include \"lib.cn\"\nexport func i32x f() { return g() + 1; }\n");
    fnWrite("scripts/lib.cn", "func i32x g() { return 41; }\n");
    // Neither file lies in the working directory, so both the project and the file it includes
    // must be found through -I. The include brings in g, and 41 + 1 gives 42.
    const SCommandRun oOutcome = fnVzc("-I scripts -l main.cn -r f");
    EXPECT_EQ(oOutcome.m_iExitCode, 0) << oOutcome.m_strOutput;
    // The word returnValue occurs in neither source, so it can only come from the listing that -l
    // asks for.
    EXPECT_NE(oOutcome.m_strOutput.find("returnValue"), std::string::npos) << oOutcome.m_strOutput;
    EXPECT_NE(oOutcome.m_strOutput.find("f = 42"), std::string::npos) << oOutcome.m_strOutput;
}

TEST(Vzc, ReportsAMissingProjectAndABadCommandLine)
{
    // The exit code tells the causes apart: 2 for a project that is not found, 3 for a command
    // line that cannot be used, against the 1 of a script with errors.
    EXPECT_EQ(fnVzc("missing.cn").m_iExitCode, 2);
    EXPECT_EQ(fnVzc("").m_iExitCode, 3);
    // No test writes a.cn, yet the code is 3 and not 2: the unknown option decides before the
    // missing project does.
    EXPECT_EQ(fnVzc("-x a.cn").m_iExitCode, 3);
}

} // namespace
