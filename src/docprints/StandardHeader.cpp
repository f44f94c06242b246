/*
 * Writes the boxed claim header into a rich-text document's header when the report table's "QUELDA
 * Standard Header" flag is set. StandardHeaderLines gathers insured, claimant, location, policy
 * and company data from the claims table and phone book into clipped, tab-separated lines.
 * WriteStandardHeader sets these lines in bordered paragraphs, or hands off to
 * WriteStandardHeaderWithLogo, which puts the logo and the lines side by side in a two-column
 * table. Lookups that throw a std::exception give empty text instead of stopping the header.
 */
#include "docprints/StandardHeader.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/richtext/RichText.h"
#include "platform/text/Cp1252.h"
#include "printbase/Common.h"

#include <QDate>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace {

// Gives empty text when the claims table is missing, inactive or at Eof, or when the field does
// not exist.
std::string claimText(const char* Name)
{
    if (!ClaimsTable || !ClaimsTable->Active() || ClaimsTable->Eof())
        return {};
    db::TField* field = ClaimsTable->FindField(Name);
    return field ? field->AsString() : std::string();
}

// A missing contact or field gives an empty text.
template <typename F>
std::string orEmpty(F&& Get)
{
    // Only errors derived from std::exception are caught; any other error still propagates.
    try {
        std::string text;
        Get(text);
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

struct Company {
    std::string name, address, cityLine;
};

// The "Header-Choice-Address" preference picks both the claim field that gives the name and the
// phone-book role that gives the address. A choice outside 0 to 3 returns all fields empty. The
// address and city fields use the "2" lines of entry 0.
Company chosenCompany()
{
    static const char* const roles[] = {"Carrier", "AdjCompany", "Adjuster", "Contractor"};
    const int choice = ReadUserPrefInt("Header-Choice-Address", 0);
    Company c;
    if (choice < 0 || choice > 3)
        return c;
    switch (choice) {
    case 0: c.name = claimText("Carrier"); break;
    case 1: c.name = claimText("ADJCompany"); break;
    case 2: c.name = claimText("ADJFirstName") + " " + claimText("ADJLastName"); break;
    case 3: c.name = claimText("Contractor"); break;
    }
    const std::string role = roles[choice];
    c.address = orEmpty([&](std::string& t) { GetPhoneBookLine(role, "Address 2", 0, t); });
    std::string city, state, zip;
    city = orEmpty([&](std::string& t) { GetPhoneBookLine(role, "City 2", 0, t); });
    state = orEmpty([&](std::string& t) { GetPhoneBookLine(role, "State 2", 0, t); });
    zip = orEmpty([&](std::string& t) { GetPhoneBookLine(role, "Zip 2", 0, t); });
    FormatCityStateZip(city, state, zip, c.cityLine);
    return c;
}

// False when the field is absent, the table is inactive or the table is at Eof.
bool standardHeaderOn(db::TTable& ReportTable)
{
    db::TField* f = ReportTable.FindField("QUELDA Standard Header");
    return f && ReportTable.Active() && !ReportTable.Eof() && f->AsBoolean();
}

QTextCharFormat arial(double Points)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(Points);
    f.setFontWeight(QFont::Normal);
    f.setForeground(Qt::black);
    return f;
}

// Lengths Qt scales to the device (tabs, images, table columns).
double inches(double In) { return richtext::twipsToFormat(In * 1440); }

// Twips, rounded, as the tab positions are given.
double tabUnits(double In) { return richtext::twipsToFormat(std::round(In * 1440)); }

}  // namespace

// Counts bytes, so each CP-1252 character is one unit. A Count of zero or less gives empty text,
// and a Count past the end gives the whole text.
std::string CopyLeft(const std::string& Text, int Count)
{
    return Count <= 0 ? std::string() : Text.substr(0, std::size_t(Count));
}

// NameCut clips the names, location and company lines; policy, claim number, file number and
// adjuster are clipped at 21. With a claimant there are seven lines, and the company's city line
// stands alone as the seventh. Otherwise there are six. Each line fills three tabs:
// line("INSURED", "Smith", "DATE OF REPORT", d) gives " INSURED\t: Smith\tDATE OF REPORT\t: d".
std::vector<std::string> StandardHeaderLines(int NameCut)
{
    const int n = NameCut;
    const std::string insured = CopyLeft(orEmpty([](std::string& t) { GetInsuredName(1, false, t); }), n);
    const std::string claimant = CopyLeft(orEmpty([](std::string& t) { GetInsuredName(4, false, t); }), n);
    const std::string reportDate = db::shortDateText(QDate::currentDate());
    std::string lossDate;
    if (ClaimsTable && ClaimsTable->Active() && !ClaimsTable->Eof()) {
        if (db::TField* f = ClaimsTable->FindField("Dateofloss"); f && !f->IsNull())
            lossDate = db::shortDateText(f->AsDateTime().date());
    }
    std::string location, cityLine;
    // The location is the first line of the Lstreet memo. The city line is built from the claim
    // row's loss-address fields.
    if (ClaimsTable && ClaimsTable->Active() && !ClaimsTable->Eof()) {
        if (db::TField* f = ClaimsTable->FindField("Lstreet"))
            location = orEmpty([&](std::string& t) {
                GetMemoLine(common::FieldValue{common::FieldKind::Memo, f->AsString(), false}, 0, t);
            });
        cityLine = orEmpty([](std::string& t) {
            const common::RowSource* row = common::claimAccess().claimsRow ? common::claimAccess().claimsRow() : nullptr;
            if (row) FormatCityStateZipFields(*row, "lCity", "lstate", "lzip", t);
        });
    }
    location = CopyLeft(location, n);
    cityLine = CopyLeft(cityLine, n);
    const std::string policy = CopyLeft(claimText("PolicyNumber"), 21);
    const std::string claimNo = CopyLeft(claimText("UsersClaimName"), 21);
    const std::string fileNo = CopyLeft(claimText("ClaimNumber"), 21);
    Company company = chosenCompany();
    company.name = CopyLeft(company.name, n);
    company.address = CopyLeft(company.address, n);
    company.cityLine = CopyLeft(company.cityLine, n);
    const std::string adjuster = CopyLeft(orEmpty([](std::string& t) { GetPhoneBookPersonName("Adjuster", t); }), 21);

    auto line = [](const std::string& Label, const std::string& Value, const std::string& Right,
                   const std::string& RightValue) {
        return " " + Label + "\t: " + Value + "\t" + Right + "\t" + ": " + RightValue;
    };
    if (!claimant.empty())
        return {line("INSURED", insured, "DATE OF REPORT", reportDate),
                line("CLAIMANT", claimant, "DATE OF LOSS", lossDate),
                line("LOCATION", location, "POLICY NUMBER", policy),
                line("", cityLine, "CLAIM NUMBER", claimNo),
                line("COMPANY", company.name, "OUR FILE NUMBER", fileNo),
                line("", company.address, "ADJUSTER NAME", adjuster),
                " \t: " + company.cityLine};
    return {line("INSURED", insured, "DATE OF REPORT", reportDate),
            line("LOCATION", location, "DATE OF LOSS", lossDate),
            line("", cityLine, "POLICY NUMBER", policy),
            line("COMPANY", company.name, "CLAIM NUMBER", claimNo),
            line("", company.address, "OUR FILE NUMBER", fileNo),
            line("", company.cityLine, "ADJUSTER NAME", adjuster)};
}

void WriteStandardHeader(richtext::RichDocument& Doc, db::TTable& ReportTable)
{
    if (!standardHeaderOn(ReportTable))
        return;
    if (ClaimLogo && !ClaimLogo->isNull()) {
        WriteStandardHeaderWithLogo(Doc, ReportTable);
        return;
    }
    const std::vector<std::string> lines = StandardHeaderLines(36);
    const richtext::PageSetup& p = Doc.page;
    const double t = richtext::twipsToFormat(p.widthTw - p.leftTw - p.rightTw);
    QTextBlockFormat boxed;
    boxed.setProperty(richtext::BorderSides, 15);
    boxed.setProperty(richtext::BorderWidth, richtext::twipsToUnits(10));
    boxed.setProperty(richtext::BorderColor, QColor(Qt::black));
    boxed.setProperty(richtext::BorderSpace, 0.0);
    boxed.setTabPositions({QTextOption::Tab(tabUnits(0.85), QTextOption::LeftTab),
                           QTextOption::Tab(t - tabUnits(1.4) - tabUnits(1.8), QTextOption::LeftTab),
                           QTextOption::Tab(t - tabUnits(1.8), QTextOption::LeftTab)});
    QTextCursor cur(Doc.header.get());
    cur.movePosition(QTextCursor::End);
    // When the header is empty, its existing first block takes the first paragraph's formats, so
    // no empty line comes before the box.
    const bool first = Doc.header->isEmpty();
    auto paragraph = [&](const QString& Text, const QTextBlockFormat& Block, const QTextCharFormat& Chars, bool& First) {
        if (First) {
            cur.setBlockFormat(Block);
            cur.setBlockCharFormat(Chars);
            First = false;
        } else {
            cur.insertBlock(Block, Chars);
        }
        cur.insertText(Text, Chars);
    };
    bool start = first;
    paragraph(QStringLiteral("\t"), boxed, arial(2), start);
    for (const std::string& l : lines)
        paragraph(text::toQString(l), boxed, arial(9), start);
    paragraph(QStringLiteral("\t"), boxed, arial(2), start);
    QTextBlockFormat plain;
    plain.setTabPositions(boxed.tabPositions());
    paragraph(QStringLiteral("\t"), plain, arial(10), start);
}

// Adds two empty 10 pt blocks, then a borderless 1x2 table. The logo column is 1584 tw (1.1 in)
// out of 254 parts of the text width: with 9360 tw, leftParts is 43 and the column is about 1585
// tw. max(1, ...) keeps the division off zero.
void WriteStandardHeaderWithLogo(richtext::RichDocument& Doc, db::TTable& ReportTable)
{
    (void)ReportTable;
    const richtext::PageSetup& p = Doc.page;
    const int textTw = std::max(1, p.widthTw - p.leftTw - p.rightTw);
    QTextCursor cur(Doc.header.get());
    cur.movePosition(QTextCursor::End);
    cur.insertBlock(QTextBlockFormat(), arial(10));
    cur.insertBlock(QTextBlockFormat(), arial(10));
    // The row counts 254 parts; the logo cell takes 1.1 in of them.
    const int leftParts = int(std::lround(1584.0 * 254.0 / textTw));
    const double textW = richtext::twipsToFormat(textTw);
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(0);
    tf.setCellSpacing(0);
    tf.setMargin(0);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, textW * leftParts / 254.0),
                                  QTextLength(QTextLength::FixedLength, textW * (254 - leftParts) / 254.0)});
    QTextTable* table = cur.insertTable(1, 2, tf);
    QTextCursor logo = table->cellAt(0, 0).firstCursorPosition();
    Doc.header->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("claimlogo:1")), *ClaimLogo);
    QTextImageFormat img;
    img.setName(QStringLiteral("claimlogo:1"));
    img.setWidth(inches(1.075));
    img.setHeight(inches(1.075));
    logo.insertImage(img);
    QTextCursor right = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat tabs;
    tabs.setTabPositions({QTextOption::Tab(inches(0.75), QTextOption::LeftTab),
                          QTextOption::Tab(inches(3), QTextOption::LeftTab),
                          QTextOption::Tab(inches(4.2), QTextOption::LeftTab)});
    right.setBlockFormat(tabs);
    // The lines are joined with line separators into one block, so they share the cell's tab
    // positions. They are clipped at 26 to fit the narrower cell.
    QString joined;
    for (const std::string& l : StandardHeaderLines(26)) {
        if (!joined.isEmpty())
            joined += QChar::LineSeparator;
        joined += text::toQString(l);
    }
    right.insertText(joined, arial(9));
    // Moves past the table and resets the block and characters, so text added after the header
    // starts plain at 10 pt.
    cur = table->lastCursorPosition();
    cur.movePosition(QTextCursor::NextCharacter);
    cur.setBlockFormat(QTextBlockFormat());
    cur.setBlockCharFormat(arial(10));
}
