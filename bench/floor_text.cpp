/*
 * Matches plugin text by hand, directly in the caller's bytes: a bracketed game record, the sender
 * number in front of a command, and the KX:: messages behind it. Cursor supplies the small
 * matching steps, and recordAt, positionAt and announcementAt chain them with &&, so the first
 * mismatch ends an attempt. They take the Cursor by value, so after a failure the scan functions
 * simply try the next start. A failed attempt may already have written some output fields, so
 * callers must go by the returned bool or the found flags.
 */
#include "floor_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace bench {

namespace {

bool isDigit(char c) {
    // One comparison covers both ends of the range: '/' gives -1, which turns into 255 as an
    // unsigned char and is rejected like ':' with 10.
    return static_cast<unsigned char>(c - '0') < 10;
}

// A position in the text with the grammar's pieces; each piece consumes only on success.
struct Cursor {
    const char* at;
    const char* end;

    bool literal(const char* text, size_t size) {
        // The length is compared first, so memcmp cannot read past end; the text needs no
        // terminating null.
        if (static_cast<size_t>(end - at) < size || std::memcmp(at, text, size) != 0) {
            return false;
        }
        at += size;
        return true;
    }

    bool character(char c) {
        if (at == end || *at != c) {
            return false;
        }
        ++at;
        return true;
    }

    bool digits() {
        const char* start = at;
        while (at != end && isDigit(*at)) {
            ++at;
        }
        return at != start;
    }

    // \d+ as an int; a number that does not fit reads as 0.
    bool integer(int* value) {
        const char* start = at;
        if (!digits()) {
            return false;
        }
        if (std::from_chars(start, at, *value).ec != std::errc()) {
            *value = 0;
        }
        return true;
    }

    // \d as an int.
    bool digit(int* value) {
        if (at == end || !isDigit(*at)) {
            return false;
        }
        *value = *at++ - '0';
        return true;
    }

    // -?\d+(?:\.\d+)? (and "," as the point where commas are allowed) as a float; a value
    // beyond the float range reads as 0.
    bool coordinate(bool commaToo, float* value) {
        const char* start = at;
        character('-');
        if (!digits()) {
            // The minus sign may already be consumed here, so the start is put back to keep the
            // rule that a failed piece consumes nothing.
            at = start;
            return false;
        }
        const char* point = nullptr;
        // The point belongs to the number only if a digit follows. For "12.;" the value is 12 and
        // the cursor stays on the point, so the caller's match for ';' then fails.
        if (end - at >= 2 && (at[0] == '.' || (commaToo && at[0] == ',')) && isDigit(at[1])) {
            point = at;
            ++at;
            digits();
        }
        double parsed = 0;
        std::from_chars_result result;
        if (point != nullptr && *point == ',') {
            // from_chars accepts only '.' as the decimal point, so a number such as "3,5" is
            // copied to the stack and its comma replaced before parsing.
            char copy[128];
            const size_t size = static_cast<size_t>(at - start);
            if (size >= sizeof copy) {
                result = std::from_chars(start, point, parsed);  // the whole part is enough for a floor
            } else {
                std::memcpy(copy, start, size);
                copy[point - start] = '.';
                result = std::from_chars(copy, copy + size, parsed);
            }
        } else {
            result = std::from_chars(start, at, parsed);
        }
        *value = result.ec == std::errc() && std::fabs(parsed) <= FLT_MAX ? static_cast<float>(parsed) : 0.0f;
        return true;
    }
};

bool recordAt(Cursor c, RawRecord* r) {
    // The order of the calls is the grammar itself. A full match writes all eight fields, so
    // nothing from an earlier failed candidate survives in a successful record.
    return c.literal("[brix_ts3](", 11) && c.coordinate(false, &r->x) && c.character(';') &&
           c.coordinate(false, &r->y) && c.character(';') && c.coordinate(false, &r->z) && c.character(';') &&
           c.integer(&r->heading) && c.literal("){", 2) && c.integer(&r->shortFrequency) && c.character(';') &&
           c.integer(&r->longFrequency) && c.character(';') && c.integer(&r->voiceLevel) && c.character(';') &&
           c.integer(&r->transmitState) && c.literal("}[/brix_ts3]", 12);
}

bool positionAt(Cursor c, RawMessages* m) {
    return c.literal("position{", 9) && c.coordinate(true, &m->x) && c.character(';') && c.coordinate(true, &m->y) &&
           c.character(';') && c.coordinate(true, &m->z) && c.character(';') && c.digit(&m->voiceLevel) &&
           c.character('}');
}

bool announcementAt(Cursor c, const char* keyword, size_t size, RawAnnouncement* a) {
    return c.literal(keyword, size) && c.integer(&a->frequency) && c.character(',') && c.integer(&a->range) &&
           c.character('}');
}

}  // namespace

bool scanRecord(const char* text, size_t size, RawRecord* record) {
    const char* end = text + size;
    for (const char* at = text; at != end; ++at) {
        if (*at == '[' && recordAt(Cursor{at, end}, record)) {
            return true;
        }
    }
    return false;
}

bool scanSender(const char* text, size_t size, ClientId* sender, size_t* payloadStart) {
    const char* end = text + size;
    const char* at = text;
    while (at != end) {
        // Only a run of digits directly followed by ':' counts. In "12a34:KX" the run 12 is passed
        // over because of the 'a', 34 becomes the sender, and the payload starts at index 6.
        if (!isDigit(*at)) {
            ++at;
            continue;
        }
        const char* start = at;
        while (at != end && isDigit(*at)) {
            ++at;
        }
        if (at != end && *at == ':') {
            if (std::from_chars(start, at, *sender).ec != std::errc()) {
                *sender = 0;
            }
            *payloadStart = static_cast<size_t>(at + 1 - text);
            return true;
        }
    }
    return false;
}

void scanMessages(const char* text, size_t size, RawMessages* m) {
    const char* end = text + size;
    for (const char* at = text; end - at >= 4; ++at) {
        if (at[0] != 'K' || std::memcmp(at, "KX::", 4) != 0) {
            continue;
        }
        const Cursor rest{at + 4, end};
        // "KX::" can be the last four bytes, so the next character is read only if there is one.
        switch (rest.at == end ? '\0' : *rest.at) {
            case 'p':
                m->hasPosition = m->hasPosition || positionAt(rest, m);
                break;
            case 's':
                // startTransmit and stopTransmit share their first letter, so both are tried. A
                // stopTalk message fits neither and leaves all flags as they were.
                if (!m->startTransmit.found) {
                    m->startTransmit.found = announcementAt(rest, "startTransmit{", 14, &m->startTransmit);
                }
                if (!m->stopTransmit) {
                    Cursor stop = rest;
                    m->stopTransmit = stop.literal("stopTransmit{}", 14);
                }
                break;
            case 'f':
                if (!m->frequency.found) {
                    m->frequency.found = announcementAt(rest, "freq{", 5, &m->frequency);
                }
                break;
            default:
                break;
        }
        // Later repeats of a kind are ignored, so once all four are found the rest of the text
        // cannot change the result.
        if (m->hasPosition && m->stopTransmit && m->startTransmit.found && m->frequency.found) {
            return;
        }
    }
}

}  // namespace bench
