/*
 * Turns a claim's upload packet into the data-submission export. EdsClaimHeadFromRow reads the
 * claim row, and TEDS_info shows it. The dialog's export button runs exportType, which checks the
 * packet's forms and renames the printed working PDF after the claim. For the preliminary and
 * final types, encryptXml then loads the encryption library, calls BuildEdsXml and encrypts the
 * result in place. BuildEdsXml loads the installed template, appends one report element and fills
 * it through ReportWriter, which reads each answer from the packet's preliminary or final section.
 * Progress and the last error pass through the status label, which encryptXml reads back when the
 * build fails.
 */
#include "driver/EDSInfo.h"

#include "driver/FieldText.h"
#include "driver/UploadDialogs.h"
#include "driver/UploadPacketKeys.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"
#include "platform/plugin/Library.h"
#include "platform/plugin/PluginError.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <regex>

namespace driver {

namespace {

namespace sfs = std::filesystem;

// Line break used inside the message texts shown to the user.
const std::string kL = "\r\n";

// File names built from the claim number are cp1252 text, but the filesystem path needs UTF-8.
std::string nativeName(const std::string &Cp1252)
{
    return text::cp1252ToUtf8(Cp1252);
}

// "M/D/YYYY" as the short date format reads it; two-digit years fall in the fifty years
// either side of this one.
std::optional<QDate> shortDate(const std::string &Text)
{
    // Month comes first, then day: m[1] is the month and m[2] the day. Spaces around the numbers
    // and slashes are allowed, but any other separator, such as a dash, fails the match and gives
    // no date.
    static const std::regex pattern(R"(^\s*(\d{1,2})\s*/\s*(\d{1,2})\s*/\s*(\d{1,4})\s*$)");
    std::smatch m;
    if (!std::regex_match(Text, m, pattern))
        return std::nullopt;
    int year = std::stoi(m[3].str());
    // Two-digit years are placed relative to a base fifty years back. With a base of 1980 the
    // century is 1900, so "85" becomes 1985, while "10" becomes 1910, which is below the base and
    // so is moved to 2010.
    if (m[3].length() <= 2) {
        const int thisYear = QDate::currentDate().year();
        const int base = thisYear - 50;
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    // An impossible day such as 2/30 builds an invalid QDate, so that text counts as no date.
    const QDate date(year, std::stoi(m[1].str()), std::stoi(m[2].str()));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::string dateText(const QDate &Date)
{
    // Eight digits, year then month then day. An invalid date, such as a claim without a date of
    // loss, writes an empty element.
    return Date.isValid() ? Date.toString(QStringLiteral("yyyyMMdd")).toStdString() : std::string();
}

// The XML's content, written as the packet's answers read.
class ReportWriter {
public:
    // Holds a reference to the packet, so the packet must outlive the writer. Every read uses the
    // one section given here, preliminary or final.
    ReportWriter(const ini::TCustomIniFile &Packet, const char *Section) : m_packet(Packet), m_section(Section) {}

    void text(xmlNodePtr Parent, const char *Element, const std::string &Value) const
    {
        // Every value passes through here: ASCII letters are uppercased, then cp1252 becomes UTF-8
        // for libxml. xmlNewTextChild escapes markup characters, so an answer containing & or <
        // still gives well-formed XML. An empty value still makes an empty element.
        const std::string utf8 = ::text::cp1252ToUtf8(::text::upperAscii(Value));
        xmlNewTextChild(Parent, nullptr, BAD_CAST Element, BAD_CAST utf8.c_str());
    }
    void key(xmlNodePtr Parent, const char *Element, const char *Key) const
    {
        text(Parent, Element, m_packet.ReadString(m_section, Key, ""));
    }
    // A missing key reads as 0.0.
    double amount(const char *Key) const { return m_packet.ReadFloat(m_section, Key, 0.0); }
    void money(xmlNodePtr Parent, const char *Element, double Value) const
    {
        // Always two decimals with a dot and no grouping: 1234.5 becomes 1234.50.
        text(Parent, Element, QString::number(Value, 'f', 2).toStdString());
    }
    void money(xmlNodePtr Parent, const char *Element, const char *Key) const
    {
        money(Parent, Element, amount(Key));
    }
    void date(xmlNodePtr Parent, const char *Element, const char *Key) const
    {
        // A date that does not read stands for "no date", as does the one "01/01/01" gives.
        const auto value = shortDate(m_packet.ReadString(m_section, Key, ""));
        const bool missing = !value || *value == QDate(2001, 1, 1);
        text(Parent, Element, missing ? std::string() : dateText(*value));
    }
    struct Choice {
        const char *Key;
        const char *Text;
    };
    // Only the integer 1 counts as ticked; 0, a missing key or any other number does not.
    bool ticked(const char *Key) const { return m_packet.ReadInteger(m_section, Key, 0) == 1; }
    void choices(xmlNodePtr Parent, const char *Element, std::initializer_list<Choice> List) const
    {
        // The first ticked entry in list order wins, so if YES and NO are both ticked the earlier
        // one is written. With none ticked, the element is still written, empty.
        for (const auto &c : List) {
            if (ticked(c.Key)) {
                text(Parent, Element, c.Text);
                return;
            }
        }
        text(Parent, Element, "");
    }
    void list(xmlNodePtr Parent, const char *Element, std::initializer_list<Choice> List) const
    {
        // Every ticked entry is joined with commas and no spaces: CONC and STEEL ticked give
        // "CONC,STEEL".
        std::string joined;
        for (const auto &c : List) {
            if (!ticked(c.Key))
                continue;
            if (!joined.empty())
                joined += ',';
            joined += c.Text;
        }
        text(Parent, Element, joined);
    }
    // Returns the raw text, neither uppercased nor converted, for values that must be cut before
    // text() writes them.
    std::string read(const char *Key) const { return m_packet.ReadString(m_section, Key, ""); }

private:
    const ini::TCustomIniFile &m_packet;
    const char *m_section;
};

xmlNodePtr element(xmlNodePtr Parent, const char *Name)
{
    // Makes an empty child element that serves as a container for nested lists.
    return xmlNewChild(Parent, nullptr, BAD_CAST Name, nullptr);
}

// The claim's identity comes from the claims row, not the packet, and opens every report in this
// order.
void writeHead(xmlNodePtr Report, const ReportWriter &W, const EdsClaimHead &Head)
{
    W.text(Report, "insuredName", Head.LastName);
    W.text(Report, "insuredFirstName", Head.FirstName);
    W.text(Report, "policyNumber", Head.PolicyNumber);
    W.text(Report, "dateOfLoss", dateText(Head.DateOfLoss));
    W.text(Report, "adjusterFileNumber", Head.ClaimNumber);
}

void writePrelim(xmlNodePtr R, const ReportWriter &W)
{
    // Element order in the output follows the call order here, so reordering these calls reorders
    // the XML.
    W.key(R, "waterHeightExternal", "Origin_Bldg_Ext");
    W.key(R, "waterHeightInternal", "Origin_Bldg_Int");
    W.money(R, "reservesBuilding", "Ins_Bldg_Reserve");
    W.money(R, "reservesContents", "Ins_Cont_Reserve");
    W.money(R, "advancePaymentBuilding", "Ins_AdvPay_Bldg");
    W.money(R, "advancePaymentContents", "Ins_AdvPay_Cont");
    W.date(R, "adjusterInitialContactDate", "DateInsContacted");
    W.date(R, "adjusterInitialInspectionDate", "DateLossInspected");
    W.choices(R, "basementType",
              {{"Risk_Basement_None", "NONE"},
               {"Risk_Basement_Unfinished", "UNFINISHED"},
               {"Risk_Basement_Finished", "FINISHED"}});
    W.money(R, "coverageBuilding", "Ins_Bldg_Coverage");
    W.money(R, "coverageContents", "Ins_Cont_Coverage");
    W.choices(R, "buildingType",
              {{"Risk_TOB_SingleFam", "SINGLE FAMILY"},
               {"Risk_TOB_2_4", "2-4 FAMILY"},
               {"Risk_TOB_CondoAssn", "CONDO ASSN"},
               {"Risk_TOB_CondoUnit", "CONDO UNIT"},
               {"Risk_TOB_OtherRes", "OTHER RESIDENTIAL"},
               {"Risk_TOB_NonRes", "NON-RESIDENTIAL"},
               {"Risk_TOB_Mobile", "MOBILE HOME"}});
    W.choices(R, "occupancy",
              {{"Risk_OCC_Owner", "OWNER"},
               {"Risk_OCC_Tenant", "TENANT"},
               {"Risk_OCC_State", "STATE GOVERNMENT OWNED"},
               {"Risk_OCC_UnOcc", "UNOCCUPIED"}});
    W.choices(R, "residencyType", {{"Risk_Res_Seasonal", "SEASONAL"}, {"Risk_Res_Principal", "PRINCIPAL"}});
    W.money(R, "deductibleBuilding", "Ins_Bldg_Deductible");
    W.money(R, "deductibleContents", "Ins_Cont_Deductible");
    W.choices(R, "numberOfFloors", {{"Risk_NumFl_1", "1"}, {"Risk_NumFl_2", "2"}, {"Risk_NumFl_3", "3 OR MORE"}});
    W.choices(R, "buildingElevated", {{"Risk_Bldg_Elevated_Yes", "YES"}, {"Risk_Bldg_Elevated_No", "NO"}});
    W.choices(R, "bldgSplitLevel", {{"Risk_Split_Yes", "YES"}, {"Risk_Split_No", "NO"}});
    W.choices(R, "underConstruction",
              {{"Risk_UnderConst_No", "NO"},
               {"Risk_UnderConst_New", "NEW BUILDING"},
               {"Risk_UnderConst_Improve", "IMPROVEMENT IN PROGRESS"}});

    // foundationType holds piles, piers and walls, each with one comma-joined type element. Walls
    // also carries the free-text other description.
    xmlNodePtr foundation = element(R, "foundationType");
    W.list(element(foundation, "piles"), "type",
           {{"Risk_FS_Piles_Conc", "CONC"}, {"Risk_FS_Piles_Wood", "WOOD"}, {"Risk_FS_Piles_Steel", "STEEL"}});
    W.list(element(foundation, "piers"), "type",
           {{"Risk_FS_Piers_Reinf_Conc", "REINF CONC"},
            {"Risk_FS_Piers_Reinf_Block", "REINF BLOCK"},
            {"Risk_FS_Piers_UnReinf_Block", "UNREINF BLOCK"},
            {"Risk_FS_Piers_Brick", "BRICK"},
            {"Risk_FS_Piers_Other", "OTHER"},
            {"Risk_FS_Piers_Wood", "WOOD POSTS"}});
    xmlNodePtr walls = element(foundation, "walls");
    W.list(walls, "type",
           {{"Risk_FS_Walls_Reinf_Conc", "REINF CONC"},
            {"Risk_FS_Walls_Block", "BLOCK"},
            {"Risk_FS_Walls_Reinf_Conc_Shear", "REINF CONC SHEAR"},
            {"Risk_FS_Walls_Treated_Plywood", "TREATED PLYWOOD"},
            {"Risk_FS_Walls_Brick", "BRICK"},
            {"Risk_FS_Walls_Other", "OTHER"},
            {"Risk_FS_Walls_Conc_Slab", "CONCRETE SLAB"},
            {"Risk_FS_Walls_OtherX", "OTHERDESC"}});
    W.key(walls, "other", "Risk_FS_Other_Text");

    W.list(element(R, "contentsType"), "type",
           {{"Risk_Cont_Household", "HOUSEHOLD"}, {"Risk_Cont_Other", "OTHER THAN HOUSEHOLD"}});
    W.list(element(R, "contentsLocation"), "type",
           {{"Risk_Cont_Located_Basement", "BASEMENT"},
            {"Risk_Cont_Located_BaseAndFirst", "BASEMENT AND FIRST FLOOR"},
            {"Risk_Cont_Located_First", "FIRST FLOOR"},
            {"Risk_Cont_Located_FirstAndAbove", "FIRST FLOOR AND ABOVE"},
            {"Risk_Cont_Located_SecondAndAbove", "SECOND FLOOR AND ABOVE"}});
}

// Index order matters: writeFinal pairs kEndings[i] with each group's Elements[i] and with
// kDepreciation[i].
const char *const kEndings[] = {"_Bldg_Main", "_Bldg_APP", "_Cont_Main", "_Cont_APP"};

void writeFinal(xmlNodePtr R, const ReportWriter &W)
{
    // Each group: the element names' stem and ending pairs, and the keys' stem.
    static const struct {
        const char *Elements[4];
        const char *KeyStem;
    } kGroups[] = {
        {{"propValBldgRCVMain", "propValBldgRCVAprt", "propValContRCVMain", "propValContRCVAprt"}, "CS_PV_RCV"},
        {{"bldgACVMain", "bldgACVAprt", "contACVMain", "contACVAprt"}, "CS_PV_ACV"},
        {{"grossLossBldgRCVMain", "grossLossBldgRCVAprt", "grossLossContRCVMain", "grossLossContRCVAprt"},
         "CS_GL_RCV"},
        {{"coveredDamageBldgACVMain", "coveredDamageBldgACVAprt", "coveredDamageContACVMain",
          "coveredDamageContACVAprt"},
         "CS_CD_ACV"},
        {{"removalProtectionBldgMain", "removalProtectionBldgAprt", "removalProtectionContMain",
          "removalProtectionContAprt"},
         "CS_REM"},
        {{"totalLossBldgMain", "totalLossBldgAprt", "totalLossContMain", "totalLossContAprt"}, "CS_LOSS_ACV"},
        {{"lessSalvageBldgMain", "lessSalvageBldgAprt", "lessSalvageContMain", "lessSalvageContAprt"}, "CS_SAL"},
        {{"lessDeductibleBldgMain", "lessDeductibleBldgAprt", "lessDeductibleContMain", "lessDeductibleContAprt"},
         "CS_DED"},
        {{"excessOverLimitBldgMain", "excessOverLimitBldgAprt", "excessOverLimitContMain",
          "excessOverLimitContAprt"},
         "CS_EOL"},
        {{"claimPayableACVBldgMain", "claimPayableACVBldgAprt", "claimPayableACVContMain",
          "claimPayableACVContAprt"},
         "CS_CP_ACV"},
    };
    // Writes ten groups of four amounts. In the CS_PV_RCV group, index 0 reads key
    // CS_PV_RCV_Bldg_Main into propValBldgRCVMain, and index 3 reads CS_PV_RCV_Cont_APP into
    // propValContRCVAprt.
    for (const auto &group : kGroups)
        for (int i = 0; i < 4; ++i)
            W.money(R, group.Elements[i], (std::string(group.KeyStem) + kEndings[i]).c_str());

    W.money(R, "mainBldgRCV", "CS_Bldg_RCV");
    W.choices(R, "insQualifiesForRCCovg",
              {{"CS_Ins_Qual_YES", "YES"}, {"CS_Ins_Qual_NO", "NO"}, {"CS_Ins_Qual_NA", "NOT APPLICABLE"}});
    W.money(R, "rCClaim", "CS_RCClaim");
    // The form's total carries a caption of 21 characters before the amount.
    const std::string total = W.read("CS_Total_Bldg");
    // An empty value writes 0.00. Otherwise up to 100 characters after the first 21 are trimmed
    // and written as read, not reformatted as money. A value of 21 characters or fewer writes an
    // empty element.
    W.text(R, "totalBldgClaim", total.empty() ? "0.00" : text::trimmed(total.size() > 21 ? total.substr(21, 100) : ""));

    static const char *const kDepreciation[] = {"depreciationBldgMain", "depreciationBldgAprt",
                                                "depreciationContMain", "depreciationContAprt"};
    // Depreciation is not read from the packet but derived per column as gross loss RCV minus
    // covered damage ACV: 1200 and 900 give 300.00.
    for (int i = 0; i < 4; ++i) {
        const double gross = W.amount(("CS_GL_RCV" + std::string(kEndings[i])).c_str());
        const double covered = W.amount(("CS_CD_ACV" + std::string(kEndings[i])).c_str());
        W.money(R, kDepreciation[i], gross - covered);
    }
}

// Deleter for unique_ptr, so the parsed template is freed on every return path of BuildEdsXml.
struct DocFree {
    void operator()(xmlDoc *Doc) const { xmlFreeDoc(Doc); }
};

}  // namespace

EdsClaimHead EdsClaimHeadFromRow(db::TTable &Claims)
{
    EdsClaimHead head;
    head.LastName = fieldText(Claims, "Primary Ins Last Name");
    head.FirstName = fieldText(Claims, "Primary Ins First Name");
    head.PolicyNumber = fieldText(Claims, "PolicyNumber");
    head.ClaimNumber = fieldText(Claims, "ClaimNumber");
    // An absent or null DateOfLoss leaves the default invalid QDate, which dateText writes as an
    // empty element.
    if (db::TField *date = Claims.FindField("DateOfLoss"); date && !date->IsNull())
        head.DateOfLoss = db::toDateTime(date->Value()).date();
    return head;
}

bool BuildEdsXml(EdsKind Kind, const sfs::path &DatabaseFolder, const ini::TCustomIniFile &Packet,
                 const EdsClaimHead &Head, const sfs::path &Output,
                 const std::function<void(const std::string &)> &Status)
{
    const auto templ = winfs::ResolveNoCase(
        DatabaseFolder, Kind == EdsKind::Prelim ? "XML/EDSPrelimTemplate.xml" : "XML/EDSFinalTemplate.xml");
    // No case-insensitive match on disk, or a match that is not a regular file, ends the build
    // before anything is touched.
    if (!templ || !sfs::is_regular_file(*templ)) {
        Status("Error: No template file, please call QUELDA support.");
        return false;
    }
    std::error_code ec;
    // The old output is removed first, with errors ignored, so a failed run does not leave an
    // earlier export in place.
    sfs::remove(Output, ec);
    Status("Checking Template, Please Wait...");
    // No network and no entity expansion: the template is data, not a program.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadFile(templ->c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                                                 XML_PARSE_NOWARNING));
    if (!doc) {
        Status("Error: Invalid template file, please call QUELDA support.");
        return false;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // A template whose root is not AdjusterData is rejected before anything is written.
    if (!root || xmlStrcmp(root->name, BAD_CAST "AdjusterData") != 0) {
        Status("Error: Invalid template file, please call QUELDA support.");
        return false;
    }
    Status("Creating Export File, Please Wait...");
    const sfs::path folder = Output.parent_path();
    // The folder is created only after the template has passed both checks.
    sfs::create_directories(folder, ec);
    if (ec) {
        Status("Error Creating Output Folder: " + text::utf8ToCp1252(folder.string()));
        return false;
    }
    const bool prelim = Kind == EdsKind::Prelim;
    // The report is appended as the root's last child, after whatever the template already holds.
    xmlNodePtr report = xmlNewChild(root, nullptr, BAD_CAST "report", nullptr);
    xmlNewProp(report, BAD_CAST "type", BAD_CAST(prelim ? "PRELIM" : "FINAL"));
    const ReportWriter writer(Packet, prelim ? kSectionPreliminary : kSectionFinal);
    writeHead(report, writer, Head);
    if (prelim)
        writePrelim(report, writer);
    else
        writeFinal(report, writer);
    // Format 1 indents the output, and because blanks were dropped at parse time the template's
    // own nodes are re-indented too. The call returns the bytes written or -1, so anything below 1
    // is failure, and the partial file is removed.
    if (xmlSaveFormatFileEnc(Output.c_str(), doc.get(), "UTF-8", 1) < 1) {
        sfs::remove(Output, ec);
        Status("Error saving XML File.");
        return false;
    }
    Status("Export Successful.");
    return true;
}

TEDS_info::TEDS_info(QWidget *Owner, sfs::path DatabaseFolder, EdsClaimHead Head)
    : QDialog(Owner), m_databaseFolder(std::move(DatabaseFolder)), m_head(std::move(Head))
{
    setWindowTitle(QStringLiteral("EDS Exporter Information"));
    // The custom hint with only a title leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(395, 309);

    auto *grid = new QGridLayout;
    // Each call adds one grid row: a caption label and a read-only edit.
    const auto box = [&](const char *Caption, int Row) {
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(QString::fromLatin1(Caption), this), Row, 0);
        grid->addWidget(edit, Row, 1);
        return edit;
    };
    Edit1 = box("Date:", 0);
    Edit2 = box("Our File #:", 1);
    Edit3 = box("Policy Number:", 2);
    Edit4 = box("Insured Name:", 3);
    ComboBox1 = new QComboBox(this);
    grid->addWidget(new QLabel(QStringLiteral("Attachment Type:"), this), 4, 0);
    grid->addWidget(ComboBox1, 4, 1);
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);

    BitBtn2 = new QPushButton(QStringLiteral("EDS EXPORT"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label2);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, ui::guard(this, &TEDS_info::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guard(this, &TEDS_info::BitBtn3Click));
    // Runs last because it fills the widgets created above.
    FormShow();
}

TEDS_info::~TEDS_info() = default;

sfs::path TEDS_info::edsFolder() const
{
    return winfs::PathNoCase(m_databaseFolder, "EDS");
}

void TEDS_info::setStatus(const std::string &Text)
{
    Label2->setText(text::toQString(Text));
    // The export runs on the UI thread without returning to the event loop, so repaint is what
    // shows each status text at once.
    Label2->repaint();
}

std::string TEDS_info::StatusText() const
{
    return text::fromQString(Label2->text());
}

bool TEDS_info::SelectType(const std::string &Caption)
{
    // findText gives -1 when no caption matches. Setting -1 clears the selection, which the export
    // button then rejects.
    const int index = ComboBox1->findText(text::toQString(Caption));
    ComboBox1->setCurrentIndex(index);
    return index >= 0;
}

void TEDS_info::FormShow()
{
    m_types = ReadAttachmentTypes(m_databaseFolder, "EDS_Types.dat", "Globals");
    ComboBox1->clear();
    // Combo rows are added in m_types order, so a combo index is also an index into m_types, and
    // BitBtn1Click relies on this.
    for (const auto &type : m_types)
        ComboBox1->addItem(text::toQString(type.second));
    SelectType("Other");
    Edit1->setText(text::toQString(db::shortDateText(QDate::currentDate())));
    // Placeholders fill empty fields. Edit2 also names the export files, so a claim without a
    // number exports under the cleaned NoUserClaimNumber.
    Edit2->setText(text::toQString(m_head.ClaimNumber.empty() ? "NoUserClaimNumber" : m_head.ClaimNumber));
    Edit3->setText(text::toQString(m_head.PolicyNumber.empty() ? "NoPolicyNumber" : m_head.PolicyNumber));
    Edit4->setText(text::toQString(m_head.LastName.empty() ? "NoPrimaryInsured" : m_head.LastName));
}

void TEDS_info::BitBtn1Click()
{
    const int chosen = ComboBox1->currentIndex();
    // -1 means nothing is selected, as after SelectType found no "Other".
    if (chosen < 0 || chosen >= static_cast<int>(m_types.size())) {
        ui::showError("You must select an Attachment type.");
        return;
    }
    ui::WaitCursor wait;
    bool done = false;
    try {
        // Filesystem calls in exportType throw on failure. The error is shown and the dialog still
        // closes, with Cancel.
        done = exportType(m_types[static_cast<std::size_t>(chosen)].first);
    } catch (const std::exception &e) {
        ui::showError(e.what());
    }
    // Both outcomes close the dialog; only a completed export gives mrYes.
    done ? this->done(mrYes) : this->done(mrCancel);
}

bool TEDS_info::exportType(const std::string &Key)
{
    const sfs::path eds = edsFolder();
    const sfs::path packetPath = winfs::PathNoCase(eds, "edsworking.ini");
    // Only the PRE and FINAL keys are checked against the packet and get an XML file. Any other
    // type only renames the PDF.
    const bool prelim = Key == "PRE";
    const bool final = Key == "FINAL";
    if (prelim || final) {
        const ini::TMemIniFile packet(packetPath);
        if (auto message = MissingFormsMessage(UploadTarget::EDS, Key, packet)) {
            ui::showWarning(*message);
            return false;
        }
        if (auto message = UnprocessedFormMessage(UploadTarget::EDS, Key, packet)) {
            ui::showWarning(*message);
            return false;
        }
    }

    // The claim number names the files: cleaned, it cannot lead out of the export folder.
    const std::string ending = prelim ? ".Prelim" : final ? ".Final" : "." + CleanClaimNumberForFileName(Key);
    const std::string base =
        nativeName(CleanClaimNumberForFileName(text::fromQString(Edit2->text())) + ending);
    const sfs::path pdf = eds / (base + ".PDF");
    const auto working = winfs::ResolveNoCase(eds, "edsworking.pdf");
    if (!working || !sfs::is_regular_file(*working)) {
        ui::showError("The printed EDS package \"edsworking.pdf\" is missing in\r\n" +
                      text::utf8ToCp1252(eds.string()));
        return false;
    }
    // These overloads throw on failure, and BitBtn1Click reports the error. After the rename the
    // working PDF is gone, even if the XML step below fails.
    sfs::remove(pdf);
    sfs::rename(*working, pdf);

    bool ok = true;
    if (prelim || final)
        ok = encryptXml(prelim ? EdsKind::Prelim : EdsKind::Final, eds / (base + ".XMLX"));
    std::error_code ec;
    // The packet is deleted only after encryptXml, which reopens it. It is deleted whether or not
    // the export succeeded, with errors ignored.
    sfs::remove(packetPath, ec);
    if (ok)
        ui::messageBox("EDS Export Files Completed and Located in\n" + text::utf8ToCp1252(eds.string()), "Confirm",
                       ui::Icon::Question, ui::Buttons::Ok);
    return ok;
}

bool TEDS_info::encryptXml(EdsKind Kind, const sfs::path &Output)
{
    // Checking first gives an installation message instead of a load error.
    if (plugin::findLibrary(QString::fromLatin1(kEdsEncryptLibrary)).isEmpty()) {
        ui::showError("Installation files missing, EDS Export Files. " + kL + "Please re-install Quelda.");
        return false;
    }
    try {
        // The library stays loaded until the end of this try block, which covers the encrypt call.
        plugin::Library library(QString::fromLatin1(kEdsEncryptLibrary));
        const auto encrypt = library.function<EncryptEdsFn>(kEncryptEdsSymbol);

        // A fresh read of the packet file, which exportType deletes only after this returns.
        const ini::TMemIniFile packet(winfs::PathNoCase(edsFolder(), "edsworking.ini"));
        const bool built =
            BuildEdsXml(Kind, m_databaseFolder, packet, m_head, Output, [this](const std::string &Text) { setStatus(Text); });
        if (!built) {
            // The status callback left the label at the last message, so StatusText here is the
            // reason BuildEdsXml stopped.
            ui::showError("Error Creating XML Export\n" + StatusText() + "\n" + "Please Call QUELDA Tech Support");
            return false;
        }
        if (encrypt(Output.c_str()) == 0) {
            // Left behind, the plain XML would pass for the encrypted one.
            std::error_code ec;
            sfs::remove(Output, ec);
            ui::showError("Error Encrypting XML file.");
            return false;
        }
    } catch (const plugin::Error &e) {
        // A plugin::Error raised anywhere in the block is shown, and false ends the export with
        // Cancel.
        ui::showError(text::fromQString(e.message()));
        return false;
    }
    return true;
}

void TEDS_info::BitBtn3Click()
{
    if (!ui::confirm("Are you sure you want to Cancel this" + kL + "EDS Export?"))
        return;
    // The dialog closes before the working files are removed. A file not found is skipped, and
    // removal errors are ignored.
    done(mrCancel);
    std::error_code ec;
    for (const char *name : {"edsworking.ini", "edsworking.pdf"})
        if (const auto file = winfs::ResolveNoCase(edsFolder(), name))
            sfs::remove(*file, ec);
}

}  // namespace driver
