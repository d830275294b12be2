#pragma once
// Finding what a script names inside a window. Internal to the runner.
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/ui/script/script_runner.h"

namespace ui::script::detail {

// The window itself (when so named), then its descendants named `name`,
// widgets before other objects.
QList<QObject*> Named(QWidget* window, const QString& name);

// Class name for messages ("QLabel", "widgets::BandedGrid").
QString ClassOf(const QObject* object);

inline std::string Std(const QString& text) { return text.toStdString(); }

// The first object named `name` that is a T; otherwise a StepError saying
// what was found instead (or that nothing is so named).
template <class T>
T* FindNamed(QWidget* window, const QString& name, const char* what) {
  const QList<QObject*> found = Named(window, name);
  for (QObject* o : found)
    if (T* t = qobject_cast<T*>(o)) return t;
  if (!found.isEmpty())
    throw StepError("'" + Std(name) + "' is a " + Std(ClassOf(found.first())) + " (wanted: " + what + ")");
  throw StepError("no " + std::string(what) + " '" + Std(name) + "' in window " +
                  Std(window->objectName().isEmpty() ? ClassOf(window) : window->objectName()));
}

}  // namespace ui::script::detail
