// Settings that belong to a folder rather than a user: the table "INIData.db" of that folder,
// an INI file in table form keyed by (Group, Item) with the value in Data. A TIniData is made,
// opened, used and closed within one routine; the one-shot helpers do all of it in one call.
// Table failures show the guarded operations' boxes (TableGuards.h). UI thread only.
#pragma once

#include <memory>
#include <string>

namespace db {
class TTable;
}

class TIniData {
public:
    // Brings an empty "INIData.*" from the templates when the folder has none. Not opened.
    explicit TIniData(const std::string &DatabaseFolder);
    // Closes (swallowing a failure after its box) and frees the table.
    ~TIniData();
    TIniData(const TIniData &) = delete;
    TIniData &operator=(const TIniData &) = delete;

    // Throw the silent database error after the guarded operation's box.
    void Open();
    void Close();

    // Default when the table is closed, the row is missing or the lookup fails.
    std::string ReadString(const std::string &Group, const std::string &Item, const std::string &Default);
    // Default also when Data is not a whole number ("100.00").
    int ReadInteger(const std::string &Group, const std::string &Item, int Default);
    // Sets Data of (Group, Item), adding the row when missing; true when set. A failed post
    // afterwards throws the silent database error.
    bool WriteInteger(const std::string &Group, const std::string &Item, int Value);

    db::TTable &Table() { return *m_table; }

private:
    std::unique_ptr<db::TTable> m_table;
};

// Make, open, write, close: WriteInteger's result; false when anything failed.
bool WriteIniDataInteger(const std::string &DatabaseFolder, const std::string &Group, const std::string &Item, int Value);
// Make, open, read, close: Default when anything failed.
int ReadIniDataInteger(const std::string &DatabaseFolder, const std::string &Group, const std::string &Item, int Default);
