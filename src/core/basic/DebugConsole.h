// The debug console: an optional output window for the trace (Basic_fnTrace), with a
// one-line input box. Without a window toolkit the window is headless: the output box is a
// text that the console keeps, and what reaches it is echoed to the standard error stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Dbg_Console
{
public:
    // _bWindow: keep an output box of _iBufferSize bytes. _bFile: also write to _szTitle + ".log".
    Dbg_Console(bool _bWindow, void* _pValue, void* _pInstance, const char* _szTitle, int _iBufferSize, bool _bFile);
    virtual ~Dbg_Console();
    Dbg_Console(const Dbg_Console&) = delete;
    Dbg_Console& operator=(const Dbg_Console&) = delete;

    // Starts, changes or stops the console's timer, then handles the window's pending events.
    virtual void m_fn_vPump(int _iTimerMs);
    virtual void m_fn_vIdle();
    virtual void m_fn_vPrintLine(const char* _szText);
    virtual bool m_fn_bOnClose();

    void m_fn_vPrintf(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    void m_fn_vClear();
    void m_fn_vShow() { m_bVisible = true; }
    void m_fn_vHide() { m_bVisible = false; }
    bool m_fn_bIsOpen() const { return !m_bClosed; }
    bool m_fn_bIsVisible() const { return m_bVisible; }

    void m_fn_vSetDebuggerEcho(bool _bEcho) { m_bDebuggerEcho = _bEcho; }
    bool m_fn_bGetDebuggerEcho() const { return m_bDebuggerEcho; }
    int m_fn_iGetTimerPeriod() const { return m_iTimerMs; }

    // The text buffer (lines end in CR LF) and what the output box shows: the buffer as it
    // was at the last text that held a line feed.
    std::string m_fn_strGetBuffer() const { return std::string(m_oBuffer.data(), m_iUsed); }
    const std::string& m_fn_roGetOutputBox() const { return m_strOutputBox; }

    // The input box's text changed. Once it holds more than one line (Enter was pressed),
    // its first line is printed and the box emptied.
    void m_fn_vOnInputChanged(const std::string& _strInputText);
    const std::string& m_fn_roGetInputBox() const { return m_strInputBox; }

private:
    static constexpr int s_iWorkAreaSize = 4096;
    static constexpr int s_iMaxInputLine = 512;

    void m_fn_vAppendToBuffer(const std::string& _strText);

    bool m_bHasWindow;
    bool m_bDebuggerEcho = true;
    int m_iTimerMs = 0;
    bool m_bClosed = false;
    bool m_bVisible;
    int m_iUsed = 0;
    std::vector<char> m_oBuffer;
    std::FILE* m_pFile = nullptr;
    std::string m_strOutputBox;
    std::string m_strInputBox;
};
