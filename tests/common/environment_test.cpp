#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPrinterInfo>
#include <gtest/gtest.h>

// Page layouts are measured in the report font; "Arial" must be a metric-compatible face.
TEST(Environment, ArialResolvesToLiberationSans)
{
    QFont f("Arial");
    f.setPointSizeF(10);
    QFontInfo info(f);
    EXPECT_EQ(info.family().toStdString(), "Liberation Sans");

    // Arial's advance width of "0" is 1139/2048 em; Liberation Sans matches it.
    QFont big("Arial");
    big.setPixelSize(2048);
    QFontMetricsF m(big);
    EXPECT_NEAR(m.horizontalAdvance(QLatin1Char('0')), 1139.0, 1.0);
}

// The interface asks for Qt's default family (or the desktop's); the pinned configuration must
// give it a proportional face, never the monospaced one it falls to unmapped.
TEST(Environment, InterfaceFontIsProportional)
{
    for (const char* family : {"", "Sans Serif", "Sans", "Cantarell", "Noto Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(family);
        const QFont font = *family ? QFont(QString::fromLatin1(family)) : QApplication::font();
        const QFontInfo info(font);
        EXPECT_FALSE(info.fixedPitch()) << info.family().toStdString();
        EXPECT_EQ(info.family().toStdString(), "Liberation Sans");
    }
    // The report faces keep their pins.
    EXPECT_EQ(QFontInfo(QFont("Times New Roman")).family().toStdString(), "Liberation Serif");
    EXPECT_TRUE(QFontInfo(QFont("Courier New")).fixedPitch());
}

TEST(Environment, NumbersUseUsFormats)
{
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2).toStdString(), "1,234.50");
}

// Jobs are laid out on the default printer's paper: whatever printers the machine has, the
// suite sees none, so it lays out on Letter here as in CI.
TEST(Environment, NoPrinterOfTheMachineIsSeen)
{
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
}
