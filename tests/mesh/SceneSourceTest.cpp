// The text sources of mesh files: the files the mesh tests use are built from their sources and
// dump back to the same text, floats keep their bits, a hand-written source builds a file the
// library loads, and a faulty source or a damaged file is refused with its place and writes
// nothing.
#include "MeshTestScenes.h"
#include "MeshTestSupport.h"

#include "SceneSource.h"

#include "support/CommandRun.h"

#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <cfloat>
#include <random>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SceneSourceTest = MeshFixture;

// The bytes are taken one for one, without a change of line ends or encoding, so comparing two
// texts compares the files byte for byte.
std::string fnReadText(const std::string& _strPath)
{
    const TPicBytes vecBytes = fnReadPicFile(_strPath);
    return std::string(vecBytes.begin(), vecBytes.end());
}

// Also used to put the word "before" into an output file ahead of a run that must fail, so that a
// later read shows whether the file was touched.
void fnWriteText(const std::string& _strPath, const std::string& _strText)
{
    fnWritePicFile(_strPath, TPicBytes(_strText.begin(), _strText.end()));
}

// Runs the tool as a process of its own. The arguments are joined on as they stand, without
// quoting. The tests expect the exit code 0 for work done, 1 for a source or file that is refused,
// and 2 for a wrong command line.
SCommandRun fnVzmsh(const std::string& _strArguments)
{
    return fnRunCommand(std::string(VZMSH_PATH) + " " + _strArguments);
}

// The bytes the chunk writer makes of a tree.
std::vector<BYTE> fnTreeBytes(const SMshSourceChunk& _roRoot, Mem_CBlock* _poBlock)
{
    // Two trees are compared through the bytes written for them, so the tests need no comparison
    // of the trees themselves. The pointer belongs to the saver, which is why the bytes are copied
    // out before the file is closed.
    Chk_CSave oSave(_poBlock);
    oSave.vOpenFile("tree", false, true);
    Msh_fnSaveChunks(_roRoot, oSave);
    const auto* pcBytes = static_cast<const BYTE*>(oSave.m_fn_pGetMemory());
    std::vector<BYTE> acBytes(pcBytes, pcBytes + oSave.m_fn_iGetSize());
    oSave.vCloseFile();
    return acBytes;
}

// A textured unit quad, written by hand: one texture, one material of one stage, one mesh of
// one element with four wedges (position, colour, uv) and two faces.
const std::vector<std::string> g_astrQuad = {
    "vzmsh 1",
    "scene \"Mesh export v1.0\"",
    "  textures",
    "    array 1",
    "      texture \"quad\"",
    "        array 1",
    "          file",
    "            relativepath",
    "              text \"quad.tga\"",
    "            end",
    "            # one plain file, not a cube",
    "",
    "          end",
    "        end",
    "      end",
    "    end",
    "  end",
    "  materials",
    "    array 1",
    "      material \"quad\"",
    "        blend",
    "          int 0",
    "        end",
    "        stages",
    "          array 1",
    "            stage",
    "              texture",
    "                int 0",
    "              end",
    "              flags",
    "                int 0",
    "              end",
    "              arguments",
    "                byte 1 3 0 0",
    "              end",
    "            end",
    "          end",
    "        end",
    "      end",
    "    end",
    "  end",
    "  meshes",
    "    array 1",
    "      mesh \"quad\"",
    "        position",
    "          float 0 0 0",
    "        end",
    "        min",
    "          float 0 0 0",
    "        end",
    "        max",
    "          float 1 1 0",
    "        end",
    "        lights",
    "          list 0",
    "          end",
    "        end",
    "        elements",
    "          array 1",
    "            element",
    "              material",
    "                int 0",
    "              end",
    "              wedges",
    "                list 4",
    "                  row 0.0 0.0 0.0 0xFFFFFFFF 0.0 1.0",
    "                  row 1.0 0.0 0.0 0xFFFFFFFF 1.0 1.0",
    "                  row 1.0 1.0 0.0 0xFFFFFFFF 1.0 0.0",
    "                  row 0.0 1.0 0.0 0xFFFFFFFF 0.0 0.0",
    "                end",
    "              end",
    "              faces",
    "                list 2",
    "                  row 0 1 2",
    "                  row 0 2 3",
    "                end",
    "              end",
    "            end",
    "          end",
    "        end",
    "      end",
    "    end",
    "  end",
    "end",
};

// Each line gets its newline, the last one too, so the entry at index n of the vector is line n +
// 1 of the source. The line numbers in the expected messages rest on this.
std::string fnJoin(const std::vector<std::string>& _astrLines)
{
    std::string strText;
    for (const std::string& strLine : _astrLines)
        strText += strLine + "\n";
    return strText;
}

// Ties three things together for each fixture: the scene filled in code, the mesh file and its
// text source. A change to one of them has to be made in the other two, or this test fails.
TEST_F(SceneSourceTest, TheFixturesBuiltFromTheirSourcesAreTheScenesOfTheTestsAndDumpToTheirSources)
{
    for (const bool bAnimations : {false, true})
    {
        const std::string strName = bAnimations ? "every-kind" : "static";
        SCOPED_TRACE(strName);
        Msh_Scene oScene(&m_oBlock);
        fnFillFuzzScene(oScene, bAnimations);
        const std::string strFixture = fnMeshFixture(strName.c_str());
        // Compared with an uncompressed save, since the fixtures are kept plain; the later steps
        // compare with the same bytes.
        EXPECT_EQ(fnReadPicFile(strFixture), m_fn_vecSave(oScene, false, "filled.msh"));

        const SCommandRun oDump = fnVzmsh("dump " + strFixture + " dumped.mshsrc");
        EXPECT_EQ(oDump.m_iExitCode, 0) << oDump.m_strOutput;
        // The kept source must match the dump to the last blank, so an edit to it has to keep the
        // form the tool itself writes, with no comments or spacing of its own.
        EXPECT_EQ(fnReadText("dumped.mshsrc"), fnReadText(std::string(MESH_SOURCE_DIR) + "/" + strName + ".mshsrc"));

        // Built twice, plain and compressed: the same bytes each time, the plain ones the file's.
        for (const char* szMode : {" --plain", ""})
        {
            // The mode without --plain must come last: second.msh is then the compressed file, and
            // it is loaded again further down.
            ASSERT_EQ(fnVzmsh("build dumped.mshsrc first.msh" + std::string(szMode)).m_iExitCode, 0);
            ASSERT_EQ(fnVzmsh("build dumped.mshsrc second.msh" + std::string(szMode)).m_iExitCode, 0);
            EXPECT_EQ(fnReadPicFile("first.msh"), fnReadPicFile("second.msh"));
        }
        // Built once more, because the compressed round has overwritten the plain files of the
        // first one.
        ASSERT_EQ(fnVzmsh("build dumped.mshsrc plain.msh --plain").m_iExitCode, 0);
        EXPECT_EQ(fnReadPicFile("plain.msh"), fnReadPicFile(strFixture));
        Msh_Scene oCompressed(&m_oBlock);
        ASSERT_EQ(oCompressed.LoadAsStored("second.msh"), C_File_eError_OK);
        // Compression must not change the content: the compressed file, loaded and saved plain,
        // gives the fixture's bytes again.
        EXPECT_EQ(m_fn_vecSave(oCompressed, false, "resaved.msh"), fnReadPicFile(strFixture));
    }
}

// Sends the values through the whole chain: a tree built by hand is written to bytes, parsed,
// turned into text, read back and written again. The first and the last bytes must be equal, which
// a single lost bit of a float would prevent.
TEST_F(SceneSourceTest, FloatsKeepTheirBitsInPayloadsAndRows)
{
    // Sixteen floats, a NaN with a payload of its own among them.
    const float afValues[] = {0.1f, 1e-38f, -0.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1.0f,
                              123456.7f, -3.25f, 0.0f, 2.5e-5f, 7.0f, 1e30f, -1e-30f, 0.0f};
    std::vector<BYTE> acBytes(sizeof afValues);
    for (std::size_t i = 0; i < std::size(afValues); ++i)
    {
        // The bits are copied and not converted, so that -0.0f and the smallest values go into the
        // buffer exactly as they are held.
        std::uint32_t uiBits;
        std::memcpy(&uiBits, &afValues[i], 4);
        // The last entry of the table only keeps the place. Its bits are set here to a NaN whose
        // payload is 0x1234, because a NaN made by a float constant would not carry a chosen
        // payload.
        if (i == 15)
            uiBits = 0x7FC01234u;
        // The lowest byte goes first, whatever the byte order of the machine: 1.0f, with the bits
        // 0x3F800000, becomes 00 00 80 3F.
        for (int b = 0; b < 4; ++b)
            acBytes[4 * i + static_cast<std::size_t>(b)] = static_cast<BYTE>(uiBits >> (8 * b));
    }
    // As the payload of an animation's matrix, and as the path's locators (a list of one float a
    // row).
    const auto fnChunk = [](unsigned int _uiId) {
        auto poChunk = std::make_unique<SMshSourceChunk>();
        poChunk->m_uiId = _uiId;
        return poChunk;
    };
    // Gives the child to the parent and returns a plain pointer to it, so that calls can be nested
    // to build a path. The child lives on the heap, and the pointer therefore stays good when the
    // piece is moved or the parent's body grows; the parent owns it.
    const auto fnAdd = [](SMshSourceChunk& _roParent, std::unique_ptr<SMshSourceChunk> _poChild, bool _bArray) {
        SMshSourcePiece oPiece;
        oPiece.m_eKind = _bArray ? SMshSourcePiece::eKind_Array : SMshSourcePiece::eKind_Chunk;
        // The reference has to be taken before the next line moves the pointer away and leaves
        // _poChild empty.
        SMshSourceChunk& roChild = *_poChild;
        oPiece.m_apoChunks.push_back(std::move(_poChild));
        _roParent.m_aoBody.push_back(std::move(oPiece));
        return &roChild;
    };
    SMshSourceChunk oRoot;
    // The inner call adds a plain chunk to the root, the outer one puts an item into an array
    // within it. The two differ only in the last argument, which picks the kind of the piece.
    SMshSourceChunk* poAnimation = fnAdd(*fnAdd(oRoot, fnChunk(8), false), fnChunk(176), true);
    // No kind is set, so the piece keeps its default one, which carries bare bytes without a count
    // of rows.
    SMshSourcePiece oPayload;
    oPayload.m_acBytes = acBytes;
    fnAdd(*poAnimation, fnChunk(181), false)->m_aoBody.push_back(std::move(oPayload));
    SMshSourcePiece oList;
    oList.m_eKind = SMshSourcePiece::eKind_List;
    // The count is in rows and not in bytes: 16 rows of one float for a buffer of 64 bytes.
    oList.m_uiCount = static_cast<std::uint32_t>(std::size(afValues));
    oList.m_acBytes = acBytes;
    fnAdd(*fnAdd(oRoot, fnChunk(4), false), fnChunk(90), false)->m_aoBody.push_back(std::move(oList));
    const std::vector<BYTE> acFile = fnTreeBytes(oRoot, &m_oBlock);

    std::string strError;
    // The parser gets nothing but the bytes, so the forms expected below, floats in one place and
    // rows in the other, come from where the chunks stand in the file.
    const auto poParsed = Msh_fnParseChunkBytes(acFile, &strError);
    ASSERT_NE(poParsed, nullptr) << strError;
    const std::string strText = Msh_fnWriteSource(*poParsed);
    // The same values are looked for in both forms, four to a line as the matrix and one to a row
    // as the locators. Minus zero must keep its sign, FLT_MAX needs its eight digits to read back
    // exactly, and the NaN is written as its bits because no decimal number could name its
    // payload.
    for (const char* szText : {"float 0.1 1e-38 -0 3.4028235e+38", " 0x7FC01234\n", "row 0.1\n", "row -0\n", "row 0x7FC01234\n"})
        EXPECT_NE(strText.find(szText), std::string::npos) << szText << "\n" << strText;
    const auto poRead = Msh_fnReadSource(strText, "floats", &strError);
    ASSERT_NE(poRead, nullptr) << strError << "\n" << strText;
    // Bytes are compared and not floats: 0 and -0 are equal as floats, which would hide a lost
    // sign, and a NaN is not equal even to itself.
    EXPECT_EQ(fnTreeBytes(*poRead, &m_oBlock), acFile) << strText;
}

TEST_F(SceneSourceTest, OlderFormsAreDumpedInTheCurrentFormAndSkippedSectionsAreNamed)
{
    // A texture of the older item holding one path, a chunk of the textures the library does not
    // read, and a section it does not know.
    CChunkBytes oFile;
    // The texture item holds its path directly, without the array of files that the current form
    // has. Chunk 99 stands inside the textures behind their array and chunk 77 directly in the
    // scene, so that both depths of skipping are met.
    oFile.m_fn_roOpen(0, "Mesh export v1.0")
        .m_fn_roOpen(2)
        .m_fn_roArray(1)
        .m_fn_roOpen(64)
        .m_fn_roText("old.tga")
        .m_fn_roClose()
        .m_fn_roArrayEnd()
        .m_fn_roIntChunk(99, 1)
        .m_fn_roClose()
        .m_fn_roIntChunk(77, 5)
        .m_fn_roClose();
    fnWritePicFile("old.msh", oFile.m_vecBytes);
    const SCommandRun oDump = fnVzmsh("dump old.msh old.mshsrc");
    // Skipping a chunk is no failure: the tool names what it leaves out and still ends with 0.
    EXPECT_EQ(oDump.m_iExitCode, 0) << oDump.m_strOutput;
    const std::string strSource = fnReadText("old.mshsrc");
    // The skipped chunks are named, with their place and size, on the error output and at the
    // head of the source.
    for (const char* szSkipped : {"scene/textures/chunk 99 (32 bytes)", "scene/chunk 77 (32 bytes)"})
    {
        // The two outputs word it differently: the message on the error output ends in "is skipped
        // and not written", while the source carries a comment line that begins with "# skipped,
        // not written:".
        EXPECT_NE(oDump.m_strOutput.find(std::string(szSkipped) + " is skipped and not written"), std::string::npos)
            << oDump.m_strOutput;
        EXPECT_NE(strSource.find("\n# skipped, not written: " + std::string(szSkipped) + "\n"), std::string::npos)
            << strSource;
    }
    // The indentation is part of what is looked for, so this also checks that the old path now
    // stands inside a file, in the array of a texture.
    EXPECT_NE(strSource.find("      texture\n"
                             "        array 1\n"
                             "          file\n"
                             "            relativepath\n"
                             "              text \"old.tga\"\n"),
              std::string::npos)
        << strSource;
    // A chunk line at the depth of the sections would be the unknown section written after all.
    EXPECT_EQ(strSource.find("\n  chunk"), std::string::npos) << strSource;
    ASSERT_EQ(fnVzmsh("build old.mshsrc new.msh --plain").m_iExitCode, 0);
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.LoadAsStored("new.msh"), C_File_eError_OK);
    ASSERT_EQ(oScene.GetNumTextures(), 1);
    // The way from the old form through the text into a new file must not lose the path.
    EXPECT_STREQ(oScene.GetTexture(0)->GetFile(0), "old.tga");
}

TEST_F(SceneSourceTest, AHandWrittenQuadBuildsAFileTheLibraryLoadsAsOneAnimationOfOneModule)
{
    fnWriteText("quad.mshsrc", fnJoin(g_astrQuad));
    // Built without --plain, so the library is given the compressed form here.
    const SCommandRun oBuild = fnVzmsh("build quad.mshsrc quad.msh");
    ASSERT_EQ(oBuild.m_iExitCode, 0) << oBuild.m_strOutput;

    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.Load("quad.msh"), C_File_eError_OK);
    // The answer OK is not enough: the load must also pass without a report.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    ASSERT_EQ(oScene.GetNumTextures(), 1);
    ASSERT_EQ(oScene.GetNumMaterials(), 1);
    ASSERT_EQ(oScene.GetNumMeshes(), 1);
    const Msh_Element* poElement = oScene.GetMesh(0)->GetElement(0);
    EXPECT_EQ(poElement->GetNumWedges(), 4);
    EXPECT_EQ(poElement->GetNumFaces(), 2);
    float afCorner[3];
    // Wedge 2 is the one corner of the quad whose x and y are both 1, so a wrong order of rows or
    // fields would show in these two values.
    poElement->GetWedgePosition(2, afCorner);
    EXPECT_EQ(afCorner[0], 1.0f);
    EXPECT_EQ(afCorner[1], 1.0f);

    // The one mesh is expected to become one animation with a single level, and that level to hold
    // a single module.
    oScene.MakeAnimationsFromMeshes();
    ASSERT_EQ(oScene.GetNumAnimations(), 1);
    ASSERT_EQ(oScene.GetAnimation(0)->GetNumLods(), 1);
    EXPECT_EQ(oScene.GetAnimation(0)->GetLod(0)->GetNumModules(), 1);
}

// A module of one mesh frame whose two elements differ in wedge format (uv and colour, uv only):
// its wedges, three of each element, are bytes of no one record.
const std::vector<std::string> g_astrMixedModule = {
    "vzmsh 1",
    "scene \"Mesh export v1.0\"",
    "  animations",
    "    array 1",
    "      animation \"mixed\"",
    "        duration",
    "          float 0",
    "        end",
    "        matrix",
    "          float 1 0 0 0 0 1 0 0",
    "          float 0 0 1 0 0 0 0 1",
    "        end",
    "        lods",
    "          array 1",
    "            lod",
    "              level",
    "                int 0",
    "              end",
    "              framerate",
    "                float 0",
    "              end",
    "              box",
    "                float 0 0 0 0 0 0",
    "              end",
    "              frames",
    "                int 1",
    "              end",
    "              modules",
    "                array 1",
    "                  module \"two formats\"",
    "                    type",
    "                      int 1",
    "                    end",
    "                    box",
    "                      float 0 0 0 0 0 0",
    "                    end",
    "                    faces",
    "                      list 2",
    "                        row 0 1 2",
    "                        row 0 1 2",
    "                      end",
    "                    end",
    "                    wedges",
    "                      list 132",
    "                      end",
    "                    end",
    "                    elements",
    "                      array 2",
    "                        element",
    "                          material",
    "                            int -1",
    "                          end",
    "                          format",
    "                            int 3",
    "                          end",
    "                        end",
    "                        element",
    "                          material",
    "                            int -1",
    "                          end",
    "                          format",
    "                            int 1",
    "                          end",
    "                        end",
    "                      end",
    "                    end",
    "                    facecounts",
    "                      int 1 1",
    "                    end",
    "                    wedgecounts",
    "                      int 3 3",
    "                    end",
    "                    lights",
    "                      list 0",
    "                      end",
    "                    end",
    "                  end",
    "                end",
    "              end",
    "            end",
    "          end",
    "        end",
    "      end",
    "    end",
    "  end",
    "end"
};

TEST_F(SceneSourceTest, AModuleWhoseElementsDifferInFormatKeepsItsWedgesAsHex)
{
    // Worked on as a copy, because the table is used twice: its wedge list is left empty and
    // filled with hex lines first and with a row later.
    std::vector<std::string> astrLines = g_astrMixedModule;
    // The line is searched for with its indentation, so that a change higher up in the table does
    // not shift the place where the lines are put in.
    const auto itWedges = std::find(astrLines.begin(), astrLines.end(), "                      list 132");
    ASSERT_NE(itWedges, astrLines.end());
    // 3 wedges of 24 bytes and 3 of 20, as hex.
    const std::size_t uiList = static_cast<std::size_t>(itWedges - astrLines.begin());
    // The digits add up to the announced bytes: 128 + 128 + 8 digits are 64 + 64 + 4 = 132 bytes,
    // and 3 x 24 + 3 x 20 = 72 + 60 = 132. The last four bytes are ones, so that the end of the
    // data can be recognised in the dump. The place is kept as an index because the insertion
    // invalidates the iterator.
    astrLines.insert(astrLines.begin() + static_cast<long>(uiList) + 1,
                     {"                        hex " + std::string(128, '0'), "                        hex " + std::string(128, '0'),
                      "                        hex " + std::string(8, '1')});
    fnWriteText("mixed.mshsrc", fnJoin(astrLines));
    SCommandRun oRun = fnVzmsh("build mixed.mshsrc mixed.msh --plain");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    oRun = fnVzmsh("dump mixed.msh dumped.mshsrc");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    const std::string strDumped = fnReadText("dumped.mshsrc");
    // The dump must fall back to hex by itself, since the two elements offer no common layout for
    // rows.
    EXPECT_NE(strDumped.find("list 132\n                        hex 00000000"), std::string::npos) << strDumped;
    // The marked bytes must come out last and complete, on a shorter line of their own.
    EXPECT_NE(strDumped.find("hex 11111111\n"), std::string::npos) << strDumped;
    // The dump is in the library's current form: built and dumped again, the same text.
    ASSERT_EQ(fnVzmsh("build dumped.mshsrc again.msh --plain").m_iExitCode, 0);
    ASSERT_EQ(fnVzmsh("dump again.msh again.mshsrc").m_iExitCode, 0);
    EXPECT_EQ(fnReadText("again.mshsrc"), strDumped);

    // As rows, the wedges have no one type: the build names the first.
    astrLines = g_astrMixedModule;
    // The place found earlier still fits, since the lines are a new copy of the same table. A
    // single row is enough, as the build is expected to stop at it.
    astrLines.insert(astrLines.begin() + static_cast<long>(uiList) + 1, "                        row 0 0 0 0 0 0");
    fnWriteText("mixed.mshsrc", fnJoin(astrLines));
    oRun = fnVzmsh("build mixed.mshsrc mixed.msh --plain");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    // The list stands at index uiList, which is line uiList + 1, so the row put behind it is line
    // uiList + 2. Column 29 is the row's first value: 24 blanks, then "row" and one blank.
    EXPECT_NE(oRun.m_strOutput.find(":" + std::to_string(uiList + 2) +
                                    ":29: the module's elements do not share one wedge format: its wedges are hex lines"),
              std::string::npos)
        << oRun.m_strOutput;
}

// Joins the examples of the readme into one source and builds it, so that an example which no
// longer fits the tool fails here. The heading and the sentence searched for are part of the test:
// rewording either in the readme breaks it.
TEST_F(SceneSourceTest, TheExamplesOfTheReadmeBuildAFileTheLibraryReads)
{
    // The examples, one a section, are the indented blocks after their heading: the first opens
    // the scene, the others stand in it.
    const std::string strReadme = fnReadText(VZMSH_README);
    // If the heading is missing, the second search starts at npos and finds nothing either, so
    // both results can be checked together afterwards.
    const std::size_t uiFirst = strReadme.find("### Examples, one a section");
    const std::size_t uiLast = strReadme.find("The mesh tests keep their files", uiFirst);
    ASSERT_NE(uiFirst, std::string::npos);
    ASSERT_NE(uiLast, std::string::npos);
    std::vector<std::vector<std::string>> aastrBlocks;
    bool bInBlock = false;
    for (std::size_t uiStart = uiFirst, uiEnd; uiStart < uiLast; uiStart = uiEnd + 1)
    {
        // The end of the line is set here, before the step of the loop uses it to move on.
        uiEnd = strReadme.find('\n', uiStart);
        const std::string strLine = strReadme.substr(uiStart, uiEnd - uiStart);
        // Four blanks at the start mark a line of an example; they are cut off, and what remains
        // is the line's own indentation in the source.
        if (strLine.rfind("    ", 0) == 0)
        {
            // A new block begins only after other text has ended the last one. An empty line does
            // not end a block, so an example may contain one; the empty line itself is dropped.
            if (!bInBlock)
                aastrBlocks.emplace_back();
            aastrBlocks.back().push_back(strLine.substr(4));
            bInBlock = true;
        }
        else if (!strLine.empty())
            bInBlock = false;
    }
    // Guards against a search that finds too little: with hardly any blocks the build could
    // succeed and prove nothing.
    ASSERT_GE(aastrBlocks.size(), 8u);
    // The next step takes the last line of the first block away, which is right only if it is the
    // "end" that closes the scene.
    ASSERT_EQ(aastrBlocks[0].back(), "end");
    // The scene is reopened by leaving its "end" off, the other blocks are put in two blanks
    // deeper, and one "end" at the bottom closes it again.
    std::vector<std::string> astrSource(aastrBlocks[0].begin(), aastrBlocks[0].end() - 1);
    for (std::size_t i = 1; i < aastrBlocks.size(); ++i)
        for (const std::string& strLine : aastrBlocks[i])
            astrSource.push_back("  " + strLine);
    astrSource.push_back("end");
    fnWriteText("readme.mshsrc", fnJoin(astrSource));
    const SCommandRun oBuild = fnVzmsh("build readme.mshsrc readme.msh");
    // The joined source is printed as well, because the line numbers in the tool's message count
    // its lines and not those of the readme.
    ASSERT_EQ(oBuild.m_iExitCode, 0) << oBuild.m_strOutput << fnJoin(astrSource);
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.LoadAsStored("readme.msh"), C_File_eError_OK);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    // The examples together make one mesh and one animation, so an example of either kind that was
    // lost or read twice changes these counts.
    EXPECT_EQ(oScene.GetNumMeshes(), 1);
    EXPECT_EQ(oScene.GetNumAnimations(), 1);
}

// Each case changes one line of the quad and expects exit code 1, a message with file, line and
// column, and an output file that still holds its old text.
TEST_F(SceneSourceTest, AFaultySourceNamesItsLineAndColumnAndLeavesTheOutputAsItWas)
{
    struct SCase
    {
        std::size_t m_uiLine; // 1-based line of g_astrQuad replaced
        const char* m_szLine;
        // The place in the message is where the fault is noticed, and that may be a later line
        // than the one replaced.
        const char* m_szExpected;
    };
    // The table keeps only a pointer to this text, so it has to live as long as the table. It has
    // 1023 characters, one more than the library reads.
    const std::string strLongText = "              text \"" + std::string(1023, 'a') + "\"";
    const SCase aoCases[] = {
        // Faults of the text.
        {22, "          integer 0", "quad.mshsrc:22:11: unknown keyword \"integer\""},
        {45, "        chunk", "quad.mshsrc:45:14: missing chunk id"},
        {45, "        chunk 1x7", "quad.mshsrc:45:15: malformed chunk id \"1x7\""},
        {43, "    array 2", "quad.mshsrc:82:5: the array announces 2 chunks and holds 1"},
        {65, "                list 5", "quad.mshsrc:70:17: the list announces 5 rows and holds 4"},
        {46, "          float 0 1.2.3 0", "quad.mshsrc:46:19: malformed float \"1.2.3\""},
        {22, "          int 4294967296", "quad.mshsrc:22:15: malformed 32-bit whole number"},
        {74, "                  row 0 70000 2", "quad.mshsrc:74:25: malformed 16-bit whole number"},
        {66, "                  row 0.0 0.0 x 0xFFFFFFFF 0.0 1.0", "quad.mshsrc:66:31: malformed float \"x\""},
        {66, "                  row 0.0 0.0 0.0 white 0.0 1.0", "quad.mshsrc:66:35: malformed colour \"white\""},
        {34, "                byte 1 3 0 256", "quad.mshsrc:34:28: malformed byte \"256\""},
        {9, "              text \"quad.tga", "quad.mshsrc:9:29: the name is not closed"},
        {9, "              text \"\xCE\xA9.tga\"", "quad.mshsrc:9:21: '\xCE\xA9' (U+03A9) is not a Windows-1252 character"},
        {9, "              text \"a\\q\"", "quad.mshsrc:9:22: malformed escape"},
        {3, "  stuff", "quad.mshsrc:3:3: unknown keyword \"stuff\" in scene"},
        {45, "        blend", "quad.mshsrc:45:9: unknown keyword \"blend\" in mesh"},
        {1, "vzmsh 2", "quad.mshsrc:1:1: the source must begin with \"vzmsh 1\""},
        {84, "end", "quad.mshsrc:85:1: \"end\" without an open chunk or array"},
        {83, "", "quad.mshsrc:85:1: the chunk is not closed by \"end\""},
        // Each value by the type its field declares, as many as it holds.
        {22, "          float 0", "quad.mshsrc:22:17: blend takes a whole number here, not a float"},
        {34, "                int 769", "quad.mshsrc:34:21: arguments takes a byte here, not a whole number"},
        {46, "          float 0 0", "quad.mshsrc:47:9: position holds 3 floats: 2 given"},
        {46, "          float 0 0 0 0", "quad.mshsrc:46:23: position holds 3 floats: one value too many"},
        {66, "                  row 0.0 0.0 0.0 0xFFFFFFFF 0.0",
         "quad.mshsrc:66:49: a row of wedges holds 3 floats, 1 colour and 2 floats: 5 given"},
        {66, "                  row 0 0 0 0 0 0 0", "quad.mshsrc:66:35: a row of wedges holds 3 floats, 1 colour and 2 floats: one value too many"},
        {74, "                  short 0 1 2", "quad.mshsrc:74:19: unknown keyword \"short\" in faces"},
        {55, "          list 1", "quad.mshsrc:56:11: the list announces 1 rows and holds 0"},
        {66, "                  chunk 40", "quad.mshsrc:66:19: a chunk inside a list, which holds rows only"},
        {46, "          array 1", "quad.mshsrc:46:11: an array in position, which holds 3 floats"},
        {9, "              int 1", "quad.mshsrc:9:15: \"int\" in relativepath, which holds a text"},
        {9, "              hex 00", "quad.mshsrc:9:15: hex bytes stand only in a list of bytes"},
        {9, "", "quad.mshsrc:10:13: relativepath holds a text: none given"},
        // Faults of the scene: a field the library does not read, an index beyond what it names,
        // an order the library cannot read.
        {45, "        chunk 99", "quad.mshsrc:45:15: unknown chunk 99 in mesh: the mesh library does not read it"},
        {74, "                  row 0 1 9", "quad.mshsrc:74:27: the face's wedge 9 names none of the 4 there are"},
        {62, "                int 3", "quad.mshsrc:62:21: the element's material 3 names none of the 1 there are"},
        {28, "                int -2", "quad.mshsrc:28:21: the stage's texture -2 names none of the 1 there are"},
        {72, "              normals", "quad.mshsrc:72:15: the normals stand after the element's wedges"},
        {9, strLongText.c_str(),
         "quad.mshsrc:9:15: a text of 1023 characters: the library reads at most 1022"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szLine);
        // Each case starts again from the sound source, so that no fault is left over from the
        // case before.
        std::vector<std::string> astrLines = g_astrQuad;
        ASSERT_LE(roCase.m_uiLine, astrLines.size() + 1);
        if (roCase.m_uiLine > astrLines.size())
            astrLines.push_back(roCase.m_szLine);
        else
            astrLines[roCase.m_uiLine - 1] = roCase.m_szLine;
        if (roCase.m_uiLine == 84)
            astrLines.push_back("end");
        fnWriteText("quad.mshsrc", fnJoin(astrLines));
        // The output exists before the run, so the check at the end tells a file left alone from
        // one emptied, removed or half written.
        fnWriteText("quad.msh", "before");
        const SCommandRun oBuild = fnVzmsh("build quad.mshsrc quad.msh");
        EXPECT_EQ(oBuild.m_iExitCode, 1);
        EXPECT_NE(oBuild.m_strOutput.find(roCase.m_szExpected), std::string::npos) << oBuild.m_strOutput;
        EXPECT_EQ(fnReadText("quad.msh"), "before");
    }
}

// Takes the source that holds every kind of item, because the quad has no modules, frames, groups
// or paths whose numbers could disagree.
TEST_F(SceneSourceTest, AScenesCountsAndIndicesThatDisagreeAreNamedWithTheirPlace)
{
    // Lines of the source of every kind replaced: the module's counts, the level's frames, the
    // group's indices, the path's lists.
    const std::vector<std::string> astrSource = [] {
        std::vector<std::string> astrLines;
        std::string strText = fnReadText(std::string(MESH_SOURCE_DIR) + "/every-kind.mshsrc");
        // A line is taken up to its newline, and the condition sets the end that the step then
        // uses. Text behind the last newline would be dropped, so the source has to end with one.
        for (std::size_t uiStart = 0, uiEnd; (uiEnd = strText.find('\n', uiStart)) != std::string::npos; uiStart = uiEnd + 1)
            astrLines.push_back(strText.substr(uiStart, uiEnd - uiStart));
        return astrLines;
    }();
    struct SCase
    {
        std::size_t m_uiLine;
        // Text the line must contain before it is replaced. The cases name lines by number, and
        // after a change to the source this check fails instead of letting a case damage some
        // other line.
        const char* m_szWas;
        const char* m_szLine;
        const char* m_szExpected;
    };
    const SCase aoCases[] = {
        {189, "int 2", "                      int 3", "kind.mshsrc:164:23: the module holds 2 faces and its face counts add up to 3"},
        {192, "int 3", "                      int 2",
         "kind.mshsrc:165:33: the face's wedge 2 names none of the 2 its element has in this mesh"},
        {189, "int 2", "                      int 2 0",
         "kind.mshsrc:188:21: facecounts holds 2 counts, one for each of the 1 meshes of the module's 1 elements"},
        {146, "int 2", "                int 3", "kind.mshsrc:159:21: matrices holds 32 floats, 16 for each of the level's 3 frames"},
        {387, "row 1", "                  row 2", "kind.mshsrc:387:23: the sector's instance 2 names none of the 2 there are"},
        {410, "int 0", "                int 1", "kind.mshsrc:410:21: the instance's reference 1 names none of the 1 there are"},
        {564, "c", "    c2", "kind.mshsrc:570:3: the path holds 5 of its 6 lists: points2, points, b2, b, c2 and c go together"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szLine);
        std::vector<std::string> astrLines = astrSource;
        ASSERT_LT(roCase.m_uiLine, astrLines.size());
        // Fails with the line as it now is, which shows at once how far the source has moved.
        ASSERT_NE(astrLines[roCase.m_uiLine - 1].find(roCase.m_szWas), std::string::npos) << astrLines[roCase.m_uiLine - 1];
        astrLines[roCase.m_uiLine - 1] = roCase.m_szLine;
        fnWriteText("every-kind.mshsrc", fnJoin(astrLines));
        fnWriteText("every-kind.msh", "before");
        const SCommandRun oBuild = fnVzmsh("build every-kind.mshsrc every-kind.msh");
        EXPECT_EQ(oBuild.m_iExitCode, 1);
        EXPECT_NE(oBuild.m_strOutput.find(roCase.m_szExpected), std::string::npos) << oBuild.m_strOutput;
        EXPECT_EQ(fnReadText("every-kind.msh"), "before");
    }
}

// Works on the reader in memory and not through the tool, so hundreds of damaged texts can be
// tried without starting a process for each.
TEST_F(SceneSourceTest, ADamagedSourceIsReadOrRefusedWithItsPlace)
{
    // Characters of the source changed, dropped or doubled (fixed seed): the reader gives a tree
    // or a fault with its place, and never reads beyond the text (the sanitizers watch).
    const std::string strSource = fnReadText(std::string(MESH_SOURCE_DIR) + "/every-kind.mshsrc");
    // Characters that mean something to the reader are favoured: blanks, line ends, quotes,
    // escapes, the comment sign, digits and the letters of some keywords. The last three bytes are
    // two that form one UTF-8 character together and one that cannot stand alone; as a single byte
    // is drawn at a time, broken sequences come up as well.
    const std::string strAlphabet = " \n\"\\#-.0123456789aefxendchunkrowlist\xC3\xA9\x81";
    std::mt19937 oRandom(102);
    for (int i = 0; i < 300; ++i)
    {
        std::string strDamaged = strSource;
        // Three changes to a copy, each at a place in the text as the change before has left it,
        // so they can fall close together.
        for (int iChange = 0; iChange < 3; ++iChange)
        {
            // The remainder needs a text that is not empty; at most three characters are taken
            // from a source of several hundred lines.
            const std::size_t uiAt = oRandom() % strDamaged.size();
            const char c = strAlphabet[oRandom() % strAlphabet.size()];
            // The character is drawn even when one is to be erased, so a change uses three numbers
            // of the generator whichever kind it is.
            switch (oRandom() % 3)
            {
            case 0: strDamaged[uiAt] = c; break;
            case 1: strDamaged.erase(uiAt, 1); break;
            default: strDamaged.insert(uiAt, 1, c); break;
            }
        }
        std::string strError;
        const auto poRoot = Msh_fnReadSource(strDamaged, "damaged.mshsrc", &strError);
        // Either outcome passes, but neither goes unchecked: a fault must begin with the name of
        // the source, and a tree must be sound enough for the chunk writer to make bytes of it.
        if (poRoot == nullptr)
            EXPECT_EQ(strError.rfind("damaged.mshsrc:", 0), 0u) << strError;
        else
            EXPECT_FALSE(fnTreeBytes(*poRoot, &m_oBlock).empty());
    }
}

TEST_F(SceneSourceTest, ASourceTheLibraryRefusesAndADamagedFileWriteNothing)
{
    // More lights than the library lets a mesh take: named with the list's place.
    std::vector<std::string> astrLines = g_astrQuad;
    astrLines[54] = "          list 3";
    astrLines.insert(astrLines.begin() + 55, 3, "            row 0");
    fnWriteText("refused.mshsrc", fnJoin(astrLines));
    fnWriteText("refused.msh", "before");
    SCommandRun oBuild = fnVzmsh("build refused.mshsrc refused.msh");
    EXPECT_EQ(oBuild.m_iExitCode, 1) << oBuild.m_strOutput;
    EXPECT_NE(oBuild.m_strOutput.find("refused.mshsrc:55:11: the list holds 3 lights: a mesh takes at most 2"),
              std::string::npos)
        << oBuild.m_strOutput;
    EXPECT_EQ(fnReadText("refused.msh"), "before");

    // Sound as a source, but an attribute's value longer than the library reads: its report.
    astrLines = g_astrQuad;
    // Put in before the last line, the scene's "end", so that the attributes become one more
    // section of the scene.
    astrLines.insert(astrLines.end() - 1, {"  attributes", "    array 1", "      attribute \"long\"",
                                           "        stringvalue \"" + std::string(1100, 'v') + "\"", "        end",
                                           "      end", "    end", "  end"});
    fnWriteText("refused.mshsrc", fnJoin(astrLines));
    oBuild = fnVzmsh("build refused.mshsrc refused.msh");
    EXPECT_EQ(oBuild.m_iExitCode, 1) << oBuild.m_strOutput;
    // Two messages are expected: what the library reported while reading the built file, and then
    // the tool's own statement that the source does not give a readable scene.
    EXPECT_NE(oBuild.m_strOutput.find("vzmsh: report: "), std::string::npos) << oBuild.m_strOutput;
    EXPECT_NE(oBuild.m_strOutput.find("does not build a scene the mesh library reads"), std::string::npos)
        << oBuild.m_strOutput;
    EXPECT_EQ(fnReadText("refused.msh"), "before");

    // A damaged file: dump and describe give the library's report and exit 1.
    fnWriteText("quad.mshsrc", fnJoin(g_astrQuad));
    // Built plain, so that the cut below takes away bytes of the chunks themselves and not the
    // tail of compressed data.
    ASSERT_EQ(fnVzmsh("build quad.mshsrc quad.msh --plain").m_iExitCode, 0);
    TPicBytes vecFile = fnReadPicFile("quad.msh");
    // Only the tail is missing, so the file still begins like a sound one and the commands have to
    // notice the fault while reading on.
    vecFile.resize(vecFile.size() - 9);
    fnWritePicFile("cut.msh", vecFile);
    for (const char* szCommand : {"dump", "describe"})
    {
        SCOPED_TRACE(szCommand);
        fnWriteText("out.txt", "before");
        const SCommandRun oRun = fnVzmsh(std::string(szCommand) + " cut.msh out.txt");
        EXPECT_EQ(oRun.m_iExitCode, 1);
        EXPECT_NE(oRun.m_strOutput.find("vzmsh: report: "), std::string::npos) << oRun.m_strOutput;
        // Neither command may open its output before the input has been read in full, or the old
        // text would be lost.
        EXPECT_EQ(fnReadText("out.txt"), "before");
    }
    // Wrong command lines in turn: no command, names missing, an unknown option, a name too many
    // and an unknown command. Their exit code 2 keeps them apart from the 1 of a refused file, so
    // a script can tell the two.
    for (const char* szLine : {"", "build", "build a", "build a b --packed", "dump a b c", "explode a b"})
    {
        SCOPED_TRACE(szLine);
        EXPECT_EQ(fnVzmsh(szLine).m_iExitCode, 2);
    }
}

} // namespace
