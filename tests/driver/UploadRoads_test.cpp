/*
 * Drives FinishUploadRoad and UploadRoadPdfPath against a mounted claim: road 0 queues a Wirelink
 * upload, and road 1 writes an encrypted EDS export. FakeHost plays the print list that the road
 * reads forms from. RoadTest answers every modal dialog through the runner installed with
 * SetModalRunner, and records each window title in m_shown. The loaded upload libraries append one
 * line per call to the file named by UPLOAD_STANDIN_LOG, which SetUp points into a scratch folder,
 * so standinLog shows what reached them; UPLOAD_STANDIN_FAIL makes encryption fail. Messages go to
 * m_dialogs instead of the screen.
 */
#include "driver/UploadRoads.h"

#include "driver/EDSInfo.h"
#include "driver/UploadDialogs.h"
#include "driver/WLAttachmentInfo.h"
#include "platform/fs/TempFile.h"
#include "platform/plugin/Library.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/QUEPrint.h"

#include "UploadClaimFixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace driver;
using namespace uploadtest;

namespace {

// Holds the print list in memory as caption and form pairs, in insertion order. Only the form's Id
// is set, which ties an entry to the items of floodForms.
class FakeHost : public TPrintListHost {
public:
    void add(const std::string &Caption, int Id)
    {
        auto form = std::make_unique<TForm_QUEPrint>();
        form->Id = Id;
        m_nodes.emplace_back(Caption, std::move(form));
    }
    int PrintListCount() const override { return static_cast<int>(m_nodes.size()); }
    std::string PrintListCaption(int Index) const override { return m_nodes.at(Index).first; }
    TForm_QUEPrint *PrintListForm(int Index) const override { return m_nodes.at(Index).second.get(); }
    void ClearPrintList() override { m_nodes.clear(); }
    void AppendPrintListItem(const std::string &Caption, std::unique_ptr<TForm_QUEPrint> Form) override
    {
        m_nodes.emplace_back(Caption, std::move(Form));
    }
    // Counts calls instead of acting on them, so tests can check that the road reselects the first
    // entry once, also when it refuses.
    void SelectFirstPrintListItem() override { ++selectedFirst; }
    void SetBusy(bool) override {}
    // Returns the default-built scan every time.
    const ClaimPrintScan &Scan() const override { return m_scan; }

    int selectedFirst = 0;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TForm_QUEPrint>>> m_nodes;
    ClaimPrintScan m_scan;
};

constexpr int kAdvanceForm = 7;
constexpr int kPrelimForm = 8;

// Two flood forms whose items hold printed values: the road takes "$1,500.00" from the advance
// form and "3 ft" from the preliminary report.
ClaimSetup floodForms()
{
    ClaimSetup s;
    s.forms = {{kAdvanceForm, "NFIP Advance Payment Request"}, {kPrelimForm, "NFIP Preliminary Report"}};
    s.items = {
        formItem(kAdvanceForm, "'Bldg: ' & GET('Building Advance')", "$1,500.00"),
        formItem(kAdvanceForm, "'Date: ' & GET('Date of Loss')", "8/29/2026"),
        formItem(kPrelimForm, "'Ext: ' & GET('Ext. Water Hgt - Main Bldg.')", "3 ft"),
        formItem(kPrelimForm, "'Walls: ' & GET('es3')", "x"),
    };
    return s;
}

class RoadTest : public ::testing::Test {
protected:
    RoadTest() : m_claim(floodForms()) {}

    // The log path must be set before any road runs, and a leftover UPLOAD_STANDIN_FAIL from
    // another test would make every encryption fail.
    void SetUp() override
    {
        ::setenv("UPLOAD_STANDIN_LOG", (m_log.path() / "standin.log").c_str(), 1);
        ::unsetenv("UPLOAD_STANDIN_FAIL");
        // Keeps the earlier runner so TearDown can put it back; the lambda captures this, so it
        // must not outlive the fixture.
        m_previousRunner = SetModalRunner([this](QDialog &Dialog) { return answer(Dialog); });
    }
    void TearDown() override
    {
        SetModalRunner(m_previousRunner);
        ::unsetenv("UPLOAD_STANDIN_LOG");
        ::unsetenv("UPLOAD_STANDIN_FAIL");
    }

    // Answers the road's dialogs as a user would: picks m_type and presses the send button.
    int answer(QDialog &Dialog)
    {
        // Titles are recorded before any choice is made, so m_shown also lists the dialogs that
        // get rejected.
        m_shown.push_back(Dialog.windowTitle().toStdString());
        if (Dialog.windowTitle() == "Confirm")
            return QDialog::Accepted;
        // Rejecting leaves the queued row in place and the uploader uncalled.
        if (m_type.empty())
            return QDialog::Rejected;
        if (auto *eds = qobject_cast<TEDS_info *>(&Dialog)) {
            eds->SelectType(m_type);
            eds->BitBtn1Click();
        } else if (auto *wl = qobject_cast<TWL_AttachmentInfo *>(&Dialog)) {
            wl->SelectType(m_type);
            wl->BitBtn1Click();
        }
        // The send click sets the dialog's result, which becomes the runner's answer; a dialog of
        // neither type keeps whatever result it already had.
        return Dialog.result();
    }
    std::string standinLog() const
    {
        const auto file = m_log.path() / "standin.log";
        // Returns an empty string when no library call ever opened the log, so tests can compare
        // against "".
        return sfs::exists(file) ? testsupport::readFile(file) : "";
    }

    MountedClaim m_claim;
    testsupport::ScratchDir m_log;
    ui::RecordingDialogs m_dialogs;
    ModalRunner m_previousRunner;
    FakeHost m_host;
    std::string m_type;
    std::vector<std::string> m_shown;
};

TEST_F(RoadTest, PdfPathOfEachRoad)
{
    // Road 1 always uses the fixed edsworking.pdf in the claim's EDS folder, and that folder
    // exists afterwards.
    EXPECT_EQ(UploadRoadPdfPath(1), (m_claim.edsFolder() / "edsworking.pdf").string());
    EXPECT_TRUE(sfs::is_directory(m_claim.edsFolder()));

    // Road 0 creates a fresh empty file on each call, so two calls give two names; the test
    // removes both itself.
    const sfs::path first = UploadRoadPdfPath(0), second = UploadRoadPdfPath(0);
    EXPECT_NE(first, second);   // each a new file, made for this road only
    for (const auto &pdf : {first, second}) {
        EXPECT_TRUE(sfs::is_regular_file(pdf));
        EXPECT_EQ(sfs::file_size(pdf), 0u);
        EXPECT_EQ(pdf.extension(), ".PDF");
        EXPECT_EQ(pdf.parent_path(), winfs::TempFolder());
        sfs::remove(pdf);
    }
}

TEST_F(RoadTest, UploadQueuesTheRowAndStartsTheUploader)
{
    m_host.add("NFIP Advance Payment Request", kAdvanceForm);
    m_host.add("Photo Sheets", 3);
    const std::string pdf = UploadRoadPdfPath(0);
    testsupport::writeFile(pdf, "%PDF-1.4 upload");
    m_type = "NFIP Advance Payment Request";
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    EXPECT_TRUE(FinishUploadRoad(0, pdf, m_host));

    db::TTable queue;
    m_claim.openQueue(queue);
    ASSERT_EQ(queue.RecordCount(), 1);
    EXPECT_EQ(queue.FieldByName("AttachmentID").AsInteger(), WLAttachmentId);
    const QDateTime printed = db::toDateTime(queue.FieldByName("PrintDate").Value());
    EXPECT_TRUE(printed >= before && printed <= QDateTime::currentDateTime()) << printed.toString().toStdString();
    EXPECT_EQ(queue.FieldByName("UserID").AsInteger(), 0);
    EXPECT_EQ(queue.FieldByName("ClaimID").AsInteger(), 77);
    EXPECT_EQ(queue.FieldByName("ClaimNumber").AsString(), "UC-FL-2026-0042");
    EXPECT_EQ(queue.FieldByName("Policy_Number").AsString(), "POL-9");
    EXPECT_EQ(queue.FieldByName("Insured_Name").AsString(), "Lee, Ann B.");
    EXPECT_EQ(queue.FieldByName("TaskID").AsInteger(), 4711);
    EXPECT_EQ(queue.FieldByName("AttachmentData").AsBytes(), "%PDF-1.4 upload");
    EXPECT_EQ(queue.FieldByName("AttachmentType").AsString(), "ADVPAY");
    const std::string ini = queue.FieldByName("INIData").AsString();
    // The printed "$1,500.00" is stored as 1500.00, with the sign and comma dropped, in an INI
    // section with CRLF line ends.
    EXPECT_NE(ini.find("[NFIPADVPAY]\r\nBuildingAdvance=1500.00\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("AdvPayDate=8/29/2026"), std::string::npos) << ini;

    // The attachment dialog comes first, then the confirmation, which the runner always accepts.
    EXPECT_EQ(m_shown, (std::vector<std::string>{"Wirelink Attachment Information", "Confirm"}));
    // The uploader got user id 0 and user level 0; rfind at position 0 checks only the start of
    // the line.
    EXPECT_EQ(standinLog().rfind("Upload_Wirelink 0 0 ", 0), 0u) << standinLog();
    // Both the WL_Upload.ini packet and the pdf are gone after a successful upload.
    EXPECT_FALSE(sfs::exists(m_claim.claimFolder() / "WL_Upload.ini"));
    EXPECT_FALSE(sfs::exists(pdf));
    EXPECT_EQ(m_host.selectedFirst, 1);
    EXPECT_TRUE(m_dialogs.messages.empty());
}

TEST_F(RoadTest, UploadNotConfirmedKeepsTheRowAndLeavesTheUploaderAlone)
{
    const std::string pdf = UploadRoadPdfPath(0);
    m_type.clear();   // the dialog is closed without sending

    // The row queued before the dialog stays, and the pdf is removed even though nothing was sent.
    EXPECT_FALSE(FinishUploadRoad(0, pdf, m_host));
    db::TTable queue;
    m_claim.openQueue(queue);
    EXPECT_EQ(queue.RecordCount(), 1);
    EXPECT_EQ(standinLog(), "");
    EXPECT_FALSE(sfs::exists(pdf));
}

TEST_F(RoadTest, MissingUploaderIsAFailureTheUserSees)
{
    testsupport::ScratchDir empty;
    // An empty program folder means libWirelink.so cannot be found, and the failure must reach the
    // user as a message that names the library.
    plugin::setProgramFolder(QString::fromStdString(empty.path().string()));
    const std::string pdf = UploadRoadPdfPath(0);
    m_type = "Other";
    // Resets the program folder on every exit, including an ASSERT that returns early.
    struct Restore {
        ~Restore() { plugin::setProgramFolder({}); }
    } restore;
    // The free type needs a description: the runner types one before sending. TearDown puts
    // back the runner the test started with.
    SetModalRunner([this](QDialog &Dialog) {
        if (auto *wl = qobject_cast<TWL_AttachmentInfo *>(&Dialog))
            wl->Description()->setText("Receipts");
        return answer(Dialog);
    });
    EXPECT_FALSE(FinishUploadRoad(0, pdf, m_host));
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text.rfind("Upload Claim DLL Error \r\n", 0), 0u) << m_dialogs.messages[0].text;
    EXPECT_NE(m_dialogs.messages[0].text.find("libWirelink.so"), std::string::npos) << m_dialogs.messages[0].text;
}

TEST_F(RoadTest, ExportWritesTheClaimsXmlFromAFreshPacket)
{
    // A packet left by an earlier export of another claim.
    testsupport::writeFile(m_claim.edsFolder() / "edsworking.ini",
                           "[NFIPPRELIM]\r\nOrigin_Bldg_Ext=99 ft\r\nRisk_EW_Wood=1\r\n[PHOTOSHEET]\r\nAVAILABLE=1\r\n");
    // The printed report says 3 ft while the leftover packet says 99 ft, so the XML shows which
    // source the export used.
    m_host.add("NFIP Preliminary Report", kPrelimForm);
    m_host.add("Photo Sheets", 3);
    const std::string pdf = UploadRoadPdfPath(1);
    testsupport::writeFile(pdf, "%PDF-1.4 export");
    m_type = "NFIP Preliminary Report";

    // On success road 1 copies the pdf to base.PDF, writes base.XMLX and hands that path to
    // Encrypt_EDS.
    EXPECT_TRUE(FinishUploadRoad(1, pdf, m_host));
    const sfs::path base = m_claim.edsFolder() / "FL-2026-0042.Prelim";
    EXPECT_EQ(testsupport::readFile(base.string() + ".PDF"), "%PDF-1.4 export");
    EXPECT_EQ(standinLog(), "Encrypt_EDS " + base.string() + ".XMLX\n");
    std::string xml = testsupport::readFile(base.string() + ".XMLX");
    // Skips the marker line that Encrypt_EDS writes first, then undoes its xor with 0x5A to read
    // the XML back.
    xml.erase(0, xml.find('\n') + 1);
    for (char &c : xml)
        c = static_cast<char>(c ^ 0x5A);
    // The height comes from the printed form, upper-cased, and not from the old packet.
    EXPECT_NE(xml.find("<waterHeightExternal>3 FT</waterHeightExternal>"), std::string::npos) << xml;
    // The working packet is deleted once the export is written.
    EXPECT_FALSE(sfs::exists(m_claim.edsFolder() / "edsworking.ini"));
}

TEST_F(RoadTest, StalePacketNeverStandsInForMissingForms)
{
    testsupport::writeFile(m_claim.edsFolder() / "edsworking.ini",
                           "[NFIPPRELIM]\r\nOrigin_Bldg_Ext=99 ft\r\nRisk_EW_Wood=1\r\n[PHOTOSHEET]\r\nAVAILABLE=1\r\n");
    m_host.add("Photo Sheets", 3);   // no preliminary report printed this time
    const std::string pdf = UploadRoadPdfPath(1);
    testsupport::writeFile(pdf, "%PDF-1.4 export");
    m_type = "NFIP Preliminary Report";

    // Without a printed report the road refuses rather than reuse the leftover packet, and
    // Encrypt_EDS is never called.
    EXPECT_FALSE(FinishUploadRoad(1, pdf, m_host));
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_NE(m_dialogs.messages[0].text.find("You did not include the \"Photo Sheets\""), std::string::npos);
    EXPECT_FALSE(sfs::exists(m_claim.edsFolder() / "FL-2026-0042.Prelim.XMLX"));
    EXPECT_EQ(standinLog(), "");
}

TEST_F(RoadTest, FailingEncryptionFailsTheRoad)
{
    ::setenv("UPLOAD_STANDIN_FAIL", "1", 1);
    m_host.add("NFIP Preliminary Report", kPrelimForm);
    m_host.add("Photo Sheets", 3);
    const std::string pdf = UploadRoadPdfPath(1);
    testsupport::writeFile(pdf, "%PDF-1.4 export");
    m_type = "NFIP Preliminary Report";

    // Encrypt_EDS returns 0 without touching the file, and the road reports this in its last
    // message.
    EXPECT_FALSE(FinishUploadRoad(1, pdf, m_host));
    ASSERT_FALSE(m_dialogs.messages.empty());
    EXPECT_EQ(m_dialogs.messages.back().text, "Error Encrypting XML file.");
}

TEST_F(RoadTest, PacketRefusalEndsTheRoadBeforeAnyDialog)
{
    m_host.add("NFIP Preliminary Report", kPrelimForm);
    // Two entries for the same form make the road refuse with a single message.
    m_host.add("NFIP Preliminary Report", kPrelimForm);
    const std::string pdf = UploadRoadPdfPath(0);
    m_type = "NFIP Preliminary Report";

    EXPECT_FALSE(FinishUploadRoad(0, pdf, m_host));
    // No dialog was shown, yet the pdf is removed and the first list entry is selected, as on the
    // other exits.
    EXPECT_TRUE(m_shown.empty());
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_NE(m_dialogs.messages[0].text.find("You cannot have two \"NFIP Preliminary Report\" Forms"),
              std::string::npos);
    EXPECT_FALSE(sfs::exists(pdf));
    EXPECT_EQ(m_host.selectedFirst, 1);
}

}  // namespace
