/*
 * Tests the Wirelink attachment dialog TWL_AttachmentInfo and the file name built by
 * WirelinkAttachmentName. Before each test the fixture queues one row the way the print screen
 * does and points the global WLAttachmentId at it, because the dialog acts on that row. Tests that
 * send again queue a new row and repoint the global. The fixture's modal runner answers the send
 * confirmation: it counts calls, records whether the "don't show" check box was visible, ticks the
 * box on request and returns m_confirmAnswer. packet writes the WL_Upload.ini that the dialog
 * checks forms against, and rows reads the queue back.
 */
#include "driver/WLAttachmentInfo.h"

#include "driver/UploadDialogs.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/zip/Extract.h"

#include "UploadClaimFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace driver;
using namespace uploadtest;

namespace {

TEST(WirelinkAttachmentName, CaptionBlanksAndTimeStamp)
{
    // Blanks in the caption become underscores, and the time follows as yyyyMMdd_hhmmss before the
    // .pdf extension.
    EXPECT_EQ(WirelinkAttachmentName("NFIP Final Report", QDateTime(QDate(2010, 3, 3), QTime(14, 5, 9))),
              "NFIP_Final_Report_20100303_140509.pdf");
}

class AttachmentTest : public ::testing::Test {
protected:
    // Takes the claim setup by value; every test here uses the default one.
    explicit AttachmentTest(ClaimSetup Setup = {}) : m_claim(Setup) {}

    void SetUp() override
    {
        m_previousRunner = SetModalRunner([this](QDialog &Dialog) {
            ++m_confirmations;
            // The box is looked up on every call, so m_checkShown reflects only the latest
            // confirmation.
            if (auto *check = Dialog.findChild<QCheckBox *>())
                m_checkShown = !check->isHidden();
            // Ticking the box before answering is what stores the preference for the selected
            // type.
            if (auto *check = Dialog.findChild<QCheckBox *>(); check && m_tickDontShow)
                check->setChecked(true);
            return m_confirmAnswer;
        });
        m_rowId = queueRow();
        WLAttachmentId = m_rowId;
    }
    void TearDown() override { SetModalRunner(m_previousRunner); }

    // The row the print screen queues before it shows the dialog.
    int queueRow()
    {
        db::TTable queue;
        m_claim.openQueue(queue);
        queue.Insert();
        // Fills the row from claims row 0 with task 4711 and a fixed time; that time reappears in
        // the name the final report gives its attachment.
        FillWirelinkQueueRow(queue, WirelinkQueueRowFromClaim(m_claim.claims(), 0, 4711,
                                                              QDateTime(QDate(2010, 3, 3), QTime(14, 5, 9))));
        queue.FieldByName("AttachmentData").SetAsBytes("%PDF-1.4");
        queue.Post();
        // The id is read after Post, once the table has assigned it.
        const int id = queue.FieldByName("AttachmentID").AsInteger();
        queue.Close();
        return id;
    }
    struct Row {
        int id;
        std::string type, name, shortDescription, longDescription;
        int userId, claimId, taskId;
        QByteArray data;
    };
    std::vector<Row> rows()
    {
        db::TTable queue;
        m_claim.openQueue(queue);
        std::vector<Row> all;
        for (queue.First(); !queue.Eof(); queue.Next()) {
            all.push_back({queue.FieldByName("AttachmentID").AsInteger(), queue.FieldByName("AttachmentType").AsString(),
                           queue.FieldByName("AttachmentName").AsString(),
                           queue.FieldByName("ShortDescription").AsString(),
                           queue.FieldByName("LongDescription").AsString(), queue.FieldByName("UserID").AsInteger(),
                           queue.FieldByName("ClaimID").AsInteger(), queue.FieldByName("TaskID").AsInteger(),
                           queue.FieldByName("AttachmentData").AsBytes()});
        }
        return all;
    }
    // Builds the dialog with no parent window and user id 0, under the Flood policy unless the
    // test asks for another.
    std::unique_ptr<TWL_AttachmentInfo> form(WirelinkPolicy Policy = WirelinkPolicy::Flood)
    {
        return std::make_unique<TWL_AttachmentInfo>(nullptr, m_claim.databaseFolder(), m_claim.claimFolder(), Policy,
                                                    0, m_claim.claims());
    }
    void packet(const std::string &Text)
    {
        testsupport::writeFile(m_claim.claimFolder() / "WL_Upload.ini", Text);
    }

    MountedClaim m_claim;
    ui::RecordingDialogs m_dialogs;
    ModalRunner m_previousRunner;
    int m_rowId = 0;
    int m_confirmations = 0;
    bool m_checkShown = false;
    bool m_tickDontShow = false;
    int m_confirmAnswer = QDialog::Accepted;
};

TEST_F(AttachmentTest, TypeListFollowsThePolicy)
{
    const struct {
        WirelinkPolicy policy;
        QStringList captions;
        QString selected;
    } cases[] = {
        {WirelinkPolicy::Property, {"Property Estimate", "Property Final Report", "Other"}, "Other"},
        {WirelinkPolicy::ICC, {"ICC Final Report", "ICC Other"}, "ICC Other"},
    };
    // For each policy the list holds its types in this order and preselects the last entry.
    for (const auto &c : cases) {
        auto f = form(c.policy);
        QStringList shown;
        for (int i = 0; i < f->TypeList()->count(); ++i)
            shown << f->TypeList()->itemText(i);
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(f->TypeList()->currentText(), c.selected);
    }
}

TEST_F(AttachmentTest, ConfirmationPreferenceSkipsOnlyNamedTypes)
{
    packet("[NFIPPOL]\r\nTypeofLoss=Flood\r\n");
    {
        auto f = form();
        f->SelectType("NFIP Proof of Loss");
        // The first send, with the box ticked, confirms once and shows the box.
        m_tickDontShow = true;
        f->BitBtn1Click();
        EXPECT_EQ(f->result(), mrYes);
        EXPECT_EQ(m_confirmations, 1);
        EXPECT_TRUE(m_checkShown);
    }
    WLAttachmentId = m_rowId = queueRow();
    {
        auto f = form();   // the preference now answers for the named type
        f->SelectType("NFIP Proof of Loss");
        f->BitBtn1Click();
        EXPECT_EQ(f->result(), mrYes);
        // The count stays at 1 because no confirmation was shown the second time.
        EXPECT_EQ(m_confirmations, 1);
    }
    WLAttachmentId = m_rowId = queueRow();
    {
        auto f = form();   // the free type always asks, without the check box
        f->Description()->setText("Signed statement");
        f->BitBtn1Click();
        EXPECT_EQ(f->result(), mrYes);
        // This is the second confirmation in all, and the box stayed hidden for it.
        EXPECT_EQ(m_confirmations, 2);
        EXPECT_FALSE(m_checkShown);
    }
    EXPECT_TRUE(m_dialogs.messages.empty());
}

TEST_F(AttachmentTest, FreeTypeNeedsADescriptionAndNoAnswerKeepsTheDialogOpen)
{
    auto f = form();
    // The default selection needs a description, so sending without one warns and leaves the
    // result at 0; the dialog stays open and no confirmation is asked.
    f->BitBtn1Click();
    EXPECT_EQ(f->result(), 0);
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, "You must enter a textual comment for the attachment.");
    EXPECT_EQ(m_confirmations, 0);

    f->Description()->setText("Receipts");
    // Refusing the confirmation also keeps the dialog open, and no type is written to the row.
    m_confirmAnswer = QDialog::Rejected;
    f->BitBtn1Click();
    EXPECT_EQ(f->result(), 0);
    EXPECT_EQ(rows().at(0).type, "");
}

TEST_F(AttachmentTest, MissingOrUnprocessedFormDeletesTheQueuedRow)
{
    const struct {
        const char *type;
        std::string packet;
        const char *says;
    } cases[] = {
        {"NFIP Advance Payment Request", "", "\"NFIP Advance Payment Request Form\"\r\nin the Wirelink Printout"},
        {"NFIP Final Report", "[NFIPFINAL]\r\nExc_Dam_Bldg_Val_1=0\r\n",
         "You did not Process the \"NFIP Final Report\" Form"},
    };
    // A packet without the form's section, or one whose [NFIPFINAL] holds only
    // Exc_Dam_Bldg_Val_1=0, ends the dialog with mrCancel and a warning, and deletes the queued
    // row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        WLAttachmentId = m_rowId = queueRow();
        m_dialogs.messages.clear();
        packet(c.packet);
        auto f = form();
        f->SelectType(c.type);
        f->BitBtn1Click();
        EXPECT_EQ(f->result(), mrCancel);
        ASSERT_EQ(m_dialogs.messages.size(), 1u);
        EXPECT_EQ(m_dialogs.messages[0].icon, ui::Icon::Warning);
        EXPECT_NE(m_dialogs.messages[0].text.find(c.says), std::string::npos) << m_dialogs.messages[0].text;
        // Each case queues its own row, so only that case's id must be gone.
        for (const auto &row : rows())
            EXPECT_NE(row.id, m_rowId);
    }
}

TEST_F(AttachmentTest, ClosingReportQueuesTheClaimArchive)
{
    packet("[NFIPFINAL]\r\nExc_Dam_Bldg_Val_2=1\r\n");
    // Lock files that the archive must leave out.
    testsupport::writeFile(m_claim.claimFolder() / "LOCKOUT.TXT", "x");
    testsupport::writeFile(m_claim.claimFolder() / "Notes.lck", "x");
    auto f = form();
    f->SelectType("NFIP Final Report");
    f->Description()->setText("Final");
    f->BitBtn1Click();
    ASSERT_EQ(f->result(), mrYes);

    const auto all = rows();
    ASSERT_EQ(all.size(), 2u);
    // The sent row gets type FINAL, the timestamped name and the description. A second row, the
    // claim archive, follows with the same user, claim and task.
    EXPECT_EQ(all[0].type, "FINAL");
    EXPECT_EQ(all[0].name, "NFIP_Final_Report_20100303_140509.pdf");
    EXPECT_EQ(all[0].shortDescription, "Final");
    EXPECT_EQ(all[1].type, "QJT");
    EXPECT_EQ(all[1].name.rfind("Archive_", 0), 0u);
    EXPECT_EQ(all[1].name.substr(all[1].name.size() - 4), ".QJT");
    EXPECT_EQ(all[1].shortDescription, "Claim Archive");
    EXPECT_EQ((std::tuple{all[1].userId, all[1].claimId, all[1].taskId}), (std::tuple{0, 77, 4711}));

    // The archive: the claim's files under their folder, the one-row claims table on top.
    testsupport::ScratchDir unpacked;
    // The archive bytes form a zip. extractFlat returns entry names without their folders, so the
    // folder path is checked in the raw bytes instead.
    testsupport::writeFile(unpacked / "claim.zip", all[1].data.toStdString());
    sfs::create_directory(unpacked / "out");
    const QStringList names = ziparchive::extractFlat(QString::fromStdString((unpacked / "claim.zip").string()),
                                                      QString::fromStdString((unpacked / "out").string()));
    EXPECT_TRUE(names.contains("WL_Upload.ini"));
    EXPECT_TRUE(names.contains("Form.db"));
    EXPECT_TRUE(names.contains("Arcs1.db"));
    EXPECT_FALSE(names.contains("LOCKOUT.TXT"));
    EXPECT_FALSE(names.contains("Notes.lck"));
    const std::string raw = all[1].data.toStdString();
    EXPECT_NE(raw.find("claim.qje/claim.qjv/Form.db"), std::string::npos);
    EXPECT_NE(raw.find("Wirelink Archive"), std::string::npos);

    db::TTable arcs;
    // Arcs1.db is opened straight from the unpacked folder and holds only this claim's row.
    arcs.SetDatabaseName((unpacked / "out").string());
    arcs.SetTableName("Arcs1.db");
    arcs.Open();
    ASSERT_EQ(arcs.RecordCount(), 1);
    EXPECT_EQ(arcs.FieldByName("ClaimID").AsInteger(), 77);
    EXPECT_EQ(arcs.FieldByName("ClaimNumber").AsString(), "FL-2026-0042");
}

TEST_F(AttachmentTest, CancelAsksThenDeletesTheRow)
{
    auto f = form();
    m_dialogs.answers = {ui::Answer::No};
    // A No answer keeps the dialog open and the row in place; a Yes answer ends the dialog with
    // mrCancel and deletes the row.
    f->BitBtn3Click();
    EXPECT_EQ(f->result(), 0);
    EXPECT_EQ(rows().size(), 1u);
    m_dialogs.answers = {ui::Answer::Yes};
    f->BitBtn3Click();
    EXPECT_EQ(f->result(), mrCancel);
    EXPECT_TRUE(rows().empty());
    // The same question is asked both times.
    EXPECT_EQ(m_dialogs.messages.back().text, "Are you sure you want to Cancel this\r\nWirelink upload?");
}

}  // namespace
