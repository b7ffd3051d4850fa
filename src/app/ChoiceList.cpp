#include "ChoiceList.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace {
class TExplicitChoiceFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The open list is a popup of its own: these events reach the box only while it is closed.
    if (e->type() == QEvent::Wheel) return true;
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    // Alt+Up/Down, F4 and Space open the list; Tab moves on.
    if (k->modifiers() & Qt::AltModifier) return false;
    switch (k->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        return true;
      case Qt::Key_Space:
        return false;
      default:
        break;
    }
    // Typing selects an item by its first letters.
    return !k->text().isEmpty() && k->text().front().isPrint();
  }
};
}  // namespace

void MakeChoiceExplicit(QComboBox* box) { box->installEventFilter(new TExplicitChoiceFilter(box)); }
