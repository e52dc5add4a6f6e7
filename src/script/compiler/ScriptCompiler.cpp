// The compile driver: one pass, or the optimise mode's two passes around the marking from the
// exports; the plug into VM_CParser; the outcome of the last compilation.
#include "script/compiler/ScriptCompiler.h"

#include "script/compiler/Compiler.h"
#include "script/compiler/DeadSymbols.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"


namespace {

// Runs a compilation and keeps its outcome in one record shared by the whole program. The public
// compile calls and the parser's plug all end in fnCompile, which runs a bookkeeping pass first
// when optimising, then the pass that fills the caller's program, and links the result. fnRecord
// copies status, error and warnings out of the compiler that finished last. The getters read that
// record, so each new compilation replaces what they return.
struct SLastCompilation
{
    VM_ECompileStatus m_eStatus = VM_eCompile_Ok;
    VM_SCompileError m_oError;
    std::vector<std::string> m_astrWarnings;
};

// Created on first use, with the status VM_eCompile_Ok until a compilation has been recorded.
SLastCompilation& fnLast()
{
    static SLastCompilation s_oLast;
    return s_oLast;
}

// _pstrText decides between the two sources: null compiles the project named in the settings,
// otherwise _pstrName must be set as well, since both are dereferenced.
VM_ECompileStatus fnRunPass(VM_CCompiler& _roCompiler, VM_CMemory* _poProgram, const std::string* _pstrName,
                            const std::string* _pstrText)
{
    return _pstrText != nullptr ? _roCompiler.CompileText(_poProgram, *_pstrName, *_pstrText)
                                : _roCompiler.CompileProject(_poProgram);
}

VM_ECompileStatus fnCompile(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings, VM_CMemory* _poProgram,
                            const std::string* _pstrName, const std::string* _pstrText)
{
    SLastCompilation& roLast = fnLast();
    roLast.m_oError = VM_SCompileError();
    roLast.m_astrWarnings.clear();

    // Error and warnings are copied because both compilers are locals of fnCompile and are gone
    // when the host asks.
    auto fnRecord = [&](const VM_CCompiler& _roCompiler, VM_ECompileStatus _eStatus) {
        roLast.m_eStatus = _eStatus;
        roLast.m_oError = _roCompiler.GetError();
        roLast.m_astrWarnings = _roCompiler.GetWarnings();
        return _eStatus;
    };

    // Without roots everything would be dead: an empty export list compiles everything.
    const bool bOptimise = _roSettings.m_bOptimise && !_roSettings.m_astrExportNames.empty();
    // Declared before the compilers that are given its address, so it outlives them both.
    VM_CDeadSymbols oDeadSymbols;
    if (bOptimise)
    {
        VM_CCompiler oFirst(_poOwner, _roSettings);
        oFirst.m_fn_vSetOptimiser(&oDeadSymbols, false);
        VM_ECompileStatus eStatus = VM_eCompile_Ok;
        {
            // The first pass's program only serves the bookkeeping.
            VM_CMemory oFirstProgram(_poOwner, _roSettings.m_uiCodeSize, _roSettings.m_uiHeapSize);
            eStatus = fnRunPass(oFirst, &oFirstProgram, _pstrName, _pstrText);
        }
        // Any status other than VM_eCompile_Ok stops here: the caller's program has not been
        // touched, and the first compiler's error and warnings become the outcome. When this pass
        // succeeds, its warnings are dropped in favour of the second pass's.
        if (eStatus != VM_eCompile_Ok)
            return fnRecord(oFirst, eStatus);
        // Must happen while oFirst exists, because the graph is keyed by pointers to its symbols.
        // The second compiler has symbols of its own, so the result is carried over by name.
        oDeadSymbols.MarkFromExports(*oFirst.GetGlobalSymbols(), _roSettings.m_astrExportNames,
                                     oFirst.GetInitialiserFunctions());
        oDeadSymbols.LogDeadSymbols();
        oDeadSymbols.LogLivingSymbols();
    }

    VM_CCompiler oCompiler(_poOwner, _roSettings);
    if (bOptimise)
        oCompiler.m_fn_vSetOptimiser(&oDeadSymbols, true);
    // The only pass that writes to the caller's program. Without optimising it is also the only
    // pass, and the compiler gets no optimiser.
    const VM_ECompileStatus eStatus = fnRunPass(oCompiler, _poProgram, _pstrName, _pstrText);
    // The program's calls and messages name the compiler's symbols until they are linked.
    if (eStatus != VM_eCompile_Error)
        _poProgram->Link();
    return fnRecord(oCompiler, eStatus);
}

// The plug of VM_CParser::Compile: true only for a program that may be linked and saved.
VM_ECompileStatus fnCompileForParser(VM_CParser* _poParser, VM_CMemory* _poProgram)
{
    // The settings are gathered at each call, so changes made to the parser between two
    // compilations take effect.
    return VM_CScriptCompiler::s_fn_eCompile(_poParser, VM_CScriptCompiler::s_fn_oSettingsOf(*_poParser), _poProgram);
}

} // namespace

VM_ECompileStatus VM_CScriptCompiler::s_fn_eCompile(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings,
                                                    VM_CMemory* _poProgram)
{
    // The two null pointers select the project file as the source in fnRunPass.
    return fnCompile(_poOwner, _roSettings, _poProgram, nullptr, nullptr);
}

VM_ECompileStatus VM_CScriptCompiler::s_fn_eCompileText(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings,
                                                        VM_CMemory* _poProgram, const std::string& _strName,
                                                        const std::string& _strText)
{
    return fnCompile(_poOwner, _roSettings, _poProgram, &_strName, &_strText);
}

void VM_CScriptCompiler::s_fn_vInstall()
{
    // Only registers the function; nothing is compiled until it is called.
    VM_CParser::s_fn_pfnSetCompiler(fnCompileForParser);
}

VM_SCompileSettings VM_CScriptCompiler::s_fn_oSettingsOf(const VM_CParser& _roParser)
{
    VM_SCompileSettings oSettings;
    oSettings.m_astrIncludeDirectories = _roParser.GetIncludeDirectories();
    oSettings.m_strProjectFile = _roParser.GetProjectFile();
    oSettings.m_iKeywordFlag = _roParser.GetKeywordFlag();
    // Asked of the class and not of _roParser, so this setting is shared by all parsers, unlike
    // the others here.
    oSettings.m_bDebugCompile = VM_CParser::IsDebugCompile() != 0;
    oSettings.m_bAssert = _roParser.GetAssertFlag() != 0;
    oSettings.m_bOptimise = _roParser.GetOptimiseFlag() != 0;
    oSettings.m_astrExportNames = _roParser.GetExportNames();
    oSettings.m_uiCodeSize = _roParser.GetCodeSize();
    oSettings.m_uiHeapSize = _roParser.GetHeapSize();
    return oSettings;
}

VM_ECompileStatus VM_CScriptCompiler::s_fn_eGetLastStatus()
{
    return fnLast().m_eStatus;
}

const VM_SCompileError& VM_CScriptCompiler::s_fn_roGetLastError()
{
    // A reference into the shared record: the next compilation clears it at its start, so a caller
    // that needs the error longer must copy it. The same holds for the warnings.
    return fnLast().m_oError;
}

const std::vector<std::string>& VM_CScriptCompiler::s_fn_roGetLastWarnings()
{
    return fnLast().m_astrWarnings;
}
