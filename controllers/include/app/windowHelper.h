// Screen facts the frameless main window cannot read from QML itself.
#pragma once

#include <QObject>
#include <QRect>

class QWindow;

// Published to QML as `windowHelper`. GUI thread only.
class WindowHelper : public QObject
{
    Q_OBJECT

public:
    explicit WindowHelper(QObject *parent = nullptr);
    ~WindowHelper() override;

    // The usable area (screen less panels and docks, device-independent pixels) of the
    // window's screen, else of the primary screen; an empty rectangle when there is no screen.
    Q_INVOKABLE QRect availableGeometry(QWindow *window) const;
};
