// Regression mode: option rules, the folder argument and the drawing list of a folder.
#include "regressionMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds fixed argument lists and small temporary folders to the functions that read the mode's
// command line and find its drawings; no run is started. The option and folder-argument tests go
// through tables of cases, with a trace that identifies the case that fails. args() puts the
// program name, the switch and a folder ahead of the options, so those under test start at index
// 3. The last two tests work on real paths, because the listing depends on what is on disk.
QStringList args(std::initializer_list<const char *> tail)
{
    QStringList list{QStringLiteral("orbelant"), QStringLiteral("--regression-dxf"),
                     QStringLiteral("drawings")};
    for (const char *arg : tail)
        list.append(QString::fromUtf8(arg));
    return list;
}

} // namespace

TEST(RegressionOptions, valuesFollowTheFirstOccurrenceAndFallBackPastTheEnd)
{
    struct Case {
        const char *name;
        QStringList arguments;
        double width, height, spacing, margin;
    };
    // A value is whatever argument follows the name, even another option. In "--sheet --spacing 3"
    // the width is read from "--spacing", which is no number and gives 0, and the height from the
    // 3; --spacing then finds the same 3 for itself. A default applies when the name is absent or
    // the list ends too early.
    const Case cases[] = {
        {"defaults", args({}), 3000, 1500, 5, 0},
        {"sheet width only at the end", args({"--sheet", "2500"}), 2500, 1500, 5, 0},
        {"sheet and settings", args({"--sheet", "2000", "1000", "--spacing", "3", "--margin",
                                     "2.5"}),
         2000, 1000, 3, 2.5},
        {"option name taken as a value", args({"--sheet", "--spacing", "3"}), 0, 3, 3, 0},
        {"text that is no number reads 0", args({"--spacing", "abc"}), 3000, 1500, 0, 0},
        {"first occurrence wins", args({"--spacing", "2", "--spacing", "9"}), 3000, 1500, 2, 0},
        {"names are case-sensitive", args({"--Sheet", "100", "100", "--SPACING", "1"}), 3000,
         1500, 5, 0},
        {"no range checks of its own", args({"--margin", "-4"}), 3000, 1500, 5, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RegressionOptions options = parseRegressionOptions(c.arguments);
        EXPECT_EQ(options.sheetWidth, c.width);
        EXPECT_EQ(options.sheetHeight, c.height);
        EXPECT_EQ(options.spacing, c.spacing);
        EXPECT_EQ(options.margin, c.margin);
    }
}

TEST(RegressionOptions, machineQuantityIsTruncatedAndAppliedOnlyAboveOne)
{
    struct Case {
        QStringList arguments;
        std::optional<int> quantity;
    };
    // The fraction is dropped before the comparison with one: 1.99 becomes 1 and yields nothing,
    // 2.7 becomes 2. Text reads as 0 and yields nothing either.
    const Case cases[] = {
        {args({}), std::nullopt},
        {args({"--machine-qty", "1"}), std::nullopt},
        {args({"--machine-qty", "0.9"}), std::nullopt},
        {args({"--machine-qty", "1.99"}), std::nullopt},
        {args({"--machine-qty", "2.7"}), 2},
        {args({"--machine-qty", "-5"}), std::nullopt},
        {args({"--machine-qty", "abc"}), std::nullopt},
        {args({"--machine-qty"}), std::nullopt},
        // Far beyond the integer range: capped, the importer clamps to its own limit.
        {args({"--machine-qty", "1e12"}), 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(parseRegressionOptions(c.arguments).machineQuantity, c.quantity);
    }
}

TEST(RegressionFolderArgument, isTheArgumentAfterTheFirstSwitch)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> folder;
    };
    const QString prog = QStringLiteral("orbelant");
    const QString sw = QStringLiteral("--regression-dxf");
    // The argument after the switch is taken as it stands, so even --sheet can be a folder; a
    // switch at the very end yields none.
    const Case cases[] = {
        {{prog}, std::nullopt},
        {{prog, sw}, std::nullopt},
        {{prog, sw, QStringLiteral("first"), sw, QStringLiteral("second")},
         QStringLiteral("first")},
        {{prog, QStringLiteral("--sheet"), sw, QStringLiteral("--sheet")},
         QStringLiteral("--sheet")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(regressionFolderArgument(c.arguments), c.folder);
    }
}

TEST(RegressionDrawings, listsVisibleDxfAndSvgFilesInCaseSensitiveNameOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Suffixes match in any letter case, but d.dxf.bak ends in bak and drops out. The files stay
    // empty, as the listing does not need their content.
    for (const char *name : {"a.DXF", "B.svg", "notes.txt", ".hidden.dxf", "c.Svg", "d.dxf.bak"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A directory with a fitting suffix must not pass for a drawing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.dxf")));

    const QStringList expected{dir.filePath(QStringLiteral("B.svg")),
                               dir.filePath(QStringLiteral("a.DXF")),
                               dir.filePath(QStringLiteral("c.Svg"))};
    EXPECT_EQ(listRegressionDrawings(dir.path()), expected);
}

TEST(RegressionDrawings, missingFolderListsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing folder looks the same to the caller as one without drawings: an empty list, not an
    // error.
    EXPECT_TRUE(listRegressionDrawings(dir.filePath(QStringLiteral("absent"))).isEmpty());
}
