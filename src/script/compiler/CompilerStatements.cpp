// The statements of function bodies and the access paths (a variable with member and index
// selectors) that assignments, sends, deletes, reads and structure arguments are made of.
#include "script/compiler/Compiler.h"

#include "core/basic/Format.h"
#include "core/value/NetArgument.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/vm/Memory.h"

#include <cstring>

namespace {

// The send targets and the natives that carry their messages.
struct SSendTarget
{
    // Compared in full with the name of the target's type, so the match is exact and
    // case-sensitive.
    const char* m_szType;
    // Looked up in the program by name at each send. If it isn't declared there, the send is an
    // error.
    const char* m_szExtern;
};

// Both client types go through the same native; only the type name decides which row applies.
constexpr SSendTarget g_aoSendTargets[] = {
    {"Gui_Component", "Gui_Post"},
    {"Net_Client", "NetClient_Send"},
    {"Net_UDPClient", "NetClient_Send"},
};

} // namespace

// ---- Blocks and statements ----------------------------------------------------------------

void VM_CCompiler::ParseBlock(VM_CSymbolTable* _poParent)
{
    // One guard for each level of the recursion between ParseBlock and ParseStatement, released
    // when the level returns. Deeply nested source would otherwise use up the native stack.
    const CNesting oNesting(*this);
    if (!oNesting.m_fn_bOk())
        return;
    // Taken while the current token is still the opening brace. The warnings below carry this
    // line, not the line of the variable's declaration.
    const int iStartLine = m_oToken.GetLine();
    NextToken();
    VM_CSymbolTable oScope(m_poOwner, _poParent);
    bool bMore = true;
    while (!m_bFailed)
    {
        if (m_oSettings.m_bDebugCompile)
            m_fn_uiEmit(VM_EOPCODE_line, static_cast<std::uint32_t>(m_oToken.GetLine()));
        // The scope is passed by address so that declarations land in it. The loop ends when
        // ParseStatement meets the closing brace, or on an error through m_bFailed.
        ParseStatement(&oScope, &bMore);
        if (!bMore)
            break;
    }
    if (m_bFailed)
        return;
    // ParseStatement leaves the closing brace in place, so it is consumed here, once, by the block
    // that owns it.
    NextToken();

    // Runs only after the whole block has parsed, because an assignment, a send or a structure
    // argument further down may still mark a local as initialized.
    for (std::uint32_t i = 0; i < oScope.GetCount(); ++i)
    {
        const VM_CSymbol* poLocal = oScope.GetSymbol(i);
        if (!poLocal->GetInitialized())
            m_fn_vWarning(Basic_fnFormatStd("%s(%d) : warning : '%s' : unreferenced local variable\n",
                                            m_poLexer->GetPath().c_str(), iStartLine, poLocal->GetName()));
    }
}

void VM_CCompiler::ParseStatement(VM_CSymbolTable* _poScope, bool* _pbMore)
{
    const CNesting oNesting(*this);
    if (!oNesting.m_fn_bOk())
        return;
    switch (m_oToken.GetType())
    {
    case VM_eToken_Identifier:
        return ParseIdentifierStatement(_poScope);
    case VM_eToken_Var:
        NextToken();
        // The offset is a member of the compiler, not of the scope, so locals of nested blocks
        // draw on the same running slot counter.
        return ParseVariables(_poScope, eStorage_Local, &m_iOffset);
    case VM_eToken_Delete:
        return ParseDelete(_poScope);
    case VM_eToken_Foo:
        return ParseFoo(_poScope);
    case VM_eToken_If:
        return ParseIf(_poScope);
    case VM_eToken_While:
        return ParseWhile(_poScope);
    case VM_eToken_Return:
        return ParseReturn(_poScope);
    case VM_eToken_Assert:
        return ParseAssert(_poScope);
    case VM_eToken_Print:
        return ParsePrint(_poScope);
    case VM_eToken_LeftBrace:
        return ParseBlock(_poScope);
    case VM_eToken_RightBrace:
        *_pbMore = false;
        // The brace isn't consumed: the flag only tells ParseBlock to stop, and ParseBlock then
        // steps over it.
        return;
    default:
        // No token is consumed here, so ParseBlock's loop depends on the error to stop; without it
        // the same token would be read again forever.
        return ReportError("Unexpected %s.", m_fn_szText());
    }
}

void VM_CCompiler::m_fn_vParseSubStatement(VM_CSymbolTable* _poScope)
{
    // A lone "}" would only clear bMore, which nobody reads here, and "if (a) }" would pass as an
    // empty branch. It is therefore refused before ParseStatement sees it.
    if (m_fn_bIs(VM_eToken_RightBrace))
        return ReportError("Unexpected %s.", m_fn_szText());
    bool bMore = true;
    ParseStatement(_poScope, &bMore);
}

void VM_CCompiler::ParseIdentifierStatement(VM_CSymbolTable* _poScope)
{
    // The symbol is looked up before NextToken, while the token still holds the name. The search
    // goes on into the enclosing scopes.
    VM_CSymbol* poSymbol = _poScope->Find(m_fn_szText(), true);
    if (poSymbol == nullptr)
        return ReportError("unknown identifier '%s'", m_fn_szText());
    NextToken();

    if (m_fn_bIs(VM_eToken_LeftParen))
    {
        // A message can't be called by itself; it is only valid to the right of "<<", which
        // m_fn_vParseSend handles.
        if (poSymbol->GetReference() == refMessage)
            return ReportError("'%s' : is not a function", poSymbol->GetName());
        ParseCall(_poScope, poSymbol);
        if (m_bFailed)
            return;
        // The statement has no use for the result. The pop is emitted whatever the callee's return
        // type is, so that the stack doesn't grow with each call.
        m_fn_uiEmit(VM_EOPCODE_pop);
        if (!m_fn_bIs(VM_eToken_Semicolon))
            return ReportError("';' expected, got %s.", m_fn_szText());
        return NextToken();
    }

    SAccessPath oPath;
    if (!m_fn_bStartPath(poSymbol, &oPath))
        return;
    // Code for the selectors comes out before the code for the value. At run time the offset or
    // address therefore lies under the value when the store runs.
    ParseSelectors(oPath, _poScope);
    if (m_bFailed)
        return;
    // Set before the right-hand side is parsed, and for a send as well as an assignment. This is
    // what silences ParseBlock's warning.
    poSymbol->SetInitialized(1);

    if (m_fn_bIs(VM_eToken_ShiftLeft))
        return m_fn_vParseSend(oPath, _poScope);
    if (!m_fn_bIs(VM_eToken_Assign))
        return ReportError("'=' or '<<' expected, got %s.", m_fn_szText());
    NextToken();
    if (m_fn_bIs(VM_eToken_New))
        return m_fn_vParseNew(oPath, _poScope);

    // A store moves a single value, so a whole structure or fixed-size array can't be assigned;
    // its members or elements have to be assigned one at a time.
    if (m_fn_bIsCompound(oPath))
        return ReportError("Can't use a standalone compound variable.");
    const std::int32_t iValueType = ParseExpression(_poScope);
    if (m_bFailed)
        return;
    if (CheckTypes(oPath.m_iType, iValueType, false) == 0)
        return ReportError("bad type in affectation to %s.", poSymbol->GetName());
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("'%s' : Expecting ';'", m_fn_szText());
    // Emitted last, once the types agree and the semicolon has been seen. The value is then on top
    // of the stack.
    m_fn_vEmitPathStore(oPath);
    NextToken();
}

// Handles the right side of "path = new T;" and "path = new T[n];". The path's type chooses the
// form, and the type named after "new" must match it exactly, so a class variable doesn't accept
// any other class.
void VM_CCompiler::m_fn_vParseNew(SAccessPath& _roPath, VM_CSymbolTable* _poScope)
{
    NextToken();
    // A negative type is a dynamic array of the positive one: a path of type -7 accepts only "new"
    // with type 7 and a length in brackets.
    const bool bArray = _roPath.m_iType < 0;
    if (_roPath.m_uiLength != 0 || (!bArray && !m_fn_bIsKind(_roPath.m_iType, VM_ETypeKind_Class)))
        return ReportError("not a class or a dynamic array");
    std::int32_t iType = 0;
    if (!m_fn_bIsTypeName(&iType))
        return ReportError("Expecting a type name, got '%s'.", m_fn_szText());
    // Copied because the token moves on before the name is needed in some of the messages.
    const std::string strTypeName = m_oToken.GetString();

    if (bArray)
    {
        if (iType != -_roPath.m_iType)
            return ReportError("Type mismatch (%s).", strTypeName.c_str());
        NextToken();
        if (!m_fn_bIs(VM_eToken_LeftBracket))
            return ReportError("Expecting an array, got '%s'.", m_fn_szText());
        NextToken();
        const std::int32_t iLengthType = ParseExpression(_poScope);
        if (m_bFailed || !m_fn_bConvertIndex(iLengthType))
            return;
        if (!m_fn_bIs(VM_eToken_RightBracket))
            return ReportError("Expecting an array, got '%s'.", m_fn_szText());
        // The length is on the stack at this point, already converted to an index type by
        // m_fn_bConvertIndex.
        m_fn_uiEmit(VM_EOPCODE_newArray);
    }
    else
    {
        if (!m_fn_bIsKind(iType, VM_ETypeKind_Class))
            return ReportError("Expecting a class name, got '%s'.", strTypeName.c_str());
        if (iType != _roPath.m_iType)
            return ReportError("Type mismatch (%s).", strTypeName.c_str());
        // The operand is the object's size for the named class, fixed at compile time, whereas an
        // array's length is computed at run time.
        m_fn_uiEmit(VM_EOPCODE_new, static_cast<std::uint32_t>(m_fn_iObjectSize(iType)));
        if (m_oSettings.m_bDebugCompile)
            m_fn_uiEmitString(VM_EOPCODE_objectTypeName, m_fn_poType(iType)->GetName());
    }
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("';' expected, got %s.", m_fn_szText());
    m_fn_vEmitPathStore(_roPath);
    NextToken();
}

// Compiles "target << Message(arguments);" as a call to a native. The target's value is pushed
// first and the message's arguments after it, then the call is pointed at the native from
// g_aoSendTargets.
void VM_CCompiler::m_fn_vParseSend(SAccessPath& _roPath, VM_CSymbolTable* _poScope)
{
    // Dynamic arrays (negative type) and fixed-size arrays (non-zero length) give no type here, so
    // they fall through to the error below; one element of such an array can still be a target.
    const VM_CType* poTargetType = _roPath.m_iType > 0 && _roPath.m_uiLength == 0 ? m_fn_poType(_roPath.m_iType) : nullptr;
    const SSendTarget* poTarget = nullptr;
    for (const SSendTarget& roTarget : g_aoSendTargets)
        if (poTargetType != nullptr && std::strcmp(poTargetType->GetName(), roTarget.m_szType) == 0)
            poTarget = &roTarget;
    if (poTarget == nullptr)
        return ReportError("Wrong type, expecting a Client or a component...");
    const int iExtern = m_poProgram->FindExternalFunction(poTarget->m_szExtern);
    if (iExtern < 0)
        return ReportError("Network or Gui library haven't been linked with the compiler...");

    NextToken();
    VM_CSymbol* poMessage = _poScope->Find(m_fn_szText(), true);
    if (!m_fn_bIs(VM_eToken_Identifier) || poMessage == nullptr)
        return ReportError("'%s' : unknown message", m_fn_szText());
    if (poMessage->GetReference() != refMessage)
        return ReportError("'%s' : is not a message", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("'%s' : expecting '('", poMessage->GetName());

    // Must come before ParseCall, so that the target lies below the message's arguments on the
    // stack.
    if (!m_fn_bEmitPathValue(_roPath))
        return;
    ParseCall(_poScope, poMessage);
    if (m_bFailed)
        return;
    // ParseCall knows only the message symbol, so the native's index is filled in afterwards.
    // Nothing may be emitted between the two, or the patch would no longer follow the call it is
    // meant for.
    m_poProgram->PatchExternalIndex(static_cast<std::uint32_t>(iExtern));
    m_fn_uiEmit(VM_EOPCODE_pop);
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("';' expected, got %s.", m_fn_szText());
    NextToken();
}

void VM_CCompiler::ParseIf(VM_CSymbolTable* _poScope)
{
    NextToken();
    // The condition is the whole expression from its "(": "if (a) && (b) x = 1;" is valid.
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("Expecting '(', got '%s'.", m_fn_szText());
    ParseExpression(_poScope);
    if (m_bFailed)
        return;
    // The target isn't known yet. The returned position is kept and patched once the branch has
    // been emitted.
    const std::uint32_t uiSkipThen = m_fn_uiEmit(VM_EOPCODE_jumpIfFalse);

    // Both branches share one scope of their own.
    VM_CSymbolTable oScope(m_poOwner, _poScope);
    m_fn_vParseSubStatement(&oScope);
    if (m_bFailed)
        return;
    // An "else" belongs to the nearest "if": in "if (a) if (b) x = 1; else x = 2;" the inner
    // ParseIf sees it first and consumes it.
    if (!m_fn_bIs(VM_eToken_Else))
        return m_fn_vPatchJump(uiSkipThen, m_fn_uiHere());
    // This jump ends the "then" branch and must precede the patch below, so that a false condition
    // lands just after it, at the start of the "else" branch.
    const std::uint32_t uiSkipElse = m_fn_uiEmit(VM_EOPCODE_jump);
    m_fn_vPatchJump(uiSkipThen, m_fn_uiHere());
    NextToken();
    m_fn_vParseSubStatement(&oScope);
    m_fn_vPatchJump(uiSkipElse, m_fn_uiHere());
}

void VM_CCompiler::ParseWhile(VM_CSymbolTable* _poScope)
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting '(', got '%s'.", m_fn_szText());
    // Recorded before the condition is emitted, so the jump back evaluates the condition again on
    // each turn.
    const std::uint32_t uiTop = m_fn_uiHere();
    // The condition is read at the additive level: the parenthesis and arithmetic after it.
    ParseAdditive(_poScope);
    if (m_bFailed)
        return;
    const std::uint32_t uiExit = m_fn_uiEmit(VM_EOPCODE_jumpIfFalse);
    VM_CSymbolTable oScope(m_poOwner, _poScope);
    m_fn_vParseSubStatement(&oScope);
    if (m_bFailed)
        return;
    // The backward target is already known and goes in directly. The exit is patched after this
    // jump; patched earlier, a false condition would land on the jump and loop again.
    m_fn_uiEmit(VM_EOPCODE_jump, uiTop);
    m_fn_vPatchJump(uiExit, m_fn_uiHere());
}

void VM_CCompiler::ParseReturn(VM_CSymbolTable* _poScope)
{
    NextToken();
    const bool bValue = m_iReturnType != VM_TYPE_VOID;
    if (bValue)
    {
        // No conversion: the value's type must be the return type itself.
        if (ParseExpression(_poScope) != m_iReturnType && !m_bFailed)
            return ReportError("Please, pay attention to the return types...");
        if (m_bFailed)
            return;
    }
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semi colon after a return, got '%s'.", m_fn_szText());
    // Emitted after the return value has been computed and before the return itself, since nothing
    // following the return would run.
    if (m_oSettings.m_bDebugCompile)
        m_fn_uiEmit(VM_EOPCODE_leaveFunction);
    EmitWithSymbol(bValue ? VM_EOPCODE_returnValue : VM_EOPCODE_return, m_poCurrentFunction);
    NextToken();
}

void VM_CCompiler::ParseAssert(VM_CSymbolTable* _poScope)
{
    // Read before the parser moves on, so an assert spread over several lines reports the line of
    // its keyword.
    const std::uint32_t uiLine = static_cast<std::uint32_t>(m_oToken.GetLine());
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting '(', not '%s'.", m_fn_szText());
    // The condition needs parentheses of its own, as in assert((a), "text"). The second "(" is
    // left for ParseExpression, which reads it as part of the condition.
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("Expecting '(', got '%s'.", m_fn_szText());

    // Without the debug flag the statement is checked and leaves no trace in the code.
    const bool bWasGenerating = m_oSettings.m_bAssert ? m_poProgram->IsGeneratingCode() : m_fn_bSuspendCode();
    ParseExpression(_poScope);
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_Comma))
        return ReportError("Expecting ',', got '%s'.", m_fn_szText());
    NextToken();
    // The message is only evaluated when the condition fails.
    const std::uint32_t uiSkip = m_fn_uiEmit(VM_EOPCODE_jumpIfTrue);
    if (!m_fn_bIsString(ParseExpression(_poScope)) && !m_bFailed)
        return ReportError("Expecting string");
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_RightParen))
        return ReportError("Expecting ')', got '%s'.", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("Expecting ';', got '%s'.", m_fn_szText());
    m_fn_uiEmitSized(VM_EOPCODE_assert, uiLine, m_poLexer->GetFileIndex());
    m_fn_vPatchJump(uiSkip, m_fn_uiHere());
    // Restores the earlier state instead of simply switching code on, so an assert inside code
    // that is already suspended leaves it suspended.
    m_fn_vResumeCode(bWasGenerating);
    NextToken();
}

void VM_CCompiler::ParsePrint(VM_CSymbolTable* _poScope)
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting '(', not '%s'.", m_fn_szText());
    // Suspended whatever the settings are: the argument is parsed and must be a string, but
    // neither it nor any call inside it generates code.
    const bool bWasGenerating = m_fn_bSuspendCode();
    NextToken();
    if (!m_fn_bIsString(ParseExpression(_poScope)) && !m_bFailed)
        return ReportError("Expecting string");
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_RightParen))
        return ReportError("Expecting ')', got '%s'.", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("Expecting ';', got '%s'.", m_fn_szText());
    m_fn_vResumeCode(bWasGenerating);
    NextToken();
}

void VM_CCompiler::ParseDelete(VM_CSymbolTable* _poScope)
{
    NextToken();
    VM_CSymbol* poSymbol = m_fn_bIs(VM_eToken_Identifier) ? _poScope->Find(m_fn_szText(), true) : nullptr;
    if (poSymbol == nullptr)
        return ReportError("unknown identifier '%s'", m_fn_szText());
    NextToken();
    SAccessPath oPath;
    if (!m_fn_bStartPath(poSymbol, &oPath))
        return;
    ParseSelectors(oPath, _poScope);
    if (m_bFailed)
        return;
    // What remains after the selectors must be one reference, either a class object or a dynamic
    // array (negative type). A structure, a plain value or a whole fixed-size array is refused.
    if (oPath.m_uiLength != 0 || (oPath.m_iType >= 0 && !m_fn_bIsKind(oPath.m_iType, VM_ETypeKind_Class)))
        return ReportError("can not delete  (not an object or a dynamic array)'%s'", poSymbol->GetName());
    if (!m_fn_bEmitPathValue(oPath))
        return;
    m_fn_uiEmit(VM_EOPCODE_delete);
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("Expecting semi colon, got '%s'.", m_fn_szText());
    NextToken();
}

// Evaluates an expression and emits the print instruction for its value. Unlike ParsePrint, it
// doesn't suspend code and doesn't require a string.
void VM_CCompiler::ParseFoo(VM_CSymbolTable* _poScope)
{
    NextToken();
    ParseExpression(_poScope);
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("'%s' : Expecting ';'", m_fn_szText());
    m_fn_uiEmit(VM_EOPCODE_print);
    NextToken();
}

// ---- Access paths -------------------------------------------------------------------------

bool VM_CCompiler::m_fn_bStartPath(VM_CSymbol* _poSymbol, SAccessPath* _poPath)
{
    // Only globals and locals have slots that a path can start from; functions, externals and
    // messages are turned away here.
    if (_poSymbol->GetReference() != refHeap && _poSymbol->GetReference() != refLocal)
    {
        ReportError("'%s' is not a variable.", _poSymbol->GetName());
        return false;
    }
    if (m_fn_poType(_poSymbol->GetType()) == nullptr)
    {
        ReportError("Unknown type !!! (this is not possible, how did you do this?)");
        return false;
    }
    // No code is emitted yet: a plain path is just the symbol, and the first selector or the final
    // load or store decides which instruction is needed. The length is 0 for anything but a
    // fixed-size array. The parameter test below compares the symbols themselves as well as the
    // name, so a local that shadows a parameter isn't taken for it.
    _poPath->m_poSymbol = _poSymbol;
    _poPath->m_iType = _poSymbol->GetType();
    _poPath->m_uiLength = _poSymbol->GetParameterNumber();
    _poPath->m_eMode = eAccess_Plain;
    // A structure parameter's slot holds the structure's address (a reference).
    _poPath->m_bByAddress = m_poParameters != nullptr && m_poParameters->Find(_poSymbol->GetName(), false) == _poSymbol &&
                            m_fn_bIsKind(_poSymbol->GetType(), VM_ETypeKind_Structure);
    return true;
}

void VM_CCompiler::ParseSelectors(SAccessPath& _roPath, VM_CSymbolTable* _poScope)
{
    while (!m_bFailed && (m_fn_bIs(VM_eToken_Dot) || m_fn_bIs(VM_eToken_LeftBracket)))
        m_fn_vParseSelector(_roPath, _poScope, false);
}

// Compiles a structure argument: the address is pushed first, then each selector moves it, and the
// result stays on the stack for the callee. Nothing is loaded at the end, unlike in
// m_fn_bEmitPathValue.
void VM_CCompiler::ParseAddress(std::int32_t _iParameterType, VM_CSymbolTable* _poScope)
{
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("expecting an identifier got '%s'.", m_fn_szText());
    VM_CSymbol* poSymbol = _poScope->Find(m_fn_szText(), true);
    if (poSymbol == nullptr)
        return ReportError("unknown identifier '%s'", m_fn_szText());
    NextToken();
    SAccessPath oPath;
    if (!m_fn_bStartPath(poSymbol, &oPath))
        return;

    if (oPath.m_bByAddress)
    {
        // The parameter's slot already holds the address, so it is passed on as it is; building a
        // new one would give the address of the slot.
        EmitWithSymbol(VM_EOPCODE_push, poSymbol);
    }
    else
    {
        // {address, kind, slots}: a local's frame-relative address is made absolute.
        Net_CArgument oAddress;
        const bool bLocal = poSymbol->GetReference() == refLocal;
        oAddress.Set_pointerIndex(poSymbol->GetAddress(), bLocal ? refStack : refHeap,
                                  static_cast<std::uint16_t>(poSymbol->GetLocalSize()));
        m_fn_uiEmitConstant(oAddress);
        if (bLocal)
            m_fn_uiEmit(VM_EOPCODE_addFrameIndex);
    }
    // Tells the selectors that an address is already on the stack, so offsets are added to it.
    // Going through an object or a dynamic array switches the path to eAccess_Dynamic.
    oPath.m_eMode = eAccess_Address;
    while (!m_bFailed && (m_fn_bIs(VM_eToken_Dot) || m_fn_bIs(VM_eToken_LeftBracket)))
        m_fn_vParseSelector(oPath, _poScope, true);
    if (m_bFailed)
        return;
    // The types must be identical, and a whole array of the structure doesn't count as one
    // structure.
    if (oPath.m_iType != _iParameterType || oPath.m_uiLength != 0)
        return ReportError("type checking error.");
    // The callee may fill the structure.
    poSymbol->SetInitialized(1);
}

// Compiles one ".member" or "[index]" and updates the path's type, length and mode. For a variable
// "a" with a member at offset 3 that is an array of 2-slot structures, "a.b[2]" pushes 3, then 2 *
// 2 = 4, and adds them: offset 7 from the symbol, left for the final load or store. _bAddress only
// changes the wording of an error; the mode chooses the code.
void VM_CCompiler::m_fn_vParseSelector(SAccessPath& _roPath, VM_CSymbolTable* _poScope, bool _bAddress)
{
    const char* szName = _roPath.m_poSymbol->GetName();
    const bool bMember = m_fn_bIs(VM_eToken_Dot);
    const bool bFixedArray = _roPath.m_uiLength != 0;
    const bool bDynamicArray = _roPath.m_iType < 0;
    // A fixed-size array of structures carries the structure's type too, so the length is tested
    // first: it has to be indexed before a member can be named.
    const bool bStructure = !bFixedArray && m_fn_bIsKind(_roPath.m_iType, VM_ETypeKind_Structure);
    const bool bClass = !bFixedArray && m_fn_bIsKind(_roPath.m_iType, VM_ETypeKind_Class);

    const VM_CSymbol* poMember = nullptr;
    if (bMember)
    {
        if (!bStructure && !bClass)
            return ReportError(_bAddress ? "The variable '%s' is not a structure." : "The variable '%s' is not a structure or a class.",
                               szName);
        NextToken();
        poMember = m_fn_bIs(VM_eToken_Identifier) ? m_fn_poType(_roPath.m_iType)->FindMember(m_fn_szText()) : nullptr;
        if (poMember == nullptr)
            return ReportError("The structure have no member %s.", m_fn_szText());
        NextToken();
    }
    else if (!bFixedArray && !bDynamicArray)
    {
        return ReportError("The variable '%s' is not an array.", szName);
    }

    // An object or a dynamic array is reached through the reference its slot holds; a
    // structure or a fixed-size array lies in the slots themselves.
    const bool bHeldByReference = bClass || bDynamicArray;
    if (bHeldByReference)
    {
        // The reference is loaded from where the path has got to: from the symbol's slot, from the
        // slot at the offset on the stack, or through the address on the stack.
        switch (_roPath.m_eMode)
        {
        case eAccess_Plain:
            EmitWithSymbol(VM_EOPCODE_pushObject, _roPath.m_poSymbol);
            break;
        case eAccess_Static:
            EmitWithSymbol(VM_EOPCODE_pushIndexed, _roPath.m_poSymbol);
            break;
        default:
            m_fn_uiEmit(VM_EOPCODE_loadThrough);
            break;
        }
    }
    else if (_roPath.m_eMode == eAccess_Plain && _roPath.m_bByAddress)
    {
        // Only needed for the first selector of a structure parameter. The address comes out of
        // the slot, and later offsets are applied to it. In ParseAddress the mode is no longer
        // plain, so it isn't pushed twice.
        EmitWithSymbol(VM_EOPCODE_pushObject, _roPath.m_poSymbol);
        _roPath.m_eMode = eAccess_Dynamic;
    }
    // Once a reference has been loaded, earlier offsets are used up and the new one counts from
    // the start of the object or array.
    const EAccessMode eBefore = bHeldByReference ? eAccess_Dynamic : _roPath.m_eMode;

    // The selector's own slot offset.
    if (bMember)
    {
        m_fn_uiEmitInteger(poMember->GetAddress());
        _roPath.m_iType = poMember->GetType();
        _roPath.m_uiLength = poMember->GetParameterNumber();
    }
    else
    {
        NextToken();
        const std::int32_t iIndexType = ParseExpression(_poScope);
        if (m_bFailed || !m_fn_bConvertIndex(iIndexType))
            return;
        if (!m_fn_bIs(VM_eToken_RightBracket))
            return ReportError("Expecting ']', got %s.", m_fn_szText());
        NextToken();
        // Indexing a dynamic array of type -7 gives an element of type 7; a fixed-size array
        // already carries its element's type.
        const std::int32_t iElementType = bDynamicArray ? -_roPath.m_iType : _roPath.m_iType;
        const std::int32_t iElementSize = m_fn_iSize(iElementType);
        // Offsets count slots, so the index is scaled by the element size: index 2 with 3-slot
        // elements gives 6. One-slot elements need no multiplication.
        if (iElementSize != 1)
        {
            m_fn_uiEmitInteger(iElementSize);
            m_fn_uiEmit(VM_EOPCODE_mulInt);
        }
        _roPath.m_iType = iElementType;
        // One index takes off the whole fixed length; the element itself is a single value or
        // structure.
        _roPath.m_uiLength = 0;
    }

    switch (eBefore)
    {
    case eAccess_Plain:
        // The first offset stands alone on the stack, with nothing to add it to. The symbol
        // supplies the base when the slot is finally read or written.
        _roPath.m_eMode = eAccess_Static;
        break;
    case eAccess_Static:
    case eAccess_Address:
        // Merges the new offset into the offset or address below it, so the stack keeps one entry
        // for the path however many selectors follow.
        m_fn_uiEmit(VM_EOPCODE_addInt);
        break;
    case eAccess_Dynamic:
        // Combines the base and the offset into one address, which loadThrough or storeThrough
        // uses later.
        m_fn_uiEmit(VM_EOPCODE_index);
        _roPath.m_eMode = eAccess_Dynamic;
        break;
    }
}

bool VM_CCompiler::m_fn_bIsCompound(const SAccessPath& _roPath) const
{
    // These can't be handled as one stack value. A fixed-size array counts even with length 1,
    // since it is the length field that is tested.
    return _roPath.m_uiLength != 0 || m_fn_bIsKind(_roPath.m_iType, VM_ETypeKind_Structure) ||
           m_fn_bIsKind(_roPath.m_iType, VM_ETypeKind_Message);
}

// Finishes a path as a read. It expects on the stack what the selectors left: nothing for a plain
// path, an offset for a static one, an address otherwise.
bool VM_CCompiler::m_fn_bEmitPathValue(const SAccessPath& _roPath)
{
    if (m_fn_bIsCompound(_roPath))
    {
        ReportError("Can't use a standalone compound variable.");
        return false;
    }
    switch (_roPath.m_eMode)
    {
    case eAccess_Plain:
        EmitWithSymbol(VM_EOPCODE_push, _roPath.m_poSymbol);
        break;
    case eAccess_Static:
        EmitWithSymbol(VM_EOPCODE_pushIndexed, _roPath.m_poSymbol);
        break;
    default:
        m_fn_uiEmit(VM_EOPCODE_loadThrough);
        break;
    }
    return true;
}

// Finishes a path as a write, with the value on top of whatever the selectors left. Compound paths
// aren't checked here, so callers must refuse them first.
void VM_CCompiler::m_fn_vEmitPathStore(const SAccessPath& _roPath)
{
    switch (_roPath.m_eMode)
    {
    case eAccess_Plain:
        EmitWithSymbol(VM_EOPCODE_store, _roPath.m_poSymbol);
        break;
    case eAccess_Static:
        EmitWithSymbol(VM_EOPCODE_storeIndexed, _roPath.m_poSymbol);
        break;
    default:
        m_fn_uiEmit(VM_EOPCODE_storeThrough);
        break;
    }
}
