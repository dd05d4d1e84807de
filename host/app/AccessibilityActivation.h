#pragma once

#include <QAccessible>
#include <QObject>

namespace zelvo {

// Turns the web engine's accessibility on while an assistive technology is
// active, and only then: building and sending the pages' trees costs memory
// and time at every change of a page. The engine follows the toolkit's
// activation; on Linux the toolkit is active whenever the accessibility bus
// is there, screen reader or not, so the desktop's announcement decides with
// it, and follows its changes while the host runs.
class AccessibilityActivation : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT
 public:
  explicit AccessibilityActivation(QObject* parent);
  ~AccessibilityActivation() override;
  AccessibilityActivation(const AccessibilityActivation&) = delete;
  AccessibilityActivation& operator=(const AccessibilityActivation&) = delete;

  void accessibilityActiveChanged(bool active) override;

 private:
  void apply();

  // Where the system announces nothing the toolkit alone decides.
  bool announced_ = false;
  bool assistiveTechnology_ = false;
  bool applying_ = false;
};

}  // namespace zelvo
