#include "docprints/InvoicePrint.h"
#include "docprints/ValPrint.h"

#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/DBReportSystem.h"
#include "driver/GPrint.h"
#include "platform/db/Session.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

QTreeWidgetItem* findTop(QTreeWidget& tree, const QString& caption)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(0) == caption)
            return tree.topLevelItem(i);
    return nullptr;
}

QString run(const QString& program, const QStringList& arguments, int& exitCode)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(DocPrintsDemo, InvoiceAndValuation)
{
    testsupport::ScratchDir dir;
    const fixture::DemoPaths demo = fixture::writeDemo(dir.path());
    winfs::SetProgramFolder(dir.path());
    CurrentUserSection = "MANAGER";
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo invoice.PDF";
    fs::create_directories(pdf.parent_path());
    {
        TCmdLineQJTPrinter main;
        ASSERT_TRUE(main.Button1Click(demo.archive.string()));
        {
            TForm_GPrint screen(&main);
            screen.show();
            QTreeWidgetItem* invoice = findTop(*screen.TV_Source, "Invoice");
            QTreeWidgetItem* valuations = findTop(*screen.TV_Source, "Square Foot Valuations");
            ASSERT_NE(invoice, nullptr);
            ASSERT_NE(valuations, nullptr);
            ASSERT_GT(valuations->childCount(), 0);
            screen.AddToPrintList(invoice, nullptr);
            screen.AddToPrintList(valuations->child(0), nullptr);
            ASSERT_EQ(screen.PrintListCount(), 2);
            auto* invoiceForm = dynamic_cast<TForm_InvoicePrint*>(screen.PrintListForm(0));
            ASSERT_NE(invoiceForm, nullptr);
            ASSERT_NE(dynamic_cast<TForm_ValPrint*>(screen.PrintListForm(1)), nullptr);
            invoiceForm->CB1->setChecked(true);
            screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
            screen.ReportSystem1.DefaultDest = ReportDest::File;
            screen.ReportSystem1.DoNativeOutput = false;
            screen.ReportSystem1.RenderObject = &PdfRendererInstance();
            screen.ReportSystem1.OutputFileName = QString::fromStdString(pdf.string());
            screen.BitBtn_Print->click();
            screen.BB_Done->click();
        }
        common::SetClaimAccess({});
        main.CloseClaim();
    }
    winfs::SetProgramFolder({});
    db::Session().DeleteAlias("QJVCLAIMSDB");
    ClearAliasPathCache();
    DatabaseFolderPath.clear();
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));

    int code = -1;
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(pdf.string())}, code);
    EXPECT_EQ(code, 0) << check.toStdString();
    const QString textOut =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")}, code);
    ASSERT_EQ(code, 0);
    const std::string t = textOut.toStdString();
    // The invoice: the demo's lines at their rates, its total and the sum of the nets.
    for (const char* s : {"SERVICE INVOICE", "INV-0117", "6.5 Hours @ $85.0000", "84 Miles @ $0.5750", "THANK YOU",
                          "Total Amount Due / Amount Due Estimator", "$773.05", "$303.66", "Fed. Tax ID : 36-4471902"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    // The valuation: components $162,980.00, the garage $18,000.00 and the fans $750.00 make
    // the engine's replacement value.
    for (const char* s : {"Building Valuation Report", "Total Components Value:", "$162,980.00",
                          "Construction Additions to the Building", "Replacement Value:", "$181,730.00",
                          "2024 construction cost data"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
}

}  // namespace
