#include "platform/report/NumberFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

using report::formatNumber;

TEST(NumberFormat, FormatsThePageNumberStyles)
{
    const struct { const char *format; double value; const char *want; } cases[] = {
        {"%m", 1234.5, "$1,234.50"},
        {"%m", -1234.5, "($1,234.50)"},        // deductions in parentheses, never a minus
        {"%m", 0, "$0.00"},                     // a zero amount still prints
        {"%m", -0.004, "$0.00"},                // rounds to zero: no parentheses around nothing
        {"%m", 1234567.891, "$1,234,567.89"},
        {"%m", 2.675, "$2.68"},                 // decimal rounding, not the binary value's
        {"%.0m", 99.5, "$100"},
        {"%.1f", 12.25, "12.3"},
        {"%.1f", 1234.56, "1234.6"},            // no thousands separator in %f
        {"%.3f", 7.0625, "7.063"},
        {"%.3f", -0.0001, "0.000"},
        {"%1.1f%%", 12.345, "12.3%"},
        {"%d", 7.9, "7"},
        {"%d Years", 12, "12 Years"},
        {"%.2n", 1234.5, "1,234.50"},
        {"%.2n", -1234567.5, "-1,234,567.50"},   // the sign stays outside the groups
        {"%.2n", -123.5, "-123.50"},
        {"%m", 999.995, "$1,000.00"},            // rounding carries into a new group
        {"%m", 100000, "$100,000.00"},
        {"%m", 5000000, "$5,000,000.00"},        // a large amount gains no cent
        {"%m", 12345678.905, "$12,345,678.91"},
        {"%m", 1e15, "$1,000,000,000,000,000.00"},
        {"%.0n", 1234567, "1,234,567"},
        {"plain", 3, "plain"},
        {"%q", 3, "%q"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(formatNumber(c.format, c.value), c.want);
    }
}

TEST(NumberFormat, IgnoresTheProcessLocale)
{
    // A German default locale would give "1.234,50"; pages always use US English.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatNumber("%m", 1234.5), "$1,234.50");
    EXPECT_EQ(formatNumber("%.1f", 2.5), "2.5");
    QLocale::setDefault(saved);
}
