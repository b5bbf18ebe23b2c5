#!/usr/bin/env python3
"""Writes the generated seeds of the receive targets' corpora.

Each seed is a call that a receiver must get right from the first byte: lines
of one service one second apart, on time to the millisecond, as the targets'
input encodes them (see the comments at the top of receive_fuzzer.cpp and
reception_fuzzer.cpp). Some are clean, some carry the faults the rules are
for: ACTS and European '*' lines past the ten after which a '*' counts, every
third line spoilt (a digit of its date made a letter) for the chain to
bridge, lines that come in a burst, a USNO second with noise read as '*'
before its real one, and a far end whose time jumps in the middle of a call.
Run from anywhere; it writes next to itself.
"""

import datetime
import os

CHARACTER = 10 / 1200  # seconds, a character at 1200 bit/s, 8N1
PAUSE = 0xFF           # the deep target's pause: 0xFF n waits 2n ms
PAUSE_UNIT = 0.002
MJD_EPOCH = datetime.date(1858, 11, 17)
HERE = os.path.dirname(os.path.abspath(__file__))


def mjd(day):
    return (day - MJD_EPOCH).days


def usno(utc):
    day = utc.date()
    return "%05d %03d %02d%02d%02d UTC" % (mjd(day), day.timetuple().tm_yday, utc.hour, utc.minute, utc.second)


def acts(utc, marker, leap=0):
    day = utc.date()
    return "%05d %02d-%02d-%02d %02d:%02d:%02d 00 %d +.1 045.0 UTC(NIST) %s" % (
        mjd(day), day.year % 100, day.month, day.day, utc.hour, utc.minute, utc.second, leap, marker)


def last_sunday(year, month):
    day = datetime.date(year + month // 12, month % 12 + 1, 1) - datetime.timedelta(days=1)
    return day - datetime.timedelta(days=(day.weekday() + 1) % 7)


def europe(utc, marker, zone_hours=1):
    """The European line of a winter date, in Central European time (MEZ, UTC + 1 h), or as if MEZ were
    zone_hours from UTC."""
    local = utc + datetime.timedelta(hours=zone_hours)
    day = local.date()
    iso = day.isocalendar()
    change = last_sunday(day.year, 3)
    line = "%04d-%02d-%02d %02d:%02d:%02d MEZ  %d%02d%03d%02d%02d02%04d%02d%02d%02d%02d%05d+4000050%d%-14s%s" % (
        day.year, day.month, day.day, local.hour, local.minute, local.second, iso[2], iso[1],
        day.timetuple().tm_yday, change.month, change.day, utc.year, utc.month, utc.day, utc.hour, utc.minute,
        mjd(utc.date()), 0, "", marker)
    assert len(line) == 78, line
    return line


def spoil(text):
    """The line's first digit made a letter: the line fails its checks, its marker in place."""
    first = next(i for i, c in enumerate(text) if c.isdigit())
    return text[:first] + chr(ord(text[first]) ^ 0x40) + text[first + 1:]


def unit(service, utc, marker="#", line=None):
    """One second of a service's stream, and the place of its on-time byte in it; line, when given, is the
    text of the line."""
    if service == "usno":
        # Nothing but the line's CR LF before its '*', and the '*''s own CR LF right after it.
        text = (line or usno(utc)) + "\r\n*\r\n"
        return text, len(text) - 3
    if service == "acts":
        text = (line or acts(utc, marker)) + "\r\n"
        return text, len(text) - 3
    text = (line or europe(utc, marker)) + "\r\n"
    return text, len(text) - 2


SAMPLES_WANTED = [1, 2, 3, 8]  # the markers a call takes, by the targets' input


def reception_seed(units, zone=5, samples=3, together=1, period_byte=128, jumps=None, until=None):
    """The deep target's input: each unit's on-time byte one second after the last (later by jumps[k]
    seconds from unit k on), the bytes of a unit a period apart, pauses between; and, with until, a blank
    once that many seconds have passed."""
    period = CHARACTER * period_byte / 128
    wanted = SAMPLES_WANTED.index(samples)
    data = bytearray([zone + 12, wanted + len(SAMPLES_WANTED) * (together - 1), period_byte])
    at = 1.0
    first_on_time = at + (units[0][1] + 1) * period + 0.1
    shift = 0.0
    for k, (text, on_time) in enumerate(units):
        shift += (jumps or {}).get(k, 0.0)
        wait = first_on_time + k + shift - at - (on_time + 1) * period
        while wait >= PAUSE_UNIT:
            n = min(255, round(wait / PAUSE_UNIT))
            data += bytes([PAUSE, n])
            at += n * PAUSE_UNIT
            wait -= n * PAUSE_UNIT
        data += text.encode("ascii")
        at += len(text) * period
    while until is not None and at < until:
        n = min(255, round((until - at) / PAUSE_UNIT) + 1)
        data += bytes([PAUSE, n])
        at += n * PAUSE_UNIT
    if until is not None:
        data += b" "
    return bytes(data)


def receive_seed(units, zone=5, samples=3):
    """The whole-call target's input, read at the line's own pace, one byte a read: a second is 120 bytes,
    blanks filling the rest before each unit, each unit's on-time byte 120 bytes after the last. A stream
    at an even pace has no silence of its own, and a blank between a USNO line and its '*' would stand
    where only the marker may: its line comes right before it."""
    stream = "\r\nCONNECT 1200\r\n"
    first_on_time = len(stream) + 60
    for k, (text, on_time) in enumerate(units):
        stream += " " * (first_on_time + 120 * k - len(stream) - on_time) + text
    return bytes([zone, 0, 0x80 | SAMPLES_WANTED.index(samples)]) + stream.encode("ascii")


def seconds(start, count):
    return [start + datetime.timedelta(seconds=k) for k in range(count)]


def write(target, name, data):
    with open(os.path.join(HERE, target, name), "wb") as out:
        out.write(data)


def main():
    acts_start = datetime.datetime(1993, 1, 15, 17, 5, 0)
    europe_start = datetime.datetime(1995, 1, 23, 19, 58, 40)
    for service, start in (("usno", acts_start), ("acts", acts_start), ("europe", europe_start)):
        clean = [unit(service, utc) for utc in seconds(start, 6)]
        write("reception", service + "_clean.bin", reception_seed(clean))
        write("receive", service + "_clean.bin", receive_seed(clean))
        # Every third line spoilt: from the third whole line on, the chain bridges them.
        spoilt = [unit(service, utc) for utc in seconds(start, 8)]
        spoilt = [(spoil(t), o) if k % 3 == 2 else (t, o) for k, (t, o) in enumerate(spoilt)]
        write("reception", service + "_every_third_spoilt.bin", reception_seed(spoilt))
        # Eight bytes at a time, a sixteenth of a character apart: every marker came in a burst.
        write("reception", service + "_bursts.bin", reception_seed(clean, together=8, period_byte=8))
    # Noise read as '*' a character before the real one in the fourth second's silence: that second gives
    # nothing, whichever '*' came first, and the call takes its samples from the others.
    stray = [unit("usno", utc) for utc in seconds(acts_start, 8)]
    text, on_time = stray[3]
    stray[3] = (text.replace("\r\n*", "\r\n**", 1), on_time + 1)
    write("reception", "usno_stray_star.bin", reception_seed(stray))
    write("receive", "usno_stray_star.bin", receive_seed(stray))
    # Eleven '*' and more: the program that hears no loop-back takes a '*' after ten.
    for service, start in (("acts", acts_start), ("europe", europe_start)):
        stars = [unit(service, utc, "*") for utc in seconds(start, 13)]
        write("reception", service + "_stars_past_ten.bin", reception_seed(stars))
    # The far end's time jumps 200 ms after four lines: two frames, the later one the majority.
    frames = [unit("acts", utc) for utc in seconds(acts_start, 9)]
    write("reception", "acts_two_frames.bin", reception_seed(frames, jumps={4: 0.2}))
    # Lines that agree in everything but one field a receiver must refuse: ACTS's leap indicator 3, which
    # the service never sends, and MEZ eleven hours from UTC.
    refused = [unit("acts", utc, line=acts(utc, "#", leap=3)) for utc in seconds(acts_start, 6)]
    write("reception", "acts_leap_indicator_3.bin", reception_seed(refused))
    refused = [unit("europe", utc, line=europe(utc, "#", zone_hours=11)) for utc in seconds(europe_start, 6)]
    write("reception", "europe_zone_named_wrongly.bin", reception_seed(refused))
    # Eight wanted, and at the deadline two frames: of four and four samples, none a majority; of five and
    # three, the five.
    for first, second in ((4, 4), (5, 3)):
        frames = [unit("acts", utc) for utc in seconds(acts_start, first + second + 4)]
        seed = reception_seed(frames, samples=8, jumps={first + 2: 0.2}, until=45.2)
        write("reception", "acts_frames_%d_%d.bin" % (first, second), seed)


if __name__ == "__main__":
    main()
