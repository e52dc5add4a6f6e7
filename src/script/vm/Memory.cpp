// VM_CMemory: construction, the slots of heap and stack, script objects, interfaces, extern
// functions and the binding of natives.
#include "script/vm/Memory.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "script/table/StringTable.h"
#include "script/table/Symbol.h"
#include "script/vm/DebugCall.h"
#include "script/vm/FastCode.h"
#include "script/vm/Interface.h"

#include <filesystem>
#include <string>
#include <system_error>

// Builds a memory with a stack but without heap or string table, and with room for a single
// instruction of zero bytes as code. Without a string table GetString answers an empty string and
// AddSourceFile gives -1.
VM_CMemory::VM_CMemory(VM_CParser* _poParser, std::uint32_t _uiStackSize)
    : m_uiStackSize(_uiStackSize), m_aucCode(VM_INSTRUCTION_LENGTH_MAX, 0), m_pStack(new Net_CArgument[_uiStackSize]),
      m_poParser(_poParser)
{
    // The debug call looks at the stack through a span, so the stack array must not be replaced
    // while that object is in use.
    if (VM_fnGetDebugCompile())
        m_poDebugCall = std::make_unique<VM_CDebugCall>(std::span<const Net_CArgument>(m_pStack.get(), m_uiStackSize));
}

// Builds a memory for a program, with heap and string table but no stack. Code space assumes the
// longest instruction each time, plus one spare instruction of zero bytes beyond m_uiCodeSize: for
// 10 instructions the buffer has room for 11 and m_uiCodeSize covers 10. The buffer is sized from
// m_uiCodeSize, so that member has to be declared before m_aucCode.
VM_CMemory::VM_CMemory(VM_CParser* _poParser, std::uint32_t _uiInstructionCount, std::uint32_t _uiHeapSize)
    : m_uiCodeSize(_uiInstructionCount * VM_INSTRUCTION_LENGTH_MAX), m_uiHeapSize(_uiHeapSize),
      m_aucCode(static_cast<std::size_t>(m_uiCodeSize) + VM_INSTRUCTION_LENGTH_MAX, 0),
      m_pHeap(new Net_CArgument[_uiHeapSize]), m_poStringTable(std::make_unique<VM_CStringTable>(_poParser)),
      m_poParser(_poParser)
{
    // Added before anything else, so it gets index 0 and AddInterface makes it the export
    // interface. The memory owns it from then on.
    auto poExport = new VM_CInterface();
    poExport->SetOwner(_poParser);
    poExport->SetName(VM_EXPORT_INTERFACE_NAME);
    AddInterface(poExport);
}

// A block is either live in m_oObjects or parked in m_oFreeObjects, as m_fn_poNewObject and
// m_fn_vDeleteObject move it from one to the other, so each is deleted once.
VM_CMemory::~VM_CMemory()
{
    for (auto& roObject : m_oObjects)
        delete[] roObject.first;
    for (auto& roFree : m_oFreeObjects)
        for (Net_CArgument* poSlots : roFree.second)
            delete[] poSlots;
}

// ---- Slots ---------------------------------------------------------------------------------

Net_CArgument* VM_CMemory::GetValueAddress(std::int32_t _iAddress, std::uint8_t _ucKind)
{
    switch (_ucKind)
    {
    case refHeap:
        // As an unsigned number a negative address becomes very large, so this one test covers
        // both ends of the heap.
        if (static_cast<std::uint32_t>(_iAddress) >= m_uiHeapSize)
        {
            VZ_REPORT("_uiPointer<m_uiHeapSize",
                      Basic_fnFormat("tried to read from heap at %x whereas memory size is %x.",
                                     static_cast<unsigned>(_iAddress), m_uiHeapSize));
            m_fn_vFail();
            return nullptr;
        }
        return &m_pHeap[static_cast<std::uint32_t>(_iAddress)];
    case refLocal:
    case refStack:
    {
        // Added in 64 bits so that a negative result shows as negative. With m_uiStackIndex 10,
        // local address -2 is slot 8; with m_uiSP 20, stack address -1 is slot 19, the top one.
        // Reads are bounded by the whole stack, while WriteValue stops at m_uiSP.
        const std::int64_t iIndex =
            (_ucKind == refLocal ? std::int64_t(m_uiStackIndex) : std::int64_t(m_uiSP)) + _iAddress;
        if (iIndex < 0 || iIndex >= std::int64_t(m_uiStackSize))
        {
            VZ_REPORT("m_uiStackIndex+_uiPointer<m_uiStackSize",
                      Basic_fnFormat("Wow! How did you do that? (stack size=%d)", static_cast<int>(m_uiStackSize)));
            m_fn_vFail();
            return nullptr;
        }
        return &m_pStack[static_cast<std::size_t>(iIndex)];
    }
    default:
        VZ_REPORT("0", Basic_fnFormat("Can't get code pointer values (%d)...", static_cast<int>(_ucKind)));
        m_fn_vFail();
        return nullptr;
    }
}

// An operand that is not a heap, local or stack pointer is its own value: it is returned itself
// and the offset is not used.
Net_CArgument* VM_CMemory::ResolveOperand(Net_CArgument& _roOperand, std::int32_t _iOffset)
{
    if (_roOperand.m_eType != pointert ||
        (_roOperand.m_ucPointerKind != refHeap && _roOperand.m_ucPointerKind != refLocal &&
         _roOperand.m_ucPointerKind != refStack))
        return &_roOperand;
    // Wrapping like the machine's 32-bit addresses: a negative offset reaches below.
    const auto iAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(_roOperand.m_i32Value) +
                                                    static_cast<std::uint32_t>(_iOffset));
    // A value of 5 with offset -3 gives address 2. Whether the sum lies in the heap or stack is
    // left to GetValueAddress, which reports and returns null if not.
    return GetValueAddress(iAddress, _roOperand.m_ucPointerKind);
}

// _uiTop is the first stack index that may not be written, and it has no effect on heap addresses.
// Returns null after a report and m_fn_vFail when the slot is refused.
Net_CArgument* VM_CMemory::m_fn_poWritableSlot(std::int32_t _iAddress, std::uint8_t _ucKind, std::uint32_t _uiTop)
{
    switch (_ucKind)
    {
    case refHeap:
        if (static_cast<std::uint32_t>(_iAddress) < m_uiHeapSize)
            return &m_pHeap[static_cast<std::uint32_t>(_iAddress)];
        VZ_REPORT("_uiPointer<m_uiHeapSize", Basic_fnFormat("tried to write to heap at %x whereas memory size is %x.",
                                                            static_cast<unsigned>(_iAddress), m_uiHeapSize));
        break;
    case refLocal:
    case refStack:
    {
        const std::int64_t iIndex =
            (_ucKind == refLocal ? std::int64_t(m_uiStackIndex) : std::int64_t(m_uiSP)) + _iAddress;
        // With _uiTop 20, slot 19 can be written and slot 20 cannot, although the array may go on
        // beyond it.
        if (iIndex >= 0 && iIndex < std::int64_t(_uiTop))
            return &m_pStack[static_cast<std::size_t>(iIndex)];
        // The write is already refused; this only picks the report, telling an index past the
        // whole array from one that breaks the current limit.
        if (iIndex >= std::int64_t(m_uiStackSize))
            VZ_REPORT("m_uiStackIndex+_uiPointer<m_uiStackSize",
                      Basic_fnFormat("Hungry Heh ? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        else
            VZ_REPORT("m_uiStackIndex+_uiPointer<m_uiSP", "writing to high in the stack ?");
        break;
    }
    default:
        VZ_REPORT("0", Basic_fnFormat("Can't set code pointer values (%d)...", static_cast<int>(_ucKind)));
        break;
    }
    // Reached by the refused cases alone, since a good address has returned from inside the
    // switch.
    m_fn_vFail();
    return nullptr;
}

bool VM_CMemory::WriteValue(std::int32_t _iAddress, std::uint8_t _ucKind, const Net_CArgument& _roValue)
{
    // Passing m_uiSP limits stack writes to slots in use. A value written above it would break the
    // rule that free slots are empty, on which ReserveSlots relies.
    Net_CArgument* poTarget = m_fn_poWritableSlot(_iAddress, _ucKind, m_uiSP);
    if (poTarget == nullptr)
        return false;
    *poTarget = _roValue;
    return true;
}

void VM_CMemory::StoreSymbolValue(const VM_CSymbol* _poSymbol, const Net_CArgument& _roValue)
{
    if (!VZ_CHECK(_poSymbol != nullptr, "symbol null"))
        return;
    // Goes through the same checks as any other write, so a symbol on the stack must lie below
    // m_uiSP. The result is not passed on: a refused store shows only in the report.
    WriteValue(_poSymbol->GetAddress(), static_cast<std::uint8_t>(_poSymbol->GetReference()), _roValue);
    // Outside Execute a refused write ends nothing.
    m_bFatal = false;
}

Net_CArgument* VM_CMemory::GetParam(std::uint32_t _uiIndex)
{
    // In 32 bits a frame at 1 with index 0xFFFFFFFF would wrap to slot 0 and pass the test.
    const std::uint64_t uiSlot = std::uint64_t(m_uiStackIndex) + _uiIndex;
    if (uiSlot >= m_uiStackSize)
    {
        VZ_REPORT("m_uiStackIndex+_uiIndex<m_uiStackSize",
                  Basic_fnFormat("Wow! How did you do that? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        // The caller gets a real slot and not null, so it can read or write without a check. It is
        // emptied each time so that nothing written through it earlier is read back.
        m_oVoidSlot.Reset();
        return &m_oVoidSlot;
    }
    return &m_pStack[uiSlot];
}

Net_CArgument* VM_CMemory::GetHeapSlot(std::uint32_t _uiIndex)
{
    if (_uiIndex >= m_uiHeapSize)
    {
        VZ_REPORT("_uiIndex<m_uiHeapSize",
                  Basic_fnFormat("tried to read from heap at %x whereas memory size is %x.", _uiIndex, m_uiHeapSize));
        // The same spare slot that GetParam gives out, so a value held there lasts only until the
        // next request that is out of range in either method.
        m_oVoidSlot.Reset();
        return &m_oVoidSlot;
    }
    return &m_pHeap[_uiIndex];
}

const Net_CArgument* VM_CMemory::GetStackSlot(std::uint32_t _uiIndex) const
{
    // Bounded by the size of the stack and not by m_uiSP, so free slots can be looked at too. Out
    // of range gives null without a report.
    return _uiIndex < m_uiStackSize ? &m_pStack[_uiIndex] : nullptr;
}

const char* VM_CMemory::GetString(std::int32_t _iIndex) const
{
    return m_poStringTable != nullptr ? m_poStringTable->GetString(_iIndex) : "";
}

// ---- Stack ---------------------------------------------------------------------------------

bool VM_CMemory::Push(const Net_CArgument& _roSlot)
{
    if (m_uiSP >= m_uiStackSize)
    {
        VZ_REPORT("m_uiSP<m_uiStackSize",
                  Basic_fnFormat("Hungry Heh ? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        m_fn_vFail();
        return false;
    }
    // m_uiSP is the index of the first free slot, so it is used first and raised afterwards.
    m_pStack[m_uiSP++] = _roSlot;
    return true;
}

void VM_CMemory::Pop()
{
    // m_uiStackFloor is the lowest level a pop may reach. With floor 8, m_uiSP 9 clears slot 8 and
    // becomes 8, and the next pop is refused.
    if (m_uiSP <= m_uiStackFloor)
    {
        VZ_REPORT("m_uiSP<m_uiStackSize",
                  Basic_fnFormat("Wow! How did you do that? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        m_fn_vFail();
        return;
    }
    // The slot is emptied and not just left behind: ReserveSlots hands out slots above m_uiSP
    // without clearing them.
    m_pStack[--m_uiSP].Reset();
}

void VM_CMemory::PopInto(Net_CArgument* _poSlot)
{
    if (m_uiSP <= m_uiStackFloor)
    {
        // Pop finds the same limit and makes the report and the failure; the target slot is left
        // as it was.
        Pop();
        return;
    }
    // The copy has to come before Pop, which empties the slot. A null target just drops the value.
    if (_poSlot != nullptr)
        *_poSlot = m_pStack[m_uiSP - 1];
    Pop();
}

void VM_CMemory::PopCount(std::uint32_t _uiNum)
{
    VZ_ASSERT(_uiNum < 256, "maybe a bug in vm");
    // Comparing with the distance to the floor avoids an unsigned underflow of m_uiSP - _uiNum.
    // With m_uiSP 12 and floor 8, a count of 4 passes and 5 is refused without popping anything.
    if (_uiNum > m_uiSP - m_uiStackFloor)
    {
        VZ_REPORT("m_uiSP<m_uiStackSize",
                  Basic_fnFormat("Wow! How did you do that? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        m_fn_vFail();
        return;
    }
    m_fn_vUnwindTo(m_uiSP - _uiNum);
}

bool VM_CMemory::ReserveSlots(std::uint32_t _uiNum)
{
    VZ_ASSERT(_uiNum < 256, "maybe a bug in vm");
    // The request is granted whole or not at all: with 100 slots and m_uiSP 98, 2 more fit and 3
    // are refused with m_uiSP unchanged.
    if (std::uint64_t(m_uiSP) + _uiNum > m_uiStackSize)
    {
        VZ_REPORT("m_uiSP<m_uiStackSize",
                  Basic_fnFormat("Hungry Heh ? (stack size=%d)", static_cast<int>(m_uiStackSize)));
        m_fn_vFail();
        return false;
    }
    // Slots above the stack pointer are empty: every pop clears its slot.
    m_uiSP += _uiNum;
    return true;
}

// Empties the slots from the top down to _uiSP. It does not look at m_uiStackFloor, so the caller
// must, as PopCount does. A level at or above the present one changes nothing.
void VM_CMemory::m_fn_vUnwindTo(std::uint32_t _uiSP)
{
    // In locals: releasing a string cannot change the stack.
    Net_CArgument* const S = m_pStack.get();
    std::uint32_t uiSP = m_uiSP;
    while (uiSP > _uiSP)
        S[--uiSP].Reset();
    m_uiSP = uiSP;
}

// ---- Script objects ------------------------------------------------------------------------

Net_CArgument* VM_CMemory::m_fn_poNewObject(std::uint32_t _uiNumSlots)
{
    Net_CArgument* poSlots = nullptr;
    // Parked blocks are kept by exact size, so a free block of 4 slots does not serve a request
    // for 3.
    const auto oFree = m_oFreeObjects.find(_uiNumSlots);
    if (oFree != m_oFreeObjects.end() && !oFree->second.empty())
    {
        // Its slots were emptied when it was deleted.
        poSlots = oFree->second.back();
        oFree->second.pop_back();
        m_uiNumFreeSlots -= _uiNumSlots;
    }
    else
    {
        poSlots = new Net_CArgument[_uiNumSlots];
    }
    // A reused block is entered again just like a new one: this map decides which objects are live
    // and how many slots they have.
    m_oObjects.emplace(poSlots, _uiNumSlots);
    return poSlots;
}

void VM_CMemory::m_fn_vDeleteObject(Net_CArgument* _poFirstSlot)
{
    const auto oFound = m_oObjects.find(_poFirstSlot);
    // An unknown pointer, or an object that was already deleted, is ignored without a report.
    if (oFound == m_oObjects.end())
        return;
    // Without this the cache would go on naming the object, with its old size, after it has left
    // the map.
    SObjectCacheEntry& roEntry = m_aoObjectCache[s_fn_uiObjectCacheIndex(_poFirstSlot)];
    if (roEntry.m_poFirst == _poFirstSlot)
        roEntry = SObjectCacheEntry();
    // Read before the erase, which makes oFound invalid.
    const std::uint32_t uiNumSlots = oFound->second;
    m_oObjects.erase(oFound);
    // The limit is on the parked slots of all sizes together. A block that would exceed it goes
    // straight back to the allocator.
    if (m_uiNumFreeSlots + uiNumSlots > s_uiFreeSlotsMax)
    {
        delete[] _poFirstSlot;
        return;
    }
    // Kept for the next object of its size, empty as a new one: scripts that make and delete
    // objects in a loop do not go to the allocator each time.
    // Last to first, as delete[] destroys them: the strings' slots go back in the same order.
    for (std::uint32_t i = uiNumSlots; i > 0; --i)
        _poFirstSlot[i - 1].Reset();
    m_oFreeObjects[uiNumSlots].push_back(_poFirstSlot);
    m_uiNumFreeSlots += uiNumSlots;
}

// Looks in the map and remembers a hit in the cache entry chosen by the address, replacing what
// was there. A result of 0 means that no live object starts at this slot; such a miss is not
// cached.
std::uint32_t VM_CMemory::m_fn_uiLookUpObject(const Net_CArgument* _poFirstSlot) const
{
    SObjectCacheEntry& roEntry = m_aoObjectCache[s_fn_uiObjectCacheIndex(_poFirstSlot)];
    // The map is keyed by non-const pointers; the cast serves only the search and nothing is
    // written through it.
    const auto oFound = m_oObjects.find(const_cast<Net_CArgument*>(_poFirstSlot));
    if (oFound == m_oObjects.end())
        return 0;
    roEntry.m_poFirst = oFound->first;
    roEntry.m_uiCount = oFound->second;
    return oFound->second;
}

// Gives null and a count of 0 alike for a value that is not an object, a null object and a deleted
// one, without a report. The count may be left out by passing null.
Net_CArgument* VM_CMemory::GetObjectSlots(const Net_CArgument& _roValue, std::uint32_t* _puiCount) const
{
    Net_CArgument* poFirst = nullptr;
    std::uint32_t uiCount = 0;
    if (_roValue.m_eType == dynamict)
    {
        uiCount = m_fn_uiGetObjectSize(_roValue.m_doArgs);
        if (uiCount != 0)
            poFirst = _roValue.m_doArgs;
    }
    if (_puiCount != nullptr)
        *_puiCount = uiCount;
    return poFirst;
}

// Returns the slot a reference names, or null. It does not call m_fn_vFail itself, so what a null
// means for the run is up to the caller. _bForWrite changes the wording of the reports, not the
// checks.
Net_CArgument* VM_CMemory::m_fn_poFollowReference(const Net_CArgument& _roReference, bool _bForWrite)
{
    if (_roReference.m_eType == dynamict)
    {
        // An object taken as a reference names its first slot.
        if (_roReference.m_doArgs == nullptr)
        {
            VZ_REPORT("_roReference.m_doArgs!=NULL", "null object");
            return nullptr;
        }
        if (m_fn_uiGetObjectSize(_roReference.m_doArgs) == 0)
        {
            VZ_REPORT("m_oObjects.contains(object)", "object deleted or unknown");
            return nullptr;
        }
        return _roReference.m_doArgs;
    }
    if (_roReference.m_eType != pointert)
    {
        VZ_REPORT("arg.m_eType==pointert", "not a reference");
        return nullptr;
    }
    switch (_roReference.m_ucPointerKind)
    {
    case refHeap:
        if (static_cast<std::uint32_t>(_roReference.m_i32Value) < m_uiHeapSize)
            return &m_pHeap[static_cast<std::uint32_t>(_roReference.m_i32Value)];
        VZ_REPORT("_uiPointer<m_uiHeapSize",
                  Basic_fnFormat(_bForWrite ? "tried to write to heap at %x whereas memory size is %x."
                                            : "tried to read from heap at %x whereas memory size is %x.",
                                 static_cast<unsigned>(_roReference.m_i32Value), m_uiHeapSize));
        return nullptr;
    // Here the value counts from the bottom of the stack, unlike in GetValueAddress, where a
    // refStack address is relative to m_uiSP.
    case refStack:
        // A frame-relative address made absolute by addFrameIndex; only live slots.
        if (static_cast<std::uint32_t>(_roReference.m_i32Value) < m_uiSP)
            return &m_pStack[static_cast<std::uint32_t>(_roReference.m_i32Value)];
        VZ_REPORT("_uiPointer<m_uiSP", _bForWrite ? "writing to high in the stack ?" : "reading above the stack ?");
        return nullptr;
    case VM_REFERENCE_OBJECT:
        // m_usPointerInfo is the slot number inside the object. In an object of 4 slots, 3 passes
        // and 4 does not; a deleted object has size 0, so the same comparison refuses every slot
        // of it.
        if (_roReference.m_usPointerInfo < m_fn_uiGetObjectSize(_roReference.m_doArgs))
            return &_roReference.m_doArgs[_roReference.m_usPointerInfo];
        VZ_REPORT("m_oObjects.contains(object)", "object deleted or unknown");
        return nullptr;
    // No report: m_fn_vIndexReference already made one when it turned a bad reference into this
    // kind.
    case VM_REFERENCE_VOID:
        return nullptr;
    default:
        VZ_REPORT("arg.m_ucPointerKind<=refStack", "not a reference");
        return nullptr;
    }
}

// Changes the reference in place to the element at _iIndex. An object or a slot of one becomes an
// object reference, a variable's address is moved up, and whatever cannot be indexed becomes a
// VM_REFERENCE_VOID reference, so the caller gets no error value.
void VM_CMemory::m_fn_vIndexReference(Net_CArgument& _roTarget, std::int32_t _iIndex)
{
    // A negative index becomes a huge unsigned one, which the upper bounds below refuse whenever
    // the size is known.
    const auto uiIndex = static_cast<std::uint32_t>(_iIndex);
    Net_CArgument* poObject = nullptr;
    std::uint32_t uiFirst = 0;
    std::uint32_t uiLimit = 0;
    const char* szFault = nullptr;

    if (_roTarget.m_eType == dynamict ||
        (_roTarget.m_eType == pointert && _roTarget.m_ucPointerKind == VM_REFERENCE_OBJECT))
    {
        poObject = _roTarget.m_doArgs;
        // Indexing can be repeated: a reference to slot 4 of an object, indexed by 3, names slot
        // 7. An object value itself starts at slot 0.
        uiFirst = _roTarget.m_eType == pointert ? _roTarget.m_usPointerInfo : 0;
        uiLimit = m_fn_uiGetObjectSize(poObject);
        if (poObject == nullptr)
            szFault = "null object";
        else if (uiLimit == 0)
            szFault = "object deleted or unknown";
    }
    else if (_roTarget.m_eType == pointert &&
             (_roTarget.m_ucPointerKind == refHeap || _roTarget.m_ucPointerKind == refStack))
    {
        // A variable's address: its size, when known, bounds the index.
        const std::uint32_t uiSize = _roTarget.m_usPointerInfo;
        if (uiSize != 0 && uiIndex >= uiSize)
        {
            // Neither poObject nor szFault is set on this path, so both branches below are passed
            // over and the target becomes void with this single report.
            VZ_REPORT("(ui32x)index<(ui32x)size", Basic_fnFormat("out of bound (index %d, %u slots)", _iIndex, uiSize));
        }
        else
        {
            _roTarget.m_i32Value =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(_roTarget.m_i32Value) + uiIndex);
            // What is left of the variable bounds the next index. Size 10 indexed by 3 moves the
            // address by 3 and leaves 7, so a further index of 7 is refused. Size 0 means unknown
            // and stays 0.
            _roTarget.m_usPointerInfo = static_cast<std::uint16_t>(uiSize != 0 ? uiSize - uiIndex : 0);
            return;
        }
    }
    else if (!(_roTarget.m_eType == pointert && _roTarget.m_ucPointerKind == VM_REFERENCE_VOID))
    {
        // A target that is already void does not come here: it stays void without a second report.
        szFault = "not an object";
    }

    if (poObject != nullptr && szFault == nullptr)
    {
        // The 64-bit sum matters for negative indexes: slot 4 with index -1 would wrap to slot 3
        // in 32 bits and pass, but here it is far above the limit and is refused.
        const std::uint64_t uiSlot = std::uint64_t(uiFirst) + uiIndex;
        if (uiSlot < uiLimit)
        {
            // Still the first slot of the object, with the element kept apart in m_usPointerInfo,
            // because the object map can find an object only by its first slot.
            _roTarget.m_doArgs = poObject;
            _roTarget.m_eType = pointert;
            _roTarget.m_ucPointerKind = VM_REFERENCE_OBJECT;
            _roTarget.m_usPointerInfo = static_cast<std::uint16_t>(uiSlot);
            return;
        }
        VZ_REPORT("(ui32x)index<(ui32x)size",
                  Basic_fnFormat("out of bound (index %d, %u slots)", _iIndex, uiLimit - uiFirst));
    }
    else if (szFault != nullptr)
    {
        VZ_REPORT("object!=NULL", szFault);
    }
    // Clears the old value before marking the target void. Following it later gives null quietly,
    // so one bad index is not reported again at each use.
    _roTarget.Reset();
    _roTarget.m_eType = pointert;
    _roTarget.m_ucPointerKind = VM_REFERENCE_VOID;
}

// ---- Program building ----------------------------------------------------------------------

std::uint32_t VM_CMemory::AllocateHeap(std::uint32_t _uiSize)
{
    // The last slot is never handed out.
    if (std::uint64_t(m_uiHeapPointer) + _uiSize >= m_uiHeapSize)
    {
        VZ_REPORT("m_uiHeapPointer+uiSize<(ui32x)m_uiHeapSize", "heap to small ");
        return 0;
    }
    // Space is handed out upwards in one piece. With a heap of 100 slots and the pointer at 90, a
    // request for 9 returns 90 and moves the pointer to 99; a request for 10 would have been
    // refused.
    const std::uint32_t uiFirst = m_uiHeapPointer;
    m_uiHeapPointer += _uiSize;
    return uiFirst;
}

// Takes ownership of the interface. The first one added becomes the export interface that
// ExportFunction fills, so the order of the calls matters.
int VM_CMemory::AddInterface(VM_CInterface* _poInterface)
{
    m_apoInterfaces.emplace_back(_poInterface);
    if (m_apoInterfaces.size() == 1)
        m_poExportInterface = _poInterface;
    return GetNumInterfaces() - 1;
}

int VM_CMemory::AddExternalFunction(VM_CExternalFunction* _poFunction)
{
    m_apoExternalFunctions.emplace_back(_poFunction);
    // Taken after the append, so the index is that of the new entry. If the name is already known,
    // emplace keeps the earlier function and lookups go on finding that one.
    m_oExternalFunctionIndex.emplace(_poFunction->GetName(), GetNumExternalFunctions() - 1);
    return GetNumExternalFunctions() - 1;
}

// Builds the name index anew from the list. Going upwards keeps the first function of a name, as
// AddExternalFunction does.
void VM_CMemory::m_fn_vIndexExternalFunctions()
{
    m_oExternalFunctionIndex.clear();
    for (int i = 0; i < GetNumExternalFunctions(); ++i)
        m_oExternalFunctionIndex.emplace(m_apoExternalFunctions[static_cast<std::size_t>(i)]->GetName(), i);
}

// Returns -1 for an unknown name without a report, so it can be used to ask whether a function is
// declared.
int VM_CMemory::FindExternalFunction(const char* _szFunctionName) const
{
    if (!VZ_CHECK(_szFunctionName != nullptr, "function name null"))
        return -1;
    const auto oFound = m_oExternalFunctionIndex.find(_szFunctionName);
    return oFound != m_oExternalFunctionIndex.end() ? oFound->second : -1;
}

VM_CInterface* VM_CMemory::GetInterface(int _iInterfaceIndex) const
{
    if (_iInterfaceIndex < 0 || _iInterfaceIndex >= GetNumInterfaces())
    {
        VZ_REPORT("_iInterfaceIndex<m_iNumInterfaces",
                  Basic_fnFormat("index %d out of range %d", _iInterfaceIndex, GetNumInterfaces()));
        return nullptr;
    }
    return m_apoInterfaces[static_cast<std::size_t>(_iInterfaceIndex)].get();
}

VM_CExternalFunction* VM_CMemory::GetExternalFunction(int _iExternalFunctionIndex) const
{
    if (_iExternalFunctionIndex < 0 || _iExternalFunctionIndex >= GetNumExternalFunctions())
    {
        VZ_REPORT("_iExternalFunctionIndex<m_iNumExternalFunctions",
                  Basic_fnFormat("index %d out of range %d", _iExternalFunctionIndex, GetNumExternalFunctions()));
        return nullptr;
    }
    return m_apoExternalFunctions[static_cast<std::size_t>(_iExternalFunctionIndex)].get();
}

void VM_CMemory::ExportFunction(VM_CSymbol* _poFunctionSymbol)
{
    if (!VZ_CHECK(_poFunctionSymbol != nullptr && m_poExportInterface != nullptr, "function symbol null"))
        return;
    // A name is exported once: a second function of the same name is left out, and exporting the
    // same symbol again does nothing.
    if (m_poExportInterface->GetMessage(_poFunctionSymbol->GetName()) == nullptr)
        m_poExportInterface->AddMessage(_poFunctionSymbol, _poFunctionSymbol->GetName());
}

std::int32_t VM_CMemory::AddSourceFile(const char* _szPath)
{
    if (!VZ_CHECK(_szPath != nullptr && m_poStringTable != nullptr, "no source path"))
        return -1;
    // Absolute means a leading slash or backslash, or a colon in second place as in C:/a. The test
    // for an empty path comes before the second character is read, and an empty path counts as
    // relative.
    const bool bAbsolute = _szPath[0] == '/' || _szPath[0] == '\\' || (_szPath[0] != 0 && _szPath[1] == ':');
    if (bAbsolute)
        return m_poStringTable->AddString(_szPath);
    std::error_code oError;
    // The overload with an error code does not throw; on failure the directory is empty. With
    // forward slashes on each platform, a.txt in /work is stored as /work/a.txt.
    std::string strDirectory = std::filesystem::current_path(oError).generic_string();
    // The directory buffer holds 512 characters.
    if (strDirectory.size() > 511)
        strDirectory.resize(511);
    return m_poStringTable->AddString(Basic_fnFormatStd("%s/%s", strDirectory.c_str(), _szPath).c_str());
}

// ---- Binding -------------------------------------------------------------------------------

VM_CExternalFunction* VM_CMemory::m_fn_poFindExternToLink(const char* _szName)
{
    if (!VZ_CHECK(_szName != nullptr, "function name null"))
        return nullptr;
    const auto oFound = m_oExternalFunctionIndex.find(_szName);
    if (oFound == m_oExternalFunctionIndex.end())
    {
        // With m_bLinkDeclaredOnly set, a host may offer natives that the program does not
        // declare, and they are passed over silently.
        if (!m_bLinkDeclaredOnly)
            VZ_REPORT("bFound", Basic_fnFormat("function %s not found", _szName));
        return nullptr;
    }
    VM_CExternalFunction* poFunction = m_apoExternalFunctions[static_cast<std::size_t>(oFound->second)].get();
    // A second link is reported but not refused: the function is still returned, and the caller
    // goes on to set the new callback.
    if (poFunction->m_fn_bIsLinked())
        VZ_REPORT("m_dpoExternalFunctions[function]->m_fn_GetCallback()==NULL",
                  Basic_fnFormat("external function aldready linked! : %s", _szName));
    return poFunction;
}

void VM_CMemory::LinkExternalFunction(void* _pContext, const char* _szName, VM_NativeCallback _pfnCallback)
{
    // An unknown name has been dealt with in the search, so nothing is left to do when it gives
    // null.
    if (VM_CExternalFunction* poFunction = m_fn_poFindExternToLink(_szName))
        poFunction->m_fn_vSetCallback(_pContext, _pfnCallback);
}

void VM_CMemory::LinkNative(void* _pContext, const VM_SNative& _roNative)
{
    if (VM_CExternalFunction* poFunction = m_fn_poFindExternToLink(_roNative.m_szName))
        poFunction->m_fn_vSetNative(_pContext, _roNative);
}

// Logs each unlinked function by name and then makes one report for all of them, so a single run
// shows the whole list. It belongs after the last LinkExternalFunction or LinkNative call.
void VM_CMemory::CheckExternalFunctionsLinked()
{
    bool bAssert = false;
    for (const auto& poFunction : m_apoExternalFunctions)
    {
        if (poFunction->m_fn_bIsLinked())
            continue;
        Log_fnPrintf("VM_CMemory: function not linked: %s\n", poFunction->GetName());
        bAssert = true;
    }
    if (bAssert)
        VZ_REPORT("!bAssert", "external functions not linked!");
}
