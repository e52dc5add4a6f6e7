// The compiled script file: a chunk file holding the heap's initial values (3), the string
// table (4), the code (6), the interfaces (5) and the extern functions (7) inside a root (2).
//
// A file is untrusted: it is read whole into an image, the image is checked (counts against
// caps, the code instruction by instruction against the tables it refers to), and only a sound
// image replaces anything, so a damaged file leaves the running program as it was.
#include "script/vm/Memory.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/Endian.h"
#include "script/table/StringTable.h"
#include "script/vm/ChunkWords.h"
#include "script/vm/FastCode.h"
#include "script/vm/Interface.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes a script program out as nested chunks, to disk or to a byte vector, and reads one back
// into a live memory. Both saves share m_fn_vWriteImage. Both loads meet in m_fn_iReadAndInstall,
// which passes one SProgramImage through m_fn_bReadImage, m_fn_bCheckImage with m_fn_bCheckCode,
// and m_fn_vInstallImage, in that order. Saving needs a string table to be present, and loading
// needs m_iExecuteDepth to be 0. A load over an earlier program is a merge: heap values, interface
// objects and linked natives carry over, while strings, code and externs are replaced.
constexpr unsigned int g_uiChunkRoot = 2;
constexpr unsigned int g_uiChunkHeap = 3;
constexpr unsigned int g_uiChunkStrings = 4;
constexpr unsigned int g_uiChunkInterfaces = 5;
constexpr unsigned int g_uiChunkCode = 6;
constexpr unsigned int g_uiChunkExterns = 7;

// Caps far above what the game's scripts need (a heap of 0x4000 slots, code of 0x140000
// instructions): a count beyond them is a damaged file, not a program.
constexpr unsigned int g_uiMaxHeapSlots = 0x100000;
// Counts bytes, not instructions: 0x4000000 is 64 MiB, about 51 bytes for each of the 0x140000
// instructions named above.
constexpr unsigned int g_uiMaxCodeBytes = 0x4000000;
// Length of one string constant with its closing zero, so the longest text accepted has 0xFFFFF
// characters.
constexpr unsigned int g_uiMaxStringConstant = 0x100000;
constexpr unsigned int g_uiMaxInterfaces = 0x10000;
constexpr unsigned int g_uiMaxExterns = 0x10000;

// The value types a heap slot of a compiled file may hold: no debug value, and objects only
// as null (an address would belong to another process).
bool fnIsStorableType(std::uint32_t _uiType, std::uint32_t _uiValue)
{
    // Strings are absent here because a heap slot of type szt is read on its own path, with a
    // length and bytes. A dynamict with value 0 passes and one with value 5 does not; for the
    // other accepted types the value does not matter.
    return _uiType == eNoType || _uiType == i32t || _uiType == f32t || _uiType == pointert ||
           (_uiType == dynamict && _uiValue == 0);
}

} // namespace

// Holds a program between reading and installing. It owns everything through smart pointers and
// vectors, so giving up at any point of the read frees what was built so far.
struct VM_CMemory::SProgramImage
{
    // The flags tell a chunk that was present but empty from one that was absent, and let the
    // reader refuse a second copy. The string table has no flag: its pointer being set shows that
    // it was read.
    bool m_bHasHeap = false;
    bool m_bHasCode = false;
    bool m_bHasInterfaces = false;
    bool m_bHasExterns = false;
    std::uint32_t m_uiHeapSize = 0;
    std::unique_ptr<Net_CArgument[]> m_pHeap;
    std::unique_ptr<VM_CStringTable> m_poStringTable;
    std::vector<std::uint8_t> m_aucCode;
    std::vector<std::unique_ptr<VM_CInterface>> m_apoInterfaces;
    std::vector<std::unique_ptr<VM_CExternalFunction>> m_apoExternalFunctions;
};

// ---- Save ----------------------------------------------------------------------------------

int VM_CMemory::Save(const char* _szFileName, int _iCompress)
{
    // Only a _iCompress of exactly 1 turns the compress flag on. Once the file is open, the result
    // of closing it is the result of the save.
    if (!VZ_CHECK(m_poStringTable != nullptr, "no program to save"))
        return C_File_eError_OPEN;
    Chk_CSave oSave(nullptr);
    const C_File_EError eOpen = oSave.vOpenFile(_szFileName, _iCompress == 1, false);
    if (eOpen != C_File_eError_OK)
    {
        oSave.vCloseFile();
        return eOpen;
    }
    m_fn_vWriteImage(oSave);
    return oSave.vCloseFile();
}

// Writes the same chunks as Save into memory. If opening fails the caller's vector is left as it
// was; if nothing was produced it is emptied.
int VM_CMemory::SaveToMemory(std::vector<std::uint8_t>* _paucImage)
{
    if (!VZ_CHECK(m_poStringTable != nullptr && _paucImage != nullptr, "no program to save"))
        return C_File_eError_OPEN;
    Chk_CSave oSave(nullptr);
    const C_File_EError eOpen = oSave.vOpenFile("compiled program", false, true);
    if (eOpen != C_File_eError_OK)
    {
        oSave.vCloseFile();
        return eOpen;
    }
    m_fn_vWriteImage(oSave);
    // The bytes belong to oSave, so they are copied out before it is closed.
    const auto* pucBytes = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    const int iSize = oSave.m_fn_iGetSize();
    if (pucBytes != nullptr && iSize > 0)
        _paucImage->assign(pucBytes, pucBytes + iSize);
    else
        _paucImage->clear();
    return oSave.vCloseFile();
}

void VM_CMemory::m_fn_vWriteImage(Chk_CSave& oSave)
{
    oSave.vOpenChunk(g_uiChunkRoot);

    // A generation memory's program ends at the heap slots and code handed out so far; a
    // loaded program is saved whole.
    const bool bGenerated = m_uiStackSize == 0;
    // With 12 heap slots handed out of a heap of 0x4000, a generation memory writes 12 slots, and
    // the unused rest never reaches the file.
    const std::uint32_t uiHeapSlots = bGenerated ? m_uiHeapPointer : m_uiHeapSize;
    const std::uint32_t uiCodeBytes = bGenerated ? m_uiTopOpcodePointer : m_uiCodeSize;

    oSave.vOpenChunk(g_uiChunkHeap);
    oSave.vOpenArray(uiHeapSlots);
    for (std::uint32_t i = 0; i < uiHeapSlots; ++i)
    {
        // A slot is a type word followed by its content. The reader decides from the type word
        // alone what comes next, so the two sides must change together.
        Net_CArgument& roSlot = m_pHeap[i];
        VM_fnWriteWord(oSave, roSlot.m_eType);
        if (roSlot.m_eType == szt)
        {
            const char* szText = roSlot.Get_szValue();
            // The length counts the closing zero: "abc" is written as 4 and four bytes, an empty
            // text as 1 and one byte. A length of 0 is therefore never written, and the reader
            // refuses it.
            const auto uiLength = static_cast<std::uint32_t>(std::strlen(szText) + 1);
            VM_fnWriteWord(oSave, uiLength);
            oSave.vWrite(szText, uiLength);
        }
        else
        {
            // Whatever the type, the content passes through m_i32Value as one 32-bit word, and the
            // reader puts it back through the same field.
            VM_fnWriteWord(oSave, static_cast<std::uint32_t>(roSlot.m_i32Value));
        }
    }
    oSave.vCloseArray();
    oSave.vCloseChunk(g_uiChunkHeap);

    oSave.vOpenChunk(g_uiChunkStrings);
    m_poStringTable->Save(oSave);
    oSave.vCloseChunk(g_uiChunkStrings);

    oSave.vOpenChunk(g_uiChunkCode);
    // The array count is in bytes, which is what the reader compares with its cap and allocates
    // by.
    oSave.vOpenArray(uiCodeBytes);
    oSave.vWrite(m_aucCode.data(), uiCodeBytes);
    Log_fnWriteLine("Code Size = %d", static_cast<int>(uiCodeBytes));
    oSave.vCloseArray();
    oSave.vCloseChunk(g_uiChunkCode);

    oSave.vOpenChunk(g_uiChunkInterfaces);
    oSave.vOpenArray(static_cast<unsigned int>(m_apoInterfaces.size()));
    for (const auto& poInterface : m_apoInterfaces)
    {
        // The name travels as the description of the chunk, not in its body; the reader takes it
        // back from there before it loads the body. Externs work the same way.
        oSave.vOpenChunk(VM_CHUNK_INTERFACE, poInterface->GetName());
        poInterface->Save(oSave);
        oSave.vCloseChunk(VM_CHUNK_INTERFACE);
    }
    oSave.vCloseArray();
    oSave.vCloseChunk(g_uiChunkInterfaces);

    oSave.vOpenChunk(g_uiChunkExterns);
    oSave.vOpenArray(static_cast<unsigned int>(m_apoExternalFunctions.size()));
    for (const auto& poFunction : m_apoExternalFunctions)
    {
        oSave.vOpenChunk(VM_CHUNK_EXTERN, poFunction->GetName());
        poFunction->Save(oSave);
        oSave.vCloseChunk(VM_CHUNK_EXTERN);
    }
    oSave.vCloseArray();
    oSave.vCloseChunk(g_uiChunkExterns);

    oSave.vCloseChunk(g_uiChunkRoot);
}

// ---- Load ----------------------------------------------------------------------------------

int VM_CMemory::Load(const char* _szFileName)
{
    // Installing swaps out the code bytes, the fast code and perhaps the heap, which a running
    // script would still be using.
    if (!VZ_CHECK(m_iExecuteDepth == 0, "a program cannot be loaded while one of its scripts runs"))
        return C_File_eError_OPEN;
    Chk_CLoad oLoad(nullptr);
    const C_File_EError eOpen = oLoad.vOpenFile(_szFileName);
    if (eOpen != C_File_eError_OK)
        return eOpen;
    return m_fn_iReadAndInstall(oLoad, _szFileName);
}

int VM_CMemory::LoadFromMemory(const std::vector<std::uint8_t>& _aucImage, const char* _szLabel)
{
    if (!VZ_CHECK(m_iExecuteDepth == 0, "a program cannot be loaded while one of its scripts runs"))
        return C_File_eError_OPEN;
    // An empty vector is turned away as a failed open, before its data pointer is handed to the
    // loader.
    if (_aucImage.empty())
        return C_File_eError_OPEN;
    Chk_CLoad oLoad(nullptr);
    const C_File_EError eOpen =
        oLoad.vOpenFile(_szLabel, nullptr, _aucImage.data(), static_cast<unsigned int>(_aucImage.size()));
    if (eOpen != C_File_eError_OK)
        return eOpen;
    return m_fn_iReadAndInstall(oLoad, _szLabel);
}

// Returns a VM_LOAD code, where the open failures of its callers are C_File errors. The label is
// used only in the damage report.
int VM_CMemory::m_fn_iReadAndInstall(Chk_CLoad& oLoad, const char* _szFileName)
{
    // Starts as false, so a root chunk that cannot be opened falls through to the close and is
    // reported as damaged.
    bool bSound = false;
    SProgramImage oImage;
    oLoad.vOpenChunk(g_uiChunkRoot);
    if (oLoad.miErrorCount == 0)
    {
        // A root with nothing inside has its own result: no report is made and the current program
        // stays.
        if (oLoad.m_fn_bIsEnd())
        {
            oLoad.vCloseChunk();
            oLoad.vCloseFile();
            return VM_LOAD_EMPTY;
        }
        bSound = oLoad.uiGetCurrentChunkID() == g_uiChunkRoot && m_fn_bReadImage(oLoad, oImage);
        if (oLoad.miErrorCount == 0)
            oLoad.vCloseChunk();
        // Closing the root can itself raise an error, so the count is looked at once more.
        bSound = bSound && oLoad.miErrorCount == 0;
    }
    oLoad.vCloseFile();

    // The order matters: the check runs only on an image that was read to its end, and installing
    // only on one that passed.
    if (!bSound || !m_fn_bCheckImage(oImage))
    {
        VZ_REPORT("file sound", Basic_fnFormat("compiled script %s is damaged: it is not loaded", _szFileName));
        return VM_LOAD_DAMAGED;
    }
    m_fn_vInstallImage(oImage);
    Log_fnWriteLine("Code Size = %d", static_cast<int>(m_uiCodeSize));
    return VM_LOAD_OK;
}

// Takes the chunks in whatever order they come, since nothing here looks from one chunk into
// another; references between them are checked afterwards. A loader error returns at once, while
// content found unsound clears bSound and ends the loop.
bool VM_CMemory::m_fn_bReadImage(Chk_CLoad& _roLoad, SProgramImage& _roImage)
{
    bool bSound = true;
    while (bSound && !_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        if (_roLoad.miErrorCount != 0)
            return false;
        unsigned int uiCount = 0;
        switch (_roLoad.uiGetCurrentChunkID())
        {
        case g_uiChunkHeap:
        {
            _roLoad.vOpenArray(&uiCount);
            // The count is compared with its cap before anything is allocated, so a damaged count
            // cannot ask for a huge block. The code, interface and extern chunks do the same.
            if (_roImage.m_bHasHeap || uiCount > g_uiMaxHeapSlots)
            {
                bSound = false;
                break;
            }
            _roImage.m_bHasHeap = true;
            _roImage.m_uiHeapSize = uiCount;
            // A count of 0 still gives a non-null array, so after installing a program without
            // globals the memory counts as loaded and the next load takes the reload path.
            _roImage.m_pHeap.reset(new Net_CArgument[uiCount]);
            // One buffer serves every string constant, grown to the longest.
            std::vector<char> acText;
            for (unsigned int i = 0; bSound && i < uiCount; ++i)
            {
                Net_CArgument& roSlot = _roImage.m_pHeap[i];
                const std::uint32_t uiType = VM_fnReadWord(_roLoad);
                if (uiType == szt)
                {
                    const std::uint32_t uiLength = VM_fnReadWord(_roLoad);
                    bSound = uiLength >= 1 && uiLength <= g_uiMaxStringConstant;
                    if (!bSound)
                        break;
                    acText.resize(std::max<std::size_t>(acText.size(), uiLength));
                    // The buffer is reused, so the part about to be read is cleared of the text of
                    // an earlier constant.
                    std::fill_n(acText.begin(), uiLength, 0);
                    _roLoad.vRead(acText.data(), uiLength);
                    bSound = acText[uiLength - 1] == 0;
                    roSlot.Set_szValue(acText.data());
                }
                else
                {
                    const std::uint32_t uiValue = VM_fnReadWord(_roLoad);
                    bSound = fnIsStorableType(uiType, uiValue);
                    roSlot.m_i32Value = static_cast<std::int32_t>(uiValue);
                    // The word from the file becomes an enum value only once it is known to be a
                    // storable type; otherwise the slot is left as eNoType.
                    roSlot.m_eType = bSound ? static_cast<Net_EArgumentType>(uiType) : eNoType;
                }
            }
            if (bSound)
                _roLoad.vCloseArray();
            break;
        }
        case g_uiChunkStrings:
            _roImage.m_poStringTable = std::make_unique<VM_CStringTable>(m_poParser);
            bSound = _roImage.m_poStringTable->Load(_roLoad);
            break;
        case g_uiChunkCode:
            _roLoad.vOpenArray(&uiCount);
            if (_roImage.m_bHasCode || uiCount > g_uiMaxCodeBytes)
            {
                bSound = false;
                break;
            }
            _roImage.m_bHasCode = true;
            // The spare bytes are cut off again after the read, so the check sees exactly the
            // bytes of the file. The capacity stays, and the padding added at installing fits into
            // it.
            _roImage.m_aucCode.assign(static_cast<std::size_t>(uiCount) + VM_INSTRUCTION_LENGTH_MAX, 0);
            _roLoad.vRead(_roImage.m_aucCode.data(), uiCount);
            _roImage.m_aucCode.resize(uiCount);
            _roLoad.vCloseArray();
            break;
        case g_uiChunkInterfaces:
            _roLoad.vOpenArray(&uiCount);
            if (_roImage.m_bHasInterfaces || uiCount > g_uiMaxInterfaces)
            {
                bSound = false;
                break;
            }
            _roImage.m_bHasInterfaces = true;
            for (unsigned int i = 0; bSound && i < uiCount; ++i)
            {
                _roLoad.vOpenChunk(VM_CHUNK_INTERFACE);
                if (_roLoad.miErrorCount != 0)
                    return false;
                auto poInterface = std::make_unique<VM_CInterface>();
                poInterface->SetOwner(m_poParser);
                const char* szName = _roLoad.szGetCurrentChunkDesc();
                poInterface->SetName(szName != nullptr ? szName : "");
                // The chunk must be an interface chunk before its body is parsed; the && keeps
                // Load from running on another kind.
                bSound = _roLoad.uiGetCurrentChunkID() == VM_CHUNK_INTERFACE && poInterface->Load(_roLoad);
                if (_roLoad.miErrorCount != 0)
                    return false;
                _roLoad.vCloseChunk();
                _roImage.m_apoInterfaces.push_back(std::move(poInterface));
            }
            if (bSound)
                _roLoad.vCloseArray();
            break;
        case g_uiChunkExterns:
            _roLoad.vOpenArray(&uiCount);
            if (_roImage.m_bHasExterns || uiCount > g_uiMaxExterns)
            {
                bSound = false;
                break;
            }
            _roImage.m_bHasExterns = true;
            for (unsigned int i = 0; bSound && i < uiCount; ++i)
            {
                _roLoad.vOpenChunk(VM_CHUNK_EXTERN);
                if (_roLoad.miErrorCount != 0)
                    return false;
                // Built for this memory but held by the image, so it joins the program's externs
                // only if the whole file passes.
                auto poFunction = std::make_unique<VM_CExternalFunction>(this);
                const char* szName = _roLoad.szGetCurrentChunkDesc();
                poFunction->SetName(szName != nullptr ? szName : "");
                bSound = _roLoad.uiGetCurrentChunkID() == VM_CHUNK_EXTERN;
                poFunction->Load(_roLoad);
                if (_roLoad.miErrorCount != 0)
                    return false;
                _roLoad.vCloseChunk();
                _roImage.m_apoExternalFunctions.push_back(std::move(poFunction));
            }
            if (bSound)
                _roLoad.vCloseArray();
            break;
        default:
            // A chunk this reader does not know is skipped.
            break;
        }
        if (_roLoad.miErrorCount != 0)
            return false;
        // Runs for a skipped chunk too, which brings the loader to the next one.
        _roLoad.vCloseChunk();
    }
    return bSound && _roLoad.miErrorCount == 0;
}

bool VM_CMemory::m_fn_bCheckImage(const SProgramImage& _roImage) const
{
    // All five parts are required. A program without externs still needs the extern chunk, with a
    // count of 0.
    if (!_roImage.m_bHasHeap || _roImage.m_poStringTable == nullptr || !_roImage.m_bHasCode ||
        !_roImage.m_bHasInterfaces || !_roImage.m_bHasExterns)
        return false;
    for (const auto& poInterface : _roImage.m_apoInterfaces)
        for (int i = 0; i < poInterface->GetNumMessages(); ++i)
        {
            const std::uint32_t uiAddress = poInterface->GetMessageAt(i)->GetFunctionAddress();
            // An address equal to the code size is accepted, as for calls and jumps.
            // VM_NO_FUNCTION marks a message without a function.
            if (uiAddress > _roImage.m_aucCode.size() && uiAddress != VM_NO_FUNCTION)
                return false;
        }
    return m_fn_bCheckCode(_roImage);
}

bool VM_CMemory::m_fn_bCheckCode(const SProgramImage& _roImage) const
{
    const std::vector<std::uint8_t>& raucCode = _roImage.m_aucCode;
    const auto uiCodeSize = static_cast<std::uint32_t>(raucCode.size());
    const auto uiNumStrings = static_cast<std::uint32_t>(_roImage.m_poStringTable->GetNumStrings());
    const auto uiNumExterns = static_cast<std::uint32_t>(_roImage.m_apoExternalFunctions.size());
    // Walks the code from byte 0, each instruction's length giving the start of the next, so every
    // byte must belong to a known instruction for the walk to end exactly at uiCodeSize.
    for (std::uint32_t uiPosition = 0; uiPosition < uiCodeSize;)
    {
        const std::uint8_t ucOpcode = raucCode[uiPosition];
        if (ucOpcode >= VM_EOPCODE_Count)
            return false;
        const std::uint32_t uiLength = VM_fnGetInstructionLength(ucOpcode);
        // Refuses an instruction cut off by the end: at position 8 of 10 bytes, a length of 5
        // gives 13 and fails. The cap on code bytes keeps this sum far from wrapping.
        if (uiPosition + uiLength > uiCodeSize)
            return false;
        const std::uint8_t* pInstruction = &raucCode[uiPosition];
        // The operand is the four bytes after the opcode. A one-byte instruction has none and must
        // not be read further, so it gets 0.
        const std::uint32_t uiValue = uiLength > 1 ? Plat_fnReadU32(pInstruction + 1) : 0;
        bool bSound = true;
        switch (ucOpcode)
        {
        case VM_EOPCODE_pushString:
        case VM_EOPCODE_enterFunction:
        case VM_EOPCODE_parameterName:
        case VM_EOPCODE_localName:
        case VM_EOPCODE_objectTypeName:
            // With 3 strings, the indices 0 to 2 pass and 3 fails.
            bSound = uiValue < uiNumStrings;
            break;
        case VM_EOPCODE_assert:
        case VM_EOPCODE_functionLocation:
            // These two keep their string index in 16 bits behind the four-byte operand, at
            // offsets 5 and 6.
            bSound = Plat_fnReadU16(pInstruction + 5) < uiNumStrings;
            break;
        case VM_EOPCODE_call:
        case VM_EOPCODE_pushFunction:
            // A function the program declares without a body is called at no address.
            bSound = uiValue <= uiCodeSize || uiValue == VM_NO_FUNCTION;
            break;
        case VM_EOPCODE_jump:
        case VM_EOPCODE_jumpIfFalse:
        case VM_EOPCODE_jumpIfTrue:
            // A target at the very end is allowed: running into it ends the call.
            bSound = uiValue <= uiCodeSize;
            break;
        case VM_EOPCODE_callExternal:
            bSound = uiValue < uiNumExterns;
            break;
        default:
            // An immediate constant must be a value this machine can hold.
            if (VM_fnGetLayout(ucOpcode) == VM_eLayout_Full && pInstruction[5] != pointert)
                bSound = fnIsStorableType(pInstruction[5], uiValue);
            break;
        }
        if (!bSound)
            return false;
        uiPosition += uiLength;
    }
    return true;
}

// Empties the image by moving its parts out, so the image must not be used afterwards. It has no
// failure result, which is why all checks come before it.
void VM_CMemory::m_fn_vInstallImage(SProgramImage& _roImage)
{
    if (m_pHeap == nullptr)
    {
        m_pHeap = std::move(_roImage.m_pHeap);
        m_uiHeapSize = _roImage.m_uiHeapSize;
    }
    else if (_roImage.m_uiHeapSize > m_uiHeapSize)
    {
        // A reload keeps the globals' values; globals the new program adds take their
        // initial values.
        std::unique_ptr<Net_CArgument[]> pHeap(new Net_CArgument[_roImage.m_uiHeapSize]);
        // Slots match by position, not by name. Going from 10 slots to 12, slots 0 to 9 keep their
        // running values and 10 and 11 come from the image. When the new program needs no more
        // slots than there are, neither branch runs and the heap keeps its size and values.
        for (std::uint32_t i = 0; i < _roImage.m_uiHeapSize; ++i)
            pHeap[i] = i < m_uiHeapSize ? m_pHeap[i] : _roImage.m_pHeap[i];
        m_pHeap = std::move(pHeap);
        m_uiHeapSize = _roImage.m_uiHeapSize;
    }

    m_poStringTable = std::move(_roImage.m_poStringTable);
    m_uiCodeSize = static_cast<std::uint32_t>(_roImage.m_aucCode.size());
    m_aucCode = std::move(_roImage.m_aucCode);
    // Zero bytes of one longest instruction follow the code, while m_uiCodeSize keeps the real
    // length without them.
    m_aucCode.resize(static_cast<std::size_t>(m_uiCodeSize) + VM_INSTRUCTION_LENGTH_MAX, 0);
    m_uiTopOpcodePointer = 0;
    // The code was checked whole: every instruction fits and every opcode is known.
    m_poFastCode = std::make_unique<VM_CFastCode>(m_aucCode.data(), m_uiCodeSize, m_uiHeapSize);

    if (m_apoInterfaces.empty())
    {
        m_apoInterfaces = std::move(_roImage.m_apoInterfaces);
    }
    else
    {
        // Components hold the interface and message objects: they stay, and take the new
        // program's contents by position.
        VM_CInterface oNone;
        // With 3 interfaces held and 2 in the new program, the third is updated from the blank
        // oNone and its object stays alive.
        for (std::size_t i = 0; i < m_apoInterfaces.size(); ++i)
            m_apoInterfaces[i]->m_fn_vUpdateFrom(i < _roImage.m_apoInterfaces.size() ? *_roImage.m_apoInterfaces[i]
                                                                                     : oNone);
        // Growing the vector moves only the owning pointers, so the addresses of the interfaces
        // already held do not change.
        for (std::size_t i = m_apoInterfaces.size(); i < _roImage.m_apoInterfaces.size(); ++i)
            m_apoInterfaces.push_back(std::move(_roImage.m_apoInterfaces[i]));
    }
    // The export interface is by position the first one. On a reload that is the same object as
    // before, with new contents.
    m_poExportInterface = m_apoInterfaces.empty() ? nullptr : m_apoInterfaces[0].get();

    // The natives linked so far stay bound to the externs of their names, wherever the new
    // program declares them.
    for (auto& poFunction : _roImage.m_apoExternalFunctions)
    {
        // The search has to see the old externs, so linking comes before the list is replaced
        // below. An extern whose name is not found keeps the state it was loaded with.
        const int iOld = FindExternalFunction(poFunction->GetName());
        if (iOld >= 0)
        {
            const VM_CExternalFunction& roOld = *m_apoExternalFunctions[static_cast<std::size_t>(iOld)];
            poFunction->m_fn_vLinkLike(roOld);
        }
    }
    m_apoExternalFunctions = std::move(_roImage.m_apoExternalFunctions);
    // Follows the move because the index has to describe the new list, where the same name may sit
    // at another position.
    m_fn_vIndexExternalFunctions();
}
