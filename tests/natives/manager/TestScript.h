// Test support for the game library: a script compiled from a text, loaded into a machine of
// its own and linked with the game library's natives, whose exported functions a test calls
// as the game calls the menus' scripts.
#pragma once

#include "natives/manager/GameLibrary.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

class CTestScript
{
public:
    // Compiles the text into "<name>.cno" in the test's folder and loads it; every extern it
    // declares must be a native of the library.
    CTestScript(GameManager_Library& _roLibrary, const std::string& _strName, const std::string& _strText)
        : CTestScript(&_roLibrary, GameManager_Library::s_fn_aoGetNatives(), _strName, _strText)
    {
    }
    // The same over another library's natives, _pContext their context.
    CTestScript(void* _pContext, std::span<const VM_SNative> _aoNatives, const std::string& _strName, const std::string& _strText)
        : m_oMemory(&m_oParser, 1024)
    {
        VM_SCompileSettings oSettings;
        oSettings.m_uiCodeSize = 0x4000;
        oSettings.m_uiHeapSize = 0x400;
        VM_CMemory oProgram(&m_oParser, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        const std::string strFile = _strName + ".cno";
        m_bLoaded = VM_CScriptCompiler::s_fn_eCompileText(&m_oParser, oSettings, &oProgram, _strName + ".cn", _strText) == VM_eCompile_Ok;
        EXPECT_TRUE(m_bLoaded) << VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat();
        m_bLoaded = m_bLoaded && oProgram.Save(strFile.c_str(), 0) == 0 && m_oMemory.Load(strFile.c_str()) == VM_LOAD_OK;
        EXPECT_TRUE(m_bLoaded) << strFile;
        if (!m_bLoaded)
            return;
        for (int i = 0; i < m_oMemory.GetNumExternalFunctions(); ++i)
        {
            const char* szName = m_oMemory.GetExternalFunction(i)->GetName();
            const VM_SNative* poNative = VM_fnFindNative(_aoNatives, szName);
            EXPECT_NE(poNative, nullptr) << szName;
            if (poNative != nullptr)
                m_oMemory.LinkNative(_pContext, *poNative);
        }
    }

    // The result of the exported function.
    Net_CArgument m_fn_oCall(const char* _szFunction, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        Net_CArgument oResult;
        if (m_bLoaded)
            m_oMemory.CallFunction(_szFunction, static_cast<std::uint32_t>(_aoArgs.size()), _aoArgs.data(), &oResult);
        return oResult;
    }

    VM_CParser m_oParser;
    VM_CMemory m_oMemory;
    bool m_bLoaded = false;
};
