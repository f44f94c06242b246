/*
 * Prints the closing sign-off block of an estimate, contractor estimate or work order. It reads
 * the user's sign-off settings and one phone-book contact, then prints rows across six tab
 * columns. The shaded box and the memo rows go down first. Then come the contact rows in the
 * optional contact font and a bottom border. The print then rewinds to row 0 and overprints the
 * signature rules and captions in the right-hand columns from row 2. The only shared state is the
 * report's page and line position. The rewinds work through returnTo, which rewinds only if
 * printing is still on the page where the block started.
 */
#include "estimateprint/SignOff.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "estimateprint/EstimateLayout.h"
#include "platform/db/Table.h"
#include "platform/report/TMemoBuf.h"
#include "printbase/Common.h"

#include <memory>

namespace estimateprint {

namespace {

// The same tag is passed to OpenTableOrAbort and to book.close, so the open and the close of the
// phone book carry it.
constexpr int kIdent = 999;
// Matches the six TabSetSpec entries of setColumns; printRow and printBorderRow print exactly this
// many cells, so every row fills all columns.
constexpr int kColumns = 6;

// The roles "SOff-Addr" 0 to 4 choose.
const char* roleFilter(int Addr)
{
    static const char* const filters[] = {"Carrier = TRUE", "AdjCompany = TRUE", "Adjuster = TRUE",
                                          "Contractor = TRUE", "MT Bool = TRUE"};
    // Any other value, such as -1 or 5, gives nullptr, and ReadSignOffContact then leaves the
    // phone book unfiltered.
    return Addr >= 0 && Addr < 5 ? filters[Addr] : nullptr;
}

// Line 0 of a phone-book field; empty when the field is missing or null.
std::string firstLine(db::TTable& Table, std::string_view Name)
{
    db::TField* field = Table.FindField(Name);
    if (!field || field->IsNull())
        return {};
    std::string text = field->AsString();
    // Cuts at the first CR or LF, so "A\r\nB" yields "A"; text without a break comes back whole.
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string wholeText(db::TTable& Table, std::string_view Name)
{
    db::TField* field = Table.FindField(Name);
    // Unlike firstLine it keeps every line, so a multi-line street reaches the memo buffer intact.
    return field && !field->IsNull() ? field->AsString() : std::string();
}

void setColumns(report::TBaseReport& Report)
{
    // The fixed columns take 4.2 of the width and the second column takes the rest, so the six
    // widths add up to the printable width; at a width of 7.5 the second column is 3.3 wide.
    const double w = PrintableWidth(Report);
    TabSetSpec set{{0.2, report::Justify::Right, report::BOXLINELEFT, 3},
                   {w - 4.2, report::Justify::Left, 0, 3},
                   {0.2, report::Justify::Left, 0, 3},
                   {2.8, report::Justify::Left, 0, 3},
                   {0.2, report::Justify::Right, 0, 3},
                   {0.8, report::Justify::Left, report::BOXLINERIGHT, 3}};
    ApplyTabSet(Report, set, 0);
}

// A row of six cells: Column2 in the second, the others empty.
void printRow(report::TBaseReport& Report, const std::string& Column2 = {})
{
    Report.PrintTab("");
    Report.PrintTab(Column2);
    for (int i = 2; i < kColumns; ++i)
        Report.PrintTab("");
}

// Six empty cells, each with a top (Top) or bottom rule of width 1.
void printBorderRow(report::TBaseReport& Report, bool Top)
{
    for (int i = 0; i < kColumns; ++i) {
        // Tab changes the cell printed next: only its top or bottom rule is set to 1, and
        // everything else is kept from the tab set.
        Report.Tab(report::kKeepTab, report::kKeepTab, Top ? 1 : report::kKeepTab, Top ? report::kKeepTab : 1,
                   report::kKeepTab);
        Report.PrintTab("");
    }
}

// Selecting a font starts it plain.
void selectFont(report::TBaseReport& Report, const std::string& Name, double Size)
{
    Report.SetFont(Name, Size);
    // The three style flags are cleared so a caption or contact never inherits bold, italic or
    // underline from the caller's font.
    Report.SetBold(false);
    Report.SetItalic(false);
    Report.SetUnderline(false);
}

// Back to a remembered line, when the block is still on its page.
void returnTo(report::TBaseReport& Report, int Page, double LineTop)
{
    // Once printing has moved to another page the remembered top belongs to the old page, so the
    // position is left alone and later rows simply follow on.
    if (Report.CurrentPage() == Page)
        Report.SetLineTop(LineTop);
}

}  // namespace

SignOffSettings ReadSignOffSettings()
{
    SignOffSettings s;
    // Keys count from 1: SOff-Memo1 to SOff-Memo4 fill memo[0] to memo[3].
    for (int i = 0; i < 4; ++i)
        s.memo[std::size_t(i)] = ReadUserPref("SOff-Memo" + std::to_string(i + 1), "");
    // Without a readable setting the adjuster (2) is the contact.
    s.addr = ReadUserPrefInt("SOff-Addr", 2);
    for (int i = 0; i < 3; ++i)
        s.lines[std::size_t(i)] = ReadUserPref("SOff-Line" + std::to_string(i + 1), "");
    return s;
}

SignOffStyle EstimateSignOffStyle(int Shade)
{
    // Only the shade is set, so the contact stays in the caller's font and the captions use the
    // struct's defaults.
    SignOffStyle s;
    s.memoShade = Shade;
    return s;
}

SignOffStyle ContractorSignOffStyle(int HeaderShade, const std::string& FontName)
{
    SignOffStyle s;
    s.memoShade = HeaderShade;
    s.name = SignOffStyle::Name::CompanyForAdjCompany;
    s.contactFont = FontName;
    s.contactSize = 10;
    s.captionFont = FontName;
    s.captionSize = 8;
    s.phonePrefix = "Phone: ";
    s.faxRow = true;
    s.faxPrefix = "Fax:     ";
    return s;
}

SignOffStyle WorkOrderSignOffStyle(int HeaderShade)
{
    // The work order is the contractor style with kReportFont for both contact and captions.
    return ContractorSignOffStyle(HeaderShade, kReportFont);
}

int SignOffRows(const SignOffStyle& Style)
{
    // Without the fax row there are four memo rows, a blank row, name, street, city, phone and the
    // bottom border; the fax row adds an eleventh.
    return Style.faxRow ? 11 : 10;
}

SignOffContact ReadSignOffContact(int Addr, SignOffStyle::Name Name)
{
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(GetClaimFolder());
    table->SetTableName("LOCALPB.DB");
    table->SetReadOnly(true);
    TGuardedTable book(std::move(table));
    OpenTableOrAbort(book.get(), kIdent);
    // Cleared first so no filter left on the table applies when Addr picks no role.
    book->SetFiltered(false);
    if (const char* filter = roleFilter(Addr)) {
        book->SetFilter(filter);
        book->SetFiltered(true);
    }
    book->First();
    if (book->RecordCount() != 1)
        LogError("More then one ******* was in database");
    SignOffContact c;
    // With no row left after filtering every text stays empty, and the block prints blank contact
    // rows.
    if (!book->Eof()) {
        db::TTable& t = *book;
        // With the estimate style only Addr 2 takes the person's name; with the contractor style
        // only Addr 1 takes the company. Addr 3 therefore prints the company on an estimate and
        // the person on a contractor print.
        const bool person =
            Name == SignOffStyle::Name::PersonForAdjuster ? Addr == 2 : Addr != 1;
        if (person)
            FormatPersonName(firstLine(t, "First Name"), firstLine(t, "MI"), firstLine(t, "Last Name"), false,
                             c.name);
        else
            c.name = firstLine(t, "Company");
        c.street = wholeText(t, "Address 2");
        // Joined as they stand: empty parts keep their separators.
        c.cityLine = firstLine(t, "City 2") + ", " + firstLine(t, "State 2") + " " + firstLine(t, "Zip 2");
        c.phone = firstLine(t, "Phone 1");
        c.fax = firstLine(t, "Phone 3");
    }
    book.close(kIdent);
    return c;
}

void PrintSignOffBlock(report::TBaseReport& Report, const SignOffStyle& Style)
{
    // Settings are read again at each call, so changed preferences show on the next print.
    PrintSignOffBlock(Report, Style, ReadSignOffSettings());
}

void PrintSignOffBlock(report::TBaseReport& Report, const SignOffStyle& Style, const SignOffSettings& Settings)
{
    setColumns(Report);
    printBorderRow(Report, true);   // row 0

    // The shaded box behind the texts, drawn first so the texts print over it.
    if (!(Settings.memo[0] + Settings.memo[1] + Settings.memo[2] + Settings.memo[3]).empty()) {
        const int page = Report.CurrentPage();
        const double top = Report.LineTop();
        for (int row = 1; row <= 4; ++row) {
            Report.NewLine();
            Report.PrintTab("");
            Report.Tab(1, 1, row == 1 ? 1 : report::kKeepTab, row == 4 ? 1 : report::kKeepTab, Style.memoShade);
            Report.PrintTab("");
        }
        // Rewinds to row 0 so the memo loop below prints its four rows over the rows the box just
        // shaded.
        returnTo(Report, page, top);
    }

    // Row 0's page and top are taken after the box, so the signature pass can come back to this
    // line.
    const int page = Report.CurrentPage();
    const double row0 = Report.LineTop();
    for (const std::string& memo : Settings.memo) {
        Report.NewLine();
        // Each memo is fitted to column 2, the wide column, so long text stops short of the
        // signature columns.
        printRow(Report, FitToTab(Report, memo, 2));
    }
    Report.NewLine();
    printRow(Report);   // row 5

    const bool contactFont = !Style.contactFont.empty();
    if (contactFont) {
        Report.PushFont();
        selectFont(Report, Style.contactFont, Style.contactSize);
    }
    // If reading the phone book or printing throws, the handler pops the pushed contact font
    // before rethrowing, so the caller's font survives.
    try {
        const SignOffContact contact = ReadSignOffContact(Settings.addr, Style.name);
        Report.NewLine();
        printRow(Report, contact.name);
        Report.NewLine();
        // Row 7 prints empty, and the first line of the street is then drawn onto it with
        // PrintLeft. Only that first line, wrapped to column 2, appears.
        printRow(Report);
        {
            report::TMemoBuf street;
            street.SetBaseReport(&Report);
            street.SetPrintStart(Report.TabTextStart(2));
            street.SetPrintEnd(Report.TabTextEnd(2));
            street.SetText(contact.street);
            bool eol = false;
            const std::string line = Report.GetMemoLine(street, eol);
            if (!line.empty())
                Report.PrintLeft(line, Report.TabTextStart(2));
        }
        Report.NewLine();
        printRow(Report, contact.cityLine);
        Report.NewLine();
        printRow(Report, Style.phonePrefix + contact.phone);
        if (Style.faxRow) {
            Report.NewLine();
            printRow(Report, Style.faxPrefix + contact.fax);
        }
        Report.NewLine();
        printBorderRow(Report, false);
    } catch (...) {
        if (contactFont)
            Report.PopFont();
        throw;
    }
    if (contactFont)
        Report.PopFont();

    // Back to row 0, so the signature lines overprint rows 2 onward in columns 4 and 6, beside the
    // memo and contact texts.
    returnTo(Report, page, row0);
    Report.NewLine();
    Report.NewLine();
    // Each non-empty caption takes three rows (rule, caption, gap), so three captions put their
    // rules on rows 2, 5 and 8; an empty caption takes none.
    for (const std::string& caption : Settings.lines) {
        if (caption.empty())
            continue;
        for (int i = 0; i < 3; ++i)
            Report.PrintTab("");
        // Column 4 gets an underscore rule and column 6 a shorter one, each cut by FitToTab to the
        // width of its column.
        Report.PrintTab(FitToTab(Report, std::string(98, '_'), 4));
        Report.PrintTab("");
        Report.PrintTab(FitToTab(Report, std::string(49, '_'), 6));
        Report.NewLine();
        for (int i = 0; i < 3; ++i)
            Report.PrintTab("");
        Report.PushFont();
        selectFont(Report, Style.captionFont, Style.captionSize);
        Report.PrintTab(caption);
        Report.PrintTab("");
        // The "Date" label sits under the column 6 rule, in the caption font.
        Report.PrintTab("Date");
        Report.PopFont();
        Report.NewLine();
        Report.NewLine();
    }
}

}  // namespace estimateprint
