// Record locks between processes (and between datasets of one process): a row being edited
// is locked so that a second Edit of it, by this or any other program on the machine, fails
// with EDBEngineError RecordLocked.
//
// Mechanism: one lock file per folder ("RECLOCKS.LCK", empty, never removed) and an
// open-file-description lock (fcntl F_OFD_SETLK) of one byte at an offset made from a hash of
// the table's file name and the row's key. Such locks belong to the open file, not the
// process: two datasets of one process conflict like two processes, closing another
// descriptor of the file does not drop them, and the system drops them when the holder ends,
// even by a crash, so a lock never outlives its editor. Two different rows share a byte only
// by a 62-bit hash collision, which would show as a spurious "locked" and nothing worse.
#pragma once

#include "platform/db/Variant.h"

#include <string>
#include <vector>

namespace db {

// The values that name a row for its lock: the key fields of a keyed table, every field but
// the blobs of a table without key.
Row lockKey(const std::vector<FieldDef> &fields, int keyFieldCount, const Row &row);

class RecordLock {
public:
    RecordLock() = default;
    ~RecordLock() { release(); }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    // Locks the row of table `dbPath` named by `key` (its key fields, or all its fields for a
    // table without key). Releases a lock held before. Throws EDBEngineError RecordLocked when
    // another holder has it, General when the lock file cannot be made.
    void acquire(const std::string &dbPath, const Row &key);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    long long m_offset = 0;
};

} // namespace db
