// The control's editing side: the tools' host, keys, cursors, auto-scroll and QuickSketch, the
// keyboard drawing of mode 10 (click a start point, type feet and inches, press an arrow).
#include "sketch/QKDraw.h"

#include "platform/ui/Guard.h"
#include "sketch/QKDrawDialogs.h"

#include "platform/ui/Dialogs.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPushButton>
#include <QLocale>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace sketch {

int VirtualKeyFromQt(int QtKey, bool Keypad)
{
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return Keypad ? VK_NUMPAD0 + (QtKey - Qt::Key_0) : '0' + (QtKey - Qt::Key_0);
    switch (QtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_A:
        return VK_A;
    case Qt::Key_Period:
        return Keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_QUOTE;
    default:
        return 0;
    }
}

// --- the tools' host ---

bool TQKDraw::PostEdit()
{
    try {
        PostSketch();
        return true;
    } catch (const std::exception& e) {
        // Nothing reached the row: the field is written whole or not at all.
        ui::showError(std::string("The diagram could not be saved.\r\n") + e.what());
        return false;
    }
}

void TQKDraw::AddDimLine(double X1, double Y1, double X2, double Y2)
{
    m_editor->AddDimLine(X1, Y1, X2, Y2);
}

void TQKDraw::EditDataSourceEdit()
{
    try {
        EditDataSource();
    } catch (const std::exception&) {
        // Reported by the post at the end of the drag.
    }
}

bool TQKDraw::AutoScroll(QPoint& P)
{
    const bool bars = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
        && (m_surface.Width() > width() || m_surface.Height() > height());
    const int usableW = width() - (bars ? 20 : 0);
    const int usableH = height() - (bars ? 20 : 0);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QPoint old = P;
    if (P.x() > usableW) {
        P.setX(usableW);
        h->setValue(std::min(h->maximum(), h->value() + 15));
    }
    if (P.y() > usableH) {
        P.setY(usableH);
        v->setValue(std::min(v->maximum(), v->value() + 15));
    }
    if (P.x() < 0) {
        P.setX(0);
        h->setValue(std::max(0, h->value() - 15));
    }
    if (P.y() < 0) {
        P.setY(0);
        v->setValue(std::max(0, v->value() - 15));
    }
    if (P == old)
        return false;
    if (isVisible())
        QCursor::setPos(mapToGlobal(P));
    return true;
}

bool TQKDraw::EditAutoScroll(QPoint& P)
{
    // The tools speak surface pixels; the scrolling works in the control's.
    QPoint client = m_view->mapTo(this, P);
    if (!AutoScroll(client))
        return false;
    m_surface.Repaint();
    P = m_view->mapFrom(this, client);
    return true;
}

void TQKDraw::EditCenterOn(int X, int Y)
{
    horizontalScrollBar()->setValue(X - width() / 2);
    verticalScrollBar()->setValue(Y - height() / 2);
}

TForm_QKTextSpec& TQKDraw::TextDialog()
{
    if (!m_textDialog)
        m_textDialog = new TForm_QKTextSpec(this);
    return *m_textDialog;
}

bool TQKDraw::EditTextDialog(std::string& Text, int& Angle, bool RotateVisible)
{
    TForm_QKTextSpec& dialog = TextDialog();
    dialog.SetText(Text);
    dialog.SetAngle(Angle);
    if (!RotateVisible)
        dialog.RotateButton->setVisible(false);
    const bool ok = RunTextDialog ? RunTextDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    Text = dialog.Text();
    Angle = dialog.Angle();
    return true;
}

void TQKDraw::EditQuickSketchClick()
{
    if (m_qsState == 0)
        StartQuickSketch();
    else
        EndQuickSketch();
}

// --- keys, cursors ---

void TQKDraw::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKeyFromQt(event->key(), event->modifiers() & Qt::KeypadModifier);
    unsigned shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= ssShift;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= ssCtrl;
    if (event->modifiers() & Qt::AltModifier)
        shift |= ssAlt;
    // A double quote typed on a layout without Shift for it still means the inch mark.
    if (event->key() == Qt::Key_QuoteDbl)
        shift |= ssShift;
    // A key whose handling fails is shown and dropped.
    bool normal = false;
    ui::guarded([&] { normal = key == 0 || KeyDown(key, shift); });
    if (normal)
        QScrollArea::keyPressEvent(event);
    else
        event->accept();
}

bool TQKDraw::KeyDown(int Key, unsigned Shift)
{
    bool canHandle = true;
    if (m_mode == 10)
        QuickSketchKey(Key, canHandle, Shift);
    if (OnKeyStroke)
        OnKeyStroke(*this, Key, Shift, canHandle);
    return canHandle;
}

void TQKDraw::SetScreenCursor(int cursor)
{
    m_cursor = cursor;
    switch (cursor) {
    case crQuickSketch:
        m_view->setCursor(Qt::CrossCursor);
        break;
    case crQuickSketchRun:
        m_view->setCursor(Qt::SizeAllCursor);
        break;
    default:
        m_view->unsetCursor();
        break;
    }
}

void TQKDraw::MouseEnter()
{
    if (m_mode == 10)
        SetScreenCursor(m_qsState != 0 ? crQuickSketchRun : crQuickSketch);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TQKDraw::MouseLeave()
{
    SetScreenCursor(SavedCursor);
    if (OnMouseExit)
        OnMouseExit();
}

void TQKDraw::enterEvent(QEnterEvent* event)
{
    QScrollArea::enterEvent(event);
    ui::guarded([this] { MouseEnter(); });
}

void TQKDraw::leaveEvent(QEvent* event)
{
    QScrollArea::leaveEvent(event);
    ui::guarded([this] { MouseLeave(); });
}

// --- QuickSketch ---

std::string TQKDraw::qsPointText(const RealPoint& p) const
{
    const QLocale c = QLocale::c();
    return c.toString(p.X, 'g', 15).toStdString() + "," + c.toString(p.Y, 'g', 15).toStdString() + " ->";
}

void TQKDraw::StartQuickSketch()
{
    if (m_qsState != 0)
        return;
    m_qsState = 1;
    m_qsEntry = m_qsFeet = m_qsInches = "0";
    m_qsLength = 0;
    const QPoint at = m_editor->LastMousePosition();
    m_qsCurrent = {m_editor->ClampToCanvas(m_surface.PixelToSnappedInches(at.x())),
                   m_editor->ClampToCanvas(m_surface.PixelToSnappedInches(at.y()))};
    m_qsStart = m_qsCurrent;
    m_qsStatus = "STARTING POINT: " + qsPointText(m_qsCurrent);
    m_qsRun.clear();
    SetScreenCursor(crQuickSketchRun);
}

void TQKDraw::EndQuickSketch()
{
    m_qsState = 0;
    m_qsFeet = m_qsInches = m_qsEntry = "0";
    m_qsLength = 0;
    m_qsRun.clear();
    SetScreenCursor(m_mode == 10 ? crQuickSketch : SavedCursor);
}

void TQKDraw::QuickSketchKey(int Key, bool& CanHandle, unsigned Shift)
{
    const bool shifted = Shift & ssShift;
    if (m_qsState == 1) {
        qsDigitStep(Key);
        if (Key == VK_OEM_QUOTE && shifted) {
            // A number followed by the inch mark alone is inches.
            m_qsEntry = "0";
            m_qsInches = m_qsFeet;
            m_qsFeet = "0";
            m_qsStatus += '"';
            m_qsState = 3;
        } else if (Key == VK_SPACE || Key == VK_OEM_QUOTE) {
            m_qsEntry = "0";
            m_qsStatus += '\'';
            m_qsState = 2;
        }
    } else if (m_qsState == 2) {
        qsDigitStep(Key);
        if (Key == VK_SPACE || (Key == VK_OEM_QUOTE && shifted)) {
            m_qsEntry = "0";
            m_qsStatus += '"';
            m_qsState = 3;
        }
    }
    if (m_qsState >= 1 && m_qsState <= 3) {
        qsArrowStep(Key);
        if (Key == VK_A && m_qsState != 0)
            qsClose();
        if (Key == VK_ESCAPE && m_qsState != 0)
            qsUndo();
    }
    CanHandle = m_qsState == 0;
}

void TQKDraw::qsDigitStep(int Key)
{
    bool taken = true;
    if (Key == VK_BACK) {
        if (m_qsEntry != "0") {
            m_qsEntry.pop_back();
            if (!m_qsStatus.empty())
                m_qsStatus.pop_back();
            // Back to nothing typed: the entry reads 0 again.
            if (m_qsEntry.empty())
                m_qsEntry = "0";
        }
    } else if (Key >= '0' && Key <= '9') {
        m_qsEntry += char(Key);
        m_qsStatus += char(Key);
    } else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) {
        m_qsEntry += char('0' + Key - VK_NUMPAD0);
        m_qsStatus += char('0' + Key - VK_NUMPAD0);
    } else if (Key == VK_OEM_PERIOD || Key == VK_DECIMAL) {
        m_qsEntry += '.';
        m_qsStatus += '.';
    } else {
        taken = false;
    }
    if (!taken)
        return;
    if (m_qsState == 1)
        m_qsFeet = m_qsEntry;
    else
        m_qsInches = m_qsEntry;
}

namespace {

// The typed number; a text that is no number (two points) reads as nothing typed.
double typedNumber(const std::string& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromStdString(text), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

}  // namespace

void TQKDraw::qsArrowStep(int Key)
{
    const bool arrow = Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN;
    m_qsLength = typedNumber(m_qsFeet) * 12 + typedNumber(m_qsInches);
    if (m_qsLength > 0 && arrow) {
        RealPoint end = m_qsCurrent;
        const char* word = "";
        switch (Key) {
        case VK_LEFT:
            end.X -= m_qsLength;
            word = "Drawn Left CURRENT POINT: ";
            break;
        case VK_UP:
            end.Y -= m_qsLength;
            word = "Drawn Up, CURRENT POINT: ";
            break;
        case VK_RIGHT:
            end.X += m_qsLength;
            word = "Drawn Right, CURRENT POINT: ";
            break;
        default:
            end.Y += m_qsLength;
            word = "Drawn Down, CURRENT POINT: ";
            break;
        }
        // A length past the canvas ends at its edge.
        end = {m_editor->ClampToCanvas(end.X), m_editor->ClampToCanvas(end.Y)};
        m_qsState = 1;
        m_qsEntry = m_qsFeet = m_qsInches = "0";
        m_qsLength = 0;
        if (end == m_qsCurrent) {
            m_surface.Repaint();
            return;
        }
        m_editor->AddDimLine(m_qsCurrent.X, m_qsCurrent.Y, end.X, end.Y);
        m_qsCurrent = end;
        m_qsStatus = word + qsPointText(end);
        TQKDrawObject* line = m_surface.GetObjects().back().get();
        line->Selected = true;
        m_qsRun.push_back(line);
        m_surface.Repaint();
        return;
    }
    dropLostRunLines();
    if (arrow && !m_qsRun.empty()) {
        TQKDrawObject& line = *m_qsRun.back();
        RealPoint p2 = line.RealPts[1];
        switch (Key) {
        case VK_LEFT:
            p2.X -= 1;
            break;
        case VK_UP:
            p2.Y -= 1;
            break;
        case VK_RIGHT:
            p2.X += 1;
            break;
        default:
            p2.Y += 1;
            break;
        }
        p2 = {m_editor->ClampToCanvas(p2.X), m_editor->ClampToCanvas(p2.Y)};
        line.SetPoints(line.RealPts[0].X, line.RealPts[0].Y, p2.X, p2.Y);
        m_qsCurrent = p2;
        PostEdit();
    }
    m_surface.Repaint();
}

void TQKDraw::qsClose()
{
    if (m_qsCurrent == m_qsStart)
        return;
    m_editor->AddDimLine(m_qsCurrent.X, m_qsCurrent.Y, m_qsStart.X, m_qsStart.Y);
    m_surface.GetObjects().back()->Selected = true;
    m_surface.Repaint();
    m_qsStatus = "Closing QuickSketch Area...";
    EndQuickSketch();
}

void TQKDraw::dropLostRunLines()
{
    // Lines deleted or replaced by another load meanwhile are no longer the run's.
    const auto& objects = m_surface.GetObjects();
    std::erase_if(m_qsRun, [&](TQKDrawObject* line) {
        return std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == line; });
    });
}

void TQKDraw::qsUndo()
{
    dropLostRunLines();
    if (m_qsRun.empty())
        return;
    TQKDrawObject* last = m_qsRun.back();
    m_qsCurrent = last->RealPts[0];
    m_qsRun.pop_back();
    auto& objects = m_surface.GetObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == last; }),
                  objects.end());
    m_qsStatus = "Last Drawn Item Removed...";
    if (!m_qsRun.empty())
        m_qsRun.back()->Selected = true;
    m_surface.Repaint();
    PostEdit();
}

}  // namespace sketch
