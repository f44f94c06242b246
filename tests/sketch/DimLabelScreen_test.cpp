// Where a dimension line's label lands on the screen, read from what is painted: the text, its
// angle and its centre.
#include "sketch/QKDrawObjects.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <cmath>

#include <gtest/gtest.h>

using namespace sketch;

namespace {

struct PaintedText {
    std::string text;
    double angle = 0;  // degrees, counter-clockwise on the screen
    QPointF centre;
};

// A paint device that keeps the texts drawn on it and ignores everything else.
class RecordingEngine : public QPaintEngine {
public:
    std::vector<PaintedText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QTransform t = painter()->transform();
        double angle = -std::atan2(t.m12(), t.m11()) / kDegToRad;
        if (angle < 0)
            angle += 360;
        // p is the baseline origin; the text box runs from the ascent above it to the descent below.
        const QPointF mid(p.x() + item.width() / 2, p.y() - item.ascent() + (item.ascent() + item.descent()) / 2);
        texts.push_back({item.text().toStdString(), std::round(angle), t.map(mid)});
    }
    Type type() const override { return User; }
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 0;
        }
    }
};

struct Label {
    const char* name;
    double x1, y1, x2, y2;
    int lineMode;
    int textLocation;
    const char* text;
    std::string shown;
    double angle;
    int side;  // where the label's centre lies from the line's middle: -1 above / left, +1 below / right, 0 on it
};

}  // namespace

TEST(DimensionLabelsOnScreen, SideAndAngleFollowTheDirectionModeAndLocation)
{
    // 71 across and 41 up is just over 30 degrees in whole pixels (the angle is truncated).
    const double c30 = 71, s30 = 41;
    const Label cases[] = {
        {"left to right: above", 100, 300, 250, 300, 1, 0, "", "12'  6\"", 0, -1},
        {"right to left: below", 250, 300, 100, 300, 1, 0, "", "12'  6\"", 0, +1},
        {"location +5: below", 100, 300, 250, 300, 1, 5, "", "12'  6\"", 0, +1},
        {"location -5: above", 250, 300, 100, 300, 1, -5, "", "12'  6\"", 0, -1},
        {"mode 2 turns the label", 100, 300, 250, 300, 2, 0, "", "12'  6\"", 180, -1},
        {"mode 5 draws as 1", 100, 300, 250, 300, 5, 0, "", "12'  6\"", 0, -1},
        {"mode 1 with a text", 100, 300, 250, 300, 1, 0, "Porch", "Porch", 0, -1},
        {"mode 3 without text", 100, 300, 250, 300, 3, 0, "", "", 0, -1},
        {"upwards: left of it", 300, 400, 300, 250, 1, 0, "", "12'  6\"", 90, -1},
        {"downwards: right", 300, 250, 300, 400, 1, 0, "", "12'  6\"", 90, +1},
        {"up and left at 30", 300, 300, 300 - c30, 300 - s30, 1, 0, "", "6' 10\"", 150, +1},
        {"up and left, mode 4", 300, 300, 300 - c30, 300 - s30, 4, 0, "Deck", "Deck", 330, +1},
        {"up and right at 30", 300, 300, 300 + c30, 300 - s30, 1, 0, "", "6' 10\"", 30, -1},
        {"a point", 300, 300, 300, 300, 1, 0, "", "0'  0\"", 0, 0},
    };
    for (const Label& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        {
            QPainter painter(&device);
            SketchCanvas canvas(painter);
            TQKDrawDimLineObject line;
            line.SetPoints(c.x1, c.y1, c.x2, c.y2);
            line.Visible = true;
            line.LineMode = c.lineMode;
            line.TextLocation = c.textLocation;
            line.Text = c.text;
            line.Draw(canvas, 1);
        }
        ASSERT_EQ(device.engine.texts.size(), std::string(c.shown).empty() ? 0u : 1u);
        if (device.engine.texts.empty())
            continue;
        const PaintedText& t = device.engine.texts[0];
        EXPECT_EQ(t.text, c.shown);
        EXPECT_EQ(t.angle, c.angle);
        // The side: the sign of the centre's offset across the line (screen y down).
        const QPointF mid((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
        const QPointF off = t.centre - mid;
        if (c.side == 0) {
            EXPECT_LT(std::hypot(off.x(), off.y()), 2);
            continue;
        }
        const bool horizontal = c.y1 == c.y2;
        const bool vertical = c.x1 == c.x2;
        const double across = horizontal ? off.y() : vertical ? off.x() : off.y();
        EXPECT_EQ(across > 0 ? 1 : -1, c.side) << off.x() << "," << off.y();
        // Centred along the line.
        if (horizontal) {
            EXPECT_NEAR(off.x(), 0, 2);
        }
        if (vertical) {
            EXPECT_NEAR(off.y(), 0, 2);
        }
    }
}
