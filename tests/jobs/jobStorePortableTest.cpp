// The portable data folder beside the program, and APPIMAGE taking precedence over it. This
// executable lies in a folder of its own, so creating the portable folder disturbs no other
// test.
#include "jobStoreFixture.h"

#include <QCoreApplication>
#include <QFileInfo>

TEST_F(JobStoreTest, portableFolderBesideTheProgramUnlessAppImageIsSet)
{
    const QString portable = QCoreApplication::applicationDirPath() + "/Varnisk-data";
    QDir(portable).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(portable));

    qunsetenv("APPIMAGE");
    start();
    EXPECT_EQ(controller->dataDirectory(), portable + "/jobs.json");
    controller.reset();

    QDir(dataFolder()).removeRecursively();
    qputenv("APPIMAGE", m_home.filePath("Orbelant.AppImage").toLocal8Bit());
    start();
    EXPECT_EQ(controller->dataDirectory(), catalogue());
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    controller.reset();

    QDir(portable).removeRecursively();
}
