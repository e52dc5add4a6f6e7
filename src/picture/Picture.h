// Pic_CPicture, the reader and writer of the picture files that textures, menu sprites and
// sprite maps are made from (Pic_CTGA for TGA and its packed ".ctz" form, Pic_CBMP for BMP),
// with the load options record that asks for processing and receives the sizes.
//
// Every reader delivers 32-bit pixels 0xAARRGGBB (bytes blue, green, red, alpha in memory),
// rows from the bottom of the picture upwards, into a buffer the caller owns. Files are
// untrusted: a count they announce is checked against the bytes they hold, and a picture that
// cannot be read is replaced by the placeholder picture of the installation's root folder.
#pragma once

#include "core/memory/MemBlock.h"
#include "core/tools/StringTool.h"

#include <cstdint>

class C_File;
class Pic_CFileSource;

// What a load does besides reading, and what it tells about the picture. Every field is 32 bits,
// in this order.
struct Pic_CLoadOptions
{
    std::uint32_t m_uiBPP = 0;            // out: bits per pixel of the file
    std::uint32_t m_uiColorReduction = 1; // in: 1 keep 32 bits; 4 A4R4G4B4; 8 A1R5G5B5; 16 R5G6B5
    std::uint32_t m_uiWidth = 0;          // out: width after the mip halvings
    std::uint32_t m_uiHeight = 0;         // out: height after the mip halvings
    std::uint32_t m_uiWidthLog2 = 0;      // out: floor of log2 of m_uiWidth (0 below 2)
    std::uint32_t m_uiHeightLog2 = 0;     // out: floor of log2 of m_uiHeight
    std::uint32_t m_uiOriginalWidth = 0;  // out: width in the file
    std::uint32_t m_uiOriginalHeight = 0; // out: height in the file
    std::uint32_t m_bHasMipFiles = 0;     // out (m_fn_eGetInfo): separate mip-level files exist
    std::uint32_t m_uiMipHalvings = 0;    // in: how many times the picture is halved after loading
    std::uint32_t m_uiReserved = 0;
    std::uint32_t m_bSkipEdgeCopy = 0; // in: 0 copies the outer rows and columns inwards before a halving
    float m_fHue = -1.0f;              // in: hue in degrees for recolouring; -1 none
    float m_fSaturation = -1.0f;       // in: saturation for recolouring (0..1)
    float m_fLightness = -1.0f;        // in: lightness offset for recolouring
};

// Format codes of m_fn_eGetFormat.
enum Pic_EFormat
{
    Pic_eFormat_32 = 0,
    Pic_eFormat_24 = 1,
    Pic_eFormat_16 = 2,
    Pic_eFormat_8 = 3, // paletted
    Pic_eFormat_Unknown = 4,
};

// Save formats: a buffer of 32-bit pixels, of 3-byte pixels (BMP only), or of R5G6B5 values in
// its first half.
enum Pic_ESaveFormat
{
    Pic_eSaveFormat_32 = 0,
    Pic_eSaveFormat_24 = 1,
    Pic_eSaveFormat_16 = 2,
};

// What a load or a save did.
enum Pic_EResult
{
    Pic_eResult_OK = 0,
    Pic_eResult_Placeholder = 1, // the picture could not be read: the placeholder's pixels were delivered
    Pic_eResult_Failed = 2,      // no pixels delivered, or nothing written
};

// A picture the readers load: at most this many pixels.
constexpr std::uint32_t PIC_MAX_PIXELS = 1024 * 1024;
// The largest side a picture is saved with without a report (D_PIC_TgaWidthMax and the others).
constexpr int PIC_SAVE_SIDE_MAX = 4096;

// 1 for n below 2 and for every power of two up to 2^30; 0 otherwise.
std::uint32_t fn_uiIsPowerOfTwo(std::uint32_t _uiValue);

class Pic_CPicture
{
public:
    // Opens the reader's memory block, "Picture block" (1 MB, with free lists).
    Pic_CPicture();
    virtual ~Pic_CPicture() = default;

    Pic_CPicture(const Pic_CPicture&) = delete;
    Pic_CPicture& operator=(const Pic_CPicture&) = delete;

    // The location of a name is the file layer's (0 the name as given, 1 under the root
    // folder, 2 in memory).

    // Fills the sizes and bits per pixel of the record (which may be null).
    virtual Pic_EResult m_fn_eGetInfo(const char* _szFileName, int _iLocation, Pic_CLoadOptions* _poOptions) = 0;
    // Loads the picture into _p_ui32ColorBuf, which holds at least _ui32MaxWidth ×
    // _ui32MaxHeight pixels, or PIC_MAX_PIXELS when a maximum is 0. A maximum of 0 sets no
    // limit; _eVerifPowerOf2 reports sizes that are not powers of two. The options record, the
    // mip level (in and out) and the list file that missing names are written to may be null.
    virtual Pic_EResult m_fn_eLoad(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                                   std::uint32_t _ui32MaxWidth, std::uint32_t _ui32MaxHeight, int _eVerifPowerOf2,
                                   int _iUnused, Pic_CLoadOptions* _poOptions, int* _piMipLevel, C_File* _poListFile) = 0;
    // Writes the buffer's rows in their order. A save is written beside the file and moved over
    // it once whole.
    virtual Pic_EResult m_fn_eSave(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                   int _iHeight, int _iFormat) = 0;
    // Writes the buffer's rows from the last to the first, so that a top-down buffer makes a
    // bottom-up file. The base writes nothing.
    virtual Pic_EResult m_fn_eSaveFlipped(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                                          int _iWidth, int _iHeight, int _iFormat);
    // The file's Pic_EFormat.
    virtual int m_fn_eGetFormat(const char* _szFileName, int _iLocation) = 0;
    // 1 when every alpha of the picture is 0 or 255 (or the file cannot be opened), else 0.
    virtual int m_fn_bHasBinaryAlpha(const char* _szFileName, int _iLocation) = 0;

    Mem_CBlock* m_fn_poGetBlock() { return &m_oBlock; }

protected:
    // What a load asks of the pixels.
    struct SLoadRequest
    {
        std::uint32_t* m_p_ui32ColorBuf;
        std::uint32_t m_uiMaxWidth;
        std::uint32_t m_uiMaxHeight;
        int m_eVerifPowerOf2;
        Pic_CLoadOptions* m_poOptions;
    };
    // How reading an open file went: pixels delivered, refused (no pixels: the size limits, an
    // unknown depth), or damaged (the file holds less than it announces).
    enum ERead
    {
        ERead_OK,
        ERead_Refused,
        ERead_Damaged,
    };
    // Reads the picture of an open source into the request's buffer, reporting every fault.
    virtual ERead m_fn_eReadPixels(Pic_CFileSource& _roSource, const char* _szFileName, const SLoadRequest& _roRequest) = 0;
    // The checks every load starts with: a name and a buffer. False, reported, without either.
    static bool s_fn_bCheckLoadArguments(const char* _szFileName, const std::uint32_t* _p_ui32ColorBuf);
    // The refusals of a load (stop without pixels), reported: more than PIC_MAX_PIXELS, or a side
    // above its non-zero maximum.
    static bool s_fn_bCheckSizes(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const SLoadRequest& _roRequest);
    // Reports the sides that are not powers of two when the request asks; the load goes on.
    static void s_fn_vCheckPowerOfTwo(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const SLoadRequest& _roRequest);
    // Opens the plain file a query reads; false, with "File not found." reported, when it does
    // not open or has no name.
    bool m_fn_bOpenForQuery(Pic_CFileSource& _roSource, const char* _szFileName, int _iLocation);
    // The texts of a format's save checks.
    struct SSaveTexts
    {
        const char* m_szWidthTooBig;
        const char* m_szWidthCondition;
        const char* m_szHeightTooBig;
        const char* m_szHeightCondition;
    };
    // The checks every save starts with, reported: a name, a buffer, positive sides within the
    // format's usual limit of 4096. False for what cannot be written at all (no name, no buffer,
    // a negative side); a side of 0 or above the limit is written after its report.
    static bool s_fn_bCheckSaveArguments(const char* _szFileName, const std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                         int _iHeight, const SSaveTexts& _roTexts);
    // Reads the picture of the source when it is open; a damaged one, or none, is replaced by
    // the placeholder _szPlaceholder under the root folder (_szNotFound reported when it is
    // missing too).
    Pic_EResult m_fn_eReadOrPlaceholder(Pic_CFileSource& _roSource, const char* _szFileName,
                                        const SLoadRequest& _roRequest, const char* _szPlaceholder,
                                        const char* _szNotFound);

    Mem_CBlock m_oBlock;
    CStringTool m_oStringTool;
};
