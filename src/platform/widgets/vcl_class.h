#pragma once
// Classic toolkit class names of our widgets.
//
// Window logic that was written against the classic toolkit compares exact
// class names ("TSpeedButton", "TMenuItem", "TDBGrid"). Each widget or action
// that stands for such a component carries that name in the dynamic
// property "vclClass"; `ClassName` reads it. Objects without the property
// answer an empty name, so they never match (as another kind of grid or
// button would not).
//
//   widgets::SetClassName(Sair1, "TMenuItem");     // a QAction used as menu item
//   if (widgets::ClassName(obj) == "TDBGrid") ...
#include <QObject>
#include <QString>
#include <QVariant>

namespace widgets {

inline constexpr const char kClassNameProperty[] = "vclClass";

inline void SetClassName(QObject* object, const char* name) {
  object->setProperty(kClassNameProperty, QString::fromLatin1(name));
}

inline QString ClassName(const QObject* object) {
  if (object == nullptr) return {};
  return object->property(kClassNameProperty).toString();
}

}  // namespace widgets
