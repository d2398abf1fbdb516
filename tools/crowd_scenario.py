#!/usr/bin/env python3
"""Writes a crowd scenario of any size in squads of eight, as scenarios/crowd_32.json plays it.

Every four squads form a group: its squads stand on a square 4000 units a side, each squad's
players on a circle around its point walking a loop with a record every 100 ms for 20 s; the
squad members talk in turns, the group's squad leaders call each other over the long-range
radio (one net per group) and every squad has a short-range call of its own. Groups stand
20000 units apart, beyond any radio's reach, so a crowd of 128 is four crowds of 32 that share
one channel. Each game starts 3 ms after the one before.

    tools/crowd_scenario.py 64 > crowd_64.json
    tools/crowd_scenario.py 32 --name "Thirty-two players"
    tools/crowd_scenario.py 16 --bounds     with traffic bounds, as the CTest check plays it
"""

import argparse
import json
import math
import sys

MEMBERS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"]
SQUADS_PER_GROUP = 4
SQUAD_SPACING = 4000.0
GROUP_SPACING = 20000.0
CIRCLE_RADIUS = 15.0
LOOP_SIDE = 20.0
RECORD_EVERY_MS = 100
RECORDS_UNTIL_MS = 20000
SPEECH_MS = 1200
SPEECH_TURN_MS = 1500
CALL_EVERY_MS = 4000


def rounded(value):
    return round(value, 2) + 0.0  # no "-0.0"


def squad_origin(squad):
    group, within = divmod(squad, SQUADS_PER_GROUP)
    return (group * GROUP_SPACING + (within % 2) * SQUAD_SPACING, (within // 2) * SQUAD_SPACING)


def player_name(squad, member):
    return f"{MEMBERS[member]}{squad + 1}"


def players(squads):
    made = []
    for squad in range(squads):
        ox, oy = squad_origin(squad)
        for member in range(len(MEMBERS)):
            heading = member * 45
            angle = math.radians(heading)
            made.append({
                "name": player_name(squad, member),
                "id": 10 * (squad + 1) + member,
                "channel": "Lobby",
                "game": {
                    "position": [rounded(ox + CIRCLE_RADIUS * math.cos(angle)),
                                 rounded(oy + CIRCLE_RADIUS * math.sin(angle)), 0],
                    "heading": heading,
                    "short": 40 + squad,
                    "long": 30 + squad // SQUADS_PER_GROUP,
                    "voice": 2,
                },
            })
    return made


def walks(made):
    events = []
    for index, player in enumerate(made):
        x, y, _ = player["game"]["position"]
        corner = [[x + LOOP_SIDE, y, 0], [x + LOOP_SIDE, y + LOOP_SIDE, 0], [x, y + LOOP_SIDE, 0], [x, y, 0]]
        path = [[rounded(c[0]), rounded(c[1]), 0] for c in corner] * 4
        events.append({"at": 3 * index, "until": RECORDS_UNTIL_MS, "player": player["name"],
                       "stream": {"every": RECORD_EVERY_MS, "path": path}})
    return events


def speech(squads):
    events = []
    turns = len(MEMBERS) + len(MEMBERS) // 2
    for squad in range(squads):
        offset = 100 * (squad % SQUADS_PER_GROUP)
        for turn in range(turns):
            at = 1000 + SPEECH_TURN_MS * turn + offset
            events.append({"at": at, "until": at + SPEECH_MS, "player": player_name(squad, turn % len(MEMBERS)),
                           "speak": True})
    return events


def calls(squads):
    events = []
    for squad in range(squads):
        within = squad % SQUADS_PER_GROUP
        group_first = squad - within
        group_size = min(SQUADS_PER_GROUP, squads - group_first)
        leader = player_name(squad, 0)
        at = 2000 + CALL_EVERY_MS * within
        events.append({"at": at, "player": leader, "game": {"key": "long"}})
        events.append({"at": at + 2000, "player": leader, "game": {"key": "none"}})
        if group_size > 1:
            nxt = group_first + (within + 1) % group_size
            events.append({"at": at + 1000, "player": player_name(nxt, 0),
                           "expect": {"hears": leader, "overRadio": "long"}})
        caller = player_name(squad, 1)
        at = 3000 + CALL_EVERY_MS * within
        events.append({"at": at, "player": caller, "game": {"key": "short"}})
        events.append({"at": at + 1500, "player": caller, "game": {"key": "none"}})
        events.append({"at": at + 800, "player": player_name(squad, 7),
                       "expect": {"hears": caller, "overRadio": "short", "volume": 0.99, "tolerance": 0.02}})
    return events


# What a correct plugin sends in such a crowd, as docs/server-admin.md estimates it: a squad
# has 0.8 talkers at a time, each sending with every record, and a talk spurt every 1.5 s that
# starts and stops; every player's stop-talk when its game starts and when it stops.
def estimated_commands_per_second(count):
    squads = count / 8
    return squads * (0.8 * 1000 / RECORD_EVERY_MS + 2 / 1.5) + count * 1000 / RECORDS_UNTIL_MS


# Bounds that such a crowd passes with room to spare, and that a plugin sending twice what it
# should, or sending for silent players, fails: each player's commands and busiest second as
# crowd_32.json bounds them, the server's commands in over the session at 1.6 times the
# estimate, and its busiest second of deliveries at 4 times the estimated mean.
def traffic_bounds(count):
    per_second = estimated_commands_per_second(count)
    session = per_second * RECORDS_UNTIL_MS / 1000 + count
    return [
        {"player": "*", "sendsAtMost": 120, "sendsAtMostPerSecond": 25},
        {"serverReceivesAtMost": round(1.6 * session), "serverDeliversAtMostPerSecond": round(4 * per_second * count)},
    ]


def scenario(count, name, bounds=False):
    if count < 8 or count % 8 != 0:
        raise ValueError("a crowd is a whole number of squads of eight: give 8, 16, 24, ...")
    squads = count // 8
    made = players(squads)
    timeline = walks(made) + speech(squads) + calls(squads)
    timeline.append({"at": 31000, "player": made[0]["name"],
                     "expect": [{"channel": "Lobby"}, {"voiceOf": "*", "muted": False, "centred": True}]})
    made_scenario = {
        "name": name or f"{count} players",
        "description": f"A crowd of {count} in {squads} squads of eight, written by tools/crowd_scenario.py: "
                       "squads 4000 units apart, each player walking a loop with a record every 100 ms for 20 s, "
                       "squad members talking in turns, the squad leaders of every four squads calling each other "
                       "over their long-range net and every squad with its short-range call.",
        "channels": [{"path": "Lobby"}, {"path": "PvP_VYN/RT", "password": "7086"}],
        "players": made,
        "timeline": timeline,
    }
    if bounds:
        made_scenario["traffic"] = traffic_bounds(count)
    return made_scenario


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("players", type=int, help="the crowd's size, a multiple of 8")
    parser.add_argument("--name", help="the scenario's name")
    parser.add_argument("--bounds", action="store_true", help="bound what the players send and the server delivers")
    args = parser.parse_args()
    try:
        json.dump(scenario(args.players, args.name, args.bounds), sys.stdout, indent=1)
    except ValueError as error:
        parser.error(str(error))
    print()


if __name__ == "__main__":
    main()
