// Msh_Scene's file: the sections of a ".msh" chunk file, written in a fixed order and read in any,
// and what Load does once the sections are read.
//
// A file is a root chunk (id 0, "Mesh export v1.0") holding section chunks without description.
// An item section holds one array of item chunks, each described by its item's name and holding
// the item's payload; item ids are per section.
#include "mesh/Scene.h"

#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/Attribute.h"
#include "mesh/Curve.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/MeshChunk.h"
#include "mesh/Progress.h"
#include "mesh/Set.h"
#include "mesh/Spline.h"
#include "mesh/SplineZone.h"
#include "mesh/Texture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/InstallationFiles.h"
#include "core/tools/FileName.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr unsigned int g_uiRootChunk = 0;

// Section ids.
constexpr unsigned int g_uiMeshSection = 1;
// Section ids are stored in the files: Save writes them and m_fn_bReadSections switches on them.
// Renumbering one would send that section of existing files to the default case, where it is
// passed over.
constexpr unsigned int g_uiTextureSection = 2;
constexpr unsigned int g_uiMaterialSection = 3;
constexpr unsigned int g_uiSplineSection = 4;
constexpr unsigned int g_uiActorTypeSection = 5;
constexpr unsigned int g_uiActorSectorSection = 6;
constexpr unsigned int g_uiLightSection = 7;
constexpr unsigned int g_uiAnimationSection = 8;
constexpr unsigned int g_uiInstanceGroupSection = 9;
constexpr unsigned int g_uiSetSection = 10;
constexpr unsigned int g_uiCurveSection = 11;
constexpr unsigned int g_uiAttributeSection = 12;
constexpr unsigned int g_uiSplineZoneSection = 240;

// Item ids.
constexpr unsigned int g_uiMeshItem = 16;
// Item ids may repeat between sections, as 16, 48 and 64 do here. That causes no clash because the
// reader goes by the section first, and looks at an item's id only inside the texture section.
constexpr unsigned int g_uiInstanceGroupItem = 16;
constexpr unsigned int g_uiMaterialItem = 48;
constexpr unsigned int g_uiSetItem = 48;
// Accepted on reading only; the writer table gives textures the id 65.
constexpr unsigned int g_uiOldTextureItem = 64;
constexpr unsigned int g_uiCurveItem = 64;
constexpr unsigned int g_uiTextureItem = 65;
constexpr unsigned int g_uiActorSectorItem = 96;
constexpr unsigned int g_uiActorTypeItem = 128;
constexpr unsigned int g_uiLightItem = 160;
constexpr unsigned int g_uiAnimationItem = 176;
constexpr unsigned int g_uiAttributeItem = 228;

// The blend mode crowd files give their materials of blend mode 3.
constexpr int g_iCrowdTransparentBlend = 3;
// The swap is made by Load after the file is read, so a scene read through LoadAsStored keeps mode
// 3.
constexpr int g_iCrowdBlend = 10;

// The animations that carry this attribute are prelit, lose their normals and are packed.
constexpr const char* g_szPrelightAttribute = "halv_prelight";
// Load hands these three to Compress in this order, and only for animations that carry the
// attribute above.
constexpr int g_iPrelightXYZPrecision = 8;
constexpr int g_iPrelightUVPrecision = 8;
constexpr int g_iPrelightColorBits = 4;

// One item section as the writer emits it: its id, its items' id, how many items the scene
// holds, and one item's name and payload.
struct SSectionWriter
{
    // Needs a matching case in m_fn_bReadSections; without one the section would be written but
    // skipped when the file is read.
    unsigned int m_uiSection;
    // Save opens and closes a chunk of this id around each item, so m_fnWrite must emit the
    // payload only.
    unsigned int m_uiItem;
    // These are plain function pointers, which the table's lambdas convert to because they capture
    // nothing. Whatever an entry needs has to come in through its arguments.
    int (*m_fnCount)(const Msh_Scene&);
    // May give null: the entry for sets does so for a set without a name.
    const char* (*m_fnName)(const Msh_Scene&, int);
    void (*m_fnWrite)(const Msh_Scene&, int, Chk_CSave&);
};

// The item sections, in the order the writer emits them.
const SSectionWriter g_aoSectionWriters[] = {
    {g_uiCurveSection, g_uiCurveItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumCurves(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetCurve(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetCurve(i)->Write(_roSave); }},
    {g_uiAttributeSection, g_uiAttributeItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumAttributes(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetAttribute(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetAttribute(i)->Write(_roSave); }},
    {g_uiSetSection, g_uiSetItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumSets(); },
     [](const Msh_Scene& _roScene, int i) {
         // HasName is asked first so that an unnamed set passes null as its description and
         // GetName is not called for it.
         const Msh_CSet* poSet = _roScene.GetSet(i);
         return poSet->HasName() ? poSet->GetName() : nullptr;
     },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetSet(i)->Write(_roSave); }},
    {g_uiTextureSection, g_uiTextureItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumTextures(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetTexture(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetTexture(i)->Write(_roSave); }},
    {g_uiMaterialSection, g_uiMaterialItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumMaterials(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetMaterial(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetMaterial(i)->Write(_roSave); }},
    {g_uiAnimationSection, g_uiAnimationItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumAnimations(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetAnimation(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetAnimation(i)->Save(_roSave); }},
    {g_uiInstanceGroupSection, g_uiInstanceGroupItem,
     [](const Msh_Scene& _roScene) { return _roScene.GetNumInstanceGroups(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetInstanceGroup(i)->GetFileName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetInstanceGroup(i)->Save(_roSave); }},
    {g_uiMeshSection, g_uiMeshItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumMeshes(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetMesh(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetMesh(i)->Write(_roSave); }},
    {g_uiLightSection, g_uiLightItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumLights(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetLight(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetLight(i)->Write(_roSave); }},
    {g_uiActorTypeSection, g_uiActorTypeItem, [](const Msh_Scene& _roScene) { return _roScene.GetNumActorTypes(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetActorType(i)->GetName(); },
     [](const Msh_Scene&, int, Chk_CSave&) {}},
    {g_uiActorSectorSection, g_uiActorSectorItem,
     [](const Msh_Scene& _roScene) { return _roScene.GetNumActorSectors(); },
     [](const Msh_Scene& _roScene, int i) { return _roScene.GetActorSector(i)->GetName(); },
     [](const Msh_Scene& _roScene, int i, Chk_CSave& _roSave) { _roScene.GetActorSector(i)->Save(_roSave); }},
};

// True when _szText ends with _szTail, byte for byte.
bool fnEndsWith(const char* _szText, const char* _szTail)
{
    const std::size_t uiText = std::strlen(_szText);
    const std::size_t uiTail = std::strlen(_szTail);
    // The length test has to come first: with a text shorter than the tail, the start of the
    // comparison would lie before the text. For "abc.msh" and ".msh" the comparison starts at
    // offset 3. Letter case counts.
    return uiText >= uiTail && std::strcmp(_szText + uiText - uiTail, _szTail) == 0;
}

} // namespace

// Chooses the folder against which the scene's other files are looked up. Path mode 2 takes
// precedence and uses the root folder, even when _szFolder is given; in the other modes _szFolder
// goes in front of the file's directory, and without it the directory stands alone. A null root
// counts as empty.
std::string Msh_Scene::MakeBaseFolder(int _iPathMode, const char* _szRootFolder, const char* _szFolder,
                                      const char* _szFileName)
{
    const std::string strDirectory = File_fnGetDirectoryPart(_szFileName);
    if (_iPathMode == 2)
        return std::string(_szRootFolder != nullptr ? _szRootFolder : "") + "/" +
               File_fnSkipDrive(strDirectory.c_str());
    // No separator is inserted here, so _szFolder has to bring its own: "data/" and a directory
    // part "hall" give "data/hall".
    if (_szFolder != nullptr)
        return _szFolder + strDirectory;
    return strDirectory;
}

// Chunks nest as root, section, array and item, and each is closed before its parent. A failure to
// open is returned at once; otherwise the caller gets the result of closing the file.
C_File_EError Msh_Scene::Save(const char* _szFileName, int _bCompress)
{
    Chk_CSave oSave(m_poMemoryBlock);
    const C_File_EError eOpen = oSave.vOpenFile(_szFileName, _bCompress != 0);
    if (eOpen != C_File_eError_OK)
        return eOpen;
    oSave.vOpenChunk(g_uiRootChunk, MSH_FILE_DESCRIPTION);
    for (const SSectionWriter& roSection : g_aoSectionWriters)
    {
        const int iCount = roSection.m_fnCount(*this);
        // An empty section is left out entirely, so the file holds no arrays of zero items. A
        // scene with no items, no spline vertices and no zone markers becomes a bare root chunk.
        if (iCount == 0)
            continue;
        oSave.vOpenChunk(roSection.m_uiSection);
        // The count is given ahead of the items. On reading it arrives first as well, which lets
        // the reader size or reserve its list before the first item.
        oSave.vOpenArray(static_cast<unsigned int>(iCount));
        for (int i = 0; i < iCount; ++i)
        {
            // The name travels as the chunk's description and not in the payload. For actor types
            // it is all that is stored, because their m_fnWrite does nothing.
            oSave.vOpenChunk(roSection.m_uiItem, roSection.m_fnName(*this, i));
            roSection.m_fnWrite(*this, i, oSave);
            oSave.vCloseChunk(roSection.m_uiItem);
        }
        oSave.vCloseArray();
        oSave.vCloseChunk(roSection.m_uiSection);
    }
    // The spline and the zone hold their payload without an array.
    if (m_poSpline->m_fn_iGetNumVertices() > 0)
    {
        oSave.vOpenChunk(g_uiSplineSection);
        m_poSpline->m_fn_vSave(oSave);
        oSave.vCloseChunk(g_uiSplineSection);
    }
    // The zone may be null, as it is created when a zone section is read, whereas m_poSpline is
    // used without a test and shows by its vertex count that it is empty.
    if (m_poSplineZone != nullptr && m_poSplineZone->m_fn_iGetNumMarker() != 0)
    {
        oSave.vOpenChunk(g_uiSplineZoneSection);
        m_poSplineZone->m_fn_vSave(oSave);
        oSave.vCloseChunk(g_uiSplineZoneSection);
    }
    oSave.vCloseChunk(g_uiRootChunk);
    return oSave.vCloseFile();
}

// Reads the file and then prepares the scene for use: crowd blend modes, room for instances,
// prelight, one instance per animation, instance group files and finally locators on the spline.
// If reading fails, none of these steps runs.
C_File_EError Msh_Scene::Load(const char* _szFileName, const char* _szFolder)
{
    const C_File_EError eRead = m_fn_eReadFile(_szFileName, _szFolder);
    if (eRead != C_File_eError_OK)
        return eRead;

    // The name cannot be null here, since m_fn_eReadFile has already returned an error for that.
    if (fnEndsWith(_szFileName, MSH_CROWD_FILE_TAIL))
        for (const auto& poMaterial : m_aoMaterials)
            if (poMaterial->GetBlend() == g_iCrowdTransparentBlend)
                poMaterial->SetBlend(g_iCrowdBlend);

    // Room for an instance per animation, per instance sector and per placed instance; the
    // observer of instance sectors learns how many sectors there are.
    int iNumSectors = 0;
    // Instances of other types than Msh_EInstanceType_MATRIX are not counted.
    int iNumPlaced = 0;
    for (const auto& poGroup : m_aoInstanceGroups)
    {
        iNumSectors += poGroup->GetNumSectors();
        for (int i = 0; i < poGroup->GetNumInstances(); ++i)
            if (poGroup->GetInstance(i)->GetType() == Msh_EInstanceType_MATRIX)
                ++iNumPlaced;
    }
    // With 3 animations, 4 sectors and 2 placed instances this asks for 9. Load fills the
    // animations' 3 itself in the loop further down; the rest is room for the groups.
    ReserveAnimationInstances(GetNumAnimations() + iNumSectors + iNumPlaced);
    // One progress object serves one mode at a time. The other mode used in these functions,
    // counting animations, is handled while the animation section is read.
    if (m_poProgress != nullptr && m_poProgress->m_iMode == MSH_PROGRESS_INSTANCE_SECTORS)
        m_poProgress->SetTotal(iNumSectors);

    // The prelight: the scene's first light, else a directional light from (1, -0.6, 0).
    Msh_CLight oDefaultLight(this);
    // The light is set up even if the scene has its own, and it lives at function scope because
    // the reference taken below is still used when the instance group files are loaded.
    oDefaultLight.SetType(MSH_LIGHT_DIRECTIONAL);
    oDefaultLight.SetDirection(1.0f, -0.6f, 0.0f);
    // The dark variant halves the diffuse part from 1 to 0.5 and raises the ambient part from 0.5
    // to 0.55. It has an effect only when the scene has no light, because a light of the scene is
    // used as it is.
    if (m_bDarkPrelight != 0)
    {
        oDefaultLight.SetDiffuse(0.5f, 0.5f, 0.5f);
        oDefaultLight.SetAmbient(0.55f, 0.55f, 0.55f);
    }
    else
    {
        oDefaultLight.SetDiffuse(1.0f, 1.0f, 1.0f);
        oDefaultLight.SetAmbient(0.5f, 0.5f, 0.5f);
    }
    // This refers to the chosen light and does not copy it, so the light must stay where it is
    // until LoadInstanceGroupFiles has returned.
    const Msh_CLight& roPrelight = GetNumLights() > 0 ? *GetLight(0) : oDefaultLight;
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation->FindAttribute(g_szPrelightAttribute) != nullptr)
        {
            // The order matters: lighting needs the normals, so they can be removed only after the
            // prelight, and the packing then works on what is left.
            poAnimation->Prelight(roPrelight);
            poAnimation->RemoveNormals();
            poAnimation->Compress(g_iPrelightXYZPrecision, g_iPrelightUVPrecision, g_iPrelightColorBits);
        }

    // One instance per animation, placed by the animation's matrix.
    for (int i = 0; i < GetNumAnimations(); ++i)
    {
        // AddAnimationInstance returns an index, which is turned into a pointer for this pass
        // only; it is not kept across the next addition.
        Msh_CAnimationInstance* poInstance = GetAnimationInstance(AddAnimationInstance());
        poInstance->SetAnimationIndex(i);
        poInstance->SetMatrix(GetAnimation(i)->GetMatrix());
    }

    // The group files get the same light as the animations above. LoadAndMerge sets the flag on
    // its temporary scene to leave this step out.
    if (m_bSkipInstanceGroupFiles == 0)
        LoadInstanceGroupFiles(m_strBaseFolder.c_str(), &roPrelight);

    // A path without locators is marked where the static meshes stand along it.
    if (m_poSpline->m_fn_fGetLength() > 0.0f && m_poSpline->m_fn_iGetNumLocators() == 0)
        for (const auto& poMesh : m_aoMeshes)
            m_poSpline->m_fn_vAddLocator(poMesh->GetPosition()[0]);
    return C_File_eError_OK;
}

// Gives the scene as the file holds it: no blend mode is changed, no animation is prelit or
// packed, and neither animation instances nor instance group files are added. Opening and error
// handling are the same as for Load.
C_File_EError Msh_Scene::LoadAsStored(const char* _szFileName, const char* _szFolder)
{
    return m_fn_eReadFile(_szFileName, _szFolder);
}

// The part shared by Load and LoadAsStored. It records the name and path, opens the file, reads
// the sections and closes the file again. A file that opens but reads with errors leaves the scene
// released, not half filled.
C_File_EError Msh_Scene::m_fn_eReadFile(const char* _szFileName, const char* _szFolder)
{
    if (!VZ_CHECK(_szFileName != nullptr, "No filename in Msh_Scene::Load"))
        return C_File_eError_OPEN;
    // Kept even when the file does not open.
    m_oFileName.m_fn_vSet(_szFileName);
    Chk_CLoad oLoad(m_poMemoryBlock);
    // Set before the file is opened, so that the path is known to the failure branches below and
    // to IsLoadingFile when a scene loaded on behalf of this one asks for it.
    m_strOpenedPath = s_fn_strOpenedPath(_szFileName, _szFolder);
    const C_File_EError eOpen = oLoad.vOpenFile(_szFileName, _szFolder);
    if (eOpen != C_File_eError_OK)
    {
        File_fnNoteIfInstallationFile(m_strOpenedPath, "mesh");
        return eOpen;
    }
    // Has to be set before the sections are read, because texture items receive it with their file
    // lists. Load uses it again for the instance group files.
    m_strBaseFolder = MakeBaseFolder(m_iPathMode, File_fnGetRootDirBuffer(), _szFolder, _szFileName);

    const bool bRead = m_fn_bReadSections(oLoad);
    // The file is closed before the result is looked at, so both outcomes leave it closed.
    oLoad.vCloseFile();
    if (!bRead)
    {
        VZ_REPORT("miErrorCount==0", Basic_fnFormat("mesh file %s is damaged: it is not loaded", _szFileName));
        File_fnNoteIfInstallationFile(m_strOpenedPath, "mesh");
        // Drops the items that were read before the error.
        Release();
        // The name is set again after the release, so a damaged file leaves it in place just as an
        // unopened one does.
        m_oFileName.m_fn_vSet(_szFileName);
        // The same code as for a null name: callers cannot tell a damaged file by the result, only
        // by the report.
        return C_File_eError_OPEN;
    }
    return C_File_eError_OK;
}

// Succeeds only if the loader has counted no error by the end. Meshes, textures and materials have
// their lists set to the stored count and are filled by index; items of the other array sections
// are appended to what the scene already holds.
bool Msh_Scene::m_fn_bReadSections(Chk_CLoad& _roLoad)
{
    _roLoad.vOpenChunk();
    // An error here means there is no usable root chunk, so no section is attempted.
    if (_roLoad.miErrorCount != 0)
        return false;
    // Sections of other ids are skipped.
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiSection) {
        switch (_uiSection)
        {
        case g_uiMeshSection:
            // The count callback runs before the item callback, so GetMesh(i) has an entry for
            // each item.
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { SetNumMeshes(_iCount); },
                [&](int i) {
                    GetMesh(i)->SetName(_roLoad.szGetCurrentChunkDesc());
                    GetMesh(i)->Read(_roLoad);
                });
            break;
        case g_uiTextureSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { SetNumTextures(_iCount); },
                [&](int i) {
                    // Item 65 is named and holds a file list; the older item 64 one path; others
                    // are skipped.
                    Msh_Texture* poTexture = GetTexture(i);
                    // An item of another id leaves its texture as SetNumTextures made it. The
                    // entry still takes up its index, so the textures after it do not move.
                    if (_roLoad.uiGetCurrentChunkID() == g_uiTextureItem)
                    {
                        poTexture->SetName(_roLoad.szGetCurrentChunkDesc());
                        poTexture->ReadFiles(_roLoad, m_strBaseFolder.c_str());
                    }
                    else if (_roLoad.uiGetCurrentChunkID() == g_uiOldTextureItem)
                        poTexture->ReadOldFile(_roLoad);
                });
            break;
        case g_uiMaterialSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { SetNumMaterials(_iCount); },
                [&](int i) {
                    GetMaterial(i)->SetName(_roLoad.szGetCurrentChunkDesc());
                    GetMaterial(i)->Read(_roLoad);
                });
            break;
        case g_uiActorTypeSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveActorTypes(GetNumActorTypes() + _iCount); },
                [&](int) {
                    // Actors refer to their types by index: a type without a name still takes its
                    // place.
                    const char* szName = _roLoad.szGetCurrentChunkDesc();
                    // The report does not stop the reading; the type is added with an empty name.
                    // If the second of three types has none, the third still gets index 2 in a
                    // scene that held no types before.
                    if (szName == nullptr)
                        VZ_REPORT("_szDesc!=NULL", "actor type without a name");
                    AddActorType(szName != nullptr ? szName : "");
                });
            break;
        case g_uiLightSection:
            // Room is reserved for the lights already present plus the new ones. AddLight returns
            // the new light's index, through which its payload is then read.
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveLights(GetNumLights() + _iCount); },
                [&](int) { GetLight(AddLight(_roLoad.szGetCurrentChunkDesc()))->Read(_roLoad); });
            break;
        case g_uiAnimationSection:
        {
            // Progress is reported only if a progress object is set and its mode is the one that
            // counts animations.
            const bool bProgress = m_poProgress != nullptr && m_poProgress->m_iMode == MSH_PROGRESS_ANIMATIONS;
            Msh_fnReadChunkArray(
                _roLoad, "section items",
                [&](int _iCount) {
                    ReserveAnimations(GetNumAnimations() + _iCount);
                    // The total is the number of animations in this section, without those the
                    // scene held before, since only the new ones cause a step.
                    if (bProgress)
                        m_poProgress->SetTotal(_iCount);
                },
                [&](int) {
                    // The step follows the load, so the progress counts finished animations.
                    GetAnimation(AddAnimation(_roLoad.szGetCurrentChunkDesc()))->Load(_roLoad);
                    if (bProgress)
                        m_poProgress->Step();
                });
            break;
        }
        case g_uiInstanceGroupSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveInstanceGroups(GetNumInstanceGroups() + _iCount); },
                [&](int) { GetInstanceGroup(AddInstanceGroup(_roLoad.szGetCurrentChunkDesc()))->Load(_roLoad); });
            break;
        case g_uiSetSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveSets(GetNumSets() + _iCount); },
                [&](int) { GetSet(AddSet(_roLoad.szGetCurrentChunkDesc()))->Read(_roLoad); });
            break;
        case g_uiCurveSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveCurves(GetNumCurves() + _iCount); },
                [&](int) { GetCurve(AddCurve(_roLoad.szGetCurrentChunkDesc()))->Read(_roLoad); });
            break;
        case g_uiAttributeSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveAttributes(GetNumAttributes() + _iCount); },
                [&](int) {
                    // Scene attributes are named by their item and hold the nested form.
                    const char* szName = _roLoad.szGetCurrentChunkDesc();
                    // A missing description becomes an empty name, so the attribute is still added
                    // and its payload read.
                    GetAttribute(AddAttribute(szName != nullptr ? szName : ""))->Read(_roLoad, false);
                });
            break;
        // The payload stands directly in the section chunk and is loaded into the spline the scene
        // already has, so no array is read.
        case g_uiSplineSection: m_poSpline->m_fn_vLoad(_roLoad, m_bSkipSplineGeometry); break;
        case g_uiSplineZoneSection:
        {
            // A second zone is reported but still read, and it then takes the place of the first.
            if (m_poSplineZone != nullptr)
                VZ_REPORT("m_poSplineZone==NULL", "Spline zone already loaded.");
            // The new zone is filled before it is handed to the scene, so m_poSplineZone keeps its
            // former value until the load call has returned. The assignment then releases the
            // former zone, if there was one.
            auto poZone = std::make_unique<Msh_CSplineZone>(this, m_poMemoryBlock);
            poZone->m_fn_vLoad(_roLoad);
            m_poSplineZone = std::move(poZone);
            break;
        }
        case g_uiActorSectorSection:
            Msh_fnReadChunkArray(
                _roLoad, "section items", [&](int _iCount) { ReserveActorSectors(GetNumActorSectors() + _iCount); },
                [&](int) { GetActorSector(AddActorSector(_roLoad.szGetCurrentChunkDesc()))->Load(_roLoad); });
            break;
        default: break;
        }
    });
    // The root is closed only after reading without errors, because after an error the loader need
    // not stand at the root's end. Closing can count an error itself, which is why the counter is
    // tested once more for the result.
    if (_roLoad.miErrorCount == 0)
        _roLoad.vCloseChunk(g_uiRootChunk);
    return _roLoad.miErrorCount == 0;
}

// Loads into a temporary scene and merges only on success, so a file that fails leaves this scene
// untouched. The temporary scene goes through Load, so its animations are already prelit and
// instanced when they are merged.
C_File_EError Msh_Scene::LoadAndMerge(const char* _szFileName)
{
    Msh_Scene oOther(m_poMemoryBlock);
    // Must be set before Load, which tests it after the sections are read.
    oOther.SetSkipInstanceGroupFiles(1);
    const C_File_EError eLoad = oOther.Load(_szFileName);
    if (eLoad == C_File_eError_OK)
        Merge(oOther);
    return eLoad;
}

// Builds the text by which scenes compare files, so that different spellings of one path come out
// equal. Folder "data" and name "sub\..\a.msh" first give "data/sub/../a.msh", and in the end the
// current directory followed by "data/a.msh".
std::string Msh_Scene::s_fn_strOpenedPath(const char* _szFileName, const char* _szFolder)
{
    // As the file layer opens it: the folder (when it says more than one character), a separator
    // unless it ends with one, then the name.
    std::string strPath;
    if (_szFolder != nullptr && std::strlen(_szFolder) > 1)
    {
        strPath = _szFolder;
        if (strPath.back() != '/' && strPath.back() != '\\')
            strPath += '/';
    }
    strPath += _szFileName != nullptr ? _szFileName : "";
    // Done before the path is taken apart, because a backslash is an ordinary character in paths
    // outside Windows and ".." would not be recognised next to it.
    std::replace(strPath.begin(), strPath.end(), '\\', '/');
    std::error_code oError;
    // This overload reports failure through the error code and does not throw; the path is then
    // used as it was joined. Normalising works on the text alone, so the file need not exist and
    // symbolic links are not followed.
    const std::filesystem::path oAbsolute = std::filesystem::absolute(strPath, oError);
    return (oError ? std::filesystem::path(strPath) : oAbsolute).lexically_normal().string();
}

// Tells whether this scene or one of those it is being loaded for has opened the file, which is
// how a chain of files leading back to itself can be noticed. If a.msh loads b.msh and b.msh names
// a.msh, the walk from b's scene finds the path at its parent.
bool Msh_Scene::IsLoadingFile(const char* _szFileName, const char* _szFolder) const
{
    const std::string strPath = s_fn_strOpenedPath(_szFileName, _szFolder);
    for (const Msh_Scene* poScene = this; poScene != nullptr; poScene = poScene->m_poLoadingParent)
        if (poScene->m_strOpenedPath == strPath)
            return true;
    return false;
}

// Counts the parents only, so a scene loaded on its own has depth 0 and one loaded by a scene that
// was itself loaded by another has depth 2. The parents must stay alive during the walk, and the
// chain has to end in null.
int Msh_Scene::GetLoadingDepth() const
{
    int iDepth = 0;
    for (const Msh_Scene* poScene = m_poLoadingParent; poScene != nullptr; poScene = poScene->m_poLoadingParent)
        ++iDepth;
    return iDepth;
}
