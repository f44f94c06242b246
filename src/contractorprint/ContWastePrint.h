// The contractor estimate under the contractor's letterhead: the Simplified body of the
// contractor estimate print, with the contractor's name, address and logo at the top of every
// page and the insured, the date and the page number at the bottom. The form shows only the
// options that layout honours.
//
// UI thread only; one estimate item prints at a time.
#pragma once

#include "contractorprint/ContEstPrint.h"

class TForm_ContWastePrint : public TForm_ContEstPrint {
public:
    TForm_ContWastePrint(QWidget* AOwner, bool SingleArea, int AreaId);

    void SetupOptions();
    void BeginItem() override;
    void PrintHeader(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;

    std::string OptionsText() const override;
    void SetOptionsText(const std::string& Text) override;

    // The six letterhead lines below the contractor's name, from the claim's phone book;
    // empty lines when no contact is the claim's contractor.
    static std::array<std::string, 5> ContactLines();

protected:
    void RunShells(report::TBaseReport& Report) override;

private:
    bool m_fontsSaved = false;
};
