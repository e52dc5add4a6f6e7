/*
 * Ties named banner and board geometries of a stage to an advertising kit. Registration searches a
 * scene for known node and picture names and makes a cell for each geometry found; the cell's
 * constructor has the builder fetch its content into a file, puts that on the geometry and
 * measures its last quad. Each frame the stored corners are projected and the kit is told size and
 * angle. Everything depends on m_bRunning, set once in the builder's constructor: without a
 * started kit no cell is registered. Unregistering finds cells again by the marker left on their
 * geometry.
 */
#include "world/scenery/RAD_CStageBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Optimize.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"
#include "scene/ValueExtraData.h"
#include "stage/StageData.h"
#include "world/scenery/StageDataSky.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

RAD_CStageBuilder*& fnInstance()
{
    static RAD_CStageBuilder* s_poInstance = nullptr;
    return s_poInstance;
}

struct SSurface
{
    const char* m_szNode;
    // Compared with the names of scene objects below the node, not with a texture file.
    const char* m_szTexture;
    std::int32_t m_iCellId;
};

// Node names and cell ids both repeat; only the pair of names is unique. Depart_a can carry two
// banners, and 5209425 serves four rows, so their geometries show the same content.
const SSurface s_aSurfaces[] = {
    {"Depart_a", "Vazuvav_Ad_14_Banner", 5209426},
    {"Depart_b", "Vazuvav_Ad_09_Banner", 5209425},
    {"Depart_c", "Vazuvav_Ad_10_Banner", 5209428},
    {"Depart_d", "Vazuvav_Ad_13_Banner", 5209445},
    {"Depart_a", "Vazuvav_Ad_09_Banner", 5209425},
    {"Depart_b", "Vazuvav_Ad_13_Banner", 5209426},
    {"Depart_c", "Vazuvav_Ad_11_Banner", 5209425},
    {"Depart_d", "Vazuvav_Ad_12_Banner", 5209425},
    {"departCLM_a", "Vazuvav_Ad_07_Logo", 5209427},
    {"departCLM_a", "Vazuvav_Ad_08_Logo", 5209444},
    {"departCLM_b", "Vazuvav_Ad_17_Board", 5209429},
    {"departCLM_c", "Vazuvav_Ad_19_Board", 5209430},
    {"departCLM_d", "Vazuvav_Ad_18_Board", 5209431},
    {"Podium_Commun_Large02", "Vazuvav_Ad_IGA", 5209433},
    {"Podium_Commun_Large01", "Vazuvav_Ad_IGA", 5209432},
    {"Podium_Commun_Small", "Vazuvav_Ad_IGA", 5209435},
    {"Podium_Giro_Large", "Vazuvav_Ad_IGA", 5209436},
    {"Podium_Giro_Small", "Vazuvav_Ad_IGA", 5209437},
    {"Podium_Vuelta_Large", "Vazuvav_Ad_IGA", 5209438},
    {"Podium_Vuelta_Small", "Vazuvav_Ad_IGA", 5209439},
    {"Podium_TDF_Large", "Vazuvav_Ad_IGA", 5209440},
    {"Podium_TDF_Small", "Vazuvav_Ad_IGA", 5209442},
};

std::uint64_t fnKey(std::int32_t _iCellId) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(_iCellId)); }

} // namespace

// --- One cell ---------------------------------------------------------------------------------

RAD_CObject::RAD_CObject(Scene_CGeometry* _poGeometry, std::int32_t _iCellId, RAD_CStageBuilder& _roBuilder)
    : m_spGeometry(_poGeometry), m_iCellId(_iCellId)
{
    if (_poGeometry != nullptr)
    {
        if (_poGeometry->GetExtraData(Scene_szOptimizeKeep) == nullptr)
            _poGeometry->AddExtraData(new Scene_CStringExtraData(Scene_szOptimizeKeep, ""));
        if (_poGeometry->GetExtraData(RAD_CStageBuilder::s_szMarker) == nullptr)
            _poGeometry->AddExtraData(new Scene_CStringExtraData(RAD_CStageBuilder::s_szMarker, ""));
    }
    LoadContent(_roBuilder);
    ComputeGeometry();
}

void RAD_CObject::ComputeGeometry()
{
    Scene_CGeometry* pkGeometry = m_spGeometry.get();
    if (!VZ_CHECK(pkGeometry, "no geometry in RAD_CObject"))
        return;
    const Scene_CGeometryData* poData = pkGeometry->GetModelData();
    const int iNumVertex = poData != nullptr ? poData->GetVertexCount() : 0;
    // Zero needs its own test: it divides by 4 too, and the first index below would become -4.
    if (!VZ_CHECK((iNumVertex > 0) && (iNumVertex % 4 == 0), "wrong geometry for rad"))
        return;
    const Scene_CTransform& roWorld = pkGeometry->GetWorldTransform();
    // The last quad decides.
    const int iFirst = iNumVertex - 4;
    // With 12 vertices iFirst is 8, so corners 0 to 3 are vertices 8 to 11, moved into world
    // space.
    for (int i = 0; i < 4; ++i)
        m_aoCorners[i] = roWorld * poData->m_vecPositions[static_cast<std::size_t>(iFirst + i)];
    // Corners run around the quad, so 0 and 2 are opposite and their midpoint is the centre.
    m_oCenter = (m_aoCorners[0] + m_aoCorners[2]) * 0.5f;
    m_oNormal = (m_aoCorners[1] - m_aoCorners[0]).Cross(m_aoCorners[2] - m_aoCorners[0]);
    m_oNormal.Unitize();
}

void RAD_CObject::LoadContent(RAD_CStageBuilder& _roBuilder)
{
    if (m_spGeometry == nullptr)
        return;
    // An empty name means no content or no running kit; the geometry then keeps the texture it was
    // built with.
    const std::string strFile = _roBuilder.fnLoadTexture(m_iCellId);
    auto* poTexturing = static_cast<Scene_CTexturingProperty*>(m_spGeometry->GetProperty(Scene_CProperty::eTexturing));
    if (strFile.empty() || poTexturing == nullptr)
        return;
    Scene_CTexturePalette& roPalette = _roBuilder.GetTexturePalette();
    // The palette is keyed by file name, so cells with the same id share one texture rather than
    // each loading the file.
    Scene_TPointer<Scene_CSourceTexture> spTexture = roPalette.FindCached(strFile);
    if (spTexture == nullptr)
    {
        spTexture = new Scene_CSourceTexture(strFile);
        roPalette.SetTexture(strFile, spTexture.get());
    }
    // Starts from the map already in place so that its other settings survive; only texture,
    // clamping and filter change.
    Scene_CTextureMap oMap;
    if (const Scene_CTextureMap* poBase = poTexturing->GetMap(Scene_CTexturingProperty::eBase))
        oMap = *poBase;
    oMap.m_spTexture = spTexture.get();
    oMap.m_eClamp = Scene_CTextureMap::eClampST;
    oMap.m_eFilter = Scene_CTextureMap::eTrilinear;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    // Set only at the very end: UpdateVisibility skips a cell without it, so a failed load is not
    // tracked.
    m_bContentLoaded = true;
}

// --- The stage builder --------------------------------------------------------------------------

RAD_CStageBuilder* RAD_CStageBuilder::GetInstance() { return fnInstance(); }

// A missing kit becomes the null kit, so m_poKit can be called without a test everywhere else.
RAD_CStageBuilder::RAD_CStageBuilder(const std::string& _strContentFolder, bool _bEnable, std::unique_ptr<RAD_CAdKit> _poKit)
    : m_strContentFolder(_strContentFolder), m_poKit(_poKit != nullptr ? std::move(_poKit) : std::make_unique<RAD_CNullAdKit>()),
      m_spPalette(new Scene_CTexturePalette())
{
    for (const SSurface& roSurface : s_aSurfaces)
    {
        m_mapSurfaces.emplace(roSurface.m_szNode, roSurface.m_szTexture);
        m_mapCellIds.emplace(std::make_pair(std::string(roSurface.m_szNode), std::string(roSurface.m_szTexture)), roSurface.m_iCellId);
    }
    m_oSettings.m_strContentFolder = _strContentFolder.substr(0, RAD_SKitSettings::s_uiMaxFolderBytes);
    // Settings must be complete first, since the kit starts with them. When disabled, the kit is
    // not started at all, and m_bRunning is false just as when Start fails.
    m_bRunning = _bEnable && m_poKit->Start(m_oSettings) == 0;
}

RAD_CStageBuilder::~RAD_CStageBuilder()
{
    if (m_bRunning)
        m_poKit->Stop(m_oSettings);
    // Members are destroyed in reverse order of declaration, which would drop the palette first;
    // clearing here lets the cells go before it.
    m_vecObjects.clear();
}

void RAD_CStageBuilder::SetViewParameters(float _fLeft, float _fRight, float _fTop, float _fBottom)
{
    m_fLeft = _fLeft;
    m_fRight = _fRight;
    m_fTop = _fTop;
    m_fBottom = _fBottom;
}

void RAD_CStageBuilder::m_fn_vRegisterGeometries(Scene_CObject& _roObject, std::int32_t _iCellId, int& _riAdded)
{
    _roObject.Walk([&](Scene_CObject& _roBelow) {
        if (Scene_CGeometry* poGeometry = _roBelow.AsGeometry())
        {
            m_vecObjects.push_back(std::make_unique<RAD_CObject>(poGeometry, _iCellId, *this));
            ++_riAdded;
        }
        return true;
    });
}

// The node name stays that of the surface node all the way down, because the id depends on both:
// Vazuvav_Ad_13_Banner is 5209445 below Depart_d but 5209426 below Depart_b. A match ends that
// branch, so a geometry is not registered twice through nested names.
void RAD_CStageBuilder::m_fn_vRegisterBelow(Scene_CObject& _roObject, const std::string& _strNode, int& _riAdded)
{
    const auto oCell = m_mapCellIds.find({_strNode, _roObject.GetName()});
    if (oCell != m_mapCellIds.end())
    {
        m_fn_vRegisterGeometries(_roObject, oCell->second, _riAdded);
        return;
    }
    if (Scene_CNode* poNode = _roObject.AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poNode->GetAt(i))
                m_fn_vRegisterBelow(*poChild, _strNode, _riAdded);
}

void RAD_CStageBuilder::fnRegisterScene(Scene_CObject* _poRoot)
{
    if (!m_bRunning || m_bRegistrationDisabled || _poRoot == nullptr)
        return;
    // Brings world transforms up to date, since each new cell measures its corners from them when
    // it is made.
    _poRoot->Update(0.0f, true);
    int iAdded = 0;
    std::vector<Scene_CObject*> vecStack{_poRoot};
    while (!vecStack.empty())
    {
        Scene_CObject* poObject = vecStack.back();
        vecStack.pop_back();
        if (m_mapSurfaces.count(poObject->GetName()) != 0)
        {
            m_fn_vRegisterBelow(*poObject, poObject->GetName(), iAdded);
            continue;
        }
        // Children go on the stack last to first so that they come off in their own order.
        if (Scene_CNode* poNode = poObject->AsNode())
            for (int i = poNode->GetChildCount() - 1; i >= 0; --i)
                if (Scene_CObject* poChild = poNode->GetAt(i))
                    vecStack.push_back(poChild);
    }
    Log_fnRawText(Basic_fnFormat("fnRegisterScene: %d/%d added\n", iAdded, fnGetNumCells()));
}

void RAD_CStageBuilder::fnUnRegisterObjects(Scene_CObject* _poRoot)
{
    if (!m_bRunning || m_bRegistrationDisabled || _poRoot == nullptr)
        return;
    const int iBefore = fnGetNumCells();
    // Geometries are gathered first and removed afterwards, so the scene walk is finished before
    // any cell lets go of its geometry.
    std::vector<Scene_CGeometry*> vecMarked;
    std::vector<Scene_CObject*> vecStack{_poRoot};
    while (!vecStack.empty())
    {
        Scene_CObject* poObject = vecStack.back();
        vecStack.pop_back();
        if (poObject->GetExtraData(s_szMarker) != nullptr)
        {
            if (Scene_CGeometry* poGeometry = poObject->AsGeometry())
                vecMarked.push_back(poGeometry);
            continue;
        }
        if (Scene_CNode* poNode = poObject->AsNode())
            for (int i = poNode->GetChildCount() - 1; i >= 0; --i)
                if (Scene_CObject* poChild = poNode->GetAt(i))
                    vecStack.push_back(poChild);
    }
    for (Scene_CGeometry* poGeometry : vecMarked)
        fnUnRegisterObject(poGeometry);
    Log_fnRawText(Basic_fnFormat("fnUnRegisterObjects: %d/%d deleted\n", iBefore - fnGetNumCells(), iBefore));
}

void RAD_CStageBuilder::fnUnRegisterObject(Scene_CGeometry* _poGeometry)
{
    for (auto oCell = m_vecObjects.begin(); oCell != m_vecObjects.end(); ++oCell)
        if ((*oCell)->m_spGeometry.get() == _poGeometry)
        {
            // Reports an exposure of nothing before the cell goes, while its id can still be read.
            fnTrackCell((*oCell)->m_iCellId, 0.0f, 0.0f);
            m_vecObjects.erase(oCell);
            return;
        }
    VZ_REPORT("0", "fnUnRegisterObject object failed");
}

void RAD_CStageBuilder::UpdateVisibility(const Scene_CCamera& _roCamera)
{
    const Scene_CPoint3& roEye = _roCamera.GetWorldTranslate();
    const Scene_CPoint3 oDirection = _roCamera.GetWorldDirection();
    for (const std::unique_ptr<RAD_CObject>& rpoCell : m_vecObjects)
    {
        RAD_CObject& roCell = *rpoCell;
        if (!roCell.m_bContentLoaded)
            continue;
        // Cosine of the angle between the surface normal and the reversed view direction: 1 seen
        // head on, 0 edge on, negative from behind.
        const float fC = -oDirection.Dot(roCell.m_oNormal);
        bool bVisible = (roCell.m_oCenter - roEye).SqrLength() <= 3600.0f && fC >= 0.0f;
        float afX[4] = {};
        float afY[4] = {};
        // All four corners must project inside the viewport, and the first that does not ends the
        // loop. Screen y grows upwards while the view's top and bottom count downwards, hence the
        // 1 minus: top 0 and bottom 0.9 allow y from 0.11 to 1.
        for (int i = 0; i < 4 && bVisible; ++i)
            bVisible = _roCamera.WorldPtToScreenPt(roCell.m_aoCorners[i], afX[i], afY[i]) && afX[i] >= 1.1f * m_fLeft &&
                       afX[i] <= m_fRight && afY[i] >= 1.1f * (1.0f - m_fBottom) && afY[i] <= 1.0f - m_fTop;
        float fSize = 0.0f;
        float fAngle = 0.0f;
        if (bVisible)
        {
            // Half the cross product of the diagonals: the quad's area on the screen.
            const float fD1X = afX[0] - afX[2];
            const float fD1Y = afY[0] - afY[2];
            const float fD2X = afX[1] - afX[3];
            const float fD2Y = afY[1] - afY[3];
            // A quad 0.2 wide and 0.1 high has diagonals (-0.2, -0.1) and (0.2, -0.1); the cross
            // product is 0.04, the area 0.02.
            fSize = 0.5f * std::fabs(fD1X * fD2Y - fD1Y * fD2X);
            // Rounding can lift the cosine just above 1, where acos gives no number; fC of 0.5
            // gives 60 degrees.
            fAngle = std::acos(std::min(fC, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
            fnTrackCell(roCell.m_iCellId, fSize, fAngle);
        }
        else if (roCell.m_fLastScreenSize != 0.0f)
            fnTrackCell(roCell.m_iCellId, 0.0f, 0.0f);
        // Stored after the test above, which needs last frame's size: 0.02, 0, 0 over three frames
        // reports 0.02, then 0, then nothing.
        roCell.m_fLastScreenSize = fSize;
        roCell.m_fLastAngle = fAngle;
    }
}

bool RAD_CStageBuilder::fnGetCellInfo(int _iIndex, std::int32_t& _riCellId, float& _rfScreenSize, float& _rfAngle) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumCells(), Basic_fnFormat("wrong cell index:%d/%d", _iIndex, fnGetNumCells())))
        return false;
    const RAD_CObject& roCell = *m_vecObjects[static_cast<std::size_t>(_iIndex)];
    _riCellId = roCell.m_iCellId;
    _rfScreenSize = roCell.m_fLastScreenSize;
    _rfAngle = roCell.m_fLastAngle;
    return true;
}

bool RAD_CStageBuilder::fnGotoCell(int _iIndex, Scene_CPoint3& _roCenter, Scene_CPoint3& _roNormal) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumCells(), Basic_fnFormat("wrong cell index:%d/%d", _iIndex, fnGetNumCells())))
        return false;
    const RAD_CObject& roCell = *m_vecObjects[static_cast<std::size_t>(_iIndex)];
    _roCenter = roCell.m_oCenter;
    _roNormal = roCell.m_oNormal;
    return true;
}

// Asks the kit twice, first for id and size, then for the bytes, and writes them to a file whose
// name is the answer. A map entry with a non-zero id is the memory of success; the failures below
// leave the id at 0, so the next call tries again.
std::string RAD_CStageBuilder::fnLoadTexture(std::int32_t _iCellId)
{
    if (!m_bRunning)
        return {};
    RAD_SContent& roContent = m_mapContent[fnKey(_iCellId)];
    // The file is named by the content's number only, below the content folder.
    auto fnFile = [this, &roContent]() {
        return (std::filesystem::path(m_strContentFolder) / ("RadVazuvavContent" + std::to_string(roContent.m_uiId) + ".dds")).string();
    };
    if (roContent.m_uiId != 0)
        return fnFile();
    roContent.m_pucData = nullptr;
    if (m_poKit->GetCellContent(m_oSettings, _iCellId, roContent) != 0)
    {
        VZ_ASSERT(roContent.m_uiId == 0, "oh my god");
        roContent = RAD_SContent();
        return {};
    }
    if (roContent.m_uiId == 0)
        return {};
    std::vector<std::uint8_t> vecData(roContent.m_uiSize);
    // The second call may overwrite the size, so the expected one is kept to compare: a change
    // means the buffer does not match the content.
    const std::uint32_t uiSize = roContent.m_uiSize;
    roContent.m_pucData = vecData.data();
    const int iFilled = m_poKit->GetCellContent(m_oSettings, _iCellId, roContent);
    // The buffer dies with this function, so the stored entry must not keep its address.
    roContent.m_pucData = nullptr;
    if (!VZ_CHECK(iFilled == 0 && roContent.m_uiSize == uiSize,
                  Basic_fnFormat("content of cell %d not given whole (%u bytes)", _iCellId, uiSize)))
    {
        roContent = RAD_SContent();
        return {};
    }
    // Named only now, after the second call, so that the number is the one delivered with the
    // bytes.
    const std::string strFile = fnFile();
    std::ofstream oFile(strFile, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(vecData.data()), static_cast<std::streamsize>(vecData.size()));
    if (!VZ_CHECK(oFile.good(), Basic_fnFormat("content file %s not written", strFile.c_str())))
    {
        roContent = RAD_SContent();
        return {};
    }
    return strFile;
}

int RAD_CStageBuilder::fnTrackCell(std::int32_t _iCellId, float _fScreenSize, float _fAngle)
{
    if (!m_bRunning)
        return 0;
    const auto oContent = m_mapContent.find(fnKey(_iCellId));
    if (oContent == m_mapContent.end())
        return 0;
    const std::uint64_t uiId = oContent->second.m_uiId;
    // The 64-bit id travels as two halves: 4294967298 goes out as low 2 and high 1. The size
    // becomes a percentage, 0.02 being sent as 2.
    return m_poKit->TrackCell(m_oSettings, _iCellId, static_cast<std::uint32_t>(uiId), static_cast<std::uint32_t>(uiId >> 32),
                              _fScreenSize * 100.0f, _fAngle);
}

void RAD_CStageBuilder_Create(const std::string& _strContentFolder, bool _bEnable, std::unique_ptr<RAD_CAdKit> _poKit)
{
    // The old instance goes first, so its kit is stopped before the new one starts.
    RAD_CStageBuilder_Destroy();
    fnInstance() = new RAD_CStageBuilder(_strContentFolder, _bEnable, std::move(_poKit));
}

void RAD_CStageBuilder_Destroy()
{
    delete fnInstance();
    fnInstance() = nullptr;
}

void RAD_UpdateCellVisibility(const CStageData& _roStage, const Scene_CCamera& _roCamera)
{
    if (RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance())
        poBuilder->UpdateVisibility(_roCamera);
    World_fnApplyGlare(_roStage);
}

void World_fnUnRegisterAdObjects(Scene_CObject* _poRoot)
{
    if (RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance())
        poBuilder->fnUnRegisterObjects(_poRoot);
}
