// A check box whose caption wraps onto more lines when the options panel is too narrow for it
// on one, so a long caption is never cut and the panel never scrolls sideways. Otherwise a
// plain QCheckBox: text(), checked state, signals and the keyboard work as there.
// UI thread only.
#pragma once

#include <QCheckBox>

class TWrapCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TWrapCheckBox(const QString& Text, QWidget* Parent = nullptr);

    // Its size hint is the caption on one line; a layout may narrow it down to this.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool hitButton(const QPoint& Pos) const override;

private:
    int indicatorRoom() const;   // the box and the gap before the caption
    QRect textRect(int Width, int Height) const;
};
