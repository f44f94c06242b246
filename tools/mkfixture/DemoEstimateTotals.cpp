#include "DemoEstimateTotals.h"
#include "FixtureRows.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFiles.h"

#include <fstream>
#include <sstream>

namespace fixture {

void addEstimateTotalsDemo(ClaimDescription &c)
{
    Record &e = c.estimates.at(0).values;
    setFieldIfAbsent(e, "Notes",
             blob("Fire started at the kitchen range; smoke spread to the hallway.\r\n"
                  "Insured present at inspection; repairs agreed with the contractor.\r\n"
                  "Mold found behind the range wall and removed with the drywall."));
    setField(e, "TNotes", blob("Totals reviewed with the insured on 3/15.\r\n"
                               "Depreciation is recoverable on completion of the repairs."));
    setField(e, "ORSalvage", logical(true));
    setField(e, "UserSalvage", number(kDemoUserSalvage));
    setField(e, "WhyORSalvage", blob("The insured keeps the laundry's old wall cabinet for the garage."));
    setField(e, "ORDeductible", logical(true));
    setField(e, "UserDeductible", number(kDemoUserDeductible));
    setField(e, "WhyORDeductible", blob("The policy's fire deductible, confirmed with the carrier."));
    // The dwelling coverage carries the same deductible, so every print of the claim shows one.
    if (Record *dwelling = rowWithId(rowsOf(c, "Coverage.db"), 1))
        setField(*dwelling, "DeductibleAmount", number(kDemoUserDeductible));
    setFieldIfAbsent(e, "DepTableName", text("Residential 2024"));
    setFieldIfAbsent(e, "DepMatonly", logical(false));
    setFieldIfAbsent(e, "LFLabor", number(100));
    setFieldIfAbsent(e, "LFMaterial", number(100));
    setFieldIfAbsent(e, "LFEquipment", number(100));

    if (Record *adjuster = contactWithRole(c, "Adjuster")) {
        setField(*adjuster, "Address 2", blob("118 Lakeshore Drive\r\nSuite 400"));
        setField(*adjuster, "City 2", text("Springfield"));
        setField(*adjuster, "State 2", text("IL"));
        setField(*adjuster, "Zip 2", text("62701"));
        setFieldIfAbsent(*adjuster, "Phone 1", text("217-555-0150"));
        setField(*adjuster, "Ext 1", text("214"));
        setFieldIfAbsent(*adjuster, "Phone 3", text("217-555-0151"));
    }
}

void writeEstimateTotalsFiles(const std::filesystem::path &databaseFolder)
{
    const std::filesystem::path file = databaseFolder / "UserP.ini";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    ini::TMemIniFile ini;
    ini.SetText(text);
    ini.WriteString("MANAGER", "SOff-Memo1", "I have reviewed this estimate with the insured.");
    ini.WriteString("MANAGER", "SOff-Memo2", "The scope and prices were agreed on site.");
    ini.WriteString("MANAGER", "SOff-Memo3", "Supplements need the adjuster's approval.");
    ini.WriteString("MANAGER", "SOff-Line1", "Adjuster");
    ini.WriteString("MANAGER", "SOff-Line2", "Insured");
    ini.WriteString("MANAGER", "SOff-Line3", "Contractor");
    ini.WriteString("MANAGER", "SOff-Addr", "2");
    winfs::WriteFileAtomic(file, ini.GetText());
    winfs::WriteFileAtomic(databaseFolder / "fnotes.dat",
                           "Flood claims: the building and contents deductibles apply separately.\r\n"
                           "Removal and protection costs are paid without the deductible.\r\n");
}

}  // namespace fixture
