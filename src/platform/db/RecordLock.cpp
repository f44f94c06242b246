#include "platform/db/RecordLock.h"

#include "platform/db/DbError.h"
#include "platform/text/NumberText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace db {

namespace {

const char kLockFileName[] = "RECLOCKS.LCK";

void mix(std::uint64_t &h, std::string_view bytes)
{
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= 0xFF;   // separator, so ("ab","c") and ("a","bc") differ
    h *= 1099511628211ull;
}

std::string keyText(const Variant &v)
{
    switch (v.kind()) {
    case Variant::Kind::Null: return "N";
    case Variant::Kind::Bool: return v.boolValue() ? "T" : "F";
    case Variant::Kind::Int: return "I" + std::to_string(v.intValue());
    case Variant::Kind::Float: {
        // Whole floats hash like integers, so a key read as 3.0 and given as 3 agree.
        const double d = v.floatValue();
        if (d == double(std::int64_t(d)))
            return "I" + std::to_string(std::int64_t(d));
        return "D" + text::formatFloat(d, text::FloatStyle::General, 17);
    }
    case Variant::Kind::Text: return v.textValue().empty() ? "N" : "S" + v.textValue();
    case Variant::Kind::Bytes: return "B" + v.bytesValue().toStdString();
    default: return "S" + isoText(v);
    }
}

} // namespace

Row lockKey(const std::vector<FieldDef> &fields, int keyFieldCount, const Row &row)
{
    Row key;
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
        if (keyFieldCount > 0 ? int(i) < keyFieldCount : !isBlob(fields[i].type))
            key.push_back(row[i]);
    }
    return key;
}

void RecordLock::acquire(const std::string &dbPath, const Row &key)
{
    release();
    namespace fs = std::filesystem;
    const fs::path table(dbPath);
    std::string name = table.filename().string();
    for (char &c : name)
        c = char(std::tolower((unsigned char)c));
    std::uint64_t h = 14695981039346656037ull;
    mix(h, name);
    for (const Variant &v : key)
        mix(h, keyText(v));
    const fs::path lockPath = table.parent_path() / kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EDBEngineError(EngineError::General,
                             "Cannot make the lock file " + lockPath.string() + ": " + std::strerror(errno));
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(h & 0x3FFFFFFFFFFFFFFFull);
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            throw EDBEngineError(EngineError::RecordLocked, "Record locked by another user.\nTable: " + dbPath);
        throw EDBEngineError(EngineError::General, "Cannot lock a record of " + dbPath + ": " + std::strerror(err));
    }
    m_fd = fd;
    m_offset = fl.l_start;
}

void RecordLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);   // drops the lock of this open file description
    m_fd = -1;
}

} // namespace db
