#include "PseudoTextState.h"

void TMarkingState::Reset() {
  MarkDragActive = false;
  LastToggledLeft = LastToggledRight = LastToggledTop = LastToggledBottom = -1;
}

void TPseudoTextState::ResetForNewPage() {
  Overlay = {};
  Marking.Reset();
}
