// Regression mode: the JSON summary line built from a result view.
#include "regressionMode.h"

#include "nestingController.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Makes a group holding nothing but its contour, a flat list of alternating x and y values.
QVariantMap group(const QVariantList &contour)
{
    return {{QStringLiteral("contour"), contour}};
}

} // namespace

// The box spans all contours of the sheet. x runs from 5 to 25.5 and y from 2 to 35, which gives
// the origin 5, 2, the extent 20.5 and the height 33. The unpaired 999 is left out.
TEST(RegressionSummary, oneLineWithSortedKeysShortestNumbersAndContourExtents)
{
    const QVariantMap mix{{QStringLiteral("partId"), QStringLiteral("p1")},
                          {QStringLiteral("name"), QStringLiteral("Bracket")},
                          {QStringLiteral("key"), QStringLiteral("k1")},
                          {QStringLiteral("count"), 2},
                          {QStringLiteral("nested"), 2},
                          {QStringLiteral("requested"), 3}};
    // The numbers are picked for their printing: 0.1 + 0.2 needs 17 digits to be read back
    // exactly, 1.0 / 3.0 needs 16, and 3000.0 must appear without a decimal point.
    const QVariantMap sheet{
        {QStringLiteral("index"), 1},
        {QStringLiteral("name"), QStringLiteral("Sheet 1")},
        {QStringLiteral("width"), 3000.0},
        {QStringLiteral("height"), 0.1 + 0.2},
        {QStringLiteral("parts"), 2},
        {QStringLiteral("utilization"), 1.0 / 3.0},
        {QStringLiteral("partMix"), QVariantList{mix}},
        // The second contour has five numbers: a trailing 999 read as x would widen the box.
        {QStringLiteral("groups"),
         QVariantList{group({5.0, 2.0, 10.0, 2.0, 10.0, 7.0}),
                      group({20.0, 30.0, 25.5, 35.0, 999.0})}},
    };
    // Compared byte for byte, so the key order, the missing spaces and the single line end are all
    // part of the format.
    const QByteArray expected =
        "{\"sheets\":[{\"height\":0.30000000000000004,\"index\":1,\"name\":\"Sheet 1\","
        "\"nestExtent\":20.5,\"nestHeight\":33,\"nestOriginX\":5,\"nestOriginY\":2,"
        "\"partMix\":[{\"count\":2,\"key\":\"k1\",\"name\":\"Bracket\",\"nested\":2,"
        "\"partId\":\"p1\",\"requested\":3}],\"parts\":2,\"utilization\":0.3333333333333333,"
        "\"width\":3000}],\"summary\":\"Placed 2 / 3 parts across 1 sheet\"}\n";
    EXPECT_EQ(regressionSummaryLine(QStringLiteral("Placed 2 / 3 parts across 1 sheet"),
                                    {sheet}),
              expected);
}

// Neither an empty contour nor a lone number makes a point, so the four box values must fall back
// to 0 instead of leftover start values of a minimum search. JSON has no infinity or NaN, so both
// become null.
TEST(RegressionSummary, sheetWithoutContourPointsAndNonFiniteValues)
{
    const QVariantMap sheet{
        {QStringLiteral("index"), 2},
        {QStringLiteral("width"), std::numeric_limits<double>::infinity()},
        {QStringLiteral("height"), 1500.0},
        {QStringLiteral("parts"), 0},
        {QStringLiteral("utilization"), std::nan("")},
        {QStringLiteral("groups"), QVariantList{group({}), group({7.0})}},
    };
    // "name" and "partMix" are absent from the entry.
    const QByteArray expected =
        "{\"sheets\":[{\"height\":1500,\"index\":2,\"name\":null,\"nestExtent\":0,"
        "\"nestHeight\":0,\"nestOriginX\":0,\"nestOriginY\":0,\"partMix\":[],\"parts\":0,"
        "\"utilization\":null,\"width\":null}],\"summary\":\"\"}\n";
    // A null QString must still come out as an empty JSON string, not as null.
    EXPECT_EQ(regressionSummaryLine(QString(), {sheet}), expected);
}

TEST(RegressionSummary, resultWithoutSheetsExitsWithFour)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    // The settings path has to be redirected before the controller is built, because setPath does
    // not affect QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    NestingController controller;

    // The summary text is pasted in unescaped, so this comparison holds only while that text has
    // no character that JSON must escape.
    EXPECT_EQ(regressionSummaryLine(controller.resultSummary(), controller.resultSheets()),
              "{\"sheets\":[],\"summary\":\"" + controller.resultSummary().toUtf8() + "\"}\n");
    // The call is queued so that it runs inside exec(): a request to quit made before the event
    // loop starts has no effect, and exec() would then not return.
    QTimer::singleShot(0, &controller, [&controller] { writeRegressionSummary(controller); });
    // The capture has to begin before exec(), since the line is written while the loop runs.
    testing::internal::CaptureStdout();
    const int code = QCoreApplication::exec();
    const std::string out = testing::internal::GetCapturedStdout();
    // The exit code arrives as the return value of exec(), so this also shows that writing the
    // summary ends the event loop.
    EXPECT_EQ(code, RegressionNoSheets);
    EXPECT_EQ(out, regressionSummaryLine(controller.resultSummary(), {}).toStdString());
}
