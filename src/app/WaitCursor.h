// The hourglass for a scope: on now, the arrow again when the scope ends,
// also when an exception ends it.
#pragma once

#include "MainUnit.h"

class TWaitCursor {
 public:
  explicit TWaitCursor(TMainForm& form) : form_(form) { form_.HourOn(); }
  ~TWaitCursor() { form_.HourOff(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  TMainForm& form_;
};
