// The sketch template library of the claims database folder: categories in "DiagLibCat.db",
// templates in "DiagLib.db". Every change is one statement with bound values run inside one
// library change (TDiagLibChange): it is kept when the change commits, and when anything fails
// before that the rows written are put back, so the tables are as they were.
//
// Names are cp1252 text. Errors: db::EDatabaseError ("An error occurred while Loading the Item"
// for a row that is no longer there) and the engine's failures, after the tables are restored.
// UI thread only.
#pragma once

#include "platform/db/TableSource.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sketch {

// Rows of a library row's "VersionID" at or below this are left-overs the library purges.
constexpr int kDiagLibPurgedVersion = 1;
// The version written into every row the library adds, categories and templates alike.
constexpr int kDiagLibVersion = 2;

struct TDiagLibCategory {
    int Id = 0;
    std::string Name;
    int UserID = 0;
    bool IsSystem = false;
};

struct TDiagLibTemplate {
    int Id = 0;
    std::string Name;
    int Category = 0;
    bool IsSystem = false;
};

// What a template carries of a diagram: the sketch text and its companion data.
struct TDiagLibSketch {
    QByteArray DiagramBlob;
    QByteArray Calc;
};

// Writes made through resolver() are undone, newest first, unless Commit is called before the
// change ends.
class TDiagLibChange {
public:
    explicit TDiagLibChange(db::TableResolver tables);
    ~TDiagLibChange();
    TDiagLibChange(const TDiagLibChange &) = delete;
    TDiagLibChange &operator=(const TDiagLibChange &) = delete;

    // Finds the tables, each wrapped so its writes are recorded.
    db::TableResolver resolver();
    void Commit();

private:
    db::TableResolver m_tables;
    std::shared_ptr<std::vector<std::function<void()>>> m_undo;
};

class TDiagLibrary {
public:
    // `tables` finds "DiagLib" and "DiagLibCat".
    explicit TDiagLibrary(db::TableResolver tables);
    // The library of the claims database folder (alias "QJVCLAIMSDB").
    static TDiagLibrary OfDatabaseFolder();

    // Deletes the templates, then the categories, whose VersionID is 1 or less or missing.
    void Purge();

    // Every category when userLevel is 10, else those of userId; in Name order.
    std::vector<TDiagLibCategory> Categories(int userLevel, int userId) const;
    // The templates of one category in table order.
    std::vector<TDiagLibTemplate> Templates(int category) const;

    // The new category's id.
    int AddCategory(const std::string &name, int userId);
    void RenameCategory(int id, const std::string &name);
    void DeleteCategory(int id);

    void RenameTemplate(int id, const std::string &name);
    void DeleteTemplate(int id);
    // The template goes to `category`, which must exist.
    void MoveTemplate(int id, int category);

    // Appends a template of `category` holding the sketch; returns its id.
    int SaveTemplate(int category, const std::string &name, const TDiagLibSketch &sketch);
    // Nothing when there is no such template.
    std::optional<TDiagLibSketch> LoadTemplate(int id) const;
    // The template's preview picture; nothing when the template is not there, empty bytes when
    // it has none.
    std::optional<QByteArray> PreviewImage(int id) const;

private:
    db::TableResolver m_tables;
};

}  // namespace sketch
