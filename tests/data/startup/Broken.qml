import QtQuick
Window { this is not QML
