#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) in the byte format
the targets read (fuzz_input.h, fuzz_script.cpp): valid records and commands in the states
a game goes through, and for the interface-26 targets the voice and mix callbacks of every
size between them. Run it again after changing that format."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PUSH_TO_TALK, VOICE_ACTIVATION, NO_GAME_CHANNEL, NO_AUDIO = 0x00, 0x01, 0x06, 0x18


def text(data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return struct.pack("<H", len(data)) + data


def coordinate(whole, fraction=None, extreme=None):
    """int16 whole part, then a form byte: >= 0x80 adds "." and (byte & 0x3f) as decimals;
    0x40 to 0x7f gives one of the extreme magnitudes (form % 4) with the sign of the whole part."""
    if extreme is not None:
        return struct.pack("<h", whole) + bytes([0x40 | extreme])
    tail = bytes([0]) if fraction is None else bytes([0x80 | fraction])
    return struct.pack("<h", whole) + tail


def fields(x, y, z, heading, short, long, level, key):
    def encoded(value):
        return value if isinstance(value, bytes) else coordinate(value)
    return (encoded(x) + encoded(y) + encoded(z) + struct.pack("<H", heading) + bytes([short, long, level, key]))


def record_text(x, y, z, heading, short, long, level, key):
    return "[brix_ts3](%s;%s;%s;%d){%d;%d;%d;%d}[/brix_ts3]" % (x, y, z, heading, short, long, level, key)


# ---- the peer payloads both targets compose: kind byte, then position and frequency
POSITION, START, FREQ, STOP, SWITCH, STOP_TALK = 0, 1, 2, 3, 4, 7


def peer(kind, level=2, x=10, y=0, z=0, frequency=1, range_index=0):
    """Kind byte (message kind % 8, range index in bits 4-5), level byte, x, y, z, frequency byte."""
    if kind == STOP_TALK:
        return bytes([STOP_TALK])
    def encoded(value):
        return value if isinstance(value, bytes) else coordinate(value)
    return (bytes([(range_index << 4) | kind, level]) + encoded(x) + encoded(y) + encoded(z) + bytes([frequency]))


# ---- clipboard target steps
def clip(data, encoding=0):
    if isinstance(data, str):
        data = data.encode("latin-1") if encoding == 0 else data.encode("utf-8" if encoding == 1 else "utf-16-le")
    return bytes([encoding]) + text(data)


def clip_record(x, y, z, heading, short, long, level, key):
    return bytes([0xb0]) + fields(x, y, z, heading, short, long, level, key)


def clip_peer(index, payload):
    return bytes([0xc0, index]) + payload


CLIP_TALK, CLIP_IDLE, CLIP_AUDIO = 0xe0, 0xf0, 0xf8


def clip_talk(on):
    return bytes([CLIP_TALK, 1 if on else 0])


def clip_audio(ms):
    return bytes([CLIP_AUDIO, ms // 2])


# ---- command target steps
PEERS = {2: 0, 3: 1, 4: 2, 5: 3}
STRANGER, OWN, ANY = 4, 5, 6


def sender(who):
    return bytes([PEERS[who]]) if who in PEERS else bytes([who])


def cmd_peer(who, payload):
    return bytes([0x00]) + sender(who) + payload


def cmd_framed(who, payload, any_id=None):
    out = bytes([0x40]) + sender(who)
    if who == ANY:
        out += struct.pack("<H", any_id)
    return out + text(payload)


def cmd_raw(data):
    return bytes([0x80]) + text(data)


def cmd_talk(who, status):
    return bytes([0x98, PEERS.get(who, 7), status])


def cmd_voice_channel(who, choice=0):
    return bytes([0xa8, PEERS.get(who, 7), choice])


def cmd_record(*args):
    return bytes([0xb8]) + fields(*args)


CMD_IDLE, CMD_AUDIO, CMD_OTHER_COMMAND, CMD_OTHER_TALK, CMD_DISCONNECT, CMD_OWN_TALK = 0xc8, 0xd0, 0xd8, 0xe0, 0xe8, 0xf0


def cmd_own_talk(on):
    return bytes([CMD_OWN_TALK, 1 if on else 0])


CLIPBOARD_SEEDS = {
    "first_record": bytes([PUSH_TO_TALK]) + clip("[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]"),
    "text_around_two_records": bytes([PUSH_TO_TALK]) + clip(
        "game log line\n[brix_ts3](1;2;3;90){1;2;3;0}[/brix_ts3] and [brix_ts3](4;5;6;0){1;2;3;1}[/brix_ts3]\n"),
    "keying_both_radios": bytes([PUSH_TO_TALK]) + b"".join([
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)),
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 1)),
        clip(record_text(1, 0, 0, 10, 1, 2, 2, 2)),
        clip(record_text(2, 0, 0, 20, 1, 2, 2, 1)),
        clip(record_text(2, 0, 0, 20, 3, 2, 2, 1)),
        clip(record_text(2, 0, 0, 20, 3, 2, 2, 0)),
    ]),
    "voice_activation_user_keys": bytes([VOICE_ACTIVATION]) + b"".join([
        clip(record_text(5, 5, 0, 45, 1, 2, 1, 2)), clip_talk(True), clip(record_text(6, 5, 0, 45, 1, 2, 1, 0)),
        clip_talk(False)]),
    "peers_on_both_radios": bytes([PUSH_TO_TALK]) + b"".join([
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)),
        clip_peer(0, peer(START, frequency=1, x=500)),
        clip_peer(1, peer(START, frequency=2, x=8000, range_index=1)),
        clip(record_text(100, 0, 0, 0, 1, 2, 2, 0)),
        clip_peer(0, peer(FREQ, frequency=1, x=1900)),
        clip(record_text(100, 0, 0, 0, 1, 2, 2, 1)),
        clip(record_text(100, 0, 0, 0, 1, 2, 2, 0)),
        clip_audio(200),
        clip_peer(0, peer(STOP, x=600)),
        clip_peer(1, peer(STOP_TALK)),
        clip(record_text(100, 0, 0, 0, 3, 2, 2, 0)),
    ]),
    "game_stops_and_restarts": bytes([PUSH_TO_TALK]) + b"".join([
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 1)), bytes([CLIP_IDLE]), clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)),
        bytes([CLIP_IDLE])]),
    "utf8_and_utf16": bytes([PUSH_TO_TALK]) + clip("\u00e9t\u00e9 [brix_ts3](1.5;2.25;3;400){7;8;9;2}[/brix_ts3] \u4e2d",
                                                     1) + clip("[brix_ts3](1;2;3;4){5;6;7;0}[/brix_ts3]", 2),
    "numbers_at_the_limits": bytes([PUSH_TO_TALK]) + b"".join([
        clip(record_text("340282346638528859811704183484516925440", "-340282356779733661637539395458142568448",
                         "0.000001", 4294967295, 2147483647, 2147483648, 12, 1)),
        clip("[brix_ts3](" + "9" * 300 + ";1;1;" + "7" * 200 + "){1;1;1;1}[/brix_ts3]"),
    ]),
    "far_ends_of_the_world": bytes([PUSH_TO_TALK]) + b"".join([
        clip(record_text("340282346638528859811704183484516925440", 0, 0, 0, 1, 2, 2, 0)),
        clip_peer(0, peer(POSITION, x=coordinate(-1, extreme=0))),
        clip_peer(2, peer(POSITION, x=0)),
        clip_peer(1, peer(START, frequency=1, x=coordinate(-1, extreme=0))),
        clip(record_text("-340282346638528859811704183484516925440", 0, 0, 0, 1, 2, 2, 0)),
        clip(record_text("340282346638528859811704183484516925440", 0, 0, 0, 1, 2, 2, 0)),
    ]),
    "nul_bytes_around": bytes([PUSH_TO_TALK]) + clip("\x00\x00[brix_ts3](1;2;3;4){5;6;7;0}[/brix_ts3]\x00\xff"),
    "no_game_channel": bytes([NO_GAME_CHANNEL]) + clip(record_text(0, 0, 0, 0, 1, 2, 2, 1)) + bytes([CLIP_IDLE]),
    "no_audio_system": bytes([NO_AUDIO]) + b"".join([
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)), clip_peer(0, peer(START, frequency=1, x=50)),
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 1))]),
}

COMMAND_SEEDS = {
    "peer_transmits_and_stops": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 0),
        cmd_peer(2, peer(START, frequency=1, x=300)),
        cmd_voice_channel(2),
        cmd_peer(2, peer(FREQ, frequency=1, x=900)),
        cmd_talk(2, 1),
        cmd_peer(2, peer(STOP, x=950)),
        cmd_peer(2, peer(STOP_TALK)),
        cmd_talk(2, 0),
    ]),
    "framed_texts": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(10, 10, 0, 90, 1, 2, 2, 0),
        cmd_framed(2, "KX::position{523.5;87.25;3;1}|KX::startTransmit{1,2000}|KX::freq{1,2000}"),
        cmd_framed(3, "KX::position{12,5;-3;0;9}|KX::startTransmit{2,10000}"),
        cmd_framed(3, "KX::freq{2,10000}|KX::position{15;-3;0;9}"),
        cmd_framed(2, "KX::position{523.5;87.25;3;1}|KX::stopTransmit{}"),
        cmd_framed(2, "KX::stopTalk{}"),
        cmd_framed(3, ""),
    ]),
    "strangers_and_own_id": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 0),
        cmd_framed(STRANGER, "KX::position{1;2;3;4}|KX::startTransmit{1,2000}"),
        cmd_framed(OWN, "KX::position{1;2;3;4}|KX::startTransmit{1,2000}"),
        cmd_framed(ANY, "KX::position{1;2;3;4}", any_id=65535),
        cmd_raw("x3:KX::position{1;2;3;4}"),
        cmd_raw("0070000:KX::position{1;2;3;4}"),
        cmd_raw("5:KX::position{1;2;3;4}\nKX::startTransmit{1,0}"),
    ]),
    "talk_channels_and_idle": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_talk(4, 1), cmd_record(0, 0, 0, 0, 1, 1, 3, 1), cmd_talk(4, 1), cmd_own_talk(True),
        cmd_peer(4, peer(START, frequency=1, x=20)), cmd_voice_channel(4), cmd_voice_channel(4, 1),
        cmd_voice_channel(4, 2), cmd_record(0, 0, 0, 0, 1, 1, 3, 0), bytes([CMD_AUDIO, 100]), cmd_own_talk(False),
        bytes([CMD_IDLE]), cmd_peer(4, peer(STOP))]),
    "other_connection_and_reconnect": bytes([VOICE_ACTIVATION]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 2), bytes([CMD_OTHER_COMMAND]) + text("2:KX::position{1;2;3;4}"),
        bytes([CMD_OTHER_TALK, 0]), bytes([CMD_DISCONNECT]), bytes([0xd0]), cmd_record(0, 0, 0, 0, 1, 2, 2, 1)]),
    "far_ends_of_the_world": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(coordinate(1, extreme=0), 0, 0, 0, 1, 2, 2, 0),
        cmd_peer(2, peer(POSITION, x=coordinate(-1, extreme=0))),
        cmd_peer(3, peer(START, frequency=1, x=coordinate(-1, extreme=1))),
        cmd_record(coordinate(-1, extreme=0), 0, 0, 0, 1, 2, 2, 0),
    ]),
    "limits": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(0, 0, 0, 0, 0, 0, 11, 0),
        cmd_framed(2, "KX::position{1;2;3;12}|KX::startTransmit{0,2000}"),
        cmd_framed(3, "KX::position{" + "9" * 300 + ";0;0;1}|KX::startTransmit{0,0}"),
        cmd_framed(4, "KX::position{1;1;1;1}|KX::freq{4294967296,2000}|KX::startTransmit{0,2147483648}"),
        cmd_framed(5, "KX::position{1;1;1;1}" + "|KX::startTransmit{0,2000}" * 40),
    ]),
}


# ---- the interface-26 targets: the same steps, every command with an invoker, and audio
# steps (the voice and mix callbacks) where interface 8 has voice channels and the audio clock
SAME, PEER_INVOKER, ANY_INVOKER = 0, 6, 7
CMD26_AUDIO = 0xa8
FRAMES_FEW, FRAMES_USUAL, FRAMES_ANY, FRAMES_NEGATIVE, FRAMES_EXTREME, FRAMES_UP_TO_2047 = range(6)
USUAL_FRAMES = {480: 0, 960: 1, 1024: 2, 4096: 3}
OTHER_CONNECTION, NO_MASK, WITH_SPEAKERS = 0x80, 0x10, 0x20


def invoker(choice=SAME, who=None):
    """Who the client names as the sender: the sender itself, peer index (choice >> 3), any id."""
    if choice == ANY_INVOKER:
        return bytes([ANY_INVOKER]) + struct.pack("<H", who)
    if choice == PEER_INVOKER:
        return bytes([PEER_INVOKER | (PEERS[who] << 3)])
    return bytes([SAME])


def frames(count):
    if count in USUAL_FRAMES:
        return bytes([FRAMES_USUAL]) + struct.pack("<H", USUAL_FRAMES[count])
    if count == "INT_MIN":
        return bytes([FRAMES_EXTREME]) + struct.pack("<H", 0)
    if count < 0:
        return bytes([FRAMES_NEGATIVE]) + struct.pack("<H", -count)
    return bytes([FRAMES_ANY]) + struct.pack("<H", count)


def channels(count):
    if count == "INT_MIN":
        return bytes([0xf8])
    if count < 0:
        return bytes([0xf8 | -count])
    return bytes([count if count < 10 else 0xc0 + count])


def audio_voice(who, count, width, kind=0):
    """A speaker's voice: who is a peer's id, STRANGER, OWN or (ANY, id)."""
    if isinstance(who, tuple):
        choice = bytes([ANY]) + struct.pack("<H", who[1])
    else:
        choice = bytes([PEERS[who] if who in PEERS else who])
    return bytes([kind]) + choice + frames(count) + channels(width)


def audio_mix(count, width, mask=0, kind=0):
    return bytes([3 | kind, 1]) + struct.pack("<HH", mask & 0xffff, mask >> 16) + frames(count) + channels(width)


def clip_voice(*args, **kwargs):
    return bytes([CLIP_AUDIO]) + audio_voice(*args, **kwargs)


def clip_mix(*args, **kwargs):
    return bytes([CLIP_AUDIO]) + audio_mix(*args, **kwargs)


def cmd_voice(*args, **kwargs):
    return bytes([CMD26_AUDIO]) + audio_voice(*args, **kwargs)


def cmd_mix(*args, **kwargs):
    return bytes([CMD26_AUDIO]) + audio_mix(*args, **kwargs)


def cmd26_peer(who, payload, by=SAME, by_who=None):
    return cmd_peer(who, payload) + invoker(by, by_who)


def cmd26_framed(who, payload, by=SAME, by_who=None, any_id=None):
    return cmd_framed(who, payload, any_id) + invoker(by, by_who)


def cmd26_raw(data, by):
    return cmd_raw(data) + struct.pack("<H", by)


HEARD_ON_BOTH = [
    clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)),
    clip_peer(0, peer(START, frequency=1, x=500)),
    clip_peer(1, peer(START, frequency=2, x=8000, range_index=1)),
]

CLIPBOARD26_SEEDS = {
    "first_record": CLIPBOARD_SEEDS["first_record"],
    "keying_both_radios": CLIPBOARD_SEEDS["keying_both_radios"],
    "voices_and_hiss_while_keying": bytes([PUSH_TO_TALK]) + b"".join(HEARD_ON_BOTH + [
        clip_voice(2, 480, 2), clip_voice(3, 960, 1), clip_voice(4, 480, 2), clip_mix(480, 2),
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 1)), clip_voice(2, 480, 2), clip_mix(480, 2, mask=1),
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 2)), clip_voice(3, 480, 2), clip_mix(480, 2, kind=NO_MASK),
        clip(record_text(0, 0, 0, 0, 1, 2, 2, 0)), clip_mix(1024, 8, kind=WITH_SPEAKERS),
        clip_peer(0, peer(STOP, x=500)), clip_peer(1, peer(STOP_TALK)), clip_mix(480, 2),
    ]),
    "sizes_at_the_limits": bytes([PUSH_TO_TALK]) + b"".join(HEARD_ON_BOTH + [
        clip_voice(2, 0, 2), clip_voice(2, 1, 9), clip_voice(2, 3, 1), clip_voice(2, 4096, 1),
        clip_voice(2, 65535, 2), clip_voice(2, -480, 2), clip_voice(2, 480, -2), clip_voice(2, "INT_MIN", 2),
        clip_voice(2, 480, "INT_MIN"), clip_voice(2, 480, 0), clip_mix(5, 33), clip_mix(480, 32, mask=0x80000001),
        clip_mix(65535, 1), clip_mix(-1, 2), clip_mix(480, "INT_MIN"), clip_mix(7, 3, mask=0xffffffff),
    ]),
    "game_stops_while_hissing": bytes([PUSH_TO_TALK]) + b"".join(HEARD_ON_BOTH + [
        clip_mix(480, 2), bytes([CLIP_IDLE]), clip_mix(480, 2), clip_voice(2, 480, 2)]),
}

COMMAND26_SEEDS = {
    "peer_transmits_and_stops": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 0),
        cmd26_peer(2, peer(START, frequency=1, x=300)),
        cmd_voice(2, 480, 2),
        cmd26_peer(2, peer(FREQ, frequency=1, x=900)),
        cmd_talk(2, 1),
        cmd_mix(480, 2),
        cmd26_peer(2, peer(STOP, x=950)),
        cmd_voice(2, 480, 2),
        cmd26_peer(2, peer(STOP_TALK)),
        cmd_talk(2, 0),
    ]),
    "forged_invokers": bytes([PUSH_TO_TALK]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 0),
        cmd26_peer(2, peer(START, frequency=1, x=300), PEER_INVOKER, 3),
        cmd26_peer(3, peer(START, frequency=1, x=300), ANY_INVOKER, 1),
        cmd26_framed(OWN, "KX::position{1;2;3;4}|KX::startTransmit{1,2000}", ANY_INVOKER, 2),
        cmd26_framed(STRANGER, "KX::position{1;2;3;4}|KX::startTransmit{1,2000}"),
        cmd26_framed(ANY, "KX::position{1;2;3;4}", ANY_INVOKER, 65535, any_id=65535),
        cmd26_raw("3:KX::position{1;2;3;4}|KX::startTransmit{1,2000}", 3),
        cmd26_raw("3:KX::position{1;2;3;4}|KX::stopTransmit{}", 2),
        cmd26_raw("65539:KX::position{1;2;3;4}", 3),
        cmd26_raw("0:KX::position{1;2;3;4}", 0),
        cmd_voice(3, 480, 1), cmd_voice(2, 480, 1),
    ]),
    "voices_of_anyone": bytes([VOICE_ACTIVATION]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 0),
        cmd26_peer(4, peer(START, frequency=1, x=20)),
        cmd26_framed(STRANGER, "KX::position{1;2;3;4}|KX::startTransmit{1,2000}"),
        cmd_voice(STRANGER, 480, 2), cmd_voice(OWN, 480, 2), cmd_voice((ANY, 0), 480, 2),
        cmd_voice((ANY, 65535), 960, 2), cmd_voice(4, 480, 2, kind=OTHER_CONNECTION),
        cmd_mix(480, 2, kind=OTHER_CONNECTION), bytes([CMD_DISCONNECT]), cmd_voice(4, 480, 2), cmd_mix(480, 2),
        bytes([0xd0]), cmd_record(0, 0, 0, 0, 1, 2, 2, 1), cmd_voice(4, 480, 2),
    ]),
    "other_connection_and_reconnect": bytes([VOICE_ACTIVATION]) + b"".join([
        cmd_record(0, 0, 0, 0, 1, 2, 2, 2),
        bytes([CMD_OTHER_COMMAND]) + text("2:KX::position{1;2;3;4}") + struct.pack("<H", 2),
        bytes([CMD_OTHER_TALK, 0]), bytes([CMD_DISCONNECT]), bytes([0xd0]), cmd_record(0, 0, 0, 0, 1, 2, 2, 1)]),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    write("clipboard", CLIPBOARD_SEEDS)
    write("command", COMMAND_SEEDS)
    write("clipboard26", CLIPBOARD26_SEEDS)
    write("command26", COMMAND26_SEEDS)
