// Files that cannot be a catalogue, a job's parts file, a stored layout or a job document: a
// link to an endless device, a named pipe, a file far larger than any job. Each is refused
// unread with a message naming it, nothing hangs, nothing grows, and nothing is written over it.
#include "jobStoreOpenFixture.h"

#include "addressSpaceLimit.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets go of a reader that waits in its open of the named pipe `path` (by opening it for
// writing and closing it again) and records that one waited, so that a hang fails the test
// instead of stopping it.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path)
        : m_path(QFile::encodeName(path)), m_thread([this] { watch(); })
    {
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool readerWaited() const { return m_waited; }

private:
    void watch()
    {
        while (!m_stop) {
            // Without a reader the open fails at once; with one it lets the reader on.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_waited = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waited{false};
    std::thread m_thread;
};

// What stands where a file is expected.
enum class Hostile { EndlessDevice, NamedPipe, FarTooLarge };

// Puts the hostile thing at `path`; false when it could not be made.
bool plant(Hostile kind, const QString &path)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Hostile::EndlessDevice:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Hostile::NamedPipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Hostile::FarTooLarge: {
        // Sparse: it takes no room on the disk.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("[{\"parts\":[") == 11
            && file.resize(qint64(3) * 1024 * 1024 * 1024);
    }
    }
    return false;
}

// What `path` is, to tell that nothing replaced it.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(info.isSymLink() ? info.symLinkTarget() : QString())
        .arg(st.st_mode)
        .arg(st.st_ino)
        .arg(st.st_size);
}

} // namespace

class UnreadableFileTest : public OpenJobTest
{
protected:
    QString documentPath() const { return m_home.filePath(QStringLiteral("job.json")); }

    // "Plate", nested, with a readable parts file and a stored layout file that is never read
    // unless a case puts something there.
    void layOutPlate()
    {
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        writeJson(partsFile(kIdA),
                  QJsonDocument(QJsonObject{
                      {"parts", QJsonArray{storedPart("Square", outlines({flatRectangle(0, 0, 10, 10)}))}},
                      {"sheets", QJsonArray{storedSheet("S1", 200, 100, true)}},
                      {"spacing", 2.0},
                      {"machineQty", 1}}));
        writeCatalogue({savedEntry(kIdA, "Plate", "draft")});
    }
};

// Regression: a catalogue, a parts file, a layout or a job document that was a link to
// /dev/zero was read until the program aborted at about 2 GB; a named pipe hung the start or
// the open; a catalogue that could not be read was copied aside through the link.
TEST_F(UnreadableFileTest, filesThatAreNoFilesOrFarTooLargeAreRefusedUnreadAndNamed)
{
    // A lost bound makes an allocation fail here instead of taking the machine's memory.
    const AddressSpaceLimit limit = AddressSpaceLimit::above(std::size_t(1) << 30);
    enum class Where { Catalogue, PartsFile, Layout, Document };
    struct Case {
        const char *name;
        Where where;
        Hostile kind;
        // The reason the message gives.
        const char *reason;
    };
    const char *device = "it is a device, not a file";
    const char *pipe = "it is a named pipe, not a file";
    const Case cases[] = {
        {"catalogue linked to /dev/zero", Where::Catalogue, Hostile::EndlessDevice, device},
        {"catalogue a named pipe", Where::Catalogue, Hostile::NamedPipe, pipe},
        {"catalogue of 3 GB", Where::Catalogue, Hostile::FarTooLarge,
         "it is 3072 MB, more than the 64 MB such a file may be"},
        {"parts file linked to /dev/zero", Where::PartsFile, Hostile::EndlessDevice, device},
        {"parts file a named pipe", Where::PartsFile, Hostile::NamedPipe, pipe},
        {"parts file of 3 GB", Where::PartsFile, Hostile::FarTooLarge,
         "it is 3072 MB, more than the 512 MB such a file may be"},
        {"layout linked to /dev/zero", Where::Layout, Hostile::EndlessDevice, device},
        {"layout a named pipe", Where::Layout, Hostile::NamedPipe, pipe},
        {"layout of 3 GB", Where::Layout, Hostile::FarTooLarge,
         "it is 3072 MB, more than the 512 MB such a file may be"},
        {"document linked to /dev/zero", Where::Document, Hostile::EndlessDevice, device},
        {"document a named pipe", Where::Document, Hostile::NamedPipe, pipe},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        layOutPlate();
        const QString path = c.where == Where::Catalogue ? catalogue()
                             : c.where == Where::PartsFile ? partsFile(kIdA)
                             : c.where == Where::Layout    ? resultFile(kIdA)
                                                           : documentPath();
        ASSERT_TRUE(plant(c.kind, path));
        const QString planted = identity(path);
        bool waited = false;
        {
            std::optional<PipeWatch> watch;
            if (c.kind == Hostile::NamedPipe)
                watch.emplace(path);
            startWithStandInWorker();
            QSignalSpy errors(controller.get(), &NestingController::errorReported);
            switch (c.where) {
            case Where::Catalogue: {
                const QStringList notices = controller->takeStartupNotices();
                ASSERT_EQ(notices.size(), 1);
                EXPECT_TRUE(notices.first().startsWith(
                    QStringLiteral("The saved-jobs catalogue %1 cannot be read (%2)")
                        .arg(path, QString::fromLatin1(c.reason))))
                    << notices.first().toStdString();
                // Listed from its own files, and kept so through a change of the list.
                EXPECT_EQ(jobNames(), QStringList{"Recovered job"});
                controller->renameSavedJobById(kIdA, "Plate again");
                break;
            }
            case Where::PartsFile:
                EXPECT_FALSE(controller->loadSavedJobById(kIdA));
                ASSERT_EQ(errors.count(), 1);
                EXPECT_EQ(errors.first().first().toString(),
                          QStringLiteral("The parts file %1 of \"Plate\" cannot be read (%2).")
                              .arg(path, QString::fromLatin1(c.reason)));
                EXPECT_TRUE(controller->jobPreview(kIdA).isEmpty());
                EXPECT_TRUE(controller->jobGeometry(kIdA).isEmpty());
                EXPECT_TRUE(controller->duplicateSavedJob(kIdA).isEmpty());
                break;
            case Where::Layout:
                ASSERT_TRUE(controller->loadSavedJobById(kIdA));
                EXPECT_TRUE(controller->resultSheets().isEmpty());
                ASSERT_EQ(errors.count(), 1);
                EXPECT_EQ(errors.first().first().toString(),
                          QStringLiteral("The stored layout %1 of \"Plate\" cannot be read (%2).")
                              .arg(path, QString::fromLatin1(c.reason)));
                break;
            case Where::Document:
                controller->addBlankPart();
                EXPECT_FALSE(controller->loadJob(documentPath()));
                ASSERT_EQ(errors.count(), 1);
                EXPECT_EQ(errors.first().first().toString(),
                          QStringLiteral("Could not read: %1 — %2.")
                              .arg(path, QString::fromLatin1(c.reason)));
                EXPECT_EQ(controller->partEntries().size(), 1);
                break;
            }
            controller.reset();
            waited = watch && watch->readerWaited();
        }
        EXPECT_FALSE(waited);
        const QDir::Filters anything = QDir::Files | QDir::System | QDir::Hidden;
        const QStringList aside = QDir(dataFolder()).entryList({"*.damaged"}, anything)
                                  + QDir(jobsFolder()).entryList({"*.damaged"}, anything);
        if (c.where == Where::Catalogue && c.kind == Hostile::FarTooLarge) {
            // A regular file that is only too large is kept aside under a second name, as
            // every catalogue that cannot be read is, before a new one is written.
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(identity(dataFolder() + "/" + aside.first()), planted);
        } else {
            // Still there as it was; nothing was copied aside from it or written through it.
            EXPECT_TRUE(aside.isEmpty()) << aside.join(", ").toStdString();
            EXPECT_EQ(identity(path), planted);
        }
        QFile::remove(path);
    }
}
