#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Every file the program writes goes through here: the content is written to a temporary file in
// the target's folder and renamed over the target only when complete, so a failed or interrupted
// save never destroys the previous file. The writer returns false to abandon the save.
Status SaveFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer);
Status SaveBytesAtomically(const QString& path, const QByteArray& bytes);
