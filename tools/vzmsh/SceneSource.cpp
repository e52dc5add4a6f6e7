// The mesh scene source: the chunk tree read from bytes and written as text, and the text read
// back into the tree.
#include "SceneSource.h"

#include "core/chunk/ChunkFormat.h"
#include "core/chunk/ChunkSave.h"
#include "mesh/LightTable.h"
#include "mesh/MeshChunk.h"
#include "mesh/WedgeFormat.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The chunks of a scene file by name: in a chunk of a given kind (the root, a section, an item
// or a field that holds chunks), the child chunk of an id is written with its keyword, is of the
// kind given and holds what its layout says, as the mesh library reads it:
//   ""          child chunks only (or nothing)
//   "["         one array of chunks
//   "text"      one text
//   "iii/fff"   values: whole numbers (i), floats (f), bytes (b); the types after '/' repeat
//   "list:fff"  a counted list of records of those values (s a 16-bit whole number)
//   "list:b"    a counted list of bytes
//   "list:wedge" the wedges of a static mesh's element, in its format (normals when the element
//               has its normals chunk before them)
//   "list:mwedge" the wedges of a module, counted in bytes, one a row when the module's elements
//               share one format
// A chunk the table does not name is one the library skips: a source does not hold it.
struct SChunkName
{
    // The kind of the chunk this row stands in, matched against the m_szKind of another row. An id
    // means nothing without it: 65 is a "texture" in "textures" and a "kind" in "curve", so a
    // lookup takes the parent and the id together.
    const char* m_szParent;
    unsigned int m_uiId;
    const char* m_szKeyword;
    // The kind under which this chunk's own children are looked up; empty when the table names
    // none for it. Rows may share a kind: "curveattributes" and "animationattributes" both give
    // "attributes", so one set of child rows serves them and the scene's own section.
    const char* m_szKind;
    // Read by fnLayout. The writer uses it to choose between typed values, rows and hex, and the
    // reader uses it to decide which lines the chunk accepts.
    const char* m_szLayout;
};
// Sixteen floats, one letter a value, for the two matrix fields of the table.
constexpr const char* g_szMatrix = "ffffffffffffffff";
// Both lookups take the first row that fits, so an id and a keyword must each be unique under
// their parent. A keyword must also differ from the fixed words of the source (chunk, array, list,
// text, end, float, byte, int, row, hex), which m_fn_bLine tests before it looks here. No row may
// use "-" as its parent, since callers pass that for a kind without children.
constexpr SChunkName g_aoChunkNames[] = {
    {"", 0, "scene", "root", ""},
    // Sections.
    {"root", 1, "meshes", "meshes", "["},
    {"root", 2, "textures", "textures", "["},
    {"root", 3, "materials", "materials", "["},
    {"root", 4, "spline", "spline", ""},
    {"root", 5, "actortypes", "actortypes", "["},
    {"root", 6, "actorsectors", "actorsectors", "["},
    {"root", 7, "lights", "lights", "["},
    {"root", 8, "animations", "animations", "["},
    {"root", 9, "instancegroups", "instancegroups", "["},
    {"root", 10, "sets", "sets", "["},
    {"root", 11, "curves", "curves", "["},
    {"root", 12, "attributes", "attributes", "["},
    {"root", 240, "splinezone", "splinezone", ""},
    // Attributes, of the scene, of curves and of animations.
    {"attributes", 228, "attribute", "attribute", ""},
    {"attribute", 224, "stringvalue", "", ""},
    {"attribute", 225, "intvalue", "", "i"},
    {"attribute", 226, "floatvalue", "", "f"},
    {"attribute", 227, "note", "", ""},
    // Curves and sets.
    {"curves", 64, "curve", "curve", ""},
    {"curve", 65, "kind", "", "i"},
    {"curve", 66, "vertices", "", "list:fff"},
    {"curve", 67, "curveattributes", "attributes", "["},
    {"sets", 48, "set", "set", "["},
    {"set", 49, "node", "", ""},
    // Textures and materials.
    {"textures", 65, "texture", "texture", "["},
    {"textures", 64, "oldtexture", "", "text"},
    {"texture", 66, "file", "file", ""},
    {"file", 67, "plainpath", "", "text"},
    {"file", 68, "cube", "", ""},
    {"file", 69, "relativepath", "", "text"},
    {"materials", 48, "material", "material", ""},
    {"material", 49, "blend", "", "i"},
    {"material", 51, "oldtexture", "", "i"},
    {"material", 52, "oldwrap", "", "i"},
    {"material", 53, "stages", "stages", "["},
    {"stages", 144, "stage", "stage", ""},
    {"stage", 145, "texture", "", "i"},
    {"stage", 146, "flags", "", "i"},
    {"stage", 147, "arguments", "", "bbbb"},
    // Static meshes and their elements.
    {"meshes", 16, "mesh", "mesh", ""},
    {"mesh", 17, "position", "", "fff"},
    {"mesh", 18, "min", "", "fff"},
    {"mesh", 19, "max", "", "fff"},
    {"mesh", 20, "elements", "meshelements", "["},
    {"mesh", 21, "lights", "", "list:i"},
    {"meshelements", 32, "element", "meshelement", ""},
    {"meshelement", 33, "faces", "", "list:sss"},
    {"meshelement", 34, "wedges", "", "list:wedge"},
    {"meshelement", 35, "material", "", "i"},
    {"meshelement", 36, "normals", "", ""},
    // Animations, their levels of detail and modules.
    {"animations", 176, "animation", "animation", ""},
    {"animation", 177, "lods", "lods", "["},
    {"animation", 178, "animationattributes", "attributes", "["},
    {"animation", 179, "duration", "", "f"},
    {"animation", 181, "matrix", "", g_szMatrix},
    {"lods", 192, "lod", "lod", ""},
    {"lod", 193, "level", "", "i"},
    {"lod", 194, "framerate", "", "f"},
    {"lod", 195, "box", "", "ffffff"},
    {"lod", 196, "oldpositions", "", "list:fff"},
    {"lod", 197, "modules", "modules", "["},
    {"lod", 198, "frames", "", "i"},
    {"modules", 208, "module", "module", ""},
    {"module", 209, "elements", "moduleelements", "["},
    {"module", 210, "wedgecounts", "", "/i"},
    {"module", 211, "facecounts", "", "/i"},
    {"module", 212, "wedges", "", "list:mwedge"},
    {"module", 213, "faces", "", "list:sss"},
    {"module", 214, "matrices", "", "/f"},
    {"module", 215, "lights", "", "list:i"},
    {"module", 216, "type", "", "i"},
    {"module", 217, "box", "", "ffffff"},
    {"module", 218, "compressed", "", "list:b"},
    {"module", 224, "xyzbits", "", "ii"},
    {"module", 225, "colorbits", "", "iii"},
    {"module", 226, "uvbits", "", "ii"},
    {"module", 227, "xyzorigin", "", "fff"},
    {"module", 228, "uvorigin", "", "ff"},
    {"moduleelements", 32, "element", "moduleelement", ""},
    {"moduleelement", 35, "material", "", "i"},
    {"moduleelement", 37, "format", "", "i"},
    // Instance groups.
    {"instancegroups", 16, "group", "group", ""},
    {"group", 17, "instances", "instances", "["},
    {"group", 18, "references", "references", "["},
    {"group", 19, "sectors", "groupsectors", "["},
    {"instances", 32, "instance", "instance", ""},
    {"instance", 33, "matrix", "", g_szMatrix},
    {"instance", 34, "lattice", "", "iii/fff"},
    {"instance", 35, "reference", "", "i"},
    {"instance", 36, "latticemin", "", "fff"},
    {"instance", 37, "latticemax", "", "fff"},
    {"instance", 38, "level", "", "i"},
    {"references", 48, "reference", "", ""},
    {"groupsectors", 48, "sector", "groupsector", ""},
    {"groupsector", 49, "instances", "", "list:i"},
    // Lights, actor types and actor sectors.
    {"lights", 160, "light", "light", ""},
    {"light", 161, "type", "", "i"},
    {"light", 162, "position", "", "fff"},
    {"light", 163, "direction", "", "fff"},
    {"light", 164, "ambient", "", "fff"},
    {"light", 165, "diffuse", "", "fff"},
    {"light", 166, "specular", "", "fff"},
    {"actortypes", 128, "actortype", "", ""},
    {"actorsectors", 96, "sector", "actorsector", ""},
    {"actorsector", 97, "position", "", "fff"},
    {"actorsector", 98, "radius", "", "f"},
    {"actorsector", 99, "actors", "actors", "["},
    {"actors", 112, "actor", "actor", ""},
    {"actor", 113, "type", "", "i"},
    {"actor", 114, "position", "", "fff"},
    {"actor", 115, "radius", "", "f"},
    // The path and its zone.
    {"spline", 81, "length", "", "f"},
    {"spline", 84, "points2", "", "list:fff"},
    {"spline", 85, "points", "", "list:fff"},
    {"spline", 86, "b2", "", "list:fff"},
    {"spline", 87, "b", "", "list:fff"},
    {"spline", 88, "c2", "", "list:fff"},
    {"spline", 89, "c", "", "list:fff"},
    {"spline", 90, "locators", "", "list:f"},
    {"spline", 96, "typelocators", "typelocators", "["},
    {"spline", 97, "layers", "layers", "["},
    {"typelocators", 224, "typelocator", "", "f"},
    {"layers", 1, "layer", "layer", ""},
    {"layer", 2, "zones", "zones", "["},
    {"zones", 16, "zone", "zone", ""},
    {"zone", 17, "start", "", "f"},
    {"zone", 18, "stop", "", "f"},
    {"splinezone", 241, "positions", "", "list:f"},
    {"splinezone", 242, "values", "", "list:f"},
};

// The name of the child _uiId of a chunk of kind _oParent; null when the table has none.
const SChunkName* fnChunkName(std::string_view _oParent, unsigned int _uiId)
{
    // Parent and id must both fit. The parent "" finds the root row and nothing else, which is why
    // callers with a chunk that has no kind pass "-": with "" a child of id 0 would come out as
    // "scene".
    for (const SChunkName& roName : g_aoChunkNames)
        if (roName.m_uiId == _uiId && _oParent == roName.m_szParent)
            return &roName;
    return nullptr;
}

// The child of keyword _oKeyword of a chunk of kind _oParent; null when there is none.
const SChunkName* fnChunkByKeyword(std::string_view _oParent, std::string_view _oKeyword)
{
    // The reading counterpart of fnChunkName. The same keyword may stand under several parents
    // ("position" is a field of a mesh, a light, an actor sector and an actor), so the parent
    // decides which id it becomes.
    for (const SChunkName& roName : g_aoChunkNames)
        if (_oKeyword == roName.m_szKeyword && _oParent == roName.m_szParent)
            return &roName;
    return nullptr;
}

// Payload words per line.
constexpr int g_iWordsPerLine = 8;
// Bytes on a hex line, two digits each, so a full line holds 64 digits.
constexpr int g_iHexPerLine = 32;

// Puts a little-endian word together byte by byte, so _uiPos need not be a multiple of four: the
// search for list ends steps through odd positions too. Nothing is checked here; the caller must
// know that four bytes stand at _uiPos.
DWORD fnWord(const std::vector<BYTE>& _acBytes, std::size_t _uiPos)
{
    return static_cast<DWORD>(_acBytes[_uiPos]) | static_cast<DWORD>(_acBytes[_uiPos + 1]) << 8 |
           static_cast<DWORD>(_acBytes[_uiPos + 2]) << 16 | static_cast<DWORD>(_acBytes[_uiPos + 3]) << 24;
}

// Reads the bytes of a chunk file. Every chunk taken is in the one form the writer makes (version
// 0, zero padding, a name ending at its only NUL), so that writing the tree gives the same
// bytes; a run that is not such a chunk stays payload.
class CByteParser
{
public:
    // Keeps a reference to the bytes, not a copy, so the vector must outlive the parser.
    explicit CByteParser(const std::vector<BYTE>& _acBytes) : m_acBytes(_acBytes) {}

    // The chunk at _uiPos ending by _uiLimit; null when there is none in the writer's form.
    std::unique_ptr<SMshSourceChunk> m_fn_poChunk(std::size_t _uiPos, std::size_t _uiLimit, int _iDepth)
    {
        // The room for a header and an end tag is tested before the first word is read. The depth
        // limit bounds the recursion through m_fn_bBody; a chunk nested deeper than 64 levels is
        // not taken as a chunk.
        if (_iDepth > 64 || _uiPos + CHK_HEADER_SIZE + 4 > _uiLimit || fnWord(m_acBytes, _uiPos) != Chk_Begin)
            return nullptr;
        // The size counts the whole chunk, from its begin tag to the end of its end tag.
        const std::size_t uiSize = fnWord(m_acBytes, _uiPos + 4);
        // The size is compared with _uiLimit - _uiPos rather than added to the position, so a huge
        // value cannot wrap; the test above has shown that the limit lies beyond the position. A
        // child therefore cannot reach past its parent's end.
        if (uiSize < CHK_HEADER_SIZE + 4 || uiSize > _uiLimit - _uiPos || uiSize % 4 != 0)
            return nullptr;
        // The end tag is the last word: a chunk of 32 bytes at position 100 has it at 128, and
        // whatever follows starts at 132.
        const std::size_t uiEnd = _uiPos + uiSize - 4;
        if (fnWord(m_acBytes, uiEnd) != Chk_End || fnWord(m_acBytes, _uiPos + 12) != 0)
            return nullptr;
        auto poChunk = std::make_unique<SMshSourceChunk>();
        poChunk->m_uiId = fnWord(m_acBytes, _uiPos + 8);
        // 1 when a name follows, 0 when none does. Another value refuses the chunk, since writing
        // the tree could not give it back.
        const DWORD uiFlag = fnWord(m_acBytes, _uiPos + 16);
        // The header bytes read so far, counted from the chunk's start: the five words for begin
        // tag, size, id, version and name flag. From here on uiSize - 4, where the end tag stands,
        // is the bound for the rest of the header.
        std::size_t uiHeader = 20;
        if (uiFlag == 1)
        {
            if (uiHeader + 4 > uiSize - 4)
                return nullptr;
            // The name's length counts its closing NUL, so "abc" has length 4 and a length of 0 is
            // malformed.
            const std::size_t uiLength = fnWord(m_acBytes, _uiPos + uiHeader);
            uiHeader += 4;
            if (uiLength == 0 || uiLength > uiSize - 4 - uiHeader)
                return nullptr;
            const char* pcName = reinterpret_cast<const char*>(&m_acBytes[_uiPos + uiHeader]);
            // The last byte is tested first, so that strlen is sure to stop inside the name. A
            // length shorter than uiLength - 1 means an earlier NUL, which the name kept as a
            // string would lose on writing.
            if (pcName[uiLength - 1] != '\0' || std::strlen(pcName) != uiLength - 1)
                return nullptr;
            poChunk->m_bHasName = true;
            poChunk->m_strName.assign(pcName, uiLength - 1);
            uiHeader += uiLength;
        }
        else if (uiFlag != 0)
            return nullptr;
        // Skips the zeros that bring the header to a whole word. A name of four characters takes 5
        // bytes after the 24 before it, so the header stands at 29 and three zeros bring it to 32.
        // Without a name the header is 20 bytes and the loop does not run.
        for (; uiHeader % 4 != 0; ++uiHeader)
            if (uiHeader >= uiSize - 4 || m_acBytes[_uiPos + uiHeader] != 0)
                return nullptr;
        // The separator closes the header, and the body starts right after it. There must be room
        // for it before the end tag.
        if (uiHeader + 4 > uiSize - 4 || fnWord(m_acBytes, _uiPos + uiHeader) != Chk_Separator)
            return nullptr;
        if (!m_fn_bBody(_uiPos + uiHeader + 4, uiEnd, _iDepth, poChunk.get()))
            return nullptr;
        // The size of the chunk with its header and tags, which fnAddSkipped reports for a chunk
        // the library skips.
        poChunk->m_uiBytes = uiSize;
        return poChunk;
    }

    // The body from _uiPos to _uiEnd: chunks and arrays where they stand, payload between them.
    bool m_fn_bParseBody(std::size_t _uiPos, std::size_t _uiEnd, SMshSourceChunk* _poChunk)
    {
        // Starts at depth 0 on bytes that have no header or end tag of their own.
        return m_fn_bBody(_uiPos, _uiEnd, 0, _poChunk);
    }

private:
    // The body from _uiPos to _uiEnd: chunks and arrays where they stand, payload between them.
    // Its bytes must end on a word (the writer pads), which is checked by the caller's size.
    bool m_fn_bBody(std::size_t _uiPos, std::size_t _uiEnd, int _iDepth, SMshSourceChunk* _poChunk)
    {
        // Bytes that begin no chunk, array or list, gathered until the next structure or the end
        // of the body.
        std::vector<BYTE> acPayload;
        // Turns the gathered bytes into a payload piece. It runs just before a structure is
        // appended, so the pieces keep the order of the file, and it adds nothing when no bytes
        // wait. The clear after the move puts the vector back into a known state for the next run.
        auto fnFlush = [&] {
            if (acPayload.empty())
                return;
            SMshSourcePiece oPiece;
            oPiece.m_acBytes = std::move(acPayload);
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            acPayload.clear();
        };
        // At each position a chunk is tried first, then an array, then a list; when none fits, one
        // byte goes to the payload and the search goes on at the next byte. The search is by bytes
        // because payload may leave what follows off a word boundary. A tag value that merely
        // occurs in the data stays payload unless a whole structure checks out behind it.
        while (_uiPos < _uiEnd)
        {
            // The last one to three bytes of a body cannot hold a tag and go straight to the
            // payload.
            if (_uiPos + 4 <= _uiEnd)
            {
                const DWORD uiWord = fnWord(m_acBytes, _uiPos);
                if (uiWord == Chk_Begin)
                    if (auto poChild = m_fn_poChunk(_uiPos, _uiEnd, _iDepth + 1))
                    {
                        fnFlush();
                        // The child was accepted, so its size word is known to lie within the body
                        // and leads to the byte after its end tag.
                        _uiPos += fnWord(m_acBytes, _uiPos + 4);
                        SMshSourcePiece oPiece;
                        oPiece.m_eKind = SMshSourcePiece::eKind_Chunk;
                        oPiece.m_apoChunks.push_back(std::move(poChild));
                        _poChunk->m_aoBody.push_back(std::move(oPiece));
                        continue;
                    }
                // Twelve bytes are the least an array or a list takes: begin tag, count and end
                // tag. Both readers count on this when they read the count and step past it.
                if (uiWord == Chk_Array_Begin && _uiPos + 12 <= _uiEnd)
                {
                    // Arrays and lists share their tags, so the stricter reading goes first: an
                    // array needs whole chunks back to back, as many as its count, and what fails
                    // that is tried as a list.
                    if (std::size_t uiNext = m_fn_uiArray(_uiPos, _uiEnd, _iDepth, _poChunk, fnFlush); uiNext != 0)
                    {
                        _uiPos = uiNext;
                        continue;
                    }
                    if (std::size_t uiNext = m_fn_uiList(_uiPos, _uiEnd, _poChunk, fnFlush); uiNext != 0)
                    {
                        _uiPos = uiNext;
                        continue;
                    }
                }
            }
            acPayload.push_back(m_acBytes[_uiPos++]);
        }
        fnFlush();
        return true;
    }

    // An array at _uiPos whose count agrees with its chunks: the position after it, 0 when
    // there is none.
    template <class F>
    std::size_t m_fn_uiArray(std::size_t _uiPos, std::size_t _uiEnd, int _iDepth, SMshSourceChunk* _poChunk,
                             F&& _fnFlush)
    {
        // The count is taken as read and no memory is set aside for it. A count that is too high
        // ends at the first position that holds no chunk.
        const std::size_t uiCount = fnWord(m_acBytes, _uiPos + 4);
        std::size_t uiPos = _uiPos + 8;
        // Filled here and handed over only once the end tag is found. A failed attempt leaves the
        // body and the waiting payload as they were.
        SMshSourcePiece oPiece;
        oPiece.m_eKind = SMshSourcePiece::eKind_Array;
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            auto poChild = m_fn_poChunk(uiPos, _uiEnd, _iDepth + 1);
            if (poChild == nullptr)
                return 0;
            // The chunks stand back to back, so each one's size leads to the next.
            uiPos += fnWord(m_acBytes, uiPos + 4);
            oPiece.m_apoChunks.push_back(std::move(poChild));
        }
        if (uiPos + 4 > _uiEnd || fnWord(m_acBytes, uiPos) != Chk_Array_End)
            return 0;
        // The payload before the array must go into the body first, or it would end up behind the
        // array.
        _fnFlush();
        _poChunk->m_aoBody.push_back(std::move(oPiece));
        // At least _uiPos + 12, so 0 is free to mean that there is no array here.
        return uiPos + 4;
    }

    // A list of values at _uiPos: a text when its bytes are characters ending at their only zero,
    // else the first end tag after a whole number of bytes per value. The position after it, 0
    // when there is none.
    template <class F>
    std::size_t m_fn_uiList(std::size_t _uiPos, std::size_t _uiEnd, SMshSourceChunk* _poChunk, F&& _fnFlush)
    {
        // The records of a list, or its bytes. The size of a record is not stored, so the end has
        // to be found.
        const std::size_t uiCount = fnWord(m_acBytes, _uiPos + 4);
        const std::size_t uiData = _uiPos + 8;
        SMshSourcePiece oPiece;
        // A text counts its bytes with the closing zero: "abc" has count 4, bytes 61 62 63 00 and
        // then the end tag. The range tests stand first, so the tag and the last byte are read
        // within the body. The last byte must be zero and none before it, so an empty text is a
        // single zero.
        if (uiCount > 0 && uiCount <= _uiEnd - uiData && uiData + uiCount + 4 <= _uiEnd &&
            fnWord(m_acBytes, uiData + uiCount) == Chk_Array_End && m_acBytes[uiData + uiCount - 1] == 0 &&
            std::memchr(&m_acBytes[uiData], 0, uiCount - 1) == nullptr)
        {
            oPiece.m_eKind = SMshSourcePiece::eKind_Text;
            // The closing zero is left out; Msh_fnSaveChunks puts it back and counts it.
            oPiece.m_acBytes.assign(m_acBytes.begin() + static_cast<long>(uiData),
                                    m_acBytes.begin() + static_cast<long>(uiData + uiCount - 1));
            _fnFlush();
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            return uiData + uiCount + 4;
        }
        // Steps by single bytes, since a list's data may end anywhere. With a count of 3, an end
        // tag after 16 bytes is passed over as data, and one after 18 bytes is taken, giving
        // records of 6 bytes.
        for (std::size_t uiTag = uiData; uiTag + 4 <= _uiEnd; ++uiTag)
        {
            if (fnWord(m_acBytes, uiTag) != Chk_Array_End)
                continue;
            const std::size_t uiBytes = uiTag - uiData;
            // With a count of 0 the tag must follow at once. Otherwise there must be data, in a
            // whole number of bytes for each counted record; the first tag that meets this ends
            // the list.
            if (uiCount == 0 ? uiBytes != 0 : uiBytes == 0 || uiBytes % uiCount != 0)
                continue;
            oPiece.m_eKind = SMshSourcePiece::eKind_List;
            // Stored as read, not worked out from the bytes: a face list counts records of 6
            // bytes, while a module's wedge list counts bytes.
            oPiece.m_uiCount = static_cast<std::uint32_t>(uiCount);
            oPiece.m_acBytes.assign(m_acBytes.begin() + static_cast<long>(uiData),
                                    m_acBytes.begin() + static_cast<long>(uiTag));
            _fnFlush();
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            return uiTag + 4;
        }
        return 0;
    }

    // The caller's bytes; positions throughout the class are offsets into them.
    const std::vector<BYTE>& m_acBytes;
};

// A name as a quoted UTF-8 string: the control characters, the bytes Windows-1252 leaves
// undefined, the quote and the backslash escaped as \xNN.
std::string fnQuote(const std::string& _strName)
{
    // Names are held as Windows-1252 bytes and written as UTF-8: the byte E9 becomes the two bytes
    // C3 A9. Escapes stand for single bytes, so m_fn_bString gets the same name back.
    std::string strOut = "\"";
    for (const char c : _strName)
    {
        const auto uc = static_cast<unsigned char>(c);
        // The quote has to be escaped because the reader ends a name at the first bare one, and
        // the backslash because it starts an escape. An escape always takes two digits, so a digit
        // that follows it in the name is not drawn into it.
        if (uc < 0x20 || uc == 0x7F || uc == '"' || uc == '\\' || uc == 0x81 || uc == 0x8D || uc == 0x8F ||
            uc == 0x90 || uc == 0x9D)
        {
            static constexpr char s_acHex[] = "0123456789abcdef";
            strOut += "\\x";
            strOut += s_acHex[uc >> 4];
            strOut += s_acHex[uc & 15];
        }
        else
            Plat_fnUtf8Append(strOut, Plat_fnCp1252ToUnicode(uc));
    }
    return strOut + "\"";
}

// What a chunk holds, from its layout string (see the table).
struct SLayout
{
    // The order matters: the values index s_aszForm in m_fn_poBody and both s_aszMissing and
    // aeKinds in m_fn_bCloseChunk. A form added here needs its entry at the same place in all
    // three.
    enum EForm
    {
        eForm_Chunks,
        eForm_Array,
        eForm_Text,
        eForm_Values,
        eForm_List,
    };
    // An empty layout keeps this default.
    EForm m_eForm = eForm_Chunks;
    // eForm_Values: the types of the values, those of m_oTail repeating after m_oHead.
    std::string_view m_oHead;
    // Empty when the field has a fixed number of values.
    std::string_view m_oTail;
    // eForm_List: the types of a record ("b" bytes; "wedge" and "mwedge" the two wedge lists).
    std::string_view m_oRecord;
};

// The parts are views into _oLayout, not copies. They stay valid because callers pass the table's
// string literals, which last as long as the program.
SLayout fnLayout(std::string_view _oLayout)
{
    SLayout oLayout;
    if (_oLayout.empty())
        return oLayout;
    if (_oLayout == "[")
        oLayout.m_eForm = SLayout::eForm_Array;
    else if (_oLayout == "text")
        oLayout.m_eForm = SLayout::eForm_Text;
    else if (_oLayout.substr(0, 5) == "list:")
    {
        // "list:sss" gives the record "sss". The names "wedge" and "mwedge" are kept as they are,
        // because what they stand for depends on the chunks beside the list.
        oLayout.m_eForm = SLayout::eForm_List;
        oLayout.m_oRecord = _oLayout.substr(5);
    }
    else
    {
        oLayout.m_eForm = SLayout::eForm_Values;
        // "iii/fff" gives the head "iii" and the tail "fff", and "/i" an empty head and the tail
        // "i". Without a slash the search gives npos, and the whole text becomes the head.
        const std::size_t uiSlash = _oLayout.find('/');
        oLayout.m_oHead = _oLayout.substr(0, uiSlash);
        if (uiSlash != std::string_view::npos)
            oLayout.m_oTail = _oLayout.substr(uiSlash + 1);
    }
    return oLayout;
}

// The type of the value _uiSlot of a field; 0 past its last.
char fnSlotType(const SLayout& _roLayout, std::size_t _uiSlot)
{
    // Values are numbered from 0 over the whole field. In "iii/fff" slot 2 is the last of the
    // head, and slot 7 is (7 - 3) % 3 = 1, the second type of the tail.
    if (_uiSlot < _roLayout.m_oHead.size())
        return _roLayout.m_oHead[_uiSlot];
    // Also keeps the remainder below from dividing by zero.
    if (_roLayout.m_oTail.empty())
        return 0;
    return _roLayout.m_oTail[(_uiSlot - _roLayout.m_oHead.size()) % _roLayout.m_oTail.size()];
}

// Whether _uiValues values make the field whole.
bool fnFieldIsWhole(const SLayout& _roLayout, std::size_t _uiValues)
{
    // "iii/fff" is whole with 3, 6 or 9 values and not with 5 or 7; "/f" is whole with any number,
    // none included.
    const std::size_t uiHead = _roLayout.m_oHead.size();
    if (_roLayout.m_oTail.empty())
        return _uiValues == uiHead;
    return _uiValues >= uiHead && (_uiValues - uiHead) % _roLayout.m_oTail.size() == 0;
}

// The default stands for 'c', the one type letter without a case of its own. The singular carries
// its article, which fnDescribeTypes cuts off again.
const char* fnTypeName(char _cType, bool _bPlural)
{
    switch (_cType)
    {
    case 'i': return _bPlural ? "whole numbers" : "a whole number";
    case 'f': return _bPlural ? "floats" : "a float";
    case 'b': return _bPlural ? "bytes" : "a byte";
    case 's': return _bPlural ? "16-bit whole numbers" : "a 16-bit whole number";
    default: return _bPlural ? "colours" : "a colour";
    }
}

// "3 floats", "2 whole numbers and 1 float": the types of a run of values, for a message.
std::string fnDescribeTypes(std::string_view _oTypes)
{
    // Groups equal neighbours into runs. "iif" gives "2 whole numbers" and then, as the next run
    // is the last, " and 1 float".
    std::string strOut;
    for (std::size_t i = 0; i < _oTypes.size();)
    {
        std::size_t uiRun = 1;
        while (i + uiRun < _oTypes.size() && _oTypes[i + uiRun] == _oTypes[i])
            ++uiRun;
        // The last run is joined by "and", those between by a comma; the first has nothing before
        // it.
        if (!strOut.empty())
            strOut += i + uiRun == _oTypes.size() ? " and " : ", ";
        // "1 float", "2 floats": the name without its article.
        const std::string strName = fnTypeName(_oTypes[i], uiRun > 1);
        // A run of one turns "a float" into "1 float": everything after the first space is kept,
        // so "a 16-bit whole number" becomes "1 16-bit whole number".
        strOut += std::to_string(uiRun) + " " + (uiRun > 1 ? strName : strName.substr(strName.find(' ') + 1));
        i += uiRun;
    }
    return strOut;
}

// What a field of values holds, for a message.
std::string fnDescribeField(const SLayout& _roLayout)
{
    // "iii/fff" gives "3 whole numbers, then groups of 3 floats" and "/f" gives "any number of
    // floats".
    if (_roLayout.m_oTail.empty())
        return _roLayout.m_oHead.empty() ? "no value" : fnDescribeTypes(_roLayout.m_oHead);
    const std::string strTail = _roLayout.m_oTail.size() == 1 ? std::string("any number of ") + fnTypeName(_roLayout.m_oTail[0], true)
                                                               : "groups of " + fnDescribeTypes(_roLayout.m_oTail);
    return _roLayout.m_oHead.empty() ? strTail : fnDescribeTypes(_roLayout.m_oHead) + ", then " + strTail;
}

// The payload keyword of a type of a field, and back.
const char* fnTypeKeyword(char _cType)
{
    // Fields use the types i, f and b, so what is neither float nor byte is "int". The types s and
    // c occur in list records, whose rows carry no type keyword.
    return _cType == 'f' ? "float" : _cType == 'b' ? "byte" : "int";
}
// Gives 0 for a word that is no payload keyword; m_fn_bLine uses that as its test for a line of
// values.
char fnKeywordType(std::string_view _oKeyword)
{
    return _oKeyword == "float" ? 'f' : _oKeyword == "byte" ? 'b' : _oKeyword == "int" ? 'i' : 0;
}

// Whole numbers, floats and colours take four bytes each.
std::size_t fnTypeBytes(char _cType)
{
    return _cType == 'b' ? 1 : _cType == 's' ? 2 : 4;
}

// The record of a wedge of a format: position, normal, colour and uv, as the format holds them.
std::string fnWedgeRecord(int _iFormat)
{
    // The order of the appends is the order of the values in a wedge's bytes. With all three
    // format bits the record is "fffffffcff" without one f less or more than its parts: position
    // 12 bytes, normal 12, colour 4 and uv 8, which makes 36.
    std::string strRecord = "fff";
    if ((_iFormat & MSH_WEDGE_NORMAL) != 0)
        strRecord += "fff";
    if ((_iFormat & MSH_WEDGE_COLOR) != 0)
        strRecord += "c";
    if ((_iFormat & MSH_WEDGE_UV) != 0)
        strRecord += "ff";
    return strRecord;
}

// Appends the text of the value of a type at _pcValue. A float is written in the shortest form
// that reads back to its bits; a NaN, whose bits that form would lose, as its bits in hex.
void fnAppendValue(char _cType, const BYTE* _pcValue, std::string& _rstrOut)
{
    // Roomy enough for each form: a hex word takes 10 characters, a 32-bit whole number at most
    // 11, and the shortest form of a float fits as well.
    char acText[32];
    std::to_chars_result oResult{acText, std::errc()};
    // Reads just as many bytes as the type has. Reading four for a byte or a 16-bit value could
    // run past the end of the caller's buffer.
    const DWORD uiWord = _cType == 'b'   ? _pcValue[0]
                         : _cType == 's' ? static_cast<DWORD>(_pcValue[0] | _pcValue[1] << 8)
                                         : static_cast<DWORD>(_pcValue[0]) | static_cast<DWORD>(_pcValue[1]) << 8 |
                                               static_cast<DWORD>(_pcValue[2]) << 16 | static_cast<DWORD>(_pcValue[3]) << 24;
    float f = 0.0f;
    // Takes the same four bytes as a float without changing a bit.
    std::memcpy(&f, &uiWord, 4);
    // snprintf gives a length where to_chars gives an end pointer, so the pointer is set by hand
    // and the append below serves every branch. A float of bits 3F800000 is written as 1, a NaN of
    // bits 7FC00001 as 0x7FC00001, and an 'i' of bits FFFFFFFF as -1.
    if (_cType == 'c' || (_cType == 'f' && std::isnan(f)))
        oResult.ptr = acText + std::snprintf(acText, sizeof acText, "0x%08X", static_cast<unsigned int>(uiWord));
    else if (_cType == 'f')
        oResult = std::to_chars(acText, acText + sizeof acText, f);
    else if (_cType == 'i')
        oResult = std::to_chars(acText, acText + sizeof acText, static_cast<std::int32_t>(uiWord));
    else
        oResult = std::to_chars(acText, acText + sizeof acText, uiWord);
    _rstrOut.append(acText, oResult.ptr);
}

// Reads the text of a value of a type into its little-endian bytes; false when it is malformed
// or beyond the type.
bool fnParseValue(char _cType, std::string_view _oText, std::vector<BYTE>& _racOut)
{
    const char* pcFirst = _oText.data();
    const char* pcLast = _oText.data() + _oText.size();
    // A bare "0x" does not count as hex. It is then read as decimal, stops at the x and is
    // refused, because the whole text must be used up.
    const bool bHex = _oText.size() > 2 && _oText[0] == '0' && (_oText[1] == 'x' || _oText[1] == 'X');
    DWORD uiWord = 0;
    if (_cType == 'f' && !bHex)
    {
        float f = 0.0f;
        // from_chars does not depend on the locale, so a point is the decimal sign everywhere.
        // Text left over after the number makes the value malformed, and so does a number beyond
        // the range of a float.
        const auto oResult = std::from_chars(pcFirst, pcLast, f);
        if (oResult.ec != std::errc() || oResult.ptr != pcLast)
            return false;
        std::memcpy(&uiWord, &f, 4);
    }
    else
    {
        // A float in hex is its bits; whole numbers are decimal or hex.
        std::int64_t iValue = 0;
        // Read in 64 bits, so a number too large for its type is caught by the range test below
        // instead of wrapping.
        const auto oResult = std::from_chars(pcFirst + (bHex ? 2 : 0), pcLast, iValue, bHex ? 16 : 10);
        if (oResult.ec != std::errc() || oResult.ptr != pcLast || (_cType == 'f' && !bHex))
            return false;
        // A 32-bit whole number may be written signed or unsigned: the range goes from INT32_MIN
        // to UINT32_MAX, and -1, 4294967295 and 0xFFFFFFFF all give the same four bytes. The other
        // types start at 0.
        const std::int64_t iMin = _cType == 'i' ? INT32_MIN : 0;
        const std::int64_t iMax = _cType == 'b' ? UINT8_MAX : _cType == 's' ? UINT16_MAX : UINT32_MAX;
        if (iValue < iMin || iValue > iMax)
            return false;
        uiWord = static_cast<DWORD>(iValue);
    }
    // Lowest byte first: the 16-bit value 258 is appended as 02 01. Nothing has been appended up
    // to here, so a refused value leaves _racOut unchanged.
    for (std::size_t i = 0; i < fnTypeBytes(_cType); ++i)
        _racOut.push_back(static_cast<BYTE>(uiWord >> (8 * i)));
    return true;
}

std::string fnMalformed(char _cType, std::string_view _oText)
{
    static const char* const s_aszWhat[] = {"malformed float", "malformed 32-bit whole number", "malformed byte",
                                            "malformed 16-bit whole number", "malformed colour"};
    // The indices follow the order of the texts above; the last one takes the colour.
    const std::size_t uiWhat = _cType == 'f' ? 0 : _cType == 'i' ? 1 : _cType == 'b' ? 2 : _cType == 's' ? 3 : 4;
    return std::string(s_aszWhat[uiWhat]) + " \"" + std::string(_oText) + "\"";
}

// Writes nothing for a size of 0. Callers count on that and pass whatever is left after the typed
// part without testing it. Forty bytes give one line of 32 and one of 8.
void fnWriteHex(const BYTE* _pcBytes, std::size_t _uiSize, const std::string& _strIndent, std::string& _rstrOut)
{
    for (std::size_t uiHex = 0; uiHex < _uiSize; uiHex += g_iHexPerLine)
    {
        static constexpr char s_acHex[] = "0123456789abcdef";
        _rstrOut += _strIndent + "hex ";
        for (std::size_t i = uiHex; i < _uiSize && i < uiHex + g_iHexPerLine; ++i)
        {
            _rstrOut += s_acHex[_pcBytes[i] >> 4];
            _rstrOut += s_acHex[_pcBytes[i] & 15];
        }
        _rstrOut += '\n';
    }
}

// Writes the payload of a field of values by its layout, from value _ruiSlot on: one line per
// run of one type, at most g_iWordsPerLine values, a new line for the repeated part and for each
// group of it. Bytes that do not fit the layout follow as hex.
void fnWriteValues(const std::vector<BYTE>& _acBytes, const SLayout& _roLayout, std::size_t& _ruiSlot,
                   const std::string& _strIndent, std::string& _rstrOut)
{
    // _ruiSlot belongs to the caller and is carried on, so when a chunk's payload comes in several
    // pieces, the second goes on at the value where the first stopped.
    std::size_t uiPos = 0;
    // The type of the line being written; 0 until the first line is opened.
    char cLineType = 0;
    int iInLine = 0;
    const std::size_t uiHead = _roLayout.m_oHead.size();
    const std::size_t uiUnit = _roLayout.m_oTail.size();
    // Stops when the field has no further value or when fewer bytes are left than the next value
    // needs.
    for (char cType; (cType = fnSlotType(_roLayout, _ruiSlot)) != 0 && uiPos + fnTypeBytes(cType) <= _acBytes.size();
         ++_ruiSlot)
    {
        // Applies to tails of two or more types. A tail of a single type, as in "/f", would
        // otherwise put every value on a line of its own.
        const bool bGroup = _ruiSlot >= uiHead && uiUnit > 1 && (_ruiSlot - uiHead) % uiUnit == 0;
        // For "iii/fff" with two points this gives one int line of three values and then two float
        // lines of three: slot 3 changes the type, and slot 6 starts the next group.
        if (cType != cLineType || iInLine == g_iWordsPerLine || bGroup || (_ruiSlot == uiHead && uiHead > 0))
        {
            // A line is ended when the next one opens, which is why the last one needs the newline
            // after the loop.
            if (cLineType != 0)
                _rstrOut += '\n';
            _rstrOut += _strIndent + fnTypeKeyword(cType);
            cLineType = cType;
            iInLine = 0;
        }
        _rstrOut += ' ';
        fnAppendValue(cType, &_acBytes[uiPos], _rstrOut);
        uiPos += fnTypeBytes(cType);
        ++iInLine;
    }
    if (cLineType != 0)
        _rstrOut += '\n';
    // The bytes that no value took; none when the payload fits the layout.
    fnWriteHex(_acBytes.data() + uiPos, _acBytes.size() - uiPos, _strIndent, _rstrOut);
}

// A list's records one "row" each; a list of bytes, or one whose bytes are no whole number of
// records (_oRecord empty), as hex lines.
void fnWriteList(const SMshSourcePiece& _roList, std::string_view _oRecord, const std::string& _strIndent,
                 std::string& _rstrOut)
{
    const std::vector<BYTE>& racBytes = _roList.m_acBytes;
    // The bytes of one record: 6 for "sss", 12 for "fff", 0 for an empty record.
    std::size_t uiRecord = 0;
    for (const char cType : _oRecord)
        uiRecord += fnTypeBytes(cType);
    std::size_t uiPos = 0;
    // The test for 0 stands before the remainder, which would divide by it. When rows cannot be
    // written, uiPos stays at 0 and the hex call below takes the whole list; after rows it stands
    // at the end, and that call writes nothing.
    if (uiRecord != 0 && _oRecord != "b" && racBytes.size() % uiRecord == 0)
        for (; uiPos < racBytes.size(); uiPos += uiRecord)
        {
            _rstrOut += _strIndent + "row";
            std::size_t uiValue = uiPos;
            for (const char cType : _oRecord)
            {
                _rstrOut += ' ';
                fnAppendValue(cType, &racBytes[uiValue], _rstrOut);
                uiValue += fnTypeBytes(cType);
            }
            _rstrOut += '\n';
        }
    fnWriteHex(racBytes.data() + uiPos, racBytes.size() - uiPos, _strIndent, _rstrOut);
}

// The child chunk of an id in a chunk's body; null when it has none.
const SMshSourceChunk* fnChild(const SMshSourceChunk& _roChunk, unsigned int _uiId)
{
    // Looks at the chunks that stand directly in the body, not at those inside an array. A chunk
    // piece holds exactly one chunk, hence the index 0. When an id occurs twice, the first is
    // given.
    for (const SMshSourcePiece& roPiece : _roChunk.m_aoBody)
        if (roPiece.m_eKind == SMshSourcePiece::eKind_Chunk && roPiece.m_apoChunks[0]->m_uiId == _uiId)
            return roPiece.m_apoChunks[0].get();
    return nullptr;
}

// The chunks of the first array of a chunk's body.
const std::vector<std::unique_ptr<SMshSourceChunk>>* fnItems(const SMshSourceChunk* _poChunk)
{
    // Accepts null, so that it can be wrapped around fnChild: a section that is missing and one
    // without an array both give null.
    if (_poChunk != nullptr)
        for (const SMshSourcePiece& roPiece : _poChunk->m_aoBody)
            if (roPiece.m_eKind == SMshSourcePiece::eKind_Array)
                return &roPiece.m_apoChunks;
    return nullptr;
}

// The first 32-bit value of a chunk's payload; -1 when it has none.
std::int64_t fnFirstInt(const SMshSourceChunk* _poChunk)
{
    // The word is widened without its sign, so a stored FFFFFFFF comes back as 4294967295 and is
    // not mistaken for the -1 that means no value.
    if (_poChunk != nullptr)
        for (const SMshSourcePiece& roPiece : _poChunk->m_aoBody)
            if (roPiece.m_eKind == SMshSourcePiece::eKind_Bytes && roPiece.m_acBytes.size() >= 4)
                return fnWord(roPiece.m_acBytes, 0);
    return -1;
}

// The wedge format the elements of a module share; -1 when they differ, have none or one beyond
// the format bits.
int fnModuleWedgeFormat(const SMshSourceChunk& _roModule)
{
    // Stays -1 when the array of elements is empty.
    int iFormat = -1;
    const auto* papoElements = fnItems(fnChild(_roModule, 209));
    if (papoElements == nullptr)
        return -1;
    for (const auto& poElement : *papoElements)
    {
        const std::int64_t iElementFormat = fnFirstInt(fnChild(*poElement, 37));
        // An element without a format gives -1 from fnFirstInt and ends the search here, as does
        // one beyond the sum of the three format bits. From the second element on, the format must
        // equal the one already found.
        if (iElementFormat < 0 || iElementFormat > MSH_WEDGE_UV + MSH_WEDGE_COLOR + MSH_WEDGE_NORMAL ||
            (iFormat >= 0 && iElementFormat != iFormat))
            return -1;
        iFormat = static_cast<int>(iElementFormat);
    }
    return iFormat;
}

// The record of a list of wedges in _roParent (a static mesh's element or a module): "" when the
// module's elements differ in format (their wedges are written as hex).
std::string fnWedgeListRecord(std::string_view _oRecord, const SMshSourceChunk& _roParent)
{
    // A static mesh stores no format: its wedges have the default one, with a normal added when
    // the element has its chunk 36.
    if (_oRecord == "wedge")
        return fnWedgeRecord(MSH_WEDGE_DEFAULT_FORMAT | (fnChild(_roParent, 36) != nullptr ? MSH_WEDGE_NORMAL : 0));
    // A module's wedges share one list, so a single record fits only if all its elements have the
    // same format.
    const int iFormat = fnModuleWedgeFormat(_roParent);
    return iFormat < 0 ? std::string() : fnWedgeRecord(iFormat);
}

// The bytes a body's payload, texts and lists take, modulo a word: the padding the chunk writer
// adds when the chunk closes makes it whole.
std::size_t fnBodyRemainder(const SMshSourceChunk& _roChunk, std::size_t _uiPieces)
{
    // Chunks and arrays are left out because each takes a whole number of words. The tags and the
    // count around a text or a list are whole words too, so its data is what can leave a
    // remainder, along with the closing zero the tree does not hold for a text.
    std::size_t uiBytes = 0;
    for (std::size_t i = 0; i < _uiPieces; ++i)
    {
        const SMshSourcePiece& roPiece = _roChunk.m_aoBody[i];
        if (roPiece.m_eKind != SMshSourcePiece::eKind_Chunk && roPiece.m_eKind != SMshSourcePiece::eKind_Array)
            uiBytes += roPiece.m_acBytes.size() + (roPiece.m_eKind == SMshSourcePiece::eKind_Text ? 1 : 0);
    }
    return uiBytes % 4;
}

// Whether the last piece of a body is the padding the writer adds: zero bytes that only make
// the body whole words. It is not written: building the chunk adds it again.
bool fnEndsWithPadding(const SMshSourceChunk& _roChunk)
{
    // Takes the last piece for padding when it is one to three zero bytes, the body is whole with
    // it and not whole without it. After a face list with one record of 6 bytes the remainder is
    // 2, so two zero bytes are padding.
    if (_roChunk.m_aoBody.empty())
        return false;
    const SMshSourcePiece& roLast = _roChunk.m_aoBody.back();
    if (roLast.m_eKind != SMshSourcePiece::eKind_Bytes || roLast.m_acBytes.size() >= 4 ||
        std::any_of(roLast.m_acBytes.begin(), roLast.m_acBytes.end(), [](BYTE c) { return c != 0; }))
        return false;
    // Both tests are needed: the first shows that the piece completes a word, the second that
    // there was one to complete. Zeros after a body that was already whole are data and must be
    // written.
    return fnBodyRemainder(_roChunk, _roChunk.m_aoBody.size()) == 0 &&
           fnBodyRemainder(_roChunk, _roChunk.m_aoBody.size() - 1) != 0;
}

// Writes a chunk of the name _poName (null for one no keyword names), a child of _poParent (null
// for the root).
void fnWriteChunk(const SMshSourceChunk& _roChunk, const SChunkName* _poName, const SMshSourceChunk* _poParent,
                  int _iDepth, std::string& _rstrOut)
{
    const std::string strIndent(static_cast<std::size_t>(_iDepth) * 2, ' ');
    // A chunk without a name gets an empty kind and the empty layout, so its payload goes out as
    // hex and its children as "chunk" and their id.
    const char* szKind = _poName != nullptr ? _poName->m_szKind : "";
    const SLayout oLayout = fnLayout(_poName != nullptr ? _poName->m_szLayout : "");
    _rstrOut += strIndent + (_poName != nullptr ? std::string(_poName->m_szKeyword) : "chunk " + std::to_string(_roChunk.m_uiId));
    if (_roChunk.m_bHasName)
        _rstrOut += " " + fnQuote(_roChunk.m_strName);
    _rstrOut += '\n';
    const std::string strInner = strIndent + "  ";
    // The number of the next value of the field, kept over all pieces of this chunk.
    std::size_t uiSlot = 0;
    const std::size_t uiPieces = _roChunk.m_aoBody.size() - (fnEndsWithPadding(_roChunk) ? 1 : 0);
    for (std::size_t i = 0; i < uiPieces; ++i)
    {
        const SMshSourcePiece& roPiece = _roChunk.m_aoBody[i];
        switch (roPiece.m_eKind)
        {
        case SMshSourcePiece::eKind_Bytes:
            if (oLayout.m_eForm == SLayout::eForm_Values)
                fnWriteValues(roPiece.m_acBytes, oLayout, uiSlot, strInner, _rstrOut);
            else
                fnWriteHex(roPiece.m_acBytes.data(), roPiece.m_acBytes.size(), strInner, _rstrOut);
            break;
        case SMshSourcePiece::eKind_Chunk:
        {
            const SMshSourceChunk& roChild = *roPiece.m_apoChunks[0];
            // The child's row depends on this chunk's kind. "-" stands in for an empty kind, so
            // that the root's row, whose parent is "", is not found.
            fnWriteChunk(roChild, fnChunkName(*szKind != '\0' ? szKind : "-", roChild.m_uiId), &_roChunk, _iDepth + 1,
                         _rstrOut);
            break;
        }
        case SMshSourcePiece::eKind_Text:
            _rstrOut += strInner + "text " + fnQuote(std::string(roPiece.m_acBytes.begin(), roPiece.m_acBytes.end())) + '\n';
            break;
        case SMshSourcePiece::eKind_List:
        {
            // The count is written as it was stored. For a module's wedges it counts bytes, so a
            // single wedge of 36 bytes gives "list 36" and one row.
            _rstrOut += strInner + "list " + std::to_string(roPiece.m_uiCount) + '\n';
            std::string strRecord(oLayout.m_oRecord);
            // What a wedge holds is told by the siblings of the list's chunk, which is the one
            // reason the parent is passed down.
            if ((strRecord == "wedge" || strRecord == "mwedge") && _poParent != nullptr)
                strRecord = fnWedgeListRecord(strRecord, *_poParent);
            fnWriteList(roPiece, strRecord, strInner + "  ", _rstrOut);
            _rstrOut += strInner + "end\n";
            break;
        }
        case SMshSourcePiece::eKind_Array:
            // The chunks of an array are indented by two levels, one for the array's line and one
            // for themselves.
            _rstrOut += strInner + "array " + std::to_string(roPiece.m_apoChunks.size()) + '\n';
            for (const auto& poChild : roPiece.m_apoChunks)
                fnWriteChunk(*poChild, fnChunkName(*szKind != '\0' ? szKind : "-", poChild->m_uiId), &_roChunk, _iDepth + 2,
                             _rstrOut);
            _rstrOut += strInner + "end\n";
            break;
        }
    }
    _rstrOut += strIndent + "end\n";
}

// The source reader: one line at a time, a stack of the open chunks, arrays and lists. Each value
// is read by the type its field declares; what a scene's counts and indices must agree on is
// checked as each chunk closes, so that every fault names its place.
class CSourceReader
{
public:
    // Text, label and error string are held by view, reference and pointer, so all three must
    // outlive the reader. The error pointer must not be null: a fault is written through it
    // without a test.
    CSourceReader(std::string_view _oText, const std::string& _strLabel, std::string* _pstrError)
        : m_oText(_oText), m_strLabel(_strLabel), m_pstrError(_pstrError)
    {
    }

    // Takes the text line by line, giving each to m_fn_bLine, and stops at the first fault with
    // null. The tree grows in m_poRoot as chunks open, so a fault frees what was built together
    // with the reader.
    std::unique_ptr<SMshSourceChunk> m_fn_poRead()
    {
        std::size_t uiStart = 0;
        // The equal sign lets a text that is empty, or that ends in a newline, give one last empty
        // line. The loop leaves through the break once a line reaches the end of the text.
        while (uiStart <= m_oText.size())
        {
            std::size_t uiEnd = m_oText.find('\n', uiStart);
            if (uiEnd == std::string_view::npos)
                uiEnd = m_oText.size();
            ++m_iLine;
            m_oLine = m_oText.substr(uiStart, uiEnd - uiStart);
            // Drops the carriage return, so that lines ending in CR LF read the same as those
            // ending in LF.
            if (!m_oLine.empty() && m_oLine.back() == '\r')
                m_oLine.remove_suffix(1);
            m_uiPos = 0;
            if (!m_fn_bLine())
                return nullptr;
            if (uiEnd == m_oText.size())
                break;
            uiStart = uiEnd + 1;
        }
        // Every level must have been closed by its own "end". The fault is placed at the end of
        // the last line and names the innermost open level.
        if (!m_aoOpen.empty())
        {
            m_uiPos = m_oLine.size();
            m_fn_bFail(m_aoOpen.back().m_poArray != nullptr  ? "the array is not closed by \"end\""
                       : m_aoOpen.back().m_poList != nullptr ? "the list is not closed by \"end\""
                                                             : "the chunk is not closed by \"end\"");
            return nullptr;
        }
        // Reached with a text that is empty or holds nothing but comments or the header line.
        if (m_poRoot == nullptr)
        {
            m_fn_bFail("no root chunk");
            return nullptr;
        }
        // The tree is moved out, so a reader serves for one read.
        return std::move(m_poRoot);
    }

private:
    // A value of a module's wedge row, kept until the module's elements give its type.
    struct SToken
    {
        std::string m_strText;
        SMshSourcePlace m_oPlace;
    };
    struct SRow
    {
        std::vector<SToken> m_aoValues;
        // Where the row stops, the place reported when values are missing.
        SMshSourcePlace m_oEnd;
    };

    // An open chunk, array or list. An array or a list keeps its count and where it was opened.
    struct SOpen
    {
        // Null for an array or a list level, which m_fn_bCheckOpening tests. The chunk is owned
        // through a unique_ptr in the tree, so this pointer holds while its parent's body grows.
        SMshSourceChunk* m_poChunk = nullptr;
        // This and m_poList point into the body vector of their chunk. They stay valid because
        // m_fn_poBody and fnHolds let no other piece be added to that body, during the list and
        // after it; the wedge rows waiting for their module depend on that too.
        SMshSourcePiece* m_poArray = nullptr;
        SMshSourcePiece* m_poList = nullptr;
        // The chunk's name, and what it holds; an array and a list take their chunk's.
        const SChunkName* m_poName = nullptr;
        // A copy for an array and a list, so a fault inside them can still say what their chunk
        // holds.
        SLayout m_oLayout;
        // A list's record: the types of a row's values, "b" for bytes, "mwedge" for a module's
        // wedges (rows kept in m_aoRows until the module closes).
        std::string m_strRecord;
        // For a field, the values read so far, which is also the slot of the next one. For a list,
        // its rows.
        std::size_t m_uiValues = 0;
        // The count announced on the array or list line. A module has none of its own and keeps
        // the count of its wedge list here once that list has closed.
        std::size_t m_uiCount = 0;
        // The place of the count; in a module, that of its wedge list's count.
        SMshSourcePlace m_oPlace;
        std::vector<SRow> m_aoRows;
        // A module: its wedge list whose rows wait for its elements' format.
        SMshSourcePiece* m_poWedgeList = nullptr;
        // Moved here from the list as it closes and read in m_fn_bCloseChunk. Not empty whenever
        // m_poWedgeList is set.
        std::vector<SRow> m_aoWedgeRows;
    };

    // Returns false so that a caller can report and leave in one statement. It replaces the text
    // in the error string, so reading must stop at the first fault for that one to be kept.
    bool m_fn_bFailAt(const SMshSourcePlace& _roPlace, const std::string& _strWhy)
    {
        *m_pstrError = m_strLabel + ":" + std::to_string(_roPlace.m_iLine) + ":" + std::to_string(_roPlace.m_iColumn) +
                       ": " + _strWhy;
        return false;
    }
    // The place of m_uiPos, so callers set that position before they report.
    SMshSourcePlace m_fn_oPlace() const
    {
        return {m_iLine, static_cast<int>(Plat_fnUtf8Column(m_oLine, m_uiPos))};
    }
    bool m_fn_bFail(const std::string& _strWhy) { return m_fn_bFailAt(m_fn_oPlace(), _strWhy); }

    void m_fn_vSkipSpace()
    {
        while (m_uiPos < m_oLine.size() && (m_oLine[m_uiPos] == ' ' || m_oLine[m_uiPos] == '\t'))
            ++m_uiPos;
    }
    // Skips blanks on the way, and the loops over values rely on it: afterwards m_uiPos stands on
    // the next word, whose place is taken at once. A '#' starts a comment where a word would
    // begin; within a word, as in a#b, it is an ordinary character.
    bool m_fn_bAtEnd()
    {
        m_fn_vSkipSpace();
        return m_uiPos >= m_oLine.size() || m_oLine[m_uiPos] == '#';
    }
    // Gives an empty view at the end of the line, which the callers report as a missing field.
    // Blanks alone end a word.
    std::string_view m_fn_oWord()
    {
        m_fn_vSkipSpace();
        const std::size_t uiStart = m_uiPos;
        while (m_uiPos < m_oLine.size() && m_oLine[m_uiPos] != ' ' && m_oLine[m_uiPos] != '\t')
            ++m_uiPos;
        return m_oLine.substr(uiStart, m_uiPos - uiStart);
    }

    // The keyword of the innermost open chunk, for a message.
    std::string m_fn_strWhere() const
    {
        // Array and list levels carry their chunk's row, so a fault inside them names that chunk.
        for (auto it = m_aoOpen.rbegin(); it != m_aoOpen.rend(); ++it)
            if (it->m_poName != nullptr)
                return it->m_poName->m_szKeyword;
        return "the source";
    }

    bool m_fn_bLine()
    {
        // Blank and comment lines are passed over, even ahead of the header.
        if (m_fn_bAtEnd())
            return true;
        // Handed to each handler, which goes back to it to place a fault on the keyword.
        const std::size_t uiKeyword = m_uiPos;
        const std::string_view oKeyword = m_fn_oWord();
        if (!m_bHeaderRead)
        {
            m_bHeaderRead = true;
            // The version is compared as text, so "01" is refused as well. The fault is placed on
            // the first word, whichever part is wrong.
            if (oKeyword != "vzmsh" || m_fn_oWord() != "1" || !m_fn_bAtEnd())
            {
                m_uiPos = uiKeyword;
                return m_fn_bFail("the source must begin with \"vzmsh 1\"");
            }
            return true;
        }
        // The fixed words of the format come first and the table last, where a keyword has a
        // meaning only within the kind that is open.
        if (oKeyword == "chunk")
            return m_fn_bOpenChunk(nullptr, uiKeyword);
        if (oKeyword == "array" || oKeyword == "list")
            return m_fn_bOpenArray(oKeyword == "list", uiKeyword);
        if (oKeyword == "text")
            return m_fn_bText(uiKeyword);
        if (oKeyword == "end")
            return m_fn_bClose(uiKeyword);
        if (fnKeywordType(oKeyword) != 0)
            return m_fn_bValues(fnKeywordType(oKeyword), uiKeyword);
        if (oKeyword == "row")
            return m_fn_bRow(uiKeyword);
        if (oKeyword == "hex")
            return m_fn_bHex(uiKeyword);
        if (const SChunkName* poName = fnChunkByKeyword(m_fn_szKind(), oKeyword))
            return m_fn_bOpenChunk(poName, uiKeyword);
        m_uiPos = uiKeyword;
        return m_fn_bFail("unknown keyword \"" + std::string(oKeyword) + "\"" +
                          (m_aoOpen.empty() ? std::string() : " in " + m_fn_strWhere()));
    }

    // The kind whose children the next chunk line opens: "" for the root, "-" (none) in a chunk
    // that holds no chunks of its own.
    const char* m_fn_szKind() const
    {
        // With nothing open only the root row fits, so the first chunk of a source has to be the
        // scene. In an array this gives the kind of the chunk that holds it, since the array level
        // carries that chunk's row.
        if (m_aoOpen.empty())
            return "";
        const SOpen& roOpen = m_aoOpen.back();
        if (roOpen.m_poName == nullptr || *roOpen.m_poName->m_szKind == '\0')
            return "-";
        return roOpen.m_poName->m_szKind;
    }

    // The chunk whose body the line adds to, which must hold _eForm; null, reported, otherwise.
    SMshSourceChunk* m_fn_poBody(std::size_t _uiKeyword, const char* _szWhat, SLayout::EForm _eForm)
    {
        // Leaves the position on the keyword, for its own faults and for the caller, which then
        // has to step over the word again.
        m_uiPos = _uiKeyword;
        if (m_aoOpen.empty())
        {
            m_fn_bFail(std::string(_szWhat) + " outside any chunk");
            return nullptr;
        }
        const SOpen& roOpen = m_aoOpen.back();
        // An array or a list has to be closed before its chunk can take another line.
        if (roOpen.m_poArray != nullptr || roOpen.m_poList != nullptr)
        {
            m_fn_bFail(std::string(_szWhat) + (roOpen.m_poArray != nullptr ? " inside an array, which holds chunks only"
                                                                            : " inside a list, which holds rows only"));
            return nullptr;
        }
        if (roOpen.m_oLayout.m_eForm != _eForm)
        {
            // Indexed by EForm. The text for values is a placeholder, since the field is described
            // in full from its layout.
            static const char* const s_aszForm[] = {"chunks", "an array of chunks", "a text", "values", "a list"};
            m_fn_bFail(std::string(_szWhat) + " in " + m_fn_strWhere() + ", which holds " +
                       (roOpen.m_oLayout.m_eForm == SLayout::eForm_Values ? fnDescribeField(roOpen.m_oLayout)
                                                                          : s_aszForm[roOpen.m_oLayout.m_eForm]));
            return nullptr;
        }
        return roOpen.m_poChunk;
    }

    // Whether the chunk already holds a piece of the kind (one array, list or text a chunk).
    static bool fnHolds(const SMshSourceChunk& _roChunk, SMshSourcePiece::EKind _eKind)
    {
        // Used before a piece is added, to refuse a second one, and at the chunk's end, to find
        // that the one it needs is missing.
        return std::any_of(_roChunk.m_aoBody.begin(), _roChunk.m_aoBody.end(),
                           [&](const SMshSourcePiece& _roPiece) { return _roPiece.m_eKind == _eKind; });
    }

    bool m_fn_bText(std::size_t _uiKeyword)
    {
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, "a text", SLayout::eForm_Text);
        if (poChunk == nullptr)
            return false;
        if (fnHolds(*poChunk, SMshSourcePiece::eKind_Text))
            return m_fn_bFail("a second text in " + m_fn_strWhere());
        SMshSourcePiece oPiece;
        oPiece.m_eKind = SMshSourcePiece::eKind_Text;
        oPiece.m_oPlace = m_fn_oPlace();
        // Steps over the four letters of "text", on which m_fn_poBody left the position.
        m_uiPos += 4;
        m_fn_vSkipSpace();
        if (m_uiPos >= m_oLine.size() || m_oLine[m_uiPos] != '"')
            return m_fn_bFail("missing quoted text");
        std::string strText;
        if (!m_fn_bString(&strText))
            return false;
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after the text");
        // The library reads a text of at most MSH_MAX_TEXT bytes, its closing zero with them.
        if (strText.size() + 1 > static_cast<std::size_t>(MSH_MAX_TEXT))
            return m_fn_bFailAt(oPiece.m_oPlace, "a text of " + std::to_string(strText.size()) +
                                                     " characters: the library reads at most " +
                                                     std::to_string(MSH_MAX_TEXT - 1));
        // Held without the closing zero, the same form the byte parser gives a text.
        oPiece.m_acBytes.assign(strText.begin(), strText.end());
        poChunk->m_aoBody.push_back(std::move(oPiece));
        return true;
    }

    // A chunk line: "chunk <id>" or the chunk's keyword, then its name when it has one.
    bool m_fn_bOpenChunk(const SChunkName* _poName, std::size_t _uiKeyword)
    {
        // Checks come before the tree is touched: the surroundings, the id, the order among
        // siblings, the name. Then the chunk joins the tree and a level is opened for its lines.
        auto poChunk = std::make_unique<SMshSourceChunk>();
        m_uiPos = _uiKeyword;
        poChunk->m_oPlace = m_fn_oPlace();
        m_fn_oWord();
        // A chunk may stand directly in a chunk whose layout is empty, or in an open array. A
        // chunk whose layout is "[" takes none until its array line has been read.
        if (!m_aoOpen.empty() && (m_aoOpen.back().m_poList != nullptr ||
                                  (m_aoOpen.back().m_poArray == nullptr &&
                                   m_aoOpen.back().m_oLayout.m_eForm != SLayout::eForm_Chunks)))
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail(m_aoOpen.back().m_poList != nullptr ? "a chunk inside a list, which holds rows only"
                              : m_aoOpen.back().m_oLayout.m_eForm == SLayout::eForm_Array
                                  ? "a chunk in " + m_fn_strWhere() + ", which holds its chunks in an array"
                                  : "a chunk in " + m_fn_strWhere() + ", which holds no chunks");
        }
        // "chunk 17" in a mesh opens the same chunk as "position": the id is looked up under the
        // open kind, and from here on both ways go on alike.
        if (_poName == nullptr)
        {
            // The blanks are skipped before the position is taken, so that a fault points at the
            // id itself.
            const std::size_t uiField = (m_fn_vSkipSpace(), m_uiPos);
            const std::string_view oField = m_fn_oWord();
            if (oField.empty())
                return m_fn_bFail("missing chunk id");
            std::uint32_t uiId = 0;
            const auto oResult = std::from_chars(oField.data(), oField.data() + oField.size(), uiId);
            m_uiPos = uiField;
            if (oResult.ec != std::errc() || oResult.ptr != oField.data() + oField.size())
                return m_fn_bFail("malformed chunk id \"" + std::string(oField) + "\"");
            _poName = fnChunkName(m_fn_szKind(), uiId);
            // The library would skip it: a source holds only what is read.
            if (_poName == nullptr)
                return m_fn_bFail("unknown chunk " + std::to_string(uiId) + " in " + m_fn_strWhere() +
                                  ": the mesh library does not read it");
            // Steps over the id once more, since the position was put back for the faults above.
            m_fn_oWord();
        }
        poChunk->m_uiId = _poName->m_uiId;
        // Has to run before the chunk joins its parent, so that the search there finds earlier
        // siblings.
        if (!m_fn_bCheckOpening(*_poName, _uiKeyword))
            return false;
        m_fn_vSkipSpace();
        if (m_uiPos < m_oLine.size() && m_oLine[m_uiPos] == '"')
        {
            if (!m_fn_bString(&poChunk->m_strName))
                return false;
            poChunk->m_bHasName = true;
        }
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after the chunk");
        // Taken before the ownership moves into the tree; the level on the stack needs the plain
        // pointer.
        SMshSourceChunk* poOpened = poChunk.get();
        if (m_aoOpen.empty())
        {
            // The first root has closed by now, as nothing is open, but it is still held.
            if (m_poRoot != nullptr)
            {
                m_uiPos = _uiKeyword;
                return m_fn_bFail("a second root chunk");
            }
            m_poRoot = std::move(poChunk);
        }
        else if (m_aoOpen.back().m_poArray != nullptr)
            m_aoOpen.back().m_poArray->m_apoChunks.push_back(std::move(poChunk));
        else
        {
            // Outside an array each chunk gets a piece of its own, which is the form fnChild looks
            // for.
            SMshSourcePiece oPiece;
            oPiece.m_eKind = SMshSourcePiece::eKind_Chunk;
            oPiece.m_apoChunks.push_back(std::move(poChunk));
            m_aoOpen.back().m_poChunk->m_aoBody.push_back(std::move(oPiece));
        }
        SOpen oOpen;
        oOpen.m_poChunk = poOpened;
        oOpen.m_poName = _poName;
        oOpen.m_oLayout = fnLayout(_poName->m_szLayout);
        m_aoOpen.push_back(std::move(oOpen));
        return true;
    }

    // The piece joins the body first and the new level then points at it in place, so rows and
    // chunks are added straight to the tree.
    bool m_fn_bOpenArray(bool _bList, std::size_t _uiKeyword)
    {
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, _bList ? "a list" : "an array",
                                               _bList ? SLayout::eForm_List : SLayout::eForm_Array);
        if (poChunk == nullptr)
            return false;
        if (fnHolds(*poChunk, _bList ? SMshSourcePiece::eKind_List : SMshSourcePiece::eKind_Array))
            return m_fn_bFail(std::string(_bList ? "a second list" : "a second array") + " in " + m_fn_strWhere());
        SMshSourcePiece oPiece;
        oPiece.m_eKind = _bList ? SMshSourcePiece::eKind_List : SMshSourcePiece::eKind_Array;
        oPiece.m_oPlace = m_fn_oPlace();
        m_fn_oWord();
        // Kept for two uses: a malformed count is reported here, and the level remembers it for
        // the fault of a count that does not agree.
        const std::size_t uiField = (m_fn_vSkipSpace(), m_uiPos);
        const std::string_view oField = m_fn_oWord();
        if (oField.empty())
            return m_fn_bFail(_bList ? "missing list count" : "missing array count");
        std::uint32_t uiCount = 0;
        const auto oResult = std::from_chars(oField.data(), oField.data() + oField.size(), uiCount);
        if (oResult.ec != std::errc() || oResult.ptr != oField.data() + oField.size())
        {
            m_uiPos = uiField;
            return m_fn_bFail("malformed count \"" + std::string(oField) + "\"");
        }
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after the count");
        oPiece.m_uiCount = uiCount;
        poChunk->m_aoBody.push_back(std::move(oPiece));
        // A reference into the stack. It must not be used after the push below, which may move the
        // levels elsewhere.
        const SOpen& roChunk = m_aoOpen.back();
        SOpen oOpen;
        (_bList ? oOpen.m_poList : oOpen.m_poArray) = &poChunk->m_aoBody.back();
        oOpen.m_poName = roChunk.m_poName;
        oOpen.m_oLayout = roChunk.m_oLayout;
        // A static element's record is settled here, since its normals must stand before its
        // wedges: the list's chunk is the top of the stack and the element lies one below.
        // "mwedge" stays as it is until the module closes.
        oOpen.m_strRecord = roChunk.m_oLayout.m_oRecord;
        // An element's wedges hold a normal when its normals chunk stands before them.
        if (oOpen.m_strRecord == "wedge")
            oOpen.m_strRecord = fnWedgeRecord(
                MSH_WEDGE_DEFAULT_FORMAT |
                (m_aoOpen.size() >= 2 && fnChild(*m_aoOpen[m_aoOpen.size() - 2].m_poChunk, 36) != nullptr ? MSH_WEDGE_NORMAL : 0));
        oOpen.m_uiCount = uiCount;
        oOpen.m_oPlace = {m_iLine, static_cast<int>(Plat_fnUtf8Column(m_oLine, uiField))};
        m_aoOpen.push_back(std::move(oOpen));
        return true;
    }

    // A payload line: values of the type of its keyword, each where its field declares that type.
    bool m_fn_bValues(char _cType, std::size_t _uiKeyword)
    {
        // The keyword is put in quotes as the subject of the faults that m_fn_poBody reports.
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, (std::string("\"") + fnTypeKeyword(_cType) + "\"").c_str(),
                                               SLayout::eForm_Values);
        if (poChunk == nullptr)
            return false;
        m_fn_oWord();
        SOpen& roOpen = m_aoOpen.back();
        // A piece made by default is a payload piece, as in the byte parser's flush. All lines of
        // a field add to this one, so the chunk's payload is a single piece however the lines are
        // split.
        if (poChunk->m_aoBody.empty())
            poChunk->m_aoBody.emplace_back();
        SMshSourcePiece& roPiece = poChunk->m_aoBody.back();
        while (!m_fn_bAtEnd())
        {
            const SMshSourcePlace oPlace = m_fn_oPlace();
            const std::string_view oField = m_fn_oWord();
            // The slot goes on from the lines before: "float 1 2" followed by "float 3" reads the
            // same as "float 1 2 3".
            const char cSlot = fnSlotType(roOpen.m_oLayout, roOpen.m_uiValues);
            if (cSlot == 0)
                return m_fn_bFailAt(oPlace, m_fn_strWhere() + " holds " + fnDescribeField(roOpen.m_oLayout) +
                                                ": one value too many");
            // The line's keyword must agree with the layout value by value. In a lattice an int
            // line may hold three values, and a fourth on it is refused because floats begin
            // there.
            if (cSlot != _cType)
                return m_fn_bFailAt(oPlace, m_fn_strWhere() + " takes " + fnTypeName(cSlot, false) + " here, not " +
                                                fnTypeName(_cType, false));
            if (!fnParseValue(cSlot, oField, roPiece.m_acBytes))
                return m_fn_bFailAt(oPlace, fnMalformed(cSlot, oField));
            // One place for each value, at the same index. The later checks use the index of a bad
            // value to find its place in the text.
            roPiece.m_aoPlaces.push_back(oPlace);
            ++roOpen.m_uiValues;
        }
        return true;
    }

    // Reads the values of a row by its record into _racOut; false, reported, when one is
    // malformed or the row holds more or fewer than its record.
    bool m_fn_bReadRow(const SRow& _roRow, std::string_view _oRecord, std::vector<BYTE>& _racOut,
                       std::vector<SMshSourcePlace>& _raoPlaces)
    {
        // Serves rows read at once and wedge rows read when their module closes, which is why the
        // values come with their own places.
        for (std::size_t i = 0; i < _roRow.m_aoValues.size(); ++i)
        {
            const SToken& roValue = _roRow.m_aoValues[i];
            // Tested before the record is indexed, so the first value too many is the one
            // reported.
            if (i == _oRecord.size())
                return m_fn_bFailAt(roValue.m_oPlace, "a row of " + m_fn_strWhere() + " holds " +
                                                          fnDescribeTypes(_oRecord) + ": one value too many");
            if (!fnParseValue(_oRecord[i], roValue.m_strText, _racOut))
                return m_fn_bFailAt(roValue.m_oPlace, fnMalformed(_oRecord[i], roValue.m_strText));
            _raoPlaces.push_back(roValue.m_oPlace);
        }
        // The values given are already in _racOut by then; the read ends with this fault, so they
        // are not used.
        if (_roRow.m_aoValues.size() < _oRecord.size())
            return m_fn_bFailAt(_roRow.m_oEnd, "a row of " + m_fn_strWhere() + " holds " + fnDescribeTypes(_oRecord) +
                                                   ": " + std::to_string(_roRow.m_aoValues.size()) + " given");
        return true;
    }

    bool m_fn_bRow(std::size_t _uiKeyword)
    {
        if (m_aoOpen.empty() || m_aoOpen.back().m_poList == nullptr)
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("a row stands only in a list");
        }
        SOpen& roOpen = m_aoOpen.back();
        if (roOpen.m_strRecord == "b")
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail(m_fn_strWhere() + " holds bytes, written as hex lines");
        }
        // Collected as text first, since a module's wedge row cannot be given types yet.
        SRow oRow;
        while (!m_fn_bAtEnd())
        {
            const SMshSourcePlace oPlace = m_fn_oPlace();
            oRow.m_aoValues.push_back({std::string(m_fn_oWord()), oPlace});
        }
        oRow.m_oEnd = m_fn_oPlace();
        if (roOpen.m_strRecord == "mwedge")
        {
            // Hex bytes go into the list at once, while rows wait for the module to close. A
            // mixture would lose the order of the lines, so each handler refuses what the other
            // has begun.
            if (!roOpen.m_poList->m_acBytes.empty())
            {
                m_uiPos = _uiKeyword;
                return m_fn_bFail("a module's wedges are written as rows or as hex lines, not both");
            }
            roOpen.m_aoRows.push_back(std::move(oRow));
            return true;
        }
        // The rows are counted apart from the bytes, for the comparison with the announced count
        // at the list's end.
        ++roOpen.m_uiValues;
        return m_fn_bReadRow(oRow, roOpen.m_strRecord, roOpen.m_poList->m_acBytes, roOpen.m_poList->m_aoPlaces);
    }

    bool m_fn_bHex(std::size_t _uiKeyword)
    {
        // Accepted for a list of bytes and for a module's wedges, whose elements may differ in
        // format and then have no common row. Other lists take rows.
        if (m_aoOpen.empty() || m_aoOpen.back().m_poList == nullptr ||
            (m_aoOpen.back().m_strRecord != "b" && m_aoOpen.back().m_strRecord != "mwedge"))
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("hex bytes stand only in a list of bytes");
        }
        SOpen& roOpen = m_aoOpen.back();
        if (!roOpen.m_aoRows.empty())
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("a module's wedges are written as rows or as hex lines, not both");
        }
        std::vector<BYTE>& racBytes = roOpen.m_poList->m_acBytes;
        while (!m_fn_bAtEnd())
        {
            const std::size_t uiField = m_uiPos;
            const std::string_view oField = m_fn_oWord();
            // A word holds pairs of digits, and blanks may stand between pairs: "0a0b 0c" gives
            // three bytes. In "abc" the second step finds a single digit and is refused at the c;
            // the min keeps from_chars within the word.
            for (std::size_t i = 0; i < oField.size(); i += 2)
            {
                unsigned int uiByte = 0;
                const char* pcFirst = oField.data() + i;
                const auto oResult = std::from_chars(pcFirst, pcFirst + std::min<std::size_t>(2, oField.size() - i), uiByte, 16);
                if (i + 2 > oField.size() || oResult.ec != std::errc() || oResult.ptr != pcFirst + 2)
                {
                    m_uiPos = uiField + i;
                    return m_fn_bFail("malformed hex byte");
                }
                racBytes.push_back(static_cast<BYTE>(uiByte));
            }
        }
        return true;
    }

    bool m_fn_bClose(std::size_t _uiKeyword)
    {
        m_uiPos = _uiKeyword;
        // Taken before the word is read, so that counts that do not agree are reported at the
        // "end" itself.
        const SMshSourcePlace oEnd = m_fn_oPlace();
        m_fn_oWord();
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after \"end\"");
        if (m_aoOpen.empty())
            return m_fn_bFailAt(oEnd, "\"end\" without an open chunk or array");
        SOpen& roOpen = m_aoOpen.back();
        // Has a meaning for arrays and lists, whose level holds the place of the count, and goes
        // into their faults alone.
        const std::string strOpened = " (opened at line " + std::to_string(roOpen.m_oPlace.m_iLine) + ")";
        if (roOpen.m_poArray != nullptr && roOpen.m_poArray->m_apoChunks.size() != roOpen.m_uiCount)
            return m_fn_bFailAt(oEnd, "the array announces " + std::to_string(roOpen.m_uiCount) + " chunks and holds " +
                                          std::to_string(roOpen.m_poArray->m_apoChunks.size()) + strOpened);
        if (roOpen.m_poList != nullptr)
        {
            // The top of the stack is the list, below it stands the chunk "wedges" and below that
            // the module, hence the index size - 3. The list's count and place go along, since
            // this level is dropped before they are compared.
            if (roOpen.m_strRecord == "mwedge" && !roOpen.m_aoRows.empty())
            {
                // Read when the module closes: its elements, which follow, give the format.
                SOpen& roModule = m_aoOpen[m_aoOpen.size() - 3];
                roModule.m_poWedgeList = roOpen.m_poList;
                roModule.m_aoWedgeRows = std::move(roOpen.m_aoRows);
                roModule.m_uiCount = roOpen.m_uiCount;
                roModule.m_oPlace = roOpen.m_oPlace;
            }
            else if (roOpen.m_strRecord == "b" || roOpen.m_strRecord == "mwedge")
            {
                // These lists announce bytes, so the bytes are compared, not the rows.
                if (roOpen.m_poList->m_acBytes.size() != roOpen.m_uiCount)
                    return m_fn_bFailAt(oEnd, "the list announces " + std::to_string(roOpen.m_uiCount) + " bytes and holds " +
                                                  std::to_string(roOpen.m_poList->m_acBytes.size()) + strOpened);
            }
            else if (roOpen.m_uiValues != roOpen.m_uiCount)
                return m_fn_bFailAt(oEnd, "the list announces " + std::to_string(roOpen.m_uiCount) + " rows and holds " +
                                              std::to_string(roOpen.m_uiValues) + strOpened);
            roOpen.m_poList->m_uiCount = static_cast<std::uint32_t>(roOpen.m_uiCount);
        }
        if (roOpen.m_poArray == nullptr && roOpen.m_poList == nullptr)
        {
            roOpen.m_poChunk->m_oEnd = oEnd;
            if (!m_fn_bCloseChunk(roOpen, oEnd))
                return false;
        }
        // Last on purpose: the checks of a closing chunk look down the stack, and a module finds
        // its level of detail by its distance from the top. roOpen must not be used after this.
        m_aoOpen.pop_back();
        return true;
    }

    // A chunk closes: it must hold what its layout says, and a module reads its wedge rows.
    bool m_fn_bCloseChunk(SOpen& _roOpen, const SMshSourcePlace& _roEnd)
    {
        // Runs in a fixed order: the field's values, the piece its form needs, a module's waiting
        // wedge rows, and then the checks on counts and indices, which need all of these to be in
        // place.
        const SLayout& roLayout = _roOpen.m_oLayout;
        const SMshSourceChunk& roChunk = *_roOpen.m_poChunk;
        const std::string strKeyword = _roOpen.m_poName->m_szKeyword;
        // Catches a field that stops short: a lattice with 7 values has its three divisions and
        // one point, and one value of the next. Too many values were already refused line by line.
        if (roLayout.m_eForm == SLayout::eForm_Values && !fnFieldIsWhole(roLayout, _roOpen.m_uiValues))
            return m_fn_bFailAt(_roEnd, strKeyword + " holds " + fnDescribeField(roLayout) + ": " +
                                            std::to_string(_roOpen.m_uiValues) + " given");
        // Both tables are indexed by EForm. An empty text means that nothing more is asked: a
        // chunk of chunks may be empty, and values were counted above.
        static const char* const s_aszMissing[] = {"", "an array of chunks", "a text", "", "a list"};
        const SMshSourcePiece::EKind aeKinds[] = {SMshSourcePiece::eKind_Bytes, SMshSourcePiece::eKind_Array,
                                                  SMshSourcePiece::eKind_Text, SMshSourcePiece::eKind_Bytes,
                                                  SMshSourcePiece::eKind_List};
        if (*s_aszMissing[roLayout.m_eForm] != '\0' && !fnHolds(roChunk, aeKinds[roLayout.m_eForm]))
            return m_fn_bFailAt(_roEnd, strKeyword + " holds " + s_aszMissing[roLayout.m_eForm] + ": none given");
        if (_roOpen.m_poWedgeList != nullptr)
        {
            // The elements may stand after the wedges, so their common format is known for certain
            // only now.
            const int iFormat = fnModuleWedgeFormat(roChunk);
            if (iFormat < 0)
                return m_fn_bFailAt(_roOpen.m_aoWedgeRows[0].m_aoValues.empty() ? _roOpen.m_aoWedgeRows[0].m_oEnd
                                                                               : _roOpen.m_aoWedgeRows[0].m_aoValues[0].m_oPlace,
                                    "the module's elements do not share one wedge format: its wedges are hex lines");
            // The rows are read in their order into the list's own bytes. After that the list is
            // the same as one written in hex, except that it has a place for each value.
            const std::string strRecord = fnWedgeRecord(iFormat);
            for (const SRow& roRow : _roOpen.m_aoWedgeRows)
                if (!m_fn_bReadRow(roRow, strRecord, _roOpen.m_poWedgeList->m_acBytes, _roOpen.m_poWedgeList->m_aoPlaces))
                    return false;
            // The announced count is in bytes: two wedges with colour and uv take 24 bytes each
            // and need "list 48".
            if (_roOpen.m_poWedgeList->m_acBytes.size() != _roOpen.m_uiCount)
                return m_fn_bFailAt(_roOpen.m_oPlace, "the list announces " + std::to_string(_roOpen.m_uiCount) +
                                                          " bytes and holds " + std::to_string(_roOpen.m_aoWedgeRows.size()) +
                                                          " wedges of " + std::to_string(Msh_fnGetWedgeSize(iFormat)));
        }
        return m_fn_bCheckScene(roChunk, *_roOpen.m_poName);
    }

    // The list of a child chunk of _roChunk; null when it has none.
    static const SMshSourcePiece* fnList(const SMshSourceChunk& _roChunk, unsigned int _uiId)
    {
        // Goes one level further than fnChild, to the list inside the child. A child that is
        // missing and one without a list both give null.
        const SMshSourceChunk* poChild = fnChild(_roChunk, _uiId);
        if (poChild != nullptr)
            for (const SMshSourcePiece& roPiece : poChild->m_aoBody)
                if (roPiece.m_eKind == SMshSourcePiece::eKind_List)
                    return &roPiece;
        return nullptr;
    }

    // The values of a piece of whole numbers (4 bytes each) or of 16-bit ones (2 bytes each).
    static std::vector<std::int64_t> fnValues(const SMshSourcePiece* _poPiece, std::size_t _uiBytes)
    {
        // 32-bit values keep their sign and 16-bit ones do not: FFFFFFFF reads as -1, which the
        // index checks can let through as "none", and FFFF as 65535. A null piece gives no values,
        // and bytes that do not fill a value are left out.
        std::vector<std::int64_t> aiValues;
        if (_poPiece != nullptr)
            for (std::size_t uiPos = 0; uiPos + _uiBytes <= _poPiece->m_acBytes.size(); uiPos += _uiBytes)
                aiValues.push_back(_uiBytes == 2 ? static_cast<std::int64_t>(_poPiece->m_acBytes[uiPos] | _poPiece->m_acBytes[uiPos + 1] << 8)
                                                 : static_cast<std::int32_t>(fnWord(_poPiece->m_acBytes, uiPos)));
        return aiValues;
    }

    // The payload piece of a field chunk; null when it has none.
    static const SMshSourcePiece* fnPayload(const SMshSourceChunk* _poChunk)
    {
        if (_poChunk != nullptr)
            for (const SMshSourcePiece& roPiece : _poChunk->m_aoBody)
                if (roPiece.m_eKind == SMshSourcePiece::eKind_Bytes)
                    return &roPiece;
        return nullptr;
    }

    // Each index of a list or field must lie below _iLimit (and at or above _iLowest).
    bool m_fn_bIndicesBelow(const SMshSourcePiece* _poPiece, std::size_t _uiBytes, std::int64_t _iLowest,
                            std::int64_t _iLimit, const std::string& _strWhat)
    {
        // A null piece has no values and passes, so an optional field needs no test by the caller.
        // With a limit of 0 every index from 0 up is refused. The place of a value is found by its
        // index, with the piece's own place as the fallback.
        const std::vector<std::int64_t> aiValues = fnValues(_poPiece, _uiBytes);
        for (std::size_t i = 0; i < aiValues.size(); ++i)
            if (aiValues[i] < _iLowest || aiValues[i] >= _iLimit)
                return m_fn_bFailAt(i < _poPiece->m_aoPlaces.size() ? _poPiece->m_aoPlaces[i] : _poPiece->m_oPlace,
                                    _strWhat + " " + std::to_string(aiValues[i]) + " names none of the " +
                                        std::to_string(_iLimit) + " there are");
        return true;
    }

    // What a chunk opening must follow: an element's normals stand before its wedges (they give
    // the wedges' size), a level's frame count before its modules (they take it).
    bool m_fn_bCheckOpening(const SChunkName& _roName, std::size_t _uiKeyword)
    {
        // The root has no siblings, and the order of chunks in an array is free.
        if (m_aoOpen.empty() || m_aoOpen.back().m_poChunk == nullptr)
            return true;
        const SMshSourceChunk& roParent = *m_aoOpen.back().m_poChunk;
        const std::string_view oKind = _roName.m_szParent;
        // The wedge list takes its record as it opens, and a module takes the frame count as it
        // closes. Either chunk coming later would be overlooked, so it is refused.
        const char* szWhy = oKind == "meshelement" && _roName.m_uiId == 36 && fnChild(roParent, 34) != nullptr
                                ? "the normals stand after the element's wedges, which were read without them"
                            : oKind == "lod" && _roName.m_uiId == 198 && fnChild(roParent, 197) != nullptr
                                ? "the frame count stands after the modules, which take it"
                                : nullptr;
        if (szWhy == nullptr)
            return true;
        const std::size_t uiPos = m_uiPos;
        m_uiPos = _uiKeyword;
        const bool bResult = m_fn_bFail(szWhy);
        m_uiPos = uiPos;
        return bResult;
    }

    // What a closed chunk's counts and indices must agree on, as the mesh library reads them.
    bool m_fn_bCheckScene(const SMshSourceChunk& _roChunk, const SChunkName& _roName)
    {
        // Runs for each chunk as it closes, when all its children are complete and the chunk is
        // still on the stack. Kinds without a rule of their own pass.
        const std::string_view oKind = _roName.m_szKind;
        if (oKind == "meshelement")
        {
            // With 4 wedges a face may name 0 to 3. An element without wedges has the limit 0, so
            // any face in it is refused.
            const SMshSourcePiece* poWedges = fnList(_roChunk, 34);
            return m_fn_bIndicesBelow(fnList(_roChunk, 33), 2, 0, poWedges != nullptr ? poWedges->m_uiCount : 0,
                                      "the face's wedge");
        }
        if (oKind == "mesh" || oKind == "module")
        {
            // The library keeps a few lights a mesh.
            const SMshSourcePiece* poLights = fnList(_roChunk, oKind == "mesh" ? 21 : 215);
            if (poLights != nullptr && poLights->m_uiCount > MSH_MESH_NUM_MAX_LIGHTS)
                return m_fn_bFailAt(poLights->m_oPlace, "the list holds " + std::to_string(poLights->m_uiCount) +
                                                            " lights: a mesh takes at most " +
                                                            std::to_string(MSH_MESH_NUM_MAX_LIGHTS));
            // A mesh is done here, and a module goes on to its own counts.
            return oKind == "mesh" || m_fn_bCheckModule(_roChunk);
        }
        if (oKind == "instance")
        {
            // Levels go from 0 to 31 (-1 for none), and a lattice holds a point for each of its
            // divisions' cells.
            if (!m_fn_bIndicesBelow(fnPayload(fnChild(_roChunk, 38)), 4, INT32_MIN, 32, "the instance's level"))
                return false;
            if (const SMshSourceChunk* poLattice = fnChild(_roChunk, 34))
            {
                const SMshSourcePiece* poValues = fnPayload(poLattice);
                const std::vector<std::int64_t> aiValues = fnValues(poValues, 4);
                // The divisions multiply to the number of points: 2, 3 and 1 make 6, which takes
                // 18 floats after the three whole numbers.
                std::int64_t iPoints = 1;
                for (std::size_t i = 0; i < 3 && i < aiValues.size(); ++i)
                {
                    // The limit also keeps the product of three divisions below 2 to the 48th,
                    // well within 64 bits.
                    if (aiValues[i] < 0 || aiValues[i] > 0xFFFF)
                        return m_fn_bFailAt(poValues->m_aoPlaces[i], "a lattice's division goes from 0 to 65535");
                    iPoints *= aiValues[i];
                }
                // The floats were read as whole numbers too, but only their number matters: 21
                // values give (21 - 3) / 3 = 6 points. The test for three comes first because the
                // subtraction is unsigned.
                const std::int64_t iGiven = aiValues.size() >= 3 ? static_cast<std::int64_t>(aiValues.size() - 3) / 3 : 0;
                if (iGiven != iPoints)
                    return m_fn_bFailAt(poLattice->m_oEnd, "the lattice holds " + std::to_string(iGiven) +
                                                               " points where its divisions make " + std::to_string(iPoints));
            }
            return true;
        }
        if (oKind == "group")
        {
            // Instances name the references of their own group, and sectors name its instances.
            // Both are checked as the group closes, so its three arrays may stand in any order.
            const auto* papoReferences = fnItems(fnChild(_roChunk, 18));
            const auto* papoInstances = fnItems(fnChild(_roChunk, 17));
            // An absent array counts as empty, so any sector index is then refused.
            const std::int64_t iInstances = papoInstances != nullptr ? static_cast<std::int64_t>(papoInstances->size()) : 0;
            if (papoInstances != nullptr)
                for (const auto& poInstance : *papoInstances)
                    if (!m_fn_bIndicesBelow(fnPayload(fnChild(*poInstance, 35)), 4, -1,
                                            papoReferences != nullptr ? static_cast<std::int64_t>(papoReferences->size()) : 0,
                                            "the instance's reference"))
                        return false;
            if (const auto* papoSectors = fnItems(fnChild(_roChunk, 19)))
                for (const auto& poSector : *papoSectors)
                    if (!m_fn_bIndicesBelow(fnList(*poSector, 49), 4, 0, iInstances, "the sector's instance"))
                        return false;
            return true;
        }
        if (oKind == "spline" || oKind == "splinezone")
        {
            // The path's point lists, and the zone's positions and values, go together: all or
            // none, of one count.
            const SMshSourcePiece* poFirst = nullptr;
            // The distinct ids found, so that a chunk given twice does not pass for two different
            // lists.
            std::vector<unsigned int> auiLists;
            for (const SMshSourcePiece& roPiece : _roChunk.m_aoBody)
            {
                if (roPiece.m_eKind != SMshSourcePiece::eKind_Chunk)
                    continue;
                const unsigned int uiId = roPiece.m_apoChunks[0]->m_uiId;
                // 84 to 89 are the six lists of points of the path; 241 and 242 are the two lists
                // of the zone. The locators and layers of a path have counts of their own and are
                // left out.
                if (!(oKind == "spline" ? uiId >= 84 && uiId <= 89 : uiId == 241 || uiId == 242))
                    continue;
                const SMshSourcePiece* poList = fnList(_roChunk, uiId);
                if (std::find(auiLists.begin(), auiLists.end(), uiId) == auiLists.end())
                    auiLists.push_back(uiId);
                // The first list met sets the count, and each later one is held against it. Its
                // line goes into the message, so both places are named.
                if (poFirst == nullptr)
                    poFirst = poList;
                else if (poList != nullptr && poList->m_uiCount != poFirst->m_uiCount)
                    return m_fn_bFailAt(poList->m_oPlace, "the list holds " + std::to_string(poList->m_uiCount) +
                                                              " points where the one at line " +
                                                              std::to_string(poFirst->m_oPlace.m_iLine) + " holds " +
                                                              std::to_string(poFirst->m_uiCount));
            }
            // None of the lists is accepted and so are all of them, but not a part.
            const std::size_t uiAll = oKind == "spline" ? 6 : 2;
            const std::size_t uiLists = auiLists.size();
            if (uiLists != 0 && uiLists != uiAll)
                return m_fn_bFailAt(_roChunk.m_oEnd,
                                    std::string(oKind == "spline" ? "the path holds " : "the zone holds ") +
                                        std::to_string(uiLists) + " of its " + std::to_string(uiAll) + " lists: " +
                                        (oKind == "spline" ? "points2, points, b2, b, c2 and c" : "positions and values") +
                                        " go together");
            return true;
        }
        // The root closes last, when every section has been read, so a section may refer to one
        // that stands after it in the text.
        if (oKind == "root")
            return m_fn_bCheckReferences(_roChunk);
        return true;
    }

    // A module's counts: one face count and one wedge count a mesh frame and element, the faces
    // they add up to, every face's wedges below its element's count, the wedges' bytes, and a
    // matrix a frame for a rigid module.
    bool m_fn_bCheckModule(const SMshSourceChunk& _roModule)
    {
        // The level of detail the module stands in gives its frames.
        std::int64_t iFrames = 0;
        // From the top down the stack holds the module, its array, the chunk "modules" and the
        // level of detail, hence size - 4. The frame count must already stand there, which
        // m_fn_bCheckOpening sees to; without one the level has 0 frames.
        if (m_aoOpen.size() >= 4)
            if (const SMshSourcePiece* poFrames = fnPayload(fnChild(*m_aoOpen[m_aoOpen.size() - 4].m_poChunk, 198)))
                iFrames = fnValues(poFrames, 4).empty() ? 0 : fnValues(poFrames, 4)[0];
        const SMshSourceChunk* poType = fnChild(_roModule, 216);
        // Without a type chunk the module is taken by what it holds: 1 when it has elements, else
        // 2 when it has matrices, else 0.
        const std::int64_t iType = poType != nullptr                    ? fnFirstInt(poType)
                                   : fnChild(_roModule, 209) != nullptr ? 1
                                   : fnChild(_roModule, 214) != nullptr ? 2
                                                                        : 0;
        if (poType != nullptr && (iType < 0 || iType > 2))
            return m_fn_bFailAt(fnPayload(poType)->m_aoPlaces[0], "the module's type is 0, 1 (meshes) or 2 (matrices)");
        // Sixteen floats a frame: a level of 10 frames needs 160.
        if (const SMshSourceChunk* poMatrices = fnChild(_roModule, 214); poMatrices != nullptr && iType == 2)
        {
            const SMshSourcePiece* poPayload = fnPayload(poMatrices);
            const std::size_t uiFloats = poPayload != nullptr ? poPayload->m_acBytes.size() / 4 : 0;
            if (static_cast<std::int64_t>(uiFloats) != iFrames * 16)
                return m_fn_bFailAt(poMatrices->m_oEnd, "matrices holds " + std::to_string(uiFloats) + " floats, " +
                                                            "16 for each of the level's " + std::to_string(iFrames) +
                                                            " frames");
        }
        const auto* papoElements = fnItems(fnChild(_roModule, 209));
        const std::size_t uiElements = papoElements != nullptr ? papoElements->size() : 0;
        // A module of type 1 has a mesh for each frame. One of type 2 has a single mesh when its
        // face list is not empty, and otherwise none.
        const std::int64_t iMeshes = iType == 1 ? iFrames : iType == 2 && fnList(_roModule, 213) != nullptr &&
                                                                        fnList(_roModule, 213)->m_uiCount > 0
                                                                ? 1
                                                                : 0;
        // A cell is one element in one mesh. 10 frames of 2 elements make 20 cells, and each of
        // the two count fields must hold 20 values, mesh by mesh with the elements in turn.
        const std::int64_t iCells = iMeshes * static_cast<std::int64_t>(uiElements);
        const SMshSourcePiece* poFaces = fnList(_roModule, 213);
        const std::vector<std::int64_t> aiFaces = fnValues(poFaces, 2);
        // The face counts are at index 0 and the wedge counts at 1, both in the order of the
        // cells.
        std::vector<std::int64_t> aiCounts[2];
        for (const unsigned int uiId : {211u, 210u})
        {
            const SMshSourceChunk* poCounts = fnChild(_roModule, uiId);
            std::vector<std::int64_t>& raiCounts = aiCounts[uiId == 211 ? 0 : 1];
            raiCounts = fnValues(fnPayload(poCounts), 4);
            // With no cells the count fields may be left out.
            if (poCounts == nullptr && iCells == 0)
                continue;
            if (static_cast<std::int64_t>(raiCounts.size()) != iCells)
                return m_fn_bFailAt(poCounts != nullptr ? poCounts->m_oPlace : _roModule.m_oEnd,
                                    std::string(uiId == 211 ? "facecounts" : "wedgecounts") + " holds " +
                                        std::to_string(raiCounts.size()) + " counts, one for each of the " +
                                        std::to_string(iMeshes) + " meshes of the module's " +
                                        std::to_string(uiElements) + " elements");
            // Negative counts must be gone before the loop below, which adds them up and uses them
            // as ranges.
            for (std::size_t i = 0; i < raiCounts.size(); ++i)
                if (raiCounts[i] < 0)
                    return m_fn_bFailAt(fnPayload(poCounts)->m_aoPlaces[i], "a negative count");
        }
        // The first face of the current cell in the module's one face list, which runs through all
        // cells.
        std::int64_t iFace = 0;
        std::int64_t iWedgeBytes = 0;
        // Both count vectors hold iCells values here, so one index serves both. With at least one
        // cell there is at least one element, so the remainder below does not divide by zero.
        for (std::size_t uiCell = 0; uiCell < aiCounts[0].size(); ++uiCell)
        {
            const std::int64_t iFormat = fnFirstInt(fnChild(*(*papoElements)[uiCell % uiElements], 37));
            // Counts times sizes are added in 64 bits. An element without a format is taken as 0,
            // and the mask keeps the format between 0 and 7.
            iWedgeBytes += aiCounts[1][uiCell] * Msh_fnGetWedgeSize(static_cast<int>(std::max<std::int64_t>(iFormat, 0) & 7));
            // Each face has three entries: when cell 0 has 2 faces, it owns the entries 0 to 5 and
            // cell 1 starts at 6. A face numbers the wedges of its own cell from 0. The list's
            // size bounds the loop as well, because the sum of the counts is compared with the
            // list only afterwards.
            for (std::int64_t i = iFace * 3; i < (iFace + aiCounts[0][uiCell]) * 3 && i < static_cast<std::int64_t>(aiFaces.size()); ++i)
                if (aiFaces[static_cast<std::size_t>(i)] >= aiCounts[1][uiCell])
                    return m_fn_bFailAt(poFaces->m_aoPlaces[static_cast<std::size_t>(i)],
                                        "the face's wedge " + std::to_string(aiFaces[static_cast<std::size_t>(i)]) +
                                            " names none of the " + std::to_string(aiCounts[1][uiCell]) +
                                            " its element has in this mesh");
            iFace += aiCounts[0][uiCell];
        }
        const std::int64_t iNumFaces = poFaces != nullptr ? poFaces->m_uiCount : 0;
        // The cells must use up the face list exactly. A module with neither cells nor faces has
        // nothing to compare.
        if (iFace != iNumFaces && (iCells > 0 || iNumFaces > 0))
            return m_fn_bFailAt(poFaces != nullptr ? poFaces->m_oPlace : _roModule.m_oEnd,
                                "the module holds " + std::to_string(iNumFaces) + " faces and its face counts add up to " +
                                    std::to_string(iFace));
        const SMshSourcePiece* poWedges = fnList(_roModule, 212);
        // A module with a "compressed" chunk is not held to this: its wedges chunk may then have
        // another size or be absent.
        if (fnChild(_roModule, 218) == nullptr && iCells > 0 &&
            iWedgeBytes != static_cast<std::int64_t>(poWedges != nullptr ? poWedges->m_acBytes.size() : 0))
            return m_fn_bFailAt(poWedges != nullptr ? poWedges->m_oPlace : _roModule.m_oEnd,
                                "the module's wedges take " + std::to_string(poWedges != nullptr ? poWedges->m_acBytes.size() : 0) +
                                    " bytes and its wedge counts " + std::to_string(iWedgeBytes));
        return true;
    }

    // The indices of one section into another: materials of elements, textures of stages, actor
    // types of actors.
    bool m_fn_bCheckReferences(const SMshSourceChunk& _roRoot)
    {
        // The number of chunks in a section's array. A section that is absent counts 0, and then
        // -1 is the one index its users may hold.
        const auto fnCount = [&](unsigned int _uiSection) -> std::int64_t {
            const auto* papoItems = fnItems(fnChild(_roRoot, _uiSection));
            return papoItems != nullptr ? static_cast<std::int64_t>(papoItems->size()) : 0;
        };
        const std::int64_t iTextures = fnCount(2);
        const std::int64_t iMaterials = fnCount(3);
        const std::int64_t iActorTypes = fnCount(5);
        // Walks the tree: every field of an id under a kind is checked against its limit.
        struct SReference
        {
            const char* m_szKind;
            unsigned int m_uiId;
            std::int64_t m_iLimit;
            const char* m_szWhat;
        };
        // The kind is that of the field's parent: 35 is the material in elements of both sorts but
        // "reference" in an instance, so the id alone would not do.
        const SReference aoReferences[] = {
            {"meshelement", 35, iMaterials, "the element's material"}, {"moduleelement", 35, iMaterials, "the element's material"},
            {"stage", 145, iTextures, "the stage's texture"},           {"actor", 113, iActorTypes, "the actor's type"},
        };
        // The chunks still to visit, each with its kind, in a stack instead of recursion. The last
        // one added is visited first, which decides only which of several faults is reported. The
        // pointers hold because the tree is not changed during the walk.
        std::vector<std::pair<const SMshSourceChunk*, const char*>> aoStack{{&_roRoot, "root"}};
        while (!aoStack.empty())
        {
            // A copy, as the entry is removed on the next line.
            const auto [poChunk, szKind] = aoStack.back();
            aoStack.pop_back();
            // Payload, texts and lists hold no chunks, so their inner loop does not run; single
            // chunks and arrays are walked alike.
            for (const SMshSourcePiece& roPiece : poChunk->m_aoBody)
                for (const auto& poChild : roPiece.m_apoChunks)
                {
                    const SChunkName* poName = fnChunkName(szKind, poChild->m_uiId);
                    if (poName == nullptr)
                        continue;
                    for (const SReference& roReference : aoReferences)
                        if (std::string_view(szKind) == roReference.m_szKind && poChild->m_uiId == roReference.m_uiId)
                        {
                            const SMshSourcePiece* poValues = fnPayload(poChild.get());
                            if (poValues == nullptr)
                                poValues = fnList(*poChunk, poChild->m_uiId);
                            // -1 names none.
                            if (!m_fn_bIndicesBelow(poValues, 4, -1, roReference.m_iLimit, roReference.m_szWhat))
                                return false;
                        }
                    // A chunk with an empty kind has no children the table names and need not be
                    // visited.
                    if (*poName->m_szKind != '\0')
                        aoStack.emplace_back(poChild.get(), poName->m_szKind);
                }
        }
        return true;
    }

    // A quoted name at the position, in Windows-1252.
    bool m_fn_bString(std::string* _pstrOut)
    {
        // The position must stand on the opening quote. The name is appended to *_pstrOut piece by
        // piece, in the order of the text, and the position ends up behind the closing quote.
        ++m_uiPos;
        std::string strUtf8;
        // Converts the plain characters gathered since the last escape. They stand in the line
        // without a gap, so the run's start plus the offset of the bad character gives its
        // position.
        auto fnConvert = [&](std::size_t _uiStart) {
            std::string strBytes;
            std::size_t uiBad = 0;
            if (!Plat_fnUtf8ToCp1252Exact(strUtf8, &strBytes, &uiBad))
            {
                m_uiPos = _uiStart + uiBad;
                return m_fn_bFail(Plat_fnWhyNotCp1252(strUtf8, uiBad));
            }
            *_pstrOut += strBytes;
            strUtf8.clear();
            return true;
        };
        std::size_t uiRun = m_uiPos;
        while (m_uiPos < m_oLine.size() && m_oLine[m_uiPos] != '"')
        {
            if (m_oLine[m_uiPos] != '\\')
            {
                strUtf8 += m_oLine[m_uiPos++];
                continue;
            }
            // The run before an escape has to be converted first to keep the order. The escape's
            // byte is already Windows-1252 and goes past the conversion, which would refuse or
            // change it.
            if (!fnConvert(uiRun))
                return false;
            unsigned int uiByte = 0;
            const char* pcHex = m_oLine.data() + m_uiPos + 2;
            // The length is tested before the characters are read: an escape takes four, so a\x22b
            // gives an a, the byte 22 and a b. Zero is refused because a name in a chunk ends at
            // its only NUL.
            if (m_uiPos + 4 > m_oLine.size() || m_oLine[m_uiPos + 1] != 'x' ||
                std::from_chars(pcHex, pcHex + 2, uiByte, 16).ptr != pcHex + 2 || uiByte == 0)
                return m_fn_bFail("malformed escape: a name escapes a byte as \\xNN (not \\x00)");
            *_pstrOut += static_cast<char>(uiByte);
            m_uiPos += 4;
            // A new run starts behind the escape, so the offsets of bad characters stay right.
            uiRun = m_uiPos;
        }
        // A name has to end on the line it starts on.
        if (m_uiPos >= m_oLine.size())
            return m_fn_bFail("the name is not closed by '\"'");
        // The characters after the last escape, or the whole name when it has none.
        if (!fnConvert(uiRun))
            return false;
        ++m_uiPos;
        return true;
    }

    std::string_view m_oText;
    const std::string& m_strLabel;
    std::string* m_pstrError;
    // The current line without its line end, a view into m_oText.
    std::string_view m_oLine;
    // A byte offset into m_oLine, shared by all handlers: it is where reading goes on and where
    // m_fn_bFail places its fault.
    std::size_t m_uiPos = 0;
    // Counted up as a line is taken, so the first line is 1.
    int m_iLine = 0;
    // Whether the first line, "vzmsh 1", was read.
    bool m_bHeaderRead = false;
    // Owns the tree from the moment the scene opens; the pointers in m_aoOpen lead into it.
    std::unique_ptr<SMshSourceChunk> m_poRoot;
    // The innermost level is at the back. A handler must not hold a reference to a level across a
    // push.
    std::vector<SOpen> m_aoOpen;
};

} // namespace

// Returns null with the reason in *_pstrError, and leaves that string alone when it succeeds. An
// empty file fails the parser's first test for room.
std::unique_ptr<SMshSourceChunk> Msh_fnParseChunkBytes(const std::vector<BYTE>& _acBytes, std::string* _pstrError)
{
    CByteParser oParser(_acBytes);
    auto poRoot = oParser.m_fn_poChunk(0, _acBytes.size(), 0);
    if (poRoot == nullptr)
        *_pstrError = "the file is not one chunk in the writer's form";
    else if (fnWord(_acBytes, 4) != _acBytes.size())
    {
        *_pstrError = "bytes follow the root chunk";
        poRoot.reset();
    }
    return poRoot;
}

std::string Msh_fnWriteSource(const SMshSourceChunk& _roRoot)
{
    // The same header line the reader asks for; a new version has to change both.
    std::string strOut = "vzmsh 1\n";
    // The root is looked up under the parent "", which names the id 0. Another id is written as
    // "chunk" and its number.
    fnWriteChunk(_roRoot, fnChunkName("", _roRoot.m_uiId), nullptr, 0, strOut);
    return strOut;
}

// For a body that comes without its header and tags. The id is the caller's, and the chunk's byte
// count is that of the body alone.
std::unique_ptr<SMshSourceChunk> Msh_fnParseChunkBody(unsigned int _uiId, const std::vector<BYTE>& _acBody,
                                                      std::string* _pstrError)
{
    CByteParser oParser(_acBody);
    auto poChunk = std::make_unique<SMshSourceChunk>();
    poChunk->m_uiId = _uiId;
    poChunk->m_uiBytes = _acBody.size();
    if (!oParser.m_fn_bParseBody(0, _acBody.size(), poChunk.get()))
    {
        *_pstrError = "the chunk's body is not in the writer's form";
        poChunk.reset();
    }
    return poChunk;
}

namespace {

// Appends the chunks under _roChunk (of kind _szKind, at _strPath) the library skips, in the
// file's order.
void fnAddSkipped(const SMshSourceChunk& _roChunk, const std::string& _strPath, const char* _szKind,
                  std::vector<std::string>& _rastrSkipped)
{
    // Walks pieces in order and goes down into each named chunk before it takes the next, which
    // gives the order of the file.
    for (const SMshSourcePiece& roPiece : _roChunk.m_aoBody)
        for (std::size_t i = 0; i < roPiece.m_apoChunks.size(); ++i)
        {
            const SMshSourceChunk& roChild = *roPiece.m_apoChunks[i];
            const SChunkName* poName = fnChunkName(_szKind, roChild.m_uiId);
            // The path grows by one step a level: the first mesh of a scene is
            // scene/meshes/mesh[0], followed by its quoted name when it has one.
            std::string strPath = _strPath + "/" +
                                  (poName != nullptr ? std::string(poName->m_szKeyword) : "chunk " + std::to_string(roChild.m_uiId));
            if (roPiece.m_eKind == SMshSourcePiece::eKind_Array)
                strPath += "[" + std::to_string(i) + "]";
            if (roChild.m_bHasName)
                strPath += " " + fnQuote(roChild.m_strName);
            // A chunk without a row is listed once with its full size, and what lies inside it is
            // not listed again. Under a named chunk without a kind, "-" finds no row, so every
            // chunk in there is listed.
            if (poName == nullptr)
                _rastrSkipped.push_back(strPath + " (" + std::to_string(roChild.m_uiBytes) + " bytes)");
            else
                fnAddSkipped(roChild, strPath, *poName->m_szKind != '\0' ? poName->m_szKind : "-", _rastrSkipped);
        }
}

} // namespace

std::vector<std::string> Msh_fnSkippedChunks(const SMshSourceChunk& _roRoot)
{
    std::vector<std::string> astrSkipped;
    // The path and the kind are given for the scene root, whatever id the chunk has.
    fnAddSkipped(_roRoot, "scene", "root", astrSkipped);
    return astrSkipped;
}

std::unique_ptr<SMshSourceChunk> Msh_fnReadSource(std::string_view _oText, const std::string& _strLabel,
                                                  std::string* _pstrError)
{
    // The text and the label need to last for this call alone, since the tree keeps its own bytes
    // and names.
    CSourceReader oReader(_oText, _strLabel, _pstrError);
    return oReader.m_fn_poRead();
}

void Msh_fnSaveChunks(const SMshSourceChunk& _roRoot, Chk_CSave& _roSave)
{
    // A chunk without a name is opened with null, which keeps it apart from one whose name is
    // empty. Pieces are written in the order they were read, and the chunk is closed under the
    // same id.
    _roSave.vOpenChunk(_roRoot.m_uiId, _roRoot.m_bHasName ? _roRoot.m_strName.c_str() : nullptr);
    for (const SMshSourcePiece& roPiece : _roRoot.m_aoBody)
        switch (roPiece.m_eKind)
        {
        case SMshSourcePiece::eKind_Bytes:
            _roSave.vWrite(roPiece.m_acBytes.data(), static_cast<unsigned int>(roPiece.m_acBytes.size()));
            break;
        case SMshSourcePiece::eKind_Chunk: Msh_fnSaveChunks(*roPiece.m_apoChunks[0], _roSave); break;
        case SMshSourcePiece::eKind_Text:
        {
            const unsigned int uiLength = static_cast<unsigned int>(roPiece.m_acBytes.size());
            // The count takes in the closing zero, which the tree leaves out: "abc" opens an array
            // of 4 and writes 4 bytes.
            _roSave.vOpenArray(uiLength + 1);
            _roSave.vWrite(roPiece.m_acBytes.data(), uiLength);
            const BYTE cZero = 0;
            _roSave.vWrite(&cZero, 1);
            _roSave.vCloseArray();
            break;
        }
        case SMshSourcePiece::eKind_List:
            // The stored count goes out as it is. It must already agree with the bytes, whether it
            // counts records or, for a module's wedges, bytes.
            _roSave.vOpenArray(roPiece.m_uiCount);
            _roSave.vWrite(roPiece.m_acBytes.data(), static_cast<unsigned int>(roPiece.m_acBytes.size()));
            _roSave.vCloseArray();
            break;
        case SMshSourcePiece::eKind_Array:
            // An array's count comes from its chunks, unlike that of a list.
            _roSave.vOpenArray(static_cast<unsigned int>(roPiece.m_apoChunks.size()));
            for (const auto& poChild : roPiece.m_apoChunks)
                Msh_fnSaveChunks(*poChild, _roSave);
            _roSave.vCloseArray();
            break;
        }
    // The writer pads the body to a whole word as the chunk closes, which is why fnWriteChunk can
    // leave such zeros out of the source.
    _roSave.vCloseChunk(_roRoot.m_uiId);
}
