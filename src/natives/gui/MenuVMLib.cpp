// The menu scripts' natives. Each follows the same four rules: the natives that need the
// engine (and its draw device) check it first and, without it, report and write nothing; a
// handle that names no live object of its kind, or a missing text, is reported with its name
// and the native writes the zero of its result; the natives without a value of their own
// answer the integer 0 unless they answer nothing at all; handles go back to the scripts as
// dynamic values.
#include "natives/gui/MenuVMLib.h"

#include "core/basic/Assert.h"
#include "core/fs/CodePage.h"
#include "core/tools/Basic3D.h"
#include "core/value/NetArgument.h"
#include "gui/draw/Device.h"
#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/MaterialKit.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuReport.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteKinds.h"
#include "gui/menu/MenuSpriteMap.h"
#include "script/vm/Memory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The common message of most reports here. What tells one report from another is the first
// argument of VZ_REPORT, which carries the parameter name or the condition that failed.
constexpr const char* MENULIB_BAD_PARAMETERS = "MenuEngine : Bad parameters";

// ---- Rule 2: the engine ------------------------------------------------------------------

Menu_CEngine* fnEngineOf(void* _pContext)
{
    // The context is the Menu_CVMLib that linked the natives. A missing library and a library
    // without an engine both come out as null, and no report is made at this level because the
    // callers word their own.
    const Menu_CVMLib* poLibrary = static_cast<const Menu_CVMLib*>(_pContext);
    return poLibrary != nullptr ? poLibrary->m_fn_poGetEngine() : nullptr;
}

// E: the engine, or null after the report.
Menu_CEngine* fnEngine(void* _pContext)
{
    Menu_CEngine* poEngine = fnEngineOf(_pContext);
    // For natives that need the engine but not its draw device. They return right after a null
    // without writing a result.
    if (poEngine == nullptr)
        VZ_REPORT("0", MENULIB_BAD_PARAMETERS);
    return poEngine;
}

// ED: the engine with its draw device, or null after the report.
Menu_CEngine* fnEngineWithDevice(void* _pContext)
{
    Menu_CEngine* poEngine = fnEngineOf(_pContext);
    // A non-null answer promises the device as well, so callers such as fnUpdateTexture use
    // m_fn_poGetDevice() without testing it again.
    if (poEngine == nullptr || poEngine->m_fn_poGetDevice() == nullptr)
    {
        VZ_REPORT("0", MENULIB_BAD_PARAMETERS);
        return nullptr;
    }
    return poEngine;
}

// ---- Rule 3: handles and texts -----------------------------------------------------------

// The live object of argument _uiIndex as a handle of that kind, or null after the report
// naming the argument. Without an engine no handle names anything.
void* fnObject(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Menu_EHandleKind _eKind,
               const char* _szName, const void** _ppOwner = nullptr)
{
    // The handle table is asked for the handle together with the expected kind, so a handle of
    // another kind comes back as null. _ppOwner, when given, receives the owner the object was
    // registered with; fnUpdateTexture needs it to get from a texture to its kit.
    Menu_CEngine* poEngine = fnEngineOf(_pContext);
    void* pObject = poEngine != nullptr ? poEngine->m_fn_roGetHandles().m_fn_pFind(_eKind, _roArgs.m_fn_iGetHandle(_uiIndex), _ppOwner)
                                        : nullptr;
    // No engine, a dead handle and a handle of the wrong kind all end in this one report. Callers
    // must therefore not report a null again.
    if (pObject == nullptr)
        VZ_REPORT(_szName, MENULIB_BAD_PARAMETERS);
    return pObject;
}

// The cast from void* holds because fnSetMap registers a Menu_CSpriteMap* under the same kind.
// Each kind must be stored and read back as exactly one pointer type, or the address could be
// wrong.
Menu_CSpriteMap* fnMap(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<Menu_CSpriteMap*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_SpriteMap, "poMap"));
}

// Yields the base Menu_CKit. Natives that need a mesh kit or a material kit narrow it afterwards
// with fnMeshKit or fnMaterialKit.
Menu_CKit* fnKit(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<Menu_CKit*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_Kit, "0"));
}

// Singles have a handle kind of their own, so a kit's handle is not accepted here even though both
// can own sprite maps.
Menu_CSingleMaterial* fnSingle(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<Menu_CSingleMaterial*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_Single, "0"));
}

// The mesh must have been registered through fnSetMesh, which ties its handle to the kit it came
// from.
Menu_CSpriteMesh* fnMesh(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<Menu_CSpriteMesh*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_Mesh, "poMesh"));
}

// Display lists appear in the handle table under fnGetSceneDL within this code; the viewport
// natives read them back here.
MultiAPI_CCommand* fnDisplayList(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<MultiAPI_CCommand*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_DisplayList, "poDL"));
}

// Accepts a sprite of any family. The name can be given so that a native with two sprites can say
// in its report which one was wrong.
Menu_CSprite* fnSprite(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex, const char* _szName = "poSprite")
{
    return static_cast<Menu_CSprite*>(fnObject(_pContext, _roArgs, _uiIndex, Menu_eHandle_Sprite, _szName));
}

// A sprite of one family: a sprite of another is refused as a handle of the wrong kind.
template <typename TSprite>
TSprite* fnSpriteOf(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex, const char* _szName = "poSprite")
{
    // Does its own lookup instead of calling fnSprite, so that a failure gives one report whether
    // the handle was dead or the sprite belongs to another family.
    Menu_CEngine* poEngine = fnEngineOf(_pContext);
    void* pObject = poEngine != nullptr
                        ? poEngine->m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Sprite, _roArgs.m_fn_iGetHandle(_uiIndex))
                        : nullptr;
    // The void pointer is first taken back to Menu_CSprite, the type it was registered as, and
    // only then narrowed. A null pointer passes through dynamic_cast as null, so one test below
    // serves both failures.
    TSprite* poSprite = dynamic_cast<TSprite*>(static_cast<Menu_CSprite*>(pObject));
    if (poSprite == nullptr)
        VZ_REPORT(_szName, MENULIB_BAD_PARAMETERS);
    return poSprite;
}

// Accepts whatever derives from Menu_CSprite2DAbstract, so the natives built on it work across the
// 2D kinds and not on one class alone.
Menu_CSprite2DAbstract* fnSprite2D(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex,
                                   const char* _szName = "poSprite")
{
    return fnSpriteOf<Menu_CSprite2DAbstract>(_pContext, _roArgs, _uiIndex, _szName);
}

// The text of argument _uiIndex, or null after the report naming it when the script gave none.
const char* fnText(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, const char* _szName)
{
    // The count is tested first because it guards the access to the argument that follows. An
    // argument that is present but carries no value counts as missing; an empty text is still a
    // text and passes.
    if (_uiIndex >= _roArgs.m_fn_uiGetCount() || _roArgs.m_fn_poGet(_uiIndex)->GetType() == eNoType)
    {
        VZ_REPORT(_szName, MENULIB_BAD_PARAMETERS);
        return nullptr;
    }
    return _roArgs.m_fn_szGetText(_uiIndex);
}

// ---- Handing objects to the scripts ------------------------------------------------------

// The handle of an object, registered with the owner whose going retires it; 0 for none.
void fnSetHandle(Net_CArgument* _poResult, void* _pContext, Menu_EHandleKind _eKind, void* _pObject, const void* _pOwner)
{
    Menu_CEngine* poEngine = fnEngineOf(_pContext);
    // The owner decides how long the handle lives: it is retired with its owner. Objects that
    // belong to nobody, such as kits and sprites, are registered with a null owner. Without an
    // engine there is no table, so the script gets 0.
    const std::int32_t iHandle = poEngine != nullptr ? poEngine->m_fn_roGetHandles().m_fn_iGet(_eKind, _pObject, _pOwner) : 0;
    // Handles go through this helper and not Set_i32Value, so the script receives a dynamic value
    // instead of a plain integer.
    Net_fnSetHandleValue(_poResult, iHandle);
}

// The kit or single material a map belongs to.
const void* fnOwnerOf(const Menu_CSpriteMap* _poMap)
{
    if (_poMap == nullptr)
        return nullptr;
    // A map comes either from a kit or from a single material, and the kit is asked first. The
    // pointer serves as an identity key, so it must have the same type and address as the one used
    // when the owner goes.
    if (_poMap->m_fn_poGetKit() != nullptr)
        return static_cast<const void*>(_poMap->m_fn_poGetKit());
    return static_cast<const void*>(_poMap->m_fn_poGetSingle());
}

// Takes the owner from the map itself, so a map reached through a sprite is registered under the
// same kit or single as one found by name.
void fnSetMap(Net_CArgument* _poResult, void* _pContext, Menu_CSpriteMap* _poMap)
{
    fnSetHandle(_poResult, _pContext, Menu_eHandle_SpriteMap, _poMap, fnOwnerOf(_poMap));
}

// A kit has no owner. It acts as owner for the maps, meshes and textures found in it, which ties
// their handles to its own life.
void fnSetKit(Net_CArgument* _poResult, void* _pContext, Menu_CKit* _poKit)
{
    fnSetHandle(_poResult, _pContext, Menu_eHandle_Kit, _poKit, nullptr);
}

// Taking a Menu_CSprite* here converts any derived sprite to the base before it becomes a void
// pointer; fnSpriteOf relies on that when it casts back.
void fnSetSprite(Net_CArgument* _poResult, void* _pContext, Menu_CSprite* _poSprite)
{
    fnSetHandle(_poResult, _pContext, Menu_eHandle_Sprite, _poSprite, nullptr);
}

void fnSetMesh(Net_CArgument* _poResult, void* _pContext, Menu_CSpriteMesh* _poMesh)
{
    // The mesh kit is converted to Menu_CKit* before it becomes a void pointer, since a base class
    // may lie at another address than the derived object. All owners that are kits are thus
    // compared by the same pointer.
    fnSetHandle(_poResult, _pContext, Menu_eHandle_Mesh, _poMesh,
                _poMesh != nullptr ? static_cast<const void*>(static_cast<Menu_CKit*>(_poMesh->m_fn_poGetKit())) : nullptr);
}

// The answer of natives that have no value of their own. It is written after failures too, so
// scripts cannot read it as success.
void fnSetZero(Net_CArgument* _poResult) { _poResult->Set_i32Value(0); }

// ---- Shared checks -----------------------------------------------------------------------

// Kits and single materials load their textures as textures, as images, or both.
void fnCheckLoadMode(std::int32_t _iLoadMode)
{
    // One of the two bits is enough, and both may be set. This warns and nothing more: the caller
    // still loads with the mode as the script gave it.
    if ((_iLoadMode & (DLC_Tex_Load_InTexture | DLC_Tex_Load_InImage)) == 0)
        VZ_REPORT("iLoadTexMode&(DLC_Tex_Load_InTexture|DLC_Tex_Load_InImage)", "Invalid loading texture mode.");
}

// The area of argument _uiIndex read as an unsigned byte, as the maps number them; false after
// the report when the map has no such area.
bool fnArea(const Menu_CSpriteMap& _roMap, const VM_CNativeArgs& _roArgs, unsigned _uiIndex, std::uint32_t* _puiArea)
{
    *_puiArea = static_cast<std::uint8_t>(_roArgs.m_fn_iGetInt(_uiIndex));
    // The comparison is made after the cut to a byte, so 256 is taken as area 0 and -1 as area
    // 255. The output is written even when the answer is false, so callers have to look at the
    // answer first.
    if (*_puiArea < _roMap.m_fn_uiGetNumAreas())
        return true;
    VZ_REPORT("uiArea<poMap->m_ui32NbSpriteArea", MENULIB_BAD_PARAMETERS);
    return false;
}

// The material kit whose 3D material set a native works on; null after the report for any
// other kit.
Menu_CMaterialKit* fnMaterialKit(Menu_CKit* _poKit)
{
    auto* poKit = dynamic_cast<Menu_CMaterialKit*>(_poKit);
    // Each part of the test guards the next one. A caller that gets a kit back may follow the
    // chain from animation buffer to material kit without further tests, as fnGetTexture and
    // fnUpdateTexture do. Callers skip this function for a null kit, which fnKit has already
    // reported.
    if (poKit == nullptr || poKit->m_fn_poGetAnimBuffer() == nullptr || poKit->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit() == nullptr)
    {
        VZ_REPORT("pMatKit", "PAs de mkit??");
        return nullptr;
    }
    return poKit;
}

// The axis of the rotation natives: 0 x, 1 y, 2 z; any other is refused after a report.
bool fnAxis(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Basic_CMatrix* _poRotation)
{
    const std::int32_t iAxis = _roArgs.m_fn_iGetInt(_uiIndex);
    // On refusal the matrix is left as it was, so it must not be used when the answer is false.
    if (iAxis < 0 || iAxis > 2)
    {
        VZ_REPORT("iAxis>=0&&iAxis<=2", MENULIB_BAD_PARAMETERS);
        return false;
    }
    // The angle is the argument right after the axis, so a native using this needs one more
    // argument than the index it passes.
    Basic_fnAxisRotation(_poRotation, iAxis, _roArgs.m_fn_fGetFloat(_uiIndex + 1));
    return true;
}

// A text from one code page to another through wide characters.
std::string fnTranslate(const char* _szText, int _iFrom, int _iTo)
{
    // There is no direct path between two code pages, so the text is widened with the first and
    // narrowed with the second. The result is a string of its own, independent of the input
    // buffer.
    std::wstring strWide;
    FS_CCodePage(_iFrom).m_fn_vToWide(_szText, strWide);
    std::string strOut;
    FS_CCodePage(_iTo).m_fn_vToNarrowString(strWide, strOut);
    return strOut;
}

// ---- Viewport, factors and colours -------------------------------------------------------

VM_NATIVE(fnGetViewportWidth)
{
    // Asks for the engine alone, so the size can be read while no draw device exists. Without an
    // engine the result stays unwritten.
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_iGetViewportWidth());
    return true;
}

VM_NATIVE(fnGetViewportHeight)
{
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_iGetViewportHeight());
    return true;
}

VM_NATIVE(fnGetMenuEngineSpeedFactor)
{
    // Written as a float; the matching setter below hands its float to the engine without any test
    // here.
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
        _poResult->Set_f32Value(poEngine->m_fn_fGetSpeedFactor());
    return true;
}

VM_NATIVE(fnSetMenuEngineSpeedFactor)
{
    // The factor goes in as given, and this native leaves the result untouched on success as well.
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
        poEngine->m_fn_vSetSpeedFactor(oArgs.m_fn_fGetFloat(0));
    return true;
}

// -1 in either value gives the factors of the viewport back; any other pair is kept as given.
VM_NATIVE(fnSetMenuEngineScreenFactor)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    const float fX = oArgs.m_fn_fGetFloat(0);
    const float fY = oArgs.m_fn_fGetFloat(1);
    // An exact comparison works because -1 has an exact float form. One -1 is enough to reset
    // both: (-1, 2) does not keep the 2.
    if (fX == -1.0f || fY == -1.0f)
        poEngine->m_fn_vResetScreenFactors();
    else
        poEngine->m_fn_vSetScreenFactors(fX, fY);
    return true;
}

VM_NATIVE(fnHLSToRGB)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    // The conversion is done by the device, yet its absence is no error here: the script gets -1.
    // That is why the native uses fnEngine, which does not ask for a device.
    MultiAPI_CDevice* poDevice = poEngine->m_fn_poGetDevice();
    _poResult->Set_i32Value(poDevice != nullptr ? poDevice->m_fn_iHlsToRgb(oArgs.m_fn_fGetFloat(0), oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2))
                                                : -1);
    return true;
}

// ---- Video --------------------------------------------------------------------------------

VM_NATIVE(fnInitVideo)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0);
    // The file name is examined only once the map is known, so a call with both wrong gives a
    // single report. A non-null name then implies a non-null map.
    const char* szFile = poMap != nullptr ? fnText(oArgs, 1, "szName") : nullptr;
    if (szFile != nullptr)
        poMap->m_fn_vOpenVideo(szFile);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnUninitVideo)
{
    // The 0 is written inside the branch, because without an engine the rule is to report and
    // leave the result alone.
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
    {
        poEngine->m_fn_vCloseVideo();
        fnSetZero(_poResult);
    }
    return true;
}

// Works on the one video the engine holds: no map or handle is passed, since fnInitVideo has
// already said which map shows it.
VM_NATIVE(fnPlayVideo)
{
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
    {
        poEngine->m_fn_vPlayVideo();
        fnSetZero(_poResult);
    }
    return true;
}

// Leaves the video open; closing it is done by fnUninitVideo.
VM_NATIVE(fnStopVideo)
{
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
    {
        poEngine->m_fn_vStopVideo();
        fnSetZero(_poResult);
    }
    return true;
}

VM_NATIVE(fnIsVideoEnded)
{
    // The result is an explicit 1 or 0. Scripts typically poll it, and without an engine they get
    // no value at all instead of a 0.
    if (Menu_CEngine* poEngine = fnEngine(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_bIsVideoEnded() ? 1 : 0);
    return true;
}

// ---- Kits ---------------------------------------------------------------------------------

// "LoadFontKit" (directory, option, load mode): the option is the kit's on-demand flag.
VM_NATIVE(fnLoadFontKit)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    const char* szDirectory = fnText(oArgs, 0, "szName");
    Menu_CKit* poKit = nullptr;
    if (szDirectory != nullptr)
    {
        // The script's order is directory, option, load mode, while the engine wants the load mode
        // before the option. Arguments 2 and 1 are therefore crossed in the call.
        const std::int32_t iLoadMode = oArgs.m_fn_iGetInt(2);
        fnCheckLoadMode(iLoadMode);
        poKit = poEngine->m_fn_poLoadFontKit(szDirectory, iLoadMode, oArgs.m_fn_iGetInt(1));
    }
    // Reached on failure as well: a missing directory leaves the kit null, and the script receives
    // handle 0.
    fnSetKit(_poResult, _pContext, poKit);
    return true;
}

// The short form with the other two values fixed: it matches LoadMaterialKitEx called with option
// 0 and load mode DLC_Tex_Load_InTexture.
VM_NATIVE(fnLoadMaterialKit)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    const char* szFile = fnText(oArgs, 0, "szName");
    fnSetKit(_poResult, _pContext, szFile != nullptr ? poEngine->m_fn_poLoadMaterialKit(szFile, DLC_Tex_Load_InTexture, 0) : nullptr);
    return true;
}

VM_NATIVE(fnLoadMaterialKitEx)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    const char* szFile = fnText(oArgs, 0, "szName");
    Menu_CKit* poKit = nullptr;
    if (szFile != nullptr)
    {
        // The mode is checked before the load but not corrected, so a bad one is reported and
        // still reaches the engine.
        const std::int32_t iLoadMode = oArgs.m_fn_iGetInt(2);
        fnCheckLoadMode(iLoadMode);
        poKit = poEngine->m_fn_poLoadMaterialKit(szFile, iLoadMode, oArgs.m_fn_iGetInt(1));
    }
    fnSetKit(_poResult, _pContext, poKit);
    return true;
}

// "LoadMeshKit" and "LoadMeshWorldKit" are one call: each makes a kit of its own.
VM_NATIVE(fnLoadMeshKit)
{
    Menu_CEngine* poEngine = fnEngine(_pContext);
    if (poEngine == nullptr)
        return true;
    const char* szFile = fnText(oArgs, 0, "szName");
    // A mesh kit takes no load mode or option, so the file name is all that is read.
    fnSetKit(_poResult, _pContext, szFile != nullptr ? poEngine->m_fn_poLoadMeshKit(szFile) : nullptr);
    return true;
}

VM_NATIVE(fnLoadKit)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    // Takes the textures of a kit that is already loaded; creating the kit object is the work of
    // the natives above. The handle stays the same.
    if (Menu_CKit* poKit = fnKit(_pContext, oArgs, 0))
        poKit->m_fn_vAcquireTextures();
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnReleaseKit)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    // Gives back the textures without deleting the kit, so its handle can still be passed to
    // LoadKit later.
    if (Menu_CKit* poKit = fnKit(_pContext, oArgs, 0))
        poKit->m_fn_vReleaseTextures();
    fnSetZero(_poResult);
    return true;
}

// A null kit is ignored; a handle that names no live kit is reported.
VM_NATIVE(fnDeleteKit)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // The raw handle is tested before fnKit, because fnKit would report the 0 that is meant to be
    // ignored here.
    if (oArgs.m_fn_iGetHandle(0) != 0)
        if (Menu_CKit* poKit = fnKit(_pContext, oArgs, 0))
            poEngine->m_fn_vDeleteKit(poKit);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnFindMaterial)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    const char* szName = poKit != nullptr ? fnText(oArgs, 1, "szName") : nullptr;
    // If nothing is found, or a parameter was bad, the map is null and the script gets 0. A map
    // that is found is registered under its owner, so its handle ends with that owner.
    fnSetMap(_poResult, _pContext, szName != nullptr ? poKit->m_fn_poFindSpriteMap(szName) : nullptr);
    return true;
}

// The mesh natives of a kit work on a mesh kit: another kit is refused as the wrong kind.
Menu_CMeshKit* fnMeshKit(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    Menu_CKit* poKit = fnKit(_pContext, _roArgs, 0);
    auto* poMeshKit = dynamic_cast<Menu_CMeshKit*>(poKit);
    // Reports only when a kit was found but is of another family; a dead handle has already been
    // reported by fnKit.
    if (poKit != nullptr && poMeshKit == nullptr)
        VZ_REPORT("0", MENULIB_BAD_PARAMETERS);
    return poMeshKit;
}

VM_NATIVE(fnFindMesh)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CMeshKit* poKit = fnMeshKit(_pContext, oArgs);
    const char* szName = poKit != nullptr ? fnText(oArgs, 1, "szName") : nullptr;
    // The name is searched in this one kit. The handle returned is tied to the kit the mesh names
    // as its own.
    fnSetMesh(_poResult, _pContext, szName != nullptr ? poKit->m_fn_poFindMesh(szName) : nullptr);
    return true;
}

VM_NATIVE(fnGetNumMeshes)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CMeshKit* poKit = fnMeshKit(_pContext, oArgs);
    // 0 stands both for an empty kit and for a handle that was refused; the report alone tells
    // them apart.
    _poResult->Set_i32Value(poKit != nullptr ? poKit->m_fn_iGetNumSpriteMeshes() : 0);
    return true;
}

VM_NATIVE(fnGetMeshIndex)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CMeshKit* poKit = fnMeshKit(_pContext, oArgs);
    const std::int32_t iIndex = oArgs.m_fn_iGetInt(1);
    Menu_CSpriteMesh* poMesh = nullptr;
    // A negative index is refused here, while one past the end is passed on for the kit to judge.
    // Neither test runs for a missing kit, which has been reported already.
    if (poKit != nullptr && iIndex < 0)
        VZ_REPORT("iIndex>=0", MENULIB_BAD_PARAMETERS);
    else if (poKit != nullptr)
        poMesh = poKit->m_fn_poGetSpriteMesh(iIndex);
    fnSetMesh(_poResult, _pContext, poMesh);
    return true;
}

VM_NATIVE(fnGetTexture)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    Menu_CMaterialKit* poMaterialKit = poKit != nullptr ? fnMaterialKit(poKit) : nullptr;
    MultiAPI_CTexture* poTexture = nullptr;
    // The chain of getters is covered by the tests in fnMaterialKit. The index itself is not
    // tested here.
    if (poMaterialKit != nullptr)
        poTexture = poMaterialKit->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit()->m_fn_poGetTexture(oArgs.m_fn_iGetInt(1));
    // The kit is registered as the texture's owner, typed as Menu_CKit*. fnUpdateTexture recovers
    // the kit from exactly this pointer, so changing the owner here would break it.
    fnSetHandle(_poResult, _pContext, Menu_eHandle_Texture, poTexture, poKit);
    return true;
}

// Acts on the kit's whole material set and answers nothing, unlike the depth natives below, which
// write 0.
VM_NATIVE(fnActiveDithering)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    if (Menu_CMaterialKit* poMaterialKit = poKit != nullptr ? fnMaterialKit(poKit) : nullptr)
        poMaterialKit->m_fn_vActiveDithering();
    return true;
}

VM_NATIVE(fnRemoveDithering)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    // The kit is narrowed only if fnKit found one, so a dead handle gives a single report instead
    // of two.
    if (Menu_CMaterialKit* poMaterialKit = poKit != nullptr ? fnMaterialKit(poKit) : nullptr)
        poMaterialKit->m_fn_vRemoveDithering();
    return true;
}

// Switches the depth buffer for a whole material kit. For one sprite the setting goes through
// fnSetZBufferMode.
VM_NATIVE(fnDisableZBuffer)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    if (Menu_CMaterialKit* poMaterialKit = poKit != nullptr ? fnMaterialKit(poKit) : nullptr)
        poMaterialKit->m_fn_vDisableZBuffer();
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnEnableZBuffer)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CKit* poKit = fnKit(_pContext, oArgs, 0);
    // Undoes fnDisableZBuffer on the same kit; the result is 0 whether or not the kit was
    // accepted.
    if (Menu_CMaterialKit* poMaterialKit = poKit != nullptr ? fnMaterialKit(poKit) : nullptr)
        poMaterialKit->m_fn_vEnableZBuffer();
    fnSetZero(_poResult);
    return true;
}

// ---- Single materials ---------------------------------------------------------------------

// "CreateSingle" (picture, width, height [, a, b, c, d [, load mode]]): what it reads depends
// on how many values the script passed; reals are truncated toward zero.
VM_NATIVE(fnCreateSingle)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    const char* szName = fnText(oArgs, 0, "szName");
    Menu_CSingleMaterial* poSingle = nullptr;
    if (szName != nullptr)
    {
        const unsigned uiCount = oArgs.m_fn_uiGetCount();
        // The window used when the script passes three values. With more than three, arguments 3
        // to 6 replace all four numbers together, never just some of them.
        float afWindow[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (uiCount > 3)
            for (unsigned i = 0; i < 4; ++i)
                afWindow[i] = oArgs.m_fn_fGetFloat(3 + i);
        std::int32_t iLoadMode = DLC_Tex_Load_InTexture;
        // The load mode is the eighth value, index 7, so it can only be given after the four
        // window values. Otherwise the single is loaded as a texture.
        if (uiCount > 7)
        {
            iLoadMode = Net_fnTruncateToI32(oArgs.m_fn_fGetFloat(7));
            fnCheckLoadMode(iLoadMode);
        }
        // Width and height come in as reals and lose their fraction: 64.9 gives 64 and -1.5 gives
        // -1.
        poSingle = poEngine->m_fn_poCreateSingle(szName, Net_fnTruncateToI32(oArgs.m_fn_fGetFloat(1)),
                                                 Net_fnTruncateToI32(oArgs.m_fn_fGetFloat(2)), afWindow[0], afWindow[1],
                                                 afWindow[2], afWindow[3], iLoadMode);
    }
    // A single has no owner. It owns the handle of its sprite map, as fnOwnerOf shows for a map
    // without a kit.
    fnSetHandle(_poResult, _pContext, Menu_eHandle_Single, poSingle, nullptr);
    return true;
}

VM_NATIVE(fnGetMaterialFromSingle)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSingleMaterial* poSingle = fnSingle(_pContext, oArgs, 0);
    // The map returned belongs to the single, so its handle does not outlive the single.
    fnSetMap(_poResult, _pContext, poSingle != nullptr ? poSingle->m_fn_poGetSpriteMap() : nullptr);
    return true;
}

// The engine releases the single's texture, then frees it.
VM_NATIVE(fnReleaseSingle)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // After this call the handle names nothing, nor does the handle of the map taken from it. A
    // second release with the same handle ends in the report from fnSingle.
    if (Menu_CSingleMaterial* poSingle = fnSingle(_pContext, oArgs, 0))
        poEngine->m_fn_vReleaseSingle(poSingle);
    fnSetZero(_poResult);
    return true;
}

// ---- Sprite maps, textures and images -----------------------------------------------------

// The natives of a map and a file: the map's operation with the file.
template <void (Menu_CSpriteMap::*TLoad)(const char*)>
bool fnMapWithFile(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    // The file name is asked for only after the map was found. That keeps it to one report per
    // call and guarantees a map whenever szFile is set.
    Menu_CSpriteMap* poMap = fnMap(_pContext, _roArgs, 0);
    const char* szFile = poMap != nullptr ? fnText(_roArgs, 1, "szName") : nullptr;
    if (szFile != nullptr)
        (poMap->*TLoad)(szFile);
    fnSetZero(_poResult);
    return true;
}

// The load natives differ only in the map method given as template argument; checks, reports and
// the 0 result are all those of fnMapWithFile.
VM_NATIVE(fnLoadTexture) { return fnMapWithFile<&Menu_CSpriteMap::m_fn_vLoadTexture>(_pContext, oArgs, _poResult); }
VM_NATIVE(fnLoadTextureTemp) { return fnMapWithFile<&Menu_CSpriteMap::m_fn_vLoadTemporaryTexture>(_pContext, oArgs, _poResult); }
VM_NATIVE(fnLoadImage) { return fnMapWithFile<&Menu_CSpriteMap::m_fn_vLoadImage>(_pContext, oArgs, _poResult); }

VM_NATIVE(fnDeleteImage)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    // Takes away the map's image, the counterpart of LoadImage; the map and its handle stay.
    if (Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0))
        poMap->m_fn_vDeleteImage();
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetTexturePixel)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0);
    // The colour is cast to a signed integer because scripts have no unsigned type here, so one
    // with its top bit set arrives as a negative number. The bits are unchanged. Coordinates are
    // passed on without a test.
    _poResult->Set_i32Value(poMap != nullptr ? static_cast<std::int32_t>(poMap->m_fn_uiGetTexel(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2))) : 0);
    return true;
}

// Reads from the map's image where fnGetTexturePixel reads from its texture. A refused map gives
// 0, which can equally be a real pixel value.
VM_NATIVE(fnGetImagePixel)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0);
    _poResult->Set_i32Value(poMap != nullptr ? static_cast<std::int32_t>(poMap->m_fn_uiGetImagePixel(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)))
                                             : 0);
    return true;
}

// A value of the script array as a float: a number, or the text of one; anything else is 0.
float fnSlotFloat(Net_CArgument& _roSlot)
{
    // Each type is read from its own field, so the type has to be tested before the field is
    // touched.
    if (_roSlot.GetType() == f32t)
        return _roSlot.m_f32Value;
    if (_roSlot.GetType() == i32t)
        return static_cast<float>(_roSlot.m_i32Value);
    float fValue = 0.0f;
    if (_roSlot.GetType() == szt)
    {
        const std::string_view oText = _roSlot.Get_szValue();
        // from_chars ignores the locale and stops at the first character that does not fit: "0.5x"
        // gives 0.5. Leading blanks or a plus sign make it fail, and on failure fValue keeps its
        // 0.
        std::from_chars(oText.data(), oText.data() + oText.size(), fValue);
    }
    return fValue;
}

// "UpdateTexture" (texture, values): values 0 to 6 the base and the six layer pictures, 7 to
// 12, 13 to 18 and 19 to 24 the three colour components of layers 1 to 6. An array of fewer
// than 25 values is refused: the values past it are not the script's.
VM_NATIVE(fnUpdateTexture)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // Receives the kit that fnGetTexture registered as the owner. The script passes just the
    // texture, so this is the only way to the material set.
    const void* pOwner = nullptr;
    auto* poTexture = static_cast<MultiAPI_CTexture*>(fnObject(_pContext, oArgs, 0, Menu_eHandle_Texture, "0", &pOwner));
    if (poTexture == nullptr)
        return true;
    std::uint32_t uiCount = 0;
    // The array lives in the script machine's memory, so both the memory and the second argument
    // must exist before its slots are asked for. The count comes back with the pointer and is
    // tested next.
    Net_CArgument* poValues = pMemory != nullptr && oArgs.m_fn_uiGetCount() > 1 ? pMemory->GetObjectSlots(*oArgs.m_fn_poGet(1), &uiCount) : nullptr;
    if (poValues == nullptr || uiCount < 25)
    {
        VZ_REPORT("uiNumValues>=25", MENULIB_BAD_PARAMETERS);
        return true;
    }
    // The cast back is valid because the owner was stored as a Menu_CKit*. The const is removed
    // because the handle table keeps owners as pointers to const.
    Menu_CMaterialKit* poKit = fnMaterialKit(static_cast<Menu_CKit*>(const_cast<void*>(pOwner)));
    if (poKit == nullptr)
        return true;
    std::vector<std::string> astrNames;
    // Always yields seven names: a value that is not text gives an empty one, so that later names
    // keep their positions.
    for (int i = 0; i < 7; ++i)
        astrNames.emplace_back(poValues[i].GetType() == szt ? poValues[i].Get_szValue() : "");
    float afColours[18];
    for (int iLayer = 0; iLayer < 6; ++iLayer)
        for (int iComponent = 0; iComponent < 3; ++iComponent)
            afColours[iLayer * 3 + iComponent] = fnSlotFloat(poValues[7 + iComponent * 6 + iLayer]);
    // The device is told to load the texture again only if the material set accepted the new
    // layers. The device needs no test, since fnEngineWithDevice has vouched for it.
    if (poKit->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit()->m_fn_bSetLayers(poTexture, astrNames, afColours))
        poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_LoadTexture, poTexture, nullptr);
    return true;
}

// Skips the engine check of its neighbours. Without an engine fnMap finds nothing, so the report
// names the map and the result is 0 instead of being left unwritten.
VM_NATIVE(fnGetNumArea)
{
    Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0);
    _poResult->Set_i32Value(poMap != nullptr ? static_cast<std::int32_t>(poMap->m_fn_uiGetNumAreas()) : 0);
    return true;
}

// Checks its values and does nothing else.
VM_NATIVE(fnSetMapSize)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    if (fnMap(_pContext, oArgs, 0) != nullptr)
    {
        // Written as a negated comparison so that a NaN is reported as well; "value <= 0" would
        // let it through.
        if (!(oArgs.m_fn_fGetFloat(1) > 0.0f))
            VZ_REPORT("sx>0.0f", MENULIB_BAD_PARAMETERS);
        if (!(oArgs.m_fn_fGetFloat(2) > 0.0f))
            VZ_REPORT("sy>0.0f", MENULIB_BAD_PARAMETERS);
    }
    fnSetZero(_poResult);
    return true;
}

// An area's width or height in pixels, divided by a screen factor when one is given.
bool fnAreaMeasure(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, bool _bHeight, bool _bScreenUnits)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, _roArgs, 0);
    std::uint32_t uiArea = 0;
    // Both failures give 0.0, and each has been reported where it was found. fnArea also fills the
    // index, so it must succeed before the areas are indexed below.
    if (poMap == nullptr || !fnArea(*poMap, _roArgs, 1, &uiArea))
    {
        _poResult->Set_f32Value(0.0f);
        return true;
    }
    const Menu_CSpriteArea& roArea = poMap->m_fn_rvecGetAreas()[uiArea];
    float fValue = _bHeight ? roArea.m_fHeight : roArea.m_fWidth;
    // Division turns pixels into the menu's units: a width of 128 at a factor of 2 gives 64. Width
    // uses the horizontal factor, height the vertical one.
    if (_bScreenUnits)
        fValue /= _bHeight ? poEngine->m_fn_fGetScreenFactorY() : poEngine->m_fn_fGetScreenFactorX();
    _poResult->Set_f32Value(fValue);
    return true;
}

// The two flags select height and screen units. The Pix natives pass false for the second and so
// answer the raw pixel size.
VM_NATIVE(fnGetAreaWidth) { return fnAreaMeasure(_pContext, oArgs, _poResult, false, true); }
VM_NATIVE(fnGetAreaHeight) { return fnAreaMeasure(_pContext, oArgs, _poResult, true, true); }
VM_NATIVE(fnGetAreaWidthPix) { return fnAreaMeasure(_pContext, oArgs, _poResult, false, false); }
VM_NATIVE(fnGetAreaHeightPix) { return fnAreaMeasure(_pContext, oArgs, _poResult, true, false); }

// Coordinates outside 0..1 are reported, then clamped by the map.
VM_NATIVE(fnGetAreaPixel)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0);
    std::uint32_t uiArea = 0;
    if (poMap == nullptr || !fnArea(*poMap, oArgs, 1, &uiArea))
    {
        fnSetZero(_poResult);
        return true;
    }
    const float fU = oArgs.m_fn_fGetFloat(2);
    const float fV = oArgs.m_fn_fGetFloat(3);
    // The negated range test also catches a NaN. The native carries on after the report, so the
    // script still receives a pixel.
    if (!(fU >= 0.0f && fU <= 1.0f))
        VZ_REPORT("fU>=0.0f&&fU<=1.0f", "MenuEngine : Bad texture coordinate");
    if (!(fV >= 0.0f && fV <= 1.0f))
        VZ_REPORT("fV>=0.0f&&fV<=1.0f", "MenuEngine : Bad texture coordinate");
    _poResult->Set_i32Value(static_cast<std::int32_t>(poMap->m_fn_uiGetAreaPixel(static_cast<std::int32_t>(uiArea), fU, fV)));
    return true;
}

// Reuses the map-and-file path of the load natives, with the same checks and the same 0 result.
VM_NATIVE(fnReadMapIndex) { return fnMapWithFile<&Menu_CSpriteMap::m_fn_vReadMapIndex>(_pContext, oArgs, _poResult); }

// ---- Meshes of mesh kits ------------------------------------------------------------------

VM_NATIVE(fnGetMeshName)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMesh* poMesh = fnMesh(_pContext, oArgs, 0);
    // The name is handed over by pointer, which is valid for the duration of this call. A refused
    // mesh gives an empty text.
    _poResult->Set_szValue(poMesh != nullptr ? poMesh->m_fn_strGetName().c_str() : "");
    return true;
}

// A mesh's extent along an axis, times the screen factor of that axis when one applies.
bool fnMeshExtent(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, int _iAxis)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    const Menu_CSpriteMesh* poMesh = fnMesh(_pContext, _roArgs, 0);
    float fValue = 0.0f;
    if (poMesh != nullptr)
    {
        // The extent comes from the mesh's bounds: from -1.5 to 2.5 it is 4, and with a screen
        // factor of 2 the answer is 8. Areas are divided by the factor, meshes are multiplied by
        // it. Depth, axis 2, has no factor and stays as it is.
        fValue = poMesh->m_afMax[_iAxis] - poMesh->m_afMin[_iAxis];
        if (_iAxis == 0)
            fValue *= poEngine->m_fn_fGetScreenFactorX();
        else if (_iAxis == 1)
            fValue *= poEngine->m_fn_fGetScreenFactorY();
    }
    _poResult->Set_f32Value(fValue);
    return true;
}

// The last argument is the axis, 0 to 2, and it indexes the bounds directly, so no other value may
// be passed.
VM_NATIVE(fnGetMeshWidth) { return fnMeshExtent(_pContext, oArgs, _poResult, 0); }
VM_NATIVE(fnGetMeshHeight) { return fnMeshExtent(_pContext, oArgs, _poResult, 1); }
VM_NATIVE(fnGetMeshDepth) { return fnMeshExtent(_pContext, oArgs, _poResult, 2); }

// The number of detail levels; 0 also stands for a mesh that was refused.
VM_NATIVE(fnGetMeshNumLod)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    const Menu_CSpriteMesh* poMesh = fnMesh(_pContext, oArgs, 0);
    _poResult->Set_i32Value(poMesh != nullptr ? poMesh->m_fn_iGetNumLods() : 0);
    return true;
}

VM_NATIVE(fnSetMeshLod)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    Menu_CSpriteMesh* poMesh = fnMesh(_pContext, oArgs, 0);
    const std::int32_t iLod = oArgs.m_fn_iGetInt(1);
    // A negative level is reported and the mesh keeps the level it had. The upper bound is not
    // tested here but left to the mesh.
    if (poMesh != nullptr && iLod < 0)
        VZ_REPORT("iLod>=0", MENULIB_BAD_PARAMETERS);
    else if (poMesh != nullptr)
        poMesh->m_fn_vSetLod(iLod);
    fnSetZero(_poResult);
    return true;
}

// ---- Mouse cursor -------------------------------------------------------------------------

VM_NATIVE(fnSetMouseMaterial)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // If the map is refused, the cursor keeps the material it had.
    if (Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0))
        poEngine->m_fn_vSetMouseMaterial(poMap);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnSetMouseArea)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // The area goes to the engine as the script gave it, without the byte cut and range test of
    // fnArea.
    if (Menu_CSpriteMap* poMap = fnMap(_pContext, oArgs, 0))
        poEngine->m_fn_vSetMouseArea(poMap, oArgs.m_fn_iGetInt(1));
    fnSetZero(_poResult);
    return true;
}

// Follows the rule for natives that need just the engine: 0 after the work, nothing written when
// the engine or device is missing.
VM_NATIVE(fnHideMouse)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
    {
        poEngine->m_fn_vHideMouse();
        fnSetZero(_poResult);
    }
    return true;
}

// Reverses fnHideMouse; material and area are not passed again.
VM_NATIVE(fnShowMouse)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
    {
        poEngine->m_fn_vShowMouse();
        fnSetZero(_poResult);
    }
    return true;
}

// ---- Sprite creation ----------------------------------------------------------------------

// A new sprite of the kind from the engine's pool; null after "can't add sprite" when full.
Menu_CSprite* fnNewSprite(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind)
{
    // The pool can be full, so each caller has to expect null here even after all its own checks
    // passed.
    Menu_CSprite* poSprite = _poEngine->m_fn_poNewSprite(_eKind);
    if (poSprite == nullptr)
        VZ_REPORT("poSprite", "MenuEngine : can't add sprite");
    return poSprite;
}

// The 2D kinds show a map from the start.
bool fnNewSpriteOfMap(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, Menu_ESpriteKind _eKind)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    Menu_CSpriteMap* poMap = fnMap(_pContext, _roArgs, 0);
    // The map is found before a sprite is taken, so a bad handle does not use up a place in the
    // pool.
    Menu_CSprite* poSprite = poMap != nullptr ? fnNewSprite(poEngine, _eKind) : nullptr;
    // Covers a full pool too, since dynamic_cast of null is null. In that case no map is set and
    // the script receives handle 0.
    if (auto* po2D = dynamic_cast<Menu_CSprite2DAbstract*>(poSprite))
        po2D->m_fn_vSetMap(poMap);
    fnSetSprite(_poResult, _pContext, poSprite);
    return true;
}

// The sprite kind is the only difference between these three; each takes the sprite map as its
// single argument.
VM_NATIVE(fnNewSprite2D) { return fnNewSpriteOfMap(_pContext, oArgs, _poResult, Menu_eSprite_2D); }
VM_NATIVE(fnNewSprite2DUT) { return fnNewSpriteOfMap(_pContext, oArgs, _poResult, Menu_eSprite_2DUT); }
VM_NATIVE(fnNewSpriteGraph) { return fnNewSpriteOfMap(_pContext, oArgs, _poResult, Menu_eSprite_Graph); }

VM_NATIVE(fnNewSprite3D)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // Same order as for the 2D kinds: first the mesh, then a sprite from the pool, then the mesh
    // is given to the sprite.
    Menu_CSpriteMesh* poMesh = fnMesh(_pContext, oArgs, 0);
    Menu_CSprite* poSprite = poMesh != nullptr ? fnNewSprite(poEngine, Menu_eSprite_3D) : nullptr;
    if (auto* po3D = dynamic_cast<Menu_CSprite3D*>(poSprite))
        po3D->m_fn_vSetMesh(poMesh);
    fnSetSprite(_poResult, _pContext, poSprite);
    return true;
}

VM_NATIVE(fnNewSpriteViewport)
{
    Menu_CEngine* poEngine = fnEngineWithDevice(_pContext);
    if (poEngine == nullptr)
        return true;
    // The viewport shows a display list, which must already be known to the handle table under its
    // own kind.
    MultiAPI_CCommand* poList = fnDisplayList(_pContext, oArgs, 0);
    Menu_CSprite* poSprite = poList != nullptr ? fnNewSprite(poEngine, Menu_eSprite_Viewport) : nullptr;
    if (auto* poViewport = dynamic_cast<Menu_CSpriteViewport*>(poSprite))
        poViewport->m_fn_vSetSceneList(poList);
    fnSetSprite(_poResult, _pContext, poSprite);
    return true;
}

// Checks the sprite and does nothing else.
VM_NATIVE(fnBuildSprite)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    // The answer is dropped on purpose: the lookup is made for the report it gives on a bad
    // handle.
    fnSprite(_pContext, oArgs, 0);
    fnSetZero(_poResult);
    return true;
}

// ---- Graph sprites ------------------------------------------------------------------------

VM_NATIVE(fnGraphClearData)
{
    // The graph natives make no separate engine check. A missing engine shows up as a sprite that
    // cannot be found, with the report under "poSprite" and a result of 0.
    if (auto* poGraph = fnSpriteOf<Menu_CSpriteGraph>(_pContext, oArgs, 0))
        poGraph->m_fn_vClearData();
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGraphAddData)
{
    // One call adds one point, the two floats in script order. Points build up until
    // fnGraphClearData empties the graph.
    if (auto* poGraph = fnSpriteOf<Menu_CSpriteGraph>(_pContext, oArgs, 0))
        poGraph->m_fn_vAddPoint(oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2));
    fnSetZero(_poResult);
    return true;
}

// Checks the sprite and does nothing else: the graph is built when it draws.
VM_NATIVE(fnGraphRefresh)
{
    fnSpriteOf<Menu_CSpriteGraph>(_pContext, oArgs, 0);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGraphSetRange)
{
    // The four limits are passed on in the order the script gave them, without testing that a
    // lower one is below an upper one.
    if (auto* poGraph = fnSpriteOf<Menu_CSpriteGraph>(_pContext, oArgs, 0))
        poGraph->m_fn_vSetRange(oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2), oArgs.m_fn_fGetFloat(3), oArgs.m_fn_fGetFloat(4));
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGraphSetWidth)
{
    // The script gives the width in screen units and the sprite wants pixels: 2 at a horizontal
    // factor of 1.5 becomes 3. The factor is applied now, so a later change of factor does not
    // alter a width already set.
    if (auto* poGraph = fnSpriteOf<Menu_CSpriteGraph>(_pContext, oArgs, 0))
        poGraph->m_fn_vSetLineWidth(oArgs.m_fn_fGetFloat(1) * poGraph->m_fn_poGetEngine()->m_fn_fGetScreenFactorX());
    fnSetZero(_poResult);
    return true;
}

// ---- Shading, blending and fill -----------------------------------------------------------

VM_NATIVE(fnSetShadingMode)
{
    // The third value of the sprite's method is fixed at 0, because the native takes only two
    // modes from the script.
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
        poSprite->m_fn_vSetShadingMode(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), 0);
    fnSetZero(_poResult);
    return true;
}

// Sets the engine's defaults rather than one sprite's modes, so the arguments start at 0: there is
// no sprite handle in front of them.
VM_NATIVE(fnSetDefaultShadingMode)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
    {
        poEngine->m_fn_vSetDefaultShading(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1));
        fnSetZero(_poResult);
    }
    return true;
}

// Colour and alpha shading are set in one call but read back by two natives, because a native has
// a single result.
VM_NATIVE(fnGetDefaultColorShadingMode)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_iGetDefaultColorShading());
    return true;
}

VM_NATIVE(fnGetDefaultAlphaShadingMode)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_iGetDefaultAlphaShading());
    return true;
}

VM_NATIVE(fnSetBlendingMode)
{
    // Needs a 2D sprite; for another family the mode is dropped after the report and the result is
    // still 0.
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
        poSprite->m_fn_vSetBlendingMode(oArgs.m_fn_iGetInt(1));
    fnSetZero(_poResult);
    return true;
}

// The engine-wide counterpart of fnSetBlendingMode, with the mode as its only argument.
VM_NATIVE(fnSetDefaultBlendingMode)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
    {
        poEngine->m_fn_vSetDefaultBlending(oArgs.m_fn_iGetInt(0));
        fnSetZero(_poResult);
    }
    return true;
}

VM_NATIVE(fnGetDefaultBlendingMode)
{
    if (Menu_CEngine* poEngine = fnEngineWithDevice(_pContext))
        _poResult->Set_i32Value(poEngine->m_fn_iGetDefaultBlending());
    return true;
}

// The mode number goes to the sprite unchanged; nothing here limits its values.
VM_NATIVE(fnSetFillMode)
{
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
        poSprite->m_fn_vSetFillMode(oArgs.m_fn_iGetInt(1));
    fnSetZero(_poResult);
    return true;
}

// ---- Depth of sprites ---------------------------------------------------------------------

// A value outside 0..1 is reported by the sprite and kept all the same.
VM_NATIVE(fnSetZBufferValue)
{
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
    {
        const float fZ = oArgs.m_fn_fGetFloat(1);
        // The first call makes the range check. The second stores the value without one, which is
        // why a depth outside the range is still in force afterwards; leaving it out would change
        // that.
        poSprite->m_fn_vSetDepthValue(fZ);
        poSprite->m_fn_vStoreDepthValue(fZ);
    }
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetZBufferValue)
{
    // 0.0 is also a valid depth, so a script cannot tell a refused sprite from one at depth 0 by
    // the result.
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    _poResult->Set_f32Value(poSprite != nullptr ? poSprite->m_fn_fGetDepthValue() : 0.0f);
    return true;
}

// Two integers are set together here and read back one at a time by the next two natives, from the
// depth settings of the sprite's material.
VM_NATIVE(fnSetZBufferMode)
{
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
        poSprite->m_fn_vSetDepthMode(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetZBufferCompare)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // Reads the field of the material directly. It relies on a 2D sprite having a material, as
    // only the sprite itself is tested.
    _poResult->Set_i32Value(poSprite != nullptr ? poSprite->m_fn_poGetMaterial()->m_oDepth.m_iCompare : 0);
    return true;
}

VM_NATIVE(fnGetZBufferRWMode)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    _poResult->Set_i32Value(poSprite != nullptr ? poSprite->m_fn_poGetMaterial()->m_oDepth.m_iMode : 0);
    return true;
}

// ---- Text and glyphs ----------------------------------------------------------------------

// Both entries read the text as UTF-8.
VM_NATIVE(fnSetText)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // The text is asked for only once the sprite is known, so a non-null text implies a usable
    // sprite and a call gives one report at most.
    const char* szText = poSprite != nullptr ? fnText(oArgs, 1, "szTxt") : nullptr;
    if (szText != nullptr)
        poSprite->m_fn_vSetTextUnicode(szText);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnSetTextACP)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    const char* szText = poSprite != nullptr ? fnText(oArgs, 1, "szTxt") : nullptr;
    // Same checks as fnSetText; the difference lies in the sprite method called, so a change to
    // one native should be weighed for the other.
    if (szText != nullptr)
        poSprite->m_fn_vSetText(szText);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetText)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // The pointer from c_str() is used within this statement only. A refused sprite gives an empty
    // text, the same as a sprite without text.
    _poResult->Set_szValue(poSprite != nullptr ? poSprite->m_fn_strGetText().c_str() : "");
    return true;
}

VM_NATIVE(fnTranslateANSIToUTF8)
{
    const char* szText = fnText(oArgs, 0, "szTxtInput");
    // Needs neither engine nor device, so it works before the menu exists. The translated string
    // is a temporary that lives until the end of the statement, long enough for Set_szValue to
    // read it.
    _poResult->Set_szValue(szText != nullptr ? fnTranslate(szText, FS_CODEPAGE_ANSI, FS_CODEPAGE_UTF8).c_str() : "");
    return true;
}

VM_NATIVE(fnTranslateUTF8ToANSI)
{
    const char* szText = fnText(oArgs, 0, "szTxtInput");
    // The mirror of fnTranslateANSIToUTF8, with the two code pages exchanged.
    _poResult->Set_szValue(szText != nullptr ? fnTranslate(szText, FS_CODEPAGE_UTF8, FS_CODEPAGE_ANSI).c_str() : "");
    return true;
}

// A measure of a sprite's text in screen units.
template <float (Menu_CSprite2DAbstract::*TMeasure)(const char*), bool TVertical>
bool fnPrecalc(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, _roArgs, 0);
    const char* szText = poSprite != nullptr ? fnText(_roArgs, 1, "szTxt") : nullptr;
    float fValue = 0.0f;
    if (szText != nullptr)
    {
        const Menu_CEngine* poEngine = poSprite->m_fn_poGetEngine();
        // The sprite measures in pixels and the script expects screen units: 300 pixels at a
        // factor of 1.5 give 200. TVertical chooses the factor, so it must match the measure
        // passed beside it. The text is measured without being set on the sprite.
        fValue = (poSprite->*TMeasure)(szText) / (TVertical ? poEngine->m_fn_fGetScreenFactorY() : poEngine->m_fn_fGetScreenFactorX());
    }
    _poResult->Set_f32Value(fValue);
    return true;
}

// Widths pass false and are divided by the horizontal factor; the height further down passes true
// and uses the vertical one.
VM_NATIVE(fnPrecalcTextWidth) { return fnPrecalc<&Menu_CSprite2DAbstract::m_fn_fPrecalcTextWidth, false>(_pContext, oArgs, _poResult); }
VM_NATIVE(fnPrecalcMaxTextWidth)
{
    return fnPrecalc<&Menu_CSprite2DAbstract::m_fn_fPrecalcMaxTextWidth, false>(_pContext, oArgs, _poResult);
}
VM_NATIVE(fnPrecalcTextHeight) { return fnPrecalc<&Menu_CSprite2DAbstract::m_fn_fPrecalcTextHeight, true>(_pContext, oArgs, _poResult); }

VM_NATIVE(fnGetSpriteSubwidth)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // Measures part of the glyphs the sprite already holds, chosen by the two integers, which are
    // passed on untested. The result is brought to screen units like the other widths.
    _poResult->Set_f32Value(poSprite != nullptr ? poSprite->m_fn_fGetGlyphsWidth(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)) /
                                                      poSprite->m_fn_poGetEngine()->m_fn_fGetScreenFactorX()
                                                : 0.0f);
    return true;
}

VM_NATIVE(fnGetSpriteWidth)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // Covers all glyphs the sprite holds, unlike fnGetSpriteSubwidth, and measures its current
    // content, unlike fnPrecalcTextWidth, which is given a text.
    _poResult->Set_f32Value(poSprite != nullptr ? poSprite->m_fn_fGetAllGlyphsWidth() / poSprite->m_fn_poGetEngine()->m_fn_fGetScreenFactorX()
                                                : 0.0f);
    return true;
}

VM_NATIVE(fnGetSpriteHeight)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // Uses the vertical factor, as heights do throughout.
    _poResult->Set_f32Value(poSprite != nullptr ? poSprite->m_fn_fGetTextHeight() / poSprite->m_fn_poGetEngine()->m_fn_fGetScreenFactorY()
                                                : 0.0f);
    return true;
}

// "CopySpriteIndices" (source, first, count, destination) answers nothing. The first index is
// kept to 0..the source's count and the count cut to what the source holds from there.
VM_NATIVE(fnCopySpriteIndices)
{
    Menu_CSprite2DAbstract* poSource = fnSprite2D(_pContext, oArgs, 0, "poSpriteSrc");
    // The destination is looked up only after the source was found. Each has its own name, so the
    // report says which of the two handles was wrong.
    Menu_CSprite2DAbstract* poDestination = poSource != nullptr ? fnSprite2D(_pContext, oArgs, 3, "poSpriteDest") : nullptr;
    if (poDestination == nullptr)
        return true;
    const std::int32_t iTotal = poSource->m_fn_iGetCount();
    // With 10 indices in the source, first 8 and count 5 become 8 and 2; first 12 becomes 10 with
    // a count of 0. The first index must be clamped before the count, whose limit depends on it.
    const std::int32_t iFirst = std::clamp(oArgs.m_fn_iGetInt(1), 0, iTotal);
    const std::int32_t iCount = std::clamp(oArgs.m_fn_iGetInt(2), 0, iTotal - iFirst);
    // Copied first: the destination may be the source, whose array the copy may grow.
    const std::vector<std::int32_t> aiIndices(poSource->m_fn_piGetIndexArray() + iFirst, poSource->m_fn_piGetIndexArray() + iFirst + iCount);
    poDestination->m_fn_vSetIndices(aiIndices.data(), iCount);
    return true;
}

VM_NATIVE(fnGetNumSpriteIndices)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // The count is the limit for the positions fnGetSpriteGlyphIndexAt accepts, from 0 to one
    // less.
    _poResult->Set_i32Value(poSprite != nullptr ? poSprite->m_fn_iGetCount() : 0);
    return true;
}

VM_NATIVE(fnGetSpriteSpaceGlyphIndex)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // A sprite may have no map, so the map is tested apart from the sprite. Either lack gives 0,
    // and only the missing sprite is reported.
    const Menu_CSpriteMap* poMap = poSprite != nullptr ? poSprite->m_fn_poGetMap() : nullptr;
    _poResult->Set_i32Value(poMap != nullptr ? poMap->m_fn_iGetSpaceArea() : 0);
    return true;
}

VM_NATIVE(fnGetSpriteEndOfLineGlyphIndex)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    const Menu_CSpriteMap* poMap = poSprite != nullptr ? poSprite->m_fn_poGetMap() : nullptr;
    // The answer is an area number of the sprite's current map, so it has to be read again after
    // fnSetMaterial changes the map.
    _poResult->Set_i32Value(poMap != nullptr ? poMap->m_fn_iGetNewlineArea() : 0);
    return true;
}

VM_NATIVE(fnGetSpriteGlyphIndexAt)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    const std::int32_t iPosition = oArgs.m_fn_iGetInt(1);
    // The position is tested at both ends before the array is read. A position outside gives 0
    // without any report.
    const bool bInside = poSprite != nullptr && iPosition >= 0 && iPosition < poSprite->m_fn_iGetCount();
    _poResult->Set_i32Value(bInside ? poSprite->m_fn_piGetIndexArray()[iPosition] : 0);
    return true;
}

// ---- Area, material, mesh and scene of a sprite -------------------------------------------

// An area the sprite's map lacks is a warning: the sprite keeps it all the same.
VM_NATIVE(fnSetArea)
{
    if (Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0))
    {
        const std::int32_t iArea = oArgs.m_fn_iGetInt(1);
        const Menu_CSpriteMap* poMap = poSprite->m_fn_poGetMap();
        // The cast to unsigned lets one comparison catch negative areas too: -1 becomes
        // 4294967295, which is beyond any real count. A sprite without a map skips the check.
        if (poMap != nullptr && static_cast<std::uint32_t>(iArea) >= poMap->m_fn_uiGetNumAreas())
            MENU_WARNF("(ui32x) iArea<poSprite->m_fn_poGetSpriteMap()->m_ui32NbSpriteArea", "MenuEngine : Invalid area with map:%s",
                       poMap->m_fn_strGetName().c_str());
        poSprite->m_fn_vSetArea(iArea);
    }
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetArea)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // The area is the first entry of the sprite's glyph indices, so for a sprite showing text this
    // is the index of its first glyph.
    _poResult->Set_i32Value(poSprite != nullptr ? poSprite->m_fn_iGetFirstIndex() : 0);
    return true;
}

VM_NATIVE(fnSetMaterial)
{
    Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // The new map is looked up only for a usable sprite. If either handle is refused, the sprite
    // keeps its old map.
    Menu_CSpriteMap* poMap = poSprite != nullptr ? fnMap(_pContext, oArgs, 1) : nullptr;
    if (poMap != nullptr)
        poSprite->m_fn_vSetMap(poMap);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetMaterial)
{
    const Menu_CSprite2DAbstract* poSprite = fnSprite2D(_pContext, oArgs, 0);
    // Registers the map under its own kit or single and not under the sprite, so the handle stays
    // usable after the sprite is gone.
    fnSetMap(_poResult, _pContext, poSprite != nullptr ? poSprite->m_fn_poGetMap() : nullptr);
    return true;
}

VM_NATIVE(fnSetMesh)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    auto* poSprite = fnSpriteOf<Menu_CSprite3D>(_pContext, oArgs, 0);
    // The sprite has to be a 3D one before the mesh is even looked up; with a refused mesh it
    // keeps the one it shows.
    Menu_CSpriteMesh* poMesh = poSprite != nullptr ? fnMesh(_pContext, oArgs, 1) : nullptr;
    if (poMesh != nullptr)
        poSprite->m_fn_vSetMesh(poMesh);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetMesh)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    const auto* poSprite = fnSpriteOf<Menu_CSprite3D>(_pContext, oArgs, 0);
    Menu_CSpriteMesh* poMesh = poSprite != nullptr ? poSprite->m_fn_poGetMesh() : nullptr;
    // Here a sprite without a mesh counts as an error. The sprite is tested as well so that a
    // refused handle, already reported, does not give a second report.
    if (poSprite != nullptr && poMesh == nullptr)
        VZ_REPORT("poMesh", MENULIB_BAD_PARAMETERS);
    fnSetMesh(_poResult, _pContext, poMesh);
    return true;
}

VM_NATIVE(fnSetSceneDL)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    auto* poSprite = fnSpriteOf<Menu_CSpriteViewport>(_pContext, oArgs, 0);
    // The list is argument 1 here, because argument 0 is the viewport; in fnNewSpriteViewport it
    // comes first.
    MultiAPI_CCommand* poList = poSprite != nullptr ? fnDisplayList(_pContext, oArgs, 1) : nullptr;
    if (poList != nullptr)
        poSprite->m_fn_vSetSceneList(poList);
    fnSetZero(_poResult);
    return true;
}

// The list's handle goes with the sprite: the list is not the engine's to vouch for.
VM_NATIVE(fnGetSceneDL)
{
    if (fnEngineWithDevice(_pContext) == nullptr)
        return true;
    auto* poSprite = fnSpriteOf<Menu_CSpriteViewport>(_pContext, oArgs, 0);
    fnSetHandle(_poResult, _pContext, Menu_eHandle_DisplayList, poSprite != nullptr ? poSprite->m_fn_poGetSceneList() : nullptr,
                static_cast<const Menu_CSprite*>(poSprite));
    return true;
}

// ---- Placement ----------------------------------------------------------------------------

Menu_CSprite3D* fnSprite3D(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    // The placement natives below share this and all have the sprite as argument 0. It makes no
    // separate engine check, so a missing engine is reported as a missing sprite.
    return fnSpriteOf<Menu_CSprite3D>(_pContext, _roArgs, 0);
}

VM_NATIVE(fnMoveXY)
{
    if (Menu_CSprite3D* poSprite = fnSprite3D(_pContext, oArgs))
    {
        Basic_CMatrix& roPosition = poSprite->m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_POSITION);
        // Row 3 of the matrix holds the translation. The second value is subtracted, because a
        // positive one means downwards to the script and lower y in the matrix: from y 5, a move
        // of 2 gives 3. Moves add up over calls.
        roPosition.m[3][0] += oArgs.m_fn_fGetFloat(1);
        roPosition.m[3][1] -= oArgs.m_fn_fGetFloat(2);
    }
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnMoveZ)
{
    if (Menu_CSprite3D* poSprite = fnSprite3D(_pContext, oArgs))
        poSprite->m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_POSITION).m[3][2] += oArgs.m_fn_fGetFloat(1);
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetZ)
{
    const Menu_CSprite3D* poSprite = fnSprite3D(_pContext, oArgs);
    // Reads the same matrix element that fnMoveZ changes, in the position matrix and not in the
    // world matrix.
    _poResult->Set_f32Value(poSprite != nullptr ? poSprite->m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_POSITION).m[3][2] : 0.0f);
    return true;
}

// The depth of a 2D sprite (without its range check), the depth scale of a 3D one.
VM_NATIVE(fnScaleZ)
{
    if (Menu_CSprite* poSprite = fnSprite(_pContext, oArgs, 0))
    {
        const float fValue = oArgs.m_fn_fGetFloat(1);
        // One script name serves two families, so the sprite is tried as each in turn. A sprite
        // that is neither is reported, and nothing is changed.
        if (auto* po2D = dynamic_cast<Menu_CSprite2DAbstract*>(poSprite))
            po2D->m_fn_vStoreDepthValue(fValue);
        else if (auto* po3D = dynamic_cast<Menu_CSprite3D*>(poSprite))
            po3D->m_fn_vSetDepthScale(fValue);
        else
            VZ_REPORT("poSprite", MENULIB_BAD_PARAMETERS);
    }
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnGetZScale)
{
    float fValue = 0.0f;
    if (Menu_CSprite* poSprite = fnSprite(_pContext, oArgs, 0))
    {
        // Mirrors fnScaleZ with the same two casts, so whatever that native stored for either
        // family is what comes back. Keep the two in step.
        if (const auto* po2D = dynamic_cast<const Menu_CSprite2DAbstract*>(poSprite))
            fValue = po2D->m_fn_fGetDepthValue();
        else if (const auto* po3D = dynamic_cast<const Menu_CSprite3D*>(poSprite))
            fValue = po3D->m_fn_fGetDepthScale();
        else
            VZ_REPORT("poSprite", MENULIB_BAD_PARAMETERS);
    }
    _poResult->Set_f32Value(fValue);
    return true;
}

VM_NATIVE(fnRotate)
{
    if (Menu_CSprite* poSprite = fnSprite(_pContext, oArgs, 0))
        poSprite->m_fn_vRotate(oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2), oArgs.m_fn_fGetFloat(3));
    fnSetZero(_poResult);
    return true;
}

VM_NATIVE(fnMoveWorld)
{
    if (Menu_CSprite3D* poSprite = fnSprite3D(_pContext, oArgs))
    {
        Basic_CMatrix oTranslation;
        Basic_fnTranslation(&oTranslation, oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2), oArgs.m_fn_fGetFloat(3));
        Basic_CMatrix& roWorld = poSprite->m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_WORLD);
        // Basic_fnThen applies its second argument first and the third after it. The translation
        // therefore acts after the world matrix, along the world's axes whatever way the object is
        // turned. The target is also an input here, so the function must not write it before it
        // has read it.
        Basic_fnThen(&roWorld, roWorld, oTranslation);
    }
    fnSetZero(_poResult);
    return true;
}

// A matrix of the 3D sprite turned about an axis: after what it does (world x rotation), or
// before (rotation x world).
bool fnTurn(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, Menu_CSprite3D::EMatrix _eMatrix, bool _bBefore)
{
    Menu_CSprite3D* poSprite = fnSprite3D(_pContext, _roArgs);
    Basic_CMatrix oRotation;
    // The axis is read only once the sprite is found, and the matrix is used only if fnAxis filled
    // it. Otherwise the sprite stays as it was.
    if (poSprite != nullptr && fnAxis(_roArgs, 1, &oRotation))
    {
        Basic_CMatrix& roMatrix = poSprite->m_fn_roGetMatrix(_eMatrix);
        // The order decides the effect. Turning after also swings the matrix's translation round
        // the origin; turning before leaves the translation where it is and spins the object in
        // its own space.
        if (_bBefore)
            Basic_fnThen(&roMatrix, oRotation, roMatrix);
        else
            Basic_fnThen(&roMatrix, roMatrix, oRotation);
    }
    fnSetZero(_poResult);
    return true;
}

// Turns after the world matrix, so an object away from the origin travels round it.
VM_NATIVE(fnRotateWorld) { return fnTurn(_pContext, oArgs, _poResult, Menu_CSprite3D::MATRIX_WORLD, false); }

// Turns the object about an axis through the world's origin: the rotation is moved onto the
// object-space point p that the world matrix takes to the origin, then applied first.
VM_NATIVE(fnPreRotateWorld)
{
    Menu_CSprite3D* poSprite = fnSprite3D(_pContext, oArgs);
    Basic_CMatrix oRotation;
    if (poSprite != nullptr && fnAxis(oArgs, 1, &oRotation))
    {
        Basic_CMatrix& roWorld = poSprite->m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_WORLD);
        const Basic_CVector oTranslation = roWorld.m_fn_oGetRow(3);
        // The point p with p x world = 0 is the negated translation times the inverse of the 3x3
        // part. The dot products with the rows multiply by its transpose, which is the inverse as
        // long as that part is a pure rotation without scale.
        const Basic_CVector oPivot(-oTranslation.m_fn_fDot(roWorld.m_fn_oGetRow(0)), -oTranslation.m_fn_fDot(roWorld.m_fn_oGetRow(1)),
                                   -oTranslation.m_fn_fDot(roWorld.m_fn_oGetRow(2)));
        Basic_CVector oTurned;
        oTurned.m_fn_vMultiplyVector(&oRotation, &oPivot);
        // Turning about p means shifting p to the origin, rotating and shifting back, which leaves
        // p - p x R as the translation row. With a world translation of (5, 0, 0) p is (-5, 0, 0);
        // half a turn about z makes the row (-10, 0, 0), and the object's origin ends at x = -5.
        // The row must be written after the pivot is turned.
        oRotation.m_fn_vSetRow(3, oPivot - oTurned);
        Basic_fnThen(&roWorld, oRotation, roWorld);
    }
    fnSetZero(_poResult);
    return true;
}

// Both turn the relative matrix and leave position and world alone; the last flag chooses whether
// the turn comes after or before what the matrix already does.
VM_NATIVE(fnRelativeRotate) { return fnTurn(_pContext, oArgs, _poResult, Menu_CSprite3D::MATRIX_RELATIVE, false); }
VM_NATIVE(fnRelativePreRotate) { return fnTurn(_pContext, oArgs, _poResult, Menu_CSprite3D::MATRIX_RELATIVE, true); }

// ---- The table, in registration order -------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    // Viewport, factors and colours.
    {"GetViewportWidth", fnGetViewportWidth, 0},
    {"GetViewportHeight", fnGetViewportHeight, 0},
    {"GetMenuEngineSpeedFactor", fnGetMenuEngineSpeedFactor, 0},
    {"SetMenuEngineSpeedFactor", fnSetMenuEngineSpeedFactor, 1},
    {"SetMenuEngineScreenFactor", fnSetMenuEngineScreenFactor, 2},
    {"HLSToRGB", fnHLSToRGB, 3},
    // Video.
    {"InitVideo", fnInitVideo, 2},
    {"UninitVideo", fnUninitVideo, 0},
    {"PlayVideo", fnPlayVideo, 0},
    {"StopVideo", fnStopVideo, 0},
    {"IsVideoEnded", fnIsVideoEnded, 0},
    // Kits.
    {"LoadFontKit", fnLoadFontKit, 3},
    {"LoadMaterialKit", fnLoadMaterialKit, 1},
    {"LoadMaterialKitEx", fnLoadMaterialKitEx, 3},
    {"LoadMeshKit", fnLoadMeshKit, 1},
    {"LoadMeshWorldKit", fnLoadMeshKit, 1},
    {"LoadKit", fnLoadKit, 1},
    {"ReleaseKit", fnReleaseKit, 1},
    {"DeleteKit", fnDeleteKit, 1},
    {"FindMaterial", fnFindMaterial, 2},
    {"FindMesh", fnFindMesh, 2},
    {"GetNumMeshes", fnGetNumMeshes, 1},
    {"GetMeshIndex", fnGetMeshIndex, 2},
    {"GetTexture", fnGetTexture, 2},
    {"ActiveDithering", fnActiveDithering, 1},
    {"RemoveDithering", fnRemoveDithering, 1},
    {"DisableZBuffer", fnDisableZBuffer, 1},
    {"EnableZBuffer", fnEnableZBuffer, 1},
    // Single materials.
    {"CreateSingle", fnCreateSingle, 3, VM_VARIADIC},
    {"GetMaterialFromSingle", fnGetMaterialFromSingle, 1},
    {"ReleaseSingle", fnReleaseSingle, 1},
    // Sprite maps, textures and images.
    {"LoadTexture", fnLoadTexture, 2},
    {"LoadTextureTemp", fnLoadTextureTemp, 2},
    {"LoadImage", fnLoadImage, 2},
    {"DeleteImage", fnDeleteImage, 1},
    {"GetTexturePixel", fnGetTexturePixel, 3},
    {"GetImagePixel", fnGetImagePixel, 3},
    {"UpdateTexture", fnUpdateTexture, 2},
    {"GetNumArea", fnGetNumArea, 1},
    {"SetMapSize", fnSetMapSize, 3},
    {"GetAreaWidth", fnGetAreaWidth, 2},
    {"GetAreaHeight", fnGetAreaHeight, 2},
    {"GetAreaWidthPix", fnGetAreaWidthPix, 2},
    {"GetAreaHeightPix", fnGetAreaHeightPix, 2},
    {"GetAreaPixel", fnGetAreaPixel, 4},
    {"ReadMapIndex", fnReadMapIndex, 2},
    // Meshes of mesh kits.
    {"GetMeshName", fnGetMeshName, 1},
    {"GetMeshWidth", fnGetMeshWidth, 1},
    {"GetMeshHeight", fnGetMeshHeight, 1},
    {"GetMeshDepth", fnGetMeshDepth, 1},
    {"GetMeshNumLod", fnGetMeshNumLod, 1},
    {"SetMeshLod", fnSetMeshLod, 2},
    // Mouse cursor.
    {"SetMouseMaterial", fnSetMouseMaterial, 1},
    {"SetMouseArea", fnSetMouseArea, 2},
    {"HideMouse", fnHideMouse, 0},
    {"ShowMouse", fnShowMouse, 0},
    // Sprite creation.
    {"NewSprite2D", fnNewSprite2D, 1},
    {"NewSprite2DUT", fnNewSprite2DUT, 1},
    {"NewSpriteGraph", fnNewSpriteGraph, 1},
    {"NewSprite3D", fnNewSprite3D, 1},
    {"NewSpriteViewport", fnNewSpriteViewport, 1},
    {"BuildSprite", fnBuildSprite, 1},
    // Graph sprites.
    {"GraphClearData", fnGraphClearData, 1},
    {"GraphAddData", fnGraphAddData, 3},
    {"GraphRefresh", fnGraphRefresh, 1},
    {"GraphSetRange", fnGraphSetRange, 5},
    {"GraphSetWidth", fnGraphSetWidth, 2},
    // Shading, blending and fill.
    {"SetShadingMode", fnSetShadingMode, 3},
    {"SetDefaultShadingMode", fnSetDefaultShadingMode, 2},
    {"GetDefaultColorShadingMode", fnGetDefaultColorShadingMode, 0},
    {"GetDefaultAlphaShadingMode", fnGetDefaultAlphaShadingMode, 0},
    {"SetBlendingMode", fnSetBlendingMode, 2},
    {"SetDefaultBlendingMode", fnSetDefaultBlendingMode, 1},
    {"GetDefaultBlendingMode", fnGetDefaultBlendingMode, 0},
    {"SetFillMode", fnSetFillMode, 2},
    // Depth of sprites.
    {"SetZBufferValue", fnSetZBufferValue, 2},
    {"GetZBufferValue", fnGetZBufferValue, 1},
    {"SetZBufferMode", fnSetZBufferMode, 3},
    {"GetZBufferCompare", fnGetZBufferCompare, 1},
    {"GetZBufferRWMode", fnGetZBufferRWMode, 1},
    // Text and glyphs.
    {"SetText", fnSetText, 2},
    {"SetTextACP", fnSetTextACP, 2},
    {"GetText", fnGetText, 1},
    {"TranslateANSIToUTF8", fnTranslateANSIToUTF8, 1},
    {"TranslateUTF8ToANSI", fnTranslateUTF8ToANSI, 1},
    {"PrecalcTextWidth", fnPrecalcTextWidth, 2},
    {"PrecalcMaxTextWidth", fnPrecalcMaxTextWidth, 2},
    {"PrecalcTextHeight", fnPrecalcTextHeight, 2},
    {"GetSpriteSubwidth", fnGetSpriteSubwidth, 3},
    {"GetSpriteWidth", fnGetSpriteWidth, 1},
    {"GetSpriteHeight", fnGetSpriteHeight, 1},
    {"CopySpriteIndices", fnCopySpriteIndices, 4},
    {"GetNumSpriteIndices", fnGetNumSpriteIndices, 1},
    {"GetSpriteSpaceGlyphIndex", fnGetSpriteSpaceGlyphIndex, 1},
    {"GetSpriteEndOfLineGlyphIndex", fnGetSpriteEndOfLineGlyphIndex, 1},
    {"GetSpriteGlyphIndexAt", fnGetSpriteGlyphIndexAt, 2},
    // Area, material, mesh and scene of a sprite.
    {"SetArea", fnSetArea, 2},
    {"GetArea", fnGetArea, 1},
    {"SetMaterial", fnSetMaterial, 2},
    {"GetMaterial", fnGetMaterial, 1},
    {"SetMesh", fnSetMesh, 2},
    {"GetMesh", fnGetMesh, 1},
    {"SetSceneDL", fnSetSceneDL, 2},
    {"GetSceneDL", fnGetSceneDL, 1},
    // Placement.
    {"MoveXY", fnMoveXY, 3},
    {"MoveZ", fnMoveZ, 2},
    {"GetZ", fnGetZ, 1},
    {"ScaleZ", fnScaleZ, 2},
    {"GetZScale", fnGetZScale, 1},
    {"Rotate", fnRotate, 4},
    {"MoveWorld", fnMoveWorld, 4},
    {"RotateWorld", fnRotateWorld, 3},
    {"PreRotateWorld", fnPreRotateWorld, 3},
    {"RelativeRotate", fnRelativeRotate, 3},
    {"RelativePreRotate", fnRelativePreRotate, 3},
};
// Checked when compiling, so an entry lost or added by mistake stops the build. A deliberate
// change to the table has to change both the number and the text here.
static_assert(std::size(g_aoNatives) == 115, "the menu scripts link 115 natives");

} // namespace

// Gives the constant table in registration order without copying it; the array lasts for the whole
// run, so the span can be kept.
std::span<const VM_SNative> Menu_fnGetNatives()
{
    return g_aoNatives;
}

void Menu_CVMLib::m_fn_vRegister(VM_CParser* _poParser)
{
    // The engine is forgotten first, even when there is no parser. Until the library is given an
    // engine again, the natives linked here find none and take their reporting path instead of
    // using an old pointer.
    m_poEngine = nullptr;
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, Menu_fnGetNatives());
}
