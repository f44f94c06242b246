#include "driver/csFormPanel.h"

#include "printbase/QUEPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(TcsFormPanel, ShowsOneFormAtATimeAndGivesItBack)
{
    QWidget screen;
    auto* first = new TForm_QUEPrint(&screen);
    auto* second = new TForm_QUEPrint(&screen);
    TcsFormPanel panel;
    panel.resize(300, 200);
    panel.show();
    EXPECT_EQ(TcsFormPanel().height(), 82);

    std::vector<std::string> events;
    panel.OnBeforeFormChanged = [&](TcsFormPanel* p) {
        EXPECT_EQ(p, &panel);
        events.push_back("before");
    };
    panel.OnAfterFormChanged = [&](TcsFormPanel*) { events.push_back("after"); };

    panel.ShowForm(first);
    EXPECT_EQ(panel.Form(), first);
    EXPECT_TRUE(panel.isAncestorOf(first));
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    panel.ShowForm(first);   // already shown: no events
    EXPECT_EQ(events.size(), 2u);

    panel.ShowForm(second);
    EXPECT_EQ(panel.Form(), second);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->parentWidget(), &screen);   // back with its owner, not freed
    EXPECT_EQ(events.size(), 4u);

    // Fitted to the panel; taller than the panel it scrolls up and down instead of being cut
    // down, and never sideways.
    panel.resize(400, 250);
    EXPECT_EQ(second->width(), panel.contentsRect().width());
    second->setMinimumSize(0, 600);
    panel.resize(410, 250);
    QApplication::processEvents();
    EXPECT_EQ(second->height(), 600);
    const auto* scroll = panel.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(second->width(), scroll->viewport()->width());

    panel.ShowForm(nullptr);
    EXPECT_EQ(panel.Form(), nullptr);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(second->parentWidget(), &screen);
    EXPECT_EQ(events.size(), 6u);

    // The panel going away leaves the shown form to its owner.
    {
        TcsFormPanel shortLived;
        shortLived.ShowForm(first);
    }
    EXPECT_EQ(first->parentWidget(), &screen);
}

// The wheel over a list or a number the user only scrolls past turns the area, not the value;
// the control with the focus takes it as usual. A form given back keeps no tie to the panel.
TEST(TcsFormPanel, TheWheelScrollsPastListsAndNumbersWithoutTheFocus)
{
    QWidget screen;
    auto* form = new TForm_QUEPrint(&screen);
    auto* column = new QVBoxLayout(form);
    auto* list = new QComboBox(form);
    list->addItems({"One", "Two", "Three"});
    auto* number = new QSpinBox(form);
    auto* other = new QLineEdit(form);   // where the focus is
    column->addWidget(list);
    column->addWidget(number);
    column->addWidget(other);
    form->setMinimumHeight(900);
    TcsFormPanel panel;
    panel.resize(300, 200);
    panel.show();
    panel.ShowForm(form);
    QApplication::setActiveWindow(&panel);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(other->hasFocus());
    const QScrollBar* bar = panel.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    auto wheelDown = [](QWidget* w) {
        const QPointF at = w->rect().center();
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
    };
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(number)}) {
        SCOPED_TRACE(w->metaObject()->className());
        const int before = bar->value();
        wheelDown(w);
        EXPECT_GT(bar->value(), before);
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(number->value(), 0);

    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    const int scrolled = bar->value();
    wheelDown(list);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(bar->value(), scrolled);

    panel.ShowForm(nullptr);
    wheelDown(list);
    EXPECT_EQ(list->currentIndex(), 2);   // back with its owner, a plain combo box again
}

TEST(TcsFormPanel, FindsTheNamedFormOnPaint)
{
    TcsFormPanel panel;
    panel.SetFormName("form_quePrint");
    EXPECT_EQ(panel.FormName(), "Form_quePrint");
    EXPECT_FALSE(panel.FormInDLL());
    EXPECT_THROW(panel.SetFormInDLL(true), std::invalid_argument);
    EXPECT_NO_THROW(panel.SetFormInDLL(false));

    panel.grab();
    QApplication::processEvents();
    EXPECT_EQ(panel.Form(), nullptr);   // no such form yet

    TForm_QUEPrint form;   // a top-level form of class TForm_QUEPrint
    panel.grab();
    QApplication::processEvents();
    EXPECT_EQ(panel.Form(), &form);

    // A new name lets the form go at once.
    panel.SetFormName("Nothing");
    EXPECT_EQ(panel.Form(), nullptr);
    EXPECT_EQ(form.parentWidget(), nullptr);
}

}  // namespace
