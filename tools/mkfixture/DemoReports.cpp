/*
 * Builds the demo claim's report material: the final-report narrative as RTF with merge fields and
 * an embedded picture, the Report.db rows that carry it and a locked closing letter, and the
 * report tables of the database folder (field groups, the merge-field catalogue and a letterhead).
 * The narrative reads its amounts and floor areas from the building estimate (estimate type 2), so
 * the estimate's areas, board-up addon and shed line item must already be on the claim, or a
 * std::logic_error is thrown. The catalogue writer replaces tables in a database folder that has
 * already been written.
 */
#include "DemoReports.h"
#include "DemoEstimatePrint.h"
#include "DemoMeasure.h"
#include "FixtureRows.h"

#include "Catalogue.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"
#include "platform/text/NumberText.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace fixture {

namespace {

// Builds an RTF merge field whose result shows `shown` in bold between escaped marks until the
// field is merged. The C++ "\\\\*" puts "\\*" into the RTF, which reads as a literal backslash, so
// the instruction becomes "MERGEFIELD CARRIER \* MERGEFORMAT" for field("CARRIER", "Carrier").
std::string field(const std::string &name, const std::string &shown)
{
    return "{\\field{\\*\\fldinst { MERGEFIELD " + name + " \\\\* MERGEFORMAT }}{\\fldrslt {\\b\\'ab" + shown
        + "\\'bb}}}";
}

// Sets a report row's page in inches to Letter (8.5 x 11), with the margins the narrative's RTF
// declares in twips at 1440 per inch: the top margin of 1.75 is \margt2520, the bottom margin of
// 0.75 is \margb1080 and the side margins of 0.9 are \margl1296 and \margr1296.
void setPage(Record &r)
{
    setField(r, "tm", number(1.75));
    setField(r, "bm", number(0.75));
    setField(r, "lm", number(0.9));
    setField(r, "rm", number(0.9));
    setField(r, "pw", number(8.5));
    setField(r, "ph", number(11));
}

// Replaces a database-folder table by deleting every file whose stem equals the table file's stem,
// ignoring case, and then creating it again with `records`. This also removes files that share the
// stem but have other extensions.
void writeRows(const std::filesystem::path &folder, const char *name, const std::vector<Record> &records)
{
    const TableDef &def = table(name, Place::DatabaseFolder);
    // The folder was written with the table empty: this replaces it.
    const std::string stem = std::filesystem::path(def.file).stem().string();
    // The matches are collected first and removed afterwards, so that no entry is removed while
    // the directory_iterator is still walking the folder.
    std::vector<std::filesystem::path> old;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (winfs::SameNameNoCase(entry.path().stem().string(), stem))
            old.push_back(entry.path());
    for (const auto &p : old)
        std::filesystem::remove(p);
    std::vector<paradox::Row> rows;
    // Each record is made into a row against the table's definition, so its field names must be
    // ones that definition knows.
    for (const Record &r : records)
        rows.push_back(makeRow(def, r));
    paradox::TableWriter::create((folder / def.file).string(), def.desc(), rows);
}

}  // namespace

// Draws a 240 x 150 sketch, saves it as PNG and embeds it as an RTF \pict group written in hex.
// The goal size is 15 twips per pixel, so 240 x 15 = 3600 and 150 x 15 = 2250, which shows the
// sketch 2.5 in wide.
std::string demoPictureRtf()
{
    // A kitchen elevation sketch: wall, cabinets, range and the burn pattern above it.
    QImage img(240, 150, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(1, 1, 237, 147);
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(20, 90, 60, 55);
        p.drawRect(160, 90, 60, 55);
        p.drawRect(20, 15, 60, 40);
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(95, 95, 50, 50);
        // The translucent soot ellipse spans x 75 to 165 and y 25 to 95. It overlaps the right
        // edge of the wall cabinet and reaches the top of the range drawn at y 95.
        p.setBrush(QColor(60, 40, 30, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(120, 60), 45, 35);
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The hex is split into lines of 128 characters, which is 64 bytes of PNG per line. The \pict
    // group closes after the last line.
    std::string out = "{\\pict\\pngblip\\picw240\\pich150\\picwgoal3600\\pichgoal2250\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128).toStdString() + "\n";
    return out + "}";
}

namespace {

// Looks up an area of the building estimate, which is estimate type 2. If that estimate or the
// named area is missing, it throws a std::logic_error naming the area, so a change to the demo
// estimate fails here instead of printing an empty cell.
const AreaDescription &buildingArea(ClaimDescription &claim, const char *name)
{
    EstimateDescription *building = estimateOfType(claim, 2);
    const AreaDescription *area = building ? areaNamed(*building, name) : nullptr;
    if (!area)
        throw std::logic_error(std::string("the demo's building estimate has no area ") + name);
    return *area;
}

// A room's floor as its sections measure it: "168 SF".
std::string floorText(ClaimDescription &claim, const char *name)
{
    // Sums the floor of the area's sections with measureRoom and formats it in General style with
    // 6 significant digits, so a floor of 168 prints as "168 SF".
    return text::formatFloat(measureRoom(buildingArea(claim, name).sections).floor, text::FloatStyle::General, 6) +
           " SF";
}

}  // namespace

// Builds the final report as one RTF document. The board-up amount is the RCV of the building
// estimate's addon described kDemoBoardUp, the haul-off is the RCV of the shed's first line item,
// and the salvage is the estimate's UserSalvage. The narrative text therefore follows the estimate
// whenever its figures change.
std::string demoNarrativeRtf(ClaimDescription &claim)
{
    // The amounts the narrative explains, as the estimate carries them.
    EstimateDescription &building = *estimateOfType(claim, 2);
    const Record *boardUp = rowWith(building.addons, "Description", text(kDemoBoardUp));
    const AreaDescription &shed = buildingArea(claim, "Detached shed");
    // An empty shed area would leave no line item for the haul-off amount, so it is checked
    // together with the board-up.
    if (!boardUp || shed.lineItems.empty())
        throw std::logic_error("the demo's building estimate lacks the board-up or the shed's haul-off");
    const std::string boardUpAmount = "$" + moneyText(fieldNumber(*boardUp, "RCV"));
    // Only the shed's first line item is read, so the haul-off must stay first among the shed's
    // line items.
    const std::string haulAmount = "$" + moneyText(fieldNumber(shed.lineItems.front(), "RCV"));
    const std::string salvage = "$" + moneyText(fieldNumber(building.values, "UserSalvage"));

    // Paper size 12240 x 15840 twips is 8.5 x 11 in. Colour 2 of the colour table is the blue used
    // by \cf2 for the title. Merge fields are named either by a catalogue FieldCode (CARRIER,
    // LOSSSTREET) or by TAG followed by a catalogue UniqueIndex: TAG239 is Insured Name, 239, and
    // TAG346 is Loss City State Zip, 346.
    std::string r =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red31\\green73\\blue125;}\n"
        "\\paperw12240\\paperh15840\\margl1296\\margr1296\\margt2520\\margb1080\n"
        "\\pard\\qc\\sa120{\\f0\\fs28\\b\\cf2 FINAL REPORT}\\par\n"
        // Dated the day it was sent, not the day it is printed again.
        "\\pard\\sa200{\\f0\\fs20 March 25, 2024}\\par\n"
        "\\pard\\sa120{\\f0\\fs20 " + field("CARRIER", "Carrier") + "\\line Attn: Claims Department}\\par\n"
        "\\pard\\sa120{\\f0\\fs20 RE:\\tab Insured: " + field("TAG239", "Insured Name") +
        "\\line\\tab Loss location: " + field("LOSSSTREET", "Loss Street") + ", " + field("TAG346", "Loss City") +
        "\\line\\tab Policy: " + field("POLICYNO", "Policy Number") + "\\line\\tab Date of loss: " +
        field("LOSSDATE", "Date of Loss") + "}\\par\n"
        "\\pard\\qj\\sa120\\sb120{\\f0\\fs20 We were assigned this " + field("TAG450", "Type of Loss") +
        " loss on 3/10/2024 and inspected the dwelling with the insured present on 3/12/2024. A pan of oil left "
        "on the range caught fire; the insured carried it toward the back door, dropped it in the laundry and "
        "put the fire out with a portable extinguisher. Heat damaged the range wall up to four feet above the "
        "floor and broke the pane of the window beside the range; the kitchen ceiling and cabinets are sound. "
        "Smoke travelled through the hallway and up the stairs into two of the house's three bedrooms, the "
        "primary and the guest bedroom, and the upstairs bath; the third bedroom's door was closed and it is "
        "undamaged. The roof and the front of the house are undamaged.}\\par\n"
        "\\pard\\qj\\sa120{\\f0\\fs20 We re-inspected with the contractor on 3/18/2024, after the range wall "
        "was opened: the studs behind it are charred on the face only and sound, the insulation is dry, and the "
        "mold on the back of the removed board lies within the area the estimate breaks out. No supplement "
        "was needed.}\\par\n"
        "\\pard\\keepn\\sb120\\sa60{\\f0\\fs22\\b DAMAGE BY ROOM}\\par\n"
        "\\trowd\\trgaph72\\trleft0"
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx2880"
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx7200"
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx9648\n"
        "\\pard\\intbl{\\f0\\fs18\\b Room}\\cell\\pard\\intbl{\\f0\\fs18\\b Damage}\\cell\\pard\\intbl\\qr{\\f0\\fs18\\b Floor area}\\cell\\row\n";
    // Each room's damage as the estimate repairs it, and its floor as the estimate measures it.
    const struct {
        // `shown` is the room's caption in the table, `area` is the building-estimate area whose
        // floor is printed, and `damage` is the text of the damage column. The hallway row's floor
        // comes from the "Hallway" area alone.
        const char *shown, *area, *damage;
    } damaged[] = {{"Kitchen", "Kitchen", "Heat damage: range wall, window; smoke film"},
                   {"Hallway and linen closet", "Hallway", "Smoke on the walls and ceilings"},
                   {"Laundry", "Laundry", "Floor, washer box, cabinet burned by the pan"},
                   {"Primary bedroom", "Primary bedroom", "Light smoke on the ceiling, walls to paint"},
                   {"Upstairs bath", "Upstairs bath", "Smoke on the ceiling"},
                   {"Guest bedroom", "Guest bedroom", "Opened by the fire department; smoke film"}};
    // Each body row has the header row's cell edges at 2880, 7200 and 9648 twips. 9648 is the page
    // width less both margins (12240 - 2 x 1296), so the table fills the text width. Body cells
    // have no top border, because the bottom border of the row above draws it.
    for (const auto &d : damaged) {
        // floorText throws if an area named here is missing from the building estimate.
        const std::string room[3] = {d.shown, d.damage, floorText(claim, d.area)};
        r += std::string("\\trowd\\trgaph72\\trleft0"
                         "\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx2880"
                         "\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx7200"
                         "\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx9648\n"
                         "\\pard\\intbl{\\f0\\fs18 ") + room[0] + "}\\cell\\pard\\intbl{\\f0\\fs18 " + room[1] +
             "}\\cell\\pard\\intbl\\qr{\\f0\\fs18 " + room[2] + "}\\cell\\row\n";
    }
    // The amount lines put a left tab at 720 and a decimal tab at 7800 twips, so the merged
    // amounts line up on their decimal points. \page starts the estimate section on a new page.
    // The last amount line carries a bottom border under it.
    r += "\\pard\\sb200\\sa60{\\f0\\fs22\\b KITCHEN ELEVATION}\\par\n"
         "\\pard\\qc\\sa120 " + demoPictureRtf() + "\\par\n"
         "\\pard\\qc\\sa200{\\f0\\fs16\\i North wall, burn pattern above the range}\\par\n"
         "\\pard\\page\\sa120{\\f0\\fs22\\b ESTIMATE AND COVERAGE}\\par\n"
         "\\pard\\tx720\\tqdec\\tx7800\\sa60{\\f0\\fs20 \\tab Replacement cost of the dwelling repairs\\tab " +
         field("SOLRCV", "SOL Bldg RCV") + "}\\par\n"
         "\\pard\\tx720\\tqdec\\tx7800\\sa60{\\f0\\fs20 \\tab Actual cash value\\tab " + field("TAG500", "SOL Bldg ACV") +
         "}\\par\n"
         "\\pard\\tx720\\tqdec\\tx7800\\sa200\\brdrb\\brdrs\\brdrw10{\\f0\\fs20\\b \\tab Payable now for the dwelling\\tab " +
         field("SOLBLDGPAYNOW", "Building Payable Now") + "}\\par\n"
         "\\pard\\qj\\sa120{\\f0\\fs20 In the laundry the burning oil melted the vinyl floor and the washer's "
         "outlet box and warped the wall cabinet above the washer. The guest bedroom is over the kitchen: the fire "
         "department, which ventilated the house, opened its wall and both sides of its closet partition to check "
         "that the fire had not run up the range wall, and broke the ceiling fan doing so. The hallway's walls and "
         "ceilings, its linen closet's with them, are cleaned; the kitchen and the rooms upstairs are painted.}\\par\n"
         "\\pard\\qj\\sa120{\\f0\\fs20 The contractor boarded up the broken kitchen window the night of the fire; "
         "the estimate pays the board-up, " + boardUpAmount + ", without the deductible. The insured keeps the "
         "laundry's old wall cabinet for the garage; its salvage value, " + salvage + ", is taken off. The fire "
         "debris the insured cleared out of the house waited in the detached shed until the contents inventory of "
         "3/20/2024; its haul from there to the dump, " + haulAmount + ", is on the estimate under the shed.}\\par\n"
         "\\pard\\qj\\sa120{\\f0\\fs20 The estimate is attached. The coverage for the dwelling on the statement of loss "
         "is " + field("TAG490", "Coverage A") + ". The mortgagees named on the declarations are " +
         field("MORTGAGEE1", "First Mortgagee") + " and " + field("MORTGAGEE2", "Second Mortgagee") +
         "; both are named on the building payment.}\\par\n"
         "\\pard\\sa120{\\f0\\fs20 Recommendations:}\\par\n"
         "\\pard\\li360\\fi-360\\tx360\\sa60{\\f0\\fs20 \\bullet\\tab Issue the building payment less the advance already paid.}\\par\n"
         "\\pard\\li360\\fi-360\\tx360\\sa60{\\f0\\fs20 \\bullet\\tab Release the recoverable depreciation when the "
         "contractor confirms the repairs are complete. We are closing our file.}\\par\n"
         "\\pard\\sb240{\\f0\\fs20 Respectfully submitted,}\\par\n"
         "\\pard\\sb480{\\f0\\fs20 " + field("ADJNAME", "Adjuster Name") + "\\line " + field("TAG210", "Adjuster Phone") +
         "}\\par\n}";
    return r;
}

// Gives Report.db's first row the narrative. If the table has no rows, a row with key 1 is added
// first. Any other fields of an existing first row are kept, and only the header flag, the lock,
// the report text and the page are set.
void addReportDemo(ClaimDescription &claim)
{
    std::vector<Record> &rows = rowsOf(claim, "Report.db");
    if (rows.empty())
        rows.push_back({{"UniqueTransaction", integer(1)}, {"Description", text("First report")}});
    Record &r = rows.front();
    setField(r, "QUELDA Standard Header", logical(true));
    setField(r, "Locked", logical(false));
    setField(r, "report", blob(demoNarrativeRtf(claim)));
    setPage(r);
}

// Adds a locked closing letter with key 3 and the standard header off. The letter itself is in
// "lockedreport", and "report" holds only a short draft. Each call appends another row.
void addLockedReportDemo(ClaimDescription &claim)
{
    Record r{{"UniqueTransaction", integer(3)}, {"Description", text("Closing letter (locked)")},
             {"QUELDA Standard Header", logical(false)}, {"Locked", logical(true)}};
    setField(r, "lockedreport",
        blob("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"
             "\\pard\\sa200\\fs22 March 28, 2024\\par"
             "\\pard\\sa200\\fs22 Dear Dana R. Harmon,\\par"
             "\\pard\\qj\\sa200\\fs22 Your claim {\\field{\\*\\fldinst MERGEFIELD TAG269}{\\fldrslt PM-24-0031187}} "
             "under policy HO-558812 is closed. The recoverable depreciation is paid when the contractor confirms "
             "the repairs are complete. Thank you for your patience during the repairs.\\par"
             "\\pard\\fs22 Chris Okafor\\par}"));
    setField(r, "report", blob("{\\rtf1\\ansi Draft.\\par}"));
    setPage(r);
    // This runs after setPage, which set the top margin to 1.75. It changes it to 1.0 in, matching
    // the letter's own \margt1440.
    setField(r, "tm", number(1.0));
    rowsOf(claim, "Report.db").push_back(std::move(r));
}

// Writes the report groups, the merge-field catalogue and one header template into the database
// folder, replacing each table through writeRows.
void writeReportCatalogue(const std::filesystem::path &databaseFolder)
{
    // Group 6 is the only group kept out of InQJV, and the field rows below mirror this by setting
    // InQJV from group != 6.
    writeRows(databaseFolder, "RFGROUPS.DB",
              {{{"GroupName", text("Dates")}, {"FJPGroup", integer(1)}, {"InQJV", logical(true)}},
               {{"GroupName", text("Insured and Loss")}, {"FJPGroup", integer(2)}, {"InQJV", logical(true)}},
               {{"GroupName", text("Contacts")}, {"FJPGroup", integer(3)}, {"InQJV", logical(true)}},
               {{"GroupName", text("Estimate Totals")}, {"FJPGroup", integer(4)}, {"InQJV", logical(true)}},
               {{"GroupName", text("Statement of Loss")}, {"FJPGroup", integer(5)}, {"InQJV", logical(true)}},
               {{"GroupName", text("Other Product")}, {"FJPGroup", integer(6)}, {"InQJV", logical(false)}}});
    // One catalogue entry. The kind 1 entries name their claim database field and its type, and
    // every other entry leaves dbField and type at their empty defaults.
    struct F {
        const char *name;
        int index;
        const char *code;
        int kind;
        int group;
        const char *dbField = "";
        const char *type = "";
    };
    const F fields[] = {
        {"Today's Date", 1, "TODAY", 0, 1},
        {"Current Time", 2, "TIME", 0, 1},
        {"Date of Loss", 1001, "LOSSDATE", 1, 1, "DateOfLoss", "DATE"},
        {"Insured Name", 239, "INSNAME", 0, 2},
        {"Insured Name (Last First)", 240, "INSNAMELF", 0, 2},
        {"Loss Street", 272, "LOSSSTREET", 0, 2},
        {"Loss City State Zip", 346, "LOSSCSZ", 0, 2},
        {"Policy Number", 336, "POLICYNO", 0, 2},
        {"Claim Number", 268, "CLAIMNO", 0, 2},
        {"Claim Name", 269, "CLAIMNAME", 0, 2},
        {"Type of Loss", 450, "LOSSTYPE", 0, 2},
        {"Insured Home Phone", 247, "INSPHONE", 0, 2},
        {"First Mortgagee", 1003, "MORTGAGEE1", 1, 2, "Mortgagee1", "ALPHA"},
        {"Second Mortgagee", 1004, "MORTGAGEE2", 1, 2, "Mortgagee2", "ALPHA"},
        {"Carrier Name", 1002, "CARRIER", 1, 3, "Carrier", "ALPHA"},
        {"Carrier Company", 69, "CARRIERPB", 0, 3},
        {"Adjuster Name", 216, "ADJNAME", 0, 3},
        {"Adjuster Phone", 210, "ADJPHONE", 0, 3},
        {"Building RCV", 140, "BLDGRCV", 0, 4},
        {"Building ACV", 169, "BLDGACV", 0, 4},
        {"Building Deductible", 174, "BLDGDED", 0, 4},
        {"Building Net Claim", 143, "BLDGCLAIM", 0, 4},
        {"Contents RCV", 142, "CONTRCV", 0, 4},
        {"ALE Net Claim", 146, "ALECLAIM", 0, 4},
        {"Coverage A", 490, "SOLCOVA", 0, 5},
        {"Building RCV (SOL)", 496, "SOLRCV", 0, 5},
        {"Building ACV (SOL)", 500, "SOLACV", 0, 5},
        {"Building Payable Now (SOL)", 510, "SOLBLDGPAYNOW", 0, 5},
        {"Payable Now", 594, "SOLPAYNOW", 0, 5},
        {"Internal Serial", 9001, "SERIAL", 4, 1},
        {"Other Product Field", 9002, "OTHERPROD", 0, 6},
    };
    // FJPOrder numbers the entries in array order across all groups, starting at 1 because of the
    // pre-increment, so the 31 entries get 1 to 31. Table is MTBill.db only for kind 2 and empty
    // for every other kind.
    std::vector<Record> rows;
    int order = 0;
    for (const F &f : fields) {
        rows.push_back({{"FieldName", text(f.name)}, {"UniqueIndex", integer(f.index)}, {"Database", text("CLAIMS")},
                        {"Table", text(f.kind == 2 ? "MTBill.db" : "")}, {"DatabaseField", text(f.dbField)},
                        {"FieldCode", text(f.code)}, {"FieldKind", integer(f.kind)}, {"DatabaseFieldType", text(f.type)},
                        {"Record", integer(0)}, {"FJPGroup", integer(f.group)}, {"FJPOrder", integer(++order)},
                        {"InQJV", logical(f.group != 6)}});
    }
    writeRows(databaseFolder, "RPTFIELD.DB", rows);
    // A single letterhead for UserID 0, whose paper is 10440 x 1440 twips (7.25 x 1 in) with no
    // margins. It merges CLAIMNO and TAG239 beside the name and closes with a bottom rule.
    writeRows(databaseFolder, "Header.db",
              {{{"UserID", integer(0)}, {"TemplateName", text("Lakeside letterhead")},
                {"Contents", blob("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw10440\\paperh1440\\margl0\\margr0\\margt0\\margb0"
                                  "\\pard\\qc{\\fs28\\b LAKESIDE ADJUSTING}\\par"
                                  "\\pard\\qc{\\fs18 Claim {\\field{\\*\\fldinst MERGEFIELD CLAIMNO}{\\fldrslt \\'abClaim\\'bb}}"
                                  " \\endash  {\\field{\\*\\fldinst MERGEFIELD TAG239}{\\fldrslt \\'abInsured\\'bb}}}\\par"
                                  "\\pard\\brdrb\\brdrs\\brdrw15\\par}")}}});
}

}  // namespace fixture
