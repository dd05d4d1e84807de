#include "AccessibilityActivation.h"

#include <QPointer>

#include "platform/Platform.h"

namespace zelvo {

AccessibilityActivation::AccessibilityActivation(QObject* parent) : QObject(parent) {
  QAccessible::installActivationObserver(this);
  // The system's watch can outlast this object on the way out.
  auto watched = platform::watchAssistiveTechnology([self = QPointer<AccessibilityActivation>(this)](bool active) {
    if (!self) return;
    self->assistiveTechnology_ = active;
    self->apply();
  });
  // Until the announcement is heard the engine stays off: the toolkit may
  // have turned it on at its start merely because the bus is there.
  announced_ = watched.ok();
  apply();
}

AccessibilityActivation::~AccessibilityActivation() { QAccessible::removeActivationObserver(this); }

void AccessibilityActivation::accessibilityActiveChanged(bool /*active*/) {
  // Our own setting comes back here too; the toolkit's changes are answered
  // once its other observers (the engine) have heard them.
  if (applying_) return;
  QMetaObject::invokeMethod(this, &AccessibilityActivation::apply, Qt::QueuedConnection);
}

void AccessibilityActivation::apply() {
  // isActive() is the toolkit's own state; setActive() only tells the
  // observers, so the engine follows without the toolkit changing.
  const bool wanted = QAccessible::isActive() && (!announced_ || assistiveTechnology_);
  applying_ = true;
  QAccessible::setActive(wanted);
  applying_ = false;
}

}  // namespace zelvo
