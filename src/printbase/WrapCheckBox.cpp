#include "printbase/WrapCheckBox.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

TWrapCheckBox::TWrapCheckBox(const QString& Text, QWidget* Parent) : QCheckBox(Text, Parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapCheckBox::indicatorRoom() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect TWrapCheckBox::textRect(int Width, int Height) const
{
    // The first line where a one-line check box has its caption, beside the box.
    const int left = indicatorRoom();
    const int top = std::max(0, (QCheckBox::sizeHint().height() - fontMetrics().height()) / 2);
    return QRect(left, top, std::max(1, Width - left - 2), std::max(1, Height - 2 * top));
}

QSize TWrapCheckBox::minimumSizeHint() const
{
    // The longest word must stay whole.
    int word = 0;
    for (const QString& w : text().split(' ', Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(w));
    return QSize(indicatorRoom() + word + 2, QCheckBox::minimumSizeHint().height());
}

int TWrapCheckBox::heightForWidth(int Width) const
{
    const QRect room = textRect(Width, 100000);
    const int lines = fontMetrics().boundingRect(room, kTextFlags, text()).height();
    return std::max(QCheckBox::sizeHint().height(), lines + 2 * room.top());
}

void TWrapCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    // The box alone, at the top line of the caption.
    const int lineHeight = QCheckBox::sizeHint().height();
    option.rect.setHeight(lineHeight);
    painter.drawControl(QStyle::CE_CheckBox, option);
    const QRect room = textRect(width(), height());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(room, kTextFlags, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.boundingRect(room, kTextFlags, caption).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool TWrapCheckBox::hitButton(const QPoint& Pos) const
{
    return rect().contains(Pos);
}
