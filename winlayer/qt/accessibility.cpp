// SPDX-License-Identifier: MIT
#include "winlayer/qt/desktop_p.h"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QString>

namespace winlayer::detail {
namespace {

QString& announcedName() {
    static QString name;
    return name;
}

// The application as assistive technology sees it, read out by the program's own name.
class NamedApplication final : public QAccessibleApplication {
public:
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && !announcedName().isEmpty())
            return announcedName();
        return QAccessibleApplication::text(kind);
    }
};

QAccessibleInterface* applicationInterface(const QString& /*className*/, QObject* object) {
    return object == qApp ? new NamedApplication : nullptr;
}

} // namespace

void announceApplicationAs(const QString& name) {
    announcedName() = name;
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(applicationInterface);
}

} // namespace winlayer::detail
