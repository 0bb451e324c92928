#!/usr/bin/env python3
"""Writes N mixed working-time queries for `kwgantt calc` to stdout (default 100000).

    bench/calendar/make_calc_queries.py > /tmp/q.txt
    time build/bin/kwgantt calc < /tmp/q.txt > /tmp/a.txt
"""
import datetime
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rnd = random.Random(2007)
first = datetime.datetime(2007, 1, 1)
units = ["vzDayHour", "vzWeekDay", "vzYearWeek", "vzYearMonth", "vzYearSeason", "vzYear"]


def moment():
    m = first + datetime.timedelta(days=rnd.randrange(730), hours=rnd.randrange(24), minutes=rnd.choice((0, 0, 30)))
    return m.strftime("%Y-%m-%dT%H:%M")


out = []
for i in range(n):
    k = i % 6
    if k == 0:
        out.append(f"add {rnd.randrange(1, 2081)} {moment()}")
    elif k == 1:
        out.append(f"sub {rnd.randrange(1, 2081)} {moment()}")
    elif k == 2:
        out.append(f"between {moment()} {moment()}")
    elif k == 3:
        out.append(f"towork {moment()}")
    elif k == 4:
        out.append(f"unit {rnd.choice(units)} {moment()}")
    else:
        out.append(f"units {rnd.choice(units[2:])} {moment()} {moment()}")
sys.stdout.write("\n".join(out) + "\n")
