// Build tool: renders an SVG drawing into a PNG of a given size with an alpha channel.
//
//   renderSvg <input.svg> <output.png> <width> <height>
//
// The drawing is scaled to fill the whole image (its own aspect ratio is expected to match);
// everything the drawing leaves unpainted stays fully transparent. Exit code 0 on success, 1
// on bad arguments, 2 when the drawing does not parse, 3 when the PNG cannot be written.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // No window is shown; the offscreen platform lets the tool run on build machines without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments();
    bool widthOk = false;
    bool heightOk = false;
    const int width = args.size() == 5 ? args.at(3).toInt(&widthOk) : 0;
    const int height = args.size() == 5 ? args.at(4).toInt(&heightOk) : 0;
    if (!widthOk || !heightOk || width <= 0 || height <= 0) {
        err << "usage: renderSvg <input.svg> <output.png> <width> <height>\n";
        return 1;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "renderSvg: cannot read the drawing " << args.at(1) << "\n";
        return 2;
    }

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(args.at(2), "PNG")) {
        err << "renderSvg: cannot write " << args.at(2) << "\n";
        return 3;
    }
    return 0;
}
