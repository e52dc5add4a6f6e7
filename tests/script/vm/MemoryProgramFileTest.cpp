// The compiled script file: what it keeps, the chunk order it accepts, damaged files refused
// without harm, and the reload that keeps globals and natives.
#include "ProgramBuilder.h"

#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"
#include "script/table/StringTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using TBytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, because the iterator over its stream equals
// the end iterator from the start.
TBytes fnReadFile(const char* _szName)
{
    std::ifstream oFile(_szName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

void fnWriteFile(const char* _szName, const TBytes& _raucBytes)
{
    std::ofstream oFile(_szName, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_raucBytes.data()), static_cast<std::streamsize>(_raucBytes.size()));
}

// The root chunk of a plain file cut into its header and its children, each child whole.
struct SRoot
{
    TBytes m_aucHeader;
    std::vector<TBytes> m_aoChildren;

    // Expects a plain, well formed file. The root's own header takes the first 24 bytes, then the
    // children follow one behind the other. A child states its whole size, header and end mark
    // included, at offset 4, so that size leads straight to the next: a child of 28 bytes at 24
    // puts the next at 52. The root's end mark is not kept; m_fn_aucJoin writes it again.
    static SRoot s_fn_oSplit(const TBytes& _raucFile)
    {
        SRoot oRoot;
        oRoot.m_aucHeader.assign(_raucFile.begin(), _raucFile.begin() + 24);
        std::size_t uiAt = 24;
        // Both words read here must lie within the file. After the last child the root's end mark
        // leaves just 4 bytes, so the test on the size already ends the walk.
        while (uiAt + 8 <= _raucFile.size() && Plat_fnReadU32(&_raucFile[uiAt]) == 0xAAAAAAAAu)
        {
            const std::uint32_t uiSize = Plat_fnReadU32(&_raucFile[uiAt + 4]);
            oRoot.m_aoChildren.emplace_back(_raucFile.begin() + static_cast<std::ptrdiff_t>(uiAt),
                                            _raucFile.begin() + static_cast<std::ptrdiff_t>(uiAt + uiSize));
            uiAt += uiSize;
        }
        return oRoot;
    }
    // Puts the file together from whatever children are there now. The end mark and the root's
    // size are made afresh, so a file with a child added, dropped or moved is still well formed.
    // The size counts the whole file: a header of 24, one child of 28 and the end mark of 4 give
    // 56.
    TBytes m_fn_aucJoin() const
    {
        TBytes aucFile = m_aucHeader;
        for (const TBytes& raucChild : m_aoChildren)
            aucFile.insert(aucFile.end(), raucChild.begin(), raucChild.end());
        aucFile.resize(aucFile.size() + 4);
        Plat_fnWriteU32(&aucFile[aucFile.size() - 4], 0xCCCCCCCCu);
        Plat_fnWriteU32(&aucFile[4], static_cast<std::uint32_t>(aucFile.size()));
        return aucFile;
    }
    // Finds a child by the id at its offset 8 and returns it by reference, so that writing through
    // the result changes this root in place. An unknown id fails the test but still returns the
    // first child, which means there has to be at least one.
    TBytes& m_fn_raucChild(std::uint32_t _uiId)
    {
        for (TBytes& raucChild : m_aoChildren)
            if (Plat_fnReadU32(&raucChild[8]) == _uiId)
                return raucChild;
        ADD_FAILURE() << "no chunk " << _uiId;
        return m_aoChildren.front();
    }
};

// A small program: globals (an integer, a float, two texts, a function pointer), "get" and
// "set" exported, an interface "Events" with messages "A" (no parameter) and "B" (a float and
// a text), two externs.
struct SSampleProgram
{
    ProgramBuilder m_oBuilder;
    VM_CSymbol* m_poGet = nullptr;
    VM_CSymbol* m_poSet = nullptr;
    VM_CSymbol* m_poOnB = nullptr;

    // The heap slots are handed out in order, and the tests rely on the numbers: 0 is the integer
    // 5, 1 the float 2.5, 2 and 3 the texts, 4 the pointer.
    SSampleProgram()
    {
        m_oBuilder.m_fn_iGlobalInt(5);
        Net_CArgument oValue;
        oValue.Set_f32Value(2.5f);
        m_oBuilder.m_fn_iGlobal(oValue);
        oValue.Reset();
        oValue.Set_szValue("a longer text");
        m_oBuilder.m_fn_iGlobal(oValue);
        oValue.Set_szValue("short");
        m_oBuilder.m_fn_iGlobal(oValue);
        oValue.Reset();
        oValue.Set_pointerIndex(0, refCode, 1);
        m_oBuilder.m_fn_iGlobal(oValue);
        m_oBuilder.m_fn_iExtern("Native1", 2);
        m_oBuilder.m_fn_iExtern("Native2");

        m_poGet = m_oBuilder.m_fn_poFunction("get", 0, 0);
        m_oBuilder.m_fn_vBegin(m_poGet);
        m_oBuilder.m_fn_uiPushGlobal(0);
        m_oBuilder.m_fn_uiReturnValue(m_poGet);
        m_oBuilder.m_fn_vExport(m_poGet);

        // The parameter sits in local slot 0 and is copied to heap slot 0, the slot "get" reads. A
        // test calls "set" to give the running program a value the file does not hold, then "get"
        // to see whether a load touched it.
        m_poSet = m_oBuilder.m_fn_poFunction("set", 1, 1);
        m_oBuilder.m_fn_vBegin(m_poSet);
        m_oBuilder.m_fn_uiPushLocal(0);
        m_oBuilder.m_fn_uiStoreGlobal(0);
        m_oBuilder.m_fn_uiReturn(m_poSet);
        m_oBuilder.m_fn_vExport(m_poSet);

        VM_CSymbol* poOnA = m_oBuilder.m_fn_poFunction("onA", 0, 0);
        m_oBuilder.m_fn_vBegin(poOnA);
        m_oBuilder.m_fn_uiReturn(poOnA);
        m_poOnB = m_oBuilder.m_fn_poFunction("onB", 2, 2, {VM_TYPE_F32X, VM_TYPE_SZX});
        m_oBuilder.m_fn_vBegin(m_poOnB);
        m_oBuilder.m_fn_uiReturn(m_poOnB);
        VM_CInterface* poEvents = m_oBuilder.m_fn_poInterface("Events");
        poEvents->AddMessage(poOnA, "A");
        poEvents->AddMessage(m_poOnB, "B");
    }
};

std::int32_t fnGet(VM_CMemory& _roMemory)
{
    Net_CArgument oResult;
    _roMemory.CallFunction("get", 0, nullptr, &oResult);
    return oResult.m_i32Value;
}

} // namespace

// Load gets no hint of the file's kind, so it has to tell a packed file from a plain one by
// itself.
TEST(ProgramFile, TheCompressFlagDecidesTheFileKind)
{
    SSampleProgram oProgram;
    oProgram.m_oBuilder.m_fn_iSave("plain.cxe", 0);
    oProgram.m_oBuilder.m_fn_iSave("packed.cxe", 1);
    EXPECT_EQ(Plat_fnReadU32(fnReadFile("plain.cxe").data()), 0xAAAAAAAAu);
    EXPECT_EQ(Plat_fnReadU32(fnReadFile("packed.cxe").data()), 0xFFFFFFFFu);
    for (const char* szFile : {"plain.cxe", "packed.cxe"})
    {
        VM_CMemory oMemory(nullptr, 64);
        ASSERT_EQ(oMemory.Load(szFile), VM_LOAD_OK) << szFile;
        EXPECT_EQ(fnGet(oMemory), 5) << szFile;
    }
}

TEST(ProgramFile, ALoadedProgramKeepsEverythingTheCompilerMade)
{
    SSampleProgram oProgram;
    std::unique_ptr<VM_CMemory> poMemory = oProgram.m_oBuilder.m_fn_poLoad();
    // This is the memory the program was assembled in. m_fn_poLoad has linked it before saving, so
    // what it holds now is what went into the file.
    VM_CMemory& roSaved = oProgram.m_oBuilder.m_fn_roCode();

    ASSERT_EQ(poMemory->GetHeapSize(), 5u);
    EXPECT_EQ(poMemory->GetHeapSlot(0)->m_i32Value, 5);
    EXPECT_EQ(poMemory->GetHeapSlot(1)->m_f32Value, 2.5f);
    EXPECT_STREQ(poMemory->GetHeapSlot(2)->Get_szValue(), "a longer text");
    EXPECT_STREQ(poMemory->GetHeapSlot(3)->Get_szValue(), "short");
    EXPECT_EQ(poMemory->GetHeapSlot(4)->GetType(), pointert);
    EXPECT_EQ(poMemory->GetHeapSlot(4)->m_ucPointerKind, NET_POINTER_KIND_NONE) << "kind and size are not stored";
    EXPECT_EQ(poMemory->GetHeapSlot(4)->m_usPointerInfo, 0);

    // The sizes are compared first, and fatally, because std::equal walks the loaded size through
    // both buffers and would otherwise compare beyond the code that was saved.
    ASSERT_EQ(poMemory->GetCodeSize(), roSaved.GetTopOpcodePointer());
    EXPECT_TRUE(std::equal(poMemory->GetCode(), poMemory->GetCode() + poMemory->GetCodeSize(), roSaved.GetCode()));

    ASSERT_EQ(poMemory->GetNumInterfaces(), 2);
    EXPECT_STREQ(poMemory->GetInterface(0)->GetName(), "<export>");
    EXPECT_EQ(poMemory->GetExportInterface(), poMemory->GetInterface(0));
    const VM_CInterface* poEvents = poMemory->GetInterface(1);
    EXPECT_STREQ(poEvents->GetName(), "Events");
    const VM_CMessage* poB = poEvents->GetMessage("B");
    ASSERT_NE(poB, nullptr);
    EXPECT_EQ(poEvents->GetMessageAt(1), poB);
    EXPECT_EQ(poB->m_fn_iGetFunctionNumParameters(), 2);
    EXPECT_EQ(poB->GetParameterType(0), VM_TYPE_F32X);
    EXPECT_EQ(poB->GetParameterType(1), VM_TYPE_SZX);
    EXPECT_EQ(poB->GetFunctionAddress(), static_cast<std::uint32_t>(oProgram.m_poOnB->GetAddress()));

    ASSERT_EQ(poMemory->GetNumExternalFunctions(), 2);
    EXPECT_STREQ(poMemory->GetExternalFunction(0)->GetName(), "Native1");
    EXPECT_EQ(poMemory->GetExternalFunction(0)->GetNumParameters(), 2u);
    EXPECT_STREQ(poMemory->GetExternalFunction(1)->GetName(), "Native2");

    const VM_CStringTable* poStrings = poMemory->GetStringTable();
    ASSERT_EQ(poStrings->GetNumStrings(), roSaved.GetStringTable()->GetNumStrings());
    for (std::int32_t i = 0; i < poStrings->GetNumStrings(); ++i)
        EXPECT_STREQ(poStrings->GetString(i), roSaved.GetStringTable()->GetString(i));
}

TEST(ProgramFile, AProgramWithoutGlobalsLoadsWithAnEmptyHeap)
{
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiReturn(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    // The builder's memory is made with a heap size of 64, but the file carries the slots handed
    // out, here none.
    EXPECT_EQ(poMemory->GetHeapSize(), 0u);
}

TEST(ProgramFile, ChunksLoadInAnyOrderAndUnknownOnesAreSkipped)
{
    SSampleProgram oProgram;
    oProgram.m_oBuilder.m_fn_iSave("written.cxe", 0);
    SRoot oRoot = SRoot::s_fn_oSplit(fnReadFile("written.cxe"));
    ASSERT_EQ(oRoot.m_aoChildren.size(), 5u);

    SRoot oReordered = oRoot;
    // Chunk 6, the code, now comes before chunk 3, the heap. With the unknown chunk put in at
    // index 2 below, the file reads 6, 3, 99, 4, 5, 7.
    oReordered.m_aoChildren = {oRoot.m_fn_raucChild(6), oRoot.m_fn_raucChild(3), oRoot.m_fn_raucChild(4),
                               oRoot.m_fn_raucChild(5), oRoot.m_fn_raucChild(7)};
    // An empty chunk of an id this reader does not know, in the middle.
    TBytes aucUnknown(28, 0);
    // Start mark, whole size, id, two zero words, then the data mark and the end mark with nothing
    // between them. Seven words of four bytes make the 28 given as the size, which is what leads a
    // reader on to the next chunk.
    const std::uint32_t auiWords[] = {0xAAAAAAAAu, 28, 99, 0, 0, 0xBBBBBBBBu, 0xCCCCCCCCu};
    for (std::size_t i = 0; i < 7; ++i)
        Plat_fnWriteU32(&aucUnknown[i * 4], auiWords[i]);
    oReordered.m_aoChildren.insert(oReordered.m_aoChildren.begin() + 2, aucUnknown);
    fnWriteFile("reordered.cxe", oReordered.m_fn_aucJoin());

    VM_CMemory oMemory(nullptr, 64);
    ASSERT_EQ(oMemory.Load("reordered.cxe"), VM_LOAD_OK);
    EXPECT_EQ(fnGet(oMemory), 5);
    EXPECT_STREQ(oMemory.GetHeapSlot(3)->Get_szValue(), "short");
    EXPECT_NE(oMemory.GetInterface(1)->GetMessage("B"), nullptr);
}

TEST(ProgramFile, ARootWithNothingInsideIsAnEmptyFile)
{
    // The file has a proper root with no children, so it is neither damaged nor missing, and Load
    // has a result of its own for it.
    Chk_CSave oSave(nullptr);
    ASSERT_EQ(oSave.vOpenFile("empty.cxe"), C_File_eError_OK);
    oSave.vOpenChunk(2);
    oSave.vCloseChunk(2);
    ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    VM_CMemory oMemory(nullptr, 64);
    EXPECT_EQ(oMemory.Load("empty.cxe"), VM_LOAD_EMPTY);
    EXPECT_NE(oMemory.Load("missing.cxe"), VM_LOAD_OK);
}

TEST(ProgramFile, ADamagedFileIsRefusedAndTheRunningProgramStaysAsItWas)
{
    SSampleProgram oProgram;
    std::unique_ptr<VM_CMemory> poMemory = oProgram.m_oBuilder.m_fn_poLoad(64, "good.cxe");
    oProgram.m_oBuilder.m_fn_iSave("packed.cxe", 1);
    // 31 differs from the 5 in the file, so a damaged load that put the globals back to their
    // saved values would show in fnGet.
    const Net_CArgument oValue = Net_fnInt(31);
    poMemory->CallFunction("set", 1, &oValue, nullptr);
    const VM_CInterface* poEvents = poMemory->GetInterface(1);
    const std::uint32_t uiCodeSize = poMemory->GetCodeSize();

    const TBytes aucGood = fnReadFile("good.cxe");
    const TBytes aucPacked = fnReadFile("packed.cxe");
    SRoot oRoot = SRoot::s_fn_oSplit(aucGood);
    // A stream that does not inflate is refused by the chunk layer, the rest by the loader.
    const char* szRefused = "is damaged: it is not loaded";
    struct SCase
    {
        const char* m_szWhat;
        TBytes m_aucFile;
        const char* m_szReport;
    };
    std::vector<SCase> aoCases;
    // Three cuts: in the middle, just before the root's end mark, and at 30, which is 6 bytes into
    // the first child and so halfway through its size word.
    for (std::size_t uiCut : {aucGood.size() / 2, aucGood.size() - 4, std::size_t(30)})
        aoCases.push_back(
            {"truncated", TBytes(aucGood.begin(), aucGood.begin() + static_cast<std::ptrdiff_t>(uiCut)), szRefused});
    {
        SRoot oBadCode = oRoot;
        // 24 passes the chunk's header, and 8 more bytes lie before the first instruction. The
        // chunk's size and marks stay right, so the opcode is the one thing to refuse the file
        // for.
        oBadCode.m_fn_raucChild(6)[24 + 8] = 200; // the first opcode: no such instruction
        aoCases.push_back({"unknown opcode", oBadCode.m_fn_aucJoin(), szRefused});
    }
    {
        SRoot oBadCount = oRoot;
        // Some four billion slots cannot fit in a chunk this small, so the count has to be held
        // against the data before it is used to allocate or to loop.
        Plat_fnWriteU32(&oBadCount.m_fn_raucChild(3)[24 + 4], 0xFFFFFFF0u); // the heap's slot count
        aoCases.push_back({"impossible count", oBadCount.m_fn_aucJoin(), szRefused});
    }
    {
        SRoot oNoExterns = oRoot;
        // m_fn_aucJoin corrects the root's size, so the file is well formed apart from the absent
        // chunk.
        oNoExterns.m_aoChildren.pop_back();
        aoCases.push_back({"missing chunk", oNoExterns.m_fn_aucJoin(), szRefused});
    }
    {
        TBytes aucBadStream = aucPacked;
        // An XOR with a value other than zero changes the byte whatever it was.
        aucBadStream[aucBadStream.size() / 2] ^= 0x55;
        aoCases.push_back({"corrupt stream", aucBadStream, "ASSERT ! Decompression"});
    }

    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        fnWriteFile("damaged.cxe", roCase.m_aucFile);
        EXPECT_NE(poMemory->Load("damaged.cxe"), VM_LOAD_OK) << roCase.m_szWhat;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szWhat << "\n" << oLog.m_fn_strText();
        EXPECT_EQ(poMemory->GetCodeSize(), uiCodeSize) << roCase.m_szWhat;
        // The very same object must remain, not an equal one: poEvents was fetched before the
        // loads and has to stay usable after them.
        EXPECT_EQ(poMemory->GetInterface(1), poEvents) << roCase.m_szWhat;
        EXPECT_EQ(fnGet(*poMemory), 31) << roCase.m_szWhat;
    }
}

TEST(ProgramFile, AReloadKeepsGlobalsNativesAndTheInterfaceObjects)
{
    SSampleProgram oProgram;
    std::unique_ptr<VM_CMemory> poMemory = oProgram.m_oBuilder.m_fn_poLoad(64, "program.cxe");
    // A lambda without captures converts to a plain function pointer, which lets the test compare
    // it after the reload. The sample program calls no extern, so the body does not run.
    VM_NativeCallback pfnNative = [](void*, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument*) { return true; };
    int iContext = 0;
    poMemory->LinkExternalFunction(&iContext, "Native2", pfnNative);
    // The file still holds 5 for this global, so reading 42 after the second Load shows that the
    // running value was kept.
    const Net_CArgument oValue = Net_fnInt(42);
    poMemory->CallFunction("set", 1, &oValue, nullptr);
    const VM_CInterface* poEvents = poMemory->GetInterface(1);
    const VM_CMessage* poA = poEvents->GetMessage("A");

    ASSERT_EQ(poMemory->Load("program.cxe"), VM_LOAD_OK);
    EXPECT_EQ(fnGet(*poMemory), 42);
    EXPECT_EQ(poMemory->GetExternalFunction(1)->m_fn_GetCallback(), pfnNative);
    EXPECT_EQ(poMemory->GetExternalFunction(1)->m_fn_pGetContext(), &iContext);
    EXPECT_EQ(poMemory->GetInterface(1), poEvents);
    EXPECT_EQ(poEvents->GetMessage("A"), poA);
}

namespace {

// A program of one interface "Events" holding one message per name, each bound to a function
// returning its position + 1, and the externs given.
void fnSaveVersion(const char* _szFile, const std::vector<const char*>& _aszMessages,
                   const std::vector<const char*>& _aszExterns)
{
    ProgramBuilder oBuilder;
    VM_CInterface* poEvents = oBuilder.m_fn_poInterface("Events");
    for (std::size_t i = 0; i < _aszMessages.size(); ++i)
    {
        VM_CSymbol* poFunction = oBuilder.m_fn_poFunction(_aszMessages[i], 0, 0);
        oBuilder.m_fn_vBegin(poFunction);
        // A returns 1, B 2 and C 3. Starting at 1 keeps a real answer apart from the 0 that is
        // expected once C has no function.
        oBuilder.m_fn_uiPushInt(static_cast<std::int32_t>(i + 1));
        oBuilder.m_fn_uiReturnValue(poFunction);
        poEvents->AddMessage(poFunction, _aszMessages[i]);
        oBuilder.m_fn_vExport(poFunction);
    }
    VM_CSymbol* poFirstNative = oBuilder.m_fn_poFunction("callFirstNative", 0, 0);
    oBuilder.m_fn_vBegin(poFirstNative);
    // Calls whatever extern has index 0, with no name in the code, so the order of _aszExterns
    // decides which native answers. The externs are added below, after this call is emitted but
    // before m_fn_iSave links.
    oBuilder.m_fn_uiCallExtern(0, 0);
    oBuilder.m_fn_uiReturnValue(poFirstNative);
    oBuilder.m_fn_vExport(poFirstNative);
    for (const char* szExtern : _aszExterns)
        oBuilder.m_fn_iExtern(szExtern);
    oBuilder.m_fn_iSave(_szFile);
}

std::int32_t fnCall(VM_CMemory& _roMemory, const char* _szName)
{
    Net_CArgument oResult;
    _roMemory.CallFunction(_szName, 0, nullptr, &oResult);
    return oResult.m_i32Value;
}

// The two natives differ in the number they return, so 100 or 200 tells which one the script
// reached.
bool fnNativeA(void*, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument* _poResult)
{
    _poResult->Set_i32Value(100);
    return true;
}

bool fnNativeB(void*, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument* _poResult)
{
    _poResult->Set_i32Value(200);
    return true;
}

} // namespace

TEST(ProgramFile, AReloadMayGrowOrShrinkTheInterfacesAndReorderTheExterns)
{
    LogCapture oLog;
    fnSaveVersion("v1.cxe", {"A"}, {"NativeA", "NativeB"});
    fnSaveVersion("v2.cxe", {"A", "B", "C"}, {"NativeB", "NativeA"});
    fnSaveVersion("v3.cxe", {"A"}, {"NativeA"});

    VM_CMemory oMemory(nullptr, 64);
    ASSERT_EQ(oMemory.Load("v1.cxe"), VM_LOAD_OK);
    // Linked here once and not after the later loads, so whatever answers then has been carried
    // over by Load.
    oMemory.LinkExternalFunction(nullptr, "NativeA", fnNativeA);
    oMemory.LinkExternalFunction(nullptr, "NativeB", fnNativeB);
    const VM_CInterface* poEvents = oMemory.GetInterface(1);
    const VM_CMessage* poA = poEvents->GetMessage("A");
    EXPECT_EQ(fnCall(oMemory, "callFirstNative"), 100);

    ASSERT_EQ(oMemory.Load("v2.cxe"), VM_LOAD_OK);
    EXPECT_EQ(oMemory.GetInterface(1), poEvents);
    EXPECT_EQ(poEvents->GetMessage("A"), poA);
    ASSERT_NE(poEvents->GetMessage("C"), nullptr);
    EXPECT_EQ(poEvents->GetNumMessages(), 3);
    EXPECT_EQ(fnCall(oMemory, "C"), 3);
    // Index 0 is now NativeB. Were the callbacks kept by position, NativeA would still answer here
    // with 100.
    EXPECT_EQ(fnCall(oMemory, "callFirstNative"), 200) << "the natives follow their names";

    ASSERT_EQ(oMemory.Load("v3.cxe"), VM_LOAD_OK);
    EXPECT_EQ(fnCall(oMemory, "A"), 1);
    EXPECT_EQ(fnCall(oMemory, "callFirstNative"), 100);
    // v3 has no C, yet the message object from v2 stays in the interface and can still be looked
    // up. Its address is what tells that no function stands behind it.
    EXPECT_EQ(poEvents->GetMessage("C")->GetFunctionAddress(), VM_NO_FUNCTION)
        << "a message the program no longer has answers no call";
    // oLog has been collecting since the start of the test, so the refused call is shown by the
    // count going up, not by a report being present.
    const std::string strBefore = oLog.m_fn_strText();
    EXPECT_EQ(fnCall(oMemory, "C"), 0);
    EXPECT_GT(fnCountOccurrences(oLog.m_fn_strText(), "ASSERT !"), fnCountOccurrences(strBefore, "ASSERT !"));
    // A refused call must not leave anything behind on the stack.
    EXPECT_EQ(oMemory.GetStackPointer(), 0u);
}

TEST(ProgramFile, NoProgramIsLoadedWhileOneOfItsScriptsRuns)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    const int iReload = oBuilder.m_fn_iExtern("Reload");
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiCallExtern(iReload, 0);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    // The file the native loads again is the one that has just loaded well here, so its content
    // cannot be the reason for the refusal.
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad(64, "self.cxe");
    poMemory->LinkExternalFunction(nullptr, "Reload",
                                   [](void*, VM_CMemory* pMemory, unsigned, Net_CArgument*, Net_CArgument* _poResult) {
                                       // The native hands Load's result to the script and f
                                       // returns it, so it reaches oResult through code that went
                                       // on running after the refusal.
                                       _poResult->Set_i32Value(pMemory->Load("self.cxe"));
                                       return true;
                                   });
    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    EXPECT_NE(oResult.m_i32Value, VM_LOAD_OK);
    EXPECT_TRUE(oLog.m_fn_bContains("a program cannot be loaded while one of its scripts runs"));
}
