// The mesh scene source: the chunk tree read from bytes and written as text, and the text read
// back into the tree.
#include "SceneSource.h"

#include "core/chunk/ChunkFormat.h"
#include "core/chunk/ChunkSave.h"
#include "mesh/WedgeFormat.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The chunks of a scene file by name: in a chunk of a given kind (the root, a section, an item
// or a field that holds chunks), the child chunk of an id is written with its keyword and is of
// the kind given. A chunk the table does not name is written "chunk <id>", and its children too.
struct SChunkName
{
    const char* m_szParent;
    unsigned int m_uiId;
    const char* m_szKeyword;
    const char* m_szKind;
};
constexpr SChunkName g_aoChunkNames[] = {
    {"", 0, "scene", "root"},
    // Sections.
    {"root", 1, "meshes", "meshes"},
    {"root", 2, "textures", "textures"},
    {"root", 3, "materials", "materials"},
    {"root", 4, "spline", "spline"},
    {"root", 5, "actortypes", "actortypes"},
    {"root", 6, "actorsectors", "actorsectors"},
    {"root", 7, "lights", "lights"},
    {"root", 8, "animations", "animations"},
    {"root", 9, "instancegroups", "instancegroups"},
    {"root", 10, "sets", "sets"},
    {"root", 11, "curves", "curves"},
    {"root", 12, "attributes", "attributes"},
    {"root", 240, "splinezone", "splinezone"},
    // Attributes, of the scene, of curves and of animations.
    {"attributes", 228, "attribute", "attribute"},
    {"attribute", 224, "stringvalue", ""},
    {"attribute", 225, "intvalue", ""},
    {"attribute", 226, "floatvalue", ""},
    {"attribute", 227, "note", ""},
    // Curves and sets.
    {"curves", 64, "curve", "curve"},
    {"curve", 65, "kind", ""},
    {"curve", 66, "vertices", ""},
    {"curve", 67, "curveattributes", "attributes"},
    {"sets", 48, "set", "set"},
    {"set", 49, "node", ""},
    // Textures and materials.
    {"textures", 65, "texture", "texture"},
    {"textures", 64, "oldtexture", ""},
    {"texture", 66, "file", "file"},
    {"file", 67, "plainpath", ""},
    {"file", 68, "cube", ""},
    {"file", 69, "relativepath", ""},
    {"materials", 48, "material", "material"},
    {"material", 49, "blend", ""},
    {"material", 51, "oldtexture", ""},
    {"material", 52, "oldwrap", ""},
    {"material", 53, "stages", "stages"},
    {"stages", 144, "stage", "stage"},
    {"stage", 145, "texture", ""},
    {"stage", 146, "flags", ""},
    {"stage", 147, "arguments", ""},
    // Static meshes and their elements.
    {"meshes", 16, "mesh", "mesh"},
    {"mesh", 17, "position", ""},
    {"mesh", 18, "min", ""},
    {"mesh", 19, "max", ""},
    {"mesh", 20, "elements", "meshelements"},
    {"mesh", 21, "lights", ""},
    {"meshelements", 32, "element", "meshelement"},
    {"meshelement", 33, "faces", ""},
    {"meshelement", 34, "wedges", ""},
    {"meshelement", 35, "material", ""},
    {"meshelement", 36, "normals", ""},
    // Animations, their levels of detail and modules.
    {"animations", 176, "animation", "animation"},
    {"animation", 177, "lods", "lods"},
    {"animation", 178, "animationattributes", "attributes"},
    {"animation", 179, "duration", ""},
    {"animation", 181, "matrix", ""},
    {"lods", 192, "lod", "lod"},
    {"lod", 193, "level", ""},
    {"lod", 194, "framerate", ""},
    {"lod", 195, "box", ""},
    {"lod", 196, "oldpositions", ""},
    {"lod", 197, "modules", "modules"},
    {"lod", 198, "frames", ""},
    {"modules", 208, "module", "module"},
    {"module", 209, "elements", "moduleelements"},
    {"module", 210, "wedgecounts", ""},
    {"module", 211, "facecounts", ""},
    {"module", 212, "wedges", ""},
    {"module", 213, "faces", ""},
    {"module", 214, "matrices", ""},
    {"module", 215, "lights", ""},
    {"module", 216, "type", ""},
    {"module", 217, "box", ""},
    {"module", 218, "compressed", ""},
    {"module", 224, "xyzbits", ""},
    {"module", 225, "colorbits", ""},
    {"module", 226, "uvbits", ""},
    {"module", 227, "xyzorigin", ""},
    {"module", 228, "uvorigin", ""},
    {"moduleelements", 32, "element", "moduleelement"},
    {"moduleelement", 35, "material", ""},
    {"moduleelement", 37, "format", ""},
    // Instance groups.
    {"instancegroups", 16, "group", "group"},
    {"group", 17, "instances", "instances"},
    {"group", 18, "references", "references"},
    {"group", 19, "sectors", "groupsectors"},
    {"instances", 32, "instance", "instance"},
    {"instance", 33, "matrix", ""},
    {"instance", 34, "lattice", ""},
    {"instance", 35, "reference", ""},
    {"instance", 36, "latticemin", ""},
    {"instance", 37, "latticemax", ""},
    {"instance", 38, "level", ""},
    {"references", 48, "reference", ""},
    {"groupsectors", 48, "sector", "groupsector"},
    {"groupsector", 49, "instances", ""},
    // Lights, actor types and actor sectors.
    {"lights", 160, "light", "light"},
    {"light", 161, "type", ""},
    {"light", 162, "position", ""},
    {"light", 163, "direction", ""},
    {"light", 164, "ambient", ""},
    {"light", 165, "diffuse", ""},
    {"light", 166, "specular", ""},
    {"actortypes", 128, "actortype", ""},
    {"actorsectors", 96, "sector", "actorsector"},
    {"actorsector", 97, "position", ""},
    {"actorsector", 98, "radius", ""},
    {"actorsector", 99, "actors", "actors"},
    {"actors", 112, "actor", "actor"},
    {"actor", 113, "type", ""},
    {"actor", 114, "position", ""},
    {"actor", 115, "radius", ""},
    // The path and its zone.
    {"spline", 81, "length", ""},
    {"spline", 84, "points2", ""},
    {"spline", 85, "points", ""},
    {"spline", 86, "b2", ""},
    {"spline", 87, "b", ""},
    {"spline", 88, "c2", ""},
    {"spline", 89, "c", ""},
    {"spline", 90, "locators", ""},
    {"spline", 96, "typelocators", "typelocators"},
    {"spline", 97, "layers", "layers"},
    {"typelocators", 224, "typelocator", ""},
    {"layers", 1, "layer", "layer"},
    {"layer", 2, "zones", "zones"},
    {"zones", 16, "zone", "zone"},
    {"zone", 17, "start", ""},
    {"zone", 18, "stop", ""},
    {"splinezone", 241, "positions", ""},
    {"splinezone", 242, "values", ""},
};

// The name of the child _uiId of a chunk of kind _oParent; null when the table has none.
const SChunkName* fnChunkName(std::string_view _oParent, unsigned int _uiId)
{
    for (const SChunkName& roName : g_aoChunkNames)
        if (roName.m_uiId == _uiId && _oParent == roName.m_szParent)
            return &roName;
    return nullptr;
}

// The child of keyword _oKeyword of a chunk of kind _oParent; null when there is none.
const SChunkName* fnChunkByKeyword(std::string_view _oParent, std::string_view _oKeyword)
{
    for (const SChunkName& roName : g_aoChunkNames)
        if (_oKeyword == roName.m_szKeyword && _oParent == roName.m_szParent)
            return &roName;
    return nullptr;
}

// Payload words per line.
constexpr int g_iWordsPerLine = 8;
constexpr int g_iHexPerLine = 32;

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
    explicit CByteParser(const std::vector<BYTE>& _acBytes) : m_acBytes(_acBytes) {}

    // The chunk at _uiPos ending by _uiLimit; null when there is none in the writer's form.
    std::unique_ptr<SMshSourceChunk> m_fn_poChunk(std::size_t _uiPos, std::size_t _uiLimit, int _iDepth)
    {
        if (_iDepth > 64 || _uiPos + CHK_HEADER_SIZE + 4 > _uiLimit || fnWord(m_acBytes, _uiPos) != Chk_Begin)
            return nullptr;
        const std::size_t uiSize = fnWord(m_acBytes, _uiPos + 4);
        if (uiSize < CHK_HEADER_SIZE + 4 || uiSize > _uiLimit - _uiPos || uiSize % 4 != 0)
            return nullptr;
        const std::size_t uiEnd = _uiPos + uiSize - 4;
        if (fnWord(m_acBytes, uiEnd) != Chk_End || fnWord(m_acBytes, _uiPos + 12) != 0)
            return nullptr;
        auto poChunk = std::make_unique<SMshSourceChunk>();
        poChunk->m_uiId = fnWord(m_acBytes, _uiPos + 8);
        const DWORD uiFlag = fnWord(m_acBytes, _uiPos + 16);
        std::size_t uiHeader = 20;
        if (uiFlag == 1)
        {
            if (uiHeader + 4 > uiSize - 4)
                return nullptr;
            const std::size_t uiLength = fnWord(m_acBytes, _uiPos + uiHeader);
            uiHeader += 4;
            if (uiLength == 0 || uiLength > uiSize - 4 - uiHeader)
                return nullptr;
            const char* pcName = reinterpret_cast<const char*>(&m_acBytes[_uiPos + uiHeader]);
            if (pcName[uiLength - 1] != '\0' || std::strlen(pcName) != uiLength - 1)
                return nullptr;
            poChunk->m_bHasName = true;
            poChunk->m_strName.assign(pcName, uiLength - 1);
            uiHeader += uiLength;
        }
        else if (uiFlag != 0)
            return nullptr;
        for (; uiHeader % 4 != 0; ++uiHeader)
            if (uiHeader >= uiSize - 4 || m_acBytes[_uiPos + uiHeader] != 0)
                return nullptr;
        if (uiHeader + 4 > uiSize - 4 || fnWord(m_acBytes, _uiPos + uiHeader) != Chk_Separator)
            return nullptr;
        if (!m_fn_bBody(_uiPos + uiHeader + 4, uiEnd, _iDepth, poChunk.get()))
            return nullptr;
        return poChunk;
    }

private:
    // The body from _uiPos to _uiEnd: chunks and arrays where they stand, payload between them.
    // Its bytes must end on a word (the writer pads), which is checked by the caller's size.
    bool m_fn_bBody(std::size_t _uiPos, std::size_t _uiEnd, int _iDepth, SMshSourceChunk* _poChunk)
    {
        std::vector<BYTE> acPayload;
        auto fnFlush = [&] {
            if (acPayload.empty())
                return;
            SMshSourcePiece oPiece;
            oPiece.m_acBytes = std::move(acPayload);
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            acPayload.clear();
        };
        while (_uiPos < _uiEnd)
        {
            if (_uiPos + 4 <= _uiEnd)
            {
                const DWORD uiWord = fnWord(m_acBytes, _uiPos);
                if (uiWord == Chk_Begin)
                    if (auto poChild = m_fn_poChunk(_uiPos, _uiEnd, _iDepth + 1))
                    {
                        fnFlush();
                        _uiPos += fnWord(m_acBytes, _uiPos + 4);
                        SMshSourcePiece oPiece;
                        oPiece.m_eKind = SMshSourcePiece::eKind_Chunk;
                        oPiece.m_apoChunks.push_back(std::move(poChild));
                        _poChunk->m_aoBody.push_back(std::move(oPiece));
                        continue;
                    }
                if (uiWord == Chk_Array_Begin && _uiPos + 12 <= _uiEnd)
                {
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
        const std::size_t uiCount = fnWord(m_acBytes, _uiPos + 4);
        std::size_t uiPos = _uiPos + 8;
        SMshSourcePiece oPiece;
        oPiece.m_eKind = SMshSourcePiece::eKind_Array;
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            auto poChild = m_fn_poChunk(uiPos, _uiEnd, _iDepth + 1);
            if (poChild == nullptr)
                return 0;
            uiPos += fnWord(m_acBytes, uiPos + 4);
            oPiece.m_apoChunks.push_back(std::move(poChild));
        }
        if (uiPos + 4 > _uiEnd || fnWord(m_acBytes, uiPos) != Chk_Array_End)
            return 0;
        _fnFlush();
        _poChunk->m_aoBody.push_back(std::move(oPiece));
        return uiPos + 4;
    }

    // A list of values at _uiPos: a text when its bytes are characters ending at their only zero,
    // else the first end tag after a whole number of bytes per value. The position after it, 0
    // when there is none.
    template <class F>
    std::size_t m_fn_uiList(std::size_t _uiPos, std::size_t _uiEnd, SMshSourceChunk* _poChunk, F&& _fnFlush)
    {
        const std::size_t uiCount = fnWord(m_acBytes, _uiPos + 4);
        const std::size_t uiData = _uiPos + 8;
        SMshSourcePiece oPiece;
        if (uiCount > 0 && uiCount <= _uiEnd - uiData && uiData + uiCount + 4 <= _uiEnd &&
            fnWord(m_acBytes, uiData + uiCount) == Chk_Array_End && m_acBytes[uiData + uiCount - 1] == 0 &&
            std::memchr(&m_acBytes[uiData], 0, uiCount - 1) == nullptr)
        {
            oPiece.m_eKind = SMshSourcePiece::eKind_Text;
            oPiece.m_acBytes.assign(m_acBytes.begin() + static_cast<long>(uiData),
                                    m_acBytes.begin() + static_cast<long>(uiData + uiCount - 1));
            _fnFlush();
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            return uiData + uiCount + 4;
        }
        for (std::size_t uiTag = uiData; uiTag + 4 <= _uiEnd; ++uiTag)
        {
            if (fnWord(m_acBytes, uiTag) != Chk_Array_End)
                continue;
            const std::size_t uiBytes = uiTag - uiData;
            if (uiCount == 0 ? uiBytes != 0 : uiBytes == 0 || uiBytes % uiCount != 0)
                continue;
            oPiece.m_eKind = SMshSourcePiece::eKind_List;
            oPiece.m_uiCount = static_cast<std::uint32_t>(uiCount);
            oPiece.m_acBytes.assign(m_acBytes.begin() + static_cast<long>(uiData),
                                    m_acBytes.begin() + static_cast<long>(uiTag));
            _fnFlush();
            _poChunk->m_aoBody.push_back(std::move(oPiece));
            return uiTag + 4;
        }
        return 0;
    }

    const std::vector<BYTE>& m_acBytes;
};

// A name as a quoted UTF-8 string: the control characters, the bytes Windows-1252 leaves
// undefined, the quote and the backslash escaped as \xNN.
std::string fnQuote(const std::string& _strName)
{
    std::string strOut = "\"";
    for (const char c : _strName)
    {
        const auto uc = static_cast<unsigned char>(c);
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

// Whether a payload word reads best as a float: finite, of a size that geometry and colours
// take, or the negative zero. Any other word is written as a whole number.
bool fnLooksLikeFloat(DWORD _uiWord)
{
    const unsigned int uiExponent = (_uiWord >> 23) & 0xFF;
    return _uiWord == 0x80000000u || (uiExponent >= 127 - 40 && uiExponent <= 127 + 40);
}

// The words of the chunk framing, written in hex where they stand in a payload.
bool fnIsFramingWord(DWORD _uiWord)
{
    return _uiWord == Chk_Begin || _uiWord == Chk_Separator || _uiWord == Chk_End || _uiWord == Chk_Array_Begin ||
           _uiWord == Chk_Array_End || _uiWord == Chk_Compressed;
}

void fnWritePayload(const std::vector<BYTE>& _acBytes, const std::string& _strIndent, std::string& _rstrOut)
{
    std::size_t uiPos = 0;
    const std::size_t uiWords = _acBytes.size() / 4;
    while (uiPos < uiWords * 4)
    {
        // A zero reads as either kind: the line takes the kind of its first other word.
        std::size_t uiFirst = uiPos;
        while (uiFirst + 4 < uiWords * 4 && fnWord(_acBytes, uiFirst) == 0)
            uiFirst += 4;
        const bool bFloat = fnLooksLikeFloat(fnWord(_acBytes, uiFirst));
        _rstrOut += _strIndent + (bFloat ? "float" : "int");
        for (int i = 0; i < g_iWordsPerLine && uiPos < uiWords * 4; ++i, uiPos += 4)
        {
            const DWORD uiWord = fnWord(_acBytes, uiPos);
            if (uiWord != 0 && fnLooksLikeFloat(uiWord) != bFloat)
                break;
            if (fnIsFramingWord(uiWord))
            {
                char acHex[16];
                std::snprintf(acHex, sizeof acHex, " 0x%08X", static_cast<unsigned int>(uiWord));
                _rstrOut += acHex;
                continue;
            }
            char acText[32];
            std::to_chars_result oResult;
            if (bFloat)
            {
                float f;
                std::memcpy(&f, &uiWord, 4);
                oResult = std::to_chars(acText, acText + sizeof acText, f);
            }
            else
                oResult = std::to_chars(acText, acText + sizeof acText, static_cast<std::int32_t>(uiWord));
            _rstrOut += ' ';
            _rstrOut.append(acText, oResult.ptr);
        }
        _rstrOut += '\n';
    }
    for (std::size_t uiHex = uiPos; uiHex < _acBytes.size(); uiHex += g_iHexPerLine)
    {
        static constexpr char s_acHex[] = "0123456789abcdef";
        _rstrOut += _strIndent + "hex ";
        for (std::size_t i = uiHex; i < _acBytes.size() && i < uiHex + g_iHexPerLine; ++i)
        {
            _rstrOut += s_acHex[_acBytes[i] >> 4];
            _rstrOut += s_acHex[_acBytes[i] & 15];
        }
        _rstrOut += '\n';
    }
}

// A float that always reads as one: with a point or an exponent.
std::string fnFloatText(DWORD _uiWord)
{
    float f;
    std::memcpy(&f, &_uiWord, 4);
    char acText[32];
    const auto oResult = std::to_chars(acText, acText + sizeof acText, f);
    std::string strText(acText, oResult.ptr);
    if (strText.find_first_of(".en") == std::string::npos)
        strText += ".0";
    return strText;
}

// The largest value of a list written one value a line.
constexpr std::size_t g_uiMaxRowBytes = 64;

// A list's values: index triples as "short" lines, values of whole words one "row" each (a
// column is of floats when one of its words reads as a float; large whole numbers, colours
// mostly, in hex), any other as payload lines.
// _uiRowBytes, when not 0, is the size of a row the list's values are written in instead (the
// wedges of a module, counted in bytes, written one wedge a row).
void fnWriteList(const SMshSourcePiece& _roList, std::size_t _uiRowBytes, const std::string& _strIndent,
                 std::string& _rstrOut)
{
    const std::vector<BYTE>& racBytes = _roList.m_acBytes;
    const std::size_t uiValue = _uiRowBytes != 0 && racBytes.size() % _uiRowBytes == 0 ? _uiRowBytes
                                : _roList.m_uiCount == 0                                 ? 0
                                                         : racBytes.size() / _roList.m_uiCount;
    if (uiValue == 6)
    {
        for (std::size_t uiPos = 0; uiPos < racBytes.size(); uiPos += 6)
        {
            _rstrOut += _strIndent + "short";
            for (std::size_t i = uiPos; i < uiPos + 6; i += 2)
                _rstrOut += " " + std::to_string(racBytes[i] | racBytes[i + 1] << 8);
            _rstrOut += '\n';
        }
        return;
    }
    if (uiValue == 0 || uiValue % 4 != 0 || uiValue > g_uiMaxRowBytes)
    {
        fnWritePayload(racBytes, _strIndent, _rstrOut);
        return;
    }
    std::vector<bool> abFloat(uiValue / 4, false);
    for (std::size_t uiPos = 0; uiPos < racBytes.size(); uiPos += 4)
    {
        const DWORD uiWord = fnWord(racBytes, uiPos);
        if (uiWord != 0 && fnLooksLikeFloat(uiWord))
            abFloat[(uiPos % uiValue) / 4] = true;
    }
    for (std::size_t uiPos = 0; uiPos < racBytes.size(); uiPos += uiValue)
    {
        _rstrOut += _strIndent + "row";
        for (std::size_t i = 0; i < uiValue / 4; ++i)
        {
            const DWORD uiWord = fnWord(racBytes, uiPos + 4 * i);
            _rstrOut += ' ';
            if (abFloat[i])
                _rstrOut += fnFloatText(uiWord);
            else if (uiWord > 0xFFFFFFu)
            {
                char acHex[16];
                std::snprintf(acHex, sizeof acHex, "0x%08X", static_cast<unsigned int>(uiWord));
                _rstrOut += acHex;
            }
            else
                _rstrOut += std::to_string(uiWord);
        }
        _rstrOut += '\n';
    }
}

// The first whole number of a chunk's payload; -1 when it has none.
std::int64_t fnFirstInt(const SMshSourceChunk& _roChunk)
{
    for (const SMshSourcePiece& roPiece : _roChunk.m_aoBody)
        if (roPiece.m_eKind == SMshSourcePiece::eKind_Bytes && roPiece.m_acBytes.size() >= 4)
            return fnWord(roPiece.m_acBytes, 0);
    return -1;
}

// The size of a module's wedges when all its elements share one wedge format; 0 otherwise.
std::size_t fnModuleWedgeBytes(const SMshSourceChunk& _roModule)
{
    std::int64_t iFormat = -1;
    for (const SMshSourcePiece& roPiece : _roModule.m_aoBody)
    {
        if (roPiece.m_eKind != SMshSourcePiece::eKind_Chunk || roPiece.m_apoChunks[0]->m_uiId != 209)
            continue;
        for (const SMshSourcePiece& roArray : roPiece.m_apoChunks[0]->m_aoBody)
            for (const auto& poElement : roArray.m_apoChunks)
                for (const SMshSourcePiece& roField : poElement->m_aoBody)
                {
                    if (roField.m_eKind != SMshSourcePiece::eKind_Chunk || roField.m_apoChunks[0]->m_uiId != 37)
                        continue;
                    const std::int64_t iElementFormat = fnFirstInt(*roField.m_apoChunks[0]);
                    if (iElementFormat < 0 || iElementFormat > MSH_WEDGE_UV + MSH_WEDGE_COLOR + MSH_WEDGE_NORMAL ||
                        (iFormat >= 0 && iElementFormat != iFormat))
                        return 0;
                    iFormat = iElementFormat;
                }
    }
    return iFormat < 0 ? 0 : static_cast<std::size_t>(Msh_fnGetWedgeSize(static_cast<int>(iFormat)));
}

void fnWriteChunk(const SMshSourceChunk& _roChunk, const char* _szParent, int _iDepth, std::string& _rstrOut,
                  std::size_t _uiRowBytes = 0)
{
    const std::string strIndent(static_cast<std::size_t>(_iDepth) * 2, ' ');
    const SChunkName* poName = fnChunkName(_szParent, _roChunk.m_uiId);
    const char* szKind = poName != nullptr ? poName->m_szKind : "";
    _rstrOut += strIndent + (poName != nullptr ? std::string(poName->m_szKeyword) : "chunk " + std::to_string(_roChunk.m_uiId));
    if (_roChunk.m_bHasName)
        _rstrOut += " " + fnQuote(_roChunk.m_strName);
    _rstrOut += '\n';
    const std::string strInner = strIndent + "  ";
    for (const SMshSourcePiece& roPiece : _roChunk.m_aoBody)
        switch (roPiece.m_eKind)
        {
        case SMshSourcePiece::eKind_Bytes: fnWritePayload(roPiece.m_acBytes, strInner, _rstrOut); break;
        case SMshSourcePiece::eKind_Chunk:
        {
            const SMshSourceChunk& roChild = *roPiece.m_apoChunks[0];
            const bool bModuleWedges = std::string_view(szKind) == "module" && roChild.m_uiId == 212;
            fnWriteChunk(roChild, szKind, _iDepth + 1, _rstrOut, bModuleWedges ? fnModuleWedgeBytes(_roChunk) : 0);
            break;
        }
        case SMshSourcePiece::eKind_Text:
            _rstrOut += strInner + "text " + fnQuote(std::string(roPiece.m_acBytes.begin(), roPiece.m_acBytes.end())) + '\n';
            break;
        case SMshSourcePiece::eKind_List:
            _rstrOut += strInner + "list " + std::to_string(roPiece.m_uiCount) + '\n';
            fnWriteList(roPiece, _uiRowBytes, strInner + "  ", _rstrOut);
            _rstrOut += strInner + "end\n";
            break;
        case SMshSourcePiece::eKind_Array:
            _rstrOut += strInner + "array " + std::to_string(roPiece.m_apoChunks.size()) + '\n';
            for (const auto& poChild : roPiece.m_apoChunks)
                fnWriteChunk(*poChild, szKind, _iDepth + 2, _rstrOut);
            _rstrOut += strInner + "end\n";
            break;
        }
    _rstrOut += strIndent + "end\n";
}

// The source reader: one line at a time, a stack of the open chunks and arrays.
class CSourceReader
{
public:
    CSourceReader(std::string_view _oText, const std::string& _strLabel, std::string* _pstrError)
        : m_oText(_oText), m_strLabel(_strLabel), m_pstrError(_pstrError)
    {
    }

    std::unique_ptr<SMshSourceChunk> m_fn_poRead()
    {
        std::size_t uiStart = 0;
        while (uiStart <= m_oText.size())
        {
            std::size_t uiEnd = m_oText.find('\n', uiStart);
            if (uiEnd == std::string_view::npos)
                uiEnd = m_oText.size();
            ++m_iLine;
            m_oLine = m_oText.substr(uiStart, uiEnd - uiStart);
            if (!m_oLine.empty() && m_oLine.back() == '\r')
                m_oLine.remove_suffix(1);
            m_uiPos = 0;
            if (!m_fn_bLine())
                return nullptr;
            if (uiEnd == m_oText.size())
                break;
            uiStart = uiEnd + 1;
        }
        if (!m_aoOpen.empty())
        {
            m_uiPos = m_oLine.size();
            m_fn_bFail(m_aoOpen.back().m_poArray != nullptr  ? "the array is not closed by \"end\""
                       : m_aoOpen.back().m_poList != nullptr ? "the list is not closed by \"end\""
                                                             : "the chunk is not closed by \"end\"");
            return nullptr;
        }
        if (m_poRoot == nullptr)
        {
            m_fn_bFail("no root chunk");
            return nullptr;
        }
        return std::move(m_poRoot);
    }

private:
    // An open chunk, or an open array with its announced count and where it was opened.
    struct SOpen
    {
        SMshSourceChunk* m_poChunk = nullptr;
        SMshSourcePiece* m_poArray = nullptr;
        SMshSourcePiece* m_poList = nullptr;
        const char* m_szKind = "";
        std::size_t m_uiCount = 0;
        int m_iLine = 0;
        std::size_t m_uiColumn = 0;
    };

    bool m_fn_bFail(const std::string& _strWhy)
    {
        *m_pstrError = m_strLabel + ":" + std::to_string(m_iLine) + ":" +
                       std::to_string(Plat_fnUtf8Column(m_oLine, m_uiPos)) + ": " + _strWhy;
        return false;
    }

    void m_fn_vSkipSpace()
    {
        while (m_uiPos < m_oLine.size() && (m_oLine[m_uiPos] == ' ' || m_oLine[m_uiPos] == '\t'))
            ++m_uiPos;
    }
    bool m_fn_bAtEnd()
    {
        m_fn_vSkipSpace();
        return m_uiPos >= m_oLine.size() || m_oLine[m_uiPos] == '#';
    }
    std::string_view m_fn_oWord()
    {
        m_fn_vSkipSpace();
        const std::size_t uiStart = m_uiPos;
        while (m_uiPos < m_oLine.size() && m_oLine[m_uiPos] != ' ' && m_oLine[m_uiPos] != '\t')
            ++m_uiPos;
        return m_oLine.substr(uiStart, m_uiPos - uiStart);
    }

    bool m_fn_bLine()
    {
        if (m_fn_bAtEnd())
            return true;
        const std::size_t uiKeyword = m_uiPos;
        const std::string_view oKeyword = m_fn_oWord();
        if (!m_bHeaderRead)
        {
            m_bHeaderRead = true;
            if (oKeyword != "vzmsh" || m_fn_oWord() != "1" || !m_fn_bAtEnd())
            {
                m_uiPos = uiKeyword;
                return m_fn_bFail("the source must begin with \"vzmsh 1\"");
            }
            return true;
        }
        if (oKeyword == "chunk")
            return m_fn_bOpenChunk(nullptr, uiKeyword);
        if (oKeyword == "array" || oKeyword == "list")
            return m_fn_bOpenArray(oKeyword == "list", uiKeyword);
        if (oKeyword == "text")
            return m_fn_bText(uiKeyword);
        if (oKeyword == "end")
            return m_fn_bClose(uiKeyword);
        if (oKeyword == "int" || oKeyword == "float" || oKeyword == "hex" || oKeyword == "row" || oKeyword == "short")
            return m_fn_bPayload(oKeyword, uiKeyword);
        if (const SChunkName* poName = fnChunkByKeyword(m_fn_szKind(), oKeyword))
            return m_fn_bOpenChunk(poName, uiKeyword);
        m_uiPos = uiKeyword;
        return m_fn_bFail("unknown keyword \"" + std::string(oKeyword) + "\"" +
                          (*m_fn_szKind() != '\0' ? " in " + std::string(m_fn_szKind()) : std::string()));
    }

    // The chunk whose body the next line adds to; null, reported, when none is open or the
    // innermost is an array.
    SMshSourceChunk* m_fn_poBody(std::size_t _uiKeyword, const char* _szWhat)
    {
        if (m_aoOpen.empty() || m_aoOpen.back().m_poChunk == nullptr)
        {
            m_uiPos = _uiKeyword;
            m_fn_bFail(std::string(_szWhat) + (m_aoOpen.empty()                        ? " outside any chunk"
                                               : m_aoOpen.back().m_poArray != nullptr ? " inside an array, which holds chunks only"
                                                                                      : " inside a list, which holds values only"));
            return nullptr;
        }
        return m_aoOpen.back().m_poChunk;
    }

    // Where a payload line's bytes go: the innermost list, else the innermost chunk's payload.
    std::vector<BYTE>* m_fn_pacPayload(std::size_t _uiKeyword)
    {
        if (!m_aoOpen.empty() && m_aoOpen.back().m_poList != nullptr)
            return &m_aoOpen.back().m_poList->m_acBytes;
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, "a payload line");
        if (poChunk == nullptr)
            return nullptr;
        if (poChunk->m_aoBody.empty() || poChunk->m_aoBody.back().m_eKind != SMshSourcePiece::eKind_Bytes)
            poChunk->m_aoBody.emplace_back();
        return &poChunk->m_aoBody.back().m_acBytes;
    }

    bool m_fn_bText(std::size_t _uiKeyword)
    {
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, "a text");
        if (poChunk == nullptr)
            return false;
        m_fn_vSkipSpace();
        if (m_uiPos >= m_oLine.size() || m_oLine[m_uiPos] != '"')
            return m_fn_bFail("missing quoted text");
        std::string strText;
        if (!m_fn_bString(&strText))
            return false;
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after the text");
        SMshSourcePiece oPiece;
        oPiece.m_eKind = SMshSourcePiece::eKind_Text;
        oPiece.m_acBytes.assign(strText.begin(), strText.end());
        poChunk->m_aoBody.push_back(std::move(oPiece));
        return true;
    }

    // The kind of the chunk whose children the next line opens ("" for the root and the
    // children of chunks the table does not name).
    const char* m_fn_szKind() const { return m_aoOpen.empty() ? "" : m_aoOpen.back().m_szKind; }

    // A chunk line: "chunk <id>" or the chunk's keyword, then its name when it has one.
    bool m_fn_bOpenChunk(const SChunkName* _poName, std::size_t _uiKeyword)
    {
        auto poChunk = std::make_unique<SMshSourceChunk>();
        if (_poName == nullptr)
        {
            const std::size_t uiField = (m_fn_vSkipSpace(), m_uiPos);
            const std::string_view oField = m_fn_oWord();
            if (oField.empty())
                return m_fn_bFail("missing chunk id");
            std::uint32_t uiId = 0;
            const auto oResult = std::from_chars(oField.data(), oField.data() + oField.size(), uiId);
            if (oResult.ec != std::errc() || oResult.ptr != oField.data() + oField.size())
            {
                m_uiPos = uiField;
                return m_fn_bFail("malformed chunk id \"" + std::string(oField) + "\"");
            }
            poChunk->m_uiId = uiId;
            _poName = fnChunkName(m_fn_szKind(), uiId);
        }
        else
            poChunk->m_uiId = _poName->m_uiId;
        const char* szKind = _poName != nullptr ? _poName->m_szKind : "";
        m_fn_vSkipSpace();
        if (m_uiPos < m_oLine.size() && m_oLine[m_uiPos] == '"')
        {
            if (!m_fn_bString(&poChunk->m_strName))
                return false;
            poChunk->m_bHasName = true;
        }
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after the chunk");
        SMshSourceChunk* poOpened = poChunk.get();
        if (!m_aoOpen.empty() && m_aoOpen.back().m_poList != nullptr)
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("a chunk inside a list, which holds values only");
        }
        if (m_aoOpen.empty())
        {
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
            SMshSourcePiece oPiece;
            oPiece.m_eKind = SMshSourcePiece::eKind_Chunk;
            oPiece.m_apoChunks.push_back(std::move(poChunk));
            m_aoOpen.back().m_poChunk->m_aoBody.push_back(std::move(oPiece));
        }
        SOpen oOpen;
        oOpen.m_poChunk = poOpened;
        oOpen.m_szKind = szKind;
        m_aoOpen.push_back(oOpen);
        return true;
    }

    bool m_fn_bOpenArray(bool _bList, std::size_t _uiKeyword)
    {
        SMshSourceChunk* poChunk = m_fn_poBody(_uiKeyword, _bList ? "a list" : "an array");
        if (poChunk == nullptr)
            return false;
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
        SMshSourcePiece oPiece;
        oPiece.m_eKind = _bList ? SMshSourcePiece::eKind_List : SMshSourcePiece::eKind_Array;
        oPiece.m_uiCount = uiCount;
        poChunk->m_aoBody.push_back(std::move(oPiece));
        SOpen oOpen;
        (_bList ? oOpen.m_poList : oOpen.m_poArray) = &poChunk->m_aoBody.back();
        oOpen.m_szKind = m_fn_szKind();
        oOpen.m_uiCount = uiCount;
        oOpen.m_iLine = m_iLine;
        oOpen.m_uiColumn = uiField;
        m_aoOpen.push_back(oOpen);
        return true;
    }

    bool m_fn_bClose(std::size_t _uiKeyword)
    {
        if (!m_fn_bAtEnd())
            return m_fn_bFail("unexpected text after \"end\"");
        if (m_aoOpen.empty())
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("\"end\" without an open chunk or array");
        }
        const SOpen& roOpen = m_aoOpen.back();
        if (roOpen.m_poArray != nullptr && roOpen.m_poArray->m_apoChunks.size() != roOpen.m_uiCount)
        {
            m_uiPos = _uiKeyword;
            return m_fn_bFail("the array announces " + std::to_string(roOpen.m_uiCount) + " chunks and holds " +
                              std::to_string(roOpen.m_poArray->m_apoChunks.size()) + " (opened at line " +
                              std::to_string(roOpen.m_iLine) + ")");
        }
        if (roOpen.m_poList != nullptr)
        {
            const std::size_t uiBytes = roOpen.m_poList->m_acBytes.size();
            if (roOpen.m_uiCount == 0 ? uiBytes != 0 : uiBytes == 0 || uiBytes % roOpen.m_uiCount != 0)
            {
                m_uiPos = _uiKeyword;
                return m_fn_bFail("the list announces " + std::to_string(roOpen.m_uiCount) + " values and holds " +
                                  std::to_string(uiBytes) + " bytes, not as many bytes for each (opened at line " +
                                  std::to_string(roOpen.m_iLine) + ")");
            }
        }
        m_aoOpen.pop_back();
        return true;
    }

    bool m_fn_bPayload(std::string_view _oKeyword, std::size_t _uiKeyword)
    {
        std::vector<BYTE>* pacBytes = m_fn_pacPayload(_uiKeyword);
        if (pacBytes == nullptr)
            return false;
        std::vector<BYTE>& racBytes = *pacBytes;
        while (!m_fn_bAtEnd())
        {
            const std::size_t uiField = m_uiPos;
            const std::string_view oField = m_fn_oWord();
            const char* pcFirst = oField.data();
            const char* pcLast = oField.data() + oField.size();
            if (_oKeyword == "hex")
            {
                for (std::size_t i = 0; i < oField.size(); i += 2)
                {
                    unsigned int uiByte = 0;
                    const auto oResult = std::from_chars(pcFirst + i, pcFirst + std::min(i + 2, oField.size()), uiByte, 16);
                    if (i + 2 > oField.size() || oResult.ec != std::errc() || oResult.ptr != pcFirst + i + 2)
                    {
                        m_uiPos = uiField + i;
                        return m_fn_bFail("malformed hex byte");
                    }
                    racBytes.push_back(static_cast<BYTE>(uiByte));
                }
                continue;
            }
            if (_oKeyword == "short")
            {
                std::int32_t iValue = 0;
                const auto oResult = std::from_chars(pcFirst, pcLast, iValue);
                if (oResult.ec != std::errc() || oResult.ptr != pcLast || iValue < INT16_MIN || iValue > UINT16_MAX)
                {
                    m_uiPos = uiField;
                    return m_fn_bFail("malformed 16-bit whole number \"" + std::string(oField) + "\"");
                }
                racBytes.push_back(static_cast<BYTE>(iValue & 0xFF));
                racBytes.push_back(static_cast<BYTE>((iValue >> 8) & 0xFF));
                continue;
            }
            DWORD uiWord = 0;
            // In a row each value says its kind: a float has a point, an exponent or is inf or nan.
            const bool bFloat = _oKeyword == "float" ||
                                (_oKeyword == "row" && oField.find_first_of(".eEn") != std::string_view::npos &&
                                 !(oField.size() > 2 && oField[0] == '0' && (oField[1] == 'x' || oField[1] == 'X')));
            if (bFloat)
            {
                float f = 0.0f;
                const auto oResult = std::from_chars(pcFirst, pcLast, f);
                if (oResult.ec != std::errc() || oResult.ptr != pcLast)
                {
                    m_uiPos = uiField;
                    return m_fn_bFail("malformed float \"" + std::string(oField) + "\"");
                }
                std::memcpy(&uiWord, &f, 4);
            }
            else
            {
                std::int64_t iValue = 0;
                const bool bHex = oField.size() > 2 && oField[0] == '0' && (oField[1] == 'x' || oField[1] == 'X');
                const auto oResult = std::from_chars(pcFirst + (bHex ? 2 : 0), pcLast, iValue, bHex ? 16 : 10);
                if (oResult.ec != std::errc() || oResult.ptr != pcLast || iValue < INT32_MIN || iValue > UINT32_MAX)
                {
                    m_uiPos = uiField;
                    return m_fn_bFail("malformed 32-bit whole number \"" + std::string(oField) + "\"");
                }
                uiWord = static_cast<DWORD>(iValue);
            }
            for (int i = 0; i < 4; ++i)
                racBytes.push_back(static_cast<BYTE>(uiWord >> (8 * i)));
        }
        return true;
    }

    // A quoted name at the position, in Windows-1252.
    bool m_fn_bString(std::string* _pstrOut)
    {
        ++m_uiPos;
        std::string strUtf8;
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
            if (!fnConvert(uiRun))
                return false;
            unsigned int uiByte = 0;
            const char* pcHex = m_oLine.data() + m_uiPos + 2;
            if (m_uiPos + 4 > m_oLine.size() || m_oLine[m_uiPos + 1] != 'x' ||
                std::from_chars(pcHex, pcHex + 2, uiByte, 16).ptr != pcHex + 2 || uiByte == 0)
                return m_fn_bFail("malformed escape: a name escapes a byte as \\xNN (not \\x00)");
            *_pstrOut += static_cast<char>(uiByte);
            m_uiPos += 4;
            uiRun = m_uiPos;
        }
        if (m_uiPos >= m_oLine.size())
            return m_fn_bFail("the name is not closed by '\"'");
        if (!fnConvert(uiRun))
            return false;
        ++m_uiPos;
        return true;
    }

    std::string_view m_oText;
    const std::string& m_strLabel;
    std::string* m_pstrError;
    std::string_view m_oLine;
    std::size_t m_uiPos = 0;
    int m_iLine = 0;
    // Whether the first line, "vzmsh 1", was read.
    bool m_bHeaderRead = false;
    std::unique_ptr<SMshSourceChunk> m_poRoot;
    std::vector<SOpen> m_aoOpen;
};

} // namespace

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
    std::string strOut = "vzmsh 1\n";
    fnWriteChunk(_roRoot, "", 0, strOut);
    return strOut;
}

std::unique_ptr<SMshSourceChunk> Msh_fnReadSource(std::string_view _oText, const std::string& _strLabel,
                                                  std::string* _pstrError)
{
    CSourceReader oReader(_oText, _strLabel, _pstrError);
    return oReader.m_fn_poRead();
}

void Msh_fnSaveChunks(const SMshSourceChunk& _roRoot, Chk_CSave& _roSave)
{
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
            _roSave.vOpenArray(uiLength + 1);
            _roSave.vWrite(roPiece.m_acBytes.data(), uiLength);
            const BYTE cZero = 0;
            _roSave.vWrite(&cZero, 1);
            _roSave.vCloseArray();
            break;
        }
        case SMshSourcePiece::eKind_List:
            _roSave.vOpenArray(roPiece.m_uiCount);
            _roSave.vWrite(roPiece.m_acBytes.data(), static_cast<unsigned int>(roPiece.m_acBytes.size()));
            _roSave.vCloseArray();
            break;
        case SMshSourcePiece::eKind_Array:
            _roSave.vOpenArray(static_cast<unsigned int>(roPiece.m_apoChunks.size()));
            for (const auto& poChild : roPiece.m_apoChunks)
                Msh_fnSaveChunks(*poChild, _roSave);
            _roSave.vCloseArray();
            break;
        }
    _roSave.vCloseChunk(_roRoot.m_uiId);
}
