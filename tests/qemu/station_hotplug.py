#!/usr/bin/env python3
"""velstro-cli --watch in a QEMU guest on real USB hotplug: QEMU's FT232
adapters plugged in and out over QMP, each wired to a velstro-devsim on the
host. The guest runs no udev daemon, so the station hears the kernel's own
device events.

Rows: the FT232 there at boot is left alone; device_add of an FT232 starts a
job that completes byte-exact (the simulator's --save file); a second
device_add while the first job runs starts another; device_del of that one
mid-job counts one failure with the lost-line message; SIGINT ends the
station with the totals and exit status 3.
"""

import argparse
import json
import os
import sys
import time

import qemu_guest as qg

LOST = "[E-91]  Port connection lost !"


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, expected, came):
        if expected != came:
            self.failures.append(f"{what}: expected {expected!r}, came {came!r}")

    def true(self, what, condition, came=""):
        if not condition:
            self.failures.append(f"{what}: came {came!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--devsim", required=True)
    parser.add_argument("--work", help="folder for the console log and received images")
    args = parser.parse_args()
    setup, status = qg.prepare((args.cli, args.devsim), args.work, "velstro-qemu-station-")
    if setup is None:
        return status
    qemu, busybox, version, kernel, work = setup
    log = open(os.path.join(work, "console.log"), "wb")
    image = os.urandom(262144)
    sims = []

    def devsim(name):
        saved = os.path.join(work, f"received-{name}.bin")
        sim = qg.Devsim(args.devsim, ["--save", saved], log)
        sims.append(sim)
        return sim, saved

    guest = None
    c = Checks()
    started = time.monotonic()
    try:
        initrd = os.path.join(work, "initrd.cpio")
        qg.build_initramfs(initrd, busybox, version, {"bin/velstro-cli": args.cli},
                           {"work/image.bin": image, "work/h8s_user.bin": os.urandom(2048)})
        at_boot, _ = devsim("at-boot")
        # The 8250 on ttyS1 is no USB adapter: the station leaves it alone.
        uart, _ = devsim("uart")
        guest = qg.Guest(qemu, kernel, initrd, work, uart.tty, at_boot.tty, log)

        def sh(command, timeout=60):
            status, out, err = guest.run(command, timeout)
            if status != 0:
                raise qg.GuestError(f"{command!r} ended with {status}: {out}{err}")
            return out

        sh("wait_path /dev/ttyUSB0 60", 90)
        booted = time.monotonic() - started
        sh("cd /work && velstro-cli --watch --json -i image.bin -l h8s_user.bin"
           " >/tmp/w.out 2>/tmp/w.err & echo $! >/tmp/w.pid; wait_line /tmp/w.err 'Ctrl-C ends' 20")

        def plug(name):
            sim, saved = devsim(name)
            guest.command("chardev-add", id=f"c-{name}",
                          backend={"type": "serial", "data": {"device": sim.tty}})
            guest.command("device_add", driver="usb-serial", id=name, chardev=f"c-{name}")
            return sim, saved

        def added_port(count, limit=60):
            """The node of the count-th adapter the station told of."""
            sh(f"until [ $(grep -c '\"action\":\"added\"' /tmp/w.out) -ge {count} ]; do"
               f" usleep 200000; done", limit)
            lines = [json.loads(line) for line in sh("cat /tmp/w.out").splitlines()]
            added = [o["port"] for o in lines
                     if o.get("event") == "adapter" and o.get("action") == "added"]
            return added[count - 1]

        def wait_upload(port, limit=240):
            sh(f"until grep -q '\"port\":\"{port}\".*\"phase\":7' /tmp/w.out; do"
               f" usleep 200000; done", limit)

        t_first = time.monotonic()
        first, first_saved = plug("u1")
        first_port = added_port(1)
        wait_upload(first_port)
        second, _ = plug("u2")
        second_port = added_port(2)
        c.true("the second adapter is a port of its own", second_port != first_port, second_port)
        wait_upload(second_port)
        guest.command("device_del", id="u2")
        sh(f"until grep -q '\"port\":\"{first_port}\".*\"event\":\"result\"' /tmp/w.out; do"
           f" usleep 200000; done", 600)
        first_seconds = time.monotonic() - t_first
        sh(f"until grep -q '\"port\":\"{second_port}\".*\"event\":\"result\"' /tmp/w.out; do"
           f" usleep 200000; done", 60)
        status = int(guest.run("kill -INT $(cat /tmp/w.pid); wait $(cat /tmp/w.pid)", 120)[0])
        events = [json.loads(line) for line in sh("cat /tmp/w.out").splitlines()]
        stderr = sh("cat /tmp/w.err")

        results = {o["port"]: o for o in events if o.get("event") == "result"}
        order = [(o.get("event"), o.get("action"), o.get("port")) for o in events
                 if o.get("event") in ("adapter", "result")]
        second_added = order.index(("adapter", "added", second_port)) if (
            "adapter", "added", second_port) in order else len(order)
        first_ended = order.index(("result", None, first_port)) if (
            "result", None, first_port) in order else -1
        c.true("the second job started while the first ran", second_added < first_ended, order)
        c.equal("the adapter there at boot is not flashed", False, "/dev/ttyUSB0" in results)
        c.equal(f"{first_port}'s outcome", "done", results.get(first_port, {}).get("outcome"))
        with open(first_saved, "rb") as f:
            c.true(f"{first_port} received the image byte-exact", f.read() == image)
        c.equal(f"{second_port}'s outcome", "failed", results.get(second_port, {}).get("outcome"))
        c.true("the pulled adapter's job tells the lost line", f"{second_port}: {LOST}" in stderr,
               stderr)
        removed = [o["port"] for o in events
                   if o.get("event") == "adapter" and o.get("action") == "removed"]
        c.true(f"{second_port} told as removed", second_port in removed, removed)
        c.equal("the totals", {"event": "totals", "flashed": 1, "failed": 1, "exit_status": 3},
                events[-1] if events else None)
        c.equal("the exit status", 3, status)
        guest.power_off()
    except qg.GuestError as e:
        print(f"FAIL: {e} (console log: {log.name})")
        return 1
    finally:
        if guest is not None:
            guest.kill()
        for sim in sims:
            sim.stop()
    print(f"boot {booted:.1f} s; first job {first_seconds:.1f} s from device_add to its result;"
          f" total {time.monotonic() - started:.1f} s")
    for failure in c.failures:
        print(f"FAIL: {failure}")
    if not c.failures:
        print("pass: present adapter left alone, hot-plugged job byte-exact, second job beside it,"
              " device_del mid-job one failure with the lost line, totals and status 3")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
