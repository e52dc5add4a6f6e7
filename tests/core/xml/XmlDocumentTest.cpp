// XML documents through the file layer: loading failures, attribute values whatever the
// locale, building and saving documents.
#include "core/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes small files into the working directory, loads them through TiXmlDocument and reads the
// elements and attributes back through TiXmlElement handles. The saving tests go the other way: a
// tree is built in memory and saved, then loaded into a second document or compared as raw text
// through fnRead. Handles that reach nothing can still be asked questions, which lets lookups be
// chained without a check at every step. CommaLocale surrounds the number test, so that saving and
// loading both run under it.
void fnWrite(const std::string& _strPath, const std::string& _strText)
{
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the caller loads it. Binary mode keeps the \r\n line ends exactly as given.
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

std::string fnRead(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    // An empty or missing file inserts no characters, which sets the fail bit on oText but still
    // leaves an empty string to return.
    oText << oFile.rdbuf();
    return oText.str();
}

// Runs the body under a locale whose decimal separator is a comma, when the system has one.
class CommaLocale
{
public:
    // With a null name setlocale only queries. The text it returns may be overwritten by the next
    // call, so it is copied before the constructor body changes the locale.
    CommaLocale() : m_strOld(std::setlocale(LC_NUMERIC, nullptr))
    {
        // The names are tried in order and the first one accepted stays set. If the system has
        // none of them, the locale is left as it was and the test still runs.
        for (const char* szName : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR", "French_France.1252"})
            if (std::setlocale(LC_NUMERIC, szName) != nullptr)
                return;
    }
    // The locale belongs to the whole process, so without this the tests that run later would
    // inherit the comma.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_strOld.c_str()); }

private:
    std::string m_strOld;
};

} // namespace

TEST(XmlDocument, MissingEmptyAndMalformedFilesDoNotLoad)
{
    fnWrite("empty.xml", "");
    // The closing tag of a arrives while b is still open, which makes this a parsing error and not
    // an empty document.
    fnWrite("broken.xml", "<a><b></a>");
    struct SCase
    {
        const char* m_szFile;
        TiXmlError m_eError;
    };
    const SCase aoCases[] = {
        {"missing.xml", TIXML_ERROR_OPENING_FILE},
        {"empty.xml", TIXML_ERROR_DOCUMENT_EMPTY},
        {"broken.xml", TIXML_ERROR_PARSING},
    };
    for (const SCase& roCase : aoCases)
    {
        TiXmlDocument oDocument(roCase.m_szFile);
        // LoadFile without an argument takes the path handed to the constructor.
        EXPECT_FALSE(oDocument.LoadFile()) << roCase.m_szFile;
        EXPECT_TRUE(oDocument.Error());
        EXPECT_EQ(oDocument.ErrorId(), roCase.m_eError) << roCase.m_szFile;
        EXPECT_STRNE(oDocument.ErrorDesc(), "");
        EXPECT_FALSE(oDocument.RootElement());
    }
    TiXmlDocument oDocument;
    EXPECT_FALSE(oDocument.LoadFile("missing.xml"));
    EXPECT_STREQ(oDocument.ErrorDesc(), "Failed to open file");
    // The document takes the path as its value even though the file could not be opened.
    EXPECT_STREQ(oDocument.Value(), "missing.xml");
}

TEST(XmlDocument, ReadsElementsAndAttributes)
{
    fs::create_directories("Config");
    fnWrite("Config/Options.xml",
            "<?xml version=\"1.0\"?>\r\n<options>\r\n  <sound volume=\"0.75\" enabled=\"1\" name=\"main\"/>\r\n"
            "  <video width=\"1024\" height=\"768x\" bad=\"abc\">text</video>\r\n  <sound "
            "volume=\"1\"/>\r\n</options>\r\n");
    // The path below also uses a backslash where the file was created with a forward slash, so
    // both differences have to be bridged.
    TiXmlDocument oDocument;
    // Data paths are found without regard to case.
    ASSERT_TRUE(oDocument.LoadFile("config\\OPTIONS.xml"));
    TiXmlElement oRoot = oDocument.RootElement();
    EXPECT_STREQ(oRoot.Value(), "options");

    TiXmlElement oSound = oRoot.FirstChildElement();
    EXPECT_STREQ(oSound.Value(), "sound");
    EXPECT_STREQ(oSound.Attribute("name"), "main");
    EXPECT_EQ(oSound.Attribute("missing"), nullptr);
    double dVolume = -1.0;
    EXPECT_STREQ(oSound.Attribute("volume", &dVolume), "0.75");
    // 0.75 is exact in binary, so plain equality holds here and for the float query further down.
    EXPECT_EQ(dVolume, 0.75);

    TiXmlElement oVideo = oSound.NextSiblingElement();
    EXPECT_STREQ(oVideo.GetText(), "text");
    // Lines from 1: the declaration, the root, then one element a line.
    EXPECT_EQ(oRoot.LineNum(), 2);
    EXPECT_EQ(oSound.LineNum(), 3);
    EXPECT_EQ(oVideo.LineNum(), 4);
    // Starting from -1 shows that the missing attribute really writes 0 into the target, unlike
    // the queries below, which leave it alone.
    int iValue = -1;
    EXPECT_EQ(oVideo.Attribute("missing", &iValue), nullptr);
    EXPECT_EQ(iValue, 0); // absent: 0
    oVideo.Attribute("height", &iValue);
    EXPECT_EQ(iValue, 768); // as atoi reads it
    oVideo.Attribute("bad", &iValue);
    EXPECT_EQ(iValue, 0);

    // Queries leave the target alone unless they succeed.
    iValue = -1;
    EXPECT_EQ(oVideo.QueryIntAttribute("missing", &iValue), TIXML_NO_ATTRIBUTE);
    EXPECT_EQ(oVideo.QueryIntAttribute("bad", &iValue), TIXML_WRONG_TYPE);
    // One check covers both failed queries: neither the missing attribute nor "abc" has replaced
    // the -1.
    EXPECT_EQ(iValue, -1);
    EXPECT_EQ(oVideo.QueryIntAttribute("width", &iValue), TIXML_SUCCESS);
    EXPECT_EQ(iValue, 1024);
    float fVolume = 0.0f;
    EXPECT_EQ(oSound.QueryFloatAttribute("volume", &fVolume), TIXML_SUCCESS);
    EXPECT_EQ(fVolume, 0.75f);

    EXPECT_STREQ(oVideo.NextSiblingElement("sound").Attribute("volume"), "1");
    EXPECT_STREQ(oRoot.FirstChildElement("video").Value(), "video");
    EXPECT_FALSE(oVideo.NextSiblingElement("video"));
    // A null handle answers emptily all the way down.
    TiXmlElement oNothing = oRoot.FirstChildElement("nothing").FirstChildElement();
    EXPECT_FALSE(oNothing);
    EXPECT_STREQ(oNothing.Value(), "");
    // Real lines count from 1, so 0 cannot be mistaken for a position in the file.
    EXPECT_EQ(oNothing.LineNum(), 0);
    EXPECT_EQ(oNothing.Attribute("a"), nullptr);
    EXPECT_EQ(oNothing.QueryIntAttribute("a", &iValue), TIXML_NO_ATTRIBUTE);
    EXPECT_EQ(oNothing.ChildNodeCount(), 0);
    EXPECT_TRUE(oNothing.Attributes().empty());

    // Attributes in document order; child nodes of every kind counted.
    const std::vector<std::pair<std::string, std::string>> aoExpected = {
        {"volume", "0.75"}, {"enabled", "1"}, {"name", "main"}};
    EXPECT_EQ(oSound.Attributes(), aoExpected);
    // Two sound elements and one video: the line breaks and indentation between them are not
    // counted as text nodes.
    EXPECT_EQ(oRoot.ChildNodeCount(), 3);
    EXPECT_EQ(oVideo.ChildNodeCount(), 1); // its text
    TiXmlDocument oComments;
    ASSERT_TRUE(oComments.Parse("<a><!-- note --><b/>text<c/></a>"));
    // The comment, b, the text and c make four.
    EXPECT_EQ(oComments.RootElement().ChildNodeCount(), 4);
}

TEST(XmlDocument, NumbersKeepTheirValueWhateverTheLocale)
{
    // Declared before the documents, it stays in force through both the save and the load and is
    // undone last.
    CommaLocale oLocale;
    struct SCase
    {
        double m_dValue;
        const char* m_szText;
    };
    // 123456789.125 has twelve significant digits, which a plain six-digit format would cut to
    // 1.23457e+08, while 3.0 must come out without a decimal part.
    const SCase aoCases[] = {
        {0.1, "0.1"}, {-2.5, "-2.5"}, {1e-7, "1e-07"}, {123456789.125, "123456789.125"}, {3.0, "3"}};
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("numbers");
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
        oRoot.InsertNewChildElement("n").SetDoubleAttribute("value", aoCases[i].m_dValue);
    oRoot.SetAttribute("count", -12);
    ASSERT_TRUE(oDocument.SaveFile("numbers.xml"));

    TiXmlDocument oLoaded("numbers.xml");
    ASSERT_TRUE(oLoaded.LoadFile());
    TiXmlElement oNumber = oLoaded.RootElement().FirstChildElement("n");
    for (const SCase& roCase : aoCases)
    {
        // Stops at the first missing element, so a file with too few numbers fails here instead of
        // giving a run of mismatches.
        ASSERT_TRUE(oNumber);
        EXPECT_STREQ(oNumber.Attribute("value"), roCase.m_szText);
        double dValue = 0.0;
        EXPECT_EQ(oNumber.QueryDoubleAttribute("value", &dValue), TIXML_SUCCESS);
        // Exact equality on purpose: the short text "0.1" must parse back to the very same double.
        EXPECT_EQ(dValue, roCase.m_dValue);
        oNumber = oNumber.NextSiblingElement("n");
    }
    int iCount = 0;
    oLoaded.RootElement().Attribute("count", &iCount);
    EXPECT_EQ(iCount, -12);
}

TEST(XmlDocument, BuildsCopiesAndSavesDocuments)
{
    TiXmlDocument oSource;
    ASSERT_TRUE(oSource.Parse("<team name=\"A &amp; B\"><rider id=\"7\"/></team>"));
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("season");
    oRoot.SetAttribute("year", "2008");
    // The handle returned is the copy inside oDocument, so the edits made through oCopy end up in
    // the saved file.
    TiXmlElement oCopy = oRoot.InsertEndChild(oSource.RootElement());
    oSource.Clear(); // the copy does not depend on its source
    EXPECT_STREQ(oCopy.Attribute("name"), "A & B");
    oCopy.SetAttribute("name", "<C>");
    oCopy.RemoveAttribute("missing");
    oCopy.FirstChildElement().RemoveAttribute("id");
    oRoot.InsertNewChildElement("note").SetText("hello");

    // An older file is already in place, so the save has to replace it and leave none of its text
    // behind.
    fnWrite("season.xml", "old");
    ASSERT_TRUE(oDocument.SaveFile("season.xml"));
    const std::string strText = fnRead("season.xml");
    EXPECT_EQ(strText, oDocument.m_fn_strPrint());
    // The angle brackets set through oCopy must be escaped in the file; the reload below turns
    // them back into <C>.
    EXPECT_NE(strText.find("name=\"&lt;C&gt;\""), std::string::npos);
    std::vector<std::string> vecNames;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("."))
        vecNames.push_back(roEntry.path().filename().string());
    // The listing must hold this one name, so the test needs a working directory that starts
    // empty.
    EXPECT_EQ(vecNames, std::vector<std::string>{"season.xml"}); // no temporary file left

    TiXmlDocument oLoaded;
    ASSERT_TRUE(oLoaded.LoadFile("season.xml"));
    EXPECT_STREQ(oLoaded.RootElement().FirstChildElement("team").Attribute("name"), "<C>");
    EXPECT_EQ(oLoaded.RootElement().FirstChildElement("team").FirstChildElement("rider").Attribute("id"), nullptr);
    EXPECT_STREQ(oLoaded.RootElement().FirstChildElement("note").GetText(), "hello");

    // Saving does not create the folder; it returns false.
    EXPECT_FALSE(oDocument.SaveFile("missing/folder.xml"));
}
