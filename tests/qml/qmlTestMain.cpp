// The QML test program: Qt Quick Test over the tst_*.qml files, with the harness's context
// properties published on every engine (one engine per test file).
#include "qmlHarness.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>

class QmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_harness = std::make_unique<QmlHarness>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!m_harness->publish(engine))
            qFatal("The test doubles did not load");
    }

    void cleanupTestCase() { m_harness.reset(); }

private:
    std::unique_ptr<QmlHarness> m_harness;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlTests, QmlTestSetup)

#include "qmlTestMain.moc"
