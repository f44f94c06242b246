// The row printer of the "Detailed (Labor / Material / Equipment)" estimate format: an item row
// with its labour, material and equipment rows, its notes and up to four extra lines, the
// column captions, rules and totals rows. Its columns sit at fixed places from the page's left
// edge, whatever the margins; on paper narrower than Letter (A4) the description gives way.
#pragma once

#include "platform/report/TBaseReport.h"

#include <array>
#include <string>

class TAReportPrint {
public:
    // Column left edges and widths in inches from the page's left edge.
    static constexpr std::array<double, 7> kColumnLeft{0.5, 1.25, 4.2, 4.9, 5.6, 6.4, 7.2};
    static constexpr std::array<double, 7> kColumnWidth{0.75, 2.95, 0.7, 0.7, 0.8, 0.8, 0.8};
    static constexpr int kTabMargin = 6;
    static constexpr double kCaptionHeight = 0.31;
    static constexpr double kItemHeight = 0.37;
    static constexpr double kComponentHeight = 0.26;
    static constexpr double kNotesHeight = 0.2;
    static constexpr double kTotalsHeight = 0.37;
    static constexpr double kExtraHeight = 0.195;

    void Setup(report::TBaseReport& Report);
    void Clear();

    void SetItemRow(std::string Quality, std::string Description, std::string UnitCost, std::string RCV,
                    std::string DEP, std::string ACV);
    void SetLaborRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV);
    void SetMaterialRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV);
    void SetEquipmentRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV);
    void SetNotes(std::string Text);
    void SetTotalsRow(std::string Label, std::string RCV, std::string DEP, std::string ACV);
    void SetExtra(int Index, std::string Label, std::string Value);   // Index 0..3
    void SetExtra1(std::string Label, std::string Value) { SetExtra(0, std::move(Label), std::move(Value)); }
    void SetExtra2(std::string Label, std::string Value) { SetExtra(1, std::move(Label), std::move(Value)); }
    void SetExtra3(std::string Label, std::string Value) { SetExtra(2, std::move(Label), std::move(Value)); }
    void SetExtra4(std::string Label, std::string Value) { SetExtra(3, std::move(Label), std::move(Value)); }

    // Captions with side lines only, or (WithTop) with the top line too.
    void PrintColumnHeader(bool WithTop = false);
    void PrintRule();
    // Inches that Count items take: 1 for none, 2.03 for one, then 1.35 more for each.
    static double Height(int Count);
    void PrintItem();
    void PrintTotalsRow();

    bool StartNewLine = true;

private:
    struct Row {
        std::string unitCost, rcv, dep, acv;
    };
    void printComponent(const char* Name, const Row& Values, int DescriptionBox);
    void nextRow(double Height);
    void setColumn(int Index, report::Justify Justify, int Box, int Margin, int Shade);
    // Inches the columns, made for Letter, stand nearer the sheet's right edge than its left one
    // (A4): taken off the width of a tab that spans `At`, and off the place of a tab right of it.
    double narrower() const;
    void setTab(double Left, report::Justify Justify, double Width, int Margin, int Box, int Shade, double At = 4.0);

    report::TBaseReport* m_report = nullptr;
    std::string m_quality, m_description;
    Row m_item, m_labor, m_material, m_equipment;
    std::string m_notes;
    std::array<std::string, 4> m_totals;
    std::array<std::pair<std::string, std::string>, 4> m_extra;
    double m_extraTop = 0;
    double m_lastLineTop = 0;
    double m_lastItemBottom = 0;
};
