// Textures and materials of mesh scenes: file lists and their base folder, the older forms of
// both items, material stages and their stored words.
#include "MeshTestSupport.h"

#include "mesh/Material.h"
#include "mesh/Texture.h"

namespace {

using TextureMaterialTest = MeshFixture;

// Exercises the file lists of textures and the stages of materials, both set by hand and loaded
// from chunk bytes. A texture holds a base folder apart from each file name: loading takes the
// folder from the scene's path, and saving leaves it out. Materials are checked for their starting
// values, for clamped stage counts and for stage words that survive a load and a save unchanged.
// Bad indices and overlong texts are reported while the rest of the scene stays usable.
TEST_F(TextureMaterialTest, ATextureWithoutFilesStandsForNullTga)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Texture oTexture(&oScene);
    EXPECT_EQ(oTexture.GetNumFiles(), 1);
    EXPECT_STREQ(oTexture.GetFile(0), "Null.tga");
    EXPECT_EQ(oTexture.GetNumFiles(), 1);
    EXPECT_STREQ(oTexture.GetFullPath(0), "Null.tga");
}

TEST_F(TextureMaterialTest, FilesKeepTheirBaseFolderApartFromTheirNames)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Texture oTexture(&oScene);
    // The slots have to exist before files are set. Three slots allow indices 0 to 2, so the later
    // SetFile at 3 is refused and reported.
    oTexture.SetNumFiles(3);
    // The base and the name are joined only by GetFullPath; GetFile gives the name without the
    // folder.
    oTexture.SetFileWithBase("data/", "a.tga", 0);
    oTexture.SetFile("C:\\Textures\\B.TGA", 1);
    EXPECT_STREQ(oTexture.GetFullPath(0), "data/a.tga");
    EXPECT_STREQ(oTexture.GetFile(0), "a.tga");
    // Stored paths stay as written; a taken slot is kept.
    EXPECT_STREQ(oTexture.GetFile(1), "C:\\Textures\\B.TGA");
    oTexture.SetFile("other.tga", 1);
    EXPECT_STREQ(oTexture.GetFile(1), "C:\\Textures\\B.TGA");
    EXPECT_EQ(oTexture.GetFile(2), nullptr);
    oTexture.SetFile("late.tga", 3);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("incorrect file index _iFileIndex:3 m_iNumFiles:3"));

    // A copy keeps each file's base folder.
    Msh_Texture oCopy(&oScene);
    // The copy has to take the base along with the name. Otherwise file 0 would lose "data/" from
    // its full path or show it in GetFile.
    oCopy.CopyFrom(oTexture);
    EXPECT_STREQ(oCopy.GetFullPath(0), "data/a.tga");
    EXPECT_STREQ(oCopy.GetFile(0), "a.tga");
    EXPECT_STREQ(oCopy.GetFile(1), "C:\\Textures\\B.TGA");
}

TEST_F(TextureMaterialTest, LoadedFilesAreRelativeToTheBaseFolderAndSavedWithoutIt)
{
    // Two file entries in different forms: the text in chunk 69 is taken relative to the scene's
    // folder, the one in chunk 67 stays as written. A real file is written because Load works from
    // a path.
    fnWritePicFile("data/scene.msh", CChunkBytes()
                                        .m_fn_roOpenItem(2, 65, "tex")
                                        .m_fn_roArray(2)
                                        .m_fn_roOpen(66)
                                        .m_fn_roOpen(69)
                                        .m_fn_roText("a.tga")
                                        .m_fn_roClose()
                                        .m_fn_roClose()
                                        .m_fn_roOpen(66)
                                        .m_fn_roOpen(67)
                                        .m_fn_roText("fixed/b.tga")
                                        .m_fn_roClose()
                                        .m_fn_roOpen(68)
                                        .m_fn_roClose()
                                        .m_fn_roClose()
                                        .m_fn_roArrayEnd()
                                        .m_fn_vecCloseItem());
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.Load("data/scene.msh"), C_File_eError_OK);
    ASSERT_EQ(oScene.GetNumTextures(), 1);
    Msh_Texture* poTexture = oScene.GetTexture(0);
    EXPECT_STREQ(poTexture->GetName(), "tex");
    ASSERT_EQ(poTexture->GetNumFiles(), 2);
    // The folder part of "data/scene.msh" has become the base of the first file.
    EXPECT_STREQ(poTexture->GetFullPath(0), "data/a.tga");
    EXPECT_STREQ(poTexture->GetFile(0), "a.tga");
    EXPECT_STREQ(poTexture->GetFullPath(1), "fixed/b.tga");
    EXPECT_EQ(poTexture->IsCubeEnvironment(), 1);

    // Saved, both are written as relative files, with the cube mark.
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    Msh_Scene oAgain(&m_oBlock);
    // Loading the saved bytes under another folder shows that "data/" was not saved with them.
    ASSERT_EQ(m_fn_eLoadBytes(oAgain, vecSaved, "elsewhere/again.msh"), C_File_eError_OK);
    EXPECT_STREQ(oAgain.GetTexture(0)->GetFullPath(0), "elsewhere/a.tga");
    // The second path was fixed on the first load and is relative after the save, so a round trip
    // makes it follow the scene's folder.
    EXPECT_STREQ(oAgain.GetTexture(0)->GetFullPath(1), "elsewhere/fixed/b.tga");
    EXPECT_EQ(oAgain.GetTexture(0)->IsCubeEnvironment(), 1);
}

TEST_F(TextureMaterialTest, TheOlderTextureItemHoldsOnePathAndNoName)
{
    Msh_Scene oScene(&m_oBlock);
    // In form 64 the text follows the item header directly, with no array and no file chunk around
    // it. The name in the header is not taken over, so GetName gives null.
    ASSERT_EQ(m_fn_eLoadBytes(oScene, CChunkBytes().m_fn_roOpenItem(2, 64, "ignored").m_fn_roText("old.tga").m_fn_vecCloseItem()),
              C_File_eError_OK);
    ASSERT_EQ(oScene.GetNumTextures(), 1);
    EXPECT_EQ(oScene.GetTexture(0)->GetName(), nullptr);
    EXPECT_EQ(oScene.GetTexture(0)->GetNumFiles(), 1);
    EXPECT_STREQ(oScene.GetTexture(0)->GetFile(0), "old.tga");
}

TEST_F(TextureMaterialTest, ATextTooLongIsSkippedAndTheFileStillLoads)
{
    // 1100 characters are more than the reader's text buffer takes.
    const std::string strLong(1100, 'x');
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, CChunkBytes()
                                          .m_fn_roOpenItem(2, 65, "tex")
                                          .m_fn_roArray(1)
                                          .m_fn_roOpen(66)
                                          .m_fn_roOpen(69)
                                          .m_fn_roText(strLong.c_str())
                                          .m_fn_roClose()
                                          .m_fn_roClose()
                                          .m_fn_roArrayEnd()
                                          .m_fn_vecCloseItem()),
              C_File_eError_OK);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("buffer too small"));
    // The texture itself exists, but its one file has no path. The load result alone does not
    // reveal this; only the report does.
    EXPECT_EQ(oScene.GetTexture(0)->GetFullPath(0), nullptr);
}

TEST_F(TextureMaterialTest, StageCountsAreClampedAndStagesStartAsDocumented)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Material oMaterial(&oScene);
    EXPECT_EQ(oMaterial.GetNumStages(), 1);
    EXPECT_EQ(oMaterial.GetBlend(), 0);
    // The first stage starts with 3 as its second argument and the later ones with 4. The loop
    // runs to MSH_NUM_MATERIAL_STAGES, so raising that constant needs more entries here.
    const int aiSecondArguments[] = {3, 4, 4};
    for (int i = 0; i < MSH_NUM_MATERIAL_STAGES; ++i)
    {
        EXPECT_EQ(oMaterial.GetStage(i)->GetFlag1(), 1);
        EXPECT_EQ(oMaterial.GetStage(i)->GetFlag2(), aiSecondArguments[i]);
    }
    // Pairs of the count asked for and the count expected: 7 is cut to 3 and -1 is raised to 0.
    // The last pair leaves all three stages in use, so index 3 below is just past the end.
    const int aiAsked[][2] = {{7, 3}, {-1, 0}, {2, 2}, {3, 3}};
    for (const auto& roAsked : aiAsked)
    {
        oMaterial.SetNumStages(roAsked[0]);
        EXPECT_EQ(oMaterial.GetNumStages(), roAsked[1]) << roAsked[0];
    }
    // A bad index gives the first stage and not null, so a caller can go on using the pointer but
    // may change the wrong stage.
    EXPECT_EQ(oMaterial.GetStage(3), oMaterial.GetStage(0));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("incorrect stage index 3"));
    oMaterial.SetName("first");
    // Naming a second time replaces the first name, though it is reported.
    oMaterial.SetName("second");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("reallocation"));
    EXPECT_STREQ(oMaterial.GetName(), "second");
}

TEST_F(TextureMaterialTest, TheOlderMaterialFormDrawsOneTextureWithStageBlendFour)
{
    struct SCase
    {
        const char* m_szCase;
        bool m_bWrapChunk;
        int m_iWrap;
    };
    const SCase aoCases[] = {{"texture alone", false, 0}, {"texture and wrapping", true, 1}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        CChunkBytes oBytes;
        // There is no stage chunk in this form. Chunk 51 gives the texture, and the loader makes a
        // single stage from it with blend 4 and the arguments 1 and 3 that a first stage starts
        // with.
        oBytes.m_fn_roOpenItem(3, 48, "old").m_fn_roIntChunk(51, 2);
        // The one value 3 turns on wrapping in both directions; without the chunk both stay 0.
        if (roCase.m_bWrapChunk)
            oBytes.m_fn_roIntChunk(52, 3);
        Msh_Scene oScene(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oScene, oBytes.m_fn_vecCloseItem()), C_File_eError_OK);
        ASSERT_EQ(oScene.GetNumMaterials(), 1);
        const Msh_Material* poMaterial = oScene.GetMaterial(0);
        EXPECT_STREQ(poMaterial->GetName(), "old");
        EXPECT_EQ(poMaterial->GetNumStages(), 1);
        const Msh_CMaterialStage* poStage = poMaterial->GetStage(0);
        EXPECT_EQ(poStage->GetTexture(), 2);
        EXPECT_EQ(poStage->GetBlend(), 4);
        EXPECT_EQ(poStage->GetFlag1(), 1);
        EXPECT_EQ(poStage->GetFlag2(), 3);
        EXPECT_EQ(poStage->GetWrapU(), roCase.m_iWrap);
        EXPECT_EQ(poStage->GetWrapV(), roCase.m_iWrap);
    }
}

TEST_F(TextureMaterialTest, StageWordsAreReadAndWrittenBackAlike)
{
    // Builds the same layout for any number of stages, so one function serves as the input, as the
    // expected output of the writer and as the file with too many stages.
    const auto fnFile = [](int _iNumStages) {
        CChunkBytes oBytes;
        oBytes.m_fn_roOpenItem(3, 48, "m").m_fn_roIntChunk(49, 6).m_fn_roOpen(53).m_fn_roArray(
            static_cast<std::uint32_t>(_iNumStages));
        // Stage i gets texture 5 + i, which shows whether stages land in their own slots. The
        // other values are alike in each stage.
        for (int i = 0; i < _iNumStages; ++i)
            oBytes.m_fn_roOpen(144)
                .m_fn_roIntChunk(145, 5 + i)
                .m_fn_roIntChunk(146, 5)
                .m_fn_roOpen(147)
                .m_fn_roBytes({1, 4, 9, 2})
                .m_fn_roClose()
                .m_fn_roClose();
        return oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_vecCloseItem();
    };
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, fnFile(2)), C_File_eError_OK);
    const Msh_Material* poMaterial = oScene.GetMaterial(0);
    EXPECT_EQ(poMaterial->GetBlend(), 6);
    ASSERT_EQ(poMaterial->GetNumStages(), 2);
    // The second stage has texture 5 + 1 = 6. Its four bytes 1, 4, 9, 2 come back as first
    // argument, second argument, blend and cube, in that order.
    const Msh_CMaterialStage* poStage = poMaterial->GetStage(1);
    EXPECT_EQ(poStage->GetTexture(), 6);
    EXPECT_EQ(poStage->GetFlag1(), 1);
    EXPECT_EQ(poStage->GetFlag2(), 4);
    EXPECT_EQ(poStage->GetBlend(), 9);
    EXPECT_EQ(poStage->GetCube(), 2);
    // Chunk 146 holds 5, binary 101: wrapping in U and the bias read 1, wrapping in V reads 0.
    EXPECT_EQ(poStage->GetWrapU(), 1);
    EXPECT_EQ(poStage->GetWrapV(), 0);
    EXPECT_EQ(poStage->GetBias(), 1);
    // The writer makes the same bytes.
    EXPECT_EQ(m_fn_vecSave(oScene), fnFile(2));

    // Stages past the third are reported and dropped.
    Msh_Scene oFive(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oFive, fnFile(5)), C_File_eError_OK);
    EXPECT_EQ(oFive.GetMaterial(0)->GetNumStages(), 3);
    // The last stage kept still has its own texture, 5 + 2 = 7, so the dropped stages did not
    // overwrite it.
    EXPECT_EQ(oFive.GetMaterial(0)->GetStage(2)->GetTexture(), 7);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("incorrect stage index 3"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("incorrect stage index 4"));
}

} // namespace
