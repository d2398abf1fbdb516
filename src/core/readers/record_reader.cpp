/*
 * Finds the leftmost well-formed game record in a text and converts its fields to numbers.
 * findLeftmost proposes each place where the opening stands; there the grammar is scanned into
 * text views first, and numbers are read once the whole record has matched.
 */
#include "readers/record_reader.h"

#include "readers/field_scanner.h"
#include "readers/number_reader.h"

namespace readers {

namespace {

const std::string_view kOpening = "[brix_ts3](";
const std::string_view kClosing = "}[/brix_ts3]";
const std::string_view kDecimalPoint = ".";

struct RecordTexts {
    std::string_view x, y, z, heading, shortFrequency, longFrequency, voiceLevel, transmitState;
};

bool scanRecord(FieldScanner& scan, RecordTexts* f) {
    // The chain stops at the first piece that fails and leaves the later views empty, so the texts
    // are of use only after true.
    return scan.literal(kOpening) && scan.coordinate(kDecimalPoint, &f->x) && scan.literal(";") &&
           scan.coordinate(kDecimalPoint, &f->y) && scan.literal(";") && scan.coordinate(kDecimalPoint, &f->z) &&
           scan.literal(";") && scan.digits(&f->heading) && scan.literal("){") && scan.digits(&f->shortFrequency) &&
           scan.literal(";") && scan.digits(&f->longFrequency) && scan.literal(";") && scan.digits(&f->voiceLevel) &&
           scan.literal(";") && scan.digits(&f->transmitState) && scan.literal(kClosing);
}

std::optional<GameRecord> readRecordAt(std::string_view text, size_t at) {
    FieldScanner scan(text, at);
    RecordTexts f;
    if (!scanRecord(scan, &f)) {
        return std::nullopt;
    }
    GameRecord record;
    record.position = Vector3{readCoordinate(f.x), readCoordinate(f.y), readCoordinate(f.z)};
    // A run of digits that passes the scan can still read as 0, as 99999999999 does by overflowing
    // int.
    record.heading = readInt(f.heading);
    record.shortFrequency = readInt(f.shortFrequency);
    record.longFrequency = readInt(f.longFrequency);
    record.voiceLevel = readInt(f.voiceLevel);
    // The enum has int as its fixed underlying type, so a number without an enumerator, such as 7,
    // survives the cast.
    record.transmitState = static_cast<TransmitState>(readInt(f.transmitState));
    return record;
}

}  // namespace

std::optional<GameRecord> findGameRecord(std::string_view text) {
    return findLeftmost<std::optional<GameRecord>>(text, kOpening, [&](size_t at) { return readRecordAt(text, at); });
}

}  // namespace readers
