#include "estimateprint/CoverDiagramChoice.h"

#include "datastore/TableGuards.h"
#include "platform/db/Table.h"
#include "platform/text/Cp1252.h"

#include <QComboBox>

namespace estimateprint {

namespace {

// Selecting from code is no choice of the user's.
void selectQuietly(QComboBox& List, int Index)
{
    List.blockSignals(true);
    List.setCurrentIndex(Index);
    List.blockSignals(false);
}

}  // namespace

std::unique_ptr<db::TTable> FillCoverDiagramList(QComboBox& List, const std::string& DatabaseName, int Ident)
{
    auto diagrams = std::make_unique<db::TTable>();
    diagrams->SetDatabaseName(DatabaseName);
    diagrams->SetTableName("diags.db");
    diagrams->SetFilter("UniqueTransaction > 0");
    diagrams->SetFiltered(true);
    OpenTableOrAbort(diagrams.get(), Ident);
    List.blockSignals(true);
    List.clear();
    List.addItem(QString(), kNoDiagramId);
    for (diagrams->First(); !diagrams->Eof(); diagrams->Next()) {
        db::TField* description = diagrams->FindField("Description");
        db::TField* id = diagrams->FindField("UniqueTransaction");
        List.addItem(text::toQString(description ? description->AsString() : std::string()),
                     id && !id->IsNull() ? id->AsInteger() : 0);
    }
    List.blockSignals(false);
    List.setCurrentIndex(0);
    return diagrams;
}

int ChosenCoverDiagram(const QComboBox& List, int Current)
{
    const int i = List.currentIndex();
    if (i < 0)
        return Current;
    const int id = List.itemData(i).toInt();
    return id == kNoDiagramId ? -1 : id;
}

bool StoredCoverDiagram(const QComboBox& List, int Id, std::string& Value)
{
    if (List.testAttribute(Qt::WA_ForceDisabled))
        return false;
    Value = List.currentText().isEmpty() ? std::string("-1") : std::to_string(Id);
    return true;
}

int RestoreCoverDiagram(QComboBox& List, db::TTable* Diagrams, int Stored)
{
    selectQuietly(List, List.count() > 0 ? 0 : -1);
    if (Stored < 0 || !Diagrams || !Diagrams->Active() || !Diagrams->Locate("UniqueTransaction", {db::Variant(Stored)}))
        return -1;
    db::TField* description = Diagrams->FindField("Description");
    const int at = List.findText(text::toQString(description ? description->AsString() : std::string()));
    if (at < 0)
        return -1;
    selectQuietly(List, at);
    return Stored;
}

}  // namespace estimateprint
