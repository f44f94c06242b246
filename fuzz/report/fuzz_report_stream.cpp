// Feeds arbitrary bytes to the report stream reader. A stream it accepts must write back to a
// stream that reads as the same pages.
#include "platform/report/ReportError.h"
#include "platform/report/ReportStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const report::Document doc = report::readStream(bytes);
        if (!(report::readStream(report::writeStream(doc)) == doc))
            std::abort();
    } catch (const report::ReportError &) {
    }
    return 0;
}
