// The material kit builder (vzkit) run on the test kits' sources: the kit's scene as the mesh
// library reads it back, marker areas as the picture library finds them, the same bytes from
// the same input, and descriptions it refuses without writing anything.
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"
#include "mesh/WedgeFormat.h"
#include "picture/SpriteMap.h"
#include "picture/TgaPicture.h"
#include "support/CommandRun.h"
#include "support/ScratchFolder.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string fnReadFile(const fs::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oBytes;
    oBytes << oFile.rdbuf();
    return oBytes.str();
}

// The texture coordinates (left, top, right, bottom) of each area of the element.
std::vector<std::array<float, 4>> fnAreas(const Msh_Element& _roElement)
{
    std::vector<std::array<float, 4>> vecAreas;
    const int iFormat = _roElement.GetWedgeFormat();
    // Wedges are read in pairs, the first holding an area's left and top and the second its right
    // and bottom. Four wedges give the areas (0, 1) and (2, 3); a last wedge without a partner is
    // passed over.
    for (int w = 0; w + 1 < _roElement.GetNumWedges(); w += 2)
    {
        float afFirst[2], afSecond[2];
        // Where the texture coordinates lie in a wedge depends on the element's format, so they
        // are looked up by component and not at a fixed offset.
        Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(_roElement.GetWedge(w), iFormat, MSH_WEDGE_COMPONENT_UV), afFirst, 2);
        Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(_roElement.GetWedge(w + 1), iFormat, MSH_WEDGE_COMPONENT_UV), afSecond, 2);
        vecAreas.push_back({afFirst[0], afFirst[1], afSecond[0], afSecond[1]});
    }
    return vecAreas;
}

// Each test works on its own copy of the kit sources, so it may add pictures and descriptions
// without touching the originals.
class KitCommandTest : public ::testing::Test
{
protected:
    KitCommandTest()
    {
        // m_oSources is already set here, as member initializers run before the constructor's
        // body. The copy does not overwrite, so it throws if the files are already there: a test
        // must start in a folder without them.
        fs::copy(VZV_KIT_SOURCES, m_oSources, fs::copy_options::recursive);
    }
    // Writes the description beside the pictures it names, since the command is given only the
    // description's path and the output.
    SCommandRun m_fn_oRun(const std::string& _strDescription, const std::string& _strOutput = "out/kit.msh")
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool starts.
        std::ofstream(m_oSources / "kit.txt", std::ios::binary) << _strDescription;
        fs::create_directories(fs::path(_strOutput).parent_path());
        return fnRunCommand(std::string(VZKIT_PATH) + " " + (m_oSources / "kit.txt").string() + " " + _strOutput);
    }

    fs::path m_oSources = fs::current_path() / "sources";
    // The scenes are built on this block. They are locals of the test bodies, so they are gone
    // before the fixture releases it.
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "kit test"};
};

} // namespace

TEST_F(KitCommandTest, TheKitHoldsOnePictureEachInTheSpriteMapShapeAndReadsBack)
{
    // The character table belongs to the picture named before it: panel.tga has two areas and gets
    // the two characters, and button.tga gets no table.
    const SCommandRun oRun = m_fn_oRun("button.tga grid 2 1\npanel.tga rect 0 0 32 32 8 4 24 20\nchars AB\n");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_EQ(fnReadFile("out/kit/button.tga"), fnReadFile(m_oSources / "button.tga"));
    EXPECT_EQ(fnReadFile("out/kit/panel.idx"), "AB");
    EXPECT_FALSE(fs::exists("out/kit/button.idx"));

    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.LoadAsStored("out/kit.msh"), 0);
    ASSERT_EQ(oScene.GetNumTextures(), 2);
    ASSERT_EQ(oScene.GetNumMaterials(), 2);
    ASSERT_EQ(oScene.GetNumMeshes(), 2);
    // The texture's path is relative to the mesh's own folder, so it lacks the "out/" under which
    // the picture was written.
    EXPECT_STREQ(oScene.GetTexture(0)->GetFile(0), "kit/button.tga");
    EXPECT_STREQ(oScene.GetTexture(1)->GetName(), "panel");
    // An opaque 32-bit strip has binary alpha; the half-transparent panel blends.
    EXPECT_EQ(oScene.GetMaterial(0)->GetBlend(), 2);
    EXPECT_EQ(oScene.GetMaterial(1)->GetBlend(), 3);
    EXPECT_EQ(oScene.GetMaterial(1)->GetTexture(), 1);

    const Msh_Mesh& roButton = *oScene.GetMesh(0);
    EXPECT_STREQ(roButton.GetName(), "button");
    ASSERT_EQ(roButton.GetNumElements(), 1);
    const Msh_Element& roElement = *roButton.GetElement(0);
    EXPECT_EQ(roElement.GetMaterial(), 0);
    using TAreas = std::vector<std::array<float, 4>>;
    // One row of two cells splits the 128 x 64 picture at x = 64, which is 0.5.
    EXPECT_EQ(fnAreas(roElement), (TAreas{{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}}));
    float afCorner[3];
    // Wedge 1 is the right bottom corner of the first cell. Its position is the size of the whole
    // picture, 128 x 64, although the cell covers only half the width.
    Msh_fnGetWedgeFloats(roElement.GetWedge(1), afCorner, 3);
    EXPECT_EQ(afCorner[0], 128.0f);
    EXPECT_EQ(afCorner[1], 64.0f);
    // The rect numbers are left, top, right and bottom in pixels, not a width and height: in the
    // 32 x 32 panel, 8 4 24 20 becomes 8/32, 4/32, 24/32 and 20/32.
    EXPECT_EQ(fnAreas(*oScene.GetMesh(1)->GetElement(0)),
              (TAreas{{0.0f, 0.0f, 1.0f, 1.0f}, {0.25f, 0.125f, 0.75f, 0.625f}}));
}

TEST_F(KitCommandTest, MarkerAreasAreThoseOfThePictureSpriteMap)
{
    ASSERT_EQ(m_fn_oRun("icons.tga markers\n").m_iExitCode, 0);
    // Reads the same source picture through the picture library, so the expected areas do not come
    // from the kit builder.
    const Pic_CSpriteMap oMap((m_oSources / "icons.tga").string().c_str());
    ASSERT_EQ(oMap.m_fn_iGetNbQuads(), 2);
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.LoadAsStored("out/kit.msh"), 0);
    const std::vector<std::array<float, 4>> vecAreas = fnAreas(*oScene.GetMesh(0)->GetElement(0));
    ASSERT_EQ(vecAreas.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        const Pic_SQuad& roQuad = *oMap.m_fn_poGetQuad(i);
        // Compared exactly, without a tolerance: both sides must work out the fractions in the
        // same way.
        EXPECT_EQ(vecAreas[static_cast<std::size_t>(i)], (std::array<float, 4>{roQuad.m_fLeft, roQuad.m_fTop, roQuad.m_fRight, roQuad.m_fBottom}));
    }
    // (2, 3)-(20, 15) of 64 x 32.
    EXPECT_FLOAT_EQ(vecAreas[0][0], 2.0f / 64.0f);
    // Row 15 still belongs to the area, so the bottom edge is one further, at 16.
    EXPECT_FLOAT_EQ(vecAreas[0][3], 16.0f / 32.0f);
}

TEST_F(KitCommandTest, TheSameInputGivesTheSameBytes)
{
    // One picture for each way of giving areas: grid, rect and markers.
    const std::string strDescription = "button.tga grid 2 1\npanel.tga rect 0 0 32 32\nicons.tga markers\n";
    ASSERT_EQ(m_fn_oRun(strDescription, "first/kit.msh").m_iExitCode, 0);
    ASSERT_EQ(m_fn_oRun(strDescription, "second/kit.msh").m_iExitCode, 0);
    EXPECT_EQ(fnReadFile("first/kit.msh"), fnReadFile("second/kit.msh"));
    for (const char* szFile : {"button.tga", "panel.tga", "icons.tga"})
        EXPECT_EQ(fnReadFile(fs::path("first/kit") / szFile), fnReadFile(fs::path("second/kit") / szFile)) << szFile;
    // A second run over the first kit replaces it whole and leaves no temporary file.
    ASSERT_EQ(m_fn_oRun(strDescription, "first/kit.msh").m_iExitCode, 0);
    EXPECT_EQ(fnReadFile("first/kit.msh"), fnReadFile("second/kit.msh"));
    for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator("first"))
        EXPECT_NE(roEntry.path().extension(), ".tmp") << roEntry.path();
    // Three pictures and nothing else: the description has no chars line, so no .idx file is due.
    EXPECT_EQ(std::distance(fs::directory_iterator("first/kit"), fs::directory_iterator()), 3);
}

TEST_F(KitCommandTest, FaultsNameTheirLineAndWriteNothing)
{
    // A picture one pixel wider than a kit's pictures may be.
    constexpr int iWide = 1024 + 1;
    std::vector<std::uint32_t> vecWide(iWide * 2, 0xFF000000u);
    Pic_CTGA oWriter;
    // The picture must really be saved, or the case below would be refused for a missing file and
    // not for its size.
    ASSERT_EQ(oWriter.m_fn_eSave((m_oSources / "wide.tga").string().c_str(), 0, vecWide.data(), iWide, 2, Pic_eSaveFormat_32),
              Pic_eResult_OK);
    struct SCase
    {
        const char* m_szDescription;
        const char* m_szExpected;
    };
    const SCase aoCases[] = {
        {"button.tga grid 2 1\n# a comment\nmissing.tga grid 1 1\n", ":3: picture"},
        {"button.tga rect 0 0 129 64\n", ":1: area 0 0 129 64 is outside its picture of 128 x 64"},
        {"panel.tga rect 10 10 10 20\n", ":1: area"},
        {"\nwide.tga grid 1 1\n", ":2: picture wide.tga of 1025 x 2 is above 1024 x 1024"},
        {"button.tga grid 2\n", ":1: expected"},
        {"button.tga grid two 1\n", ":1: 'two' is not a whole number"},
        {"button.tga grid 2 1\nbutton.tga markers\n", ":2: picture button.tga is named twice"},
        {"../button.tga grid 1 1\n", ":1: '../button.tga' is not a picture file name"},
        {"chars abc\n", ":1: a character table"},
        {"button.tga markers\n", ":1: picture button.tga has no complete marker area"},
        {"# nothing\n", ":0: the description names no picture"},
    };
    for (const SCase& roCase : aoCases)
    {
        const SCommandRun oRun = m_fn_oRun(roCase.m_szDescription);
        EXPECT_EQ(oRun.m_iExitCode, 1) << roCase.m_szDescription;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szExpected), std::string::npos) << oRun.m_strOutput;
        // The cases share one output folder, so each must leave it without a kit. In the first
        // case button.tga is named correctly before the fault, and still nothing may be written.
        EXPECT_FALSE(fs::exists("out/kit.msh")) << roCase.m_szDescription;
        EXPECT_FALSE(fs::exists("out/kit")) << roCase.m_szDescription;
    }
    // A wrong command line gives 2, apart from the 1 of a refused description.
    EXPECT_EQ(fnRunCommand(std::string(VZKIT_PATH) + " only-one-argument").m_iExitCode, 2);
}
