#include "platform/ui/Guard.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Silent : std::exception {
    const char* what() const noexcept override { return ""; }
};

// What each kind of failure leaves on screen: its text, nothing for the silent database
// error (its box came first), a fixed text for anything that is no std::exception.
TEST(Guard, AFailedHandlerEndsInItsBoxAndTheCallerGoesOn)
{
    struct Case {
        std::function<void()> handler;
        bool completes;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {[] {}, true, {}},
        {[] { throw std::runtime_error("Table is busy."); }, false, {"Table is busy."}},
        {[] { throw Silent(); }, false, {}},
        {[] { throw 42; }, false, {"Unexpected error."}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ui::RecordingDialogs dialogs;
        bool completed = false;
        EXPECT_NO_THROW(completed = ui::guarded(cases[i].handler));
        EXPECT_EQ(completed, cases[i].completes);
        std::vector<std::string> boxes;
        for (const ui::RecordedMessage& m : dialogs.messages) {
            boxes.push_back(m.text);
            EXPECT_EQ(m.icon, ui::Icon::Error);
        }
        EXPECT_EQ(boxes, cases[i].boxes);
    }
}

// A failure while a failure's box is up (a repaint under it) is dropped, not boxed again.
TEST(Guard, OneBoxAtATime)
{
    struct Reentering : ui::RecordingDialogs {
        ui::Answer messageBox(const std::string& caption, const std::string& text, ui::Icon icon,
                              ui::Buttons buttons) override
        {
            ui::guarded([] { throw std::runtime_error("again"); });
            return RecordingDialogs::messageBox(caption, text, icon, buttons);
        }
    } dialogs;
    ui::guarded([] { throw std::runtime_error("first"); });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "first");
    ui::guarded([] { throw std::runtime_error("later"); });
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "later");
}

// Guarded slots take the signal's arguments they accept; a throwing slot leaves the signal's
// sender and the other slots working.
TEST(Guard, SlotsTakeTheArgumentsTheyAcceptAndFailInTheirBox)
{
    ui::RecordingDialogs dialogs;
    QSpinBox spin;
    std::vector<int> seen;
    int calls = 0;
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, ui::guard([&](int v) {
                         seen.push_back(v);
                         if (v == 2)
                             throw std::runtime_error("no two");
                     }));
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, ui::guard([&] { ++calls; }));
    spin.setValue(1);
    EXPECT_NO_THROW(spin.setValue(2));
    spin.setValue(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "no two");

    // A member handler without the signal's argument.
    struct Panel : QCheckBox {
        int clicks = 0;
        void Click()
        {
            ++clicks;
            throw std::runtime_error("cannot store");
        }
    } panel;
    QObject::connect(&panel, &QCheckBox::clicked, &panel, ui::guard(&panel, &Panel::Click));
    EXPECT_NO_THROW(panel.click());
    EXPECT_EQ(panel.clicks, 1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "cannot store");
}

}  // namespace
