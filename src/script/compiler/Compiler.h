// VM_CCompiler: one compile pass of a script project. A hand-written recursive-descent parser
// that checks names and types and emits each construct's code into a code-generation
// VM_CMemory the moment it reads it: no syntax tree, no second look, names declared before
// use, and the first error ends the pass.
//
// The work is spread over files by role: CompilerDeclarations.cpp (the project, includes and
// every declaration), CompilerStatements.cpp (statements and access paths),
// CompilerExpressions.cpp (expressions, calls and CheckTypes) and CompilerCode.cpp (types and
// the emitters). A fatal error never ends the
// process: it is recorded, the parser unwinds, and the pass reports VM_eCompile_Error.
#pragma once

#include "script/compiler/CompileTypes.h"
#include "script/compiler/Lexer.h"
#include "script/compiler/Token.h"
#include "script/vm/Opcodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Net_CArgument;
class VM_CDeadSymbols;
class VM_CMemory;
class VM_CParser;
class VM_CSymbol;
class VM_CSymbolTable;
class VM_CType;
class VM_CTypeTable;

// Expressions and statements nested deeper than this end the compilation with an error
// rather than the compiler's stack.
constexpr int VM_COMPILER_NESTING_MAX = 200;
// A script function's parameters and locals together (the machine pops at most 255 at once).
constexpr int VM_COMPILER_FRAME_SLOTS_MAX = 255;
// The arguments of one call (the machine pops at most 255 at once).
constexpr int VM_COMPILER_ARGUMENTS_MAX = 255;

class VM_CCompiler
{
public:
    // _poOwner owns the tables (it may be any parser: the compiler only passes it on).
    VM_CCompiler(VM_CParser* _poOwner, const VM_SCompileSettings& _roSettings);
    ~VM_CCompiler();

    VM_CCompiler(const VM_CCompiler&) = delete;
    VM_CCompiler& operator=(const VM_CCompiler&) = delete;

    // The optimise mode: the first pass records the dependencies into _poDeadSymbols, the
    // second (_bSecondPass) leaves out the code of the symbols found dead.
    void m_fn_vSetOptimiser(VM_CDeadSymbols* _poDeadSymbols, bool _bSecondPass);

    // One pass over the project file into _poProgram, a fresh code-generation memory.
    VM_ECompileStatus CompileProject(VM_CMemory* _poProgram);
    // The same pass over a source held in memory, named _strName (tests and fuzzing);
    // includes are still read from files.
    VM_ECompileStatus CompileText(VM_CMemory* _poProgram, const std::string& _strName, const std::string& _strText);

    bool m_fn_bFailed() const { return m_bFailed; }
    const VM_SCompileError& GetError() const { return m_oError; }
    // The warning lines, in the run log's format.
    const std::vector<std::string>& GetWarnings() const { return m_astrWarnings; }
    // The pass's global scope: the program's calls and messages name its symbols until Link.
    VM_CSymbolTable* GetGlobalSymbols() const { return m_poGlobals.get(); }
    // The pass's types: the function type of every declared function among them, which tells
    // whether its parameter list ends with "..".
    VM_CTypeTable* GetTypes() const { return m_poTypes.get(); }
    // Functions named by the initial values of global variables: they live whatever calls them.
    const std::vector<std::string>& GetInitialiserFunctions() const { return m_astrInitialiserFunctions; }

private:
    // Where a variable lives.
    enum EStorage
    {
        eStorage_Global,
        eStorage_Local,
        eStorage_Member,      // a structure member
        eStorage_ClassMember, // a class member
    };

    // How an access path has been compiled so far.
    enum EAccessMode
    {
        eAccess_Plain,   // the variable itself: nothing on the stack yet
        eAccess_Static,  // a slot offset into the variable is on the stack
        eAccess_Dynamic, // a slot reference (into an object, an array or a structure) is on the stack
        eAccess_Address, // a structure argument's address is on the stack
    };

    // A variable and the selectors read so far: the item reached has type m_iType and, when it
    // is a fixed-size array not yet indexed, m_uiLength elements.
    struct SAccessPath
    {
        VM_CSymbol* m_poSymbol = nullptr;
        std::int32_t m_iType = 0;
        std::uint32_t m_uiLength = 0;
        EAccessMode m_eMode = eAccess_Plain;
        // The variable is a structure parameter: its slot holds the structure's address.
        bool m_bByAddress = false;
    };

    // Guards one level of nesting; reports when the limit is passed.
    class CNesting
    {
    public:
        explicit CNesting(VM_CCompiler& _roCompiler);
        ~CNesting() { --m_roCompiler.m_iNesting; }
        CNesting(const CNesting&) = delete;
        CNesting& operator=(const CNesting&) = delete;
        bool m_fn_bOk() const { return m_bOk; }

    private:
        VM_CCompiler& m_roCompiler;
        bool m_bOk;
    };

    // ---- The pass, sources and tokens (CompilerDeclarations.cpp) ---------------------------

    VM_ECompileStatus m_fn_eRun(std::unique_ptr<VM_CLexer> _poLexer);
    void m_fn_vBeginPass(VM_CMemory* _poProgram);
    // Where _strName is looked for: under each include folder in order, or as given.
    std::vector<std::string> m_fn_astrCandidatePaths(const std::string& _strName) const;
    // The first candidate of _strName that opens and is not empty, or null.
    std::unique_ptr<VM_CLexer> m_fn_poOpenSource(const std::string& _strName);
    // Why no candidate of _strName opened, for the error of an include.
    std::string m_fn_strWhyNotOpened(const std::string& _strName) const;
    // Advances to the next token the grammar uses: comments are dropped, and so are the
    // directives once they have emitted their instruction.
    void NextToken();
    // The fatal error of the pass, at the current token: recorded and logged once; the
    // parser then sees only the end of the file.
    void ReportError(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    void m_fn_vWarning(const std::string& _strText);
    bool m_fn_bIs(VM_ETokenKind _eKind) const { return m_oToken.GetType() == _eKind; }
    const char* m_fn_szText() const { return m_oToken.GetText(); }
    // Whether the token names a type; then _piType is its id.
    bool m_fn_bIsTypeName(std::int32_t* _piType) const;

    // ---- Declarations (CompilerDeclarations.cpp) -------------------------------------------

    void ParseDeclarations();
    void ParseInclude();
    // From the type name after "var" (or a member's type) to the token after the ";".
    void ParseVariables(VM_CSymbolTable* _poScope, EStorage _eStorage, std::int32_t* _piOffset);
    void m_fn_vParseInitialValue(VM_CSymbol* _poVariable, EStorage _eStorage, VM_CSymbolTable* _poScope);
    void ParseTypedef();
    void m_fn_vParseStructure();
    void m_fn_vParseFunctionType();
    void ParseClass();
    void ParseMessage();
    void ParseInterface();
    // _iLinkage: 0 ordinary, 1 export, 2 extern. From "func" to the token after the
    // declaration.
    void ParseFunction(int _iLinkage);
    // From the token after "(" to the token after ")": the parameters become locals 0, 1,
    // ... of _poScope and parameters of _poType. _bMessage picks the message's texts.
    void ParseParameters(VM_CSymbolTable* _poScope, VM_CType* _poType, bool _bMessage);
    void m_fn_vParseFunctionBody(VM_CSymbol* _poFunction, VM_CSymbolTable* _poParameters);
    // Dynamic arrays index whole slots: their elements must take one slot each.
    bool m_fn_bCheckArrayElement(const char* _szName, std::int32_t _iElementType);

    // ---- Statements and access paths (CompilerStatements.cpp) -------------------------------

    void ParseBlock(VM_CSymbolTable* _poParent);
    // Clears _pbMore at the closing brace of the block.
    void ParseStatement(VM_CSymbolTable* _poScope, bool* _pbMore);
    void ParseIdentifierStatement(VM_CSymbolTable* _poScope);
    void ParseIf(VM_CSymbolTable* _poScope);
    void ParseWhile(VM_CSymbolTable* _poScope);
    void ParseReturn(VM_CSymbolTable* _poScope);
    void ParseAssert(VM_CSymbolTable* _poScope);
    void ParsePrint(VM_CSymbolTable* _poScope);
    void ParseDelete(VM_CSymbolTable* _poScope);
    void ParseFoo(VM_CSymbolTable* _poScope);
    // A branch of an if or the body of a while: one statement, never a closing brace.
    void m_fn_vParseSubStatement(VM_CSymbolTable* _poScope);
    void m_fn_vParseNew(SAccessPath& _roPath, VM_CSymbolTable* _poScope);
    void m_fn_vParseSend(SAccessPath& _roPath, VM_CSymbolTable* _poScope);

    // The path of a variable before any selector; false (reported) for a symbol that is not a
    // variable.
    bool m_fn_bStartPath(VM_CSymbol* _poSymbol, SAccessPath* _poPath);
    // Reads the selectors after the variable's name, emitting the offset or reference code.
    void ParseSelectors(SAccessPath& _roPath, VM_CSymbolTable* _poScope);
    // Pushes the address of a variable or of a part of it, for a structure parameter of
    // type _iParameterType.
    void ParseAddress(std::int32_t _iParameterType, VM_CSymbolTable* _poScope);
    // One selector of the item the path has reached; _bAddress for ParseAddress's texts.
    void m_fn_vParseSelector(SAccessPath& _roPath, VM_CSymbolTable* _poScope, bool _bAddress);
    // The value of the item reached; false (reported) for a compound item.
    bool m_fn_bEmitPathValue(const SAccessPath& _roPath);
    void m_fn_vEmitPathStore(const SAccessPath& _roPath);
    bool m_fn_bIsCompound(const SAccessPath& _roPath) const;

    // ---- Expressions (CompilerExpressions.cpp) ---------------------------------------------
    // Each returns the type id of the value it leaves on the stack.

    std::int32_t ParseExpression(VM_CSymbolTable* _poScope);
    std::int32_t ParseBitwise(VM_CSymbolTable* _poScope);
    std::int32_t ParseComparison(VM_CSymbolTable* _poScope);
    std::int32_t ParseAdditive(VM_CSymbolTable* _poScope);
    std::int32_t ParseMultiplicative(VM_CSymbolTable* _poScope);
    std::int32_t ParseUnary(VM_CSymbolTable* _poScope);
    std::int32_t ParsePrimary(VM_CSymbolTable* _poScope);
    // From the "(" after the callee's name to the token after ")"; the callee's return type.
    std::int32_t ParseCall(VM_CSymbolTable* _poScope, VM_CSymbol* _poSymbol);
    // Converts the top of the stack to an integer index; false (reported) for other types.
    bool m_fn_bConvertIndex(std::int32_t _iType);
    // 2 when _iRight may stand where _iLeft is expected, 1 when it may after the conversion
    // this emits, 0 (or a fatal error when _bFatal) otherwise.
    int CheckTypes(std::int32_t _iLeft, std::int32_t _iRight, bool _bFatal);

    // ---- Types --------------------------------------------------------------------------------

    // The type of id |_iType| (a dynamic array's element type), or null.
    VM_CType* m_fn_poType(std::int32_t _iType) const;
    void m_fn_vAddType(VM_CType* _poType, bool _bNewId);
    bool m_fn_bIsPlain(std::int32_t _iType, std::int32_t _iBase) const;
    bool m_fn_bIsInteger(std::int32_t _iType) const;
    bool m_fn_bIsFloat(std::int32_t _iType) const;
    bool m_fn_bIsString(std::int32_t _iType) const;
    bool m_fn_bIsKind(std::int32_t _iType, std::uint32_t _uiKind) const;
    std::int32_t m_fn_iBase(std::int32_t _iType) const;
    // Slots a value of the type takes.
    std::int32_t m_fn_iSize(std::int32_t _iType) const;
    // Slots an object of the class takes: each member's size times its length.
    std::int32_t m_fn_iObjectSize(std::int32_t _iClassType) const;

    // ---- Code ---------------------------------------------------------------------------------

    std::uint32_t m_fn_uiHere() const;
    // Reports the end of the code memory; passes the instruction address on.
    std::uint32_t m_fn_uiEmitted(std::uint32_t _uiInstruction);
    std::uint32_t m_fn_uiEmit(VM_EOpcode _eOpcode, std::uint32_t _uiValue = 0);
    std::uint32_t m_fn_uiEmitString(VM_EOpcode _eOpcode, const char* _szText);
    std::uint32_t m_fn_uiEmitSized(VM_EOpcode _eOpcode, std::uint32_t _uiValue, std::uint32_t _uiCount);
    std::uint32_t m_fn_uiEmitConstant(const Net_CArgument& _roConstant);
    std::uint32_t m_fn_uiEmitInteger(std::int32_t _iValue);
    // EmitSymbol, and in the optimise mode's first pass a dependency of the current function.
    std::uint32_t EmitWithSymbol(VM_EOpcode _eOpcode, VM_CSymbol* _poSymbol);
    void m_fn_vPatchJump(std::uint32_t _uiJump, std::uint32_t _uiTarget);
    // Switches generation off for a construct that leaves no code; returns what to restore.
    bool m_fn_bSuspendCode();
    void m_fn_vResumeCode(bool _bWasGenerating);
    bool m_fn_bIsDead(const VM_CSymbol* _poSymbol) const;
    bool m_fn_bRecording() const { return m_poDeadSymbols != nullptr && !m_bSecondPass; }

    VM_CParser* m_poOwner;
    VM_SCompileSettings m_oSettings;
    VM_CMemory* m_poProgram = nullptr;
    std::unique_ptr<VM_CTypeTable> m_poTypes;
    // Type by id, the first of each id (an alias shares its type's id).
    std::vector<VM_CType*> m_apoTypeById;
    std::unique_ptr<VM_CSymbolTable> m_poGlobals;
    // Classes that have their members (a forward declaration has none yet).
    std::vector<std::int32_t> m_aiDefinedClasses;

    std::unique_ptr<VM_CLexer> m_poLexer;
    // Canonical paths of the files being read, outermost first (include cycles).
    std::vector<std::string> m_astrOpenFiles;
    VM_CToken m_oToken;
    int m_iNesting = 0;

    // The function whose declaration is being read, its parameters, return type and running
    // slot offset.
    VM_CSymbol* m_poCurrentFunction = nullptr;
    VM_CSymbolTable* m_poParameters = nullptr;
    std::int32_t m_iReturnType = 0;
    std::int32_t m_iOffset = 0;

    // Global function pointers and the functions they start with: their code addresses are
    // only known once every body is compiled.
    std::vector<std::pair<VM_CSymbol*, VM_CSymbol*>> m_aoGlobalFunctionPointers;
    std::vector<std::string> m_astrInitialiserFunctions;

    VM_CDeadSymbols* m_poDeadSymbols = nullptr;
    bool m_bSecondPass = false;

    bool m_bFailed = false;
    VM_SCompileError m_oError;
    std::vector<std::string> m_astrWarnings;
};
