// A sketch control's data source over a table dataset: the dataset's state and the fields of
// its current row. The table has no events of its own, so whoever moves it, opens or closes it
// or changes its state tells the control (DataChange, ActiveChange, EditingChange).
#pragma once

#include "sketch/QKDraw.h"

namespace db {
class TTable;
}

namespace sketch {

class TTableBlobSource : public TQKDrawDataSource {
public:
    // The table must outlive this source.
    explicit TTableBlobSource(db::TTable& table) : m_table(table) {}

    bool Active() const override;
    bool Editing() const override;
    // Only a browsing table goes into edit state; one already editing or inserting stays so.
    void Edit() override;
    // Binary fields are blobs; missing names are Missing.
    FieldKind KindOfField(std::string_view name) const override;
    std::string GetBlob(std::string_view name) const override;
    void SetBlob(std::string_view name, const std::string& bytes) override;

private:
    db::TTable& m_table;
};

}  // namespace sketch
