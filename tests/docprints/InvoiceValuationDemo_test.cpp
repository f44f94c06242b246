#include "docprints/InvoicePrint.h"
#include "docprints/ValPrint.h"

#include "DemoPrintRun.h"
#include "DemoValuationTotals.h"
#include "Fixture.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using demoprint::findTop;

TEST(DocPrintsDemo, InvoiceAndValuation)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo invoice.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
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
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::keepPdf(pdf, "INVOICE_KEEP_PDF");   // path: keeps the print to look at

    const QString path = QString::fromStdString(pdf.string());
    demoprint::expectQpdfAccepts(pdf);
    const demoprint::ToolRun textOut = demoprint::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_EQ(textOut.exitCode, 0);
    const std::string& t = textOut.out;
    // The invoice: the demo's lines at their rates, its total and the sum of the nets.
    for (const char* s : {"SERVICE INVOICE", "INV-0117", "6.5 Hours @ $85.0000", "84 Miles @ $0.5750", "THANK YOU",
                          "Total Amount Due / Amount Due Estimator", "$773.05", "$303.66", "Fed. Tax ID : 36-4471902"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    // The valuation: the components and the ceiling fans make the engine's replacement value,
    // the figure the demo stores.
    const fixture::DemoValuationFigures v = fixture::valuationFigures(fixture::demoClaim());
    for (const std::string& s : {std::string("Building Valuation Report"), std::string("Total Components Value:"),
                                std::string("$162,980.00"), std::string("Building Systems"),
                                std::string("Replacement Value:"), report::formatNumber("%m", v.total),
                                report::formatNumber("%m", v.depreciation), report::formatNumber("%m", v.acv()),
                                std::string("2024 construction cost data")})
        EXPECT_NE(t.find(s), std::string::npos) << s;
}

}  // namespace
