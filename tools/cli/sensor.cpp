/*
 * Answers questions about a sensor from its ID or from a sensor file and prints the record as text
 * or JSON. RunSensorCommand picks the subcommand; its handler fills a record, hands it to print
 * with a few leading entries and returns the exit status. Results go to stdout, errors and the
 * usage text to stderr, both through buffered streams that are flushed after writing. Creating a
 * file is passed on to RunSensorWrite.
 */
#include "sensor.h"

#include "sensorwrite.h"

#include "core/sensors/sensorparams.h"
#include "core/sensors/sensortext.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage() {
    err() << "usage: momentrix-cli sensor decode ID [--json]\n"
             "       momentrix-cli sensor lookup ID [--json]\n"
             "       momentrix-cli sensor show FILE.p [--json]\n"
             "       momentrix-cli sensor write [--from FILE.p] --id ID --type T --rated R ... [--out DIR]\n";
    err().flush();
    return 2;
}

// Floats go out as their shortest single-precision text read as a double, so 999.99994f prints as
// 999.99994 rather than as the widened 999.9999389648438; reading it back as float gives the same bits.
QJsonValue jsonOf(const QVariant& value) {
    // Unsigned values are widened to 64 bits, since one above 2147483647 would not fit an int.
    // Types without a case of their own are read as int.
    switch (value.typeId()) {
    case QMetaType::Float:
        return FloatText(value.value<float>()).toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::UInt:
        return static_cast<qint64>(value.toUInt());
    default:
        return value.toInt();
    }
}

QString textOf(const QVariant& value) {
    return value.typeId() == QMetaType::Float ? FloatText(value.value<float>()) : value.toString();
}

// Extra leading entries (Valid, Store, ...) and then the record's fields.
void print(const QList<QPair<QString, QVariant>>& head, const SSensorInfo& record, bool json) {
    if (json) {
        QJsonObject object;
        // Bool is handled here because the default case of jsonOf would write it as 1 or 0.
        for (const auto& [name, value] : head)
            object.insert(name,
                          value.typeId() == QMetaType::Bool ? QJsonValue(value.toBool()) : jsonOf(value));
        // QJsonObject sorts its keys, so the JSON is alphabetical while the text form keeps the
        // leading entries first. A field named like a leading entry would replace it.
        for (const SSensorField& field : SensorFields(record))
            object.insert(field.name, jsonOf(field.value));
        out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
    } else {
        for (const auto& [name, value] : head)
            out() << name << " = "
                  << (value.typeId() == QMetaType::Bool ? (value.toBool() ? "yes" : "no") : textOf(value))
                  << '\n';
        out() << FormatSensorText(record);
    }
    out().flush();
}

std::optional<std::int32_t> idArgument(const QString& text) {
    // Negative numbers parse too; text such as "3000000000" does not fit an int and gives no ID.
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

int decode(std::int32_t id, bool json) {
    SSensorIdInfo info;
    // An ID that does not decode is still an answer: it goes to stdout in the form asked for, and
    // only exit status 1 marks it.
    if (!CSensorParams::DecodeId(id, info)) {
        if (json) {
            out() << QJsonDocument(
                         QJsonObject{{QStringLiteral("Valid"), false}, {QStringLiteral("SensorID"), id}})
                         .toJson(QJsonDocument::Indented);
        } else {
            out() << "Valid = no\nSensorID = " << id << '\n';
        }
        out().flush();
        return 1;
    }
    SSensorInfo record;
    CSensorParams::BuildFromId(info, record, SUnitWords{});
    print({{QStringLiteral("Valid"), true}}, record, json);
    return 0;
}

int lookup(std::int32_t id, bool json) {
    const CSensorParams params;
    SSensorInfo record;
    LookupStore store = LookupStore::Unknown;
    // A question: the program's lookup would copy a table record into a sensor file.
    const bool found = params.Query(id, record, &store);
    // Printed whether or not the sensor was found, so the output has the same leading entries in
    // both cases and a script can read Found or the exit status.
    print({{QStringLiteral("Store"), LookupStoreName(store)}, {QStringLiteral("Found"), found}}, record,
          json);
    return found ? 0 : 1;
}

int show(const QString& path, bool json) {
    bool recognised = false;
    // Two failures are told apart: no record means the file could not be read, a record with
    // recognised still false means it was read but is no sensor file.
    const std::optional<SSensorInfo> record = ReadSensorFileAt(path, SSensorInfo{}, &recognised);
    if (!record) {
        err() << "momentrix-cli: cannot read " << path << '\n';
        err().flush();
        return 1;
    }
    const qint64 size = QFileInfo(path).size();
    if (!recognised) {
        err() << "momentrix-cli: " << path << " is not a sensor file (" << size
              << " bytes; sensor files have 212, 156 or 88)\n";
        err().flush();
        return 1;
    }
    // The file size stands for the layout, capped at SSensorInfo::kSize, so surplus bytes at the
    // end do not change the number.
    print({{QStringLiteral("Layout"), static_cast<int>(std::min<qint64>(size, SSensorInfo::kSize))}}, *record,
          json);
    return 0;
}

} // namespace

int RunSensorCommand(const QStringList& args) {
    // Handled before --json is taken out and the arguments are counted, because write has its own
    // options and parser.
    if (!args.isEmpty() && args.front() == QStringLiteral("write"))
        return RunSensorWrite(args.mid(1));
    QStringList rest = args;
    // Removing the option wherever it stands leaves just the action and its operand: "decode
    // --json 5" and "decode 5 --json" both become "decode 5".
    const bool json = rest.removeAll(QStringLiteral("--json")) > 0;
    if (rest.size() != 2)
        return usage();
    const QString& action = rest[0];
    if (action == QStringLiteral("show"))
        return show(rest[1], json);
    const std::optional<std::int32_t> id = idArgument(rest[1]);
    if (!id) {
        err() << "momentrix-cli: \"" << rest[1] << "\" is not a sensor ID\n";
        return usage();
    }
    if (action == QStringLiteral("decode"))
        return decode(*id, json);
    if (action == QStringLiteral("lookup"))
        return lookup(*id, json);
    return usage();
}
