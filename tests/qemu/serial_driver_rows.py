#!/usr/bin/env python3
"""velstro-cli on the kernel's own serial drivers, in one QEMU boot: the 8250
(guest ttyS1, a 16550A) and ftdi_sio (QEMU's FT232 on /dev/ttyUSB0), each
wired to a velstro-devsim on the host. One table of rows, run on both ports
where the row applies; each row gets a fresh simulator.

Exit status: 0 all rows as expected, 1 a row failed, 77 skipped (QEMU, a
kernel in /boot or busybox-static missing).
"""

import argparse
import json
import os
import random
import shlex
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qemu_guest as qg  # noqa: E402

PHASES_IN_ORDER = [2, 3, 5, 6, 4, 7, 9]
FRAME_BYTES = 527
LOST_LINE = "[E-91]  Port connection lost !"
HINT = "No answer from the device"

DEVICES = {"8250": "/dev/ttyS1", "ftdi_sio": "/dev/ttyUSB0"}
LATENCY_TIMER = "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"


class Rig:
    """The booted guest, the simulator behind each port, and the results."""

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.log = open(os.path.join(work, "console.log"), "wb")
        self.image = os.urandom(262144)
        self.results = []
        self.devsims = {}
        self.saved = {}
        self.serial = 0
        self.usb_chardev = "s2"
        self.rng = random.Random(args.seed)

    def boot(self, qemu, busybox, version, kernel):
        initrd = os.path.join(self.work, "initrd.cpio")
        start = time.monotonic()
        qg.build_initramfs(initrd, busybox, version,
                           {"bin/velstro-cli": self.args.cli, "bin/port_probe": self.args.probe},
                           {"work/image.bin": self.image, "work/h8s_user.bin": os.urandom(2048)})
        self.initramfs_seconds = time.monotonic() - start
        first = {port: self._devsim(port, []) for port in DEVICES}
        self.guest = qg.Guest(qemu, kernel, initrd, self.work, first["8250"].tty,
                              first["ftdi_sio"].tty, self.log)
        for port, sim in first.items():
            self.devsims[port] = sim
        # The FT232 enumerates on its own time after the modules load.
        self.sh_ok("wait_path /dev/ttyUSB0 60", 90)
        self.boot_seconds = time.monotonic() - start - self.initramfs_seconds
        # The simulators of the boot serve the first plain job on each port.
        self.unused = set(first)
        self.usb_plugged = True
        self.boot_stty = {port: self.stty(port) for port in DEVICES}

    def _devsim(self, port, options):
        self.serial += 1
        saved = os.path.join(self.work, f"received-{self.serial}.bin")
        sim = qg.Devsim(self.args.devsim, ["--save", saved] + options, self.log)
        self.saved[sim] = saved  # every simulator, so that all are stopped at the end
        return sim

    def received(self, sim):
        """The image the simulator saved, empty when no job completed."""
        try:
            with open(self.saved[sim], "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def wire(self, port, options=()):
        """A fresh simulator with options behind port; the old one goes."""
        if not options and port in self.unused:
            self.unused.discard(port)
            return self.devsims[port]
        self.unused.discard(port)
        sim = self._devsim(port, list(options))
        old = self.devsims.get(port)
        if port == "8250":
            self.guest.rewire_8250(sim.tty)
            old.stop()
        else:
            # QEMU's FT232 goes off the bus when its far end closes: unplug
            # it before the old simulator ends.
            if self.usb_plugged:
                self.unplug_usb()
                self.sh_ok("until [ ! -e /dev/ttyUSB0 ]; do usleep 20000; done", 60)
            old.stop()
            self.plug_usb(sim.tty)
        self.devsims[port] = sim
        return sim

    def unplug_usb(self):
        self.guest.unplug_usb()
        self.usb_plugged = False

    def plug_usb(self, tty):
        """Plugs the FT232 in, wired to tty; waits for /dev/ttyUSB0."""
        old = self.usb_chardev
        self.usb_chardev = f"s2-{self.serial}"
        self.guest.command("chardev-remove", id=old)
        self.guest.plug_usb(tty, self.usb_chardev)
        self.usb_plugged = True
        self.sh_ok("wait_path /dev/ttyUSB0 60", 90)

    def set_default_line(self, port):
        """Puts the port's line settings back to those it had at boot."""
        # busybox stty reads the settings back and may find a difference
        # that the 8250 makes alone; what counts is what -g shows after.
        self.sh(f"stty -F {DEVICES[port]} {self.boot_stty[port]}")
        now = self.stty(port)
        if now != self.boot_stty[port]:
            raise qg.GuestError(f"{DEVICES[port]} does not take its settings of the boot back:"
                                f" {now}")
        return now

    def hold(self, port):
        """Opens the port for looks from beside the job (see port_probe)."""
        self.sh_ok(f"port_probe hold {DEVICES[port]} /tmp/hold & echo $! >/tmp/hold.pid;"
                   " wait_path /tmp/hold.looks 10")
        self.looks = 0

    def look(self):
        """dtr, rts and low_latency of the held port, now."""
        self.looks += 1
        return self.sh_ok("kill -USR1 $(cat /tmp/hold.pid);"
                          f" until [ $(wc -l </tmp/hold.looks) -ge {self.looks} ]; do"
                          f" usleep 50000; done; sed -n {self.looks}p /tmp/hold.looks").strip()

    def release(self):
        self.sh_ok("kill -TERM $(cat /tmp/hold.pid); wait $(cat /tmp/hold.pid); rm /tmp/hold.*")

    # --- guest commands ------------------------------------------------------
    def sh(self, command, timeout=60):
        return self.guest.run(command, timeout)

    def sh_ok(self, command, timeout=60):
        status, out, err = self.sh(command, timeout)
        if status != 0:
            raise qg.GuestError(f"{command!r} ended with {status}: {out}{err}")
        return out

    def stty(self, port):
        return self.sh_ok(f"stty -F {DEVICES[port]} -g").strip()

    def low_latency(self, port):
        out = self.sh_ok(f"port_probe serial {DEVICES[port]}")
        return out.split()[0]

    def start_job(self, name, port, options=""):
        self.sh_ok(f"cd /work && port_probe run /tmp/{name} -- velstro-cli --port {DEVICES[port]}"
                   f" --image image.bin --json {options} >/tmp/{name}.out 2>/tmp/{name}.err &"
                   f" echo $! >/tmp/{name}.probe; wait_path /tmp/{name}.pid 10")

    def wait_frames(self, name, frames, limit=240):
        """Waits until the job has sent `frames` frames of the image."""
        status, out, err = self.sh(f"wait_progress /tmp/{name}.out 7 {frames * FRAME_BYTES}"
                                   f" {limit} $(cat /tmp/{name}.pid)", limit + 30)
        return status == 0, (out + err).strip()

    def finish_job(self, name, limit=300):
        """Waits for the job; returns (exit status, json events, stderr lines)."""
        status, out, _ = self.sh(f"wait_job {name} {limit}", limit + 30)
        events = []
        bad = []
        for line in self.sh_ok(f"cat /tmp/{name}.out").splitlines():
            try:
                events.append(json.loads(line))
            except ValueError:
                bad.append(line)
        stderr = self.sh_ok(f"cat /tmp/{name}.err").splitlines()
        return status, events, stderr, out.strip(), bad

    # --- results ---------------------------------------------------------
    def record(self, port, row, failures, seconds, note=""):
        self.results.append({"port": port, "row": row, "failures": failures,
                             "seconds": seconds, "note": note})


def phases(events):
    return [e["phase"] for e in events if e.get("event") == "phase"]


def result_of(events):
    return next((e for e in events if e.get("event") == "result"), {})


class Check:
    """Collects what was expected and what came, for one row."""

    def __init__(self):
        self.failures = []

    def equal(self, what, expected, came):
        if expected != came:
            self.failures.append(f"{what}: expected {expected!r}, came {came!r}")

    def true(self, what, condition, came):
        if not condition:
            self.failures.append(f"{what}: came {came!r}")


# --- rows --------------------------------------------------------------------

def row_whole_job(rig, port):
    """A whole job; the port's settings, flag and lines around it."""
    start = time.monotonic()
    sim = rig.wire(port)
    stty_before = rig.set_default_line(port)
    flag_before = rig.low_latency(port)
    timer_before = rig.sh_ok(f"cat {LATENCY_TIMER}").strip() if port == "ftdi_sio" else None
    rig.hold(port)
    look_before = rig.look()
    rig.start_job("job", port)
    reached, why = rig.wait_frames("job", 40)
    look_during = rig.look() if reached else None
    timer_during = rig.sh_ok(f"cat {LATENCY_TIMER}").strip() if port == "ftdi_sio" else None
    status, events, stderr, note, bad = rig.finish_job("job")
    seconds = time.monotonic() - start
    look_after = rig.look()
    rig.release()
    received = rig.received(sim)

    c = Check()
    c.equal("exit status", 0, status)
    c.equal("--json phases", PHASES_IN_ORDER, phases(events))
    c.equal("--json outcome", "done", result_of(events).get("outcome"))
    c.true("received image equal to the image", received == rig.image,
           f"{len(received)} bytes, first difference at "
           f"{next((i for i, (a, b) in enumerate(zip(received, rig.image)) if a != b), None)}")
    c.true("every --json line an object", not bad, bad[:3])
    c.true("standard error", stderr == ["UPLOAD  COMPLEATED !"], stderr)
    rig.record(port, "whole job: byte-exact, exit 0, --json phases in order", c.failures,
               seconds, note=f"{result_of(events).get('t', '?')} s in the guest")

    def field(look, name):
        return None if look is None else dict(p.split("=") for p in look.split()).get(name)

    c = Check()
    c.true("job reached frame 40 for the looks during it", reached, why)
    c.equal("low-latency flag during the job", "1", field(look_during, "low_latency"))
    c.equal("low-latency flag after the job", flag_before, "low_latency=" +
            str(field(look_after, "low_latency")))
    c.equal("low-latency flag after the job, opened afresh", flag_before, rig.low_latency(port))
    if port == "ftdi_sio":
        c.equal("latency_timer during the job", "1", timer_during)
        c.equal("latency_timer after the job", timer_before,
                rig.sh_ok(f"cat {LATENCY_TIMER}").strip())
    rig.record(port, "low-latency flag set during the job, as before after" +
               (", latency_timer with it" if port == "ftdi_sio" else ""), c.failures, 0,
               note=f"before {flag_before}"
               + (f", timer {timer_before} ms" if timer_before else ""))

    c = Check()
    c.equal("DTR and RTS during the job", "dtr=0 rts=1",
            look_during and " ".join(look_during.split()[:2]))
    rig.record(port, "DTR off and RTS on during the job", c.failures, 0)

    c = Check()
    c.equal("stty -g after completion", stty_before, rig.stty(port))
    c.equal("DTR and RTS after the job", " ".join(look_before.split()[:2]),
            " ".join(look_after.split()[:2]))
    rig.record(port, "stty -g and modem lines as before after completion", c.failures, 0)


def row_signal(signal_name, exit_status):
    def row(rig, port):
        start = time.monotonic()
        rig.wire(port)
        stty_before = rig.set_default_line(port)
        flag_before = rig.low_latency(port)
        rig.start_job("sig", port)
        reached, why = rig.wait_frames("sig", 20)
        rig.sh(f"kill -{signal_name} $(cat /tmp/sig.pid)")
        status, events, stderr, note, _ = rig.finish_job("sig", 30)
        c = Check()
        c.true("job reached frame 20 before the signal", reached, why)
        c.equal(f"exit status after SIG{signal_name}", exit_status, status)
        c.equal("--json outcome", "interrupted", result_of(events).get("outcome"))
        c.equal("low-latency flag after", flag_before, rig.low_latency(port))
        rig.record(port, f"SIG{signal_name} mid-job: exit {exit_status}, flag as before",
                   c.failures, time.monotonic() - start)
        c = Check()
        c.equal(f"stty -g after SIG{signal_name}", stty_before, rig.stty(port))
        rig.record(port, f"stty -g as before after SIG{signal_name}", c.failures, 0)
    row.__name__ = f"row_sig{signal_name.lower()}"
    return row


# From the kernel's "USB disconnect" to the job's end, in the guest. The
# figure itself (tens of milliseconds) is reported with the row; the bound is
# loose enough that a busy host cannot fail it, and tight enough to fail a job
# that noticed the unplug only through a time limit, or not at all.
UNPLUG_LIMIT_MS = 1000.0


def unplug_once(rig, port):
    """One job unplugged at a random frame; what came of it."""
    rig.wire(port)
    frame = rig.rng.randint(20, 300)
    rig.start_job("unplug", port)
    reached, why = rig.wait_frames("unplug", frame)
    rig.unplug_usb()
    status, events, stderr, _, _ = rig.finish_job("unplug", 30)
    times = rig.sh("cat /tmp/unplug.unplug-ms")[1].split()
    ms = float(times[0]) if times else None
    progress = [e for e in events if e.get("event") == "progress" and e.get("phase") == 7]
    lost = next((e["t"] for e in events if e.get("event") == "message"
                 and e.get("text", "").startswith(LOST_LINE)), None)
    note = (f"asked frame {frame}, last progress at frame "
            f"{progress[-1]['done'] // FRAME_BYTES if progress else None}, "
            f"{ms if ms is not None else 'no disconnect seen'} ms")
    if lost is not None and "t" in result_of(events):
        # On the job's own clock, which starts after exec: not comparable
        # with the disconnect's time, only with itself.
        note += (f", of which {1000 * (result_of(events)['t'] - lost):.0f} ms from the lost-line"
                 " message to the result line")
    return {"reached": reached, "why": why, "frame": frame, "status": status,
            "events": events, "stderr": stderr, "ms": ms, "note": note}


def row_unplug(rig, port):
    """USB hot-unplug at a random frame, then the adapter back and a new job."""
    start = time.monotonic()
    tries = [unplug_once(rig, port)]
    if tries[0]["ms"] is None or tries[0]["ms"] > UNPLUG_LIMIT_MS:
        # A busy host can hold the guest's processor longer than the limit;
        # a second unplug tells that from a delay of velstro's own.
        tries.append(unplug_once(rig, port))
    got = tries[-1]
    c = Check()
    c.true(f"job reached frame {got['frame']} before the unplug", got["reached"], got["why"])
    c.equal("exit status", 3, got["status"])
    c.equal("--json outcome", "failed", result_of(got["events"]).get("outcome"))
    c.true(f"ms from the kernel's USB disconnect to the job's end, at most {UNPLUG_LIMIT_MS:.0f}",
           got["ms"] is not None and got["ms"] <= UNPLUG_LIMIT_MS,
           [t["ms"] for t in tries])
    rig.record(port, f"hot-unplug at a random frame: ends within {UNPLUG_LIMIT_MS:.0f} ms with exit 3", c.failures,
               time.monotonic() - start, note="; then ".join(t["note"] for t in tries))
    c = Check()
    c.true(f"standard error holds {LOST_LINE!r}", LOST_LINE in got["stderr"], got["stderr"])
    rig.record(port, "hot-unplug: the lost-line message", c.failures, 0)

    start = time.monotonic()
    sim = rig.wire(port)
    c = Check()
    names = rig.sh_ok("ls /dev | grep ttyUSB").split()
    c.equal("USB serial ports after the adapter is back (the old one released)",
            ["ttyUSB0"], names)
    rig.start_job("replug", port)
    status, events, stderr, note, _ = rig.finish_job("replug")
    received = rig.received(sim)
    c.equal("exit status of the job after the replug", 0, status)
    c.true("received image equal to the image", received == rig.image, f"{len(received)} bytes")
    rig.record(port, "after device_add: /dev/ttyUSB0 again, and a new job completes", c.failures,
               time.monotonic() - start)


def row_silent(rig, port):
    """A device that goes silent mid-job: waiting, the hint, then Ctrl-C."""
    start = time.monotonic()
    rig.wire(port, ["--silent-at", "frame:30"])
    rig.start_job("silent", port)
    reached, why = rig.wait_frames("silent", 25)
    hint_came, hint_why = rig.sh(f"wait_line /tmp/silent.err '^{HINT}' 12", 30)[0] == 0, ""
    alive = rig.sh("kill -0 $(cat /tmp/silent.pid)")[0] == 0
    rig.sh("kill -INT $(cat /tmp/silent.pid)")
    status, events, stderr, note, _ = rig.finish_job("silent", 30)
    c = Check()
    c.true("job reached frame 25", reached, why)
    c.true("still waiting after the silence began", alive, "the job had ended")
    c.equal("exit status after Ctrl-C", 130, status)
    rig.record(port, "silent device: the CLI keeps waiting", c.failures, time.monotonic() - start)

    c = Check()
    hints = [e for e in events if e.get("event") == "hint"]
    progress = [e for e in events if e.get("event") == "progress"]
    c.true(f"a line beginning {HINT!r} on standard error",
           any(line.startswith(HINT) for line in stderr), stderr)
    c.true("a --json event \"hint\"", bool(hints), [e.get("event") for e in events][-5:])
    gap = None
    if hints and progress:
        # Progress lines go on during the silence with the same count: the
        # silence began with the first line that shows the last count.
        before = [e for e in progress if e["t"] <= hints[0]["t"]]
        if before:
            stopped = next(e["t"] for e in before if e.get("done") == before[-1].get("done"))
            gap = hints[0]["t"] - stopped
            c.true("seconds from the last byte moved to the hint, 5 to 7", 4.9 <= gap <= 7.0,
                   round(gap, 2))
    rig.record(port, "silent device: the hint line after 5 s", c.failures, 0,
               note=f"hint {gap:.2f} s after the last byte moved" if gap is not None else "")


def row_timeout(rig, port):
    start = time.monotonic()
    rig.wire(port, ["--silent-at", "frame:30"])
    rig.start_job("timeout", port, "--timeout 4")
    status, events, stderr, note, _ = rig.finish_job("timeout", 60)
    c = Check()
    c.equal("exit status", 3, status)
    c.equal("--json outcome", "timeout", result_of(events).get("outcome"))
    c.true("the job was not ended by the harness", note == "", note)
    rig.record(port, "silent device: --timeout 4 ends the job with 3", c.failures,
               time.monotonic() - start,
               note=f"ended {result_of(events).get('t', '?')} s into the job")


def row_list_ports(rig, _):
    start = time.monotonic()
    uarts = rig.sh_ok("cat /proc/tty/driver/serial")
    out = rig.sh_ok("velstro-cli --list-ports")
    ports = {line.split()[0]: line for line in out.splitlines()
             if line.startswith("/dev/")}
    c = Check()
    # The guest's own view first, or the row proves nothing.
    c.true("guest has 16550A at ttyS0, ttyS1 and no UART at ttyS2, ttyS3",
           "0: uart:16550A" in uarts and "1: uart:16550A" in uarts and
           "2: uart:unknown" in uarts and "3: uart:unknown" in uarts, uarts)
    for name in ("/dev/ttyS0", "/dev/ttyS1"):
        c.true(f"{name} listed", name in ports, out)
    for name in ("/dev/ttyS2", "/dev/ttyS3"):
        c.true(f"{name} (no UART) left out", name not in ports, ports.get(name))
    usb = ports.get("/dev/ttyUSB0", "")
    for part in ("ftdi_sio (usb-serial)", "USB 0403:6001", "QEMU USB SERIAL", "serial number"):
        c.true(f"/dev/ttyUSB0 line names {part!r}", part in usb, usb or out)
    rig.record("both", "--list-ports: the 16550A ports and the FT232, no UART-less 8250",
               c.failures, time.monotonic() - start, note=usb)


ROWS = [
    # (ports it runs on, row)
    (["both"], row_list_ports),
    (["8250", "ftdi_sio"], row_whole_job),
    # 128 + the signal's number.
    (["8250", "ftdi_sio"], row_signal("TERM", 143)),
    (["8250", "ftdi_sio"], row_signal("INT", 130)),
    (["ftdi_sio"], row_unplug),
    (["8250"], row_silent),
    (["8250"], row_timeout),
]


def report(rig):
    bad = 0
    print(f"boot: {rig.boot_seconds:.1f} s to the guest's first command with /dev/ttyUSB0 "
          f"(kernel {rig.guest.kernel_release}, initramfs built in {rig.initramfs_seconds:.1f} s)")
    for r in rig.results:
        verdict = "FAIL" if r["failures"] else "pass"
        bad += 1 if r["failures"] else 0
        seconds = f"{r['seconds']:5.1f} s" if r["seconds"] else "   (same run)"
        print(f"{r['port']:9} {seconds}  {verdict}: {r['row']}"
              + (f"  [{r['note']}]" if r["note"] else ""))
        for failure in r["failures"]:
            print(f"{'':26}- {failure}")
    return bad


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--devsim", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", help="folder for the console log and received images")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--only", action="append", default=[],
                        help="run only rows whose function name holds this (repeatable)")
    args = parser.parse_args()
    setup, status = qg.prepare((args.cli, args.devsim, args.probe), args.work, "velstro-qemu-")
    if setup is None:
        return status
    qemu, busybox, version, kernel, work = setup
    print(f"seed {args.seed}; console log and received images in {work}")
    rig = Rig(args, work)
    started = time.monotonic()
    try:
        rig.boot(qemu, busybox, version, kernel)
        for ports, row in ROWS:
            if args.only and not any(part in row.__name__ for part in args.only):
                continue
            for port in ports:
                try:
                    row(rig, port)
                except qg.GuestError as e:
                    rig.record(port, row.__name__, [f"harness: {e}"], 0)
        rig.guest.power_off()
    except qg.GuestError as e:
        print(f"FAIL: {e} (console log: {rig.log.name})")
        return 1
    finally:
        if getattr(rig, "guest", None) is not None:
            rig.guest.kill()
        for sim in rig.saved:
            sim.stop()
    bad = report(rig)
    print(f"total {time.monotonic() - started:.1f} s; {bad} row(s) failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
