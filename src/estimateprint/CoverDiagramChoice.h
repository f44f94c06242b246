// The "Diagram:" list of an estimate item's cover options: the claim's diagrams after an empty
// entry that stands for none, the chosen diagram kept in the options as "LUDiag".
// UI thread only.
#pragma once

#include <memory>
#include <string>

class QComboBox;

namespace db {
class TTable;
}

namespace estimateprint {

// The id the empty entry carries.
inline constexpr int kNoDiagramId = 99999;

// Opens the claim's diagrams (table "diags.db" of DatabaseName, rows of a positive id; a
// failure aborts with message Ident) and fills the list from them: the empty entry first, then
// each diagram's description carrying its id. The list ends on the empty entry.
std::unique_ptr<db::TTable> FillCoverDiagramList(QComboBox& List, const std::string& DatabaseName, int Ident);

// The diagram of the list's current entry: -1 for the empty entry, Current when nothing is
// chosen.
int ChosenCoverDiagram(const QComboBox& List, int Current);

// "LUDiag" as stored for the diagram Id: "-1" while the list shows nothing, nothing at all while
// the list itself is disabled (its value then is not the user's).
bool StoredCoverDiagram(const QComboBox& List, int Id, std::string& Value);

// Puts the list on its first entry and then on the diagram Stored when Diagrams (open) holds it
// and the list shows its description, without running the list's change rule. Returns Stored
// when it was found, else -1.
int RestoreCoverDiagram(QComboBox& List, db::TTable* Diagrams, int Stored);

}  // namespace estimateprint
