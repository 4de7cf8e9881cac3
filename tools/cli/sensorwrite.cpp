/*
 * Builds one sensor record from command-line options and saves it as a file. The options are first
 * gathered as text; a base record then comes from the --from file or from defaults, and the
 * options given overwrite its fields. Next the coefficients are derived, the finished record is
 * checked, and only then is it encoded and saved. That order matters, since the coefficient needs
 * the final rated value and ADC range and the check must see every change. A failure before the
 * save returns at once and leaves no file.
 */
#include "sensorwrite.h"

#include "core/platform/programdir.h"
#include "core/platform/savefile.h"
#include "core/sensors/sensorcheck.h"
#include "core/sensors/sensorfilename.h"
#include "core/sensors/sensorparams.h"

#include <QDir>
#include <QLocale>
#include <QMap>
#include <QTextStream>

#include <cmath>
#include <optional>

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
    err() << "usage: momentrix-cli sensor write [--from FILE.p] --id ID --type T --rated R [--adc N]\n"
             "         [--max-speed N] [--teeth N] [--time 2|8|16] [--zero Z] [--unit-scale 0|1|2]\n"
             "         [--non-rotating] [--title T] [--quantity Q] [--unit U] [--out DIR]\n";
    err().flush();
    return 2;
}

int fail(const QString& message) {
    err() << "momentrix-cli: " << message << '\n';
    err().flush();
    return 1;
}

// Numbers on the command line use a point, whatever the locale.
std::optional<std::int32_t> integer(const QString& text) {
    bool ok = false;
    const int value = QLocale::c().toInt(text, &ok);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

std::optional<float> real(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // The parser can accept words such as "inf" and "nan" as numbers, so a successful parse alone
    // is not enough.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return static_cast<float>(value);
}

// The option that sets a field, as the start of a message ("--adc: AdcFullScale ..."); fields no
// option sets come from the --from file.
QString optionOf(SSensorField field) {
    // CheckSensorRecord names a field, not an option; this maps it back to what the user typed. A
    // new option that sets a checked field needs a case here, or its message blames the record.
    switch (field) {
    case SSensorField::SensorID:
        return QStringLiteral("--id: ");
    case SSensorField::RatedValue:
        return QStringLiteral("--rated: ");
    case SSensorField::AdcFullScale:
        return QStringLiteral("--adc: ");
    case SSensorField::MaxSpeed:
        return QStringLiteral("--max-speed: ");
    case SSensorField::ToothCount:
        return QStringLiteral("--teeth: ");
    case SSensorField::SpeedMeasureTime:
        return QStringLiteral("--time: ");
    case SSensorField::ZeroOffset:
        return QStringLiteral("--zero: ");
    case SSensorField::UnitScale:
        return QStringLiteral("--unit-scale: ");
    default:
        break;
    }
    return QStringLiteral("the record's ");
}

const QStringList kValueOptions = {"--from",      "--id",       "--type", "--rated", "--adc",
                                   "--max-speed", "--teeth",    "--time", "--zero",  "--unit-scale",
                                   "--title",     "--quantity", "--unit", "--out"};

} // namespace

int RunSensorWrite(const QStringList& args) {
    QMap<QString, QString> options;
    bool nonRotating = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--non-rotating")) {
            // The one option without a value. It must be tested before the value options, which
            // also consume the next argument.
            nonRotating = true;
        } else if (kValueOptions.contains(args[i]) && i + 1 < args.size()) {
            // The next argument is taken as the value even if it starts with a dash, which lets
            // "--zero -0.5" work. A repeated option keeps its last value, and a value option at
            // the very end falls through to the usage error.
            options.insert(args[i], args[i + 1]);
            ++i;
        } else {
            err() << "momentrix-cli: unexpected argument \"" << args[i] << "\"\n";
            return usage();
        }
    }

    SSensorInfo record;
    if (options.contains(QStringLiteral("--from"))) {
        bool recognised = false;
        const QString from = options.value(QStringLiteral("--from"));
        const std::optional<SSensorInfo> read = ReadSensorFileAt(from, SSensorInfo{}, &recognised);
        if (!read || !recognised)
            return fail(QStringLiteral("%1 is not a readable sensor file").arg(from));
        record = *read;
    } else {
        // With --from these three may be left out, because the file supplies them.
        for (const char* required : {"--id", "--type", "--rated"})
            if (!options.contains(QString::fromLatin1(required))) {
                err() << "momentrix-cli: " << required << " is required without --from\n";
                return usage();
            }
        // The defaults come first, since the torque texts and the base unit scale set below would
        // otherwise be at risk of being overwritten.
        CSensorParams::SetDefaults(record);
        record.setTitle(QString::fromUtf8(kTorqueTitle));
        record.setQuantityName(QString::fromUtf8(kTorqueQuantity));
        record.setUnitText(QString::fromUtf8(kTorqueUnit));
        record.UnitScale = 1;
    }

    // A missing option counts as success and leaves the field as the base record had it. A bad
    // value also leaves the field alone but reports the error: "--teeth 0" fails against the least
    // value 1.
    const auto setInteger = [&](const char* option, std::int32_t& field, std::int32_t least) -> bool {
        const QString key = QString::fromLatin1(option);
        if (!options.contains(key))
            return true;
        const auto value = integer(options.value(key));
        if (!value || *value < least) {
            err() << "momentrix-cli: " << option << " needs an integer of at least " << least << '\n';
            return false;
        }
        field = *value;
        return true;
    };
    // Both values go through signed copies: AdcFullScale is unsigned and cannot be bound to the
    // helper's int32 reference, and the unit scale has an upper limit still to be tested. Without
    // --adc the round trip gives back the value the record had.
    std::int32_t adc = static_cast<std::int32_t>(record.AdcFullScale);
    std::int32_t unitScale = record.UnitScale;
    if (!setInteger("--id", record.SensorID, 1) || !setInteger("--adc", adc, 1) ||
        !setInteger("--max-speed", record.MaxSpeed, 0) || !setInteger("--teeth", record.ToothCount, 1) ||
        !setInteger("--unit-scale", unitScale, 0))
        return usage();
    // This also catches a scale above 2 that came from the --from file, not just one given as an
    // option.
    if (unitScale > 2)
        return fail(QStringLiteral("--unit-scale is 0 (milli), 1 (base) or 2 (kilo)"));
    record.AdcFullScale = static_cast<std::uint32_t>(adc);
    record.UnitScale = unitScale;

    if (options.contains(QStringLiteral("--rated"))) {
        const auto rated = real(options.value(QStringLiteral("--rated")));
        // The number is already a float here, so a tiny positive text that rounds to 0 as a float
        // is refused as well.
        if (!rated || *rated <= 0)
            return fail(QStringLiteral("--rated needs a positive number"));
        record.RatedValue = *rated;
    }
    if (options.contains(QStringLiteral("--time"))) {
        const auto time = real(options.value(QStringLiteral("--time")));
        // Exact comparison works because 2, 8 and 16 have exact float forms: "8.0" passes, "7.99"
        // does not.
        if (!time || (*time != 2 && *time != 8 && *time != 16))
            return fail(QStringLiteral("--time is 2, 8 or 16"));
        record.SpeedMeasureTime = *time;
    }
    if (options.contains(QStringLiteral("--zero"))) {
        const auto zero = real(options.value(QStringLiteral("--zero")));
        if (!zero)
            return fail(QStringLiteral("--zero needs a number"));
        record.ZeroOffset = *zero;
    }
    if (options.contains(QStringLiteral("--type")))
        record.setTypeName(options.value(QStringLiteral("--type")).left(11));
    if (options.contains(QStringLiteral("--title")))
        record.setTitle(options.value(QStringLiteral("--title")));
    if (options.contains(QStringLiteral("--quantity")))
        record.setQuantityName(options.value(QStringLiteral("--quantity")));
    if (options.contains(QStringLiteral("--unit")))
        record.setUnitText(options.value(QStringLiteral("--unit")));
    // The option can only set the mark. Without it a record from --from keeps its own value.
    if (nonRotating)
        record.NonRotating = 1;
    // Rated value per ADC count, for example 100 / 20000 = 0.005, divided in long double and
    // rounded to float at the end. It is derived again for a --from file too, so the coefficient
    // and factory coefficient stored there are replaced even when neither --rated nor --adc is
    // given.
    record.Coefficient = static_cast<float>(static_cast<long double>(record.RatedValue) /
                                            static_cast<long double>(record.AdcFullScale));
    record.FactoryCoefficient = record.Coefficient;

    // The check the dialog makes: a record with a field out of its range is never written.
    if (const auto fault = CheckSensorRecord(record))
        return fail(QStringLiteral("%1%2 %3; nothing written")
                        .arg(optionOf(fault->field), QString::fromLatin1(SensorFieldName(fault->field)),
                             FieldRuleText(*fault)));

    // SensorFileName keeps the name inside the folder whatever the type name holds.
    const QString dir = options.value(QStringLiteral("--out"), ProgramDir());
    // The name follows the finished record, not the --from path, so an edited sensor goes to the
    // --out or program folder and the source file is not necessarily the one replaced.
    const QString path = QDir(dir).filePath(SensorFileName(record) + QStringLiteral(".p"));
    // The length is passed on explicitly below because the record is binary and may hold zero
    // bytes, which would end a plain C string early.
    const auto bytes = record.encode();
    const CStatus written =
        SaveBytesAtomically(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!written)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, written.error()));
    // Nothing but the path goes to stdout, so a script can take the output as the file name.
    out() << path << '\n';
    out().flush();
    return 0;
}
