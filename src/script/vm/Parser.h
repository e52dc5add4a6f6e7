// VM_CParser, the script machine as the host sees it: it loads the compiled program (compiling
// the scripts first when asked or when there is no usable compiled file), binds the natives by
// name, runs exported script functions by name, and recompiles at a safe point when a script
// asks for it.
//
// The compiler itself lives in the compiler library, which plugs into Compile through
// s_fn_pfnSetCompiler: this library only drives it (a fresh code-generation memory, then the
// save and the reload). Without a compiler, Init can only load.
#pragma once

#include "script/vm/DebugCall.h"
#include "script/vm/ExternalFunction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Net_CArgument;
class VM_CMemory;
class VM_CParser;

// What a compilation gave.
enum VM_ECompileStatus
{
    VM_eCompile_Ok = 0,
    VM_eCompile_NotFound = 1, // the project file was found in no candidate folder
    VM_eCompile_Error = 2,    // the sources hold an error: nothing may be saved
};

// The compiler's entry: compiles the parser's project into _poProgram, a fresh code-generation
// memory (both passes in optimise mode), and links it while its symbols still exist.
using VM_tdfnCompileProject = VM_ECompileStatus (*)(VM_CParser* _poParser, VM_CMemory* _poProgram);

class VM_CParser
{
public:
    VM_CParser();
    ~VM_CParser();

    VM_CParser(const VM_CParser&) = delete;
    VM_CParser& operator=(const VM_CParser&) = delete;

    // Loads the compiled program, or compiles first (forced, in optimise mode, or when the
    // compiled file is missing, unreadable or empty). In a debug compile the compiled file's
    // name gets "_debug" appended and the stack three times the slots. 1, or 0 when a needed
    // compilation failed.
    int Init(const std::vector<std::string>& _astrIncludeDirectories, const char* _szProjectFile,
             const char* _szCompiledFile, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize,
             std::uint32_t _uiStackSize, int _iForceCompile, int _iDebugCompile, int _iKeywordFlag, int _iCompress,
             int _iOptimise, const std::vector<std::string>* _pastrExportNames);
    // Init with one include folder (none when empty), a compressed compiled file and no export
    // list.
    int InitWithDirectory(const char* _szIncludeDirectory, const char* _szProjectFile, const char* _szCompiledFile,
                          std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize, std::uint32_t _uiStackSize,
                          int _iForceCompile, int _iDebugCompile, int _iKeywordFlag);
    // Compiles the project, saves the compiled file and loads it into the program memory (a
    // reload, keeping globals and natives, when a program runs already). A missing project
    // gives an empty program. 1 on success, also when the compiled file cannot be saved: the
    // program is then loaded from the compiled bytes in memory (IsRunningFromMemory). 0 when
    // no compiler is plugged in or the sources hold an error: the compiled file and the
    // program are then left as they were.
    int Compile();
    // A script asks for a recompilation; it happens at the host's next CompileIfRequested.
    void RequestCompile() { m_iCompileRequested = 1; }
    // Outside any script call only: recompiles when asked.
    void CompileIfRequested();
    static int IsDebugCompile() { return VM_fnGetDebugCompile(); }
    // True when the compiled file exists and was written after every "*.cn*" file of
    // _szSourceDirectory.
    bool IsCompiledFileUpToDate(const char* _szSourceDirectory) const;

    // Binds a native to the program's extern of that name.
    void LinkExternalFunction(void* _pContext, const char* _szName, VM_NativeCallback _pfnCallback);
    // Binds the row's native to the program's extern of its name.
    void LinkNative(void* _pContext, const VM_SNative& _roNative);
    // Lists the externs still without a native.
    void CheckExternalFunctionsLinked();
    // Runs an exported script function; 0.
    int CallFunction(const char* _szName, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                     Net_CArgument* _poResult);

    // The runtime program memory (null before Init).
    VM_CMemory* GetMemory() const { return m_poMemory.get(); }

    // What a compilation needs to know.
    const std::vector<std::string>& GetIncludeDirectories() const { return m_astrIncludeDirectories; }
    const std::string& GetProjectFile() const { return m_strProjectFile; }
    const std::string& GetCompiledFile() const { return m_strCompiledFile; }
    // Set when the last compilation could not write the compiled file: the program then runs
    // from the compiled bytes kept in memory.
    bool IsRunningFromMemory() const { return m_bRunsFromMemory; }
    std::uint32_t GetCodeSize() const { return m_uiCodeSize; }
    std::uint32_t GetHeapSize() const { return m_uiHeapSize; }
    int GetKeywordFlag() const { return m_iKeywordFlag; }
    int GetCompressFlag() const { return m_iCompress; }
    // Set when Init ran with the debug option: assert statements are compiled.
    int GetAssertFlag() const { return m_iAssert; }
    int GetOptimiseFlag() const { return m_iOptimise; }
    const std::vector<std::string>& GetExportNames() const { return m_astrExportNames; }
    // The optimise mode's roots are used once, by the next compilation.
    void ClearExportNames() { m_astrExportNames.clear(); }

    // Plugs the compiler in (null unplugs it); returns the previous one.
    static VM_tdfnCompileProject s_fn_pfnSetCompiler(VM_tdfnCompileProject _pfnCompiler);

    // The suffix of a debug compile's file name.
    static constexpr const char* s_szDebugSuffix = "_debug";

private:
    int m_iKeywordFlag = 0;
    int m_iCompress = 1;
    int m_iCompileRequested = 0;
    int m_iAssert = 0;
    int m_iOptimise = 0;
    bool m_bRunsFromMemory = false;
    std::unique_ptr<VM_CMemory> m_poMemory;
    std::string m_strProjectFile;
    std::vector<std::string> m_astrIncludeDirectories;
    std::string m_strCompiledFile;
    std::uint32_t m_uiCodeSize = 0;
    std::uint32_t m_uiHeapSize = 0;
    std::vector<std::string> m_astrExportNames;
};
