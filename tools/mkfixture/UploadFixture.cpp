#include "UploadFixture.h"

#include <fstream>
#include <string>
#include <system_error>

namespace fixture {

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path &file, const std::string &bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw fs::filesystem_error("cannot write", file, std::make_error_code(std::errc::io_error));
}

}  // namespace

void writeUploadFiles(const fs::path &databaseFolder)
{
    writeText(databaseFolder / "EDS_Types.dat",
              "[Globals]\r\n"
              "PRE=NFIP Preliminary Report\r\n"
              "FINAL=NFIP Final Report\r\n"
              "OTHER=Other\r\n");
    writeText(databaseFolder / "Wirelink_Types.dat",
              "[Property]\r\n"
              "ESTIMATE=Property Estimate\r\n"
              "PROPFINAL=Property Final Report\r\n"
              "OTHER=Other\r\n"
              "[Flood]\r\n"
              "PRE=NFIP Preliminary Report\r\n"
              "ADVPAY=NFIP Advance Payment Request\r\n"
              "POL=NFIP Proof of Loss\r\n"
              "FINAL=NFIP Final Report\r\n"
              "OTHER=Other\r\n"
              "[ICC]\r\n"
              "ICCFINAL=ICC Final Report\r\n"
              "ICCOTHER=ICC Other\r\n");
    const std::string templ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<AdjusterData version=\"1.0\">\n"
                              "  <sender>claimprint</sender>\n"
                              "</AdjusterData>\n";
    writeText(databaseFolder / "XML" / "EDSPrelimTemplate.xml", templ);
    writeText(databaseFolder / "XML" / "EDSFinalTemplate.xml", templ);
}

}  // namespace fixture
