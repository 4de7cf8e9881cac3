#pragma once

class QComboBox;

// A drop-down list whose texts are long paths: the closed box and the open list cut a text that
// does not fit in its middle, so both the start of a path and its end (the device's name, a marker
// after it) stay readable. The whole text belongs in the tool tip.
void ElideInTheMiddle(QComboBox* box);
