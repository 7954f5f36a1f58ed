// libFuzzer entry for the drawing readers: each input is written to a file and imported as a
// drawing of the kind IMPORT_FUZZ_SUFFIX names (".dxf" or ".svg"). Built only with
// ORBELANT_BUILD_FUZZ, by clang with the address and undefined-behaviour sanitizers; the reader
// must answer every input with parts or a reason, without a memory error, undefined behaviour
// or a leak.
#include "dxfImport.h"
#include "svgImport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString drawingPath()
{
    return QDir::temp().filePath(QStringLiteral("importFuzz-%1%2").arg(getpid()).arg(QLatin1StringView(IMPORT_FUZZ_SUFFIX)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text is drawn through Qt's fonts, which need an application of the GUI kind.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = drawingPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QString reason;
    const QList<ImportedPart> parts = path.endsWith(QLatin1StringView(".svg")) ? importSvgFile(nullptr, path, &reason)
                                                                                : importDxfFile(nullptr, path, &reason);
    // A refused drawing has a reason and no parts.
    if (!reason.isEmpty() && !parts.isEmpty())
        std::abort();
    return 0;
}
