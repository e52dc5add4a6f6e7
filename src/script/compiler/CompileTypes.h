// What a script compilation is given and what it gives back: the settings, the outcome and the
// first fatal error in the compiler's own line format.
#pragma once

#include "script/vm/Parser.h"

#include <cstdint>
#include <string>
#include <vector>

struct VM_SCompileSettings
{
    // Candidate folders for the project and every include, in order; empty entries are ignored.
    std::vector<std::string> m_astrIncludeDirectories;
    std::string m_strProjectFile;
    // "print" and "println" are keywords when set.
    int m_iKeywordFlag = 0;
    // Debugger instructions and names are emitted.
    bool m_bDebugCompile = false;
    // Assert statements produce code.
    bool m_bAssert = false;
    // With export names: two passes, the second leaving out what the exports cannot reach.
    bool m_bOptimise = false;
    std::vector<std::string> m_astrExportNames;
    // The code-generation memory's capacity (instructions) and heap (slots); the optimise
    // mode's first pass uses a memory of its own of these sizes.
    std::uint32_t m_uiCodeSize = 0x140000;
    std::uint32_t m_uiHeapSize = 0x4000;
};

struct VM_SCompileError
{
    std::string m_strFile;
    int m_iLine = 0;
    int m_iColumn = 0;
    std::string m_strMessage;

    // "%s(%d): error [%d]: %s\n": file, line, column, message.
    std::string m_fn_strFormat() const;
};
