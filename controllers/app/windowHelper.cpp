// The window helper: usable screen area for the program's own maximise.
#include "windowHelper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

WindowHelper::WindowHelper(QObject *parent) : QObject(parent) {}

WindowHelper::~WindowHelper() = default;

QRect WindowHelper::availableGeometry(QWindow *window) const
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
