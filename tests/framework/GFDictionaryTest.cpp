// The object dictionaries on the framework's queries: scene files read once and handed out as
// clones, fonts shared by description, flushing, files that do not load, and two names of one
// checksum.
#include "framework/GFDictionaries.h"

#include "render/Font.h"

#include "render/Renderer.h"

#include "core/signal/Event.h"
#include "devices/gl/null/GpuRecorder.h"
#include "scene/ActorManager.h"
#include "scene/ControllerSequence.h"
#include "scene/Node.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A scene file holding one node of the name.
void fnWriteScene(const char* _szFile, const char* _szNodeName)
{
    // The smart pointer owns the node for the whole function, so the raw pointer given to the
    // stream stays good until Save has run.
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    spNode->SetName(_szNodeName);
    Scene_CStream oStream;
    oStream.InsertObject(spNode.get());
    // A failed ASSERT returns from this helper alone: the calling test goes on and fails later, at
    // its own query.
    ASSERT_TRUE(oStream.Save(_szFile));
}

// An empty reference, or an object that is not a Scene_CObject, gives "(none)", so a name
// comparison fails with readable text instead of dereferencing null.
std::string fnNameOf(const GFObjectRef& _rspObject)
{
    const auto* poObject = dynamic_cast<const Scene_CObject*>(_rspObject.get());
    return poObject != nullptr ? poObject->GetName() : std::string("(none)");
}

// The defaults give a plain font: weight 400 and quality 0 add no style letter to the key name, as
// "Sans16.NFF" shows below.
GFFontDescription fnFont(const char* _szFace, int _iHeight, int _iWeight = 400, std::uint8_t _uiQuality = 0)
{
    GFFontDescription oFont;
    oFont.m_strFaceName = _szFace;
    oFont.m_iHeight = _iHeight;
    oFont.m_iWeight = _iWeight;
    oFont.m_uiQuality = _uiQuality;
    return oFont;
}

// "Rider.kfm": a model of one node holding a triangle, and one sequence "Pedal" (id 3).
void fnWriteActor()
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("Rider");
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {});
    poData->SetTriangles({{0, 1, 2}});
    spRoot->AttachChild(new Scene_CTriShape(poData));
    Scene_CStream oModel;
    oModel.InsertObject(spRoot.get());
    ASSERT_TRUE(oModel.Save("Rider.scn"));
    Scene_TPointer<Scene_CControllerSequence> spPedal = new Scene_CControllerSequence();
    spPedal->SetId(3);
    spPedal->SetName("Pedal");
    spPedal->SetLength(1.0f);
    Scene_CStream oSequence;
    oSequence.InsertSequence(spPedal.get());
    ASSERT_TRUE(oSequence.Save("Pedal.kf"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // query opens it. It refers to the two files saved above by their names, and repeats the
    // sequence's id and name.
    std::ofstream("Rider.kfm") << "<Actor model=\"Rider.scn\">\n  <Sequence id=\"3\" name=\"Pedal\" file=\"Pedal.kf\"/>\n</Actor>\n";
}

} // namespace

TEST(GFDictionary, AnActorFileIsReadOncePrecachedAndHandedOutAsCopiesSharingItsSequences)
{
    // The renderer is built on the recorder, so the recorder is declared first and destroyed last.
    Plat_CGpuRecorder oDevice(64, 64);
    Render_CRenderer oRenderer(oDevice);
    GFDictionaries oDictionaries;
    fnWriteActor();
    GFObjectRef spFirst;
    GFObjectRef spSecond;
    EXPECT_EQ(RegFire2(GFGetObject2(), &spFirst, "Rider.kfm"), 1);
    // With the actor file, its model and its sequence all gone, the next query can succeed only
    // from what the first one kept.
    for (const char* szFile : {"Rider.kfm", "Rider.scn", "Pedal.kf"})
        fs::remove(szFile);
    EXPECT_EQ(RegFire3(GFGetObject2Ex(), &spSecond, "Rider.kfm", 0), 1);
    const auto* poFirst = dynamic_cast<const Scene_CActorManager*>(spFirst.get());
    const auto* poSecond = dynamic_cast<const Scene_CActorManager*>(spSecond.get());
    ASSERT_NE(poFirst, nullptr);
    ASSERT_NE(poSecond, nullptr);
    // Each answer is its own manager with its own model root, but sequence 3 is the same pointer
    // in both: a change made to it through one actor would show in the other.
    EXPECT_NE(poFirst, poSecond);
    EXPECT_NE(poFirst->GetModelRoot(), poSecond->GetModelRoot());
    EXPECT_EQ(poFirst->GetModelRoot()->GetName(), "Rider");
    ASSERT_NE(poFirst->GetSequence(3), nullptr);
    EXPECT_EQ(poFirst->GetSequence(3), poSecond->GetSequence(3));
    // The model was precached: its geometry data keeps what the actors' flags say.
    const auto* poNode = dynamic_cast<const Scene_CNode*>(poFirst->GetModelRoot());
    ASSERT_NE(poNode, nullptr);
    const auto* poShape = dynamic_cast<const Scene_CTriShape*>(poNode->GetAt(0));
    ASSERT_NE(poShape, nullptr);
    EXPECT_EQ(poShape->GetModelData()->m_uiKeepFlags, GFActorManagerKind::s_uiKeepFlags);
    // The check above compares with the constant itself and would still pass if the constant
    // changed; this one pins its value.
    EXPECT_EQ(GFActorManagerKind::s_uiKeepFlags, 59u);
    // Neither the scene nor the font dictionary holds it.
    EXPECT_EQ(oDictionaries.m_fn_roGetActors().m_fn_uiGetNumBases(), 1u);
    EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 0u);

    // The capture starts before the failing query so that it sees the message.
    LogCapture oLog("actor-missing");
    GFObjectRef spMissing;
    EXPECT_EQ(RegFire2(GFGetObject2(), &spMissing, "Missing.kfm"), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("impossible de charger cet objet Missing.kfm"));
    // A failed load adds no base: the count is still that of Rider.kfm alone.
    EXPECT_EQ(oDictionaries.m_fn_roGetActors().m_fn_uiGetNumBases(), 1u);
}

TEST(GFDictionary, ASceneFileAskedTwiceIsReadOnceAndGivesTwoClonesWithItsNames)
{
    GFDictionaries oDictionaries;
    fnWriteScene("rider.nif", "Cycliste");
    GFObjectRef spFirst;
    GFObjectRef spSecond;
    EXPECT_EQ(RegFire2(GFGetObject(), &spFirst, "rider.nif"), 1);
    // Gone from the disk: the second answer comes from the base kept.
    fs::remove("rider.nif");
    // The Ex query takes one more argument; with 7 here it still answers from the same base.
    EXPECT_EQ(RegFire3(GFGetObjectEx(), &spSecond, "rider.nif", 7), 1);
    ASSERT_TRUE(spFirst);
    ASSERT_TRUE(spSecond);
    EXPECT_NE(spFirst.get(), spSecond.get());
    EXPECT_EQ(fnNameOf(spFirst), "Cycliste");
    EXPECT_EQ(fnNameOf(spSecond), "Cycliste");
    EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 1u);

    // After a flush the file is read again: the new one now.
    fnWriteScene("rider.nif", "Roue");
    EXPECT_EQ(RegFire0(GFFlushDictionaries()), 0);
    // The flush itself empties the dictionary, before any new query is made.
    EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 0u);
    GFObjectRef spThird;
    EXPECT_EQ(RegFire2(GFGetObject(), &spThird, "rider.nif"), 1);
    EXPECT_EQ(fnNameOf(spThird), "Roue");
    // The clones handed out before stay whole.
    EXPECT_EQ(fnNameOf(spFirst), "Cycliste");
}

TEST(GFDictionary, AFileThatDoesNotLoadIsReportedAnswersNothingAndIsTriedAgain)
{
    GFDictionaries oDictionaries;
    // One good scene first: it gives a base count of 1 that the failures must leave alone, and a
    // filled reference to start them from.
    fnWriteScene("kept.nif", "Kept");
    GFObjectRef spKept;
    ASSERT_EQ(RegFire2(GFGetObject(), &spKept, "kept.nif"), 1);
    std::ofstream("bad.nif") << "not a scene";
    for (const char* szFile : {"missing.nif", "bad.nif"})
    {
        SCOPED_TRACE(szFile);
        // A new capture for each file, so the message of the first cannot satisfy the checks of
        // the second.
        LogCapture oLog(std::string("dictionary-") + szFile);
        // The reference starts filled, so finding it empty afterwards proves that a failed query
        // clears it rather than leaving the old object.
        GFObjectRef spObject = spKept;
        EXPECT_EQ(RegFire2(GFGetObject(), &spObject, szFile), 0);
        EXPECT_FALSE(spObject);
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("impossible de charger cet objet ") + szFile));
        // The message is in single-byte Latin-1, where \xE9 is an e acute. The literal is split
        // before the last "e" because that letter is a hex digit and would be read as part of the
        // escape.
        EXPECT_TRUE(oLog.m_fn_bContains("L'objet n'a pas \xE9t\xE9 cr\xE9" "e dans le dictionnaire !"));
        EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 1u);
    }
    // Written since: found at the next query.
    fnWriteScene("missing.nif", "Late");
    GFObjectRef spLate;
    // The earlier failure was not remembered: the same name now loads.
    EXPECT_EQ(RegFire2(GFGetObject(), &spLate, "missing.nif"), 1);
    EXPECT_EQ(fnNameOf(spLate), "Late");
}

TEST(GFDictionary, TwoNamesOfOneChecksumAreTwoBases)
{
    // The rest means nothing unless the two names share a key, hence ASSERT. A lookup by key alone
    // would hand out the first scene for the second name, so the names must be compared too.
    ASSERT_EQ(GFDictionary<GFSceneObjectKind>::m_fn_uGetObjectKey("plumless"), GFDictionary<GFSceneObjectKind>::m_fn_uGetObjectKey("buckeroo"));
    EXPECT_EQ(fn_uCrc32String("plumless"), 0x4DDB0C25u);
    EXPECT_EQ(fn_uCrc32String(""), 0u);
    GFDictionaries oDictionaries;
    fnWriteScene("plumless", "Plumless");
    fnWriteScene("buckeroo", "Buckeroo");
    GFObjectRef spPlumless;
    GFObjectRef spBuckeroo;
    EXPECT_EQ(RegFire2(GFGetObject(), &spPlumless, "plumless"), 1);
    EXPECT_EQ(RegFire2(GFGetObject(), &spBuckeroo, "buckeroo"), 1);
    EXPECT_EQ(fnNameOf(spPlumless), "Plumless");
    EXPECT_EQ(fnNameOf(spBuckeroo), "Buckeroo");
    EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 2u);
    // Each found again under the shared key.
    EXPECT_EQ(RegFire2(GFGetObject(), &spBuckeroo, "buckeroo"), 1);
    // The reference held this clone's predecessor; the name shows that the lookup went past the
    // other base with the same key.
    EXPECT_EQ(fnNameOf(spBuckeroo), "Buckeroo");
    EXPECT_EQ(oDictionaries.m_fn_roGetScenes().m_fn_uiGetNumBases(), 2u);
}

// The name is the face, the signed height, then an underscore and style letters if there are any,
// in the order B, I, U, S, with A after B. Bold starts at 700: 699 gives no B. Height -16, weight
// 700 and the antialiased quality give "Sans-16_BA.NFF"; quality 3 adds no A.
TEST(GFDictionary, AFontsKeyNameSaysItsFaceSignedHeightAndStyles)
{
    struct SCase
    {
        GFFontDescription m_oFont;
        const char* m_szName;
    };
    GFFontDescription oAll = fnFont("Sans", 12, 400);
    oAll.m_bItalic = true;
    oAll.m_bUnderline = true;
    oAll.m_bStrikeOut = true;
    const SCase aoCases[] = {
        {fnFont("Sans", -16, 700, GFFontDescription::s_uiQualityAntialiased), "Sans-16_BA.NFF"},
        {fnFont("Sans", 16), "Sans16.NFF"},
        {fnFont("Sans", 16, 699, 3), "Sans16.NFF"},
        {fnFont("Sans", 0, 900), "Sans0_B.NFF"},
        {oAll, "Sans12_IUS.NFF"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GFFontKeyName(roCase.m_oFont), roCase.m_szName);
}

TEST(GFDictionary, AFontIsReadOnceFromDataAndSharedAndAFaceNamingAPathIsRefused)
{
    fs::create_directories("Data");
    // The copy takes the key name of the description below, which is how the query finds it under
    // Data. copy_file throws if the target exists, so the working directory must not hold one
    // already.
    fs::copy_file(VZV_GAME_DIR "/Data/DefaultFont.NFF", "Data/Sans-16_BA.NFF");
    GFDictionaries oDictionaries;
    const GFFontDescription oFont = fnFont("Sans", -16, 700, GFFontDescription::s_uiQualityAntialiased);
    GFObjectRef spFirst;
    GFObjectRef spSecond;
    EXPECT_EQ(RegFire2(GFGetObject3(), &spFirst, &oFont), 1);
    EXPECT_EQ(RegFire3(GFGetObject3Ex(), &spSecond, &oFont, 0), 1);
    ASSERT_TRUE(spFirst);
    // Unlike scenes and actors, fonts are not cloned: both queries return the same object.
    EXPECT_EQ(spFirst.get(), spSecond.get());
    const auto* poFont = dynamic_cast<const Render_CFont*>(spFirst.get());
    ASSERT_NE(poFont, nullptr);
    // The description asks for -16, but the font reports its height without the sign.
    EXPECT_EQ(poFont->GetHeight(), 16);
    EXPECT_TRUE(poFont->IsAntialiased());
    // The scene queries do not answer for fonts, nor the font query for files.
    GFObjectRef spNone;
    EXPECT_EQ(RegFire2(GFGetObject(), &spNone, "Data/Sans-16_BA.NFF"), 0);

    LogCapture oLog("font-faces");
    // A parent path, a folder, a drive prefix and an empty face: each is refused with a log line,
    // which makes the count of four below.
    for (const char* szFace : {"../Sans", "Data/Sans", "C:Sans", ""})
    {
        SCOPED_TRACE(szFace);
        const GFFontDescription oBad = fnFont(szFace, -16);
        GFObjectRef spBad;
        EXPECT_EQ(RegFire2(GFGetObject3(), &spBad, &oBad), 0);
        EXPECT_FALSE(spBad);
    }
    EXPECT_EQ(oLog.m_fn_uiCount("names no font file"), 4u);
    // A null description answers 0 as well; it comes after the count, which covers the bad faces
    // only.
    EXPECT_EQ(RegFire2(GFGetObject3(), &spNone, static_cast<const GFFontDescription*>(nullptr)), 0);
    // Two good queries made one base, and the refused ones added none.
    EXPECT_EQ(oDictionaries.m_fn_roGetFonts().m_fn_uiGetNumBases(), 1u);
}
