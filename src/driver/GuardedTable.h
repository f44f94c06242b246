// A table opened through OpenTableOrAbort and closed on every way out: guarded when all went
// well (close), quietly from the destructor when a failure is already on its way.
#pragma once

#include "datastore/TableGuards.h"
#include "platform/db/Table.h"

#include <memory>
#include <utility>

namespace driver {

class TGuardedTable {
public:
    explicit TGuardedTable(std::unique_ptr<db::TTable> Table) : m_table(std::move(Table)) {}
    ~TGuardedTable() { CloseTableQuietly(m_table.get()); }
    TGuardedTable(const TGuardedTable &) = delete;
    TGuardedTable &operator=(const TGuardedTable &) = delete;

    db::TTable &operator*() { return *m_table; }
    db::TTable *operator->() { return m_table.get(); }

    // A failed close has shown its box and raises the silent database error.
    void close(int Ident)
    {
        if (CloseTableGuarded(m_table.get(), Ident))
            RaiseSilentDatabaseError();
    }

private:
    std::unique_ptr<db::TTable> m_table;
};

}  // namespace driver
