// A Qt plugin as a clerk might put one where the program could load it: a platform theme
// (key "planted") that, once loaded, makes the file QX_PLANTED_MARKER names.

#include <QFile>
#include <QObject>
#include <QtPlugin>

namespace {

class PlantedTheme : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "PlantedPlugin.json")
};

// Runs as the library is loaded, before Qt asks it for anything.
[[maybe_unused]] const bool Ran = [] {
  QFile marker(qEnvironmentVariable("QX_PLANTED_MARKER"));
  return marker.open(QIODevice::WriteOnly);
}();

} // namespace

#include "PlantedPlugin.moc"
