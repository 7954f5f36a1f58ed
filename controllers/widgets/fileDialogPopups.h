// Qt's own file dialog, used where the platform offers no native one, leaves its file-name
// completer's list on screen when it closes while the list is up; this puts the list away.
#pragma once

#include <QObject>

// Watches every widget of the application: when a file dialog is hidden (accepted, rejected
// or closed), the lists of the completers inside it are hidden too. Install it once on the
// application object (QApplication::installEventFilter). GUI thread only.
class FileDialogPopupCloser : public QObject
{
    Q_OBJECT

public:
    explicit FileDialogPopupCloser(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
