// The compile pass and the declarations of the script language: the project and its includes,
// global and local variables with their initial values, typedefs, classes, messages,
// interfaces and functions with their prototypes.
#include "script/compiler/Compiler.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "platform/FileSystem.h"
#include "script/compiler/DeadSymbols.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/table/TypeTable.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The canonical form of a source path, to recognise a file met again through another path.
std::string fnCanonicalPath(const std::string& _strPath)
{
    // The overload with an error code does not throw. The weak form also accepts a path whose last
    // parts do not exist, which matters for CompileText, where the name need not be a file.
    std::error_code oError;
    const std::filesystem::path oCanonical = std::filesystem::weakly_canonical(_strPath, oError);
    return oError ? _strPath : oCanonical.generic_string();
}

} // namespace

std::string VM_SCompileError::m_fn_strFormat() const
{
    return Basic_fnFormatStd("%s(%d): error [%d]: %s\n", m_strFile.c_str(), m_iLine, m_iColumn, m_strMessage.c_str());
}

VM_CCompiler::CNesting::CNesting(VM_CCompiler& _roCompiler) : m_roCompiler(_roCompiler)
{
    // The level being opened is counted before the comparison, so exactly VM_COMPILER_NESTING_MAX
    // levels pass and the next one fails. Whoever creates the guard must ask m_fn_bOk before going
    // deeper.
    m_bOk = ++m_roCompiler.m_iNesting <= VM_COMPILER_NESTING_MAX;
    if (!m_bOk)
        m_roCompiler.ReportError("Expressions, statements or includes nested too deeply (more than %d levels).",
                                 VM_COMPILER_NESTING_MAX);
}

VM_CCompiler::VM_CCompiler(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings)
    : m_poOwner(_poOwner), m_oSettings(_roSettings)
{
    // An empty entry would turn a name into "/name", a path from the root. If nothing is left
    // after the removal, m_fn_astrCandidatePaths tries the bare name instead.
    std::erase_if(m_oSettings.m_astrIncludeDirectories, [](const std::string& _rstr) { return _rstr.empty(); });
}

VM_CCompiler::~VM_CCompiler() = default;

void VM_CCompiler::m_fn_vSetOptimiser(VM_CDeadSymbols* _poDeadSymbols, bool _bSecondPass)
{
    // Both values are consulted while declarations are being read, so they have to be set before a
    // pass starts. m_fn_bIsDead needs both before it calls anything dead.
    m_poDeadSymbols = _poDeadSymbols;
    m_bSecondPass = _bSecondPass;
}

// ---- The pass -----------------------------------------------------------------------------

void VM_CCompiler::m_fn_vBeginPass(VM_CMemory* _poProgram)
{
    // The program comes first, because the type table is built on it and m_fn_poOpenSource
    // registers source files in it.
    m_poProgram = _poProgram;
    m_poTypes = std::make_unique<VM_CTypeTable>(m_poOwner, _poProgram);
    // These pointers belong to the previous type table, which the line above has just replaced.
    m_apoTypeById.clear();
    for (std::uint32_t i = 0; i < m_poTypes->GetCount(); ++i)
    {
        // The types the new table starts with are indexed by hand, as m_fn_vAddType would add them
        // a second time. The rule is the same: the first type with an id keeps the slot.
        VM_CType* poType = m_poTypes->GetType(i);
        const auto uiId = static_cast<std::size_t>(poType->GetId());
        if (uiId >= m_apoTypeById.size())
            m_apoTypeById.resize(uiId + 1, nullptr);
        if (m_apoTypeById[uiId] == nullptr)
            m_apoTypeById[uiId] = poType;
    }
    m_poGlobals = std::make_unique<VM_CSymbolTable>(m_poOwner, nullptr);
}

VM_ECompileStatus VM_CCompiler::CompileProject(VM_CMemory* _poProgram)
{
    m_fn_vBeginPass(_poProgram);
    std::unique_ptr<VM_CLexer> poLexer = m_fn_poOpenSource(m_oSettings.m_strProjectFile);
    if (poLexer == nullptr)
        return VM_eCompile_NotFound;
    return m_fn_eRun(std::move(poLexer));
}

VM_ECompileStatus VM_CCompiler::CompileText(VM_CMemory* _poProgram, const std::string& _strName, const std::string& _strText)
{
    m_fn_vBeginPass(_poProgram);
    auto poLexer = std::make_unique<VM_CLexer>();
    // The lexer is given the file's index when it opens, so the name is registered before it is
    // known whether opening succeeds.
    const auto uiFileIndex = static_cast<std::uint32_t>(_poProgram->AddSourceFile(_strName.c_str()));
    if (!poLexer->OpenText(uiFileIndex, _strName, _strText, m_oSettings.m_iKeywordFlag))
        return VM_eCompile_NotFound;
    return m_fn_eRun(std::move(poLexer));
}

VM_ECompileStatus VM_CCompiler::m_fn_eRun(std::unique_ptr<VM_CLexer> _poLexer)
{
    // The outermost file is put on the list as well, so that an include leading back to it is
    // recognised as a cycle.
    m_astrOpenFiles.push_back(fnCanonicalPath(_poLexer->GetPath()));
    m_poLexer = std::move(_poLexer);
    // ParseDeclarations looks at the current token, so the first one must be read beforehand.
    NextToken();
    ParseDeclarations();
    // From here on NextToken gives the end of file, and ReportError would fall back to the project
    // file's name.
    m_poLexer.reset();
    m_astrOpenFiles.clear();
    if (m_bFailed)
        return VM_eCompile_Error;

    // Every body is compiled now: the global function pointers take their code addresses.
    for (const auto& [poVariable, poFunction] : m_aoGlobalFunctionPointers)
    {
        // A function with only a prototype has no code address. It is reported and nothing is
        // stored for its variable, but the pass still ends with VM_eCompile_Ok.
        if (!poFunction->GetInitialized())
        {
            VZ_REPORT("_poSymbol->GetInitialized()",
                      Basic_fnFormat("function %s declared and not implemented", poFunction->GetName()));
            continue;
        }
        Net_CArgument oPointer;
        // The stored pointer carries the parameter count next to the code address.
        oPointer.Set_pointerIndex(poFunction->GetAddress(), refCode,
                                  static_cast<std::uint16_t>(poFunction->GetParameterNumber()));
        m_poProgram->StoreSymbolValue(poVariable, oPointer);
    }
    Log_fnRaw("Compiling ok !\n");
    return VM_eCompile_Ok;
}

std::vector<std::string> VM_CCompiler::m_fn_astrCandidatePaths(const std::string& _strName) const
{
    std::vector<std::string> astrCandidates;
    // The bare name is tried only when there are no include directories. With directories "a" and
    // "b", the name "x" gives "a/x" and then "b/x", and that order is the order of preference.
    if (m_oSettings.m_astrIncludeDirectories.empty())
        astrCandidates.push_back(_strName);
    for (const std::string& rstrDirectory : m_oSettings.m_astrIncludeDirectories)
        astrCandidates.push_back(rstrDirectory + "/" + _strName);
    return astrCandidates;
}

std::unique_ptr<VM_CLexer> VM_CCompiler::m_fn_poOpenSource(const std::string& _strName)
{
    for (const std::string& rstrCandidate : m_fn_astrCandidatePaths(_strName))
    {
        // Sources were written for a case-insensitive file system, with either separator.
        const std::string strPath = Plat_fnResolvePath(rstrCandidate);
        // Each candidate is registered before it is tried, since Open needs its index. A candidate
        // that fails to open therefore stays registered, and the next one is tried.
        const auto uiFileIndex = static_cast<std::uint32_t>(m_poProgram->AddSourceFile(strPath.c_str()));
        auto poLexer = std::make_unique<VM_CLexer>();
        if (poLexer->Open(uiFileIndex, strPath.c_str(), m_oSettings.m_iKeywordFlag))
            return poLexer;
    }
    return nullptr;
}

std::string VM_CCompiler::m_fn_strWhyNotOpened(const std::string& _strName) const
{
    // The same candidates as in m_fn_poOpenSource are walked in the same order, so the message
    // speaks of the places that were really tried.
    const std::vector<std::string> astrCandidates = m_fn_astrCandidatePaths(_strName);
    // The first candidate that is there tells why it could not be read.
    for (const std::string& rstrCandidate : astrCandidates)
    {
        const std::string strPath = Plat_fnResolvePath(rstrCandidate);
        std::error_code oError;
        // The error-code overload reports a missing path through the status instead of throwing,
        // so the loop can go on to the next candidate.
        const std::filesystem::file_status oStatus = std::filesystem::status(strPath, oError);
        if (!std::filesystem::exists(oStatus))
            continue;
        if (std::filesystem::is_directory(oStatus))
            return strPath + " is a folder";
        if (!std::filesystem::is_regular_file(oStatus))
            return strPath + " is not a regular file";
        // The size counts only if it could be read. If the query fails, the general answer below
        // is given.
        if (std::filesystem::file_size(strPath, oError) == 0 && !oError)
            return strPath + " is empty";
        return strPath + " cannot be read";
    }
    // No candidate exists, so all of them are listed, as in "a/x, b/x".
    std::string strWhere;
    for (const std::string& rstrCandidate : astrCandidates)
        strWhere += (strWhere.empty() ? "" : ", ") + rstrCandidate;
    return "no such file (looked for " + strWhere + ")";
}

void VM_CCompiler::NextToken()
{
    for (;;)
    {
        // After an error every read gives the end of file. Parsers further up the call chain then
        // fail their next check or leave their loop, and nothing more is read from the source.
        if (m_bFailed || m_poLexer == nullptr)
        {
            m_oToken.Reset();
            m_oToken.SetType(VM_eToken_EndOfFile);
            m_oToken.SetText("EOF");
            return;
        }
        m_poLexer->ReadToken(&m_oToken);
        switch (m_oToken.GetType())
        {
        case VM_eToken_BlockComment:
        case VM_eToken_LineComment:
            // This continues the outer loop, not the switch, so comments never reach the parser.
            continue;
        case VM_eToken_OtherDirective:
            // The directive costs a warning and is skipped; it does not fail the pass.
            m_fn_vWarning(Basic_fnFormatStd("%s(%d) : warning : These preprocessor instructions are not implemented in "
                                            "this version. They are treated like line comments.\n",
                                            m_poLexer->GetPath().c_str(), m_oToken.GetLine()));
            continue;
        case VM_eToken_Checkpoint:
        case VM_eToken_Breakpoint:
        case VM_eToken_TraceOn:
        case VM_eToken_TraceOff:
        case VM_eToken_StepOn:
        case VM_eToken_StepOff:
            // Debug directives produce code at the moment they are read, between what was emitted
            // before this read and what the parser emits after it. Without a debug compile they
            // are skipped like comments.
            if (m_oSettings.m_bDebugCompile)
            {
                // The opcode is picked by the distance from VM_eToken_Checkpoint, so this table
                // has to keep the order of the six token kinds, and those kinds must stay
                // consecutive. VM_eToken_Breakpoint, for instance, is at distance 1 and picks the
                // second entry.
                static constexpr VM_EOpcode s_aeDirectiveOpcodes[] = {VM_EOPCODE_checkpoint, VM_EOPCODE_breakpoint,
                                                                      VM_EOPCODE_traceOn,    VM_EOPCODE_traceOff,
                                                                      VM_EOPCODE_stepOn,     VM_EOPCODE_stepOff};
                // A breakpoint is preceded by a line opcode that carries the directive's own line.
                if (m_oToken.GetType() == VM_eToken_Breakpoint)
                    m_fn_uiEmit(VM_EOPCODE_line, static_cast<std::uint32_t>(m_oToken.GetLine()));
                m_fn_uiEmit(s_aeDirectiveOpcodes[m_oToken.GetType() - VM_eToken_Checkpoint]);
            }
            continue;
        case VM_eToken_Error:
            // The text goes in as an argument, not as the format, because it may contain percent
            // signs. The next turn of the loop then sees m_bFailed and returns the end of file.
            ReportError("%s", m_oToken.GetText());
            continue;
        default:
            return;
        }
    }
}

void VM_CCompiler::ReportError(const char* _szFormat, ...)
{
    // Only the first error is kept. Callers may go on to report further trouble while they unwind,
    // and those follow-up messages must not replace the real cause.
    if (m_bFailed)
        return;
    m_bFailed = true;
    char szEmpty[1] = {0};
    va_list oArgs;
    va_start(oArgs, _szFormat);
    va_list oCopy;
    // The measuring call below uses up oArgs, so the second call needs its own copy.
    va_copy(oCopy, oArgs);
    // vsnprintf returns the full length even if the buffer is too small, so a buffer of one byte
    // is enough to measure the text.
    const int iLength = std::vsnprintf(szEmpty, sizeof szEmpty, _szFormat, oArgs);
    va_end(oArgs);
    std::string strMessage(iLength > 0 ? static_cast<std::size_t>(iLength) : 0, '\0');
    // One byte more than size() is offered, for the terminator that falls on the string's own
    // closing null. A message of 3 characters makes a string of 3 and a write of 4 bytes.
    if (iLength > 0)
        std::vsnprintf(strMessage.data(), strMessage.size() + 1, _szFormat, oCopy);
    va_end(oCopy);

    // The position is that of the current token, which is the one the parser was looking at when
    // it gave up.
    m_oError.m_strFile = m_poLexer != nullptr ? m_poLexer->GetPath() : m_oSettings.m_strProjectFile;
    m_oError.m_iLine = m_oToken.GetLine();
    m_oError.m_iColumn = m_oToken.GetColumn();
    m_oError.m_strMessage = strMessage;
    Log_fnRaw(m_oError.m_fn_strFormat());
}

void VM_CCompiler::m_fn_vWarning(const std::string& _strText)
{
    // Warnings are collected and logged but leave m_bFailed alone, so the pass goes on.
    m_astrWarnings.push_back(_strText);
    Log_fnRaw(_strText);
}

bool VM_CCompiler::m_fn_bIsTypeName(std::int32_t* _piType) const
{
    if (!m_fn_bIs(VM_eToken_Identifier))
        return false;
    // Type names reach the parser as ordinary identifiers and are told apart by this lookup. The
    // result is the id, so an alias and its original give the same number. *_piType is left
    // untouched when the answer is false.
    const VM_CType* poType = m_poTypes->Get(m_fn_szText());
    if (poType == nullptr)
        return false;
    *_piType = poType->GetId();
    return true;
}

// ---- Top level ----------------------------------------------------------------------------

void VM_CCompiler::ParseDeclarations()
{
    // The loop ends with the current file, since ParseInclude calls this method again for each
    // included one. Each declaration parser must leave the current token on the first one after
    // its declaration.
    while (!m_bFailed && !m_fn_bIs(VM_eToken_EndOfFile))
    {
        switch (m_oToken.GetType())
        {
        case VM_eToken_Var:
            // The var keyword is consumed here because ParseVariables expects to stand on the type
            // name. Globals get heap addresses, so no frame offset is passed.
            NextToken();
            ParseVariables(m_poGlobals.get(), eStorage_Global, nullptr);
            break;
        case VM_eToken_Typedef:
            ParseTypedef();
            break;
        case VM_eToken_Func:
            ParseFunction(0);
            break;
        case VM_eToken_Export:
        case VM_eToken_Extern:
        {
            // ParseFunction is given 0 for a plain function, 1 for an exported one and 2 for an
            // external one.
            const int iLinkage = m_fn_bIs(VM_eToken_Export) ? 1 : 2;
            NextToken();
            if (!m_fn_bIs(VM_eToken_Func))
                return ReportError("Expecting func, got '%s'.", m_fn_szText());
            ParseFunction(iLinkage);
            break;
        }
        case VM_eToken_Class:
            ParseClass();
            break;
        case VM_eToken_Message:
            ParseMessage();
            break;
        case VM_eToken_Interface:
            ParseInterface();
            break;
        case VM_eToken_Include:
            ParseInclude();
            break;
        default:
            return ReportError("Unexpected %s.", m_fn_szText());
        }
    }
}

void VM_CCompiler::ParseInclude()
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_String))
        return ReportError("Expecting a string constant, not %s.", m_fn_szText());
    // This is a copy, because the token will be overwritten while the name is still needed for
    // messages.
    const std::string strName = m_oToken.GetString();
    Log_fnRaw(Basic_fnFormatStd("Compiling %s\n", strName.c_str()));

    // An include that gives nothing is an error of the including file: a missing part of a
    // program must never compile into a program that runs without it.
    if (strName.empty())
        return ReportError("An include names no file.");
    std::unique_ptr<VM_CLexer> poLexer = m_fn_poOpenSource(strName);
    if (poLexer == nullptr)
    {
        Log_fnRaw(Basic_fnFormatStd("Unable to parse file %s\n", strName.c_str()));
        return ReportError("Cannot include '%s': %s.", strName.c_str(), m_fn_strWhyNotOpened(strName).c_str());
    }
    // The list holds the files that are open at this moment, not all those seen so far. A file may
    // thus be included twice in a row and is compiled twice, while a.x including b.x including a.x
    // is refused with the chain "a.x -> b.x -> a.x".
    const std::string strCanonical = fnCanonicalPath(poLexer->GetPath());
    if (std::find(m_astrOpenFiles.begin(), m_astrOpenFiles.end(), strCanonical) != m_astrOpenFiles.end())
    {
        std::string strChain;
        for (const std::string& rstrFile : m_astrOpenFiles)
            strChain += rstrFile + " -> ";
        return ReportError("'%s' includes itself (%s%s).", strName.c_str(), strChain.c_str(), strCanonical.c_str());
    }
    // The guard lives until this method returns, so the included file's declarations are read
    // inside the new level.
    const CNesting oNesting(*this);
    if (!oNesting.m_fn_bOk())
        return;

    // The including file's lexer stands right after the literal until the include is done.
    std::unique_ptr<VM_CLexer> poIncluding = std::move(m_poLexer);
    // All token reads go through m_poLexer, so swapping it is enough to make the parser read the
    // included file.
    m_poLexer = std::move(poLexer);
    m_astrOpenFiles.push_back(strCanonical);
    NextToken();
    ParseDeclarations();
    m_astrOpenFiles.pop_back();
    // On failure the including lexer is not put back. NextToken gives the end of file from now on,
    // so the callers unwind without it.
    if (m_bFailed)
        return;
    m_poLexer = std::move(poIncluding);
    // The current token is still the included file's end of file. Unless it is replaced by the
    // including file's next token, the outer ParseDeclarations loop would stop here.
    NextToken();
}

// ---- Variables ----------------------------------------------------------------------------

void VM_CCompiler::ParseVariables(VM_CSymbolTable* _poScope, EStorage _eStorage, std::int32_t* _piOffset)
{
    // One type serves the whole comma-separated list. Globals, locals, structure members and class
    // members all come through here, and differ in where the address comes from and in whether an
    // initial value is allowed.
    std::int32_t iType = 0;
    if (!m_fn_bIsTypeName(&iType))
        return ReportError("Expecting a type name, got '%s'.", m_fn_szText());
    if (m_fn_poType(iType) == nullptr)
        return ReportError("Unknown type !!! (this is not possible, how did you do this?)");
    if (_eStorage == eStorage_ClassMember && m_fn_bIsKind(iType, VM_ETypeKind_Structure))
        return ReportError("'%s' : a class member can not be a structure.", m_fn_szText());
    NextToken();

    for (;;)
    {
        if (!m_fn_bIs(VM_eToken_Identifier))
            return ReportError("expecting an identifier instead of '%s'.", m_fn_szText());
        // The symbol belongs to this pointer until the scope accepts it, so each early return
        // before that frees it.
        auto poVariable = std::make_unique<VM_CSymbol>(m_fn_szText());
        NextToken();

        // A length of 0 stands for "not a fixed array", and bDynamic marks the empty brackets.
        std::uint32_t uiLength = 0;
        bool bDynamic = false;
        if (m_fn_bIs(VM_eToken_LeftBracket))
        {
            NextToken();
            if (m_fn_bIs(VM_eToken_Integer))
            {
                // The length is read into 64 bits, so that a number too big for 32 bits is caught
                // by the comparison and not cut short. A number that does not fit 64 bits either
                // shows up in the error code.
                std::int64_t iLength = 0;
                const std::string& rstrText = m_oToken.GetString();
                const auto oResult = std::from_chars(rstrText.data(), rstrText.data() + rstrText.size(), iLength);
                if (oResult.ec != std::errc() || iLength > static_cast<std::int64_t>(VM_INSTRUCTION_SIZE_MAX))
                    return ReportError("'%s' : an array can not have more than %u elements.", poVariable->GetName(),
                                       VM_INSTRUCTION_SIZE_MAX);
                // A length of 0 would otherwise be taken for a plain variable further down.
                if (iLength <= 0)
                    return ReportError("'%s' : an array must have at least one element.", poVariable->GetName());
                uiLength = static_cast<std::uint32_t>(iLength);
                NextToken();
                if (!m_fn_bIs(VM_eToken_RightBracket))
                    return ReportError("expecting a closing bracket (']') instead of '%s' .", m_fn_szText());
                NextToken();
            }
            else if (m_fn_bIs(VM_eToken_RightBracket))
            {
                bDynamic = true;
                NextToken();
            }
            else
            {
                return ReportError("incorrect array declaration.");
            }
        }
        if (bDynamic && !m_fn_bCheckArrayElement(poVariable->GetName(), iType))
            return;

        // A dynamic array takes one slot for its reference. Otherwise the element size is
        // multiplied by the length, so 10 structures of 3 slots take 30. The product is made in 64
        // bits and cannot overflow before it is compared with the limit.
        const std::int64_t iSize = bDynamic ? 1 : std::int64_t(m_fn_iSize(iType)) * (uiLength != 0 ? uiLength : 1);
        if (iSize > static_cast<std::int64_t>(VM_INSTRUCTION_SIZE_MAX))
            return ReportError("'%s' is too large (%lld slots, at most %u).", poVariable->GetName(),
                               static_cast<long long>(iSize), VM_INSTRUCTION_SIZE_MAX);
        // The sign of the type id is what marks a dynamic array: one of type 5 is stored as -5.
        poVariable->SetType(bDynamic ? -iType : iType);
        // For a variable this field holds the array length, and 0 for anything that is not a fixed
        // array.
        poVariable->SetParameterNumber(uiLength);
        poVariable->SetLocalSize(static_cast<std::int32_t>(iSize));
        if (_eStorage == eStorage_Global)
        {
            // The sum is made in 64 bits so it cannot wrap. As reaching the heap size is refused
            // too, one slot stays free: with 100 slots and 96 in use, a size of 3 fits and a size
            // of 4 does not.
            if (std::uint64_t(m_poProgram->GetHeapPointer()) + static_cast<std::uint64_t>(iSize) >= m_poProgram->GetHeapSize())
                return ReportError("The global variables do not fit in the heap (%u slots).", m_poProgram->GetHeapSize());
            poVariable->SetReference(refHeap);
            poVariable->SetAddress(static_cast<std::int32_t>(m_poProgram->AllocateHeap(static_cast<std::uint32_t>(iSize))));
        }
        else
        {
            // Locals and members are laid end to end from the caller's offset. Starting at 0,
            // sizes 1, 3 and 1 get addresses 0, 1 and 4.
            poVariable->SetReference(refLocal);
            poVariable->SetAddress(*_piOffset);
            *_piOffset += static_cast<std::int32_t>(iSize);
        }

        // The plain pointer outlives the release below and is needed for the debug name and the
        // initial value.
        VM_CSymbol* poAdded = poVariable.get();
        // Ownership passes only after Add has agreed. If the name is taken, the symbol is still
        // held here, so its name can be used in the message.
        if (!_poScope->Add(poVariable.get()))
            return ReportError("%s function or variable already defined with that name.", poVariable->GetName());
        poVariable.release();
        if (_eStorage == eStorage_Local && m_oSettings.m_bDebugCompile)
            m_fn_uiEmitString(VM_EOPCODE_localName, poAdded->GetName());

        // An array cannot be initialised: the '=' after one is left in place and fails the
        // semicolon check below.
        if (uiLength == 0 && !bDynamic && m_fn_bIs(VM_eToken_Assign))
        {
            if (_eStorage == eStorage_Member || _eStorage == eStorage_ClassMember)
                return ReportError("'%s' : a member can not have an initial value.", poAdded->GetName());
            m_fn_vParseInitialValue(poAdded, _eStorage, _poScope);
            if (m_bFailed)
                return;
        }

        // Each further name starts without brackets of its own but keeps the type that was read at
        // the start.
        if (m_fn_bIs(VM_eToken_Comma))
        {
            NextToken();
            continue;
        }
        if (!m_fn_bIs(VM_eToken_Semicolon))
            return ReportError("expecting an indentifier list instead of '%s' (check your variables declarations).",
                               m_fn_szText());
        NextToken();
        break;
    }
}

bool VM_CCompiler::m_fn_bCheckArrayElement(const char* _szName, std::int32_t _iElementType)
{
    // The test is on the size and not on the kind, so a structure of a single slot is accepted as
    // an element.
    const std::int32_t iSize = m_fn_iSize(_iElementType);
    if (iSize == 1)
        return true;
    ReportError("'%s' : a dynamic array can not hold a structure of %d slots.", _szName, iSize);
    return false;
}

void VM_CCompiler::m_fn_vParseInitialValue(VM_CSymbol* _poVariable, EStorage _eStorage, VM_CSymbolTable* _poScope)
{
    const std::int32_t iType = _poVariable->GetType();
    // The current token is still the '=' here, and strings are refused before anything after it is
    // read.
    if (iType == VM_TYPE_SZX)
        return ReportError("Can not initialize string");
    NextToken();

    Net_CArgument oValue;
    if (iType == VM_TYPE_I32X || iType == VM_TYPE_F32X)
    {
        bool bNegative = false;
        // The minus sign is a token of its own and only a number may follow it, so "- true" is an
        // error.
        if (m_fn_bIs(VM_eToken_Minus))
        {
            bNegative = true;
            NextToken();
            if (!m_fn_bIs(VM_eToken_Integer) && !m_fn_bIs(VM_eToken_Float))
                return ReportError("expecting a number, not '%s'.", m_fn_szText());
        }
        const std::string& rstrText = m_oToken.GetString();
        // All literals meet in a double, which holds each 32-bit integer exactly. The sign and the
        // conversion to the variable's type can then be handled once for all of them.
        double dValue = 0.0;
        switch (m_oToken.GetType())
        {
        case VM_eToken_Integer:
        {
            std::int64_t iValue = 0;
            const auto oResult = std::from_chars(rstrText.data(), rstrText.data() + rstrText.size(), iValue);
            // "- 2147483648" is the one value whose literal is not an i32x.
            if (oResult.ec != std::errc() || iValue > std::int64_t(INT32_MAX) + (bNegative ? 1 : 0))
                return ReportError("'%s' : integer constant too large.", m_fn_szText());
            dValue = static_cast<double>(iValue);
            break;
        }
        case VM_eToken_Float:
        {
            const auto oResult = std::from_chars(rstrText.data(), rstrText.data() + rstrText.size(), dValue);
            if (oResult.ec != std::errc())
                return ReportError("'%s' : floating point constant out of range.", m_fn_szText());
            break;
        }
        case VM_eToken_Char:
            // The character right after the opening quote, escapes left alone.
            dValue = static_cast<unsigned char>(rstrText.size() > 1 ? rstrText[1] : 0);
            break;
        case VM_eToken_True:
            dValue = 1.0;
            break;
        case VM_eToken_False:
            dValue = 0.0;
            break;
        default:
            return ReportError("Expecting a valid initial value, not '%s'.", m_fn_szText());
        }
        // The sign is applied after the range check: 2147483648 has passed with the minus and
        // becomes -2147483648, which just fits an i32x.
        if (bNegative)
            dValue = -dValue;
        // For an i32x, "- 2.9" gives -2. A float literal is narrowed to 32 bits first, so
        // 16777217.0 gives 16777216, whereas the integer literal 16777217 stays as it is.
        if (iType == VM_TYPE_I32X)
        {
            // An integer keeps its exact value; a float is truncated toward zero.
            if (m_oToken.GetType() == VM_eToken_Float)
                oValue.Set_i32Value(Net_fnTruncateToI32(static_cast<float>(dValue)));
            else
                oValue.Set_i32Value(static_cast<std::int32_t>(dValue));
        }
        else
        {
            oValue.Set_f32Value(static_cast<float>(dValue));
        }
        // A global gets its value written into the program at compile time and costs no code. A
        // local gets a push and a store, which run each time execution reaches the declaration.
        if (_eStorage == eStorage_Global)
        {
            m_poProgram->StoreSymbolValue(_poVariable, oValue);
        }
        else
        {
            m_fn_uiEmitConstant(oValue);
            EmitWithSymbol(VM_EOPCODE_store, _poVariable);
        }
        _poVariable->SetInitialized(1);
        return NextToken();
    }

    // Past this point the type must be a function type, and the initial value must name a
    // function.
    if (!m_fn_bIsKind(iType, VM_ETypeKind_Function))
        return ReportError("This identifer isn't a function pointer.");
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("Expecting a valid initial value, not '%s'.", m_fn_szText());
    VM_CSymbol* poFunction = _poScope->Find(m_fn_szText(), true);
    if (poFunction == nullptr)
        return ReportError("'%s' is not declared!", m_fn_szText());
    if (poFunction->GetType() == 0 || m_fn_poType(poFunction->GetType()) == nullptr)
        return ReportError("'%s' has no type!!! How did you do that????", m_fn_szText());
    // refCode marks a script function. A variable that holds a function pointer, or an external
    // function, has another reference and is refused.
    if (poFunction->GetReference() != refCode)
        return ReportError("'%s': is a pointer to a function, not a function name.", m_fn_szText());
    // ParseFunction gives each new function a type of its own, so the ids of two matching
    // signatures differ. The types have to be compared by content.
    if (!m_fn_poType(iType)->Equals(*m_fn_poType(poFunction->GetType())))
        return ReportError("'%s': type does not match with '%s'", m_fn_szText(), _poVariable->GetName());

    if (_eStorage == eStorage_Global)
    {
        // The function's body may come later: its address is stored once the pass is done.
        m_aoGlobalFunctionPointers.emplace_back(_poVariable, poFunction);
        // Nothing is emitted for a global, so EmitWithSymbol records no dependency on the
        // function. Its name is kept in this list instead.
        m_astrInitialiserFunctions.emplace_back(poFunction->GetName());
    }
    else
    {
        // pushFunction is resolved by Link, so a body that comes later is found all the same.
        EmitWithSymbol(VM_EOPCODE_pushFunction, poFunction);
        // Both instructions go through EmitWithSymbol, so while dependencies are recorded the
        // enclosing function is linked to the function whose address it takes.
        EmitWithSymbol(VM_EOPCODE_store, _poVariable);
    }
    _poVariable->SetInitialized(1);
    NextToken();
}

// ---- Typedefs, classes, messages, interfaces ----------------------------------------------

void VM_CCompiler::ParseTypedef()
{
    // A typedef has three forms: a structure, a function type, or another name for an existing
    // type. The first two go on in their own methods, which start on the keyword.
    NextToken();
    if (m_fn_bIs(VM_eToken_Struct))
        return m_fn_vParseStructure();
    if (m_fn_bIs(VM_eToken_Func))
        return m_fn_vParseFunctionType();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("'%s' is not valid in a type definition.", m_fn_szText());

    // The aliased type must exist already, so a typedef cannot refer to one that is declared
    // further down.
    const VM_CType* poAliased = m_poTypes->Get(m_fn_szText());
    if (poAliased == nullptr)
        return ReportError("undefined type '%s'.", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("expecting a valid type name (identifier), got '%s'.", m_fn_szText());
    // Types and global symbols share one set of names, so the new name must be free in both.
    if (m_poGlobals->Find(m_fn_szText(), false) != nullptr)
        return ReportError("there is allready a symbol with that name : '%s'.", m_fn_szText());
    if (m_poTypes->Get(m_fn_szText()) != nullptr)
        return ReportError("there is allready a type with that name : '%s'.", m_fn_szText());
    auto poAlias = std::make_unique<VM_CType>(m_poOwner);
    poAlias->SetName(m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semicolon, got '%s'.", m_fn_szText());
    // The alias keeps the id: both names denote one type.
    poAlias->SetId(poAliased->GetId());
    // These are copied so that a lookup by name answers as the original would. Members are not
    // copied: they are found through the shared id, whose slot in m_apoTypeById stays with the
    // original.
    poAlias->SetKind(poAliased->GetKind());
    poAlias->SetBase(poAliased->GetBase());
    poAlias->SetDynamic(poAliased->IsDynamic());
    m_fn_vAddType(poAlias.release(), false);
    NextToken();
}

void VM_CCompiler::m_fn_vParseStructure()
{
    // The current token is still the struct keyword.
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("Expecting an identifier");
    if (m_poGlobals->Find(m_fn_szText(), false) != nullptr)
        return ReportError("there is already a symbol with that name : '%s'.", m_fn_szText());
    if (m_poTypes->Get(m_fn_szText()) != nullptr)
        return ReportError("there is allready a type with that name : '%s'.", m_fn_szText());
    // The type is built up while parsing and belongs to this method until the end, so an error on
    // the way leaves the type table unchanged.
    auto poStructure = std::make_unique<VM_CType>(m_poOwner);
    poStructure->SetName(m_fn_szText());
    poStructure->SetKind(VM_ETypeKind_Structure);
    poStructure->SetBase(0);
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftBrace))
        return ReportError("expecting a '{', not'%s'.", m_fn_szText());
    NextToken();

    // The structure is not a type until its members are read, so it cannot contain itself.
    auto poMembers = std::make_unique<VM_CSymbolTable>(m_poOwner, nullptr);
    // Offsets start at 0 for each structure, and ParseVariables moves this one on by the size of
    // each member.
    std::int32_t iOffset = 0;
    // Members stand without a var keyword, and each call reads one list up to its semicolon. The
    // test of m_bFailed is what ends the loop after an error, since the end of file is no closing
    // brace and the failing call would not move on.
    while (!m_bFailed && !m_fn_bIs(VM_eToken_RightBrace))
        ParseVariables(poMembers.get(), eStorage_Member, &iOffset);
    if (m_bFailed)
        return;
    NextToken();
    // The obsolete form may repeat a name after the closing brace.
    if (m_fn_bIs(VM_eToken_Identifier))
        NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semicolon, got '%s'.", m_fn_szText());
    // The members are attached before the type is registered, so any lookup that finds the
    // structure finds it complete.
    poStructure->SetMembers(poMembers.release());
    m_fn_vAddType(poStructure.release(), true);
    NextToken();
}

void VM_CCompiler::m_fn_vParseFunctionType()
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("Expecting an identifier");
    // The return type must be known already; it becomes the base of the new type, where m_fn_iBase
    // finds it.
    std::int32_t iReturnType = 0;
    if (!m_fn_bIsTypeName(&iReturnType))
        return ReportError("undefined type '%s'.", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("expecting a valid type name (identifier), got '%s'.", m_fn_szText());
    if (m_poGlobals->Find(m_fn_szText(), false) != nullptr)
        return ReportError("there is allready a symbol with that name : '%s'.", m_fn_szText());
    if (m_poTypes->Get(m_fn_szText()) != nullptr)
        return ReportError("there is allready a type with that name : '%s'.", m_fn_szText());
    auto poFunctionType = std::make_unique<VM_CType>(m_poOwner);
    poFunctionType->SetName(m_fn_szText());
    poFunctionType->SetKind(VM_ETypeKind_Function);
    poFunctionType->SetBase(iReturnType);
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting a '(', not'%s'.", m_fn_szText());
    NextToken();

    // Parameter names are optional here and name nothing.
    while (!m_fn_bIs(VM_eToken_RightParen))
    {
        // Only the types are gathered, in order. At the end of the file this check fails and
        // leaves the method, so a missing parenthesis cannot keep the loop going.
        std::int32_t iParameterType = 0;
        if (!m_fn_bIsTypeName(&iParameterType))
            return ReportError("expecting a valid type name, not'%s'.", m_fn_szText());
        NextToken();
        if (m_fn_bIs(VM_eToken_Identifier))
            NextToken();
        poFunctionType->AddParameter(iParameterType);
        if (m_fn_bIs(VM_eToken_Comma))
        {
            NextToken();
            continue;
        }
        if (!m_fn_bIs(VM_eToken_RightParen))
            return ReportError("expecting a ',' or a ')' here, not'%s'.", m_fn_szText());
    }
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semicolon, got '%s'.", m_fn_szText());
    // The type is registered after its semicolon has been read, so a function type cannot take
    // itself as a parameter.
    m_fn_vAddType(poFunctionType.release(), true);
    NextToken();
}

void VM_CCompiler::ParseClass()
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("Expecting an identifier");
    if (m_poGlobals->Find(m_fn_szText(), false) != nullptr)
        return ReportError("there is already a symbol with that name : '%s'.", m_fn_szText());

    // The class type is made at its first mention, a forward declaration or the definition.
    VM_CType* poClass = m_poTypes->Get(m_fn_szText());
    if (poClass != nullptr)
    {
        // A class may be mentioned many times by forward declarations but have only one body. The
        // list of ids tells a class that was merely mentioned from one whose body has been read.
        const bool bDefined = std::find(m_aiDefinedClasses.begin(), m_aiDefinedClasses.end(), poClass->GetId()) !=
                              m_aiDefinedClasses.end();
        if (poClass->GetKind() != VM_ETypeKind_Class || bDefined)
            return ReportError("there is already a type with that name : '%s'.", m_fn_szText());
        // The name may be an alias with an entry of its own. Going through the id leads to the
        // original type, so the members land on the entry that later lookups by id return.
        poClass = m_fn_poType(poClass->GetId());
    }
    else
    {
        // Unlike a structure, the class is registered before its body is read, so its members may
        // already name the class itself.
        auto poNew = std::make_unique<VM_CType>(m_poOwner);
        poNew->SetName(m_fn_szText());
        poNew->SetKind(VM_ETypeKind_Class);
        poNew->SetBase(VM_ETypeKind_Class);
        poClass = poNew.get();
        m_fn_vAddType(poNew.release(), true);
    }
    NextToken();
    // A forward declaration ends here, with the type known but without members.
    if (m_fn_bIs(VM_eToken_Semicolon))
        return NextToken();
    if (!m_fn_bIs(VM_eToken_LeftBrace))
        return ReportError("expecting an open accolade, not'%s'.", m_fn_szText());
    NextToken();

    auto poMembers = std::make_unique<VM_CSymbolTable>(m_poOwner, nullptr);
    std::int32_t iOffset = 0;
    // Each turn reads one var list. The test of m_bFailed comes first so that an error stops the
    // loop at once.
    while (!m_bFailed && m_fn_bIs(VM_eToken_Var))
    {
        NextToken();
        ParseVariables(poMembers.get(), eStorage_ClassMember, &iOffset);
    }
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_RightBrace))
        return ReportError("expecting var or func got '%s'.", m_fn_szText());
    NextToken();
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semicolon, got '%s'.", m_fn_szText());
    // The members are attached once the whole body has been accepted. Until then m_fn_iObjectSize
    // gives 0 for this class.
    poClass->SetMembers(poMembers.release());
    m_aiDefinedClasses.push_back(poClass->GetId());
    NextToken();
}

void VM_CCompiler::ParseMessage()
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("expecting a valid type name (identifier), got '%s'.", m_fn_szText());
    // This is a copy, because the token moves on long before the name is used for the symbol.
    const std::string strName = m_oToken.GetString();
    // A name already taken: the declaration is read and changes nothing.
    const bool bNew = m_poGlobals->Find(strName.c_str(), true) == nullptr;
    // The check applies to new names only. An earlier declaration of the same message has
    // registered a type under this name, and a repeated declaration must not stumble over it.
    if (bNew && m_poTypes->Get(strName.c_str()) != nullptr)
        return ReportError("there is already a type with that name : '%s'.", strName.c_str());
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting a '(', not'%s'.", m_fn_szText());
    NextToken();

    auto poMessageType = std::make_unique<VM_CType>(m_poOwner);
    poMessageType->SetName(strName.c_str());
    poMessageType->SetKind(VM_ETypeKind_Message);
    poMessageType->SetBase(VM_TYPE_SZX);
    // This table serves only to read the parameters and to catch duplicate names. The message
    // symbol takes them over through CopyParameters before the table is destroyed.
    VM_CSymbolTable oParameters(m_poOwner, nullptr);
    ParseParameters(&oParameters, poMessageType.get(), true);
    if (m_bFailed)
        return;
    if (!m_fn_bIs(VM_eToken_Semicolon))
        return ReportError("expecting a semicolon, got '%s'.", m_fn_szText());
    if (bNew)
    {
        auto poMessage = std::make_unique<VM_CSymbol>(strName.c_str());
        poMessage->SetReference(refMessage);
        // The id is settled when the type is registered, so this has to come before the symbol's
        // type is set. If the name was taken, the unused type is freed on return.
        m_fn_vAddType(poMessageType.get(), true);
        poMessage->SetType(poMessageType.release()->GetId());
        poMessage->CopyParameters(oParameters);
        m_poGlobals->Add(poMessage.release());
    }
    NextToken();
}

void VM_CCompiler::ParseInterface()
{
    NextToken();
    if (!m_fn_bIs(VM_eToken_Identifier))
        return ReportError("Expecting an identifier");
    const std::string strName = m_oToken.GetString();
    // Unlike a message, an interface can be declared once only, as there is no forward form.
    if (m_poGlobals->Find(strName.c_str(), false) != nullptr)
        return ReportError("there is already a symbol with that name : '%s'.", strName.c_str());
    if (m_poTypes->Get(strName.c_str()) != nullptr)
        return ReportError("there is already a type with that name : '%s'.", strName.c_str());
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftBrace))
        return ReportError("'%s' : expecting '{'", strName.c_str());
    NextToken();
    // The index variable below needs one slot, and the rule is that of ParseVariables: the last
    // slot of the heap stays free. It is tested before the interface is added to the program.
    if (std::uint64_t(m_poProgram->GetHeapPointer()) + 1 >= m_poProgram->GetHeapSize())
        return ReportError("The global variables do not fit in the heap (%u slots).", m_poProgram->GetHeapSize());

    auto poInterface = new VM_CInterface();
    poInterface->SetOwner(m_poOwner);
    poInterface->SetName(strName.c_str());
    const int iIndex = m_poProgram->AddInterface(poInterface);

    // A global variable of the interface's name holds its index.
    auto poVariable = std::make_unique<VM_CSymbol>(strName.c_str());
    poVariable->SetType(VM_TYPE_INTERFACE);
    poVariable->SetReference(refHeap);
    poVariable->SetLocalSize(1);
    poVariable->SetAddress(static_cast<std::int32_t>(m_poProgram->AllocateHeap(1)));
    poVariable->SetInitialized(1);
    Net_CArgument oIndex;
    oIndex.Set_i32Value(iIndex);
    // The index is written into the program at compile time, so no code is needed to set it up.
    m_poProgram->StoreSymbolValue(poVariable.get(), oIndex);
    VM_CSymbol* poSymbol = poVariable.get();
    m_poGlobals->Add(poVariable.release());
    // The interface gets a node of its own in the graph, and its functions are attached to it
    // below.
    if (m_fn_bRecording())
        m_poDeadSymbols->AddGraphNode(poSymbol);
    // Nothing living reads a dead interface: its messages would name functions left out.
    const bool bDead = m_fn_bIsDead(poSymbol);

    while (!m_fn_bIs(VM_eToken_RightBrace))
    {
        // Each entry has the form "function message;". At the end of the file this check fails and
        // leaves the loop.
        if (!m_fn_bIs(VM_eToken_Identifier))
            return ReportError("Expecting a function pointer here, found '%s'.", m_fn_szText());
        // The function must have been declared before the interface, but a prototype is enough.
        VM_CSymbol* poFunction = m_poGlobals->Find(m_fn_szText(), false);
        if (poFunction == nullptr)
            return ReportError("Unknown identifier '%s' found.", m_fn_szText());
        // Only script functions qualify; external functions and function pointer variables have
        // another reference.
        if (poFunction->GetType() == 0 || poFunction->GetReference() != refCode)
            return ReportError("Expecting a function pointer type.");
        NextToken();
        if (!m_fn_bIs(VM_eToken_Identifier))
            return ReportError("Expecting an identifier, not '%s'.", m_fn_szText());
        if (poInterface->GetMessage(m_fn_szText()) != nullptr)
            return ReportError("'%s' : the interface '%s' has a message of that name already.", m_fn_szText(),
                               strName.c_str());
        // The entries of a dead interface are still read and checked, but not added.
        if (!bDead)
            poInterface->AddMessage(poFunction, m_fn_szText());
        // The edge runs from the interface to the function, so code that uses the interface
        // reaches its functions through it.
        if (m_fn_bRecording())
            m_poDeadSymbols->AddDependency(poSymbol, poFunction);
        NextToken();
        if (!m_fn_bIs(VM_eToken_Semicolon))
            return ReportError("Expecting a semicolon (';') not '%s'.", m_fn_szText());
        NextToken();
    }
    NextToken();
}

// ---- Functions ----------------------------------------------------------------------------

void VM_CCompiler::ParseFunction(int _iLinkage)
{
    NextToken();
    std::int32_t iReturnType = 0;
    if (!m_fn_bIsTypeName(&iReturnType))
        return ReportError("Expecting a type name, got '%s'.", m_fn_szText());
    // Results of structure, message and interface types are refused. Arrays cannot be written here
    // at all, because a bare type name is expected.
    if (m_fn_bIsKind(iReturnType, VM_ETypeKind_Structure) || m_fn_bIsKind(iReturnType, VM_ETypeKind_Message) ||
        m_fn_bIsKind(iReturnType, VM_ETypeKind_Interface))
        return ReportError("Returning a complex type is not permited (no structures, no table).");
    NextToken();
    // The word print has a token kind of its own, yet may still be declared as a function.
    if (!m_fn_bIs(VM_eToken_Identifier) && !m_fn_bIs(VM_eToken_Print))
        return ReportError("Unexpected %s.", m_fn_szText());
    const std::string strName = m_oToken.GetString();

    VM_CSymbol* poFunction = m_poGlobals->Find(strName.c_str(), false);
    if (poFunction != nullptr)
    {
        // The name may belong to a variable, a message or an interface, which cannot become a
        // function.
        if (poFunction->GetReference() != refCode && poFunction->GetReference() != refExternal)
            return ReportError("'%s' is a function pointer", strName.c_str());
        // A function counts as initialised once its body has been compiled. A prototype leaves the
        // mark unset, so prototypes may be repeated before the body.
        if (poFunction->GetInitialized())
            return ReportError("'%s' function already defined...", strName.c_str());
    }
    NextToken();
    if (!m_fn_bIs(VM_eToken_LeftParen))
        return ReportError("expecting a '(', not'%s'.", m_fn_szText());
    NextToken();

    // The type is built even when a prototype exists, as it is needed for the comparison below. In
    // that case it is thrown away when the method returns.
    auto poFunctionType = std::make_unique<VM_CType>(m_poOwner);
    poFunctionType->SetName(strName.c_str());
    poFunctionType->SetKind(VM_ETypeKind_Function);
    poFunctionType->SetBase(iReturnType);
    // The global table is the parent, so names that are not parameters can be looked up there from
    // within the body.
    auto poParameters = std::make_unique<VM_CSymbolTable>(m_poOwner, m_poGlobals.get());
    ParseParameters(poParameters.get(), poFunctionType.get(), false);
    if (m_bFailed)
        return;
    // A script function's frame holds its declared parameters only: further arguments would
    // shift them.
    if (poFunctionType->IsVariadic() && _iLinkage != 2)
        return ReportError("'%s' : only an external function can take further arguments ('..').", strName.c_str());

    // The reference tells the two worlds apart later on: refCode has an address in the code,
    // refExternal one given by the program's list of external functions.
    const std::int32_t iReference = _iLinkage == 2 ? refExternal : refCode;
    if (poFunction != nullptr)
    {
        const VM_CType* poPrototype = m_fn_poType(poFunction->GetType());
        if (poPrototype == nullptr || !poPrototype->Equals(*poFunctionType))
            return ReportError("'%s' function type changed since its prototype declaration.", strName.c_str());
        // The counts are compared first, so that GetParameter below is never asked for a parameter
        // the prototype lacks. The loop stops at the first difference.
        bool bCoherent = poFunction->GetParameterNumber() == poParameters->GetCount() &&
                         poFunction->GetReference() == iReference && poPrototype->IsVariadic() == poFunctionType->IsVariadic();
        for (std::uint32_t i = 0; bCoherent && i < poParameters->GetCount(); ++i)
            bCoherent = poFunction->GetParameter(i)->GetType() == poParameters->GetSymbol(i)->GetType();
        if (!bCoherent)
            return ReportError("'%s' function is not coherent with predeclaration", strName.c_str());
    }
    else
    {
        // Each function registers a type under its own name, so this check is made for new
        // functions only; after a prototype it would find the function's own type.
        if (m_poTypes->Get(strName.c_str()) != nullptr)
            return ReportError("'%s' type already defined with that name. This function probably already has a body",
                               strName.c_str());
        auto poNew = std::make_unique<VM_CSymbol>(strName.c_str());
        poNew->SetReference(iReference);
        m_fn_vAddType(poFunctionType.get(), true);
        poNew->SetType(poFunctionType.release()->GetId());
        // The symbol gets its own copies, because poParameters does not outlive this call.
        poNew->CopyParameters(*poParameters);
        // This is a first value that covers the parameters alone. m_fn_vParseFunctionBody replaces
        // it with the whole frame.
        poNew->SetLocalSize(static_cast<std::int32_t>(poParameters->GetCount()));
        if (_iLinkage == 2)
        {
            auto poExtern = new VM_CExternalFunction(m_poProgram);
            poExtern->SetName(strName.c_str());
            poExtern->SetNumParameters(poParameters->GetCount());
            // An external function has no code in the program; its address is the value given when
            // it was added to the program.
            poNew->SetAddress(m_poProgram->AddExternalFunction(poExtern));
        }
        poFunction = poNew.get();
        m_poGlobals->Add(poNew.release());
        // External functions get no node here, since there is no script code of theirs to leave
        // out.
        if (m_fn_bRecording() && iReference == refCode)
            m_poDeadSymbols->AddGraphNode(poFunction);
    }
    // A dead function is no entry for the host: its code is left out.
    if (_iLinkage == 1 && !m_fn_bIsDead(poFunction))
        m_poProgram->ExportFunction(poFunction);

    // A prototype ends here: the function can now be called and referred to, but is not marked as
    // initialised.
    if (m_fn_bIs(VM_eToken_Semicolon))
        return NextToken();
    if (!m_fn_bIs(VM_eToken_LeftBrace))
        return ReportError("expecting '}' or ';', not '%s'.", m_fn_szText());
    if (_iLinkage == 2)
        return ReportError("external function '%s' can not have body", strName.c_str());
    // The opening brace is still the current token. The parameter table is passed on and stays
    // owned here while the body is compiled.
    m_fn_vParseFunctionBody(poFunction, poParameters.get());
}

void VM_CCompiler::ParseParameters(VM_CSymbolTable* _poScope, VM_CType* _poType, bool _bMessage)
{
    // On entry the opening parenthesis has been consumed. Each successful way out consumes the
    // closing one.
    if (m_fn_bIs(VM_eToken_RightParen))
        return NextToken();
    for (;;)
    {
        if (m_fn_bIs(VM_eToken_DotDot))
        {
            // Whether further arguments are allowed at all is decided by the caller; here they are
            // only noted in the type.
            _poType->SetVariadic(true);
            NextToken();
            if (!m_fn_bIs(VM_eToken_RightParen))
                return ReportError("'..' must end the parameter list, got '%s'.", m_fn_szText());
            return NextToken();
        }
        std::int32_t iType = 0;
        if (!m_fn_bIsTypeName(&iType))
        {
            // Messages and functions differ only in the wording for an unknown type.
            if (_bMessage && m_fn_bIs(VM_eToken_Identifier))
                return ReportError("undefined type '%s'.", m_fn_szText());
            return ReportError("Expecting a type name, got '%s'.", m_fn_szText());
        }
        NextToken();
        if (!m_fn_bIs(VM_eToken_Identifier))
            return ReportError("expecting an identifier instead of '%s'.", m_fn_szText());
        auto poParameter = std::make_unique<VM_CSymbol>(m_fn_szText());
        NextToken();
        if (m_fn_bIs(VM_eToken_LeftBracket))
        {
            NextToken();
            // A parameter array has no length of its own, so anything between the brackets is an
            // error.
            if (!m_fn_bIs(VM_eToken_RightBracket))
                return ReportError("expecting close bracket '%s' (check your variables declarations).", m_fn_szText());
            NextToken();
            if (!m_fn_bCheckArrayElement(poParameter->GetName(), iType))
                return;
            // The negated id marks the dynamic array, both in the symbol and in the function type.
            iType = -iType;
        }
        // Every parameter takes one slot: a structure is passed by its address.
        poParameter->SetType(iType);
        poParameter->SetReference(refLocal);
        // The count before the parameter is added is its slot: the first gets 0, the second 1.
        poParameter->SetAddress(static_cast<std::int32_t>(_poScope->GetCount()));
        poParameter->SetLocalSize(1);
        poParameter->SetInitialized(1);
        // The table refuses a name it holds already. The symbol is still owned here at that point,
        // so the message can use its name.
        if (!_poScope->Add(poParameter.get()))
            return ReportError("identifier '%s' already defined.", poParameter->GetName());
        poParameter.release();
        _poType->AddParameter(iType);

        if (m_fn_bIs(VM_eToken_Comma))
        {
            NextToken();
            continue;
        }
        if (!m_fn_bIs(VM_eToken_RightParen))
            return ReportError("expecting an indentifier list instead of '%s' (check your variables declarations).",
                               m_fn_szText());
        return NextToken();
    }
}

void VM_CCompiler::m_fn_vParseFunctionBody(VM_CSymbol* _poFunction, VM_CSymbolTable* _poParameters)
{
    // A dead function is still parsed, so its errors are reported and the parser arrives at the
    // next declaration, but its code generation is suspended.
    const bool bDead = m_fn_bIsDead(_poFunction);
    const bool bWasGenerating = bDead ? m_fn_bSuspendCode() : m_poProgram->IsGeneratingCode();
    // This has to be set before the first EmitWithSymbol, which records dependencies under the
    // current function.
    m_poCurrentFunction = _poFunction;
    m_poParameters = _poParameters;
    // The type's base is the declared return type.
    m_iReturnType = m_fn_iBase(_poFunction->GetType());
    // Locals follow the parameters in the frame: with 2 parameters, the first local gets slot 2.
    m_iOffset = static_cast<std::int32_t>(_poParameters->GetCount());

    // A dead function keeps an address: the place its code would have started.
    _poFunction->SetAddress(static_cast<std::int32_t>(m_fn_uiHere()));
    // The debug opcodes come before the enter instruction but after the address was taken, so a
    // call runs through them as well.
    if (m_oSettings.m_bDebugCompile)
    {
        m_fn_uiEmitString(VM_EOPCODE_enterFunction, _poFunction->GetName());
        m_fn_uiEmitSized(VM_EOPCODE_functionLocation, static_cast<std::uint32_t>(m_oToken.GetLine()),
                         m_poLexer->GetFileIndex());
        for (std::uint32_t i = 0; i < _poParameters->GetCount(); ++i)
            m_fn_uiEmitString(VM_EOPCODE_parameterName, _poParameters->GetSymbol(i)->GetName());
    }
    // The size of the frame is not known yet, as the locals are still to be read. It is set on
    // this symbol after the body.
    EmitWithSymbol(VM_EOPCODE_enter, _poFunction);
    ParseBlock(_poParameters);
    if (m_oSettings.m_bDebugCompile)
        m_fn_uiEmit(VM_EOPCODE_leaveFunction);
    // A return closes the code whether or not the script wrote one, so execution cannot run on
    // into whatever is emitted next.
    EmitWithSymbol(VM_EOPCODE_return, _poFunction);

    // The offset has grown with each local, so the limit can be checked only now. It covers
    // parameters and locals together.
    if (!m_bFailed && m_iOffset > VM_COMPILER_FRAME_SLOTS_MAX)
        ReportError("'%s' : too many parameters and local variables (%d slots, at most %d).", _poFunction->GetName(),
                    m_iOffset, VM_COMPILER_FRAME_SLOTS_MAX);
    _poFunction->SetLocalSize(m_iOffset);
    // The mark is set for dead functions too. It makes ParseFunction refuse a second body and lets
    // m_fn_eRun store the address in global function pointers.
    _poFunction->SetInitialized(1);
    m_poCurrentFunction = nullptr;
    m_poParameters = nullptr;
    // This switches generation back on if it was suspended above; for a living function it changes
    // nothing.
    m_fn_vResumeCode(bWasGenerating);
}
