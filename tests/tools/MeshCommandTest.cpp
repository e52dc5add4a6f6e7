// The mesh scene tool's command (vzmsh): the description and the statistics of a saved scene,
// damaged files and wrong command lines.
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Scene.h"
#include "support/CommandRun.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string g_strVzmsh = VZMSH_PATH;

// A missing file reads as an empty string, so a test that expects text fails on its contents.
std::string fnReadText(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// A scene of one material and one static mesh of a triangle, made an animation, saved as
// "crowd PeopleAnims.msh": a name that loading for the game would change the blend of.
class MeshCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scene lives only until SetUp returns; the tests work on the saved file.
        Msh_Scene oScene(&m_oBlock);
        oScene.GetMaterial(oScene.AddMaterial("cloth"))->SetBlend(3);
        Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("flag"));
        Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
        poElement->SetNumWedges(3);
        for (int i = 0; i < 3; ++i)
        {
            // The corners are (0, 0), (1, 1) and (2, 0): not on one line, so the face has an area.
            const float afPosition[3] = {static_cast<float>(i), static_cast<float>(i % 2), 0.0f};
            poElement->SetWedgePosition(i, afPosition);
        }
        poElement->AddFace(0, 1, 2);
        // Comes after the wedge positions, from which the box is taken.
        poMesh->ComputeBoundingBox();
        oScene.MakeAnimationsFromMeshes();
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs the command
        // on a scene that was not saved.
        ASSERT_EQ(oScene.Save(m_strScene.c_str()), C_File_eError_OK);
    }

    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "Mesh command test block"};
    const std::string m_strScene = "crowd PeopleAnims.msh";
};

TEST_F(MeshCommand, DescribesAndCountsTheSceneAsStored)
{
    // The scene's name contains a space, so it is quoted for the shell.
    const SCommandRun oDescribe = fnRunCommand(g_strVzmsh + " describe '" + m_strScene + "' described.txt");
    EXPECT_EQ(oDescribe.m_iExitCode, 0) << oDescribe.m_strOutput;
    const std::string strText = fnReadText("described.txt");
    // As stored: the crowd blend (3 made 10 by a game load) is not applied.
    EXPECT_NE(strText.find("Material 0 : (blend:3,texture:0,"), std::string::npos) << strText;
    EXPECT_NE(strText.find("*** Animation[0]:flag duration:"), std::string::npos) << strText;
    // One face on three wedges, just as SetUp built it.
    EXPECT_NE(strText.find("-Element 0 faces:1 wedges:3 normal:0-\n"), std::string::npos) << strText;

    const SCommandRun oStats = fnRunCommand(g_strVzmsh + " stats '" + m_strScene + "' stats.txt");
    EXPECT_EQ(oStats.m_iExitCode, 0) << oStats.m_strOutput;
    // The whole file is compared, so the header, the tabs and the order of the columns are all
    // fixed: one face, three wedges and one element for flag.
    EXPECT_EQ(fnReadText("stats.txt"), "name\tnum faces\tnum wedges\tnum elements\nflag\t1\t3\t1\n");
}

TEST_F(MeshCommand, RefusesDamagedFilesAndWrongCommandLines)
{
    std::string strBytes = fnReadText(m_strScene);
    // Makes sure that half of the file is still a good piece of a scene, so that the cut one is
    // damaged and not merely empty.
    ASSERT_GT(strBytes.size(), 64u);
    strBytes.resize(strBytes.size() / 2);
    std::ofstream("cut.msh", std::ios::binary).write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    // Status 1 is a command that is understood but whose input cannot be read or whose output
    // cannot be written, as in a folder that does not exist. Status 2 is a wrong command line,
    // such as one without an output file or with an unknown verb.
    const struct
    {
        const char* m_szArguments;
        int m_iExitCode;
    } aoCases[] = {
        {"describe cut.msh out.txt", 1},
        {"stats cut.msh out.txt", 1},
        {"describe missing.msh out.txt", 1},
        {"describe 'crowd PeopleAnims.msh' 'no folder/out.txt'", 1},
        {"describe 'crowd PeopleAnims.msh'", 2},
        {"explain 'crowd PeopleAnims.msh' out.txt", 2},
        {"", 2},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szArguments);
        const SCommandRun oRun = fnRunCommand(g_strVzmsh + " " + roCase.m_szArguments);
        EXPECT_EQ(oRun.m_iExitCode, roCase.m_iExitCode) << oRun.m_strOutput;
        // Nothing in this test may create out.txt, so a single check after each run covers the
        // earlier ones too.
        EXPECT_FALSE(std::filesystem::exists("out.txt"));
    }
}

} // namespace
