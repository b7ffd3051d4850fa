#include "PseudoTextState.h"

void TPseudoTextState::ResetForNewPage() {
  Overlay = {};
  Marking.Reset();
}
