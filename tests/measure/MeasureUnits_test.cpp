#include "measure/MeasureUnits.h"

#include "TestSupport.h"

#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace measure;
using U = TRozuvMeasurementUnits;

namespace {

TMeasureFormat format(U display, U stored)
{
    TMeasureFormat f;
    f.DisplayUnits = display;
    f.StoredUnits = stored;
    return f;
}

}  // namespace

TEST(MeasureFactor, TableKeepsTheEditsOwnFeetPerMetre)
{
    EXPECT_EQ(MeasureFactor(U::muEnglish, U::muMeters), 3.2808);
    EXPECT_EQ(MeasureFactor(U::muMeters, U::muEnglish), 0.3048);
    EXPECT_EQ(MeasureFactor(U::muEnglishDecimal, U::muCentimeters), 0.032808);
    EXPECT_EQ(MeasureFactor(U::muCentimeters, U::muEnglishDecimal), 30.48);
    EXPECT_EQ(MeasureFactor(U::muCentimeters, U::muMeters), 100.0);
    // 3.2808 is not 1 / 0.3048: a length converted there and back drifts.
    EXPECT_NE(MeasureFactor(U::muEnglish, U::muMeters) * MeasureFactor(U::muMeters, U::muEnglish), 1.0);
}

TEST(MeasureFormat, TextsToStoredValues)
{
    struct Case {
        const char *text;
        U display, stored;
        std::optional<double> value;   // nothing: the error below
        const char *error;
    };
    const Case cases[] = {
        // Feet and inches, stored in feet.
        {"12' 6\"", U::muEnglish, U::muEnglish, 12.5, ""},
        {"12 6", U::muEnglish, U::muEnglish, 12.5, ""},
        {"12'6.5\"", U::muEnglish, U::muEnglish, 12 + 6.5 / 12, ""},
        {"6\"", U::muEnglish, U::muEnglish, 0.5, ""},
        {"12'", U::muEnglish, U::muEnglish, 12, ""},
        {"  12  ", U::muEnglish, U::muEnglish, 12, ""},
        {".5", U::muEnglish, U::muEnglish, 0.5, ""},
        {"", U::muEnglish, U::muEnglish, 0, ""},
        {"10' 6.00\"", U::muEnglish, U::muEnglish, 10.5, ""},
        // Metric texts, the blank before the unit as this control writes them.
        {"3.5M", U::muEnglish, U::muEnglish, 3.5 / 0.3048, ""},
        {"3.5m", U::muEnglish, U::muEnglish, 3.5 / 0.3048, ""},
        {"3.20 M", U::muMeters, U::muEnglish, 3.2 / 0.3048, ""},
        {"350CM", U::muEnglish, U::muEnglish, 350 / 30.48, ""},
        {"320.04 cm", U::muCentimeters, U::muEnglish, 320.04 / 30.48, ""},
        // A bare number is in display units.
        {"3.5", U::muMeters, U::muEnglish, 3.5 / 0.3048, ""},
        {"12", U::muEnglishDecimal, U::muEnglish, 12, ""},
        // Stored in metres: feet divide by 3.2808, metres are themselves.
        {"10'", U::muEnglish, U::muMeters, 10 / 3.2808, ""},
        {"3' 3.37\"", U::muEnglish, U::muMeters, (3 + 3.37 / 12) / 3.2808, ""},
        {"3.5M", U::muEnglish, U::muMeters, 3.5, ""},
        {"250CM", U::muMeters, U::muMeters, 2.5, ""},
        // Signs: the calculator hands back negative lengths, both parts signed.
        {"-5", U::muEnglish, U::muEnglish, -5, ""},
        {"-10' 6.00\"", U::muEnglish, U::muEnglish, -10.5, ""},
        {"-10'-6.00\"", U::muEnglish, U::muEnglish, -10.5, ""},
        {"+2M", U::muEnglish, U::muMeters, 2, ""},
        // The errors, worded as the user has always seen them.
        {"12'6X", U::muEnglish, U::muEnglish, {}, "X is not a valid inch specifier."},
        {"12' X", U::muEnglish, U::muEnglish, {}, "Invalid inch specification"},
        {"12C", U::muEnglish, U::muEnglish, {}, "C is not a valid unit spec."},
        {"12CX", U::muEnglish, U::muEnglish, {}, "CX is not a valid unit spec."},
        {"3MM", U::muEnglish, U::muEnglish, {}, "CMM is not a value unit spec."},
        {"6\"X", U::muEnglish, U::muEnglish, {}, "C\"X is not a value unit spec."},
        // No partial value from text that is no length.
        {"1.2.3", U::muEnglish, U::muEnglish, {}, "'1.2.3' is not a valid floating point value"},
        {"12X", U::muEnglish, U::muEnglish, {}, "X is not a valid unit spec."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TMeasureFormat f = format(c.display, c.stored);
        if (c.value) {
            EXPECT_NEAR(f.ParseMeasure(c.text), *c.value, 1e-12);
        } else {
            try {
                f.ParseMeasure(c.text);
                ADD_FAILURE() << "no error";
            } catch (const text::ConversionError &e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
    }
}

TEST(MeasureFormat, StoredValuesToTexts)
{
    struct Case {
        double value;
        U display, stored;
        const char *text;
    };
    const Case cases[] = {
        {10.5, U::muEnglish, U::muEnglish, "10' 6.00\""},
        {10.5, U::muEnglishDecimal, U::muEnglish, "10.50'"},
        {10.5, U::muMeters, U::muEnglish, "3.20 M"},
        {10.5, U::muCentimeters, U::muEnglish, "320.04 cm"},
        {0, U::muEnglish, U::muEnglish, "0' 0.00\""},
        {-10.5, U::muEnglish, U::muEnglish, "-10' 6.00\""},
        {-0.5, U::muEnglish, U::muEnglish, "-0' 6.00\""},
        {-1.5, U::muMeters, U::muMeters, "-1.50 M"},
        {1, U::muEnglish, U::muMeters, "3' 3.37\""},   // 3.2808 feet
        {2.5, U::muCentimeters, U::muMeters, "250.00 cm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format(c.display, c.stored).FormatMeasure(c.value), c.text);
    }
}

TEST(MeasureFormat, WhatItWritesReadsBack)
{
    for (U display : {U::muEnglish, U::muEnglishDecimal, U::muMeters, U::muCentimeters}) {
        for (double v : {10.5, -10.5, 0.25, 123.0}) {
            TMeasureFormat f = format(display, U::muEnglish);
            const std::string t = f.FormatMeasure(v);
            SCOPED_TRACE(t);
            // Two decimals in the display units, half a hundredth off at most.
            EXPECT_NEAR(f.ParseMeasure(t), v, 0.005 / MeasureFactor(display, U::muEnglish) + 1e-12);
            EXPECT_EQ(f.DisplayUnits, display);
        }
    }
}

TEST(MeasureFormat, UnitInTheTextSwitchesTheDisplayWhenAllowed)
{
    TMeasureFormat f = format(U::muEnglish, U::muEnglish);
    std::vector<U> told;
    f.OnUnitsSwitched = [&](U u) { told.push_back(u); };

    f.ParseMeasure("3.5M");
    EXPECT_EQ(f.DisplayUnits, U::muEnglish) << "off unless AutoDisplayUnits";

    f.AutoDisplayUnits = true;
    f.ParseMeasure("3.5M");
    f.ParseMeasure("3.5M");   // already metres: told once
    f.ParseMeasure("350CM");
    f.ParseMeasure("6\"");
    EXPECT_EQ(told, (std::vector<U>{U::muMeters, U::muCentimeters, U::muEnglish}));

    // Decimal feet stay decimal feet for a feet text, not for an inch text.
    f.DisplayUnits = U::muEnglishDecimal;
    f.ParseMeasure("12' 6");
    EXPECT_EQ(f.DisplayUnits, U::muEnglishDecimal);
    f.ParseMeasure("6\"");
    EXPECT_EQ(f.DisplayUnits, U::muEnglish);
}

TEST(DefaultMeasures, LinesListedByTheDisplayUnits)
{
    EXPECT_EQ(ClassifyDefaultMeasure("# 10'"), TDefaultMeasureKind::None);
    EXPECT_EQ(ClassifyDefaultMeasure("10'"), TDefaultMeasureKind::English);
    EXPECT_EQ(ClassifyDefaultMeasure("6\""), TDefaultMeasureKind::English);
    EXPECT_EQ(ClassifyDefaultMeasure("3 M"), TDefaultMeasureKind::Metric);
    EXPECT_EQ(ClassifyDefaultMeasure("30 cm"), TDefaultMeasureKind::Metric);
    EXPECT_EQ(ClassifyDefaultMeasure("10 ft"), TDefaultMeasureKind::English);
    EXPECT_EQ(ClassifyDefaultMeasure("12"), TDefaultMeasureKind::None);

    testsupport::ScratchDir dir;
    testsupport::writeFile(dir / "DEFLINM.TXT", "# common lengths\r\n8'\r\n10'\r\n3 M\r\n6\"\r\n2.5 m\r\n12\r\n");
    const std::string file = (dir / "DEFLINM.TXT").string();
    EXPECT_EQ(ReadDefaultMeasures(file, U::muEnglish), (std::vector<std::string>{"8'", "10'", "6\""}));
    EXPECT_EQ(ReadDefaultMeasures(file, U::muEnglishDecimal), ReadDefaultMeasures(file, U::muEnglish));
    EXPECT_EQ(ReadDefaultMeasures(file, U::muCentimeters), (std::vector<std::string>{"3 M", "2.5 m"}));
    EXPECT_TRUE(ReadDefaultMeasures((dir / "missing.txt").string(), U::muEnglish).empty());
}

TEST(DefaultMeasures, OpeningTheListSelectsAnEqualEntryOrInsertsInOrder)
{
    TMeasureFormat f = format(U::muEnglish, U::muEnglish);
    auto parse = [&](std::string_view t) { return f.ParseMeasure(t); };
    const std::vector<std::string> list{"8'", "10'", "12'", "bad"};

    TDropDownMatch m = MatchDefaultMeasure(parse, "10' 0.00\"", list);
    EXPECT_EQ(m.selectIndex, 1);
    EXPECT_EQ(m.insertAt, -1);

    m = MatchDefaultMeasure(parse, "11' 6.00\"", list);
    EXPECT_EQ(m.insertAt, 2);
    EXPECT_EQ(m.selectIndex, 2);

    m = MatchDefaultMeasure(parse, "20'", list);
    EXPECT_EQ(m.insertAt, 3);

    // Below every entry: nothing is remembered, nothing selected or inserted.
    m = MatchDefaultMeasure(parse, "6'", list);
    EXPECT_EQ(m.selectIndex, -1);
    EXPECT_EQ(m.insertAt, -1);

    // A box text that is no length changes nothing.
    m = MatchDefaultMeasure(parse, "12'6X", list);
    EXPECT_EQ(m.selectIndex, -1);
    EXPECT_EQ(m.insertAt, -1);
}
