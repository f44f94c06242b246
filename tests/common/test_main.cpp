// Test main for every binary: headless Qt with the project's pinned fonts and en_US numbers,
// and no print service, so page layouts and number texts are the same on every machine.
#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", CLAIMPRINT_SOURCE_DIR "/data/fonts.conf", 0);
    setenv("LC_ALL", "C", 1);
    // Jobs are laid out on the default printer's paper: the print client is pointed at a
    // socket where nothing listens, before anything asks it for printers, so every machine
    // shows none and lays out on Letter. Tests that want a paper set a printer of their own.
    const std::string noPrintService = "/tmp/claimprint-no-print-service-" + std::to_string(::getpid()) + ".sock";
    setenv("CUPS_SERVER", noPrintService.c_str(), 1);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
