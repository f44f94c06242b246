// A second claim printer for the tests: mounts the archive with the program folder given, as
// a separate process would. Prints "mounted" or the refusal and exits 0 or 3. With "end
// without closing" it leaves as a crash would, without closing the claim.
//   second_mount PROGRAM_FOLDER ARCHIVE [end-without-closing]
#include "driver/ClaimMount.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    ui::RecordingDialogs dialogs;
    winfs::SetProgramFolder(argv[1]);
    QTreeWidget odet;
    try {
        MountClaim(argv[2], {}, odet);
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 3;
    }
    std::printf("mounted\n");
    std::fflush(stdout);
    if (argc > 3 && std::strcmp(argv[3], "end-without-closing") == 0)
        ::_exit(0);
    CloseClaim(odet);
    return 0;
}
