// Test-only gallery: opens one QML file in a real window with the test harness's context
// properties, so that components can be looked at and screenshotted.
//
//   orbelantGallery <file.qml | qrc:/url> [--dark] [--size WxH] [--quit-after MS] [--page-option…]
#include "qmlHarness.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // A widgets application, as in the program, so that save dialogs have Qt's own dialog to
    // fall back on where the platform offers no native one.
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QmlHarness harness;

    QString source;
    bool dark = false;
    QSize size(1600, 1000);
    int quitAfter = -1;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--dark")) {
            dark = true;
        } else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args.at(++i).split(QLatin1Char('x'));
            if (wh.size() == 2)
                size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
        } else if (a == QLatin1String("--quit-after") && i + 1 < args.size()) {
            quitAfter = args.at(++i).toInt();
        } else if (!a.startsWith(QLatin1String("--"))) {
            source = a;
        }
        // Other "--name=value" arguments are left to the page (Qt.application.arguments).
    }
    if (source.isEmpty()) {
        std::fprintf(stderr, "usage: orbelantGallery <file.qml | qrc:/url> [--dark] "
                             "[--size WxH] [--quit-after MS]\n");
        return 2;
    }
    const QUrl url = source.startsWith(QLatin1String("qrc:")) ? QUrl(source)
                                                               : QUrl::fromLocalFile(source);

    QQmlEngine engine;
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);
    if (!harness.publish(&engine))
        return 1;
    // Stored before anything is loaded, so the theme restores it at creation as in the program.
    if (dark)
        harness.settings()->setValue(QStringLiteral("Appearance/darkMode"), true);

    QQmlComponent component(&engine, url);
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(component.errorString()));
        return 1;
    }
    std::unique_ptr<QQuickWindow> host;
    if (auto *window = qobject_cast<QQuickWindow *>(root.get())) {
        window->show();
    } else if (auto *item = qobject_cast<QQuickItem *>(root.get())) {
        host = std::make_unique<QQuickWindow>();
        host->resize(size);
        item->setParentItem(host->contentItem());
        item->setSize(size);
        QObject::connect(host.get(), &QQuickWindow::widthChanged, item,
                         [item](int w) { item->setWidth(w); });
        QObject::connect(host.get(), &QQuickWindow::heightChanged, item,
                         [item](int h) { item->setHeight(h); });
        host->setTitle(QStringLiteral("Gallery: ") + url.fileName());
        host->show();
    } else {
        std::fprintf(stderr, "The root object is neither an item nor a window.\n");
        return 1;
    }
    if (quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    const int code = app.exec();
    root.reset();
    return code;
}
