// Program entry: application identity and start-up.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    err << QCoreApplication::translate("main", "Orbelant: the window interface is not available in this build yet.")
        << Qt::endl;
    return 0;
}
