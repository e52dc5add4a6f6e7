// VM_CScriptCompiler: the compiler as its hosts see it. It compiles a script project into a
// code-generation memory (one pass, or in optimise mode two passes that leave out what the
// exports cannot reach), plugs itself into VM_CParser, and keeps the outcome of the last
// compilation for the host, which decides what a failure means (the game ends, vzc reports).
#pragma once

#include "script/compiler/CompileTypes.h"

#include <string>
#include <vector>

class VM_CMemory;
class VM_CParser;

class VM_CScriptCompiler
{
public:
    // Compiles the project into _poProgram, a fresh code-generation memory, and links it while
    // the compiler's symbols still exist (a program that failed to compile is left unlinked).
    // _poOwner may be any parser.
    static VM_ECompileStatus s_fn_eCompile(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings,
                                           VM_CMemory* _poProgram);
    // The same with the project given as a text held in memory (tests, fuzzing).
    static VM_ECompileStatus s_fn_eCompileText(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings,
                                               VM_CMemory* _poProgram, const std::string& _strName,
                                               const std::string& _strText);

    // Plugs the compiler into VM_CParser::Compile (what VM_CParser::Init uses).
    static void s_fn_vInstall();
    // The settings a parser's Init gave.
    static VM_SCompileSettings s_fn_oSettingsOf(const VM_CParser& _roParser);

    // The last compilation: its outcome, its error (when the outcome is VM_eCompile_Error)
    // and its warning lines.
    static VM_ECompileStatus s_fn_eGetLastStatus();
    static const VM_SCompileError& s_fn_roGetLastError();
    static const std::vector<std::string>& s_fn_roGetLastWarnings();
};
