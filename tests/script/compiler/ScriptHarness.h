// Test support: compiles script sources the way the game does (VM_CParser::Init with the
// compiler plugged in, the compiled file written and loaded again) and calls their exported
// functions.
#pragma once

#include "core/basic/Options.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct ScriptOptions
{
    bool m_bDebugCompile = false;
    // The program's debug option: assert statements are compiled.
    bool m_bAssert = false;
    int m_iKeywordFlag = 0;
    std::vector<std::string> m_astrExports; // optimise mode when not empty
    std::vector<std::string> m_astrIncludeDirectories;
    std::string m_strCompiledFile = "test.cxe";
};

class ScriptHarness
{
public:
    ScriptHarness() { VM_CScriptCompiler::s_fn_vInstall(); }
    ~ScriptHarness()
    {
        m_poParser.reset();
        Basic_fnSetOption(Basic_eOption_Debug, 0);
    }

    static void s_fn_vWriteFile(const std::string& _strPath, const std::string& _strText)
    {
        std::ofstream oFile(_strPath, std::ios::binary);
        oFile << _strText;
    }

    // Writes _strSource as "main.cn" and compiles it as the project; the outcome.
    VM_ECompileStatus m_fn_eCompile(const std::string& _strSource, const ScriptOptions& _roOptions = {})
    {
        s_fn_vWriteFile("main.cn", _strSource);
        return m_fn_eCompileProject("main.cn", _roOptions);
    }

    VM_ECompileStatus m_fn_eCompileProject(const std::string& _strProject, const ScriptOptions& _roOptions = {})
    {
        Basic_fnSetOption(Basic_eOption_Debug, _roOptions.m_bAssert ? 1 : 0);
        m_poParser = std::make_unique<VM_CParser>();
        const bool bOptimise = !_roOptions.m_astrExports.empty();
        m_poParser->Init(_roOptions.m_astrIncludeDirectories, _strProject.c_str(), _roOptions.m_strCompiledFile.c_str(),
                         0x10000, 0x400, 4096, 1, _roOptions.m_bDebugCompile ? 1 : 0, _roOptions.m_iKeywordFlag, 0,
                         bOptimise ? 1 : 0, bOptimise ? &_roOptions.m_astrExports : nullptr);
        return VM_CScriptCompiler::s_fn_eGetLastStatus();
    }

    // The message of the compilation's error ("" when it compiled).
    static std::string s_fn_strError()
    {
        return VM_CScriptCompiler::s_fn_eGetLastStatus() == VM_eCompile_Error ? VM_CScriptCompiler::s_fn_roGetLastError().m_strMessage
                                                                               : std::string();
    }

    Net_CArgument m_fn_oCall(const char* _szName, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        Net_CArgument oResult;
        m_poParser->CallFunction(_szName, static_cast<std::uint32_t>(_aoArgs.size()), _aoArgs.data(), &oResult);
        return oResult;
    }

    std::int32_t m_fn_iCall(const char* _szName, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        const Net_CArgument oResult = m_fn_oCall(_szName, _aoArgs);
        EXPECT_EQ(oResult.GetType(), i32t) << _szName;
        return oResult.m_i32Value;
    }

    // The code bytes of an exported function, from its address on.
    std::vector<std::uint8_t> m_fn_aucCodeOf(const char* _szName, std::size_t _uiLength) const
    {
        const VM_CMemory* poMemory = m_poParser->GetMemory();
        const VM_CMessage* poMessage = poMemory->GetExportInterface()->GetMessage(_szName);
        if (poMessage == nullptr || poMessage->GetFunctionAddress() + _uiLength > poMemory->GetCodeSize())
            return {};
        const std::uint8_t* pucCode = poMemory->GetCode() + poMessage->GetFunctionAddress();
        return {pucCode, pucCode + _uiLength};
    }

    VM_CParser& m_fn_roParser() { return *m_poParser; }
    VM_CMemory& m_fn_roMemory() { return *m_poParser->GetMemory(); }

private:
    std::unique_ptr<VM_CParser> m_poParser;
};
