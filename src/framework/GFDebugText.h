// Debug text: lines drawn at the top left of the screen in the game's debug font
// ("Data/DefaultFont.NFF"), every glyph outlined in black. A text may change colour in mid-line
// with a code: "^" and three hexadecimal digits of red, green and blue ("^f00" red); what
// follows is drawn in that colour. The registry keeps debug text items in four lists and draws
// the first list, one item under the other, on every GFOnFrame3.
#pragma once

#include "core/signal/Slot.h"
#include "render/Font.h"
#include "render/String2D.h"
#include "scene/Color.h"

#include <string>
#include <string_view>
#include <vector>

class Render_CRenderer;

// One line of text: its segments written as engine strings, each five times (four black copies
// a pixel off to the left, right, top and bottom, then the coloured one).
class GFDebugText
{
public:
    static constexpr int s_iMaxStrings = 64;
    // The characters of a text read: the rest is not drawn.
    static constexpr std::size_t s_uiMaxTextLength = 4095;
    static constexpr const char* s_szFontFile = "Data/DefaultFont.NFF";

    // Makes the shared font from the debug font file when there is none.
    GFDebugText();
    ~GFDebugText();
    GFDebugText(const GFDebugText&) = delete;
    GFDebugText& operator=(const GFDebugText&) = delete;

    // Writes the text at (x, y) in the colour, its codes honoured; answers its width in pixels
    // (0 without the shared font, nothing written). Writing stops when the block's strings are
    // used up; a "^" not followed by three characters is written as it stands.
    int DrawText(std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor);
    // Draws the strings written by the last DrawText with the current renderer.
    void Show();
    void Show(Render_CRenderer& _roRenderer);
    // Measures a text with the shared font into the block's extent.
    void Measure(std::string_view _oText, float& _rfWidth, float& _rfHeight);
    void GetExtent(float& _rfWidth, float& _rfHeight) const
    {
        _rfWidth = m_fWidth;
        _rfHeight = m_fHeight;
    }
    // Lets the strings go (the count stays).
    void ReleaseStrings();

    int GetUsedCount() const { return m_iUsedStrings; }
    Render_CString2D* GetString(int _iIndex) const
    {
        return _iIndex >= 0 && _iIndex < s_iMaxStrings ? m_aspStrings[_iIndex].get() : nullptr;
    }

    static void SetFont(Render_CFont* _poFont);
    static Render_CFont* GetFont();
    // Lets go of the strings of every block, then of the shared font.
    static void ReleaseAll();
    // The colour a code gives ("^" excluded): '0' to '9' count 0 to 9, characters above '9'
    // their code less 87 ('a' to 'f' 10 to 15), each over 15.
    static Scene_CColor s_fn_oColorOfCode(const char _acCode[3]);

private:
    // Writes one string; answers its width when asked.
    void m_fn_vWrite(int _iIndex, std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor, int* _piWidth);
    // The text without codes at (x, y): five strings; false when they do not fit.
    bool m_fn_bWritePlain(std::string_view _oText, int _iX, int _iY, const Scene_CColor& _roColor, int& _riWidth);

    int m_iUsedStrings = 0;
    Scene_TPointer<Render_CString2D> m_aspStrings[s_iMaxStrings];
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

class GFDebugTextItem
{
public:
    GFDebugTextItem() = default;
    virtual ~GFDebugTextItem() = default;
    GFDebugTextItem(const GFDebugTextItem&) = delete;
    GFDebugTextItem& operator=(const GFDebugTextItem&) = delete;

    virtual std::string GetText() const = 0;

    GFDebugText m_oText;
    // -1 while not registered.
    int m_iId = -1;
};

class GFDebugStringItem : public GFDebugTextItem
{
public:
    std::string GetText() const override { return m_strText; }

    std::string m_strText = "non initilized";
};

class GFDebugTextRegistry
{
public:
    static constexpr int s_iListCount = 4;
    static constexpr int s_iLeft = 5;
    static constexpr int s_iTop = 5;
    // The line step: the text's height times this factor (the single-precision value, the
    // product exact), truncated: a height of 20 steps 20.
    static constexpr float s_fLineFactor = 1.0499999523f;

    // The registry; made (and connected to GFOnFrame3) when absent unless only looked up.
    static GFDebugTextRegistry* Get(bool _bLookUpOnly = false);
    // Gives the item the next id (from 1, never reused) and appends it to the list; -1 when the
    // item is registered already or the list does not exist.
    int Register(int _iList, GFDebugTextItem* _poItem);
    // Takes the item of that id out of the list (its id back to -1).
    void Remove(int _iList, int _iId);
    // A new item of the text, kept by the registry, registered in the list.
    static GFDebugStringItem* CreateItem(const std::string& _strText, int _iList);
    const std::vector<GFDebugTextItem*>& GetList(int _iList) const { return m_avecLists[_iList]; }

    // The frame drawing: the items of list 0 at the top left, one under the other.
    int OnFrame(float _fFrameTime);
    static int s_fn_iLineStep(float _fHeight) { return static_cast<int>(static_cast<double>(_fHeight) * static_cast<double>(s_fLineFactor)); }

private:
    GFDebugTextRegistry();
    ~GFDebugTextRegistry();

    std::vector<GFDebugTextItem*> m_avecLists[s_iListCount];
    Reg_CSlot<int(float)> m_oFrameSlot;
};
