// SPDX-License-Identifier: MIT
// A Qt plugin that does nothing but leave a mark when a process loads it (see mark.cpp). It is
// built once for each kind of plugin the tests plant, with the interface id that kind's loader
// asks for; its keys name every plugin that kind might look for.
#include <QObject>
#include <QtPlugin>

class MarkerPlugin : public QObject {
    Q_OBJECT
#if defined(MARKER_PLATFORM)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "markerplugin.json")
#elif defined(MARKER_PLATFORM_THEME)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE
                          "markerplugin.json")
#elif defined(MARKER_INPUT_CONTEXT)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPlatformInputContextFactoryInterface.5.1" FILE
                          "markerplugin.json")
#elif defined(MARKER_STYLE)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QStyleFactoryInterface" FILE "markerplugin.json")
#elif defined(MARKER_IMAGE_FORMAT)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE
                          "markerplugin.json")
#elif defined(MARKER_ACCESSIBLE_BRIDGE)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QAccessibleBridgeFactoryInterface" FILE
                          "markerplugin.json")
#elif defined(MARKER_ICON_ENGINE)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "markerplugin.json")
#endif
};

#include "markerplugin.moc"
