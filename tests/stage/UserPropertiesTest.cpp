// The user-property texts of bloc models turned into typed extra data, and the tokenizer that
// reads them.
#include "scene/Node.h"
#include "stage/StageScene.h"
#include "stage/StringTokenizer.h"
#include "stage/UserProperties.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An object carrying a property text.
Scene_CObject* fnWithProperties(Scene_CObject* _poObject, const char* _szText)
{
    // The parser finds the text under this name. The buffer stays on the object after parsing, so
    // it counts as one entry in the sizes checked below.
    _poObject->AddExtraData(new Scene_CStringExtraData("UserPropBuffer", _szText));
    return _poObject;
}

// Null when the name is missing and also when its data has another type, so a check for a value
// checks the type as well. The pointer leads into the object's own data and is good only while
// that data exists.
template <class T>
const T* fnValue(const Scene_CObject& _roObject, const char* _szName)
{
    const auto* poData = dynamic_cast<const Scene_TValueExtraData<T>*>(_roObject.GetExtraData(_szName));
    return poData != nullptr ? &poData->GetValue() : nullptr;
}

} // namespace

TEST(StringTokenizer, WordsBetweenRunsOfDelimiters)
{
    StringTokenizer oTokenizer("  width = 12.5\r\n\tlength");
    EXPECT_EQ(oTokenizer.NextToken(" ="), "width");
    // The first token skipped the two leading spaces and stopped right after "width", so the
    // space, the equal sign and the next space are left to skip: 3 characters.
    EXPECT_EQ(oTokenizer.SkipDelimiters(" ="), 3);
    EXPECT_EQ(oTokenizer.NextToken(" =\r\n\t"), "12.5");
    // The line break, the tab and "length" are still unread after "12.5".
    EXPECT_FALSE(oTokenizer.IsAtEnd());
    EXPECT_EQ(oTokenizer.NextToken(" =\r\n\t"), "length");
    EXPECT_TRUE(oTokenizer.IsAtEnd());
    // Reading on past the end is allowed: an empty token and 0 skipped characters.
    EXPECT_EQ(oTokenizer.NextToken(" "), "");
    EXPECT_EQ(oTokenizer.SkipDelimiters(" "), 0);
}

TEST(UserProperties, KnownNamesBecomeTypedExtraData)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szName;
        float m_fValue;
    };
    // Names without regard to case, with or without an equal sign, numbers as atof reads them.
    const SCase aoFloats[] = {{"width = 12.5", "width", 12.5f},   {"WIDTH 12.5", "width", 12.5f},
                              {"Length=3", "length", 3.0f},        {"building_max = 2.5m", "building_max", 2.5f},
                              {"building_min = tall", "building_min", 0.0f}, {"width = +4", "width", 4.0f}};
    for (const SCase& roCase : aoFloats)
    {
        Scene_TPointer<Scene_CObject> spObject = fnWithProperties(new Scene_CObject(), roCase.m_szText);
        EXPECT_TRUE(StageBuilder_ParseUserProperties(spObject.get()));
        const float* pfValue = fnValue<float>(*spObject, roCase.m_szName);
        // Stops before the value is read through a null pointer, and names the text that failed.
        ASSERT_NE(pfValue, nullptr) << roCase.m_szText;
        EXPECT_EQ(*pfValue, roCase.m_fValue) << roCase.m_szText;
    }

    // Two lines set both; a plain name carries no value; an older value of a name is replaced.
    Scene_TPointer<Scene_CObject> spObject =
        fnWithProperties(new Scene_CObject(), "priority = 2\r\nwidth = 10\nbuilding\ninstance = tree::oak\nslope_max 7.9");
    // An older value, there before the parsing: it must give way to the 2 of the text, not stand
    // beside it.
    spObject->AddExtraData(new Scene_CIntegerExtraData("priority", 5));
    StageBuilder_ParseUserProperties(spObject.get());
    EXPECT_EQ(*fnValue<std::int32_t>(*spObject, "priority"), 2);
    EXPECT_EQ(*fnValue<float>(*spObject, "width"), 10.0f);
    // An integer property drops the fraction: 7.9 becomes 7, not 8.
    EXPECT_EQ(*fnValue<std::int32_t>(*spObject, "slope_max"), 7);
    EXPECT_EQ(*spObject->GetStringExtraData("instance"), "tree::oak");
    EXPECT_NE(spObject->GetExtraData("building"), nullptr);
    // The buffer, priority, width, building, instance, slope_max: one of each.
    EXPECT_EQ(spObject->GetExtraDataSize(), 6);
}

TEST(UserProperties, UnknownNamesAndMissingValuesChangeNothing)
{
    CReports oReports;
    const char* const aszTexts[] = {"colour = red", "instance", "width = 3 instance  \n", ""};
    // The buffer alone counts 1. Only the third text reaches 2, because its width is kept even
    // though the instance after it has no value.
    const int aiSizes[] = {1, 1, 2, 1};
    for (std::size_t i = 0; i < std::size(aszTexts); ++i)
    {
        Scene_TPointer<Scene_CObject> spObject = fnWithProperties(new Scene_CObject(), aszTexts[i]);
        StageBuilder_ParseUserProperties(spObject.get());
        EXPECT_EQ(spObject->GetExtraDataSize(), aiSizes[i]) << aszTexts[i];
        EXPECT_EQ(spObject->GetExtraData("instance"), nullptr) << aszTexts[i];
    }
    // From the second and third texts, which both end after "instance"; the unknown name and the
    // empty text raise no such report.
    EXPECT_EQ(oReports.m_fn_uiCount("can not read value of instance"), 2u);
    // No text at all: nothing to do.
    Scene_TPointer<Scene_CObject> spBare = new Scene_CObject();
    EXPECT_TRUE(StageBuilder_ParseUserProperties(spBare.get()));
    EXPECT_EQ(spBare->GetExtraDataSize(), 0);
}

TEST(UserProperties, TheTreeWalkAndTheDeformationOfAWholeSubtree)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CNode* poBridge = new Scene_CNode();
    Scene_CGeometry* poDeck = new Scene_CGeometry(12);
    Scene_CObject* poRail = fnWithProperties(new Scene_CObject(), "length = 40");
    // An older deformation on the child, which the one from the bridge above it has to replace.
    poRail->AddExtraData(new Scene_CStringExtraData("deformation", "old"));
    poBridge->AttachChild(poDeck);
    poBridge->AttachChild(poRail);
    spRoot->AttachChild(fnWithProperties(poBridge, "deformation = bend\nAO_Root"));
    spRoot->AttachChild(fnWithProperties(new Scene_CObject(), "width 6"));

    StageBuilder_ReadUserPropsTree(spRoot.get());
    // A deformation goes down from the node that carries it, never up to its parent.
    EXPECT_EQ(spRoot->GetStringExtraData("deformation"), nullptr);
    // The bridge itself, a child without a text of its own and a child with one must all end up
    // with the same value.
    for (const Scene_CObject* poObject : {static_cast<Scene_CObject*>(poBridge), static_cast<Scene_CObject*>(poDeck), poRail})
    {
        ASSERT_NE(poObject->GetStringExtraData("deformation"), nullptr);
        EXPECT_EQ(*poObject->GetStringExtraData("deformation"), "bend");
    }
    EXPECT_EQ(poRail->GetExtraDataSize(), 3); // the buffer, length and one deformation
    EXPECT_EQ(*fnValue<float>(*poRail, "length"), 40.0f);
    EXPECT_EQ(*fnValue<float>(*spRoot->GetAt(1), "width"), 6.0f);

    // The stage build strips the same names from geometry again.
    poDeck->AddExtraData(new Scene_CFloatExtraData("width", 7.0f));
    poDeck->AddExtraData(new Scene_CExtraData("NiOptimizeKeep"));
    StageScene_fnApplyToNodesB(spRoot.get());
    // The deck held deformation, width and NiOptimizeKeep; the first two are removed and the last
    // one stays.
    EXPECT_EQ(poDeck->GetExtraDataSize(), 1);
    EXPECT_NE(poDeck->GetExtraData("NiOptimizeKeep"), nullptr);
}
