// The table nodes: lookups without regard to case, "a/b" paths, the shared empty answers, and
// the integer reading of a node's text.
#include "core/xml/XmlDocument.h"
#include "framework/sound/SoundTableNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Turns literal XML into a node tree for the lookup test, while the other two tests build their
// nodes directly. The parsed document is local to this helper and is destroyed on return, so the
// tree handed back must not point into it.
std::unique_ptr<Sound_CTableNode> fnParse(const char* _szXml)
{
    TiXmlDocument oDocument;
    // A failed parse is recorded with its text but doesn't stop the helper, since gtest's fatal
    // assertions can't be used in a function that returns a value.
    EXPECT_TRUE(oDocument.Parse(_szXml)) << _szXml;
    return Sound_CTableNode::s_fn_poFromXml(oDocument.RootElement());
}

} // namespace

TEST(SoundTableNodeTest, NamesAreFoundWithoutRegardToCaseAndPathsGoThroughTheFirstChild)
{
    const auto poRoot = fnParse("<Table Kind=\"events\"><name>Attack</name>"
                                "<A><b>first</b></A><a><b>second</b><c>only here</c></a></Table>");
    EXPECT_EQ(poRoot->m_fn_roGetChild("Name").m_fn_strGetText(), "Attack");
    EXPECT_EQ(poRoot->m_fn_roGetChild("NAME").m_fn_strGetText(), "Attack");
    EXPECT_EQ(poRoot->m_fn_strGetAttribute("kind"), "events");
    EXPECT_TRUE(poRoot->m_fn_bHasAttribute("KIND"));
    // "A" and "a" count as the same name, and index 1 below picks the second of them in document
    // order.
    EXPECT_EQ(poRoot->m_fn_iGetNumChildren("a"), 2);
    EXPECT_EQ(poRoot->m_fn_roGetChild("a", 1).m_fn_roGetChild("b").m_fn_strGetText(), "second");
    // "a/b" is b under the first a, even where a later a would have the child.
    EXPECT_EQ(poRoot->m_fn_roGetChild("a/b").m_fn_strGetText(), "first");
    // One, not two: only the first a is searched, though each a holds a b.
    EXPECT_EQ(poRoot->m_fn_iGetNumChildren("A/B"), 1);
    EXPECT_EQ(poRoot->m_fn_poFindChild("a/c"), nullptr);

    // Whatever is missing answers the one empty node, all the way down.
    const Sound_CTableNode& roMissing = poRoot->m_fn_roGetChild("missing");
    // Comparing addresses proves it is the shared node itself, not another node that happens to be
    // empty.
    EXPECT_EQ(&roMissing, &Sound_CTableNode::s_fn_roGetEmpty());
    EXPECT_EQ(&roMissing.m_fn_roGetChild("deeper/still"), &Sound_CTableNode::s_fn_roGetEmpty());
    EXPECT_EQ(roMissing.m_fn_strGetText(), "");
    EXPECT_EQ(poRoot->m_fn_strGetAttribute("missing"), "");
    // With two matches the valid indexes are 0 and 1, so 2 is just past the end.
    EXPECT_EQ(poRoot->m_fn_poFindChild("a", 2), nullptr);
    EXPECT_EQ(poRoot->m_fn_poFindChild("a", -1), nullptr);
    EXPECT_EQ(poRoot->m_fn_iGetNumChildren("missing"), 0);
    EXPECT_EQ(poRoot->m_fn_poFindChild("a/"), nullptr);
}

TEST(SoundTableNodeTest, NamesLongerThanTheLimitAreReportedAndFindNothing)
{
    Sound_CTableNode oRoot;
    // The limit is inclusive: a name of exactly this length is stored and found, and one more
    // character fails.
    const std::string strLimit(SOUND_TABLE_NAME_MAX, 'x');
    oRoot.m_fn_roAddChild(strLimit, "kept");
    EXPECT_EQ(oRoot.m_fn_roGetChild(strLimit).m_fn_strGetText(), "kept");
    LogCapture oLog;
    EXPECT_EQ(&oRoot.m_fn_roGetChild(strLimit + "x"), &Sound_CTableNode::s_fn_roGetEmpty());
    EXPECT_EQ(oRoot.m_fn_strGetAttribute(strLimit + "x"), "");
    EXPECT_TRUE(oLog.m_fn_bContains("Table node name too long"));
}

TEST(SoundTableNodeTest, TextReadsAsAnIntegerTheWayAtoiDoes)
{
    // Leading spaces and a sign are accepted and reading stops at the first non-digit, so "12abc"
    // gives 12; without digits the result is 0. Values beyond int clamp to its limits, a case the
    // C standard leaves undefined for atoi.
    const struct
    {
        const char* m_szText;
        int m_iValue;
    } aoCases[] = {
        {"42", 42},          {"  -7", -7},       {"+3", 3},       {"12abc", 12},
        {"abc", 0},          {"", 0},            {"-", 0},        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& roCase : aoCases)
        EXPECT_EQ(Sound_CTableNode(roCase.m_szText).m_fn_iGetInt(), roCase.m_iValue) << roCase.m_szText;
}
