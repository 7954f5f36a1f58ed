// The controls' module: its qmldir is the module line and one line per component, in the
// fixed order, and every listed component loads from a page folder through "../ui".
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The position in this list is a component's rank. A new component needs its name here at the same
// place as in qmldir, because a name not found ranks as -1 and fails.
const QStringList kOrder = {
    "AppDialog", "AppIcon", "Card", "Toast", "UiButton", "UiTextField", "UiComboBox",
    "UiSpinBox", "UiCheckBox", "NavButton", "PageHeader", "PageToolbar", "TitleIconButton",
    "UiRadioButton", "ToolbarGroup", "RunControlButton", "UiMenu", "ActivityPanel"};

// Returns the non-blank lines untrimmed, or an empty list when the resource cannot be opened, so
// callers check the size before they take first().
QStringList qmldirLines()
{
    QFile file(QStringLiteral(":/ui/qmldir"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

} // namespace

TEST(UiModule, qmldirIsTheModuleLineThenComponentsInTheFixedOrder)
{
    const QStringList lines = qmldirLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("module Orbelant.Ui"));
    const QRegularExpression component(QStringLiteral("^(\\w+) 1\\.0 (\\w+)\\.qml$"));
    // Starting at -1 lets rank 0 pass but not an unknown name, which also ranks -1. Card (2)
    // followed by AppIcon (1) fails, and so does a repeated Card, since 2 is not greater than 2.
    qsizetype last = -1;
    for (const QString &line : lines.mid(1)) {
        SCOPED_TRACE(line.toStdString());
        const QRegularExpressionMatch m = component.match(line);
        ASSERT_TRUE(m.hasMatch()) << "only component lines follow the module line";
        EXPECT_EQ(m.captured(1), m.captured(2));
        const qsizetype at = kOrder.indexOf(m.captured(1));
        EXPECT_GT(at, last) << "unknown or out of order";
        last = at;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/ui/") + m.captured(2) + QStringLiteral(".qml")));
    }
}

TEST(UiModule, everyListedComponentLoadsThroughTheFolderImport)
{
    // The style has to be chosen before the first component that imports Qt Quick Controls is
    // loaded; later calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList lines = qmldirLines();
    ASSERT_GE(lines.size(), 2);
    for (const QString &line : lines.mid(1)) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        SCOPED_TRACE(name.toStdString());
        // Declared before the probe and the object, so the engine is destroyed after both in each
        // round.
        QQmlEngine engine;
        QQmlComponent probe(&engine);
        // Written as a page would be, from a sibling folder of the resources.
        probe.setData(QStringLiteral("import QtQuick\nimport \"../ui\"\n%1 {}\n").arg(name).toUtf8(),
                      QUrl(QStringLiteral("qrc:/pages/probe.qml")));
        std::unique_ptr<QObject> object(probe.create());
        EXPECT_TRUE(object) << probe.errorString().toStdString();
    }
}
