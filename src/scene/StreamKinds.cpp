// The fields of every kind of this library in the scene stream, in the order STREAM.md gives.
// A kind that derives from another writes its parent's fields first.
#include "scene/AlphaProperty.h"
#include "scene/BillboardNode.h"
#include "scene/Camera.h"
#include "scene/FogProperty.h"
#include "scene/LODNode.h"
#include "scene/MaterialProperty.h"
#include "scene/Node.h"
#include "scene/SpecularProperty.h"
#include "scene/StencilProperty.h"
#include "scene/Stream.h"
#include "scene/TextureEffect.h"
#include "scene/TexturingProperty.h"
#include "scene/Lines.h"
#include "scene/Particles.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/TriShape.h"
#include "scene/TriStrips.h"
#include "scene/VertexColorProperty.h"
#include "scene/WireframeProperty.h"
#include "scene/ZBufferProperty.h"

namespace
{
using Reader = Scene_CStreamBytesReader;
using Writer = Scene_CStreamBytesWriter;

// Points, rotations, colours, bounds.
void fnWrite(Writer& w, const Scene_CPoint3& p)
{
    w.WriteF32(p.x);
    w.WriteF32(p.y);
    w.WriteF32(p.z);
}
Scene_CPoint3 fnReadPoint(Reader& r)
{
    const float x = r.ReadF32();
    const float y = r.ReadF32();
    const float z = r.ReadF32();
    return {x, y, z};
}
// A rotation goes out row by row, nine floats or 36 bytes, with no count before them.
void fnWrite(Writer& w, const Scene_CMatrix3& m)
{
    for (int i = 0; i < 3; ++i)
        fnWrite(w, m.GetRow(i));
}
// The rows are read into locals first because C++ leaves open the order in which a constructor's
// parenthesised arguments are evaluated, while the reads must follow the order of the writes.
Scene_CMatrix3 fnReadMatrix(Reader& r)
{
    const Scene_CPoint3 oRow0 = fnReadPoint(r);
    const Scene_CPoint3 oRow1 = fnReadPoint(r);
    const Scene_CPoint3 oRow2 = fnReadPoint(r);
    return Scene_CMatrix3(oRow0, oRow1, oRow2);
}
void fnWrite(Writer& w, const Scene_CColor& c)
{
    w.WriteF32(c.r);
    w.WriteF32(c.g);
    w.WriteF32(c.b);
    w.WriteF32(c.a);
}
Scene_CColor fnReadColor(Reader& r)
{
    Scene_CColor c;
    c.r = r.ReadF32();
    c.g = r.ReadF32();
    c.b = r.ReadF32();
    c.a = r.ReadF32();
    return c;
}
void fnWrite(Writer& w, const Scene_CBound& b)
{
    fnWrite(w, b.GetCenter());
    w.WriteF32(b.GetRadius());
}
Scene_CBound fnReadBound(Reader& r)
{
    // The center needs its own statement: with both reads inside the constructor call, the radius
    // might be taken from the stream before the center.
    const Scene_CPoint3 oCenter = fnReadPoint(r);
    return Scene_CBound(oCenter, r.ReadF32());
}
// Writes a 32-bit count and then the elements back to back. An empty vector is just a count of 0,
// which is how an absent vertex array is stored.
template <class T>
void fnWriteList(Writer& w, const std::vector<T>& _rvec, void (*_pfnWrite)(Writer&, const T&))
{
    w.WriteU32(static_cast<std::uint32_t>(_rvec.size()));
    for (const T& roItem : _rvec)
        _pfnWrite(w, roItem);
}
// Reads back what fnWriteList wrote. _uiElementSize is the number of bytes one element takes in
// the stream, not its size in memory; ReadCount uses it to refuse a count before the vector is
// allocated. With 120 bytes left and points of 12 bytes, a count of 10 passes, while 11 fails the
// reader and gives an empty vector.
template <class T>
std::vector<T> fnReadList(Reader& r, std::size_t _uiElementSize, T (*_pfnRead)(Reader&))
{
    std::vector<T> vec(r.ReadCount(_uiElementSize));
    for (T& roItem : vec)
        roItem = _pfnRead(r);
    return vec;
}
// These two give the overloaded fnWrite a name with a single signature, in the form fnWriteList
// takes as its element writer.
void fnWritePoint(Writer& w, const Scene_CPoint3& p) { fnWrite(w, p); }
void fnWriteColor(Writer& w, const Scene_CColor& c) { fnWrite(w, c); }

// Scene objects.
void fnWriteObject(Scene_CStream& s, Writer& w, const Scene_CObject& o)
{
    // The order of these writes is the format itself: no tags or sizes stand between the fields,
    // so fnReadObject must take them back in exactly this order. A change to one side needs the
    // same change on the other, and files already saved would no longer read.
    w.WriteString(o.GetName());
    fnWrite(w, o.GetTranslate());
    fnWrite(w, o.GetRotate());
    w.WriteF32(o.GetScale());
    w.WriteBool(o.GetAppCulled());
    w.WriteBool(o.GetSelectiveUpdate());
    // The flag tells the reader whether a bound follows. Without a fixed bound, the 16 bytes of
    // center and radius are absent rather than zero.
    w.WriteBool(o.HasFixedBound());
    if (o.HasFixedBound())
        fnWrite(w, o.GetFixedBound());
    w.WriteU32(static_cast<std::uint32_t>(o.GetProperties().size()));
    for (const Scene_TPointer<Scene_CProperty>& rspProperty : o.GetProperties())
        s.WriteLink(w, rspProperty.get());
    w.WriteU32(static_cast<std::uint32_t>(o.GetExtraDataSize()));
    for (int i = 0; i < o.GetExtraDataSize(); ++i)
        s.WriteLink(w, o.GetExtraDataAt(i));
}
// Fills an object the kind's maker has already built. It is also the first step of the node,
// geometry, effect and camera readers, so it must stop exactly where the derived kind's own fields
// begin.
void fnReadObject(Scene_CStream& s, Reader& r, Scene_CObject& o)
{
    o.SetName(r.ReadString());
    o.SetTranslate(fnReadPoint(r));
    o.SetRotate(fnReadMatrix(r));
    o.SetScale(r.ReadF32());
    o.SetAppCulled(r.ReadBool());
    o.SetSelectiveUpdate(r.ReadBool());
    if (r.ReadBool())
        o.SetFixedBound(fnReadBound(r));
    // A link is a 32-bit index, hence 4 bytes for each element. When the bytes left cannot hold
    // the count, ReadCount gives 0 and the loop does not run. A link to nothing is passed over
    // here, since that is what a save writes for an object it left out.
    const std::uint32_t uiProperties = r.ReadCount(4);
    for (std::uint32_t i = 0; i < uiProperties; ++i)
        if (Scene_CProperty* poProperty = s.ReadLink<Scene_CProperty>(r))
        {
            // The test has to come before AttachProperty, as afterwards GetProperty could find the
            // property just attached.
            if (o.GetProperty(poProperty->GetType()) != nullptr)
                r.Fail(); // two properties of one type
            o.AttachProperty(poProperty);
        }
    const std::uint32_t uiExtra = r.ReadCount(4);
    for (std::uint32_t i = 0; i < uiExtra; ++i)
        o.AddExtraData(s.ReadLink<Scene_CExtraData>(r));
}

// Empty child slots are written too, as links to nothing, so that every child keeps its index
// after loading.
void fnWriteNode(Scene_CStream& s, Writer& w, const Scene_CNode& n)
{
    fnWriteObject(s, w, n);
    w.WriteU32(static_cast<std::uint32_t>(n.GetChildCount()));
    for (int i = 0; i < n.GetChildCount(); ++i)
        s.WriteLink(w, n.GetAt(i));
}
// Nodes are linked while the file is still being read, so each check below sees the tree as built
// so far. Every link that would break the tree is refused before it is made, and so the walk up
// the parents always comes to an end.
void fnReadNode(Scene_CStream& s, Reader& r, Scene_CNode& n)
{
    fnReadObject(s, r, n);
    const std::uint32_t uiChildren = r.ReadCount(4);
    for (std::uint32_t i = 0; i < uiChildren; ++i)
    {
        Scene_CObject* poChild = s.ReadLink<Scene_CObject>(r);
        // A link to nothing leaves its slot empty, and the following children still go to their
        // own index.
        if (poChild == nullptr)
            continue;
        // A child has one parent, and no node is its own ancestor.
        bool bCycle = poChild->GetParent() != nullptr;
        // The walk starts at the node itself, so a node listing itself is caught at the first
        // step. If A has taken B as a child and B then lists A, A has no parent yet, but the walk
        // goes from B to its parent A and finds the cycle.
        for (const Scene_CObject* poAncestor = &n; poAncestor != nullptr && !bCycle; poAncestor = poAncestor->GetParent())
            bCycle = poAncestor == poChild;
        if (bCycle)
        {
            // Returns at once instead of only marking the failure: attaching this child would
            // close a loop of parents, and later walks up the tree would not end.
            r.Fail();
            return;
        }
        // The slot index comes from the file, not from the number of children attached so far: the
        // links A, nothing, B put B in slot 2.
        n.SetAt(static_cast<int>(i), poChild);
    }
    // Empty slots at the end are kept, so that the node saves as it was read.
    if (!r.HasFailed() && n.GetChildCount() < static_cast<int>(uiChildren))
        n.SetAt(static_cast<int>(uiChildren) - 1, nullptr);
}

void fnWriteLOD(Scene_CStream& s, Writer& w, const Scene_CLODNode& n)
{
    fnWriteNode(s, w, n);
    fnWrite(w, n.GetCenter());
    w.WriteU32(static_cast<std::uint32_t>(n.GetRanges().size()));
    for (const Scene_CLODRange& roRange : n.GetRanges())
    {
        w.WriteF32(roRange.m_fNear);
        w.WriteF32(roRange.m_fFar);
    }
}
void fnReadLOD(Scene_CStream& s, Reader& r, Scene_CLODNode& n)
{
    fnReadNode(s, r, n);
    n.SetCenter(fnReadPoint(r));
    // A range takes 8 bytes, its near and its far distance.
    const std::uint32_t uiRanges = r.ReadCount(8);
    for (std::uint32_t i = 0; i < uiRanges; ++i)
    {
        // The near distance is read on its own line because the order in which function arguments
        // are evaluated is not fixed; reading both inside the call could swap near and far.
        const float fNear = r.ReadF32();
        n.SetRange(static_cast<int>(i), fNear, r.ReadF32());
    }
}

void fnWriteBillboard(Scene_CStream& s, Writer& w, const Scene_CBillboardNode& n)
{
    fnWriteNode(s, w, n);
    w.WriteU8(static_cast<std::uint8_t>(n.GetMode()));
}
void fnReadBillboard(Scene_CStream& s, Reader& r, Scene_CBillboardNode& n)
{
    fnReadNode(s, r, n);
    // The mode is one byte, and only 0 and 1 pass. A mode added to the enumeration needs a higher
    // limit here, or files using it are refused.
    n.SetMode(static_cast<Scene_CBillboardNode::EMode>(r.ReadEnum(2)));
}

void fnWriteGeometry(Scene_CStream& s, Writer& w, const Scene_CGeometry& g)
{
    fnWriteObject(s, w, g);
    // The shape's own vertex count matters only when it has no model data. With data linked, 0 is
    // written in its place, because the data object stores its own vertices.
    w.WriteI32(g.GetModelData() != nullptr ? 0 : g.GetVertexCount());
    w.WriteBool(g.IsParticleSystem());
    s.WriteLink(w, g.GetModelData());
    w.WriteString(g.GetShaderName());
    w.WriteString(g.GetMaterialName());
}
void fnWriteEffect(Scene_CStream& s, Writer& w, const Scene_CDynamicEffect& e)
{
    fnWriteObject(s, w, e);
    // Affected nodes are stored as links. fnReadEffect accepts neither a link to nothing nor the
    // same node twice, which is stricter than the property list, where a link to nothing is passed
    // over.
    w.WriteU32(static_cast<std::uint32_t>(e.GetAffectedNodes().size()));
    for (const Scene_CNode* poNode : e.GetAffectedNodes())
        s.WriteLink(w, poNode);
}
void fnReadEffect(Scene_CStream& s, Reader& r, Scene_CDynamicEffect& e)
{
    fnReadObject(s, r, e);
    const std::uint32_t uiNodes = r.ReadCount(4);
    // The result of AttachAffectedNode decides: a refusal fails the reader, yet the loop goes on,
    // since a failed reader gives zeros and the number of rounds was already held to the bytes
    // available.
    for (std::uint32_t i = 0; i < uiNodes; ++i)
        if (!e.AttachAffectedNode(s.ReadLink<Scene_CNode>(r)))
            r.Fail(); // a missing or repeated node
}

// After the effect's fields, a light adds 41 bytes: 1 for the type, 12 each for color and
// direction, and 4 each for the dimmer and the three attenuation factors. The color is three
// floats without alpha, so it is read back with fnReadPoint and not with fnReadColor.
void fnWriteLight(Scene_CStream& s, Writer& w, const Scene_CLight& l)
{
    fnWriteEffect(s, w, l);
    w.WriteU8(static_cast<std::uint8_t>(l.GetType()));
    fnWrite(w, l.GetColor());
    fnWrite(w, l.GetDirection());
    w.WriteF32(l.GetDimmer());
    w.WriteF32(l.m_fConstant);
    w.WriteF32(l.m_fLinear);
    w.WriteF32(l.m_fQuadratic);
}

void fnWriteTextureEffect(Scene_CStream& s, Writer& w, const Scene_CTextureEffect& e)
{
    fnWriteEffect(s, w, e);
    w.WriteU8(e.m_eType);
    w.WriteU8(e.m_eCoordinates);
    s.WriteLink(w, e.m_spTexture.get());
}
void fnReadTextureEffect(Scene_CStream& s, Reader& r, Scene_CTextureEffect& e)
{
    fnReadEffect(s, r, e);
    e.m_eType = static_cast<Scene_CTextureEffect::EType>(r.ReadEnum(4));
    e.m_eCoordinates = static_cast<Scene_CTextureEffect::ECoordinates>(r.ReadEnum(5));
    // The texture may be missing: ReadLink gives null for a link to nothing without failing the
    // reader, and fails it only for a bad index or an object that is not a source texture.
    e.m_spTexture = s.ReadLink<Scene_CSourceTexture>(r);
}

void fnWriteCamera(Scene_CStream& s, Writer& w, const Scene_CCamera& c)
{
    fnWriteObject(s, w, c);
    const Scene_CFrustum& f = c.GetViewFrustum();
    // The order left, right, top, bottom, near, far is repeated in fnReadCamera as a list of
    // pointers; the two lists must stay in step, since a swapped pair would still load without an
    // error.
    for (const float fValue : {f.m_fLeft, f.m_fRight, f.m_fTop, f.m_fBottom, f.m_fNear, f.m_fFar})
        w.WriteF32(fValue);
    w.WriteBool(f.m_bOrtho);
    const Scene_CViewport& v = c.GetViewPort();
    for (const float fValue : {v.m_fLeft, v.m_fRight, v.m_fTop, v.m_fBottom})
        w.WriteF32(fValue);
    // The set of active planes is cut down to one byte, so a plane bit above the eighth would be
    // lost here.
    w.WriteU8(static_cast<std::uint8_t>(c.GetActivePlanes()));
}
void fnReadCamera(Scene_CStream& s, Reader& r, Scene_CCamera& c)
{
    fnReadObject(s, r, c);
    // Frustum and viewport are each filled in a local and handed over whole, so the camera gets
    // them through its setters and never holds a half-read one.
    Scene_CFrustum f;
    for (float* pfValue : {&f.m_fLeft, &f.m_fRight, &f.m_fTop, &f.m_fBottom, &f.m_fNear, &f.m_fFar})
        *pfValue = r.ReadF32();
    f.m_bOrtho = r.ReadBool();
    c.SetViewFrustum(f);
    Scene_CViewport v;
    for (float* pfValue : {&v.m_fLeft, &v.m_fRight, &v.m_fTop, &v.m_fBottom})
        *pfValue = r.ReadF32();
    c.SetViewPort(v);
    // ReadEnum refuses values equal to its limit, so the 1 is added to let through the value with
    // all planes set.
    c.SetActivePlanes(r.ReadEnum(Scene_CCamera::s_uiAllPlanes + 1));
}
void fnWriteScreenCamera(Scene_CStream& s, Writer& w, const Scene_CScreenSpaceCamera& c)
{
    fnWriteCamera(s, w, c);
    // The screen geometry follows the camera's fields as a count and links. Each piece is an
    // object of its own in the stream, read by fnReadScreenGeometry.
    w.WriteU32(static_cast<std::uint32_t>(c.GetScreenGeometry().size()));
    for (const Scene_TPointer<Scene_CScreenGeometry>& rspGeometry : c.GetScreenGeometry())
        s.WriteLink(w, rspGeometry.get());
}
void fnReadScreenCamera(Scene_CStream& s, Reader& r, Scene_CScreenSpaceCamera& c)
{
    fnReadCamera(s, r, c);
    const std::uint32_t uiCount = r.ReadCount(4);
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        Scene_CScreenGeometry* poGeometry = s.ReadLink<Scene_CScreenGeometry>(r);
        if (poGeometry == nullptr)
            r.Fail();
        c.AddScreenGeometry(poGeometry);
    }
}

// Geometry data.
Scene_CTexCoord fnReadTexCoord(Reader& r)
{
    Scene_CTexCoord t;
    t.u = r.ReadF32();
    t.v = r.ReadF32();
    return t;
}
void fnWriteTexCoord(Writer& w, const Scene_CTexCoord& t)
{
    w.WriteF32(t.u);
    w.WriteF32(t.v);
}
// The common part of all vertex data, written first by the triangle, strip, line and particle data
// as well. Each array has its own count, so an absent one costs 4 bytes. The texture coordinates
// are lists in a list: two sets for 4 vertices take 4 + 2 * (4 + 4 * 8) = 76 bytes.
void fnWriteData(Writer& w, const Scene_CGeometryData& d)
{
    fnWriteList(w, d.m_vecPositions, fnWritePoint);
    fnWriteList(w, d.m_vecNormals, fnWritePoint);
    fnWriteList(w, d.m_vecBinormals, fnWritePoint);
    fnWriteList(w, d.m_vecTangents, fnWritePoint);
    fnWriteList(w, d.m_vecColors, fnWriteColor);
    w.WriteU32(static_cast<std::uint32_t>(d.m_vecUVSets.size()));
    for (const std::vector<Scene_CTexCoord>& rvecSet : d.m_vecUVSets)
        fnWriteList(w, rvecSet, fnWriteTexCoord);
    w.WriteU8(d.m_eConsistency);
    w.WriteU32(d.m_uiKeepFlags);
    w.WriteU32(d.m_uiCompressFlags);
    // When all vertices are active, -1 is written instead of their number. With 10 of 24 active
    // the value is 10, with 24 of 24 it is -1.
    w.WriteI32(d.GetActiveVertexCount() == d.GetVertexCount() ? -1 : d.GetActiveVertexCount());
}
// Positions, normals, colors and texture coordinates wait in locals because SetVertices takes them
// in one call, while binormals and tangents go straight into their members. The order of the reads
// is that of fnWriteData, whatever the destination.
void fnReadData(Reader& r, Scene_CGeometryData& d)
{
    std::vector<Scene_CPoint3> vecPositions = fnReadList(r, 12, fnReadPoint);
    std::vector<Scene_CPoint3> vecNormals = fnReadList(r, 12, fnReadPoint);
    d.m_vecBinormals = fnReadList(r, 12, fnReadPoint);
    d.m_vecTangents = fnReadList(r, 12, fnReadPoint);
    std::vector<Scene_CColor> vecColors = fnReadList(r, 16, fnReadColor);
    // Each set takes at least the 4 bytes of its own count, even when it is empty, which bounds
    // the number of sets before the outer vector is allocated.
    std::vector<std::vector<Scene_CTexCoord>> vecUVSets(r.ReadCount(4));
    for (std::vector<Scene_CTexCoord>& rvecSet : vecUVSets)
        rvecSet = fnReadList(r, 8, fnReadTexCoord);
    // Every array present has one entry per vertex.
    const std::size_t uiVertices = vecPositions.size();
    // With 4 positions, an array of 0 or 4 entries fits and one of 3 fails. Without positions,
    // every other array must be empty too.
    const auto fnFits = [&](std::size_t _uiSize) { return _uiSize == 0 || _uiSize == uiVertices; };
    bool bFits = fnFits(vecNormals.size()) && fnFits(d.m_vecBinormals.size()) && fnFits(d.m_vecTangents.size()) && fnFits(vecColors.size());
    for (const std::vector<Scene_CTexCoord>& rvecSet : vecUVSets)
        bFits = bFits && fnFits(rvecSet.size());
    // 16-bit triangle indices reach 65536 vertices at most.
    if (!bFits || uiVertices > 65536)
        r.Fail();
    // All size checks stand before this call, because the vectors are moved away here and their
    // sizes mean nothing afterwards.
    d.SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), std::move(vecUVSets));
    d.m_eConsistency = static_cast<Scene_CGeometryData::EConsistency>(r.ReadEnum(3));
    d.m_uiKeepFlags = r.ReadU32();
    d.m_uiCompressFlags = r.ReadU32();
    // Set after the vertices it refers to; -1 is what the writer puts when all of them are active.
    d.SetActiveVertexCount(r.ReadI32());
    // Called after the setters above. fnReadTriData and fnReadStripsData call it again once their
    // own setters have run.
    d.ClearRevision();
}
void fnWriteTriData(Writer& w, const Scene_CTriShapeData& d)
{
    fnWriteData(w, d);
    w.WriteU32(static_cast<std::uint32_t>(d.GetTriangleCount()));
    for (const std::array<std::uint16_t, 3>& roTriangle : d.GetTriangles())
        for (const std::uint16_t usIndex : roTriangle)
            w.WriteU16(usIndex);
    // The same convention as for the vertices: -1 when every triangle is active.
    w.WriteI32(d.GetActiveTriangleCount() == d.GetTriangleCount() ? -1 : d.GetActiveTriangleCount());
}
void fnReadTriData(Reader& r, Scene_CTriShapeData& d)
{
    fnReadData(r, d);
    // A triangle is three 16-bit indices, 6 bytes in the stream.
    std::vector<std::array<std::uint16_t, 3>> vecTriangles(r.ReadCount(6));
    for (std::array<std::uint16_t, 3>& roTriangle : vecTriangles)
        for (std::uint16_t& rusIndex : roTriangle)
            rusIndex = r.ReadU16();
    // SetTriangles checks the indices against the vertices, so fnReadData must have filled those
    // first.
    if (!d.SetTriangles(std::move(vecTriangles)))
        r.Fail(); // an index beyond the vertices
    d.SetActiveTriangleCount(r.ReadI32());
    d.ClearRevision();
}

// Properties.
void fnWriteMap(Scene_CStream& s, Writer& w, const Scene_CTextureMap& m)
{
    s.WriteLink(w, m.m_spTexture.get());
    w.WriteU32(m.m_uiUVSet);
    w.WriteU8(m.m_eClamp);
    w.WriteU8(m.m_eFilter);
    // The five transform values follow whether or not the flag is set. A map therefore has a fixed
    // size of 31 bytes: 4 for the link, 4 for the UV set, 3 single bytes and 20 for the floats.
    // The texturing property's reader relies on this size when it checks its count of shader maps.
    w.WriteBool(m.m_bHasTransform);
    for (const float fValue : {m.m_fOffsetU, m.m_fOffsetV, m.m_fScaleU, m.m_fScaleV, m.m_fRotation})
        w.WriteF32(fValue);
}
Scene_CTextureMap fnReadMap(Scene_CStream& s, Reader& r)
{
    Scene_CTextureMap m;
    m.m_spTexture = s.ReadLink<Scene_CSourceTexture>(r);
    m.m_uiUVSet = r.ReadU32();
    // The limits are exclusive: 0 to 3 pass for the clamp mode and 0 to 5 for the filter. The UV
    // set is a plain number, not checked here against the sets a shape has.
    m.m_eClamp = static_cast<Scene_CTextureMap::EClamp>(r.ReadEnum(4));
    m.m_eFilter = static_cast<Scene_CTextureMap::EFilter>(r.ReadEnum(6));
    m.m_bHasTransform = r.ReadBool();
    for (float* pfValue : {&m.m_fOffsetU, &m.m_fOffsetV, &m.m_fScaleU, &m.m_fScaleV, &m.m_fRotation})
        *pfValue = r.ReadF32();
    return m;
}

// The kind table: a creator, a reader and a writer per kind name.
template <class T>
Scene_CRefObject* fnCreate(Scene_CStream&, Reader&)
{
    // The reader is left untouched, as most kinds need nothing from their bytes to be made. T must
    // have a constructor without arguments.
    return new T();
}

// Builds the table entry of a kind from its typed reader and writer. They are template arguments,
// so the lambdas capture nothing and convert to the plain function pointers SKindIO holds. The
// static_cast is not checked at run time: the kind name must belong to an object that really is a
// T, which is why the entry's maker creates exactly T.
template <class T, void (*READ)(Scene_CStream&, Reader&, T&), void (*WRITE)(Scene_CStream&, Writer&, const T&)>
Scene_CStream::SKindIO fnKind()
{
    return {&fnCreate<T>, [](Scene_CStream& s, Reader& r, Scene_CRefObject& o) { READ(s, r, static_cast<T&>(o)); },
            [](Scene_CStream& s, Writer& w, const Scene_CRefObject& o) { WRITE(s, w, static_cast<const T&>(o)); }};
}

// Reads the fields fnWriteGeometry wrote, for every geometry kind. DATA is the type the data link
// must have: a tri-shape linked to line data fails in ReadLink, while a link to nothing is
// accepted and leaves the shape without data.
template <class DATA>
void fnReadGeometryOf(Scene_CStream& s, Reader& r, Scene_CGeometry& g)
{
    fnReadObject(s, r, g);
    const std::int32_t iVertices = r.ReadI32();
    // The count is stored signed, so a negative one can occur in a bad file. It fails the reader,
    // and the remaining fields are still read, harmlessly, up to the end of the bytes.
    if (iVertices < 0)
        r.Fail();
    g.SetVertexCount(iVertices);
    g.SetParticleSystem(r.ReadBool());
    g.SetModelData(s.ReadLink<DATA>(r));
    g.SetShaderName(r.ReadString());
    g.SetMaterialName(r.ReadString());
}
void fnReadGeometry(Scene_CStream& s, Reader& r, Scene_CGeometry& g) { fnReadGeometryOf<Scene_CGeometryData>(s, r, g); }
void fnReadTriShape(Scene_CStream& s, Reader& r, Scene_CTriShape& g) { fnReadGeometryOf<Scene_CTriShapeData>(s, r, g); }
// Geometry kinds that add nothing to the geometry's fields but the kind of their data.
template <class T>
void fnWriteAsGeometry(Scene_CStream& s, Writer& w, const T& g)
{
    // The wrapper exists for its signature: fnKind takes a writer whose parameter is exactly const
    // T&, and a function taking the base class does not match that type.
    fnWriteGeometry(s, w, g);
}

void fnReadTriStrips(Scene_CStream& s, Reader& r, Scene_CTriStrips& g) { fnReadGeometryOf<Scene_CTriStripsData>(s, r, g); }
void fnReadLines(Scene_CStream& s, Reader& r, Scene_CLines& g) { fnReadGeometryOf<Scene_CLinesData>(s, r, g); }
void fnReadParticles(Scene_CStream& s, Reader& r, Scene_CParticles& g) { fnReadGeometryOf<Scene_CParticlesData>(s, r, g); }

void fnReadStripsData(Scene_CStream&, Reader& r, Scene_CTriStripsData& d)
{
    fnReadData(r, d);
    // Lengths and indices are two separate lists, each with its own count of 16-bit values. The
    // indices of all strips stand in one run, divided only by the lengths.
    std::vector<std::uint16_t> vecLengths(r.ReadCount(2));
    for (std::uint16_t& rusLength : vecLengths)
        rusLength = r.ReadU16();
    std::vector<std::uint16_t> vecIndices(r.ReadCount(2));
    for (std::uint16_t& rusIndex : vecIndices)
        rusIndex = r.ReadU16();
    // Both lists are handed over in one call, so SetStrips can judge them together; its refusal
    // fails the reader.
    if (!d.SetStrips(std::move(vecLengths), std::move(vecIndices)))
        r.Fail();
    d.ClearRevision();
}
void fnWriteStripsData(Scene_CStream&, Writer& w, const Scene_CTriStripsData& d)
{
    fnWriteData(w, d);
    w.WriteU32(static_cast<std::uint32_t>(d.GetStripLengths().size()));
    for (const std::uint16_t usLength : d.GetStripLengths())
        w.WriteU16(usLength);
    w.WriteU32(static_cast<std::uint32_t>(d.GetStripIndices().size()));
    for (const std::uint16_t usIndex : d.GetStripIndices())
        w.WriteU16(usIndex);
}
void fnReadLinesData(Scene_CStream&, Reader& r, Scene_CLinesData& d)
{
    fnReadData(r, d);
    // One byte for each flag, read as a bool so that any value other than 0 or 1 fails the reader.
    std::vector<std::uint8_t> vecFlags(r.ReadCount(1));
    for (std::uint8_t& rucFlag : vecFlags)
        rucFlag = static_cast<std::uint8_t>(r.ReadBool());
    if (!d.SetConnections(std::move(vecFlags)))
        r.Fail();
}
void fnWriteLinesData(Scene_CStream&, Writer& w, const Scene_CLinesData& d)
{
    fnWriteData(w, d);
    w.WriteU32(static_cast<std::uint32_t>(d.GetConnections().size()));
    // Any nonzero flag becomes 1, since the reader would refuse another value.
    for (const std::uint8_t ucFlag : d.GetConnections())
        w.WriteBool(ucFlag != 0);
}
void fnReadParticlesData(Scene_CStream&, Reader& r, Scene_CParticlesData& d)
{
    fnReadData(r, d);
    d.m_vecSizes.resize(r.ReadCount(4));
    for (float& rfSize : d.m_vecSizes)
        rfSize = r.ReadF32();
    // A size is needed for every vertex. Unlike normals or colors, the list may not be left empty
    // unless there are no vertices.
    if (static_cast<int>(d.m_vecSizes.size()) != d.GetVertexCount())
        r.Fail();
}
void fnWriteParticlesData(Scene_CStream&, Writer& w, const Scene_CParticlesData& d)
{
    fnWriteData(w, d);
    w.WriteU32(static_cast<std::uint32_t>(d.m_vecSizes.size()));
    for (const float fSize : d.m_vecSizes)
        w.WriteF32(fSize);
}

void fnWriteScreenGeometry(Scene_CStream& s, Writer& w, const Scene_CScreenGeometry& g)
{
    fnWriteGeometry(s, w, g);
    w.WriteU32(static_cast<std::uint32_t>(g.m_vecRects.size()));
    for (const Scene_CScreenRect& roRect : g.m_vecRects)
    {
        for (const int iValue : {roRect.m_iLeft, roRect.m_iTop, roRect.m_iWidth, roRect.m_iHeight})
            w.WriteI32(iValue);
        for (const float fValue : {roRect.m_fU0, roRect.m_fV0, roRect.m_fU1, roRect.m_fV1})
            w.WriteF32(fValue);
        fnWrite(w, roRect.m_oColor);
    }
}
void fnReadScreenGeometry(Scene_CStream& s, Reader& r, Scene_CScreenGeometry& g)
{
    fnReadGeometryOf<Scene_CGeometryData>(s, r, g);
    // A rectangle takes 48 bytes: four integers, four texture coordinates and a color of four
    // floats, 16 bytes each. A field added to the rectangle changes this number along with the
    // reads and writes.
    g.m_vecRects.resize(r.ReadCount(48));
    for (Scene_CScreenRect& roRect : g.m_vecRects)
    {
        for (int* piValue : {&roRect.m_iLeft, &roRect.m_iTop, &roRect.m_iWidth, &roRect.m_iHeight})
            *piValue = r.ReadI32();
        for (float* pfValue : {&roRect.m_fU0, &roRect.m_fV0, &roRect.m_fU1, &roRect.m_fV1})
            *pfValue = r.ReadF32();
        roRect.m_oColor = fnReadColor(r);
    }
}

void fnReadLight(Scene_CStream& s, Reader& r, Scene_CLight& l)
{
    fnReadEffect(s, r, l);
    l.SetType(static_cast<Scene_CLight::EType>(r.ReadEnum(3)));
    l.SetColor(fnReadPoint(r));
    l.SetDirection(fnReadPoint(r));
    l.SetDimmer(r.ReadF32());
    l.m_fConstant = r.ReadF32();
    l.m_fLinear = r.ReadF32();
    l.m_fQuadratic = r.ReadF32();
}

// These four only add the stream parameter that fnKind expects. The geometry data holds no links,
// so its readers and writers have no use for the stream.
void fnReadDataKind(Scene_CStream&, Reader& r, Scene_CGeometryData& d) { fnReadData(r, d); }
void fnWriteDataKind(Scene_CStream&, Writer& w, const Scene_CGeometryData& d) { fnWriteData(w, d); }
void fnReadTriDataKind(Scene_CStream&, Reader& r, Scene_CTriShapeData& d) { fnReadTriData(r, d); }
void fnWriteTriDataKind(Scene_CStream&, Writer& w, const Scene_CTriShapeData& d) { fnWriteTriData(w, d); }

// Extra data: the name, then the value.
class CPlainExtra : public Scene_CExtraData
{
public:
    // The object has to exist before its name is read, so this gives the base a constructor
    // without arguments; fnReadExtra sets the name afterwards. Scene_fnStreamKindName tests for
    // the base class, so an object made here is found under the same kind when saved again.
    CPlainExtra() : Scene_CExtraData("") {}
};
void fnReadExtra(Scene_CStream&, Reader& r, Scene_CExtraData& e) { e.SetName(r.ReadString()); }
void fnWriteExtra(Scene_CStream&, Writer& w, const Scene_CExtraData& e) { w.WriteString(e.GetName()); }
template <class T>
class CValueExtra : public Scene_TValueExtraData<T>
{
public:
    // Does the same for extra data with a value: name and value are placeholders until
    // fnReadValueExtra replaces them.
    CValueExtra() : Scene_TValueExtraData<T>("", T()) {}
};
// One overload for each type of value, chosen by the T of fnReadValueExtra. A new type needs an
// overload here and among the fnWriteValue functions, a test in Scene_fnStreamKindName and a row
// in the kind table.
void fnReadValue(Reader& r, std::int32_t& v) { v = r.ReadI32(); }
void fnReadValue(Reader& r, float& v) { v = r.ReadF32(); }
void fnReadValue(Reader& r, std::string& v) { v = r.ReadString(); }
void fnReadValue(Reader& r, std::vector<float>& v)
{
    v.resize(r.ReadCount(4));
    for (float& f : v)
        f = r.ReadF32();
}
void fnWriteValue(Writer& w, std::int32_t v) { w.WriteI32(v); }
void fnWriteValue(Writer& w, float v) { w.WriteF32(v); }
void fnWriteValue(Writer& w, const std::string& v) { w.WriteString(v); }
void fnWriteValue(Writer& w, const std::vector<float>& v)
{
    w.WriteU32(static_cast<std::uint32_t>(v.size()));
    for (const float f : v)
        w.WriteF32(f);
}
template <class T>
void fnReadValueExtra(Scene_CStream& s, Reader& r, Scene_TValueExtraData<T>& e)
{
    fnReadExtra(s, r, e);
    // The braces start a number at zero and a string or list empty. The value is read completely
    // before SetValue hands it over.
    T oValue{};
    fnReadValue(r, oValue);
    e.SetValue(oValue);
}
template <class T>
void fnWriteValueExtra(Scene_CStream& s, Writer& w, const Scene_TValueExtraData<T>& e)
{
    fnWriteExtra(s, w, e);
    fnWriteValue(w, e.GetValue());
}
// fnKind does not fit here because the class made and the class read differ: the maker creates a
// CValueExtra<T>, while the reader and writer work on its base. That way the writer also takes
// extra data that was created elsewhere as the base type.
template <class T>
Scene_CStream::SKindIO fnValueExtraKind()
{
    return {[](Scene_CStream&, Reader&) -> Scene_CRefObject* { return new CValueExtra<T>(); },
            [](Scene_CStream& s, Reader& r, Scene_CRefObject& o) { fnReadValueExtra<T>(s, r, static_cast<Scene_TValueExtraData<T>&>(o)); },
            [](Scene_CStream& s, Writer& w, const Scene_CRefObject& o) {
                fnWriteValueExtra<T>(s, w, static_cast<const Scene_TValueExtraData<T>&>(o));
            }};
}

// Textures: the name as the scene gives it; the file is found through the palette.
// Loading makes no texture of its own: the palette gives the one of that name.
Scene_CRefObject* fnCreateTexture(Scene_CStream& s, Reader& r) { return s.FindTexture(r.ReadString()); }
// The texture already has its name, since fnCreateTexture got it from the palette and it may be
// shared with other scenes. So nothing is set here: the same name is read once more and only
// compared with the texture's own.
void fnReadTexture(Scene_CStream&, Reader& r, Scene_CSourceTexture& t)
{
    if (r.ReadString() != t.GetFile())
        r.Fail();
}
void fnWriteTexture(Scene_CStream&, Writer& w, const Scene_CSourceTexture& t) { w.WriteString(t.GetFile()); }

// Properties: their fields in declaration order.
void fnRW(Scene_CStream&, Reader& r, Scene_CAlphaProperty& p)
{
    p.m_bBlending = r.ReadBool();
    // The limits are the counts of the enumerations: blend factors 0 to 10 and tests 0 to 7 pass.
    // An enumerator added later needs a higher limit here, or files that use it fail to load.
    p.m_eSrcBlend = static_cast<Scene_CAlphaProperty::EBlend>(r.ReadEnum(11));
    p.m_eDestBlend = static_cast<Scene_CAlphaProperty::EBlend>(r.ReadEnum(11));
    p.m_bTesting = r.ReadBool();
    p.m_eTest = static_cast<Scene_CAlphaProperty::ETest>(r.ReadEnum(8));
    p.m_ucReference = r.ReadU8();
    p.m_bNoSorter = r.ReadBool();
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CAlphaProperty& p)
{
    w.WriteBool(p.m_bBlending);
    w.WriteU8(p.m_eSrcBlend);
    w.WriteU8(p.m_eDestBlend);
    w.WriteBool(p.m_bTesting);
    w.WriteU8(p.m_eTest);
    w.WriteU8(p.m_ucReference);
    w.WriteBool(p.m_bNoSorter);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CZBufferProperty& p)
{
    p.m_bTest = r.ReadBool();
    p.m_bWrite = r.ReadBool();
    // Depth, stencil and alpha tests share one enumeration, so the limit of 8 stands in three
    // readers and has to change in all of them together.
    p.m_eFunction = static_cast<Scene_CAlphaProperty::ETest>(r.ReadEnum(8));
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CZBufferProperty& p)
{
    w.WriteBool(p.m_bTest);
    w.WriteBool(p.m_bWrite);
    w.WriteU8(p.m_eFunction);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CStencilProperty& p)
{
    p.m_bEnabled = r.ReadBool();
    p.m_eFunction = static_cast<Scene_CAlphaProperty::ETest>(r.ReadEnum(8));
    // Reference and mask keep their full 32 bits and take any value, unlike the single-byte fields
    // around them.
    p.m_uiReference = r.ReadU32();
    p.m_uiMask = r.ReadU32();
    p.m_eFailAction = static_cast<Scene_CStencilProperty::EAction>(r.ReadEnum(6));
    p.m_eZFailAction = static_cast<Scene_CStencilProperty::EAction>(r.ReadEnum(6));
    p.m_ePassAction = static_cast<Scene_CStencilProperty::EAction>(r.ReadEnum(6));
    p.m_eDrawMode = static_cast<Scene_CStencilProperty::EDrawMode>(r.ReadEnum(3));
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CStencilProperty& p)
{
    w.WriteBool(p.m_bEnabled);
    w.WriteU8(p.m_eFunction);
    w.WriteU32(p.m_uiReference);
    w.WriteU32(p.m_uiMask);
    w.WriteU8(p.m_eFailAction);
    w.WriteU8(p.m_eZFailAction);
    w.WriteU8(p.m_ePassAction);
    w.WriteU8(p.m_eDrawMode);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CVertexColorProperty& p)
{
    p.m_eSource = static_cast<Scene_CVertexColorProperty::ESource>(r.ReadEnum(3));
    p.m_eLighting = static_cast<Scene_CVertexColorProperty::ELighting>(r.ReadEnum(2));
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CVertexColorProperty& p)
{
    w.WriteU8(p.m_eSource);
    w.WriteU8(p.m_eLighting);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CMaterialProperty& p)
{
    // Four colors of three floats and two single floats, 56 bytes in all. Every bit pattern is
    // accepted as a float, so this reader can fail only when bytes are missing.
    p.m_oAmbient = fnReadPoint(r);
    p.m_oDiffuse = fnReadPoint(r);
    p.m_oSpecular = fnReadPoint(r);
    p.m_oEmissive = fnReadPoint(r);
    p.m_fShininess = r.ReadF32();
    p.m_fAlpha = r.ReadF32();
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CMaterialProperty& p)
{
    fnWrite(w, p.m_oAmbient);
    fnWrite(w, p.m_oDiffuse);
    fnWrite(w, p.m_oSpecular);
    fnWrite(w, p.m_oEmissive);
    w.WriteF32(p.m_fShininess);
    w.WriteF32(p.m_fAlpha);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CFogProperty& p)
{
    p.m_bFog = r.ReadBool();
    p.m_eFunction = static_cast<Scene_CFogProperty::EFunction>(r.ReadEnum(3));
    p.m_fDepth = r.ReadF32();
    p.m_oColor = fnReadPoint(r);
}
void fnRW(Scene_CStream&, Writer& w, const Scene_CFogProperty& p)
{
    w.WriteBool(p.m_bFog);
    w.WriteU8(p.m_eFunction);
    w.WriteF32(p.m_fDepth);
    fnWrite(w, p.m_oColor);
}
void fnRW(Scene_CStream&, Reader& r, Scene_CWireframeProperty& p) { p.m_bWireframe = r.ReadBool(); }
void fnRW(Scene_CStream&, Writer& w, const Scene_CWireframeProperty& p) { w.WriteBool(p.m_bWireframe); }
void fnRW(Scene_CStream&, Reader& r, Scene_CSpecularProperty& p) { p.m_bSpecular = r.ReadBool(); }
void fnRW(Scene_CStream&, Writer& w, const Scene_CSpecularProperty& p) { w.WriteBool(p.m_bSpecular); }
void fnRW(Scene_CStream& s, Reader& r, Scene_CTexturingProperty& p)
{
    p.m_eApply = static_cast<Scene_CTexturingProperty::EApply>(r.ReadEnum(3));
    // Each slot has a flag and, when it is set, a map. The number of slots is not stored, so a
    // change of eSlotCount changes the format and older files would be read out of step. The loop
    // stops at the first failure.
    for (int i = 0; i < Scene_CTexturingProperty::eSlotCount && !r.HasFailed(); ++i)
        if (r.ReadBool())
            p.SetMap(i, fnReadMap(s, r));
    // A texture map takes at least its link and its fixed fields.
    const std::uint32_t uiShaderMaps = r.ReadCount(4 + 4 + 3 + 20);
    // Shader maps have no flag before them: the count says how many follow, and map i goes to
    // index i.
    for (std::uint32_t i = 0; i < uiShaderMaps && !r.HasFailed(); ++i)
        p.SetShaderMap(static_cast<int>(i), fnReadMap(s, r));
}
void fnRW(Scene_CStream& s, Writer& w, const Scene_CTexturingProperty& p)
{
    w.WriteU8(p.m_eApply);
    for (int i = 0; i < Scene_CTexturingProperty::eSlotCount; ++i)
    {
        // An empty slot costs one byte, the flag 0, and keeps the later maps in their slots.
        const Scene_CTextureMap* poMap = p.GetMap(i);
        w.WriteBool(poMap != nullptr);
        if (poMap != nullptr)
            fnWriteMap(s, w, *poMap);
    }
    w.WriteU32(static_cast<std::uint32_t>(p.GetShaderMapCount()));
    for (int i = 0; i < p.GetShaderMapCount(); ++i)
        fnWriteMap(s, w, *p.GetShaderMap(i));
}
// The compiler picks the functions by their parameters: Reader& with T& gives the fnRW that reads,
// Writer& with const T& the one that writes. A new property needs both overloads, declared above
// this template, and a row in the kind table.
template <class T>
Scene_CStream::SKindIO fnPropertyKind()
{
    return {&fnCreate<T>, [](Scene_CStream& s, Reader& r, Scene_CRefObject& o) { fnRW(s, r, static_cast<T&>(o)); },
            [](Scene_CStream& s, Writer& w, const Scene_CRefObject& o) { fnRW(s, w, static_cast<const T&>(o)); }};
}

// Animation: key frames, sequences and skins.
void fnWrite(Writer& w, const Scene_CTransform& t)
{
    // Nine floats of rotation, three of translation and one of scale: 13 floats or 52 bytes, the
    // size fnReadSkinData counts on for a bone's placement.
    fnWrite(w, t.m_oRotate);
    fnWrite(w, t.m_oTranslate);
    w.WriteF32(t.m_fScale);
}
Scene_CTransform fnReadTransform(Reader& r)
{
    Scene_CTransform t;
    t.m_oRotate = fnReadMatrix(r);
    t.m_oTranslate = fnReadPoint(r);
    t.m_fScale = r.ReadF32();
    return t;
}
void fnWrite(Writer& w, const Scene_CQuaternion& q)
{
    // The quaternion starts with w. fnReadQuaternion lists the same order, and a mismatch would
    // turn rotations without any error.
    for (const float f : {q.w, q.x, q.y, q.z})
        w.WriteF32(f);
}
Scene_CQuaternion fnReadQuaternion(Reader& r)
{
    Scene_CQuaternion q;
    for (float* pf : {&q.w, &q.x, &q.y, &q.z})
        *pf = r.ReadF32();
    return q;
}
// Gives single floats the same call as points and quaternions, so that fnWriteKeys works for scale
// keys too.
void fnWrite(Writer& w, float f) { w.WriteF32(f); }
float fnReadFloat(Reader& r) { return r.ReadF32(); }
template <class T>
void fnWriteKeys(Writer& w, const std::vector<Scene_TKey<T>>& _rvecKeys)
{
    w.WriteU32(static_cast<std::uint32_t>(_rvecKeys.size()));
    for (const Scene_TKey<T>& roKey : _rvecKeys)
    {
        w.WriteF32(roKey.m_fTime);
        fnWrite(w, roKey.m_oValue);
    }
}
// _uiValueSize counts the value alone; the 4 bytes of the key's time are added here. A rotation
// key takes 4 + 16 = 20 bytes, so 100 bytes left hold 5 keys and a count of 6 fails before
// anything is allocated.
template <class T>
std::vector<Scene_TKey<T>> fnReadKeys(Reader& r, std::size_t _uiValueSize, T (*_pfnRead)(Reader&))
{
    std::vector<Scene_TKey<T>> vecKeys(r.ReadCount(4 + _uiValueSize));
    for (Scene_TKey<T>& roKey : vecKeys)
    {
        roKey.m_fTime = r.ReadF32();
        roKey.m_oValue = _pfnRead(r);
    }
    return vecKeys;
}
void fnReadKeyframes(Scene_CStream&, Reader& r, Scene_CKeyframeData& d)
{
    d.m_vecTranslate = fnReadKeys(r, 12, &fnReadPoint);
    d.m_vecRotate = fnReadKeys(r, 16, &fnReadQuaternion);
    d.m_vecScale = fnReadKeys(r, 4, &fnReadFloat);
    // The key lists are judged together once all three are in place. Each of them has its own
    // count, so a track can store keys for a single one.
    if (!d.IsValid())
        r.Fail();
}
void fnWriteKeyframes(Scene_CStream&, Writer& w, const Scene_CKeyframeData& d)
{
    fnWriteKeys(w, d.m_vecTranslate);
    fnWriteKeys(w, d.m_vecRotate);
    fnWriteKeys(w, d.m_vecScale);
}
void fnReadSequence(Scene_CStream& s, Reader& r, Scene_CControllerSequence& q)
{
    q.SetId(r.ReadU32());
    q.SetName(r.ReadString());
    q.SetLength(r.ReadF32());
    q.SetFrequency(r.ReadF32());
    // The limit comes from the enumeration itself, so a new cycle mode is accepted here without a
    // change.
    q.SetCycle(static_cast<Scene_ECycle>(r.ReadEnum(Scene_eCycleCount)));
    // A track takes at least its name's length and its link.
    const std::uint32_t uiTracks = r.ReadCount(8);
    for (std::uint32_t i = 0; i < uiTracks && !r.HasFailed(); ++i)
    {
        // The name is kept in a local so that it is read before the link; inside the AddTrack call
        // the order of the two reads would not be fixed.
        const std::string strObject = r.ReadString();
        q.AddTrack(strObject, s.ReadLink<Scene_CKeyframeData>(r));
    }
    // The sequence is checked as a whole only after a complete read, as a failed one is refused
    // anyway.
    if (!r.HasFailed() && !q.IsValid())
        r.Fail();
}
void fnWriteSequence(Scene_CStream& s, Writer& w, const Scene_CControllerSequence& q)
{
    w.WriteU32(q.GetId());
    w.WriteString(q.GetName());
    w.WriteF32(q.GetLength());
    w.WriteF32(q.GetFrequency());
    w.WriteU8(q.GetCycle());
    w.WriteU32(static_cast<std::uint32_t>(q.GetTracks().size()));
    for (const Scene_CControllerSequence::STrack& roTrack : q.GetTracks())
    {
        // A track names its target object by string and links only to its key frames, so the
        // target need not be part of the same file.
        w.WriteString(roTrack.m_strObject);
        s.WriteLink(w, roTrack.m_spData.get());
    }
}
void fnReadSkinData(Scene_CStream&, Reader& r, Scene_CSkinData& d)
{
    d.SetRootParentToSkin(fnReadTransform(r));
    // A bone takes at least its placement and its weight count.
    std::vector<Scene_CSkinData::SBone> vecBones(r.ReadCount(13 * 4 + 4));
    for (Scene_CSkinData::SBone& roBone : vecBones)
    {
        roBone.m_oSkinToBone = fnReadTransform(r);
        // A weight takes 6 bytes in the stream, a 16-bit vertex and a float. In memory it may be
        // larger because of padding, so sizeof would refuse valid counts.
        roBone.m_vecWeights.resize(r.ReadCount(6));
        for (Scene_CSkinData::SVertexWeight& roWeight : roBone.m_vecWeights)
        {
            roWeight.m_usVertex = r.ReadU16();
            roWeight.m_fWeight = r.ReadF32();
        }
    }
    // The bones must be in place before IsValid is asked. The bound of 0x10000 given to it lies
    // above every 16-bit vertex index, so at this point no index is refused for being too large.
    d.SetBones(std::move(vecBones));
    // The vertices are checked against the mesh once the scene is read.
    if (!d.IsValid(0x10000))
        r.Fail();
}
void fnWriteSkinData(Scene_CStream&, Writer& w, const Scene_CSkinData& d)
{
    fnWrite(w, d.GetRootParentToSkin());
    w.WriteU32(static_cast<std::uint32_t>(d.GetBones().size()));
    for (const Scene_CSkinData::SBone& roBone : d.GetBones())
    {
        fnWrite(w, roBone.m_oSkinToBone);
        w.WriteU32(static_cast<std::uint32_t>(roBone.m_vecWeights.size()));
        for (const Scene_CSkinData::SVertexWeight& roWeight : roBone.m_vecWeights)
        {
            w.WriteU16(roWeight.m_usVertex);
            w.WriteF32(roWeight.m_fWeight);
        }
    }
}
void fnReadSkin(Scene_CStream& s, Reader& r, Scene_CSkinInstance& k)
{
    // The data link is read first, as written, but tested only at the end; a missing root parent
    // is not refused here.
    k.SetSkinData(s.ReadLink<Scene_CSkinData>(r));
    k.SetRootParent(s.ReadLink<Scene_CObject>(r));
    // A bone is any scene object, stored as a link. A link to nothing fails the reader, because a
    // gap would leave a bone of the skin data without its object.
    std::vector<Scene_CObject*> vecBones(r.ReadCount(4));
    for (Scene_CObject*& rpoBone : vecBones)
        if ((rpoBone = s.ReadLink<Scene_CObject>(r)) == nullptr)
            r.Fail();
    k.SetBones(std::move(vecBones));
    // The bones are matched with the data's once the scene is read (the data may come later).
    if (k.GetSkinData() == nullptr)
        r.Fail();
}
void fnWriteSkin(Scene_CStream& s, Writer& w, const Scene_CSkinInstance& k)
{
    // Data, root parent and bones go out as links, so WriteLink makes them part of the save even
    // when no node of the saved tree holds them.
    s.WriteLink(w, k.GetSkinData());
    s.WriteLink(w, k.GetRootParent());
    w.WriteU32(static_cast<std::uint32_t>(k.GetBones().size()));
    for (const Scene_CObject* poBone : k.GetBones())
        s.WriteLink(w, poBone);
}
// A skinned tri-shape: the tri-shape's fields, then its skin.
void fnReadSkinnedTriShape(Scene_CStream& s, Reader& r, Scene_CTriShape& g)
{
    fnReadTriShape(s, r, g);
    Scene_CSkinInstance* poSkin = s.ReadLink<Scene_CSkinInstance>(r);
    // This kind name is written only for a tri-shape that has a skin, so a link to nothing here
    // means a bad file.
    if (poSkin == nullptr)
        r.Fail();
    g.SetSkinInstance(poSkin);
}
void fnWriteSkinnedTriShape(Scene_CStream& s, Writer& w, const Scene_CTriShape& g)
{
    fnWriteGeometry(s, w, g);
    s.WriteLink(w, g.GetSkinInstance());
}
} // namespace

// Kind names of what has no kind of its own (data, extra data, textures) in the stream.
std::string Scene_fnStreamKindName(const Scene_CRefObject& _roObject)
{
    if (const auto* poObject = dynamic_cast<const Scene_CObject*>(&_roObject))
    {
        // A skin is written with its tri-shape, under a kind of its own: files of rigid shapes
        // stay as they were.
        if (poObject->IsExactKind(Scene_CTriShape::s_oKind) && static_cast<const Scene_CTriShape*>(poObject)->GetSkinInstance() != nullptr)
            return "SkinnedTriShape";
        // The name is returned whether or not a reader and writer are registered for it; that is
        // found out by looking it up in the kind table.
        return poObject->GetKind().GetName();
    }
    if (const auto* poProperty = dynamic_cast<const Scene_CProperty*>(&_roObject))
        return poProperty->GetKind().GetName();
    // The four special data classes are tested before Scene_CGeometryData, their base:
    // dynamic_cast also accepts derived objects, so with the base first, triangle data would be
    // written as GeometryData and lose its triangles.
    if (dynamic_cast<const Scene_CTriShapeData*>(&_roObject) != nullptr)
        return "TriShapeData";
    if (dynamic_cast<const Scene_CTriStripsData*>(&_roObject) != nullptr)
        return "TriStripsData";
    if (dynamic_cast<const Scene_CLinesData*>(&_roObject) != nullptr)
        return "LinesData";
    if (dynamic_cast<const Scene_CParticlesData*>(&_roObject) != nullptr)
        return "ParticlesData";
    if (dynamic_cast<const Scene_CGeometryData*>(&_roObject) != nullptr)
        return "GeometryData";
    if (dynamic_cast<const Scene_CSourceTexture*>(&_roObject) != nullptr)
        return "SourceTexture";
    if (dynamic_cast<const Scene_CKeyframeData*>(&_roObject) != nullptr)
        return "KeyframeData";
    if (dynamic_cast<const Scene_CControllerSequence*>(&_roObject) != nullptr)
        return "ControllerSequence";
    if (dynamic_cast<const Scene_CSkinData*>(&_roObject) != nullptr)
        return "SkinData";
    if (dynamic_cast<const Scene_CSkinInstance*>(&_roObject) != nullptr)
        return "SkinInstance";
    // Here too the derived classes come first. With Scene_CExtraData at the top, every value would
    // be saved as plain extra data, with its name only.
    if (dynamic_cast<const Scene_CIntegerExtraData*>(&_roObject) != nullptr)
        return "IntegerExtraData";
    if (dynamic_cast<const Scene_CFloatExtraData*>(&_roObject) != nullptr)
        return "FloatExtraData";
    if (dynamic_cast<const Scene_CFloatsExtraData*>(&_roObject) != nullptr)
        return "FloatsExtraData";
    if (dynamic_cast<const Scene_CStringExtraData*>(&_roObject) != nullptr)
        return "StringExtraData";
    if (dynamic_cast<const Scene_CExtraData*>(&_roObject) != nullptr)
        return "ExtraData";
    return {};
}

void Scene_fnRegisterStreamKinds()
{
    // The names are part of the files and must match what Scene_fnStreamKindName returns; a
    // renamed row makes saved objects of that kind unreadable. TriShape and SkinnedTriShape make
    // the same class and differ only in their reader and writer, the second adding the link to the
    // skin.
    const std::pair<const char*, Scene_CStream::SKindIO> aoKinds[] = {
        {"AVObject", fnKind<Scene_CObject, fnReadObject, fnWriteObject>()},
        {"Node", fnKind<Scene_CNode, fnReadNode, fnWriteNode>()},
        {"LODNode", fnKind<Scene_CLODNode, fnReadLOD, fnWriteLOD>()},
        {"BillboardNode", fnKind<Scene_CBillboardNode, fnReadBillboard, fnWriteBillboard>()},
        {"Geometry", fnKind<Scene_CGeometry, fnReadGeometry, fnWriteGeometry>()},
        {"TriShape", fnKind<Scene_CTriShape, fnReadTriShape, fnWriteAsGeometry<Scene_CTriShape>>()},
        {"SkinnedTriShape", fnKind<Scene_CTriShape, fnReadSkinnedTriShape, fnWriteSkinnedTriShape>()},
        {"KeyframeData", fnKind<Scene_CKeyframeData, fnReadKeyframes, fnWriteKeyframes>()},
        {"ControllerSequence", fnKind<Scene_CControllerSequence, fnReadSequence, fnWriteSequence>()},
        {"SkinData", fnKind<Scene_CSkinData, fnReadSkinData, fnWriteSkinData>()},
        {"SkinInstance", fnKind<Scene_CSkinInstance, fnReadSkin, fnWriteSkin>()},
        {"Light", fnKind<Scene_CLight, fnReadLight, fnWriteLight>()},
        {"Camera", fnKind<Scene_CCamera, fnReadCamera, fnWriteCamera>()},
        {"ScreenSpaceCamera", fnKind<Scene_CScreenSpaceCamera, fnReadScreenCamera, fnWriteScreenCamera>()},
        {"ScreenGeometry", fnKind<Scene_CScreenGeometry, fnReadScreenGeometry, fnWriteScreenGeometry>()},
        {"TriStrips", fnKind<Scene_CTriStrips, fnReadTriStrips, fnWriteAsGeometry<Scene_CTriStrips>>()},
        {"Lines", fnKind<Scene_CLines, fnReadLines, fnWriteAsGeometry<Scene_CLines>>()},
        {"Particles", fnKind<Scene_CParticles, fnReadParticles, fnWriteAsGeometry<Scene_CParticles>>()},
        {"TriStripsData", fnKind<Scene_CTriStripsData, fnReadStripsData, fnWriteStripsData>()},
        {"LinesData", fnKind<Scene_CLinesData, fnReadLinesData, fnWriteLinesData>()},
        {"ParticlesData", fnKind<Scene_CParticlesData, fnReadParticlesData, fnWriteParticlesData>()},
        {"TextureEffect", fnKind<Scene_CTextureEffect, fnReadTextureEffect, fnWriteTextureEffect>()},
        {"GeometryData", fnKind<Scene_CGeometryData, fnReadDataKind, fnWriteDataKind>()},
        {"TriShapeData", fnKind<Scene_CTriShapeData, fnReadTriDataKind, fnWriteTriDataKind>()},
        {"SourceTexture", {&fnCreateTexture,
                           [](Scene_CStream& s, Reader& r, Scene_CRefObject& o) { fnReadTexture(s, r, static_cast<Scene_CSourceTexture&>(o)); },
                           [](Scene_CStream& s, Writer& w, const Scene_CRefObject& o) { fnWriteTexture(s, w, static_cast<const Scene_CSourceTexture&>(o)); }}},
        {"ExtraData", {[](Scene_CStream&, Reader&) -> Scene_CRefObject* { return new CPlainExtra(); },
                       [](Scene_CStream& s, Reader& r, Scene_CRefObject& o) { fnReadExtra(s, r, static_cast<Scene_CExtraData&>(o)); },
                       [](Scene_CStream& s, Writer& w, const Scene_CRefObject& o) { fnWriteExtra(s, w, static_cast<const Scene_CExtraData&>(o)); }}},
        {"IntegerExtraData", fnValueExtraKind<std::int32_t>()},
        {"FloatExtraData", fnValueExtraKind<float>()},
        {"FloatsExtraData", fnValueExtraKind<std::vector<float>>()},
        {"StringExtraData", fnValueExtraKind<std::string>()},
        {"AlphaProperty", fnPropertyKind<Scene_CAlphaProperty>()},
        {"FogProperty", fnPropertyKind<Scene_CFogProperty>()},
        {"MaterialProperty", fnPropertyKind<Scene_CMaterialProperty>()},
        {"SpecularProperty", fnPropertyKind<Scene_CSpecularProperty>()},
        {"StencilProperty", fnPropertyKind<Scene_CStencilProperty>()},
        {"TexturingProperty", fnPropertyKind<Scene_CTexturingProperty>()},
        {"VertexColorProperty", fnPropertyKind<Scene_CVertexColorProperty>()},
        {"WireframeProperty", fnPropertyKind<Scene_CWireframeProperty>()},
        {"ZBufferProperty", fnPropertyKind<Scene_CZBufferProperty>()},
    };
    // Registering a name again replaces its entry, so a kind of the same name registered after
    // this call takes the place of the one in the table.
    for (const auto& [szName, roIO] : aoKinds)
        Scene_CStream::s_fn_vRegisterKind(szName, roIO);
}
