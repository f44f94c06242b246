/*
 * Tests the EDS export: BuildEdsXml, which turns a report packet and a claim head into XML from a
 * template, and the TEDS_info dialog, which renames the printed PDF, builds and encrypts the XML
 * and reports through message boxes. EdsTest writes the upload files into a scratch ClaimsDB and
 * points UPLOAD_STANDIN_LOG at a log in which each encryption call shows up as a line. It clears
 * UPLOAD_STANDIN_FAIL, so encryption passes unless a test sets it. printed() leaves the working
 * files a print would, decrypted() undoes the marked XOR encoding of the exported XML, and
 * RecordingDialogs captures every message box and supplies scripted answers.
 */
#include "driver/EDSInfo.h"

#include "driver/UploadDialogs.h"
#include "platform/ini/IniFiles.h"
#include "platform/plugin/Library.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"
#include "UploadFixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace driver;
namespace sfs = std::filesystem;

namespace {

EdsClaimHead head()
{
    // Mixed-case values, so the XML's upper-casing shows in every test that reads them.
    EdsClaimHead h;
    h.LastName = "Lee";
    h.FirstName = "Ann";
    h.PolicyNumber = "pol-9";
    h.ClaimNumber = "fl-1";
    h.DateOfLoss = QDate(2026, 8, 29);
    return h;
}

// A preliminary report as the packet holds it, with the cases the XML must get right.
ini::TMemIniFile prelimPacket()
{
    ini::TMemIniFile p;
    // Lines end in CR LF. The empty Ins_Cont_Reserve comes out as 0.00, both ticked pile choices
    // are joined as CONC,WOOD unlike the basement, and Risk_FS_Walls_OtherX with
    // Risk_FS_Other_Text gives OTHERDESC with its text.
    p.SetText("[NFIPPRELIM]\r\n"
              "Origin_Bldg_Ext=caf\xe9 level 3 ft\r\n"   // only a to z are upper-cased
              "Origin_Bldg_Int=14 in <up>\r\n"           // markup is text, not elements
              "Ins_Bldg_Reserve=1500\r\n"
              "Ins_Cont_Reserve=\r\n"
              "Ins_AdvPay_Bldg=1234.5\r\n"
              "DateInsContacted=9/2/2026\r\n"
              "DateLossInspected=01/01/01\r\n"           // the form's "no date"
              "Risk_Basement_Unfinished=1\r\n"
              "Risk_Basement_Finished=1\r\n"             // the first ticked choice wins
              "Risk_TOB_SingleFam=0\r\n"
              "Risk_TOB_Mobile=1\r\n"
              "Risk_Occ_Owner=1\r\n"                     // keys match in any case
              "Risk_NumFl_3=1\r\n"
              "Risk_FS_Piles_Conc=1\r\n"
              "Risk_FS_Piles_Wood=1\r\n"
              "Risk_FS_Walls_OtherX=1\r\n"
              "Risk_FS_Other_Text=treated pine\r\n"
              "Risk_Cont_Household=1\r\n"
              "Risk_EW_Wood=1\r\n"
              "[PHOTOSHEET]\r\n"
              "AVAILABLE=1\r\n");
    return p;
}

// Compared byte for byte, so element order, indentation and the final newline all matter. Amounts
// carry two decimals (1234.5 becomes 1234.50), dates come out as year-month-day digits, and packet
// keys that are absent give empty elements or 0.00.
const char *const kExpectedPrelim =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<AdjusterData version=\"1.0\">\n"
    "  <sender>claimprint</sender>\n"
    "  <report type=\"PRELIM\">\n"
    "    <insuredName>LEE</insuredName>\n"
    "    <insuredFirstName>ANN</insuredFirstName>\n"
    "    <policyNumber>POL-9</policyNumber>\n"
    "    <dateOfLoss>20260829</dateOfLoss>\n"
    "    <adjusterFileNumber>FL-1</adjusterFileNumber>\n"
    "    <waterHeightExternal>CAF\xc3\xa9 LEVEL 3 FT</waterHeightExternal>\n"
    "    <waterHeightInternal>14 IN &lt;UP&gt;</waterHeightInternal>\n"
    "    <reservesBuilding>1500.00</reservesBuilding>\n"
    "    <reservesContents>0.00</reservesContents>\n"
    "    <advancePaymentBuilding>1234.50</advancePaymentBuilding>\n"
    "    <advancePaymentContents>0.00</advancePaymentContents>\n"
    "    <adjusterInitialContactDate>20260902</adjusterInitialContactDate>\n"
    "    <adjusterInitialInspectionDate></adjusterInitialInspectionDate>\n"
    "    <basementType>UNFINISHED</basementType>\n"
    "    <coverageBuilding>0.00</coverageBuilding>\n"
    "    <coverageContents>0.00</coverageContents>\n"
    "    <buildingType>MOBILE HOME</buildingType>\n"
    "    <occupancy>OWNER</occupancy>\n"
    "    <residencyType></residencyType>\n"
    "    <deductibleBuilding>0.00</deductibleBuilding>\n"
    "    <deductibleContents>0.00</deductibleContents>\n"
    "    <numberOfFloors>3 OR MORE</numberOfFloors>\n"
    "    <buildingElevated></buildingElevated>\n"
    "    <bldgSplitLevel></bldgSplitLevel>\n"
    "    <underConstruction></underConstruction>\n"
    "    <foundationType>\n"
    "      <piles>\n"
    "        <type>CONC,WOOD</type>\n"
    "      </piles>\n"
    "      <piers>\n"
    "        <type></type>\n"
    "      </piers>\n"
    "      <walls>\n"
    "        <type>OTHERDESC</type>\n"
    "        <other>TREATED PINE</other>\n"
    "      </walls>\n"
    "    </foundationType>\n"
    "    <contentsType>\n"
    "      <type>HOUSEHOLD</type>\n"
    "    </contentsType>\n"
    "    <contentsLocation>\n"
    "      <type></type>\n"
    "    </contentsLocation>\n"
    "  </report>\n"
    "</AdjusterData>\n";

class EdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument 1 overwrites a log path left by an earlier run. Clearing the fail
        // switch makes encryption pass by default.
        fixture::writeUploadFiles(db());
        ::setenv("UPLOAD_STANDIN_LOG", (m_dir / "standin.log").c_str(), 1);
        ::unsetenv("UPLOAD_STANDIN_FAIL");
    }
    // Environment variables and the plugin folder are process-wide, so they are reset here;
    // otherwise later tests would log, fail or look for the library elsewhere.
    void TearDown() override
    {
        ::unsetenv("UPLOAD_STANDIN_LOG");
        ::unsetenv("UPLOAD_STANDIN_FAIL");
        plugin::setProgramFolder({});
    }

    sfs::path db() const { return m_dir / "ClaimsDB"; }
    sfs::path eds() const { return db() / "EDS"; }
    std::string standinLog() const
    {
        // A missing log reads as "", meaning no encryption was attempted.
        return sfs::exists(m_dir / "standin.log") ? testsupport::readFile(m_dir / "standin.log") : "";
    }
    // The working files the print screen leaves for the dialog.
    void printed(const std::string &Packet)
    {
        testsupport::writeFile(eds() / "edsworking.pdf", "%PDF-1.4 printed package");
        testsupport::writeFile(eds() / "edsworking.ini", Packet);
    }
    std::string decrypted(const sfs::path &File) const
    {
        // Without the leading marker the result is "not encrypted", so a comparison fails with a
        // readable value. The rest was XORed byte by byte with a fixed key, and XORing again
        // restores it.
        std::string bytes = testsupport::readFile(File);
        const std::string marker = "STANDIN-ENCRYPTED\n";
        if (bytes.rfind(marker, 0) != 0)
            return "not encrypted";
        bytes.erase(0, marker.size());
        for (char &c : bytes)
            c = static_cast<char>(c ^ 0x5A);
        return bytes;
    }

    // Members are destroyed in reverse order, so the dialog recorder goes before the scratch
    // folder.
    testsupport::ScratchDir m_dir;
    ui::RecordingDialogs m_dialogs;
};

TEST_F(EdsTest, PreliminaryXmlFromThePacket)
{
    std::vector<std::string> progress;
    // The callback collects every status text; only the last one is checked, and it must report
    // success.
    ASSERT_TRUE(BuildEdsXml(EdsKind::Prelim, db(), prelimPacket(), head(), eds() / "out.XMLX",
                            [&](const std::string &Text) { progress.push_back(Text); }));
    EXPECT_EQ(testsupport::readFile(eds() / "out.XMLX"), kExpectedPrelim);
    EXPECT_EQ(progress.back(), "Export Successful.");
}

TEST_F(EdsTest, FinalXmlAmountsTotalAndDepreciation)
{
    // Each call prepends the section header, rewrites final.XMLX and returns it, so the calls do
    // not see each other's output.
    const auto final = [&](const std::string &Packet) {
        ini::TMemIniFile p;
        p.SetText("[NFIPFINAL]\r\n" + Packet);
        EXPECT_TRUE(BuildEdsXml(EdsKind::Final, db(), p, head(), eds() / "final.XMLX", [](const std::string &) {}));
        return testsupport::readFile(eds() / "final.XMLX");
    };
    // Depreciation is gross loss RCV minus covered damage ACV: 100 - 250 gives -150.00 for the
    // main building, and 1234.5 - 0 gives 1234.50 for the contents apartment. The total keeps only
    // what follows the "Total Building Claim" label, trimmed.
    const std::string full = final("CS_PV_RCV_Bldg_Main=250000\r\n"
                                   "CS_GL_RCV_Bldg_Main=100\r\n"
                                   "CS_CD_ACV_Bldg_Main=250\r\n"     // covered damage above gross loss
                                   "CS_GL_RCV_Cont_APP=1234.5\r\n"
                                   "CS_Ins_Qual_NA=1\r\n"
                                   "CS_Total_Bldg=Total Building Claim $  1234.56 \r\n");
    for (const char *want : {"<report type=\"FINAL\">",
                             "<propValBldgRCVMain>250000.00</propValBldgRCVMain>\n"
                             "    <propValBldgRCVAprt>0.00</propValBldgRCVAprt>",
                             "<claimPayableACVContAprt>0.00</claimPayableACVContAprt>\n"
                             "    <mainBldgRCV>0.00</mainBldgRCV>\n"
                             "    <insQualifiesForRCCovg>NOT APPLICABLE</insQualifiesForRCCovg>\n"
                             "    <rCClaim>0.00</rCClaim>\n"
                             "    <totalBldgClaim>$  1234.56</totalBldgClaim>\n"
                             "    <depreciationBldgMain>-150.00</depreciationBldgMain>\n"
                             "    <depreciationBldgAprt>0.00</depreciationBldgAprt>\n"
                             "    <depreciationContMain>0.00</depreciationContMain>\n"
                             "    <depreciationContAprt>1234.50</depreciationContAprt>\n"
                             "  </report>"})
        EXPECT_NE(full.find(want), std::string::npos) << want << "\n" << full;

    // A label with no amount gives an empty element; a missing key gives 0.00.
    EXPECT_NE(final("CS_Total_Bldg=Total Building\r\n").find("<totalBldgClaim></totalBldgClaim>"), std::string::npos);
    EXPECT_NE(final("").find("<totalBldgClaim>0.00</totalBldgClaim>"), std::string::npos);
}

TEST_F(EdsTest, TemplateMustExistAndHaveItsRoot)
{
    std::string status;
    const auto build = [&] {
        return BuildEdsXml(EdsKind::Final, db(), prelimPacket(), head(), eds() / "x.XMLX",
                           [&](const std::string &Text) { status = Text; });
    };
    // A wrong root and unbalanced XML are both reported as invalid. The file is removed last, so
    // the missing-template case runs after them, and no output file is left in any case.
    testsupport::writeFile(db() / "XML" / "EDSFinalTemplate.xml", "<Other/>");
    EXPECT_FALSE(build());
    EXPECT_EQ(status, "Error: Invalid template file, please call QUELDA support.");
    testsupport::writeFile(db() / "XML" / "EDSFinalTemplate.xml", "<AdjusterData><unclosed></AdjusterData>");
    EXPECT_FALSE(build());
    EXPECT_EQ(status, "Error: Invalid template file, please call QUELDA support.");
    sfs::remove(db() / "XML" / "EDSFinalTemplate.xml");
    EXPECT_FALSE(build());
    EXPECT_EQ(status, "Error: No template file, please call QUELDA support.");
    EXPECT_FALSE(sfs::exists(eds() / "x.XMLX"));
}

TEST_F(EdsTest, ExportRenamesThePdfAndEncryptsTheXml)
{
    printed(prelimPacket().GetText());
    EdsClaimHead h = head();
    // The file name comes out as _fl_1, while the XML keeps the number as given, upper-cased.
    h.ClaimNumber = "../fl/1";   // must not lead out of the export folder
    TEDS_info form(nullptr, db(), h);
    // The list starts on "Other", so a type must be chosen before export.
    EXPECT_EQ(form.TypeList()->currentText(), "Other");
    ASSERT_TRUE(form.SelectType("NFIP Preliminary Report"));
    form.BitBtn1Click();

    EXPECT_EQ(form.result(), mrYes);
    const sfs::path base = eds() / "_fl_1.Prelim";
    EXPECT_EQ(testsupport::readFile(base.string() + ".PDF"), "%PDF-1.4 printed package");
    EXPECT_FALSE(sfs::exists(eds() / "edsworking.pdf"));
    EXPECT_FALSE(sfs::exists(eds() / "edsworking.ini"));
    // One encryption call, on the renamed XMLX, and both working files are gone afterwards.
    EXPECT_EQ(standinLog(), "Encrypt_EDS " + base.string() + ".XMLX\n");
    const std::string xml = decrypted(base.string() + ".XMLX");
    EXPECT_NE(xml.find("<report type=\"PRELIM\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<adjusterFileNumber>../FL/1</adjusterFileNumber>"), std::string::npos);
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, "EDS Export Files Completed and Located in\n" + eds().string());
}

TEST_F(EdsTest, FailingEncryptionIsAFailureAndLeavesNoPlainXml)
{
    printed(prelimPacket().GetText());
    ::setenv("UPLOAD_STANDIN_FAIL", "1", 1);
    TEDS_info form(nullptr, db(), head());
    form.SelectType("NFIP Preliminary Report");
    form.BitBtn1Click();

    // On failed encryption the dialog cancels and the XMLX is deleted, so no unencrypted XML
    // remains.
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(standinLog(), "Encrypt_EDS " + (eds() / "fl-1.Prelim.XMLX").string() + "\n");
    EXPECT_FALSE(sfs::exists(eds() / "fl-1.Prelim.XMLX"));
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, "Error Encrypting XML file.");
    EXPECT_EQ(m_dialogs.messages[0].icon, ui::Icon::Error);
}

TEST_F(EdsTest, MissingLibraryOrTemplateIsAFailure)
{
    printed(prelimPacket().GetText());
    testsupport::ScratchDir empty;
    // An empty program folder means the plugin library cannot be found. That form lives in its own
    // block, so it is destroyed before the folder is reset for the second case.
    plugin::setProgramFolder(QString::fromStdString(empty.path().string()));
    {
        TEDS_info form(nullptr, db(), head());
        form.SelectType("NFIP Preliminary Report");
        form.BitBtn1Click();
        EXPECT_EQ(form.result(), mrCancel);
        ASSERT_EQ(m_dialogs.messages.size(), 1u);
        EXPECT_EQ(m_dialogs.messages[0].text,
                  "Installation files missing, EDS Export Files. \r\nPlease re-install Quelda.");
    }
    plugin::setProgramFolder({});
    m_dialogs.messages.clear();

    printed(prelimPacket().GetText());
    // Here the library is present but the template is not. The XML step fails before encryption,
    // and its status text is wrapped in the dialog's message.
    sfs::remove(db() / "XML" / "EDSPrelimTemplate.xml");
    TEDS_info form(nullptr, db(), head());
    form.SelectType("NFIP Preliminary Report");
    form.BitBtn1Click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(standinLog(), "");   // nothing to encrypt
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, "Error Creating XML Export\nError: No template file, please call QUELDA "
                                          "support.\nPlease Call QUELDA Tech Support");
}

TEST_F(EdsTest, ChecksStopBeforeAnyFileIsTouched)
{
    const struct {
        const char *type;
        std::string packet;
        const char *says;
    } cases[] = {
        {"NFIP Preliminary Report", "[NFIPPRELIM]\r\nRisk_EW_Wood=1\r\n", "You did not include the \"Photo Sheets\""},
        {"NFIP Preliminary Report", "[NFIPPRELIM]\r\nRisk_EW_Wood=0\r\n[PHOTOSHEET]\r\nAVAILABLE=1\r\n",
         "You did not Process the \"NFIP Preliminary Report\" Form"},
        {"NFIP Final Report", "[NFIPPRELIM]\r\nRisk_EW_Wood=1\r\n", "You did not include a \"NFIP Final Report Form\""},
    };
    // Messages are cleared and the working files rewritten for each case. Every case must warn,
    // cancel, leave both working files in place and attempt no encryption.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        m_dialogs.messages.clear();
        printed(c.packet);
        TEDS_info form(nullptr, db(), head());
        form.SelectType(c.type);
        form.BitBtn1Click();
        EXPECT_EQ(form.result(), mrCancel);
        ASSERT_EQ(m_dialogs.messages.size(), 1u);
        EXPECT_EQ(m_dialogs.messages[0].icon, ui::Icon::Warning);
        EXPECT_NE(m_dialogs.messages[0].text.find(c.says), std::string::npos) << m_dialogs.messages[0].text;
        EXPECT_TRUE(sfs::exists(eds() / "edsworking.pdf"));
        EXPECT_TRUE(sfs::exists(eds() / "edsworking.ini"));
    }
    EXPECT_EQ(standinLog(), "");
}

TEST_F(EdsTest, NoTypeChosenKeepsTheDialogOpenAndCancelCleansUp)
{
    printed(prelimPacket().GetText());
    TEDS_info form(nullptr, db(), head());
    // An index of -1 leaves no type chosen; result 0 means the dialog stays open.
    form.TypeList()->setCurrentIndex(-1);
    form.BitBtn1Click();
    EXPECT_EQ(form.result(), 0);
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, "You must select an Attachment type.");

    // Answers are consumed in order. "No" keeps the dialog and its files; "Yes" cancels and
    // deletes both working files.
    m_dialogs.answers = {ui::Answer::No};
    form.BitBtn3Click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(sfs::exists(eds() / "edsworking.ini"));
    m_dialogs.answers = {ui::Answer::Yes};
    form.BitBtn3Click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(m_dialogs.messages.back().text, "Are you sure you want to Cancel this\r\nEDS Export?");
    EXPECT_FALSE(sfs::exists(eds() / "edsworking.ini"));
    EXPECT_FALSE(sfs::exists(eds() / "edsworking.pdf"));
}

}  // namespace
