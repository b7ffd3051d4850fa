#include "PseudoTextState.h"
