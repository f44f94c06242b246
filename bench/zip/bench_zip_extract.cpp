// Unpacks a claim-sized archive (60 tables, 200 photos of 3 MB) with extractFlat and with
// the system's unzip, and prints both times. Plain main: run by hand, not by the test suite.
//   bench_zip_extract [WORK_FOLDER]
#include "platform/zip/Extract.h"
#include "platform/zip/Write.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

void emptyFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/bench_zip_XXXXXX" : QString());
    const QString root = temp.path();
    const QString claim = root + "/claim";
    QDir().mkpath(claim);

    // CLAIMPRINT_BENCH_SMOKE set: the suite's smoke run, small sizes and no figure judged.
    const bool smoke = std::getenv("CLAIMPRINT_BENCH_SMOKE") != nullptr;
    const int photos = smoke ? 3 : 200, tables = smoke ? 5 : 60;
    // Photos do not compress; tables compress well.
    QByteArray photo(smoke ? 64 << 10 : 3 << 20, '\0');
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    for (int i = 0; i < photos; ++i) {
        photo[0] = char(i);
        writeFile(QStringLiteral("%1/photo%2.jpg").arg(claim).arg(i), photo);
    }
    QByteArray table(400 << 10, '\0');
    for (qsizetype i = 0; i < table.size(); ++i)
        table[i] = char("Line item  12.50 EA  "[i % 21]);
    for (int i = 0; i < tables; ++i)
        writeFile(QStringLiteral("%1/table%2.db").arg(claim).arg(i), table);

    const QString archive = root + "/claim.qjt";
    QElapsedTimer timer;
    timer.start();
    ziparchive::writeArchive(archive, ziparchive::filesOfFolder(claim, QStringLiteral("claim.qje/claim.qjv/")));
    std::printf("writeArchive (%d files, %.0f MB): %lld ms\n", photos + tables, QFileInfo(archive).size() / 1048576.0,
                timer.elapsed());

    const QString out = root + "/out";
    const int rounds = 3;
    qint64 ours = 0, theirs = 0;
    for (int r = 0; r < rounds; ++r) {
        emptyFolder(out);
        timer.restart();
        ziparchive::extractFlat(archive, out);
        ours += timer.elapsed();

        emptyFolder(out);
        timer.restart();
        const QByteArray command = "unzip -qq -j -o '" + QFile::encodeName(archive) + "' -d '" + QFile::encodeName(out) + "'";
        if (std::system(command.constData()) != 0)
            std::fprintf(stderr, "unzip failed\n");
        theirs += timer.elapsed();
    }
    std::printf("extractFlat: %lld ms   unzip -j: %lld ms   (mean of %d)   ratio %.2f\n", ours / rounds,
                theirs / rounds, rounds, double(ours) / double(theirs));
    return 0;
}
