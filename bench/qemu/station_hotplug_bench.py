#!/usr/bin/env python3
"""A production station's pace on real USB hotplug: velstro-cli --watch
--record in a QEMU guest beside N of QEMU's FT232 adapters, each wired to a
velstro-devsim on the host and plugged in over QMP; as each job's result
comes, its adapter is pulled (device_del) and plugged in again with a fresh
simulator (the operator's next board). After the time, prints the jobs per
minute the station sustained, how many failed, and the rows the guest's
SQLite file holds against the jobs that ended.

    bench/qemu/station_hotplug_bench.py [--build build/default] [--adapters 16]
                                        [--seconds 300] [--paced] [--cpus 2]

The guest's one UHCI controller has two root ports, so the adapters hang off
QEMU's 8-port USB hubs (one on each root port, a third on the first hub):
22 free ports beside the FT232 there at boot, which the station leaves alone.
The station's --json output goes to a file in the guest, read over the
console every half second; the time between a result and its replug is the
operator's, part of the figure. The guest runs under TCG on the host's
cores, so the figure is the emulated machine's, with QEMU's USB model and
the host's simulators on the same cores.
"""

import argparse
import csv
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "qemu"))
import qemu_guest as qg  # noqa: E402

# A UHCI root port each for two hubs, a third hub on the first: 22 free ports.
HUBS = ["usb-hub,id=hub1", "usb-hub,id=hub2", "usb-hub,id=hub3"]
FREE_PORTS = 22


class Station:
    """The guest, its station and the adapters plugged into it."""

    def __init__(self, guest, devsim, paced, log, work):
        self.guest = guest
        self.devsim = devsim
        self.paced = paced
        self.log = log
        self.work = work
        self.plugged = {}  # device id -> its simulator
        self.plugs = 0
        self.plugged_at = {}  # device id -> its device_add's time

    def sh(self, command, timeout=60):
        status, out, err = self.guest.run(command, timeout)
        if status != 0:
            raise qg.GuestError(f"{command!r} ended with {status}: {out}{err}")
        return out

    def plug(self, slot):
        """A fresh simulator and a fresh FT232 wired to it; returns the device id."""
        self.plugs += 1
        name = f"a{slot}-{self.plugs}"
        sim = qg.Devsim(self.devsim, ["--paced"] if self.paced else [], self.log)
        self.guest.command("chardev-add", id=f"c-{name}",
                           backend={"type": "serial", "data": {"device": sim.tty}})
        # The device id as its USB serial number: the station's added event
        # tells which plug a port is, and the row names the board.
        self.guest.command("device_add", driver="usb-serial", id=name, chardev=f"c-{name}",
                           serial=name)
        self.plugged[name] = sim
        self.plugged_at[name] = time.monotonic()
        return name

    def unplug(self, name):
        self.guest.command("device_del", id=name)
        try:
            self.guest.command("chardev-remove", id=f"c-{name}")
        except qg.GuestError:
            pass  # still held by the device on its way out: it goes with QEMU
        self.plugged.pop(name).stop()

    def events(self, skip):
        """The station's --json objects after the first skip lines."""
        out = self.sh(f"tail -n +{skip + 1} /tmp/w.out")
        lines = out.splitlines()
        # The last line may be half written: keep it for the next look.
        if lines and not out.endswith("\n"):
            lines.pop()
        return [json.loads(line) for line in lines if line.strip()], len(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.normpath(os.path.join(HERE, "..", ".."))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--adapters", type=int, default=16, help="hot-plugged FT232s (16)")
    parser.add_argument("--seconds", type=float, default=300, help="time replugging (300)")
    parser.add_argument("--paced", action="store_true", help="simulators at 38,400 bit/s")
    parser.add_argument("--cpus", type=int, default=2, help="the guest's processors (2)")
    parser.add_argument("--work", help="folder for the console log")
    args = parser.parse_args()
    if not 1 <= args.adapters <= FREE_PORTS:
        sys.exit(f"--adapters takes 1 to {FREE_PORTS}: the free ports of the guest's hubs")
    cli = os.path.join(args.build, "cli", "velstro-cli")
    devsim = os.path.join(args.build, "sim", "velstro-devsim")
    setup, status = qg.prepare((cli, devsim), args.work, "velstro-qemu-station-bench-")
    if setup is None:
        return status
    qemu, busybox, version, kernel, work = setup
    log = open(os.path.join(work, "console.log"), "wb")
    initrd = os.path.join(work, "initrd.cpio")
    qg.build_initramfs(initrd, busybox, version, {"bin/velstro-cli": cli},
                       {"work/image.bin": os.urandom(262144),
                        "work/h8s_user.bin": os.urandom(2048)})
    fixed = [qg.Devsim(devsim, [], log) for _ in range(2)]  # the 8250 and the FT232 at boot
    guest = None
    station = None
    started = time.monotonic()
    try:
        guest = qg.Guest(qemu, kernel, initrd, work, fixed[0].tty, fixed[1].tty, log,
                         cpus=args.cpus, devices=HUBS)
        station = Station(guest, devsim, args.paced, log, work)
        station.sh("wait_path /dev/ttyUSB0 60", 90)
        booted = time.monotonic() - started
        station.sh("cd /work && velstro-cli --watch --json --record /tmp/station.db"
                   " -i image.bin -l h8s_user.bin >/tmp/w.out 2>/tmp/w.err &"
                   " echo $! >/tmp/w.pid; wait_line /tmp/w.err 'Ctrl-C ends' 20")
        begin = time.monotonic()
        slots = {}  # guest port -> device id, learnt from the station's added events
        for slot in range(args.adapters):
            station.plug(slot)
        plugged_at = time.monotonic() - begin
        done = failed = 0
        window_done, window_end = 0, begin
        spans = []  # seconds from device_add to the result seen, jobs done in the time
        seen = 0
        deadline = begin + args.seconds
        order = list(station.plugged)
        while time.monotonic() < deadline:
            objects, lines = station.events(seen)
            seen += lines
            for o in objects:
                if o.get("event") == "adapter" and o.get("action") == "added":
                    name = o.get("usb_serial")
                    if name not in station.plugged:
                        # No serial number told: the oldest plug not yet placed.
                        name = next(n for n in order if n not in slots.values())
                    slots[o["port"]] = name
                elif o.get("event") == "result":
                    if o.get("outcome") == "done":
                        done += 1
                    else:
                        failed += 1
                        print(f"failed on {o['port']}: {o.get('message', o)}")
                    if time.monotonic() >= deadline:
                        continue
                    window_done, window_end = done, time.monotonic()
                    name = slots.pop(o["port"], None)
                    if name is None:
                        continue
                    if o.get("outcome") == "done":
                        spans.append(time.monotonic() - station.plugged_at[name])
                    station.unplug(name)
                    order.remove(name)
                    order.append(station.plug(int(name[1:].split("-")[0])))
            time.sleep(0.5)
        elapsed = time.monotonic() - begin
        status = int(guest.run("kill -INT $(cat /tmp/w.pid); wait $(cat /tmp/w.pid)", 300)[0])
        objects, _ = station.events(seen)
        late = [o for o in objects if o.get("event") == "result"]
        late_done = sum(1 for o in late if o.get("outcome") == "done")
        totals = next((o for o in reversed(objects) if o.get("event") == "totals"), None)
        all_ended = done + failed + len(late)
        history = station.sh("velstro-cli --history /tmp/station.db --csv")
        with open(os.path.join(work, "history.csv"), "w") as f:
            f.write(history)
        rows = list(csv.DictReader(history.splitlines()))
        done_rows = sum(1 for row in rows if row["outcome"] == "done")
        boards = len({row["usb_serial"] for row in rows})
        load = os.getloadavg()
        guest.power_off()
    except qg.GuestError as e:
        print(f"FAIL: {e} (console log: {log.name})")
        return 1
    finally:
        if guest is not None:
            guest.kill()
        for sim in fixed + (list(station.plugged.values()) if station else []):
            sim.stop()
    print(f"{args.adapters} hot-plugged FT232s in a QEMU guest ({args.cpus} processors, TCG),"
          f" {'paced 38,400 bit/s' if args.paced else 'unpaced'} devices, each job recorded in"
          f" a SQLite file in the guest, {elapsed:.0f} s on {os.cpu_count()} cores"
          f" (host load at the end {load[0]:.1f})")
    print(f"boot {booted:.1f} s; {args.adapters} device_add in {plugged_at:.1f} s;"
          f" {station.plugs} plugs in all")
    rate = window_done / max(window_end - begin, 1e-9) * 60
    print(f"jobs completed: {window_done} in {window_end - begin:.0f} s ({failed} failed in all);"
          f" {rate:.1f} jobs per minute")
    if spans:
        print(f"a job from device_add to its result seen: {sum(spans) / len(spans):.1f} s on"
              f" average ({min(spans):.1f} to {max(spans):.1f} s); {args.adapters} ports at that"
              f" pace: {args.adapters * 60 / (sum(spans) / len(spans)):.1f} jobs per minute")
    print(f"station's totals: {totals}; exit status {status}")
    print(f"rows recorded: {len(rows)} ({done_rows} done) for {all_ended} jobs ended"
          f" ({len(late)} after the time: {late_done} done, {len(late) - late_done} cancelled"
          f" by Ctrl-C), {boards} boards by their USB serial numbers;"
          f" the rows in {work}/history.csv")
    print(f"total {time.monotonic() - started:.0f} s")
    return 0 if len(rows) == all_ended == boards and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
