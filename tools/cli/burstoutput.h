#pragma once

#include "core/recording/recordchannel.h"
#include "core/sensors/sensorinfo.h"

#include <QString>

#include <span>

// What burst and raw calc do once slot 0's samples are in the recorder, as the window does after a
// raw recording: calculate with the sensor's record, write temp.tzu and Record1.txt into `dir`, and
// print what was written with the mean torque and the mean speed where it is not 0.
// Returns the exit code: 0 written, 1 a calculation or a file failed.
int CalculateAndWriteBurst(CRecordAllChannels& recorder, const SSensorInfo& sensor, bool negativePower,
                           const QString& dir);
// The same over every slot that recorded, each with its own record (null: the slot did not record);
// RecordN.txt for each such slot, and the means line per slot ("slot N: ...") when more than slot 0
// has a record.
int CalculateAndWriteBurst(CRecordAllChannels& recorder,
                           std::span<const SSensorInfo* const, CRecordAllChannels::kSlotCount> records,
                           bool negativePower, const QString& dir);
