// Gui_CShell: the named texts the menu scripts build their texts with. A script stores values
// under upper-case names and writes "$NAME" in a text to have the value put there; markups
// ("#name{content}") mark parts of a text that a memo component shows in its own way (a link
// with an id, for instance). Variables and markups share one table and one name space.
#pragma once

#include "core/memory/MemBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Net_CMessageReceiver;

// The longest variable name and markup content the expansion reads.
constexpr int GUI_SHELL_NAME_SIZE = 512;

class Gui_CShell
{
public:
    // One variable or markup: a markup is a record whose type is set.
    struct SVariable
    {
        Gui_CShell* m_poShell = nullptr;
        std::int32_t m_aiSpare[2] = {};
        std::string m_strName;
        std::string m_strValue; // empty for a markup
        std::int32_t m_iMarkupType = 0;
        std::int32_t m_iMarkupId = 0;
    };

    // The game makes room for 300 variables; more are reported, and kept all the same.
    explicit Gui_CShell(std::int32_t _iMaxVariables);
    ~Gui_CShell();
    Gui_CShell(const Gui_CShell&) = delete;
    Gui_CShell& operator=(const Gui_CShell&) = delete;

    // Creates the variable if the name is new, then sets its value. A missing name or value is
    // reported and changes nothing.
    void m_fn_vSetVariable(const char* _szName, const char* _szValue);
    // Creates the record if needed and sets its markup type (0 is refused: it means no markup).
    void m_fn_vSetMarkup(const char* _szName, std::int32_t _iType);
    // The markup must exist ("MARKUP NOT DEFINED !").
    void m_fn_vSetMarkupId(const char* _szName, std::int32_t _iId);
    // Removes the variable or markup of that name; nothing for a name the table lacks.
    void m_fn_vDelete(const char* _szName);
    // The record of that exact name, or null.
    const SVariable* m_fn_poFind(const char* _szName) const;
    // Removes every entry of that name; how many (0 or 1).
    int m_fn_iErase(const char* _szName);

    // Expands the text into the buffer: at most _iMax characters, then a terminating zero (the
    // buffer holds _iMax + 1). "$NAME" becomes the variable's value (a reference to no variable
    // stays as written); unless _bLeaveMarkups, a markup's "#name{" and the "}" right after a
    // reference are dropped.
    void m_fn_vEvalFormatedString(const char* _szText, char* _pcBuffer, std::int32_t _iMax, bool _bLeaveMarkups) const;
    // Posts the parts of an expanded text to a memo component, in order: plain text as
    // "MemoMarkuppedAddText" (text), each defined markup as "MemoMarkuppedAddMarkuppedText"
    // (content, type, id). An undefined markup's content is dropped. _iMax bounds the text read.
    void m_fn_vParseMarkups(const char* _szText, std::int32_t _iMax, Net_CMessageReceiver* _poMemo) const;

    std::int32_t m_fn_iGetNumVariables() const { return m_iNumEnvironmentVariables; }
    std::int32_t m_fn_iGetMaxVariables() const { return m_iNumMaxEnvironmentVariables; }

private:
    // The record of a name, created (and counted) when new.
    SVariable* m_fn_poFindOrCreate(const char* _szName);

    Mem_CBlock m_oMemoryBlock;
    std::int32_t m_iNumEnvironmentVariables = 0;
    std::int32_t m_iNumMaxEnvironmentVariables;
    std::map<std::string, std::unique_ptr<SVariable>> m_mapVariables;
};
