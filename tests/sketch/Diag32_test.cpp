/*
 * Tests the diagram form over a claim folder written by the sketch fixture. Each test opens a row
 * by key, optionally with a converter library installed in the program folder and user preferences
 * written. It then checks what the form shows, what the row holds after FormClose, the converter's
 * call log and the temporary folder. Old diagrams are converted once and then marked. A row that
 * cannot be converted, or a key that is not found, must leave the table files byte for byte as
 * they were. The last test checks what StretchDrawDiagram records on a report page for a sketch,
 * an old metafile and a damaged one.
 */
#include "sketch/Diag32.h"

#include "sketch/MetaConvert.h"
#include "sketch/QKDrawSurface.h"

#include "Fixture.h"
#include "SketchFixture.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/plugin/Library.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sketch;
using Content = TForm_Diag32::TDiagramContent;
using report::Recorded;

namespace {

// Field values read back from one Diags.db row, so tests can compare what the form stored.
struct DiagramRow {
    std::string description, orientation, fontSize, fontColor, blob;
    double scale = 0, picX = 0, picY = 0, zoom = 0;
};

// Sets an environment variable for the scope; nullptr unsets it.
class EnvVar {
public:
    // Remembers the variable's previous value, if any, before setting the new one, so the
    // destructor can put it back.
    EnvVar(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        set(value);
    }
    // Restores the earlier value, or unsets the variable when there was none, so no test leaks its
    // setting into the next.
    ~EnvVar() { set(m_old ? m_old->c_str() : nullptr); }
    // Also used directly by tests to switch a variable in mid-test, for example the converter mode
    // between cases.
    void set(const char *value)
    {
        if (value)
            ::setenv(m_name.c_str(), value, 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    // Declared before m_old, so the constructor's initialiser list has the name ready before set()
    // uses it.
    std::string m_name;
    // Empty when the variable was unset at construction.
    std::optional<std::string> m_old;
};

// A claim folder with the sketch fixture's diagrams, a program folder the converter may be
// installed in, a temporary folder of its own and the user's preferences.
class DiagramForm : public ::testing::Test {
protected:
    // Declared first so every path below is built from it; the EnvVar members follow the paths
    // whose c_str() they take.
    testsupport::ScratchDir scratch;
    fs::path claim = scratch / "claim";
    fs::path program = scratch / "program";
    fs::path temp = scratch / "tmp";
    fs::path prefs = scratch / "db";
    fs::path log = scratch / "converter.log";
    EnvVar tmpdir{"TMPDIR", temp.c_str()};
    EnvVar converterLog{"FAKE_METACONVERT_LOG", log.c_str()};
    // Starts unset; tests set it to a mode such as "fail", "silent" or "garbage" to steer the
    // converter's behaviour.
    EnvVar converterMode{"FAKE_METACONVERT", nullptr};
    // Collects every message box the code under test shows instead of displaying it.
    ui::RecordingDialogs dialogs;

    void SetUp() override
    {
        // The claim folder is created by writeClaimFolder; these three are made empty so the form
        // and the preferences have somewhere to write.
        for (const fs::path &p : {program, temp, prefs})
            fs::create_directories(p);
        fixture::writeClaimFolder(claim, fixture::sketchClaim());
        plugin::setProgramFolder(QString::fromStdString(program.string()));
        // The section name must match the "[MANAGER]" header that userPrefs writes, or the
        // preferences are not found.
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(prefs);
        // Drops any cached preferences so the first read uses this test's empty folder.
        FreeUserPrefs();
    }
    void TearDown() override
    {
        // Clears the program folder so a converter copied into this test's scratch folder is not
        // found by later tests.
        plugin::setProgramFolder({});
        FreeUserPrefs();
    }

    void installConverter(bool on = true)
    {
        // Removes any earlier copy first, because copy_file fails by default when the target
        // exists; with on false this alone uninstalls it.
        fs::remove(program / "libmetaconvert.so");
        if (on)
            fs::copy_file(FAKE_CONVERTER_FILE, program / "libmetaconvert.so");
    }
    // Replaces the whole preferences file with the given CRLF-separated lines under the MANAGER
    // section, then frees the cache so the next read sees them.
    void userPrefs(const std::string &lines)
    {
        testsupport::writeFile(prefs / "UserP.ini", "[MANAGER]\r\n" + lines);
        FreeUserPrefs();
    }

    // Key 0 appends a new row and a key with no row shows an error box, as the tests below check.
    std::unique_ptr<TForm_Diag32> open(int key)
    {
        return std::make_unique<TForm_Diag32>(nullptr, claim.string(), "Diags.db", key, nullptr);
    }

    // Reads the row through a table of its own, so it sees only what the form has posted.
    DiagramRow row(int key)
    {
        db::TTable t;
        t.SetDatabaseName(claim.string());
        t.SetTableName("Diags.db");
        t.Open();
        DiagramRow r;
        // Streams the key into the failure message; on a miss the fields below read whatever row
        // the table is on.
        EXPECT_TRUE(t.FindKey({db::Variant(key)})) << key;
        r.description = t.FieldByName("Description").AsString();
        r.orientation = t.FieldByName("Orientation").AsString();
        r.fontSize = t.FieldByName("FontSize").AsString();
        r.fontColor = t.FieldByName("FontColor").AsString();
        r.blob = t.FieldByName("DiagramBlob").AsBytes().toStdString();
        r.scale = t.FieldByName("Scale").AsFloat();
        r.picX = t.FieldByName("PicX").AsFloat();
        r.picY = t.FieldByName("PicY").AsFloat();
        r.zoom = t.FieldByName("Zoom").AsFloat();
        return r;
    }

    // Every file of the diagram table, as stored.
    std::string tableFiles()
    {
        std::string all;
        for (const auto &entry : fs::directory_iterator(claim)) {
            const std::string name = entry.path().filename().string();
            // The size check guarantees six characters before the prefix compare. Matching is
            // case-insensitive, so every file of the table is included whatever its extension or
            // case.
            if (name.size() > 5 && winfs::SameNameNoCase(name.substr(0, 6), "diags."))
                all += name + ":" + testsupport::readFile(entry.path());
        }
        return all;
    }

    // One entry per converter call, as logged; with no log file the stream fails and the list is
    // empty.
    std::vector<std::string> converterCalls()
    {
        std::vector<std::string> calls;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            calls.push_back(line);
        return calls;
    }

    // Any file left here would be a temporary file the form did not remove.
    bool tempFolderEmpty() const { return fs::is_empty(temp); }
};

// The values that mark a row as converted; a row missing any of them is treated as still old, as
// OnlyTheFullMarkerCountsAsConverted shows.
void expectMarked(const DiagramRow &r)
{
    EXPECT_EQ(r.scale, -6969);
    EXPECT_EQ(r.picX, 1);
    EXPECT_EQ(r.picY, 1);
    EXPECT_EQ(r.zoom, 1);
    EXPECT_EQ(r.fontSize, "3");
    EXPECT_EQ(r.fontColor, "2");
}

// Draws the form's diagram into a fresh report and returns the items of the last page, or nothing
// when no page was started.
std::vector<Recorded> printed(const TForm_Diag32 &form, double left, double top, double width, double height)
{
    report::TBaseReport r;
    StretchDrawDiagram(form, r, left, top, width, height);
    if (r.document().pages.empty())
        return {};
    return report::recordPage(r.document().pages.back());
}

// The old metafile's byte count as text. It shows up in the converter's log line after the scale,
// and in the text of the sketch the converter returns.
const std::string kOldSize = std::to_string(fixture::oldDiagramMetafile().size());

}  // namespace

// --- Creation ------------------------------------------------------------------------------

TEST_F(DiagramForm, AMarkedRowLoadsAsStoredWithoutConverterOrDefaults)
{
    // A converter and preferences are present so the test can show that neither is used for a row
    // that is already marked.
    installConverter();
    userPrefs("CanSize=2000\r\nFreehand=TRUE\r\n");
    auto form = open(fixture::kConvertedDiagram);
    EXPECT_EQ(form->Content(), Content::Sketch);
    // Shows the stored sketch, not the preferences: 1200 rather than CanSize 2000, and scale mode
    // despite Freehand=TRUE.
    EXPECT_EQ(form->QKDraw1->DrawSurfaceObjCount(), 2);
    EXPECT_EQ(form->QKDraw1->DrawSurfaceVirtualSize(), 1200);
    EXPECT_TRUE(form->QKDraw1->ScaleMode());
    // A sketch row stays in edit mode while the form is open, so closing can post it.
    EXPECT_EQ(form->TblDiagram.State(), db::TDataSetState::dsEdit);
    form->FormClose();
    EXPECT_TRUE(converterCalls().empty());
    const DiagramRow r = row(fixture::kConvertedDiagram);
    EXPECT_EQ(r.orientation, "North");
    TQKDrawSurface stored;
    stored.LoadFromText(r.blob);
    EXPECT_EQ(stored.ObjCount(), 2);
    EXPECT_EQ(stored.VirtualSize(), 1200);
}

TEST_F(DiagramForm, AnOldDiagramThatCannotBeConvertedIsKeptAsStored)
{
    struct Case {
        const char *what;
        bool installed;
        const char *mode;
    };
    // Four ways conversion can fail: no library, a library that fails, one that writes nothing,
    // and one that writes something that is not a sketch.
    for (const Case c : {Case{"no converter", false, nullptr}, Case{"converter fails", true, "fail"},
                         Case{"converter writes nothing", true, "silent"},
                         Case{"converter writes no sketch", true, "garbage"}}) {
        SCOPED_TRACE(c.what);
        installConverter(c.installed);
        converterMode.set(c.mode);
        // Each case starts with a fresh log so the expected calls are only this case's.
        fs::remove(log);
        const std::string before = tableFiles();
        {
            auto form = open(fixture::kOldDiagram);
            EXPECT_EQ(form->Content(), Content::OldDiagram);
            EXPECT_EQ(form->OldDiagram(), fixture::oldDiagramMetafile());
            EXPECT_EQ(form->QKDraw1->DrawSurfaceObjCount(), 0);
            // The old row is not put into edit mode, so nothing is posted on close.
            EXPECT_FALSE(IsTableEditing(form->TblDiagram));
            form->show();
            form->StoreData();
            form->FormClose();
        }
        EXPECT_EQ(tableFiles(), before);
        // When the converter is installed it is called once, with scale 48 and the metafile's
        // size.
        EXPECT_EQ(converterCalls(), c.installed ? std::vector<std::string>{"48 " + kOldSize} : std::vector<std::string>{});
        EXPECT_TRUE(tempFolderEmpty());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DiagramForm, AConvertedOldDiagramIsMarkedAndTakesTheUserDefaults)
{
    // Each of these preference keys is checked later against the stored sketch: CanSize,
    // UnitsPerDot, Font, Size, Color, ZoomAmount and ShowGrid.
    userPrefs("CanSize=1500\r\nUnitsPerDot=6\r\nFont=Tahoma\r\nSize=9\r\nColor=4\r\nZoomAmount=80\r\n"
              "ShowGrid=TRUE\r\n");
    installConverter();
    // A failed attempt leaves the row for a later one.
    converterMode.set("fail");
    open(fixture::kOldDiagram)->FormClose();
    converterMode.set(nullptr);

    auto form = open(fixture::kOldDiagram);
    EXPECT_EQ(form->Content(), Content::Sketch);
    EXPECT_EQ(form->QKDraw1->DrawSurfaceObjCount(), 1);
    EXPECT_EQ(form->QKDraw1->DrawSurfaceText(), "from " + kOldSize + " bytes at scale 48");
    form->FormClose();
    // Two calls: the failed attempt above and this successful one.
    EXPECT_EQ(converterCalls().size(), 2u);
    EXPECT_TRUE(tempFolderEmpty());

    const DiagramRow r = row(fixture::kOldDiagram);
    expectMarked(r);
    // The orientation is the same "No Clue" that an appended row gets in KeyZeroAppends.
    EXPECT_EQ(r.orientation, "No Clue");
    TQKDrawSurface stored;
    stored.LoadFromText(r.blob);
    EXPECT_EQ(stored.ObjCount(), 1);
    EXPECT_EQ(stored.CurrentText, "from " + kOldSize + " bytes at scale 48");
    // CanSize 1500 from the preferences becomes the surface's virtual size.
    EXPECT_EQ(stored.VirtualSize(), 1500);
    EXPECT_EQ(stored.UnitsPerDOT(), 6);
    EXPECT_TRUE(stored.ShowGrid());
    EXPECT_EQ(stored.Canvas_Zoom(), 80);
    EXPECT_EQ(stored.CurrentFont.Name, "Tahoma");
    EXPECT_EQ(stored.CurrentFont.Size, 9);
    // Color=4 is a colour index, mapped through ColorIndexToColor, not a colour value.
    EXPECT_EQ(stored.CurrentFont.Color, ColorIndexToColor(4));

    // Converted once: opening it again calls no converter.
    open(fixture::kOldDiagram)->FormClose();
    // Still two: the marked row was loaded without calling the converter.
    EXPECT_EQ(converterCalls().size(), 2u);
}

TEST_F(DiagramForm, OnlyTheFullMarkerCountsAsConverted)
{
    installConverter();
    // Scale -6969 with Zoom 2: old, converted and marked.
    auto shed = open(fixture::kOldDiagramZoom2);
    EXPECT_EQ(shed->Content(), Content::Sketch);
    shed->FormClose();
    expectMarked(row(fixture::kOldDiagramZoom2));
    // The row's own scale is what is passed to the converter, so the log shows -6969 rather than
    // 48.
    EXPECT_EQ(converterCalls(), std::vector<std::string>{"-6969 " + kOldSize});

    // An unmarked row without a drawing is only marked: no converter, no temporary file.
    fs::remove(log);
    auto attic = open(fixture::kEmptyOldDiagram);
    EXPECT_EQ(attic->Content(), Content::Sketch);
    attic->FormClose();
    EXPECT_TRUE(converterCalls().empty());
    EXPECT_TRUE(tempFolderEmpty());
    const DiagramRow r = row(fixture::kEmptyOldDiagram);
    expectMarked(r);
    TQKDrawSurface stored;
    stored.LoadFromText(r.blob);
    EXPECT_EQ(stored.ObjCount(), 0);
    // No preferences were written in this test, so 1200 here comes from whatever the form uses
    // when none are set.
    EXPECT_EQ(stored.VirtualSize(), 1200);   // the user defaults
}

TEST_F(DiagramForm, AKeyThatIsNotFoundShowsTheBoxAndWritesNothing)
{
    installConverter();
    const std::string before = tableFiles();
    {
        auto form = open(99);
        // Exactly one box: the failed lookup reports once and the calls below add none.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Error in Diagram:Create\r\nCannot access FindKey for TblImgLib");
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(form->Content(), Content::None);
        EXPECT_FALSE(IsTableEditing(form->TblDiagram));
        // Nothing the form does afterwards reaches the row the table shows.
        form->show();
        form->StoreData();
        form->QKDraw1->SetDrawSurfaceText("stray");
        form->FormClose();
        // A form without content prints nothing, not even a placeholder.
        EXPECT_TRUE(printed(*form, 1, 2, 3, 3).empty());
    }
    EXPECT_EQ(tableFiles(), before);
    // Nothing was loaded, so the converter was never called.
    EXPECT_TRUE(converterCalls().empty());
}

TEST_F(DiagramForm, KeyZeroAppendsAnUntitledMarkedRowWithTheUserDefaults)
{
    struct Case {
        const char *prefs;
        bool scaleMode;
        int virtualSize;
        double unitsPerDot;
        bool grid;
    };
    // The first appended row is expected to get UniqueTransaction 6 and each case appends one
    // more, so key++ follows them.
    int key = 6;
    // Empty preferences give scale mode, 1200, 12 units per dot and no grid. Freehand=TRUE gives
    // freehand mode, 960, 24 units per dot and a grid.
    for (const Case c : {Case{"", true, 1200, 12, false}, Case{"Freehand=TRUE\r\n", false, 960, 24, true}}) {
        SCOPED_TRACE(c.prefs);
        userPrefs(c.prefs);
        auto form = open(0);
        EXPECT_EQ(form->Content(), Content::Sketch);
        EXPECT_EQ(form->QKDraw1->ScaleMode(), c.scaleMode);
        // Only the group for the active mode is visible: scale mode hides GS_Free, freehand hides
        // GS_Scale.
        EXPECT_EQ(form->GS_Free->isHidden(), c.scaleMode);
        EXPECT_EQ(form->GS_Scale->isHidden(), !c.scaleMode);
        EXPECT_EQ(form->QKDraw1->DrawSurfaceVirtualSize(), c.virtualSize);
        EXPECT_EQ(form->QKDraw1->DrawSurfaceUnitsPerDot(), c.unitsPerDot);
        EXPECT_EQ(form->QKDraw1->DrawSurfaceShowGrid(), c.grid);
        // The zoom is 40 in both cases, whatever the mode.
        EXPECT_EQ(form->QKDraw1->DrawSurfaceZoom(), 40);
        EXPECT_EQ(form->TblDiagram.FieldByName("UniqueTransaction").AsInteger(), key);
        form->FormClose();

        const DiagramRow r = row(key++);
        EXPECT_EQ(r.description, "untitled");
        EXPECT_EQ(r.orientation, "No Clue");
        expectMarked(r);
        TQKDrawSurface stored;
        stored.LoadFromText(r.blob);
        EXPECT_EQ(stored.VirtualSize(), c.virtualSize);
        EXPECT_EQ(stored.fScaleMode, c.scaleMode);
        EXPECT_EQ(stored.CurrentFont.Name, "Arial");
        EXPECT_EQ(stored.CurrentFont.Size, 14);
        EXPECT_EQ(stored.CurrentFont.Color, clBlack);
    }
}

TEST_F(DiagramForm, ClosingPostsTheSketchChangesIntoTheRow)
{
    auto form = open(fixture::kConvertedDiagram);
    form->QKDraw1->SetDrawSurfaceText("Den, west wall");
    // Closes through the widget's close() rather than FormClose, checking that this path also
    // posts the edit and closes the table.
    form->close();
    TQKDrawSurface stored;
    stored.LoadFromText(row(fixture::kConvertedDiagram).blob);
    EXPECT_EQ(stored.CurrentText, "Den, west wall");
    EXPECT_FALSE(form->TblDiagram.Active());
}

// --- On the page ---------------------------------------------------------------------------

TEST_F(DiagramForm, ThePrintShowsTheSketchTheOldMetafileOrAPlaceholder)
{
    // Keeps only the text items, in page order, so layout details do not affect the comparison.
    auto texts = [](const std::vector<Recorded> &items) {
        std::vector<std::string> out;
        for (const Recorded &r : items)
            if (r.kind == Recorded::Kind::Text)
                out.push_back(r.text);
        return out;
    };

    auto den = open(fixture::kConvertedDiagram);
    den->show();
    EXPECT_EQ(texts(printed(*den, 1, 2, 3, 4)), std::vector<std::string>{"Den"});
    den->FormClose();

    // No converter here: the garage stays a metafile, fitted into the 3-inch square at 1/192 in
    // a pixel (576 by 384 px).
    auto garage = open(fixture::kOldDiagram);
    const auto items = printed(*garage, 1, 2, 3, 4);
    EXPECT_EQ(texts(items), std::vector<std::string>{"GARAGE"});
    bool walls = false, car = false;
    for (const Recorded &r : items) {
        // Each rectangle replaces the flag, so the check looks at the last rectangle recorded.
        if (r.kind == Recorded::Kind::Rectangle)
            walls = std::abs(r.x - 1.125) < 1e-6 && std::abs(r.y - 2.125) < 1e-6 && std::abs(r.x2 - 3.875) < 1e-6
                 && std::abs(r.y2 - 3.875) < 1e-6;
        car = car || r.kind == Recorded::Kind::Ellipse;
    }
    EXPECT_TRUE(walls);
    EXPECT_TRUE(car);
    garage->FormClose();

    // A damaged metafile: the square's outline and a note, the report's font as it was.
    auto basement = open(fixture::kDamagedOldDiagram);
    EXPECT_EQ(basement->Content(), Content::OldDiagram);
    report::TBaseReport r;
    r.SetFont("Times New Roman", 15);
    // Width 4 and height 3 give a square whose side is the smaller value, 3, as the outline checks
    // below confirm.
    StretchDrawDiagram(*basement, r, 1, 2, 4, 3);
    const auto placeholder = report::recordPage(r.document().pages.back());
    EXPECT_EQ(texts(placeholder), (std::vector<std::string>{"This diagram was drawn with an earlier diagram editor",
                                                            "and could not be converted for printing."}));
    ASSERT_FALSE(placeholder.empty());
    EXPECT_EQ(placeholder[0].kind, Recorded::Kind::Rectangle);
    EXPECT_EQ(placeholder[0].x2 - placeholder[0].x, 3);
    EXPECT_EQ(placeholder[0].y2 - placeholder[0].y, 3);
    // Drawing the note must restore the font the report had before the call.
    EXPECT_EQ(r.FontName(), "Times New Roman");
    EXPECT_EQ(r.FontSize(), 15);
    basement->FormClose();
}
