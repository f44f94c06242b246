// The print item "Contractor Materials Listing": an order sheet of a building estimate's
// materials by trade and subtrade, with the estimated quantity and unit and blank columns for
// the amount ordered, the date ordered and the date delivered. Equal materials standing next
// to each other in the sort are listed once with their quantities summed. UI thread only.
#pragma once

#include "docprints/TradeExclusion.h"
#include "printbase/QUEPrint.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class TRadioGroup;

namespace db {
class TTable;
}

// One material: a line item, or a run of equal line items merged.
struct TMatLstRepair {
    int Unique = 0;
    std::string Area;   // a merged record: the run's areas, each followed by ";"
    int Scope = 0;
    std::string UOM;
    std::string Name;   // the line's name without its scope's description
    double Quantity = 0;
    double UCTotal = 0;
    double UCMaterial = 0;
    int Trade = 0, Subtrade = 0;
    int Sequence = 0;
};

namespace docprints {

// Name without the first occurrence of the description of scope Scope (1 to 9) of Scopes.
std::string NameWithoutScope(const std::string& Name, int Scope, const std::array<std::string, 10>& Scopes);
// Ascending trade, subtrade, sequence.
void SortMaterials(std::vector<TMatLstRepair>& Records);
// One record per run of records that agree in item, scope, name, unit cost, trade and
// subtrade, its quantity their sum; runs without material cost are dropped. Sorted.
std::vector<TMatLstRepair> MergeMaterials(const std::vector<TMatLstRepair>& LineRecords);

}  // namespace docprints

class TForm_ContMatListPrint : public TForm_QUEPrint {
public:
    TForm_ContMatListPrint(QWidget* AOwner, bool SingleArea, int AreaId);
    ~TForm_ContMatListPrint() override;

    void SetupEstimate();
    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport& Report) override;
    void FormShow();

    std::string OptionsText() const;
    void SetOptionsText(const std::string& Text);

    void PrintMaterialList(report::TBaseReport& Report, int Shade);
    void PrintTradeHeading(report::TBaseReport& Report, bool Continued);

    // --- Controls.
    QWidget* Panel1;
    QGroupBox* GBGeneral;
    TRadioGroup* RGShading;
    QGroupBox* GroupBox3;
    QCheckBox *CBMatLstDblSpc, *CBMatLstPgBrk;
    QWidget* Panel2;
    QGroupBox* GroupBox1;
    docprints::TTradeExclusionPanel* TradePanel;
    docprints::TTradeTrees& Trades() { return TradePanel->Model; }

    bool SingleArea;
    int AreaId;
    std::vector<TMatLstRepair> LineRecords;
    std::vector<TMatLstRepair> MaterialRecords;
    int BodyPageNo = 1;
    bool PageFresh = true;
    // The node counts of the two trees after the last button press.
    int InEstCount = 0, ExcludedCount = 0;
    std::unique_ptr<db::TTable> RepItems;
    docprints::TradeNames Names;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void buildControls();
    void buildMaterialRecords();
    void setColumns(report::TBaseReport& Report, int Kind, int Shade);
    void spacer(report::TBaseReport& Report);
    void emptyRow(report::TBaseReport& Report);
    bool m_shown = false;
    int m_shade = 0;
};
