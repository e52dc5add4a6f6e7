// Debug text blocks and their registry.
#include "framework/GFDebugText.h"

#include "core/signal/Event.h"
#include "render/Renderer.h"
#include "signals/FrameworkSignals.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

constexpr Scene_CColor s_oOutline{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Scene_CColor s_oWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Flags of the strings made: kept as they are by the strings.
constexpr unsigned s_uiStringFlags = 1;

// One font serves all the blocks. It may be null, before the first block, after ReleaseAll or when
// the file does not load, so each user tests it.
Scene_TPointer<Render_CFont>& fnSharedFont()
{
    static Scene_TPointer<Render_CFont> s_spFont;
    return s_spFont;
}

// Blocks enter in their constructor and leave in their destructor, so ReleaseAll can reach every
// one that exists without owning any.
std::set<GFDebugText*>& fnLiveBlocks()
{
    static std::set<GFDebugText*> s_setBlocks;
    return s_setBlocks;
}

GFDebugTextRegistry*& fnRegistry()
{
    static GFDebugTextRegistry* s_poRegistry = nullptr;
    return s_poRegistry;
}

// Shared by all the lists, so an id is unique across the registry and not just within its list.
int& fnIdCounter()
{
    static int s_iCounter = 0;
    return s_iCounter;
}

// The items the factory made, deleted at exit.
std::vector<std::unique_ptr<GFDebugStringItem>>& fnFactoryItems()
{
    // The lists hold raw pointers to these items. Each item has its own allocation, so its address
    // stays the same when the vector grows.
    static std::vector<std::unique_ptr<GFDebugStringItem>> s_vecItems;
    return s_vecItems;
}

// 'f' is 102, less 87 gives 15, so 1.0; '8' is 56, less 48 gives 8, so about 0.53. The result lies
// between 0 and 1 for '0' to '9' and 'a' to 'f'. The unsigned cast keeps characters above 127 from
// turning negative.
float fnComponent(char _cCode)
{
    const int iCode = static_cast<unsigned char>(_cCode);
    return static_cast<float>(iCode <= '9' ? iCode - 48 : iCode - 87) / 15.0f;
}

} // namespace

// ---- Text blocks ------------------------------------------------------------------------------

GFDebugText::GFDebugText()
{
    // The test is made for every block, so the first block built after ReleaseAll loads the font
    // again.
    if (!fnSharedFont())
        fnSharedFont() = Render_CFont::Create(s_szFontFile);
    fnLiveBlocks().insert(this);
}

GFDebugText::~GFDebugText()
{
    ReleaseStrings();
    fnLiveBlocks().erase(this);
}

// The block stays usable: Show skips the empty places, and the next DrawText makes new strings
// where it finds none.
void GFDebugText::ReleaseStrings()
{
    for (Scene_TPointer<Render_CString2D>& rspString : m_aspStrings)
        rspString = nullptr;
}

// A string takes the shared font when it is made and is only given new text, place and colour
// afterwards. Blocks already drawn need ReleaseStrings before they pick up another font.
void GFDebugText::SetFont(Render_CFont* _poFont) { fnSharedFont() = _poFont; }

Render_CFont* GFDebugText::GetFont() { return fnSharedFont().get(); }

void GFDebugText::ReleaseAll()
{
    // Only the strings go; the blocks stay in the set, because their owners still hold them.
    for (GFDebugText* poBlock : fnLiveBlocks())
        poBlock->ReleaseStrings();
    fnSharedFont() = nullptr;
}

Scene_CColor GFDebugText::s_fn_oColorOfCode(const char _acCode[3])
{
    return {fnComponent(_acCode[0]), fnComponent(_acCode[1]), fnComponent(_acCode[2]), 1.0f};
}

void GFDebugText::Measure(std::string_view _oText, float& _rfWidth, float& _rfHeight)
{
    // Without a font the outputs are left untouched, so callers set them beforehand.
    if (!fnSharedFont())
        return;
    fnSharedFont()->GetTextExtent(_oText, m_fWidth, m_fHeight);
    _rfWidth = m_fWidth;
    _rfHeight = m_fHeight;
}

void GFDebugText::m_fn_vWrite(int _iIndex, std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor, int* _piWidth)
{
    // A string is made once per place and then rewritten, so text redrawn every frame does not
    // allocate new string objects. It is made with s_uiMaxLength instead of the length of its
    // first text, since other texts will follow in the same place.
    Scene_TPointer<Render_CString2D>& rspString = m_aspStrings[_iIndex];
    if (rspString)
    {
        rspString->SetColor(_roColor);
        rspString->SetPosition(_iX, _iY);
        rspString->SetText(_oText);
    }
    else
        rspString = new Render_CString2D(fnSharedFont().get(), s_uiStringFlags, Render_CString2D::s_uiMaxLength, _oText, _roColor, _iX, _iY);
    // Only the coloured copy asks for its width; the outline copies pass null and skip the
    // measuring.
    if (_piWidth != nullptr)
    {
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        rspString->GetTextExtent(fWidth, fHeight);
        *_piWidth = static_cast<int>(fWidth);
    }
}

bool GFDebugText::m_fn_bWritePlain(std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor, int& _riWidth)
{
    // The five strings fit whole or the text stops here.
    if (m_iUsedStrings + 5 > s_iMaxStrings)
        return false;
    // Show draws in index order, so the four outline copies must come before the coloured one,
    // which then lies on top. With 64 places, 12 segments take 60 strings and a 13th is refused
    // whole, never left with a partial outline.
    m_fn_vWrite(m_iUsedStrings++, _oText, _iX - 1, _iY, s_oOutline, nullptr);
    m_fn_vWrite(m_iUsedStrings++, _oText, _iX + 1, _iY, s_oOutline, nullptr);
    m_fn_vWrite(m_iUsedStrings++, _oText, _iX, _iY - 1, s_oOutline, nullptr);
    m_fn_vWrite(m_iUsedStrings++, _oText, _iX, _iY + 1, s_oOutline, nullptr);
    m_fn_vWrite(m_iUsedStrings++, _oText, _iX, _iY, _roColor, &_riWidth);
    return true;
}

int GFDebugText::DrawText(std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor)
{
    if (!fnSharedFont())
        return 0;
    std::string_view oRest = _oText.substr(0, s_uiMaxTextLength);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // The text is measured whole, its colour codes included, and the result stays in the block for
    // GetExtent. The width returned by DrawText is added up from the segments instead.
    Measure(oRest, fWidth, fHeight);
    // Starts again from the first place. Strings left over from a longer text stay allocated, but
    // Show stops at the new count.
    m_iUsedStrings = 0;
    Scene_CColor oColor = _roColor;
    int iX = _iX;
    int iTotal = 0;
    while (!oRest.empty())
    {
        // For "ab^f00cd" the caret is at 2: "ab" is written in the current colour, the colour
        // becomes red, 2 + 4 = 6 characters are dropped, and "cd" follows at x plus the width of
        // "ab".
        const std::size_t uiCaret = oRest.find('^');
        // No code, or a caret without its three characters: the rest as it stands.
        if (uiCaret == std::string_view::npos || oRest.size() - uiCaret < 4)
        {
            int iWidth = 0;
            if (m_fn_bWritePlain(oRest, iX, _iY, oColor, iWidth))
                iTotal += iWidth;
            break;
        }
        int iWidth = 0;
        // A code at the very start, or right after another code, has no text before it: nothing is
        // written, no strings are used and the width stays 0.
        if (uiCaret > 0 && !m_fn_bWritePlain(oRest.substr(0, uiCaret), iX, _iY, oColor, iWidth))
            break;
        iTotal += iWidth;
        iX += iWidth;
        oColor = s_fn_oColorOfCode(oRest.data() + uiCaret + 1);
        oRest.remove_prefix(uiCaret + 4);
    }
    return iTotal;
}

void GFDebugText::Show()
{
    if (Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent())
        Show(*poRenderer);
}

void GFDebugText::Show(Render_CRenderer& _roRenderer)
{
    if (!fnSharedFont())
        return;
    // The count survives ReleaseStrings, so a place below it can be empty.
    for (int i = 0; i < m_iUsedStrings; ++i)
        if (m_aspStrings[i])
            m_aspStrings[i]->Draw(_roRenderer);
}

// ---- The registry -----------------------------------------------------------------------------

GFDebugTextRegistry::GFDebugTextRegistry()
{
    // The delegate is set before the slot is connected, so a frame signal never reaches a slot
    // without a target.
    m_oFrameSlot.m_fn_vSetDelegate(this, &GFDebugTextRegistry::OnFrame);
    Reg_fnConnect(GFOnFrame3(), &m_oFrameSlot);
}

GFDebugTextRegistry::~GFDebugTextRegistry()
{
    fnFactoryItems().clear();
    Reg_fnDisconnect(GFOnFrame3(), &m_oFrameSlot);
}

GFDebugTextRegistry* GFDebugTextRegistry::Get(bool _bLookUpOnly)
{
    if (fnRegistry() == nullptr && !_bLookUpOnly)
        fnRegistry() = new GFDebugTextRegistry();
    return fnRegistry();
}

int GFDebugTextRegistry::Register(int _iList, GFDebugTextItem* _poItem)
{
    // An id other than -1 means the item is already in a list. Refusing it keeps an item in one
    // list at a time, so its single id stays valid.
    if (_poItem == nullptr || _poItem->m_iId != -1 || _iList < 0 || _iList >= s_iListCount)
        return -1;
    _poItem->m_iId = ++fnIdCounter();
    m_avecLists[_iList].push_back(_poItem);
    return _poItem->m_iId;
}

void GFDebugTextRegistry::Remove(int _iList, int _iId)
{
    if (_iList < 0 || _iList >= s_iListCount)
        return;
    std::vector<GFDebugTextItem*>& rvecList = m_avecLists[_iList];
    // Only the given list is searched, and an unknown id changes nothing. The item itself is not
    // deleted. Erasing keeps the order of the others, so in list 0 those below move up.
    const auto it = std::find_if(rvecList.begin(), rvecList.end(), [_iId](const GFDebugTextItem* _poItem) { return _poItem->m_iId == _iId; });
    if (it == rvecList.end())
        return;
    (*it)->m_iId = -1;
    rvecList.erase(it);
}

GFDebugStringItem* GFDebugTextRegistry::CreateItem(const std::string& _strText, int _iList)
{
    // The factory keeps ownership and the caller gets a plain pointer. With a list number out of
    // range the item is still made, but its id stays -1 and it is in no list.
    GFDebugStringItem* poItem = fnFactoryItems().emplace_back(std::make_unique<GFDebugStringItem>()).get();
    poItem->m_strText = _strText;
    Get()->Register(_iList, poItem);
    return poItem;
}

int GFDebugTextRegistry::OnFrame(float)
{
    // Drawn into the target in use (nothing outside one); laid out in any case.
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    int iY = s_iTop;
    // GetText runs inside this loop, so an override must not register or remove items of list 0:
    // that would invalidate the iteration.
    for (GFDebugTextItem* poItem : m_avecLists[0])
    {
        // The text is asked for anew each frame, so a changed item shows at the next one. The
        // temporary string lives until DrawText returns.
        poItem->m_oText.DrawText(poItem->GetText(), s_iLeft, iY, s_oWhite);
        if (poRenderer != nullptr)
            poItem->m_oText.Show(*poRenderer);
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        // This is the extent DrawText has just measured. With a height of 20 the first item is at
        // y 5 and the second at 25.
        poItem->m_oText.GetExtent(fWidth, fHeight);
        iY += s_fn_iLineStep(fHeight);
    }
    return 0;
}
