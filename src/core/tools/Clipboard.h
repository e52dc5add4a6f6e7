// Text to and from the system clipboard, through the window that owns it. The window layer
// provides the window (Basic_CClipboardWindow) and registers its main window with
// Basic_fnSetClipboardWindow; without a window every operation fails.
#pragma once

#include <string>

// The system clipboard as one window sees it. Texts are Windows-1252 bytes; converting them
// for the system is the window layer's work.
class Basic_CClipboardWindow
{
public:
    virtual ~Basic_CClipboardWindow() = default;
    virtual bool m_fn_bOpen() = 0;
    virtual void m_fn_vClose() = 0;
    virtual bool m_fn_bHasText() = 0;
    // Valid only while open.
    virtual bool m_fn_bGetText(std::string* _pstrText) = 0;
    virtual bool m_fn_bEmpty() = 0;
    virtual bool m_fn_bSetText(const std::string& _roText) = 0;
};

// The window the clipboard natives use; null at start.
void Basic_fnSetClipboardWindow(Basic_CClipboardWindow* _poWindow);
Basic_CClipboardWindow* Basic_fnGetClipboardWindow();

class Basic_CClipboard
{
public:
    // On the global clipboard window.
    Basic_CClipboard();
    explicit Basic_CClipboard(Basic_CClipboardWindow* _poWindow) : m_poWindow(_poWindow) {}

    // The clipboard's text; false without output, window or text, or when it cannot be opened.
    bool m_fn_bPaste(std::string* _pstrText);
    // Replaces the clipboard's content by the text; false on any failure.
    bool m_fn_bCopy(const std::string& _roText);

    static bool m_fn_bPasteGlobal(std::string* _pstrText);
    static bool m_fn_bCopyGlobal(const std::string& _roText);

private:
    Basic_CClipboardWindow* m_poWindow;
};
