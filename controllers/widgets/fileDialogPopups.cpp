// Putting away the completer list a closing file dialog leaves behind.
#include "fileDialogPopups.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>

FileDialogPopupCloser::FileDialogPopupCloser(QObject *parent) : QObject(parent) {}

bool FileDialogPopupCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
            // The list is a window of its own: hiding the dialog does not take it along.
            for (QCompleter *completer : dialog->findChildren<QCompleter *>()) {
                if (QAbstractItemView *popup = completer->popup(); popup && popup->isVisible())
                    popup->hide();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
