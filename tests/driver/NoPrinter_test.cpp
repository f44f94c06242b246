// The system's printer device with no print service to ask: the test main points the client
// at a socket where nothing listens.
#include "driver/DBReportSystem.h"
#include "driver/MTSetupForm.h"

#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/ReportError.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class NoPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { winfs::SetProgramFolder(programDir.path()); }
    void TearDown() override { winfs::SetProgramFolder({}); }

    testsupport::ScratchDir programDir;
    ui::RecordingDialogs dialogs;
};

// Shows the setup and hands it to the test instead of a user.
class SetupSystem : public TDBReportSystem {
public:
    std::function<int(TMTSetupForm&)> user;

protected:
    int ExecSetupForm(TMTSetupForm& form) override
    {
        form.FormShow();
        return user ? user(form) : QDialog::Rejected;
    }
};

}  // namespace

TEST_F(NoPrinterTest, TheSetupOpensOnADestinationItAllowsAndAJobToAMissingPrinterFailsByName)
{
    ini::TIniFile(programDir.path() / "PrtDeflts.ini").WriteInteger("MANAGER", "PrintDefault_Output", 1);
    SetupSystem sys;
    sys.SetPrinter(MakeSystemPrinterDevice());
    bool built = false;
    sys.OnPrint = [&](report::TBaseReport& r) {
        built = true;
        r.Print("page");
    };
    std::vector<std::string> previewed;
    sys.PreviewHandler = [&](const report::Document&, const std::string& title) { previewed.push_back(title); };
    sys.user = [](TMTSetupForm& f) {
        EXPECT_FALSE(f.PrinterRB->isEnabled());
        EXPECT_FALSE(f.PrinterRB->isChecked()) << "the remembered printer is not offered";
        EXPECT_TRUE(f.PreviewRB->isChecked());
        EXPECT_TRUE(f.OKBB->isEnabled());
        EXPECT_EQ(f.PrinterLabel->text(), "No printers installed!");
        f.OKBBClick();
        return f.result();
    };
    sys.RunReport("MANAGER", 0);
    EXPECT_TRUE(built);
    EXPECT_EQ(previewed.size(), 1u);

    // A job sent to a printer that is not there fails before any page is made, naming it.
    for (const std::string name : {"Ghost Laser", ""}) {
        SCOPED_TRACE(name);
        built = false;
        sys.SetPrinter(MakeSystemPrinterDevice(name));
        sys.SystemSetups &= ~ssAllowSetup;
        sys.DefaultDest = ReportDest::Printer;
        try {
            sys.RunReport("MANAGER", 0);
            ADD_FAILURE() << "the job must fail";
        } catch (const report::ReportError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(name.empty() ? "no printer is installed" : "\"" + name + "\""), std::string::npos)
                << what;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(sys.StatusWindow(), nullptr);
        EXPECT_EQ(previewed.size(), 1u);
    }
}
