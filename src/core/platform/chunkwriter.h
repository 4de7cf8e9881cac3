#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

class QIODevice;

// Writes a long text made of numbered chunks, formatting the next chunks on a helper thread while
// the calling thread hands the previous ones to the device: the time of a table's write becomes
// about the longer of its formatting and its writing instead of their sum (and never more than the
// sum: a chunk the helper has not begun, the calling thread formats itself). The bytes are those of
// formatting and writing the chunks one after another.
//
// `format(chunk, buffer)` fills `buffer` (room for `maxChunkBytes`) with chunk `chunk` and returns
// the bytes written; it runs on either thread, for two chunks at once, so it must only read what
// nobody changes meanwhile. `written(chunk)` (optional) runs on the calling thread after each chunk has been
// written; returning false stops the write. Returns false when the device refused bytes or
// `written` stopped it. A table of fewer than two chunks is written on the calling thread alone.
using FormatChunk = std::function<std::size_t(std::size_t chunk, char* buffer)>;
using ChunkWritten = std::function<bool(std::size_t chunk)>;

bool WriteChunks(QIODevice& out, std::size_t chunks, std::size_t maxChunkBytes, const FormatChunk& format,
                 const ChunkWritten& written = {});
