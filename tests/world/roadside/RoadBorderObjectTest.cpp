// Border objects: the defaults, reading an element (keywords, numbers, constraints, kits,
// inheritance through copies), the required values and the spacing of copies along a run.
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "support/LogCapture.h"
#include "world/roadside/RoadBorderObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Shares one XML document and one log capture between the reads of a test. googletest builds a new
// fixture for each test, so reports do not carry over from one test to the next, but they do add
// up across the cases of a loop inside one test.
class RoadBorderObjectTest : public ::testing::Test
{
protected:
    // Reads "<object>" + _strTags + "</object>" into _roObject.
    bool m_fn_bRead(RoadBorderObject& _roObject, const std::string& _strTags, const char* _szKit = nullptr, bool _bGeneric = false)
    {
        // The joined string is a temporary that lives until the end of this statement, so the
        // pointer from c_str() holds during Parse but must not be kept after it.
        m_oDocument.Parse(("<object>" + _strTags + "</object>").c_str());
        return _roObject.ReadXml(m_oDocument.RootElement(), _szKit, _bGeneric);
    }
    // Adds the log's assertion prefix, so the tables below hold just the message text. The tests
    // that expect silence count the same prefix.
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }

    TiXmlDocument m_oDocument;
    LogCapture m_oLog;
};

// The required tags but the placement, and all of them.
const std::string s_strBase = "<name>barrier</name><model_name>barrier</model_name><size>1</size><priority>2</priority>"
                              "<frequency_street>1</frequency_street>";
// Built from s_strBase while the program starts up. Objects of one source file are initialised in
// the order they are defined, so this must stay below s_strBase.
const std::string s_strRequired = s_strBase + "<placement>uniform</placement>";

} // namespace

TEST_F(RoadBorderObjectTest, ReadsKeywordsNumbersAndDegrees)
{
    RoadBorderObject oObject;
    // ASSERT rather than EXPECT: if the read is refused, the field checks that follow would mean
    // nothing.
    ASSERT_TRUE(m_fn_bRead(oObject, s_strRequired + "<slope_max>90</slope_max><skins_per_street>max</skins_per_street>"
                                                    "<skins_per_city>3</skins_per_city><offset>2.5</offset><intersection>pivot</intersection>"
                                                    "<space policy=\"extend\">0.5</space><pivot_position>extremity</pivot_position>"
                                                    "<affinity_rang_2>0.75</affinity_rang_2><begin_object>barrier_begin</begin_object>"
                                                    "<skin_alternance>random</skin_alternance><small_gap_policy>extend</small_gap_policy>"));
    // Slopes are written in degrees and held in radians: 90 becomes pi / 2, about 1.571.
    EXPECT_FLOAT_EQ(oObject.m_fSlopeMax, static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(oObject.m_fSlopeMin, 0.0f);
    // The keyword "max" is held as -1, while a plain number such as the 3 of skins_per_city is
    // held as it is.
    EXPECT_EQ(oObject.m_iSkinsPerStreet, -1);
    EXPECT_EQ(oObject.m_iSkinsPerCity, 3);
    // One offset tag feeds two fields: a number selects the fixed method and also gives its
    // distance, here 2.5.
    EXPECT_EQ(oObject.m_eOffsetMethod, RoadBorderObject::eOffset_Fixed);
    EXPECT_FLOAT_EQ(oObject.m_fFixedOffset, 2.5f);
    EXPECT_EQ(oObject.m_eIntersection, RoadBorderObject::eIntersection_Pivot);
    EXPECT_EQ(oObject.m_eSpacePolicy, RoadBorderObject::eSpace_Extend);
    EXPECT_FLOAT_EQ(oObject.m_fSpace, 0.5f);
    EXPECT_EQ(oObject.m_ePivotPosition, RoadBorderObject::ePivot_Extremity);
    // The slot is not the number in the tag: affinity_rang_2 lands at index 3.
    EXPECT_FLOAT_EQ(oObject.m_afRankAffinity[3], 0.75f);
    // A begin or end object has a flag beside its name. No end_object tag was given, so that flag
    // stays false.
    EXPECT_TRUE(oObject.m_bHasBeginObject);
    EXPECT_EQ(oObject.m_strBeginObject, "barrier_begin");
    EXPECT_FALSE(oObject.m_bHasEndObject);
    EXPECT_EQ(oObject.m_eSkinAlternance, RoadBorderObject::eSkin_Random);
    EXPECT_EQ(oObject.m_eSmallGapPolicy, RoadBorderObject::eGap_Extend);
    // What no tag set keeps its default.
    EXPECT_FLOAT_EQ(oObject.m_fIncrustation, 0.1f);
    EXPECT_FLOAT_EQ(oObject.m_fNoiseStrength, 1.0f);
    EXPECT_EQ(oObject.m_ePlacementMethod, RoadBorderObject::eMethod_Deform);
    // A good read must also be a silent one: a value that was reported but still accepted would
    // fail here.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(RoadBorderObjectTest, PlacementAndOffsetKeywords)
{
    struct SCase
    {
        const char* m_szTags;
        RoadBorderObject::EPlacement m_ePlacement;
        RoadBorderObject::EOffsetMethod m_eOffset;
        float m_fFixed;
    };
    // The first two rows give no offset and so show its default, half the distance. "near" is no
    // method of its own but a fixed offset of 0, and the blank before 1.25 checks that leading
    // space does not stop a number from being read.
    const SCase aoCases[] = {
        {"<placement>sign_priority</placement>", RoadBorderObject::ePlacement_SignPriority, RoadBorderObject::eOffset_HalfDistance, 0.0f},
        {"<placement>sign_plot</placement>", RoadBorderObject::ePlacement_SignPlot, RoadBorderObject::eOffset_HalfDistance, 0.0f},
        {"<placement>finish_area_random</placement><offset>half_space</offset>", RoadBorderObject::ePlacement_FinishAreaRandom,
         RoadBorderObject::eOffset_HalfSpace, 0.0f},
        {"<placement>audience</placement><offset>near</offset>", RoadBorderObject::ePlacement_Audience, RoadBorderObject::eOffset_Fixed, 0.0f},
        {"<placement>chaotic</placement><offset> 1.25</offset>", RoadBorderObject::ePlacement_Chaotic, RoadBorderObject::eOffset_Fixed, 1.25f},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new object for each row, so that an offset or placement set by one row cannot make the
        // next one pass.
        RoadBorderObject oObject;
        // Starts from s_strBase, not s_strRequired, because each row brings its own placement tag.
        ASSERT_TRUE(m_fn_bRead(oObject, s_strBase + roCase.m_szTags)) << roCase.m_szTags;
        EXPECT_EQ(oObject.m_ePlacement, roCase.m_ePlacement) << roCase.m_szTags;
        EXPECT_EQ(oObject.m_eOffsetMethod, roCase.m_eOffset) << roCase.m_szTags;
        EXPECT_FLOAT_EQ(oObject.m_fFixedOffset, roCase.m_fFixed) << roCase.m_szTags;
    }
}

TEST_F(RoadBorderObjectTest, UnknownKeywordsRefuseTheObjectWithTheirText)
{
    struct SCase
    {
        const char* m_szTags;
        const char* m_szReport;
    };
    // The second row puts a valid constraint before the unknown one: one good value does not save
    // the object. The third expects the report to name the attribute as well as the tag, since the
    // bad word is in policy and not in the text of space.
    const SCase aoCases[] = {
        {"<intersection>Body</intersection>", "Border blocks Xml error : Unknown value \"Body\" for tag \"intersection\" in object barrier"},
        {"<constraint>hard_turn</constraint><constraint>sharp</constraint>",
         "Border blocks Xml error : Unknown value \"sharp\" for tag \"constraint\" in object barrier"},
        {"<space policy=\"stretch\">1</space>",
         "Border blocks Xml error : Unknown value \"stretch\" for attribute \"policy\" of tag \"space\" in object barrier"},
        {"<placement_method>bend</placement_method>", "Border blocks Xml error : Unknown value \"bend\" for tag \"placement_method\" in object barrier"},
    };
    for (const SCase& roCase : aoCases)
    {
        RoadBorderObject oObject;
        EXPECT_FALSE(m_fn_bRead(oObject, s_strRequired + roCase.m_szTags)) << roCase.m_szTags;
        // The log still holds the reports of earlier rows. The check stays sharp because the
        // expected texts all differ, so a new row needs a text of its own.
        EXPECT_TRUE(m_fn_bRaised(roCase.m_szReport)) << roCase.m_szTags;
    }
    // The policy is read only with a space value.
    RoadBorderObject oObject;
    // The same unknown policy that was refused above with the value 1 passes here, because the tag
    // is empty.
    EXPECT_TRUE(m_fn_bRead(oObject, s_strRequired + "<space policy=\"stretch\"/>"));
}

TEST_F(RoadBorderObjectTest, ValidateRefusesEachMissingRequiredValue)
{
    struct SCase
    {
        std::string m_strTags;
        const char* m_szReport;
    };
    // Each row leaves out one of the six required tags and keeps the other five. Without a name
    // the report has no object to cite, so the first text is shorter than the rest.
    const SCase aoCases[] = {
        {"<model_name>m</model_name><size>1</size><priority>1</priority><frequency_street>1</frequency_street><placement>uniform</placement>",
         "Border blocks Xml error : name undefined."},
        {"<name>x</name><size>1</size><priority>1</priority><frequency_street>1</frequency_street><placement>uniform</placement>",
         "Border blocks Xml error : model undefined for object x."},
        {"<name>x</name><model_name>m</model_name><priority>1</priority><frequency_street>1</frequency_street><placement>uniform</placement>",
         "Border blocks Xml error : size undefined for object x."},
        {"<name>x</name><model_name>m</model_name><size>1</size><frequency_street>1</frequency_street><placement>uniform</placement>",
         "Border blocks Xml error : priority undefined for object x."},
        {"<name>x</name><model_name>m</model_name><size>1</size><priority>1</priority><placement>uniform</placement>",
         "Border blocks Xml error : frequency_street undefined for object x."},
        {"<name>x</name><model_name>m</model_name><size>1</size><priority>1</priority><frequency_street>1</frequency_street>",
         "Border blocks Xml error : placement undefined for object x."},
    };
    for (const SCase& roCase : aoCases)
    {
        RoadBorderObject oObject;
        EXPECT_FALSE(m_fn_bRead(oObject, roCase.m_strTags)) << roCase.m_szReport;
        EXPECT_TRUE(m_fn_bRaised(roCase.m_szReport)) << roCase.m_szReport;
    }
    // A generic object is not validated, but may not be named.
    RoadBorderObject oGeneric;
    // Size alone is enough here, though an ordinary object would be refused for its missing name,
    // model, priority, frequency and placement.
    EXPECT_TRUE(m_fn_bRead(oGeneric, "<size>1</size>", nullptr, true));
    EXPECT_FALSE(m_fn_bRead(oGeneric, "<name>x</name>", nullptr, true));
    EXPECT_TRUE(m_fn_bRaised("Border blocks Xml error : Generic objects can not have a \"name\" tag"));
}

TEST_F(RoadBorderObjectTest, CopiesKeepConstraintsAndOwnTagsAddBits)
{
    RoadBorderObject oGeneric;
    ASSERT_TRUE(m_fn_bRead(oGeneric, "<model_name>tape</model_name><size>0.5</size><constraint>one_side</constraint>"
                                     "<constraint>weather_good</constraint><distance>7</distance>",
                           nullptr, true));
    // Inheritance is a plain copy followed by a second read on the copy. The values read from the
    // generic object act as defaults that the object's own tags then change.
    RoadBorderObject oObject(oGeneric);
    // Gives no model_name or size, so the read passes validation just because the copy already
    // holds them.
    ASSERT_TRUE(m_fn_bRead(oObject, "<name>tape</name><priority>3</priority><frequency_street>0.5</frequency_street>"
                                    "<placement>continuous</placement><constraint>hard_turn</constraint>"));
    // Constraint tags add bits to the inherited mask and do not replace it: two bits from the
    // generic object and one of its own.
    EXPECT_EQ(oObject.m_uiConstraints, RoadBorderObject::eConstraint_OneSide | RoadBorderObject::eConstraint_WeatherGood | RoadBorderObject::eConstraint_HardTurn);
    EXPECT_EQ(oObject.m_strModelName, "tape");
    EXPECT_FLOAT_EQ(oObject.m_fSize, 0.5f);
    EXPECT_FLOAT_EQ(oObject.m_fDistance, 7.0f);
    // Reading into the copy must leave the source as it was, since other objects may be copied
    // from it.
    EXPECT_EQ(oGeneric.m_uiConstraints, RoadBorderObject::eConstraint_OneSide | RoadBorderObject::eConstraint_WeatherGood);
}

TEST_F(RoadBorderObjectTest, ExclusiveKitsKeepTheObjectOffOtherKits)
{
    const std::string strTags = s_strRequired + "<exclusive_kit>alpine</exclusive_kit><exclusive_kit>plain</exclusive_kit>";
    struct SCase
    {
        const char* m_szKit;
        bool m_bRead;
    };
    // Without a kit the exclusive list does not apply. With one, any name in the list will do, and
    // case counts: "Plain" does not match "plain".
    const SCase aoCases[] = {{nullptr, true}, {"plain", true}, {"alpine", true}, {"mediterranean", false}, {"Plain", false}};
    for (const SCase& roCase : aoCases)
    {
        RoadBorderObject oObject;
        EXPECT_EQ(m_fn_bRead(oObject, strTags, roCase.m_szKit), roCase.m_bRead) << (roCase.m_szKit ? roCase.m_szKit : "no kit");
    }
    // Being kept off a kit returns false like an error does, but without a report. This count is
    // what tells the two apart.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(RoadBorderObjectTest, SpacingOfTheFirstCopy)
{
    // The fields are set by hand, without a read, so the results depend on these numbers and the
    // defaults alone.
    RoadBorderObject oCenter;
    oCenter.m_eOffsetMethod = RoadBorderObject::eOffset_Center;
    oCenter.m_fLength = 4.0f;
    oCenter.m_fSpace = 1.0f;
    // n = 3 whole steps in 16, rest 1: 0.5 + 0.5 + 2.
    EXPECT_FLOAT_EQ(oCenter.ComputeSpacing(20.0f), 3.0f);

    RoadBorderObject oOther = oCenter;
    oOther.m_fDistance = 10.0f;
    oOther.m_eOffsetMethod = RoadBorderObject::eOffset_HalfDistance;
    // Half the distance plus half the length: 10 / 2 + 4 / 2 = 7.
    EXPECT_FLOAT_EQ(oOther.ComputeSpacing(20.0f), 7.0f);
    oOther.m_eOffsetMethod = RoadBorderObject::eOffset_HalfSpace;
    // Half the space plus half the length: 1 / 2 + 4 / 2 = 2.5.
    EXPECT_FLOAT_EQ(oOther.ComputeSpacing(20.0f), 2.5f);
    oOther.m_eOffsetMethod = RoadBorderObject::eOffset_Fixed;
    oOther.m_fFixedOffset = 1.5f;
    // With the pivot at the extremity the half length of 2 is no longer added, so the fixed offset
    // comes back unchanged as 1.5.
    oOther.m_ePivotPosition = RoadBorderObject::ePivot_Extremity;
    EXPECT_FLOAT_EQ(oOther.ComputeSpacing(20.0f), 1.5f);

    // The random method draws from the unit's generator: the same seeding, the same offsets.
    oOther.m_eOffsetMethod = RoadBorderObject::eOffset_Random;
    RoadBorderObject_InitRandom();
    const float fFirst = oOther.ComputeSpacing(20.0f);
    // The generator must be released before it can be seeded again. The second start then has to
    // repeat the first draw.
    RoadBorderObject_ReleaseRandom();
    RoadBorderObject_InitRandom();
    EXPECT_FLOAT_EQ(oOther.ComputeSpacing(20.0f), fFirst);
    EXPECT_GE(fFirst, 0.0f);
    EXPECT_LE(fFirst, 10.0f);
    // The generator from the restart above is still alive, so this further call must be reported.
    RoadBorderObject_InitRandom();
    EXPECT_TRUE(m_fn_bRaised("unique random error"));
    // One release is enough even after the refused call, as starts are not counted. It also leaves
    // no generator behind for later tests in the same process.
    RoadBorderObject_ReleaseRandom();
    EXPECT_EQ(RoadBorderObject_GetRandom(), nullptr);
}

TEST_F(RoadBorderObjectTest, FittedSpacingAndExtents)
{
    RoadBorderObject oObject;
    oObject.m_fLength = 4.0f;
    oObject.m_fSpace = 1.0f;
    // Four copies fill 22 with gaps of (22 - 16) / 4.
    EXPECT_FLOAT_EQ(oObject.ComputeFittedSpacing(22.0f), 1.5f);
    // Not one copy fits: the whole run, so that nothing is placed in it.
    EXPECT_FLOAT_EQ(oObject.ComputeFittedSpacing(3.0f), 3.0f);

    float fBegin = 0.0f;
    float fEnd = 0.0f;
    // The extent starts at the given position and runs one length forward, 10 to 14. With the flag
    // set it runs backward instead, 6 to 10.
    ASSERT_TRUE(oObject.GetExtent(10.0f, false, fBegin, fEnd));
    EXPECT_FLOAT_EQ(fBegin, 10.0f);
    EXPECT_FLOAT_EQ(fEnd, 14.0f);
    ASSERT_TRUE(oObject.GetExtent(10.0f, true, fBegin, fEnd));
    EXPECT_FLOAT_EQ(fBegin, 6.0f);
    EXPECT_FLOAT_EQ(fEnd, 10.0f);
    oObject.m_eIntersection = RoadBorderObject::eIntersection_Pivot;
    // By its pivot alone the object still has an extent, but one of zero length, and the call
    // succeeds. Without intersection the call returns false, so callers must check the result
    // before using the two values.
    ASSERT_TRUE(oObject.GetExtent(10.0f, false, fBegin, fEnd));
    EXPECT_FLOAT_EQ(fEnd - fBegin, 0.0f);
    oObject.m_eIntersection = RoadBorderObject::eIntersection_None;
    EXPECT_FALSE(oObject.GetExtent(10.0f, false, fBegin, fEnd));
    EXPECT_FLOAT_EQ(oObject.GetHalfLength(), 2.0f);
}
