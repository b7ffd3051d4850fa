// A drop-down list whose choice changes something that cannot be taken back
// lightly (the colour depth converts the page): it changes only on an
// explicit choice, a click on an item or Enter in the open list. Arrow,
// page and letter keys and the wheel over the closed list do nothing.
#pragma once

class QComboBox;

void MakeChoiceExplicit(QComboBox* box);
