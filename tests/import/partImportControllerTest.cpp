// Row edits, selection, removal, clearing and machine-quantity rescaling of the parts library.
#include "partImportController.h"

#include "partImportFixtures.h"
#include "testClocks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace PartImportFixtures;

namespace {

// A library with one loaded row per quantity, named "p0", "p1", …
void fill(PartImportController &c, const QList<int> &quantities)
{
    // Going through restoreParts means an out-of-range quantity gets the same clamping as one read
    // from a saved job. No machine quantity is passed, so the rows count as given for machine
    // quantity 1.
    QVariantList stored;
    for (qsizetype i = 0; i < quantities.size(); ++i)
        stored.append(storedSquare(QStringLiteral("p%1").arg(i), quantities[i]));
    c.restoreParts(stored);
}

// Reads what each row holds after clamping, in row order. What was asked beyond that shows up in
// quantityCut() instead.
QList<int> quantities(const PartImportController &c)
{
    QList<int> result;
    for (const ImportedPart &p : c.records())
        result.append(p.qty);
    return result;
}

QStringList names(const PartImportController &c)
{
    QStringList result;
    for (const ImportedPart &p : c.records())
        result.append(p.name);
    return result;
}

// Follows one row through clamping at both ends. A signal is expected when the held value changes,
// not for each call.
TEST(PartImportController, quantityEditsClampToWhatARowHoldsAndIgnoreRepeats)
{
    PartImportController c;
    fill(c, {4});
    QSignalSpy changed(&c, &PartImportController::partsChanged);
    c.setQuantity(0, 0);
    EXPECT_EQ(c.records()[0].qty, 1);
    // -5 clamps to 1, which the row already holds, so the only signal so far is the one for 4
    // becoming 1.
    c.setQuantity(0, -5);
    EXPECT_EQ(c.records()[0].qty, 1);
    EXPECT_EQ(changed.count(), 1) << "the repeat of 1 emits nothing";
    c.setQuantity(0, 250000);
    EXPECT_EQ(c.records()[0].qty, 9999);
    // Neither row exists in a library of one. Both calls must be ignored, leaving the count at 2:
    // 4 to 1, then 1 to 9999.
    c.setQuantity(5, 3);
    c.setQuantity(-1, 3);
    EXPECT_EQ(changed.count(), 2);
}

TEST(PartImportController, nameAndMaterialAreTrimmed)
{
    PartImportController c;
    fill(c, {1});
    QSignalSpy changed(&c, &PartImportController::partsChanged);
    // A name that trims to nothing is refused: the old name stays and no signal goes out.
    c.setName(0, QStringLiteral("   "));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(c.records()[0].name, QStringLiteral("p0"));
    c.setName(0, QStringLiteral("  bracket  "));
    EXPECT_EQ(c.records()[0].name, QStringLiteral("bracket"));
    // Unlike setQuantity, setName does not compare with the held value, so this repeat is the
    // second signal.
    c.setName(0, QStringLiteral("bracket"));
    EXPECT_EQ(changed.count(), 2) << "an unchanged name still signals";
    c.setMaterial(0, QStringLiteral(" S235 "));
    EXPECT_EQ(c.records()[0].material, QStringLiteral("S235"));
    // A material, unlike a name, may be blanked: spaces alone trim to an empty text and replace
    // "S235".
    c.setMaterial(0, QStringLiteral(" "));
    EXPECT_TRUE(c.records()[0].material.isEmpty());
}

TEST(PartImportController, thicknessTexts)
{
    // Pairs each typed text with the number the row keeps and the text parts() shows. The unit is
    // optional and its case is ignored. A decimal comma, a negative number, zero and plain words
    // all give 0, which is shown as an empty text.
    const struct {
        const char *text;
        double stored;
        const char *shown;
    } cases[] = {
        {"3MM", 3, "3 mm"},
        {" 1.5 mm ", 1.5, "1.5 mm"},
        {"2,5 mm", 0, ""},
        {"-1", 0, ""},
        {"0", 0, ""},
        {"abc", 0, ""},
        {"0.1234567", 0.1234567, "0.123457 mm"},
    };
    PartImportController c;
    // One row serves all the cases in order, so "2,5 mm" following 1.5 also proves that an
    // unreadable text resets the thickness to 0 and does not leave the earlier value standing.
    fill(c, {1});
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.text);
        c.setThickness(0, QString::fromLatin1(tc.text));
        // The stored number keeps its full precision. Only the shown text is shortened, so
        // 0.1234567 reads "0.123457 mm" with six significant digits.
        EXPECT_DOUBLE_EQ(c.records()[0].thickness, tc.stored);
        EXPECT_EQ(c.parts()[0].toMap()[QStringLiteral("thickness")].toString(), QString::fromLatin1(tc.shown));
    }
}

TEST(PartImportController, machineQuantityRescalesRoundingHalvesUp)
{
    PartImportController c;
    fill(c, {2, 5});
    QSignalSpy machine(&c, &PartImportController::machineQuantityChanged);
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    c.setMachineQuantity(3);
    // Each row scales from its count at machine quantity 1: 2 and 5 become 6 and 15 at 3, then 4
    // and 10 at 2.
    EXPECT_EQ(quantities(c), (QList<int>{6, 15}));
    c.setMachineQuantity(2);
    EXPECT_EQ(quantities(c), (QList<int>{4, 10}));
    EXPECT_EQ(machine.count(), 2);
    // Rescaling signals the rows once for each change of machine quantity, not once for each of
    // the two rows.
    EXPECT_EQ(rows.count(), 2);
    c.setMachineQuantity(2);
    EXPECT_EQ(machine.count(), 2);

    PartImportController one;
    fill(one, {1});
    one.setMachineQuantity(3);
    // Typing 1 while the machine quantity is 3 makes "1 at 3" the new base. At machine quantity 2
    // that is 1 × 2 / 3 = 0.67, which becomes 1.
    one.setQuantity(0, 1);
    one.setMachineQuantity(2);
    EXPECT_EQ(quantities(one), QList<int>{1});
}

// Regression: machine quantity 6000 on a part of 2 made the row and the total read 12000, of
// which a job holds 9999. Rows and totals show what will be nested, the rest is counted as cut
// and told once, and a smaller machine quantity gives every row its own count again.
TEST(PartImportController, rowsHoldAtMostWhatAJobHoldsAndCountTheRestAsCut)
{
    // The steps run in order on one library, whose rows hold 2 and 1 at machine quantity 1. At
    // 6000 the first row asks for 12000 and holds 9999, so 2001 are cut and the total is 9999 +
    // 6000 = 15999. The last step returns to 3 and must give 6 and 3, which works only if the
    // clamped 9999 never became the base.
    const struct {
        int machine;
        QList<int> rows;
        int total;
        int cut;
        const char *notice;
    } steps[] = {
        {6000, {9999, 6000}, 15999, 2001,
         "Quantity set to 9999 for 1 part at machine quantity 6000 (asked: 12000; a part holds 1 "
         "to 9999)"},
        {9000, {9999, 9000}, 18999, 8001,
         "Quantity set to 9999 for 1 part at machine quantity 9000 (asked: 18000; a part holds 1 "
         "to 9999)"},
        {3, {6, 3}, 9, 0, ""},
    };
    PartImportController c;
    fill(c, {2, 1});
    for (const auto &step : steps) {
        SCOPED_TRACE(step.machine);
        // A new spy for each step counts only the notices of that step.
        QSignalSpy notices(&c, &PartImportController::noticeReported);
        c.setMachineQuantity(step.machine);
        EXPECT_EQ(quantities(c), step.rows);
        EXPECT_EQ(c.totalQuantity(), step.total);
        EXPECT_EQ(c.quantityCut(), step.cut);
        if (*step.notice == '\0') {
            EXPECT_EQ(notices.count(), 0);
        } else {
            // Has to be an ASSERT, because the next line indexes the first notice and would read
            // past an empty list.
            ASSERT_EQ(notices.count(), 1);
            EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromLatin1(step.notice));
        }
    }
    // A count typed over the limit is kept at the limit, and is no cut: the row shows it.
    c.setQuantity(0, 50000);
    EXPECT_EQ(quantities(c).first(), 9999);
    EXPECT_EQ(c.quantityCut(), 0);
}

TEST(PartImportController, machineQuantityIsClamped)
{
    PartImportController c;
    c.setMachineQuantity(0);
    EXPECT_EQ(c.machineQuantity(), 1);
    // The spies are attached after the first call, so the counts below belong to the change to
    // 12000 alone.
    QSignalSpy machine(&c, &PartImportController::machineQuantityChanged);
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    c.setMachineQuantity(12000);
    EXPECT_EQ(c.machineQuantity(), 9999);
    EXPECT_EQ(machine.count(), 1);
    EXPECT_EQ(rows.count(), 1) << "rows are marked changed also when there are none";
    // Writing through the property system must clamp as the setter does. QObject::setProperty
    // returns true only for a property the class declares, so this also fails if the property is
    // renamed.
    EXPECT_TRUE(c.setProperty("machineQuantity", -3));
    EXPECT_EQ(c.machineQuantity(), 1);
}

// A machine quantity above the range once became 9999 without a word. Whoever sets one is told
// what was kept, also when it was kept already; 0 becoming 1 is not worth a notice.
TEST(PartImportController, machineQuantityAboveTheRangeIsTold)
{
    const struct {
        int start;
        int asked;
        int kept;
        const char *notice;
    } cases[] = {
        {1, 1000000000, 9999, "Machine quantity set to 9999 (asked: 1000000000; 1 to 9999)"},
        {9999, 10000, 9999, "Machine quantity set to 9999 (asked: 10000; 1 to 9999)"},
        {4, 9999, 9999, ""},
        {4, 0, 1, ""},
        {4, -7, 1, ""},
        {4, 12, 12, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        PartImportController importer;
        // The start value is set before the spy exists, so a notice it might cause is not counted.
        // In the second case the start is already 9999: asking for 10000 changes nothing and must
        // still be told.
        importer.setMachineQuantity(c.start);
        QSignalSpy notices(&importer, &PartImportController::noticeReported);
        importer.setMachineQuantity(c.asked);
        EXPECT_EQ(importer.machineQuantity(), c.kept);
        // An empty expected text stands for no notice at all. The ASSERT also guards the indexing
        // below.
        ASSERT_EQ(notices.count(), *c.notice ? 1 : 0);
        if (*c.notice) {
            EXPECT_EQ(notices[0][0].toString(), QString::fromUtf8(c.notice));
        }
    }
}

// Rescaling 3 → 1 → 3 once turned a quantity of 7 into 6; each row now scales from the
// quantity it was given, also where a row holds less than was asked, and quantity edits on the
// way become the new base.
TEST(PartImportController, rescalingRoundTripKeepsQuantities)
{
    PartImportController c;
    // The second argument says the stored quantities were given at machine quantity 3, so 7, 1 and
    // 60000 are the bases at 3 and not at 1.
    c.restoreParts({storedSquare("a", 7), storedSquare("b", 1), storedSquare("c", 60000)}, 3);
    c.setMachineQuantity(1);
    // From 3 down to 1: 7 / 3 = 2.33 gives 2, 1 / 3 = 0.33 is raised to the minimum of 1, and
    // 60000 / 3 = 20000 is held at 9999 with 10001 cut.
    EXPECT_EQ(quantities(c), (QList<int>{2, 1, 9999}));
    EXPECT_EQ(c.quantityCut(), 10001);
    c.setMachineQuantity(3);
    // Back at 3, the first row is 7 again and not 2 × 3 = 6. The third asks for its full 60000
    // again, of which 50001 are cut.
    EXPECT_EQ(quantities(c), (QList<int>{7, 1, 9999}));
    EXPECT_EQ(c.quantityCut(), 50001);
    c.setMachineQuantity(9999);
    // The factor is 9999 / 3 = 3333, so the second row's 1 becomes 3333 while the first asks for
    // 23331 and is held at 9999.
    EXPECT_EQ(quantities(c), (QList<int>{9999, 3333, 9999}));
    // The edit replaces the base 7 at 3 with 10 at 9999. At machine quantity 3 that is about
    // 0.003, raised to 1, and going back to 9999 gives 10 again.
    c.setQuantity(0, 10);
    c.setMachineQuantity(3);
    EXPECT_EQ(quantities(c), (QList<int>{1, 1, 9999}));
    c.setMachineQuantity(9999);
    EXPECT_EQ(quantities(c)[0], 10);
}

TEST(PartImportController, removePartsTakesEachValidRowOnceHighestFirst)
{
    PartImportController c;
    fill(c, {1, 1, 1, 1, 1});
    QSignalSpy changed(&c, &PartImportController::partsChanged);
    // Rows 3 and 1 are the valid distinct entries, hence 2. The text "x" is skipped and not read
    // as row 0, or "p0" would be gone. Order matters: taking row 1 first would move "p3" to row 2,
    // and removing row 3 would then take "p4".
    EXPECT_EQ(c.removeParts(QVariantList{3, QStringLiteral("x"), 3, 1, 99}), 2);
    EXPECT_EQ(names(c), (QStringList{"p0", "p2", "p4"}));
    // The selection flags run parallel to the rows, so they must shrink with them.
    EXPECT_EQ(c.selectedFlags().size(), 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c.removeParts(QVariantList{}), 0);
    // Three rows are left, so 3 is one past the end. A call that removes nothing returns 0 and
    // does not signal.
    EXPECT_EQ(c.removeParts(QVariantList{-1, 3}), 0);
    EXPECT_EQ(changed.count(), 1);
    c.removePart(0);
    c.removePart(7);
    EXPECT_EQ(names(c), (QStringList{"p2", "p4"}));
    EXPECT_EQ(changed.count(), 2);
}

TEST(PartImportController, selectionAndTotalsSkipFailedRows)
{
    PartImportController c;
    c.restoreParts({storedSquare("a", 3), storedFailed("broken", 50), storedSquare("b", 4)});
    EXPECT_EQ(c.failedCount(), 1);
    EXPECT_EQ(c.loadedCount(), 2);
    EXPECT_EQ(c.selectedCount(), 3) << "restored rows come back checked, failed included";
    // The total is 3 + 4. The failed row's 50 stays out even though that row is checked.
    EXPECT_EQ(c.totalQuantity(), 7);

    QSignalSpy changed(&c, &PartImportController::partsChanged);
    // Selecting all leaves out failed rows and even unchecks one that was checked. That is a
    // change, so it signals once, and the repeat below does not.
    c.setAllSelected(true);
    EXPECT_EQ(c.selectedFlags(), (QList<bool>{true, false, true}));
    c.setAllSelected(true);
    EXPECT_EQ(changed.count(), 1);
    c.setSelected(2, false);
    EXPECT_EQ(c.totalQuantity(), 3);
    c.setSelected(2, false);
    c.setSelected(3, true);
    EXPECT_EQ(changed.count(), 2);
    // Rows may arrive as numeric texts; "y" and the missing row 9 are skipped. Row 1 has failed
    // and can still be checked when named here, unlike with setAllSelected, but the total stays 7.
    // The whole list gives one signal.
    c.setSelectedRows(QVariantList{QStringLiteral("2"), QStringLiteral("y"), 9, 1}, true);
    EXPECT_EQ(c.selectedFlags(), (QList<bool>{true, true, true}));
    EXPECT_EQ(c.totalQuantity(), 7);
    EXPECT_EQ(changed.count(), 3);
    c.setAllSelected(false);
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_EQ(c.totalQuantity(), 0);
}

TEST(PartImportController, quantityCutStopsAtIntMaximum)
{
    PartImportController c;
    // The rows hold 9999 + 9999 + 5 = 20003. Each of the first two is cut by 2147473648, so the
    // sum of 4294947296 does not fit an int and must stop at its maximum instead of wrapping
    // round.
    fill(c, {2147483647, 2147483647, 5});
    EXPECT_EQ(c.totalQuantity(), 20003);
    EXPECT_EQ(c.quantityCut(), 2147483647);
}

TEST(PartImportController, stockFillsOnlyBlankFields)
{
    PartImportController c;
    fill(c, {1, 1});
    // Leaves each row with a different blank field: row 0 lacks a thickness, row 1 a material.
    c.setMaterial(0, QStringLiteral("Alu"));
    c.setThickness(1, QStringLiteral("4"));
    QSignalSpy changed(&c, &PartImportController::partsChanged);
    // A material of spaces and a thickness of 0 both count as nothing to fill with, so no row
    // changes and no signal is sent.
    c.fillBlankStock(QStringLiteral("  "), 0);
    EXPECT_EQ(changed.count(), 0);
    c.fillBlankStock(QStringLiteral(" Steel "), 2);
    EXPECT_EQ(c.records()[0].material, QStringLiteral("Alu"));
    EXPECT_EQ(c.records()[0].thickness, 2.0);
    EXPECT_EQ(c.records()[1].material, QStringLiteral("Steel"));
    EXPECT_EQ(c.records()[1].thickness, 4.0);
    EXPECT_EQ(changed.count(), 1);
    // Sets the stock for rows imported later; rows already in the library are not signalled as
    // changed.
    c.setImportStock(QStringLiteral("Steel"), -1);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PartImportController, clearResetsMachineQuantityOnlyWhenRowsGo)
{
    PartImportController c;
    c.setMachineQuantity(4);
    QSignalSpy machine(&c, &PartImportController::machineQuantityChanged);
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    // With no rows to remove, clear() does nothing at all, so a machine quantity chosen before the
    // first import survives it.
    c.clear();
    EXPECT_EQ(c.machineQuantity(), 4);
    EXPECT_EQ(machine.count(), 0);
    EXPECT_EQ(rows.count(), 0);

    // Restores at the machine quantity already set. The machine spy is not reset, so its count of
    // 1 below is the fall from 4 to 1 in clear().
    c.restoreParts({storedSquare("a")}, 4);
    rows.clear();
    c.clear();
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.machineQuantity(), 1);
    EXPECT_EQ(machine.count(), 1);
    EXPECT_EQ(rows.count(), 1);
}

// Regression: a file imported again added its parts a second time without a word. They are
// still added, beside the first ones, and the notice names the file: read again by path, twice
// in one batch, or after the library came back from a job, whose rows keep only the file's name.
TEST(PartImportController, aFileReadAgainIsAddedAndTold)
{
    QTemporaryDir dir;
    // Writes a small drawing into the temporary folder and returns its path. The file is closed
    // when the lambda ends, so its content is on disk before an import reads it.
    const auto drawing = [&dir](const QString &name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Sized, so that the drawing has nothing to say of itself.
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8mm\" height=\"9mm\" viewBox=\"0 0 8 9\">"
                   "<rect width=\"8\" height=\"9\"/></svg>");
        return file.fileName();
    };
    const QString plate = drawing(QStringLiteral("plate.svg"));
    const QString other = drawing(QStringLiteral("other.svg"));
    PartImportController c;
    QSignalSpy notices(&c, &PartImportController::noticeReported);
    // Returns the notices since the last call and empties the spy, so each check below sees only
    // what its own step reported.
    const auto told = [&notices] {
        QStringList texts;
        for (const QList<QVariant> &notice : std::as_const(notices))
            texts.append(notice.first().toString());
        notices.clear();
        return texts;
    };
    const QString again = QStringLiteral("Read again, already in the library: \u201Cplate.svg\u201D \u2014 the parts "
                                         "were added as new rows beside those already there; remove the "
                                         "rows you do not want.");

    ASSERT_EQ(c.importFile(plate), 1);
    EXPECT_EQ(told(), QStringList());
    ASSERT_EQ(c.importFile(plate), 1);
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(told(), QStringList{again});

    // importFiles reads on a thread of its own and reports through the event loop, so the spy is
    // attached before the batch starts and wait() lets the result arrive.
    QSignalSpy finished(&c, &PartImportController::importFinished);
    c.clear();
    ASSERT_EQ(c.importFiles(QStringList{other, plate, plate}), 3);
    ASSERT_TRUE(finished.wait(kEventuallyMs));
    EXPECT_EQ(c.count(), 3);
    // The batch names plate.svg twice, which gives two rows but one notice with the name in it
    // once.
    EXPECT_EQ(told(), QStringList{again});

    // Builds a row as a job brings it back, with a file name but no path, so the repeat can be
    // recognised by name alone.
    QVariantMap stored = storedSquare(QStringLiteral("plate"));
    stored.insert(QStringLiteral("fileName"), QStringLiteral("plate.svg"));
    c.restoreParts({stored});
    // other.svg was part of the batch above. No notice here shows that restoreParts replaced those
    // rows and did not add to them.
    ASSERT_EQ(c.importFile(other), 1);
    EXPECT_EQ(told(), QStringList());
    ASSERT_EQ(c.importFile(plate), 1);
    EXPECT_EQ(told(), QStringList{again});
}

TEST(PartImportController, fileUrlsBecomeLocalPaths)
{
    EXPECT_EQ(fileUrlToLocalPath(QStringLiteral("file:///tmp/a%20b.dxf")), QStringLiteral("/tmp/a b.dxf"));
    EXPECT_EQ(fileUrlToLocalPath(QStringLiteral("/tmp/a.dxf")), QStringLiteral("/tmp/a.dxf"));
    EXPECT_EQ(fileUrlToLocalPath(QStringLiteral("FILE:///tmp/a.dxf")), QStringLiteral("FILE:///tmp/a.dxf"));
}

// Part and file names come from drawings and saved jobs; they are stored as text only and
// never used to build a path or touch the file system.
TEST(PartImportController, outsideNamesNeverReachTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    // Relative paths resolve against the working directory. Moving it to an empty folder makes a
    // file created from one of these names show up in the listings below.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString hostile = QStringLiteral("../evil; rm -rf x $(touch pwned)");
    PartImportController c;
    c.restoreParts({storedSquare(hostile), storedFailed(hostile)});
    c.setName(0, QStringLiteral("./") + hostile);
    c.loadDemoJob(QVariantMap{{QStringLiteral("name"), hostile},
                              {QStringLiteral("parts"), QVariantList{storedSquare(hostile)}}});
    c.parts();
    // The name lacks the "./" given by setName, so this is the row of the demo job, which replaced
    // the restored ones.
    EXPECT_EQ(c.records()[0].name, hostile);
    EXPECT_EQ(c.records()[0].fileName, hostile);
    EXPECT_TRUE(c.records()[0].filePath.isEmpty());
    // Hidden entries are listed too, so a dot file would also fail the check. The next line looks
    // one level up, where the leading "../" would lead.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/..")).entryList({QStringLiteral("evil*")}).isEmpty());
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
}

TEST(PartImportController, interfaceOrderSeenByTheInterface)
{
    const QMetaObject &meta = PartImportController::staticMetaObject;
    EXPECT_STREQ(meta.className(), "PartImportController");
    // Signatures in the order the meta-object lists them, signals first. restoreParts appears
    // twice because its last parameter has a default value, for which Qt registers a second,
    // shorter signature.
    const QStringList expectedMethods{
        "partsChanged()", "rowsEdited(int,int,QStringList)", "machineQuantityChanged()",
        "importFailed(QString,QString)", "importFinished(int,int)", "importProgressChanged()",
        "noticeReported(QString)", "part(int)", "rowValues(QString)", "restoreParts(QVariantList,int)",
        "restoreParts(QVariantList)", "importFile(QString)", "importFiles(QVariant)", "cancelImport()",
        "setQuantity(int,int)", "setName(int,QString)", "setMaterial(int,QString)",
        "setThickness(int,QString)", "fillBlankStock(QString,double)", "setImportStock(QString,double)",
        "setSelected(int,bool)", "setAllSelected(bool)", "setSelectedRows(QVariant,bool)",
        "removePart(int)", "removeParts(QVariant)", "clear()", "loadDemoJob(QVariant)",
        "setMachineQuantity(int)"};
    QStringList methods;
    // Starting at methodOffset() skips what is inherited from QObject. The lists are compared
    // whole, so adding, renaming or reordering a method, or changing a parameter type, means
    // updating the expected list as well.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.append(QString::fromLatin1(meta.method(i).methodSignature()));
    EXPECT_EQ(methods, expectedMethods);
    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties.append(QString::fromLatin1(meta.property(i).name()));
    EXPECT_EQ(properties, (QStringList{"parts", "count", "loadedCount", "issuesCount", "failedCount",
                                       "selectedCount", "machineQuantity", "totalQuantity", "quantityCut", "importing",
                                       "importDone", "importTotal", "importCurrentFile"}));
}

} // namespace
