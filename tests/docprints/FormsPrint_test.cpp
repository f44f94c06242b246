#include "docprints/FormsPrint.h"
#include "forms/FormEdit.h"
#include <QLabel>
#include "forms/FormProcess.h"

#include "DocPrintRun.h"
#include "TestSupport.h"
#include "FormsFixture.h"

#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>

using namespace docprinttest;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

constexpr int kBroken = 5;

// The demo claim with a form whose first row is not its page.
fixture::ClaimDescription withBrokenForm()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    rowsOf(c, "Form.db").push_back(
        {{"UniqueTransaction", integer(kBroken)}, {"Description", text("Damaged form")}, {"LockForm", logical(true)}});
    rowsOf(c, "FormItem.db").push_back({{"Index", integer(kBroken)},
                                        {"ItemIndex", integer(900)},
                                        {"ParentIndex", integer(0)},
                                        {"ItemType", integer(1)},
                                        {"ItemName", text("Margins")},
                                        {"X1", number(0.5)},
                                        {"Y1", number(0.5)},
                                        {"X2", number(8)},
                                        {"Y2", number(10.5)}});
    return c;
}

// The demo claim whose locked advance request was sent under the policy the insured had
// before the current one.
fixture::ClaimDescription withLockedOldPolicy()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    for (fixture::Record& r : docprinttest::rowsOf(c, "FormItem.db")) {
        bool ofRequest = false, policy = false;
        for (const auto& [name, value] : r) {
            ofRequest |= name == "Index" && value.integer() == fixture::kAdvanceRequestForm;
            policy |= name == "ItemName" && value.text() == "PolicyNumber";
        }
        for (auto& [name, value] : r)
            if (ofRequest && policy && name == "Text")
                value = fixture::blob("HO-401177\\\r\n");
    }
    return c;
}

TEST(FormsPrint, ALockedFormPrintsWhatItStoredNotTheClaimsCurrentValues)
{
    Claim claim(withLockedOldPolicy());
    TForm_FormsPrint request;
    request.Id = fixture::kAdvanceRequestForm;
    const report::Document doc = runItems({&request});
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_TRUE(hasText(doc.pages[0], "REQUEST FOR ADVANCE PAYMENT"));
    EXPECT_TRUE(hasText(doc.pages[0], "HO-401177"));
    EXPECT_FALSE(hasText(doc.pages[0], "HO-558812"));
    EXPECT_TRUE(claim.dialogs.messages.empty());
}

TEST(FormsPrint, AFormThatCannotBeRenderedSaysSoOnceAndTheNextFormPrints)
{
    Claim claim(withBrokenForm());
    TForm_FormsPrint broken, proof;
    broken.Id = kBroken;
    proof.Id = 1;
    const report::Document doc = runItems({&broken, &proof});
    ASSERT_EQ(claim.dialogs.messages.size(), 1u);
    EXPECT_NE(claim.dialogs.messages[0].text.find("Form 5 was not printed"), std::string::npos)
        << claim.dialogs.messages[0].text;
    EXPECT_TRUE(broken.RenderFailed);
    EXPECT_FALSE(proof.RenderFailed);
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_TRUE(hasText(doc.pages.back(), "SWORN STATEMENT IN PROOF OF LOSS"));
    // Each item had its own screen, and none is left behind.
    EXPECT_EQ(forms::FormProcessForm, nullptr);
    EXPECT_TRUE(broken.ScrollBox1->isHidden());
}

TEST(FormsPrint, TheOptionsPanelShowsTheFormAndAClickEditsAField)
{
    Claim claim(fixture::demoClaim());
    TForm_FormsPrint form;
    form.Id = 1;
    form.resize(640, 520);
    form.show();
    forms::TFormProcessForm* screen = form.PanelPreview();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->Document().pages.empty());
    EXPECT_TRUE(hasText(screen->Document().pages[0], "HO-558812"));

    // The claim number's value: margins 0.5, box at 0.85, value 3.8..7.45 by 0.24..0.5 inside.
    const double k = forms::ScreenPixelsPerInch() * screen->Zoom() / 100.0;
    const QPoint at(int(std::lround((0.5 + 5.0) * k)), int(std::lround((0.5 + 0.85 + 0.35) * k)));
    forms::TFormFieldEditDlg::ModalHook = [](forms::TFormFieldEditDlg& d) {
        EXPECT_EQ(d.Label1->text(), "Co Claim Number");
        d.DBMemo1->setPlainText("PM-24-0031187-R");
        return int(QDialog::Accepted);
    };
    screen->PreviewMouseDown(Qt::LeftButton, at.x(), at.y());
    forms::TFormFieldEditDlg::ModalHook = nullptr;
    EXPECT_TRUE(hasText(screen->Document().pages[0], "PM-24-0031187-R"));
    EXPECT_TRUE(claim.dialogs.messages.empty());
    if (const char* keep = std::getenv("FORMS_PANEL_PNG"))
        screen->PageImage().save(QString::fromLocal8Bit(keep));

    form.hide();
    EXPECT_EQ(form.PanelPreview(), nullptr);
}

// The bytes of every file of the claim folder.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return files;
}

TEST(FormsPrint, TheOptionsPanelPreviewShowsTheFormRefilledAsItWillPrint)
{
    Claim claim(fixture::demoClaim());
    claim.claims.FieldByName("PolicyNumber").SetAsString("HO-777001");
    const auto before = folderBytes(claim.claimFolder);
    TForm_FormsPrint form;
    form.Id = 1;
    form.resize(640, 520);
    form.show();
    forms::TFormProcessForm* screen = form.PanelPreview();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->Document().pages.empty());
    EXPECT_TRUE(hasText(screen->Document().pages[0], "HO-777001"));
    EXPECT_FALSE(hasText(screen->Document().pages[0], "HO-558812"));
    EXPECT_FALSE(form.FormTable.Active());
    form.hide();
    // Shown again after a change of the claim: refilled anew.
    claim.claims.FieldByName("PolicyNumber").SetAsString("HO-777002");
    form.show();
    ASSERT_NE(form.PanelPreview(), nullptr);
    EXPECT_TRUE(hasText(form.PanelPreview()->Document().pages.at(0), "HO-777002"));
    form.hide();
    // Selected and deselected: the form items, the coverages, every table as it was.
    EXPECT_TRUE(folderBytes(claim.claimFolder) == before);

    // What the preview showed is what prints, and the print stores the refill.
    const report::Document doc = runItems({&form});
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_TRUE(hasText(doc.pages[0], "HO-777002"));
    EXPECT_TRUE(claim.dialogs.messages.empty());
    const auto after = folderBytes(claim.claimFolder);
    const auto formItems = std::find_if(after.begin(), after.end(), [](const auto& f) {
        return winfs::SameNameNoCase(f.first, "FormItem.db");
    });
    ASSERT_NE(formItems, after.end());
    EXPECT_NE(formItems->second, before.at(formItems->first));
}

}  // namespace
