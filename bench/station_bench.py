#!/usr/bin/env python3
"""A production station's pace: velstro-cli --watch beside N simulated
adapters, each plugged in again as soon as its job ends (the operator's next
board), for a while; prints the jobs per minute the station sustains, how
many failed, and the CPU velstro-cli spent (the station and its job
processes) per job.

The adapters are velstro-devsim pseudo-terminals told to the station through
its test source of device events (--watch-events, a FIFO), so the figure is
the station's and the machine's, not a USB bus's. --paced models the
device's 38,400 bit/s line; without it the devices answer as fast as the
pseudo-terminals carry the bytes, which shows the station's own ceiling.

--record gives the station a SQLite file (--record DB), so that every job
also writes its row; at the end the rows are counted against the results.

Usage: bench/station_bench.py [build-dir] [adapters] [seconds] [--paced] [--record]
"""
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

args = [a for a in sys.argv[1:] if not a.startswith("--")]
paced = "--paced" in sys.argv
record = "--record" in sys.argv
build = args[0] if len(args) > 0 else "build/default"
count = int(args[1]) if len(args) > 1 else 16
seconds = float(args[2]) if len(args) > 2 else 60
cli = os.path.join(build, "cli", "velstro-cli")
devsim = os.path.join(build, "sim", "velstro-devsim")

work = tempfile.mkdtemp(prefix="velstro-station-bench-")
image = os.path.join(work, "image.bin")
loader = os.path.join(work, "loader.bin")
with open(image, "wb") as f:
    f.write(os.urandom(262144))
with open(loader, "wb") as f:
    f.write(os.urandom(2048))
fifo = os.path.join(work, "events")
os.mkfifo(fifo)
events = os.open(fifo, os.O_RDWR)

sims = []
for _ in range(count):
    p = subprocess.Popen([devsim, "--serve"] + (["--paced"] if paced else []),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    sims.append((p, p.stdout.readline().strip()))

database = os.path.join(work, "station.db")
station = subprocess.Popen([cli, "--watch", "--watch-events", fifo, "-i", image, "-l", loader,
                            "--json"] + (["--record", database] if record else []),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True, bufsize=1)


def tell(line):
    os.write(events, (line + "\n").encode())


start = time.monotonic()
for _, tty in sims:
    tell(f"add {tty}")
done = failed = 0
# The jobs ended within the time and when the last of them did: the rate
# over whole jobs, not over one cut short by the end.
window_done, window_end = 0, start
deadline = start + seconds
for line in station.stdout:
    o = json.loads(line)
    if o.get("event") != "result":
        continue
    if o.get("outcome") == "done":
        done += 1
    else:
        failed += 1
    if time.monotonic() >= deadline:
        break
    window_done, window_end = done, time.monotonic()
    # The operator's next board on the same port.
    tell(f"remove {o['port']}")
    tell(f"add {o['port']}")
elapsed = time.monotonic() - start
station.send_signal(signal.SIGINT)
station.stdout.read()
station.wait()
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
for p, _ in sims:
    p.send_signal(signal.SIGTERM)
    p.wait()
cpu = usage.ru_utime + usage.ru_stime  # velstro-cli and its jobs (the simulators too)
print(f"{count} adapters, {'paced 38,400 bit/s' if paced else 'unpaced'} devices, "
      f"{'each job recorded in a SQLite file, ' if record else ''}"
      f"{elapsed:.0f} s on {os.cpu_count()} cores")
rate = window_done / max(window_end - start, 1e-9) * 60
print(f"jobs completed: {window_done} in {window_end - start:.0f} s ({failed} failed in all);"
      f" {rate:.1f} jobs per minute")
print(f"CPU of the station, its jobs and the simulators: {cpu:.1f} s, "
      f"{cpu / max(done, 1):.2f} s per job")
if record:
    import sqlite3
    with sqlite3.connect(database) as db:
        rows = db.execute("SELECT count(*) FROM jobs").fetchone()[0]
        done_rows = db.execute("SELECT count(*) FROM jobs WHERE outcome = 'done'").fetchone()[0]
    print(f"rows recorded: {rows} ({done_rows} done) for {done + failed} jobs ended")
