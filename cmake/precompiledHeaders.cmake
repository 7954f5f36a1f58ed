# Precompiled headers. Nearly all of a translation unit's compile time goes into parsing the
# Qt and standard library headers, the same for every file; with precompiled headers each
# target parses them once. Only headers from outside the repository go in (plus the tests'
# printers, which every test file includes anyway), so editing project code never rebuilds
# them and a one-line edit still recompiles one file.
#
# Off by default when the compiler runs through ccache: ccache does not cache compiles that use
# a precompiled header unless told to be sloppy about it, and a warm cache beats them.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_orbelant_pch_default OFF)
else()
  set(_orbelant_pch_default ON)
endif()
option(ORBELANT_PRECOMPILED_HEADERS "Precompile the Qt, standard and GoogleTest headers"
  ${_orbelant_pch_default})

# The back end and everything that links only the back end (program, benchmarks).
set(ORBELANT_PCH_CORE_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <limits> <memory> <numbers>
  <optional> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QElapsedTimer> <QFile>
  <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
  <QLocale> <QMap> <QObject> <QPointer> <QRegularExpression> <QSaveFile> <QSet> <QString>
  <QStringList> <QThread> <QTimer> <QUrl> <QVariant> <QVariantList> <QVariantMap>
  <QFont> <QFontMetricsF> <QLineF> <QPainter> <QPainterPath> <QPointF> <QPolygonF> <QRectF>
  <QSizeF> <QTransform>
  <clipper.hpp>)

# The tests: their printers first (as the force-include had them), then the above and the
# test frame's own headers.
set(ORBELANT_PCH_TEST_HEADERS
  ${PROJECT_SOURCE_DIR}/tests/support/qtGtestPrinters.h
  ${ORBELANT_PCH_CORE_HEADERS}
  <random> <stdexcept> <thread>
  <QProcess> <QSettings> <QSignalSpy> <QStandardPaths> <QTemporaryDir> <QTextStream>
  <gtest/gtest.h>)

# orbelant_use_core_pch(<target>): compiles <target> with the back end's precompiled header.
# The target must be compiled with the back end's flags (it links orbelant_core and adds no
# options of its own but the warnings).
function(orbelant_use_core_pch target)
  if(ORBELANT_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM orbelant_core)
  endif()
endfunction()
