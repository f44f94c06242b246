// Helpers the two wait forms share.
#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace datastore::waitforms {

// Arial at a pixel size (0 keeps the default size).
inline QFont arial(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Half the screen less half the form, each with integer division.
inline void centreOnScreen(QWidget *form)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    form->move(area.x() + area.width() / 2 - form->width() / 2,
               area.y() + area.height() / 2 - form->height() / 2);
}

}  // namespace datastore::waitforms
