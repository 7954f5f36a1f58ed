// The parts list in an engine of its own: without any importer published, over a recording
// stand-in that counts the reads of its row list and the calls it gets, and over the real
// importer filled from a saved job's part maps.
#include "messageCapture.h"
#include "partImportController.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace {

// In a window of its own, as in the program: the dialogs open on the window's overlay.
const char *const kListSource = R"(
import QtQuick
import "qrc:/widgets"
Window {
    width: 1300
    height: 800
    readonly property Item list: list
    PartList { id: list; width: 1200 }
}
)";

// An importer that hands out a fixed row list, counting every read of it, and records the
// calls the list makes.
class RecordingImporter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(int count READ count NOTIFY partsChanged)

public:
    QVariantList parts()
    {
        ++reads;
        return rows;
    }
    int count() const { return int(rows.size()); }

    Q_INVOKABLE void setSelectedRows(const QVariant &list, bool selected)
    {
        calls << QStringLiteral("setSelectedRows %1 %2").arg(joined(list)).arg(selected);
    }
    Q_INVOKABLE void setSelected(int row, bool selected)
    {
        calls << QStringLiteral("setSelected %1 %2").arg(row).arg(selected);
    }
    Q_INVOKABLE int removeParts(const QVariant &list)
    {
        calls << QStringLiteral("removeParts %1").arg(joined(list));
        return 0;
    }
    Q_INVOKABLE void removePart(int row) { calls << QStringLiteral("removePart %1").arg(row); }

    static QString joined(const QVariant &list)
    {
        QStringList texts;
        for (const QVariant &v : list.toList())
            texts << QString::number(v.toInt());
        return texts.join(',');
    }

    QVariantList rows;
    int reads = 0;
    QStringList calls;

signals:
    void partsChanged();
};

QVariantMap row(const QString &id, const QString &name, const QString &status, bool selected)
{
    return {{"partId", id}, {"name", name}, {"fileName", name + ".dxf"}, {"partStatus", status},
            {"qty", 1}, {"selected", selected}};
}

class PartListEngineTest : public ::testing::Test
{
protected:
    // Creates the list in a new engine; `importer` unset leaves the context property out.
    QObject *load(std::optional<QVariant> importer)
    {
        m_engine = std::make_unique<QQmlEngine>();
        if (importer)
            m_engine->rootContext()->setContextProperty(QStringLiteral("partImporter"), *importer);
        QQmlComponent component(m_engine.get());
        component.setData(kListSource, QUrl(QStringLiteral("qrc:/partListProbe.qml")));
        m_window.reset(component.create());
        EXPECT_NE(m_window, nullptr) << qPrintable(component.errorString());
        return m_window ? m_window->property("list").value<QObject *>() : nullptr;
    }

    static QVariant call(QObject *list, const char *method, const QVariant &a = {},
                         const QVariant &b = {})
    {
        QVariant result;
        if (!a.isValid())
            QMetaObject::invokeMethod(list, method, Q_RETURN_ARG(QVariant, result));
        else if (!b.isValid())
            QMetaObject::invokeMethod(list, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(list, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                      Q_ARG(QVariant, b));
        return result;
    }

    static QVariantMap counts(QObject *list) { return list->property("counts").toMap(); }

    void TearDown() override
    {
        m_window.reset();
        m_engine.reset();
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
};

struct AbsentCase {
    const char *name;
    std::optional<QVariant> importer;
};

void PrintTo(const AbsentCase &c, std::ostream *os)
{
    *os << c.name;
}

class PartListWithoutImporterTest : public PartListEngineTest,
                                    public ::testing::WithParamInterface<AbsentCase>
{
};

} // namespace

// A list created before any library exists (a gallery, a test page) shows an empty library
// and every entry point does nothing, without a single warning.
TEST_P(PartListWithoutImporterTest, loadsEmptyAndEveryEntryPointIsQuiet)
{
    MessageCapture capture;
    QObject *list = load(GetParam().importer);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("filteredCount").toInt(), 0);
    EXPECT_EQ(counts(list), (QVariantMap{{"all", 0}, {"loaded", 0}, {"issues", 0}, {"failed", 0}}));
    EXPECT_EQ(list->property("partCount").toInt(), 0);
    EXPECT_FALSE(list->property("allVisibleSelected").toBool());
    QObject *empty = list->findChild<QObject *>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->property("visible").toBool());

    call(list, "setAllVisible", true);
    call(list, "removeRow", 0);
    call(list, "confirmRemoveRow", 0);
    call(list, "requestRemoveSelected");
    call(list, "confirmRemoveSelected", QVariantList{0});
    call(list, "reload");
    QMetaObject::invokeMethod(list, "setRow", Q_ARG(QVariant, 0), Q_ARG(QVariant, "qty"),
                              Q_ARG(QVariant, 3));
    EXPECT_TRUE(call(list, "partAt", 0).isNull() || !call(list, "partAt", 0).isValid());
    list->setProperty("viewMode", QStringLiteral("list"));
    list->setProperty("searchText", QStringLiteral("x"));
    EXPECT_EQ(list->property("pendingDeleteRow").toInt(), -1);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty()) << qPrintable(capture.lines().join('\n'));
    EXPECT_TRUE(capture.lines(QtCriticalMsg).isEmpty()) << qPrintable(capture.lines().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    NoImporter, PartListWithoutImporterTest,
    ::testing::Values(AbsentCase{"not published", std::nullopt},
                      AbsentCase{"published as null", QVariant::fromValue<QObject *>(nullptr)},
                      AbsentCase{"published as undefined", QVariant()}));

// The importer's row list goes back to the importer on every element access, so the list
// walks it once per refresh into a copy that everything else reads: the tally, the ticked rows
// and each delegate's lookup. A change costs the same reads whatever the view shows, and one of
// the search, the order or the filter none. Select-all and a bulk removal are one call each.
TEST_F(PartListEngineTest, oneReadOfTheRowsPerRefreshAndOneCallPerBatch)
{
    constexpr int kRows = 40;
    RecordingImporter importer;
    for (int i = 0; i < kRows; ++i)
        importer.rows << row(QStringLiteral("id%1").arg(i), QStringLiteral("Part %1").arg(i, 2, 10, QChar('0')),
                             i % 10 == 9 ? "failed" : "loaded", i % 3 == 0);
    QObject *list = load(QVariant::fromValue<QObject *>(&importer));
    ASSERT_NE(list, nullptr);
    // One pass: the list itself, its length and each row once.
    const int onePass = importer.reads;
    EXPECT_LE(onePass, kRows + 2);
    EXPECT_EQ(list->property("filteredCount").toInt(), kRows);

    struct State {
        const char *view;
        const char *search;
        int shown;
    };
    for (const State &state : {State{"grid", "", kRows}, State{"list", "", kRows},
                               State{"list", "no such part", 0}}) {
        list->setProperty("viewMode", QString::fromLatin1(state.view));
        list->setProperty("searchText", QString::fromLatin1(state.search));
        ASSERT_EQ(list->property("filteredCount").toInt(), state.shown);
        importer.reads = 0;
        emit importer.partsChanged();
        EXPECT_EQ(importer.reads, onePass) << state.view << " " << state.search;
        importer.reads = 0;
        call(list, "reload");
        EXPECT_EQ(importer.reads, onePass) << state.view << " " << state.search;
    }
    importer.reads = 0;
    list->setProperty("searchText", QStringLiteral("Part 1"));
    list->setProperty("sortMode", QStringLiteral("nameDesc"));
    list->setProperty("filter", QStringLiteral("loaded"));
    // A search, an order or a filter works on the rows already read.
    EXPECT_EQ(importer.reads, 0);
    EXPECT_EQ(list->property("filteredCount").toInt(), 9);

    importer.calls.clear();
    call(list, "setAllVisible", true);
    EXPECT_EQ(importer.calls, QStringList({"setSelectedRows 18,17,16,15,14,13,12,11,10 1"}));

    // Rows 18, 15 and 12 are ticked; the confirmation removes them in one call.
    importer.calls.clear();
    call(list, "requestRemoveSelected");
    QObject *dialog = list->findChild<QObject *>(QStringLiteral("bulkDeleteDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("targetCount").toInt(), 3);
    QMetaObject::invokeMethod(dialog, "confirmed");
    EXPECT_EQ(importer.calls, QStringList({"removeParts 18,15,12"}));
}

// The library as a saved job restores it: five loaded parts, two restored with their warning
// flag and one without geometry. The list's counts are the importer's own, on every tab.
TEST_F(PartListEngineTest, countsFromARestoredLibraryMatchTheImporter)
{
    const QVariantList square{0, 0, 50, 0, 50, 50, 0, 50};
    auto stored = [&](const QString &name, bool warning, bool geometry) {
        QVariantMap part{{"name", name}, {"qty", 2}, {"warning", warning}};
        if (geometry)
            part.insert("polygons", QVariantList{QVariant(square)});
        return QVariant(part);
    };
    PartImportController importer;
    importer.restoreParts({stored("Bracket", false, true), stored("Flange", false, true),
                           stored("Gusset", true, true), stored("Cover", false, true),
                           stored("Plate", false, false), stored("Washer", false, true),
                           stored("Lid", true, true), stored("Rib", false, true)});
    ASSERT_EQ(importer.loadedCount(), 5);
    ASSERT_EQ(importer.issuesCount(), 2);
    ASSERT_EQ(importer.failedCount(), 1);

    QObject *list = load(QVariant::fromValue<QObject *>(&importer));
    ASSERT_NE(list, nullptr);
    const QVariantMap expected{{"all", 8}, {"loaded", 5}, {"issues", 2}, {"failed", 1}};
    struct View {
        const char *filter;
        const char *search;
        const char *sort;
        int shown;
    };
    for (const View &view : {View{"all", "", "nameAsc", 8}, View{"loaded", "", "qtyDesc", 5},
                             View{"issues", "", "sizeAsc", 2}, View{"failed", "", "addedDesc", 1},
                             View{"all", "  GUSS ", "cutDesc", 1}, View{"all", "no such part", "nameAsc", 0}}) {
        list->setProperty("filter", QString::fromLatin1(view.filter));
        list->setProperty("searchText", QString::fromLatin1(view.search));
        list->setProperty("sortMode", QString::fromLatin1(view.sort));
        EXPECT_EQ(counts(list), expected) << view.filter << " " << view.search;
        EXPECT_EQ(list->property("filteredCount").toInt(), view.shown) << view.filter << " " << view.search;
    }

    // A removal through the list reaches the importer, and the counts follow.
    list->setProperty("searchText", QString());
    list->setProperty("filter", QStringLiteral("failed"));
    call(list, "setAllVisible", true);
    call(list, "requestRemoveSelected");
    QObject *dialog = list->findChild<QObject *>(QStringLiteral("bulkDeleteDialog"));
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "confirmed");
    EXPECT_EQ(importer.count(), 7);
    EXPECT_EQ(importer.failedCount(), 0);
    EXPECT_EQ(counts(list), (QVariantMap{{"all", 7}, {"loaded", 5}, {"issues", 2}, {"failed", 0}}));
}

#include "partListEngineTest.moc"

