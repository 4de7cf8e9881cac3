#include "core/calibration/calibrationtable.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <shapefil.h>

#include "core/binary.h"
#include "core/platform/readfile.h"
#include "core/platform/cp1251.h"
#include "core/platform/filelock.h"
#include "core/platform/programdir.h"
#include "core/platform/savefile.h"

namespace calibration {
namespace {

// dBASE keeps 10 characters of a field name; these are the names as the file stores them.
constexpr std::array<const char*, 3> kFieldNames = {"TFImaDatchika", "TFKoeficient", "TFNaprMosta"};
constexpr int kStoredNameLength = 10;
// The sensor's ID beside a name cut to the field: two sensors whose names agree in the field's
// width stay in rows of their own. A numeric field that readers looking fields up by name ignore;
// added to a table only when a cut name is saved, so tables of short names keep their three fields.
constexpr const char* kIdFieldName = "TFSensorID";
constexpr int kIdFieldWidth = 11;
// The table stays far below this; a larger file is no calibration table of ours.
constexpr qint64 kLargestTable = 64 * 1024 * 1024;

struct CDbfClose {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
using Table = std::unique_ptr<DBFInfo, CDbfClose>;

QByteArray storedName(const char* name) {
    return QByteArray(name).left(kStoredNameLength);
}

QByteArray trimmedBlanks(QByteArray bytes) {
    // The library hands character fields back without leading and trailing blanks.
    while (!bytes.isEmpty() && bytes.front() == ' ')
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return bytes;
}

// The header checks the library leaves out, made before it reads a byte: the record count and the
// record length agree with the file's size, the field descriptors fit the header and add up to the
// record length. A file that fails them is no dBASE table.
CStatus checkHeader(const QByteArray& file) {
    const auto bytes = std::span<const char>(file.constData(), static_cast<std::size_t>(file.size()));
    if (file.size() < 32 + 32 + 1)
        return SError{QStringLiteral("too short for a dBASE header")};
    const std::uint32_t records = le::get<std::uint32_t>(bytes, 4);
    const std::uint16_t headerLength = le::get<std::uint16_t>(bytes, 8);
    const std::uint16_t recordLength = le::get<std::uint16_t>(bytes, 10);
    if (headerLength < 32 + 32 + 1 || headerLength > file.size())
        return SError{QStringLiteral("header length %1 does not fit the file").arg(headerLength)};
    if (static_cast<qint64>(headerLength) + static_cast<qint64>(records) * recordLength > file.size())
        return SError{
            QStringLiteral("%1 records of %2 bytes do not fit the file").arg(records).arg(recordLength)};
    int sum = 1; // the deletion mark
    int fields = 0;
    for (int offset = 32; offset + 32 <= headerLength; offset += 32) {
        if (static_cast<unsigned char>(file[offset]) == 0x0D)
            break;
        const char type = file[offset + 11];
        int width = static_cast<unsigned char>(file[offset + 16]);
        if (type == 'C') // character fields keep the high byte of their width in the decimals byte
            width += 256 * static_cast<unsigned char>(file[offset + 17]);
        if (width == 0)
            return SError{QStringLiteral("field %1 has no width").arg(fields + 1)};
        sum += width;
        ++fields;
    }
    if (fields == 0)
        return SError{QStringLiteral("no fields")};
    if (sum != recordLength)
        return SError{
            QStringLiteral("fields add up to %1 bytes, records have %2").arg(sum).arg(recordLength)};
    return {};
}

// An open table and where its three fields are.
struct SOpenTable {
    Table table;
    std::array<int, 3> fields{-1, -1, -1};
    int nameWidth = kFieldWidth;
    int idField = -1; // -1: the table keeps no IDs
};

// What a record is looked up by: the name as the field stores it and, when that cut the name, the
// sensor's ID (the last word of the calibration name).
struct SLookup {
    QByteArray name;
    bool cut = false;
    std::optional<std::int64_t> id;
};

CStatus findFields(SOpenTable& open) {
    const int count = DBFGetFieldCount(open.table.get());
    for (int i = 0; i < count; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        if (DBFGetFieldInfo(open.table.get(), i, name, &width, &decimals) != FTString)
            continue;
        for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
            if (open.fields[f] < 0 &&
                QByteArray(name).compare(storedName(kFieldNames[f]), Qt::CaseInsensitive) == 0) {
                open.fields[f] = i;
                if (f == 0)
                    open.nameWidth = width;
            }
        }
    }
    for (std::size_t f = 0; f < kFieldNames.size(); ++f)
        if (open.fields[f] < 0)
            return SError{QStringLiteral("no character field %1").arg(QLatin1String(kFieldNames[f]))};
    open.idField = DBFGetFieldIndex(open.table.get(), kIdFieldName);
    if (open.idField >= 0) {
        const DBFFieldType type = DBFGetFieldInfo(open.table.get(), open.idField, nullptr, nullptr, nullptr);
        if (type != FTInteger && type != FTDouble)
            open.idField = -1;
    }
    return {};
}

QByteArray storedKey(const QString& key, int width) {
    return trimmedBlanks(ToCp1251(key).left(width));
}

SLookup lookupOf(const QString& key, int width) {
    SLookup lookup;
    lookup.name = storedKey(key, width);
    lookup.cut = trimmedBlanks(ToCp1251(key)) != lookup.name;
    bool ok = false;
    const qsizetype space = key.lastIndexOf(QLatin1Char(' '));
    const std::int64_t id = space >= 0 ? key.mid(space + 1).toLongLong(&ok) : 0;
    if (ok && id >= std::numeric_limits<std::int32_t>::min() &&
        id <= std::numeric_limits<std::int32_t>::max())
        lookup.id = id;
    return lookup;
}

// The library works on files by name; it is given a private copy of a checked table, so what it
// reads cannot change under it and what it writes reaches the real table only through one
// atomic save.
class CWorkCopy {
public:
    bool valid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.filePath(QStringLiteral("table.dbf")); }
    QByteArray nativePath() const { return QFile::encodeName(path()); }

    CStatus write(const QByteArray& bytes) const {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return SError{QStringLiteral("cannot write a work copy: %1").arg(file.errorString())};
        return {};
    }

    CExpected<QByteArray> read() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return SError{QStringLiteral("cannot read the work copy back: %1").arg(file.errorString())};
        return file.readAll();
    }

private:
    QTemporaryDir m_dir;
};

CExpected<QByteArray> readTable(const QString& path) {
    const CExpected<std::unique_ptr<QFile>> opened = OpenRegularFile(path);
    if (!opened)
        return SError{QStringLiteral("cannot open %1: %2").arg(path, opened.error())};
    QFile& file = **opened;
    if (file.size() > kLargestTable)
        return SError{QStringLiteral("%1 is too large for a calibration table").arg(path)};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return SError{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    if (CStatus header = checkHeader(bytes); !header)
        return SError{QStringLiteral("%1 is not a dBASE table: %2").arg(path, header.error())};
    return bytes;
}

CExpected<SOpenTable> openCopy(const CWorkCopy& copy, const char* access) {
    SOpenTable open;
    open.table.reset(DBFOpen(copy.nativePath().constData(), access));
    if (!open.table)
        return SError{QStringLiteral("the table cannot be opened as dBASE")};
    if (CStatus fields = findFields(open); !fields)
        return SError{fields.error()};
    return open;
}

QByteArray fieldText(const SOpenTable& open, int record, int field) {
    const char* text =
        DBFReadStringAttribute(open.table.get(), record, open.fields[static_cast<std::size_t>(field)]);
    return trimmedBlanks(text ? QByteArray(text) : QByteArray());
}

std::optional<std::int64_t> recordId(const SOpenTable& open, int record) {
    if (open.idField < 0 || DBFIsAttributeNULL(open.table.get(), record, open.idField))
        return std::nullopt;
    return static_cast<std::int64_t>(DBFReadDoubleAttribute(open.table.get(), record, open.idField));
}

enum class Match {
    Own,      // the name and, for a cut name, the ID
    NameOnly, // a cut name in a record without an ID: written before IDs were kept
};

// The first record, not marked deleted, that matches; -1 when there is none. A name that fits the
// field holds the ID already, so the name alone decides.
int findRecord(const SOpenTable& open, const SLookup& key, Match match) {
    const int count = DBFGetRecordCount(open.table.get());
    for (int record = 0; record < count; ++record) {
        if (DBFIsRecordDeleted(open.table.get(), record))
            continue;
        if (fieldText(open, record, 0) != key.name)
            continue;
        if (!key.cut || !key.id || open.idField < 0)
            return record;
        const auto id = recordId(open, record);
        if (match == Match::Own ? id == key.id : !id)
            return record;
    }
    return -1;
}

CStatus writeText(const SOpenTable& open, int record, int field, const QByteArray& text) {
    if (!DBFWriteStringAttribute(open.table.get(), record, open.fields[static_cast<std::size_t>(field)],
                                 text.constData()))
        return SError{QStringLiteral("cannot write field %1 of record %2")
                          .arg(QLatin1String(kFieldNames[static_cast<std::size_t>(field)]))
                          .arg(record + 1)};
    return {};
}

} // namespace

QString TablePath() {
    return ProgramFile(QLatin1String(kTableName));
}

QByteArray StoredKey(const QString& key) {
    return storedKey(key, kFieldWidth);
}

STakeResult TakeCalibration(const QString& path, const QString& key) {
    STakeResult result;
    if (!QFileInfo::exists(path)) {
        result.outcome = TakeOutcome::TableMissing;
        return result;
    }
    const auto bytes = readTable(path);
    CWorkCopy copy;
    if (!bytes) {
        result.error = bytes.error();
        return result;
    }
    if (!copy.valid()) {
        result.error = QStringLiteral("no folder for a work copy");
        return result;
    }
    if (CStatus written = copy.write(*bytes); !written) {
        result.error = written.error();
        return result;
    }
    auto open = openCopy(copy, "rb");
    if (!open) {
        result.error = open.error();
        return result;
    }
    const SLookup lookup = lookupOf(key, open->nameWidth);
    int record = findRecord(*open, lookup, Match::Own);
    if (record < 0)
        record = findRecord(*open, lookup, Match::NameOnly);
    if (record < 0) {
        result.outcome = TakeOutcome::NotFound;
        return result;
    }
    result.outcome = TakeOutcome::Found;
    result.values.koeficient = FromCp1251(fieldText(*open, record, 1));
    result.values.naprMosta = FromCp1251(fieldText(*open, record, 2));
    return result;
}

CStatus SaveCalibration(const QString& path, const QString& key, const SCalibrationValues& values) {
    // Two savers at once must not both start from the same table and lose one record.
    const CExpected<CFileUpdateLock> lock = CFileUpdateLock::acquire(path);
    if (!lock)
        return SError{lock.error()};
    CWorkCopy copy;
    if (!copy.valid())
        return SError{QStringLiteral("no folder for a work copy")};

    SOpenTable open;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!info.isWritable())
            return SError{QStringLiteral("%1 cannot be written").arg(path)};
        const auto bytes = readTable(path);
        if (!bytes)
            return SError{bytes.error()};
        if (CStatus written = copy.write(*bytes); !written)
            return written;
        auto opened = openCopy(copy, "rb+");
        if (!opened)
            return SError{QStringLiteral("%1: %2").arg(path, opened.error())};
        open = std::move(*opened);
    } else {
        // Windows-1251 is language driver 201 (0xC9) in the header.
        open.table.reset(DBFCreateEx(copy.nativePath().constData(), "LDID/201"));
        if (!open.table)
            return SError{QStringLiteral("cannot create a dBASE table")};
        for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
            const int index = DBFAddField(open.table.get(), storedName(kFieldNames[f]).constData(), FTString,
                                          kFieldWidth, 0);
            if (index < 0)
                return SError{QStringLiteral("cannot add field %1").arg(QLatin1String(kFieldNames[f]))};
            open.fields[f] = index;
        }
    }

    const QDate today = QDate::currentDate();
    DBFSetLastModifiedDate(open.table.get(), today.year() - 1900, today.month(), today.day());
    const SLookup lookup = lookupOf(key, open.nameWidth);
    const bool keepId = lookup.cut && lookup.id;
    if (keepId && open.idField < 0) {
        open.idField = DBFAddField(open.table.get(), kIdFieldName, FTInteger, kIdFieldWidth, 0);
        if (open.idField < 0)
            return SError{QStringLiteral("cannot add field %1").arg(QLatin1String(kIdFieldName))};
    }
    // A cut name's record of another sensor, or of one whose ID was never kept, is not overwritten:
    // the save gets a record of its own.
    int record = findRecord(open, lookup, Match::Own);
    if (record < 0) {
        record = DBFGetRecordCount(open.table.get());
        if (CStatus written = writeText(open, record, 0, lookup.name); !written)
            return written;
        if (keepId &&
            !DBFWriteIntegerAttribute(open.table.get(), record, open.idField, static_cast<int>(*lookup.id)))
            return SError{QStringLiteral("cannot write field %1 of record %2")
                              .arg(QLatin1String(kIdFieldName))
                              .arg(record + 1)};
    }
    if (CStatus written = writeText(open, record, 1, ToCp1251(values.koeficient)); !written)
        return written;
    if (CStatus written = writeText(open, record, 2, ToCp1251(values.naprMosta)); !written)
        return written;
    open.table.reset();

    const auto bytes = copy.read();
    if (!bytes)
        return SError{bytes.error()};
    if (CStatus header = checkHeader(*bytes); !header)
        return SError{QStringLiteral("the written table is damaged: %1").arg(header.error())};
    return SaveBytesAtomically(path, *bytes);
}

CExpected<QList<SCalibrationRecord>> ReadCalibrationTable(const QString& path) {
    const auto bytes = readTable(path);
    if (!bytes)
        return SError{bytes.error()};
    CWorkCopy copy;
    if (!copy.valid())
        return SError{QStringLiteral("no folder for a work copy")};
    if (CStatus written = copy.write(*bytes); !written)
        return SError{written.error()};
    auto open = openCopy(copy, "rb");
    if (!open)
        return SError{open.error()};
    QList<SCalibrationRecord> records;
    const int count = DBFGetRecordCount(open->table.get());
    for (int record = 0; record < count; ++record) {
        if (DBFIsRecordDeleted(open->table.get(), record))
            continue;
        records.push_back(
            {FromCp1251(fieldText(*open, record, 0)),
             {FromCp1251(fieldText(*open, record, 1)), FromCp1251(fieldText(*open, record, 2))}});
    }
    return records;
}

} // namespace calibration
