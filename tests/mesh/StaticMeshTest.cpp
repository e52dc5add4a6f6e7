// Static meshes, their elements and the wedge format.
#include "MeshTestSupport.h"

#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/WedgeFormat.h"

namespace {

using StaticMeshTest = MeshFixture;

// Checks wedges at three levels: the byte layout a format gives, the storage and search of wedges
// in an element, and the bounds, lights and elements of a mesh, built by hand or read from chunk
// bytes. The fixture tests build a scene on m_oBlock first and create elements or meshes on that
// scene. Refused input leaves a text in m_oReports, which the tests search. An element's format
// has to be settled before its wedges are allocated, because it fixes where each component lies.
TEST(MeshWedgeFormatTest, SizesAndOffsetsFollowThePresentComponents)
{
    // One row per combination of the three format bits. Position takes 12 bytes, normal 12, colour
    // 4 and uv 8, so format 5 (normal and uv) has 12 + 12 + 8 = 32. An absent component still has
    // an offset, the place where it would start: in format 5 colour gives 24, the same as uv. An
    // offset therefore does not prove that the component is present.
    struct SCase
    {
        int m_iFormat;
        int m_iSize;
        int m_iNormal;
        int m_iColor;
        int m_iUV;
    };
    // Position, then normal (4), colour (2) and uv (1) when present.
    const SCase aoCases[] = {
        {0, 12, 12, 12, 12}, {1, 20, 12, 12, 12}, {2, 16, 12, 12, 16}, {3, 24, 12, 12, 16},
        {4, 24, 12, 24, 24}, {5, 32, 12, 24, 24}, {6, 28, 12, 24, 28}, {7, 36, 12, 24, 28},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iFormat);
        EXPECT_EQ(Msh_Scene::GetWedgeSize(roCase.m_iFormat), roCase.m_iSize);
        EXPECT_EQ(Msh_Scene::GetWedgeOffset(roCase.m_iFormat, MSH_WEDGE_POSITION), 0);
        EXPECT_EQ(Msh_Scene::GetWedgeOffset(roCase.m_iFormat, MSH_WEDGE_COMPONENT_NORMAL), roCase.m_iNormal);
        EXPECT_EQ(Msh_Scene::GetWedgeOffset(roCase.m_iFormat, MSH_WEDGE_COMPONENT_COLOR), roCase.m_iColor);
        EXPECT_EQ(Msh_Scene::GetWedgeOffset(roCase.m_iFormat, MSH_WEDGE_COMPONENT_UV), roCase.m_iUV);
        // Holds the largest wedge, format 7 with 12 + 12 + 4 + 8 bytes. Only addresses are
        // compared, so the bytes need no values.
        unsigned char acWedge[36];
        EXPECT_EQ(Msh_Scene::GetWedgeComponent(acWedge, roCase.m_iFormat, MSH_WEDGE_COMPONENT_UV), acWedge + roCase.m_iUV);
    }
    // 5 is 4 + 1, so the normal bit is set and the colour bit is not. The answer is 1 and not the
    // masked value 4.
    EXPECT_EQ(Msh_Scene::HasWedgeFlag(5, 4), 1);
    EXPECT_EQ(Msh_Scene::HasWedgeFlag(5, 2), 0);
}

TEST_F(StaticMeshTest, SetWedgeStoresTheComponentsOfTheFormat)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Element oElement(&oScene);
    // A new element starts with colour and uv, 2 + 1. SetNormals adds 4 and makes it 7, and it has
    // to run before SetNumWedges because the format is frozen once wedges exist.
    EXPECT_EQ(oElement.GetWedgeFormat(), 3);
    oElement.SetNormals();
    EXPECT_EQ(oElement.HasNormals(), 1);
    oElement.SetNumWedges(1);
    Msh_CWedge oWedge;
    oWedge.m_afPosition[1] = 2.0f;
    oWedge.m_afNormal[2] = -1.0f;
    oWedge.m_acColor[0] = 10;
    oWedge.m_afUV[1] = 0.5f;
    oElement.SetWedge(0, oWedge);
    const std::uint8_t* pWedge = oElement.GetWedge(0);
    // In format 7 the normal starts at 12, colour at 24 and uv at 28. The second position float is
    // thus at 4, the third normal float at 12 + 8 = 20 and the second uv float at 28 + 4 = 32.
    EXPECT_EQ(Plat_fnReadF32(pWedge + 4), 2.0f);
    EXPECT_EQ(Plat_fnReadF32(pWedge + 20), -1.0f);
    EXPECT_EQ(pWedge[24], 10);
    // Byte 24 + 3 is the fourth colour byte. The test never sets it, so 255 is the starting value
    // of a fresh wedge.
    EXPECT_EQ(pWedge[27], 255);
    EXPECT_EQ(Plat_fnReadF32(pWedge + 32), 0.5f);
    // The format of an element with wedges cannot change under them.
    oElement.SetWedgeFormat(1);
    EXPECT_EQ(oElement.GetWedgeFormat(), 7);
    // With one wedge, index 1 is the first one past the end and gives null and a report.
    EXPECT_EQ(oElement.GetWedge(1), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no such wedge"));
}

TEST_F(StaticMeshTest, AddWedgeUniqueFindsTheFirstEqualWedge)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Element oElement(&oScene);
    Msh_CWedge oWedge;
    std::uint8_t acA[24];
    // Format 3 needs 12 + 4 + 8 = 24 bytes, which is the size of the buffer and the size passed to
    // AddWedgeUnique.
    oWedge.m_fn_vStore(acA, 3);
    EXPECT_EQ(oElement.AddWedgeUnique(acA, 24), 0);
    EXPECT_EQ(oElement.AddWedgeUnique(acA, 24), 0);
    EXPECT_EQ(oElement.GetNumWedges(), 1);
    EXPECT_EQ(oElement.GetWedgeCapacity(), 256);

    // Wedges written by other means are found too: two equal ones give the first.
    oElement.SetNumWedges(3);
    // SetNumWedges did not keep wedge 0: the search for acA now answers 1, and 24 zero bytes are
    // found at 0.
    oElement.SetWedge(1, oWedge);
    oElement.SetWedge(2, oWedge);
    EXPECT_EQ(oElement.AddWedgeUnique(acA, 24), 1);
    std::uint8_t acZero[24] = {};
    EXPECT_EQ(oElement.AddWedgeUnique(acZero, 24), 0);

    // 300 distinct wedges: the capacity doubles once the count reaches it less one.
    Msh_Element oMany(&oScene);
    // The x position alone makes each wedge distinct, so each call appends and returns its own
    // index. The first allocation of 256 doubles when the count reaches 255, and 512 would last
    // until 511.
    for (int i = 0; i < 300; ++i)
    {
        oWedge.m_afPosition[0] = static_cast<float>(i);
        oWedge.m_fn_vStore(acA, 3);
        ASSERT_EQ(oMany.AddWedgeUnique(acA, 24), i);
    }
    EXPECT_EQ(oMany.GetWedgeCapacity(), 512);
    // Wedge 17 was stored before the growth, so finding it shows that growing keeps both the data
    // and the search intact.
    oWedge.m_afPosition[0] = 17.0f;
    oWedge.m_fn_vStore(acA, 3);
    EXPECT_EQ(oMany.AddWedgeUnique(acA, 24), 17);
    // A size other than the 24 bytes of the element's format is refused with -1.
    EXPECT_EQ(oMany.AddWedgeUnique(acA, 20), -1);
}

TEST_F(StaticMeshTest, CenterMovesThePositionToTheBoxCentre)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Mesh oMesh(&oScene);
    Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
    poElement->SetNumWedges(3);
    // The box is taken axis by axis: minimum (0, 0, 0) and maximum (2, 4, 6), though no single
    // point lies on either corner. Its centre is (1, 2, 3).
    const float afPoints[3][3] = {{0, 4, 0}, {2, 0, 6}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i)
        poElement->SetWedgePosition(i, afPoints[i]);
    oMesh.ComputeBoundingBox();
    EXPECT_EQ(std::vector<float>(oMesh.GetMin(), oMesh.GetMin() + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(oMesh.GetMax(), oMesh.GetMax() + 3), (std::vector<float>{2, 4, 6}));
    // The centre goes into the mesh position and is taken off each wedge, so position plus wedge
    // stays the same. Wedge 1 goes from (2, 0, 6) to (1, -2, 3). The box is shifted as well,
    // without another ComputeBoundingBox.
    oMesh.Center();
    EXPECT_EQ(std::vector<float>(oMesh.GetPosition(), oMesh.GetPosition() + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(oMesh.GetMin(), oMesh.GetMin() + 3), (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(std::vector<float>(oMesh.GetMax(), oMesh.GetMax() + 3), (std::vector<float>{1, 2, 3}));
    float afMoved[3];
    poElement->GetWedgePosition(1, afMoved);
    EXPECT_EQ(std::vector<float>(afMoved, afMoved + 3), (std::vector<float>{1, -2, 3}));

    // An element without wedges is reported; the others still make the box.
    oMesh.AddElement();
    oMesh.ComputeBoundingBox();
    EXPECT_TRUE(m_oReports.m_fn_bSaw("bizarre"));
    EXPECT_EQ(oMesh.GetMax()[2], 3.0f);
}

TEST_F(StaticMeshTest, ElementsAndLightsOfAMesh)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Mesh oMesh(&oScene);
    for (int i = 0; i < 4; ++i)
    {
        // The material serves as a tag that tells the elements apart after removal. Only 0 and 2
        // get a face, which makes two faces in total.
        Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
        poElement->SetMaterial(i);
        if (i % 2 == 0)
            poElement->AddFace(0, 0, 0);
    }
    EXPECT_EQ(oMesh.GetElementCapacity(), 32);
    EXPECT_EQ(oMesh.GetTotalFaces(), 2);
    oMesh.RemoveEmptyElements();
    ASSERT_EQ(oMesh.GetNumElements(), 2);
    // The survivors keep their order and close the gaps: the element that was at 2 is now at 1. An
    // index taken before RemoveEmptyElements may name another element afterwards.
    EXPECT_EQ(oMesh.GetElement(0)->GetMaterial(), 0);
    EXPECT_EQ(oMesh.GetElement(1)->GetMaterial(), 2);
    EXPECT_EQ(oMesh.GetElement(2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no such element"));

    // A count above the limit is cut to 2 and reported, not refused.
    oMesh.SetNumLights(3);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("num lights 3 greater than max number of lights 2"));
    EXPECT_EQ(oMesh.GetNumLights(), 2);
    oMesh.SetLightIndex(1, 9);
    EXPECT_EQ(oMesh.GetLightIndex(1), 9);
    // Shrinking puts slot 1 out of range, so the 9 stored there is no longer returned.
    oMesh.SetNumLights(1);
    EXPECT_EQ(oMesh.GetLightIndex(1), -1);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("light index 1 greater than number of lights 2"));
}

// A mesh file of one mesh whose element holds the wedges and faces given.
TPicBytes fnOneElementFile(int _iNumWedges, std::initializer_list<std::uint16_t> _auiFaces, int _iNumLights = 0)
{
    CChunkBytes oBytes;
    oBytes.m_fn_roOpenItem(1, 16, "mesh").m_fn_roOpen(17).m_fn_roFloats({1, 2, 3}).m_fn_roClose();
    if (_iNumLights > 0)
    {
        // The light chunk is left out altogether for a count of 0. The values start at 10, so a
        // light's value cannot be mistaken for its index.
        oBytes.m_fn_roOpen(21).m_fn_roArray(static_cast<std::uint32_t>(_iNumLights));
        for (int i = 0; i < _iNumLights; ++i)
            oBytes.m_fn_roWord(static_cast<std::uint32_t>(10 + i));
        oBytes.m_fn_roArrayEnd().m_fn_roClose();
    }
    oBytes.m_fn_roOpen(20).m_fn_roArray(1).m_fn_roOpen(32).m_fn_roIntChunk(35, 4).m_fn_roOpen(34).m_fn_roArray(
        static_cast<std::uint32_t>(_iNumWedges));
    // Six words are 24 bytes, one wedge of format 3.
    for (int i = 0; i < _iNumWedges * 6; ++i)
        oBytes.m_fn_roWord(static_cast<std::uint32_t>(i));
    // Three indices make one face, so the array count is a third of the list. The list length must
    // be a multiple of three.
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roOpen(33).m_fn_roArray(static_cast<std::uint32_t>(_auiFaces.size() / 3));
    // Each index is written as two bytes, low byte first.
    for (const std::uint16_t uiIndex : _auiFaces)
        oBytes.m_fn_roBytes({static_cast<std::uint8_t>(uiIndex), static_cast<std::uint8_t>(uiIndex >> 8)});
    // The closing calls mirror the opening ones from the inside out: face array, 33, 32, element
    // array, 20. A chunk added above needs its close at the matching place.
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    return oBytes.m_fn_vecCloseItem();
}

TEST_F(StaticMeshTest, ElementsReadTheirWedgesAndFacesAndDropFacesBeyondTheWedges)
{
    struct SCase
    {
        const char* m_szCase;
        int m_iNumWedges;
        std::initializer_list<std::uint16_t> m_auiFaces;
        int m_iNumLights;
        int m_iFacesKept;
        int m_iLightsKept;
        const char* m_szReport;
    };
    // With 3 wedges the valid indices are 0 to 2. One index of 3 drops both faces of the element,
    // not just the second, while its wedges stay.
    const SCase aoCases[] = {
        {"faces within the wedges", 3, {0, 1, 2, 2, 1, 0}, 1, 2, 1, nullptr},
        {"a face beyond the wedges", 3, {0, 1, 2, 2, 1, 3}, 0, 0, 0, "its faces are dropped"},
        {"three lights", 2, {0, 1, 1}, 3, 1, 2, "num lights 3 greater than max number of lights 2"},
        {"no wedges", 0, {}, 0, 0, 0, "mesh mesh has element 0 without wedges"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // The reports live in the fixture and would pile up over the cases, so a case could
        // otherwise match a text left by an earlier one.
        m_oReports.m_fn_vClear();
        Msh_Scene oScene(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oScene, fnOneElementFile(roCase.m_iNumWedges, roCase.m_auiFaces, roCase.m_iNumLights)),
                  C_File_eError_OK);
        ASSERT_EQ(oScene.GetNumMeshes(), 1);
        const Msh_Mesh* poMesh = oScene.GetMesh(0);
        EXPECT_STREQ(poMesh->GetName(), "mesh");
        EXPECT_EQ(poMesh->GetPosition()[2], 3.0f);
        const Msh_Element* poElement = poMesh->GetElement(0);
        EXPECT_EQ(poElement->GetMaterial(), 4);
        EXPECT_EQ(poElement->GetNumWedges(), roCase.m_iNumWedges);
        EXPECT_EQ(poElement->GetNumFaces(), roCase.m_iFacesKept);
        EXPECT_EQ(poMesh->GetNumLights(), roCase.m_iLightsKept);
        if (roCase.m_iLightsKept > 0)
        {
            // Checks the last light kept: 10 for one light, and 11 when three were cut to two, so
            // the first ones are those that stay.
            EXPECT_EQ(poMesh->GetLightIndex(roCase.m_iLightsKept - 1), 10 + roCase.m_iLightsKept - 1);
        }
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
        }
        else
        {
            EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
        }
    }
}

} // namespace
