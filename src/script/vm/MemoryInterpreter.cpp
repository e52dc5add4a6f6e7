// The script interpreter: Execute with its dispatch loop (one switch over the opcodes, operands
// decoded in place, nothing allocated but strings and objects), and the host's call by name.
//
// Every check that guards memory is made whatever the assertion mode. A fault the program can
// go on from (an index out of bound, a null object) is reported and gives an empty value; a
// fault it cannot (the stack full or exhausted, an address outside heap, stack or code, a call
// frame that its enter or return finds damaged) abandons the current Execute back to its entry
// with an empty result.
#include "script/vm/Memory.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/Debug.h"
#include "platform/Endian.h"
#include "script/table/Symbol.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Interface.h"
#include "script/vm/Parser.h"
#include "script/vm/SlotAccess.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// An immediate constant of the full layout, or an empty slot (reported) for a type that no
// compiler writes.
inline void fnSetConstant(Net_CArgument& _roSlot, const std::uint8_t* _pInstruction)
{
    // The operands sit at fixed offsets after the opcode byte: the value in bytes 1 to 4, the type
    // in byte 5, the pointer kind in byte 6 and 16 bits of pointer information in bytes 7 and 8.
    // push, pushConstant, pushIndexed and pushObject share this layout, so moving a field here
    // means moving it in those cases too.
    const std::uint8_t ucType = _pInstruction[5];
    const std::uint32_t uiValue = Plat_fnReadU32(_pInstruction + 1);
    if (!VM_fnIsConstantType(ucType, uiValue))
    {
        VZ_REPORT("type==eNoType||type==i32t||type==f32t||type==pointert", "bad constant type");
        VM_fnClear(_roSlot);
        return;
    }
    // A slot that holds a text goes through Reset before its words are replaced. The other types
    // are overwritten as they stand.
    if (_roSlot.m_eType == szt)
        _roSlot.Reset();
    VM_fnPutWords(_roSlot, VM_fnNumberCell(uiValue),
                  VM_fnTypeWord(ucType, _pInstruction[6], Plat_fnReadU16(_pInstruction + 7)));
}

inline const char* fnText(Net_CArgument& _roSlot)
{
    // Callers copy the text or finish with it before they change the slot, because the pointer may
    // not outlive that change.
    return _roSlot.Get_szValue();
}

} // namespace

// Runs one script function from the host and gives its result through _poResult; the return value
// is 0 on every path, so it tells nothing about success. The call is laid out as the call opcode
// would do it. With the stack pointer at 10 and two arguments, these take slots 10 and 11, the
// saved frame index 12 and the return address 13, and the frame starts at 10. When the function
// returns, its result is in slot 10 and the stack pointer is 11, which is what the driver waits
// for.
int VM_CMemory::Execute(std::uint32_t _uiCodeAddress, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                        Net_CArgument* _poResult)
{
    const char* szCondition = nullptr;
    const char* szRefusal = nullptr;
    if (_uiCodeAddress >= m_uiCodeSize)
    {
        szCondition = "_uiCodeAddress<m_uiCodeSize";
        szRefusal = Basic_fnFormat("no function at %x whereas code size is %x", _uiCodeAddress, m_uiCodeSize);
    }
    else if (m_iExecuteDepth >= VM_EXECUTE_DEPTH_MAX)
    {
        // A native called by a script may call Execute again, and each such level also uses the
        // host's own stack through the driver, m_fn_bStep and m_fn_vCallNative. The depth limit
        // bounds that recursion, which the script stack's size alone would not.
        szCondition = "m_iExecuteDepth<VM_EXECUTE_DEPTH_MAX";
        szRefusal = "scripts called from natives nest too deep";
    }
    else if (_uiNumArgs != 0 && _aoArgs == nullptr)
    {
        szCondition = "_aoArgs!=NULL";
        szRefusal = "no arguments given";
    }
    else if (std::uint64_t(m_uiSP) + _uiNumArgs + 2 > m_uiStackSize)
    {
        // The two extra slots are the saved frame index and return address. The sum is made in 64
        // bits so that a huge argument count cannot wrap round and pass. With 1000 slots and the
        // stack pointer at 990, eight arguments just fit (990+8+2=1000) and nine are refused.
        szCondition = "m_uiSP<m_uiStackSize";
        szRefusal = Basic_fnFormat("Hungry Heh ? (stack size=%d)", static_cast<int>(m_uiStackSize));
    }
    if (szRefusal != nullptr)
    {
        // Nothing of the machine's state has changed at this point, so a refusal has nothing to
        // unwind. The result is still reset, so that the caller does not read an old value as the
        // answer.
        VZ_REPORT(szCondition, szRefusal);
        if (_poResult != nullptr)
            _poResult->Reset();
        return 0;
    }

    // Execute can be entered again from a native in the middle of another run, so everything that
    // describes the current run is kept in locals here and put back at the end, whether the run
    // returned or was abandoned.
    const std::uint32_t uiEntrySP = m_uiSP;
    const std::uint32_t uiEntryFrame = m_uiStackIndex;
    const std::uint32_t uiEntryFloor = m_uiStackFloor;
    // This address has three uses: it is pushed as the function's return address, it is how the
    // driver recognises the end of the run, and it is where an outer run carries on. In a nested
    // call it is already the instruction after the outer callExternal.
    const std::uint32_t uiReturnAddress = m_uiTopOpcodePointer;
    const int iEntryCallDepth = m_poDebugCall != nullptr ? m_poDebugCall->GetCallDepth() : 0;
    Net_CArgument* const poEntryLastObject = m_poLastObject;
    // The stack checks count from this floor, so a nested run cannot pop or return into slots that
    // belong to the run that called it. The arguments pushed below lie above the floor and belong
    // to the new run.
    m_uiStackFloor = uiEntrySP;
    m_poLastObject = nullptr;
    m_bFatal = false;
    ++m_iExecuteDepth;

    // The arguments are copied, not moved, because the host keeps its own array. The first one
    // gets the lowest slot, so local address 0 is the first argument.
    for (std::uint32_t i = 0; i < _uiNumArgs; ++i)
        VM_fnCopyInto(m_pStack[m_uiSP++], _aoArgs[i]);
    // The frame index goes below the return address. The checks in enter and return expect the
    // pair in this order, and the caller's frame must be saved before m_uiStackIndex is changed.
    VM_fnSetPointerIndex(m_pStack[m_uiSP++], m_uiStackIndex, refLocal, 0);
    VM_fnSetPointerIndex(m_pStack[m_uiSP++], uiReturnAddress, refCode, 0);
    m_uiStackIndex = uiEntrySP;
    m_uiTopOpcodePointer = _uiCodeAddress;

    // The fast driver is used only if it is selected and its code exists; otherwise the run falls
    // back to stepping. Either driver must answer true only when the result lies in slot
    // uiEntrySP, since it is taken from there without another check.
    const bool bReturned = m_eRunMode == VM_eRun_Fast && m_poFastCode != nullptr
                               ? m_fn_bRunFast(uiEntrySP, uiReturnAddress)
                               : m_fn_bRunReference(uiEntrySP, uiReturnAddress);
    if (bReturned)
    {
        if (_poResult != nullptr)
            VM_fnMoveInto(*_poResult, m_pStack[uiEntrySP]);
        // The slot is cleared even after the move, because the result may not have been wanted,
        // and a slot given back to the stack must not keep a text.
        VM_fnClear(m_pStack[uiEntrySP]);
        m_uiSP = uiEntrySP;
    }
    else
    {
        // A fatal fault has been reported where it arose, so the report here is for a driver that
        // stopped without one, for instance after a jump to an address beyond the code.
        ++m_iNumAbandonedCalls;
        if (!m_bFatal)
            VZ_REPORT("oldSP == m_uiSP",
                      Basic_fnFormat("pb with stack %d/%d", static_cast<int>(uiEntrySP), static_cast<int>(m_uiSP)));
        // The run may have stopped at any call depth, so all slots down to the entry are released
        // at once, whatever frames they formed.
        m_fn_vUnwindTo(uiEntrySP);
        if (_poResult != nullptr)
            _poResult->Reset();
    }
    // The calls recorded in this execution end with it, whether they were left or not: a
    // record kept would name texts of a program that a reload may replace.
    if (m_poDebugCall != nullptr)
        m_poDebugCall->m_fn_vLeaveTo(iEntryCallDepth);

    // The order of these lines does not matter, but all of them are needed: an outer run reads its
    // next instruction, frame and floor from the members as soon as the native returns.
    m_uiTopOpcodePointer = uiReturnAddress;
    m_uiStackIndex = uiEntryFrame;
    m_uiStackFloor = uiEntryFloor;
    m_poLastObject = poEntryLastObject;
    // Clearing the flag keeps the failure within this run. Left set, it would make the outer
    // m_fn_bStep answer false once the native returns, and the calling script would be abandoned
    // as well.
    m_bFatal = false;
    --m_iExecuteDepth;
    return 0;
}

// Looks the function up by name in the export interface, checks the argument count against its
// declaration and hands over to Execute. Like Execute it returns 0 in every case; a failure shows
// as a report and a reset result.
int VM_CMemory::CallFunction(const char* _szName, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                             Net_CArgument* _poResult)
{
    // A missing interface and a null name both end as a function not found, so neither needs a
    // path of its own.
    const VM_CMessage* poMessage =
        m_poExportInterface != nullptr && _szName != nullptr ? m_poExportInterface->GetMessage(_szName) : nullptr;
    if (poMessage == nullptr)
    {
        VZ_REPORT("poMessage",
                  Basic_fnFormat("function '%s' is not an exported function", _szName != nullptr ? _szName : "(null)"));
        if (_poResult != nullptr)
            _poResult->Reset();
        return 0;
    }
    const auto uiDeclared = static_cast<std::uint32_t>(poMessage->m_fn_iGetFunctionNumParameters());
    // A wrong count is always reported, but only too few arguments stop the call. With two
    // parameters declared, three arguments run the function with the first two, while one argument
    // gives an empty result.
    if (_uiNumArgs != uiDeclared)
    {
        VZ_REPORT("uiParams==poMessage->m_fn_iGetFunctionNumParameters()",
                  Basic_fnFormat("expecting %u parameters for function %s got %u", uiDeclared, _szName, _uiNumArgs));
        // The function reads as many arguments as it declares: fewer would be read past.
        if (_uiNumArgs < uiDeclared)
        {
            if (_poResult != nullptr)
                _poResult->Reset();
            return 0;
        }
    }
    // The declared count is passed, not the given one, because the function's return instruction
    // drops a fixed number of slots. An extra argument would leave the result one slot too high,
    // and the driver, which looks for the stack pointer at entry+1, would not see the end of the
    // call.
    return Execute(poMessage->GetFunctionAddress(), uiDeclared, _aoArgs, _poResult);
}

// Calls a host function on arguments that already lie on top of the stack and puts one result in
// their place. With the stack pointer at 20 and three arguments, the native gets a pointer to slot
// 17, and afterwards the result is in slot 17 and the stack pointer is 18. The caller has checked
// that the arguments exist and, when there are none, that one slot is free.
void VM_CMemory::m_fn_vCallNative(VM_CExternalFunction& _roFunction, std::uint32_t _uiNumArgs)
{
    Net_CArgument oResult;
    const std::uint32_t uiFrame = m_uiStackIndex;
    // The frame points at the first argument while the native runs. The stack pointer stays above
    // the arguments, so a script run that the native starts builds its own frame beyond them and
    // leaves them in place.
    m_uiStackIndex = m_uiSP - _uiNumArgs;
    _roFunction.Call(_uiNumArgs, &m_pStack[m_uiStackIndex], &oResult);
    VZ_ASSERT(((oResult.GetType() == eNoType) || (oResult.GetType() == szt) || (oResult.GetType() == i32t) ||
               (oResult.GetType() == f32t) || (oResult.GetType() == dynamict)),
              "wrong type");
    // The frame is put back and the arguments released before the result is stored, since the
    // result goes into the first argument's slot. It could be kept until now because the native
    // wrote it to a local and not to the stack.
    m_uiStackIndex = uiFrame;
    m_fn_vUnwindTo(m_uiSP - _uiNumArgs);
    VM_fnMoveInto(m_pStack[m_uiSP++], oResult);
}

// Steps until the function started by Execute has returned (true), or until a fatal fault or an
// address outside the code ends the run (false).
bool VM_CMemory::m_fn_bRunReference(std::uint32_t _uiEntrySP, std::uint32_t _uiReturnAddress)
{
    for (;;)
    {
        // The address alone would not do: in a nested run it is a real place in the code, which
        // the function may pass while it still runs. Its two saved slots then normally keep the
        // stack pointer at entry+2 or more, so entry+1 marks the return. This test comes before
        // the bound check below because the return address may itself lie at the end of the code.
        if (m_uiTopOpcodePointer == _uiReturnAddress && m_uiSP == _uiEntrySP + 1)
            return true;
        if (m_uiTopOpcodePointer >= m_uiCodeSize || !m_fn_bStep())
            return false;
    }
}

// Executes the one instruction at m_uiTopOpcodePointer and tells whether the run may go on. The
// operands are popped and the results pushed directly in the stack slots, and a case that meets a
// fatal fault calls m_fn_vFail and leaves the switch, so that the flag is read once at the end.
bool VM_CMemory::m_fn_bStep()
{
    const std::uint8_t* const pucCode = m_aucCode.data();
    Net_CArgument* const S = m_pStack.get();
    // The mode decides whether new adds a hidden slot for the type name, so new and objectTypeName
    // must go by the same value within an instruction.
    const bool bDebugCompile = VM_CParser::IsDebugCompile() != 0;

    // The stack must hold n slots of this execution / have room for n more.
#define VM_NEED(n)                                                                                                     \
    if (m_uiSP - m_uiStackFloor < (n))                                                                                 \
    {                                                                                                                  \
        VZ_REPORT("m_uiSP<m_uiStackSize",                                                                              \
                  Basic_fnFormat("Wow! How did you do that? (stack size=%d)", int(m_uiStackSize)));                    \
        m_fn_vFail();                                                                                                  \
        break;                                                                                                         \
    }
// Both macros leave by a break that must reach the opcode switch. They can therefore stand only
// directly in a case, not inside a loop or an inner switch, and the lambdas below spell the same
// checks out and use return. They also have to come before the stack pointer or any slot is
// changed.
#define VM_ROOM(n)                                                                                                     \
    if (m_uiStackSize - m_uiSP < (n))                                                                                  \
    {                                                                                                                  \
        VZ_REPORT("m_uiSP<m_uiStackSize", Basic_fnFormat("Hungry Heh ? (stack size=%d)", int(m_uiStackSize)));         \
        m_fn_vFail();                                                                                                  \
        break;                                                                                                         \
    }

    // The slot at a heap, frame or stack address, or null (reported, fatal).
    auto fnSlot = [&](std::uint32_t _uiAddress, std::uint8_t _ucKind) -> Net_CArgument* {
        if (_ucKind == refHeap && _uiAddress < m_uiHeapSize)
            return &m_pHeap[_uiAddress];
        if (_ucKind == refLocal || _ucKind == refStack)
        {
            // Local and stack addresses are signed offsets, from the frame and from the stack
            // pointer. With the stack pointer at 10, the address 0xFFFFFFFF is -1 and names slot
            // 9. The sum is made in 64 bits so that an extreme offset falls outside the range
            // instead of wrapping back into it.
            const std::int64_t iIndex =
                std::int64_t(_ucKind == refLocal ? m_uiStackIndex : m_uiSP) + static_cast<std::int32_t>(_uiAddress);
            if (iIndex >= 0 && iIndex < std::int64_t(m_uiStackSize))
                return &S[iIndex];
        }
        // The tests above are a short way for the common kinds. What they turn down, be it another
        // kind or an address out of range, goes to the general lookup.
        return GetValueAddress(static_cast<std::int32_t>(_uiAddress), _ucKind);
    };
    // A slot that may be written: in the heap, or on the stack below _uiTop.
    auto fnWritableSlot = [&](std::uint32_t _uiAddress, std::uint8_t _ucKind, std::uint32_t _uiTop) -> Net_CArgument* {
        if (_ucKind == refHeap && _uiAddress < m_uiHeapSize)
            return &m_pHeap[_uiAddress];
        if (_ucKind == refLocal || _ucKind == refStack)
        {
            const std::int64_t iIndex =
                std::int64_t(_ucKind == refLocal ? m_uiStackIndex : m_uiSP) + static_cast<std::int32_t>(_uiAddress);
            // The limit is _uiTop and not the size of the stack, so a store cannot reach its own
            // operands or the unused slots above them. With _uiTop at 12, slot 11 can be written
            // and slot 12 cannot.
            if (iIndex >= 0 && iIndex < std::int64_t(_uiTop))
                return &S[iIndex];
        }
        return m_fn_poWritableSlot(static_cast<std::int32_t>(_uiAddress), _ucKind, _uiTop);
    };
    // The bound of an indexed variable: its slot count, when the instruction gives one.
    auto fnInBound = [&](std::int32_t _iIndex, std::uint16_t _usSize) -> bool {
        // A size of 0 means that the instruction gives no bound, and the index passes unchecked
        // here. Otherwise one unsigned comparison covers both ends: -1 becomes 4294967295 and
        // fails against any 16-bit size.
        if (_usSize == 0 || static_cast<std::uint32_t>(_iIndex) < _usSize)
            return true;
        // This does not fail the run. The caller goes on with an empty value, or drops the value
        // it was to store.
        VZ_REPORT("(ui32x)index<(ui32x)size",
                  Basic_fnFormat("out of bound (index %d, %u slots)", _iIndex, unsigned(_usSize)));
        return false;
    };
    // Enters a script function for call and callPointer. All the checks come before the first
    // push, so a refused call leaves the stack and the frame as they were.
    auto fnCall = [&](std::uint32_t _uiAddress, std::uint32_t _uiNumArgs) {
        if (m_uiSP - m_uiStackFloor < _uiNumArgs)
        {
            VZ_REPORT("m_uiSP<m_uiStackSize",
                      Basic_fnFormat("Wow! How did you do that? (stack size=%d)", int(m_uiStackSize)));
            m_fn_vFail();
            return;
        }
        if (m_uiStackSize - m_uiSP < 2)
        {
            VZ_REPORT("m_uiSP<m_uiStackSize", Basic_fnFormat("Hungry Heh ? (stack size=%d)", int(m_uiStackSize)));
            m_fn_vFail();
            return;
        }
        // Tested ahead of the code bound so that a function without a body gets its own message.
        if (_uiAddress == VM_NO_FUNCTION)
        {
            VZ_REPORT("_poSymbol->GetInitialized()", "call of a function that has no body");
            m_fn_vFail();
            return;
        }
        if (_uiAddress >= m_uiCodeSize)
        {
            VZ_REPORT("address<m_uiCodeSize",
                      Basic_fnFormat("call at %x whereas code size is %x", _uiAddress, m_uiCodeSize));
            m_fn_vFail();
            return;
        }
        // The frame starts at the first argument. The instruction pointer already stands after the
        // call, so it can be saved as the return address unchanged. Both saves must come before
        // the two members take their new values.
        const std::uint32_t uiFrame = m_uiSP - _uiNumArgs;
        VM_fnSetPointerIndex(S[m_uiSP++], m_uiStackIndex, refLocal, 0);
        VM_fnSetPointerIndex(S[m_uiSP++], m_uiTopOpcodePointer, refCode, 0);
        m_uiStackIndex = uiFrame;
        m_uiTopOpcodePointer = _uiAddress;
    };
    // Pops the frame of the returning function (its locals and the two saved slots) and leaves
    // one result slot in place of its arguments.
    auto fnReturn = [&](std::uint32_t _uiLocalSize, bool _bWithValue) {
        VZ_ASSERT(_uiLocalSize < 256, "maybe a bug in vm");
        // The sum is made in 64 bits because the operand is a full 32-bit number that could wrap.
        // The check also keeps uiResult, computed below, from falling under the floor of this run.
        const std::uint64_t uiNeeded = std::uint64_t(_uiLocalSize) + 2 + (_bWithValue ? 1 : 0);
        if (m_uiSP - m_uiStackFloor < uiNeeded)
        {
            VZ_REPORT("m_uiSP<m_uiStackSize",
                      Basic_fnFormat("Wow! How did you do that? (stack size=%d)", int(m_uiStackSize)));
            m_fn_vFail();
            return;
        }
        // With a value the top three slots are frame index, return address and value; without one
        // they are just the saved pair. The pair is checked before use, since a script that
        // unbalanced its stack would otherwise return to an arbitrary number.
        const std::uint32_t uiSaved = m_uiSP - (_bWithValue ? 3 : 2);
        if (!VM_fnIsSavedFrame(S[uiSaved], S[uiSaved + 1]))
        {
            VZ_REPORT("saved frame index and return address", "call frame damaged");
            m_fn_vFail();
            return;
        }
        // Both saved words are read before anything is written. In a function with neither
        // arguments nor locals, the result slot is the very slot of the saved frame index.
        const std::uint32_t uiReturnTo = VM_fnRaw(S[uiSaved + 1]);
        const std::uint32_t uiFrame = VM_fnRaw(S[uiSaved]);
        // The operand has to count arguments and locals together. With two arguments in slots 10
        // and 11 and three locals in 12 to 14, the saved pair is at 15 and 16, and only an operand
        // of 5 puts the result in slot 10.
        const std::uint32_t uiResult = uiSaved - _uiLocalSize;
        if (_bWithValue)
            VM_fnMoveInto(S[uiResult], S[m_uiSP - 1]);
        for (std::uint32_t i = uiResult + 1; i < m_uiSP; ++i)
            VM_fnClear(S[i]);
        // A function without a value still leaves one empty slot, so a call has the same effect on
        // the stack either way and the caller can always pop one result.
        if (!_bWithValue)
            VM_fnClear(S[uiResult]);
        m_uiSP = uiResult + 1;
        m_uiStackIndex = uiFrame;
        m_uiTopOpcodePointer = uiReturnTo;
    };

    // The drivers stop before the end of the code: an instruction there is whole.
    {
        const std::uint8_t* const pInstruction = pucCode + m_uiTopOpcodePointer;
        const std::uint8_t ucOpcode = *pInstruction;
        // Jumps and calls set the next instruction; a call's return address is the one after.
        m_uiTopOpcodePointer += VM_fnGetInstructionLength(ucOpcode);
        // Read here for all opcodes alike; the cases that have no such operand ignore it.
        const std::uint32_t uiValue = Plat_fnReadU32(pInstruction + 1);

        switch (ucOpcode)
        {
        case VM_EOPCODE_nop:
            break;

        case VM_EOPCODE_pop:
            VM_NEED(1);
            // Clearing a slot as it is popped releases a text it may hold. The pushes count on
            // finding the slots above the stack pointer empty, so each pop in this switch clears
            // what it gives up.
            VM_fnClear(S[--m_uiSP]);
            break;

        case VM_EOPCODE_push:
        {
            VM_ROOM(1);
            // The stack pointer goes up before the address is resolved, so -1 names the new slot
            // itself and -2 the former top. With the stack pointer going from 10 to 11, -2 is slot
            // 9.
            Net_CArgument& roTarget = S[m_uiSP++];
            const std::uint8_t ucKind = pInstruction[6];
            if (pInstruction[5] == pointert && ucKind <= refStack)
            {
                // A stack address counts from the new stack pointer.
                const Net_CArgument* poSource = fnSlot(uiValue, ucKind);
                // A source that is the new slot itself has nothing to copy, and the slot stays
                // empty. A null source is a fatal fault that has already been reported.
                if (poSource != nullptr && poSource != &roTarget)
                    VM_fnCopyInto(roTarget, *poSource);
            }
            else
            {
                // A pointer of a kind beyond refStack is not read through but pushed as a value,
                // like the numbers.
                fnSetConstant(roTarget, pInstruction);
            }
            break;
        }

        case VM_EOPCODE_pushConstant:
            VM_ROOM(1);
            fnSetConstant(S[m_uiSP++], pInstruction);
            break;

        case VM_EOPCODE_pushString:
            VM_ROOM(1);
            S[m_uiSP++].Set_szValue(GetString(static_cast<std::int32_t>(uiValue)));
            break;

        case VM_EOPCODE_new:
        {
            VM_ROOM(1);
            // Under debug compile each object gets one more slot at its end for its type name,
            // which objectTypeName fills. The sum is made in 64 bits so that the largest operand
            // plus one does not become 0 and pass the limit.
            const std::uint64_t uiSlots = std::uint64_t(uiValue) + (bDebugCompile ? 1 : 0);
            Net_CArgument& roTarget = S[m_uiSP++];
            if (uiSlots > VM_OBJECT_SLOTS_MAX)
            {
                VZ_REPORT("size<=VM_OBJECT_SLOTS_MAX", Basic_fnFormat("object too large (%u slots)", uiValue));
                // The script goes on with a slot typed as an object but without one, as it would
                // with a null object.
                roTarget.m_eType = dynamict;
                break;
            }
            // An object of no slots still gets one, so that it has an address and a size of its
            // own. A size of 0 is what the lookup gives for an object it does not know.
            Net_CArgument* poObject = m_fn_poNewObject(uiSlots > 0 ? static_cast<std::uint32_t>(uiSlots) : 1);
            if (bDebugCompile)
                m_poLastObject = poObject;
            roTarget.m_doArgs = poObject;
            roTarget.m_eType = dynamict;
            break;
        }

        case VM_EOPCODE_newArray:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            // The size has to be read before the slot is cleared, since the same slot then takes
            // the array. A size that is not an integer is converted first.
            const std::int32_t iArraySize = roTop.m_eType == i32t ? roTop.m_i32Value : roTop.Get_i32Value();
            VM_fnClear(roTop);
            // The type is set ahead of the range check, so a refused size leaves a null object
            // behind and the stack keeps its balance.
            roTop.m_eType = dynamict;
            if (iArraySize <= 0 || iArraySize > VM_ARRAY_SLOTS_MAX)
            {
                VZ_REPORT("iArraySize>0 && iArraySize<1024", Basic_fnFormat("wrong array size %d", iArraySize));
                break;
            }
            Net_CArgument* poArray = m_fn_poNewObject(static_cast<std::uint32_t>(iArraySize));
            // The element count is kept in the first slot, in a 16-bit field. VM_ARRAY_SLOTS_MAX
            // must therefore stay within 65535, or the count would lose its upper bits.
            poArray[0].m_usPointerInfo = static_cast<std::uint16_t>(iArraySize);
            roTop.m_doArgs = poArray;
            break;
        }

        case VM_EOPCODE_pushIndexed:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            const std::int32_t iIndex = roTop.m_i32Value;
            // The index slot is also the result slot, so clearing it is all that is needed to give
            // an empty value.
            if (!fnInBound(iIndex, Plat_fnReadU16(pInstruction + 7)))
            {
                VM_fnClear(roTop);
                break;
            }
            if (pInstruction[5] == pointert && pInstruction[6] <= refStack)
            {
                // The index is added to the address before the kind is applied, so it works alike
                // for heap, frame and stack. A stack address counts from a stack pointer that
                // still includes the index.
                const Net_CArgument* poSource = fnSlot(uiValue + static_cast<std::uint32_t>(iIndex), pInstruction[6]);
                // If the address leads to the index slot itself, the value wanted is already in
                // place, and the clear below would destroy it. A null source is fatal, and the
                // unwinding releases the slot.
                if (poSource == nullptr || poSource == &roTop)
                    break;
                VM_fnClear(roTop);
                VM_fnCopyInto(roTop, *poSource);
            }
            else
            {
                VM_fnClear(roTop);
                fnSetConstant(roTop, pInstruction);
            }
            break;
        }

        case VM_EOPCODE_pushObject:
        {
            VM_ROOM(1);
            Net_CArgument oOperand;
            const Net_CArgument* poSource = &oOperand;
            // Unlike push, the address is resolved before the stack pointer goes up, so here -1
            // names the present top. With the stack pointer at 10 that is slot 9.
            if (pInstruction[5] == pointert && pInstruction[6] <= refStack)
                poSource = fnSlot(uiValue, pInstruction[6]);
            else
                fnSetConstant(oOperand, pInstruction);
            // Nothing has been pushed yet when the address turns out to be bad.
            if (poSource == nullptr)
                break;
            Net_CArgument& roTarget = S[m_uiSP++];
            if (poSource->m_eType == pointert)
            {
                // A structure passed by address: its reference serves as the object.
                VM_fnCopyInto(roTarget, *poSource);
            }
            else
            {
                // The pointer word of a text leads to characters and not to slots, so a text gives
                // a null object.
                roTarget.m_pValue = poSource->m_eType == szt ? nullptr : poSource->m_pValue;
                roTarget.m_eType = dynamict;
            }
            break;
        }

        case VM_EOPCODE_addFrameIndex:
            VM_NEED(1);
            // Turns an offset within the frame into an index from the bottom of the stack: offset
            // 3 in a frame that starts at 10 becomes 13. The reference then still names the same
            // slot inside a called function, whose frame starts elsewhere.
            VM_fnSetRaw(S[m_uiSP - 1], VM_fnRaw(S[m_uiSP - 1]) + m_uiStackIndex);
            break;

        case VM_EOPCODE_call:
            fnCall(uiValue, Plat_fnReadU16(pInstruction + 5));
            break;

        case VM_EOPCODE_enter:
        {
            VZ_ASSERT(uiValue < 256, "maybe a bug in vm");
            VM_NEED(2);
            // enter must run while the saved pair is still on top, right after the call. Had
            // something been pushed in between, the wrong two slots would be moved up and the
            // return would fail.
            if (!VM_fnIsSavedFrame(S[m_uiSP - 2], S[m_uiSP - 1]))
            {
                VZ_REPORT("saved frame index and return address", "call frame damaged");
                m_fn_vFail();
                break;
            }
            // As in Execute, the 64-bit sum keeps a huge operand from wrapping past the check.
            if (std::uint64_t(m_uiSP) + uiValue > m_uiStackSize)
            {
                VZ_REPORT("m_uiSP<m_uiStackSize", Basic_fnFormat("Hungry Heh ? (stack size=%d)", int(m_uiStackSize)));
                m_fn_vFail();
                break;
            }
            // Without locals the pair is already in its place, and the moves below would be from a
            // slot to itself.
            if (uiValue == 0)
                break;
            // The saved frame index and return address move above the locals.
            VM_fnMoveInto(S[m_uiSP - 1 + uiValue], S[m_uiSP - 1]);
            // The return address had to move first. With one local and the pair in slots 12 and
            // 13, it goes from 13 to 14, and only then is 13 free for the frame index. The other
            // way round, the frame index would overwrite it.
            VM_fnMoveInto(S[m_uiSP - 2 + uiValue], S[m_uiSP - 2]);
            m_uiSP += uiValue;
            break;
        }

        case VM_EOPCODE_callExternal:
        {
            const std::uint32_t uiNumArgs = Plat_fnReadU16(pInstruction + 5);
            // The result takes the first argument's slot, so a call with arguments needs no room.
            // Only a call without any grows the stack, which is why the room is checked just for
            // that case.
            VM_NEED(uiNumArgs);
            if (uiNumArgs == 0)
            {
                VM_ROOM(1);
            }
            // An index beyond the table and an entry that is empty both give null and are reported
            // in the same way.
            VM_CExternalFunction* poFunction =
                uiValue < m_apoExternalFunctions.size() ? m_apoExternalFunctions[uiValue].get() : nullptr;
            if (poFunction != nullptr)
            {
                m_fn_vCallNative(*poFunction, uiNumArgs);
                break;
            }
            VZ_REPORT("0", "Could not retreive external fucntion");
            // A missing function acts as one that returned nothing: the arguments go and one slot
            // remains, so the code after the call finds the stack as deep as it expects.
            m_fn_vUnwindTo(m_uiSP - uiNumArgs);
            // The slot of the result stays empty.
            ++m_uiSP;
            break;
        }

        case VM_EOPCODE_callPointer:
        {
            // The function's address is read from a slot that the instruction names, not popped,
            // so only the arguments are on top for the callee. The argument count comes from bytes
            // 7 and 8 here, not 5 and 6 as in call, because byte 6 holds the kind.
            const Net_CArgument* poPointer = fnSlot(uiValue, pInstruction[6]);
            if (poPointer == nullptr)
                break;
            // An empty slot names no function, and its words must not be taken for a code address.
            // There is no way to go on either, since the arguments would stay on the stack.
            if (poPointer->m_eType == eNoType)
            {
                VZ_REPORT("arg.m_eType==pointert", "call through a null function pointer");
                m_fn_vFail();
                break;
            }
            fnCall(static_cast<std::uint32_t>(poPointer->Get_pointerIndex()), Plat_fnReadU16(pInstruction + 7));
            break;
        }

        case VM_EOPCODE_return:
            fnReturn(uiValue, false);
            break;

        case VM_EOPCODE_returnValue:
            fnReturn(uiValue, true);
            break;

        case VM_EOPCODE_pushFunction:
            VM_ROOM(1);
            // The address is not checked when the pointer is made; fnCall does that when it is
            // called through.
            VM_fnSetPointerIndex(S[m_uiSP++], uiValue, refCode, Plat_fnReadU16(pInstruction + 5));
            break;

        case VM_EOPCODE_jump:
            // The target is not checked here. The driver compares it with the code size before the
            // next step.
            m_uiTopOpcodePointer = uiValue;
            break;

        case VM_EOPCODE_jumpIfFalse:
        case VM_EOPCODE_jumpIfTrue:
        {
            // One comparison serves both opcodes. For a zero, jumpIfFalse compares true with true
            // and jumps, while jumpIfTrue compares true with false and falls through; for any
            // other value it is the reverse.
            VM_NEED(1);
            Net_CArgument& roTop = S[--m_uiSP];
            // The raw 32 bits: a float -0.0 counts as true.
            if (VM_fnIsZero(roTop) == (ucOpcode == VM_EOPCODE_jumpIfFalse))
                m_uiTopOpcodePointer = uiValue;
            VM_fnClear(roTop);
            break;
        }

        case VM_EOPCODE_store:
        {
            VM_NEED(1);
            // The value is popped first: a stack address counts from below it.
            Net_CArgument& roTop = S[--m_uiSP];
            Net_CArgument* poTarget = fnWritableSlot(uiValue, pInstruction[6], m_uiSP);
            if (poTarget != nullptr)
                VM_fnMoveInto(*poTarget, roTop);
            // The value is released here too when no slot could be found for it.
            VM_fnClear(roTop);
            break;
        }

        case VM_EOPCODE_storeIndexed:
        {
            VM_NEED(2);
            // The index lies below the value, so it was pushed first.
            const std::int32_t iIndex = S[m_uiSP - 2].m_i32Value;
            if (fnInBound(iIndex, Plat_fnReadU16(pInstruction + 7)))
            {
                // Neither operand has been popped yet, so a stack address counts from above both
                // of them, unlike in store. With the stack pointer at 20 the highest slot that can
                // be written is 17, which is address plus index -3.
                Net_CArgument* poTarget =
                    fnWritableSlot(uiValue + static_cast<std::uint32_t>(iIndex), pInstruction[6], m_uiSP - 2);
                if (poTarget != nullptr)
                    VM_fnMoveInto(*poTarget, S[m_uiSP - 1]);
            }
            VM_fnClear(S[--m_uiSP]);
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        case VM_EOPCODE_storeThrough:
        {
            VM_NEED(2);
            Net_CArgument& roValue = S[m_uiSP - 1];
            Net_CArgument& roReference = S[m_uiSP - 2];
            // The reference lies below the value. The flag asks for a slot to write; loadThrough
            // and print pass false.
            Net_CArgument* poTarget = m_fn_poFollowReference(roReference, true);
            // Following a reference can give back the slot it lies in. That slot is cleared just
            // below, so storing into it would be of no use.
            if (poTarget != nullptr && poTarget != &roReference)
                VM_fnMoveInto(*poTarget, roValue);
            VM_fnClear(S[--m_uiSP]);
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        case VM_EOPCODE_delete:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            if (roTop.m_eType == dynamict && roTop.m_doArgs != nullptr)
            {
                // The size lookup doubles as the test whether the object still exists. Size 0
                // means it is unknown or already deleted, so a second delete is reported and frees
                // nothing.
                if (m_fn_uiGetObjectSize(roTop.m_doArgs) == 0)
                {
                    VZ_REPORT("m_oObjects.contains(object)", "object deleted or unknown");
                }
                else
                {
                    // The remembered object is forgotten before it is freed; objectTypeName would
                    // otherwise go on to use a stale address.
                    if (m_poLastObject == roTop.m_doArgs)
                        m_poLastObject = nullptr;
                    m_fn_vDeleteObject(roTop.m_doArgs);
                }
            }
            else if (roTop.m_eType != dynamict && !(roTop.m_eType == eNoType && roTop.m_pValue == nullptr))
            {
                // Deleting a null object or an empty slot is allowed and does nothing, so only
                // slots of other kinds get here.
                VZ_REPORT("arg.m_eType==dynamict", "not an object");
            }
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        case VM_EOPCODE_loadThrough:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            const Net_CArgument* poSource = m_fn_poFollowReference(roTop, false);
            // If the lookup gives back the slot itself, its content is already the value to load,
            // and clearing it would lose it.
            if (poSource == &roTop)
                break;
            // The reference is cleared whether or not something was found, so a reference that
            // leads nowhere loads as an empty value.
            VM_fnClear(roTop);
            if (poSource != nullptr)
                VM_fnCopyInto(roTop, *poSource);
            break;
        }

        case VM_EOPCODE_concat:
        {
            VM_NEED(2);
            Net_CArgument& roLeft = S[m_uiSP - 2];
            // The left text is copied out before the result is set, because the result goes into
            // the same slot that holds it.
            std::string strJoined = fnText(roLeft);
            strJoined += fnText(S[m_uiSP - 1]);
            roLeft.Set_szValue(strJoined.c_str());
            VM_fnClear(S[--m_uiSP]);
            break;
        }

// The first operand pushed is A and its slot takes the result, so subInt with 7 pushed before 5
// gives 2. The operands are unsigned because unsigned overflow wraps by the language's rules,
// where signed overflow would be undefined.
#define VM_RAW_BINARY(opcode, expression)                                                                              \
    case opcode:                                                                                                       \
    {                                                                                                                  \
        VM_NEED(2);                                                                                                    \
        Net_CArgument& a = S[m_uiSP - 2];                                                                              \
        const std::uint32_t A = VM_fnRaw(a);                                                                              \
        const std::uint32_t B = VM_fnRaw(S[m_uiSP - 1]);                                                                  \
        VM_fnSetRaw(a, (expression));                                                                                     \
        VM_fnClear(S[--m_uiSP]);                                                                                          \
        break;                                                                                                         \
    }
// No operand is checked here. A float division by zero follows the floating-point rules and gives
// an infinity or NaN without a report, unlike divInt.
#define VM_FLOAT_BINARY(opcode, expression)                                                                            \
    case opcode:                                                                                                       \
    {                                                                                                                  \
        VM_NEED(2);                                                                                                    \
        Net_CArgument& a = S[m_uiSP - 2];                                                                              \
        const float A = a.m_f32Value;                                                                                  \
        const float B = S[m_uiSP - 1].m_f32Value;                                                                      \
        VM_fnSetFloat(a, (expression));                                                                                   \
        VM_fnClear(S[--m_uiSP]);                                                                                          \
        break;                                                                                                         \
    }
// The left and right arguments are written in terms of a, the name declared inside the macro, so
// renaming it breaks the uses below. Both are read into A and B before the integer result
// overwrites the left slot.
#define VM_COMPARE(opcode, left, right, expression)                                                                    \
    case opcode:                                                                                                       \
    {                                                                                                                  \
        VM_NEED(2);                                                                                                    \
        Net_CArgument& a = S[m_uiSP - 2];                                                                              \
        const auto A = (left);                                                                                         \
        const auto B = (right);                                                                                        \
        VM_fnSetInt(a, (expression) ? 1 : 0);                                                                             \
        VM_fnClear(S[--m_uiSP]);                                                                                          \
        break;                                                                                                         \
    }
// The comparison is finished before the result is written, as the left slot still holds one of the
// two texts until then.
#define VM_STRING_COMPARE(opcode, expression)                                                                          \
    case opcode:                                                                                                       \
    {                                                                                                                  \
        VM_NEED(2);                                                                                                    \
        Net_CArgument& a = S[m_uiSP - 2];                                                                              \
        const int C = std::strcmp(fnText(a), fnText(S[m_uiSP - 1]));                                                   \
        VM_fnSetInt(a, (expression) ? 1 : 0);                                                                             \
        VM_fnClear(S[--m_uiSP]);                                                                                          \
        break;                                                                                                         \
    }

        // 32-bit wrap-around, as the machine's own arithmetic.
        VM_RAW_BINARY(VM_EOPCODE_addInt, A + B)
        VM_RAW_BINARY(VM_EOPCODE_subInt, A - B)
        VM_RAW_BINARY(VM_EOPCODE_mulInt, A * B)
        VM_RAW_BINARY(VM_EOPCODE_bitOr, A | B)
        VM_RAW_BINARY(VM_EOPCODE_bitAnd, A & B)
        VM_RAW_BINARY(VM_EOPCODE_bitXor, A ^ B)
        VM_RAW_BINARY(VM_EOPCODE_xor, A ^ B)
        VM_FLOAT_BINARY(VM_EOPCODE_addFloat, A + B)
        VM_FLOAT_BINARY(VM_EOPCODE_subFloat, A - B)
        VM_FLOAT_BINARY(VM_EOPCODE_mulFloat, A * B)
        VM_FLOAT_BINARY(VM_EOPCODE_divFloat, A / B)

        case VM_EOPCODE_divInt:
        case VM_EOPCODE_modInt:
        {
            VM_NEED(2);
            Net_CArgument& a = S[m_uiSP - 2];
            const std::int32_t A = a.m_i32Value;
            const std::int32_t B = S[m_uiSP - 1].m_i32Value;
            // Both refused divisions leave 0 as the result, and the script goes on. The quotient
            // is cut toward zero and the remainder takes the sign of A: -7 and 2 give -3 and -1.
            std::int32_t iResult = 0;
            // Both cases must be kept from the C++ operators for the remainder as well as the
            // quotient. A division by zero is undefined, and so is -2147483648 with -1, whose
            // quotient 2147483648 does not fit; on common processors either may stop the whole
            // process.
            if (B == 0)
                VZ_REPORT("b!=0", Basic_fnFormat("integer division by zero (%d / 0)", A));
            else if (A == INT32_MIN && B == -1)
                VZ_REPORT("a!=INT_MIN||b!=-1", "integer division overflow (-2147483648 / -1)");
            else
                iResult = ucOpcode == VM_EOPCODE_divInt ? A / B : A % B;
            VM_fnSetRaw(a, static_cast<std::uint32_t>(iResult));
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        case VM_EOPCODE_index:
            VM_NEED(2);
            // The reference below is changed in place and stays on the stack as the result; only
            // the index is popped.
            m_fn_vIndexReference(S[m_uiSP - 2], S[m_uiSP - 1].m_i32Value);
            VM_fnClear(S[--m_uiSP]);
            break;

        case VM_EOPCODE_toInt:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            // An integer is left as it is, and a slot that is neither integer nor float becomes 0
            // without a report.
            if (roTop.m_eType == f32t)
                VM_fnSetInt(roTop, Net_fnTruncateToI32(roTop.m_f32Value));
            else if (roTop.m_eType != i32t)
                VM_fnSetInt(roTop, 0);
            break;
        }

        case VM_EOPCODE_toFloat:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            // A float holds 24 bits of precision, so large integers are rounded: 16777217 becomes
            // 16777216.
            if (roTop.m_eType == i32t)
                VM_fnSetFloat(roTop, static_cast<float>(roTop.m_i32Value));
            else if (roTop.m_eType != f32t)
                VM_fnSetFloat(roTop, 0.0f);
            break;
        }

        // Equality goes through VM_fnIdentity, whereas the order comparisons read the slots as
        // signed integers, so -1 is less than 1. A float NaN makes each float comparison false but
        // neFloat. The logical operators do not short-circuit: both operands have been evaluated
        // and pushed before the opcode runs.
        VM_COMPARE(VM_EOPCODE_eqInt, VM_fnIdentity(a), VM_fnIdentity(S[m_uiSP - 1]), A == B)
        VM_COMPARE(VM_EOPCODE_neInt, VM_fnIdentity(a), VM_fnIdentity(S[m_uiSP - 1]), A != B)
        VM_COMPARE(VM_EOPCODE_gtInt, a.m_i32Value, S[m_uiSP - 1].m_i32Value, A > B)
        VM_COMPARE(VM_EOPCODE_ltInt, a.m_i32Value, S[m_uiSP - 1].m_i32Value, A < B)
        VM_COMPARE(VM_EOPCODE_geInt, a.m_i32Value, S[m_uiSP - 1].m_i32Value, A >= B)
        VM_COMPARE(VM_EOPCODE_leInt, a.m_i32Value, S[m_uiSP - 1].m_i32Value, A <= B)
        VM_COMPARE(VM_EOPCODE_eqFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A == B)
        VM_COMPARE(VM_EOPCODE_neFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A != B)
        VM_COMPARE(VM_EOPCODE_gtFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A > B)
        VM_COMPARE(VM_EOPCODE_ltFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A < B)
        VM_COMPARE(VM_EOPCODE_geFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A >= B)
        VM_COMPARE(VM_EOPCODE_leFloat, a.m_f32Value, S[m_uiSP - 1].m_f32Value, A <= B)
        VM_COMPARE(VM_EOPCODE_logicalOr, !VM_fnIsZero(a), !VM_fnIsZero(S[m_uiSP - 1]), A || B)
        VM_COMPARE(VM_EOPCODE_logicalAnd, !VM_fnIsZero(a), !VM_fnIsZero(S[m_uiSP - 1]), A && B)

        // Texts compare byte by byte as unsigned characters.
        VM_STRING_COMPARE(VM_EOPCODE_eqString, C == 0)
        VM_STRING_COMPARE(VM_EOPCODE_neString, C != 0)
        VM_STRING_COMPARE(VM_EOPCODE_gtString, C > 0)
        VM_STRING_COMPARE(VM_EOPCODE_ltString, C < 0)
        VM_STRING_COMPARE(VM_EOPCODE_geString, C >= 0)
        VM_STRING_COMPARE(VM_EOPCODE_leString, C <= 0)

#undef VM_RAW_BINARY
#undef VM_FLOAT_BINARY
#undef VM_COMPARE
#undef VM_STRING_COMPARE

        case VM_EOPCODE_notInt:
            VM_NEED(1);
            VM_fnSetInt(S[m_uiSP - 1], VM_fnIsZero(S[m_uiSP - 1]) ? 1 : 0);
            break;

        case VM_EOPCODE_notFloat:
            VM_NEED(1);
            // This compares as a number, so -0.0 gives 1 here, although a jump that tests the same
            // slot directly takes its raw bits as true.
            VM_fnSetInt(S[m_uiSP - 1], S[m_uiSP - 1].m_f32Value == 0.0f ? 1 : 0);
            break;

        case VM_EOPCODE_bitNot:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            VZ_ASSERT(roTop.m_eType == i32t || roTop.m_eType == eNoType, "type change ?");
            // An empty slot is accepted and becomes an integer; ~5 gives -6.
            VM_fnSetInt(roTop, static_cast<std::int32_t>(~VM_fnRaw(roTop)));
            break;
        }

        case VM_EOPCODE_negInt:
            VM_NEED(1);
            // The unsigned subtraction keeps the one value without a positive counterpart defined:
            // -2147483648 stays as it is.
            VM_fnSetRaw(S[m_uiSP - 1], 0u - VM_fnRaw(S[m_uiSP - 1]));
            break;

        case VM_EOPCODE_negFloat:
            VM_NEED(1);
            // Negating 0.0 gives -0.0, whose raw bits are not zero, which matters to a conditional
            // jump that follows.
            VM_fnSetFloat(S[m_uiSP - 1], -S[m_uiSP - 1].m_f32Value);
            break;

        case VM_EOPCODE_assert:
        {
            // The instruction tests nothing: reaching it raises the assertion, so the script's
            // code has to jump round it when the condition holds. The text on the stack is only
            // the message.
            VM_NEED(1);
            // The script's text is the report's condition and message, never a format.
            const std::string strMessage = fnText(S[m_uiSP - 1]);
            const char* szFile = GetString(static_cast<std::int32_t>(Plat_fnReadU16(pInstruction + 5)));
            Assert_fnRaise(Assert_eType_Assert, static_cast<int>(uiValue), szFile, strMessage.c_str(),
                           strMessage.c_str());
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        case VM_EOPCODE_line:
            // This and the other debug opcodes do nothing when there is no call record. They are
            // still stepped over at their full length, so the same code runs with and without it.
            if (m_poDebugCall != nullptr)
                m_poDebugCall->SetLine(static_cast<int>(uiValue));
            break;

        case VM_EOPCODE_functionLocation:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->SetLocation(static_cast<int>(uiValue),
                                           GetString(static_cast<std::int32_t>(Plat_fnReadU16(pInstruction + 5))));
            break;

        // The guard keeps the position from wrapping below zero when fewer than two slots are in
        // use. The record opened here is closed by leaveFunction or, if the run is abandoned
        // before that, by Execute when it ends.
        case VM_EOPCODE_enterFunction:
            // Further locals will take the place of the two saved slots on top.
            if (m_poDebugCall != nullptr)
                m_poDebugCall->EnterFunction(GetString(static_cast<std::int32_t>(uiValue)), m_uiStackIndex,
                                             m_uiSP >= 2 ? m_uiSP - 2 : 0);
            break;

        case VM_EOPCODE_parameterName:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->AddParameter(GetString(static_cast<std::int32_t>(uiValue)));
            break;

        case VM_EOPCODE_localName:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->AddLocal(GetString(static_cast<std::int32_t>(uiValue)));
            break;

        case VM_EOPCODE_leaveFunction:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->LeaveFunction();
            break;

        case VM_EOPCODE_checkpoint:
        case VM_EOPCODE_breakpoint:
            // The script's own file and line are given to the log and held before the text is
            // written. A checkpoint then dumps the call record and the script goes on, while a
            // breakpoint stops in the host's debugger.
            if (m_poDebugCall != nullptr)
            {
                const char* szFile = m_poDebugCall->GetCurrentFile();
                Log_fnSetLocation(m_poDebugCall->GetCurrentLine(), szFile != nullptr ? szFile : "");
                Log_fnHoldLocation();
                Log_fnText(ucOpcode == VM_EOPCODE_checkpoint ? "checkpoint" : "breakpoint");
                if (ucOpcode == VM_EOPCODE_checkpoint)
                    m_poDebugCall->Dump();
                else
                    Plat_fnDebugBreak();
            }
            break;

        case VM_EOPCODE_traceOn:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->TraceOn();
            break;
        case VM_EOPCODE_traceOff:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->TraceOff();
            break;
        case VM_EOPCODE_stepOn:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->StepOn();
            break;
        case VM_EOPCODE_stepOff:
            if (m_poDebugCall != nullptr)
                m_poDebugCall->StepOff();
            break;

        case VM_EOPCODE_objectTypeName:
        {
            // A null or deleted object is expected to give size 0 here, and then nothing is
            // written.
            const std::uint32_t uiSize = m_fn_uiGetObjectSize(m_poLastObject);
            if (bDebugCompile && uiSize != 0)
            {
                // The last slot is the extra one that new added: an object of three slots was made
                // with four, and index 3 takes the name. In this switch only a new under debug
                // compile sets m_poLastObject, so the slot is not one of the script's own members.
                Net_CArgument& roSlot = m_poLastObject[uiSize - 1];
                VM_fnClear(roSlot);
                roSlot.m_i32Value = static_cast<std::int32_t>(uiValue);
                roSlot.m_eType = debugtype;
            }
            break;
        }

        case VM_EOPCODE_print:
        {
            VM_NEED(1);
            Net_CArgument& roTop = S[m_uiSP - 1];
            // A function pointer names code, not a slot: there is nothing to show.
            Net_CArgument* poShown = &roTop;
            // A reference is followed first, so print shows the value it leads to and not the
            // address.
            if (roTop.m_eType == pointert)
                poShown = roTop.m_ucPointerKind == refCode ? nullptr : m_fn_poFollowReference(roTop, false);
            if (poShown != nullptr)
            {
                switch (poShown->m_eType)
                {
                case szt:
                    Log_fnPrintf("Sortie: %s\n", fnText(*poShown));
                    break;
                case i32t:
                    Log_fnPrintf("Sortie: %d\n", poShown->m_i32Value);
                    break;
                case f32t:
                    Log_fnPrintf("Sortie: %f\n", static_cast<double>(poShown->m_f32Value));
                    break;
                // Objects and empty slots print nothing, and that is not reported.
                default:
                    break;
                }
            }
            VM_fnClear(S[--m_uiSP]);
            break;
        }

        // An unknown opcode is reported but is not fatal. The run goes on after the length that
        // VM_fnGetInstructionLength gave for it.
        default:
            VZ_REPORT("0", "Unexpected Opcode");
            VZ_REPORT("falsex", "opcode does not exist");
            break;
        }
    }
    // Each break in the switch ends up here, those of the stack checks included. Faults that were
    // only reported leave the flag unset, so the driver takes the next step.
    return !m_bFatal;
#undef VM_NEED
#undef VM_ROOM
}
