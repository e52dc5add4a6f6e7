// VM_CMemory: one compiled script program in memory with the machine that runs it (code,
// heap of global slots, stack, interfaces, extern functions, string table), and the encoding
// operations through which the compiler writes a program into a code-generation memory.
//
// The work is spread over files by role: Memory.cpp (construction, slots, stack, objects,
// binding), MemoryCode.cpp (decoding, emitters, Link), MemoryInterpreter.cpp (Execute and the host's
// calls) and MemoryProgramFile.cpp (the compiled file).
#pragma once

#include "core/value/NetArgument.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Opcodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class VM_CDebugCall;
class VM_CFastCode;
class VM_CInterface;
class VM_CParser;
class VM_CStringTable;
class VM_CSymbol;

// What an emitter returns while code generation is off, or when the code is full.
constexpr std::uint32_t VM_NO_INSTRUCTION = 0xFFFFFFFFu;

// The stack's own reference kind beside those of the symbols (refHeap, refLocal, refStack,
// refCode): a slot of a script object or array, {object, slot} in the cell and the info word.
constexpr std::uint8_t VM_REFERENCE_OBJECT = 6;
// A reference that was refused when it was made (an index out of bound, a null object): it
// reads as an empty value and takes no write, and it has been reported already.
constexpr std::uint8_t VM_REFERENCE_VOID = 7;

// Largest script object (slots made by `new`, the debug type-name slot included).
constexpr std::uint32_t VM_OBJECT_SLOTS_MAX = 0xFFFF;
// Script arrays hold 1 to this many slots.
constexpr std::int32_t VM_ARRAY_SLOTS_MAX = 1023;
// Nested executions (natives calling back into scripts) allowed at once.
constexpr int VM_EXECUTE_DEPTH_MAX = 200;

// How Execute runs the code. The reference form takes one instruction at a time from the code
// bytes and defines what every instruction does; the fast form runs the code decoded at load
// (operands unpacked, jumps resolved, frequent sequences fused) and hands whatever it does not
// take itself to the reference form, one instruction at a time, so that both give the same
// results, reports and faults.
enum VM_ERunMode : std::uint8_t
{
    VM_eRun_Fast,
    VM_eRun_Reference,
};

// Results of VM_CMemory::Load besides the file layer's open errors.
constexpr int VM_LOAD_OK = 0;
constexpr int VM_LOAD_EMPTY = 3;   // nothing follows the root chunk's header
constexpr int VM_LOAD_DAMAGED = 4; // the file is corrupt or truncated: refused, nothing changed

class VM_CMemory
{
public:
    // A runtime memory: a stack of _uiStackSize slots (all empty); the compiled file brings
    // code, heap, interfaces, externs and string table.
    VM_CMemory(VM_CParser* _poParser, std::uint32_t _uiStackSize);
    // A code-generation memory: a zero-filled code buffer for _uiInstructionCount instructions
    // of the longest layout, a heap of _uiHeapSize slots, a string table and the "<export>"
    // interface; no stack.
    VM_CMemory(VM_CParser* _poParser, std::uint32_t _uiInstructionCount, std::uint32_t _uiHeapSize);
    // Frees every script object still alive along with the program.
    ~VM_CMemory();

    VM_CMemory(const VM_CMemory&) = delete;
    VM_CMemory& operator=(const VM_CMemory&) = delete;

    // ---- Decoding (any loaded or generated program; addresses are code offsets) ----------

    // The opcode at _uiInstruction; a byte of 82 or more is reported "Unexpected Opcode".
    VM_EOpcode GetOpcode(std::uint32_t _uiInstruction) const;
    // Opcode byte plus operand: 1, 5, 7 or 9 (1 for a byte that is no opcode).
    std::uint32_t GetInstructionLength(std::uint32_t _uiInstruction) const;
    // The type byte (byte 5, or 1 in the bare layout).
    std::uint8_t GetInstructionType(std::uint32_t _uiInstruction) const;
    // The reference kind (byte 6 full, 5 value-and-size and value, 1 bare).
    std::uint8_t GetInstructionReference(std::uint32_t _uiInstruction) const;
    // The 16-bit size (bytes 7-8 full, 5-6 value-and-size and value, 1-2 bare).
    std::uint16_t GetInstructionSize(std::uint32_t _uiInstruction) const;
    // Value bytes 1-4.
    std::uint32_t GetOperand(std::uint32_t _uiInstruction) const;
    // Fills _poOut with the operand as a tagged value: cell, type, kind and size.
    void DecodeOperand(std::uint32_t _uiInstruction, Net_CArgument* _poOut) const;

    // ---- Encoding (only while code generation is on) -------------------------------------

    bool SetInstructionType(std::uint32_t _uiInstruction, std::uint8_t _ucType);
    bool SetInstructionReference(std::uint32_t _uiInstruction, std::uint8_t _ucKind);
    bool SetInstructionSize(std::uint32_t _uiInstruction, std::uint32_t _uiSize);
    bool SetOperand(std::uint32_t _uiInstruction, std::uint32_t _uiValue);

    // The emitters append at the end of the code and return the new instruction's address,
    // or VM_NO_INSTRUCTION while generation is off or when the instruction does not fit.
    std::uint32_t EmitOpcode(VM_EOpcode _eOpcode);
    // Bare opcodes, 18 and 19 (target set later), 5, 17 and 68 (value written).
    std::uint32_t Emit(VM_EOpcode _eOpcode, std::uint32_t _uiValue = 0);
    // 4, 70, 71, 72, 80: the text's string-table index as value.
    std::uint32_t EmitString(VM_EOpcode _eOpcode, const char* _szText);
    // 3: value, type, kind and size from a tagged value.
    std::uint32_t EmitArgument(VM_EOpcode _eOpcode, const Net_CArgument& _roArgument);
    // 12, 67, 69: value and count.
    std::uint32_t EmitSized(VM_EOpcode _eOpcode, std::uint32_t _uiValue, std::uint32_t _uiCount);
    // 2, 7, 8, 20, 21, 13: the symbol's address, kind and size; 10, 11, 14, 15, 16: the
    // function symbol, replaced by Link.
    std::uint32_t EmitSymbol(VM_EOpcode _eOpcode, VM_CSymbol* _poSymbol);
    // The last instruction, a callExternal, calls extern _uiIndex.
    void PatchExternalIndex(std::uint32_t _uiIndex);
    // Resolves function symbols into addresses, argument counts and frame sizes, then every
    // message's code address.
    void Link();
    void BeginCodeGeneration();
    void EndCodeGeneration();
    bool IsGeneratingCode() const { return m_bGenerateCode; }

    // ---- Program building (generation memory) --------------------------------------------

    // The first of _uiSize new heap slots; 0 (reported) when they do not fit.
    std::uint32_t AllocateHeap(std::uint32_t _uiSize);
    // Takes ownership; returns the index.
    int AddInterface(VM_CInterface* _poInterface);
    int AddExternalFunction(VM_CExternalFunction* _poFunction);
    // The index of the extern of that exact name, or -1.
    int FindExternalFunction(const char* _szFunctionName) const;
    // A message of the function's name in "<export>", unless one exists.
    void ExportFunction(VM_CSymbol* _poFunctionSymbol);
    // A source path's string-table index; relative paths are made absolute.
    std::int32_t AddSourceFile(const char* _szPath);
    // Writes _roValue into the slot the symbol's address and kind name (global initial values).
    void StoreSymbolValue(const VM_CSymbol* _poSymbol, const Net_CArgument& _roValue);

    // ---- The compiled file ---------------------------------------------------------------

    // Writes the program (heap pointer slots, string table, generated code, interfaces,
    // externs). 0, or the file layer's error code.
    int Save(const char* _szFileName, int _iCompress);
    // The same program as the bytes of an uncompressed file, kept in memory; 0, or the file
    // layer's error code.
    int SaveToMemory(std::vector<std::uint8_t>* _paucImage);
    // Reads a compiled file. Into an empty memory it installs the program; into a loaded one
    // it replaces code, string table and the interfaces' contents (objects kept) and keeps
    // the globals' values and the linked natives. A damaged file changes nothing.
    int Load(const char* _szFileName);
    // The same from the bytes of a compiled file in memory; the label names them in reports.
    int LoadFromMemory(const std::vector<std::uint8_t>& _aucImage, const char* _szLabel);

    // ---- Running ---------------------------------------------------------------------------

    // Runs the function at _uiCodeAddress with copies of _uiNumArgs arguments; its result goes
    // to _poResult (when given). A fatal fault abandons the call: the stack, frame and program
    // counter are as on entry and the result is empty. Returns 0.
    int Execute(std::uint32_t _uiCodeAddress, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                Net_CArgument* _poResult);
    // Runs the exported function of that name. Fewer arguments than it declares are refused.
    int CallFunction(const char* _szName, std::uint32_t _uiNumArgs, const Net_CArgument* _aoArgs,
                     Net_CArgument* _poResult);

    // The fast form unless set otherwise (the differential tests run both).
    void SetRunMode(VM_ERunMode _eMode) { m_eRunMode = _eMode; }
    VM_ERunMode GetRunMode() const { return m_eRunMode; }

    // How many calls a fatal fault has abandoned since the memory was made.
    int GetNumAbandonedCalls() const { return m_iNumAbandonedCalls; }

    // Argument _uiIndex of the native being called (stack slot frame index + _uiIndex).
    Net_CArgument* GetParam(std::uint32_t _uiIndex);
    Net_CArgument* GetHeapSlot(std::uint32_t _uiIndex);
    // Stack slot _uiIndex, or null beyond the stack.
    const Net_CArgument* GetStackSlot(std::uint32_t _uiIndex) const;
    const char* GetString(std::int32_t _iIndex) const;
    VM_CInterface* GetInterface(int _iInterfaceIndex) const;
    VM_CExternalFunction* GetExternalFunction(int _iExternalFunctionIndex) const;
    VM_CInterface* GetExportInterface() const { return m_poExportInterface; }
    VM_CStringTable* GetStringTable() const { return m_poStringTable.get(); }
    VM_CParser* GetParser() const { return m_poParser; }
    VM_CDebugCall* GetDebugCall() const { return m_poDebugCall.get(); }
    int GetNumInterfaces() const { return static_cast<int>(m_apoInterfaces.size()); }
    int GetNumExternalFunctions() const { return static_cast<int>(m_apoExternalFunctions.size()); }

    // The first slot of a live script object or array and its slot count, or null (count 0)
    // when the value names none. Natives that read or write a script structure go through it.
    Net_CArgument* GetObjectSlots(const Net_CArgument& _roValue, std::uint32_t* _puiCount) const;

    // ---- Binding -------------------------------------------------------------------------

    // Binds a native to the extern of that exact name; a second binding is reported and wins.
    void LinkExternalFunction(void* _pContext, const char* _szName, VM_NativeCallback _pfnCallback);
    // Binds the row's native to the extern of its name.
    void LinkNative(void* _pContext, const VM_SNative& _roNative);
    // Lists the externs without a native in the run log; reports when there is one.
    void CheckExternalFunctionsLinked();
    // Off by default: a native whose name the program does not declare is reported. On, such a
    // native is left out without a report: a harness that registers whole libraries for a
    // program declaring only what it calls (a test's or a tool's project).
    void SetLinkDeclaredOnly(bool _bDeclaredOnly) { m_bLinkDeclaredOnly = _bDeclaredOnly; }

    // ---- Stack and slots (used by the interpreter) ---------------------------------------

    bool Push(const Net_CArgument& _roSlot);
    void Pop();
    void PopInto(Net_CArgument* _poSlot);
    void PopCount(std::uint32_t _uiNum);
    bool ReserveSlots(std::uint32_t _uiNum);
    // The slot an operand names (a heap, frame or stack slot at its address + _iOffset), or
    // the operand itself for a constant. Null after a fatal report.
    Net_CArgument* ResolveOperand(Net_CArgument& _roOperand, std::int32_t _iOffset);
    // The slot at _iAddress of kind refHeap, refLocal or refStack; null (reported) outside.
    Net_CArgument* GetValueAddress(std::int32_t _iAddress, std::uint8_t _ucKind);
    // Assigns _roValue to that slot; nothing (reported) outside what may be written.
    bool WriteValue(std::int32_t _iAddress, std::uint8_t _ucKind, const Net_CArgument& _roValue);

    std::uint32_t GetCodeSize() const { return m_uiCodeSize; }
    std::uint32_t GetHeapSize() const { return m_uiHeapSize; }
    std::uint32_t GetStackSize() const { return m_uiStackSize; }
    std::uint32_t GetHeapPointer() const { return m_uiHeapPointer; }
    // Generation: the end of the code; runtime: the program counter.
    std::uint32_t GetTopOpcodePointer() const { return m_uiTopOpcodePointer; }
    std::uint32_t GetLastOpcodePointer() const { return m_uiLastOpcodePointer; }
    std::uint32_t GetStackPointer() const { return m_uiSP; }
    std::uint32_t GetFrameIndex() const { return m_uiStackIndex; }
    const std::uint8_t* GetCode() const { return m_aucCode.data(); }

private:
    // The extern of that name for a link, reported when there is none or it is linked already.
    VM_CExternalFunction* m_fn_poFindExternToLink(const char* _szName);
    struct SProgramImage;

    // The objects looked up last, by a hash of their address: a hit spares the map. An entry
    // names a live object only (deleting one clears its entry); empty entries hold null.
    struct SObjectCacheEntry
    {
        Net_CArgument* m_poFirst = nullptr;
        std::uint32_t m_uiCount = 0;
    };
    static constexpr std::size_t s_uiObjectCacheSize = 256;
    static std::size_t s_fn_uiObjectCacheIndex(const Net_CArgument* _poFirst)
    {
        const auto uiBits = reinterpret_cast<std::uintptr_t>(_poFirst);
        return ((uiBits >> 4) ^ (uiBits >> 12)) & (s_uiObjectCacheSize - 1);
    }

    // The interpreter loops of Execute: each runs until the entry frame returns, the code ends
    // or a fatal fault, and is true when the function returned normally. The reference loop
    // steps; the fast loop (MemoryFastLoop.cpp) runs the decoded code.
    bool m_fn_bRunReference(std::uint32_t _uiEntrySP, std::uint32_t _uiReturnAddress);
    bool m_fn_bRunFast(std::uint32_t _uiEntrySP, std::uint32_t _uiReturnAddress);
    // The reference step: runs the instruction at the program counter, which lies below the
    // code size. False after a fatal fault.
    bool m_fn_bStep();
    // Calls a native with the _uiNumArgs values on top of the stack as its arguments (its
    // frame while it runs), then replaces them with its result. The program counter names the
    // instruction after the call.
    void m_fn_vCallNative(VM_CExternalFunction& _roFunction, std::uint32_t _uiNumArgs);
    // A fault after which the current Execute cannot go on: it is abandoned at the next
    // instruction boundary.
    void m_fn_vFail() { m_bFatal = true; }
    // The slot a stack reference (a pointert of kind refHeap or refStack, an object slot, or
    // a dynamic object taken as its first slot) designates, null (reported unless void).
    Net_CArgument* m_fn_poFollowReference(const Net_CArgument& _roReference, bool _bForWrite);
    // The slot at _iAddress of kind refHeap, refLocal or refStack that may be written: in the
    // heap, or on the stack below _uiTop. Null (reported, fatal) otherwise.
    Net_CArgument* m_fn_poWritableSlot(std::int32_t _iAddress, std::uint8_t _ucKind, std::uint32_t _uiTop);
    // Turns the reference or object in _roTarget into a reference to slot _iIndex of it.
    void m_fn_vIndexReference(Net_CArgument& _roTarget, std::int32_t _iIndex);
    Net_CArgument* m_fn_poNewObject(std::uint32_t _uiNumSlots);
    void m_fn_vDeleteObject(Net_CArgument* _poFirstSlot);
    // The slot count of a live object, 0 when _poFirstSlot is none.
    std::uint32_t m_fn_uiGetObjectSize(const Net_CArgument* _poFirstSlot) const
    {
        const SObjectCacheEntry& roEntry = m_aoObjectCache[s_fn_uiObjectCacheIndex(_poFirstSlot)];
        return roEntry.m_poFirst == _poFirstSlot ? roEntry.m_uiCount : m_fn_uiLookUpObject(_poFirstSlot);
    }
    // The same through the map of live objects, the cache then holding the answer.
    std::uint32_t m_fn_uiLookUpObject(const Net_CArgument* _poFirstSlot) const;
    // Pops and clears slots down to _uiSP (abandoned calls).
    void m_fn_vUnwindTo(std::uint32_t _uiSP);
    // The natives' name index, rebuilt whenever the externs change.
    void m_fn_vIndexExternalFunctions();

    // MemoryProgramFile.cpp: reading a file into an image, checking it, installing it.
    bool m_fn_bReadImage(Chk_CLoad& _roLoad, SProgramImage& _roImage);
    // The program's chunks, into an open writer; from an open reader, checked and installed
    // (the result of Load).
    void m_fn_vWriteImage(Chk_CSave& _roSave);
    int m_fn_iReadAndInstall(Chk_CLoad& _roLoad, const char* _szName);
    bool m_fn_bCheckImage(const SProgramImage& _roImage) const;
    bool m_fn_bCheckCode(const SProgramImage& _roImage) const;
    void m_fn_vInstallImage(SProgramImage& _roImage);

    std::unique_ptr<VM_CDebugCall> m_poDebugCall;
    std::uint32_t m_uiCodeSize = 0;
    std::uint32_t m_uiHeapSize = 0;
    std::uint32_t m_uiStackSize = 0;
    std::uint32_t m_uiHeapPointer = 0;
    std::uint32_t m_uiTopOpcodePointer = 0;
    std::uint32_t m_uiLastOpcodePointer = 0;
    std::uint32_t m_uiSP = 0;
    std::uint32_t m_uiStackIndex = 0;
    // m_uiCodeSize bytes, then VM_INSTRUCTION_LENGTH_MAX zero bytes, so that an instruction
    // decoded anywhere below the code size never reads outside the buffer.
    std::vector<std::uint8_t> m_aucCode;
    std::unique_ptr<Net_CArgument[]> m_pHeap;
    std::unique_ptr<Net_CArgument[]> m_pStack;
    bool m_bGenerateCode = true;
    std::vector<std::unique_ptr<VM_CInterface>> m_apoInterfaces;
    VM_CInterface* m_poExportInterface = nullptr;
    std::vector<std::unique_ptr<VM_CExternalFunction>> m_apoExternalFunctions;
    // Extern name -> index of the first extern of that name.
    std::unordered_map<std::string, int> m_oExternalFunctionIndex;
    bool m_bLinkDeclaredOnly = false;
    std::unique_ptr<VM_CStringTable> m_poStringTable;
    VM_CParser* m_poParser;

    // Generation: the function symbols that Link resolves; an operand holds index + 1.
    std::vector<VM_CSymbol*> m_apoLinkSymbols;

    // Script objects and arrays alive: first slot -> slot count. Every access through a
    // dynamic value is checked here, so a stale or forged reference is refused.
    std::unordered_map<Net_CArgument*, std::uint32_t> m_oObjects;
    mutable SObjectCacheEntry m_aoObjectCache[s_uiObjectCacheSize];
    // Deleted objects kept for reuse, by slot count, up to s_uiFreeSlotsMax slots in all.
    std::unordered_map<std::uint32_t, std::vector<Net_CArgument*>> m_oFreeObjects;
    std::uint32_t m_uiNumFreeSlots = 0;
    static constexpr std::uint32_t s_uiFreeSlotsMax = 0x40000;
    // The code decoded for the fast form, made whenever a program is installed.
    std::unique_ptr<VM_CFastCode> m_poFastCode;
    VM_ERunMode m_eRunMode = VM_eRun_Fast;
    // The object the last `new` of the current execution made, for its type-name slot.
    Net_CArgument* m_poLastObject = nullptr;

    // The lowest slot the current Execute may pop: its entry stack pointer.
    std::uint32_t m_uiStackFloor = 0;
    int m_iExecuteDepth = 0;
    bool m_bFatal = false;
    int m_iNumAbandonedCalls = 0;
    // Stands in for a slot that does not exist, so that a native reading a bad index gets
    // an empty value rather than a wild pointer.
    Net_CArgument m_oVoidSlot;
};
