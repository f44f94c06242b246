#include "EstimateClaim.h"

#include "FixtureRows.h"
#include "contractorprint/ContEstPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;

namespace {

// Records each area's title as its header would print it.
class TitleRecorder : public TForm_ContEstPrint {
public:
    TitleRecorder() : TForm_ContEstPrint(nullptr, false, 0) {}
    std::vector<std::string> titles;

protected:
    void PrintAreaHeader(report::TBaseReport&, bool Reprinting) override
    {
        if (!Reprinting)
            titles.push_back(AreaTitle());
    }
};

fixture::AreaDescription area(std::int64_t id, const char* name, std::int64_t level, bool group)
{
    return {{{"UniqueTransaction", fixture::integer(id)},
             {"Description", fixture::text(name)},
             {"IsGroup", fixture::logical(group)},
             {"Level", fixture::integer(level)},
             {"ParentID", fixture::integer(0)}},
            {},
            {}};
}

}  // namespace

TEST(ContEstAreaHeader, GroupsGiveTheirTitlesToTheAreasBelowThemAtSafeLevels)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    // Levels an archive may hold: outside 1 to 15 a group is not kept and an area uses the
    // fifteen levels at most.
    std::vector<fixture::AreaDescription>& areas = fixture::estimateOfType(c, 2)->areas;
    areas.push_back(area(80, "A group title longer than twenty-four", 1, true));
    areas.push_back(area(81, "Sixteen", 16, true));
    areas.push_back(area(82, "Nought", 0, true));
    areas.push_back(area(83, "Deep room", 40, false));
    areas.push_back(area(84, "Negative room", -3, false));
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    TitleRecorder f;
    f.Id = 1;
    f.SetupOptions();
    const report::Document doc = estimatetest::printItem(f);
    ASSERT_GE(f.titles.size(), 8u);
    EXPECT_EQ(f.titles[0], "Main Level : Kitchen");
    EXPECT_EQ(f.titles[1], "Main Level : Hallway");
    const auto has = [&](const std::string& t) { return std::find(f.titles.begin(), f.titles.end(), t) != f.titles.end(); };
    EXPECT_TRUE(has("Upper Level : Bedrooms : Primary bedroom"));
    EXPECT_TRUE(has("Upper Level : Upstairs bath"));
    EXPECT_TRUE(has("Detached shed"));
    // 24 characters of the long title; fourteen empty levels below it.
    std::string deep = "A group title longer tha : Bedrooms : ";
    for (int level = 3; level <= 15; ++level)
        deep += " : ";
    EXPECT_TRUE(has(deep + "Deep room")) << f.titles[f.titles.size() - 2];
    EXPECT_EQ(f.titles.back(), "Negative room");
    EXPECT_TRUE(dialogs.messages.empty());

    // Without "Estimate" no area prints.
    TitleRecorder g;
    g.Id = 1;
    g.SetupOptions();
    g.CBEst->setChecked(false);
    estimatetest::printItem(g);
    EXPECT_TRUE(g.titles.empty());
}
