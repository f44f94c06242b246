// Making a new set of table files current in one step. New files are written beside the old
// under temporary names; a journal naming every rename is then made durable (its rename is
// the commit point), the renames are done, and the journal removed. A crash before the
// commit point leaves the old table (the temporary files are swept later); a crash after it
// is finished by the next open, which replays the journal. Also the writers' lock.
//
// A change of a few bytes in place (one record of the .DB) uses the same journal: it names the
// file, the offset and the new bytes, so replaying it is the same write again; the file is
// written only after the journal is durable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paradox::detail {

class FileSet {
public:
    explicit FileSet(const std::string &dbPath);

    // The final path of the table's file with this extension (an existing file's spelling
    // wins), and the temporary path a new version is written to.
    std::string finalPath(const std::string &ext) const;
    std::string tempPath(const std::string &ext) const;

    // Makes the temporaries of `written` current and removes the files of `removed`.
    void commit(const std::vector<std::string> &written, const std::vector<std::string> &removed);
    // Writes `bytes` at `offset` of the table's file with extension `ext`, each patch all or
    // nothing together. Blob space the patches point to must be on disk already.
    struct Patch {
        std::string ext;
        std::uint64_t offset = 0;
        std::string bytes;
    };
    void commitPatches(const std::vector<Patch> &patches);
    // Deletes temporaries left by an interrupted write (before its commit point).
    void sweep() const;

private:
    std::string m_dir;
    std::string m_stem;
    std::string m_dbPath;
    bool m_lowerExt = false;
};

// Finishes a commit interrupted after its commit point. Cheap when there is nothing to do.
// A journal found while a writer holds the table's lock is that writer's to finish: left alone
// (a reader then may see the change half done and should retry). `haveLock`: the caller holds
// the lock.
void recoverTable(const std::string &dbPath, bool haveLock = false);

// Tests only: called with the name of each step of a commit ("journal written", "committed",
// "patched", "done"), so a test can end the process there.
extern void (*commitStepHook)(const char *step);

// Exclusive right to write one table, held across processes until destroyed. Throws Error
// (Locked) when another writer holds it.
class TableLock {
public:
    explicit TableLock(const std::string &dbPath);
    ~TableLock();
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;

private:
    int m_fd = -1;
    std::string m_path;
};

void syncDirectory(const std::string &dir);

} // namespace paradox::detail
