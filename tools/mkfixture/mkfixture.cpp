// Builds test and demo data:
//   mkfixture dbfolder DIR            a claims database folder
//   mkfixture demo DIR                DIR/ClaimsDB, DIR/QJTLP.ini and DIR/Demo.QJT
//   mkfixture claim FILE.QJT [--old]  the demo claim's archive, or an older release's
//   mkfixture claim FILE.QJT --current  the demo claim as the upgrade leaves it (nothing to do)
//   mkfixture olddbfolder DIR         a claims database folder of an older release
//   mkfixture sketchclaim FILE.QJT    a claim with sections of every kind and old diagrams
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <QApplication>

#include "Fixture.h"
#include "OldDatabaseFolder.h"
#include "SketchFixture.h"
#include "UpgradeFixture.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mkfixture dbfolder DIR\n"
                         "       mkfixture demo DIR\n"
                         "       mkfixture claim FILE.QJT [--old | --current]\n"
                         "       mkfixture olddbfolder DIR\n"
                         "       mkfixture sketchclaim FILE.QJT\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    // The demo's valuation is priced by the program's valuation form; no screen is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string command = argv[1];
    const std::filesystem::path target = argv[2];
    bool old = false, current = false;
    for (int i = 3; i < argc; ++i) {
        if (command == "claim" && !std::strcmp(argv[i], "--old"))
            old = true;
        else if (command == "claim" && !std::strcmp(argv[i], "--current"))
            current = true;
        else
            return usage();
    }
    try {
        if (command == "dbfolder") {
            fixture::writeDatabaseFolder(target);
            std::printf("%s\n", target.string().c_str());
        } else if (command == "olddbfolder") {
            fixture::writeOldDatabaseFolder(target);
            std::printf("%s\n", target.string().c_str());
        } else if (command == "demo") {
            const fixture::DemoPaths p = fixture::writeDemo(target);
            std::printf("%s\n%s\n%s\n", p.databaseFolder.string().c_str(), p.programIni.string().c_str(),
                        p.archive.string().c_str());
        } else if (command == "claim") {
            fixture::writeClaimArchive(target, old       ? fixture::olderClaim()
                                               : current ? fixture::currentClaim()
                                                         : fixture::demoClaim());
            std::printf("%s\n", target.string().c_str());
        } else if (command == "sketchclaim") {
            fixture::writeClaimArchive(target, fixture::sketchClaim());
            std::printf("%s\n", target.string().c_str());
        } else {
            return usage();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mkfixture: %s\n", e.what());
        return 1;
    }
    return 0;
}
