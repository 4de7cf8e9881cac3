#pragma once

#include "core/calculations/derivedchannels.h"

// The settings of a bench with more than one sensor. A file that names none of them gives a
// one-sensor bench, exactly as before they existed.

inline constexpr int kMaxSensorCount = 4;

// SENSOR_COUNT of section "Setup": how many slots the port setup dialog shows and the connection
// opens, 1 to 4. Missing, unreadable or outside 1..4: 1.
int ReadSensorCount();
void WriteSensorCount(int count);

// INPUT_SLOT and OUTPUT_SLOT of section "Setup": the slot numbers 1 to 4 whose readings the derived
// channels take as "вход" and "выход". A pair that is not two different slots of 1..4 (either key
// missing or unreadable, or both the same) reads as slots 1 and 2. Written together.
SSlotPair ReadDerivedPair();
void WriteDerivedPair(const SSlotPair& pair);

// STOP_ALL_ON_LOSS of section "Options": when the link of one slot is lost, the measurement of all
// slots stops (on, the default: what a one-sensor bench does) or the other slots measure on (0).
bool ReadStopAllOnLoss();
void WriteStopAllOnLoss(bool on);
