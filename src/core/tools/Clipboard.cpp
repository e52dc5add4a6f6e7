// Clipboard copy and paste: the clipboard is open only for the length of one operation.
#include "core/tools/Clipboard.h"

namespace {

// Passes text to and from the clipboard through a registered window, opening and closing it within
// each call. An object keeps the window it was constructed with, while the static variants use the
// one registered at the time of the call.
Basic_CClipboardWindow* g_poClipboardWindow = nullptr;

} // namespace

void Basic_fnSetClipboardWindow(Basic_CClipboardWindow* _poWindow)
{
    g_poClipboardWindow = _poWindow;
}

Basic_CClipboardWindow* Basic_fnGetClipboardWindow()
{
    return g_poClipboardWindow;
}

Basic_CClipboard::Basic_CClipboard() : m_poWindow(g_poClipboardWindow)
{
}

bool Basic_CClipboard::m_fn_bPaste(std::string* _pstrText)
{
    // Opening comes last, so a false return here never leaves the clipboard open.
    if (!_pstrText || !m_poWindow || !m_poWindow->m_fn_bHasText() || !m_poWindow->m_fn_bOpen())
        return false;
    const bool bDone = m_poWindow->m_fn_bGetText(_pstrText);
    m_poWindow->m_fn_vClose();
    return bDone;
}

bool Basic_CClipboard::m_fn_bCopy(const std::string& _roText)
{
    if (!m_poWindow || !m_poWindow->m_fn_bOpen())
        return false;
    // Text is set only after emptying succeeded; the close below runs either way.
    const bool bDone = m_poWindow->m_fn_bEmpty() && m_poWindow->m_fn_bSetText(_roText);
    m_poWindow->m_fn_vClose();
    return bDone;
}

bool Basic_CClipboard::m_fn_bPasteGlobal(std::string* _pstrText)
{
    return Basic_CClipboard().m_fn_bPaste(_pstrText);
}

bool Basic_CClipboard::m_fn_bCopyGlobal(const std::string& _roText)
{
    return Basic_CClipboard().m_fn_bCopy(_roText);
}
