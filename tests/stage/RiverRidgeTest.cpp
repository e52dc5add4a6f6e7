// Rivers and mountain ridges: their elements read and written, editing, scaling and copies.
#include "stage/MountainRidge.h"
#include "stage/River.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// These tests take river and mountain ridge networks through reading, editing, scaling and
// copying, and judge the outcome by getters and by the exact text written back. The two helpers
// hang a network under a "stage" root, so the expected strings carry that root and its
// indentation. Ids come from registries that outlive a single network, so expected ids are asked
// from the objects and not written as constants. Where an error is expected, a CReports is created
// before the faulty call and its collected text is searched afterwards.
std::string fnWriteRivers(const CRiverNetwork& _roNetwork)
{
    return fnWriteElement("stage", [&](TiXmlElement& _roRoot) { _roNetwork.fnWriteXml(_roRoot); });
}

std::string fnWriteRidges(const CMountainRidgeNetwork& _roNetwork)
{
    return fnWriteElement("stage", [&](TiXmlElement& _roRoot) { _roNetwork.fnWriteXml(_roRoot); });
}

} // namespace

TEST(Rivers, ValuesAreWrittenAsWholeNumbersAndOnlyWhenSet)
{
    struct SCase
    {
        const char* m_szAttributes;
        const char* m_szWritten;
    };
    // The first row has no attributes and the last has only zeros; both must give a river element
    // with nothing but its ID.
    const SCase aoCases[] = {
        {"", ""},
        {R"( width="2.9")", R"( width="2")"},
        {R"( width="0.5")", R"( width="0")"},
        {R"( altitude="-12.7" width="30" depth="4.2")", R"( altitude="-12" width="30" depth="4")"},
        {R"( altitude="0" depth="0.0")", ""},
    };
    for (const SCase& roCase : aoCases)
    {
        CRiverNetwork oNetwork;
        std::map<int, int> mapIDs;
        oNetwork.fnReadXml(fnParse(std::string("<rivers><river ID=\"9\"") + roCase.m_szAttributes + "/></rivers>")->RootElement(),
                           mapIDs);
        // The ID in the expected text is the one the river holds after reading, so the row does
        // not count on the 9 from the input surviving.
        const std::string strExpected = "<stage>\n    <rivers>\n        <river ID=\"" +
                                        std::to_string(oNetwork.fnGetRiver(0)->fnGetID()) + "\"" + roCase.m_szWritten +
                                        "/>\n    </rivers>\n</stage>\n";
        EXPECT_EQ(fnWriteRivers(oNetwork), strExpected) << roCase.m_szAttributes;
    }
}

// Reading gives points new ids and fills mapIDs from the id in the text to the new one, so that
// other elements naming 40 or 41 can be translated.
TEST(Rivers, ReadingRenumbersThePoints)
{
    CReports oReports;
    CRiverNetwork oNetwork;
    std::map<int, int> mapIDs;
    // Elements with other names, here "other" and "canal", are passed over without ending the
    // reading. The point with ID 42 lacks y, so it is reported, not added and gets no entry in
    // mapIDs.
    oNetwork.fnReadXml(fnParse(R"(<rivers><river><point x="1.25" y="2" ID="40"/><other/><point x="3" y="4" ID="41"/>)"
                               R"(<point x="5" ID="42"/></river><canal/><river/></rivers>)")
                           ->RootElement(),
                       mapIDs);
    // The empty river counts as a river; "canal" does not.
    ASSERT_EQ(oNetwork.fnGetNumRivers(), 2);
    const CRiver* poRiver = oNetwork.fnGetRiver(0);
    ASSERT_EQ(poRiver->fnGetNumPoints(), 2);
    EXPECT_EQ(mapIDs.size(), 2u);
    EXPECT_EQ(mapIDs.at(40), poRiver->fnGetPointID(0));
    EXPECT_EQ(mapIDs.at(41), poRiver->fnGetPointID(1));
    // Each point carries the id of its river, which has to be the id given on reading.
    EXPECT_EQ(poRiver->fnGetPointItem(1)->fnGetRiverID(), poRiver->fnGetID());
    float fX = 0.0f, fY = 0.0f;
    EXPECT_TRUE(poRiver->fnGetPoint(0, fX, fY));
    EXPECT_EQ(fX, 1.25f);
    EXPECT_EQ(fY, 2.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute y in element point"));
    // Outside the river: reported, zeros.
    EXPECT_FALSE(poRiver->fnGetPoint(2, fX, fY));
    EXPECT_EQ(fX, 0.0f);
    EXPECT_EQ(poRiver->fnGetPointID(-1), 0);
    EXPECT_EQ(oNetwork.fnGetRiver(2), nullptr);
    // The three reports come from fnGetPoint(2), fnGetPointID(-1) and fnGetRiver(2). A negative
    // index is thus reported in the same words as one past the end.
    EXPECT_EQ(oReports.m_fn_uiCount("index too large"), 3u);
}

// The first argument is the id of a neighbour and the second says after (true) or before (false)
// it. Id 0 means no neighbour and appends.
TEST(Rivers, PointsAreAddedAfterOrBeforeTheirNeighbour)
{
    CReports oReports;
    CRiverNetwork oNetwork;
    CRiver* poRiver = oNetwork.fnNewRiver();
    const int iFirst = poRiver->fnFindOrAddPoint(0, true)->fnGetID();
    const int iLast = poRiver->fnFindOrAddPoint(0, true)->fnGetID();
    // The order grows from first, last to before, first, last, and the next call makes it before,
    // first, after, last.
    const int iBefore = poRiver->fnFindOrAddPoint(iFirst, false)->fnGetID();
    const int iAfter = poRiver->fnFindOrAddPoint(iFirst, true)->fnGetID();
    // An id that no point of the river has is reported, yet a point is still created and put at
    // the end, so the caller gets a usable pointer.
    const int iUnknown = poRiver->fnFindOrAddPoint(987654, true)->fnGetID();
    const std::vector<int> vecExpected = {iBefore, iFirst, iAfter, iLast, iUnknown};
    for (int i = 0; i < poRiver->fnGetNumPoints(); ++i)
        EXPECT_EQ(poRiver->fnGetPointID(i), vecExpected[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(oReports.m_fn_bRaised("River node 987654 not found (bFound)"));

    poRiver->fnRemovePoint(iAfter);
    EXPECT_EQ(poRiver->fnGetNumPoints(), 4);
    // Removing the same id again finds nothing and is reported.
    poRiver->fnRemovePoint(iAfter);
    EXPECT_TRUE(oReports.m_fn_bRaised("point not found " + std::to_string(iAfter)));

    // The id is read while the river is still in the network, for the registry lookup after the
    // removal.
    const int iRiver = poRiver->fnGetID();
    oNetwork.fnRemoveRiver(iRiver);
    EXPECT_EQ(oNetwork.fnGetNumRivers(), 0);
    EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRivers).fnGetMap().count(iRiver), 0u);
    // Removing a river must also release the ids of the points it still holds; iFirst was never
    // removed by itself.
    EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRiverPoints).fnGetMap().count(iFirst), 0u);
}

// Width and positions carry over to the copy, while the river and its points take new ids, since
// source and copy are registered side by side.
TEST(Rivers, ACopyHasFreshIdsAndTheSameShape)
{
    CRiverNetwork oSource;
    CRiver* poRiver = oSource.fnNewRiver();
    poRiver->fnSetWidth(12.0f);
    poRiver->fnFindOrAddPoint(0, true)->fnSetPosition({3.0f, 4.0f, 0.0f});
    CRiverNetwork oCopy;
    oCopy.fnCopyRivers(oSource);
    const CRiver* poCopy = oCopy.fnGetRiver(0);
    EXPECT_NE(poCopy->fnGetID(), poRiver->fnGetID());
    EXPECT_EQ(poCopy->fnGetWidth(), 12.0f);
    EXPECT_NE(poCopy->fnGetPointID(0), poRiver->fnGetPointID(0));
    // The point must name the copied river. Had the river id been copied along with the position,
    // it would still lead to the source.
    EXPECT_EQ(poCopy->fnGetPointItem(0)->fnGetRiverID(), poCopy->fnGetID());
    EXPECT_EQ(poCopy->fnGetPointItem(0)->fnGetPosition(), Scene_CPoint3(3.0f, 4.0f, 0.0f));
}

// A missing width is stored as 10000 and therefore written out, unlike a river's width, which
// stays zero and is omitted. A width that is given loses its fraction, 250.8 giving 250, and the
// "valley" element is not counted.
TEST(Ridges, ARidgeWithoutWidthKeepsAndWritesTenThousand)
{
    CMountainRidgeNetwork oNetwork;
    oNetwork.fnReadXml(fnParse("<mountain_ridges><mountain_ridge/><mountain_ridge width=\"250.8\"/><valley/></mountain_ridges>")
                           ->RootElement());
    ASSERT_EQ(oNetwork.fnGetNumMountainRidges(), 2);
    EXPECT_EQ(oNetwork.fnGetMountainRidge(0)->fnGetWidth(), 10000.0f);
    EXPECT_EQ(fnWriteRidges(oNetwork), "<stage>\n    <mountain_ridges>\n        <mountain_ridge width=\"10000\"/>\n"
                                       "        <mountain_ridge width=\"250\"/>\n    </mountain_ridges>\n</stage>\n");
}

// Reading skips children until the first mountain_top. From there on each child counts as a summit
// whatever its name, so "ignored" is dropped but "peak" becomes summit 1, giving three in all.
TEST(Ridges, SummitsAreReadFromTheFirstMountainTopOn)
{
    CReports oReports;
    CMountainRidgeNetwork oNetwork;
    oNetwork.fnReadXml(fnParse(R"(<mountain_ridges><mountain_ridge><ignored/>)"
                               R"(<mountain_top><point x="1" y="2" z="300"/><side1><point x="4" y="5" z="6"/></side1></mountain_top>)"
                               R"(<peak><point x="7" y="8"/><side0><point x="1" y="1" z="1"/></side0></peak>)"
                               R"(<mountain_top><point x="9" y="9" z="9"/><side0><point x="1"/></side0></mountain_top>)"
                               R"(</mountain_ridge></mountain_ridges>)")
                           ->RootElement());
    const CMountainRidge* poRidge = oNetwork.fnGetMountainRidge(0);
    ASSERT_EQ(poRidge->fnGetNumPoints(), 3);
    CMountainRidgeSide* poSide0 = nullptr;
    CMountainRidgeSide* poSide1 = nullptr;
    // A full summit with one side.
    EXPECT_EQ(poRidge->fnGetPoint(0)->fnGetPosition(), Scene_CPoint3(1.0f, 2.0f, 300.0f));
    // fnGetSides fills both pointers, with null for a side that does not exist.
    poRidge->fnGetPoint(0)->fnGetSides(poSide0, poSide1);
    EXPECT_EQ(poSide0, nullptr);
    ASSERT_NE(poSide1, nullptr);
    EXPECT_EQ(poSide1->fnGetPosition(), Scene_CPoint3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(poSide1->fnGetTop(), poRidge->fnGetPoint(0));
    // A summit whose point lacks z: at the origin, without sides.
    EXPECT_EQ(poRidge->fnGetPoint(1)->fnGetPosition(), Scene_CPoint3());
    // poSide1 still points to a side of the first summit here, so the null checked below shows
    // that fnGetSides overwrites old values. The side0 of this summit is complete in the input,
    // but it is not read once the summit's own point has failed.
    poRidge->fnGetPoint(1)->fnGetSides(poSide0, poSide1);
    EXPECT_EQ(poSide0, nullptr);
    EXPECT_EQ(poSide1, nullptr);
    // A side whose point lacks a coordinate stays at the origin.
    poRidge->fnGetPoint(2)->fnGetSides(poSide0, poSide1);
    // Unlike a summit's failed point, a failed side point does not drop the side: it exists, at
    // the origin.
    ASSERT_NE(poSide0, nullptr);
    EXPECT_EQ(poSide0->fnGetPosition(), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute z in element point"));
    EXPECT_TRUE(poRidge->fnIsFirstPoint(poRidge->fnGetPoint(0)));
    EXPECT_TRUE(poRidge->fnIsLastPoint(poRidge->fnGetPoint(2)));
    EXPECT_EQ(poRidge->fnGetPoint(3), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("index too large"));

    const std::string strWritten = fnWriteRidges(oNetwork);
    // The side1 element follows the summit's point directly, so the absent side0 leaves no empty
    // element behind. Coordinates are written with six decimals.
    EXPECT_NE(strWritten.find("<mountain_top>\n                <point x=\"1.000000\" y=\"2.000000\" z=\"300.000000\"/>\n"
                              "                <side1>\n                    <point x=\"4.000000\" y=\"5.000000\" z=\"6.000000\"/>"),
              std::string::npos)
        << strWritten;
    // Matches the former "peak": it is written as a mountain_top, and the closing tag right after
    // the point shows that it has no sides. The third summit cannot match, as its zero point lies
    // inside a side0.
    EXPECT_NE(strWritten.find("<point x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n            </mountain_top>"),
              std::string::npos)
        << strWritten;
}

// Scaling the summit by 2 doubles x and y of all three points and leaves every z alone, so heights
// do not change. The sides are reached through the summit; nobody scales them separately.
TEST(Ridges, ScalingMovesXAndYOfTheSummitAndItsSides)
{
    CMountainRidge oRidge;
    CMountainRidgeTop* poTop = oRidge.fnNewPoint();
    poTop->fnSetPosition({1.0f, 2.0f, 3.0f});
    poTop->fnCreateSide0()->fnSetPosition({4.0f, 5.0f, 6.0f});
    poTop->fnCreateSide1()->fnSetPosition({-1.0f, -2.0f, -3.0f});
    poTop->fnScale(2.0f);
    CMountainRidgeSide* poSide0 = nullptr;
    CMountainRidgeSide* poSide1 = nullptr;
    poTop->fnGetSides(poSide0, poSide1);
    EXPECT_EQ(poTop->fnGetPosition(), Scene_CPoint3(2.0f, 4.0f, 3.0f));
    EXPECT_EQ(poSide0->fnGetPosition(), Scene_CPoint3(8.0f, 10.0f, 6.0f));
    EXPECT_EQ(poSide1->fnGetPosition(), Scene_CPoint3(-2.0f, -4.0f, -3.0f));
}

// A clone belongs to the caller and has no owner until a ridge takes it. Its sides must be new
// objects whose top is the clone; sides shared with the source would point back to the wrong
// summit.
TEST(Ridges, ACopiedSummitOwnsNewSides)
{
    CMountainRidge oRidge;
    CMountainRidgeTop* poTop = oRidge.fnNewPoint();
    poTop->fnSetPosition({1.0f, 2.0f, 3.0f});
    poTop->fnCreateSide0()->fnSetPosition({4.0f, 5.0f, 6.0f});
    poTop->fnCreateSide1();
    const std::unique_ptr<CMountainRidgeTop> poCopy = poTop->fnClone();
    EXPECT_EQ(poCopy->fnGetOwner(), nullptr);
    EXPECT_EQ(poCopy->fnGetPosition(), poTop->fnGetPosition());
    CMountainRidgeSide* apoSource[2] = {};
    CMountainRidgeSide* apoCopy[2] = {};
    poTop->fnGetSides(apoSource[0], apoSource[1]);
    poCopy->fnGetSides(apoCopy[0], apoCopy[1]);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(apoCopy[i], nullptr);
        EXPECT_NE(apoCopy[i], apoSource[i]);
        EXPECT_EQ(apoCopy[i]->fnGetTop(), poCopy.get());
        EXPECT_EQ(apoSource[i]->fnGetTop(), poTop);
        EXPECT_EQ(apoCopy[i]->fnGetPosition(), apoSource[i]->fnGetPosition());
    }

    // Removing a summit tells the ridge's removal listeners; a stranger is reported.
    CReports oReports;
    oRidge.fnRemovePoint(poCopy.get());
    // The byte \xe9 is the accented e of Windows-1252, written as an escape so that the encoding
    // of the source file does not matter.
    EXPECT_TRUE(oReports.m_fn_bRaised("MountainRidgeTop non trouv\xe9"));
    oRidge.fnRemovePoint(poTop);
    EXPECT_EQ(oRidge.fnGetNumPoints(), 0);
}

// The second argument of fnAddTop is 1 for after the reference and 0 for before it; a null
// reference adds without a neighbour. The list grows from first, last to first, after, last and
// then before, first, after, last. New summits belong to the ridge and start without sides.
TEST(Ridges, SummitsAreAddedBesideTheirReferenceAndAStrangerAddsNothing)
{
    CReports oReports;
    CMountainRidge oRidge;
    CMountainRidgeTop* poFirst = oRidge.fnAddTop(nullptr, 0);
    CMountainRidgeTop* poLast = oRidge.fnAddTop(nullptr, 1);
    CMountainRidgeTop* poAfter = oRidge.fnAddTop(poFirst, 1);
    CMountainRidgeTop* poBefore = oRidge.fnAddTop(poFirst, 0);
    const std::vector<CMountainRidgeTop*> vecExpected = {poBefore, poFirst, poAfter, poLast};
    ASSERT_EQ(oRidge.fnGetNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(oRidge.fnGetPoint(i), vecExpected[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(oRidge.fnGetPoint(i)->fnGetOwner(), &oRidge);
        CMountainRidgeSide* apoSides[2] = {};
        oRidge.fnGetPoint(i)->fnGetSides(apoSides[0], apoSides[1]);
        EXPECT_EQ(apoSides[0], nullptr);
        EXPECT_EQ(apoSides[1], nullptr);
    }
    CMountainRidge oOther;
    // The reference belongs to another ridge, so there is no place to insert: null comes back and
    // the count stays at 4. This differs from rivers, where an unknown neighbour still adds a
    // point.
    EXPECT_EQ(oRidge.fnAddTop(oOther.fnNewPoint(), 1), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("MountainRidgeTop non trouv\xe9"));
    EXPECT_EQ(oRidge.fnGetNumPoints(), 4);
}

TEST(Ridges, RiversAndRidgesAnswerTheirOwnTypeNames)
{
    CRiverNetwork oRivers;
    CRiver* poRiver = oRivers.fnNewRiver();
    CMountainRidgeNetwork oRidges;
    CMountainRidge oRidge;
    CMountainRidgeTop* poTop = oRidge.fnNewPoint();
    // The names are asked through the base pointer, so a class that does not answer for itself
    // would show its parent's name.
    const std::pair<const IMovable*, const char*> aoCases[] = {
        {poRiver, "CRiver"},
        {poRiver->fnFindOrAddPoint(0, true), "CRiverItem"},
        {poTop, "CMountainRidgeTop"},
        {poTop->fnCreateSide0(), "CMountainRidgeSide"},
        {&oRidge, "CMountainRidge"},
        {&oRidges, "CMountainRidgeNetwork"},
    };
    for (const auto& [poItem, szName] : aoCases)
        EXPECT_STREQ(poItem->GetRTTI()->GetName(), szName);
}
