// Every print of the demo claim, recorded rather than rendered, on Letter and on A4: each text
// printed into a tab cell fits inside the cell less its margins (the report engine does not cut
// it) and between the page's left and right margins, every word stands at least 1/8 in inside
// the sheet, and no word prints over another.
// The demo is written and mounted once per run of the binary; each case clears the print list,
// adds its item and prints to the preview.
#include "DemoPrintRun.h"
#include "Fixture.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "docprints/PhotosPrint.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/DBReportSystem.h"
#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/db/Session.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/report/CellObserver.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPageSize>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kEps = 1e-6;
constexpr double kSheetMargin = 0.125;

// A text of a tab cell whose ink leaves the cell's inner edges.
struct Overflow {
    int page;
    std::string text;
    double over;   // inches past the inner edge
};

// Where the ink of Text lies when it starts at X in Font: its leading and trailing blanks
// draw nothing.
std::pair<double, double> inkSpan(const report::FontSpec& Font, const std::string& Text, double X)
{
    const std::size_t first = Text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {X, X};
    const std::size_t last = Text.find_last_not_of(' ');
    return {X + report::FontMetrics::textWidthIn(Font, Text.substr(0, first)),
            X + report::FontMetrics::textWidthIn(Font, Text.substr(0, last + 1))};
}

// The texts that run on past their cell by design, by what they say: none so far.
bool runsOnByDesign(const std::string&)
{
    return false;
}

// Watches the cells every report prints while it lives.
class CellWatch {
public:
    CellWatch()
    {
        report::SetCellObserver([this](const report::TBaseReport& Report, const report::TabStop& Tab,
                                       const std::string& Text) { check(Report, Tab, Text); });
    }
    ~CellWatch() { report::SetCellObserver({}); }
    CellWatch(const CellWatch&) = delete;
    CellWatch& operator=(const CellWatch&) = delete;

    const std::vector<Overflow>& overflows() const { return m_overflows; }
    const std::vector<Overflow>& outside() const { return m_outside; }

private:
    void check(const report::TBaseReport& Report, const report::TabStop& Tab, const std::string& Text)
    {
        if (Text.find_first_not_of(' ') == std::string::npos || runsOnByDesign(Text))
            return;
        const double inset = Tab.margin / 100.0;
        const double width = Report.TextWidth(Text);
        double x = Tab.pos + inset;   // where the engine starts the text
        if (Tab.justify == report::Justify::Right)
            x = Tab.end() - inset - width;
        else if (Tab.justify == report::Justify::Center)
            x = (Tab.pos + Tab.end() - width) / 2;
        const auto [from, to] = inkSpan(Report.Font(), Text, x);
        const double over = std::max(Tab.pos + inset - from, to - (Tab.end() - inset));
        if (over > kEps)
            m_overflows.push_back({Report.CurrentPage(), Text, over});
        // A cell that fits its text can still stand past the margins, its table wider than
        // the paper's text width: its text leaves the boxes and rules the page draws there.
        const double out = std::max(Report.MarginLeft() - from, to - (Report.PageWidth() - Report.MarginRight()));
        if (out > kEps)
            m_outside.push_back({Report.CurrentPage(), Text, out});
    }

    std::vector<Overflow> m_overflows;
    std::vector<Overflow> m_outside;   // over: inches past the margin
};

// Where ink lies on the page.
struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

// The box of the ink of T from From to To inches along its baseline: the font's ascent over
// and descent under the baseline, turned with the font.
Box inkBox(const report::Recorded& T, double From, double To)
{
    const double up = report::FontMetrics::ascentIn(T.font), down = report::FontMetrics::descentIn(T.font);
    const double a = T.font.rotationDeg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Box b;
    for (double dx : {From, To})
        for (double dy : {-up, down}) {
            // Counter-clockwise on a page whose y runs down.
            const double x = T.x + dx * c + dy * s, y = T.y - dx * s + dy * c;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

// A word closer to the sheet's edge than 1/8 in.
struct NearEdge {
    int page;
    std::string text;
    Box ink;
    std::string drawn;   // the text as the recording describes it
};

// The texts of Doc whose ink, from their first to their last printed character, comes within
// 1/8 in of the sheet's edges.
std::vector<NearEdge> nearEdges(const report::Document& Doc)
{
    std::vector<NearEdge> out;
    for (std::size_t p = 0; p < Doc.pages.size(); ++p) {
        const report::Page& page = Doc.pages[p];
        for (const report::Recorded& t : report::recordedTexts(page)) {
            if (t.text.find_first_not_of(' ') == std::string::npos)
                continue;
            const auto [from, to] = inkSpan(t.font, t.text, 0);
            const Box b = inkBox(t, from, to);
            if (b.left < kSheetMargin - kEps || b.top < kSheetMargin - kEps ||
                b.right > page.widthIn - kSheetMargin + kEps || b.bottom > page.heightIn - kSheetMargin + kEps)
                out.push_back({int(p) + 1, t.text, b, t.describe()});
        }
    }
    return out;
}

// Two words of a page whose ink boxes share more than a point each way.
constexpr double kOverlapIn = 1.0 / 72;

struct Word {
    std::string word;
    Box ink;
    std::size_t text;   // which recorded text of the page it belongs to
};

struct Overlap {
    int page;
    std::string word, under;               // the word drawn later, and the one it covers
    std::string wordText, underText;       // their whole texts
};

// The words of T (runs of printed characters), each with its ink box.
std::vector<Word> words(const report::Recorded& T, std::size_t Index)
{
    std::vector<Word> out;
    std::size_t at = 0;
    while ((at = T.text.find_first_not_of(' ', at)) != std::string::npos) {
        std::size_t end = T.text.find(' ', at);
        if (end == std::string::npos)
            end = T.text.size();
        const double from = report::FontMetrics::textWidthIn(T.font, T.text.substr(0, at));
        const double to = report::FontMetrics::textWidthIn(T.font, T.text.substr(0, end));
        out.push_back({T.text.substr(at, end - at), inkBox(T, from, to), Index});
        at = end;
    }
    return out;
}

// Texts that print over others by design, by what they say: the dots of the cover's grid to
// sketch on by hand sit closer than a line, under its heading too.
bool overByDesign(const std::string& Over, const std::string& Under)
{
    return Over == "." || Under == ".";
}

// The words of Doc printed over words of other texts of their page.
std::vector<Overlap> overlaps(const report::Document& Doc)
{
    std::vector<Overlap> out;
    for (std::size_t p = 0; p < Doc.pages.size(); ++p) {
        const std::vector<report::Recorded> texts = report::recordedTexts(Doc.pages[p]);
        std::vector<Word> all;
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (Word& w : words(texts[i], i))
                all.push_back(std::move(w));
        for (std::size_t b = 0; b < all.size(); ++b)
            for (std::size_t a = 0; a < b; ++a) {
                const Word &over = all[b], &under = all[a];
                if (over.text == under.text)
                    continue;
                const double wide = std::min(over.ink.right, under.ink.right) - std::max(over.ink.left, under.ink.left);
                const double high = std::min(over.ink.bottom, under.ink.bottom) - std::max(over.ink.top, under.ink.top);
                if (wide <= kOverlapIn || high <= kOverlapIn)
                    continue;
                if (overByDesign(texts[over.text].text, texts[under.text].text))
                    continue;
                out.push_back({int(p) + 1, over.word, under.word, texts[over.text].text, texts[under.text].text});
            }
    }
    return out;
}

// The demo building estimate's notes as its Total Page prints them, in order: the estimate's
// own notes line by line, then each heading with its text; "" where a heading's blank line
// stands.
std::vector<std::string> totalPageNotes()
{
    const fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::Record& e = demo.estimates.at(0).values;
    auto memo = [&](const char* name) {
        const std::optional<paradox::Value> v = fixture::fieldValue(e, name);
        return v && v->isBlobData() ? v->blobData() : std::string();
    };
    std::vector<std::string> out;
    std::istringstream notes(memo("TNotes"));
    for (std::string line; std::getline(notes, line);)
        out.push_back(line.substr(0, line.find('\r')));
    for (const auto& [heading, why] : {std::pair{" Notes on Deductible", "WhyORDeductible"},
                                       std::pair{" Notes on Salvage", "WhyORSalvage"}}) {
        out.insert(out.end(), {"", heading, memo(why)});
    }
    return out;
}

// A contractor estimate's Total Page: the notes print in their box in order, cut only at its
// foot, nothing under it but the sign-off, which stays on the page. With room, every note
// prints.
void checkTotalPage(const report::Document& Doc, bool SignOff, bool Roomy)
{
    static const std::vector<std::string> notes = totalPageNotes();
    for (std::size_t p = 0; p < Doc.pages.size(); ++p) {
        const std::vector<report::Recorded> all = report::recordPage(Doc.pages[p]);
        const std::vector<report::Recorded> texts = report::recordedTexts(Doc.pages[p]);
        auto at = [&](const std::string& text) -> const report::Recorded* {
            for (const report::Recorded& t : texts)
                if (t.text == text)
                    return &t;
            return nullptr;
        };
        if (!at("ESTIMATE TOTAL PAGE ITEMS") && !at("INVENTORY SUMMARY ITEMS"))
            continue;
        SCOPED_TRACE("Total Page, page " + std::to_string(p + 1));
        double finalY = 0;
        for (const report::Recorded& t : texts)
            if (t.text.find("FINAL TOTAL") != std::string::npos)
                finalY = t.y;
        ASSERT_GT(finalY, 0);
        const report::Recorded* box = nullptr;
        for (const report::Recorded& r : all)
            if (r.kind == report::Recorded::Kind::Rectangle && r.y > finalY)
                box = &r;
        ASSERT_NE(box, nullptr) << "the notes box";

        // The notes printed, top down, against what the estimate holds.
        std::vector<const report::Recorded*> printed;
        for (const report::Recorded& t : texts)
            if (!t.text.empty() && std::find(notes.begin(), notes.end(), t.text) != notes.end())
                printed.push_back(&t);
        std::size_t next = 0;
        for (const report::Recorded* t : printed) {
            while (next < notes.size() && notes[next].empty())
                ++next;
            ASSERT_LT(next, notes.size()) << t->text;
            EXPECT_EQ(t->text, notes[next]) << "in order";
            EXPECT_GT(t->y, box->y);
            EXPECT_LE(t->y + report::FontMetrics::descentIn(t->font), box->y2) << t->text << " stands in the box";
            ++next;
        }
        if (!printed.empty() && next < notes.size()) {
            const double lh = report::FontMetrics::lineSpacingIn(printed.front()->font);
            const double wouldStand = printed.back()->y + (notes[next].empty() ? 2 : 1) * lh;
            EXPECT_GT(wouldStand + 2 * lh, box->y2) << "cut with room left, before \"" << notes[next] << "\"";
        }
        EXPECT_FALSE(printed.empty()) << "the estimate's notes";
        if (Roomy) {
            EXPECT_EQ(next, notes.size()) << "every note, with room for them";
        }

        // Under the box only the sign-off, on this page, and the footer.
        bool signature = false;
        for (const report::Recorded& t : texts)
            if (t.y > box->y2 && t.text.rfind("Phone: ", 0) == 0)
                signature = true;
        EXPECT_EQ(signature, SignOff) << "the sign-off under the notes box";
        return;
    }
}

// A printer standing for the machine's default one: the job is laid out on its paper.
class PaperPrinter : public TPrinterDevice {
public:
    explicit PaperPrinter(report::JobSettings Settings) : m_settings(Settings) {}
    std::vector<std::string> Printers() const override { return {DeviceName()}; }
    std::string DeviceName() const override { return "Office Laser"; }
    std::string PortName() const override { return {}; }
    int MaxCopies() const override { return 1; }
    bool PrinterSetup(QWidget*) override { return false; }
    report::JobSettings JobSettings() const override { return m_settings; }
    void Print(const report::Document&, const report::PrintOptions&) override { ADD_FAILURE() << "printed"; }
    void PrintToFile(const report::Document&, const QString&, const QString&) override { ADD_FAILURE() << "printed"; }

private:
    report::JobSettings m_settings;
};

// The papers the sweep runs on: Letter, as on a machine without a printer, and A4 of a default
// printer that prints to the sheet's edge.
struct Paper {
    const char* name;
    bool printer;   // a default printer with this paper; else none
    report::JobSettings settings;
};

std::vector<Paper> papers()
{
    report::JobSettings a4;
    const QSizeF size = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    a4.pageWidthIn = size.width();
    a4.pageHeightIn = size.height();
    a4.leftWaste = a4.topWaste = a4.rightWaste = a4.bottomWaste = 0;
    return {{"Letter", false, {}}, {"A4", true, a4}};
}

struct PrintCase {
    const char* item;         // the caption on the print screen
    int format = -1;          // the "Estimate Formats" choice; -1: the item has none
    bool allOptions = false;  // every option the format leaves enabled switched on
    // Photo sheets: every photo listed, this many a page, and a blank sheet; 0: the list as the
    // demo leaves it (empty).
    int photosPerPage = 0;
    std::string name() const
    {
        std::string n;
        for (char c : std::string(item))
            if (std::isalnum(static_cast<unsigned char>(c)))
                n += c;
        if (format >= 0)
            n += "_Format" + std::to_string(format);
        if (photosPerPage > 0)
            n += "_" + std::to_string(photosPerPage) + "PerPage";
        return allOptions ? n + "_AllOptions" : n;
    }
};

// The estimate items' formats; with AllOptions every option a format leaves enabled is
// switched on, so the cover, appendices and summaries print too.
void chooseFormat(TForm_QUEPrint& Form, int Format, bool AllOptions)
{
    for (TRadioGroup* group : Form.findChildren<TRadioGroup*>())
        if (group->title() == QStringLiteral("Estimate Formats"))
            group->SetItemIndex(Format);
    // Twice: an option may enable others.
    for (int pass = 0; AllOptions && pass < 2; ++pass)
        for (QCheckBox* box : Form.findChildren<QCheckBox*>())
            if (box->isEnabled() && !box->isChecked())
                box->setChecked(true);
}

// Lists every photo on the photo sheet's panel, as the user does, N a page, with one blank
// sheet after them.
void listPhotos(TForm_PhotosPrint& Form, int N)
{
    for (QPushButton* button : Form.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Add All Images to Print List"))
            button->click();
    ASSERT_GT(Form.List.Dst.Entries.size(), 0u);
    Form.ComboBox1->setCurrentText(QString::number(N));
    ASSERT_EQ(Form.ComboBox1->currentText(), QString::number(N));
    Form.SE_BlkPhtoSht->setValue(1);
}

class DemoPageFit : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<testsupport::ScratchDir>();
        const fixture::DemoPaths demo = fixture::writeDemo(s_dir->path());
        winfs::SetProgramFolder(s_dir->path());
        CurrentUserSection = "MANAGER";
        s_main = std::make_unique<TCmdLineQJTPrinter>();
        s_mounted = s_main->Button1Click(demo.archive.string());
        if (!s_mounted)
            return;
        s_screen = std::make_unique<TForm_GPrint>(s_main.get());
        s_screen->show();
        TDBReportSystem& system = s_screen->ReportSystem1;
        system.SystemSetups &= ~ssAllowSetup;
        system.DefaultDest = ReportDest::Preview;
        system.PreviewHandler = [](const report::Document& Doc, const std::string&) { s_printed.push_back(Doc); };
    }

    static void TearDownTestSuite()
    {
        if (s_screen) {
            s_screen->BB_Done->click();
            s_screen.reset();
        }
        common::SetClaimAccess({});
        if (s_main)
            s_main->CloseClaim();
        s_main.reset();
        winfs::SetProgramFolder({});
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
        DatabaseFolderPath.clear();
        s_dir.reset();
    }

protected:
    static std::unique_ptr<testsupport::ScratchDir> s_dir;
    static std::unique_ptr<TCmdLineQJTPrinter> s_main;
    static std::unique_ptr<TForm_GPrint> s_screen;
    static bool s_mounted;
    static std::vector<report::Document> s_printed;

    // Prints the case's item alone and checks its cells and its words.
    static void checkPrint(const PrintCase& c, const std::string& paper);
};

std::unique_ptr<testsupport::ScratchDir> DemoPageFit::s_dir;
std::unique_ptr<TCmdLineQJTPrinter> DemoPageFit::s_main;
std::unique_ptr<TForm_GPrint> DemoPageFit::s_screen;
bool DemoPageFit::s_mounted = false;
std::vector<report::Document> DemoPageFit::s_printed;

void DemoPageFit::checkPrint(const PrintCase& c, const std::string& paper)
{
    TForm_GPrint& screen = *s_screen;
    {
        // The options' own questions and warnings while they are set are not the print's.
        ui::RecordingDialogs options;
        // "Page Break Areas" asks for the Formal format: yes, where that is the format.
        if (c.format == 1)
            options.answers.push_back(ui::Answer::Yes);
        screen.ClearPrintList();
        ASSERT_NO_FATAL_FAILURE(demoprint::addItems(screen, {c.item}));
        ASSERT_GT(screen.PrintListCount(), 0);
        for (int i = 0; i < screen.PrintListCount(); ++i) {
            TForm_QUEPrint* form = screen.PrintListForm(i);
            if (form && c.format >= 0)
                chooseFormat(*form, c.format, c.allOptions);
            if (auto* photos = dynamic_cast<TForm_PhotosPrint*>(form); photos && c.photosPerPage > 0) {
                ASSERT_NO_FATAL_FAILURE(listPhotos(*photos, c.photosPerPage));
            }
        }
    }
    ui::RecordingDialogs dialogs;
    // The contractor Total Page, when the item prints one, and its sign-off.
    bool totalPage = false, signOff = false;
    for (int i = 0; i < screen.PrintListCount(); ++i)
        if (auto* contractor = dynamic_cast<TForm_ContEstPrint*>(screen.PrintListForm(i))) {
            totalPage = contractor->CBTPage->isChecked();
            signOff = contractor->CBSOff->isChecked();
        }

    s_printed.clear();
    std::vector<Overflow> overflows, outside;
    {
        CellWatch watch;
        screen.BitBtn_Print->click();
        overflows = watch.overflows();
        outside = watch.outside();
    }
    for (const auto& m : dialogs.messages) {
        // With every option on, the contractor cover's other blocks leave the notes no line on
        // Letter and one on A4: the cover says so, as it should.
        if (c.allOptions && m.text == "Notes exceed space on cover page, they will be truncated.")
            continue;
        ADD_FAILURE() << "message: " << m.text;
    }
    ASSERT_EQ(s_printed.size(), 1u);
    const report::Document& doc = s_printed.front();
    ASSERT_FALSE(doc.pages.empty());
    // PAGEFIT_KEEP_DIR=folder keeps each print as a PDF to look at.
    if (const char* keep = std::getenv("PAGEFIT_KEEP_DIR"))
        PdfRendererInstance().Render(
            doc, QString::fromStdString((fs::path(keep) / (c.name() + "_" + paper + ".pdf")).string()),
            QString::fromStdString(c.name()));

    std::ostringstream cells;
    for (const Overflow& o : overflows)
        cells << "  page " << o.page << ": \"" << o.text << "\" " << o.over << " in over\n";
    EXPECT_TRUE(overflows.empty()) << overflows.size() << " texts run out of their cells:\n" << cells.str();

    std::ostringstream margins;
    for (const Overflow& o : outside)
        margins << "  page " << o.page << ": \"" << o.text << "\" " << o.over << " in past the margin\n";
    EXPECT_TRUE(outside.empty()) << outside.size() << " texts of cells stand past the margins:\n" << margins.str();

    std::ostringstream edges;
    int near = 0;
    for (const NearEdge& e : nearEdges(doc)) {
        ++near;
        edges << "  page " << e.page << ": \"" << e.text << "\" box " << e.ink.left << ", " << e.ink.top << " - "
              << e.ink.right << ", " << e.ink.bottom << " (" << e.drawn << ")\n";
    }
    EXPECT_EQ(near, 0) << "texts within 1/8 in of the sheet's edge:\n" << edges.str();

    std::ostringstream over;
    const std::vector<Overlap> found = overlaps(doc);
    for (const Overlap& o : found)
        over << "  page " << o.page << ": \"" << o.word << "\" of \"" << o.wordText << "\" over \"" << o.under
             << "\" of \"" << o.underText << "\"\n";
    EXPECT_TRUE(found.empty()) << found.size() << " words print over others:\n" << over.str();

    // Only the building estimate has notes for its Total Page.
    if (totalPage && std::string(c.item) == "Bldg Single column (RCV) Estimate")
        checkTotalPage(doc, signOff, !c.allOptions);
}

// Every item the demo offers; the estimates in each format with their default options and
// with every option on.
std::vector<PrintCase> cases()
{
    std::vector<PrintCase> out;
    for (const char* item : {"Invoice", "Activity Log Summary", "Statement Of Loss", "Forms", "Reports",
                             "Square Foot Valuations", "Diagrams", "Contractor Materials Listing",
                             "Contractor Work Order", "A.L.E Estimate", "Photo Sheets", "Scanned Document", "NoteBooks",
                             "Attachments", "Loss Control Sheet"})
        out.push_back({item});
    for (int perPage : {2, 4, 8, 16})
        out.push_back({"Photo Sheets", -1, false, perPage});
    for (const char* item : {"Building Estimate", "Bldg Single column (RCV) Estimate", "A.P.S Estimate",
                             "Contents Estimate", "Contents Single column (RCV) Estimate"})
        for (int format = 0; format < 3; ++format)
            for (bool all : {false, true})
                out.push_back({item, format, all});
    return out;
}

// One test, so that the demo is written and mounted once however the tests are run.
TEST_F(DemoPageFit, EveryPrintKeepsItsTextsInItsCellsOnTheSheetAndOffEachOther)
{
    ASSERT_TRUE(s_mounted);
    for (const Paper& paper : papers()) {
        SCOPED_TRACE(paper.name);
        s_screen->ReportSystem1.SetPrinter(paper.printer ? std::make_unique<PaperPrinter>(paper.settings) : nullptr);
        for (const PrintCase& c : cases()) {
            SCOPED_TRACE(c.name());
            checkPrint(c, paper.name);
        }
    }
}

}  // namespace
