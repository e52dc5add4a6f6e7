// The code listing: opcode names in opcode order, operands decoded by layout.
#include "CodeListing.h"

#include "core/basic/Format.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <cstring>
#include <map>

namespace {

// In opcode order, as VM_EOpcode numbers them.
constexpr const char* g_aszOpcodeNames[VM_EOPCODE_Count] = {
    "nop",        "pop",          "push",           "pushConstant",  "pushString",     "new",
    "newArray",   "pushIndexed",  "pushObject",     "addFrameIndex", "call",           "enter",
    "callExternal", "callPointer", "return",        "returnValue",   "pushFunction",   "jump",
    "jumpIfFalse", "jumpIfTrue",  "store",          "storeIndexed",  "storeThrough",   "delete",
    "loadThrough", "concat",      "addInt",         "addFloat",      "subInt",         "subFloat",
    "mulInt",     "mulFloat",     "divInt",         "divFloat",      "modInt",         "index",
    "toInt",      "toFloat",      "eqInt",          "eqString",      "eqFloat",        "neInt",
    "neString",   "neFloat",      "gtInt",          "gtFloat",       "gtString",       "ltInt",
    "ltFloat",    "ltString",     "geInt",          "geFloat",       "geString",       "leInt",
    "leFloat",    "leString",     "notInt",         "notFloat",      "bitNot",         "negInt",
    "negFloat",   "bitOr",        "bitAnd",         "bitXor",        "logicalOr",      "logicalAnd",
    "xor",        "assert",       "line",           "functionLocation", "enterFunction", "parameterName",
    "localName",  "leaveFunction", "checkpoint",    "breakpoint",    "traceOn",        "traceOff",
    "stepOn",     "stepOff",      "objectTypeName", "print",
};

// The decoded operand's pointer kind byte is the index here, so the order is part of the code
// format. fnFullOperand checks the byte against the size of this table before using it.
constexpr const char* g_aszKinds[] = {"heap", "local", "stack", "code"};

// The operand of a full-layout instruction: an address of a kind, or a constant.
std::string fnFullOperand(const VM_CMemory& _roProgram, std::uint32_t _uiAt)
{
    Net_CArgument oOperand;
    _roProgram.DecodeOperand(_uiAt, &oOperand);
    const std::uint8_t ucKind = oOperand.m_ucPointerKind;
    // A pointer of kind 1 with value 12 and size 4 prints as "local[12] size 4". A pointer whose
    // kind has no name here falls through to the default case below, which prints its raw fields.
    if (oOperand.GetType() == pointert && ucKind < std::size(g_aszKinds))
        return Basic_fnFormatStd("%s[%d] size %u", g_aszKinds[ucKind], oOperand.m_i32Value, unsigned(oOperand.m_usPointerInfo));
    switch (oOperand.GetType())
    {
    case i32t:
        return Basic_fnFormatStd("%d", oOperand.m_i32Value);
    case f32t:
        return Basic_fnFormatStd("%g", static_cast<double>(oOperand.m_f32Value));
    default:
        return Basic_fnFormatStd("0x%X type %d kind %u size %u", static_cast<unsigned>(oOperand.m_i32Value),
                                 static_cast<int>(oOperand.GetType()), unsigned(ucKind), unsigned(oOperand.m_usPointerInfo));
    }
}

} // namespace

std::string Vzc_fnListCode(const VM_CMemory& _roProgram)
{
    // Labels are collected by code address. Exports that share an address have their names joined
    // by the += into one label, and a program without an export interface gets no labels.
    std::map<std::uint32_t, std::string> oEntries;
    if (const VM_CInterface* poExports = _roProgram.GetExportInterface())
        for (int i = 0; i < poExports->GetNumMessages(); ++i)
            oEntries[poExports->GetMessageAt(i)->GetFunctionAddress()] += poExports->GetMessageAt(i)->GetName();

    std::string strListing;
    // The step is taken at the end of the body, because instructions differ in length.
    for (std::uint32_t uiAt = 0; uiAt < _roProgram.GetCodeSize();)
    {
        // A label is printed only when its address is exactly the start of an instruction.
        const auto oEntry = oEntries.find(uiAt);
        if (oEntry != oEntries.end())
            strListing += Basic_fnFormatStd("\n%s:\n", oEntry->second.c_str());
        const std::uint8_t ucOpcode = _roProgram.GetCode()[uiAt];
        const char* szName = ucOpcode < VM_EOPCODE_Count ? g_aszOpcodeNames[ucOpcode] : "?";
        // Read before the layout is known; only the ValueSize and Value cases use it.
        const std::uint32_t uiValue = _roProgram.GetOperand(uiAt);
        std::string strOperand;
        switch (VM_fnGetLayout(ucOpcode))
        {
        case VM_eLayout_Full:
            strOperand = fnFullOperand(_roProgram, uiAt);
            break;
        case VM_eLayout_ValueSize:
            strOperand = Basic_fnFormatStd("%u, %u", uiValue, unsigned(_roProgram.GetInstructionSize(uiAt)));
            break;
        case VM_eLayout_Value:
            // Here the operand stands for a string of the program, so the text itself is shown,
            // with quotes and line breaks inside it printed as they are.
            if (ucOpcode == VM_EOPCODE_pushString)
                strOperand = Basic_fnFormatStd("\"%s\"", _roProgram.GetString(static_cast<std::int32_t>(uiValue)));
            else
                strOperand = Basic_fnFormatStd("%u", uiValue);
            break;
        // A bare instruction has no operand, so its row ends after the padded name.
        case VM_eLayout_Bare:
            break;
        }
        // The longest name, functionLocation, fills the 16 columns exactly; a longer one would
        // push its operand out of line.
        strListing += Basic_fnFormatStd("%6u  %-16s %s\n", uiAt, szName, strOperand.c_str());
        // The length depends on the opcode alone. It must agree with the encoding, or every later
        // row would be decoded from the middle of an instruction.
        uiAt += VM_fnGetInstructionLength(ucOpcode);
    }
    return strListing;
}
