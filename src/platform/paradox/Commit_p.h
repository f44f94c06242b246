// Making a new set of table files current in one step. New files are written beside the old
// under temporary names; a journal naming every rename is then made durable (its rename is
// the commit point), the renames are done, and the journal removed. A crash before the
// commit point leaves the old table (the temporary files are swept later); a crash after it
// is finished by the next open, which replays the journal. Also the writers' lock.
#pragma once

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
    // Deletes temporaries left by an interrupted write (before its commit point).
    void sweep() const;

private:
    std::string m_dir;
    std::string m_stem;
    std::string m_dbPath;
    bool m_lowerExt = false;
};

// Finishes a commit interrupted after its commit point. Cheap when there is nothing to do.
void recoverTable(const std::string &dbPath);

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
