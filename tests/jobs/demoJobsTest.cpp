// The DemoJobs singleton as the program creates it: a fresh QML engine per case with the
// catalogue and build date published by hand, so that both can be missing or broken.
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Probe object through which the C++ side reaches the singleton. The bracket lookup DemoJobs[name]
// lets one helper call whichever function a table row names, and callAt picks the job inside QML,
// so that job reaches the function without a round trip through C++.
const char *const kProbe = R"(
import QtQuick
import "qrc:/theme"
QtObject {
    readonly property var jobs: DemoJobs.jobs
    function call(name, job) { return DemoJobs[name](job) }
    function callAt(name, index) { return DemoJobs[name](DemoJobs.jobs[index]) }
}
)";

class DemoJobsTest : public ::testing::Test
{
protected:
    // Publishes the given context properties (an invalid QVariant leaves one out).
    QObject *load(const QVariant &catalogue, const QVariant &buildDate)
    {
        // A QML singleton lives as long as its engine, so a new engine makes DemoJobs evaluate
        // again against the properties set below. They have to be set before create(), which runs
        // the probe's bindings.
        m_engine = std::make_unique<QQmlEngine>();
        // Validity here is that of the QVariant, not of its content: QVariant() is left out,
        // whereas QVariant::fromValue(nullptr) is valid and gets published as null.
        if (catalogue.isValid())
            m_engine->rootContext()->setContextProperty("demoJobCatalogue", catalogue);
        // An invalid QDate still makes a valid QVariant, so QDate() is published and differs from
        // leaving the property out.
        if (buildDate.isValid())
            m_engine->rootContext()->setContextProperty("appBuildDate", buildDate);
        QQmlComponent component(m_engine.get());
        // The source comes from kProbe; the URL only serves as the base for relative references
        // and as the name in error messages.
        component.setData(kProbe, QUrl(QStringLiteral("qrc:/demoJobsProbe.qml")));
        m_probe.reset(component.create());
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with
        // a result. Callers wrap load() in ASSERT_TRUE to stop on null.
        EXPECT_TRUE(m_probe) << component.errorString().toStdString();
        return m_probe.get();
    }

    QVariant call(const char *name, const QVariant &job)
    {
        QVariant result;
        // Untyped QML functions take and return QVariant, so the name and the job must both be
        // passed as QVariant for the signature to match.
        QMetaObject::invokeMethod(m_probe.get(), "call", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, QString::fromLatin1(name)), Q_ARG(QVariant, job));
        return result;
    }

    QVariant callAt(const char *name, int index)
    {
        QVariant result;
        QMetaObject::invokeMethod(m_probe.get(), "callAt", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, QString::fromLatin1(name)), Q_ARG(QVariant, index));
        return result;
    }

    // The catalogue from the program's resources. A file that cannot be opened or parsed gives an
    // empty list, which the size check of the shipped-jobs case then reports.
    static QVariantList shipped()
    {
        QFile file(QStringLiteral(":/data/demo-jobs.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array().toVariantList();
    }

    // Declared before m_probe so that at the end of a case the probe is destroyed first, while its
    // engine still exists.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_probe;
};

// The values are QVariants so that a case can put text such as "wide" where a number belongs.
QVariantMap sheet(const QVariant &width, const QVariant &height, const QVariant &material,
                  const QVariant &thickness, bool isDefault)
{
    return {{"width", width}, {"height", height}, {"material", material},
            {"thickness", thickness}, {"isDefault", isDefault}};
}

} // namespace

// The figures mirror the shipped catalogue, so a change to its parts or sheets has to be carried
// over into the rows.
TEST_F(DemoJobsTest, shippedJobsDescribeThemselves)
{
    ASSERT_TRUE(load(shipped(), QDate(2026, 9, 29)));
    // Fatal, since the rows below index jobs 0 and 1.
    ASSERT_EQ(m_probe->property("jobs").toList().size(), 2);
    const struct {
        int job;
        int quantity;
        int types;
        const char *typesText;
    } rows[] = {{0, 225, 7, "7 part types"}, {1, 700, 40, "40 part types"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.job);
        EXPECT_EQ(callAt("totalQuantity", row.job).toInt(), row.quantity);
        EXPECT_EQ(callAt("partTypeCount", row.job).toInt(), row.types);
        EXPECT_EQ(callAt("partTypesText", row.job).toString(), row.typesText);
        // With neither material nor thickness known, the summary line shrinks to the size alone,
        // written without the spaces that sheetSizeText puts around the ×.
        EXPECT_EQ(callAt("summaryLine", row.job).toString(), QStringLiteral("3000×1500"));
        EXPECT_EQ(callAt("sheetSizeText", row.job).toString(), QStringLiteral("3000 × 1500"));
        EXPECT_EQ(callAt("materialText", row.job).toString(), QStringLiteral("—"));
        EXPECT_EQ(callAt("thicknessText", row.job).toString(), QStringLiteral("—"));
        EXPECT_EQ(callAt("modifiedText", row.job).toString(), QStringLiteral("Modified 29 Sep 2026"));
        EXPECT_EQ(callAt("defaultSheet", row.job).toMap().value("name").toString(), "Sheet 1");
    }
}

TEST_F(DemoJobsTest, missingOrBrokenContextGivesNoJobsAndNoDate)
{
    // A null `modified` marks the row whose date depends on the day of the run, so only its prefix
    // can be checked.
    const struct {
        const char *tag;
        QVariant catalogue;
        QVariant buildDate;
        const char *modified;
    } rows[] = {
        {"nothing published", QVariant(), QVariant(), nullptr},
        {"invalid build date", QVariantList(), QDate(), "—"},
        {"null catalogue", QVariant::fromValue(nullptr), QDate(2026, 1, 5), "Modified 5 Jan 2026"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tag);
        ASSERT_TRUE(load(row.catalogue, row.buildDate));
        EXPECT_EQ(m_probe->property("jobs").toList().size(), 0);
        // An empty job is enough here: the expected dates follow the published build date.
        const QString modified = call("modifiedText", QVariant()).toString();
        if (row.modified)
            EXPECT_EQ(modified, QString::fromUtf8(row.modified));
        else  // falls back on the current date
            EXPECT_TRUE(modified.startsWith("Modified ")) << modified.toStdString();
    }
}

// The fall-backs of the text functions over hand-made jobs.
TEST_F(DemoJobsTest, textsFallBackAsTheCatalogueAllows)
{
    ASSERT_TRUE(load(QVariantList(), QDate(2026, 9, 29)));
    // The first part has a blank material and a zero thickness, so both are taken from the second:
    // " Steel " is trimmed and the text "2" counts as a number. "Alu" and 3 show that later parts
    // do not override it.
    const QVariantList steelParts{QVariantMap{{"material", "  "}, {"thickness", 0}, {"qty", 0}},
                                  QVariantMap{{"material", " Steel "}, {"thickness", "2"}},
                                  QVariantMap{{"material", "Alu"}, {"thickness", 3}, {"qty", 4}}};
    const QVariantMap noSheets{{"parts", steelParts}};
    // Neither sheet is the default, so the first one counts. Its width of 2500.5 stays as it is in
    // the size text but becomes 2501 in the summary line.
    const QVariantMap noDefault{
        {"parts", QVariantList{QVariantMap{{"qty", 2}}}},
        {"sheets", QVariantList{sheet(2500.5, 1250, "Mild Steel", 1.5, false),
                                sheet(3000, 1500, "Copper", 4, false)}}};
    // The default flag beats the order: Brass comes first but is passed over. The default's blank
    // material and zero thickness give way to the parts' Steel and 2 mm, and its zero height
    // blanks the size text, though the summary line still prints 1000×0.
    const QVariantMap blankDefault{
        {"parts", steelParts},
        {"sheets", QVariantList{sheet(3000, 1500, "Brass", 5, false),
                                sheet(1000, 0, " ", 0, true)}}};
    const QVariantMap textWidth{
        {"sheets", QVariantList{sheet("wide", 1500, "", "thick", true)}}};

    const struct {
        const char *tag;
        QVariant job;
        const char *function;
        QVariant expected;
    } rows[] = {
        {"no sheets: material from parts", noSheets, "materialText", "Steel"},
        {"no sheets: thickness from parts", noSheets, "thicknessText", "2 mm"},
        {"no sheets: size", noSheets, "sheetSizeText", "—"},
        {"no sheets: summary line", noSheets, "summaryLine", ""},
        {"qty 0 and missing count one", noSheets, "totalQuantity", 1 + 1 + 4},
        {"first sheet without a default", noDefault, "materialText", "Mild Steel"},
        {"1.5 mm", noDefault, "thicknessText", "1.5 mm"},
        {"unrounded size", noDefault, "sheetSizeText", "2500.5 × 1250"},
        {"rounded summary line", noDefault, "summaryLine", "Mild Steel · 1.5 mm · 2501×1250"},
        {"one part type", noDefault, "partTypesText", "1 part type"},
        {"blank default material", blankDefault, "materialText", "Steel"},
        {"default sheet without height", blankDefault, "sheetSizeText", "—"},
        {"part thickness behind a sheet of 0", blankDefault, "thicknessText", "2 mm"},
        {"summary line with parts' stock", blankDefault, "summaryLine", "Steel · 2 mm · 1000×0"},
        {"text that is no number", textWidth, "sheetSizeText", "—"},
        {"text thickness", textWidth, "thicknessText", "—"},
        {"missing job: types", QVariant(), "partTypesText", "0 part types"},
        {"missing job: quantity", QVariant(), "totalQuantity", 0},
        {"missing job: sheet", QVariant(), "defaultSheet", QVariant()},
        {"missing job: material", QVariant(), "materialText", "—"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tag);
        const QVariant result = call(row.function, row.job);
        // The type of `expected` picks the comparison: an int compares as a number, whichever
        // numeric type QML returns, and an invalid QVariant accepts either null or undefined.
        if (row.expected.typeId() == QMetaType::Int)
            EXPECT_EQ(result.toInt(), row.expected.toInt());
        else if (!row.expected.isValid())
            EXPECT_TRUE(result.isNull() || !result.isValid()) << result.toString().toStdString();
        else
            EXPECT_EQ(result.toString(), row.expected.toString());
    }
}
