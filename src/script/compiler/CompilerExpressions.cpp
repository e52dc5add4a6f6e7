// Expressions of the script language from the lowest precedence to the highest, calls, and the
// type compatibility rules with the conversions they emit.
#include "script/compiler/Compiler.h"

#include "core/value/NetArgument.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/vm/Memory.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace {

// The instruction of an operator by the left operand's kind; nop where the kind is refused.
struct SOperator
{
    // Search key for fnOperator. The other three columns are chosen by the type of the left
    // operand, because CheckTypes has by then brought a numeric right operand to that type.
    VM_ETokenKind m_eToken;
    // Also serves equality of objects, arrays and interfaces, which compare as references.
    VM_EOpcode m_eInteger;
    VM_EOpcode m_eFloat;
    // A nop here is not meant to reach the program: the parsing levels refuse strings for such
    // operators before they read this column.
    VM_EOpcode m_eString;
};

// The first row doubles as the fallback of fnOperator, so reordering the table changes what an
// unlisted token would yield.
constexpr SOperator g_aoOperators[] = {
    {VM_eToken_Star, VM_EOPCODE_mulInt, VM_EOPCODE_mulFloat, VM_EOPCODE_nop},
    {VM_eToken_Slash, VM_EOPCODE_divInt, VM_EOPCODE_divFloat, VM_EOPCODE_nop},
    {VM_eToken_Percent, VM_EOPCODE_modInt, VM_EOPCODE_nop, VM_EOPCODE_nop},
    {VM_eToken_Plus, VM_EOPCODE_addInt, VM_EOPCODE_addFloat, VM_EOPCODE_concat},
    {VM_eToken_Minus, VM_EOPCODE_subInt, VM_EOPCODE_subFloat, VM_EOPCODE_nop},
    {VM_eToken_Equal, VM_EOPCODE_eqInt, VM_EOPCODE_eqFloat, VM_EOPCODE_eqString},
    {VM_eToken_NotEqual, VM_EOPCODE_neInt, VM_EOPCODE_neFloat, VM_EOPCODE_neString},
    {VM_eToken_Greater, VM_EOPCODE_gtInt, VM_EOPCODE_gtFloat, VM_EOPCODE_gtString},
    {VM_eToken_GreaterEqual, VM_EOPCODE_geInt, VM_EOPCODE_geFloat, VM_EOPCODE_geString},
    {VM_eToken_Less, VM_EOPCODE_ltInt, VM_EOPCODE_ltFloat, VM_EOPCODE_ltString},
    {VM_eToken_LessEqual, VM_EOPCODE_leInt, VM_EOPCODE_leFloat, VM_EOPCODE_leString},
    // On the stored bits, whatever the operands' type.
    {VM_eToken_BitOr, VM_EOPCODE_bitOr, VM_EOPCODE_bitOr, VM_EOPCODE_nop},
    {VM_eToken_BitAnd, VM_EOPCODE_bitAnd, VM_EOPCODE_bitAnd, VM_EOPCODE_nop},
    {VM_eToken_BitXor, VM_EOPCODE_bitXor, VM_EOPCODE_bitXor, VM_EOPCODE_nop},
    {VM_eToken_Or, VM_EOPCODE_logicalOr, VM_EOPCODE_logicalOr, VM_EOPCODE_nop},
    {VM_eToken_And, VM_EOPCODE_logicalAnd, VM_EOPCODE_logicalAnd, VM_EOPCODE_nop},
};

const SOperator& fnOperator(VM_ETokenKind _eToken)
{
    // A linear search by token. The callers pass tokens they have just matched, and each of those
    // has a row, so a new operator needs a row here as well as a test in its level's loop.
    for (const SOperator& roOperator : g_aoOperators)
        if (roOperator.m_eToken == _eToken)
            return roOperator;
    return g_aoOperators[0];
}

bool fnIsComparison(VM_ETokenKind _eToken)
{
    // The six comparisons share one precedence level, so "a == b < c" groups as "(a == b) < c".
    return _eToken == VM_eToken_Equal || _eToken == VM_eToken_NotEqual || _eToken == VM_eToken_Greater ||
           _eToken == VM_eToken_GreaterEqual || _eToken == VM_eToken_Less || _eToken == VM_eToken_LessEqual;
}

} // namespace

// ---- Levels -------------------------------------------------------------------------------

std::int32_t VM_CCompiler::ParseExpression(VM_CSymbolTable* _poScope)
{
    // Parentheses and call arguments come back through this method, so the guard placed here meets
    // each such level of recursion. It must stay alive until the method returns.
    const CNesting oNesting(*this);
    if (!oNesting.m_fn_bOk())
        return 0;
    // Each level parses its operands with the next tighter one, which is what gives precedence.
    // Operands leave their code in the program first and the operator follows, as a stack machine
    // needs.
    std::int32_t iLeft = ParseBitwise(_poScope);
    // "||" and "&&" share one level and never short-circuit: both operands are evaluated.
    while (!m_bFailed && (m_fn_bIs(VM_eToken_Or) || m_fn_bIs(VM_eToken_And)))
    {
        // Copied before NextToken replaces the current token; the operator is still needed once
        // the right operand has been parsed.
        const VM_ETokenKind eOperator = m_oToken.GetType();
        const bool bOr = eOperator == VM_eToken_Or;
        auto fnAccepted = [&](std::int32_t _iType) {
            if (bOr)
                return m_fn_bIsInteger(_iType) || m_fn_bIsFloat(_iType);
            // "&&" also takes arrays, whose type numbers are negative, and class objects, so a
            // reference can be tested together with a number. "||" takes numbers alone on its
            // left.
            return m_fn_bIsInteger(_iType) || m_fn_bIsFloat(_iType) || _iType < 0 || m_fn_bIsKind(_iType, VM_ETypeKind_Class);
        };
        if (!fnAccepted(iLeft))
            return ReportError("The type of the expression is not correct."), 0;
        NextToken();
        const std::int32_t iRight = ParseBitwise(_poScope);
        if (m_bFailed)
            return 0;
        // "||" lets CheckTypes convert the right operand to the left one's type, while "&&" tests
        // the right operand by itself and emits no conversion.
        if (bOr)
            CheckTypes(iLeft, iRight, true);
        else if (!fnAccepted(iRight))
            return ReportError("The type of the expression is not correct."), 0;
        // The integer and float columns are equal for these two operators, so the operand type
        // need not be consulted.
        m_fn_uiEmit(fnOperator(eOperator).m_eInteger);
    }
    return iLeft;
}

std::int32_t VM_CCompiler::ParseBitwise(VM_CSymbolTable* _poScope)
{
    std::int32_t iLeft = ParseComparison(_poScope);
    while (!m_bFailed && (m_fn_bIs(VM_eToken_BitOr) || m_fn_bIs(VM_eToken_BitAnd) || m_fn_bIs(VM_eToken_BitXor)))
    {
        const VM_ETokenKind eOperator = m_oToken.GetType();
        if (!m_fn_bIsInteger(iLeft) && !m_fn_bIsFloat(iLeft))
            return ReportError("The type of the expression is not correct."), 0;
        NextToken();
        const std::int32_t iRight = ParseComparison(_poScope);
        if (m_bFailed)
            return 0;
        // "&" demands a number on its right in its own test; for "|" and "^" the right side is
        // left to CheckTypes alone.
        if (eOperator == VM_eToken_BitAnd && !m_fn_bIsInteger(iRight) && !m_fn_bIsFloat(iRight))
            return ReportError("The type of the expression is not correct."), 0;
        CheckTypes(iLeft, iRight, true);
        m_fn_uiEmit(fnOperator(eOperator).m_eInteger);
        // The result counts as an integer even when both operands were floats, so a further
        // operator in the chain sees an integer on its left.
        iLeft = VM_TYPE_I32X;
    }
    return iLeft;
}

std::int32_t VM_CCompiler::ParseComparison(VM_CSymbolTable* _poScope)
{
    std::int32_t iLeft = ParseAdditive(_poScope);
    // Left-associative: "a < b < c" compares the integer result of "a < b" with c.
    while (!m_bFailed && fnIsComparison(m_oToken.GetType()))
    {
        const VM_ETokenKind eOperator = m_oToken.GetType();
        NextToken();
        const std::int32_t iRight = ParseAdditive(_poScope);
        if (m_bFailed)
            return 0;
        // The right operand is on top of the stack at this point, so a conversion emitted here
        // applies to it. In "i < 2.5" with an integer i, the 2.5 goes through toInt and ltInt
        // compares the two.
        CheckTypes(iLeft, iRight, true);
        // Stops before the choice below, which could otherwise report a second error for the same
        // mismatch.
        if (m_bFailed)
            return 0;
        const SOperator& roOperator = fnOperator(eOperator);
        // References have no order: "obj == 0" passes CheckTypes and becomes eqInt, whereas "<"
        // between two objects ends in the error below.
        const bool bIdentity = eOperator == VM_eToken_Equal || eOperator == VM_eToken_NotEqual;
        if (m_fn_bIsInteger(iLeft))
            m_fn_uiEmit(roOperator.m_eInteger);
        else if (m_fn_bIsFloat(iLeft))
            m_fn_uiEmit(roOperator.m_eFloat);
        else if (m_fn_bIsString(iLeft))
            m_fn_uiEmit(roOperator.m_eString);
        else if (bIdentity && (iLeft < 0 || m_fn_bIsKind(iLeft, VM_ETypeKind_Class) ||
                               m_fn_bIsKind(iLeft, VM_ETypeKind_Interface)))
            // Objects and arrays compare as references.
            m_fn_uiEmit(roOperator.m_eInteger);
        else
            return ReportError("The type of the expression is not correct."), 0;
        // Whatever was compared, the outcome is an integer, and the next turn of the loop must see
        // that type on its left.
        iLeft = VM_TYPE_I32X;
    }
    return iLeft;
}

std::int32_t VM_CCompiler::ParseAdditive(VM_CSymbolTable* _poScope)
{
    std::int32_t iLeft = ParseMultiplicative(_poScope);
    while (!m_bFailed && (m_fn_bIs(VM_eToken_Plus) || m_fn_bIs(VM_eToken_Minus)))
    {
        const VM_ETokenKind eOperator = m_oToken.GetType();
        // Text is accepted for "+" alone, and the left operand decides: a string there selects
        // concat.
        const bool bString = eOperator == VM_eToken_Plus && m_fn_bIsString(iLeft);
        if (!m_fn_bIsInteger(iLeft) && !m_fn_bIsFloat(iLeft) && !bString)
            return ReportError("The type of the expression is not correct."), 0;
        NextToken();
        const std::int32_t iRight = ParseMultiplicative(_poScope);
        if (m_bFailed)
            return 0;
        // Conversions exist between integer and float only; none turns a number into text for a
        // concatenation.
        CheckTypes(iLeft, iRight, true);
        const SOperator& roOperator = fnOperator(eOperator);
        // The left type picks the arithmetic: "1 + 2.5" converts the 2.5 to an integer and emits
        // addInt, while "2.5 + 1" converts the 1 and emits addFloat.
        m_fn_uiEmit(bString ? roOperator.m_eString : m_fn_bIsFloat(iLeft) ? roOperator.m_eFloat : roOperator.m_eInteger);
    }
    return iLeft;
}

std::int32_t VM_CCompiler::ParseMultiplicative(VM_CSymbolTable* _poScope)
{
    std::int32_t iLeft = ParseUnary(_poScope);
    // The loop makes the level left-associative: "8 / 2 / 2" pushes 8 and 2, divides, pushes 2 and
    // divides again, giving 2 and not 8.
    while (!m_bFailed && (m_fn_bIs(VM_eToken_Star) || m_fn_bIs(VM_eToken_Slash) || m_fn_bIs(VM_eToken_Percent)))
    {
        const VM_ETokenKind eOperator = m_oToken.GetType();
        const bool bRemainder = eOperator == VM_eToken_Percent;
        // The remainder has no float instruction in the table, so its left operand must be an
        // integer; "*" and "/" take either number type.
        if (bRemainder ? !m_fn_bIsInteger(iLeft) : !m_fn_bIsInteger(iLeft) && !m_fn_bIsFloat(iLeft))
            return ReportError(bRemainder ? "Expecting an integral type (integers...)." : "The type of the expression is not correct."), 0;
        NextToken();
        const std::int32_t iRight = ParseUnary(_poScope);
        if (m_bFailed)
            return 0;
        // Has to come before CheckTypes, which would accept "7 % 2.5" by quietly converting the
        // 2.5 to an integer.
        if (bRemainder && !m_fn_bIsInteger(iRight))
            return ReportError("Expecting an integral type (integers...)."), 0;
        CheckTypes(iLeft, iRight, true);
        const SOperator& roOperator = fnOperator(eOperator);
        m_fn_uiEmit(m_fn_bIsFloat(iLeft) ? roOperator.m_eFloat : roOperator.m_eInteger);
    }
    return iLeft;
}

std::int32_t VM_CCompiler::ParseUnary(VM_CSymbolTable* _poScope)
{
    // Kept because parsing the operand moves the current token on, and the instruction is emitted
    // after the operand's code.
    const VM_ETokenKind eOperator = m_oToken.GetType();
    if (eOperator != VM_eToken_Plus && eOperator != VM_eToken_Minus && eOperator != VM_eToken_BitNot &&
        eOperator != VM_eToken_Not)
        return ParsePrimary(_poScope);
    NextToken();
    // One operator only: "- -x" is refused by the primary.
    const std::int32_t iType = ParsePrimary(_poScope);
    if (m_bFailed)
        return 0;
    switch (eOperator)
    {
    // Constants are not folded: "-5" pushes 5 and then negates it.
    case VM_eToken_Minus:
        if (m_fn_bIsInteger(iType))
            m_fn_uiEmit(VM_EOPCODE_negInt);
        else if (m_fn_bIsFloat(iType))
            m_fn_uiEmit(VM_EOPCODE_negFloat);
        else
            return ReportError("Cannot negate a value that is not a number."), 0;
        return iType;
    case VM_eToken_BitNot:
        if (!m_fn_bIsInteger(iType))
            return ReportError("Type checking error: expecting an integer."), 0;
        m_fn_uiEmit(VM_EOPCODE_bitNot);
        return iType;
    case VM_eToken_Not:
        // Both instructions leave an integer, whatever the operand was.
        m_fn_uiEmit(m_fn_bIsFloat(iType) ? VM_EOPCODE_notFloat : VM_EOPCODE_notInt);
        return VM_TYPE_I32X;
    // Unary plus emits nothing and passes the operand's type through.
    default:
        return iType;
    }
}

std::int32_t VM_CCompiler::ParsePrimary(VM_CSymbolTable* _poScope)
{
    // The literal cases read this text before they call NextToken, since it belongs to the current
    // token.
    const std::string& rstrText = m_oToken.GetString();
    switch (m_oToken.GetType())
    {
    case VM_eToken_Integer:
    {
        // Parsed in 64 bits so that a literal just past the range can be recognised: 3000000000
        // parses and then fails the INT32_MAX test, while 99999999999999999999 already fails in
        // from_chars. The sign is a separate token handled by ParseUnary, so the limit applies to
        // the bare digits.
        std::int64_t iValue = 0;
        const auto oResult = std::from_chars(rstrText.data(), rstrText.data() + rstrText.size(), iValue);
        if (oResult.ec != std::errc() || iValue > INT32_MAX)
            return ReportError("'%s' : integer constant too large.", m_fn_szText()), 0;
        m_fn_uiEmitInteger(static_cast<std::int32_t>(iValue));
        NextToken();
        return VM_TYPE_I32X;
    }
    case VM_eToken_Float:
    {
        // Read as a double and narrowed to the 32-bit float the constant holds. The script type is
        // thus single precision, and from_chars keeps the decimal point independent of the locale.
        double dValue = 0.0;
        const auto oResult = std::from_chars(rstrText.data(), rstrText.data() + rstrText.size(), dValue);
        if (oResult.ec != std::errc())
            return ReportError("'%s' : floating point constant out of range.", m_fn_szText()), 0;
        Net_CArgument oConstant;
        oConstant.Set_f32Value(static_cast<float>(dValue));
        m_fn_uiEmitConstant(oConstant);
        NextToken();
        return VM_TYPE_F32X;
    }
    case VM_eToken_String:
        m_fn_uiEmitString(VM_EOPCODE_pushString, m_fn_szText());
        NextToken();
        return VM_TYPE_SZX;
    case VM_eToken_True:
    case VM_eToken_False:
        // There is no separate boolean type for literals: true and false are the integers 1 and 0.
        // The token is tested here, before NextToken replaces it.
        m_fn_uiEmitInteger(m_fn_bIs(VM_eToken_True) ? 1 : 0);
        NextToken();
        return VM_TYPE_I32X;
    case VM_eToken_LeftParen:
    {
        NextToken();
        // Restarts at the lowest precedence, and the type of the inner expression becomes the type
        // of the primary.
        const std::int32_t iType = ParseExpression(_poScope);
        if (m_bFailed)
            return 0;
        if (!m_fn_bIs(VM_eToken_RightParen))
            return ReportError("expecting ')', got '%s'.", m_fn_szText()), 0;
        NextToken();
        return iType;
    }
    case VM_eToken_Identifier:
        break;
    default:
        return ReportError("unexpected %s!", m_fn_szText()), 0;
    }

    VM_CSymbol* poSymbol = _poScope->Find(m_fn_szText(), true);
    if (poSymbol == nullptr)
        return ReportError("unknown identifier '%s'", m_fn_szText()), 0;
    // From here on the token is the one after the name, so later messages take the name from the
    // symbol.
    NextToken();
    if (m_fn_bIs(VM_eToken_LeftParen))
    {
        // ParseCall leaves the target of a message call to be filled in by the send statement, so
        // a message inside an ordinary expression would have nothing to complete it.
        if (poSymbol->GetReference() == refMessage)
            return ReportError("'%s' : is not a function", poSymbol->GetName()), 0;
        return ParseCall(_poScope, poSymbol);
    }
    switch (poSymbol->GetReference())
    {
    case refCode:
        // A function named without a call is a pointer to it.
        EmitWithSymbol(VM_EOPCODE_pushFunction, poSymbol);
        return poSymbol->GetType();
    case refExternal:
        return ReportError("'%s' : an external function can not be used as a value.", poSymbol->GetName()), 0;
    case refMessage:
        return ReportError("Can't use a standalone compound variable."), 0;
    default:
        break;
    }
    // A variable is first followed through its selectors as a path, and its value is loaded once
    // the path is complete. The type returned is that of the path's end, which may differ from the
    // symbol's own.
    SAccessPath oPath;
    if (!m_fn_bStartPath(poSymbol, &oPath))
        return 0;
    ParseSelectors(oPath, _poScope);
    if (m_bFailed || !m_fn_bEmitPathValue(oPath))
        return 0;
    return oPath.m_iType;
}

// ---- Calls --------------------------------------------------------------------------------

std::int32_t VM_CCompiler::ParseCall(VM_CSymbolTable* _poScope, VM_CSymbol* _poSymbol)
{
    // Entered with "(" as the current token. The type supplies the variadic flag and, through its
    // base, the return type, for direct calls and pointers alike.
    const VM_CType* poType = m_fn_poType(_poSymbol->GetType());
    const std::int32_t iReference = _poSymbol->GetReference();
    const bool bFunction = iReference == refCode || iReference == refExternal || iReference == refMessage;
    // A pointer is a symbol that is not itself a function, has no parameters of its own and has a
    // function type. The test for a positive type excludes an array of such pointers, whose type
    // is negative.
    const bool bPointer = !bFunction && _poSymbol->GetType() > 0 && _poSymbol->GetParameterNumber() == 0 &&
                          poType != nullptr && poType->GetKind() == VM_ETypeKind_Function;
    if (poType == nullptr || (!bFunction && !bPointer) ||
        (poType->GetKind() != VM_ETypeKind_Function && poType->GetKind() != VM_ETypeKind_Message))
        return ReportError("The '%s' identifier is not a function or a pointer to a function.", _poSymbol->GetName()), 0;

    // The declared parameters: the callee's own, or for a pointer its function type's.
    std::vector<std::int32_t> aiParameters;
    if (bFunction)
        for (std::uint32_t i = 0; i < _poSymbol->GetParameterNumber(); ++i)
            aiParameters.push_back(_poSymbol->GetParameter(i)->GetType());
    else if (poType->GetMembers() != nullptr)
        for (std::uint32_t i = 0; i < poType->GetMembers()->GetCount(); ++i)
            aiParameters.push_back(poType->GetMembers()->GetSymbol(i)->GetType());
    const bool bVariadic = poType->IsVariadic();

    // The name must lie beneath the arguments on the stack, so it is pushed before the first of
    // them is parsed.
    if (iReference == refMessage)
        m_fn_uiEmitString(VM_EOPCODE_pushString, _poSymbol->GetName());

    // Compiles one argument. The parameter is passed to CheckTypes as the left type, so the
    // argument is converted to it: an integer given for a float parameter is followed by toFloat.
    auto fnParseArgument = [&](std::int32_t _iParameterType, bool _bTyped) {
        // Structures are passed by address, not as a value on the stack.
        if (_bTyped && m_fn_bIsKind(_iParameterType, VM_ETypeKind_Structure))
            return ParseAddress(_iParameterType, _poScope);
        const std::int32_t iArgumentType = ParseExpression(_poScope);
        if (!m_bFailed && _bTyped)
            CheckTypes(_iParameterType, iArgumentType, true);
    };

    NextToken();
    std::size_t uiArguments = 0;
    for (; uiArguments < aiParameters.size() && !m_bFailed; ++uiArguments)
    {
        // Each declared parameter needs an argument. With two parameters, "f(1)" stops here
        // because ")" stands where the comma should be.
        if (uiArguments > 0)
        {
            if (!m_fn_bIs(VM_eToken_Comma))
                return ReportError("expecting ',', got '%s'.", m_fn_szText()), 0;
            NextToken();
        }
        fnParseArgument(aiParameters[uiArguments], true);
    }
    // Further arguments of a variadic callee take the last declared parameter's type.
    if (bVariadic)
    {
        // Before the first argument anything but ")" starts one; after that a comma must announce
        // each further one. This lets a variadic callee without declared parameters be called with
        // empty parentheses.
        while (!m_bFailed && (uiArguments == 0 ? !m_fn_bIs(VM_eToken_RightParen) : m_fn_bIs(VM_eToken_Comma)))
        {
            if (uiArguments > 0)
                NextToken();
            // With no declared parameter there is no type to compare with, so the argument is
            // taken as it comes, unchecked and unconverted.
            fnParseArgument(aiParameters.empty() ? 0 : aiParameters.back(), !aiParameters.empty());
            ++uiArguments;
        }
    }
    if (m_bFailed)
        return 0;
    // Also catches surplus arguments: "f(1, 2)" with one declared parameter that is not variadic
    // stops at the comma.
    if (!m_fn_bIs(VM_eToken_RightParen))
        return ReportError("expecting ')' in call to function %s, found '%s'.\n", _poSymbol->GetName(), m_fn_szText()), 0;
    // A message occupies two more entries than its arguments, the name pushed above being one of
    // them: three arguments count as five against the limit.
    const std::size_t uiPushed = uiArguments + (iReference == refMessage ? 2 : 0);
    if (uiPushed > VM_COMPILER_ARGUMENTS_MAX)
        return ReportError("'%s' : too many arguments (%d, at most %d).", _poSymbol->GetName(), static_cast<int>(uiPushed),
                           VM_COMPILER_ARGUMENTS_MAX),
               0;
    NextToken();

    switch (iReference)
    {
    case refCode:
        // A direct call carries no argument count, unlike the other three forms below, which store
        // it in the instruction.
        EmitWithSymbol(VM_EOPCODE_call, _poSymbol);
        break;
    case refExternal:
        m_fn_uiEmitSized(VM_EOPCODE_callExternal, static_cast<std::uint32_t>(_poSymbol->GetAddress()),
                         static_cast<std::uint32_t>(uiArguments));
        break;
    case refMessage:
        // The send statement patches the extern: "Gui_Post" or "NetClient_Send".
        m_fn_uiEmitSized(VM_EOPCODE_callExternal, 0, static_cast<std::uint32_t>(uiPushed));
        break;
    default:
    {
        // The count is added after the instruction exists. When none was produced there is no
        // index to write to, hence the test.
        const std::uint32_t uiCall = EmitWithSymbol(VM_EOPCODE_callPointer, _poSymbol);
        if (uiCall != VM_NO_INSTRUCTION)
            m_poProgram->SetInstructionSize(uiCall, static_cast<std::uint32_t>(uiArguments));
        break;
    }
    }
    // The base of a function type is its return type, which becomes the type of the call
    // expression.
    return poType->GetBase();
}

bool VM_CCompiler::m_fn_bConvertIndex(std::int32_t _iType)
{
    // Expects the index on top of the stack. An integer is used as it is, a float gets a toInt,
    // and other types are refused.
    if (m_fn_bIsInteger(_iType))
        return true;
    if (m_fn_bIsFloat(_iType))
    {
        m_fn_uiEmit(VM_EOPCODE_toInt);
        return true;
    }
    ReportError("type checking error.");
    return false;
}

// ---- Type compatibility -------------------------------------------------------------------

int VM_CCompiler::CheckTypes(std::int32_t _iLeft, std::int32_t _iRight, bool _bFatal)
{
    // Returns 2 when the types agree as they stand, 1 when a conversion was emitted or an integer
    // is paired with a reference, and 0 when they do not fit. A conversion acts on the value
    // pushed last, so call this right after the right operand's code and before the operator's
    // instruction.
    if (_iLeft == _iRight)
        return 2;
    const bool bLeftArray = _iLeft < 0;
    const bool bRightArray = _iRight < 0;
    // Rules that let 0 stand for no object and no array.
    if ((m_fn_bIsKind(_iLeft, VM_ETypeKind_Class) && m_fn_bIsInteger(_iRight)) || (bLeftArray && m_fn_bIsInteger(_iRight)) ||
        (m_fn_bIsInteger(_iLeft) && bRightArray))
        return 1;
    // Arrays paired with integers have already returned above, so what remains is an array against
    // some other single value. It is reported even when _bFatal is false.
    if (bLeftArray != bRightArray)
    {
        ReportError("type checking error.");
        return 0;
    }
    const VM_CType* poLeft = m_fn_poType(_iLeft);
    const VM_CType* poRight = m_fn_poType(_iRight);
    if (poLeft != nullptr && poRight != nullptr)
    {
        if (bLeftArray)
        {
            // Arrays of elements stored alike (i32x and boolx, any two classes) are one.
            if (poLeft->GetBase() == poRight->GetBase() && poLeft->GetKind() == poRight->GetKind())
                return 2;
        }
        else
        {
            // All classes share one base, and function types with one return type are alike.
            if (poLeft->GetBase() == poRight->GetBase())
                return 2;
            // An interface on the left gets none of the looser rules below; past this point it is
            // accepted by an equal base alone.
            if (poLeft->GetKind() != VM_ETypeKind_Interface)
            {
                // The left type wins in both numeric directions, so the order of the arguments
                // decides whether toInt or toFloat is emitted.
                if (m_fn_bIsInteger(_iLeft) && m_fn_bIsFloat(_iRight))
                {
                    m_fn_uiEmit(VM_EOPCODE_toInt);
                    return 1;
                }
                // An interface reference goes into an integer unchanged, so no conversion is
                // emitted.
                if (m_fn_bIsInteger(_iLeft) && poRight->GetKind() == VM_ETypeKind_Interface)
                    return 2;
                if (m_fn_bIsFloat(_iLeft) && m_fn_bIsInteger(_iRight))
                {
                    m_fn_uiEmit(VM_EOPCODE_toFloat);
                    return 1;
                }
                if (poLeft->Equals(*poRight))
                    return 2;
            }
        }
    }
    // With _bFatal false the caller can try a pair of types and act on the 0 itself, without this
    // message.
    if (_bFatal)
        ReportError("type checking error.");
    return 0;
}
