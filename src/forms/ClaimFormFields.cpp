/*
 * Answers the names on a claim form with claim data. GetClaimFormFieldValue is the form-fill
 * callback. It skips lines flagged in Integers[2] and upper-cases the field name and the form
 * description. It then tries the form-family routines in table order and falls back to a catalogue
 * that maps name aliases to value routines. A routine writes either a single value or a multi-line
 * block through references to the callback's outputs. The outcome is recorded as a bit in
 * Integers[0]. The catalogue is built once, but its routines read the mounted claim's row, dates,
 * coverage terms and phone book each time they run.
 */
#include "forms/ClaimFormFields.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/UserPrefs.h"
#include "forms/FormFamilyValues.h"
#include "platform/db/Table.h"
#include "platform/text/Ascii.h"
#include "printbase/Common.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace forms {

namespace {

// Line break of the multi-line blocks; entries that flatten a memo use ", " or a bare LF instead.
const std::string kCrLf = "\r\n";

// --- The claims row --------------------------------------------------------------------

const common::RowSource& claimsRow()
{
    // An unset hook and a null row both mean no mounted claim and throw logic_error, which the
    // PhoneBookError handler in GetClaimFormFieldValue does not catch.
    const auto& hook = common::claimAccess().claimsRow;
    const common::RowSource* row = hook ? hook() : nullptr;
    if (!row)
        throw std::logic_error("No claims row: no claim is mounted");
    return *row;
}

common::FieldValue claimField(const char* name)
{
    return claimsRow().fieldByName(name);
}

std::string claimText(const char* name)
{
    return claimField(name).text;
}

std::string cut80(std::string s)
{
    if (s.size() > 80)
        s.resize(80);
    return s;
}

// The lines of a memo from 0, the empty ones left out, the separator before every line above 0.
std::string lineJoin(const common::FieldValue& field, const std::string& separator)
{
    std::string out, line;
    // Blank memo lines are dropped: lines "A", "" and "B" joined with ", " give "A, B".
    const int count = GetMemoLineCount(field);
    for (int i = 0; i < count; ++i) {
        GetMemoLine(field, i, line);
        if (line.empty())
            continue;
        if (i > 0)
            out += separator;
        out += line;
    }
    return out;
}

// A memo on one line: control characters become blanks; beyond 126 characters the first 125.
std::string oneLine(const common::FieldValue& field)
{
    // 130 characters become 125 and 126 stay 126; control characters, CR and LF included, turn
    // into blanks, so a two-line memo reads as one line.
    std::string s = field.text;
    if (s.size() > 126)
        s.resize(125);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return s;
}

std::string cityLine(const char* city, const char* state, const char* zip)
{
    std::string text;
    // Formats the claims row's three named fields into one city, state and zip line.
    FormatCityStateZipFields(claimsRow(), city, state, zip, text);
    return text;
}

// Street part, then the separator and the city line when the city line is not empty.
std::string withCity(std::string street, const std::string& separator, const std::string& city)
{
    if (!city.empty())
        street += separator + city;
    return street;
}

std::string joinNonEmpty(std::initializer_list<std::string> parts, const std::string& separator)
{
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += p;
    }
    return out;
}

std::string insuredName(int which, bool lastFirst)
{
    std::string text;
    GetInsuredName(which, lastFirst, text);
    return text;
}

// --- Dates -----------------------------------------------------------------------------

const QLocale& usLocale()
{
    // A fixed US English locale keeps the AM/PM marker of waterEnteredText the same whatever the
    // system locale is.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The date of loss; invalid when the field is empty.
QDate dateOfLoss()
{
    // Reads ClaimsTable directly rather than the claims-row hook, with the same logic_error when
    // nothing is open.
    if (!ClaimsTable || !ClaimsTable->Active())
        throw std::logic_error("No claims row: no claim is mounted");
    const db::TField& f = ClaimsTable->FieldByName("DateOfLoss");
    return f.IsNull() ? QDate() : f.AsDateTime().date();
}

std::string todayText()
{
    const QDate d = QDate::currentDate();
    // Month, day and year in that order, without leading zeros, from the local clock.
    return std::to_string(d.month()) + "/" + std::to_string(d.day()) + "/" + std::to_string(d.year());
}

std::string waterEnteredText()
{
    const QDate date = dateOfLoss();
    if (!date.isValid())
        return {};
    // A missing or invalid time of loss prints as midnight beside the date.
    QTime time(0, 0);
    const db::TField& t = ClaimsTable->FieldByName("TimeOfLoss");
    if (!t.IsNull()) {
        const QTime read = t.AsDateTime().time();
        if (read.isValid())
            time = read;
    }
    return usLocale().toString(QDateTime(date, time), QStringLiteral("MM/dd/yyyy hh:mm AP")).toStdString();
}

// --- Coverage --------------------------------------------------------------------------

struct Terms {
    bool found = false;
    double limit = 0, deductible = 0, reserve = 0;
};

Terms termsOf(int kind)
{
    Terms t;
    // found tells whether the coverage has terms; when it is false the three amounts stay 0.
    t.found = GetFormEstimateTerms(kind, t.limit, t.deductible, t.reserve);
    return t;
}

// --- Phone book ------------------------------------------------------------------------

std::string contactLine(const std::string& role, const char* field, int line = 0)
{
    std::string text;
    GetPhoneBookLine(role, field, line, text);
    return text;
}

std::string personName(const std::string& role)
{
    std::string text;
    GetPhoneBookPersonName(role, text);
    return text;
}

std::string streetJoin(const std::string& role, const std::string& separator)
{
    std::string out, line;
    // Same rule as lineJoin, applied to the contact's "Address 2" lines in the phone book.
    const int count = GetPhoneBookLineCount(role, "Address 2");
    for (int i = 0; i < count; ++i) {
        GetPhoneBookLine(role, "Address 2", i, line);
        if (line.empty())
            continue;
        if (i > 0)
            out += separator;
        out += line;
    }
    return out;
}

std::string contactCity(const std::string& role)
{
    std::string text;
    // City, state and zip are each the first line of the contact's field, formatted into one line.
    FormatCityStateZip(contactLine(role, "City 2"), contactLine(role, "State 2"), contactLine(role, "Zip 2"), text);
    return text;
}

bool partyIsCarrier()
{
    // Setting 0, which is also the default when the setting is missing, picks the carrier; any
    // other value picks the adjusting company.
    return ReadUserPrefInt(kFormsChoicePartyKey, 0) == 0;
}

std::string partyRole()
{
    return partyIsCarrier() ? "Carrier" : "AdjCompany";
}

// --- The catalogue ---------------------------------------------------------------------

struct Answer {
    // References to the callback's Value and PValue, so an entry writes straight into the outputs:
    // plain text to value, a multi-line block to block.
    std::string& value;
    std::optional<std::string>& block;
};

// An entry's value routine: false leaves the name unresolved.
using Entry = std::function<bool(Answer&)>;

Entry text(std::function<std::string()> f)
{
    // Always resolves; the string, even an empty one, becomes the value.
    return [f = std::move(f)](Answer& a) {
        a.value = f();
        return true;
    };
}

Entry block(std::function<std::string()> f)
{
    // Fills the optional block output instead of the single value, and also always resolves.
    return [f = std::move(f)](Answer& a) {
        a.block = f();
        return true;
    };
}

Entry field(const char* name)
{
    // The field is read when the entry runs, not when the catalogue is built.
    return text([name] { return claimText(name); });
}

Entry contact(const char* role, const char* fieldName)
{
    return text([role, fieldName] { return contactLine(role, fieldName); });
}

Entry money(std::function<double()> f)
{
    return text([f = std::move(f)] { return FormMoney(f()); });
}

// A part of the date of loss as a number; empty when there is no date of loss.
Entry lossDatePart(int (QDate::*part)() const)
{
    // Day, month or year as integer text without padding: a day of 7 gives "7".
    return text([part] {
        const QDate d = dateOfLoss();
        return d.isValid() ? std::to_string((d.*part)()) : std::string();
    });
}

struct Catalogue {
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> byName;

    // Every alias maps to the index of the one entry; emplace leaves an existing key alone, so a
    // name added twice keeps its first entry.
    void add(std::initializer_list<const char*> names, Entry entry)
    {
        entries.push_back(std::move(entry));
        for (const char* n : names)
            byName.emplace(n, entries.size() - 1);
    }
};

void addClaimsRowEntries(Catalogue& c)
{
    c.add({"APPLICABLE FORM"}, field("Forms"));
    c.add({"ZBT FILE", "CLIENT CLAIM #", "CLIENT CLAIM NO", "CO CLAIM NUMBER", "CO CLAIM NO"},
          field("UsersClaimName"));
    c.add({"CLAIM NUMBER", "CLAIM NO", "CLAIMNUMBER", "FILE NUMBER", "FILE NO", "ADJUSTER FILE NO",
           "ADJUSTER FILE NUMBER"},
          field("ClaimNumber"));
    c.add({"CARRIER", "CARRIER NAME", "COMPANY NAME", "INSURANCE CO. NAME"}, field("Carrier"));
    c.add({"NAME OF SERVICING OFFICE"}, field("AdjCompany"));
    c.add({"AGENCY", "AGENCY NAME", "AGENT NAME LOC", "PRODUCER", "PRODUCER NAME"}, field("Agency"));
    c.add({"CAT NO", "CATASTROPHE NUMBER"}, field("CatNumber"));
    c.add({"POLICY NUMBER", "POLICY NO"}, field("PolicyNumber"));
    c.add({"POLICY FROM", "COV. TERM FROM"}, field("PolicyFrom"));
    c.add({"POLICY TO", "COV. TERM TO"}, field("PolicyTo"));
    c.add({"POLICY TERM"}, text([] {
              // Empty when PolicyFrom is empty; otherwise "from - to", with each side cut to 80
              // characters, even if PolicyTo is empty.
              const std::string from = cut80(claimText("PolicyFrom"));
              return from.empty() ? std::string() : from + " - " + cut80(claimText("PolicyTo"));
          }));
    c.add({"TYPE OF LOSS", "LOSS TYPE", "ORIGIN"}, field("TypeOfLoss"));
    c.add({"TIME OF LOSS"}, field("TimeOfLoss"));
    c.add({"LOSS PAYEE NAME", "LOSS PAYEE(S)"}, field("LossPayee"));
    c.add({"LOSS CITY"}, field("LCity"));
    c.add({"LOSS STATE"}, field("LState"));
    c.add({"LOSS ZIP"}, field("LZip"));
    c.add({"MAIL CITY"}, field("Primary Ins City"));
    c.add({"MAIL STATE"}, field("Primary Ins State"));
    c.add({"MAIL ZIP"}, field("Primary Ins Zip"));
    c.add({"HOME TELEPHONE #", "INSURED HOME PHONE", "INSURED PHONE NO", "INSURED PROPERTY PHONE NUMBER",
           "CLAIMANT HOME PHONE"},
          field("Primary Ins Home Phone"));
    c.add({"WORK TELEPHONE #", "INSURED WORK PHONE", "CLAIMANT WORK PHONE"}, field("Primary Ins Work Phone"));
    c.add({"INSURED CELL PHONE"}, field("Primary Ins Cell"));
    // The claims row's PM flag chooses "PM"; a clear flag gives "AM".
    c.add({"MERIDIAN"}, text([] { return claimField("PM").flag ? "PM" : "AM"; }));
    c.add({"INSURED MAILING ADDRESS"}, text([] { return "SAME AS ABOVE"; }));
    c.add({"BEHALF FIELD"}, text([] { return std::string(); }));
}

void addDateEntries(Catalogue& c)
{
    c.add({"DATE OF LOSS", "LOSS DATE"}, field("DateOfLoss"));
    c.add({"CONTACT DATE", "DATE OF CONTACT", "DATE INSURED CONTACTED"}, field("DContacted"));
    c.add({"DATE ASSIGNED", "DATE LOSS ASSIGNED"}, field("DAssigned"));
    c.add({"DATE RECEIVED"}, field("DReceived"));
    c.add({"DATE INSPECTED", "DATE LOSS INSPECTED", "INSPECTION DATE"}, field("DInspected"));
    c.add({"DATE TIME OF LOSS"}, text([] { return claimText("DateOfLoss") + " at " + claimText("TimeOfLoss"); }));
    // The key begins with a blank, and lookup only upper-cases without trimming, so it matches
    // only a field name that begins with one too.
    c.add({" DATE/TIME WATER ENTERED BLDG."}, text(waterEnteredText));
    // These names give today's date, not the date of loss.
    c.add({"DATE", "DATE OF REPORT", "DATE OF FORM", "TODAY DATE", "TODAYS DATE"}, text(todayText));
    c.add({"LOSS DAY"}, lossDatePart(&QDate::day));
    c.add({"LOSS MONTH"}, lossDatePart(&QDate::month));
    c.add({"LOSS YEAR"}, lossDatePart(&QDate::year));
    c.add({"LOSS MONTH STRING"}, text(LossMonthName));
}

std::string mortgagees()
{
    return joinNonEmpty({cut80(claimText("Mortgagee1")), cut80(claimText("Mortgagee2"))}, " & ");
}

void addNameEntries(Catalogue& c)
{
    // Argument 1 is the first insured and 2 the second; true asks for the name in last-first
    // order.
    c.add({"INSURED", "INSURED NAME"}, text([] { return insuredName(1, false); }));
    c.add({"INSURED NAME LFM"}, text([] { return insuredName(1, true); }));
    c.add({"2ND INSURED NAME"}, text([] { return insuredName(2, false); }));
    c.add({"SPOUSE NAME LFM", "SPOUCE NAME LFM"}, text([] { return insuredName(2, true); }));
    c.add({"ALL INSURED NAME", "ALL INTERESTS", "ALL INSUREDS", "ALL INSUREDS NAMES", "CLAIMANT",
           "FULL INSURED NAME", "INSURED FULL NAME"},
          text([] {
              std::string names;
              JoinInsuredNames(false, names);
              return names;
          }));
    c.add({"MORTGAGEE(S)", "MORTAGAGEE(S)", "MORTGAGEE NAME", "MORTGAGEE OTHER INTEREST",
           "MORTGAGEE/OTHER INTEREST", "OTHER INTEREST"},
          text(mortgagees));
    c.add({"INTEREST DETAIL"}, text([] {
              return joinNonEmpty({cut80(claimText("Mortgagee1")), cut80(claimText("Mortgagee2")),
                                   cut80(claimText("LossPayee"))},
                                  " & ");
          }));
    c.add({"INSURED MORTGAGEE(S)"}, text([] {
              // Mortgagees first, then " / " and the first insured; either one alone prints
              // without the separator.
              std::string out = mortgagees();
              const std::string insured = cut80(insuredName(1, false));
              if (!insured.empty())
                  out = out.empty() ? insured : out + " / " + insured;
              return out;
          }));
}

void addAddressEntries(Catalogue& c)
{
    // Captured by value into the block entries below, so each entry carries its own copy.
    auto lossCity = [] { return cityLine("LCity", "LState", "LZip"); };
    auto mailCity = [] { return cityLine("Primary Ins City", "Primary Ins State", "Primary Ins Zip"); };
    c.add({"LOSS STREET"}, block([] { return claimText("LStreet"); }));
    c.add({"LOSS STREET 1 LINE", "LOSS STREET ADDRESS"}, block([] { return lineJoin(claimField("LStreet"), ", "); }));
    c.add({"LOSS ADDRESS", "LOSS LOCATION", "LOCATION", "PROP ADDRESS"},
          block([lossCity] { return withCity(claimText("LStreet"), kCrLf, lossCity()); }));
    c.add({"LOSS COMPLETE ADDRESS", "LOSS ADDRESS 1 LINE"},
          block([lossCity] { return withCity(lineJoin(claimField("LStreet"), ", "), ", ", lossCity()); }));
    c.add({"LOSS CSZ"}, text(lossCity));
    c.add({"INSURED ADDRESS", "MAILING ADDRESS"},
          block([mailCity] { return withCity(claimText("Primary Ins Street"), kCrLf, mailCity()); }));
    c.add({"INSURED MAIL STREET ADDRESS", "MAIL STREET", "MAIL  ADDRESS"},
          block([] { return lineJoin(claimField("Primary Ins Street"), ", "); }));
    c.add({"MAILING ADDRESS 1 LINE"},
          block([mailCity] { return withCity(lineJoin(claimField("Primary Ins Street"), ", "), ", ", mailCity()); }));
    c.add({"INSURED MAIL CITY STATE ZIP ADDRESS"}, text(mailCity));
    c.add({"INSURED PROPERTY ADDRESS"},
          text([mailCity] { return oneLine(claimField("Primary Ins Street")) + "\n" + mailCity(); }));
    c.add({"FORWARD ADDRESS 2"}, text([] { return oneLine(claimField("Secondary Ins Street")); }));
    c.add({"FORWARD CITY STATE ZIP 2"},
          text([] { return cityLine("Secondary Ins City", "Secondary Ins State", "Secondary Ins Zip"); }));
}

void addCoverageEntries(Catalogue& c)
{
    // These amounts are printed even when the coverage has no terms, and then show FormMoney(0).
    c.add({"BUILDING COVERAGE A", "BLDG. COVERAGE AMT."}, money([] { return termsOf(kFormBuilding).limit; }));
    c.add({"CONTENTS COVERAGE AMT", "CONT. COVERAGE AMT."}, money([] { return termsOf(kFormContents).limit; }));
    c.add({"ALE COVERAGE AMT"}, money([] { return termsOf(kFormALE).limit; }));
    c.add({"APS COVERAGE B"}, [](Answer& a) {
        const Terms t = termsOf(kFormAPS);
        // Unlike the plain amounts, a coverage without terms leaves the name unresolved instead of
        // printing 0.
        if (!t.found)
            return false;
        a.value = FormMoney(t.limit);
        return true;
    });
    c.add({"BLDG. DEDUCTIBLE AMT."}, money([] { return termsOf(kFormBuilding).deductible; }));
    c.add({"CONT. DEDUCTIBLE AMT"}, money([] { return termsOf(kFormContents).deductible; }));
    c.add({"CLAIM DEDUCT AMT"}, [](Answer& a) {
        const Terms t = termsOf(kFormBuilding);
        if (!t.found)
            return false;
        a.value = FormMoney(t.deductible);
        return true;
    });
    c.add({"BUILDING RESERVE", "BLDG. RESERVE AMT.", "BLDG RESERVE"},
          money([] { return termsOf(kFormBuilding).reserve; }));
    c.add({"A.P.S. RESERVE", "APS RESERVE", "OTHER STRUC RESERVE"}, money([] { return termsOf(kFormAPS).reserve; }));
    c.add({"CONTENTS RESERVE", "CONT. RESERVE AMT.", "CONT RESERVE", "PERSONAL PROPERTY RESERVE"},
          money([] { return termsOf(kFormContents).reserve; }));
    c.add({"A.L.E. RESERVE", "ALE RESERVE", "ALE RESERVE AMT.", "ALEBUS RESERVE"},
          money([] { return termsOf(kFormALE).reserve; }));
    c.add({"PAYMENT RECOMMENDATION INITIAL AMT"}, money([] {
              double sum = 0;
              // The claim amounts of all four coverages are summed; a coverage whose totals cannot
              // be read adds nothing.
              for (int kind : {kFormBuilding, kFormAPS, kFormContents, kFormALE}) {
                  FormCoverageTotals t;
                  if (GetFormEstimateTotals(kind, t))
                      sum += t.Claim;
              }
              return sum;
          }));
    c.add({"RCC RECOMMENDED"}, money([] {
              double sum = 0;
              // Only building and APS count here, each through RcClaim.
              for (int kind : {kFormBuilding, kFormAPS}) {
                  FormCoverageTotals t;
                  if (GetFormEstimateTotals(kind, t))
                      sum += RcClaim(t);
              }
              return sum;
          }));
    c.add({"FOUNDATION TYPE"}, text([] {
              std::string v;
              // The building estimate's text field is read at each call; if the field is not found
              // the value stays empty.
              GetFormEstimateText(kFormBuilding, "Foundation", v);
              return v;
          }));
    c.add({"OCCUPANCY DETAIL"}, text([] {
              std::string v;
              GetFormEstimateText(kFormBuilding, "TypeOfRisk", v);
              return v;
          }));
}

void addContactEntries(Catalogue& c)
{
    // Adjusting company.
    c.add({"ADJUSTING COMPANY", "ADJUSTING COMPANY NAME"}, contact("AdjCompany", "Company"));
    c.add({"BRANCH NAME"}, contact("AdjCompany", "Branch"));
    c.add({"ADJ CO WORK PHONE", "ADJUST FIRM TELEPHONE", "BRANCH TELEPHONE #"}, contact("AdjCompany", "Phone 1"));
    c.add({"ADJUST FIRM FAX", "BRANCH FAX #"}, contact("AdjCompany", "Phone 3"));
    c.add({"ADJUST FIRM EMAIL"}, contact("AdjCompany", "Email"));
    c.add({"ADJ CO TAX ID"}, contact("AdjCompany", "FTID"));
    c.add({"ADJ CO STREET"}, block([] { return streetJoin("AdjCompany", ", "); }));
    c.add({"ADJ CO ADDRESS"},
          block([] { return withCity(streetJoin("AdjCompany", ", "), ", ", contactCity("AdjCompany")); }));
    c.add({"ADJUSTING FIRM ADDRESS"},
          block([] { return withCity(streetJoin("AdjCompany", kCrLf), kCrLf, contactCity("AdjCompany")); }));
    c.add({"ADJ CO CSZ"}, block([] { return contactCity("AdjCompany"); }));
    c.add({"FORWARD ADVANCE TO"}, block([] {
              // The company line and CRLF come first, but only when the company is set; then the
              // street lines joined by CRLF, then the city line after another CRLF.
              std::string out = contactLine("AdjCompany", "Company");
              if (!out.empty())
                  out += kCrLf;
              out += streetJoin("AdjCompany", kCrLf);
              return withCity(out, kCrLf, contactCity("AdjCompany"));
          }));

    // Adjuster.
    c.add({"ADJUSTER", "ADJUSTER NAME", "ADJUSTER'S NAME"}, text([] { return personName("Adjuster"); }));
    c.add({"ADJUSTER LOCAL NUMBER", "ADJUSTER LOCAL PHONE"}, contact("Adjuster", "Phone 8"));
    c.add({"ADJUSTER CELL NUMBER"}, contact("Adjuster", "Phone 5"));
    c.add({"ADJUSTER FAX NUMBER"}, contact("Adjuster", "Phone 3"));
    c.add({"ADJ EMAIL"}, contact("Adjuster", "Email"));
    c.add({"ADJUSTER TAX ID NO."}, contact("Adjuster", "FTID"));
    c.add({"ADJUSTER'S SSN"}, contact("Adjuster", "Ssn"));
    c.add({"ADJUSTERS LICENSE NO"}, contact("Adjuster", "License"));
    c.add({"ADJUSTERS NFIP LICENSE NO"}, contact("Adjuster", "NFIP"));
    c.add({"ADJUSTER MAILING ADDRESS"},
          block([] { return withCity(streetJoin("Adjuster", ", "), ", ", contactCity("Adjuster")); }));

    // Carrier.
    c.add({"CARRIER CONTACT", "CARRIER CONTACT NAME"}, text([] {
              const std::string name = cut80(personName("Carrier"));
              // Cut to 80 characters first, so an empty name falls back to the fixed title.
              return name.empty() ? std::string("Claims Examiner") : name;
          }));
    c.add({"CARRIER TELEPHONE #"}, contact("Carrier", "Phone 1"));
    c.add({"CARRIER FAX #"}, contact("Carrier", "Phone 3"));
    c.add({"CARRIER ADDRESS", "CARRIER ADDRESS 1 LINE", "CARRIER STREET ADDRESS"},
          block([] { return withCity(streetJoin("Carrier", ", "), ", ", contactCity("Carrier")); }));
    c.add({"CARRIER MAILING ADDRESS"},
          block([] { return withCity(streetJoin("Carrier", ", "), kCrLf, contactCity("Carrier")); }));

    // Agent or producer.
    c.add({"AGENT NAME", "AGENTS NAME"}, text([] {
              const std::string name = cut80(personName("Agent"));
              // Without an agent contact name, the claims row's agency stands in, also cut to 80.
              return name.empty() ? cut80(claimText("Agency")) : name;
          }));
    c.add({"AGENCY LOCATION", "PRODUCERS STREET ADDRESS"}, block([] { return streetJoin("Agent", ", "); }));
    c.add({"PRODUCERS CSZ"}, text([] { return contactCity("Agent"); }));
    c.add({"PRODUCERS PHONE NO"}, contact("Agent", "Phone 1"));
    c.add({"PRODUCERS PHONE EXT"}, contact("Agent", "Ext 1"));

    // Contractor.
    c.add({"CONTRACTOR NAME"}, text([] {
              const std::string name = personName("Contractor");
              // The contractor's person name, or the company when no person is named.
              return name.empty() ? contactLine("Contractor", "Company") : name;
          }));
    c.add({"CONTRACTING FIRM"}, contact("Contractor", "Company"));
    c.add({"CONTRACTOR PHONE"}, contact("Contractor", "Phone 1"));
    c.add({"CONTRACTOR LICENSE"}, contact("Contractor", "License"));
    c.add({"CONTRACTOR MAILING ADDRESS"},
          block([] { return withCity(streetJoin("Contractor", kCrLf), kCrLf, contactCity("Contractor")); }));

    // The issuing party, as the user setting chooses it.
    c.add({"ADJ CO OR CARRIER", "ENGRAINED NAME", "ENGRAINED INFORMATION"},
          text([] { return claimText(partyIsCarrier() ? "Carrier" : "ADJCompany"); }));
    // The role is read from the setting at each call, so changing it switches every party line on
    // the next form.
    c.add({"ADJ CO OR CARRIER STREET"}, block([] { return streetJoin(partyRole(), kCrLf); }));
    c.add({"ADJ CO OR CARRIER CITY"}, text([] { return contactLine(partyRole(), "City 2"); }));
    c.add({"ADJ CO OR CARRIER STATE"}, text([] { return contactLine(partyRole(), "State 2"); }));
    c.add({"ADJ CO OR CARRIER ZIP"}, text([] { return contactLine(partyRole(), "Zip 2"); }));
    c.add({"ADJ CO OR CARRIER PHONE"}, text([] { return contactLine(partyRole(), "Phone 1"); }));
}

const Catalogue& catalogue()
{
    // Built once on first use and shared afterwards; C++ runs this static initialisation only
    // once. Entries still read claim data each time they run.
    static const Catalogue c = [] {
        Catalogue made;
        addClaimsRowEntries(made);
        addDateEntries(made);
        addNameEntries(made);
        addAddressEntries(made);
        addCoverageEntries(made);
        addContactEntries(made);
        return made;
    }();
    return c;
}

// --- Form families ---------------------------------------------------------------------

using FamilyRoutine = bool (*)(const std::string& Name, std::string& Value, bool& Resolved);

struct Family {
    std::vector<const char*> forms;
    FamilyRoutine routine;
};

bool homeownerStatement(const std::string& Name, std::string& Value, bool& Resolved)
{
    // true selects the homeowner statement of loss, false the commercial one below.
    return GetStatementOfLossValue(true, Name, Value, Resolved);
}

bool commercialStatement(const std::string& Name, std::string& Value, bool& Resolved)
{
    return GetStatementOfLossValue(false, Name, Value, Resolved);
}

// Tested in this order; a form may be listed twice, its second routine then takes what the
// first did not.
const std::vector<Family>& families()
{
    // For example, "SWORN PROOF OF LOSS" is listed under both GetProofOfLossValue and
    // GetSwornProofValue, so the second routine sees only names the first declined.
    static const std::vector<Family> table = {
        {{"P.I.L.R.", "P.I.L.R. REPORT"}, GetPilrReportValue},
        {{"NFIP FINAL REPORT", "NFIP MTG FINAL REPORT", "NFIP FINAL REPORT TENANT", "QAV FINAL REPORT",
          "(NFIP) FINAL REPORT", "NFIP RCBAP FINAL REPORT"},
         GetNfipFinalReportValue},
        {{"NFIP RCBAP PENALTY WORK SHEET"}, GetRcbapPenaltyValue},
        {{"NFIP PRELIMINARY REPORT", "QAV PRELIMINARY REPORT", "NFIP MTG PRELIMINARY REPORT",
          "(NFIP) PRELIMINARY REPORT"},
         GetNfipPreliminaryValue},
        {{"BUILDING RC PROOF OF LOSS", "TWIA - BLDG RC PROOF OF LOSS", "SC RC PROOF OF LOSS",
          "SC RC PROOF OF LOSS ROOF", "TOLB RC PROOF"},
         GetBuildingRcProofValue},
        {{"NFIP MTG RC PROOF OF LOSS", "NFIP RC PROOF OF LOSS", "QAV RC PROOF OF LOSS", "NFIP RC PROOF",
          "NFIP RCBAP RC POL W/O NOTARY", "ARKANSAS RC PROOF OF LOSS", "REPLACEMENT COST PROOF OF LOSS"},
         GetNfipRcProofValue},
        {{"CONTENTS RC PROOF OF LOSS"}, GetContentsRcProofValue},
        {{"ICC PROOF OF LOSS", "ICC POL W/O NOTARY"}, GetIccProofValue},
        {{"ICC ADJUSTER REPORT"}, GetIccAdjusterReportValue},
        {{"PROOF OF LOSS", "PROOF OF LOSS W/FRAUD", "PROOF OF LOSS W/FRAUD (CA)", "(NY) PROOF OF LOSS W/FRAUD",
          "(NFIP) PROOF OF LOSS", "NFIP PROOF OF LOSS", "NFIP POL W/O NOTARY", "NFIP MTG PROOF OF LOSS",
          "NFIP RCBAP PROOF OF LOSS", "NFIP RCBAP POL W/O NOTARY", "QAV PROOF OF LOSS", "SWORN PROOF OF LOSS",
          "TWIA - PROOF OF LOSS", "PROOF OF LOSS W/SUBROGATION", "SWORN STATEMENT OF LOSS W/SUB"},
         GetProofOfLossValue},
        {{"SWORN PROOF OF LOSS"}, GetSwornProofValue},
        {{"SHORT FORM REPORT", "ZBT SHORT FORM REPORT"}, GetShortFormReportValue},
        {{"KORVA < 10 REPORT"}, GetSmallLossReportValue},
        {{"NFIP ADJUSTER PRELIM ASSESSMENT"}, GetPrelimAssessmentValue},
        {{"PROPERTY LOSS NOTICE"}, GetPropertyLossNoticeValue},
        {{"PROOF OF LOSS PART 1", "PROOF OF LOSS PART 2"}, GetProofOfLossPartValue},
        {{"TWIA - LIVING EXPENSE WRKSHT"}, GetLivingExpenseWorksheetValue},
        {{"TWIA - HO STATEMENT OF LOSS"}, homeownerStatement},
        {{"TWIA - COM STATEMENT OF LOSS"}, commercialStatement},
        {{"SWORN STATEMENT OF LOSS W/SUB"}, GetSwornStatementValue},
    };
    return table;
}

bool familyValue(const std::string& Form, const std::string& Name, std::string& Value, bool& Resolved)
{
    for (const Family& f : families()) {
        bool listed = false;
        // The comparison is exact against the upper-cased description, with no trimming.
        for (const char* form : f.forms)
            listed = listed || Form == form;
        // A routine's false means it did not handle the name, and the search goes on to later
        // families. True ends the search with Value and Resolved as the routine left them.
        if (listed && f.routine(Name, Value, Resolved))
            return true;
    }
    return false;
}

}  // namespace

// Up to three insured names, empty ones left out, joined by " & ".
void JoinInsuredNames(bool LastFirst, std::string& Text)
{
    Text = joinNonEmpty({insuredName(1, LastFirst), insuredName(2, LastFirst), insuredName(3, LastFirst)}, " & ");
}

void GetClaimFormFieldValue(const std::string& FieldName, const std::string& Description, int LineIndex,
                            std::string& Value, std::optional<std::string>& PValue, bool& Resolved,
                            TFormIntegers& Integers, TFormLogicals& /*Logicals*/, TFormReals& /*Reals*/,
                            QFont& /*Font*/)
{
    const std::uint32_t bit = std::uint32_t(1) << (static_cast<unsigned>(LineIndex) % 32);
    // A set bit in Integers[2] skips the line before anything is cleared, so its outputs and its
    // Integers[0] bit stay as they were.
    if (static_cast<std::uint32_t>(Integers[2]) & bit)
        return;

    // Names and forms are compared upper-cased, so the letter case in the form file does not
    // matter.
    const std::string name = text::upperAscii(FieldName);
    Value.clear();
    PValue.reset();
    Resolved = false;
    const std::string form = text::upperAscii(Description);

    // Family routines take precedence; the catalogue answers only names that no routine of this
    // form handled.
    if (!familyValue(form, name, Value, Resolved)) {
        const Catalogue& c = catalogue();
        const auto at = c.byName.find(name);
        if (at != c.byName.end()) {
            Answer answer{Value, PValue};
            try {
                Resolved = c.entries[at->second](answer);
            } catch (const common::PhoneBookError&) {
                // A role no contact holds: this line stays open, the rest of the form fills.
                Resolved = false;
            }
            // An entry that declines or throws may already have written part of an output, so both
            // outputs are cleared.
            if (!Resolved) {
                Value.clear();
                PValue.reset();
            }
        }
    }

    // Integers[0] keeps, per line, whether the last fill resolved: the bit is set on success and
    // cleared otherwise.
    std::uint32_t mask = static_cast<std::uint32_t>(Integers[0]);
    mask = Resolved ? (mask | bit) : (mask & ~bit);
    Integers[0] = static_cast<std::int32_t>(mask);
}

// The callback's signature must stay identical to TFormFillCallback, or this fails to compile.
static_assert(std::is_same_v<decltype(&GetClaimFormFieldValue), TFormFillCallback>,
              "the catalogue is handed to the form fill as its callback");

}  // namespace forms
