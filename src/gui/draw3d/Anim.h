// Draw3D_CAnim: the drawable form of one animation of a mesh scene, as an animation buffer keeps
// it. Below it, one level (Draw3D_CLod) per level of detail, one module (Draw3D_CModule) per
// module of the level and one element (Draw3D_CElement) per frame and element of a module: an
// indexed triangle list as the draw device holds it, with three short command lists that build
// its device buffers, draw it and release it. Modules and levels chain their elements' lists,
// so that one run of a level's list loads, draws or releases everything below it.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw/Records.h"

#include "core/tools/Basic3D.h"

#include <cstdint>
#include <memory>
#include <vector>

class Draw3D_CAnim;
class Draw3D_CAnimBuffer;
class Draw3D_CElement;
class Draw3D_CImposter;
class Draw3D_CLightKit;
struct Draw3D_CLightScene;
class Draw3D_CLod;
class Draw3D_CModule;
class Draw3D_CProgress;
class MultiAPI_CDevice;
class Msh_CAnimation;
class Msh_CAnimationLod;
class Msh_CModule;

// The vertex buffer compressed modules decompress into, shared by an animation buffer's
// elements: 24-byte vertices, room for the largest decompressed module, no faces.
struct Draw3D_CCompressionBuffer
{
    MultiAPI_CVertexFormat m_oVertexFormat;
    MultiAPI_CPrimitiveList m_oList;
    std::int32_t m_i32Flags = 0;
};

// Where an element's vertices (and indices) come from: its own arrays, unpacked into a buffer
// of its own, or unpacked into the animation buffer's shared decompression buffer.
enum Draw3D_ECompression : std::int32_t
{
    e_3DCompressionNo = 0,
    e_3DCompressionInLocalVB = 1,
    e_3DCompressionInGlobalVB = 2,
};

// What the objects below an animation are built with: the animation buffer's device, kits,
// decompression buffer, switches and file name, filled by the buffer; any pointer may be null
// (no device: formats are worked out here; no kit: no materials).
struct Draw3D_SBuildContext
{
    MultiAPI_CDevice* m_poDevice = nullptr;
    std::vector<MultiAPI_CMaterial*> m_vecMaterials;
    const Draw3D_CLightKit* m_poLightKit = nullptr;
    Draw3D_CCompressionBuffer* m_poCompressionBuffer = nullptr;
    const char* m_szFileName = "";
    std::int32_t m_bLocalDecompression = 0;
    std::int32_t m_bGlobalDecompression = 0;
    Draw3D_CProgress* m_poProgress = nullptr;
    std::int32_t m_bSorting = 0;
};

// A face of a sorted element: its centre, its distance (-1 until sorted) and its index.
struct Draw3D_SSortedFace
{
    float m_afCenter[3] = {0.0f, 0.0f, 0.0f};
    float m_fDistance = -1.0f;
    std::uint16_t m_ui16Face = 0;
};

// A callback object that hands its call to an operation of its owner.
template <class TOwner>
class Draw3D_TStep : public MultiAPI_CCallback
{
public:
    using TOperation = void (TOwner::*)();
    Draw3D_TStep(TOwner* _poOwner, TOperation _pOperation) : m_poOwner(_poOwner), m_pOperation(_pOperation) {}
    void m_fn_vCallback() override { (m_poOwner->*m_pOperation)(); }

private:
    TOwner* m_poOwner;
    TOperation m_pOperation;
};

// The element's triangle list and what the 3D layer keeps beside it.
class Draw3D_CIndexedTriangleList : public MultiAPI_CPrimitiveList
{
public:
    // The faces in drawing order, once sorted (empty before), pointing into the records.
    std::vector<Draw3D_SSortedFace> m_vecSortedFaces;
    std::vector<Draw3D_SSortedFace*> m_a_poSortedTransparentFaceInfo;
    float m_afCenter[3] = {0.0f, 0.0f, 0.0f};
    float m_fDistance = 0.0f;
    // The unpacking steps, null for an element that is not packed.
    MultiAPI_CCallback* m_poDecompressionLoader = nullptr;
    MultiAPI_CCallback* m_poDecompressionUnloader = nullptr;
};

// What Draw3D_fnBuildModuleBuffers builds an element of.
struct Draw3D_SElementArgs
{
    Draw3D_CModule* m_poModule = nullptr;
    // The wedges as stored in the scene (null for packed ones), of the format given.
    const std::uint8_t* m_pWedges = nullptr;
    std::int32_t m_iNumWedges = 0;
    const std::uint16_t* m_pui16Indices = nullptr;
    std::int32_t m_iNumFaces = 0;
    std::int32_t m_iWedgeFormat = 0;
    std::int32_t m_iElement = 0;
    MultiAPI_CMaterial* m_poMaterial = nullptr;
    Draw3D_ECompression m_eVBCompression = e_3DCompressionNo;
    Draw3D_ECompression m_eIBCompression = e_3DCompressionNo;
    std::uint32_t m_uiReservedVertices = 0;
    std::uint32_t m_uiReservedIndices = 0;
    Draw3D_CProgress* m_poProgress = nullptr;
    std::int32_t m_bSorting = 0;
};

// One indexed triangle list of a module frame.
class Draw3D_CElement
{
public:
    explicit Draw3D_CElement(Draw3D_CModule* _poModule);
    Draw3D_CElement(const Draw3D_CElement&) = delete;
    Draw3D_CElement& operator=(const Draw3D_CElement&) = delete;

    Draw3D_CModule* m_fn_poGetModule() const { return m_poModule; }
    // The kit's material, null when the scene names none it holds.
    MultiAPI_CMaterial* m_fn_poGetMaterial() const { return m_poMaterial; }
    // The vertices in the untransformed 24-byte layout (none for packed wedges) and indices.
    std::int32_t m_fn_iGetNumVertices() const { return static_cast<std::int32_t>(m_vecVertices.size()); }
    const MultiAPI_CVertex2DUT* m_fn_poGetVertices() const { return m_vecVertices.data(); }
    const std::vector<std::uint16_t>& m_fn_rvecGetIndices() const { return m_vecIndices; }
    std::int32_t m_fn_iGetNumFace() const { return m_iNumFace; }
    std::int32_t m_fn_iGetNumWedge() const { return m_iNumWedge; }
    std::int32_t m_fn_iGetElementIndex() const { return m_iElement; }
    Draw3D_ECompression m_fn_eGetVBCompression() const { return m_eVBCompression; }
    Draw3D_ECompression m_fn_eGetIBCompression() const { return m_eIBCompression; }

    MultiAPI_CVertexFormat* m_fn_poGetVertexFormat() { return &m_oVertexFormat; }
    Draw3D_CIndexedTriangleList* m_fn_poGetIndexedTriangleList() { return &m_oIndexedTriangleList; }
    MultiAPI_CCommand* m_fn_poGetDrawList() { return m_aoDrawList; }
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_aoLoadList; }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_aoReleaseList; }
    // The last node of each list, whose next link is the following element's list.
    MultiAPI_CCommand* m_fn_poGetDrawListEnd() { return &m_aoDrawList[1]; }
    MultiAPI_CCommand* m_fn_poGetLoadListEnd() { return &m_aoLoadList[1]; }
    MultiAPI_CCommand* m_fn_poGetReleaseListEnd() { return &m_aoReleaseList[1]; }
    // The unpacking steps (null for an element that is not packed).
    MultiAPI_CCallback* m_fn_poGetDecompressionLoader() const { return m_oIndexedTriangleList.m_poDecompressionLoader; }
    MultiAPI_CCallback* m_fn_poGetDecompressionUnloader() const { return m_oIndexedTriangleList.m_poDecompressionUnloader; }

    // What the device calls through the load and release lists.
    void m_fn_vLoad();
    void m_fn_vRelease();
    // The unpacking steps, run by the loader of a sorted element (and by their owners).
    void m_fn_vLoadGlobal();
    void m_fn_vLoadLocal();
    void m_fn_vUnloadLocal();
    // Whether an unpacked position is a number within the scene module's box widened by 10 on
    // every side; each failing test is reported (only while reports are on).
    bool m_fn_bCheckDecodedVertex(const float* _afPosition) const;

private:
    friend void Draw3D_fnBuildModuleBuffers(Draw3D_CElement& _roElement, const Draw3D_SElementArgs& _roArgs);

    MultiAPI_CDevice* m_fn_poGetDevice() const;
    const char* m_fn_szGetModuleName() const;
    const char* m_fn_szGetFileName() const;
    Draw3D_CCompressionBuffer* m_fn_poGetCompressionBuffer() const;
    // Sends one command to the device (nothing without one).
    void m_fn_vSend(std::int32_t _iCode, void* _pData);
    // Unpacks the element of the module's current frame at _pDestination.
    void m_fn_vUnpack(void* _pDestination);
    // The face records and centre from the vertices and indices found; false when they do not fit.
    bool m_fn_bSortFaces(const std::uint8_t* _pVertices, std::int32_t _iNumVertices, const std::uint16_t* _pIndices);
    void m_fn_vDisableDraw();

    Draw3D_CModule* m_poModule;
    MultiAPI_CVertexFormat m_oVertexFormat;
    Draw3D_CIndexedTriangleList m_oIndexedTriangleList;
    MultiAPI_CCommand m_aoDrawList[2];
    MultiAPI_CCommand m_aoLoadList[2];
    MultiAPI_CCommand m_aoReleaseList[2];
    Draw3D_TStep<Draw3D_CElement> m_oLoader{this, &Draw3D_CElement::m_fn_vLoad};
    Draw3D_TStep<Draw3D_CElement> m_oReleaser{this, &Draw3D_CElement::m_fn_vRelease};
    std::unique_ptr<Draw3D_TStep<Draw3D_CElement>> m_poDecompressionLoader;
    std::unique_ptr<Draw3D_TStep<Draw3D_CElement>> m_poDecompressionUnloader;
    MultiAPI_CStreamQuery m_aoAnswers[2];
    std::int32_t m_iNumFace = 0;
    std::int32_t m_iNumWedge = 0;
    std::int32_t m_iElement = 0;
    std::int32_t m_iWedgeFormat = 0;
    MultiAPI_CMaterial* m_poMaterial = nullptr;
    Draw3D_ECompression m_eVBCompression = e_3DCompressionNo;
    Draw3D_ECompression m_eIBCompression = e_3DCompressionNo;
    std::vector<MultiAPI_CVertex2DUT> m_vecVertices;
    std::vector<std::uint16_t> m_vecIndices;
};

// Builds the element: its triangle list over the wedges and indices, its vertex format, flags,
// compression modes, lists and unpacking steps, reporting what does not hold (see the source).
void Draw3D_fnBuildModuleBuffers(Draw3D_CElement& _roElement, const Draw3D_SElementArgs& _roArgs);

// Deletes a module's imposter, whose records the module's users need not see.
struct Draw3D_SImposterDelete
{
    void operator()(Draw3D_CImposter* _poImposter) const;
};

class Draw3D_CModule : public MultiAPI_CCallback
{
public:
    // Kinds of frames a module may have.
    static constexpr std::int32_t KIND_MATRIX = 1;
    static constexpr std::int32_t KIND_VERTEX = 2;

    // The module's elements of every frame, sharing one vertex and one index buffer when
    // _bSharing holds and they allow it; reserved counts are those of the first element when
    // not shared.
    Draw3D_CModule(Draw3D_CLod* _poLod, Msh_CModule& _roModule, const Draw3D_SBuildContext& _roContext,
                   std::uint32_t _uiReservedVertices, std::uint32_t _uiReservedIndices, std::int32_t _bSharing);
    ~Draw3D_CModule();
    Draw3D_CModule(const Draw3D_CModule&) = delete;
    Draw3D_CModule& operator=(const Draw3D_CModule&) = delete;

    Draw3D_CLod* m_fn_poGetLod() const { return m_poLod; }
    Msh_CModule* m_fn_poGetSceneModule() const { return m_poModule; }
    const char* m_fn_szGetName() const { return m_szName; }
    const Draw3D_SBuildContext& m_fn_roGetContext() const { return m_oContext; }
    std::int32_t m_fn_iGetNumElementsPerFrame() const { return m_iNumElementsPerFrame; }
    std::int32_t m_fn_iGetNumFrames() const { return m_iNumFrames; }
    std::int32_t m_fn_iGetNumMatrixFrames() const { return static_cast<std::int32_t>(m_vecMatrices.size()); }
    float m_fn_fGetFrameRate() const { return m_fFrameRate; }
    void m_fn_vSetFrameRate(float _fFrameRate) { m_fFrameRate = _fFrameRate; }
    std::int32_t m_fn_iGetKinds() const { return m_i32Kinds; }
    std::int32_t m_fn_iGetCurrentFrame() const { return m_iCurrentFrame; }
    // The matrix the module is drawn with (its node 38), null without matrix frames.
    const Basic_CMatrix* m_fn_poGetCurrentMatrix() const { return static_cast<const Basic_CMatrix*>(m_aoDrawList[0].data); }
    Draw3D_ECompression m_fn_eGetVBCompression() const { return m_eVBCompression; }
    Draw3D_ECompression m_fn_eGetIBCompression() const { return m_eIBCompression; }
    const MultiAPI_CLightRecord& m_fn_roGetLightRecord() const { return m_oLightRecord; }
    // The lights the module is drawn with: the record's scene becomes _poScene; with
    // _bUseAll, the flags of its lights become 1.
    void m_fn_vSetLightScene(const Draw3D_CLightScene* _poScene, bool _bUseAll);
    // The matrix of the frame at a time (not negative); null without matrix frames.
    const Basic_CMatrix* m_fn_poGetMatrix(float _fTime) const;
    // Where another module's list may be hung in the draw list: slot 0 is the callback's node,
    // 1 the node after it; null, reported, for any other.
    MultiAPI_CCommand* m_fn_poGetAttachmentSlot(std::int32_t _iMeshIndex);

    // Elements of every frame, frame after frame.
    std::int32_t m_fn_iGetNumElements() const { return static_cast<std::int32_t>(m_vecElements.size()); }
    // An element; null, reported, outside them.
    Draw3D_CElement* m_fn_poGetElement(std::int32_t _iElement);
    // The element of a frame.
    Draw3D_CElement* m_fn_poGetElement(std::int32_t _iFrame, std::int32_t _iElement);

    MultiAPI_CCommand* m_fn_poGetDrawList() { return m_aoDrawList; }
    MultiAPI_CCommand* m_fn_poGetDrawListEnd() { return &m_aoDrawList[DRAW_NODES - 1]; }
    MultiAPI_CCommand* m_fn_poGetLoadList() { return &m_oLoadList; }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return &m_oReleaseList; }

    // Picks the frame drawn at time _fTime (frame rate × time, truncated, wrapped round the
    // matrix and vertex frames).
    void m_fn_vSelectFrame(float _fTime);
    // Runs the unpacking step of every packed element of the current frame.
    void m_fn_vDecompress();
    // The draw callback: the current frame's elements, or the imposter's billboard for a
    // viewer far enough away.
    void m_fn_vCallback() override;
    // Draws the current frame's elements.
    void m_fn_vDrawGeometry();

    // ---- Imposters: the module far away drawn as a camera-facing picture of itself ----
    // Switches the imposter on when its texture loads, and builds its billboard.
    void m_fn_vSetUpImposter();
    // Renders the picture for the viewer's camera-to-world matrix when it is due.
    void m_fn_vRenderImposter(const Basic_CMatrix& _roViewer);
    // The billboard facing a viewer (null: at the origin).
    void m_fn_vBuildBillboard(const Basic_CMatrix* _poViewer);
    // The angles under which the sphere is seen from _roPosition across and along the last
    // rendering's direction.
    float m_fn_fGetVerticalAngle(const Basic_CVector& _roPosition) const;
    float m_fn_fGetHorizontalAngle(const Basic_CVector& _roPosition) const;
    // The imposter's records, null until set up.
    Draw3D_CImposter* m_fn_poGetImposter() const { return m_poImposter.get(); }

    // Drawn through an imposter instead of its elements; set by m_fn_vSetUpImposter only.
    std::int32_t m_bUseImposter = 0;

private:
    static constexpr int DRAW_NODES = 8;

    // The bounding sphere of the module's level.
    Basic_CVector m_fn_oGetSphereCentre() const;
    float m_fn_fGetSphereRadius() const;

    Draw3D_CLod* m_poLod;
    Msh_CModule* m_poModule;
    Draw3D_SBuildContext m_oContext;
    const char* m_szName;
    std::int32_t m_iNumElementsPerFrame = 0;
    std::int32_t m_iNumFrames = 0;
    float m_fFrameRate = 0.0f;
    std::int32_t m_i32Kinds = KIND_MATRIX | KIND_VERTEX;
    std::int32_t m_iCurrentFrame = 0;
    Draw3D_ECompression m_eVBCompression = e_3DCompressionNo;
    Draw3D_ECompression m_eIBCompression = e_3DCompressionNo;
    std::vector<std::unique_ptr<Draw3D_CElement>> m_vecElements;
    MultiAPI_CLightRecord m_oLightRecord;
    std::vector<Basic_CMatrix> m_vecMatrices;
    MultiAPI_CCommand m_aoDrawList[DRAW_NODES];
    MultiAPI_CCommand m_oLoadList;
    MultiAPI_CCommand m_oReleaseList;
    std::unique_ptr<Draw3D_CImposter, Draw3D_SImposterDelete> m_poImposter;
};

// Hangs a target module's draw list in an attachment slot of a matrix module's draw list, so
// that the target is drawn where the matrix module is; without a target the slot is emptied,
// without a matrix module nothing changes.
class Draw3D_CAttachmentCallback : public MultiAPI_CCallback
{
public:
    void m_fn_vCallback() override;

    Draw3D_CModule* m_poMatrixModule = nullptr;
    Draw3D_CModule* m_poTargetModule = nullptr;
    std::int32_t m_iSlot = 0;
};

class Draw3D_CLod
{
public:
    // One module per module of the scene level, their lists chained.
    Draw3D_CLod(Draw3D_CAnim* _poAnim, Msh_CAnimationLod& _roLod, const Draw3D_SBuildContext& _roContext);
    Draw3D_CLod(const Draw3D_CLod&) = delete;
    Draw3D_CLod& operator=(const Draw3D_CLod&) = delete;

    Draw3D_CAnim* m_fn_poGetAnim() const { return m_poAnim; }
    std::int32_t m_fn_iGetNumModules() const { return static_cast<std::int32_t>(m_vecModules.size()); }
    // A module; null, reported ("invalid module index: %i"), outside them.
    Draw3D_CModule* m_fn_poGetModule(std::int32_t _iModule);
    std::int32_t m_fn_iGetNumFrames() const { return m_iNumFrames; }
    float m_fn_fGetFrameRate() const { return m_fFrameRate; }
    const Basic_CVector& m_fn_roGetMin() const { return m_oMin; }
    const Basic_CVector& m_fn_roGetMax() const { return m_oMax; }
    const Basic_CVector& m_fn_roGetCenter() const { return m_oCenter; }
    float m_fn_fGetRadius() const { return m_fRadius; }
    Basic_CMatrix* m_fn_poGetWorldMatrix() { return &m_oWorldMatrix; }

    // {35, world matrix} → {106, the modules' draw lists}: an instance runs it from the second
    // node with a world matrix of its own in force.
    MultiAPI_CCommand* m_fn_poGetDrawList() { return m_aoDrawList; }
    MultiAPI_CCommand* m_fn_poGetLoadList() { return &m_oLoadList; }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return &m_oReleaseList; }

    // Every module's frame at time _fTime.
    void m_fn_vSelectFrame(float _fTime);
    // Faces and wedges of the first frame of every module that has frames.
    std::int32_t m_fn_iGetNumFaces() const;
    std::int32_t m_fn_iGetNumWedges() const;
    // Elements per frame, over the modules.
    std::int32_t m_fn_iGetNumElements() const;
    // Runs the local unpacking loader (or unloader) of every element of the modules that unpack
    // into buffers of their own; nothing when the first module does not.
    void m_fn_vRunLocalDecompression(bool _bLoad);

private:
    Draw3D_CAnim* m_poAnim;
    std::vector<std::unique_ptr<Draw3D_CModule>> m_vecModules;
    Basic_CVector m_oMin;
    Basic_CVector m_oMax;
    Basic_CVector m_oCenter;
    float m_fRadius = 0.0f;
    std::int32_t m_iNumFrames = 0;
    float m_fFrameRate = 0.0f;
    Basic_CMatrix m_oWorldMatrix;
    MultiAPI_CCommand m_aoDrawList[2];
    MultiAPI_CCommand m_oLoadList;
    MultiAPI_CCommand m_oReleaseList;
};

class Draw3D_CAnim
{
public:
    // Levels beyond 127 are reported ("Bad parameter.") and built all the same (the count is
    // kept whole).
    Draw3D_CAnim(Draw3D_CAnimBuffer* _poBuffer, Msh_CAnimation& _roAnimation, const Draw3D_SBuildContext& _roContext);

    Draw3D_CAnimBuffer* m_fn_poGetBuffer() const { return m_poBuffer; }
    const char* m_fn_szGetName() const { return m_szName; }
    float m_fn_fGetDuration() const { return m_fDuration; }
    // The attribute "halv_tq2_cullingdesc", null without one.
    const char* m_fn_szGetCullingDescription() const { return m_szCullingDescription; }
    std::int32_t m_fn_iGetNumLOD() const { return static_cast<std::int32_t>(m_vecLods.size()); }
    // A level; null, reported, outside them.
    Draw3D_CLod* m_fn_poGetLOD(std::int32_t _iLod);
    // One link per level, calling the level's list.
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_vecLoadList.empty() ? nullptr : m_vecLoadList.data(); }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_vecReleaseList.empty() ? nullptr : m_vecReleaseList.data(); }

    // The index of the module of the first level named exactly so; -1, with a warning, for none.
    std::int32_t m_fn_iGetModuleIndex(const char* _szName);
    // Every module of every level is lit by the scene (the flags of its lights set).
    void m_fn_vAssignLightScene(const Draw3D_CLightScene* _poScene);
    // Unpacks (or lets go of) every element of the modules that unpack into buffers of their own.
    void m_fn_vLoadLocalDecompression();
    void m_fn_vReleaseLocalDecompression();
    // One more user this step (loading what is not loaded).
    void m_fn_vAcquire();
    // A step: a loaded animation no one used in more than 59 steps is let go of.
    void m_fn_vIdleStep();

    // The use counting of the worlds that place the animation: instances drawing it, whether
    // its lists are loaded, frames since it was last drawn. 0 at construction.
    std::int32_t m_iUseCount = 0;
    std::int8_t m_bLoaded = 0;
    std::int8_t m_iIdleFrames = 0;

private:
    // Whether the animation unpacks into buffers of its own (its first level's first module).
    bool m_fn_bDecompressesLocally();

    Draw3D_CAnimBuffer* m_poBuffer;
    // The scene's texts, which live as long as the buffer's scene.
    const char* m_szName;
    const char* m_szCullingDescription;
    float m_fDuration;
    std::vector<std::unique_ptr<Draw3D_CLod>> m_vecLods;
    std::vector<MultiAPI_CCommand> m_vecLoadList;
    std::vector<MultiAPI_CCommand> m_vecReleaseList;
};
