#include "MeasureFixture.h"

#include "platform/fs/AtomicFile.h"

namespace fixture {

void writeMeasureFiles(const std::filesystem::path &databaseFolder)
{
    // Sorted ascending within each system, as the edit inserts typed lengths in order.
    winfs::WriteFileAtomic(databaseFolder / "DEFLINM.TXT",
                           "# Common lengths of the measure edit: feet and inches, then metric\r\n"
                           "6\"\r\n"
                           "1' 0\"\r\n"
                           "2' 0\"\r\n"
                           "4' 0\"\r\n"
                           "8' 0\"\r\n"
                           "10' 0\"\r\n"
                           "12' 0\"\r\n"
                           "16' 0\"\r\n"
                           "0.5 M\r\n"
                           "1 M\r\n"
                           "2 M\r\n"
                           "2.5 M\r\n"
                           "3 M\r\n"
                           "5 M\r\n");
    // The memo editors' spell check: the user's own words, in the "editor" folder.
    std::filesystem::create_directories(databaseFolder / "editor");
    winfs::WriteFileAtomic(databaseFolder / "editor" / "USERDCT.TXT", "Okafor\r\nHarmon\r\n");
}

}  // namespace fixture
