#include "docprints/DiagramPrint.h"

#include "docprints/PicturePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/RoofSquares.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Guard.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/FittedBitmap.h"
#include "sketch/Diag32.h"
#include "sketch/QKDraw.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using report::Justify;
using report::NA;
using report::TBaseReport;

namespace {

const char* const kSection = "QUEPrint";
const char* const kNoClue = "No Clue";

std::string today()
{
    std::string date;
    GetDateOfEstimate(nullptr, date);
    return date;
}

// The lines of a memo as a list control holds them: CR LF, LF or CR end a line; a final line
// break adds no empty line.
std::vector<std::string> memoLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

}  // namespace

TForm_DiagramPrint::TForm_DiagramPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Diagram Printing "), this);
    Label1->hide();
    CB_Stretch = new QCheckBox(QStringLiteral("Stretch diagram to fit the page"), this);
    CB_Stretch->setChecked(true);
    layout->addWidget(Label1);
    layout->addWidget(CB_Stretch);
    layout->addStretch();
}

TForm_DiagramPrint::~TForm_DiagramPrint() = default;

std::string TForm_DiagramPrint::LetterSpaced(const std::string& Title)
{
    std::string out;
    for (const char c : text::upperCp1252(Title)) {
        out += c;
        out += ' ';
    }
    return out;
}

void TForm_DiagramPrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ini.WriteString(kSection, "CB_Stretch", CB_Stretch->isChecked() ? "TRUE" : "FALSE");
    WriteOptionsBlob(Field, ini);
}

void TForm_DiagramPrint::LoadOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    CB_Stretch->setChecked(ini.ReadString(kSection, "CB_Stretch", "FALSE") == "TRUE");
}

void TForm_DiagramPrint::showEvent(QShowEvent* event)
{
    TForm_QUEPrint::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_DiagramPrint::FormShow()
{
    if (!m_firstShow)
        return;
    m_firstShow = false;
    db::TTable diagrams;
    diagrams.SetDatabaseName(GetClaimFolder());
    diagrams.SetTableName("Diags.DB");
    if (OpenTableGuarded(&diagrams, kMsgGeneralDatabaseException))
        return;
    if (diagrams.FindKey({db::Variant(Id)})) {
        const db::TField* version = diagrams.FindField("VersionID");
        if (version && version->AsInteger() > 1) {
            CB_Stretch->setChecked(true);
            CB_Stretch->setEnabled(false);
        }
    }
    CloseTableGuarded(&diagrams, kMsgGeneralDatabaseException);
}

void TForm_DiagramPrint::BeginItem()
{
    m_diagram.reset();
    m_diagram = std::make_unique<sketch::TForm_Diag32>(nullptr, GetClaimFolder(), "Diags.DB", Id, nullptr);
    sketch::TQKDraw& draw = *m_diagram->QKDraw1;
    m_savedZoom = draw.DrawSurfaceZoom();
    m_savedStretch = draw.StretchPrinting();
    if (CB_Stretch->isChecked() != m_savedStretch) {
        draw.SetStretchPrinting(CB_Stretch->isChecked());
        if (PostTableGuarded(&m_diagram->TblDiagram, kMsgGeneralDatabaseException))
            RaiseSilentDatabaseError();
    }
}

void TForm_DiagramPrint::EndItem()
{
    if (!m_diagram)
        return;
    std::unique_ptr<sketch::TForm_Diag32> diagram = std::move(m_diagram);
    if (diagram->Content() == sketch::TForm_Diag32::TDiagramContent::Sketch) {
        diagram->QKDraw1->SetDrawSurfaceZoom(m_savedZoom);
        diagram->QKDraw1->SetStretchPrinting(m_savedStretch);
    }
    diagram->FormClose();
}

void TForm_DiagramPrint::PrintBody(TBaseReport& Report)
{
    using Content = sketch::TForm_Diag32::TDiagramContent;
    if (!m_diagram || m_diagram->Content() == Content::None)
        return;   // the key was not found; the diagram form has said so
    db::TTable& row = m_diagram->TblDiagram;

    Report.SetBackgroundColor(report::kWhite);
    Report.SetBrushColor(report::kWhite);
    Report.SetBrushStyle(report::BrushStyle::Solid);
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenMode(report::PenMode::Copy);
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    const double PW = Report.PageWidth(), PH = Report.PageHeight();
    S = PW - (Report.MarginLeft() + Report.MarginRight());
    PrintClaimPageHeader(Report, today());
    PrintClaimPageFooter(Report, "", "Ruruzivo DID/" + GetVersionText());
    const double L = Report.MarginLeft(), R = Report.MarginRight(), T = Report.MarginTop(), B = Report.MarginBottom();

    // Title.
    const std::string description = row.FieldByName("Description").AsString();
    Report.GotoXY(0, T + 0.2);
    Report.SetFont("Arial", 12);
    Report.SetBold(true);
    if (text::upperCp1252(description).rfind("UNTITLED DIAGRAM", 0) != 0)
        Report.PrintCenter(LetterSpaced(description), PW / 2);
    Report.SetBold(false);

    // The drawing square.
    const double DL = L + 0.25, DT = T + 0.3, D = S - 0.5;
    const db::TField* version = row.FindField("VersionID");
    if (version && version->AsInteger() > 1) {
        const QByteArray data = row.FieldByName("ImageData").AsBytes();
        if (!data.isEmpty()) {
            try {
                const QImage picture = image::load(data);
                const double w = picture.width(), h = picture.height();
                if (w > h)
                    PrintFittedBitmap(Report, picture, DL, DT, 7, 7 * h / w);
                else
                    PrintFittedBitmap(Report, picture, DL, DT, 7 * w / h, 7);
            } catch (const image::Error& e) {
                Report.SetFont("Arial", 10);
                docprints::PrintUnreadablePicture(Report, e.message(), DL, DT, D, D);
            }
        }
    } else if (m_diagram->Content() == Content::Sketch && m_diagram->QKDraw1->DrawSurfaceObjCount() == 0) {
        const double step = D / 51;
        Report.SetFont("Arial", 10);
        for (int i = 1; i <= 50; ++i)
            for (int j = 1; j <= 50; ++j)
                Report.PrintXY(DL + i * step, DT + j * step, ".");
    } else {
        Report.ClearTabs();   // the header's tab stops would catch the sketch's texts
        sketch::StretchDrawDiagram(*m_diagram, Report, DL, DT, D, D);
    }

    Report.SetFont("Arial", 10);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.SetPenColor(report::kBlack);
    Report.SetFontColor(report::kBlack);
    Report.GotoXY(0, T + S + 0.2);

    // Comment box: the comment as far as it fits, or ruled lines to write on.
    const db::TField* commentField = row.FindField("Comment");
    const std::string comment = commentField ? commentField->AsString() : std::string();
    if (comment.empty()) {
        const double g = ((PH - B) - (T + S)) / 7;
        for (int i = 1; i <= 6; ++i)
            Report.Line(L + 0.1, T + S + i * g, PW - R - 1.3, T + S + i * g);
    } else {
        report::TMemoBuf memo;
        memo.SetText(comment);
        memo.SetPrintStart(L + 0.05);
        memo.SetPrintEnd(PW - R - 1.25);
        memo.SetBaseReport(&Report);
        // Line by line, so the last one cannot start a new page.
        double y = Report.YPos();
        bool eol = false;
        while (!memo.Empty() && y <= PH - B) {
            Report.PrintXY(L + 0.05, y, Report.GetMemoLine(memo, eol));
            y += Report.LineHeight();
        }
    }
    Report.Rectangle(L, T + S, PW - R - 1.2, PH - B);

    // Orientation box.
    const std::string orientation = row.FieldByName("Orientation").AsString();
    if (!orientation.empty() && orientation != kNoClue) {
        const auto arrow = winfs::ResolveNoCase(db::nativeFolder(DatabaseFolderPath), "MTarrow.bmp");
        if (arrow) {
            try {
                const QImage picture = image::loadFile(QString::fromStdString(arrow->string()));
                Report.PrintBitmapRect(PW - R - 0.5, T + S + 0.1, PW - R - 0.1, PH - B - 0.1, picture);
            } catch (const image::Error&) {
                // An unreadable arrow is left out like a missing one.
            }
        }
        Report.SetFont("Arial", 12);
        Report.PrintXY(PW - R - 0.95, PH - (B + 0.5), orientation);
    }
    Report.Rectangle(PW - R - 1, T + S, PW - R, PH - B);

    Report.ClearTabs();
    PrintCalculations(Report);
}

void TForm_DiagramPrint::PrintCalculations(TBaseReport& Report)
{
    db::TTable& row = m_diagram->TblDiagram;
    const db::TField* calc = row.FindField("calc");
    const std::vector<std::string> lines = memoLines(calc ? calc->AsString() : std::string());
    if (lines.empty() || (lines.size() == 3 && lines[0].empty()))
        return;

    PrintCalculationsHeader(Report, 1);
    double total = 0;
    int n = 1;
    const auto lineAt = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        if (Report.LinesLeft() < 8)
            PrintCalculationsHeader(Report, ++n);
        Report.PrintTab(lineAt(i));
        Report.PrintTab(lineAt(i + 1));
        const std::string value = lineAt(i + 2);
        Report.PrintTab(value);
        // A value that is no number adds nothing rather than ending the print.
        if (!value.empty())
            if (const std::optional<double> v = text::parseFloat(value))
                total += RoundDecimal(*v, 2);
        Report.NewLine();
    }

    const double L = Report.MarginLeft();
    Report.NewLine();
    Report.ClearTabs();
    Report.SetTab(L, Justify::Right, S - 1.5, 3, report::BOXLINEALL, 10);
    Report.SetTab(NA, Justify::Right, 1.5, 3, report::BOXLINEALL, 10);
    const auto rowOut = [&](const std::string& label, double value, bool last = false) {
        Report.PrintTab(label);
        Report.PrintTab(FormatFixed(value, 1, 2));
        if (!last)
            Report.NewLine();
    };
    const db::TField* squares = row.FindField("FL/SQ");
    const db::TField* wasteField = row.FindField("waste");
    const int waste = wasteField ? wasteField->AsInteger() : 0;
    const std::string fontSize = row.FieldByName("FontSize").AsString();
    const std::string fontColor = row.FieldByName("FontColor").AsString();
    if (squares && squares->AsBoolean()) {
        const bool rounded = fontColor == "0" || fontColor == "1";
        rowOut("Computed Area", total);
        rowOut("Computed Squares", total / 100);
        rowOut("Waste %", waste);
        rowOut("Effective Squares", (total / 100) + waste * (total / 100) / 100, !rounded);
        if (rounded) {
            Report.NewLine();
            const std::string step = fontSize == "0"   ? "1/4 Bundle"
                                     : fontSize == "1" ? "1/3 Bundle"
                                     : fontSize == "2" ? "1/2 Bundle"
                                                       : "Full Bundle";
            rowOut(std::string(fontColor == "0" ? "Squares Rounded Down To Nearest " : "Squares Rounded Up To Nearest ")
                       + step,
                   estimate::CalcRoofSquares(fontSize, fontColor, total, waste), true);
        }
    } else {
        rowOut("Computed Area", total);
        rowOut("Waste %", waste);
        rowOut("Effective Area", total + waste * total / 100, true);
    }
    PrintClaimPageFooter(Report, n == 1 ? "Calculations" : "Calculations-" + std::to_string(n),
                         "CALCS-1/" + GetVersionText());
}

void TForm_DiagramPrint::PrintCalculationsHeader(TBaseReport& Report, int PageNo)
{
    if (PageNo > 1)
        PrintClaimPageFooter(Report, "Calculations-" + std::to_string(PageNo - 1), "CALCS-1/" + GetVersionText());
    Report.NewPage();
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    const double PW = Report.PageWidth();
    S = PW - (Report.MarginLeft() + Report.MarginRight());
    PrintClaimPageHeader(Report, today());
    const double L = Report.MarginLeft();
    Report.GotoXY(0, Report.MarginTop() + 0.2);
    Report.SetFont("Arial", 12);
    Report.SetBold(true);
    Report.NewLine();
    const std::string description = m_diagram->TblDiagram.FieldByName("Description").AsString();
    if (description != "Untitled Diagram") {
        Report.PrintCenter(LetterSpaced(description), PW / 2);
        Report.NewLine();
    }
    Report.PrintCenter("A R E A   C A L C U L A T I O N S", PW / 2);
    Report.NewLine();
    Report.NewLine();
    Report.SetBold(false);
    Report.ClearTabs();
    Report.SetTab(L, Justify::Left, 1, 3, report::BOXLINEALL, 0);
    Report.SetTab(NA, Justify::Left, S - 2.5, 3, report::BOXLINEALL, 0);
    Report.SetTab(NA, Justify::Right, 1.5, 3, report::BOXLINEALL, 0);
}
