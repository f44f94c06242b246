// Feeds arbitrary bytes to the table reader as a .DB, .PX and .MB (its bytes serve as the .VAL
// too) and reads everything: header, rows in both orders, every blob, the validity checks and
// what the companions cost. Anything but paradox::Error is a finding.
// Input: dbLength:u32le pxLength:u32le db[dbLength] px[pxLength] mb[rest].
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"

namespace {

const std::string &scratch()
{
    static const std::string dir = [] {
        char templ[] = "/tmp/fuzz-paradox-XXXXXX";
        const char *d = mkdtemp(templ);
        if (!d)
            std::abort();
        return std::string(d);
    }();
    return dir;
}

void put(const std::string &path, const std::uint8_t *data, std::size_t n, bool present)
{
    if (!present) {
        ::unlink(path.c_str());
        return;
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, n, f);
    std::fclose(f);
}

std::uint32_t le32(const std::uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::size_t dbLen = le32(data), pxLen = le32(data + 4);
    data += 8;
    size -= 8;
    dbLen = std::min(dbLen, size);
    pxLen = std::min(pxLen, size - dbLen);
    const std::string dir = scratch();
    put(dir + "/T.DB", data, dbLen, true);
    put(dir + "/T.PX", data + dbLen, pxLen, pxLen > 0);
    put(dir + "/T.MB", data + dbLen + pxLen, size - dbLen - pxLen, size - dbLen - pxLen > 0);
    put(dir + "/T.VAL", data + dbLen + pxLen, size - dbLen - pxLen, size - dbLen - pxLen > 0);
    try {
        const paradox::Table t(dir + "/T.DB");
        try {
            t.companionProblems();
            t.validityChecks();
        } catch (const paradox::Error &) {
        }
        for (auto order : {paradox::Table::Order::Physical, paradox::Table::Order::PrimaryKey}) {
            auto c = t.rows(order);
            paradox::Row r;
            while (c.next(r))
                for (std::size_t i = 0; i < r.size(); ++i)
                    if (paradox::isBlobType(t.info().fields[i].type))
                        t.readBlob(int(i), r[i]);
        }
    } catch (const paradox::Error &) {
    }
    return 0;
}
