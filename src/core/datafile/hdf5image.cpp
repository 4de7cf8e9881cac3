#include "core/datafile/hdf5image.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include <hdf5.h>

namespace {

// 64 Ki values (256 KiB) per chunk: large enough for deflate to find its repeats in a slowly
// changing channel, small enough for the library's default chunk cache of 1 MiB.
constexpr std::size_t kChunkValues = std::size_t{1} << 16;
// Values handed to the library per write: two chunks, so progress is reported often.
constexpr std::size_t kPieceValues = 2 * kChunkValues;
// The memory image grows by this much when it is full.
constexpr std::size_t kImageIncrement = std::size_t{4} << 20;
constexpr unsigned kDeflateLevel = 6;

std::mutex& imageMutex() {
    static std::mutex mutex;
    return mutex;
}

// Closes any identifier by its kind.
void closeId(hid_t id) {
    if (id < 0)
        return;
    switch (H5Iget_type(id)) {
    case H5I_FILE:
        H5Fclose(id);
        break;
    case H5I_GROUP:
        H5Gclose(id);
        break;
    case H5I_DATASET:
        H5Dclose(id);
        break;
    case H5I_ATTR:
        H5Aclose(id);
        break;
    case H5I_DATASPACE:
        H5Sclose(id);
        break;
    case H5I_DATATYPE:
        H5Tclose(id);
        break;
    case H5I_GENPROP_LST:
        H5Pclose(id);
        break;
    default:
        break;
    }
}

// An identifier closed when it goes out of scope.
class Scoped final {
public:
    explicit Scoped(hid_t id) : m_id(id) {}
    ~Scoped() { closeId(m_id); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    hid_t get() const { return m_id; }
    bool valid() const { return m_id >= 0; }

private:
    hid_t m_id;
};

herr_t keepInnermost(unsigned n, const H5E_error2_t* entry, void* data) {
    // The walk goes outwards from where the fault was found; that first entry says most.
    if (n == 0 && entry->desc != nullptr)
        *static_cast<QString*>(data) = QString::fromUtf8(entry->desc);
    return 0;
}

// The library's own words for the failure just seen, then its error stack is emptied.
QString libraryReason() {
    QString reason;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, keepInnermost, &reason);
    H5Eclear2(H5E_DEFAULT);
    return reason;
}

} // namespace

struct Hdf5Image::Lock {
    std::unique_lock<std::mutex> lock{imageMutex()};
};

Hdf5Image::Hdf5Image() : m_lock(std::make_unique<Lock>()) {
    // The library prints its error stack to stderr unless told not to (per thread); failures are
    // reported through error() instead.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const Scoped access(H5Pcreate(H5P_FILE_ACCESS));
    if (!check(access.valid() && H5Pset_fapl_core(access.get(), kImageIncrement, false) >= 0,
               QStringLiteral("cannot set up an HDF5 file in memory")))
        return;
    // Without a backing store the name only identifies the file inside the library: nothing is
    // created on disk.
    m_file = H5Fcreate("momentrix-export.h5", H5F_ACC_TRUNC, H5P_DEFAULT, access.get());
    check(m_file >= 0, QStringLiteral("cannot create the HDF5 file in memory"));
}

Hdf5Image::~Hdf5Image() {
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        closeId(*it);
    closeId(m_file);
}

void Hdf5Image::fail(const QString& reason) {
    if (m_error.isEmpty())
        m_error = reason;
}

bool Hdf5Image::check(bool success, const QString& what) {
    if (success)
        return true;
    const QString reason = libraryReason();
    fail(reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
    return false;
}

Hdf5Image::Id Hdf5Image::keep(Id id, const QString& what) {
    if (!check(id >= 0, what))
        return -1;
    m_objects.push_back(id);
    return id;
}

Hdf5Image::Id Hdf5Image::group(Id parent, const QString& name) {
    if (!ok())
        return -1;
    const QByteArray utf8 = name.toUtf8();
    return keep(H5Gcreate2(parent, utf8.constData(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                QStringLiteral("cannot create the group %1").arg(name));
}

bool Hdf5Image::writeAttribute(Id object, const QString& name, Id fileType, Id memoryType, Id space,
                               const void* data) {
    if (!ok())
        return false;
    const QByteArray utf8 = name.toUtf8();
    const QString what = QStringLiteral("cannot write the attribute %1").arg(name);
    const Scoped attribute(H5Acreate2(object, utf8.constData(), fileType, space, H5P_DEFAULT, H5P_DEFAULT));
    if (!check(attribute.valid(), what))
        return false;
    return check(H5Awrite(attribute.get(), memoryType, data) >= 0, what);
}

bool Hdf5Image::scalarAttribute(Id object, const QString& name, Id fileType, Id memoryType,
                                const void* data) {
    if (!ok())
        return false;
    const Scoped space(H5Screate(H5S_SCALAR));
    if (!check(space.valid(), QStringLiteral("cannot make a scalar space")))
        return false;
    return writeAttribute(object, name, fileType, memoryType, space.get(), data);
}

bool Hdf5Image::attribute(Id object, const QString& name, const QString& value) {
    if (!ok())
        return false;
    // Variable-length UTF-8: h5py reads it as str, MATLAB and R as character strings.
    const Scoped type(H5Tcopy(H5T_C_S1));
    if (!check(type.valid() && H5Tset_size(type.get(), H5T_VARIABLE) >= 0 &&
                   H5Tset_cset(type.get(), H5T_CSET_UTF8) >= 0,
               QStringLiteral("cannot make a string type")))
        return false;
    const QByteArray utf8 = value.toUtf8();
    const char* text = utf8.constData();
    return scalarAttribute(object, name, type.get(), type.get(), &text);
}

// Numbers are stored little-endian whatever the host; the library converts from the host's order.
bool Hdf5Image::attribute(Id object, const QString& name, double value) {
    return scalarAttribute(object, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &value);
}

bool Hdf5Image::attribute(Id object, const QString& name, float value) {
    return scalarAttribute(object, name, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, &value);
}

bool Hdf5Image::attribute(Id object, const QString& name, std::int32_t value) {
    return scalarAttribute(object, name, H5T_STD_I32LE, H5T_NATIVE_INT32, &value);
}

bool Hdf5Image::attribute(Id object, const QString& name, std::uint32_t value) {
    return scalarAttribute(object, name, H5T_STD_U32LE, H5T_NATIVE_UINT32, &value);
}

bool Hdf5Image::attribute(Id object, const QString& name, std::uint8_t value) {
    return scalarAttribute(object, name, H5T_STD_U8LE, H5T_NATIVE_UINT8, &value);
}

Hdf5Image::Id Hdf5Image::floatDataset(Id parent, const QString& name, std::size_t count, const ValueAt& at,
                                      const std::function<bool(std::size_t written)>& progress) {
    if (!ok())
        return -1;
    const QString what = QStringLiteral("cannot write the dataset %1").arg(name);
    // Unlimited along its one axis: a chunked dataset needs no fixed size, and an empty one is
    // allowed its chunk of one value.
    const hsize_t dims[1] = {count};
    const hsize_t maxDims[1] = {H5S_UNLIMITED};
    const hsize_t chunk[1] = {std::clamp<hsize_t>(count, 1, kChunkValues)};
    const Scoped space(H5Screate_simple(1, dims, maxDims));
    const Scoped create(H5Pcreate(H5P_DATASET_CREATE));
    if (!check(space.valid() && create.valid() && H5Pset_chunk(create.get(), 1, chunk) >= 0 &&
                   H5Pset_shuffle(create.get()) >= 0 && H5Pset_deflate(create.get(), kDeflateLevel) >= 0,
               what))
        return -1;
    const QByteArray utf8 = name.toUtf8();
    const Id dataset = keep(H5Dcreate2(parent, utf8.constData(), H5T_IEEE_F32LE, space.get(), H5P_DEFAULT,
                                       create.get(), H5P_DEFAULT),
                            what);
    if (dataset < 0)
        return -1;

    std::vector<float> piece;
    piece.reserve(std::min(count, kPieceValues));
    for (std::size_t start = 0; start < count; start += kPieceValues) {
        const std::size_t n = std::min(kPieceValues, count - start);
        piece.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            piece[k] = at(start + k);
        const hsize_t offset[1] = {start};
        const hsize_t size[1] = {n};
        const Scoped memory(H5Screate_simple(1, size, nullptr));
        const Scoped file(H5Dget_space(dataset));
        if (!check(memory.valid() && file.valid() &&
                       H5Sselect_hyperslab(file.get(), H5S_SELECT_SET, offset, nullptr, size, nullptr) >= 0 &&
                       H5Dwrite(dataset, H5T_NATIVE_FLOAT, memory.get(), file.get(), H5P_DEFAULT,
                                piece.data()) >= 0,
                   what))
            return -1;
        if (progress && !progress(start + n)) {
            fail(QStringLiteral("cancelled"));
            return -1;
        }
    }
    return dataset;
}

CExpected<QByteArray> Hdf5Image::bytes() {
    if (!ok())
        return SError{m_error};
    // Every object is closed first so that the chunks they cache reach the image.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        closeId(*it);
    m_objects.clear();
    if (!check(H5Fflush(m_file, H5F_SCOPE_GLOBAL) >= 0, QStringLiteral("cannot complete the HDF5 file")))
        return SError{m_error};
    const ssize_t size = H5Fget_file_image(m_file, nullptr, 0);
    if (!check(size > 0, QStringLiteral("cannot take the HDF5 file's image")))
        return SError{m_error};
    QByteArray image;
    try {
        image.resize(static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        return SError{QStringLiteral("out of memory")};
    }
    if (!check(H5Fget_file_image(m_file, image.data(), static_cast<std::size_t>(size)) == size,
               QStringLiteral("cannot take the HDF5 file's image")))
        return SError{m_error};
    closeId(m_file);
    m_file = -1;
    return image;
}
