// The fallback file dialog's file-name completer: its list goes when the dialog closes.
#include "fileDialogPopups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs events until `done` holds, for as long as the folder's listing takes to arrive.
void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// A dialog on a folder of drawings with the completer's list up under "br" typed as the name.
struct DialogWithList {
    QTemporaryDir folder;
    QFileDialog dialog;
    QLineEdit *name = nullptr;
    QAbstractItemView *list = nullptr;

    DialogWithList()
    {
        for (const char *file : {"bracket.dxf", "bracket-b.dxf", "flange.dxf"}) {
            QFile drawing(folder.filePath(QString::fromLatin1(file)));
            drawing.open(QIODevice::WriteOnly);
        }
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDirectory(folder.path());
        dialog.show();
        name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name || !name->completer())
            return;
        list = name->completer()->popup();
        name->setFocus();
        // The folder is listed on a thread of the dialog's own: type again until it has been.
        waitUntil([this] {
            name->clear();
            QTest::keyClicks(name, QStringLiteral("br"));
            return list->isVisible();
        });
    }
};

} // namespace

TEST(FileDialogPopups, theCompletersListGoesWithTheDialog)
{
    FileDialogPopupCloser closer;
    qApp->installEventFilter(&closer);
    const std::function<void(QFileDialog &)> closings[] = {
        [](QFileDialog &d) { d.reject(); },
        [](QFileDialog &d) { d.hide(); },
        [](QFileDialog &d) { d.close(); },
    };
    for (const auto &close : closings) {
        DialogWithList shown;
        ASSERT_TRUE(shown.name && shown.list);
        ASSERT_TRUE(shown.list->isVisible());
        close(shown.dialog);
        EXPECT_FALSE(shown.dialog.isVisible());
        EXPECT_FALSE(shown.list->isVisible());
    }
    qApp->removeEventFilter(&closer);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
