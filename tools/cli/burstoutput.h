#pragma once

#include "core/recording/recordchannel.h"
#include "core/sensors/sensorinfo.h"

#include <QString>

// What burst and raw calc do once slot 0's samples are in the recorder, as the window does after a
// raw recording: calculate with the sensor's record, write temp.tzu and Record1.txt into `dir`, and
// print what was written with the mean torque and the mean speed where it is not 0.
// Returns the exit code: 0 written, 1 a calculation or a file failed.
int CalculateAndWriteBurst(CRecordAllChannels& recorder, const SSensorInfo& sensor, bool negativePower,
                           const QString& dir);
