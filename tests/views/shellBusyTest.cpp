// The busy overlay of the real main window: a finished action leaves one information line with
// its text and the time from the start of the work to the first paint after it.
#include "messageCapture.h"
#include "programSettings.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShellBusy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        keepProgramSettingsIn(m_home.path());

        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/app/RootPage.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
    }

    // Runs `workSource` (a JavaScript function) through runBusy and waits until the overlay is
    // gone; returns whether it went within the time.
    bool runBusy(const QString &text, const QString &workSource, int timeoutMs)
    {
        const QJSValue work = m_engine.evaluate(workSource);
        EXPECT_TRUE(work.isCallable());
        QSignalSpy cleared(m_window.get(), SIGNAL(busyTextChanged()));
        QMetaObject::invokeMethod(m_window.get(), "runBusy", Q_ARG(QVariant, text),
                                  Q_ARG(QVariant, QVariant::fromValue(work)));
        if (m_window->property("busyText").toString() != text)
            return false;
        while (m_window->property("busyText").toString() != QString()) {
            if (!cleared.wait(timeoutMs))
                return false;
        }
        return true;
    }

    QTemporaryDir m_home;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ShellBusy, finishedActionLogsItsTimeIncludingTheFirstPaint)
{
    QMetaObject::invokeMethod(m_window.get(), "showWorkspace");
    MessageCapture capture;
    // The work takes a noticeable time, as opening a large job does.
    ASSERT_TRUE(runBusy(QStringLiteral("Opening Bracket set…"),
                        QStringLiteral("(function () { const end = Date.now() + 60;"
                                       " while (Date.now() < end) {} })"),
                        5000));
    const QStringList lines = capture.lines(QtInfoMsg);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    const QRegularExpression pattern(QStringLiteral(
        "^\\[open\\] Opening Bracket set… finished in (\\d+) ms \\(incl\\. first paint\\)$"));
    const QRegularExpressionMatch match = pattern.match(lines.first());
    ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
    EXPECT_GE(match.captured(1).toInt(), 60);
}

// The failsafe of a window that draws no frames still ends the action with its line.
TEST_F(ShellBusy, hiddenWindowEndsByTheFailsafe)
{
    MessageCapture capture;
    ASSERT_TRUE(runBusy(QStringLiteral("Opening job…"), QStringLiteral("(function () {})"), 5000));
    const QStringList lines = capture.lines(QtInfoMsg);
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression pattern(QStringLiteral("finished in (\\d+) ms"));
    const QRegularExpressionMatch match = pattern.match(lines.first());
    ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
    EXPECT_GE(match.captured(1).toInt(), 2900);
}

} // namespace
