/*
 * Tests the ini layer. TMemIniFile parses text held in memory: section and key lookups ignore case
 * and surrounding blanks, and the first of any duplicates wins. Its writes edit lines in place,
 * and GetText gives the text back with CRLF line ends. TIniFile rereads and rewrites its file on
 * every call, finds the file whatever the case of its name, and raises IniError when a write
 * cannot reach disk. A TMemIniFile built from a path loads the file once and saves only on
 * UpdateFile.
 */
#include "platform/ini/IniFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// Holds a comment, a line without '=', a padded entry, a key repeated in another case, a path with
// backslashes and quotes, and a second section named like the first, so each lookup shows which
// line wins.
const char kSample[] =
    "; written by hand\r\n"
    "garbage line without equals\r\n"
    "[Options]\r\n"
    "  Shading = 10%  \r\n"
    "shading=second\r\n"
    "Path=C:\\Claims\\\"quoted\"\r\n"
    "\r\n"
    "[Other]\r\n"
    "Key=other\r\n"
    "[options]\r\n"
    "Late=hidden by the first section\r\n";

}  // namespace

TEST(IniDocument, ReadsTheWayProfileFunctionsDo)
{
    ini::TMemIniFile f;
    f.SetText(kSample);
    EXPECT_EQ(f.ReadString("OPTIONS", "SHADING", "d"), "10%");           // case, trim, first wins
    EXPECT_EQ(f.ReadString("Options", "Path", "d"), "C:\\Claims\\\"quoted\""); // no unquoting
    // A line without '=' is no key, so the default comes back.
    EXPECT_EQ(f.ReadString("Options", "garbage line without equals", "d"), "d");
    // Only the first section of a name is searched, so the later [options] lines are never
    // reached.
    EXPECT_EQ(f.ReadString("Options", "Late", "d"), "d");
    EXPECT_EQ(f.ReadString("Missing", "Key", "d"), "d");

    std::vector<std::string> list;
    f.ReadSections(list);
    // Each section name is listed once, spelled as it first appears.
    EXPECT_EQ(list, (std::vector<std::string>{"Options", "Other"}));
    f.ReadSection("options", list);
    // Keys come as written, duplicates included, from the first section of that name only.
    EXPECT_EQ(list, (std::vector<std::string>{"Shading", "shading", "Path"}));
    f.ReadSectionValues("Other", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Key=other"}));
    EXPECT_TRUE(f.SectionExists("OTHER"));
    EXPECT_FALSE(f.SectionExists("Nope"));
    EXPECT_TRUE(f.ValueExists("Options", "PATH"));
    EXPECT_FALSE(f.ValueExists("Options", "Late"));
}

TEST(IniDocument, LineEndsOfAnyKindReadAndCrLfWritten)
{
    ini::TMemIniFile f;
    // A lone \n, a lone \r, \r\n and an unterminated last line each end a line; GetText writes
    // CRLF after every line, the last included.
    f.SetText("[A]\nx=1\ry=2\r\nz=3");
    EXPECT_EQ(f.ReadString("A", "x", ""), "1");
    EXPECT_EQ(f.ReadString("A", "y", ""), "2");
    EXPECT_EQ(f.ReadString("A", "z", ""), "3");
    EXPECT_EQ(f.GetText(), "[A]\r\nx=1\r\ny=2\r\nz=3\r\n");
}

TEST(IniDocument, WritesReplaceInPlaceAndKeepEveryOtherLine)
{
    ini::TMemIniFile f;
    f.SetText(kSample);
    f.WriteString("options", "SHADING", "20%");   // first duplicate, spelling on disk kept
    f.WriteString("Options", "New", "n");         // after the section's last entry
    f.WriteString("Third", "K", "v");             // new section at the end
    // The replaced entry loses its padding, the new key goes before the blank line ending the
    // section, and the new section follows a blank line.
    EXPECT_EQ(f.GetText(),
              "; written by hand\r\n"
              "garbage line without equals\r\n"
              "[Options]\r\n"
              "Shading=20%\r\n"
              "shading=second\r\n"
              "Path=C:\\Claims\\\"quoted\"\r\n"
              "New=n\r\n"
              "\r\n"
              "[Other]\r\n"
              "Key=other\r\n"
              "[options]\r\n"
              "Late=hidden by the first section\r\n"
              "\r\n"
              "[Third]\r\n"
              "K=v\r\n");

    f.DeleteKey("Options", "shading");             // removes the first; the second shows
    EXPECT_EQ(f.ReadString("Options", "Shading", "d"), "second");
    f.EraseSection("OPTIONS");                     // every section of that name
    EXPECT_FALSE(f.SectionExists("Options"));
    EXPECT_EQ(f.ReadString("Other", "Key", ""), "other");
}

TEST(IniDocument, Cp1252BytesAndCaseOfAccentedLetters)
{
    ini::TMemIniFile f;
    // Case folding covers accented cp1252 capitals as well as ASCII, and values keep their bytes
    // unchanged.
    f.SetText("[Caf\xC9]\r\nR\xC9SUM\xC9=\x80 5 \xA9\r\n");
    EXPECT_EQ(f.ReadString("caf\xE9", "r\xE9sum\xE9", ""), "\x80 5 \xA9");
    // The key lands in the existing section, whose header keeps its stored spelling.
    f.WriteString("CAF\xC9", "Na\xEFve", "\xFF");
    EXPECT_EQ(f.GetText(), "[Caf\xC9]\r\nR\xC9SUM\xC9=\x80 5 \xA9\r\nNa\xEFve=\xFF\r\n");
}

TEST(IniDocument, BlanksAroundNamesAreTrimmedInEveryCall)
{
    ini::TMemIniFile f;
    f.SetText("[Sec]\r\nKey=old\r\n[Other]\r\nKey=other\r\n");
    f.WriteString(" Sec", "\tKey ", "new");
    f.WriteString("\tThird ", " K", "v");
    // Names are stored trimmed, so "\tThird " is written as [Third].
    EXPECT_EQ(f.GetText(), "[Sec]\r\nKey=new\r\n[Other]\r\nKey=other\r\n\r\n[Third]\r\nK=v\r\n");
    for (const char *section : {"Sec", " Sec", "Sec\t", " \tsec  "}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(f.ReadString(section, " key", ""), "new");
        EXPECT_TRUE(f.SectionExists(section));
        EXPECT_TRUE(f.ValueExists(section, "Key\t"));
    }
    EXPECT_EQ(f.ReadString(" Third", "K ", ""), "v");
    f.DeleteKey(" Sec ", " KEY");
    EXPECT_FALSE(f.ValueExists("Sec", "Key"));
    f.EraseSection("\tOther");
    // DeleteKey leaves the emptied [Sec] header, while EraseSection removes [Other] with its
    // lines.
    EXPECT_EQ(f.GetText(), "[Sec]\r\n[Third]\r\nK=v\r\n");
}

TEST(IniDocument, RefusesWhatWouldBreakTheLines)
{
    ini::TMemIniFile f;
    // A line break in a value, '=' in a key or ']' in a section name would change how the text
    // parses when read back, so each raises and nothing is written.
    EXPECT_THROW(f.WriteString("S", "K", "one\r\n[Injected]"), ini::IniError);
    EXPECT_THROW(f.WriteString("S", "A=B", "v"), ini::IniError);
    EXPECT_THROW(f.WriteString("S]", "K", "v"), ini::IniError);
    EXPECT_EQ(f.GetText(), "");
}

TEST(IniDocument, TypedValues)
{
    ini::TMemIniFile f;
    // Integers may have leading blanks and may be hex with a '$' or "0x" prefix; "12abc" and an
    // empty value are refused.
    f.SetText("[N]\r\ni= 12\r\nh=$1F\r\nx=0x10\r\nbad=12abc\r\nf=2.5\r\nfe=1E3\r\nfbad=2,5\r\n"
              "b=0\r\nempty=\r\n");
    EXPECT_EQ(f.ReadInteger("N", "i", -1), 12);
    EXPECT_EQ(f.ReadInteger("N", "h", -1), 31);
    EXPECT_EQ(f.ReadInteger("N", "x", -1), 16);
    EXPECT_EQ(f.ReadInteger("N", "bad", -1), -1);
    EXPECT_EQ(f.ReadInteger("N", "empty", -1), -1);
    EXPECT_DOUBLE_EQ(f.ReadFloat("N", "f", 0), 2.5);
    EXPECT_DOUBLE_EQ(f.ReadFloat("N", "fe", 0), 1000);
    // A comma decimal separator is refused, so the default 7 comes back.
    EXPECT_DOUBLE_EQ(f.ReadFloat("N", "fbad", 7), 7);
    EXPECT_FALSE(f.ReadBool("N", "b", true));
    // Any nonzero integer reads as true: "12" is true, "0" is false.
    EXPECT_TRUE(f.ReadBool("N", "i", false));
    EXPECT_TRUE(f.ReadBool("N", "missing", true));

    f.SetText("");
    f.WriteBool("W", "b", true);
    f.WriteInteger("W", "i", -42);
    f.WriteFloat("W", "f", 0.1);
    // A bool is written as 1, and 0.1 is written in its shortest form.
    EXPECT_EQ(f.GetText(), "[W]\r\nb=1\r\ni=-42\r\nf=0.1\r\n");
}

TEST(TIniFile, EveryWriteReachesTheFileAndReadsSeeTheFile)
{
    ScratchDir dir;
    const auto path = dir / "UserP.ini";
    ini::TIniFile f(path);
    // A file that does not exist reads as an empty document.
    EXPECT_EQ(f.ReadString("S", "K", "none"), "none");      // missing file reads as empty

    f.WriteString("MANAGER", "AutoCreateFN", "TRUE");
    EXPECT_EQ(readFile(path), "[MANAGER]\r\nAutoCreateFN=TRUE\r\n");

    writeFile(path, "[manager]\nautocreatefn = FALSE\n");   // changed behind its back
    EXPECT_EQ(f.ReadString("MANAGER", "AutoCreateFN", ""), "FALSE");
    f.WriteString("MANAGER", "AUTOCREATEFN", "TRUE");
    // The rewrite keeps the key and section spelling found on disk and turns every line end into
    // CRLF.
    EXPECT_EQ(readFile(path), "[manager]\r\nautocreatefn=TRUE\r\n");
    f.DeleteKey("Manager", "AutoCreateFN");
    EXPECT_EQ(readFile(path), "[manager]\r\n");
}

TEST(TIniFile, FindsTheFileWhateverItsCase)
{
    ScratchDir dir;
    writeFile(dir / "USERP.INI", "[A]\r\nk=v\r\n");
    // The name differs in case from the file on disk; the existing file is used, and no second
    // file appears.
    ini::TIniFile f(dir / "UserP.ini");
    EXPECT_EQ(f.ReadString("a", "K", ""), "v");
    f.WriteString("A", "k", "w");
    EXPECT_EQ(readFile(dir / "USERP.INI"), "[A]\r\nk=w\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "UserP.ini"));
}

TEST(TIniFile, WriteIntoAMissingFolderRaises)
{
    ScratchDir dir;
    ini::TIniFile f(dir / "no such folder" / "a.ini");
    EXPECT_THROW(f.WriteString("S", "K", "v"), ini::IniError);
    // A failed write leaves no value behind, so the read gives the default.
    EXPECT_EQ(f.ReadString("S", "K", "d"), "d");
}

TEST(TIniFile, UnwritableFileRaisesAndKeepsTheOldContent)
{
    // Root ignores permission bits, so the write would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ScratchDir dir;
    const auto sub = dir / "ro";
    std::filesystem::create_directories(sub);
    writeFile(sub / "a.ini", "[S]\r\nK=old\r\n");
    ::chmod(sub.c_str(), 0555);
    ini::TIniFile f(sub / "a.ini");
    // The folder is read-only, so the file cannot be replaced; the old value must still read back.
    EXPECT_THROW(f.WriteString("S", "K", "new"), ini::IniError);
    EXPECT_EQ(f.ReadString("S", "K", ""), "old");
    ::chmod(sub.c_str(), 0755);
}

TEST(TMemIniFile, LoadsAndSavesAFile)
{
    ScratchDir dir;
    const auto path = dir / "opts.ini";
    {
        ini::TMemIniFile missing(path);
        EXPECT_EQ(missing.GetText(), "");
    }
    writeFile(path, "[EstPrint]\nShading=2\n");
    ini::TMemIniFile f(path);
    f.WriteString("EstPrint", "Shading", "3");
    EXPECT_EQ(readFile(path), "[EstPrint]\nShading=2\n");   // nothing saved before UpdateFile
    f.UpdateFile();
    // UpdateFile writes the whole document with CRLF line ends.
    EXPECT_EQ(readFile(path), "[EstPrint]\r\nShading=3\r\n");

    ini::TMemIniFile noFile;
    // Without a path there is nowhere to save, so UpdateFile raises.
    EXPECT_THROW(noFile.UpdateFile(), ini::IniError);
}
