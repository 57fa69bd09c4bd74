#!/usr/bin/env python3
"""The loader transfer of velstro-cli on a real ftdi_sio driver (QEMU's FT232
in a guest) against the paced simulator (38400 bit/s), with the low-latency
flag as velstro-cli sets it and without it (the port made to refuse
TIOCSSERIAL, as a driver without the setting does), side by side in one boot,
runs alternating.

    bench/qemu/low_latency_bench.py [--build build/default] [--runs 3]

What the ratio shows and what it does not: QEMU's FT232 model hands received
bytes to the guest at the next poll of the host controller and has no latency
timer, so the 16 ms a real FT232R holds each echo without the flag does not
happen here. The figure shows what the flag costs or gains on the kernel's
driver path (the TIOCSSERIAL call, the driver's latency control transfer, its
low-latency push of received bytes) and that the driver takes the flag
(latency_timer reads 1 during the job). The gain on a real adapter, 16 ms per
echo against 1 ms, is acted out by bench/port_latency_bench with the
simulator's --echo-delay-ms.
"""

import argparse
import json
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "qemu"))
import qemu_guest as qg  # noqa: E402

LOADER_BYTES = 4096
SHIM = "/work/librefuse_serial_settings.so"
LATENCY_TIMER = "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.normpath(os.path.join(HERE, "..", ".."))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--runs", type=int, default=3, help="runs of each kind (3)")
    args = parser.parse_args()
    cli = os.path.join(args.build, "cli", "velstro-cli")
    devsim = os.path.join(args.build, "sim", "velstro-devsim")
    probe = os.path.join(args.build, "tests", "qemu", "qemu_port_probe")
    shim = os.path.join(args.build, "bench", "librefuse_serial_settings.so")
    for path in (cli, devsim, probe, shim):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: build the default preset first")
    try:
        qemu, busybox, version, kernel = qg.find_prerequisites()
    except qg.Missing as e:
        sys.exit(f"cannot run: {e}")

    work = tempfile.mkdtemp(prefix="velstro-qemu-bench-")
    log = open(os.path.join(work, "console.log"), "wb")
    initrd = os.path.join(work, "initrd.cpio")
    qg.build_initramfs(initrd, busybox, version,
                       {"bin/velstro-cli": cli, "bin/port_probe": probe, SHIM[1:]: shim},
                       {"work/image.bin": os.urandom(262144),
                        "work/h8s_user.bin": os.urandom(LOADER_BYTES)})
    sim = qg.Devsim(devsim, ["--paced"], log)
    spare = qg.Devsim(devsim, [], log)
    guest = qg.Guest(qemu, kernel, initrd, work, spare.tty, sim.tty, log)
    guest.run("wait_path /dev/ttyUSB0 60", 90)
    print(f"boot {guest.boot_seconds:.1f} s; guest kernel {guest.kernel_release}; "
          f"work folder {work}")
    seconds = {"with the flag": [], "without the flag": []}
    chardev = "s2"
    try:
        for n in range(2 * args.runs):
            kind = "with the flag" if n % 2 == 0 else "without the flag"
            if n > 0:
                # A fresh paced simulator on a replugged adapter for each run.
                guest.unplug_usb()
                guest.run("until [ ! -e /dev/ttyUSB0 ]; do usleep 20000; done", 60)
                sim.stop()
                guest.command("chardev-remove", id=chardev)
                sim = qg.Devsim(devsim, ["--paced"], log)
                chardev = f"s2-{n}"
                guest.plug_usb(sim.tty, chardev)
                guest.run("wait_path /dev/ttyUSB0 60", 90)
            preload = f"LD_PRELOAD={SHIM} " if kind == "without the flag" else ""
            name = f"/tmp/b{n}"
            guest.run(f"cd /work && {preload}port_probe run {name} -- velstro-cli --port "
                      f"/dev/ttyUSB0 --image image.bin --json >{name}.out 2>{name}.err &"
                      f" echo $! >{name}.probe; wait_path {name}.pid 10")
            guest.run(f"wait_line {name}.out '\"phase\":5' 120", 150)
            status, flag, _ = guest.run(f"port_probe serial /dev/ttyUSB0; cat {LATENCY_TIMER}")
            done = guest.run(f"wait_line {name}.out '\"phase\":6' 600", 650)[0] == 0
            guest.run(f"kill -INT $(cat {name}.pid); wait_job b{n} 30", 60)
            events = [json.loads(line) for line in guest.run(f"cat {name}.out")[1].splitlines()]
            start = next((e["t"] for e in events if e.get("phase") == 5), None)
            end = next((e["t"] for e in events if e.get("phase") == 6), None)
            if not done or start is None or end is None:
                sys.exit(f"run {n + 1} ({kind}): the loader transfer did not end; "
                         f"console log {log.name}")
            seconds[kind].append(end - start)
            print(f"run {n + 1}: {kind:17} loader {end - start:6.2f} s   during it: "
                  + " ".join(flag.split()).replace("type=0 ", "") + " ms latency_timer")
        guest.power_off()
    finally:
        guest.kill()
        sim.stop()
        spare.stop()

    line_time = 2 * LOADER_BYTES / 3840.0
    print(f"\nloader of {LOADER_BYTES} bytes, paced simulator (each byte and its echo at "
          f"38400 bit/s: at least {line_time:.2f} s of line time)")
    # Every echo needs QEMU, the guest and the simulator to run in turn: on a
    # busy host a run waits for the processor, never the other way round, so
    # the fastest run of each kind is the least disturbed one.
    for kind, runs in seconds.items():
        print(f"{kind:17}  fastest {min(runs):7.2f} s ({1000 * min(runs) / LOADER_BYTES:.2f} ms"
              f" per byte), median {statistics.median(runs):7.2f} s")
    pairs = [b / a for a, b in zip(seconds["with the flag"], seconds["without the flag"])]
    print("without/with, fastest against fastest: "
          f"{min(seconds['without the flag']) / min(seconds['with the flag']):.3f}; "
          "run by run: " + ", ".join(f"{r:.3f}" for r in pairs))
    print("QEMU's FT232 has no latency timer: the ratio is the driver path's, not a real "
          "adapter's (see bench/port_latency_bench).")


if __name__ == "__main__":
    main()
