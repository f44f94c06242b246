// Prints a Paradox table's structure and rows as text, for tests and for people debugging
// a claim. One line per row, fields separated by " | ", nulls as <null>; text bytes outside
// printable ASCII as \xNN so the output shows exactly what the table holds.
//   tabledump [--key | --index NAME] [--blobs] [--no-rows] TABLE.DB
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"

namespace {

// Copies printable ASCII bytes through and writes every other byte as uppercase \xNN. The
// backslash is escaped too, so data that already holds the text "\x41" prints as "\x5Cx41" and
// can't be mistaken for an escape. Reading bytes as unsigned char keeps 0x80 and above positive.
// For example, byte 0xE9 compares as 233, not -23, and prints as "\xE9".
std::string escaped(const std::string &s)
{
    std::string out;
    // Enough for "\xNN" plus the terminating NUL (5 bytes).
    char buf[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// Returns 2 so that usage mistakes are told apart from table errors, which return 1.
int usage()
{
    std::fprintf(stderr, "usage: tabledump [--key | --index NAME] [--blobs] [--no-rows] TABLE.DB\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string path, index;
    bool key = false, blobs = false, rows = true;
    // Options may come before or after the path, and a later --index replaces an earlier one. A
    // trailing --index with no name falls through to the '-' test and gives usage. So does a
    // second path.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--key"))
            key = true;
        else if (!std::strcmp(argv[i], "--blobs"))
            blobs = true;
        else if (!std::strcmp(argv[i], "--no-rows"))
            rows = false;
        else if (!std::strcmp(argv[i], "--index") && i + 1 < argc)
            index = argv[++i];
        else if (argv[i][0] == '-' || !path.empty())
            return usage();
        else
            path = argv[i];
    }
    if (path.empty())
        return usage();
    try {
        // Opening the table may throw paradox::Error; the outer handler then reports it and exits
        // with status 1, before anything is printed.
        const paradox::Table table(path);
        const paradox::TableInfo &t = table.info();
        std::printf("table: %s\n", escaped(t.tableName).c_str());
        std::printf("version: %d (level %d), %s, block size %d, header size %d, record size %d\n", t.versionId, t.level,
                    t.fileType == 0 ? "keyed" : "unkeyed", t.blockSize, t.headerSize, t.recordSize);
        std::printf("records: %u, key fields: %d, sort order: %s (%d), code page: %d, next autoincrement: %lld\n",
                    t.recordCount, t.keyFieldCount, t.sortOrderName.empty() ? "-" : t.sortOrderName.c_str(),
                    t.sortOrderCode, t.codePage, static_cast<long long>(t.nextAutoIncrement));
        std::printf("fields:\n");
        // Fields are numbered from 1. The first keyFieldCount fields are the primary key and get a
        // trailing " *".
        for (std::size_t i = 0; i < t.fields.size(); ++i)
            std::printf("  %zu %s %s%s\n", i + 1, escaped(t.fields[i].name).c_str(), paradox::describe(t.fields[i]).c_str(),
                        int(i) < t.keyFieldCount ? " *" : "");
        for (const paradox::IndexInfo &ix : table.secondaryIndexes()) {
            // An unusable index is reported with its problem, and the dump carries on with the
            // next index.
            if (!ix.usable) {
                std::printf("index: %s not usable: %s\n", escaped(ix.name).c_str(), escaped(ix.problem).c_str());
                continue;
            }
            std::string fields;
            for (const std::string &f : ix.fields)
                fields += (fields.empty() ? "" : ", ") + escaped(f);
            std::printf("index: %s (%s)%s\n", escaped(ix.name).c_str(), fields.c_str(),
                        ix.caseInsensitive ? " case-insensitive" : "");
        }
        // A validity file we cannot read costs its checks only: the rows follow.
        paradox::ValidityChecks checks;
        // Only paradox::Error is caught here. On failure, checks stays empty, so the loop below
        // prints nothing.
        try {
            checks = table.validityChecks();
        } catch (const paradox::Error &e) {
            std::printf("checks: not read: %s\n", escaped(e.detail()).c_str());
        }
        for (const paradox::ValidityCheck &c : checks) {
            // c.field is a zero-based position in t.fields.
            const paradox::Field &f = t.fields[std::size_t(c.field)];
            std::printf("check: %s%s", escaped(f.name).c_str(), c.required ? " required" : "");
            // Minimum, maximum and default are each optional. Each one prints only when present,
            // formatted by the field's type.
            if (c.minimum)
                std::printf(" min=%s", escaped(paradox::formatValue(f.type, *c.minimum)).c_str());
            if (c.maximum)
                std::printf(" max=%s", escaped(paradox::formatValue(f.type, *c.maximum)).c_str());
            if (c.defaultValue)
                std::printf(" default=%s", escaped(paradox::formatValue(f.type, *c.defaultValue)).c_str());
            if (!c.picture.empty())
                std::printf(" picture=%s", escaped(c.picture).c_str());
            if (!c.lookupTable.empty())
                std::printf(" lookup=%s", escaped(c.lookupTable).c_str());
            std::printf("\n");
        }
        // A value no field type has reads as null: said once a field, the rows follow.
        for (const paradox::Error &e : table.unreadableValues())
            std::printf("values: not read: %s\n", escaped(e.detail()).c_str());
        // With --no-rows the dump ends after the structure, with status 0.
        if (!rows)
            return 0;
        std::printf("rows:\n");
        // --index takes precedence over --key. With neither option, rows come in physical order.
        auto cursor = !index.empty() ? table.rowsByIndex(index)
                                     : table.rows(key ? paradox::Table::Order::PrimaryKey : paradox::Table::Order::Physical);
        paradox::Row row;
        // next fills row and returns false once the rows run out.
        while (cursor.next(row)) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i)
                    line += " | ";
                const paradox::Field &f = t.fields[i];
                // Blob contents are fetched only with --blobs and only for non-null values. In
                // every other case formatValue renders the value.
                if (blobs && paradox::isBlobType(f.type) && !row[i].isNull()) {
                    // A blob whose .MB is missing is unavailable; the other values still print.
                    try {
                        line += escaped(table.readBlob(int(i), row[i]));
                    } catch (const paradox::Error &e) {
                        // Only NotFound is tolerated. Any other error is rethrown to the outer
                        // handler, which ends the dump partway with status 1.
                        if (e.kind() != paradox::Error::Kind::NotFound)
                            throw;
                        line += "<blob unavailable>";
                    }
                } else
                    line += escaped(paradox::formatValue(f.type, row[i]));
            }
            std::printf("%s\n", line.c_str());
        }
    } catch (const paradox::Error &e) {
        // The message and its kind name go to stderr, keeping stdout to the dump itself.
        std::fprintf(stderr, "tabledump: %s (%s)\n", e.what(), paradox::kindName(e.kind()));
        return 1;
    }
    return 0;
}
