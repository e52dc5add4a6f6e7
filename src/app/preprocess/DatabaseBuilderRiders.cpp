// The riders of the pre-process: skins and texture extras, the names and photos a team's
// licence gives, the equipment names and selections, ages, short names and contracts, and the
// checks of countries, probabilities, contracts and potentials.
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "picture/TgaPicture.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Skins ----------------------------------------------------------------------------------
constexpr int g_aiSkins[] = {753, 750, 754, 752, 751};
// The weight tables below run parallel to g_aiSkins: entry j of a table is the weight of
// g_aiSkins[j]. Reordering the skins without reordering the three tables would hand each weight to
// another skin. The count is taken from the array, and a static_assert further down ties it to the
// header's s_iNumSkins.
constexpr int g_iNumSkins = static_cast<int>(std::size(g_aiSkins));
// The entries are compared with DYN_cyclist_fkIDcountry. A country in neither group takes
// g_afSkinWeightsOther. Group A is searched first, so it would win if a key stood in both lists.
constexpr int g_aiSkinGroupA[] = {1, 23, 25, 29, 45, 46, 56, 59, 62};
constexpr int g_aiSkinGroupB[] = {4, 10, 18, 19, 22, 31, 32, 35, 37, 38, 44, 47, 54};
// Only the proportions count, since the weights are divided by their sum before use. Here the sum
// is 10, which gives shares of 0, 0.1, 0.1, 0.5 and 0.3; the next table sums to 23.
constexpr float g_afSkinWeightsA[g_iNumSkins] = {0, 1, 1, 5, 3};
constexpr float g_afSkinWeightsB[g_iNumSkins] = {3, 10, 8, 1, 1};
constexpr float g_afSkinWeightsOther[g_iNumSkins] = {1, 1, 1, 1, 1};
constexpr int g_aiTextureExtras[] = {755, 756, 757, 758};
// Percent of the riders without an extra who get one.
constexpr int g_iExtraPercent = 30;

// ---- Photos ---------------------------------------------------------------------------------
constexpr int g_iDefaultPhoto = 74;
// The largest photo the pre-process rewrites: 512 KB of 32-bit pixels.
constexpr std::uint32_t g_uiMaxPhotoPixels = 131072;
// Put before a variant's relative path, so the mirror tree repeats the photo folders beside the
// working folder.
constexpr const char* g_szPhotoMirror = "../PreProcess/";

// ---- Equipment ------------------------------------------------------------------------------
constexpr int g_iDefaultFrame = 91;
constexpr int g_iDefaultHelmet = 119;
constexpr int g_iDefaultWheel = 96;
constexpr int g_iFirstDefaultHead = 73;
// The default heads are consecutive equipment keys, here 73 to 80. Changing the first key or the
// count needs equipment rows of type "head" for the whole range.
constexpr int g_iNumDefaultHeads = 8;
constexpr int g_iNumSelections = 3;

// ---- Contracts ------------------------------------------------------------------------------
constexpr int g_iMaxExtraContractYears = 2;

// The skin weights of a country, each divided by their sum; a table summing to 0 draws evenly.
std::array<float, g_iNumSkins> fnSkinWeights(int _iCountry)
{
    const float* pfWeights = g_afSkinWeightsOther;
    if (std::find(std::begin(g_aiSkinGroupA), std::end(g_aiSkinGroupA), _iCountry) != std::end(g_aiSkinGroupA))
        pfWeights = g_afSkinWeightsA;
    else if (std::find(std::begin(g_aiSkinGroupB), std::end(g_aiSkinGroupB), _iCountry) != std::end(g_aiSkinGroupB))
        pfWeights = g_afSkinWeightsB;
    return DatabaseBuilder::s_fn_afNormalizeSkinWeights(pfWeights);
}

// A draw in [0, 1) from the program's generator.
float fnDrawUnit(CRandomUnique& _roRandom)
{
    // The 1 is added after the conversion to float, so a generator whose maximum is the largest
    // value of its integer type does not wrap to 0 in the divisor.
    return static_cast<float>(_roRandom.m_fn_uiNext()) / (static_cast<float>(_roRandom.m_fn_uiGetMax()) + 1.0f);
}

// ---- Names ----------------------------------------------------------------------------------
constexpr char32_t g_cFirstKatakana = 0x30A1;
constexpr char32_t g_cLastKatakana = 0x30FA;
// One below g_cLastKatakana: 0x30FA counts as katakana and can be replaced, but it is not itself
// given as a replacement.
constexpr char32_t g_cLastFullKatakana = 0x30F9;
constexpr char32_t g_acSmallKatakana[] = {0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE};

bool fnIsSmallKatakana(char32_t _c)
{
    return std::find(std::begin(g_acSmallKatakana), std::end(g_acSmallKatakana), _c) != std::end(g_acSmallKatakana);
}

bool fnIsKatakana(char32_t _c) { return _c >= g_cFirstKatakana && _c <= g_cLastKatakana; }
bool fnIsHiragana(char32_t _c) { return _c >= 0x3040 && _c <= 0x309F; }

// The next full-size katakana, from the last back to the first.
char32_t fnNextFullKatakana(char32_t _c)
{
    // Small characters are stepped over: from 0x30A2 the next code is 0x30A3, which is small, so
    // the result is 0x30A4.
    for (char32_t c = _c + 1; c <= g_cLastFullKatakana; ++c)
        if (!fnIsSmallKatakana(c))
            return c;
    // Past the end the search starts again at the first full-size character. Both 0x30F9 and
    // 0x30FA arrive here, and as 0x30A1 is small they become 0x30A2.
    char32_t c = g_cFirstKatakana;
    while (fnIsSmallKatakana(c))
        ++c;
    return c;
}

// The code points of a text that reads as UTF-8; false (and nothing) for any other text.
bool fnDecodeUtf8(std::string_view _oText, std::vector<char32_t>* _pacOut, std::vector<std::size_t>* _puiStarts = nullptr)
{
    // Plat_fnUtf8Next moves uiPos past the character it reads, so uiStart has to be taken before
    // the call. An empty text succeeds with no characters, so a caller that reads the first one
    // must rule out empty text itself. After a failure the vectors may hold the characters read
    // before the malformed one; both callers then ignore them.
    std::size_t uiPos = 0;
    while (uiPos < _oText.size())
    {
        const std::size_t uiStart = uiPos;
        const char32_t c = Plat_fnUtf8Next(_oText, uiPos);
        // A malformed sequence gives U+FFFD for one byte; the character itself takes three.
        if (c == 0xFFFD && uiPos - uiStart != 3)
            return false;
        _pacOut->push_back(c);
        // The byte offsets run parallel to the characters: entry n is where character n begins,
        // which lets a caller cut the original bytes between two characters.
        if (_puiStarts != nullptr)
            _puiStarts->push_back(uiStart);
    }
    return true;
}

// The photo's folder and file, through its picture row and the picture's folder row.
struct SPhoto
{
    std::string m_strFolder;
    std::string m_strFile;
};

// Whether the mirror copy of a variant is missing or older than it.
bool fnMirrorIsStale(const fs::path& _oVariant, const fs::path& _oMirror)
{
    // The error_code overloads keep a file system failure from throwing. A mirror that is missing
    // or whose time cannot be read counts as stale, so the photo is made again. If the variant's
    // own time cannot be read, the answer is false and nothing is rewritten.
    std::error_code oError;
    if (!fs::exists(_oMirror, oError))
        return true;
    const auto oMirrorTime = fs::last_write_time(_oMirror, oError);
    if (oError)
        return true;
    const auto oVariantTime = fs::last_write_time(_oVariant, oError);
    // Equal times count as up to date; only a variant changed after its mirror was copied starts
    // the work again.
    return !oError && oMirrorTime < oVariantTime;
}

} // namespace

std::array<float, DatabaseBuilder::s_iNumSkins> DatabaseBuilder::s_fn_afNormalizeSkinWeights(const float* _pfWeights)
{
    // The pointer must lead to at least s_iNumSkins floats. The sum is completed before the first
    // division, and a sum of 0 gives each skin 0.2 instead of dividing by zero.
    std::array<float, s_iNumSkins> afWeights{};
    float fSum = 0.0f;
    for (int i = 0; i < s_iNumSkins; ++i)
        fSum += _pfWeights[i];
    for (int i = 0; i < s_iNumSkins; ++i)
        afWeights[i] = fSum > 0.0f ? _pfWeights[i] / fSum : 1.0f / s_iNumSkins;
    return afWeights;
}

int DatabaseBuilder::s_fn_iPickSkin(const std::array<float, s_iNumSkins>& _afWeights, float _fDraw)
{
    // Each weight passed over is taken off the draw, so the draw is measured against the running
    // total. With weights 0, 0.1, 0.1, 0.5 and 0.3, a draw of 0.45 falls to 0.35 and then to 0.25,
    // which the fourth weight covers: the result is index 3.
    for (int j = 0; j < s_iNumSkins; ++j)
    {
        if (_afWeights[j] >= _fDraw)
            return j;
        _fDraw -= _afWeights[j];
    }
    return -1;
}

// Two passes over the riders: the first fills the missing skins, the second the missing extras.
// Both draw from the same generator in row order, and riders who already have a value take no
// draw, so a change in the rows or in who has a skin also shifts the draws of the riders after
// them.
void DatabaseBuilder::m_fn_vRandomizeTextureComposition()
{
    static_assert(s_iNumSkins == g_iNumSkins);
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    if (poRiders == nullptr)
        return;
    CRandomUnique& roRandom = *fn_poGetRandom();
    DBS_CAccessor oSkin(m_poDatabase, DYN_cyclist_fkIDskin);
    DBS_CAccessor oCountry(m_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oShortName(m_poDatabase, DYN_cyclist_gene_sz_shortname);
    for (int i = 0; i < poRiders->GetNumRows(); ++i)
    {
        // Values of 1 and above count as a skin already chosen and are kept, so a second run does
        // not redraw the riders the first one filled.
        if (oSkin.iGet(EROW_Index, i) >= 1)
            continue;
        const int j = s_fn_iPickSkin(fnSkinWeights(oCountry.iGet(EROW_Index, i)), fnDrawUnit(roRandom));
        const int iNumPeaux = g_iNumSkins;
        // Only rounding leaves the draw above every weight: the last skin then.
        if (!VZ_CHECK(j < iNumPeaux && j >= 0, Basic_fnFormat("could not find skin... %s", oShortName.szGet(EROW_Index, i))))
            oSkin.iSet(EROW_Index, i, g_aiSkins[g_iNumSkins - 1]);
        else
            oSkin.iSet(EROW_Index, i, g_aiSkins[j]);
    }
    DBS_CAccessor oExtra(m_poDatabase, DYN_cyclist_fkIDskin_extra);
    for (int i = 0; i < poRiders->GetNumRows(); ++i)
    {
        if (oExtra.iGet(EROW_Index, i) != 0)
            continue;
        // The first draw decides whether the rider gets an extra, and only then does a second pick
        // which one. A rider who gets none keeps 0 and is drawn for again if the step runs again.
        if (roRandom.m_fn_iGetInt(99) < g_iExtraPercent)
            oExtra.iSet(EROW_Index, i, g_aiTextureExtras[roRandom.m_fn_iGetIntRange(0, static_cast<int>(std::size(g_aiTextureExtras)) - 1)]);
    }
}

// Tries three rules in turn and stops at the first that applies: lowercase vowel, uppercase vowel,
// katakana. The two Latin rules work on bytes, which suits UTF-8 as well, because an ASCII byte
// does not occur inside a multi-byte character.
bool DatabaseBuilder::s_fn_bVarySurname(std::string& _rstrName, const std::function<int(int, int)>& _fnDraw)
{
    static constexpr char s_acLower[] = "aeiou";
    static constexpr char s_acUpper[] = "AEIOU";
    const std::size_t uiLower = _rstrName.find_first_of(s_acLower);
    if (uiLower != std::string::npos)
    {
        const int iVowel = static_cast<int>(std::string_view(s_acLower).find(_rstrName[uiLower]));
        // A shift of 1 to 4 in a ring of five cannot land on the starting vowel. For "Muller" the
        // u is at index 4, and a draw of 2 gives 6 % 5 = 1, so the name becomes "Meller".
        _rstrName[uiLower] = s_acLower[(iVowel + _fnDraw(1, 4)) % 5];
        // Four results are not wanted as they come out, and the changed vowel is replaced by a
        // fixed one. The whole name is compared, case included, so the same letters with a capital
        // or inside a longer name do not match.
        if (_rstrName == "dikker" || _rstrName == "bitero" || _rstrName == "bittini")
            _rstrName[uiLower] = 'a';
        else if (_rstrName == "zobel")
            _rstrName[uiLower] = 'e';
        return true;
    }
    const std::size_t uiUpper = _rstrName.find_first_of(s_acUpper);
    if (uiUpper != std::string::npos)
    {
        const int iVowel = static_cast<int>(std::string_view(s_acUpper).find(_rstrName[uiUpper]));
        // The draw of 0 to 3 plus 1 is the same shift of 1 to 4 as above. "ORTS" with a draw of 0
        // goes from index 3 to 4 and becomes "URTS".
        _rstrName[uiUpper] = s_acUpper[(iVowel + _fnDraw(0, 3) + 1) % 5];
        return true;
    }
    // No Latin vowel: a name written in katakana changes one of its full-size characters.
    std::vector<char32_t> acName;
    if (!fnDecodeUtf8(_rstrName, &acName))
        return false;
    for (std::size_t i = 0; i < acName.size(); ++i)
    {
        // A small character modifies the one before it, so the pair is left together and the
        // search moves on. In 0x30AD 0x30E3 0x30CE the first is followed by a small one and the
        // second is small, so the third changes, to 0x30CF.
        if (!fnIsKatakana(acName[i]) || fnIsSmallKatakana(acName[i]) || (i + 1 < acName.size() && fnIsSmallKatakana(acName[i + 1])))
            continue;
        acName[i] = fnNextFullKatakana(acName[i]);
        std::string strName;
        for (char32_t c : acName)
            Plat_fnUtf8Append(strName, c);
        // The name is replaced only once a character has been changed, which is what leaves it
        // untouched when the method returns false.
        _rstrName = strName;
        return true;
    }
    return false;
}

// The first name decides the form: one that reads as UTF-8 is cut by characters, any other by its
// first byte. The surname is joined on unchanged in every case, and on false the output string is
// not written.
bool DatabaseBuilder::s_fn_bMakeShortName(const std::string& _strFirstName, const std::string& _strLastName, std::string* _pstrShort)
{
    if (_strFirstName.empty() || _strLastName.empty())
        return false;
    std::vector<char32_t> acFirst;
    std::vector<std::size_t> auiStarts;
    if (fnDecodeUtf8(_strFirstName, &acFirst, &auiStarts))
    {
        // The first character exists, because an empty first name has already been turned away
        // above.
        if (fnIsHiragana(acFirst[0]) || fnIsKatakana(acFirst[0]))
        {
            *_pstrShort = _strFirstName + " " + _strLastName;
            return true;
        }
        // The initial ends where the second character starts, so an accented letter of two bytes
        // is kept whole. A first name of a single character has no second start and is taken to
        // its full length.
        const std::size_t uiLength = acFirst.size() > 1 ? auiStarts[1] : _strFirstName.size();
        *_pstrShort = _strFirstName.substr(0, uiLength) + "." + _strLastName;
        return true;
    }
    // A Windows-1252 name: one byte a character.
    *_pstrShort = _strFirstName.substr(0, 1) + "." + _strLastName;
    return true;
}

// For each team its first licence settles whether the team is licensed. That answer chooses the
// text for all three names, whether the riders' surnames are varied, and which photo variant they
// get.
void DatabaseBuilder::m_fn_vInitDivision()
{
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    DBS_CTable* poLicences = m_poDatabase->GetTable(STA_licence);
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    if (poTeams == nullptr)
        return;
    DBS_CAccessor oLicensedText(m_poDatabase, STA_licence_gene_sz_licensed);
    DBS_CAccessor oUnlicensedText(m_poDatabase, STA_licence_gene_sz_unlicensed);
    DBS_CAccessor oLicensed(m_poDatabase, STA_licence_gene_i_licensed);
    const std::pair<int, int> aoNames[] = {{DYN_team_fkIDlicence_1, DYN_team_gene_sz_name},
                                           {DYN_team_fkIDlicence_2, DYN_team_gene_sz_name_2},
                                           {DYN_team_fkIDlicence_3, DYN_team_gene_sz_name_3}};
    // The riders of each team, in table order.
    std::map<int, std::vector<int>> oRidersOfTeam;
    // The riders are grouped once here, which spares a scan of the whole rider table for every
    // team. The lists hold rider keys, not row numbers, and a rider whose team has no row in the
    // team table is not visited at all by the loop below.
    DBS_CAccessor oRiderTeam(m_poDatabase, DYN_cyclist_fkIDteam);
    for (int i = 0; poRiders != nullptr && i < poRiders->GetNumRows(); ++i)
        oRidersOfTeam[oRiderTeam.iGet(EROW_Index, i)].push_back(poRiders->GetKeyFromIndex(i));

    // A photo that names no picture would be worse than none: without the default picture the
    // riders without a photo keep what they have.
    DBS_CTable* poPictures = m_poDatabase->GetTable(STA_TGA);
    const bool bDefaultPhoto = poPictures != nullptr && poPictures->IsKey(g_iDefaultPhoto);
    VZ_WARNING(bDefaultPhoto || poRiders == nullptr || poRiders->GetNumRows() == 0,
               Basic_fnFormat("the default photo %d is not a picture: the riders without a photo keep theirs", g_iDefaultPhoto));
    for (int t = 0; t < poTeams->GetNumRows(); ++t)
    {
        const int iTeam = poTeams->GetKeyFromIndex(t);
        const int iFirstLicence = DBS_CAccessor(m_poDatabase, DYN_team_fkIDlicence_1).iGet(EROW_Index, t);
        // A missing licence table, a missing licence row and a flag of 0 all count as unlicensed.
        // The key is tested before the flag is read, so no flag is asked of a row that does not
        // exist.
        const bool bLicensed = poLicences != nullptr && poLicences->IsKey(iFirstLicence) && oLicensed.iGet(EROW_Key, iFirstLicence) != 0;
        for (const auto& [iLicenceColumn, iNameColumn] : aoNames)
        {
            const int iLicence = DBS_CAccessor(m_poDatabase, iLicenceColumn).iGet(EROW_Index, t);
            if (!VZ_CHECK(poLicences != nullptr && poLicences->IsKey(iLicence),
                          Basic_fnFormat("team %d: licence %d does not exist, its name is left as it is", iTeam, iLicence)))
                continue;
            const char* szName = bLicensed ? oLicensedText.szGet(EROW_Key, iLicence) : oUnlicensedText.szGet(EROW_Key, iLicence);
            // Each name uses the text of its own licence, although the choice between the two
            // texts comes from the first licence. The text is copied first, since what szGet
            // returns belongs to the accessor.
            DBS_CAccessor(m_poDatabase, iNameColumn).szSet(EROW_Index, t, std::string(szName).c_str());
        }
        for (int iRider : oRidersOfTeam[iTeam])
        {
            if (!bLicensed)
            {
                DBS_CAccessor oSurname(m_poDatabase, DYN_cyclist_gene_sz_lastname);
                std::string strSurname = oSurname.szGet(EROW_Key, iRider);
                CRandomUnique& roRandom = *fn_poGetRandom();
                // The variation starts from the surname the table holds now, so running the step
                // twice varies it twice. The surname is written back only when one of the rules
                // applied.
                if (s_fn_bVarySurname(strSurname, [&roRandom](int _iMin, int _iMax) { return roRandom.m_fn_iGetIntRange(_iMin, _iMax); }))
                    oSurname.szSet(EROW_Key, iRider, strSurname.c_str());
            }
            m_fn_vInitPhoto(iRider, bLicensed, bDefaultPhoto);
        }
    }
}

// A photo number above 0 must name a picture row, or the rider is left alone. Otherwise the
// picture leads to a folder and a file, and the variant for the licence replaces the shown file
// when the variant's mirror copy is stale. A rider with no photo or no variant file is warned
// about and gets the default photo, if there is one.
void DatabaseBuilder::m_fn_vInitPhoto(int _iRider, bool _bLicensed, bool _bDefaultPhoto)
{
    DBS_CAccessor oPhoto(m_poDatabase, DYN_cyclist_fkIDphoto);
    const int iPhoto = oPhoto.iGet(EROW_Key, _iRider);
    DBS_CTable* poPictures = m_poDatabase->GetTable(STA_TGA);
    // A photo row that does not exist is a fault of the data: reported, the rider left as he is.
    if (iPhoto > 0 && !VZ_CHECK(poPictures != nullptr && poPictures->IsKey(iPhoto),
                                Basic_fnFormat("rider %d: photo %d is not a picture, left as it is", _iRider, iPhoto)))
        return;
    std::string strFolder;
    std::string strFile;
    if (iPhoto > 0)
    {
        // The accessor with two columns follows the picture's directory link and reads the folder
        // text from the row it leads to.
        strFolder = DBS_CAccessor(m_poDatabase, STA_TGA_fkIDdirectory, STA_directory_gene_sz_folder).szGet(EROW_Key, iPhoto);
        strFile = DBS_CAccessor(m_poDatabase, STA_TGA_gene_sz_file).szGet(EROW_Key, iPhoto);
    }
    // Data paths, written as on the editors' machines: separators and case as on disk.
    const std::string strVariant = Plat_fnResolvePath(strFolder + "/" + (_bLicensed ? "Licence" : "NoLicence") + "/" + strFile);
    // The shown photo has the variant's file name, one folder up: for folder "pics" and file
    // "a.tga" a licensed team's "pics/Licence/a.tga" is written over "pics/a.tga".
    const std::string strShown = Plat_fnResolvePath(strFolder + "/" + strFile);
    std::error_code oError;
    if (iPhoto <= 0 || strFile.empty() || !fs::is_regular_file(strVariant, oError))
    {
        // The surname is read after m_fn_vInitDivision has varied it, so for an unlicensed rider
        // the warning may show a different name from the one in the editors' data.
        const std::string strSurname = DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _iRider);
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "bFileExists",
                       Basic_fnFormat(_bLicensed ? "## licensed cyclist (%s) has no photo (%s)\n" : "## unlicensed cyclist (%s) has no photo (%s)\n",
                                      strSurname.c_str(), strFile.c_str()));
        if (_bDefaultPhoto)
            oPhoto.iSet(EROW_Key, _iRider, g_iDefaultPhoto);
        return;
    }
    // The variant's path has to be relative: joined to an absolute path, std::filesystem drops the
    // left side and the mirror folder would be lost.
    const fs::path oMirror = fs::path(g_szPhotoMirror) / strVariant;
    if (!fnMirrorIsStale(strVariant, oMirror))
        return;
    // The variant over the shown photo, then its mirror copy, which keeps it from being
    // written again until it changes. A variant that cannot be read or written is reported and
    // tried again on the next run.
    Pic_CTGA oReader;
    Pic_CLoadOptions oInfo;
    if (oReader.m_fn_eGetInfo(strVariant.c_str(), 0, &oInfo) != Pic_eResult_OK || oInfo.m_uiWidth == 0 || oInfo.m_uiHeight == 0)
    {
        VZ_REPORT("bPhotoRead", Basic_fnFormat("photo %s cannot be read: %s is left as it is", strVariant.c_str(), strShown.c_str()));
        return;
    }
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit below. A
    // picture of 512 by 256 is exactly at the limit and is accepted, while 512 by 512 is not.
    const std::uint64_t uiPixels = static_cast<std::uint64_t>(oInfo.m_uiWidth) * oInfo.m_uiHeight;
    if (uiPixels > g_uiMaxPhotoPixels)
    {
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "uiPixels<=g_uiMaxPhotoPixels",
                       Basic_fnFormat("photo %s has %llu pixels, more than %u: %s is left as it is", strVariant.c_str(),
                                      static_cast<unsigned long long>(uiPixels), g_uiMaxPhotoPixels, strShown.c_str()));
        return;
    }
    std::vector<std::uint32_t> auiPixels(static_cast<std::size_t>(uiPixels));
    if (oReader.m_fn_eLoad(strVariant.c_str(), 0, auiPixels.data(), oInfo.m_uiWidth, oInfo.m_uiHeight, 0, 0, nullptr, nullptr,
                           nullptr) != Pic_eResult_OK)
    {
        VZ_REPORT("bPhotoRead", Basic_fnFormat("photo %s cannot be read: %s is left as it is", strVariant.c_str(), strShown.c_str()));
        return;
    }
    // The shown photo is written before the mirror is touched. If this fails, the mirror stays
    // stale and the next run tries the photo again; copying the mirror first would mark the photo
    // as done.
    if (oReader.m_fn_eSave(strShown.c_str(), 0, auiPixels.data(), static_cast<int>(oInfo.m_uiWidth),
                           static_cast<int>(oInfo.m_uiHeight), Pic_eSaveFormat_32) != Pic_eResult_OK)
    {
        VZ_REPORT("bPhotoWritten", Basic_fnFormat("photo %s cannot be written over %s", strVariant.c_str(), strShown.c_str()));
        return;
    }
    // The result is not tested here: if the folder cannot be made, the copy below fails and is
    // reported. That copy needs overwrite_existing, because a stale mirror may already be there
    // and copy_file would otherwise refuse to replace it.
    fs::create_directories(oMirror.parent_path(), oError);
    if (!fs::copy_file(strVariant, oMirror, fs::copy_options::overwrite_existing, oError))
        VZ_REPORT("bMirrorCopied", Basic_fnFormat("photo %s cannot be copied to %s", strVariant.c_str(), oMirror.string().c_str()));
}

// Only reports, and changes no row. Riders with a national team of 0 or less are skipped, and the
// team's existence is checked before its country is read by key.
void DatabaseBuilder::m_fn_vCheckCountry()
{
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    DBS_CAccessor oNational(m_poDatabase, DYN_cyclist_fkIDnationalteam);
    DBS_CAccessor oCountry(m_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oTeamCountry(m_poDatabase, DYN_team_fkIDcountry);
    for (int i = 0; poRiders != nullptr && i < poRiders->GetNumRows(); ++i)
    {
        const int iNational = oNational.iGet(EROW_Index, i);
        if (iNational <= 0)
            continue;
        const int iRider = poRiders->GetKeyFromIndex(i);
        if (!VZ_CHECK(poTeams != nullptr && poTeams->IsKey(iNational),
                      Basic_fnFormat("rider %d: national team %d does not exist", iRider, iNational)))
            continue;
        const int iCyclistCountry = oCountry.iGet(EROW_Index, i);
        const int iTeamCountry = oTeamCountry.iGet(EROW_Key, iNational);
        VZ_ASSERT(iCyclistCountry == iTeamCountry, "country of cyclist and national team are different");
    }
}

void DatabaseBuilder::m_fn_vNormalizeProbabilityLists()
{
    DBS_CTable* poLabels = m_poDatabase->GetTable(STA_injury_label);
    DBS_CAccessor oList(m_poDatabase, STA_injury_label_gene_lf_probabilities);
    for (int i = 0; poLabels != nullptr && i < poLabels->GetNumRows(); ++i)
    {
        const int iSize = oList.GetListSize(EROW_Index, i);
        // The whole sum is taken before the first element is written, as dividing while adding
        // would change the values still to be summed. A list of 1, 1 and 2 sums to 4 and becomes
        // 0.25, 0.25 and 0.5.
        float fSum = 0.0f;
        for (int j = 0; j < iSize; ++j)
            fSum += oList.fListGet(EROW_Index, i, j);
        for (int j = 0; j < iSize; ++j)
        {
            const float fValue = oList.fListGet(EROW_Index, i, j);
            VZ_ASSERT(fValue != 0.0f, Basic_fnFormat("NULL probability found in '%s'", oList.GetDesc()));
            // A row of zeros has no sum to divide by: it stays as it is.
            if (fSum != 0.0f)
                oList.fListSet(EROW_Index, i, j, fValue / fSum);
        }
    }
}

void DatabaseBuilder::m_fn_vInitLicence()
{
    DBS_CTable* poEquipment = m_poDatabase->GetTable(STA_equipment);
    DBS_CTable* poLicences = m_poDatabase->GetTable(STA_licence);
    if (poEquipment == nullptr)
        return;
    DBS_CAccessor oLicence(m_poDatabase, STA_equipment_fkIDlicence);
    DBS_CAccessor oName(m_poDatabase, STA_equipment_gene_sz_name);
    DBS_CAccessor oLicensed(m_poDatabase, STA_licence_gene_i_licensed);
    // Each row is handled on its own and none is added or removed, so the direction affects only
    // the order of the warnings.
    for (int i = poEquipment->GetNumRows() - 1; i >= 0; --i)
    {
        const int iLicence = oLicence.iGet(EROW_Index, i);
        const int iEquipment = poEquipment->GetKeyFromIndex(i);
        if (iLicence <= 0)
        {
            Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "iLicence>0",
                           Basic_fnFormat("Equipment ID=%d has no licence string\n", iEquipment));
            continue;
        }
        if (!VZ_CHECK(poLicences != nullptr && poLicences->IsKey(iLicence),
                      Basic_fnFormat("equipment %d: licence %d does not exist, its name is left as it is", iEquipment, iLicence)))
            continue;
        // Each piece of equipment follows the flag of its own licence, unlike the team names,
        // where the first licence decides for all three.
        const int iText = oLicensed.iGet(EROW_Key, iLicence) != 0 ? STA_licence_gene_sz_licensed : STA_licence_gene_sz_unlicensed;
        oName.szSet(EROW_Index, i, std::string(DBS_CAccessor(m_poDatabase, iText).szGet(EROW_Key, iLicence)).c_str());
    }
}

void DatabaseBuilder::m_fn_vInitEquipmentSelection()
{
    DBS_CAccessor oTypeName(m_poDatabase, STA_equipment_fkIDtype_equipment, STA_type_equipment_gene_sz_name);
    // Follows the equipment's type link to the name of the type and compares the text itself, case
    // included.
    const auto fnIsOfType = [&oTypeName](int _iEquipment, const char* _szType) {
        return std::string(oTypeName.szGet(EROW_Key, _iEquipment)) == _szType;
    };
    VZ_ASSERT(fnIsOfType(g_iDefaultFrame, "frame"), Basic_fnFormat("Error : Equipement ID%d is not a frame.", g_iDefaultFrame));
    VZ_ASSERT(fnIsOfType(g_iDefaultHelmet, "helmet"), Basic_fnFormat("Error : Equipement ID%d is not a helmet.", g_iDefaultHelmet));
    VZ_ASSERT(fnIsOfType(g_iDefaultWheel, "wheel"), Basic_fnFormat("Error : Equipement ID%d is not a front wheel.", g_iDefaultWheel));
    // One wheel row serves as both front and rear wheel, so the same key is checked twice, once
    // for each message.
    VZ_ASSERT(fnIsOfType(g_iDefaultWheel, "wheel"), Basic_fnFormat("Error : Equipement ID%d is not a rear wheel.", g_iDefaultWheel));

    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    DBS_CTable* poSets = m_poDatabase->GetTable(DYN_equipment_set);
    if (poTeams == nullptr || poSets == nullptr)
        return;
    DBS_CAccessor oHead(m_poDatabase, DYN_team_fkIDequipment_head);
    // The road and time trial lists are handled alike: three selections in each make the six sets
    // of a team.
    DBS_CAccessor aoLists[] = {DBS_CAccessor(m_poDatabase, DYN_team_gene_li_equipment_road),
                               DBS_CAccessor(m_poDatabase, DYN_team_gene_li_equipment_tt)};
    DBS_CAccessor oSets(m_poDatabase, DYN_equipment_set);
    DBS_CAccessor oFrame(m_poDatabase, DYN_equipment_set_fkIDequipment_frame);
    DBS_CAccessor oHelmet(m_poDatabase, DYN_equipment_set_fkIDequipment_helmet);
    DBS_CAccessor oFront(m_poDatabase, DYN_equipment_set_fkIDequipment_front_wheel);
    DBS_CAccessor oRear(m_poDatabase, DYN_equipment_set_fkIDequipment_rear_wheel);
    DBS_CAccessor oSetHead(m_poDatabase, DYN_equipment_set_fkIDequipment_head);
    for (int t = 0; t < poTeams->GetNumRows(); ++t)
    {
        int iHead = oHead.iGet(EROW_Index, t);
        if (iHead < 1)
        {
            // The heads go round by row number: rows 0 to 7 get 73 to 80, and row 8 gets 73 again.
            // The result depends on the teams still in the table, which is one reason this step
            // comes after the inactive teams are deleted.
            iHead = g_iFirstDefaultHead + t % g_iNumDefaultHeads;
            oHead.iSet(EROW_Index, t, iHead);
            VZ_ASSERT(fnIsOfType(iHead, "head"), Basic_fnFormat("Error : Equipement ID%d is not a head.", iHead));
        }
        else
            VZ_ASSERT(fnIsOfType(iHead, "head"), Basic_fnFormat("Error : Cyclist Head ID%d is not a head.", iHead));
        // The lists are sized before any entry is read or written, so that entries 0 to 2 exist
        // for every team.
        for (DBS_CAccessor& roList : aoLists)
            roList.SetListSize(EROW_Index, t, g_iNumSelections);
        for (int j = 0; j < g_iNumSelections; ++j)
            for (DBS_CAccessor& roList : aoLists)
            {
                // A selection that already holds the team's equipment is kept: the world's
                // selections are made so.
                const int iKept = roList.iListGet(EROW_Index, t, j);
                // The set's key is tested first, so the fields are read only from a set that
                // exists. All five parts must match; a set with another head, for instance, is not
                // edited but replaced in the list by a new one, so any other list that refers to
                // the old set is unaffected.
                if (iKept > 0 && poSets->IsKey(iKept) && oFrame.iGet(EROW_Key, iKept) == g_iDefaultFrame &&
                    oHelmet.iGet(EROW_Key, iKept) == g_iDefaultHelmet && oFront.iGet(EROW_Key, iKept) == g_iDefaultWheel &&
                    oRear.iGet(EROW_Key, iKept) == g_iDefaultWheel && oSetHead.iGet(EROW_Key, iKept) == iHead)
                    continue;
                const int iRow = oSets.AddRow(EROW_Index, 0);
                if (!VZ_CHECK(iRow >= 0, "no equipment selection can be added"))
                    continue;
                // AddRow gives a row number, while the lists refer to sets by key, so the number
                // is translated before it is stored.
                const int iSet = poSets->GetKeyFromIndex(iRow);
                roList.iListSet(EROW_Index, t, j, iSet);
                oFrame.iSet(EROW_Key, iSet, g_iDefaultFrame);
                oHelmet.iSet(EROW_Key, iSet, g_iDefaultHelmet);
                oFront.iSet(EROW_Key, iSet, g_iDefaultWheel);
                oRear.iSet(EROW_Key, iSet, g_iDefaultWheel);
                oSetHead.iSet(EROW_Key, iSet, iHead);
            }
    }
}

void DatabaseBuilder::m_fn_vInitAge()
{
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    const int iYear = m_fn_iGetCurrentYear();
    // m_fn_iGetCurrentYear gives 0 when the configuration has no row, and the subtraction below
    // would then turn every age negative.
    if (!VZ_CHECK(iYear > 0, "the game configuration gives no current year: the ages are left as they are"))
        return;
    DBS_CAccessor oBirthYear(m_poDatabase, DYN_cyclist_gene_i_birth_year);
    DBS_CAccessor oAge(m_poDatabase, DYN_cyclist_gene_i_age);
    // The further 1 makes it the age reached by the end of the previous year: a current year of
    // 2000 and a birth year of 1975 give 24.
    for (int i = 0; poRiders != nullptr && i < poRiders->GetNumRows(); ++i)
        oAge.iSet(EROW_Index, i, iYear - oBirthYear.iGet(EROW_Index, i) - 1);
}

void DatabaseBuilder::m_fn_vCreateCyclistFirstLastName()
{
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    DBS_CAccessor oFirstName(m_poDatabase, DYN_cyclist_gene_sz_firstname);
    DBS_CAccessor oLastName(m_poDatabase, DYN_cyclist_gene_sz_lastname);
    DBS_CAccessor oShortName(m_poDatabase, DYN_cyclist_gene_sz_shortname);
    for (int i = 0; poRiders != nullptr && i < poRiders->GetNumRows(); ++i)
    {
        std::string strShort;
        if (!VZ_CHECK(s_fn_bMakeShortName(oFirstName.szGet(EROW_Index, i), oLastName.szGet(EROW_Index, i), &strShort),
                      Basic_fnFormat("rider %d has no first name or no surname: his short name is left as it is",
                                     poRiders->GetKeyFromIndex(i))))
            continue;
        oShortName.szSet(EROW_Index, i, strShort.c_str());
    }
}

// First maps the existing contracts by rider, then walks the riders: one who has a contract is
// only linked to it, and the others get a new one if their team calls for it. A contract that
// names the wrong team is not corrected here; m_fn_vCheckCyclistsContract does that two steps
// later.
void DatabaseBuilder::m_fn_vInitCyclistsContracts()
{
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    DBS_CTable* poContracts = m_poDatabase->GetTable(DYN_contract_cyclist);
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    if (poRiders == nullptr || poContracts == nullptr)
        return;
    // The contract that names each rider (the first one of the table).
    std::map<int, int> oContractOf;
    DBS_CAccessor oContractRider(m_poDatabase, DYN_contract_cyclist_fkIDcyclist);
    // emplace does not replace an entry, so the first contract in table order wins: if contracts 5
    // and 9 both name a rider, he is linked to 5.
    for (int i = 0; i < poContracts->GetNumRows(); ++i)
        oContractOf.emplace(oContractRider.iGet(EROW_Index, i), poContracts->GetKeyFromIndex(i));

    const int iYear = m_fn_iGetCurrentYear();
    // Without a year the loop still links the riders to the contracts they have. Only the making
    // of new ones is skipped, so the start date worked out below goes unused.
    const bool bYear = VZ_CHECK(iYear > 0, "the game configuration gives no current year: no contract is made");
    // 1 December of last year and 31 October of this year plus 0 to 2, at noon (UTC).
    const std::int32_t iStart = SystemTime::s_fn_iMakeTime(iYear - 1, 12, 1);
    CRandomUnique& roRandom = *fn_poGetRandom();
    DBS_CAccessor oRiderContract(m_poDatabase, DYN_cyclist_fkIDcontract_cyclist);
    DBS_CAccessor oRiderTeam(m_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oNational(m_poDatabase, DYN_team_gene_b_national);
    DBS_CAccessor oContracts(m_poDatabase, DYN_contract_cyclist);
    for (int i = 0; i < poRiders->GetNumRows(); ++i)
    {
        const int iRider = poRiders->GetKeyFromIndex(i);
        if (const auto itContract = oContractOf.find(iRider); itContract != oContractOf.end())
        {
            oRiderContract.iSet(EROW_Index, i, itContract->second);
            continue;
        }
        // The teamless and the young free riders are under no contract, nor are the riders of
        // the national teams.
        const int iTeam = oRiderTeam.iGet(EROW_Index, i);
        // These two teams are tested before the key check, so their riders are passed over quietly
        // and not reported for a missing team.
        if (!bYear || iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS)
            continue;
        if (!VZ_CHECK(poTeams != nullptr && poTeams->IsKey(iTeam),
                      Basic_fnFormat("rider %d: team %d does not exist, no contract is made", iRider, iTeam)))
            continue;
        if (oNational.iGet(EROW_Key, iTeam) != 0)
            continue;
        const int iRow = oContracts.AddRow(EROW_Index, 0);
        if (!VZ_CHECK(iRow >= 0, "no contract can be added"))
            continue;
        const int iContract = poContracts->GetKeyFromIndex(iRow);
        // The rules work out the salary and its band from the rider's key. Both are asked for
        // before the rider is linked to the new contract, whose row is still being filled.
        const float fSalary = RegFire1(fn_poEvent_GetCyclistSalary(), iRider);
        const float fBand = RegFire1(fn_poEvent_GetCyclistSalaryBand(), iRider);
        const int iExtraYears = roRandom.m_fn_iGetIntRange(0, g_iMaxExtraContractYears);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_fkIDcyclist).iSet(EROW_Key, iContract, iRider);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_fkIDteam).iSet(EROW_Key, iContract, iTeam);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_finan_f_salary).fSet(EROW_Key, iContract, fSalary);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_finan_f_salary_band).fSet(EROW_Key, iContract, fBand);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_gene_i_date_start).iSet(EROW_Key, iContract, iStart);
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_gene_i_date_end)
            .iSet(EROW_Key, iContract, SystemTime::s_fn_iMakeTime(iYear + iExtraYears, 10, 31));
        DBS_CAccessor(m_poDatabase, DYN_contract_cyclist_gene_i_flag).iSet(EROW_Key, iContract, 1);
        // Completes the link in both directions: the contract names the rider, and the rider now
        // names the contract.
        oRiderContract.iSet(EROW_Index, i, iContract);
    }
}

void DatabaseBuilder::m_fn_vCheckCyclistsContract()
{
    // Writing an empty text with the create flag clears the report of an earlier run, so this step
    // has to come before the others that append to it. If the file cannot be written the checks go
    // on, and their errors still reach the log through VZ_REPORT.
    if (!s_fn_bAppendError("", true))
        Log_fnPrintf("%s cannot be written: the data errors are only reported\n", s_szErrorReport);
    DBS_CTable* poContracts = m_poDatabase->GetTable(DYN_contract_cyclist);
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    DBS_CAccessor oRider(m_poDatabase, DYN_contract_cyclist_fkIDcyclist);
    DBS_CAccessor oTeam(m_poDatabase, DYN_contract_cyclist_fkIDteam);
    DBS_CAccessor oRiderTeam(m_poDatabase, DYN_cyclist_fkIDteam);
    for (int i = 0; poContracts != nullptr && i < poContracts->GetNumRows(); ++i)
    {
        const int iRider = oRider.iGet(EROW_Index, i);
        if (!VZ_CHECK(poRiders != nullptr && poRiders->IsKey(iRider),
                      Basic_fnFormat("contract %d: rider %d does not exist", poContracts->GetKeyFromIndex(i), iRider)))
            continue;
        // The rider's own team is taken as the right one, and it is the contract that is changed.
        const int iTeam = oRiderTeam.iGet(EROW_Key, iRider);
        if (oTeam.iGet(EROW_Index, i) == iTeam)
            continue;
        // The accessors' texts are formatted into a string of its own, because the same line goes
        // first to the error report and then to the log.
        const std::string strLine = Basic_fnFormatStd(
            "Problem with %s %s's contract : wrong team, corrected as it is in DYN_cyclist_fkIDteam (now his contract is with %s)\n",
            DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_sz_firstname).szGet(EROW_Key, iRider),
            DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, iRider),
            DBS_CAccessor(m_poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, iTeam));
        s_fn_bAppendError(strLine, false);
        VZ_REPORT("iContractTeam==iCyclistTeam", strLine.c_str());
        oTeam.iSet(EROW_Index, i, iTeam);
    }
}

void DatabaseBuilder::m_fn_vCheckCyclistsPotential()
{
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    DBS_CAccessor oFirstName(m_poDatabase, DYN_cyclist_gene_sz_firstname);
    DBS_CAccessor oLastName(m_poDatabase, DYN_cyclist_gene_sz_lastname);
    for (int i = 0; poRiders != nullptr && i < poRiders->GetNumRows(); ++i)
    {
        const int iRider = poRiders->GetKeyFromIndex(i);
        // The rule receives the database along with the rider's key, and 0 means the potential is
        // not reached. The rider is only reported; none of his values are changed.
        if (RegFire2(fn_poEvent_IsPotentialReached(), iRider, static_cast<DBS_CDatabaseData*>(m_poDatabase)) == 0)
            continue;
        const std::string strLine = Basic_fnFormatStd("Cyclist ID %d (%s %s) has overpassed is potential\n", iRider,
                                                      oFirstName.szGet(EROW_Index, i), oLastName.szGet(EROW_Index, i));
        s_fn_bAppendError(strLine, false);
        VZ_REPORT("!bPotentialReached", strLine.c_str());
    }
}
