// VM_CParser, the host's side of the script machine: the compile-or-load decision, the compile
// driver around the plugged-in compiler, the binding of natives and the calls by name.
#include "script/vm/Parser.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/file/FileIterator.h"
#include "script/vm/Memory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// Holds the plugged-in compiler entry, shared by all parsers of the process. Init either loads the
// compiled file into the program memory or goes through Compile, which lets this entry fill a
// separate memory, saves that one and loads the saved form back into the running memory. Natives
// and calls by name are forwarded to that running memory, so Init has to come before them. A
// recompilation that a script asks for is only noted in a flag, and it runs when the host calls
// CompileIfRequested.
VM_tdfnCompileProject g_pfnCompiler = nullptr;

} // namespace

VM_CParser::VM_CParser()
{
    // The debug setting is kept outside the object, so constructing a parser switches it off until
    // an Init sets it again.
    VM_fnSetDebugCompile(0);
}

// Defaulted here and not in the header, because unique_ptr needs the complete VM_CMemory to delete
// it and the header only forward-declares that class.
VM_CParser::~VM_CParser() = default;

VM_tdfnCompileProject VM_CParser::s_fn_pfnSetCompiler(VM_tdfnCompileProject _pfnCompiler)
{
    // The former entry is handed back so that a caller can plug it in again afterwards.
    const VM_tdfnCompileProject pfnPrevious = g_pfnCompiler;
    g_pfnCompiler = _pfnCompiler;
    return pfnPrevious;
}

int VM_CParser::Init(const std::vector<std::string>& _astrIncludeDirectories, const char* _szProjectFile,
                     const char* _szCompiledFile, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize,
                     std::uint32_t _uiStackSize, int _iForceCompile, int _iDebugCompile, int _iKeywordFlag,
                     int _iCompress, int _iOptimise, const std::vector<std::string>* _pastrExportNames)
{
    // A request still pending from before is dropped, since Init loads or compiles anyway.
    m_iCompileRequested = 0;
    m_iAssert = Basic_fnIsDebug() ? 1 : 0;
    m_iOptimise = 0;
    VM_fnSetDebugCompile(_iDebugCompile);
    m_iKeywordFlag = _iKeywordFlag;
    // The old program goes away here together with the natives bound to it, so the host has to
    // bind them again after every Init.
    m_poMemory.reset();

    bool bForce = _iForceCompile != 0;
    m_astrExportNames.clear();
    // Optimise mode needs both the flag and a list; the flag without a list leaves it off. It also
    // forces a compilation, since loading an existing file would make no use of the names.
    if (_iOptimise != 0 && _pastrExportNames != nullptr)
    {
        m_iOptimise = 1;
        m_astrExportNames = *_pastrExportNames;
        bForce = true;
    }

    m_astrIncludeDirectories.clear();
    for (const std::string& rstrDirectory : _astrIncludeDirectories)
        if (!rstrDirectory.empty())
            m_astrIncludeDirectories.push_back(rstrDirectory);
    m_strProjectFile = _szProjectFile != nullptr ? _szProjectFile : "";

    m_strCompiledFile = _szCompiledFile != nullptr ? _szCompiledFile : "";
    // Widened to 64 bits so that tripling cannot wrap: 2,000,000,000 slots become 6,000,000,000,
    // which is then clamped to 4,294,967,295 when the memory is created.
    std::uint64_t uiStackSize = _uiStackSize;
    if (_iDebugCompile != 0)
    {
        m_strCompiledFile += s_szDebugSuffix;
        uiStackSize *= 3;
    }

    m_iCompress = _iCompress;
    m_uiCodeSize = _uiCodeSize;
    m_uiHeapSize = _uiHeapSize;

    m_poMemory = std::make_unique<VM_CMemory>(
        this, static_cast<std::uint32_t>(std::min<std::uint64_t>(uiStackSize, UINT32_MAX)));
    // When forced, the existing file is not even read. Otherwise any load result but VM_LOAD_OK
    // leads to Compile, so without a plugged-in compiler a failed load makes Init return 0.
    if (bForce || m_poMemory->Load(m_strCompiledFile.c_str()) != VM_LOAD_OK)
        return Compile() != 0 ? 1 : 0;
    return 1;
}

int VM_CParser::InitWithDirectory(const char* _szIncludeDirectory, const char* _szProjectFile,
                                  const char* _szCompiledFile, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize,
                                  std::uint32_t _uiStackSize, int _iForceCompile, int _iDebugCompile, int _iKeywordFlag)
{
    // Init drops an empty folder, so no folder means the project is named as it stands.
    const std::vector<std::string> astrIncludeDirectories{_szIncludeDirectory != nullptr ? _szIncludeDirectory : ""};
    return Init(astrIncludeDirectories, _szProjectFile, _szCompiledFile, _uiCodeSize, _uiHeapSize, _uiStackSize,
                _iForceCompile, _iDebugCompile, _iKeywordFlag, 1, 0, nullptr);
}

int VM_CParser::Compile()
{
    if (g_pfnCompiler == nullptr)
    {
        VZ_REPORT("g_pfnCompiler", "no script compiler in this program: nothing compiled");
        return 0;
    }
    if (!VZ_CHECK(m_poMemory != nullptr, "Init must run before Compile"))
        return 0;

    // The compiler's memory is built from the code and heap sizes, whereas Init builds the running
    // one from the stack size. Keeping them apart leaves the running program untouched if the
    // compiler reports an error.
    auto poProgram = std::make_unique<VM_CMemory>(this, m_uiCodeSize, m_uiHeapSize);
    const VM_ECompileStatus eStatus = g_pfnCompiler(this, poProgram.get());
    // Cleared before the status is looked at, so a failed compilation uses the names up as well.
    m_astrExportNames.clear();
    // A program that failed to compile must never replace a good compiled file.
    if (eStatus == VM_eCompile_Error)
    {
        VZ_REPORT("eStatus!=VM_eCompile_Error",
                  Basic_fnFormat("script project %s has errors: nothing compiled", m_strProjectFile.c_str()));
        return 0;
    }
    // Only reported, with no return: the empty program is still saved over the compiled file and
    // loaded.
    if (eStatus == VM_eCompile_NotFound)
        VZ_REPORT("project found",
                  Basic_fnFormat("script project %s not found: the program is empty", m_strProjectFile.c_str()));
    const int iSave = poProgram->Save(m_strCompiledFile.c_str(), m_iCompress);
    // Cleared on every save, and set again only once the load from memory below has worked.
    m_bRunsFromMemory = false;
    if (iSave != 0)
    {
        // The program compiled: it runs all the same, from memory, and the next start
        // compiles it again.
        std::vector<std::uint8_t> aucImage;
        // The image has to be taken before the reset, because its bytes come from poProgram.
        const int iImage = poProgram->SaveToMemory(&aucImage);
        poProgram.reset();
        VZ_REPORT("iSave==0", Basic_fnFormat("compiled script %s could not be written (%d)%s", m_strCompiledFile.c_str(), iSave,
                                             iImage == 0 ? ": the program runs from memory" : ""));
        // Without an image there is nothing to load, so the running memory keeps the program it
        // had.
        if (iImage != 0)
            return 0;
        const int iMemoryLoad = m_poMemory->LoadFromMemory(aucImage, m_strCompiledFile.c_str());
        if (iMemoryLoad != VM_LOAD_OK)
        {
            VZ_REPORT("iLoad==0", Basic_fnFormat("compiled script %s could not be loaded from memory (%d)",
                                                 m_strCompiledFile.c_str(), iMemoryLoad));
            return 0;
        }
        m_bRunsFromMemory = true;
        return 1;
    }
    poProgram.reset();
    // At start-up this fills the empty program; later it is the reload that keeps the
    // globals and the linked natives.
    const int iLoad = m_poMemory->Load(m_strCompiledFile.c_str());
    if (iLoad != VM_LOAD_OK)
    {
        VZ_REPORT("iLoad==0",
                  Basic_fnFormat("compiled script %s could not be loaded (%d)", m_strCompiledFile.c_str(), iLoad));
        return 0;
    }
    return 1;
}

void VM_CParser::CompileIfRequested()
{
    if (m_iCompileRequested == 0)
        return;
    // Cleared before compiling, so that a failed compilation is not repeated at each call and a
    // request made meanwhile is kept for the next one.
    m_iCompileRequested = 0;
    Compile();
}

bool VM_CParser::IsCompiledFileUpToDate(const char* _szSourceDirectory) const
{
    // With an error code, a missing file is answered with false and does not throw.
    std::error_code oError;
    const std::filesystem::file_time_type oWritten = std::filesystem::last_write_time(m_strCompiledFile, oError);
    if (oError || _szSourceDirectory == nullptr)
        return false;
    // The epoch of the file clock depends on the implementation, so the time is moved to the
    // system clock before it is cut to whole seconds.
    const long long llCompiled =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(oWritten).time_since_epoch())
            .count();
    const FileIterator oSources(Basic_fnFormatStd("%s/*.cn*", _szSourceDirectory).c_str(), FileIterator_eKind_Files);
    // An equal time counts as outdated, because the order within one second is lost: 1000 against
    // 1000 gives false, 1001 against 1000 gives true.
    return llCompiled > oSources.m_fn_llGetNewestWriteTime();
}

void VM_CParser::LinkExternalFunction(void* _pContext, const char* _szName, VM_NativeCallback _pfnCallback)
{
    if (!VZ_CHECK(m_poMemory != nullptr,
                  Basic_fnFormat("no program compiled for function %s", _szName != nullptr ? _szName : "")))
        return;
    m_poMemory->LinkExternalFunction(_pContext, _szName, _pfnCallback);
}

void VM_CParser::LinkNative(void* _pContext, const VM_SNative& _roNative)
{
    if (!VZ_CHECK(m_poMemory != nullptr, Basic_fnFormat("no program compiled for function %s",
                                                        _roNative.m_szName != nullptr ? _roNative.m_szName : "")))
        return;
    m_poMemory->LinkNative(_pContext, _roNative);
}

void VM_CParser::CheckExternalFunctionsLinked()
{
    // Before Init there are no externs to check, so this stays silent where the linking calls
    // report.
    if (m_poMemory != nullptr)
        m_poMemory->CheckExternalFunctionsLinked();
}

int VM_CParser::CallFunction(const char* _szName, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                             Net_CArgument* _poResult)
{
    // On this path _poResult is left as the caller passed it.
    if (m_poMemory == nullptr)
    {
        VZ_REPORT("0", Basic_fnFormat("no program compiled for function %s", _szName != nullptr ? _szName : ""));
        return 0;
    }
    return m_poMemory->CallFunction(_szName, _uiNumArgs, _aoArgs, _poResult);
}
