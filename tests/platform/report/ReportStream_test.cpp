#include "platform/report/ReportError.h"
#include "platform/report/ReportStream.h"
#include "platform/report/StreamFormat.h"
#include "platform/report/TBaseReport.h"
#include "SampleJobs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace report;

namespace {

void putU32(QByteArray &bytes, int offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(v >> (8 * i));
}

// Expects a refusal whose message contains `what`.
void expectRefused(const QByteArray &bytes, const std::string &what)
{
    try {
        readStream(bytes);
        ADD_FAILURE() << "accepted damaged stream, expected: " << what;
    } catch (const ReportError &e) {
        EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
    }
}

}  // namespace

TEST(ReportStream, RoundTripsEveryPrimitiveByteForByte)
{
    const Document doc = reporttest::everyPrimitiveDocument();
    ASSERT_EQ(doc.pages.size(), 2u);
    const QByteArray bytes = writeStream(doc);
    const Document back = readStream(bytes);
    EXPECT_EQ(back, doc);
    EXPECT_EQ(writeStream(back), bytes);
    // The same job run again gives the same stream.
    EXPECT_EQ(writeStream(reporttest::everyPrimitiveDocument()), bytes);
}

TEST(ReportStream, ReportFileHoldsTheStream)
{
    testsupport::ScratchDir dir;
    const Document doc = reporttest::everyPrimitiveDocument();
    const QString path = QString::fromStdString((dir / "job.QJN").string());
    saveReportFile(path, doc);
    EXPECT_EQ(QByteArray::fromStdString(testsupport::readFile(dir / "job.QJN")), writeStream(doc));
    EXPECT_EQ(loadReportFile(path), doc);
    EXPECT_THROW(loadReportFile(QString::fromStdString((dir / "missing.QJN").string())), ReportError);
}

TEST(ReportStream, StoresARepeatedImageOnce)
{
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ReportJob job;
    job.OnPrintHeader = [&](TBaseReport &r) { r.PrintBitmapRect(0.5, 0.5, 1.5, 1.5, logo); };
    job.OnPrint = [](TBaseReport &r) { r.NewPage(); r.NewPage(); };
    const Document three = job.run();
    job.OnPrint = [](TBaseReport &) {};
    const Document one = job.run();
    const qsizetype perPage = writeStream(one).size() - 20;
    EXPECT_LT(writeStream(three).size(), 20 + perPage + 2 * 100);
}

TEST(ReportStream, RefusesDamagedStreams)
{
    const QByteArray good = writeStream(reporttest::everyPrimitiveDocument());
    expectRefused(QByteArray("not a report"), "not a report file");
    QByteArray newer = good;
    newer[8] = char(stream::kVersion + 1);
    try {
        readStream(newer);
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Version);
    }
    QByteArray pages = good;
    putU32(pages, 16, 0xFFFFFFF0u);
    expectRefused(pages, "page count");
    QByteArray images = good;
    putU32(images, 12, 50000);
    expectRefused(images, "image count");
    expectRefused(good + QByteArray(3, '\0'), "bytes follow");
}

TEST(ReportStream, RefusesEveryTruncation)
{
    // Whatever prefix survives, the reader says so instead of reading past the end.
    const QByteArray good = writeStream(reporttest::everyPrimitiveDocument());
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(readStream(good.left(n)), ReportError) << "length " << n;
}

TEST(ReportStream, SurvivesFlippedBytes)
{
    // Each flipped byte gives either a stream that reads or a ReportError: never a crash.
    const QByteArray good = writeStream(reporttest::everyPrimitiveDocument());
    for (qsizetype i = 0; i < good.size(); i += 3) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0xA5);
        try {
            readStream(bad);
        } catch (const ReportError &) {
        }
    }
}

TEST(ReportStream, ReadsTheStoredSample)
{
    // The worked example of the format's document, kept as the fuzzer's seed.
    const QByteArray bytes = QByteArray::fromStdString(
        testsupport::readFile(testsupport::sourceDir() / "fuzz/seeds/fuzz_report_stream/one-page.qjn"));
    const Document doc = readStream(bytes);
    ASSERT_EQ(doc.pages.size(), 1u);
    const Page &page = doc.pages[0];
    EXPECT_EQ(page.widthIn, 8.5);
    EXPECT_EQ(page.heightIn, 11);
    ASSERT_EQ(page.commands.size(), 3u);
    FontSpec bold{"Arial", 10};
    bold.bold = true;
    EXPECT_EQ(std::get<cmd::SetFont>(page.commands[0]).font, bold);
    EXPECT_EQ(std::get<cmd::Text>(page.commands[1]), (cmd::Text{1, 1, "Hi"}));
    EXPECT_EQ(std::get<cmd::Shape>(page.commands[2]).p2, (PointIn{2, 1.25}));
    EXPECT_EQ(writeStream(doc), bytes);
}

TEST(ReportStream, ReadsVersionOneStreams)
{
    // Version 1 wrote a poly as kind, count and points: one outline, filled alternately.
    QByteArray v1("CPREPORT\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 20);
    auto f64 = [](double v) {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    auto u32 = [](std::uint32_t v) {
        QByteArray b(4, '\0');
        putU32(b, 0, v);
        return b;
    };
    QByteArray poly = QByteArray(1, '\0') + u32(3);
    for (const PointIn p : {PointIn{1, 1}, PointIn{2, 1}, PointIn{1.5, 2}})
        poly += f64(p.x) + f64(p.y);
    v1 += f64(8.5) + f64(11) + u32(1) + QByteArray(1, char(stream::kPoly)) + u32(std::uint32_t(poly.size())) + poly;
    const Document doc = readStream(v1);
    ASSERT_EQ(doc.pages.size(), 1u);
    const cmd::Poly want{cmd::PolyKind::Polygon, {{{1, 1}, {2, 1}, {1.5, 2}}}, cmd::FillRule::Alternate};
    EXPECT_EQ(std::get<cmd::Poly>(doc.pages[0].commands.at(0)), want);
}
