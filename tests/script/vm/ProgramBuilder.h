// Test support: hand assembly of small script programs through the emitters and the link pass
// the compiler uses, then the save and load the game does; and a count of report lines.
#pragma once

#include "core/basic/Format.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Calls append to one code memory, so their order is the order of the code: m_fn_poFunction makes
// the symbol, m_fn_vBegin sets its address, the emitters write the body, and then the next
// function may begin. Saving links the program first. The symbols returned belong to the builder
// and must not be used after it is gone.
class ProgramBuilder
{
public:
    explicit ProgramBuilder(std::uint32_t _uiInstructions = 4096, std::uint32_t _uiHeapSize = 64)
        : m_poOwned(std::make_unique<VM_CMemory>(nullptr, _uiInstructions, _uiHeapSize)), m_roProgram(*m_poOwned)
    {
    }
    // Assembles into a code-generation memory of someone else's (a compiler's).
    explicit ProgramBuilder(VM_CMemory& _roProgram) : m_roProgram(_roProgram) {}

    VM_CMemory& m_fn_roCode() { return m_roProgram; }
    std::uint32_t m_fn_uiHere() const { return m_roProgram.GetTopOpcodePointer(); }

    // A function of _uiNumParams parameters (of the given script types, i32x when not given)
    // and _iLocalSize slots for parameters and locals together.
    VM_CSymbol* m_fn_poFunction(const char* _szName, std::uint32_t _uiNumParams, std::int32_t _iLocalSize,
                                const std::vector<std::int32_t>& _aiTypes = {})
    {
        auto poFunction = std::make_unique<VM_CSymbol>(_szName);
        poFunction->SetReference(refCode);
        poFunction->SetLocalSize(_iLocalSize);
        // The table lasts for this call alone, so CopyParameters has to take the parameters over
        // before it goes.
        VM_CSymbolTable oParameters(nullptr, nullptr);
        for (std::uint32_t i = 0; i < _uiNumParams; ++i)
        {
            auto poParameter = new VM_CSymbol(Basic_fnFormat("p%u", i));
            // With fewer types than parameters the rest are i32x: for three parameters and one
            // type, p1 and p2 fall back.
            poParameter->SetType(i < _aiTypes.size() ? _aiTypes[i] : VM_TYPE_I32X);
            poParameter->SetReference(refLocal);
            // Parameters take the local slots from 0 upwards, and _iLocalSize counts them too. A
            // function of two parameters and one local needs 3, and its local is slot 2.
            poParameter->SetAddress(static_cast<std::int32_t>(i));
            oParameters.Add(poParameter);
        }
        poFunction->CopyParameters(oParameters);
        m_apoSymbols.push_back(std::move(poFunction));
        return m_apoSymbols.back().get();
    }

    // The function's body starts here, with its enter instruction.
    void m_fn_vBegin(VM_CSymbol* _poFunction)
    {
        // Must come before the emit: the enter instruction moves the top, and the address has to
        // be that of the enter itself.
        _poFunction->SetAddress(static_cast<std::int32_t>(m_fn_uiHere()));
        _poFunction->SetInitialized(1);
        m_roProgram.EmitSymbol(VM_EOPCODE_enter, _poFunction);
    }
    void m_fn_vExport(VM_CSymbol* _poFunction) { m_roProgram.ExportFunction(_poFunction); }

    // Emits the bare opcode, then fills in its fields through the index it got. A negative value
    // keeps its bit pattern in the unsigned operand, so -1 becomes 0xFFFFFFFF.
    std::uint32_t m_fn_uiFull(VM_EOpcode _eOpcode, std::int32_t _iValue, std::uint8_t _ucType, std::uint8_t _ucKind,
                              std::uint16_t _usSize = 1)
    {
        const std::uint32_t uiAt = m_roProgram.EmitOpcode(_eOpcode);
        m_roProgram.SetOperand(uiAt, static_cast<std::uint32_t>(_iValue));
        m_roProgram.SetInstructionType(uiAt, _ucType);
        m_roProgram.SetInstructionReference(uiAt, _ucKind);
        m_roProgram.SetInstructionSize(uiAt, _usSize);
        return uiAt;
    }
    std::uint32_t m_fn_uiPushInt(std::int32_t _iValue)
    {
        Net_CArgument oValue;
        oValue.Set_i32Value(_iValue);
        return m_roProgram.EmitArgument(VM_EOPCODE_pushConstant, oValue);
    }
    std::uint32_t m_fn_uiPushFloat(float _fValue)
    {
        Net_CArgument oValue;
        oValue.Set_f32Value(_fValue);
        return m_roProgram.EmitArgument(VM_EOPCODE_pushConstant, oValue);
    }
    std::uint32_t m_fn_uiPushString(const char* _szText)
    {
        return m_roProgram.EmitString(VM_EOPCODE_pushString, _szText);
    }
    std::uint32_t m_fn_uiPushLocal(std::int32_t _iSlot)
    {
        return m_fn_uiFull(VM_EOPCODE_push, _iSlot, pointert, refLocal);
    }
    std::uint32_t m_fn_uiStoreLocal(std::int32_t _iSlot)
    {
        return m_fn_uiFull(VM_EOPCODE_store, _iSlot, pointert, refLocal);
    }
    std::uint32_t m_fn_uiPushGlobal(std::int32_t _iSlot)
    {
        // Differs from m_fn_uiPushLocal in refHeap alone, which makes the same slot number mean a
        // global.
        return m_fn_uiFull(VM_EOPCODE_push, _iSlot, pointert, refHeap);
    }
    std::uint32_t m_fn_uiStoreGlobal(std::int32_t _iSlot)
    {
        return m_fn_uiFull(VM_EOPCODE_store, _iSlot, pointert, refHeap);
    }
    std::uint32_t m_fn_uiOp(VM_EOpcode _eOpcode, std::uint32_t _uiValue = 0)
    {
        return m_roProgram.Emit(_eOpcode, _uiValue);
    }
    std::uint32_t m_fn_uiCall(VM_CSymbol* _poFunction) { return m_roProgram.EmitSymbol(VM_EOPCODE_call, _poFunction); }
    std::uint32_t m_fn_uiCallExtern(int _iIndex, std::uint32_t _uiNumArgs)
    {
        return m_roProgram.EmitSized(VM_EOPCODE_callExternal, static_cast<std::uint32_t>(_iIndex), _uiNumArgs);
    }
    std::uint32_t m_fn_uiReturn(VM_CSymbol* _poFunction)
    {
        return m_roProgram.EmitSymbol(VM_EOPCODE_return, _poFunction);
    }
    std::uint32_t m_fn_uiReturnValue(VM_CSymbol* _poFunction)
    {
        return m_roProgram.EmitSymbol(VM_EOPCODE_returnValue, _poFunction);
    }
    // A jump whose target is set later with m_fn_vLand.
    std::uint32_t m_fn_uiJump(VM_EOpcode _eOpcode) { return m_roProgram.Emit(_eOpcode); }
    // Points the jump at the instruction emitted next, so it has to be called before that one is
    // emitted. A jump at 3 landed when the top is 7 goes to 7.
    void m_fn_vLand(std::uint32_t _uiJump) { m_roProgram.SetOperand(_uiJump, m_fn_uiHere()); }

    int m_fn_iExtern(const char* _szName, std::uint32_t _uiNumParams = 0)
    {
        // The new object is handed to the program and the builder keeps no pointer to it. The
        // index returned is what m_fn_uiCallExtern expects.
        auto poFunction = new VM_CExternalFunction(&m_roProgram);
        poFunction->SetName(_szName);
        poFunction->SetNumParameters(_uiNumParams);
        return m_roProgram.AddExternalFunction(poFunction);
    }
    // A global of one slot holding _roValue; returns its heap slot.
    std::int32_t m_fn_iGlobal(const Net_CArgument& _roValue)
    {
        const std::uint32_t uiSlot = m_roProgram.AllocateHeap(1);
        *m_roProgram.GetHeapSlot(uiSlot) = _roValue;
        return static_cast<std::int32_t>(uiSlot);
    }
    std::int32_t m_fn_iGlobalInt(std::int32_t _iValue)
    {
        Net_CArgument oValue;
        oValue.Set_i32Value(_iValue);
        return m_fn_iGlobal(oValue);
    }
    VM_CInterface* m_fn_poInterface(const char* _szName)
    {
        // Added while still empty; the caller puts the messages in through the returned pointer,
        // before the save.
        auto poInterface = new VM_CInterface();
        poInterface->SetName(_szName);
        m_roProgram.AddInterface(poInterface);
        return poInterface;
    }

    // Links (once), saves and loads the program into a new runtime memory.
    std::unique_ptr<VM_CMemory> m_fn_poLoad(std::uint32_t _uiStackSize = 4096, const char* _szFile = "program.cxe",
                                            int _iCompress = 0)
    {
        m_fn_iSave(_szFile, _iCompress);
        auto poMemory = std::make_unique<VM_CMemory>(nullptr, _uiStackSize);
        // An EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. After
        // a failed load the test goes on with the memory it gets.
        EXPECT_EQ(poMemory->Load(_szFile), VM_LOAD_OK);
        return poMemory;
    }
    // A program may be saved several times, plain and packed for example, and the flag keeps Link
    // from running over the same code twice. Code emitted after the first save is therefore not
    // linked.
    void m_fn_vLink()
    {
        if (!m_bLinked)
            m_roProgram.Link();
        m_bLinked = true;
    }
    int m_fn_iSave(const char* _szFile = "program.cxe", int _iCompress = 0)
    {
        m_fn_vLink();
        const int iResult = m_roProgram.Save(_szFile, _iCompress);
        EXPECT_EQ(iResult, 0);
        return iResult;
    }

private:
    // Declared before m_roProgram because members are constructed in this order and the first
    // constructor binds the reference to *m_poOwned. It stays empty when the memory is someone
    // else's.
    std::unique_ptr<VM_CMemory> m_poOwned;
    VM_CMemory& m_roProgram;
    // Held by pointer, so a growing vector does not move the symbols that callers hold.
    std::vector<std::unique_ptr<VM_CSymbol>> m_apoSymbols;
    bool m_bLinked = false;
};

// How many times _strNeedle occurs in _strText.
